// The journal of changes: entries kept across a reopen and a kill of the
// process writing them, the filters of the list, files it cannot use, a file
// of a newer version, and the CSV export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "drive_fixtures.h"
#include "values/journal.h"

using namespace vdx;
using valuestest::writeFile;

// Readable failures; inline, as another test file may want the same.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The offset in the text is kept: a trailing Z gives a UTC time, while
// 2026-03-03T12:00:00.001+01:00 is the same instant as 11:00:00.001Z. Text that does not parse
// gives an invalid QDateTime, not an error.
QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// Model, values and target are the same for each entry made here; a test that needs others
// overwrites the fields afterwards. The CSV tests spell these values out in their expected lines,
// so a change here has to be made there too.
JournalEntry entry(const char* time, const char* port, int station, const char* code, JournalEvent event,
                   const char* outcome = "ok") {
    JournalEntry e;
    e.time = at(time);
    e.port = QString::fromUtf8(port);
    e.station = station;
    e.model = QStringLiteral("LX210");
    e.code = QString::fromUtf8(code);
    e.before = QStringLiteral("50.00");
    e.after = QStringLiteral("45.00");
    e.target = QStringLiteral("EEPROM");
    e.event = event;
    e.outcome = QString::fromUtf8(outcome);
    return e;
}

// The marker keeps a file that cannot be read from comparing equal to an empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Runs a raw statement on the file, bypassing Journal; returns the first value.
QString rawQuery(const QString& path, const QString& sql) {
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (db.open()) {
            // The query lives in the inner block with the connection, so both are gone before the
            // connection is removed by name below.
            QSqlQuery q(db);
            if (!q.exec(sql))
                value = QStringLiteral("<failed>");
            else if (q.next())
                value = q.value(0).toString();
        }
        db.close();
    }
    // Qt warns when a connection is removed while a QSqlDatabase or QSqlQuery still uses it, hence
    // the block above. Removing it also frees the name "raw" for the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

// journal_writer in a child process, its standard output on a pipe; as root
// the child drops to nobody when `unprivileged`, so that file modes hold.
struct Writer {
    // Above 0 only while there is a child to reap. It stays -1 when the pipe or the fork fails,
    // and kill() and wait() set it back, so tests check it before they use the child.
    pid_t pid = -1;
    int out = -1;

    // All strings and the argument array are built before the fork, which leaves the child nothing
    // but system calls up to execv. When execv fails the child exits with 127, and with 126 when
    // it could not drop its rights, so wait() tells both from a normal end.
    explicit Writer(std::vector<std::string> args, bool unprivileged = false,
                    std::string program = VDX_JOURNAL_WRITER) {
        // The program goes in first because argv points into these strings: an insertion after the
        // pointers were taken could move them.
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        // O_CLOEXEC closes both pipe ends in the child at execv; the copy that dup2 puts on
        // standard output does not carry the flag and stays open. It also keeps a writer started
        // later from holding this pipe.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // Only root can change its groups and ids this way. Run as an ordinary user, the child
        // keeps the ids it has.
        const bool drop = unprivileged && ::geteuid() == 0;
        pid = ::fork();
        if (pid == 0) {
            // The order matters: groups first, then the group id, and the user id last, since
            // without root the process could no longer change the other two. Setting the real,
            // effective and saved ids together leaves no way back to root.
            if (drop && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                         ::setresuid(65534, 65534, 65534) != 0))
                ::_exit(126);
            ::dup2(fds[1], STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent's copy of the write end is closed by now. If it stayed open, a read would
        // never see the end of the output and lines() would block after the child had gone.
        out = fds[0];
    }
    // A failed ASSERT leaves the test early, before kill() or wait(). The child is then ended and
    // reaped here, so no writer goes on with the file while the folder is being removed.
    ~Writer() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            ::close(out);
    }

    // The next line, without its end; empty at the end of the output.
    std::string line() {
        // Reads one byte at a time, so nothing after the newline is taken from the pipe and the
        // next call starts exactly there. Text cut off before its newline is returned as it is,
        // and an empty line looks the same as the end of the output.
        std::string s;
        char c;
        while (::read(out, &c, 1) == 1) {
            if (c == '\n')
                return s;
            s += c;
        }
        return s;
    }
    // Blocks until the output ends or an empty line comes. Tests call it before wait(), so a child
    // with much to say cannot hang on a full pipe; after kill() it still gives what was left in
    // the pipe.
    std::vector<std::string> lines() {
        std::vector<std::string> all;
        for (std::string s = line(); !s.empty(); s = line()) all.push_back(s);
        return all;
    }
    // Kills the child and reaps it; returns the signal that ended it (0 when it exited).
    int kill() {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child is reaped, so its number may be given to another process; the destructor must
        // not signal it again. The pipe stays open for reading what the child had written.
        pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    // Gives the exit code, or -1 when a signal ended the child. It sends no signal itself, so it
    // returns only once the child ends of its own accord.
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A folder the unprivileged child cannot write to: its parent lets everyone in.
QString readOnlyFolder(const QTemporaryDir& dir) {
    // QTemporaryDir makes its folder for the owner alone. Without read and enter rights for others
    // the child would fail at this parent, and the test would say nothing about the locked folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup);
    const QString folder = dir.filePath(QStringLiteral("locked"));
    // The folder is made first and then set to 0555, which lets everyone list and enter it but
    // gives nobody, the owner included, the right to add or remove files.
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    return folder;
}

}  // namespace

// The entries are recorded in order of time, so the list is expected in exactly the reverse order.
// Two of them lie one millisecond apart, which shows that milliseconds count both in the order and
// in the filters.
TEST(Journal, RecordsAndListsNewestFirstByDriveAndDate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a/b/journal.sqlite"));  // folders made on open
    std::vector<JournalEntry> recorded = {
        entry("2026-03-01T08:00:00.000Z", "/dev/ttyUSB0", 1, "P0.03", JournalEvent::Write, "verified"),
        entry("2026-03-01T09:00:00.500Z", "/dev/ttyUSB0", 2, "", JournalEvent::ReadAll),
        entry("2026-03-02T10:00:00.000Z", "/dev/ttyUSB0", 1, "", JournalEvent::WriteAll, "no reply"),
        entry("2026-03-03T11:00:00.001Z", "COM3", 1, "P1.10", JournalEvent::WriteSelected,
              "exception 3 (illegal data value)"),
        entry("2026-03-03T11:00:00.002Z", "/dev/ttyUSB0", 1, "", JournalEvent::Compare, "read-back differs"),
    };
    recorded[1].before.clear();  // a null text is stored as the empty text
    recorded[1].target = QString();
    {
        // The block ends this Journal before the file is opened again, so the second one has only
        // the file to go by.
        Journal journal;
        ASSERT_TRUE(journal.open(path)) << journal.message().toStdString();
        EXPECT_TRUE(journal.isWritable());
        EXPECT_EQ(journal.message(), QString());
        for (const JournalEntry& e : recorded) ASSERT_TRUE(journal.record(e)) << journal.message().toStdString();
    }
    // Reopened by a second object: the entries are in the file.
    Journal journal;
    ASSERT_TRUE(journal.open(path)) << journal.message().toStdString();
    const std::vector<JournalEntry> all = journal.list();
    ASSERT_EQ(all.size(), recorded.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Counts from the far end: of five entries, all[0] is compared with recorded[4] and all[4]
        // with recorded[0]. The id is given on recording and unknown here, so it is copied over
        // and not checked.
        JournalEntry expected = recorded[recorded.size() - 1 - i];
        expected.id = all[i].id;
        EXPECT_EQ(all[i], expected) << i;
        // Checked on its own because QDateTime compares instants: the same moment in local time
        // would pass the comparison above.
        EXPECT_EQ(all[i].time.timeSpec(), Qt::UTC);
    }

    // Gives times, not codes. No two recorded entries share a time, so the times name the entries,
    // and comparing the vectors checks their order as well.
    auto codesOf = [&](const JournalFilter& filter) {
        std::vector<std::string> out;
        for (const JournalEntry& e : journal.list(filter))
            out.push_back(e.time.toString(Qt::ISODateWithMs).toStdString());
        return out;
    };
    const JournalDrive usb1{QStringLiteral("/dev/ttyUSB0"), 1};
    struct Case {
        const char* name;
        JournalFilter filter;
        std::vector<std::string> times;
    };
    // The filter's fields are drive, from, to and limit; an empty one sets no bound and a limit of
    // 0 gives every match. In the zone case 12:00:00.001+01:00 is 11:00:00.001Z, so both entries
    // of 11:00 are kept; compared as plain text, 12:00 would drop them.
    const Case cases[] = {
        {"one drive",
         {usb1, {}, {}, 0},
         {"2026-03-03T11:00:00.002Z", "2026-03-02T10:00:00.000Z", "2026-03-01T08:00:00.000Z"}},
        {"limit", {std::nullopt, {}, {}, 2}, {"2026-03-03T11:00:00.002Z", "2026-03-03T11:00:00.001Z"}},
        {"from inclusive, to exclusive",
         {std::nullopt, at("2026-03-01T09:00:00.500Z"), at("2026-03-03T11:00:00.002Z"), 0},
         {"2026-03-03T11:00:00.001Z", "2026-03-02T10:00:00.000Z", "2026-03-01T09:00:00.500Z"}},
        {"drive and dates",
         {usb1, at("2026-03-02T00:00:00.000Z"), at("2026-03-03T00:00:00.000Z"), 10},
         {"2026-03-02T10:00:00.000Z"}},
        {"a time in another zone is compared as UTC",
         {std::nullopt, at("2026-03-03T12:00:00.001+01:00"), {}, 0},
         {"2026-03-03T11:00:00.002Z", "2026-03-03T11:00:00.001Z"}},
        {"a drive never seen", {JournalDrive{QStringLiteral("COM3"), 2}, {}, {}, 0}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(codesOf(c.filter), c.times) << c.name;

    // The first drive has three entries but is listed once, and one port with two stations counts
    // as two drives. The comparison covers the order too.
    const std::vector<JournalDrive> drives = journal.drives();
    const std::vector<JournalDrive> expectedDrives = {
        {QStringLiteral("/dev/ttyUSB0"), 1}, {QStringLiteral("/dev/ttyUSB0"), 2}, {QStringLiteral("COM3"), 1}};
    EXPECT_EQ(drives, expectedDrives);

    // The file is in WAL mode at the version this program writes.
    journal.close();
    // Both settings are stored in the file itself, so a connection that knows nothing of Journal
    // reads them back.
    EXPECT_EQ(rawQuery(path, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(rawQuery(path, QStringLiteral("PRAGMA user_version")), QString::number(Journal::kSchemaVersion));
}

// Each Journal has a connection of its own: two on one file (two windows or
// two programs) and one on another file, recording in turn.
TEST(Journal, SeveralJournalsAtOnceKeepTheirOwnFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // All three are open at the same time in one process, so they must not share a connection:
    // with a shared one, the last open would decide where every entry goes.
    Journal first, second, other;
    ASSERT_TRUE(first.open(dir.filePath(QStringLiteral("shared.sqlite"))));
    ASSERT_TRUE(second.open(dir.filePath(QStringLiteral("shared.sqlite"))));
    ASSERT_TRUE(other.open(dir.filePath(QStringLiteral("other.sqlite"))));
    EXPECT_TRUE(first.record(entry("2026-03-01T08:00:00.000Z", "COM1", 1, "P0.01", JournalEvent::Write)));
    EXPECT_TRUE(other.record(entry("2026-03-01T08:00:01.000Z", "COM2", 2, "P0.02", JournalEvent::Write)));
    EXPECT_TRUE(second.record(entry("2026-03-01T08:00:02.000Z", "COM1", 1, "P0.03", JournalEvent::Write)));
    auto codes = [](const Journal& j) {
        std::vector<QString> out;
        for (const JournalEntry& e : j.list()) out.push_back(e.code);
        return out;
    };
    // Each of the two lists the other's entry as well as its own, so a list shows what another
    // connection has recorded since the open.
    const std::vector<QString> shared = {QStringLiteral("P0.03"), QStringLiteral("P0.01")};
    EXPECT_EQ(codes(first), shared);
    EXPECT_EQ(codes(second), shared);
    EXPECT_EQ(codes(other), std::vector<QString>{QStringLiteral("P0.02")});
}

TEST(Journal, AnEntryWithoutATimeIsStampedNowInUtc) {
    QTemporaryDir dir;
    Journal journal;
    ASSERT_TRUE(journal.open(dir.filePath(QStringLiteral("journal.sqlite"))));
    // A millisecond of slack on either side, here and in the upper bound below, keeps rounding of
    // the stored time from failing the test.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    JournalEntry e;
    e.event = JournalEvent::ReadAll;
    ASSERT_TRUE(journal.record(e));
    const std::vector<JournalEntry> all = journal.list();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_GE(all[0].time, before);
    EXPECT_LE(all[0].time, QDateTime::currentDateTimeUtc().addMSecs(1));
    EXPECT_EQ(all[0].event, JournalEvent::ReadAll);
}

// The texts are what the file and the CSV export hold. A changed text would leave entries already
// recorded under the old one unrecognised, so both directions are pinned.
TEST(Journal, EventTextsAreStable) {
    const std::pair<JournalEvent, const char*> names[] = {
        {JournalEvent::Write, "write"},
        {JournalEvent::ReadAll, "read all"},
        {JournalEvent::WriteAll, "write all"},
        {JournalEvent::Compare, "compare"},
        {JournalEvent::WriteSelected, "write selected"},
        {JournalEvent::FaultAppeared, "fault"},
        {JournalEvent::FaultCleared, "fault cleared"},
        {JournalEvent::LinkOpened, "link opened"},
        {JournalEvent::LinkNotOpened, "link open failed"},
        {JournalEvent::LinkLost, "link lost"},
        {JournalEvent::LinkRestored, "link restored"},
        {JournalEvent::Command, "command"},
    };
    for (const auto& [event, text] : names) {
        EXPECT_EQ(journalEventText(event), QString::fromLatin1(text));
        EXPECT_EQ(journalEventFromText(QString::fromLatin1(text)), event);
    }
    // An unknown text becomes Other and is no failure, so an entry with an event this program does
    // not know can still be listed.
    EXPECT_EQ(journalEventFromText(QStringLiteral("rewind")), JournalEvent::Other);
}

// A journal a version before the fault events wrote (the same layout, made
// here as that version made it) takes fault entries beside its own and lists
// both, and stays at the layout version it had.
TEST(Journal, AnOlderJournalTakesFaultEventsBesideItsEntries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    // Made with raw statements and not through Journal, so the layout stays fixed here even if the
    // one Journal creates changes. A null result means that the statement ran and gave no row.
    ASSERT_EQ(rawQuery(path, QStringLiteral(
                                 "CREATE TABLE entries (id INTEGER PRIMARY KEY, time TEXT NOT NULL, port TEXT NOT NULL,"
                                 " station INTEGER NOT NULL, model TEXT NOT NULL, code TEXT NOT NULL,"
                                 " value_before TEXT NOT NULL, value_after TEXT NOT NULL, target TEXT NOT NULL,"
                                 " event TEXT NOT NULL, outcome TEXT NOT NULL)")),
              QString());
    ASSERT_EQ(rawQuery(path, QStringLiteral("INSERT INTO entries (time, port, station, model, code, value_before,"
                                            " value_after, target, event, outcome) VALUES ('2026-03-01T08:00:00.000Z',"
                                            " 'COM1', 1, 'NV45', 'P0.03', '1', '2', 'RAM', 'write', 'verified')")),
              QString());
    ASSERT_EQ(rawQuery(path, QStringLiteral("PRAGMA user_version = 1")), QString());

    Journal journal;
    ASSERT_TRUE(journal.open(path)) << journal.message().toStdString();
    ASSERT_TRUE(journal.isWritable());
    // A fault that appears carries its description in `after`, one that clears carries it in
    // `before`; the other side, the target and the outcome stay empty. The empty texts must still
    // satisfy the NOT NULL columns.
    JournalEntry fault = entry("2026-03-01T09:00:00.000Z", "COM1", 1, "Err12", JournalEvent::FaultAppeared, "");
    fault.before.clear();
    fault.after = QStringLiteral("Input phase loss");
    fault.target.clear();
    JournalEntry cleared = entry("2026-03-01T09:05:00.000Z", "COM1", 1, "Err12", JournalEvent::FaultCleared, "");
    cleared.before = QStringLiteral("Input phase loss");
    cleared.after.clear();
    cleared.target.clear();
    ASSERT_TRUE(journal.record(fault));
    ASSERT_TRUE(journal.record(cleared));
    const std::vector<JournalEntry> all = journal.list();
    ASSERT_EQ(all.size(), 3u);
    // Newest first: the clearing, then the fault, then the write entry that was in the file before
    // the open.
    EXPECT_EQ(all[0].event, JournalEvent::FaultCleared);
    EXPECT_EQ(all[0].before, QStringLiteral("Input phase loss"));
    EXPECT_EQ(all[1].event, JournalEvent::FaultAppeared);
    EXPECT_EQ(all[1].code, QStringLiteral("Err12"));
    EXPECT_EQ(all[1].after, QStringLiteral("Input phase loss"));
    EXPECT_EQ(all[2].event, JournalEvent::Write);
    EXPECT_EQ(all[2].outcome, QStringLiteral("verified"));
    journal.close();
    EXPECT_EQ(rawQuery(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
    // rawQuery gives the first row only, and in order of id that is the fault, not its clearing.
    // This checks the text stored in the file, without Journal's own reading of it.
    EXPECT_EQ(rawQuery(path, QStringLiteral("SELECT event FROM entries WHERE code = 'Err12' ORDER BY id")),
              QStringLiteral("fault"));
}

// A journal it cannot use says so once, records nothing, lists nothing, and
// leaves the file as it was.
TEST(Journal, AFileItCannotUseGivesAMessageAndRecordsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 26 bytes repeated 200 times make 5200, well beyond the 100-byte header of an SQLite file, so
    // the content is what gets refused and not a file too short to judge.
    const QByteArray notADatabase = QByteArray("model=LX210\r\n0x0003=4500\r\n").repeated(200);
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("params.txt")), notADatabase));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("plain")), "a file, not a folder"));
    struct Case {
        const char* name;
        QString path;
        const char* why;
    };
    // In the second case the path runs through `plain`, which is a file, so the folder for the
    // journal cannot be made.
    const Case cases[] = {
        {"not a database", dir.filePath(QStringLiteral("params.txt")), "not a database"},
        {"folder is a file", dir.filePath(QStringLiteral("plain/journal.sqlite")), "cannot be created"},
    };
    for (const Case& c : cases) {
        Journal journal;
        EXPECT_FALSE(journal.open(c.path)) << c.name;
        EXPECT_FALSE(journal.isOpen()) << c.name;
        EXPECT_FALSE(journal.isWritable()) << c.name;
        const QString message = journal.message();
        EXPECT_TRUE(message.contains(QStringLiteral("cannot be opened"))) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.why))) << c.name << ": " << message.toStdString();
        EXPECT_FALSE(journal.record(entry("2026-03-01T08:00:00.000Z", "COM1", 1, "P0.03", JournalEvent::Write)));
        // The refused record leaves the reason for the failed open in place, so it can still be
        // shown afterwards.
        EXPECT_EQ(journal.message(), message) << c.name;
        EXPECT_TRUE(journal.list().empty()) << c.name;
        EXPECT_TRUE(journal.drives().empty()) << c.name;
    }
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("params.txt"))), notADatabase);
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("plain"))), QByteArray("a file, not a folder"));

    // The same object opens a good file afterwards.
    Journal journal;
    // A failed open must leave nothing behind in the object: the next one succeeds, clears the
    // message and takes entries.
    EXPECT_FALSE(journal.open(cases[0].path));
    EXPECT_TRUE(journal.open(dir.filePath(QStringLiteral("good.sqlite"))));
    EXPECT_EQ(journal.message(), QString());
    EXPECT_TRUE(journal.record(entry("2026-03-01T08:00:00.000Z", "COM1", 1, "P0.03", JournalEvent::Write)));
}

// In another process, which drops root: root writes into any folder and file.
TEST(Journal, AFolderOrFileItMayNotWriteGivesAMessageAndRecordsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = readOnlyFolder(dir);
    // A journal of one entry that the user may read but not write, in a
    // folder the user may write to (where SQLite opens it without a word).
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString readOnlyFile = shared + QStringLiteral("/journal.sqlite");
    {
        // The block ends the Journal before the modes change, so the entry is written while the
        // file still allows it.
        Journal journal;
        ASSERT_TRUE(journal.open(readOnlyFile));
        ASSERT_TRUE(journal.record(entry("2026-03-01T08:00:00.000Z", "COM1", 1, "P0.03", JournalEvent::Write)));
    }
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    ::chmod(QFile::encodeName(readOnlyFile).constData(), 0444);

    const QString paths[] = {folder + QStringLiteral("/journal.sqlite"), readOnlyFile};
    for (const QString& path : paths) {
        // With `unprivileged` set, a test run as root still meets the file modes, which would not
        // hold root back.
        Writer probe({"probe", path.toStdString()}, true);
        ASSERT_GT(probe.pid, 0);
        const std::vector<std::string> lines = probe.lines();
        // 0 shows that the probe ran to its end and reported the refusal; 126 or 127 would mean
        // that it never started.
        EXPECT_EQ(probe.wait(), 0);
        ASSERT_EQ(lines.size(), 3u) << path.toStdString();
        EXPECT_EQ(lines[0], "open=0 writable=0");
        EXPECT_EQ(lines[1], "recorded=0");
        // Only the start is compared, as the reason after the colon need not be the same for both
        // paths.
        EXPECT_TRUE(lines[2].starts_with("message=The journal " + path.toStdString() + " cannot be opened: "))
            << lines[2];
    }
    EXPECT_TRUE(QDir(folder).isEmpty());
    Journal journal;
    ASSERT_TRUE(journal.open(readOnlyFile));
    EXPECT_EQ(journal.list().size(), 1u);
}

// A machine without Qt's SQLite driver: the writer copied beside a qt.conf
// that sends Qt to a plugin folder that does not exist.
TEST(Journal, WithoutTheSqliteDriverItSaysSoAndRecordsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("journal_writer"));
    // Qt looks for qt.conf in the folder of the running program, so the program itself has to be
    // copied beside it. QFile::copy keeps the permissions, and the copy can be run.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VDX_JOURNAL_WRITER), program));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("qt.conf")), "[Paths]\nPlugins = no-plugins\n"));
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    // The child inherits our environment, which must not name another plugin folder.
    const QByteArray pluginPath = qgetenv("QT_PLUGIN_PATH");
    // Unset only around the start of the child: the fork takes its copy of the environment inside
    // the constructor, so the variable can be put back right after. A null value means it was not
    // set, and it then stays unset.
    qunsetenv("QT_PLUGIN_PATH");
    Writer probe({"probe", path.toStdString()}, false, program.toStdString());
    if (!pluginPath.isNull())
        qputenv("QT_PLUGIN_PATH", pluginPath);
    ASSERT_GT(probe.pid, 0);
    const std::vector<std::string> lines = probe.lines();
    EXPECT_EQ(probe.wait(), 0);
    const std::vector<std::string> expected = {
        "open=0 writable=0", "recorded=0",
        "message=The journal " + path.toStdString() +
            " cannot be opened: the SQLite driver of Qt (QSQLITE) is not installed. Changes are not recorded."};
    EXPECT_EQ(lines, expected);
    // The missing driver must not leave an empty file at the path.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Journal, AFileOfANewerVersionIsListedReadOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    {
        Journal journal;
        ASSERT_TRUE(journal.open(path));
        ASSERT_TRUE(journal.record(entry("2026-03-01T08:00:00.000Z", "COM1", 1, "P0.03", JournalEvent::Write)));
    }
    // 7 counts as newer only while Journal::kSchemaVersion is below it; raise it here when that
    // constant catches up.
    ASSERT_EQ(rawQuery(path, QStringLiteral("PRAGMA user_version = 7")), QString());
    Journal journal;
    // The open succeeds although nothing can be recorded, so a caller has to ask isWritable() too
    // and not rely on the result of open() alone.
    EXPECT_TRUE(journal.open(path));
    EXPECT_TRUE(journal.isOpen());
    EXPECT_FALSE(journal.isWritable());
    EXPECT_TRUE(journal.message().contains(QStringLiteral("newer version; it is shown read-only")))
        << journal.message().toStdString();
    ASSERT_EQ(journal.list().size(), 1u);
    EXPECT_EQ(journal.list()[0].code, QStringLiteral("P0.03"));
    EXPECT_FALSE(journal.record(entry("2026-03-02T08:00:00.000Z", "COM1", 1, "P0.04", JournalEvent::Write)));
    EXPECT_EQ(journal.list().size(), 1u);
    journal.close();
    // Neither the open nor the refused record may set the version back to this program's own, or
    // the newer program would misjudge its file.
    EXPECT_EQ(rawQuery(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("7"));
}

// A writer killed in the middle of a series, three times over the same file:
// every entry it reported as recorded is there, and the file is sound.
TEST(Journal, EntriesRecordedBeforeAKillAreKept) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    std::vector<int> reported;  // per round
    for (int round = 1; round <= 3; ++round) {
        // The round is passed on to the writer and is looked for below as the station, which keeps
        // the entries of the three rounds apart in the one file.
        Writer writer({"record", path.toStdString(), std::to_string(round)});
        ASSERT_GT(writer.pid, 0);
        int count = 0;
        // Waits for at least 20, 40 and 60 reported entries in turn. Each line holds the running
        // count, so the last one read is the total; an empty line would mean that the writer ended
        // too early.
        while (count < 20 * round) {
            const std::string line = writer.line();
            ASSERT_FALSE(line.empty() || line.starts_with("error")) << "round " << round << ": " << line;
            count = std::stoi(line);
        }
        // SIGKILL as the result proves that the writer was still running; had it finished by
        // itself, the round would not have tested a kill.
        EXPECT_EQ(writer.kill(), SIGKILL);
        // What it reported between our reading and the kill counts too.
        for (const std::string& line : writer.lines()) count = std::stoi(line);
        reported.push_back(count);
    }

    Journal journal;
    ASSERT_TRUE(journal.open(path)) << journal.message().toStdString();
    for (int round = 1; round <= 3; ++round) {
        JournalFilter filter;
        filter.drive = JournalDrive{QStringLiteral("/dev/ttyUSB0"), round};
        // No limit, so that the counts below are those of the whole round.
        filter.limit = 0;
        const std::vector<JournalEntry> entries = journal.list(filter);
        // A kill after a commit and before its report leaves one entry more.
        ASSERT_GE(entries.size(), static_cast<std::size_t>(reported[round - 1])) << "round " << round;
        ASSERT_LE(entries.size(), static_cast<std::size_t>(reported[round - 1]) + 1) << "round " << round;
        // The entries hold their running number in `after`. Once sorted they must be 1, 2, 3 and
        // so on without a gap or a double: with 25 reported, either 1 to 25 or 1 to 26.
        std::vector<int> values;
        for (const JournalEntry& e : entries) values.push_back(e.after.toInt());
        std::sort(values.begin(), values.end());
        for (int n = 1; n <= static_cast<int>(values.size()); ++n) EXPECT_EQ(values[n - 1], n) << "round " << round;
    }
    journal.close();
    EXPECT_EQ(rawQuery(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST(JournalCsv, QuotesOnlyTheFieldsThatNeedIt) {
    struct Case {
        const char* outcome;
        const char* field;
    };
    // A comma, a quote, a carriage return or a line feed puts the field in quotes, and each quote
    // inside is doubled, so a lone quote becomes four. Spaces at the ends and Chinese text need no
    // quotes, and line breaks inside a field are kept as they are.
    const Case cases[] = {
        {"ok", "ok"},
        {"", ""},
        {"exception 3 (illegal data value)", "exception 3 (illegal data value)"},
        {"a,b", "\"a,b\""},
        {"say \"no\"", "\"say \"\"no\"\"\""},
        {"\"", "\"\"\"\""},
        {"line\nbreak", "\"line\nbreak\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"both\r\n", "\"both\r\n\""},
        {" spaces kept ", " spaces kept "},
        {"无应答", "无应答"},
    };
    for (const Case& c : cases) {
        JournalEntry e = entry("2026-03-01T08:00:00.000Z", "COM1", 3, "P0.03", JournalEvent::WriteSelected);
        e.outcome = QString::fromUtf8(c.outcome);
        // The header and each row end in CR LF. The fields before the outcome are the fixed ones
        // of entry().
        const QString expected =
            QStringLiteral("time,port,station,model,parameter,before,after,target,event,outcome\r\n") +
            QStringLiteral("2026-03-01T08:00:00.000Z,COM1,3,LX210,P0.03,50.00,45.00,EEPROM,write selected,") +
            QString::fromUtf8(c.field) + QStringLiteral("\r\n");
        EXPECT_EQ(journalCsv({&e, 1}), expected) << c.outcome;
    }
    // Any field, not only the last.
    JournalEntry e = entry("2026-03-01T08:00:00.000Z", "host:502,unit", 3, "", JournalEvent::Write);
    e.before = QStringLiteral("1,5");
    // The empty code shows as two commas in a row, and only the port and the value with a comma in
    // them are quoted.
    EXPECT_TRUE(journalCsv({&e, 1}).contains(QStringLiteral(",\"host:502,unit\",3,LX210,,\"1,5\",45.00,")));
    // Without entries the header line is still written.
    EXPECT_EQ(journalCsv({}),
              QStringLiteral("time,port,station,model,parameter,before,after,target,event,outcome\r\n"));
}

TEST(JournalCsv, WritesUtf8AndKeepsTheOldFileWhenItCannot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    JournalEntry e = entry("2026-03-01T08:00:00.000Z", "COM1", 3, "P0.03", JournalEvent::Write, "无应答, \"x\"");
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    // The longer export must replace the old content whole; the comparison below would show
    // anything left of it.
    ASSERT_TRUE(writeFile(path, "old"));
    EXPECT_EQ(writeJournalCsv(path, {&e, 1}), QString());
    EXPECT_EQ(contents(path), journalCsv({&e, 1}).toUtf8());
    // Compared with literal text as well, since the line above would pass if journalCsv itself
    // quoted wrongly.
    EXPECT_TRUE(contents(path).endsWith("\"无应答, \"\"x\"\"\"\r\n"));

    // Unlike the journal's own file, an export does not get its missing folders made.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/export.csv"));
    EXPECT_TRUE(writeJournalCsv(missing, {&e, 1}).startsWith(QStringLiteral("Cannot write ")));
    EXPECT_FALSE(QFile::exists(missing));

    // A file in a folder nobody may write to: it stays as it was.
    const QString folder = readOnlyFolder(dir);
    // The file can be put there only while the folder is writable, so the folder is opened for a
    // moment and locked again. The file itself is left writable to all: the child could overwrite
    // it in place, and the test demands that it report an error instead.
    const QString kept = folder + QStringLiteral("/export.csv");
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(writeFile(kept, "old,export\r\n"));
    ::chmod(QFile::encodeName(kept).constData(), 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    Writer csv({"csv", kept.toStdString()}, true);
    ASSERT_GT(csv.pid, 0);
    const std::string line = csv.line();
    EXPECT_EQ(csv.wait(), 0);
    EXPECT_TRUE(line.starts_with("error=Cannot write ")) << line;
    EXPECT_EQ(contents(kept), QByteArray("old,export\r\n"));
    // Hidden files are counted too, so a temporary file left beside the export would show.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
