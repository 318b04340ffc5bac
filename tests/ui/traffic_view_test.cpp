// The traffic view over a log of its own: rows appended in batches, the list
// following the newest line, pause while recording goes on, clear, records
// that wait while the view is not shown, the bytes on demand, records the log
// no longer held, and save as text; the log pane's level filter and copy; the
// line-health indicator's colour and click, and its ticks only while there is
// traffic to judge.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "common/language.h"
#include "common/log_feed.h"
#include "ui/line_health_indicator.h"
#include "ui/log_pane.h"
#include "ui/traffic_view.h"
#include "values/traffic_text.h"

using vdx::TrafficLog;
using vdx::TrafficRecord;
using vdx::TrafficTableModel;
using vdx::TrafficView;

namespace {

// Feeds made-up Modbus records, log lines and link counters into the traffic view, its table
// model, the log pane and the line-health indicator, then checks what they show. The helpers here
// build the input: a TrafficLog gives its records sequence numbers from 1, and seqs() reads them
// back, so a test can name exactly the rows that are left. Data goes from a source the test owns
// into the widget when the test calls takeWaiting(), or takeTraffic() and tick(), so the checks
// need not wait for a timer. A widget has to be shown before it takes anything, since hidden ones
// leave their data waiting. Sources are declared before the widgets that read them and so outlive
// them.
TrafficRecord record(uint16_t address, vdx::LinkError kind = vdx::LinkError::None) {
    TrafficRecord r;
    r.station = 1;
    r.function = 3;
    r.address = address;
    r.countOrValue = 1;
    r.kind = kind;
    // Listed as "4.2": the turnaround column is in milliseconds with one decimal.
    r.turnaround = std::chrono::microseconds(4200);
    // Station, function, address and count, high byte first: 0x3001 gives 01 03 30 01 00 01. The
    // two check bytes are not passed here, yet they appear in the frame shown (DA CA for this
    // one).
    const uint8_t request[6] = {1, 3, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0, 1};
    r.frames.setRtuRequest(request, 6);
    // A record with an error kind gets no reply bytes, which the detail line shows as "reply:
    // none". The reply below, unlike the request, carries its own check bytes, F8 45.
    if (kind == vdx::LinkError::None) {
        const uint8_t reply[] = {1, 3, 2, 0, 3, 0xF8, 0x45};
        r.frames.setReply(reply);
    }
    return r;
}

void append(TrafficLog& log, int n, uint16_t firstAddress) {
    // The sum is an int, so the cast narrows it back; a first address too near 0xFFFF would wrap
    // round to 0.
    for (int i = 0; i < n; ++i) log.append(record(static_cast<uint16_t>(firstAddress + i)));
}

QList<uint64_t> seqs(const TrafficTableModel& model) {
    QList<uint64_t> list;
    for (const TrafficRecord& r : model.records()) list << r.seq;
    return list;
}

}  // namespace

class TrafficViewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails. The tests compare
    // English label texts, so the language has to be set first.
    void initTestCase() { QVERIFY(vdx::setLanguage("en")); }

    void modelAppendsAndTrimsInBatches() {
        // Room for five rows, few enough for the second batch to overflow it.
        TrafficTableModel model(5);
        // Listens to the model's signals and checks its structure at each change, so a wrong
        // begin/end pair or row count fails the test even where no line below looks for it.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        TrafficLog log;
        append(log, 9, 0x100);
        const std::vector<TrafficRecord> all = log.take();
        model.append({all.begin(), all.begin() + 3});
        model.append({all.begin() + 3, all.begin() + 7});
        QCOMPARE(inserted.size(), 2);
        // The signal's arguments are parent, first, last. Rows 3 to 6 show that a batch goes in
        // before old rows go out: trimmed first, it would have landed on rows 1 to 4.
        QCOMPARE(inserted[1][1].toInt(), 3);  // first and last row of the second batch
        QCOMPARE(inserted[1][2].toInt(), 6);
        QCOMPARE(removed.size(), 1);  // 7 rows, 5 kept: the two oldest in one removal
        QCOMPARE(removed[0][1].toInt(), 0);
        QCOMPARE(removed[0][2].toInt(), 1);
        QCOMPARE(seqs(model), (QList<uint64_t>{3, 4, 5, 6, 7}));
        model.append({});  // nothing: no signal
        QCOMPARE(inserted.size(), 2);
        // Nine records for five places: 1 to 4 are skipped and 5 to 9 replace all the rows there
        // were. Numbers 5 to 7 were listed already and still appear just once.
        model.append({all.begin(), all.end()});  // more than it keeps at once: only the newest go in
        QCOMPARE(seqs(model), (QList<uint64_t>{5, 6, 7, 8, 9}));

        const QModelIndex first = model.index(0, TrafficTableModel::Address);
        // Row 0 is now number 5, the fifth record appended, so its address is 0x100 + 4.
        QCOMPARE(first.data().toString(), QString("0x0104"));
        QCOMPARE(model.index(0, TrafficTableModel::Function).data().toString(), QString("3 read"));
        QCOMPARE(model.index(0, TrafficTableModel::Outcome).data().toString(), QString("ok"));
        QCOMPARE(model.index(0, TrafficTableModel::Turnaround).data().toString(), QString("4.2"));
        QCOMPARE(model.index(0, TrafficTableModel::Try).data().toString(), QString());
        QCOMPARE(model.index(0, TrafficTableModel::Reply).data().toString(), QString("01 03 02 00 03 F8 45"));
        // No colour of its own for a good outcome: the view falls back to its normal text colour.
        // A failed one does get a colour, as bytesOnDemand() checks.
        QVERIFY(!model.index(0, TrafficTableModel::Outcome).data(Qt::ForegroundRole).isValid());
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void pauseKeepsTheViewStillWhileRecordingGoesOn() {
        TrafficLog log;
        TrafficView view;
        view.show();
        view.setSource(&log);
        QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
        append(log, 5, 0x10);
        view.takeWaiting();
        QCOMPARE(view.model()->rowCount(), 5);
        QCOMPARE(view.countLabel()->text(), QString("5 lines"));

        view.pauseButton()->click();
        QVERIFY(view.paused());
        append(log, 3, 0x20);
        view.takeWaiting();
        QCOMPARE(view.model()->rowCount(), 5);
        // Records that come during the pause are counted but not listed; they stay out of the
        // model until the button is clicked again.
        QCOMPARE(view.countLabel()->text(), QString("5 lines · paused: 3 new"));

        view.pauseButton()->click();
        QVERIFY(!view.paused());
        // No takeWaiting() here: leaving the pause fetches the waiting records by itself.
        QCOMPARE(view.model()->rowCount(), 8);  // the three in one batch
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(seqs(*view.model()).back(), 8u);

        view.clearButton()->click();
        QCOMPARE(view.model()->rowCount(), 0);
        append(log, 2, 0x30);
        view.takeWaiting();
        // Clearing empties the list but does not restart the numbering, and the cleared records do
        // not come back: the next ones are 9 and 10.
        QCOMPARE(seqs(*view.model()), (QList<uint64_t>{9, 10}));
    }

    // The list keeps to its newest line as lines come and when it gets lower
    // (a tab bar beside it, its dock fitted to the screen); scrolled away by
    // the user, it stays where the user left it.
    void theListFollowsTheNewestLineAlsoWhenItGetsLower() {
        TrafficLog log;
        TrafficView view;
        view.setSource(&log);
        view.resize(800, 400);
        view.show();
        // Until the window is laid out, the scroll bar has no dependable range to test against.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar* bar = view.table()->verticalScrollBar();
        append(log, 100, 0x100);
        view.takeWaiting();
        // Guards the checks that follow: if all the rows fitted, value and maximum would both be 0
        // and "at the end" would prove nothing.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        const auto lower = [&view](int by) {
            view.resize(view.width(), view.height() - by);
            // Lets pending layout and resize events run before the scroll bar is read.
            QCoreApplication::processEvents();
        };
        lower(60);
        QCOMPARE(bar->value(), bar->maximum());
        append(log, 5, 0x200);
        view.takeWaiting();
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(10);  // the user scrolls up
        lower(60);
        append(log, 5, 0x300);
        view.takeWaiting();
        // Neither the lower height nor the five new lines moved it: following depends on where the
        // bar stood before the change.
        QCOMPARE(bar->value(), 10);
        // Being at the end is enough to start following again; no button or other call is needed.
        bar->setValue(bar->maximum());  // and back to the newest line
        append(log, 5, 0x400);
        view.takeWaiting();
        QCOMPARE(bar->value(), bar->maximum());
    }

    void recordsTheLogNoLongerHeldAreCounted() {
        TrafficLog log(4);
        append(log, 10, 0x40);
        TrafficView view;
        view.show();
        view.setSource(&log);
        view.takeWaiting();
        QCOMPARE(seqs(*view.model()), (QList<uint64_t>{7, 8, 9, 10}));
        // The log keeps four of its ten records. The first one taken is number 7, so 1 to 6 are
        // reported as gone, although they were appended before the view had a source.
        QCOMPARE(view.countLabel()->text(), QString("4 lines · 6 older lines no longer kept"));
    }

    // While the view is not shown nothing runs for it: the records wait in the
    // log and come in one batch when it is shown again, none counted as missed.
    void recordsWaitWhileTheViewIsNotShown() {
        TrafficLog log;
        TrafficView view;
        view.show();
        view.setSource(&log);
        append(log, 2, 0x60);
        view.takeWaiting();
        QCOMPARE(view.model()->rowCount(), 2);
        view.hide();
        // Made after the first batch, so it counts only what comes once the view is shown again.
        QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
        append(log, 3, 0x70);
        // Gives anything queued a chance to run; without it, an unchanged row count would say
        // little.
        QCoreApplication::processEvents();
        QCOMPARE(view.model()->rowCount(), 2);
        view.show();
        view.takeWaiting();
        QCOMPARE(seqs(*view.model()), (QList<uint64_t>{1, 2, 3, 4, 5}));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(view.countLabel()->text(), QString("5 lines"));
    }

    void bytesOnDemand() {
        TrafficLog log;
        log.append(record(0x3000));
        log.append(record(0x3001, vdx::LinkError::Timeout));
        TrafficView view;
        view.show();
        view.setSource(&log);
        view.takeWaiting();
        QVERIFY(view.table()->isColumnHidden(TrafficTableModel::Request));
        view.bytesButton()->click();
        QVERIFY(!view.table()->isColumnHidden(TrafficTableModel::Request));
        QVERIFY(!view.table()->isColumnHidden(TrafficTableModel::Reply));
        view.table()->selectRow(0);
        // The number after # is the log's sequence number, not the row: row 0 holds #1.
        QCOMPARE(view.detailLabel()->text(),
                 QString("#1  request: 01 03 30 00 00 01 8B 0A   reply: 01 03 02 00 03 F8 45"));
        view.table()->selectRow(1);
        QCOMPARE(view.detailLabel()->text(), QString("#2  request: 01 03 30 01 00 01 DA CA   reply: none"));
        QVERIFY(view.model()->index(1, TrafficTableModel::Outcome).data(Qt::ForegroundRole).isValid());
    }

    void saveAsTextWritesTheLinesListedOrSaysWhyNot() {
        TrafficLog log;
        append(log, 3, 0x50);
        TrafficView view;
        view.show();
        view.setSource(&log);
        view.takeWaiting();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("traffic.txt");
        // Takes the place of the file dialog, so the save runs without a user.
        view.setSavePathProvider([&] { return path; });
        view.saveButton()->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::vector<TrafficRecord> shown(view.model()->records().begin(), view.model()->records().end());
        // The file is opened without text mode, so line endings are compared as written too.
        QCOMPARE(QString::fromUtf8(file.readAll()), vdx::trafficText(shown));
        QCOMPARE(view.saveStatus()->text(), QString("Saved 3 lines to %1").arg(path));

        // The temporary folder exists but these subfolders do not, so the file cannot be opened
        // for writing.
        view.setSavePathProvider([&] { return dir.filePath("no/such/folder/traffic.txt"); });
        view.saveAsText();
        QVERIFY2(view.saveStatus()->text().startsWith("Cannot write "), qPrintable(view.saveStatus()->text()));
        view.setSavePathProvider([] { return QString(); });  // cancelled: the message stays as it was
        view.saveAsText();
        QVERIFY(view.saveStatus()->text().startsWith("Cannot write "));
    }

    void logPaneFiltersByLevelAndCopies() {
        vdx::LogFeed feed;
        feed.setOpen(true);
        vdx::LogPane pane(feed);
        pane.show();
        // One line for each level with info twice, so that a filter has to keep order as well as
        // choose.
        const std::pair<QtMsgType, QString> lines[] = {
            {QtDebugMsg, "d: detail"},    {QtInfoMsg, "i: Port lost: /dev/ttyUSB0"}, {QtWarningMsg, "w: careful"},
            {QtCriticalMsg, "c: broken"}, {QtInfoMsg, "i: Port restored"},
        };
        for (const auto& [type, text] : lines) feed.post(type, text);
        pane.takeWaiting();
        QCOMPARE(pane.list()->model()->rowCount(), 5);
        // With nothing selected, the text is that of all the lines listed; the filter checks below
        // rely on this.
        QCOMPARE(pane.selectedText(),
                 QString("d: detail\ni: Port lost: /dev/ttyUSB0\nw: careful\nc: broken\ni: Port restored"));

        // Box items run from debug (0) to critical (3). That is not the order of QtMsgType's
        // values, where QtInfoMsg is the highest, so levels cannot be compared by enum value. The
        // last case returns to item 0 to show that filtered lines were hidden, not lost.
        const struct {
            int item;
            QString shown;
        } levels[] = {
            {1, "i: Port lost: /dev/ttyUSB0\nw: careful\nc: broken\ni: Port restored"},
            {2, "w: careful\nc: broken"},
            {3, "c: broken"},
            {0, "d: detail\ni: Port lost: /dev/ttyUSB0\nw: careful\nc: broken\ni: Port restored"},
        };
        for (const auto& l : levels) {
            pane.levelBox()->setCurrentIndex(l.item);
            QCOMPARE(pane.selectedText(), l.shown);
        }
        pane.setMinimumLevel(QtInfoMsg);
        QCOMPARE(pane.levelBox()->currentIndex(), 1);
        feed.post(QtDebugMsg, "d: hidden");
        feed.post(QtInfoMsg, "i: shown");
        pane.takeWaiting();
        // Four of the first five lines pass the info level, and "i: shown" makes five; the debug
        // line is not listed.
        QCOMPARE(pane.list()->model()->rowCount(), 5);

        // Selected bottom row first, yet the text comes out in list order. The rows are those of
        // the filtered list, so row 0 is "Port lost" and row 2 is "broken".
        pane.list()->selectionModel()->select(pane.list()->model()->index(2, 0), QItemSelectionModel::Select);
        pane.list()->selectionModel()->select(pane.list()->model()->index(0, 0), QItemSelectionModel::Select);
        QCOMPARE(pane.selectedText(), QString("i: Port lost: /dev/ttyUSB0\nc: broken"));
        pane.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QString("i: Port lost: /dev/ttyUSB0\nc: broken"));
        pane.clearButton()->click();
        QCOMPARE(pane.list()->model()->rowCount(), 0);

        // Not shown: nothing runs for the pane, the lines wait in the feed and come when it is shown.
        pane.hide();
        feed.post(QtInfoMsg, "i: while hidden");
        QCoreApplication::processEvents();
        QCOMPARE(pane.list()->model()->rowCount(), 0);
        pane.show();
        pane.takeWaiting();
        QCOMPARE(pane.selectedText(), QString("i: while hidden"));
        QVERIFY(pane.droppedLabel()->isHidden());
    }

    void healthIndicatorColoursAndOpensTheView() {
        vdx::LineHealthIndicator indicator;
        QCOMPARE(indicator.health(), vdx::LineHealth::Idle);
        vdx::LinkTraffic t;
        t.requests = 100;
        t.replies = 100;
        // 1200 ms over 100 answered requests gives the "avg 12 ms" expected below.
        t.turnaroundTotal = std::chrono::milliseconds(1200);
        t.worstTurnaround = std::chrono::milliseconds(40);
        indicator.showTraffic(t);
        QCOMPARE(indicator.health(), vdx::LineHealth::Good);
        QVERIFY2(indicator.text().contains(vdx::lineHealthColour(vdx::LineHealth::Good).name()),
                 qPrintable(indicator.text()));
        QVERIFY(indicator.text().endsWith("req 100 · t/o 0 · crc 0 · exc 0 · avg 12 ms / max 40 ms"));
        // The counters are running totals, not amounts since the last call: 110 means ten more
        // requests, all of them timed out.
        t.requests = 110;
        t.timeouts = 10;
        indicator.showTraffic(t);
        QCOMPARE(indicator.health(), vdx::LineHealth::Doubtful);  // 10 of the 110 the window holds
        QVERIFY(indicator.toolTip().contains("10 of 110 requests failed"));
        // Now 50 of 150 have failed, a third, where 10 of 110 was only doubtful.
        t.requests = 150;
        t.timeouts = 50;
        indicator.showTraffic(t);
        QCOMPARE(indicator.health(), vdx::LineHealth::Bad);
        QVERIFY(indicator.text().contains(vdx::lineHealthColour(vdx::LineHealth::Bad).name()));
        int clicks = 0;
        indicator.setOnClick([&] { ++clicks; });
        QTest::mouseClick(&indicator, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // The ticks run from a change of the counters until the window has seen
    // no request for its whole length; with no traffic nothing runs.
    void healthIndicatorTicksOnlyWhileThereIsTrafficToJudge() {
        vdx::LineHealthIndicator indicator;
        QVERIFY(!indicator.ticking());
        int asked = 0;
        // The source only counts how often it is asked; the test hands over the counters itself
        // with takeTraffic(). Setting it asks once straight away.
        indicator.setTrafficSource([&] { ++asked; });
        QCOMPARE(asked, 1);
        vdx::LinkTraffic t;
        t.requests = 20;
        t.replies = 20;
        indicator.takeTraffic(t);
        QVERIFY(indicator.ticking());
        QCOMPARE(indicator.health(), vdx::LineHealth::Idle);  // shown at the next tick
        indicator.tick();
        QCOMPARE(indicator.health(), vdx::LineHealth::Good);
        QVERIFY(indicator.text().contains("req 20"));
        QCOMPARE(asked, 2);  // the next change of the counters, once a tick
        // The tick above brought the 20 requests into the window. These ticks bring it one short
        // of dropping them, so the indicator must still be ticking after each.
        for (int i = 0; i < vdx::LineHealthIndicator::kWindowTicks - 1; ++i) {
            indicator.tick();  // nothing new: the window still holds the 20
            QVERIFY(indicator.ticking());
        }
        // The tick that pushes the 20 out: with no request left to judge, the health goes back to
        // idle and the ticking stops.
        indicator.tick();
        QCOMPARE(indicator.health(), vdx::LineHealth::Idle);
        QVERIFY(!indicator.ticking());
        QVERIFY(indicator.text().contains("req 20"));  // the counters stay on show
        // One request more than the old total is enough to start the ticks again and be judged
        // good.
        t.requests = 21;
        t.replies = 21;
        indicator.takeTraffic(t);
        QVERIFY(indicator.ticking());
        indicator.tick();
        QCOMPARE(indicator.health(), vdx::LineHealth::Good);
    }
};

// Supplies a main() with a QApplication, which widgets need. As the Q_OBJECT class is defined in
// this source file, its moc output has to be included after it.
QTEST_MAIN(TrafficViewTest)
#include "traffic_view_test.moc"
