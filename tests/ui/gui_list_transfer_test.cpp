// Read all and write all as the page's buttons run them, against the simulated drive
// on a pseudo-terminal: addresses with and without "EEPROM", a drive that
// answers only some registers, and a silent drive stopped with Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "sim/simulated_drive.h"
#include "link/modbus_client.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "ui/gui_list.h"
#include "values/list_rows.h"
#include "support/drive_settings.h"
#include "support/log_capture.h"
#include "ui/transfer_dialog.h"
#include "values/value_text.h"

using vdx::sim::SimOptions;
using vdx::sim::SimRequest;
using vdx::sim::SimulatedDrive;

namespace {

constexpr int kBaud = 115200;

std::vector<std::pair<uint16_t, uint16_t>> writesOf(const std::vector<SimRequest>& log) {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (const SimRequest& r : log)
        if (r.function == 6)
            out.emplace_back(r.address, r.value);
    return out;
}

std::vector<uint16_t> readsOf(const std::vector<SimRequest>& log) {
    std::vector<uint16_t> out;
    for (const SimRequest& r : log)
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
// presses Cancel once `cancelWhen(rows done)` holds.
class DialogWatch : public QObject {
public:
    explicit DialogWatch(std::function<bool(int)> cancelWhen = {}) : cancelWhen_(std::move(cancelWhen)) {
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
        if (!cancelled && cancelWhen_ && cancelWhen_(d->bar()->value())) {
            cancelled = true;
            d->cancelButton()->click();
            buttonDisabledAfterCancel = !d->cancelButton()->isEnabled();
        }
    }
    std::function<bool(int)> cancelWhen_;
    QPointer<vdx::TransferDialog> dialog_;
    QTimer timer_;
};

// Under ThreadSanitizer the transfer dialog is neither shown on the screen nor
// painted: Qt paints on pooled threads of its own, synchronised inside the
// uninstrumented Qt libraries where the sanitizer cannot follow.
class UnpaintedTransferDialogs : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->objectName() == QStringLiteral("transferDialog")) {
            auto* dialog = static_cast<QWidget*>(watched);
            dialog->setAttribute(Qt::WA_DontShowOnScreen);
            dialog->setUpdatesEnabled(false);
        }
        return false;
    }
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
    }
    static void TearDownTestSuite() {
        chk_EEPROM = nullptr;
        delete eeprom_;
        delete app_;
        app_ = nullptr;
    }
    void TearDown() override {
        vdx::client.set(nullptr);
        drive_.reset();
        clearValues();
        chk_EEPROM->setChecked(false);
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
    // A drive of `model` on a pseudo-terminal and the shared client on it.
    void connect(const VDX_data& model) {
        vdx::client.set(nullptr);
        SimOptions options;
        options.table = &model;
        options.baudRate = kBaud;
        options.lineTiming = false;
        drive_ = std::make_unique<SimulatedDrive>(options);
        ASSERT_EQ(drive_->error(), "");
        auto c = std::make_shared<vdx::ModbusClient>(settingsFor(*drive_, kBaud));
        ASSERT_EQ(c->open().toStdString(), "");
        vdx::client.set(c);
    }
    std::size_t rowOf(uint16_t group, uint16_t serial) const {
        for (std::size_t i = 0; i < table().size(); ++i)
            if (!table()[i].FirstMenu && table()[i].GroupAddr == group && table()[i].SerialAddr == serial)
                return i;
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
    static inline QCheckBox* eeprom_ = nullptr;
    std::unique_ptr<SimulatedDrive> drive_;
};

TEST_F(Transfer, WriteAllWithAndWithoutEeprom) {
    activate("LX210");
    connect(VDX_data_LX210);
    struct Row {
        uint16_t group, serial, value, ram;
    };
    const Row rows[] = {{0xF0, 2, 1, 0x0002}, {0xF1, 0, 2, 0x0100}, {0xA5, 3, 3, 0x4503}, {0x1F, 1, 1, 0}};
    for (const Row& r : rows) {
        const std::size_t i = rowOf(r.group, r.serial);
        EXPECT_TRUE(i < table().size());
        table()[i].CurrentValue = r.value;
        table()[i].CurrentValueValid = true;
    }
    // the P1 header, given a value by a file, goes to the same register as P1.00
    std::size_t p1 = rowOf(0xF1, 0) - 1;
    EXPECT_TRUE(table()[p1].FirstMenu);
    table()[p1].CurrentValue = 2;
    table()[p1].CurrentValueValid = true;

    chk_EEPROM->setChecked(true);
    drive_->clearRequests();
    LogCapture log;
    vdx::writeAllParameters();
    EXPECT_EQ(writesOf(drive_->requests()), (std::vector<std::pair<uint16_t, uint16_t>>{
                                                {0xF002, 1}, {0xF100, 2}, {0xF100, 2}, {0x1F01, 1}, {0xA503, 3}}));
    EXPECT_TRUE(readsOf(drive_->requests()).empty());

    chk_EEPROM->setChecked(false);
    drive_->clearRequests();
    vdx::writeAllParameters();
    EXPECT_EQ(writesOf(drive_->requests()),
              (std::vector<std::pair<uint16_t, uint16_t>>{{0x0002, 1}, {0x0100, 2}, {0x0100, 2}, {0x4503, 3}}));
    EXPECT_TRUE(ownLines(log).isEmpty());  // write all logs nothing

    // nothing valid: nothing written
    vdx::resetParameters();
    drive_->clearRequests();
    vdx::writeAllParameters();
    EXPECT_EQ(drive_->requestCount(), std::size_t(0));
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
        EXPECT_TRUE(drive_->setRegister(fc, value));
        want[i] = value;
    }
    drive_->clearRequests();
    LogCapture log;
    DialogWatch watch;
    vdx::readAllParameters();
    const std::vector<uint16_t> reads = readsOf(drive_->requests());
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
    vdx::readAllParameters();
    for (const VDX_code& r : table()) {
        if (r.FirstMenu)
            continue;
        const std::optional<uint16_t> value = drive_->registerValue(vdx::functionCodeAddress(r));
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
    EXPECT_EQ(lines.filter(QStringLiteral(":\t Illegal data address")).size(), qsizetype(refused));
    EXPECT_LT(rowOf(0xB2, 1), table().size());  // LX220's own group B2
    EXPECT_TRUE(lines.contains(QStringLiteral("B2.1:\t Illegal data address")));
}

TEST_F(Transfer, CancelStopsASilentDriveAndKeepsWhatWasRead) {
    activate("LX210");
    connect(VDX_data_LX210);
    drive_->setSilentAfter(3);  // three answers, then silence (500 ms time-outs)
    drive_->clearRequests();
    LogCapture log;
    DialogWatch watch([](int done) { return done >= 4; });
    vdx::readAllParameters();
    EXPECT_TRUE(watch.seen);
    EXPECT_TRUE(watch.modal);
    EXPECT_TRUE(watch.cancelled);
    EXPECT_TRUE(watch.buttonDisabledAfterCancel);
    EXPECT_EQ(watch.title.toStdString(), VDX_isChineseBuild ? "下载" : "DownLoad");
    EXPECT_TRUE(watch.firstLabel.endsWith(QStringLiteral("/ %1").arg(parameterCount())))
        << watch.firstLabel.toStdString();
    const std::vector<uint16_t> reads = readsOf(drive_->requests());
    EXPECT_TRUE(reads.size() >= 4 && reads.size() <= 6) << QString::number(reads.size()).toStdString();
    EXPECT_TRUE(reads.size() < parameterCount());
    // the three answered rows are kept, the rest stays unread
    std::size_t valid = 0;
    for (const VDX_code& r : table()) valid += r.CurrentValueValid ? 1 : 0;
    EXPECT_EQ(valid, std::size_t(3));
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t i = k + 1;  // P0 header is row 0, its parameters follow
        EXPECT_TRUE(table()[i].CurrentValueValid);
        EXPECT_EQ(table()[i].CurrentValue, *drive_->registerValue(vdx::functionCodeAddress(table()[i])));
    }
    checkTexts();
    EXPECT_TRUE(ownLines(log).filter(QStringLiteral(":\t Connection timed out")).size() >= 1);
    EXPECT_FALSE(vdx::transferRunning());
}

TEST_F(Transfer, CancelStopsWriteAllToASilentDrive) {
    activate("LX210");
    connect(VDX_data_LX210);
    for (VDX_code& r : table()) {
        r.CurrentValue = 0;
        r.CurrentValueValid = !r.FirstMenu;
    }
    drive_->setSilentAfter(0);
    drive_->clearRequests();
    DialogWatch watch([](int done) { return done >= 1; });
    chk_EEPROM->setChecked(true);
    vdx::writeAllParameters();
    EXPECT_TRUE(watch.cancelled);
    EXPECT_EQ(watch.title.toStdString(), VDX_isChineseBuild ? "更新" : "UpLoad");
    const std::size_t writes = writesOf(drive_->requests()).size();
    EXPECT_TRUE(writes >= 1 && writes <= 3) << QString::number(writes).toStdString();
    for (const VDX_code& r : table()) EXPECT_EQ(r.CurrentValueValid, !r.FirstMenu);  // write all changes no value
}
