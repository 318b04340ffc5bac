// The port settings window on its own: rows, items, defaults, the choices it
// hands to the apply sequence, its key preview (Enter, Escape, echo lines),
// and its advanced part (link options, refused when out of range).
#include <optional>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QApplication>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

#include "ui/colors.h"
#include "ui/gui_setform.h"
#include "support/languages.h"
#include "support/stdout_capture.h"

using vdx::PortListEntry;
using vdx::PortSetWindow;

// Tests drive a shown PortSetWindow through its accessors, clicks and key presses, then compare
// its widgets, the value of choice() and the lines it prints. init() builds a fresh window with
// two ports before each test function and each data row, and cleanup() destroys it, so selections
// never pass from one to the next. build() may be called again inside a test to replace that
// window; it also sets okCount_ back to zero. A test that installs its own OK handler has to raise
// okCount_ itself. label() and combo() count rows from 1, while the arrays of expected values
// count from 0.
class PortSetWindowTest : public QObject {
    Q_OBJECT

private:
    // Made with no Qt parent, so this pointer is the sole owner. Widget pointers taken from the
    // form dangle after the next build() or reset().
    std::unique_ptr<PortSetWindow> form_;
    // Runs of the OK handler since the last build(). It is not cleared when the form is merely
    // hidden and shown again, so counts add up within one window.
    int okCount_ = 0;

    // Takes the ports as name and description pairs; an empty list is allowed and leaves the port
    // row with nothing chosen.
    void build(std::vector<PortListEntry> ports) {
        form_ = std::make_unique<PortSetWindow>(std::move(ports), nullptr);
        okCount_ = 0;
        // Hiding happens in the handler, so a test that presses OK twice on one window has to show
        // it again in between. Capturing this is enough, since the form is a member and goes
        // before the test object does.
        form_->setOkHandler([this] {
            ++okCount_;
            form_->hide();
        });
        form_->show();
        // press() needs windowHandle(), which exists only once the form has been shown as a native
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Presses a key the way the window system delivers it: to a native window.
    QStringList press(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Has to exist before the key is sent, and the lines are read while it is still alive, so
        // the result holds just what this one key caused.
        StdoutCapture capture;
        // keyClick sends press and release, and sends the modifier keys as key events of their own
        // around them. That is why Shift+A is expected to give two echo lines, and why releases
        // must add none.
        QTest::keyClick(window, key, modifiers);
        return capture.lines();
    }

private slots:
    // Two ports, so that a test can pick a port other than the default: index 1 is COM7, and the
    // Modbus TCP entry follows at index 2.
    void init() { build({{"COM3", "USB-SERIAL CH340"}, {"COM7", "Prolific USB-to-Serial"}}); }
    void cleanup() { form_.reset(); }

    void captionsFollowTheLanguageRule_data() {
        // Only the exact text "cn" selects Chinese. Upper case, another code for the language and
        // an empty name all fall back to English.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("cn") << "cn" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("CN") << "CN" << false;
        QTest::newRow("zh") << "zh" << false;
        QTest::newRow("empty") << "" << false;
    }
    void captionsFollowTheLanguageRule() {
        QFETCH(QString, language);
        QFETCH(bool, chinese);
        // The string_view below does not own its characters, so the UTF-8 bytes need a named
        // variable that lives through the call.
        const QByteArray bytes = language.toUtf8();
        const vdx::PortSetCaptions c = vdx::portSetCaptions(std::string_view(bytes.constData(), bytes.size()));
        const QStringList english{"COM",      "Baud Rate",    "Byte",          "Odd-even",
                                  "Stop Bit", "Flow Control", "Slave Address", "VFD model"};
        // "Byte" is the same in both lists, so the other seven labels are what tells the languages
        // apart.
        const QStringList chineseLabels{"通讯端口", "波特率",   "Byte",     "奇偶效验",
                                        "停止位",   "流量控制", "设备地址", "VFD 型号"};
        QCOMPARE(c.caption, chinese ? QString("设置") : QString("Set"));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(c.labels[static_cast<std::size_t>(i)], chinese ? chineseLabels[i] : english[i]);
    }

    // The window is made in the language in use at the time.
    void windowShowsTheLanguageInUse_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstLabel");
        QTest::newRow("en") << "en"
                            << "Set"
                            << "COM";
        QTest::newRow("cn") << "cn"
                            << "设置"
                            << "通讯端口";
    }
    void windowShowsTheLanguageInUse() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, firstLabel);
        const QByteArray bytes = language.toUtf8();
        const std::string_view name(bytes.constData(), bytes.size());
        // Must come before build(): the window init() made already has its captions, and a change
        // of language would not be seen in it.
        const vdxtest::LanguageScope inUse(name);
        build({{"COM3", "USB-SERIAL CH340"}});
        QCOMPARE(form_->windowTitle(), title);
        QCOMPARE(form_->label(1)->text(), firstLabel);
        // Ties the window to the caption table as a whole, so a label put in the wrong row fails
        // even though the first one is right. Row 1 shows labels[0].
        const vdx::PortSetCaptions c = vdx::portSetCaptions(name);
        for (int row = 1; row <= 8; ++row)
            QCOMPARE(form_->label(row)->text(), c.labels[static_cast<std::size_t>(row - 1)]);
        // The button reads the same in both languages.
        QCOMPARE(form_->okButton()->text(), QString("OK"));
    }

    void layoutAndFixedSize() {
        QCOMPARE(form_->size(), QSize(210, 460));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(form_->minimumSize(), QSize(210, 460));
        QCOMPARE(form_->maximumSize(), QSize(210, 460));
        QVERIFY(form_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(form_->panel()->geometry(), QRect(0, 0, 210, 460));
        // 13421772 is 0xCCCCCC: every channel is 204, so this grey comes out the same whichever
        // way red and blue are ordered.
        QCOMPARE(form_->panel()->palette().color(QPalette::Window), vdx::colorFromBgr(13421772));
        // Rows are 50 pixels apart and a box starts 20 below the top of its label. Row 1 has its
        // label at 5 and its box from 25 to 55, where row 2 begins; row 8 ends at 405, above the
        // OK button at 420.
        const int tops[] = {5, 55, 105, 155, 205, 255, 305, 355};
        for (int row = 1; row <= 8; ++row) {
            QCOMPARE(form_->label(row)->geometry(), QRect(10, tops[row - 1], 190, 30));
            QCOMPARE(form_->combo(row)->geometry(), QRect(10, tops[row - 1] + 20, 190, 30));
            QVERIFY(!form_->combo(row)->isEditable());
        }
        QCOMPARE(form_->okButton()->geometry(), QRect(60, 420, 88, 28));
        // everything lies inside the client area
        QVERIFY(form_->rect().contains(form_->okButton()->geometry()));
    }

    void itemsAndDefaults() {
        // Reads the items in display order, so each comparison below checks the count and the
        // order as well as the texts. The order matters because choice() follows the selected
        // index.
        const auto items = [this](int row) {
            QStringList list;
            for (int i = 0; i < form_->combo(row)->count(); ++i) list << form_->combo(row)->itemText(i);
            return list;
        };
        // A port is listed as name=description, and the Modbus TCP entry comes after all of them.
        QCOMPARE(items(1), QStringList({"COM3=USB-SERIAL CH340", "COM7=Prolific USB-to-Serial", vdx::tcpEntryText()}));
        QCOMPARE(items(2), QStringList({"4800", "9600", "14400", "19200", "28800", "38400", "57600", "115200"}));
        QCOMPARE(items(3), QStringList({"5", "6", "7", "8"}));
        QCOMPARE(items(4), QStringList({"None", "Odd", "Even"}));
        QCOMPARE(items(5), QStringList({"1", "2"}));
        QCOMPARE(items(6), QStringList({"None", "XON/XOFF", "RTS/CTS", "DTR/DSR"}));
        QCOMPARE(items(8), QStringList({"NV45", "LX210", "LX220", "LX350S", "LX470"}));  // every model, NV45 first

        // Index i is station i + 1, padded to two digits: index 8 gives "09" and index 99 gives
        // "100". The samples sit on both sides of a change in width and at the two ends.
        const QStringList stations = items(7);
        QCOMPARE(stations.size(), 247);
        QCOMPARE(stations.first(), QString("01#Inverter"));
        QCOMPARE(stations[8], QString("09#Inverter"));
        QCOMPARE(stations[31], QString("32#Inverter"));
        QCOMPARE(stations[32], QString("33#Inverter"));
        QCOMPARE(stations[99], QString("100#Inverter"));
        QCOMPARE(stations.last(), QString("247#Inverter"));

        // Index 1 of the rates is 9600 and index 3 of the data bits is 8; the other rows start at
        // their first item.
        const int expected[] = {0, 1, 3, 0, 0, 0, 0, 0};
        for (int row = 1; row <= 8; ++row) QCOMPARE(form_->combo(row)->currentIndex(), expected[row - 1]);

        // The choice holds values for the link and not the texts shown: "COM3" without its
        // description, and "N" for the item "None".
        const vdx::PortSetChoice c = form_->choice();
        QVERIFY(c.hasPort);
        QCOMPARE(c.address, QString("COM3"));
        QCOMPARE(c.baudRate, 9600);
        QCOMPARE(c.dataBits, 8);
        QCOMPARE(c.parity, QString("N"));
        QCOMPARE(c.stopBits, 1);
        // QCOMPARE wants both sides of the same type, hence the cast.
        QCOMPARE(c.inverterAddress, uint8_t(1));
        QCOMPARE(c.model, QString("NV45"));
    }

    void choicesFollowTheSelectedIndexes_data() {
        QTest::addColumn<QList<int>>("indexes");  // rows 1 .. 7
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("station");
        // Traced by row: port index 1 is COM7, rate index 7 is 115200, data bits index 2 is 7,
        // parity index 2 is "E", stop bits index 1 is 2, and station index 99 is 100. The sixth
        // number is the flow control row.
        QTest::newRow("second port, 115200 7 E 2, station 100")
            << QList<int>{1, 7, 2, 2, 1, 0, 99} << "COM7" << 115200 << 7 << "E" << 2 << 100;
        QTest::newRow("4800 5 O 1, last station")
            << QList<int>{0, 0, 0, 1, 0, 0, 246} << "COM3" << 4800 << 5 << "O" << 1 << 247;
        // The same indexes as the defaults except in row 6, so the expected values are the
        // defaults too.
        QTest::newRow("flow control RTS/CTS changes nothing")
            << QList<int>{0, 1, 3, 0, 0, 2, 0} << "COM3" << 9600 << 8 << "N" << 1 << 1;
    }
    void choicesFollowTheSelectedIndexes() {
        QFETCH(QList<int>, indexes);
        // Row 8, the model, is left at its default and is not compared here.
        for (int row = 1; row <= 7; ++row) form_->combo(row)->setCurrentIndex(indexes[row - 1]);
        const vdx::PortSetChoice c = form_->choice();
        QFETCH(QString, address);
        QFETCH(int, baud);
        QFETCH(int, dataBits);
        QFETCH(QString, parity);
        QFETCH(int, stopBits);
        QFETCH(int, station);
        QCOMPARE(c.address, address);
        QCOMPARE(c.baudRate, baud);
        QCOMPARE(c.dataBits, dataBits);
        QCOMPARE(c.parity, parity);
        QCOMPARE(c.stopBits, stopBits);
        // Widened to int to match the type of the data column.
        QCOMPARE(int(c.inverterAddress), station);
    }

    void modbusTcpAsksForTheAddressAndChoosesIt() {
        QComboBox* ports = form_->combo(1);
        // With two ports this is index 2. It is kept as a fixed number because the list grows
        // during the test.
        const int entry = ports->count() - 1;
        QCOMPARE(ports->itemText(entry), vdx::tcpEntryText());
        ports->setCurrentIndex(1);
        // Setting the index from code does not emit activated(), which Qt keeps for a pick by the
        // user, so the test emits it to act as one.
        emit ports->activated(1);
        // One answer for each prompt, in order: cancelled, a usable address, and a text whose port
        // is empty.
        std::vector<std::optional<QString>> answers{std::nullopt, QStringLiteral("gateway.local:1502"),
                                                    QStringLiteral("no port:")};
        QStringList asked;
        form_->setTcpPrompt([&](const QString& last) {
            asked << last;
            // Copied out before the erase, which would otherwise shift another answer into the
            // place referred to.
            std::optional<QString> answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        // cancelled: the port chosen before stays
        ports->setCurrentIndex(entry);
        emit ports->activated(entry);
        // Back to COM7, not left on the entry, which is a command and not a port.
        QCOMPARE(ports->currentIndex(), 1);
        QCOMPARE(form_->choice().address, QStringLiteral("COM7"));
        // an address: added above the entry and chosen
        ports->setCurrentIndex(entry);
        emit ports->activated(entry);
        // The new port takes index 2 and pushes the Modbus TCP entry to 3, so the same number now
        // means the address just given.
        QCOMPARE(ports->currentIndex(), entry);
        QCOMPARE(ports->itemText(entry), QStringLiteral("tcp://gateway.local:1502=Modbus TCP"));
        QCOMPARE(ports->itemText(entry + 1), vdx::tcpEntryText());
        QVERIFY(form_->choice().hasPort);
        QCOMPARE(form_->choice().address, QStringLiteral("tcp://gateway.local:1502"));
        // no address: a message, and the choice before
        QTimer::singleShot(0, [] {
            // Queued before the pick below, because a message that blocks inside activated() would
            // leave no later line able to close it. With no modal window up it does nothing.
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        ports->setCurrentIndex(entry + 1);
        emit ports->activated(entry + 1);
        QCOMPARE(ports->currentIndex(), entry);
        // Three picks, three prompts, and answers is now empty; a further prompt would call
        // front() on an empty vector.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[2], QStringLiteral("gateway.local:1502"));  // the last address is offered again
    }

    void emptyPortListSelectsNothing() {
        build({});
        QCOMPARE(form_->combo(1)->count(), 1);  // "Modbus TCP..." only
        // The Modbus TCP entry is not selected for want of a port, so hasPort is false while the
        // other rows keep their defaults.
        QCOMPARE(form_->combo(1)->currentIndex(), -1);
        QVERIFY(!form_->choice().hasPort);
        QCOMPARE(form_->choice().baudRate, 9600);
    }

    // One line per key down; modifier keys are keys of their own, as on Windows.
    void everyKeyIsEchoedOnce_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("lines");
        // An echo line starts with the Windows virtual key code, 65 for A, and then the modifiers
        // held: Shift counts 1, Alt 2 and Control 4.
        QTest::newRow("a") << int(Qt::Key_A) << int(Qt::NoModifier) << QStringList{"65 0 PortSetForm快捷键触发"};
        QTest::newRow("Shift+A") << int(Qt::Key_A) << int(Qt::ShiftModifier)
                                 << QStringList{"16 1 PortSetForm快捷键触发", "65 1 PortSetForm快捷键触发"};
        // Shift goes down first and shows 1; when Control follows, both are held, so its line and
        // the arrow's show 1 + 4 = 5.
        QTest::newRow("Ctrl+Shift+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                         << QStringList{"16 1 PortSetForm快捷键触发", "17 5 PortSetForm快捷键触发",
                                                        "37 5 PortSetForm快捷键触发"};
        QTest::newRow("Alt+F5") << int(Qt::Key_F5) << int(Qt::AltModifier)
                                << QStringList{"18 2 PortSetForm快捷键触发", "116 2 PortSetForm快捷键触发"};
        // The keypad flag changes the key code, 103 in place of the 55 of the main row, but is not
        // counted as a modifier.
        QTest::newRow("keypad 7") << int(Qt::Key_7) << int(Qt::KeypadModifier)
                                  << QStringList{"103 0 PortSetForm快捷键触发"};
    }
    void everyKeyIsEchoedOnce() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, lines);
        form_->combo(4)->setFocus();  // a control that passes most keys on to its parents
        QCOMPARE(press(form_->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(QFlag(modifiers))), lines);
        // None of these keys is Enter or Escape, so the preview may print them but must neither
        // hide the window nor apply.
        QVERIFY(form_->isVisible());
        QCOMPARE(okCount_, 0);
    }

    void enterAppliesFromAnyControl() {
        for (int row : {1, 4, 7, 8}) {
            // The handler hid the form on the previous round.
            form_->show();
            form_->combo(row)->setFocus();
            QCOMPARE(press(form_->windowHandle(), Qt::Key_Return), QStringList{"13 0 PortSetForm快捷键触发"});
            QVERIFY(form_->isHidden());
        }
        // One for each of the four rows, since the same window served them all.
        QCOMPARE(okCount_, 4);
        form_->show();
        form_->okButton()->setFocus();
        // The keypad's Enter is another Qt key than Return, yet echoes the same code, 13, with no
        // modifier.
        QCOMPARE(press(form_->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier),
                 QStringList{"13 0 PortSetForm快捷键触发"});
        QCOMPARE(okCount_, 5);  // one click, not a second one by the focused button
    }

    void enterInsideAnOpenListTakesTheHighlightedItemThenApplies() {
        QComboBox* baud = form_->combo(2);
        baud->showPopup();
        QWidget* popup = baud->view()->window();
        // An open list is a top-level window of its own, and its native handle is there only after
        // it has been shown; press() cannot work without it.
        QTRY_VERIFY(popup->isVisible() && popup->windowHandle() != nullptr);
        // Moves the highlight in the list alone. The box itself stays at 9600 until the item is
        // accepted, and the test depends on that difference.
        baud->view()->setCurrentIndex(baud->model()->index(3, 0));  // 19200 highlighted
        int baudAtOk = 0;
        // Reads the rate at the moment OK runs. If the apply came before the list handed over its
        // item, this would be 9600 and not 19200.
        form_->setOkHandler([&] {
            ++okCount_;
            baudAtOk = form_->choice().baudRate;
            form_->hide();
        });
        // The key goes to the list's window, not the form's, and must still be echoed once and
        // apply once.
        QCOMPARE(press(popup->windowHandle(), Qt::Key_Return), QStringList{"13 0 PortSetForm快捷键触发"});
        QCOMPARE(okCount_, 1);
        QCOMPARE(baudAtOk, 19200);
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(form_->isHidden());
    }

    void longListsOpenTwelveRowsHighShortOnesWhole() {
        // The station list (247 rows) scrolls in 12; the parity list shows its few rows whole.
        struct Case {
            int row;
            double minRows;
            double maxRows;
        };
        // The bounds are loose because margins and row heights vary with the style. Twelve rows
        // fall within 11 to 13.5, and the three parity items within 2.5 to 6.
        for (const Case c : {Case{7, 11.0, 13.5}, Case{4, 2.5, 6.0}}) {
            QComboBox* box = form_->combo(c.row);
            box->showPopup();
            QAbstractItemView* list = box->view();
            QTRY_VERIFY(list->isVisible());
            // Height of the visible area in units of one row, kept as a fraction so that a partly
            // shown row counts.
            const double rows = double(list->viewport()->height()) / list->sizeHintForRow(0);
            QVERIFY2(rows >= c.minRows && rows <= c.maxRows, qPrintable(QString::number(rows)));
            box->hidePopup();
            QTRY_VERIFY(!list->isVisible());
        }
    }

    void escapeHidesWithoutApplying() {
        form_->combo(2)->setCurrentIndex(5);
        form_->combo(2)->setFocus();
        // Checked with the list closed first; the second half repeats it with a list open.
        QCOMPARE(press(form_->windowHandle(), Qt::Key_Escape), QStringList{"27 0 PortSetForm快捷键触发"});
        QVERIFY(form_->isHidden());
        QCOMPARE(okCount_, 0);
        // Shown again without build(), so index 5 can only have survived in the hidden window.
        form_->show();  // selections stay for the next showing
        QCOMPARE(form_->combo(2)->currentIndex(), 5);

        QComboBox* station = form_->combo(7);
        station->showPopup();
        QWidget* popup = station->view()->window();
        QTRY_VERIFY(popup->isVisible() && popup->windowHandle() != nullptr);
        // One Escape has to close both the list and the window behind it, with a single echo line
        // and the station unchanged.
        QCOMPARE(press(popup->windowHandle(), Qt::Key_Escape), QStringList{"27 0 PortSetForm快捷键触发"});
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(form_->isHidden());
        QCOMPARE(okCount_, 0);
        QCOMPARE(station->currentIndex(), 0);
    }

    void clickOnOkRunsTheHandler() {
        QTest::mouseClick(form_->okButton(), Qt::LeftButton);
        QCOMPARE(okCount_, 1);
    }
    void advancedPartIsHiddenUntilAskedForAndLeavesTheRowsAlone() {
        QVERIFY(!form_->advancedShown());
        // isHidden() asks about the panel's own state, so it would be false for a panel that is
        // merely inside a hidden window.
        QVERIFY(form_->advancedPanel()->isHidden());
        QCOMPARE(form_->size(), QSize(210, 460));
        QCOMPARE(form_->advancedButton()->geometry(), QRect(156, 420, 44, 28));
        QCOMPARE(form_->advancedButton()->parentWidget(), form_->panel());
        QVERIFY(!form_->advancedButton()->geometry().intersects(form_->okButton()->geometry()));
        // The numbers are those of layoutAndFixedSize(). It is run with the part open and again
        // after closing, as either change of size could move the rows.
        const auto rowsAsBuilt = [this] {
            const int tops[] = {5, 55, 105, 155, 205, 255, 305, 355};
            for (int row = 1; row <= 8; ++row) {
                QCOMPARE(form_->label(row)->geometry(), QRect(10, tops[row - 1], 190, 30));
                QCOMPARE(form_->combo(row)->geometry(), QRect(10, tops[row - 1] + 20, 190, 30));
            }
            QCOMPARE(form_->okButton()->geometry(), QRect(60, 420, 88, 28));
            QCOMPARE(form_->panel()->geometry(), QRect(0, 0, 210, 460));
        };
        QTest::mouseClick(form_->advancedButton(), Qt::LeftButton);
        QVERIFY(form_->advancedShown());
        // 210 for the rows and 210 for the advanced panel, which is placed to their right from x =
        // 210.
        QCOMPARE(form_->size(), QSize(420, 460));
        QCOMPARE(form_->minimumSize(), QSize(420, 460));
        QCOMPARE(form_->advancedPanel()->geometry(), QRect(210, 0, 210, 460));
        // Direct children only: geometry() is relative to the parent, so a deeper widget could not
        // be compared with this panel's rectangle.
        for (const QWidget* child : form_->advancedPanel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(form_->advancedPanel()->rect().contains(child->geometry()), qPrintable(child->objectName()));
        rowsAsBuilt();
        QTest::mouseClick(form_->advancedButton(), Qt::LeftButton);
        QVERIFY(!form_->advancedShown());
        QCOMPARE(form_->size(), QSize(210, 460));
        // The maximum has to shrink as well, or the window could be dragged wider with the part
        // closed.
        QCOMPARE(form_->maximumSize(), QSize(210, 460));
        rowsAsBuilt();
    }

    void advancedDefaultsAreWhatTheLinkAlwaysDid() {
        QCOMPARE(form_->responseTimeoutEdit()->text(), QString("500"));
        QCOMPARE(form_->retriesEdit()->text(), QString("0"));
        QVERIFY(!form_->fastReadBox()->isChecked());
        QCOMPARE(form_->readBlockEdit()->text(), QString("16"));
        // The field shows 16 although it has no effect yet; ticking the fast read enables it and
        // makes that number count.
        QVERIFY(!form_->readBlockEdit()->isEnabled());
        form_->fastReadBox()->setChecked(true);
        QVERIFY(form_->readBlockEdit()->isEnabled());
        QCOMPARE(form_->choice().readBlock, 16);
        form_->fastReadBox()->setChecked(false);
        // Read after the tick is taken away: the block is 0 again, though the field still holds a
        // number.
        const vdx::PortSetChoice c = form_->choice();
        QCOMPARE(c.responseTimeout, 500);
        QCOMPARE(c.retries, 0);
        QCOMPARE(c.readBlock, 0);
        QCOMPARE(form_->optionsProblem(), QString());
    }

    void advancedValuesReachTheChoiceOnOk() {
        // Blanks around a number are accepted, so " 20 " is 20. In the last case 999 is over the
        // limit of 125, but with the fast read unticked it is neither refused nor used, and the
        // block is 0.
        const struct Case {
            const char* timeout;
            const char* retries;
            bool fastRead;
            const char* block;
            int wantTimeout, wantRetries, wantBlock;
        } cases[] = {
            {"2000", "3", true, "32", 2000, 3, 32},  // a slow drive, the fast read of 32
            {" 20 ", "5", true, "2", 20, 5, 2},      // the ends of the ranges
            {"10000", "0", true, "125", 10000, 0, 125},
            {"500", "1", false, "999", 500, 1, 0},  // a block without the fast read is not read
        };
        for (const Case& c : cases) {
            // A new window for each case, which also restarts okCount_, so each one expects
            // exactly 1.
            build({{"COM3", "USB-SERIAL CH340"}});
            form_->responseTimeoutEdit()->setText(c.timeout);
            form_->retriesEdit()->setText(c.retries);
            form_->fastReadBox()->setChecked(c.fastRead);
            form_->readBlockEdit()->setText(c.block);
            vdx::PortSetChoice atOk;
            // Takes the place of the handler from build(): it keeps the choice as it stands when
            // OK runs and leaves the window showing.
            form_->setOkHandler([&] {
                ++okCount_;
                atOk = form_->choice();
            });
            QTest::mouseClick(form_->okButton(), Qt::LeftButton);
            QCOMPARE(okCount_, 1);
            QCOMPARE(atOk.responseTimeout, c.wantTimeout);
            QCOMPARE(atOk.retries, c.wantRetries);
            QCOMPARE(atOk.readBlock, c.wantBlock);
            // The message is looked up by object name; good values must not have created one.
            QVERIFY(form_->findChild<QMessageBox*>("linkOptionsProblem") == nullptr);
        }
    }

    // OK (or Enter) with a field out of range or not a number: a message
    // that names the problem, the window stays with the part shown and every
    // field as typed, and the apply sequence does not run.
    void badAdvancedValuesAreRefused() {
        // The %1 is filled with the number as the user gave it, so the message repeats the value
        // refused. Text that is not a whole number gets the other wording.
        const QString timeoutRange = "The response time-out must be 20 to 10000 ms (%1 ms given).";
        const QString timeoutWords = "The response time-out must be a whole number of milliseconds.";
        const struct Case {
            QString timeout, retries, block;  // the block with the fast read ticked
            // The object name of the edit at fault. The fields are tested in the order time-out,
            // retries, block.
            QString field, message;
        } cases[] = {
            {"0", "0", "16", "responseTimeout", timeoutRange.arg(0)},
            {"3600000", "0", "16", "responseTimeout", timeoutRange.arg(3600000)},  // an hour
            {"19", "0", "16", "responseTimeout", timeoutRange.arg(19)},
            {"1 s", "0", "16", "responseTimeout", timeoutWords},
            {"", "0", "16", "responseTimeout", timeoutWords},
            {"500", "6", "16", "retries", "The retry count must be 0 to 5 (6 given)."},
            {"500", "-1", "16", "retries", "The retry count must be 0 to 5 (-1 given)."},
            {"500", "two", "16", "retries", "The retry count must be a whole number."},
            {"500", "0", "1", "readBlock", "A read block must be 2 to 125 registers (1 given)."},
            {"500", "0", "126", "readBlock", "A read block must be 2 to 125 registers (126 given)."},
            {"500", "0", "x", "readBlock", "The read block must be a whole number of registers."},
            {"0", "9", "0", "responseTimeout", timeoutRange.arg(0)},  // the first field at fault is named
        };
        for (const Case& c : cases) {
            const QByteArray name = (c.timeout + "/" + c.retries + "/" + c.block).toUtf8();
            build({{"COM3", "USB-SERIAL CH340"}});
            form_->responseTimeoutEdit()->setText(c.timeout);
            form_->retriesEdit()->setText(c.retries);
            // Without the tick the block would not be checked at all, and the readBlock cases
            // would pass as good.
            form_->fastReadBox()->setChecked(true);
            form_->readBlockEdit()->setText(c.block);
            QWidget* atFault = nullptr;
            // Asked directly first, before any message exists; the click below must then show this
            // same text.
            QCOMPARE(form_->optionsProblem(&atFault), c.message);
            QVERIFY2(atFault != nullptr, name.constData());
            QCOMPARE(atFault->objectName(), c.field);

            QTest::mouseClick(form_->okButton(), Qt::LeftButton);
            QCOMPARE(okCount_, 0);
            QVERIFY(form_->isVisible());
            // The part was closed when OK was pressed, so the refusal has to open it for the user
            // to see the field at fault.
            QVERIFY(form_->advancedShown());
            auto* box = form_->findChild<QMessageBox*>("linkOptionsProblem");
            QVERIFY2(box != nullptr, name.constData());
            QVERIFY(box->isVisible());
            // A modal message would block the form, and the Enter, the corrections and the second
            // OK below could not reach it.
            QVERIFY(!box->isModal());
            QCOMPARE(box->text(), c.message);
            // The texts stay as typed, even "1 s" or an empty field, and are not put back to a
            // default or cut to the range.
            QCOMPARE(form_->responseTimeoutEdit()->text(), c.timeout);
            QCOMPARE(form_->retriesEdit()->text(), c.retries);
            QCOMPARE(form_->readBlockEdit()->text(), c.block);
            QVERIFY(form_->fastReadBox()->isChecked());

            // Enter is the same OK.
            press(form_->windowHandle(), Qt::Key_Return);
            QCOMPARE(okCount_, 0);
            QVERIFY(form_->isVisible());

            // Set right, OK applies and the message goes.
            form_->responseTimeoutEdit()->setText("500");
            // All three fields are put right, since a case may have more than one bad value and OK
            // would then stop at the next.
            form_->retriesEdit()->setText("0");
            form_->readBlockEdit()->setText("16");
            QTest::mouseClick(form_->okButton(), Qt::LeftButton);
            QCOMPARE(okCount_, 1);
            // The pointer found before is used again after OK, so the form has to hide its message
            // here and not delete it at once.
            QVERIFY(!box->isVisible());
        }
    }
};

// Supplies main() with the application object that widgets need. Q_OBJECT is used in a .cpp file,
// so the moc output has to be included after the class.
QTEST_MAIN(PortSetWindowTest)
#include "setform_test.moc"
