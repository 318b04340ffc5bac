#pragma once
// The journal of changes: one entry per write, read all, write all, compare
// or write of selected rows, one per fault of the drive appearing or
// clearing, and one per event of the link (opened, open failed, lost,
// restored) and per user command sent to the drive, kept in an SQLite file
// through Qt SQL so that it outlives the program, a crash and a power cut. A
// journal that cannot be opened says why once and then records nothing: the
// drive work goes on without it.
//
// A Journal is used on the thread that opened it (Qt SQL connections are
// bound to their thread).

#include <QDateTime>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace vdx {

// What an entry records. The database holds the text of journalEventText,
// which never changes once released.
enum class JournalEvent {
    Write,          // "write": one value written from the list
    ReadAll,        // "read all"
    WriteAll,       // "write all"
    Compare,        // "compare"
    WriteSelected,  // "write selected"
    FaultAppeared,  // "fault": the drive reported a fault (code: "Err12", after: its name)
    FaultCleared,   // "fault cleared": the fault went (code: "Err12", before: its name)
    LinkOpened,     // "link opened": the port opened (port: the address)
    LinkNotOpened,  // "link open failed": it did not (outcome: why)
    LinkLost,       // "link lost": the open port's device went (an adapter unplugged)
    LinkRestored,   // "link restored": the lost port is back and open
    Command,        // "command": a user command (code: RUN FWD, SETPOINT…; after: the value sent)
    Other,          // "other": a kind this version does not know (from a newer program)
};

QString journalEventText(JournalEvent event);
// The event of a stored text; Other for a text this version does not know.
JournalEvent journalEventFromText(const QString& text);

struct JournalEntry {
    qint64 id = 0;    // the entry's number in the file; 0 before it is recorded
    QDateTime time;   // UTC; recording an entry without a time stamps it now
    QString port;     // "/dev/ttyUSB0", or an address
    int station = 0;  // Modbus station address
    QString model;    // "LX210"
    QString code;     // "P0.03"; empty for an event of a whole run
    QString before;   // the value before, as the list shows it; may be empty
    QString after;    // the value after; may be empty
    QString target;   // "RAM", "EEPROM" or empty
    JournalEvent event = JournalEvent::Write;
    QString outcome;  // "ok", "verified", or the failure in words ("no reply")
    bool operator==(const JournalEntry&) const = default;
};

// A drive: the port it hangs on and its station.
struct JournalDrive {
    QString port;
    int station = 0;
    bool operator==(const JournalDrive&) const = default;
};

// Which entries list() gives: newest first, at most `limit` (all when 0 or
// less), of one drive when `drive` is set, from `from` (inclusive) to `to`
// (exclusive) where those are valid.
struct JournalFilter {
    std::optional<JournalDrive> drive;
    QDateTime from;
    QDateTime to;
    int limit = 1000;
};

class Journal {
public:
    // The version of the file layout this program writes (PRAGMA user_version).
    static constexpr int kSchemaVersion = 1;

    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Opens `path`, creating its folder and the file when missing, and closes
    // the file open before. Returns isOpen(); message() says what went wrong.
    bool open(const QString& path);
    void close();

    // Entries can be listed.
    bool isOpen() const { return open_; }
    // Entries are recorded: open and not written by a newer version.
    bool isWritable() const { return open_ && !readOnly_; }
    // Why the journal is not open, or is read-only, or why recording failed:
    // one text for the user. Empty when all is well.
    QString message() const { return message_; }
    QString path() const { return path_; }

    // Stores `entry` in a transaction of its own, so that what was recorded
    // before survives a crash. Does nothing when not writable. Returns whether
    // the entry was stored; when not, message() says why. `id`, when given,
    // gets the stored entry's number.
    bool record(JournalEntry entry, qint64* id = nullptr);
    // Gives the stored entry `id` its value after and its outcome (a write
    // recorded before it was sent, completed once its outcome is known), in a
    // transaction of its own. Returns whether an entry was changed; when not,
    // message() says why.
    bool setOutcome(qint64 id, const QString& after, const QString& outcome);

    std::vector<JournalEntry> list(const JournalFilter& filter = {}) const;
    // Every drive with entries, by port and station.
    std::vector<JournalDrive> drives() const;

    // The journal of this user: <application data folder>/journal.sqlite, the
    // folder named after the application (its program file unless set: ask
    // after the QCoreApplication is made, and set the name before).
    static QString defaultPath();

private:
    bool fail(const QString& why);

    QString connection_;  // the Qt SQL connection name, one per Journal
    QString path_;
    QString message_;
    bool open_ = false;
    bool readOnly_ = false;
};

// The entries as CSV: a header line, then one line per entry; fields with a
// comma, quote, CR or LF are quoted, quotes doubled; lines end with CR LF.
QString journalCsv(std::span<const JournalEntry> entries);

// Writes journalCsv(entries) to `path` in UTF-8. The file is replaced whole
// or not at all: a failed write leaves it as it was. Returns the error,
// empty on success.
QString writeJournalCsv(const QString& path, std::span<const JournalEntry> entries);

}  // namespace vdx
