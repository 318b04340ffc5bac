// The program and what surrounds it: Qt's own texts in the language of the
// user interface (a message box's buttons are Chinese once the Chinese
// interface has loaded Qt's translation), and the pictures on a high-density
// screen. The program runs at a scale factor of 2 (QT_SCALE_FACTOR, set in
// main), so every widget has a device pixel ratio of 2.
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <algorithm>

#include "support/languages.h"
#include "support/log_capture.h"
#include "ui/gui_ImageButton.h"
#include "ui/pictures.h"
#include "ui/qt_translations.h"

namespace {

QString yesText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return box.button(QMessageBox::Yes)->text();
}

// Takes back every translator the program installed.
void removeTranslators() {
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

bool hasCjk(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

}  // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { removeTranslators(); }

    void englishLoadsNothing() {
        const vdxtest::LanguageScope english("en");
        LogCapture log;
        QVERIFY(!vdx::installQtTranslations(*qApp));
        QVERIFY(qApp->findChildren<QTranslator*>().isEmpty());
        QCOMPARE(yesText(), QStringLiteral("&Yes"));
        QCOMPARE(LogCapture::lines(), QStringList());
    }

    void chineseMessageBoxButtons() {
        const vdxtest::LanguageScope chinese("cn");
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
            QSKIP("qtbase_zh_CN.qm is not installed (Debian package qt6-translations-l10n; scripts/install-deps)");
        QVERIFY(vdx::installQtTranslations(*qApp));
        const QString yes = yesText();
        QVERIFY2(hasCjk(yes), qPrintable(yes));
    }

    void chineseWithoutTheFileSaysSoOnceAndStaysEnglish() {
        const vdxtest::LanguageScope chinese("cn");
        const QTemporaryDir empty;
        LogCapture log;
        QVERIFY(!vdx::installQtTranslations(*qApp, empty.path()));
        QCOMPARE(LogCapture::lines().size(), 1);
        QVERIFY(LogCapture::lines().front().contains("qtbase_zh_CN.qm"));
        QCOMPARE(yesText(), QStringLiteral("&Yes"));
    }

    // ---- high-density screens

    void everyAt2xPictureIsTwiceItsPictureInPixels() {
        QVERIFY(!vdx::picture2xTable().empty());
        for (const vdx::PictureAt2x& entry : vdx::picture2xTable()) {
            const QImage one = vdx::decodePicture(entry.one);
            const QImage two = vdx::decodePicture(entry.two);
            QVERIFY(!one.isNull() && !two.isNull());
            QCOMPARE(two.size(), one.size() * 2);
            QCOMPARE(two.hasAlphaChannel(), one.hasAlphaChannel());
            QCOMPARE(vdx::picture2x(entry.one).data(), entry.two.data());
            // Chosen by the ratio: the same size in the pages' pixels.
            const QImage dense = vdx::decodePicture(entry.one, 2.0);
            QCOMPARE(dense.size(), one.size() * 2);
            QCOMPARE(dense.devicePixelRatio(), 2.0);
            QCOMPARE(dense.deviceIndependentSize().toSize(), one.size());
            QCOMPARE(vdx::decodePicture(entry.one, 1.0), one);
        }
        // Pictures without an @2x version stay as they are.
        QVERIFY(vdx::picture2x(TARVO_logoBytes).empty());
        QCOMPARE(vdx::decodePicture(treeGlyphsBytes, 2.0).devicePixelRatio(), 1.0);
    }

    void widgetsOnADenseScreenShowTheSharpPicturesAtTheSameSize() {
        QWidget page;
        page.resize(600, 200);
        QCOMPARE(page.devicePixelRatioF(), 2.0);
        vdx::ImageView* lamp = vdx::NewImage(&page);
        vdx::ImageButton* button = vdx::NewImageButton(&page, QStringLiteral("btn_JOG_REV"));  // 398 wide
        button->move(100, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QCOMPARE(lamp->size(), QSize(37, 36));
        QCOMPARE(lamp->picture().size(), QSize(74, 72));
        QCOMPARE(lamp->picture().devicePixelRatio(), 2.0);
        const QSize frame = vdx::chineseCaptions() ? QSize(133, 34) : QSize(132, 34);
        QCOMPARE(button->size(), frame);
        QCOMPARE(button->frameSize(), frame);
        QCOMPARE(button->frameImage(1).size(), frame * 2);
        // What the button draws on a dense screen is its @2x frame, pixel for pixel.
        button->clearFocus();  // no focus mark over it
        QImage shown(frame * 2, QImage::Format_ARGB32_Premultiplied);
        shown.setDevicePixelRatio(2.0);
        shown.fill(Qt::transparent);
        button->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 button->frameImage(0).convertToFormat(QImage::Format_ARGB32));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");  // before the application object reads it
    QApplication app(argc, argv);
    PlatformTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "platform_test.moc"
