// The journal window over a journal file of its own: the rows and their
// order, the drive and day filters, the row limit, refresh after recording,
// CSV export and its failure, and journals that are not open or read-only.
// The program runs once per language (VDX_TEST_LANGUAGE).
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "support/languages.h"
#include "ui/journal_window.h"
#include "values/journal.h"

using vdx::Journal;
using vdx::JournalEntry;
using vdx::JournalEvent;
using vdx::JournalTableModel;
using vdx::JournalWindow;

namespace {

// Port A is used with station 1 and port B with station 2, which gives the drive labels
// "/dev/ttyUSB0 #1" and "/dev/ttyUSB1 #2" looked up below.
const QString kPortA = QStringLiteral("/dev/ttyUSB0");
const QString kPortB = QStringLiteral("/dev/ttyUSB1");

// A time of the local clock, stored as UTC as the journal does.
QDateTime local(int day, int hour, int minute = 0, int second = 0) {
    // The UTC date can differ from the local one, depending on the machine's zone. The tests
    // expect local days and times back, so they hold in whichever zone they run.
    return QDateTime(QDate(2021, 3, day), QTime(hour, minute, second)).toUTC();
}

// Model, values and target are the same for all entries, so a test tells them apart by code. A
// null time is passed on as it is, for entries to be stamped when recorded.
JournalEntry entry(QDateTime time, const QString& port, int station, const char* code, JournalEvent event,
                   const char* outcome = "ok") {
    JournalEntry e;
    e.time = std::move(time);
    e.port = port;
    e.station = station;
    e.model = QStringLiteral("LX210");
    e.code = QString::fromLatin1(code);
    e.before = QStringLiteral("50.00");
    e.after = QStringLiteral("45.00");
    e.target = QStringLiteral("EEPROM");
    e.event = event;
    e.outcome = QString::fromLatin1(outcome);
    return e;
}

// Reduces entries to their codes in the order given, so that one comparison checks both which
// entries are there and how they are sorted.
QStringList codes(const std::vector<JournalEntry>& entries) {
    QStringList list;
    for (const JournalEntry& e : entries) list << e.code;
    return list;
}

// The codes in the table as it shows them, top to bottom.
QStringList shownCodes(const JournalWindow& window) {
    QStringList list;
    // Goes through the view's own model and not shownEntries(), so the result is what the user
    // would read.
    const QAbstractItemModel* model = window.table()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        list << model->index(row, JournalTableModel::Code).data().toString();
    return list;
}

// Changes the schema version in a journal file directly through SQLite, without the Journal class.
// Returns false if the file does not open or the statement fails.
bool setUserVersion(const QString& path, int version) {
    bool done = false;
    {
        // The inner block ends the life of db before removeDatabase() is called: Qt warns that a
        // connection is still in use while a QSqlDatabase or query refers to it. The query ends
        // earlier still, before close().
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            done = q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        }
        db.close();
    }
    // Frees the name "raw", so that a later call can add the connection again.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return done;
}

}  // namespace

// The tests share one journal file, filled once in initTestCase() and afterwards just read; a test
// that records or alters entries makes a file of its own. Each test opens its own Journal and
// declares it before the window, so the journal outlives the window that shows it.
class JournalWindowTest : public QObject {
    Q_OBJECT

private:
    // The folder and the files in it are removed when this member is destroyed, so they last for
    // the whole run.
    QTemporaryDir dir_;
    QString path_;
    // Fixed for the life of the process; it selects the expected text of the limit note.
    const bool chinese_ = vdxtest::programLanguage() == "cn";

    // Opens a journal with six entries of two drives over four days, recorded
    // out of order: P0.01 (oldest) to P0.06 (newest).
    static bool fill(Journal& journal, const QString& path) {
        // Stops at the first failure and returns false; the reason is then in journal.message().
        if (!journal.open(path))
            return false;
        // The scrambled order shows that the list is sorted by time and not by insertion. P0.03 at
        // 00:00:00 and P0.04 at 23:59:59 sit on the two edges of March 2, for the day filter. Four
        // entries belong to port A and two to port B.
        const JournalEntry entries[] = {
            entry(local(2, 23, 59, 59), kPortA, 1, "P0.04", JournalEvent::Write, "verified"),
            entry(local(1, 9), kPortA, 1, "P0.01", JournalEvent::Write),
            entry(local(4, 8), kPortA, 1, "P0.06", JournalEvent::WriteSelected),
            entry(local(1, 12), kPortB, 2, "P0.02", JournalEvent::ReadAll),
            entry(local(2, 0), kPortA, 1, "P0.03", JournalEvent::Write, "no reply"),
            entry(local(3, 10), kPortB, 2, "P0.05", JournalEvent::Compare),
        };
        for (const JournalEntry& e : entries)
            if (!journal.record(e))
                return false;
        return true;
    }

    // The index of `text` in the drive combo, -1 when missing.
    static int driveIndex(const JournalWindow& window, const QString& text) {
        // Index 0 is the entry for all drives, so callers check for an index above 0, which rules
        // out both that entry and a missing drive.
        return window.driveFilter()->findText(text);
    }

private slots:
    // Qt Test calls this slot once before the tests and skips them if it fails. The language is
    // set here, before a window is built.
    void initTestCase() {
        QVERIFY(vdx::setLanguage(vdxtest::programLanguage()));
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("journal.sqlite"));
        Journal journal;
        // The message is printed on failure, as a bare false would not say why the journal could
        // not be filled.
        QVERIFY2(fill(journal, path_), qPrintable(journal.message()));
    }

    void listsAllEntriesNewestFirst() {
        Journal journal;
        QVERIFY(journal.open(path_));
        JournalWindow window(journal);
        QVERIFY(window.isWindow());
        QCOMPARE(window.windowModality(), Qt::NonModal);
        QCOMPARE(shownCodes(window), QStringList({"P0.06", "P0.05", "P0.04", "P0.03", "P0.02", "P0.01"}));
        // The window is not shown in this test, so isVisible() would be false for each child;
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(window.messageLabel()->isHidden());
        QVERIFY(window.limitLabel()->isHidden());
        QVERIFY(window.exportButton()->isEnabled());

        // All drives plus the two that have entries.
        QCOMPARE(window.driveFilter()->count(), 3);
        QVERIFY(driveIndex(window, QStringLiteral("/dev/ttyUSB0 #1")) > 0);
        QVERIFY(driveIndex(window, QStringLiteral("/dev/ttyUSB1 #2")) > 0);

        const QAbstractItemModel* model = window.table()->model();
        QCOMPARE(model->columnCount(), int(JournalTableModel::ColumnCount));
        // Row 2 is the third newest entry, P0.04, and row 0 is P0.06.
        const auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
        // The row of P0.04, written at 23:59:59 local time.
        QCOMPARE(cell(2, JournalTableModel::Time), QStringLiteral("2021-03-02 23:59:59"));
        QCOMPARE(cell(2, JournalTableModel::Port), kPortA);
        QCOMPARE(cell(2, JournalTableModel::Station), QStringLiteral("1"));
        QCOMPARE(cell(2, JournalTableModel::Model), QStringLiteral("LX210"));
        QCOMPARE(cell(2, JournalTableModel::Before), QStringLiteral("50.00"));
        QCOMPARE(cell(2, JournalTableModel::After), QStringLiteral("45.00"));
        QCOMPARE(cell(2, JournalTableModel::Target), QStringLiteral("EEPROM"));
        QCOMPARE(cell(2, JournalTableModel::Event), QStringLiteral("write"));
        QCOMPARE(cell(2, JournalTableModel::Outcome), QStringLiteral("verified"));
        QCOMPARE(cell(0, JournalTableModel::Event), QStringLiteral("write selected"));

        // Only the failed entry (P0.03, "no reply") stands out, in red, on every column.
        for (int row = 0; row < model->rowCount(); ++row) {
            // Time and Outcome stand in for the whole row: the colour must not be limited to the
            // outcome cell.
            for (int column : {int(JournalTableModel::Time), int(JournalTableModel::Outcome)}) {
                const QVariant colour = model->index(row, column).data(Qt::ForegroundRole);
                if (cell(row, JournalTableModel::Code) != QStringLiteral("P0.03")) {
                    // An invalid value means the model sets no colour of its own. The outcome
                    // "verified" must count as success just as "ok" does.
                    QVERIFY2(!colour.isValid(), qPrintable(cell(row, JournalTableModel::Code)));
                    continue;
                }
                const QColor red = colour.value<QColor>();
                QVERIFY(red.isValid());
                // Accepts any clear red and not one fixed shade: (200, 40, 40) passes since 200 >
                // 100, (150, 100, 100) fails since 150 is not above 160.
                QVERIFY(red.red() > red.green() + 60 && red.red() > red.blue() + 60);
            }
        }
    }

    // The link's events and the commands are listed with the changes, by
    // their event's name; a lost port and a refused command stand out in red.
    void linkEventsAndCommandsAreListed() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Journal journal;
        QVERIFY(journal.open(dir.filePath(QStringLiteral("link.sqlite"))));
        // Link events have an empty code; a command carries its name there. Recorded oldest first,
        // they come back in reverse.
        const JournalEntry entries[] = {
            entry(local(5, 8), kPortA, 1, "", JournalEvent::LinkOpened),
            entry(local(5, 9), kPortA, 1, "", JournalEvent::LinkLost, "port lost"),
            entry(local(5, 10), kPortA, 1, "", JournalEvent::LinkRestored),
            entry(local(5, 11), kPortA, 1, "RUN FWD", JournalEvent::Command),
            entry(local(5, 12), kPortA, 1, "SETPOINT", JournalEvent::Command, "exception 3 (illegal data value)"),
        };
        for (const JournalEntry& e : entries) QVERIFY(journal.record(e));
        JournalWindow window(journal);
        const QAbstractItemModel* model = window.table()->model();
        QCOMPARE(model->rowCount(), 5);
        QStringList events;
        QList<bool> red;
        for (int row = 0; row < model->rowCount(); ++row) {
            events << model->index(row, JournalTableModel::Event).data().toString();
            // Any colour at all counts as standing out here; the shade is checked in the test
            // above.
            red << model->index(row, JournalTableModel::Outcome).data(Qt::ForegroundRole).isValid();
        }
        QCOMPARE(events, QStringList({"command", "command", "link restored", "link lost", "link opened"}));
        // Newest first: the refused SETPOINT, RUN FWD, restored, lost, opened. The two commands
        // share an event, so it is the outcome that sets them apart.
        QCOMPARE(red, QList<bool>({true, false, false, true, false}));
        QCOMPARE(shownCodes(window), QStringList({"SETPOINT", "RUN FWD", "", "", ""}));
    }

    // A fault of the drive reads red like a failure, its clearing does not;
    // both say their event and carry the fault's code and name.
    void faultsShowAsTheirOwnEvents() {
        // Both entries have an empty outcome, so the red cannot come from a failure text: the
        // event has to decide it. The fault's name is in "after" when it appears and in "before"
        // when it clears.
        JournalEntry appeared = entry(local(5, 10), kPortA, 1, "Err12", JournalEvent::FaultAppeared, "");
        appeared.before.clear();
        appeared.after = QStringLiteral("Input phase loss");
        appeared.target.clear();
        JournalEntry cleared = entry(local(5, 11), kPortA, 1, "Err12", JournalEvent::FaultCleared, "");
        cleared.before = QStringLiteral("Input phase loss");
        cleared.after.clear();
        cleared.target.clear();
        // The model is used alone, without a journal or window. It keeps the order it is given, so
        // the cleared fault is row 0 and the new one row 1.
        JournalTableModel model;
        model.setEntries({cleared, appeared});
        const auto cell = [&model](int row, int column) { return model.index(row, column).data().toString(); };
        QCOMPARE(cell(0, JournalTableModel::Event), QStringLiteral("fault cleared"));
        QCOMPARE(cell(0, JournalTableModel::Before), QStringLiteral("Input phase loss"));
        QCOMPARE(cell(1, JournalTableModel::Event), QStringLiteral("fault"));
        QCOMPARE(cell(1, JournalTableModel::Code), QStringLiteral("Err12"));
        QCOMPARE(cell(1, JournalTableModel::After), QStringLiteral("Input phase loss"));
        QVERIFY(!model.index(0, JournalTableModel::Event).data(Qt::ForegroundRole).isValid());
        const QColor red = model.index(1, JournalTableModel::Event).data(Qt::ForegroundRole).value<QColor>();
        QVERIFY(red.isValid() && red.red() > red.green() + 60);
    }

    void filtersByDriveAndDays_data() {
        QTest::addColumn<QString>("drive");  // empty: all drives
        QTest::addColumn<QDate>("from");     // invalid: the earliest day the box offers
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        // The "to" date is valid in each row because the test sets it without asking, while "from"
        // may be left out.
        const QDate day1(2021, 3, 1), day2(2021, 3, 2), day3(2021, 3, 3), day4(2021, 3, 4);
        QTest::newRow("one drive, all days") << "/dev/ttyUSB1 #2" << QDate() << day4 << QStringList{"P0.05", "P0.02"};
        // Both entries of March 2 must appear, the one at midnight and the one at 23:59:59, so the
        // To day counts up to its end.
        QTest::newRow("one drive, one day whole") << "/dev/ttyUSB0 #1" << day2 << day2 << QStringList{"P0.04", "P0.03"};
        QTest::newRow("all drives, two days") << "" << day3 << day4 << QStringList{"P0.06", "P0.05"};
        QTest::newRow("To before the last entry")
            << "" << QDate() << day3 << QStringList{"P0.05", "P0.04", "P0.03", "P0.02", "P0.01"};
        QTest::newRow("drive without entries those days") << "/dev/ttyUSB1 #2" << day4 << day4 << QStringList{};
        // A reversed range is not swapped or refused; it gives an empty list.
        QTest::newRow("From after To") << "" << day3 << day2 << QStringList{};
    }

    void filtersByDriveAndDays() {
        QFETCH(QString, drive);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        Journal journal;
        QVERIFY(journal.open(path_));
        JournalWindow window(journal);
        // Each change reloads the list on its own: no Refresh.
        if (!drive.isEmpty()) {
            const int index = driveIndex(window, drive);
            QVERIFY(index > 0);
            window.driveFilter()->setCurrentIndex(index);
        }
        window.toDate()->setDate(to);
        if (from.isValid())
            window.fromDate()->setDate(from);
        // The table and shownEntries() must agree, since the export test takes the latter as the
        // rows on display.
        QCOMPARE(shownCodes(window), expected);
        QCOMPARE(codes(window.shownEntries()), expected);

        // Back to all drives and every day.
        window.driveFilter()->setCurrentIndex(0);
        // The earliest day the box offers is also where it starts, so this undoes the From filter.
        window.fromDate()->setDate(window.fromDate()->minimumDate());
        window.toDate()->setDate(QDate(2021, 3, 4));
        QCOMPARE(window.table()->model()->rowCount(), 6);
    }

    void saysWhenTheLimitCutsTheList() {
        Journal journal;
        QVERIFY(journal.open(path_));
        JournalWindow window(journal);
        QCOMPARE(window.rowLimit(), 5000);
        // Takes effect at once, without refresh(). Of the six entries the three newest stay and
        // the older ones are cut.
        window.setRowLimit(3);
        QCOMPARE(shownCodes(window), QStringList({"P0.06", "P0.05", "P0.04"}));
        QVERIFY(!window.limitLabel()->isHidden());
        QCOMPARE(window.limitLabel()->text(),
                 chinese_ ? QStringLiteral("仅显示最新的 3 条") : QStringLiteral("Showing the newest 3"));
        // A filter that leaves no more than the limit: no note.
        window.fromDate()->setDate(QDate(2021, 3, 3));
        QCOMPARE(shownCodes(window), QStringList({"P0.06", "P0.05"}));
        QVERIFY(window.limitLabel()->isHidden());
        // Exactly the limit is not cut.
        window.fromDate()->setDate(QDate(2021, 3, 2));
        // From March 2 on there are four entries, P0.03 to P0.06. A limit of 3 would cut one, a
        // limit of 4 holds them exactly, so a full list alone must not bring up the note.
        window.setRowLimit(4);
        QCOMPARE(window.table()->model()->rowCount(), 4);
        QVERIFY(window.limitLabel()->isHidden());
    }

    void refreshShowsNewEntriesAndKeepsTheFilters() {
        // A file of its own, because this test records entries and the shared journal has to keep
        // its six.
        const QString path = dir_.filePath(QStringLiteral("refresh.sqlite"));
        Journal journal;
        QVERIFY(fill(journal, path));
        JournalWindow window(journal);
        window.driveFilter()->setCurrentIndex(driveIndex(window, QStringLiteral("/dev/ttyUSB0 #1")));
        QCOMPARE(window.table()->model()->rowCount(), 4);

        // A new drive whose port sorts first, and one more entry of the drive chosen.
        QVERIFY(journal.record(entry(QDateTime(), QStringLiteral("/dev/ttyS0"), 7, "P1.00", JournalEvent::Write)));
        // The null time leaves it to the journal to stamp the entry with the present moment, which
        // makes it the newest.
        QVERIFY(journal.record(entry(QDateTime(), kPortA, 1, "P1.01", JournalEvent::Write)));
        // Recording does not reach an open window by itself; the list changes on refresh().
        QCOMPARE(window.table()->model()->rowCount(), 4);  // not before refresh()
        window.refresh();
        QCOMPARE(window.driveFilter()->count(), 4);
        QVERIFY(driveIndex(window, QStringLiteral("/dev/ttyS0 #7")) > 0);
        // The new drive sorts ahead of the chosen one and moves it down the combo. The choice must
        // therefore be restored by drive, as keeping the old index would select another one.
        QCOMPARE(window.driveFilter()->currentText(), QStringLiteral("/dev/ttyUSB0 #1"));
        // Recorded now: the To day, today by default, takes it in.
        QCOMPARE(shownCodes(window), QStringList({"P1.01", "P0.06", "P0.04", "P0.03", "P0.01"}));
    }

    void exportWritesTheEntriesShown() {
        Journal journal;
        QVERIFY(journal.open(path_));
        JournalWindow window(journal);
        const QString out = dir_.filePath(QStringLiteral("drive-a.csv"));
        int asked = 0;
        // The provider takes the place of the file dialog, which would otherwise block the test.
        // The counter shows that it is asked once per export.
        window.setSavePathProvider([&] {
            ++asked;
            return out;
        });
        // With port A from March 2 on, three of the six entries are left, so an export that
        // ignored the filters would be noticed.
        window.driveFilter()->setCurrentIndex(driveIndex(window, QStringLiteral("/dev/ttyUSB0 #1")));
        window.fromDate()->setDate(QDate(2021, 3, 2));
        window.exportButton()->click();
        QCOMPARE(asked, 1);

        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        // Closed so that the same QFile can be opened again below; open() fails on a file that is
        // already open.
        file.close();
        // The same entries read from the journal on their own.
        vdx::JournalFilter filter;
        filter.drive = vdx::JournalDrive{kPortA, 1};
        // The filter takes a point in time, not a day, so the local start of March 2 stands for
        // the From box. The upper end is left unset, as no entry lies beyond the window's To day.
        filter.from = QDate(2021, 3, 2).startOfDay();
        const std::vector<JournalEntry> expected = journal.list(filter);
        QCOMPARE(codes(expected), QStringList({"P0.06", "P0.04", "P0.03"}));
        QCOMPARE(written, vdx::journalCsv(expected));
        QVERIFY(!window.exportStatus()->isHidden());
        QVERIFY2(window.exportStatus()->text().contains(out), qPrintable(window.exportStatus()->text()));

        // No path (the dialog cancelled): nothing written, the file stays.
        window.setSavePathProvider([] { return QString(); });
        // Now all six entries are shown, so an export written by mistake would differ from the
        // earlier file and be caught.
        window.driveFilter()->setCurrentIndex(0);
        window.exportButton()->click();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), written);
    }

    void exportIntoAMissingFolderShowsTheError() {
        Journal journal;
        QVERIFY(journal.open(path_));
        JournalWindow window(journal);
        // Neither folder exists, and the export must not create them.
        const QString out = dir_.filePath(QStringLiteral("missing/folder/out.csv"));
        window.setSavePathProvider([&] { return out; });
        window.exportButton()->click();
        QVERIFY(!QFile::exists(out));
        QVERIFY(!window.exportStatus()->isHidden());
        // The error text comes from the same function, failing in the same way on the same path,
        // so the test needs no fixed wording. An empty result would mean success.
        const QString expected = vdx::writeJournalCsv(out, window.shownEntries());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(window.exportStatus()->text(), expected);
        // The list stays as it was.
        QCOMPARE(window.table()->model()->rowCount(), 6);
    }

    void aJournalNotOpenShowsWhyAndCannotExport() {
        const QString path = dir_.filePath(QStringLiteral("params.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two lines of 13 bytes repeated 200 times make 5200 bytes, well past SQLite's 100-byte
        // header, so the file is refused for its content and not for being too short.
        file.write(QByteArray("model=LX210\r\n0x0003=4500\r\n").repeated(200));
        file.close();
        Journal journal;
        QVERIFY(!journal.open(path));
        QVERIFY(!journal.message().isEmpty());

        // A window can be built over a journal that failed to open; it shows the reason in place
        // of the table.
        JournalWindow window(journal);
        bool asked = false;
        window.setSavePathProvider([&] {
            asked = true;
            return dir_.filePath(QStringLiteral("never.csv"));
        });
        window.show();
        // Once the window is on screen, isVisible() can be used for its children.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.messageLabel()->isVisible());
        QCOMPARE(window.messageLabel()->text(), journal.message());
        QVERIFY(!window.table()->isVisible());
        QVERIFY(!window.exportButton()->isEnabled());
        // Called directly because a click on a disabled button does nothing. exportCsv() has to
        // stop by itself, before it asks for a path.
        window.exportCsv();
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("never.csv"))));

        // Opened later (the caller picked another file): refresh() shows the list.
        QVERIFY(journal.open(path_));
        // The same window and journal objects go on being used; refresh() has to swap the message
        // for the table and enable the export again.
        window.refresh();
        QVERIFY(window.messageLabel()->isHidden());
        QVERIFY(window.table()->isVisible());
        QVERIFY(window.exportButton()->isEnabled());
        QCOMPARE(window.table()->model()->rowCount(), 6);
    }

    void aReadOnlyJournalSaysSoAndStillLists() {
        const QString path = dir_.filePath(QStringLiteral("newer.sqlite"));
        {
            // The block ends this Journal before the raw connection writes to the file.
            Journal journal;
            QVERIFY(fill(journal, path));
        }
        // One above the version this program knows, as if a newer program had written the file.
        QVERIFY(setUserVersion(path, Journal::kSchemaVersion + 1));
        Journal journal;
        // A newer schema is no reason to refuse the file: open() succeeds, and isWritable() tells
        // that nothing can be recorded.
        QVERIFY(journal.open(path));
        QVERIFY(!journal.isWritable());

        JournalWindow window(journal);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.messageLabel()->isVisible());
        QCOMPARE(window.messageLabel()->text(), journal.message());
        QVERIFY(window.table()->isVisible());
        // The message sits above the table without covering it. The positions mean something
        // because the window has been shown and laid out.
        QVERIFY(window.messageLabel()->geometry().bottom() < window.table()->geometry().top());
        QCOMPARE(window.table()->model()->rowCount(), 6);
        // Export reads the journal and writes elsewhere, so a read-only journal does not prevent
        // it.
        QVERIFY(window.exportButton()->isEnabled());
    }
};

// Supplies main() with the QApplication that the windows need, and runs the private slots in the
// order they are declared.
QTEST_MAIN(JournalWindowTest)
#include "journal_window_test.moc"
