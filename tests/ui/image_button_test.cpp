// The widget constructors: picture buttons, lamp images and monitor read-outs.
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTextCursor>
#include <QWidget>

#include "ui/gui_ImageButton.h"
#include "ui/pictures.h"
#include "support/languages.h"

using vdx::ImageButton;
using vdx::ImageView;

namespace {
// What a widget paints itself, on a clear ground (no window background).
QImage drawn(QWidget* widget) {
    // A new QImage holds uninitialised memory, so the clear fill has to come before the render;
    // otherwise pixels the widget leaves alone would hold leftovers.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the palette's background out, so a pixel
    // nobody paints stays at alpha 0. The ink counts further down depend on that.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // QImage comparison fails on differing formats, so both sides of a comparison are brought to
    // ARGB32.
    return image.convertToFormat(QImage::Format_ARGB32);
}
}  // namespace

// Qt Test runs a slot whose name ends in _data first and then its partner once per row. Each test
// builds its widgets anew; those made by the vdx::New functions belong to the panel passed in,
// which deletes them when it goes out of scope.
class ImageButtonTest : public QObject {
    Q_OBJECT

private slots:
    void buttonPictureFollowsTheLanguage_data();
    void buttonPictureFollowsTheLanguage();
    void unknownNamesGetTheOrangeButton_data();
    void unknownNamesGetTheOrangeButton();
    void newImageButtonInTheLanguageInUse_data();
    void newImageButtonInTheLanguageInUse();
    void framesFollowPointerAndPress();
    void newImageIsALampAt30();
    void proportionalImagesFitFromTheTopLeft();
    void imageReportsEveryMouseButton();
    void newRichEditFillsItsPanel();
};

// The expected picture names are built from the button name: btn_STOP gives btn_STOPBytes in
// English and btn_STOP_cnBytes in Chinese.
void ImageButtonTest::buttonPictureFollowsTheLanguage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    const char* const names[] = {"btn_RUN_FWD", "btn_RUN_REV",    "btn_JOG_FWD",         "btn_JOG_REV",
                                 "btn_STOP",    "btn_COAST_STOP", "btn_Decelerate_STOP", "btn_RESET",
                                 "btn_Reset2",  "btn_Upload",     "btn_Download",        "btn_Save"};
    for (const char* n : names) {
        const QString name = QString::fromLatin1(n);
        QTest::newRow(n) << name << name + "Bytes" << name + "_cnBytes";
    }
}

void ImageButtonTest::buttonPictureFollowsTheLanguage() {
    QFETCH(QString, name);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    // The flag is the language: false must lead to the plain picture, true to the _cn one.
    QCOMPARE(vdx::buttonPicture(name, false).data(), vdx::pictureBytes(english.toStdString()).data());
    QCOMPARE(vdx::buttonPicture(name, true).data(), vdx::pictureBytes(chinese.toStdString()).data());
}

// Near misses of real names. The lookup has to match exactly, so case, a trailing blank or a
// picture's own name in place of the button's all count as unknown.
void ImageButtonTest::unknownNamesGetTheOrangeButton_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "btn_run_fwd";
    QTest::newRow("trailing blank") << "btn_RUN_FWD ";
    QTest::newRow("picture name") << "btn_RUN_FWDBytes";
    QTest::newRow("Chinese picture name") << "btn_RUN_FWD_cn";
    QTest::newRow("empty") << "";
    QTest::newRow("other") << "btn_FAST";
}

void ImageButtonTest::unknownNamesGetTheOrangeButton() {
    QFETCH(QString, name);
    // The fallback has no Chinese variant: both languages share the one picture.
    for (bool chinese : {false, true}) {
        QCOMPARE(vdx::buttonPicture(name, chinese).data(), btn_NULLBytes.data());
    }
    QWidget panel;
    ImageButton* button = vdx::NewImageButton(&panel, name);
    QCOMPARE(button->picture(), vdx::decodePicture(btn_NULLBytes));
    // The size is that of one frame, not of the whole strip.
    QCOMPARE(button->size(), QSize(133, 34));
}

void ImageButtonTest::newImageButtonInTheLanguageInUse_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("picture");
    struct Button {
        const char* row;
        const char* name;
        QSize english;
        QSize chinese;
    };
    // A button is a third of its strip wide, rounded down: 398 / 3 gives 132, while 133 needs a
    // strip of at least 399. This is why a button's size can differ between the languages.
    const Button buttons[] = {
        {"RUN FWD", "btn_RUN_FWD", {133, 34}, {133, 34}},
        {"JOG REV", "btn_JOG_REV", {132, 34}, {133, 34}},  // its English strip is 398 wide
        {"Decelerate STOP", "btn_Decelerate_STOP", {133, 34}, {133, 34}},
        {"Reset", "btn_Reset2", {91, 29}, {91, 29}},
        {"UpLoad", "btn_Upload", {126, 29}, {120, 29}},
        {"DownLoad", "btn_Download", {120, 29}, {120, 29}},
        {"Save", "btn_Save", {120, 29}, {120, 29}},
    };
    // Each button yields two rows, tagged for example "Save, en" and "Save, cn", so a failure
    // names both the button and the language.
    for (const Button& b : buttons) {
        const QString name = QString::fromLatin1(b.name);
        QTest::addRow("%s, en", b.row) << "en" << name << b.english << name + "Bytes";
        QTest::addRow("%s, cn", b.row) << "cn" << name << b.chinese << name + "_cnBytes";
    }
}

void ImageButtonTest::newImageButtonInTheLanguageInUse() {
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QString, picture);
    // NewImageButton takes no language argument, so the language has to be in use before the
    // button is made. The scope is a named object because a temporary would end with its own
    // statement.
    const vdxtest::LanguageScope inUse(language.toStdString());
    QWidget panel;
    ImageButton* button = vdx::NewImageButton(&panel, name);
    QCOMPARE(button->parentWidget(), &panel);
    QCOMPARE(button->frameCount(), 3);
    QVERIFY(button->autoSize());
    QCOMPARE(button->pos(), QPoint(0, 0));
    // The panel is never shown, so isVisible() would be false here; isVisibleTo() asks whether the
    // button would appear along with the panel.
    QVERIFY(button->isVisibleTo(&panel));
    QCOMPARE(button->size(), size);
    QCOMPARE(button->picture(), vdx::decodePicture(vdx::pictureBytes(picture.toStdString())));
    // Named by its caption for the tooltip and screen readers.
    const QString caption = vdx::buttonCaption(name, language == "cn");
    // Checked first, or the comparisons below could pass on two empty strings.
    QVERIFY(!caption.isEmpty());
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), caption);
    QCOMPARE(button->objectName(), name);
}

// Walks the button through its frames: 0 at rest, 1 with the pointer over it, 2 while held down,
// then back to 1 and 0.
void ImageButtonTest::framesFollowPointerAndPress() {
    QWidget panel;
    panel.resize(300, 100);
    ImageButton* button = vdx::NewImageButton(&panel, "btn_RESET");
    button->move(150, 50);  // away from where the pointer rests
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });

    auto shown = [button] { return drawn(button); };
    auto frame = [button](int i) { return button->frameImage(i).convertToFormat(QImage::Format_ARGB32); };
    // If neighbouring frames looked alike, comparing the drawn picture with a frame would prove
    // little.
    QVERIFY(frame(0) != frame(1));
    QVERIFY(frame(1) != frame(2));
    QCOMPARE(button->currentFrame(), 0);

    // The event is sent straight to the button, so the real pointer need not move, and sendEvent()
    // returns after it is handled, so the frame can be checked at once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    QCOMPARE(button->currentFrame(), 1);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(button->currentFrame(), 2);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    // A click is counted on release, not on press. The pointer is still inside, so the button
    // falls back to frame 1 and not to 0.
    QCOMPARE(clicks, 1);
    QCOMPARE(button->currentFrame(), 1);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    QCOMPARE(button->currentFrame(), 0);
    // What the button draws is its current frame (and, with the focus, the
    // focus mark over it: the window gave it the focus as its only control).
    QVERIFY(button->hasFocus());
    QVERIFY(shown() != frame(0));
    button->clearFocus();
    QCOMPARE(shown(), frame(0));
    // Held down with the pointer gone: the down state alone is enough for frame 2.
    button->setDown(true);
    QCOMPARE(shown(), frame(2));
    // Tab reaches it, a click does not take the focus.
    QCOMPARE(button->focusPolicy(), Qt::TabFocus);
}

void ImageButtonTest::newImageIsALampAt30() {
    QWidget panel;
    panel.resize(1280, 700);
    ImageView* lamp = vdx::NewImage(&panel);
    QCOMPARE(lamp->parentWidget(), &panel);
    QCOMPARE(lamp->geometry(), QRect(30, 30, 37, 36));
    QVERIFY(lamp->autoSize());
    QVERIFY(lamp->proportional());
    QVERIFY(lamp->transparent());
    QVERIFY(lamp->isVisibleTo(&panel));
    QCOMPARE(lamp->picture(), vdx::decodePicture(lampBytes));
    // Callers move and hide it.
    lamp->move(87, 59);
    lamp->hide();
    // Moving changes the position alone, and hiding leaves the geometry as it was.
    QCOMPARE(lamp->geometry(), QRect(87, 59, 37, 36));
}

void ImageButtonTest::proportionalImagesFitFromTheTopLeft() {
    QWidget page;
    // The view lives on the stack with a parent. Declared after the page, it is destroyed first
    // and leaves the page's child list, so the page does not delete it again.
    ImageView logo(&page);
    logo.setGeometry(10, 10, 1000, 40);
    logo.setProportional(true);
    logo.loadPicture(TARVO_logoBytes);
    // The smaller ratio wins, here 40 / 985 over 1000 / 2929. The width 2929 * 40 / 985 is 118.9,
    // cut to 118.
    QCOMPARE(logo.pictureRect(), QRect(0, 0, 118, 40));  // 2929 x 985 scaled to the height
    logo.resize(100, 400);
    // 985 * 100 / 2929 is 33.6, cut to 33.
    QCOMPARE(logo.pictureRect(), QRect(0, 0, 100, 33));  // now the width limits it
    logo.setProportional(false);
    // Without scaling the rectangle is the natural size, even where it runs past the 100 x 400
    // view.
    QCOMPARE(logo.pictureRect(), QRect(0, 0, 2929, 985));

    // A picture smaller than its area keeps its natural size at the top left.
    ImageView face(&page);
    face.setGeometry(491, 109, 1232, 576);
    face.setProportional(true);
    QVERIFY(face.loadPicture(range_3000Bytes));
    QCOMPARE(face.size(), QSize(1232, 576));
    // The area would allow a factor of about 2.2 (576 / 254), but proportional fitting shrinks and
    // does not enlarge.
    QCOMPARE(face.pictureRect(), QRect(0, 0, 256, 254));

    // Drawn: the scaled logo's pixels land in the top-left 118 x 40.
    logo.setProportional(true);
    logo.resize(1000, 40);
    logo.setTransparent(true);
    const QImage image = drawn(&logo);
    int inkNearRightEnd = 0;
    int inkBeyond = 0;
    // Columns 100 to 117 lie inside the scaled logo and must hold some ink; from 118 on there must
    // be none.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 100; x < image.width(); ++x) {
            (x < 118 ? inkNearRightEnd : inkBeyond) += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    QVERIFY(qAlpha(image.pixel(20, 20)) > 0);
    QVERIFY(inkNearRightEnd > 0);
    QCOMPARE(inkBeyond, 0);

    ImageView broken(&page);
    const unsigned char junk[] = {1, 2, 3};
    // A failed load returns false and leaves a null picture with an empty rectangle.
    QVERIFY(!broken.loadPicture(vdx::PictureBytes(junk)));
    QVERIFY(broken.picture().isNull());
    QCOMPARE(broken.pictureRect(), QRect());
}

void ImageButtonTest::imageReportsEveryMouseButton() {
    QWidget page;
    ImageView logo(&page);
    logo.setGeometry(10, 10, 1000, 40);
    QList<Qt::MouseButton> pressed;
    // The handler runs on the press itself; no release is sent. No picture is loaded either, so an
    // empty view reports presses too.
    logo.setOnMouseDown([&pressed](Qt::MouseButton b) { pressed.append(b); });
    QTest::mousePress(&logo, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(&logo, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(&logo, Qt::MiddleButton, {}, QPoint(5, 5));
    QCOMPARE(pressed, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}));
}

void ImageButtonTest::newRichEditFillsItsPanel() {
    QWidget panel;
    panel.resize(200, 40);
    QTextEdit* edit = vdx::NewRichEdit(&panel);
    QCOMPARE(edit->parentWidget(), &panel);
    // 200 - 2 * 2 = 196 and 40 - 2 * 2 = 36. The panel is sized before the call because the
    // expected geometry is worked out from its size.
    QCOMPARE(edit->geometry(), QRect(2, 2, 196, 36));
    QCOMPARE(edit->toPlainText(), QString("0"));
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->lineWrapMode(), QTextEdit::NoWrap);
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(0x5B, 0x5B, 0x5B));
    // The selection stays drawn when the read-out loses focus.
    QCOMPARE(edit->palette().color(QPalette::Inactive, QPalette::Highlight),
             edit->palette().color(QPalette::Active, QPalette::Highlight));
    // The text is white 20-point 黑体; the caret sits after it with nothing selected.
    QTextCursor probe(edit->document());
    // charFormat() describes the character before the cursor, so position 1 reads the format of
    // the "0".
    probe.setPosition(1);
    const QTextCharFormat format = probe.charFormat();
    QCOMPARE(format.fontPointSize(), 20.0);
    QCOMPARE(format.fontFamilies().toStringList(), QStringList{QStringLiteral("黑体")});
    QCOMPARE(format.foreground().color(), QColor(255, 255, 255));
    QCOMPARE(edit->textCursor().position(), 1);
    QVERIFY(!edit->textCursor().hasSelection());
    QVERIFY(edit->isVisibleTo(&panel));

    // Any panel size: a 2-pixel margin on every side.
    QWidget wide;
    wide.resize(300, 60);
    QCOMPARE(vdx::NewRichEdit(&wide)->geometry(), QRect(2, 2, 296, 56));
}

// The moc output is included after this because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ImageButtonTest)
#include "image_button_test.moc"
