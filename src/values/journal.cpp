#include "values/journal.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>

#include "common/captions.h"
#include "values/csv.h"

namespace vdx {

namespace {

constexpr const char* kDriver = "QSQLITE";
// Another program on the same file holds the write lock for one short
// insert at most; waiting longer than this would stall the window.
constexpr const char* kBusyOptions = "QSQLITE_BUSY_TIMEOUT=200";

struct EventName {
    JournalEvent event;
    const char* text;
};
constexpr EventName kEventNames[] = {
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
    {JournalEvent::Other, "other"},
};

// The stored time: fixed width, so that text order is time order.
QString timeText(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QString sqlError(const QSqlError& e) {
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// PRAGMA user_version; SQLite opens lazily, so this first read is also what
// finds a file that is no database. Returns the error, empty on success.
QString readVersion(const QSqlDatabase& db, int& version) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return sqlError(q.lastError());
    version = q.value(0).toInt();
    return {};
}

// Sets the file up for recording, with its tables when it has none, at the
// version this program writes (older files only ever lack the tables).
QString prepareForWriting(const QSqlDatabase& db) {
    QSqlQuery q(db);
    // WAL: a commit appends to the log, and a crash in the middle of one
    // leaves the entries before it intact. FULL syncs the log at every
    // commit, so that an entry recorded also survives a power cut; entries
    // come at the pace of drive transactions, far below what a sync costs.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next())
        return sqlError(q.lastError());
    if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return captionFor("the file cannot be written", "文件无法写入");
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return sqlError(q.lastError());
    // Run on every open, the tables there or not: the write finds a file the
    // user may read but not write, which SQLite opens without a word.
    static_assert(Journal::kSchemaVersion == 1, "the steps below make version 1");
    const char* const steps[] = {
        "BEGIN IMMEDIATE",
        "CREATE TABLE IF NOT EXISTS entries ("
        " id INTEGER PRIMARY KEY, time TEXT NOT NULL, port TEXT NOT NULL, station INTEGER NOT NULL,"
        " model TEXT NOT NULL, code TEXT NOT NULL, value_before TEXT NOT NULL, value_after TEXT NOT NULL,"
        " target TEXT NOT NULL, event TEXT NOT NULL, outcome TEXT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS entries_by_time ON entries (time)",
        "CREATE INDEX IF NOT EXISTS entries_by_drive ON entries (port, station, time)",
        "PRAGMA user_version = 1",
        "COMMIT",
    };
    for (const char* step : steps) {
        if (!q.exec(QLatin1String(step))) {
            const QString why = sqlError(q.lastError());
            q.exec(QStringLiteral("ROLLBACK"));
            return why;
        }
    }
    return {};
}

}  // namespace

QString journalEventText(JournalEvent event) {
    for (const EventName& n : kEventNames)
        if (n.event == event)
            return QString::fromLatin1(n.text);
    return QStringLiteral("other");
}

JournalEvent journalEventFromText(const QString& text) {
    for (const EventName& n : kEventNames)
        if (text == QLatin1String(n.text))
            return n.event;
    return JournalEvent::Other;
}

Journal::Journal() {
    static std::atomic<int> serial{0};
    connection_ = QStringLiteral("vdx-journal-%1").arg(serial++);
}

Journal::~Journal() {
    close();
}

void Journal::close() {
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    open_ = false;
    readOnly_ = false;
}

bool Journal::fail(const QString& why) {
    close();
    message_ = captionFor("The journal %1 cannot be opened: %2. Changes are not recorded.",
                          "无法打开日志 %1：%2。更改不会被记录。")
                   .arg(QDir::toNativeSeparators(path_), why);
    return false;
}

bool Journal::open(const QString& path) {
    close();
    path_ = path;
    message_.clear();
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(kDriver)))
        return fail(
            captionFor("the SQLite driver of Qt (QSQLITE) is not installed", "Qt 的 SQLite 驱动（QSQLITE）未安装"));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(
            captionFor("the folder %1 cannot be created", "无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));

    // Every handle on the connection is gone before fail() removes it.
    int version = 0;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kDriver), connection_);
        db.setDatabaseName(path);
        db.setConnectOptions(QLatin1String(kBusyOptions));
        why = db.open() ? readVersion(db, version) : sqlError(db.lastError());
        if (why.isEmpty() && version > kSchemaVersion) {
            // Its layout may differ: read what can be read, write nothing into it.
            db.close();
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;") + QLatin1String(kBusyOptions));
            readOnly_ = true;
            if (!db.open())
                why = sqlError(db.lastError());
        } else if (why.isEmpty()) {
            why = prepareForWriting(db);
        }
    }
    if (!why.isEmpty())
        return fail(why);
    open_ = true;
    if (readOnly_)
        message_ = captionFor("The journal %1 was written by a newer version; it is shown read-only.",
                              "日志 %1 由较新的版本写入；仅以只读方式显示。")
                       .arg(QDir::toNativeSeparators(path));
    return true;
}

bool Journal::record(JournalEntry entry, qint64* id) {
    if (!isWritable())
        return false;
    if (!entry.time.isValid())
        entry.time = QDateTime::currentDateTimeUtc();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // A statement outside BEGIN is a transaction of its own. A null QString
    // binds as NULL; COALESCE stores it as the empty text it means.
    q.prepare(QStringLiteral(
        "INSERT INTO entries (time, port, station, model, code, value_before, value_after, target, event, outcome)"
        " VALUES (?, COALESCE(?, ''), ?, COALESCE(?, ''), COALESCE(?, ''), COALESCE(?, ''), COALESCE(?, ''),"
        " COALESCE(?, ''), ?, COALESCE(?, ''))"));
    q.addBindValue(timeText(entry.time));
    q.addBindValue(entry.port);
    q.addBindValue(entry.station);
    q.addBindValue(entry.model);
    q.addBindValue(entry.code);
    q.addBindValue(entry.before);
    q.addBindValue(entry.after);
    q.addBindValue(entry.target);
    q.addBindValue(journalEventText(entry.event));
    q.addBindValue(entry.outcome);
    if (!q.exec()) {
        message_ = captionFor("The journal %1 could not record a change: %2", "日志 %1 无法记录更改：%2")
                       .arg(QDir::toNativeSeparators(path_), sqlError(q.lastError()));
        return false;
    }
    if (id != nullptr)
        *id = q.lastInsertId().toLongLong();
    return true;
}

bool Journal::setOutcome(qint64 id, const QString& after, const QString& outcome) {
    if (!isWritable())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Not synced on its own: the next entry's commit syncs the log with it
    // (the log is synced whole), so a write run pays one sync per write. A
    // crash of the program keeps it; a power cut may leave the entry as it
    // was recorded, which is still true.
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    q.prepare(
        QStringLiteral("UPDATE entries SET value_after = COALESCE(?, ''), outcome = COALESCE(?, '') WHERE id = ?"));
    q.addBindValue(after);
    q.addBindValue(outcome);
    q.addBindValue(id);
    const bool done = q.exec() && q.numRowsAffected() == 1;
    QSqlQuery(QSqlDatabase::database(connection_, false)).exec(QStringLiteral("PRAGMA synchronous=FULL"));
    if (!done) {
        message_ = captionFor("The journal %1 could not record a change: %2", "日志 %1 无法记录更改：%2")
                       .arg(QDir::toNativeSeparators(path_),
                            q.lastError().isValid() ? sqlError(q.lastError()) : QStringLiteral("no entry %1").arg(id));
        return false;
    }
    return true;
}

std::vector<JournalEntry> Journal::list(const JournalFilter& filter) const {
    std::vector<JournalEntry> entries;
    if (!open_)
        return entries;
    QString sql = QStringLiteral(
        "SELECT id, time, port, station, model, code, value_before, value_after, target, event, outcome"
        " FROM entries WHERE 1");
    if (filter.drive)
        sql += QStringLiteral(" AND port = ? AND station = ?");
    if (filter.from.isValid())
        sql += QStringLiteral(" AND time >= ?");
    if (filter.to.isValid())
        sql += QStringLiteral(" AND time < ?");
    sql += QStringLiteral(" ORDER BY time DESC, id DESC");
    if (filter.limit > 0)
        sql += QStringLiteral(" LIMIT ?");

    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    if (filter.drive) {
        q.addBindValue(filter.drive->port.isNull() ? QStringLiteral("") : filter.drive->port);
        q.addBindValue(filter.drive->station);
    }
    if (filter.from.isValid())
        q.addBindValue(timeText(filter.from));
    if (filter.to.isValid())
        q.addBindValue(timeText(filter.to));
    if (filter.limit > 0)
        q.addBindValue(filter.limit);
    if (!q.exec())
        return entries;
    while (q.next()) {
        JournalEntry e;
        e.id = q.value(0).toLongLong();
        e.time = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs).toUTC();
        e.port = q.value(2).toString();
        e.station = q.value(3).toInt();
        e.model = q.value(4).toString();
        e.code = q.value(5).toString();
        e.before = q.value(6).toString();
        e.after = q.value(7).toString();
        e.target = q.value(8).toString();
        e.event = journalEventFromText(q.value(9).toString());
        e.outcome = q.value(10).toString();
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<JournalDrive> Journal::drives() const {
    std::vector<JournalDrive> drives;
    if (!open_)
        return drives;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT DISTINCT port, station FROM entries ORDER BY port, station")))
        return drives;
    while (q.next()) drives.push_back({q.value(0).toString(), q.value(1).toInt()});
    return drives;
}

QString Journal::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal.sqlite");
}

QString journalCsv(std::span<const JournalEntry> entries) {
    QString text =
        csvLine({QStringLiteral("time"), QStringLiteral("port"), QStringLiteral("station"), QStringLiteral("model"),
                 QStringLiteral("parameter"), QStringLiteral("before"), QStringLiteral("after"),
                 QStringLiteral("target"), QStringLiteral("event"), QStringLiteral("outcome")});
    for (const JournalEntry& e : entries)
        text += csvLine({timeText(e.time), e.port, QString::number(e.station), e.model, e.code, e.before, e.after,
                         e.target, journalEventText(e.event), e.outcome});
    return text;
}

QString writeJournalCsv(const QString& path, std::span<const JournalEntry> entries) {
    return writeCsvFile(path, journalCsv(entries));
}

}  // namespace vdx
