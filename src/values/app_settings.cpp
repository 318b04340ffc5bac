/*
 * Keeps what the program remembers between runs in one INI file. load() first decides whether the
 * file as a whole can be used; if not, it is moved aside and the defaults are returned. Otherwise
 * readValues() takes one setting after another through Reader, which lists refused values while
 * the defaults stay in their place, so one bad line costs only its own setting. save() rewrites
 * the whole file from the structure. The key names stand separately in the reading and the writing
 * code, so a key must be changed in both.
 */
#include "values/app_settings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>

#include "common/language.h"
#include "values/traffic_text.h"
#include "link/line_choices.h"

namespace vdx {

namespace {

// The layout of the file; a file with another (or none) is not read.
constexpr int kFormatVersion = 1;
// Negative positions are valid too: a screen to the left of the main one or above it has them.
constexpr int kMaxCoordinate = 100000;
constexpr int kMaxQuoted = 40;  // characters of a bad value quoted in the log line

// Indexed by the value of FileFolder, so the order here must follow that enumeration. The names
// are also keys in existing files: renaming one loses the folder stored under it.
constexpr std::array<const char*, kFileFolderCount> kFolderKeys{"parameterOpen",  "parameterSave", "compare",
                                                                "parameterCsv",   "defaults",      "trendExport",
                                                                "trendRecording", "journalExport", "trafficSave"};

// Reads typed values from the file, collecting those that are not what they should be.
class Reader {
public:
    explicit Reader(QSettings& settings) : s_(settings) {}

    // The text under `key`; nothing when absent or not a text (a list, bytes, ...).
    std::optional<QString> text(const QString& key) {
        // An absent key is not an error: it gives nothing and is not reported, unlike a value of
        // the wrong type.
        if (!s_.contains(key))
            return std::nullopt;
        const QVariant value = s_.value(key);
        // QSettings turns an unquoted INI value with commas into a string list, so a hand-written
        // a,b ends here, while the same text in quotes passes.
        if (value.typeId() != QMetaType::QString) {
            bad_ << key + QStringLiteral(" (not a text)");
            return std::nullopt;
        }
        return value.toString();
    }

    // A whole number under `key` that `allowed` accepts, into `out`; else `out` stays.
    template <class Allowed>
    void number(const QString& key, int32_t& out, Allowed allowed) {
        // Absent and refused values both leave `out` alone, so the caller must have put the
        // default there beforehand.
        const std::optional<QString> t = text(key);
        if (!t)
            return;
        bool ok = false;
        // Base 10 only: "0x10", "9600.0" and numbers beyond the range of int clear `ok` and are
        // refused.
        const int value = t->trimmed().toInt(&ok);
        if (!ok || !allowed(value)) {
            reject(key, *t);
            return;
        }
        out = value;
    }

    // A register number (decimal or 0x...) under `key`.
    std::optional<uint16_t> address(const QString& key) {
        const std::optional<QString> t = text(key);
        if (!t)
            return std::nullopt;
        bool ok = false;
        // Base 0 lets the prefix decide: "0x2103" and "8451" give the same register. A leading 0
        // means octal ("010" is 8), so decimal numbers must be written without leading zeros.
        const uint value = t->trimmed().toUInt(&ok, 0);
        if (!ok || value > 0xFFFF) {
            reject(key, *t);
            return std::nullopt;
        }
        return static_cast<uint16_t>(value);
    }

    // Adds to the list that load() joins into one log line, which is why a long value is cut here.
    void reject(const QString& key, const QString& value) {
        QString shown = value;
        if (shown.size() > kMaxQuoted)
            shown = shown.left(kMaxQuoted) + QStringLiteral("…");
        // Both texts go into one arg() call, which fills the placeholders in a single pass; a "%2"
        // inside a key or value is therefore not replaced.
        bad_ << QStringLiteral("%1=\"%2\"").arg(key, shown);
    }

    const QStringList& bad() const { return bad_; }

private:
    // Borrowed, so the settings object must outlive the reader. Its current group or array applies
    // here too: between beginReadArray() and endArray(), text() would look for its key inside the
    // array.
    QSettings& s_;
    QStringList bad_;
};

template <class List, class Value>
bool listed(const List& list, const Value& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The address must be read before the station, because the station numbers allowed depend on the
// kind of address.
void readPort(Reader& r, RememberedPort& port) {
    if (const std::optional<QString> address = r.text(QStringLiteral("port/address"))) {
        // Text that looks like a TCP address must also parse as one; other text is taken as it is,
        // without a check that such a port exists.
        if (isTcpAddress(*address) && !parseTcpAddress(*address))
            r.reject(QStringLiteral("port/address"), *address);
        else
            port.address = address->trimmed();
    }
    r.number(QStringLiteral("port/baudRate"), port.baudRate, [](int v) { return listed(baudData2, v); });
    r.number(QStringLiteral("port/dataBits"), port.dataBits, [](int v) { return listed(baudData3, v); });
    if (const std::optional<QString> parity = r.text(QStringLiteral("port/parity"))) {
        // The string view below borrows this array's storage, so the array must live until the
        // comparison is done.
        const QByteArray bytes = parity->trimmed().toLatin1();
        if (listed(baudData4, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
            port.parity = parity->trimmed();
        else
            r.reject(QStringLiteral("port/parity"), *parity);
    }
    r.number(QStringLiteral("port/stopBits"), port.stopBits, [](int v) { return listed(baudData5, v); });
    // Judged by the address now in `port`: if the stored one was refused, the default decides.
    // kUnitIdIgnored is accepted only with a TCP address.
    const bool tcp = isTcpAddress(port.address);
    r.number(QStringLiteral("port/station"), port.station,
             [tcp](int v) { return (v >= 1 && v <= kStationCount) || (tcp && v == kUnitIdIgnored); });
    if (const std::optional<QString> model = r.text(QStringLiteral("port/model")))
        port.model = model->trimmed();
    r.number(QStringLiteral("port/responseTimeout"), port.responseTimeout,
             [](int v) { return v >= kMinResponseTimeoutMs && v <= kMaxResponseTimeoutMs; });
    r.number(QStringLiteral("port/retries"), port.retries, [](int v) { return v >= 0 && v <= kMaxRetries; });
    // 0 is accepted beside the range from kMinReadBlock to kMaxReadBlockRegisters; other values
    // below the minimum are refused.
    r.number(QStringLiteral("port/readBlock"), port.readBlock,
             [](int v) { return v == 0 || (v >= kMinReadBlock && v <= kMaxReadBlockRegisters); });
}

void readValues(QSettings& s, Reader& r, RememberedSettings& out) {
    readPort(r, out.port);
    if (const std::optional<QString> language = r.text(QStringLiteral("language"))) {
        const QByteArray bytes = language->trimmed().toLatin1();
        if (isLanguage(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
            out.language = language->trimmed();
        else
            r.reject(QStringLiteral("language"), *language);
    }
    int32_t x = 0;
    int32_t y = 0;
    const auto coordinate = [](int v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
    // The position counts only as a pair. If either coordinate is refused, the list has grown and
    // no longer equals this copy: x=50 with y=abc leaves `position` unset. If one of the keys is
    // missing, neither is read.
    const QStringList badBefore = r.bad();
    if (s.contains(QStringLiteral("window/x")) && s.contains(QStringLiteral("window/y"))) {
        r.number(QStringLiteral("window/x"), x, coordinate);
        r.number(QStringLiteral("window/y"), y, coordinate);
        if (r.bad() == badBefore)
            out.position = QPoint(x, y);
    }
    r.number(QStringLiteral("window/page"), out.page, [](int v) { return v == 1 || v == 2; });

    // The keys count from 1 and the array from 0: monitor/slot1 belongs to monitorSlots[0].
    for (int slot = 0; slot < RememberedSettings::kSlots; ++slot) {
        const std::optional<uint16_t> address = r.address(QStringLiteral("monitor/slot%1").arg(slot + 1));
        if (!address)
            continue;
        // An index of -1 means that only the register is known, and monitorIndexOf() then searches
        // by address. It stays -1 when the item key is missing or refused.
        RememberedSlot remembered{*address, -1};
        // Only a rough limit, since the monitor list is not at hand here; monitorIndexOf() checks
        // the index against the real list.
        r.number(QStringLiteral("monitor/item%1").arg(slot + 1), remembered.index,
                 [](int v) { return v >= 0 && v < 0x10000; });
        out.monitorSlots[static_cast<std::size_t>(slot)] = remembered;
    }

    const QString trendKey = QStringLiteral("trend/signals");
    // A missing key leaves `trendSignals` as it was, while a key with empty text yields an empty
    // list. That keeps "nothing stored" apart from "no signals chosen".
    if (s.contains(trendKey)) {
        // Written as one text; a hand-written list with commas reads as a list.
        const QVariant value = s.value(trendKey);
        QString text;
        if (value.typeId() == QMetaType::QString)
            text = value.toString();
        else if (value.typeId() == QMetaType::QStringList)
            text = value.toStringList().join(QLatin1Char(' '));
        const QStringList parts = text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        std::vector<uint16_t> registers;
        bool ok = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QStringList;
        // One bad part spoils the whole list: in "0x2103 70000" the second number exceeds 0xFFFF,
        // so neither register is taken. The narrowed value is still pushed, but the list is used
        // only if `ok` holds.
        for (const QString& part : parts) {
            bool number = false;
            const uint address = part.toUInt(&number, 0);
            ok = ok && number && address <= 0xFFFF;
            registers.push_back(static_cast<uint16_t>(address));
        }
        // A list that is too long is refused as a whole, not shortened.
        if (ok && registers.size() <= static_cast<std::size_t>(RememberedSettings::kTrendSignals))
            out.trendSignals = std::move(registers);
        else
            r.reject(trendKey, text);
    }

    QStringList recent;
    const int count = s.beginReadArray(QStringLiteral("recent"));
    // The count comes from the file, so the loop has its own bound against a huge number. The
    // bound is ten times the limit so that valid paths behind some unusable entries are still
    // found.
    for (int i = 0; i < count && i < 10 * RecentFiles::kLimit; ++i) {
        s.setArrayIndex(i);
        const QVariant path = s.value(QStringLiteral("path"));
        // An entry that is missing altogether is passed over silently; one that is empty or not a
        // text is reported, numbered from 1 as in the file.
        if (path.typeId() == QMetaType::QString && !path.toString().isEmpty())
            recent << path.toString();
        else if (s.contains(QStringLiteral("path")))
            r.reject(QStringLiteral("recent/%1/path").arg(i + 1), path.toString());
    }
    // Must come before the folders are read, or their keys would be looked up inside the array.
    s.endArray();
    // Too many paths are reported, but the list is not lost: setPaths() keeps the first ones up to
    // the limit.
    if (recent.size() > RecentFiles::kLimit)
        r.reject(QStringLiteral("recent/size"), QString::number(count));
    out.recent.setPaths(recent);

    for (std::size_t i = 0; i < kFileFolderCount; ++i)
        if (const std::optional<QString> folder = r.text(QStringLiteral("folders/") + QLatin1String(kFolderKeys[i])))
            out.folders[i] = *folder;
}

}  // namespace

// Gives the bare name, without the "folders/" that reading and saving put before it.
QString fileFolderKey(FileFolder folder) {
    return QLatin1String(kFolderKeys[static_cast<std::size_t>(folder)]);
}

// Newest first. Removing the path before prepending it moves a known file to the front instead of
// listing it twice: adding b to a, b, c gives b, a, c. Paths are compared as text, so two
// spellings of one file are two entries.
void RecentFiles::add(const QString& path) {
    if (path.isEmpty())
        return;
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > kLimit) paths_.removeLast();
}

bool RecentFiles::remove(const QString& path) {
    return paths_.removeAll(path) > 0;
}

// Keeps the given order and, of duplicates, the first; empty paths do not count towards the limit.
void RecentFiles::setPaths(const QStringList& paths) {
    paths_.clear();
    for (const QString& path : paths)
        if (!path.isEmpty() && !paths_.contains(path) && paths_.size() < kLimit)
            paths_ << path;
}

// An empty name leaves the remembered folder alone. A relative name is resolved against the
// current directory at the time of the call.
void RememberedSettings::rememberFolderOf(FileFolder f, const QString& file) {
    if (file.isEmpty())
        return;
    folders[static_cast<std::size_t>(f)] = QFileInfo(file).absolutePath();
}

// The stored index tells apart items that share a register, but it holds only while the item there
// still has the stored address. Otherwise the first item with that address wins: for index 5, with
// the address now at 2 and 7, the result is 2.
std::optional<int> monitorIndexOf(std::span<const VDX_display> items, const RememberedSlot& slot) {
    if (slot.index >= 0 && static_cast<std::size_t>(slot.index) < items.size() &&
        items[static_cast<std::size_t>(slot.index)].Addr == slot.address)
        return slot.index;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Addr == slot.address)
            return static_cast<int>(i);
    return std::nullopt;
}

// Qt builds this location from the application and organization names, so they must be set before
// the call.
QString SettingsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/vdx.ini");
}

// A missing file gives the defaults and no problem text. `problem_` is cleared first, so it
// describes the latest load only.
RememberedSettings SettingsStore::load() {
    problem_.clear();
    RememberedSettings out;
    if (!QFileInfo::exists(path_))
        return out;
    QString reason;
    bool content = false;  // anything but white space: a file without a single key is not an empty one
    {
        // Reading the raw file first yields an error text and shows whether there is any content.
        // The block closes the file again before QSettings opens it and before it may be renamed.
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            reason = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        else
            content = !file.readAll().trimmed().isEmpty();
    }
    if (reason.isEmpty()) {
        QSettings s(path_, QSettings::IniFormat);
        if (s.status() == QSettings::FormatError) {
            reason = QStringLiteral("is malformed");
        } else if (s.status() == QSettings::AccessError) {
            reason = QStringLiteral("cannot be read");
        } else if (content && s.value(QStringLiteral("version")).toString() != QString::number(kFormatVersion)) {
            // An empty or blank file passes this test and simply yields the defaults; a file with
            // content must carry the exact version.
            reason = QStringLiteral("is not a settings file of this program (version %1 of the layout expected)")
                         .arg(kFormatVersion);
        } else {
            Reader reader(s);
            readValues(s, reader, out);
            // Single refused values do not set the file aside. They remain in it only until the
            // next successful save(), which writes the file anew.
            if (!reader.bad().isEmpty()) {
                problem_ = QStringLiteral("Settings file %1: ignored %2; their defaults are used")
                               .arg(QDir::toNativeSeparators(path_), reader.bad().join(QStringLiteral(", ")));
                qInfo().noquote() << problem_;
            }
            return out;
        }
    }
    // The file stays as it was, beside the new one, for whoever wants to look at it.
    const QString aside = path_ + QStringLiteral(".bad");
    // QFile::rename() does not overwrite an existing file, so an older copy must go first; only
    // the latest unusable file is kept.
    QFile::remove(aside);
    const bool kept = QFile::rename(path_, aside);
    problem_ =
        QStringLiteral("Settings file %1 %2: ignored, the defaults are used%3")
            .arg(QDir::toNativeSeparators(path_), reason,
                 kept ? QStringLiteral(" (the file is kept as %1)").arg(QDir::toNativeSeparators(aside)) : QString());
    qInfo().noquote() << problem_;
    return RememberedSettings{};
}

bool SettingsStore::save(const RememberedSettings& settings) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSettings s(path_, QSettings::IniFormat);
    // Starting from nothing drops keys for settings that are now unset, such as a monitor slot no
    // longer chosen; without this the old value would come back at the next load.
    s.clear();
    s.setValue(QStringLiteral("version"), QString::number(kFormatVersion));
    if (!settings.language.isEmpty())
        s.setValue(QStringLiteral("language"), settings.language);
    const RememberedPort& port = settings.port;
    if (!port.address.isEmpty())
        s.setValue(QStringLiteral("port/address"), port.address);
    // Numbers are stored as text because Reader accepts only text: an int could come back as an
    // int while QSettings still holds it in memory, and would be refused.
    s.setValue(QStringLiteral("port/baudRate"), QString::number(port.baudRate));
    s.setValue(QStringLiteral("port/dataBits"), QString::number(port.dataBits));
    s.setValue(QStringLiteral("port/parity"), port.parity);
    s.setValue(QStringLiteral("port/stopBits"), QString::number(port.stopBits));
    s.setValue(QStringLiteral("port/station"), QString::number(port.station));
    if (!port.model.isEmpty())
        s.setValue(QStringLiteral("port/model"), port.model);
    s.setValue(QStringLiteral("port/responseTimeout"), QString::number(port.responseTimeout));
    s.setValue(QStringLiteral("port/retries"), QString::number(port.retries));
    s.setValue(QStringLiteral("port/readBlock"), QString::number(port.readBlock));
    if (settings.position) {
        s.setValue(QStringLiteral("window/x"), QString::number(settings.position->x()));
        s.setValue(QStringLiteral("window/y"), QString::number(settings.position->y()));
    }
    s.setValue(QStringLiteral("window/page"), QString::number(settings.page));
    for (int slot = 0; slot < RememberedSettings::kSlots; ++slot)
        if (const std::optional<RememberedSlot>& chosen = settings.monitorSlots[static_cast<std::size_t>(slot)]) {
            // The text must be in a form that Reader::address() can parse, decimal or with 0x.
            s.setValue(QStringLiteral("monitor/slot%1").arg(slot + 1), registerText(chosen->address));
            // A negative index is left out, since the reader would refuse it; the missing key
            // brings back -1.
            if (chosen->index >= 0)
                s.setValue(QStringLiteral("monitor/item%1").arg(slot + 1), QString::number(chosen->index));
        }
    // An empty list is still written, as empty text, so that it returns as an empty list and not
    // as unset.
    if (settings.trendSignals) {
        QStringList texts;
        for (const uint16_t address : *settings.trendSignals) texts << registerText(address);
        s.setValue(QStringLiteral("trend/signals"), texts.join(QLatin1Char(' ')));
    }
    s.beginWriteArray(QStringLiteral("recent"), static_cast<int>(settings.recent.paths().size()));
    for (int i = 0; i < settings.recent.paths().size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("path"), settings.recent.paths()[i]);
    }
    // Without this the folder keys below would be written inside the array.
    s.endArray();
    for (std::size_t i = 0; i < kFileFolderCount; ++i)
        if (!settings.folders[i].isEmpty())
            s.setValue(QStringLiteral("folders/") + QLatin1String(kFolderKeys[i]), settings.folders[i]);
    // Forces the write now, so that status() can tell whether it worked; otherwise the file might
    // be written only when `s` is destroyed, after the result was returned.
    s.sync();
    if (s.status() == QSettings::NoError)
        return true;
    // Logged once per store, so repeated saves to an unwritable place do not fill the log; the
    // return value still reports each failure.
    if (!saveFailureLogged_) {
        saveFailureLogged_ = true;
        qInfo().noquote()
            << QStringLiteral("Settings not saved: %1 cannot be written").arg(QDir::toNativeSeparators(path_));
    }
    return false;
}

}  // namespace vdx
