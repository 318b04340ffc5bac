// The control page on screen (offscreen platform): layout, start-up drawing,
// range switch and speed read-out, retained needles, read-out format, monitor
// slot refill; then buttons and the setpoint through a drive link on a fake drive.
// The program runs once per language (VDX_TEST_LANGUAGE): the page is built once.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <array>
#include <iterator>
#include <memory>

#include "common/timing.h"
#include "link/modbus.h"
#include "link/register_map.h"
#include "models/catalogue.h"
#include "support/fake_link.h"
#include "support/stdout_capture.h"
#include "ui/colors.h"
#include "ui/control_fixtures.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_control.h"
#include "ui/pictures.h"
#include "values/speed_setpoint.h"
#include "support/languages.h"
#include "support/stdout_capture.h"
#include "ui/control_fixtures.h"
#include "values/dial_gauges.h"

using controltest::items;
using controltest::kWait;
using controltest::monitorNames;

namespace {

bool isRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isBlack(QRgb c) {
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}

QPoint centroid(const std::array<QPoint, 3>& t) {
    return {(t[0].x() + t[1].x() + t[2].x()) / 3, (t[0].y() + t[1].y() + t[2].y()) / 3};
}

// A grey with no tint: what a stale needle or read-out is drawn in.
bool isGrey(const QColor& c) {
    return qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8 && c.red() > 100 && c.red() < 200;
}

// The strongest colour saturation (0 to 255) in `image`.
int maxSaturation(const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) most = std::max(most, QColor(image.pixel(x, y)).hsvSaturation());
    return most;
}

QColor readoutColour(const QTextEdit* out) {
    QTextCursor c(out->document());
    c.setPosition(1);
    return c.charFormat().foreground().color();
}

int countRed(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += isRed(image.pixel(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

class ControlPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> page_;
    vdx::PageState state_;
    const bool chinese_ = vdxtest::programLanguage() == "cn";

    // The command buttons in creation order. ImageButton has no meta-object of
    // its own, so findChildren<ImageButton*> alone would give every button.
    QList<vdx::ImageButton*> buttons() const {
        QList<vdx::ImageButton*> out;
        for (QAbstractButton* b : page_->findChildren<QAbstractButton*>())
            if (auto* image = dynamic_cast<vdx::ImageButton*>(b))
                out << image;
        return out;
    }

    // The page as the screen shows it, in the paint box's coordinates.
    QImage speedDial() const { return page_->grab(paintbox_zz->geometry()).toImage(); }
    QImage frequencyKnob() const { return page_->grab(canvas2->geometry()).toImage(); }

    QStringList pressEnter(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        editSetpoint->setText(text);
        StdoutCapture capture;
        QTest::keyClick(editSetpoint, Qt::Key_Return, modifiers);
        return capture.lines();
    }

    // The values written to the control word register, in order.
    static std::vector<uint16_t> controlWords(const fakelink::FakeLink& rig) {
        std::vector<uint16_t> out;
        for (const auto& w : rig.writes())
            if (w.address == vdx::kControlWordRegister)
                out.push_back(w.value);
        return out;
    }

    void selectRange(const QString& text) {
        RangeSet->setCurrentIndex(RangeSet->findText(text));
        QCOMPARE(RangeSet->currentText(), text);
    }

private slots:
    void initTestCase() {
        QVERIFY(vdx::setLanguage(vdxtest::programLanguage()));  // as --lang does, before the page is built
        VDX_data_main = VDX_data{};                             // start-up: no active table yet
        page_ = std::make_unique<QWidget>();
        page_->resize(1280, 700);
        Gui_control(page_.get());
        Gui_control_publishTo(&state_);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    }

    void cleanupTestCase() {
        vdx::driveLink = nullptr;
        Gui_control_publishTo(nullptr);
    }

    // ---- before the first confirmed port settings

    void startUpDrawsBothNeedlesAtZeroOnTheThreeThousandFace() {
        QTRY_VERIFY_WITH_TIMEOUT(paintbox_zz->needleAngle().has_value(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(canvas2->needleAngle().has_value(), kWait);
        QCOMPARE(a_cache, 111.0);
        QCOMPARE(a2_cache, 132.0);
        QVERIFY(mainImg_3000->isVisible());
        QVERIFY(!mainImg_1500->isVisible() && !mainImg_1000->isVisible() && !mainImg_0750->isVisible());
        QCOMPARE(editSpeed->text(), QStringLiteral("0"));
        // The red needle fills the triangle of the gauge geometry.
        QVERIFY(isRed(speedDial().pixel(centroid(vdx::speedNeedleTriangle(111)))));
    }

    void layoutFollowsThePageTable() {
        QCOMPARE(editSetpoint->geometry(), QRect(260, 226, 90, 20));
        QCOMPARE(editSetpoint->placeholderText(), QStringLiteral("0"));
        QCOMPARE(editSpeed->geometry(), QRect(590, 150, 50, 20));
        QCOMPARE(editSpeed->placeholderText(), QStringLiteral("0"));
        QCOMPARE(RangeSet->geometry(), QRect(585, 335, 60, 20));
        QCOMPARE(items(RangeSet), (QStringList{"750", "1000", "1500", "3000"}));
        QCOMPARE(RangeSet->currentIndex(), 3);
        QVERIFY(!RangeSet->isEditable());
        QCOMPARE(canvas2->geometry(), QRect(1120, 498, 70, 70));
        QCOMPARE(paintbox_zz->geometry(), QRect(495, 115, 250, 250));
        for (vdx::ImageView* face : {mainImg_0750, mainImg_1000, mainImg_1500, mainImg_3000})
            QCOMPARE(face->pos(), QPoint(491, 109));

        QStringList captions;
        for (const QLabel* label : page_->findChildren<QLabel*>()) captions << label->text();
        QVERIFY(captions.contains(chinese_ ? QStringLiteral("速度控制") : QStringLiteral("Speed Control")));
        QVERIFY(!captions.contains(chinese_ ? QStringLiteral("Speed Control") : QStringLiteral("速度控制")));
        QVERIFY(captions.contains(QStringLiteral("(10000=P0-14)")));

        // The background, first on the page, is the one of the language.
        auto* background = dynamic_cast<vdx::ImageView*>(page_->children().first());
        QVERIFY(background != nullptr);
        const QImage panel = vdx::decodePicture(chinese_ ? controlPanel_cnBytes : controlPanelBytes);
        QCOMPARE(background->picture(), panel.convertToFormat(background->picture().format()));

        // Lamps: 37 x 36 at left 87, all dark.
        const std::pair<vdx::ImageView*, int> lamps[] = {
            {img_RUN, 59}, {img_F_R, 131}, {img_ERR, 205}, {img_STOP, 278}, {img_COM, 351}};
        for (const auto& [lamp, top] : lamps) {
            QCOMPARE(lamp->geometry(), QRect(87, top, 37, 36));
            QVERIFY(lamp->isHidden());
        }

        // Buttons in creation order at their places, one frame of their strip each.
        const QList<vdx::ImageButton*> b = buttons();
        QCOMPARE(b.size(), 7);
        const QPoint places[] = {{40, 475}, {290, 475}, {540, 475}, {790, 475}, {40, 540}, {290, 540}, {540, 540}};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(b[i]->pos(), places[i]);
            QCOMPARE(b[i]->size(), b[i]->frameSize());
            // the picture of the button's name in the language: "btn_RUN_FWD_cnBytes" in Chinese
            const std::string picture =
                std::string(vdx::kControlButtons[i].picture) + (chinese_ ? "_cnBytes" : "Bytes");
            const QImage strip = vdx::decodePicture(vdx::pictureBytes(picture));
            QVERIFY2(!strip.isNull(), picture.c_str());
            QCOMPARE(b[i]->picture(), strip.convertToFormat(b[i]->picture().format()));
        }

        // Later widgets lie above earlier ones: the needle boxes over the faces, editSpeed over the needle.
        const QObjectList order = page_->children();
        QVERIFY(order.indexOf(mainImg_3000) < order.indexOf(canvas2));
        QVERIFY(order.indexOf(canvas2) < order.indexOf(paintbox_zz));
        QVERIFY(order.indexOf(paintbox_zz) < order.indexOf(editSpeed));
        QVERIFY(order.indexOf(editSpeed) < order.indexOf(RangeSet));
        QVERIFY(order.indexOf(RangeSet) < order.indexOf(data_display_set1));
        QVERIFY(order.indexOf(data_display_set6) < order.indexOf(img_RUN));
        QVERIFY(order.indexOf(img_COM) < order.indexOf(b[0]));
    }

    void monitorSlotsStartEmptyWithWhiteZeroReadouts() {
        const QPoint places[] = {{835, 80}, {1050, 80}, {835, 195}, {1050, 195}, {835, 310}, {1050, 310}};
        for (int i = 0; i < 6; ++i) {
            const vdx::data_display& slot = data_display_s[static_cast<std::size_t>(i)];
            QVERIFY(slot.set != nullptr && slot.out != nullptr);
            QCOMPARE(slot.set->pos(), places[i]);
            QCOMPARE(slot.set->width(), 200);
            QVERIFY(slot.set->geometry().bottom() < places[i].y() + 30);  // clear of the read-out
            QCOMPARE(slot.set->count(), 0);
            QCOMPARE(slot.set->currentIndex(), -1);
            QCOMPARE(state_.selectedIndex(i), vdx::PageState::kNoSelection);
            QCOMPARE(slot.out->parentWidget()->geometry(), QRect(places[i].x(), places[i].y() + 30, 200, 40));
            QCOMPARE(slot.out->geometry(), QRect(2, 2, 196, 36));
            QCOMPARE(slot.out->toPlainText(), QStringLiteral("0"));
            QVERIFY(slot.out->isReadOnly());
        }
        QCOMPARE(data_display_set1, data_display_s[0].set);
        QCOMPARE(data_display_out6, data_display_s[5].out);
    }

    void buttonsWithoutALinkWriteNothing() {
        QVERIFY(vdx::driveLink == nullptr);
        canvas_QC = false;
        for (vdx::ImageButton* b : buttons()) QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!canvas_QC.load());

        // A link that was never asked to open (no OK yet) takes no command either.
        vdx::FakeClock clock;
        fakelink::RecordingLinkView view;
        fakelink::FakeLink rig(view, state_, clock);
        vdx::driveLink = &rig.link;
        for (vdx::ImageButton* b : buttons()) QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(pressEnter("1500"), QStringList{"1500 13 0"});
        QVERIFY(rig.link.waitUntilIdle());
        vdx::driveLink = nullptr;
        QVERIFY(!canvas_QC.load());
        QCOMPARE(rig.drive.requestCount(), std::size_t{0});
        QVERIFY(view.outcomes().empty());
    }

    void setpointWithoutAClientStillEchoes() {
        QCOMPARE(pressEnter("1500"), QStringList{"1500 13 0"});
        QCOMPARE(editSetpoint->text(), QStringLiteral("1500"));
        // Out of range: echoed, not sent, the text left as typed.
        QCOMPARE(pressEnter("65535", Qt::ShiftModifier), QStringList{"65535 13 1"});
        QCOMPARE(editSetpoint->text(), QStringLiteral("65535"));
        QCOMPARE(pressEnter("-40000"), QStringList{"-40000 13 0"});
        QCOMPARE(editSetpoint->text(), QStringLiteral("-40000"));
        QCOMPARE(pressEnter(" 5"), QStringList{" 5 13 0"});
        QCOMPARE(editSetpoint->text(), QStringLiteral(" 5"));
        // Keypad Enter is Enter too.
        editSetpoint->setText("7");
        StdoutCapture capture;
        QTest::keyClick(editSetpoint, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(capture.lines(), QStringList{"7 13 0"});
    }

    void typingWithoutEnterPrintsNothing() {
        editSetpoint->clear();
        StdoutCapture capture;
        QTest::keyClicks(editSetpoint, "1234");
        QCOMPARE(capture.lines(), QStringList());
        QCOMPARE(editSetpoint->text(), QStringLiteral("1234"));
    }

    // ---- gauges

    void rangeSwitchWaitsForTheNextGaugeUpdate_data() {
        QTest::addColumn<QString>("range");
        QTest::addColumn<double>("raw");
        QTest::addColumn<QString>("speed");
        QTest::newRow("750 at 0.01 Hz") << "750" << 1.0 << "0";
        QTest::newRow("1000 at 16.67 Hz") << "1000" << 1667.0 << "333";
        QTest::newRow("1500 at 50 Hz") << "1500" << 5000.0 << "1500";
        QTest::newRow("3000 at 25 Hz") << "3000" << 2500.0 << "1500";
    }
    void rangeSwitchWaitsForTheNextGaugeUpdate() {
        QFETCH(QString, range);
        QFETCH(double, raw);
        QFETCH(QString, speed);
        canvas_Speed(0);
        QVERIFY(!canvas_QC.load());
        const QString speedBefore = editSpeed->text();
        const bool threeThousandBefore = mainImg_3000->isVisible();
        const bool changes = RangeSet->currentText() != range;

        selectRange(range);
        QCOMPARE(canvas_QC.load(), changes);
        QCOMPARE(editSpeed->text(), speedBefore);
        QCOMPARE(mainImg_3000->isVisible(), threeThousandBefore);

        canvas_Speed(raw);
        QVERIFY(!canvas_QC.load());
        QCOMPARE(editSpeed->text(), speed);
        const std::pair<QString, vdx::ImageView*> faces[] = {
            {"750", mainImg_0750}, {"1000", mainImg_1000}, {"1500", mainImg_1500}, {"3000", mainImg_3000}};
        for (const auto& [name, face] : faces) QCOMPARE(face->isVisible(), name == range);
    }

    void speedNeedleIsRetained() {
        selectRange("3000");
        canvas_Speed(5000);
        QCOMPARE(a_cache, 428.0);
        const QImage once = speedDial();
        const QPoint at5000 = centroid(vdx::speedNeedleTriangle(428));
        QVERIFY(isRed(once.pixel(at5000)));
        QVERIFY(!isRed(once.pixel(centroid(vdx::speedNeedleTriangle(111)))));

        canvas_Speed(5000);  // same value again: still one needle, the same picture
        QCOMPARE(speedDial(), once);

        page_->repaint();  // a full repaint of the page keeps it
        QCOMPARE(speedDial(), once);

        canvas_Speed(0);  // moved: the old needle is gone
        const QImage moved = speedDial();
        QVERIFY(!isRed(moved.pixel(at5000)));
        QVERIFY(isRed(moved.pixel(centroid(vdx::speedNeedleTriangle(111)))));
        // One needle of the same shape: about the same number of red pixels.
        QVERIFY(qAbs(countRed(moved) - countRed(once)) < countRed(once) / 4);
    }

    void frequencyNeedleIsRetained() {
        canvas_Hz(50);
        QCOMPARE(a2_cache, 407.0);
        const QPoint tip50 = vdx::frequencyNeedleTip(407);  // (56, 58)
        const QPoint mid50 = (vdx::kFrequencyCentre + tip50) / 2;
        const QImage at50 = frequencyKnob();
        QVERIFY(isBlack(at50.pixel(mid50)));
        page_->repaint();
        QCOMPARE(frequencyKnob(), at50);
        canvas_Hz(0);
        const QImage at0 = frequencyKnob();
        QVERIFY(!isBlack(at0.pixel(mid50)));
        QVERIFY(isBlack(at0.pixel((vdx::kFrequencyCentre + vdx::frequencyNeedleTip(132)) / 2)));
        canvas_Hz(60);  // beyond the scale, no clamping
        QCOMPARE(a2_cache, 462.0);
    }

    void readoutTextIsWhiteTwentyPointWithTheCaretAtTheEnd() {
        Gui_control_showMonitorValue(0, "6553.5");
        const QTextEdit* out = data_display_out1;
        QCOMPARE(out->toPlainText(), QStringLiteral("6553.5"));
        QTextCursor c(out->document());
        for (int pos = 1; pos <= 6; ++pos) {
            c.setPosition(pos);
            const QTextCharFormat f = c.charFormat();
            QCOMPARE(f.fontPointSize(), 20.0);
            QVERIFY(f.fontFamilies().toStringList().contains(QStringLiteral("黑体")));
            QCOMPARE(f.foreground().color(), vdx::colorFromBgr(16777215));
        }
        QCOMPARE(out->textCursor().position(), 6);
        Gui_control_showMonitorValue(6, "x");  // no such slot: ignored
        Gui_control_showMonitorValue(-1, "x");
    }

    // ---- stale: what the page shows of the drive is no longer current

    void staleGreysLampsNeedlesAndReadoutsAndCurrentRestoresThem() {
        QVERIFY(!Gui_control_stale());  // the page starts current
        selectRange("3000");
        canvas_Speed(5000);
        canvas_Hz(50);
        Gui_control_showLamp(vdx::Lamp::RUN, true);
        Gui_control_showLamp(vdx::Lamp::STOP, false);
        Gui_control_showLamp(vdx::Lamp::COM, true);
        Gui_control_showMonitorValue(1, "42.0");
        const auto lampArea = [this] { return page_->grab(img_RUN->geometry()).toImage(); };
        const QImage dial = speedDial();
        const QImage knob = frequencyKnob();
        const QImage lamp = lampArea();
        const QString speedText = editSpeed->text();
        const QColor speedColour = editSpeed->palette().color(QPalette::Text);
        QVERIFY(maxSaturation(lamp) > 150);  // a lit lamp is a strongly coloured ball

        Gui_control_showStale(true);
        QVERIFY(Gui_control_stale());
        // Lamps keep their shown or hidden state, and are drawn greyed.
        QVERIFY(!img_RUN->isHidden() && img_STOP->isHidden() && !img_COM->isHidden());
        for (vdx::ImageView* l : {img_RUN, img_F_R, img_ERR, img_STOP}) QVERIFY(l->greyed());
        QVERIFY(!img_COM->greyed());  // COM is dark while stale, by showLamp
        // Faded toward grey, yet still told apart from a dark lamp (F/R's socket).
        const int lit = maxSaturation(lamp);
        const int faded = maxSaturation(lampArea());
        const int dark = maxSaturation(page_->grab(img_F_R->geometry()).toImage());
        QVERIFY2(faded < lit / 2 && faded > dark + 20,
                 qPrintable(QStringLiteral("lit %1, stale %2, dark %3").arg(lit).arg(faded).arg(dark)));
        // The needles stay where they are, in grey.
        QVERIFY(canvas2->greyed() && paintbox_zz->greyed());
        QCOMPARE(paintbox_zz->needleAngle(), std::optional<double>(428.0));
        QVERIFY(isGrey(speedDial().pixel(centroid(vdx::speedNeedleTriangle(428)))));
        const QPoint mid50 = (vdx::kFrequencyCentre + vdx::frequencyNeedleTip(407)) / 2;
        QVERIFY(isGrey(frequencyKnob().pixel(mid50)));
        QCOMPARE(editSpeed->text(), speedText);
        QVERIFY(isGrey(editSpeed->palette().color(QPalette::Text)));
        // The read-outs keep their texts, in grey; a value written while stale is grey too.
        QCOMPARE(data_display_out2->toPlainText(), QStringLiteral("42.0"));
        QVERIFY(isGrey(readoutColour(data_display_out2)));
        Gui_control_showMonitorValue(1, "43.0");
        QVERIFY(isGrey(readoutColour(data_display_out2)));
        // Stale again changes nothing; gauge and lamp calls go on as usual.
        Gui_control_showStale(true);
        canvas_Hz(0);
        QCOMPARE(a2_cache, 132.0);
        canvas_Hz(50);

        Gui_control_showStale(false);
        QVERIFY(!Gui_control_stale());
        for (vdx::ImageView* l : {img_RUN, img_F_R, img_ERR, img_STOP}) QVERIFY(!l->greyed());
        QVERIFY(!canvas2->greyed() && !paintbox_zz->greyed());
        QCOMPARE(lampArea(), lamp);
        QCOMPARE(speedDial(), dial);
        QCOMPARE(frequencyKnob(), knob);
        QCOMPARE(editSpeed->palette().color(QPalette::Text), speedColour);
        QCOMPARE(data_display_out2->toPlainText(), QStringLiteral("43.0"));
        QCOMPARE(readoutColour(data_display_out2), vdx::colorFromBgr(16777215));
        QCOMPARE(data_display_out2->textCursor().position(), 4);

        Gui_control_showLamp(vdx::Lamp::RUN, false);
        Gui_control_showLamp(vdx::Lamp::COM, false);
        canvas_Hz(0);
        canvas_Speed(0);
    }

    // The fault in words and the record button sit in the free space of the
    // background between the lamp panel (to x 242) and the dial's panel (from
    // x 445), above the speed setpoint's box (from y 178), clear of every
    // other widget but the page-sized pictures.
    void faultInWordsBesideTheLamps() {
        for (QWidget* w : std::initializer_list<QWidget*>{lbl_Fault, btn_FaultRecord}) {
            QVERIFY(w != nullptr);
            const QRect r = w->geometry();
            QVERIFY2(r.left() > 242 && r.right() < 445 && r.top() > 38 && r.bottom() < 178,
                     qPrintable(w->objectName()));
            for (QWidget* other : page_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == w || other->width() >= 1000)
                    continue;
                QVERIFY2(!other->geometry().intersects(r), qPrintable(w->objectName() + " " + other->objectName()));
            }
        }
        QCOMPARE(lbl_Fault->text(), QString());  // nothing read yet
        QCOMPARE(btn_FaultRecord->text(), chinese_ ? QStringLiteral("故障记录...") : QStringLiteral("Fault record..."));
        int opened = 0;
        Gui_control_setFaultRecordAction([&opened] { ++opened; });
        QTest::mouseClick(btn_FaultRecord, Qt::LeftButton);
        QCOMPARE(opened, 1);
        Gui_control_setFaultRecordAction(nullptr);
        QTest::mouseClick(btn_FaultRecord, Qt::LeftButton);  // nothing to do: nothing happens
        QCOMPARE(opened, 1);

        QVERIFY(vdx::lookupModel("NV45"));
        const QDateTime at(QDate(2026, 3, 1), QTime(14, 3, 7));  // local time
        const auto colour = [] { return lbl_Fault->palette().color(QPalette::WindowText); };
        Gui_control_showFault({12, at});
        QCOMPARE(lbl_Fault->text(), chinese_ ? QStringLiteral("输入缺相（Err12），14:03:07 起")
                                             : QStringLiteral("Input phase loss (Err12) since 14:03:07"));
        QVERIFY(colour().red() > colour().green() + 80);  // a fault reads red
        Gui_control_showFault({57, at.addSecs(60)});
        QCOMPARE(lbl_Fault->text(), chinese_ ? QStringLiteral("未知故障 57，14:04:07 起")
                                             : QStringLiteral("unknown fault 57 since 14:04:07"));
        Gui_control_showStale(true);
        QVERIFY(isGrey(colour()));
        QVERIFY(lbl_Fault->text().contains(QStringLiteral("57")));  // kept, greyed
        Gui_control_showStale(false);
        QVERIFY(colour().red() > colour().green() + 80);
        Gui_control_showFault({0, at.addSecs(120)});
        QCOMPARE(lbl_Fault->text(), chinese_ ? QStringLiteral("无故障") : QStringLiteral("No fault"));
        QVERIFY(qAbs(colour().red() - colour().green()) < 8);
        VDX_data_main = VDX_data{};
    }

    // ---- after a confirmed port settings

    void refillListsTheActiveModelsItemsOnce() {
        // The printed line is the length of slot 1's text before the refill: nothing
        // at first, then the first item of the model before ("Null", or "空" in a Chinese twin).
        struct Step {
            const char* model;
            int charsBefore;
            const char* first;
        };
        const bool cn = chinese_;
        const Step steps[] = {
            {"NV45", 0, cn ? "空" : "Null"},
            {"LX210", cn ? 1 : 4, "Null"},  // no Chinese twin
            {"NV45", 4, cn ? "空" : "Null"},
        };
        Gui_control_showMonitorValue(2, "12.34");
        for (const Step& s : steps) {
            QVERIFY(vdx::lookupModel(s.model));
            StdoutCapture capture;
            Gui_control_update();
            QCOMPARE(capture.lines(), QStringList{QString::number(s.charsBefore)});
            const QStringList names = monitorNames();
            QVERIFY(names.size() > 70);
            QCOMPARE(names.first(), QString::fromUtf8(s.first));
            for (int i = 0; i < 6; ++i) {
                const QComboBox* box = data_display_s[static_cast<std::size_t>(i)].set;
                QCOMPARE(items(box), names);
                QCOMPARE(box->currentIndex(), 0);
                QCOMPARE(state_.selectedIndex(i), 0);
            }
            data_display_set4->setCurrentIndex(5);  // the next model lacks this item: the first is selected again
            QCOMPARE(state_.selectedIndex(3), 5);
        }
        // Read-outs keep their last text across a refill.
        QCOMPARE(data_display_out3->toPlainText(), QStringLiteral("12.34"));
    }

    void refillKeepsEachSlotsItemWhereTheNewModelHasIt() {
        // An item is kept when the new model has one of the same name and
        // register address. LX470 has NV45's list (and one item more); LX210
        // has no Chinese names, and its "Communication set value" alone is at
        // NV45's address.
        struct Case {
            const char* to;
            std::array<int, 6> expected;  // each slot's index after the refill
        };
        const int commonItem = chinese_ ? 0 : 1;
        const Case cases[] = {
            {"NV45", {3, 4, 0, 1, 2, 9}},
            {"LX470", {3, 4, 0, 1, 2, 9}},
            {"LX210", {0, 0, 0, commonItem, 0, 0}},
        };
        for (const Case& c : cases) {
            QVERIFY(vdx::lookupModel("NV45"));
            {
                StdoutCapture quiet;
                Gui_control_update();
            }
            const std::array<int, 6> chosen = {3, 4, 0, 1, 2, 9};
            QStringList names;
            for (int i = 0; i < 6; ++i) {
                data_display_s[static_cast<std::size_t>(i)].set->setCurrentIndex(chosen[static_cast<std::size_t>(i)]);
                names << data_display_s[static_cast<std::size_t>(i)].set->currentText();
            }
            QVERIFY(vdx::lookupModel(c.to));
            {
                StdoutCapture quiet;
                Gui_control_update();
            }
            const QStringList newNames = monitorNames();
            for (int i = 0; i < 6; ++i) {
                const QComboBox* box = data_display_s[static_cast<std::size_t>(i)].set;
                const int index = c.expected[static_cast<std::size_t>(i)];
                QCOMPARE(items(box), newNames);
                QCOMPARE(box->currentIndex(), index);
                QCOMPARE(state_.selectedIndex(i), index);
                if (index != 0)
                    QCOMPARE(box->currentText(), names[i]);
            }
        }
    }

    // ---- keyboard, marks and screen readers

    void tabReachesTheCommandButtonsAndSpaceOrEnterPressesThem() {
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        editSetpoint->setFocus();
        QTRY_VERIFY(editSetpoint->hasFocus());
        const QList<vdx::ImageButton*> b = buttons();
        QCOMPARE(b.size(), 7);
        // Tab goes on from the setpoint through the page to every button, in their order.
        QList<vdx::ImageButton*> reached;
        for (int i = 0; i < 40 && reached.size() < b.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (auto* button = dynamic_cast<vdx::ImageButton*>(QApplication::focusWidget()))
                if (!reached.contains(button))
                    reached << button;
        }
        QCOMPARE(reached, b);

        vdx::ImageButton* run = b[0];
        run->setFocus();
        QTRY_VERIFY(run->hasFocus());
        // A focus mark over the picture: the button no longer looks like its frame.
        const QImage marked = run->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(marked != run->frameImage(0).convertToFormat(QImage::Format_RGB32));
        int clicks = 0;
        const auto counter = QObject::connect(run, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        QTest::keyClick(run, Qt::Key_Space);
        QCOMPARE(clicks, 1);
        QTest::keyClick(run, Qt::Key_Return);
        QTest::keyClick(run, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks, 3);
        QTest::keyClick(run, Qt::Key_Return, Qt::ControlModifier);  // not a press
        QCOMPARE(clicks, 3);
        QObject::disconnect(counter);
        // A mouse click leaves the focus where it was.
        editSetpoint->setFocus();
        QTRY_VERIFY(editSetpoint->hasFocus());
        QTest::mouseClick(b[1], Qt::LeftButton);
        QVERIFY(editSetpoint->hasFocus());
    }

    void stopKeyStopsTheDriveWhicheverControlHasTheFocus() {
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        vdx::ImageButton* stop = page_->findChild<vdx::ImageButton*>("btn_Decelerate_STOP");
        QVERIFY(stop != nullptr);
        const QString key = kStopShortcut.toString(QKeySequence::NativeText);
        QCOMPARE(key, QStringLiteral("Esc"));
        QCOMPARE(stop->toolTip(),
                 (chinese_ ? QStringLiteral("减速停机") : QStringLiteral("Decelerate STOP")) + " (Esc)");
        int stops = 0;
        const auto counter = QObject::connect(stop, &QAbstractButton::clicked, [&stops] { ++stops; });
        QWidget* const holders[] = {editSetpoint,      editSpeed,         RangeSet,
                                    data_display_set1, data_display_out3, buttons()[0]};
        for (QWidget* holder : holders) {
            holder->setFocus();
            QTRY_VERIFY2(holder->hasFocus(), holder->metaObject()->className());
            const int before = stops;
            QTest::keyClick(holder, Qt::Key_Escape);
            QVERIFY2(stops == before + 1, holder->metaObject()->className());
        }

        // With no widget focused (as right after a dialog closed) the window takes the key.
        QApplication::focusWidget()->clearFocus();
        QTest::keyClick(page_->windowHandle(), Qt::Key_Escape);
        QCOMPARE(stops, 7);
        // A key held stops once, whatever its repeats.
        QTest::keyPress(editSetpoint, Qt::Key_Escape);
        for (int i = 0; i < 3; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(editSetpoint, &repeat);
        }
        QTest::keyRelease(editSetpoint, Qt::Key_Escape);
        QCOMPARE(stops, 8);
        // An open list closes on Esc, and the drive stops.
        RangeSet->showPopup();
        QTRY_VERIFY(RangeSet->view()->isVisible());
        QTest::keyClick(RangeSet->view(), Qt::Key_Escape);
        QCOMPARE(stops, 9);
        QTRY_VERIFY(!RangeSet->view()->isVisible());

        // Another window of the program (a dock, the trend, the journal) stops
        // the drive too; a non-modal dialog and a window that keeps Esc for
        // itself (the port window) keep the key.
        struct Window {
            const char* name;
            std::function<QWidget*()> make;
            int stopsAfter;  // counted on from 9
        };
        const Window windows[] = {
            {"plain window", [] { return new QWidget(); }, 1},
            {"non-modal dialog", [] { return new QDialog(); }, 0},
            {"window that keeps Esc",
             [] {
                 auto* w = new QWidget();
                 w->setProperty(kOwnEscapeProperty, true);
                 return w;
             },
             0},
        };
        for (const Window& w : windows) {
            std::unique_ptr<QWidget> window(w.make());
            auto* edit = new QLineEdit(window.get());
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            edit->setFocus();
            QTRY_VERIFY2(edit->hasFocus(), w.name);
            stops = 9;
            QTest::keyClick(edit, Qt::Key_Escape);
            QVERIFY2(stops == 9 + w.stopsAfter, w.name);
            if (w.stopsAfter == 1) {
                // Not while the control page is hidden (the parameter page shown).
                page_->hide();
                QTest::keyClick(edit, Qt::Key_Escape);
                QVERIFY2(stops == 10, w.name);
                page_->show();
                QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
            }
        }

        // A modal dialog: Esc closes it and does not stop the drive; right after, Esc stops it.
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        stops = 0;
        QDialog modal(page_.get());
        QTimer::singleShot(0, &modal, [&modal] { QTest::keyClick(&modal, Qt::Key_Escape); });
        QCOMPARE(modal.exec(), int(QDialog::Rejected));
        QCOMPARE(stops, 0);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page_.get(), Qt::Key_Escape);
        QCOMPARE(stops, 1);
        QObject::disconnect(counter);
    }

    // A jog runs only while its button is held: the press sends the jog, and
    // the first of the ways a hold ends sends one decelerate stop. Neither the
    // repeats of a held key nor the mouse coming back over the button after
    // the hold was ended sends another jog.
    void jogRunsOnlyWhileHeld() {
        vdx::FakeClock clock;
        fakelink::RecordingLinkView view;
        fakelink::FakeLink rig(view, state_, clock);
        rig.link.modbusRun(fakelink::settingsFor("/dev/ttyVDX1"), vdx::PollerTable::from(VDX_data_main));
        rig.link.stopPoller();
        QVERIFY(rig.link.waitUntilIdle());
        vdx::driveLink = &rig.link;
        const auto unlink = qScopeGuard([] {
            vdx::driveLink = nullptr;  // the rig goes with this test
            Gui_control_setKeyReleaseGrace(std::chrono::milliseconds(30));
        });
        Gui_control_setKeyReleaseGrace(std::chrono::milliseconds(0));  // no real time to wait for
        page_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        QWidget other;  // a window that takes the activation away
        other.resize(100, 100);

        using Action = std::function<void(vdx::ImageButton*)>;
        const auto keyDown = [](Qt::Key key) {
            return [key](vdx::ImageButton* b) {
                b->setFocus();
                QTest::keyPress(b, key);
                for (int i = 0; i < 3; ++i) {  // the repeats of a held key, as X11 sends them
                    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
                    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
                    QApplication::sendEvent(b, &up);
                    QApplication::sendEvent(b, &down);
                }
            };
        };
        const Action mouseDown = [](vdx::ImageButton* b) { QTest::mousePress(b, Qt::LeftButton); };
        struct Way {
            const char* name;
            Action press;
            Action end;
            bool mouse;  // the mouse is still down after `end` unless it released it
        };
        const Way ways[] = {
            {"mouse released", mouseDown, [](vdx::ImageButton* b) { QTest::mouseRelease(b, Qt::LeftButton); }, false},
            {"Space released", keyDown(Qt::Key_Space), [](vdx::ImageButton* b) { QTest::keyRelease(b, Qt::Key_Space); },
             false},
            {"Enter released", keyDown(Qt::Key_Return),
             [](vdx::ImageButton* b) { QTest::keyRelease(b, Qt::Key_Return); }, false},
            {"focus lost", keyDown(Qt::Key_Space), [](vdx::ImageButton*) { editSetpoint->setFocus(); }, false},
            {"window deactivated", mouseDown,
             [&other](vdx::ImageButton*) {
                 other.show();
                 other.activateWindow();
                 QVERIFY(QTest::qWaitForWindowActive(&other));
             },
             true},
            // The button is hidden with its page (the parameter page shown);
            // here the page is the test's window, whose activation must stay.
            {"page hidden", mouseDown,
             [](vdx::ImageButton* b) {
                 b->hide();
                 b->show();
             },
             true},
            {"link lost", mouseDown, [](vdx::ImageButton*) { Gui_control_showStale(true); }, true},
            {"program closing", keyDown(Qt::Key_Space), [](vdx::ImageButton*) { Gui_control_releaseJog(); }, false},
            // The repeats of a held key as an X server sends them when Qt does
            // not recognise them (its GUI thread was busy): a release and a
            // press stamped alike. The jog goes on until the key is let go.
            {"repeats taken for presses", keyDown(Qt::Key_Space),
             [](vdx::ImageButton* b) {
                 const auto send = [b](QEvent::Type type, quint64 at) {
                     QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                     key.setTimestamp(at);
                     QApplication::sendEvent(b, &key);
                 };
                 for (quint64 at = 5000; at < 5003; ++at) {
                     send(QEvent::KeyRelease, at);
                     send(QEvent::KeyPress, at);
                     QCoreApplication::processEvents();
                     QVERIFY(Gui_control_jogHeld());
                 }
                 send(QEvent::KeyRelease, 5100);
             },
             false},
            // A press of the stamp of a release let go after the grace (its
            // stop is sent) starts no jog of its own.
            {"a late repeat", keyDown(Qt::Key_Space),
             [](vdx::ImageButton* b) {
                 QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                 up.setTimestamp(6000);
                 QApplication::sendEvent(b, &up);
                 QTRY_VERIFY(!Gui_control_jogHeld());
                 QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                 down.setTimestamp(6000);
                 QApplication::sendEvent(b, &down);
             },
             false},
        };
        int n = 0;
        for (const Way& w : ways) {
            vdx::ImageButton* const button = buttons()[2 + n % 2];  // JOG FWD and JOG REV in turn
            const auto jog = static_cast<uint16_t>(3 + n % 2);
            ++n;
            rig.drive.clearRequests();
            w.press(button);
            QVERIFY(rig.link.waitUntilIdle());
            QVERIFY2(controlWords(rig) == std::vector<uint16_t>{jog}, w.name);
            QVERIFY2(Gui_control_jogHeld(), w.name);
            w.end(button);
            QTRY_VERIFY2(!Gui_control_jogHeld(), w.name);  // a key's stop: on the event loop's next pass
            QVERIFY(rig.link.waitUntilIdle());
            QVERIFY2((controlWords(rig) == std::vector<uint16_t>{jog, 6}), w.name);
            if (w.mouse) {
                // Off the button and back while still down: no jog until a new press.
                if (!page_->isActiveWindow()) {
                    page_->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(page_.get()));
                }
                QTest::mouseMove(button, QPoint(-20, -20));
                QTest::mouseMove(button, button->rect().center());
                QTest::mouseRelease(button, Qt::LeftButton);
            } else {
                QTest::keyRelease(button, Qt::Key_Space);
            }
            QVERIFY(rig.link.waitUntilIdle());
            QVERIFY2((controlWords(rig) == std::vector<uint16_t>{jog, 6}), w.name);
            Gui_control_showStale(false);
            other.hide();
            page_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        }
        // The page active again once the other window has gone, for the tests after.
        other.close();
        QCoreApplication::processEvents();
        page_->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == page_.get());
    }

    void setpointNotSentIsMarkedWithItsReasonUntilAValueIsTyped() {
        struct Case {
            const char* text;
            const char* english;  // the reason, in the tooltip
            const char* chinese;
        };
        const Case cases[] = {
            {"abc", "Not sent: \"abc\" is not a whole number", "未发送：“abc”不是整数"},
            {"1.5", "Not sent: \"1.5\" is not a whole number", "未发送：“1.5”不是整数"},
            {" 5", "Not sent: \" 5\" is not a whole number", "未发送：“ 5”不是整数"},
            {"", "Not sent: type a number", "未发送：请输入数值"},
            {"-", "Not sent: \"-\" is not a whole number", "未发送：“-”不是整数"},
            {"99999999999", "Not sent: 99999999999 is out of range (0 to 10000)",
             "未发送：99999999999 超出范围（0 至 10000）"},
            {"12000", "Not sent: 12000 is out of range (0 to 10000)", "未发送：12000 超出范围（0 至 10000）"},
            {"-1", "Not sent: -1 is out of range (0 to 10000)", "未发送：-1 超出范围（0 至 10000）"},
        };
        const QString frame = vdx::colorFromBgr(vdx::kRejectedEntryColor).name();
        const auto marked = [] { return !editSetpoint->styleSheet().isEmpty(); };
        for (const Case& c : cases) {
            pressEnter(c.text);  // the echo line is as before (setpointWithoutAClientStillEchoes)
            const QString reason = QString::fromUtf8(chinese_ ? c.chinese : c.english);
            QCOMPARE(editSetpoint->toolTip(), reason);
            QCOMPARE(QAccessible::queryAccessibleInterface(editSetpoint)->text(QAccessible::Description), reason);
            QVERIFY2(editSetpoint->styleSheet().contains(frame), qPrintable(editSetpoint->styleSheet()));
            // Typing text that would be sent takes the mark away at once.
            editSetpoint->selectAll();
            QTest::keyClicks(editSetpoint, "12");
            QVERIFY(!marked());
            QCOMPARE(editSetpoint->toolTip(), QString());
        }
        // Text still not sendable keeps the mark; a value sent removes it.
        pressEnter("x");
        QTest::keyClicks(editSetpoint, "y");
        QVERIFY(marked());
        pressEnter("10000");  // sent: no mark
        QVERIFY(!marked());
        QCOMPARE(editSetpoint->text(), QStringLiteral("10000"));
    }

    void monitorListsOpenTwelveRowsHigh() {
        QComboBox* box = data_display_set1;
        const int before = box->count();
        {
            const QSignalBlocker quiet(box);
            for (int i = 0; i < 40; ++i) box->addItem(QStringLiteral("item %1").arg(i));
        }
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        const int row = list->sizeHintForRow(0);
        QVERIFY(row > 0);
        const double rows = double(list->viewport()->height()) / row;
        QVERIFY2(rows > 11 && rows < 13.5, qPrintable(QString::number(rows)));
        box->hidePopup();
        {
            const QSignalBlocker quiet(box);
            while (box->count() > before) box->removeItem(box->count() - 1);
        }
    }

    void accessibleTextsFollowLampsNeedlesAndButtons() {
        const auto text = [](QWidget* w, QAccessible::Text t) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            return a ? a->text(t) : QStringLiteral("<none>");
        };
        QCOMPARE(text(img_RUN, QAccessible::Name),
                 chinese_ ? QStringLiteral("运行指示灯") : QStringLiteral("RUN lamp"));
        QCOMPARE(text(img_F_R, QAccessible::Name),
                 chinese_ ? QStringLiteral("正转/反转指示灯") : QStringLiteral("F/R lamp"));
        const QString on = chinese_ ? QStringLiteral("亮") : QStringLiteral("on");
        const QString off = chinese_ ? QStringLiteral("灭") : QStringLiteral("off");
        const QString notCurrent = chinese_ ? QStringLiteral("（非当前值）") : QStringLiteral(", not current");
        Gui_control_showLamp(vdx::Lamp::ERR, true);
        QCOMPARE(text(img_ERR, QAccessible::Description), on);
        Gui_control_showLamp(vdx::Lamp::ERR, false);
        QCOMPARE(text(img_ERR, QAccessible::Description), off);
        Gui_control_showLamp(vdx::Lamp::COM, true);

        selectRange("3000");
        canvas_Hz(25);
        canvas_Speed(2500);
        QCOMPARE(text(canvas2, QAccessible::Description), QStringLiteral("25.00 Hz"));
        QCOMPARE(text(paintbox_zz, QAccessible::Description), QStringLiteral("1500 r/min"));
        QVERIFY(!text(canvas2, QAccessible::Name).isEmpty());
        QVERIFY(!text(paintbox_zz, QAccessible::Name).isEmpty());

        Gui_control_showLamp(vdx::Lamp::RUN, true);
        Gui_control_showStale(true);
        QCOMPARE(text(img_RUN, QAccessible::Description), on + notCurrent);
        QCOMPARE(text(canvas2, QAccessible::Description), QStringLiteral("25.00 Hz") + notCurrent);
        QCOMPARE(text(img_COM, QAccessible::Description), on);  // COM is left to showLamp
        Gui_control_showStale(false);
        QCOMPARE(text(img_RUN, QAccessible::Description), on);
        canvas_Hz(12.5);
        QCOMPARE(text(canvas2, QAccessible::Description), QStringLiteral("12.50 Hz"));

        // Each command button by its caption.
        const char* const english[] = {"RUN FWD",    "RUN REV",         "JOG FWD", "JOG REV",
                                       "COAST STOP", "Decelerate STOP", "RESET"};
        const char* const chinese[] = {"正转运行", "反转运行", "点动正转", "点动反转", "自由停机", "减速停机", "复位"};
        const QList<vdx::ImageButton*> b = buttons();
        for (int i = 0; i < b.size(); ++i) {
            const QString caption = QString::fromUtf8(chinese_ ? chinese[i] : english[i]);
            QCOMPARE(text(b[i], QAccessible::Name), caption);
            QVERIFY(b[i]->toolTip().startsWith(caption));
        }
        Gui_control_showLamp(vdx::Lamp::RUN, false);
        Gui_control_showLamp(vdx::Lamp::COM, false);
    }

    void buttonsAndSetpointReachTheDrive() {
        // A link on a fake drive, open, its poller stopped: the drive sees the commands alone.
        vdx::FakeClock clock;
        fakelink::RecordingLinkView view;
        fakelink::FakeLink rig(view, state_, clock);
        rig.link.modbusRun(fakelink::settingsFor("/dev/ttyVDX1"), vdx::PollerTable::from(VDX_data_main));
        rig.link.stopPoller();
        QVERIFY(rig.link.waitUntilIdle());
        vdx::driveLink = &rig.link;

        // A click writes the button's code; a jog button's click is a press
        // and a release: the jog, then the decelerate stop.
        const QList<vdx::ImageButton*> b = buttons();
        for (int i = 0; i < b.size(); ++i) {
            canvas_QC = false;
            rig.drive.clearRequests();
            QTest::mouseClick(b[i], Qt::LeftButton);
            QVERIFY(canvas_QC.load());
            QVERIFY(rig.link.waitUntilIdle());
            const bool jog = i == 2 || i == 3;
            const std::vector<uint16_t> expected =
                jog ? std::vector<uint16_t>{static_cast<uint16_t>(i + 1), 6} : std::vector<uint16_t>{uint16_t(i + 1)};
            QCOMPARE(controlWords(rig), expected);
            QCOMPARE(rig.drive.requestCount(), expected.size());
            const vdx::CommandOutcome done = view.outcomes().back();
            QCOMPARE(done.kind, vdx::CommandKind::Control);
            QCOMPARE(done.value, expected.back());
            QVERIFY(done.result.ok());
        }

        struct Case {
            const char* text;
            int word;  // -1: nothing written
            const char* shown;
        };
        const Case cases[] = {
            {"5000", 5000, "5000"},
            {"10000", 10000, "10000"},
            {"0", 0, "0"},
            {"+20", 20, "+20"},
            {"10001", -1, "10001"},
            {"12000", -1, "12000"},
            {"65535", -1, "65535"},
            {"-1", -1, "-1"},
            {"-40000", -1, "-40000"},
            {"", -1, ""},
            {"abc", -1, "abc"},
            {" 5", -1, " 5"},
            {"1.5", -1, "1.5"},
            {"2147483648", -1, "2147483648"},
        };
        for (const Case& c : cases) {
            rig.drive.clearRequests();
            QCOMPARE(pressEnter(c.text), QStringList{QString::fromLatin1(c.text) + " 13 0"});
            QCOMPARE(editSetpoint->text(), QString::fromLatin1(c.shown));
            QVERIFY(rig.link.waitUntilIdle());
            const auto w = rig.writes();
            if (c.word < 0) {
                QVERIFY2(rig.drive.requestCount() == 0, c.text);
            } else {
                QCOMPARE(w.size(), std::size_t{1});
                QCOMPARE(w[0].address, vdx::kSpeedSetpointRegister);
                QCOMPARE(int{w[0].value}, c.word);
                QCOMPARE(view.outcomes().back().kind, vdx::CommandKind::Setpoint);
            }
        }
        vdx::driveLink = nullptr;
    }

    // Last: the page goes.
    void pageGoneLeavesNoWidgetBehindItsGlobals() {
        page_.reset();
        const QObject* globals[] = {img_RUN,           img_F_R,           img_ERR,           img_STOP,
                                    img_COM,           mainImg_0750,      mainImg_1000,      mainImg_1500,
                                    mainImg_3000,      paintbox_zz,       canvas2,           editSetpoint,
                                    editSpeed,         RangeSet,          data_display_set1, data_display_set2,
                                    data_display_set3, data_display_set4, data_display_set5, data_display_set6,
                                    data_display_out1, data_display_out2, data_display_out3, data_display_out4,
                                    data_display_out5, data_display_out6};
        for (std::size_t i = 0; i < std::size(globals); ++i)
            QVERIFY2(globals[i] == nullptr, qPrintable(QString::number(i)));
        // The page's operations find no widget and do nothing.
        canvas_Hz(25);
        canvas_Speed(2500);
        for (vdx::Lamp lamp : {vdx::Lamp::RUN, vdx::Lamp::F_R, vdx::Lamp::ERR, vdx::Lamp::STOP, vdx::Lamp::COM})
            Gui_control_showLamp(lamp, true);
        Gui_control_showMonitorValue(0, "1.00");
        Gui_control_showStale(true);
        Gui_control_showStale(false);
        StdoutCapture capture;
        Gui_control_update();
        QCOMPARE(capture.lines(), QStringList{"0"});
        // The poller is told that no slot has a combo box.
        Gui_control_publishTo(&state_);
        for (int i = 0; i < 6; ++i) QCOMPARE(state_.selectedIndex(i), vdx::PageState::kNoComboBox);
    }
};

QTEST_MAIN(ControlPageTest)
#include "control_page_test.moc"
