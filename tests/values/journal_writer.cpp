// The other process of the journal tests, started by journal_test.cpp:
//   journal_writer record PATH ROUND  records entries until killed; after each
//                                     one stored, writes its count as a line
//   journal_writer probe PATH         opens, tries one entry, writes what happened
//   journal_writer csv PATH           writes a CSV export, writes the error
// Lines go to standard output unbuffered, each in one write, so that a kill
// never leaves a count reported that was not stored.
#include <QCoreApplication>

#include <unistd.h>

#include <cstring>
#include <string>

#include "values/journal.h"

using namespace vdx;

namespace {

void say(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    const ssize_t n = ::write(STDOUT_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
    (void)n;
}

JournalEntry sample(int round, int n) {
    JournalEntry e;
    e.port = QStringLiteral("/dev/ttyUSB0");
    e.station = round;
    e.model = QStringLiteral("LX210");
    e.code = QStringLiteral("P0.03");
    e.before = QString::number(n - 1);
    e.after = QString::number(n);
    e.target = QStringLiteral("RAM");
    e.outcome = QStringLiteral("ok");
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 64;
    const std::string mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == "record" && argc == 4) {
        const int round = std::atoi(argv[3]);
        Journal journal;
        if (!journal.open(path)) {
            say(QStringLiteral("error ") + journal.message());
            return 1;
        }
        // Until killed; the bound only ends a writer whose test went away.
        for (int n = 1; n <= 1000000; ++n) {
            if (!journal.record(sample(round, n))) {
                say(QStringLiteral("error ") + journal.message());
                return 2;
            }
            say(QString::number(n));
        }
        return 0;
    }
    if (mode == "probe") {
        Journal journal;
        journal.open(path);
        say(QStringLiteral("open=%1 writable=%2").arg(journal.isOpen()).arg(journal.isWritable()));
        say(QStringLiteral("recorded=%1").arg(journal.record(sample(1, 1))));
        say(QStringLiteral("message=") + journal.message());
        return 0;
    }
    if (mode == "csv") {
        const JournalEntry e = sample(1, 1);
        say(QStringLiteral("error=") + writeJournalCsv(path, {&e, 1}));
        return 0;
    }
    return 64;
}
