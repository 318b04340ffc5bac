#pragma once
// What the program remembers between runs, and the INI file (QSettings) it is
// kept in: the port window's choices, the language, the main window's place
// and the page shown, the six monitor slots' items, the trend's signals, the
// recent parameter files and the last folder of each file dialog.
//
// A file that cannot be read, is malformed (QSettings::FormatError) or is not
// this program's is set aside (renamed NAME.bad) with one log line, and every
// value is at its default. A value of the wrong type or out of range falls
// back to its default alone, the others kept, and one log line names them.
// Widget-free: the program applies the values to its windows.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "link/settings.h"
#include "models/vdx_types.h"

namespace vdx {

// The file dialogs whose last folder is remembered, one each.
enum class FileFolder {
    ParameterOpen,   // Open File (parameter file)
    ParameterSave,   // Save (parameter file)
    Compare,         // Compare with file...
    ParameterCsv,    // Export CSV... of the parameter page
    Defaults,        // Defaults... > Choose file...
    TrendExport,     // the trend's Export PNG... and Export CSV...
    TrendRecording,  // the trend's Record CSV...
    JournalExport,   // the journal's export
    TrafficSave,     // the traffic view's save
};
inline constexpr std::size_t kFileFolderCount = 9;

// The key of a folder in the file ("parameterOpen", ...).
QString fileFolderKey(FileFolder folder);

// The port window's choices as OK last applied them.
struct RememberedPort {
    QString address;  // the port list entry's name, or tcp://HOST[:PORT]; empty: none remembered
    int32_t baudRate = 9600;
    int32_t dataBits = 8;
    QString parity = QStringLiteral("N");
    int32_t stopBits = 1;
    int station = 1;  // 1 to 247 (over TCP also 255)
    QString model;    // the model item's text; empty: none remembered
    int32_t responseTimeout = kDefaultResponseTimeoutMs;
    int32_t retries = 0;
    int32_t readBlock = 0;  // 0: the fast read off
    bool operator==(const RememberedPort&) const = default;
};

// The recent parameter files: newest first, each once, at most kLimit.
class RecentFiles {
public:
    static constexpr int kLimit = 8;

    // Puts `path` at the top (moved there when listed already); the oldest beyond kLimit go.
    void add(const QString& path);
    // Takes `path` off the list; false when it was not on it.
    bool remove(const QString& path);
    // The list as given, empty entries and repeats left out, at most kLimit.
    void setPaths(const QStringList& paths);
    const QStringList& paths() const { return paths_; }
    bool operator==(const RecentFiles&) const = default;

private:
    QStringList paths_;
};

// A monitor slot's item: its register and its index in the model's list.
struct RememberedSlot {
    uint16_t address = 0;  // 0: the empty choice
    int index = -1;        // -1: not known
    bool operator==(const RememberedSlot&) const = default;
};

struct RememberedSettings {
    static constexpr int kSlots = 6;
    static constexpr int kTrendSignals = 8;

    RememberedPort port;
    QString language;                // "en" or "cn"; empty: none remembered
    std::optional<QPoint> position;  // the main window's top-left corner (its size is fixed)
    int page = 1;                    // 1: the control page, 2: the parameter page
    // Each monitor slot's item; none: not remembered.
    std::array<std::optional<RememberedSlot>, kSlots> monitorSlots{};
    // The trend's chosen signals by register, in order; none: not remembered.
    std::optional<std::vector<uint16_t>> trendSignals;
    RecentFiles recent;
    std::array<QString, kFileFolderCount> folders{};  // by FileFolder; empty: none remembered

    QString folder(FileFolder f) const { return folders[static_cast<std::size_t>(f)]; }
    // Remembers the folder of `file`, a file just chosen in that dialog.
    void rememberFolderOf(FileFolder f, const QString& file);
    bool operator==(const RememberedSettings&) const = default;
};

// The index in `items` of a remembered slot's item: the one at its index when
// that item has its register, else the first with its register; nothing when
// the list has none.
std::optional<int> monitorIndexOf(std::span<const VDX_display> items, const RememberedSlot& slot);

// The INI file of the settings.
class SettingsStore {
public:
    // The file the program keeps its settings in: vdx.ini in its configuration
    // folder (~/.config/vdx/vdx.ini; XDG_CONFIG_HOME moves it).
    static QString defaultPath();

    explicit SettingsStore(QString path) : path_(std::move(path)) {}

    // Reads the file (none: every value at its default). Trouble is logged in
    // one line (problem() keeps it): a file set aside, or the values ignored.
    RememberedSettings load();
    QString problem() const { return problem_; }

    // Writes every value, replacing what the file held. False when it cannot
    // be written; the first failure is logged (one line), later ones are not.
    bool save(const RememberedSettings& settings);

    const QString& path() const { return path_; }

private:
    QString path_;
    QString problem_;
    bool saveFailureLogged_ = false;
};

}  // namespace vdx
