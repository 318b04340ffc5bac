// The trend window on samples made here (no link): what it asks the poller to
// read and when, the cursor's values, a failing signal, the signal choice,
// pause and scroll back, scales, exports, and the live recording with its
// failures.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

#include "models/catalogue.h"
#include "support/file_size_limit.h"
#include "ui/trend_plot.h"
#include "ui/trend_window.h"

using vdx::LinkError;
using vdx::PageState;
using vdx::TrendReading;
using vdx::TrendSample;
using vdx::TrendWindow;

namespace {

using namespace std::chrono_literals;

// NV45 registers and their monitor items' decimals.
constexpr uint16_t kFrequency = 0x1002;  // 0.01 Hz
constexpr uint16_t kBus = 0x1003;        // 0.1 V
constexpr uint16_t kCurrent = 0x1005;    // 0.1 A
constexpr uint16_t kPower = 0x1006;      // 0.1 kW

// Items 4 (bus voltage) and 6 (output current) in two slots.
constexpr int kSlots[] = {4, 6, -1, -1, -1, -1};

// Link time 0 is 12:00:00.000 UTC on 1 May 2024.
vdx::TrendTimeBase timeBase() {
    return vdx::TrendTimeBase{QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()), 0};
}

TrendSample sample(int64_t ms, std::vector<TrendReading> readings) {
    TrendSample s;
    s.at = vdx::Clock::time_point(std::chrono::milliseconds(ms));
    s.readings = std::move(readings);
    return s;
}

// Frequency, bus and current all read.
TrendSample good(int64_t ms, uint16_t hz, uint16_t bus, uint16_t current) {
    return sample(ms, {{kFrequency, hz}, {kBus, bus}, {kCurrent, current}});
}

QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

class TrendWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    PageState state_;

    std::unique_ptr<TrendWindow> makeWindow() {
        auto w = std::make_unique<TrendWindow>(&state_);
        w->setTimeBase(timeBase());
        w->setTable(VDX_data_LX350, kSlots, QStringLiteral("NV45"), 3);
        return w;
    }

    static std::vector<uint16_t> published(const PageState& state) {
        std::vector<uint16_t> out;
        for (uint16_t a : state.trendSignals())
            if (a != 0)
                out.push_back(a);
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(vdx::setLanguage("en"));
        QVERIFY(dir_.isValid());
    }

    // The poller reads for the trend only while the window is shown; the
    // registers are the chosen ones, first the frequency and the slots' items.
    void tellsThePollerWhatToReadWhileShown() {
        {
            auto w = makeWindow();
            QCOMPARE(w->chosenAddresses(), (std::vector<uint16_t>{kFrequency, kBus, kCurrent}));
            QCOMPARE(published(state_), (std::vector<uint16_t>{kFrequency, kBus, kCurrent}));
            QVERIFY(!state_.trendOpen());
            w->show();
            QVERIFY(state_.trendOpen());
            const std::vector<uint16_t> more{kFrequency, kPower};
            QVERIFY(w->choose(more));
            QCOMPARE(published(state_), more);
            QCOMPARE(w->legend()->rowCount(), 2);
            w->hide();
            QVERIFY(!state_.trendOpen());
            w->show();
            QVERIFY(state_.trendOpen());
        }
        QVERIFY(!state_.trendOpen());  // gone with the window
    }

    // At most eight signals; a signal kept keeps its history, a new one starts empty.
    void choosingSignals() {
        auto w = makeWindow();
        w->addSample(good(1000, 5000, 5400, 37));
        const std::vector<uint16_t> nine{0x1002, 0x1001, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009};
        QVERIFY(!w->choose(nine));
        QCOMPARE(w->chosenAddresses().size(), 3u);
        const std::vector<uint16_t> eight(nine.begin(), nine.begin() + 8);
        QVERIFY(w->choose(eight));
        QCOMPARE(w->chosenAddresses(), eight);
        // The frequency kept its value at 1 s; the output voltage, new, has none.
        w->setCursorTime(1000);
        QCOMPARE(w->valueText(0), QString("50.00"));
        QCOMPARE(w->valueText(3), QString("—"));

        // Ticking a ninth in the list is refused and said.
        QListWidget* list = w->choices();
        QListWidgetItem* unticked = nullptr;
        for (int i = 0; i < list->count() && unticked == nullptr; ++i)
            if (list->item(i)->checkState() == Qt::Unchecked)
                unticked = list->item(i);
        QVERIFY(unticked != nullptr);
        unticked->setCheckState(Qt::Checked);
        QCOMPARE(w->chosenAddresses(), eight);
        QCOMPARE(unticked->checkState(), Qt::Unchecked);
        QVERIFY(w->statusLabel()->text().contains("8"));
    }

    // The cursor reads every signal at the sample nearest to its instant; a
    // read that failed there shows as a gap. Without a cursor: the newest.
    void theCursorReadsEverySignalAtOneInstant() {
        auto w = makeWindow();
        for (int i = 0; i < 10; ++i) {
            TrendSample s = good(1000 * i, static_cast<uint16_t>(100 * i), static_cast<uint16_t>(5400 + i),
                                 static_cast<uint16_t>(10 * i));
            if (i == 5)
                s.readings[2] = TrendReading{kCurrent, 0, LinkError::Timeout, 0};
            w->addSample(s);
        }
        QCOMPARE(w->valueText(0), QString("9.00"));
        QCOMPARE(w->valueText(1), QString("540.9"));
        QCOMPARE(w->valueText(2), QString("9.0"));
        w->setCursorTime(5400);  // nearest: the sample at 5 s
        QCOMPARE(w->cursorTime(), std::optional<int64_t>(5400));
        QCOMPARE(w->plot()->cursorTime(), std::optional<int64_t>(5400));
        QCOMPARE(w->valueText(0), QString("5.00"));
        QCOMPARE(w->valueText(1), QString("540.5"));
        QCOMPARE(w->valueText(2), QString("—"));
        QCOMPARE(w->legend()->item(1, TrendWindow::ValueColumn)->text(), QString("540.5"));
        QCOMPARE(w->legend()->horizontalHeaderItem(TrendWindow::ValueColumn)->text(), QString("At cursor"));
        w->setCursorTime(6600);  // nearest: 7 s
        QCOMPARE(w->valueText(2), QString("7.0"));
        w->setCursorTime(std::nullopt);
        QCOMPARE(w->valueText(0), QString("9.00"));
        QCOMPARE(w->legend()->horizontalHeaderItem(TrendWindow::ValueColumn)->text(), QString("Value"));
    }

    // A click on the plot puts the cursor there and holds the view still.
    void aClickPlacesTheCursor() {
        auto w = makeWindow();
        w->resize(1100, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int i = 0; i <= 60; ++i) w->addSample(good(1000 * i, 5000, 5400, 37));
        vdx::TrendPlot* plot = w->plot();
        const QPoint middle = plot->rect().center();
        QTest::mouseClick(plot, Qt::LeftButton, {}, middle);
        QVERIFY(w->cursorTime().has_value());
        QCOMPARE(*w->cursorTime(), plot->timeAt(middle.x()));
        QVERIFY(w->paused());
        QTest::keyClick(plot, Qt::Key_Escape);
        QVERIFY(!w->cursorTime().has_value());
    }

    // A read that fails gives a gap at once; three in a row mark the signal
    // with the failure in words. The others go on; a good read clears it.
    void aFailingSignalIsMarkedWhileTheOthersGoOn() {
        auto w = makeWindow();
        w->addSample(good(0, 5000, 5400, 37));
        for (int i = 1; i <= TrendWindow::kFailMark; ++i) {
            w->addSample(sample(
                1000 * i,
                {{kFrequency, static_cast<uint16_t>(5000 + i)}, {kBus, 0, LinkError::Exception, 2}, {kCurrent, 37}}));
            QCOMPARE(w->failing(1), i == TrendWindow::kFailMark);
            QVERIFY(!w->failing(0));
            QVERIFY(!w->failing(2));
        }
        const vdx::TrendBuffer& b = w->buffer();
        QCOMPARE(b.size(), 4u);
        QVERIFY(std::isnan(b.value(3, 1)));  // the bus voltage's column: a gap
        QCOMPARE(b.value(3, 0), 50.03f);     // the frequency goes on
        QCOMPARE(b.value(3, 2), 3.7f);       // and the current
        QCOMPARE(w->valueText(1), QString("exception 2 (illegal data address)"));
        QTableWidgetItem* name = w->legend()->item(1, TrendWindow::SignalColumn);
        QVERIFY(name->text().startsWith("⚠"));
        QVERIFY(name->toolTip().contains("3"));
        QVERIFY(name->toolTip().contains("exception 2"));
        QCOMPARE(w->valueText(0), QString("50.03"));

        w->addSample(good(5000, 5000, 5399, 37));
        QVERIFY(!w->failing(1));
        QVERIFY(!name->text().startsWith("⚠"));
        QCOMPARE(w->valueText(1), QString("539.9"));
    }

    // Live, the view ends at the newest sample; paused, it stays; scrolled
    // back, it ends where asked; resumed, it follows again.
    void pauseAndScrollBack() {
        auto w = makeWindow();
        w->setWindowSeconds(10);
        QCOMPARE(w->windowSeconds(), 10);
        for (int i = 0; i <= 100; ++i) w->addSample(good(1000 * i, 5000, 5400, 37));
        QCOMPARE(w->plot()->windowTo(), 100001);
        QCOMPARE(w->plot()->windowFrom(), 90000);
        w->setPaused(true);
        w->addSample(good(101000, 5000, 5400, 37));
        QCOMPARE(w->plot()->windowTo(), 100001);
        QCOMPARE(w->pauseButton()->text(), QString("Resume"));
        w->scrollTo(30000);
        QCOMPARE(w->plot()->windowFrom(), 20000);
        QCOMPARE(w->scrollBar()->value(), 300);  // tenths of a second from the first sample
        // The scroll bar moves the view too.
        w->scrollBar()->setValue(500);
        QCOMPARE(w->plot()->windowTo(), 50001);
        w->setPaused(false);
        QCOMPARE(w->plot()->windowTo(), 101001);
        w->setWindowSeconds(3600);
        QCOMPARE(w->plot()->windowFrom(), 101000 - 3600000);
        QCOMPARE(w->windowChoice()->currentData().toInt(), 3600);
    }

    // A scale per signal: automatic from the values in view, or fixed.
    void scalesPerSignal() {
        auto w = makeWindow();
        w->resize(1100, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int i = 0; i <= 10; ++i) w->addSample(good(1000 * i, static_cast<uint16_t>(500 * i), 5400, 37));
        w->plot()->repaint();
        QCOMPARE(w->plot()->scales()[0], (vdx::TrendScale{0, 50, 10}));
        // Automatic scales start at zero: 540 V of bus voltage on 0 to 600 V.
        QCOMPARE(w->plot()->scales()[1], (vdx::TrendScale{0, 600, 100}));
        w->setScale(0, std::make_pair(-10.0, 90.0));
        w->plot()->repaint();
        QCOMPARE(w->plot()->scales()[0].lo, -10.0);
        QCOMPARE(w->plot()->scales()[0].hi, 90.0);
        QCOMPARE(w->legend()->item(0, TrendWindow::MinColumn)->text(), QString("-10"));
        // Typed in the legend: a minimum above the maximum is refused and said.
        w->legend()->item(0, TrendWindow::MinColumn)->setText("100");
        QCOMPARE(w->legend()->item(0, TrendWindow::MinColumn)->text(), QString("-10"));
        QVERIFY(!w->statusLabel()->text().isEmpty());
        // Both emptied: automatic again.
        w->legend()->item(0, TrendWindow::MinColumn)->setText("");
        w->legend()->item(0, TrendWindow::MaxColumn)->setText("");
        w->plot()->repaint();
        QCOMPARE(w->plot()->scales()[0], (vdx::TrendScale{0, 50, 10}));
        // Hidden: not drawn.
        w->legend()->item(1, TrendWindow::SignalColumn)->setCheckState(Qt::Unchecked);
        QVERIFY(!w->shown(1));
        QVERIFY(!w->plot()->traces()[1].shown);
    }

    // CSV export: the shown signals over the window in view; PNG: the plot.
    void exportsTheWindowInView() {
        auto w = makeWindow();
        w->resize(1100, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->setWindowSeconds(10);
        for (int i = 0; i <= 20; ++i) w->addSample(good(1000 * i, 5000, static_cast<uint16_t>(5400 + i), 37));
        w->setShown(2, false);
        const QString csv = dir_.filePath("export.csv");
        const QString png = dir_.filePath("export.png");
        QString suggested;
        w->setSavePathProvider([&](const QString& name) {
            suggested = name;
            return name.endsWith(".png") ? png : csv;
        });
        w->exportCsv();
        QVERIFY(suggested.startsWith("trend_NV45_st3_"));
        const QStringList lines = fileLines(csv);
        QCOMPARE(lines.size(), 1 + 11);  // 10 s to 20 s
        QCOMPARE(lines[0], QString("Time,Runing frequency [Hz],Bus voltage [V]"));
        QCOMPARE(lines[1], QString("2024-05-01T12:00:10.000Z,50.00,541.0"));
        QCOMPARE(lines[11], QString("2024-05-01T12:00:20.000Z,50.00,542.0"));
        w->exportPng();
        QImage image(png);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), w->plot()->size() * w->plot()->devicePixelRatio());
        // A file that cannot be written: said, nothing else changes.
        w->setSavePathProvider([](const QString&) { return QStringLiteral("/nonexistent-folder/x.csv"); });
        w->exportCsv();
        QVERIFY(w->statusLabel()->text().contains("/nonexistent-folder/x.csv"));
    }

    // One line a sample, written as it comes, with ISO 8601 times in
    // milliseconds; the signals cannot change while recording.
    void recordsALinePerSample() {
        auto w = makeWindow();
        w->show();
        const QString path = dir_.filePath("record.csv");
        QString suggested;
        w->setSavePathProvider([&](const QString& name) {
            suggested = name;
            return path;
        });
        w->startRecording();
        QVERIFY(w->recording());
        QVERIFY(suggested.startsWith("trend_NV45_st3_") && suggested.endsWith(".csv"));
        QCOMPARE(w->recordButton()->text(), QString("Stop recording"));
        QVERIFY(!w->choices()->isEnabled());
        QCOMPARE(fileLines(path), QStringList{"Time,Runing frequency [Hz],Bus voltage [V],Output current [A]"});
        w->addSample(good(1500, 5000, 5400, 37));
        QCOMPARE(fileLines(path).size(), 2);  // in the file at once
        w->addSample(sample(1600, {{kFrequency, 5001}, {kBus, 0, LinkError::Timeout, 0}, {kCurrent, 38}}));
        w->addSample(good(1723, 5002, 5401, 39));
        const std::vector<uint16_t> other{kFrequency};
        QVERIFY(!w->choose(other));
        w->stopRecording();
        w->addSample(good(1800, 5003, 5402, 40));
        QCOMPARE(fileLines(path),
                 (QStringList{"Time,Runing frequency [Hz],Bus voltage [V],Output current [A]",
                              "2024-05-01T12:00:01.500Z,50.00,540.0,3.7", "2024-05-01T12:00:01.600Z,50.01,,3.8",
                              "2024-05-01T12:00:01.723Z,50.02,540.1,3.9"}));
        QVERIFY(w->statusLabel()->text().contains("3"));
        QVERIFY(w->choices()->isEnabled());
        QVERIFY(w->choose(other));

        // Closing the window ends a recording.
        w->startRecording();
        QVERIFY(w->recording());
        w->hide();
        QVERIFY(!w->recording());
    }

    // A file that cannot be written, or a disk that fills up: said clearly,
    // the recording stops, the trend goes on.
    void aRecordingThatCannotBeWrittenStopsAndTheTrendGoesOn() {
        auto w = makeWindow();
        w->show();
        w->setSavePathProvider([](const QString&) { return QStringLiteral("/nonexistent-folder/rec.csv"); });
        w->startRecording();
        QVERIFY(!w->recording());
        QVERIFY(w->statusLabel()->text().contains("/nonexistent-folder/rec.csv"));
        QCOMPARE(w->recordButton()->text(), QString("Record CSV…"));
        QVERIFY(!w->recordButton()->isChecked());

        const QString path = dir_.filePath("full.csv");
        w->setSavePathProvider([&](const QString&) { return path; });
        w->startRecording();
        QVERIFY(w->recording());
        w->addSample(good(1000, 5000, 5400, 37));
        const qint64 size = QFileInfo(path).size();
        {
            vdxtest::FileSizeLimit full(static_cast<rlim_t>(size + 10));
            QVERIFY(full.ok());
            w->addSample(good(2000, 5000, 5400, 37));
        }
        QVERIFY(!w->recording());
        QVERIFY(w->statusLabel()->text().contains(path));
        QVERIFY(!w->recordButton()->isChecked());
        const std::size_t before = w->buffer().size();
        w->addSample(good(3000, 5001, 5400, 37));
        QCOMPARE(w->buffer().size(), before + 1);
        QCOMPARE(w->valueText(0), QString("50.01"));
        QCOMPARE(fileLines(path).size(), 3);  // the header, the good line, the part written
        QVERIFY(fileLines(path)[1].endsWith("3.7"));
    }

    // A new model keeps the signals it has too; a recording whose columns
    // change stops.
    void aNewModelKeepsTheSignalsItHas() {
        auto w = makeWindow();
        w->show();
        const QString path = dir_.filePath("model.csv");
        w->setSavePathProvider([&](const QString&) { return path; });
        w->addSample(good(1000, 5000, 5400, 37));
        w->startRecording();
        w->setTable(VDX_data_LX350, kSlots, QStringLiteral("NV45"), 3);  // the same again: recording goes on
        QVERIFY(w->recording());
        w->setTable(VDX_data_LX210, kSlots, QStringLiteral("LX210"), 1);
        QVERIFY(!w->recording());
        // LX210 has no item of NV45's names at the same registers: its defaults.
        QCOMPARE(w->chosenAddresses(), (std::vector<uint16_t>{0x1001, 0x1003, 0x1005}));
        w->setTable(VDX_data_LX350, kSlots, QStringLiteral("NV45"), 3);
        const std::vector<uint16_t> nv45{kFrequency, kBus, kCurrent};
        QCOMPARE(w->chosenAddresses(), nv45);
    }
};

QTEST_MAIN(TrendWindowTest)
#include "trend_window_test.moc"
