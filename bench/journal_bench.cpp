// The journal's costs: recording one entry (a transaction of its own, synced
// to the disk) against its peer, one bare fsync of a file in the same folder;
// the entry of one write of a write run (recorded, then completed); and
// listing the newest 1000 entries of one drive out of 20000.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include "values/journal.h"
#include "values/write_journal.h"

namespace {

vdx::JournalEntry sample(int station, int n) {
    vdx::JournalEntry e;
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.station = station;
    e.model = QStringLiteral("LX470");
    e.code = QStringLiteral("P0.%1").arg(n % 100, 2, 10, QLatin1Char('0'));
    e.before = QString::number(n - 1);
    e.after = QString::number(n);
    e.target = QStringLiteral("EEPROM");
    e.outcome = QStringLiteral("verified");
    return e;
}

void BM_JournalRecord(benchmark::State& state) {
    QTemporaryDir dir;
    vdx::Journal journal;
    if (!journal.open(dir.filePath(QStringLiteral("journal.sqlite")))) {
        state.SkipWithError(journal.message().toStdString().c_str());
        return;
    }
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(journal.record(sample(1, ++n)));
}
BENCHMARK(BM_JournalRecord)->Unit(benchmark::kMicrosecond);

// What a write run adds to each write: its entry recorded before the request
// and completed after it, two synced transactions.
void BM_JournalWrite(benchmark::State& state) {
    QTemporaryDir dir;
    vdx::Journal journal;
    if (!journal.open(dir.filePath(QStringLiteral("journal.sqlite")))) {
        state.SkipWithError(journal.message().toStdString().c_str());
        return;
    }
    vdx::JournalWrites writes(journal);
    int n = 0;
    for (auto _ : state) {
        vdx::JournalEntry e = sample(1, ++n);
        e.outcome = vdx::aboutToWriteOutcome();
        if (const std::optional<qint64> id = writes.aboutToWrite(e))
            writes.completeWrite(*id, {e.after, QStringLiteral("verified")});
    }
}
BENCHMARK(BM_JournalWrite)->Unit(benchmark::kMicrosecond);

// The peer: what one synced commit cannot go below.
void BM_FsyncPeer(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("peer")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    char line[64] = "0123456789012345678901234567890123456789012345678901234567890\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(::write(fd, line, sizeof line));
        benchmark::DoNotOptimize(::fsync(fd));
    }
    ::close(fd);
}
BENCHMARK(BM_FsyncPeer)->Unit(benchmark::kMicrosecond);

void BM_JournalListOneDrive(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    {
        vdx::Journal journal;  // makes the file
        journal.open(path);
    }
    {
        // Filled in one transaction: 20000 synced commits would take the
        // benchmark's whole time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(
            QStringLiteral("INSERT INTO entries (time, port, station, model, code, value_before, value_after,"
                           " target, event, outcome) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'write', ?)"));
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        for (int n = 1; n <= 20000; ++n) {
            const vdx::JournalEntry e = sample(n % 8, n);
            for (const QVariant& v : {QVariant(start.addSecs(n).toString(Qt::ISODateWithMs)), QVariant(e.port),
                                      QVariant(e.station), QVariant(e.model), QVariant(e.code), QVariant(e.before),
                                      QVariant(e.after), QVariant(e.target), QVariant(e.outcome)})
                q.addBindValue(v);
            q.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    vdx::Journal journal;
    journal.open(path);
    vdx::JournalFilter filter;
    filter.drive = vdx::JournalDrive{QStringLiteral("/dev/ttyUSB0"), 3};
    filter.limit = 1000;
    for (auto _ : state) benchmark::DoNotOptimize(journal.list(filter));
}
BENCHMARK(BM_JournalListOneDrive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
