// Read all and write all as the page's buttons run them, through a drive link
// on a fake drive (test time: a silent drive's time-outs pass at once):
// addresses with and without "EEPROM", a drive that answers only some
// registers, a silent drive stopped with Cancel or by its silence, failures
// counted while the run goes on and summed up at its end, rows not read left
// out of a save, and a link not yet opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "common/timing.h"
#include "link/modbus.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "ui/gui_list.h"
#include "values/list_rows.h"
#include "support/languages.h"
#include "support/fake_link.h"
#include "support/log_capture.h"
#include "ui/gui_list.h"
#include "ui/compare_dialog.h"
#include "ui/list_view.h"
#include "ui/transfer_dialog.h"
#include "values/factory_defaults.h"
#include "values/journal.h"
#include "values/param_file.h"
#include "values/param_transfer.h"
#include "values/review.h"
#include "values/list_rows.h"
#include "values/value_check.h"
#include "values/write_journal.h"
#include "values/value_text.h"

using Request = vdx::FakeDrive::Request;

namespace {

std::vector<std::pair<uint16_t, uint16_t>> writesOf(const std::vector<Request>& log) {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (const Request& r : log)
        if (r.function == 6)
            out.emplace_back(r.address, r.value);
    return out;
}

std::vector<uint16_t> readsOf(const std::vector<Request>& log) {
    std::vector<uint16_t> out;
    for (const Request& r : log)
        if (r.function == 3)
            out.push_back(r.address);
    return out;
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// Watches the transfer dialog while it runs: remembers what it showed and
// presses Cancel once `cancelWhen(rows done)` holds, then runs `afterCancel`.
class DialogWatch : public QObject {
public:
    explicit DialogWatch(std::function<bool(int)> cancelWhen = {}, std::function<void()> afterCancel = {})
        : cancelWhen_(std::move(cancelWhen)), afterCancel_(std::move(afterCancel)) {
        qApp->installEventFilter(this);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }
    bool seen = false;
    bool modal = false;
    bool cancelled = false;
    bool buttonDisabledAfterCancel = false;
    QString firstLabel;
    QString title;
    QStringList labels;  // every text the label showed, in order
    // Runs at every look while the dialog is shown.
    std::function<void(vdx::TransferDialog*)> onLook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->objectName() == QStringLiteral("transferDialog")) {
            dialog_ = static_cast<vdx::TransferDialog*>(watched);
        }
        return false;
    }

private:
    void look() {
        vdx::TransferDialog* d = dialog_;
        if (d == nullptr || !d->isVisible())
            return;
        if (!seen) {
            seen = true;
            modal = d->isModal() && (kThreadSanitizer || QApplication::activeModalWidget() == d);
            firstLabel = d->label()->text();
            title = d->windowTitle();
        }
        if (labels.isEmpty() || labels.last() != d->label()->text())
            labels << d->label()->text();
        if (onLook)
            onLook(d);
        if (!cancelled && cancelWhen_ && cancelWhen_(d->bar()->value())) {
            cancelled = true;
            d->cancelButton()->click();
            buttonDisabledAfterCancel = !d->cancelButton()->isEnabled();
            if (afterCancel_)
                afterCancel_();
        }
    }
    std::function<bool(int)> cancelWhen_;
    std::function<void()> afterCancel_;
    QPointer<vdx::TransferDialog> dialog_;
    QTimer timer_;
};

// Under ThreadSanitizer the transfer, summary and compare dialogs are neither
// shown on the screen nor painted: Qt paints on pooled threads of its own,
// synchronised inside the uninstrumented Qt libraries where the sanitizer
// cannot follow.
class UnpaintedTransferDialogs : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && (watched->objectName() == QStringLiteral("transferDialog") ||
                                                watched->objectName() == QStringLiteral("transferSummary") ||
                                                watched->objectName() == QStringLiteral("compareDialog"))) {
            auto* dialog = static_cast<QWidget*>(watched);
            dialog->setAttribute(Qt::WA_DontShowOnScreen);
            dialog->setUpdatesEnabled(false);
        }
        return false;
    }
};

// The compare dialog shown now (not on the screen under ThreadSanitizer, so
// looked for among the windows rather than as the active modal one).
vdx::CompareDialog* shownCompareDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("compareDialog") && w->isVisible())
            return static_cast<vdx::CompareDialog*>(w);
    return nullptr;
}

// The summary windows shown now (at most one).
QList<vdx::TransferSummaryDialog*> summaries() {
    QList<vdx::TransferSummaryDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("transferSummary") && w->isVisible())
            out << static_cast<vdx::TransferSummaryDialog*>(w);
    return out;
}

void closeSummaries() {
    for (vdx::TransferSummaryDialog* d : summaries()) d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers write all's question with `answer` whenever it is asked, and keeps
// what it said the last time.
class WriteAllAnswer {
public:
    explicit WriteAllAnswer(QMessageBox::StandardButton answer) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->objectName() != QStringLiteral("writeAllQuery"))
                return;
            ++asked;
            title = box->windowTitle();
            text = box->text();
            more = box->informativeText();
            warning = box->icon() == QMessageBox::Warning;
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            box->button(answer)->click();
        });
        timer_.start();
    }
    int asked = 0;
    QString title, text, more;
    bool warning = false;
    bool noIsDefault = false;

private:
    QTimer timer_;
};

// The program's own log lines: without the offscreen platform's warnings.
QStringList ownLines(LogCapture& log) {
    QStringList lines = log.take();
    lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("This plugin does not support")); });
    return lines;
}

}  // namespace

// A GoogleTest program: QtTest's watchdog thread is invisible to ThreadSanitizer.
// The operations run as the page's buttons run them; the page itself is not
// built here (its file dialogs and pictures bring threads of Qt's own that
// ThreadSanitizer cannot follow), only the rows and the check box.
class Transfer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app_ = new QApplication(argc_, argv_);
        if (kThreadSanitizer)
            app_->installEventFilter(unpainted());
        vdx::nameModelTables();
        eeprom_ = new QCheckBox(QStringLiteral("EEPROM"));
        chk_EEPROM = eeprom_;
        verify_ = new QCheckBox(QStringLiteral("Verify"));
        verify_->setChecked(true);
        chk_Verify = verify_;
    }
    static void TearDownTestSuite() {
        chk_EEPROM = nullptr;
        chk_Verify = nullptr;
        delete eeprom_;
        delete verify_;
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override {
        vdx::setPageStatusOutput([this](const QString& text, bool problem) { status_.emplace_back(text, problem); });
    }
    void TearDown() override {
        closeSummaries();
        vdx::setPageStatusOutput({});
        vdx::setDriveRunningQuery({});
        vdx::setJournal(nullptr);
        vdx::setFactoryDefaultsFolder({});
        vdx::driveLink = nullptr;
        rig_.reset();
        clearValues();
        chk_EEPROM->setChecked(false);
        chk_Verify->setChecked(true);
        Modbusini.ReadBlock = 0;
    }

    static UnpaintedTransferDialogs* unpainted() {
        static UnpaintedTransferDialogs filter;
        return &filter;
    }

    std::span<VDX_code> table() const { return VDX_data_main.VDX_code; }

    void activate(const char* model) {
        ASSERT_TRUE(vdx::lookupModel(model));
        vdx::fillNames();
        Gui_list_update();
        clearValues();
    }
    void clearValues() {
        for (VDX_code& r : table()) {
            r.CurrentValue = 0;
            r.CurrentValueValid = false;
        }
    }
    // The program's link, open on a fake drive of `model` at standstill, its
    // poller stopped: the drive sees the transfer alone.
    void connect(const VDX_data& model) {
        rig_ = std::make_unique<fakelink::FakeLink>(view_, page_, clock_);
        fakelink::setUpDrive(rig_->drive, model);
        rig_->link.modbusRun(fakelink::settingsFor(QStringLiteral("/dev/ttyVDX1")), vdx::PollerTable::from(model));
        rig_->link.stopPoller();
        ASSERT_TRUE(rig_->link.waitUntilIdle());
        rig_->drive.clearRequests();
        vdx::driveLink = &rig_->link;
    }
    std::size_t rowOf(uint16_t group, uint16_t serial) const {
        for (std::size_t i = 0; i < table().size(); ++i)
            if (!table()[i].FirstMenu && table()[i].GroupAddr == group && table()[i].SerialAddr == serial)
                return i;
        return table().size();
    }
    // Whether row i takes `value` (the rows it refers to holding what they hold now).
    bool allows(std::size_t i, uint16_t value) const {
        VDX_code r = table()[i];
        r.CurrentValue = value;
        r.CurrentValueValid = true;
        return !r.FirstMenu && vdx::valueDoubt(r, table()).empty();
    }
    // The first `n` parameter rows after row `from` with a RAM address that take `value`.
    std::vector<std::size_t> rowsTaking(uint16_t value, std::size_t n, std::size_t from = 0) const {
        std::vector<std::size_t> rows;
        for (std::size_t i = from + 1; i < table().size() && rows.size() < n; ++i)
            if (vdx::ramWriteAddress(table()[i]) && allows(i, value))
                rows.push_back(i);
        return rows;
    }
    // The first numeric row after row `from` with a RAM address and a plain maximum below 65535.
    std::size_t rowWithAMaximum(std::size_t from) const {
        for (std::size_t i = from + 1; i < table().size(); ++i) {
            const VDX_code& r = table()[i];
            if (!r.FirstMenu && vdx::ramWriteAddress(r) && vdx::typeKind(r.Types) == vdx::TypeKind::Numeric &&
                !r.Signed && !vdx::maxReference(r.MaxValue) && r.MaxValue < 65535)
                return i;
        }
        return table().size();
    }
    std::size_t parameterCount() const {
        std::size_t n = 0;
        for (const VDX_code& r : table()) n += r.FirstMenu ? 0 : 1;
        return n;
    }
    void checkTexts() {
        for (std::size_t i = 0; i < table().size(); ++i) {
            if (table()[i].FirstMenu)
                continue;
            const std::string want = table()[i].CurrentValueValid ? PrintValue(table()[i]) : std::string();
            ASSERT_EQ(tempData[i].CurrentString, want) << i;
        }
    }

    static inline int argc_ = 1;
    static inline char name_[] = "ui_gui_list_transfer_test";
    static inline char* argv_[] = {name_, nullptr};
    static inline QApplication* app_ = nullptr;
    static inline QCheckBox* verify_ = nullptr;
    static inline QCheckBox* eeprom_ = nullptr;
    vdx::FakeClock clock_;
    vdx::PageState page_;
    fakelink::RecordingLinkView view_;
    std::unique_ptr<fakelink::FakeLink> rig_;
    std::vector<std::pair<QString, bool>> status_;  // what the page told the status line
};

// The same, in each language (the dialog's captions): GetParam() is "en" or "cn".
class TransferInLanguage : public Transfer, public ::testing::WithParamInterface<std::string_view> {
protected:
    const vdxtest::LanguageScope language_{GetParam()};
    const bool chinese_ = GetParam() == "cn";
};
INSTANTIATE_TEST_SUITE_P(Languages, TransferInLanguage, ::testing::ValuesIn(vdxtest::kLanguages),
                         vdxtest::LanguageName());

TEST_F(Transfer, WriteAllWithAndWithoutEeprom) {
    activate("LX210");
    connect(VDX_data_LX210);
    struct Row {
        uint16_t group, serial, value, ram;
    };
    const Row rows[] = {{0xF0, 2, 1, 0x0002}, {0xF1, 0, 1, 0x0100}, {0xA5, 3, 3, 0x4503}, {0x1F, 1, 1, 0}};
    for (const Row& r : rows) {
        const std::size_t i = rowOf(r.group, r.serial);
        EXPECT_TRUE(i < table().size());
        table()[i].CurrentValue = r.value;
        table()[i].CurrentValueValid = true;
    }
    // the P1 header, given a value (as a file used to give it), is never written: its key is P1.00's
    std::size_t p1 = rowOf(0xF1, 0) - 1;
    EXPECT_TRUE(table()[p1].FirstMenu);
    table()[p1].CurrentValue = 1;
    table()[p1].CurrentValueValid = true;

    chk_EEPROM->setChecked(true);
    chk_Verify->setChecked(false);  // the writes alone, as write all always sent them
    rig_->drive.clearRequests();
    LogCapture log;
    WriteAllAnswer yes(QMessageBox::Yes);
    vdx::writeAllParameters();
    EXPECT_EQ(writesOf(rig_->drive.requests()),
              (std::vector<std::pair<uint16_t, uint16_t>>{{0xF002, 1}, {0xF100, 1}, {0x1F01, 1}, {0xA503, 3}}));
    EXPECT_TRUE(readsOf(rig_->drive.requests()).empty());

    chk_EEPROM->setChecked(false);
    rig_->drive.clearRequests();
    vdx::writeAllParameters();
    EXPECT_EQ(writesOf(rig_->drive.requests()),
              (std::vector<std::pair<uint16_t, uint16_t>>{{0x0002, 1}, {0x0100, 1}, {0x4503, 3}}));
    EXPECT_TRUE(ownLines(log).isEmpty());  // write all logs nothing
    EXPECT_EQ(yes.asked, 2);

    // nothing valid: nothing asked, nothing written
    vdx::resetParameters();
    rig_->drive.clearRequests();
    vdx::writeAllParameters();
    EXPECT_EQ(rig_->drive.requestCount(), std::size_t(0));
    EXPECT_EQ(yes.asked, 2);
}

TEST_F(Transfer, ReadAllFillsEveryParameter) {
    activate("LX210");
    connect(VDX_data_LX210);
    std::map<std::size_t, uint16_t> want;
    for (std::size_t i = 0; i < table().size(); ++i) {
        if (table()[i].FirstMenu)
            continue;
        const uint16_t fc = vdx::functionCodeAddress(table()[i]);
        const uint16_t value = static_cast<uint16_t>(i * 7 % 50);
        rig_->drive.set(fc, value);
        want[i] = value;
    }
    rig_->drive.clearRequests();
    LogCapture log;
    const VerboseLog verbose;  // the line of every row read
    DialogWatch watch;
    vdx::readAllParameters();
    const std::vector<uint16_t> reads = readsOf(rig_->drive.requests());
    EXPECT_EQ(reads.size(), parameterCount());
    for (const auto& [i, value] : want) {
        EXPECT_TRUE(table()[i].CurrentValueValid);
        EXPECT_EQ(table()[i].CurrentValue, value);
    }
    for (std::size_t i = 0; i < table().size(); ++i) {
        if (table()[i].FirstMenu) {
            EXPECT_FALSE(table()[i].CurrentValueValid) << i;
        }
    }
    checkTexts();
    const QStringList lines = ownLines(log);
    EXPECT_EQ(lines.size(), qsizetype(parameterCount()));
    const std::size_t first = rowOf(0xF0, 1);
    EXPECT_EQ(lines.first().toStdString(), QStringLiteral("F0.1:%1").arg(want[first]).toStdString());
    EXPECT_TRUE(lines.contains(QStringLiteral("1F.1:%1").arg(want[rowOf(0x1F, 1)])));
    EXPECT_TRUE(lines.contains(QStringLiteral("A5.3:%1").arg(want[rowOf(0xA5, 3)])));
}

TEST_F(Transfer, ReadAllFromADriveThatAnswersSomeRegisters) {
    // the LX220 table holds groups the LX210 drive lacks: those reads fail
    activate("LX220");
    connect(VDX_data_LX210);
    for (VDX_code& r : table()) {
        r.CurrentValue = 4321;
        r.CurrentValueValid = !r.FirstMenu;
    }
    std::size_t answered = 0;
    std::size_t refused = 0;
    LogCapture log;
    const VerboseLog verbose;  // the line of every row read, not only of those refused
    vdx::readAllParameters();
    for (const VDX_code& r : table()) {
        if (r.FirstMenu)
            continue;
        const std::optional<uint16_t> value = rig_->drive.get(vdx::functionCodeAddress(r));
        EXPECT_TRUE(r.CurrentValueValid);
        if (value) {
            EXPECT_EQ(r.CurrentValue, *value);
            ++answered;
        } else {
            EXPECT_EQ(r.CurrentValue, uint16_t(4321));  // the earlier value stays
            ++refused;
        }
    }
    EXPECT_TRUE(answered > 0);
    EXPECT_TRUE(refused > 0);
    checkTexts();
    const QStringList lines = ownLines(log);
    EXPECT_EQ(lines.size(), qsizetype(answered + refused));
    // the drive's exception 2: illegal data address
    EXPECT_EQ(lines.filter(QStringLiteral(":\t Exception 2")).size(), qsizetype(refused));
    EXPECT_LT(rowOf(0xB2, 1), table().size());  // LX220's own group B2
    EXPECT_TRUE(lines.contains(QStringLiteral("B2.1:\t Exception 2")));
}

TEST_P(TransferInLanguage, CancelStopsASilentDriveAndKeepsWhatWasRead) {
    activate("LX210");
    connect(VDX_data_LX210);
    // Three answers, then silence; the fifth read is held under way until
    // Cancel has been pressed in the dialog.
    rig_->gate.holdWhen([this, n = 0](const Request&) mutable {
        if (++n == 4)
            rig_->drive.failAll(vdx::FakeFailure{vdx::LinkError::Timeout, 0});
        return n == 5;
    });
    LogCapture log;
    bool heldAtCancel = false;
    DialogWatch watch([](int done) { return done >= 4; }, [&] { heldAtCancel = rig_->gate.release(); });
    vdx::readAllParameters();
    EXPECT_TRUE(heldAtCancel);  // the dialog answered Cancel while a read was under way
    EXPECT_TRUE(watch.seen);
    EXPECT_TRUE(watch.modal);
    EXPECT_TRUE(watch.cancelled);
    EXPECT_TRUE(watch.buttonDisabledAfterCancel);
    EXPECT_EQ(watch.title.toStdString(), chinese_ ? "下载" : "DownLoad");
    // Done of total; the rows that failed already may follow.
    EXPECT_TRUE(watch.firstLabel.contains(QStringLiteral("/ %1").arg(parameterCount())))
        << watch.firstLabel.toStdString();
    EXPECT_TRUE(watch.firstLabel.startsWith(chinese_ ? QString::fromUtf8("正在从变频器读取参数：")
                                                     : QStringLiteral("Reading parameters from the drive: ")))
        << watch.firstLabel.toStdString();
    // the read under way at Cancel was the last
    EXPECT_EQ(readsOf(rig_->drive.requests()).size(), std::size_t(5));
    EXPECT_LT(std::size_t(5), parameterCount());
    // the three answered rows are kept, the rest stays unread
    std::size_t valid = 0;
    for (const VDX_code& r : table()) valid += r.CurrentValueValid ? 1 : 0;
    EXPECT_EQ(valid, std::size_t(3));
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t i = k + 1;  // P0 header is row 0, its parameters follow
        EXPECT_TRUE(table()[i].CurrentValueValid);
        EXPECT_EQ(table()[i].CurrentValue, *rig_->drive.get(vdx::functionCodeAddress(table()[i])));
    }
    checkTexts();
    EXPECT_EQ(ownLines(log).filter(QStringLiteral(":\t Connection timed out")).size(), 2);
    EXPECT_FALSE(vdx::transferRunning());
}

TEST_P(TransferInLanguage, CancelStopsWriteAllToASilentDrive) {
    activate("LX210");
    connect(VDX_data_LX210);
    for (VDX_code& r : table()) {
        r.CurrentValue = 0;
        r.CurrentValueValid = !r.FirstMenu;
    }
    // A silent drive; the second write (after the first and its read-back) is held under way until Cancel.
    rig_->drive.failAll(vdx::FakeFailure{vdx::LinkError::Timeout, 0});
    rig_->gate.holdWhen([n = 0](const Request&) mutable { return ++n == 3; });
    bool heldAtCancel = false;
    DialogWatch watch([](int done) { return done >= 1; }, [&] { heldAtCancel = rig_->gate.release(); });
    chk_EEPROM->setChecked(true);
    WriteAllAnswer yes(QMessageBox::Yes);
    vdx::writeAllParameters();
    EXPECT_TRUE(watch.cancelled);
    EXPECT_TRUE(heldAtCancel);
    EXPECT_EQ(watch.title.toStdString(), chinese_ ? "更新" : "UpLoad");
    EXPECT_EQ(writesOf(rig_->drive.requests()).size(), std::size_t(2));
    for (const VDX_code& r : table()) EXPECT_EQ(r.CurrentValueValid, !r.FirstMenu);  // write all changes no value
}

TEST_F(Transfer, ALinkNotYetOpenedTransfersNothing) {
    activate("LX210");
    // The program's link exists, but no OK has asked it to open a port.
    rig_ = std::make_unique<fakelink::FakeLink>(view_, page_, clock_);
    vdx::driveLink = &rig_->link;
    table()[1].CurrentValue = 7;
    table()[1].CurrentValueValid = true;
    vdx::writeAllParameters();
    vdx::readAllParameters();
    EXPECT_EQ(table()[1].CurrentValue, 7);
    EXPECT_EQ(tempData[1].CurrentString, PrintValue(table()[1]));  // read all still renews the texts
    EXPECT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_EQ(rig_->drive.requestCount(), std::size_t(0));
}

TEST_P(TransferInLanguage, ReadAllOfASilentDriveStopsAfterFiveRequests) {
    activate("LX210");
    connect(VDX_data_LX210);
    rig_->drive.failAll(vdx::FakeFailure{vdx::LinkError::Timeout, 0});
    LogCapture log;
    DialogWatch watch;
    vdx::readAllParameters();
    EXPECT_EQ(readsOf(rig_->drive.requests()).size(), std::size_t(vdx::kStopAfterTimeouts));
    EXPECT_FALSE(vdx::transferRunning());

    // every parameter row is marked: the five asked with "no reply", the others as not asked
    std::vector<std::size_t> asked;
    std::size_t notAsked = 0;
    for (std::size_t i = 0; i < table().size(); ++i) {
        if (table()[i].FirstMenu) {
            EXPECT_EQ(tempData[i].NotRead, "") << i;
            continue;
        }
        EXPECT_FALSE(table()[i].CurrentValueValid) << i;
        if (tempData[i].NotRead == "no reply")
            asked.push_back(i);
        else if (tempData[i].NotRead == (chinese_ ? "变频器无应答" : "drive not answering"))
            ++notAsked;
    }
    ASSERT_EQ(asked.size(), std::size_t(5));
    EXPECT_EQ(notAsked, parameterCount() - 5);
    EXPECT_EQ(vdx::valueCellText(tempData[asked[0]]), chinese_ ? "（未读取：no reply）" : "(not read: no reply)");

    // the end says why: a summary that can be copied, and the status line
    const QList<vdx::TransferSummaryDialog*> shown = summaries();
    ASSERT_EQ(shown.size(), 1);
    const QString text = shown.first()->text()->toPlainText();
    EXPECT_TRUE(text.startsWith(chinese_ ? QString::fromUtf8("变频器无应答：连续 5 次请求无回复，读取全部已停止。\n")
                                         : QStringLiteral("The drive does not answer: read all stopped after 5 "
                                                          "requests in a row without a reply.\n")))
        << text.toStdString();
    const std::string firstCode = vdx::parameterCode(table()[asked[0]]);
    EXPECT_TRUE(text.contains(QString::fromStdString("\n" + firstCode + " no reply"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral(" no reply")), 5);
    EXPECT_TRUE(shown.first()->text()->isReadOnly());
    shown.first()->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    ASSERT_EQ(status_.size(), std::size_t(1));
    EXPECT_TRUE(status_[0].second);
    EXPECT_EQ(status_[0].first.toStdString(),
              (chinese_ ? QString::fromUtf8("读取全部：%1 行中 0 行已读取，5 失败；已停止：变频器无应答")
                        : QStringLiteral("Read all: 0 of %1 rows read, 5 failed; stopped: the drive does not answer"))
                  .arg(parameterCount())
                  .toStdString());

    // the lines of the five reads stay as they were, and the stop has its own
    const QStringList lines = ownLines(log);
    EXPECT_EQ(lines.filter(QStringLiteral(":\t Connection timed out")).size(), 5);
    EXPECT_TRUE(lines.contains(QStringLiteral("read all stopped after 5 requests in a row without a reply")));
    EXPECT_EQ(lines.size(), 6);
}

TEST_F(Transfer, WriteAllCountsAndListsWhatTheDriveRefused) {
    activate("LX210");
    connect(VDX_data_LX210);
    // six parameters of P0 to write; the drive refuses the second and answers the fourth with a wrong echo
    const std::vector<std::size_t> rows = rowsTaking(1, 6);
    ASSERT_EQ(rows.size(), std::size_t(6));
    for (const std::size_t i : rows) {
        ASSERT_EQ(table()[i].GroupAddr, 0xF0);
        table()[i].CurrentValue = 1;
        table()[i].CurrentValueValid = true;
    }
    const auto fc = [this](std::size_t i) { return vdx::functionCodeAddress(table()[i]); };
    rig_->drive.failAddress(fc(rows[1]), vdx::FakeFailure{vdx::LinkError::Exception, 3});
    rig_->drive.failAddress(fc(rows[3]), vdx::FakeFailure{vdx::LinkError::BadReply, 0});
    // the fifth write (the seventh request: each failed write is read back) waits under way until the
    // dialog has shown both failures
    rig_->gate.holdWhen([n = 0](const Request&) mutable { return ++n == 7; });
    const QString failing = QStringLiteral("Writing parameters to the drive: 4 / 6") + vdx::failedSuffix(2);
    bool released = false;
    DialogWatch watch;
    watch.onLook = [&](vdx::TransferDialog* d) {
        if (!released && d->label()->text() == failing && rig_->gate.holding())
            released = rig_->gate.release();
    };
    chk_EEPROM->setChecked(true);
    chk_Verify->setChecked(false);
    LogCapture log;
    WriteAllAnswer yes(QMessageBox::Yes);
    vdx::writeAllParameters();
    EXPECT_TRUE(released) << watch.labels.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(writesOf(rig_->drive.requests()).size(), std::size_t(6));
    EXPECT_EQ(readsOf(rig_->drive.requests()), (std::vector<uint16_t>{fc(rows[1]), fc(rows[3])}))
        << "verify off: only the writes the drive did not confirm are read back";

    const QList<vdx::TransferSummaryDialog*> shown = summaries();
    ASSERT_EQ(shown.size(), 1);
    const std::string code1 = vdx::parameterCode(table()[rows[1]]);
    const std::string code3 = vdx::parameterCode(table()[rows[3]]);
    EXPECT_EQ(shown.first()->text()->toPlainText().toStdString(),
              "6 rows: 4 written, 2 failed:\n" + code1 +
                  " exception 3 (illegal data value); read-back: exception 3 (illegal data value)\n" + code3 +
                  " wrong reply; read-back: wrong reply");
    EXPECT_EQ(shown.first()->windowTitle(), QStringLiteral("Write all: summary"));
    ASSERT_EQ(status_.size(), std::size_t(1));
    EXPECT_EQ(status_[0], std::make_pair(QStringLiteral("Write all: 4 of 6 rows written, 2 failed"), true));
    EXPECT_TRUE(ownLines(log).isEmpty()) << "write all still logs nothing";
    for (const std::size_t i : rows) EXPECT_EQ(tempData[i].NotRead, "") << "write all marks no row as not read";
}

TEST_F(Transfer, WriteAllWithVerifyReadsEachWriteBackAndMarksTheRows) {
    activate("LX210");
    connect(VDX_data_LX210);
    // three parameters of P0 with RAM addresses; the drive refuses the second and keeps its 7
    const std::vector<std::size_t> rows = rowsTaking(1, 3);
    ASSERT_EQ(rows.size(), std::size_t(3));
    for (const std::size_t i : rows) {
        table()[i].CurrentValue = 1;
        table()[i].CurrentValueValid = true;
    }
    for (std::size_t i = 0; i < table().size(); ++i)
        if (!table()[i].FirstMenu && std::find(rows.begin(), rows.end(), i) == rows.end())
            table()[i].CurrentValueValid = false;
    const auto fc = [this](std::size_t i) { return vdx::functionCodeAddress(table()[i]); };
    const auto ram = [this](std::size_t i) { return *vdx::ramWriteAddress(table()[i]); };
    rig_->drive.set(fc(rows[1]), 7);
    rig_->drive.failAddress(ram(rows[1]), vdx::FakeFailure{vdx::LinkError::Exception, 3});
    ASSERT_TRUE(chk_Verify->isChecked()) << "verify is on unless the user turns it off";
    rig_->drive.clearRequests();
    WriteAllAnswer yes(QMessageBox::Yes);
    vdx::writeAllParameters();

    // each write, then the read of its row's function-code register (a refused write's too)
    std::vector<std::pair<int, uint16_t>> wire;
    for (const Request& r : rig_->drive.requests()) wire.emplace_back(r.function, r.address);
    EXPECT_EQ(wire, (std::vector<std::pair<int, uint16_t>>{{6, ram(rows[0])},
                                                           {3, fc(rows[0])},
                                                           {6, ram(rows[1])},
                                                           {3, fc(rows[1])},
                                                           {6, ram(rows[2])},
                                                           {3, fc(rows[2])}}));
    const vdx::ReviewState& review = vdx::reviewState();
    EXPECT_TRUE(review[rows[0]].verified());
    EXPECT_TRUE(review[rows[1]].writeFailed());
    EXPECT_TRUE(review[rows[2]].verified());
    EXPECT_EQ(table()[rows[1]].CurrentValue, 7) << "the row shows what the drive kept";
    const QList<vdx::TransferSummaryDialog*> shown = summaries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()->text()->toPlainText().contains(
        QString::fromStdString(vdx::parameterCode(table()[rows[1]]) + " exception 3 (illegal data value)")));

    // the marks show in the code column: a tint and the reason as its tooltip
    tempData.setShown(std::vector<std::size_t>{rows[0], rows[1]});
    vdx::ListItem verified, failed;
    verified.Index = 0;
    failed.Index = 1;
    OnListView1Data(nullptr, nullptr, verified);
    OnListView1Data(nullptr, nullptr, failed);
    tempData.setShown(std::nullopt);
    EXPECT_TRUE(verified.CaptionBackground && failed.CaptionBackground);
    if (verified.CaptionBackground && failed.CaptionBackground) {
        EXPECT_NE(*verified.CaptionBackground, *failed.CaptionBackground);
    }
    EXPECT_TRUE(failed.CaptionTip.contains(QStringLiteral("exception 3"))) << failed.CaptionTip.toStdString();
}

TEST_F(Transfer, WriteAllToASilentDriveStopsAfterFiveRequests) {
    activate("LX210");
    connect(VDX_data_LX210);
    // every parameter that allows 0, the PP group's too (with EEPROM)
    std::vector<VDX_code> zeros(table().begin(), table().end());
    for (VDX_code& r : zeros) {
        r.CurrentValue = 0;
        r.CurrentValueValid = !r.FirstMenu;
    }
    std::size_t planned = 0;
    for (std::size_t i = 0; i < table().size(); ++i) {
        table()[i].CurrentValue = 0;
        table()[i].CurrentValueValid = !table()[i].FirstMenu && vdx::valueDoubt(zeros[i], zeros).empty();
        planned += table()[i].CurrentValueValid ? 1 : 0;
    }
    ASSERT_GT(planned, std::size_t(10));
    std::vector<bool> valid;
    for (const VDX_code& r : table()) valid.push_back(r.CurrentValueValid);
    rig_->drive.failAll(vdx::FakeFailure{vdx::LinkError::Timeout, 0});
    chk_EEPROM->setChecked(true);
    chk_Verify->setChecked(false);
    LogCapture log;
    WriteAllAnswer yes(QMessageBox::Yes);
    vdx::writeAllParameters();
    // each write without a reply is read back: write, read, write, read, write
    EXPECT_EQ(writesOf(rig_->drive.requests()).size(), std::size_t(3));
    EXPECT_EQ(rig_->drive.requests().size(), std::size_t(vdx::kStopAfterTimeouts));
    const QList<vdx::TransferSummaryDialog*> shown = summaries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()->text()->toPlainText().startsWith(
        QStringLiteral("The drive does not answer: write all stopped after 5 requests in a row without a reply.\n"
                       "%1 rows: 0 written, 3 failed, %2 not written:\n")
            .arg(planned)
            .arg(planned - 3)))
        << shown.first()->text()->toPlainText().toStdString();
    EXPECT_EQ(ownLines(log),
              QStringList{QStringLiteral("write all stopped after 5 requests in a row without a reply")});
    for (std::size_t i = 0; i < table().size(); ++i)
        EXPECT_EQ(table()[i].CurrentValueValid, valid[i]);  // write all changes no value
}

TEST_F(Transfer, SaveAfterAPartialReadAllLeavesOutTheRowsNotRead) {
    // the LX220 table holds groups the LX210 drive lacks: those reads are refused
    activate("LX220");
    connect(VDX_data_LX210);
    for (VDX_code& r : table()) {
        r.CurrentValue = 4321;
        r.CurrentValueValid = !r.FirstMenu;
    }
    LogCapture log;
    vdx::readAllParameters();
    std::string want = "model=LX220\r\n";  // the model of the table read
    std::size_t refused = 0;
    for (std::size_t i = 0; i < table().size(); ++i) {
        const VDX_code& r = table()[i];
        if (r.FirstMenu)
            continue;
        if (rig_->drive.get(vdx::functionCodeAddress(r))) {
            want += QStringLiteral("0x%1=%2\r\n")
                        .arg(vdx::functionCodeAddress(r), 4, 16, QLatin1Char('0'))
                        .arg(r.CurrentValue)
                        .toUpper()
                        .replace(QStringLiteral("0X"), QStringLiteral("0x"))
                        .toStdString();
            EXPECT_EQ(tempData[i].NotRead, "") << i;
        } else {
            ++refused;
            EXPECT_EQ(tempData[i].NotRead, "exception 2 (illegal data address)") << i;
            // the earlier value stays, marked (and 4321 is outside the range of many rows)
            const std::string cell = vdx::valueCellText(tempData[i]);
            EXPECT_TRUE(cell.starts_with(PrintValue(r))) << cell;
            EXPECT_TRUE(cell.ends_with(" (not read: exception 2 (illegal data address))")) << cell;
        }
    }
    ASSERT_GT(refused, std::size_t(0));
    EXPECT_EQ(vdx::notReadCount(tempData), refused);
    ASSERT_EQ(summaries().size(), 1);
    const QString summary = summaries().first()->text()->toPlainText();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("%1 rows: %2 read, %3 failed:\n")
                                       .arg(parameterCount())
                                       .arg(parameterCount() - refused)
                                       .arg(refused)));
    EXPECT_TRUE(summary.contains(QStringLiteral("\nB2.01 exception 2 (illegal data address)")));
    EXPECT_EQ(summary.count(QLatin1Char('\n')), qsizetype(refused));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("partial.txt"));
    status_.clear();
    vdx::saveParametersToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), want);
    ASSERT_EQ(status_.size(), std::size_t(1));
    EXPECT_EQ(status_[0].first, QStringLiteral("%1 values saved to %2; %3 rows not read left out")
                                    .arg(parameterCount() - refused)
                                    .arg(path)
                                    .arg(refused));
}

// Clicks, in turn, the button of each text (without its '&') in the modal message boxes shown.
class BoxAnswer {
public:
    explicit BoxAnswer(QStringList texts) : texts_(std::move(texts)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || texts_.isEmpty())
                return;
            for (QAbstractButton* button : box->buttons()) {
                if (QString(button->text()).remove(u'&') == texts_.first() && button->isEnabled()) {
                    texts_.removeFirst();
                    button->click();
                    return;
                }
            }
        });
        timer_.start();
    }
    bool allClicked() const { return texts_.isEmpty(); }

private:
    QStringList texts_;
    QTimer timer_;
};

TEST_F(Transfer, CompareWithAFileWritesOnlyTheRowsTickedAndJournalsThem) {
    activate("LX210");
    connect(VDX_data_LX210);
    // three parameters with RAM addresses, the drive holding 1 in each
    std::vector<std::size_t> rows;
    for (std::size_t i = 1; rows.size() < 3; ++i) {
        if (table()[i].FirstMenu || !vdx::ramWriteAddress(table()[i]) || table()[i].MaxValue < 2 ||
            table()[i].MaxValue >= 65535)  // one above the maximum must be a value a file can give
            continue;
        rows.push_back(i);
    }
    const auto fc = [this](std::size_t i) { return vdx::functionCodeAddress(table()[i]); };
    for (const std::size_t i : rows) rig_->drive.set(fc(i), 1);
    // the file: a value the drive may take, one above the row's maximum, the drive's own, and a key no row has
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sister.txt"));
    const std::string text = "model=LX210\r\n" + vdx::parameterFileKey(table()[rows[0]]) + "=2\r\n" +
                             vdx::parameterFileKey(table()[rows[1]]) + "=" +
                             std::to_string(table()[rows[1]].MaxValue + 1) + "\r\n" +
                             vdx::parameterFileKey(table()[rows[2]]) + "=1\r\n0xEEEE=5\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    // the drive's values first, as read all leaves them
    vdx::readAllParameters();
    closeSummaries();
    vdx::Journal journal;
    journal.open(dir.filePath(QStringLiteral("journal.sqlite")));
    ASSERT_TRUE(journal.isWritable()) << journal.message().toStdString();
    vdx::setJournal(&journal);

    std::vector<vdx::CompareRow> listed;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        vdx::CompareDialog* dialog = shownCompareDialog();
        if (dialog == nullptr)
            return;
        answer.stop();
        listed = dialog->tickedRows();
        dialog->writeRamButton()->click();
    });
    answer.start();
    rig_->drive.clearRequests();
    {
        // the key no row has makes it a file of another model: compared once the user says so
        BoxAnswer yes({QStringLiteral("Yes")});
        vdx::compareWithFile(path);
        EXPECT_TRUE(yes.allClicked());
    }
    vdx::setJournal(nullptr);

    // listed: the row that differs, the one out of range and the unknown key; only the first ticked
    ASSERT_EQ(listed.size(), std::size_t(3));
    EXPECT_TRUE(listed[0].writable && listed[0].ticked);
    EXPECT_FALSE(listed[1].writable || listed[1].ticked);
    EXPECT_FALSE(listed[2].writable || listed[2].ticked);
    EXPECT_EQ(writesOf(rig_->drive.requests()),
              (std::vector<std::pair<uint16_t, uint16_t>>{{*vdx::ramWriteAddress(table()[rows[0]]), 2}}));
    EXPECT_TRUE(vdx::reviewState()[rows[0]].verified());
    EXPECT_EQ(table()[rows[0]].CurrentValue, 2);
    EXPECT_EQ(table()[rows[1]].CurrentValue, 1) << "a value the row does not allow is never written";

    const std::vector<vdx::JournalEntry> entries = journal.list({});
    ASSERT_EQ(entries.size(), std::size_t(2));
    EXPECT_EQ(entries[0].event, vdx::JournalEvent::WriteSelected);  // newest first
    EXPECT_EQ(entries[0].code, QString::fromStdString(vdx::parameterCode(table()[rows[0]])));
    EXPECT_EQ(entries[0].target, QStringLiteral("RAM"));
    EXPECT_EQ(entries[0].outcome, QStringLiteral("verified"));
    EXPECT_EQ(entries[1].event, vdx::JournalEvent::Compare);
}

TEST_F(Transfer, FactoryDefaultsAreKeptPerModelComparedAndWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    activate("LX210");
    vdx::setFactoryDefaultsFolder(dir.path());
    EXPECT_FALSE(vdx::hasFactoryDefaults());
    connect(VDX_data_LX210);
    std::vector<std::size_t> rows;
    for (std::size_t i = 1; rows.size() < 2; ++i)
        if (!table()[i].FirstMenu && vdx::ramWriteAddress(table()[i]) && table()[i].MaxValue >= 3)
            rows.push_back(i);
    for (const std::size_t i : rows) rig_->drive.set(vdx::functionCodeAddress(table()[i]), 1);
    vdx::readAllParameters();
    closeSummaries();

    // a file of the drive after a factory reset: the first row's default is 2, the second's 1
    const QString chosen = dir.filePath(QStringLiteral("after-reset.txt"));
    const std::string text = "model=LX210\r\n" + vdx::parameterFileKey(table()[rows[0]]) + "=2\r\n" +
                             vdx::parameterFileKey(table()[rows[1]]) + "=1\r\n";
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    ASSERT_TRUE(vdx::setFactoryDefaultsFromFile(chosen));
    const QString kept = vdx::factoryDefaultsPath(dir.path(), "LX210");
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(vdx::reviewState()[rows[0]].differsFromDefault());
    EXPECT_FALSE(vdx::reviewState()[rows[1]].differsFromDefault());

    std::vector<vdx::CompareRow> listed;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        vdx::CompareDialog* dialog = shownCompareDialog();
        if (dialog == nullptr)
            return;
        answer.stop();
        listed = dialog->tickedRows();
        dialog->writeRamButton()->click();
    });
    answer.start();
    rig_->drive.clearRequests();
    vdx::compareWithDefaults();
    ASSERT_EQ(listed.size(), std::size_t(1));
    EXPECT_EQ(listed[0].row, rows[0]);
    EXPECT_EQ(writesOf(rig_->drive.requests()),
              (std::vector<std::pair<uint16_t, uint16_t>>{{*vdx::ramWriteAddress(table()[rows[0]]), 2}}));
    EXPECT_FALSE(vdx::reviewState()[rows[0]].differsFromDefault()) << "written back to its default";

    // another model has none; back to this one, its defaults come from the kept file
    activate("LX220");
    EXPECT_FALSE(vdx::hasFactoryDefaults());
    activate("LX210");
    ASSERT_TRUE(vdx::hasFactoryDefaults());
    EXPECT_EQ(vdx::reviewState()[rows[0]].factoryDefault, 2);
    EXPECT_EQ(vdx::reviewState()[rows[1]].factoryDefault, 1);

    // forgotten: the kept file goes; then taken from the values read, after the user says yes twice
    vdx::forgetFactoryDefaults();
    EXPECT_FALSE(vdx::hasFactoryDefaults());
    EXPECT_FALSE(QFileInfo::exists(kept));
    vdx::readAllParameters();
    closeSummaries();
    BoxAnswer yes({QStringLiteral("Use the values read"), QStringLiteral("Yes")});
    vdx::chooseFactoryDefaults();
    EXPECT_TRUE(yes.allClicked());
    ASSERT_TRUE(vdx::hasFactoryDefaults());
    EXPECT_EQ(vdx::reviewState()[rows[0]].factoryDefault, 2);
    EXPECT_TRUE(QFileInfo::exists(kept));
}

// Write edited rows writes exactly the rows edited (a file's values are
// edits): never a header row, whose key a file shares with parameter 0 of its
// group, never a value its parameter does not allow; each write is in the
// journal before its request leaves.
TEST_F(Transfer, WriteEditedRowsWritesExactlyTheRowsEdited) {
    activate("LX210");
    connect(VDX_data_LX210);
    const std::vector<std::size_t> rows = rowsTaking(3, 2);
    ASSERT_EQ(rows.size(), std::size_t(2));
    const std::size_t p1 = rowOf(0xF1, 0);  // its key names the P1 header too
    ASSERT_TRUE(table()[p1 - 1].FirstMenu);
    const std::size_t tooBig = rowWithAMaximum(p1);
    ASSERT_LT(tooBig, table().size());
    const auto key = [this](std::size_t i) { return vdx::parameterFileKey(table()[i]); };
    const auto ram = [this](std::size_t i) { return *vdx::ramWriteAddress(table()[i]); };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("four.txt"));
    const std::string text = "model=LX210\r\n" + key(rows[0]) + "=3\r\n" + key(rows[1]) + "=2\r\n" + key(p1) +
                             "=1\r\n" + key(tooBig) + "=" + std::to_string(table()[tooBig].MaxValue + 1) + "\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    vdx::readAllParameters();
    vdx::openParametersFromFile(path);
    // Save saves what the drive holds until the edits are written
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    const auto savedValue = [&](std::size_t row) {
        vdx::saveParametersToFile(saved);
        QFile file(saved);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return vdx::parseParameterText(file.readAll().toStdString())[vdx::parameterFileKey(table()[row])];
    };
    ASSERT_TRUE(vdx::reviewState()[rows[0]].drive.has_value());
    ASSERT_NE(*vdx::reviewState()[rows[0]].drive, 3);
    EXPECT_EQ(savedValue(rows[0]), *vdx::reviewState()[rows[0]].drive);
    const vdx::ReviewState& review = vdx::reviewState();
    std::vector<std::size_t> edited;
    for (const vdx::RowValue& v : review.edits()) edited.push_back(v.row);
    EXPECT_EQ(edited, (std::vector<std::size_t>{rows[0], rows[1], p1, tooBig})) << "no header row";
    const std::vector<std::size_t> notWritten = vdx::filterRows(tempData, review, "", vdx::ReviewFilter::NotWritten);
    for (const std::size_t i : edited)
        EXPECT_NE(std::find(notWritten.begin(), notWritten.end(), i), notWritten.end())
            << i << ": shown as not written";

    vdx::Journal journal;
    const QString journalPath = dir.filePath(QStringLiteral("journal.sqlite"));
    ASSERT_TRUE(journal.open(journalPath)) << journal.message().toStdString();
    vdx::setJournal(&journal);
    // At each write the link sends: the journal's entries, and how many still wait for their outcome.
    std::vector<std::pair<std::size_t, std::size_t>> atEachWrite;
    rig_->gate.holdWhen([&](const Request& r) {
        if (r.function == 6) {
            vdx::Journal reader;  // the link thread's own connection
            reader.open(journalPath);
            const std::vector<vdx::JournalEntry> entries = reader.list({});
            const auto pending = std::count_if(entries.begin(), entries.end(), [](const vdx::JournalEntry& e) {
                return e.outcome == vdx::aboutToWriteOutcome();
            });
            atEachWrite.emplace_back(entries.size(), static_cast<std::size_t>(pending));
        }
        return false;
    });
    rig_->drive.clearRequests();
    vdx::writeEditedRows();
    rig_->gate.release();
    EXPECT_EQ(writesOf(rig_->drive.requests()),
              (std::vector<std::pair<uint16_t, uint16_t>>{{ram(rows[0]), 3}, {ram(rows[1]), 2}, {ram(p1), 1}}))
        << "P1.00 once, the value beyond its maximum never";
    EXPECT_EQ(readsOf(rig_->drive.requests()).size(), std::size_t(3)) << "each read back";
    EXPECT_EQ(atEachWrite, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}, {2, 1}, {3, 1}}))
        << "each write on record before its request, the one before it complete";
    std::vector<vdx::JournalEntry> entries = journal.list({});
    ASSERT_EQ(entries.size(), std::size_t(3));
    for (const vdx::JournalEntry& e : entries) {
        EXPECT_EQ(e.event, vdx::JournalEvent::WriteSelected);
        EXPECT_EQ(e.outcome, QStringLiteral("verified"));
    }
    EXPECT_TRUE(review[rows[0]].verified() && !review[rows[0]].notWritten());
    EXPECT_EQ(savedValue(rows[0]), 3);
    EXPECT_TRUE(review[p1].verified());
    EXPECT_TRUE(review[tooBig].writeFailed() && review[tooBig].notWritten()) << "left out, marked, still edited";
    const QList<vdx::TransferSummaryDialog*> shown = summaries();
    ASSERT_EQ(shown.size(), 1);
    const QString summary = shown.first()->text()->toPlainText();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("4 rows: 3 written, 3 verified, 1 not allowed, not written:\n")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QString::fromStdString(vdx::parameterCode(table()[tooBig])) +
                                 QStringLiteral(" not allowed: above its maximum")))
        << summary.toStdString();
    closeSummaries();

    // Again: only the value not allowed is left, and it is not sent.
    status_.clear();
    rig_->drive.clearRequests();
    vdx::writeEditedRows();
    EXPECT_TRUE(rig_->drive.requests().empty());
    ASSERT_EQ(status_.size(), std::size_t(1));
    EXPECT_EQ(status_[0],
              std::make_pair(QStringLiteral("Write selected: 0 of 1 rows written and verified, 1 not allowed"), true));
}

// Write all asks first: how many rows, RAM or EEPROM, the values left out, and
// while the last state read says the drive runs, a warning with No as the
// default. No sends nothing.
TEST_F(Transfer, WriteAllAsksFirstAndNoSendsNothing) {
    activate("LX210");
    connect(VDX_data_LX210);
    const std::vector<std::size_t> rows = rowsTaking(1, 3);
    ASSERT_EQ(rows.size(), std::size_t(3));
    const std::size_t tooBig = rowWithAMaximum(rows.back());
    ASSERT_LT(tooBig, table().size());
    for (const std::size_t i : rows) {
        table()[i].CurrentValue = 1;
        table()[i].CurrentValueValid = true;
    }
    table()[tooBig].CurrentValue = static_cast<uint16_t>(table()[tooBig].MaxValue + 1);
    table()[tooBig].CurrentValueValid = true;
    bool running = false;
    vdx::setDriveRunningQuery([&running] { return running; });
    const QString leftOut = QStringLiteral("Values left out, not allowed by their parameters: 1.");
    const QString runs = QStringLiteral("The drive is running: the values change while the motor turns.");
    const struct {
        const char* what;
        bool eeprom;
        bool runs;
        QMessageBox::StandardButton answer;
        QString title;
        QString text;
        QString more;
        std::size_t writes;
    } cases[] = {
        {"RAM, stopped, No", false, false, QMessageBox::No, QStringLiteral("Write all"),
         QStringLiteral("Write 3 rows to the drive's RAM?"), leftOut, 0},
        {"EEPROM, running, No", true, true, QMessageBox::No, QStringLiteral("Write all"),
         QStringLiteral("Write 3 rows to the drive's EEPROM (stored permanently)?"),
         runs + QStringLiteral("\n\n") + leftOut, 0},
        {"RAM, running, Yes", false, true, QMessageBox::Yes, QStringLiteral("Write all"),
         QStringLiteral("Write 3 rows to the drive's RAM?"), runs + QStringLiteral("\n\n") + leftOut, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chk_EEPROM->setChecked(c.eeprom);
        running = c.runs;
        status_.clear();
        rig_->drive.clearRequests();
        WriteAllAnswer answer(c.answer);
        vdx::writeAllParameters();
        EXPECT_EQ(answer.asked, 1);
        EXPECT_EQ(answer.title, c.title);
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.more, c.more);
        EXPECT_EQ(answer.warning, c.runs);
        EXPECT_EQ(answer.noIsDefault, c.runs);
        EXPECT_EQ(writesOf(rig_->drive.requests()).size(), c.writes);
        if (c.writes == 0) {
            EXPECT_TRUE(rig_->drive.requests().empty());
            ASSERT_EQ(status_.size(), std::size_t(1));
            EXPECT_EQ(status_[0], std::make_pair(QStringLiteral("Write all: nothing written"), false));
        }
    }
    for (const auto& [address, value] : writesOf(rig_->drive.requests()))
        EXPECT_NE(address, *vdx::ramWriteAddress(table()[tooBig])) << "the value not allowed is never sent";
}

TEST_F(Transfer, AFileOfAnotherModelLoadsNothingUnlessTheUserSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A whole LX210 file as the program saves it now, and a whole NV45 file of the old form.
    activate("LX210");
    for (VDX_code& r : table()) {
        r.CurrentValue = 1;
        r.CurrentValueValid = !r.FirstMenu;
    }
    const QString lx210 = dir.filePath(QStringLiteral("lx210.txt"));
    vdx::saveParametersToFile(lx210);
    activate("NV45");
    for (VDX_code& r : table()) {
        r.CurrentValue = 2;
        r.CurrentValueValid = !r.FirstMenu;
    }
    const QString nv45 = dir.filePath(QStringLiteral("nv45.txt"));
    vdx::saveParametersToFile(nv45);
    QFile file(nv45);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    ASSERT_TRUE(saved.startsWith("model=NV45\r\n"));
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    file.setFileName(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(saved).replace("model=NV45", "model=LX210"));
    file.close();
    const auto loaded = [this] {
        return std::size_t(std::count_if(table().begin(), table().end(),
                                         [](const VDX_code& r) { return !r.FirstMenu && r.CurrentValueValid; }));
    };

    // the old fixed line on NV45's keys: no question
    clearValues();
    {
        BoxAnswer unasked({QStringLiteral("No")});
        vdx::openParametersFromFile(old);
        EXPECT_FALSE(unasked.allClicked());
    }
    EXPECT_EQ(loaded(), parameterCount());
    EXPECT_EQ(table()[1].CurrentValue, 2);

    // LX210's file: asked, No loads nothing, Yes loads the keys NV45 shares
    clearValues();
    status_.clear();
    {
        BoxAnswer no({QStringLiteral("No")});
        vdx::openParametersFromFile(lx210);
        EXPECT_TRUE(no.allClicked());
    }
    EXPECT_EQ(loaded(), 0u);
    ASSERT_EQ(status_.size(), std::size_t(1));
    EXPECT_TRUE(status_[0].first.startsWith(QStringLiteral("Nothing loaded: %1 is not a parameter file of NV45: 104 "
                                                           "of its 291 keys name no parameter of it")
                                                .arg(lx210)))
        << status_[0].first.toStdString();
    EXPECT_TRUE(status_[0].first.endsWith(QStringLiteral("; its keys are those of LX210")));
    {
        BoxAnswer yes({QStringLiteral("Yes")});
        vdx::openParametersFromFile(lx210);
        EXPECT_TRUE(yes.allClicked());
    }
    EXPECT_GT(loaded(), 0u);
    EXPECT_EQ(table()[1].CurrentValue, 1);
}

TEST_F(Transfer, FastReadAsksForRunsOfParametersAndReadsTheSameValues) {
    // The block size comes from the settings in force (the port window's
    // advanced part): read all sends exactly the requests of that block size.
    activate("LX210");
    connect(VDX_data_LX210);
    for (std::size_t i = 0; i < table().size(); ++i)
        if (!table()[i].FirstMenu)
            rig_->drive.set(vdx::functionCodeAddress(table()[i]), static_cast<uint16_t>(i * 7 % 50));
    rig_->drive.clearRequests();
    vdx::readAllParameters();
    const std::size_t oneByOne = rig_->drive.requests().size();
    EXPECT_EQ(oneByOne, parameterCount()) << "off unless chosen";
    std::vector<uint16_t> slow;
    for (const VDX_code& r : table()) slow.push_back(r.CurrentValueValid ? r.CurrentValue : 0xFFFF);

    const std::vector<vdx::ReadStep> plan = vdx::planReadAll(table());
    for (const int block : {2, 16, 125}) {
        SCOPED_TRACE(block);
        clearValues();
        Modbusini.ReadBlock = block;
        rig_->drive.clearRequests();
        vdx::readAllParameters();
        const auto requests = rig_->drive.requests();
        EXPECT_EQ(requests.size(), vdx::readBlocks(plan, block).size());
        uint16_t largest = 0;
        for (const auto& r : requests) largest = std::max(largest, r.value);
        EXPECT_LE(largest, block);
        EXPECT_GT(largest, 1);
        if (block == 16) {
            EXPECT_LT(requests.size(), oneByOne / 2);
        }
        std::vector<uint16_t> fast;
        for (const VDX_code& r : table()) fast.push_back(r.CurrentValueValid ? r.CurrentValue : 0xFFFF);
        EXPECT_EQ(fast, slow);
    }
}
