// artgen: draws every picture of the user interface into a folder (normally
// assets/), most of them also at twice the pixels (name@2x.png).
// Usage: artgen OUTPUT_DIR [--preview PREVIEW_DIR]
// With --preview it also writes page mock-ups that put the pictures where
// the pages place them, with lit lamps and needles, for review.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <vector>

#include "art.h"
#include "geometry.h"
#include "palette.h"
#include "pictures.h"

namespace {
namespace geo = art::geo;

// Renders the interface pictures through the art functions and writes them to the output folder,
// first at their own size and then again inside a scope that doubles the pixels. The button table
// drives both passes, so one row yields four files. writePng records a failure in a shared flag
// and carries on, and main turns that flag into the exit status. The mock-up functions load the
// finished files back from the output folder and paint needles and widget outlines over them, so
// they have to run after the writing.
struct ButtonArt {
    const char* name;  // file name without .png
    // Width of the whole strip, not of one frame: 399 gives three frames of 133, 273 gives three
    // of 91.
    int englishWidth;
    const char* englishLabel;
    int chineseWidth;
    const char* chineseLabel;
    int height;
};

// The button pictures: one strip per language, three frames each.
const ButtonArt kButtons[] = {
    {"btn_RUN_FWD", 399, "RUN FWD", 399, "正转运行", 34},
    {"btn_RUN_REV", 399, "RUN REV", 399, "反转运行", 34},
    {"btn_JOG_FWD", 399, "JOG FWD", 399, "点动正转", 34},
    {"btn_JOG_REV", 398, "JOG REV", 399, "点动反转", 34},
    {"btn_STOP", 399, "STOP", 399, "停止", 34},
    {"btn_COAST_STOP", 399, "COAST STOP", 399, "自由停机", 34},
    {"btn_Decelerate_STOP", 399, "Decelerate STOP", 399, "减速停机", 34},
    {"btn_RESET", 399, "RESET", 399, "复位", 34},
    {"btn_Reset2", 273, "Reset", 273, "复位", 29},
    {"btn_Upload", 378, "UpLoad", 360, "更新", 29},
    {"btn_Download", 360, "DownLoad", 360, "下载", 29},
    {"btn_Save", 360, "Save", 360, "保存", 29},
};

// Set by a failed write and never cleared, so one bad file shows in the exit status however many
// good ones follow.
bool failed = false;

// Returns normally after a failure, so the remaining pictures are still attempted.
void writePng(const QDir& dir, const QString& file, const QImage& image, art::Channels channels) {
    if (!art::savePng(image, channels, dir.filePath(file))) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(dir.filePath(file)));
        failed = true;
    }
}

// An unreadable file gives a null image, which paints nothing: the mock-up then just lacks that
// picture.
QImage load(const QDir& dir, const QString& file) {
    return QImage(dir.filePath(file));
}

// The control page as the program lays it out, at 1280 x 640, for review.
QImage controlMockup(const QDir& assets, bool chinese, int range, double rawSpeed, double hz) {
    QImage page(1280, 640, QImage::Format_RGB32);
    // A new QImage starts with undefined pixels, and the RGBA pictures blend with what lies
    // beneath them, so the fill has to come first.
    page.fill(QColor(0xDF, 0xDF, 0xDF));
    QPainter p(&page);
    const QString cn = chinese ? QStringLiteral("_cn") : QString();
    p.drawImage(30, 30, load(assets, "controlPanel" + cn + ".png"));
    // The range is part of the file name, so it must be one of those main writes: 750, 1000, 1500
    // or 3000. The face goes over the background, the knob over the face and the needle over both.
    p.drawImage(geo::kFacePageLeft, geo::kFacePageTop, load(assets, QStringLiteral("range_%1.png").arg(range)));
    // 597 + 23 = 620 and 217 + 23 = 240, so the middle of the 46 x 46 knob falls on the needle's
    // pivot pixel.
    p.drawImage(597, 217, load(assets, "dialKnob.png"));
    // Needles drawn the way the gauges draw them (truncated offsets, no antialiasing).
    auto at = [](int c, double r, double deg) {
        // The factor turns degrees into radians. Only the offset is truncated, toward zero, before
        // the centre is added, so the tip is pulled toward the pivot on either side of it.
        return c + static_cast<int>(std::trunc(r * std::cos(deg * 0.017453292519943295)));
    };
    auto atY = [](int c, double r, double deg) {
        return c + static_cast<int>(std::trunc(r * std::sin(deg * 0.017453292519943295)));
    };
    // 0 Hz points to 132 degrees and each hertz adds 5.5. At 25 Hz the angle is 269.5, the offsets
    // for radius 32 truncate to 0 and -31, and the needle runs from (1155, 533) to (1155, 502).
    const double a2 = 132 + 5.5 * hz;
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(1120 + 35, 498 + 35, 1120 + at(35, 32, a2), 498 + atY(35, 32, a2));
    // A raw speed of 5000 is full scale: 111 + 0.0634 * 5000 = 428 degrees. The preview's 2500
    // gives 269.5, which points almost straight up.
    const double a = 111 + 0.0634 * rawSpeed;
    QPolygon tri;
    // The needle is a triangle around the pivot (620, 240): two base corners at radius 25, ten
    // degrees to either side of the angle, and the tip at radius 80.
    tri << QPoint(495 + at(125, 25, a + 10), 115 + atY(125, 25, a + 10))
        << QPoint(495 + at(125, 25, a - 10), 115 + atY(125, 25, a - 10))
        << QPoint(495 + at(125, 80, a + 1), 115 + atY(125, 80, a + 1));
    p.setPen(Qt::red);
    p.setBrush(Qt::red);
    p.drawPolygon(tri);
    const QImage lamp = load(assets, "lamp.png");
    // The step of two lights the first, third and fifth lamps, at tops 59, 205 and 351. The others
    // keep the unlit sockets of the background, so both states can be compared.
    for (std::size_t i = 0; i < geo::kLampPageTops.size(); i += 2) {
        p.drawImage(geo::kLampPageLeft, geo::kLampPageTops[i], lamp);
    }
    const char* names[] = {"btn_RUN_FWD",    "btn_RUN_REV",         "btn_JOG_FWD", "btn_JOG_REV",
                           "btn_COAST_STOP", "btn_Decelerate_STOP", "btn_RESET"};
    // Runs parallel to names, entry by entry. The loop's bound of 7 has to change together with
    // both arrays.
    const QPoint spots[] = {{40, 475}, {290, 475}, {540, 475}, {790, 475}, {40, 540}, {290, 540}, {540, 540}};
    for (int i = 0; i < 7; ++i) {
        const QImage strip = load(assets, QString::fromLatin1(names[i]) + cn + ".png");
        // The strip holds three frames side by side. Taking frame i % 3 shows the normal,
        // pointer-over and pressed looks in turn, so the fifth button (i = 4) appears in its
        // pointer-over frame.
        const int fw = strip.width() / 3;
        p.drawImage(spots[i], strip, QRect((i % 3) * fw, 0, fw, strip.height()));
    }
    // Stand-ins for the page's own widgets, so the spaces left for them can be judged.
    p.setPen(QColor(0x7A, 0x7A, 0x7A));
    p.setBrush(Qt::white);
    p.drawRect(260, 226, 89, 19);
    p.drawRect(590, 150, 49, 19);
    p.drawRect(585, 335, 59, 19);
    p.setFont(art::fontFor(chinese ? "速度控制" : "Speed Control", 12, false));
    p.setPen(Qt::black);
    p.drawText(QRect(260, 196, 100, 30), Qt::AlignLeft | Qt::AlignTop,
               chinese ? QStringLiteral("速度控制") : QStringLiteral("Speed Control"));
    p.drawText(QRect(261, 261, 100, 30), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("(10000=P0-14)"));
    // The speed is the share of full scale times the range: 3000 * (2500 / 5000) = 1500. rawSpeed
    // is a double, so the division keeps its fraction until the final cast.
    p.drawText(QRect(590, 150, 49, 19), Qt::AlignCenter, QString::number(static_cast<int>(range * (rawSpeed / 5000))));
    p.drawText(QRect(585, 335, 59, 19), Qt::AlignCenter, QString::number(range));
    for (int slot = 0; slot < 6; ++slot) {
        // Six slots in two columns and three rows: even slots stand at left 835, odd ones at 1050,
        // with tops 80, 195 and 310.
        const int left = slot % 2 == 0 ? 835 : 1050;
        const int top = 80 + (slot / 2) * 115;
        p.setPen(QColor(0x7A, 0x7A, 0x7A));
        p.setBrush(Qt::white);
        p.drawRect(left, top, 199, 39);
        p.setBrush(QColor(0x5B, 0x5B, 0x5B));
        p.drawRect(left + 2, top + 32, 195, 35);
    }
    return page;
}

// The parameter page's side panel with its widgets' places marked, for review.
QImage sideMockup(const QDir& assets, bool chinese) {
    QImage page(320, 600, QImage::Format_RGB32);
    page.fill(QColor(0xDF, 0xDF, 0xDF));
    QPainter p(&page);
    // From here on the coordinates are the panel's own. The 300 x 562 panel then sits on the 320 x
    // 600 page with a margin on each side.
    p.translate(10, 20);
    p.fillRect(QRect(0, 0, 300, 562), QColor(0xDF, 0xDF, 0xE7));
    const QString cn = chinese ? QStringLiteral("_cn") : QString();
    p.drawImage(0, 0, load(assets, "listSidePanel" + cn + ".png"));
    p.drawImage(254, 26, load(assets, "lamp.png"));
    // Cuts out the first, normal frame. The frame width comes from the loaded strip because the
    // languages may differ: UpLoad is 378 / 3 = 126 wide in English and 360 / 3 = 120 in Chinese.
    auto button = [&](const char* name, int x, int y) {
        const QImage strip = load(assets, QString::fromLatin1(name) + cn + ".png");
        p.drawImage(QPoint(x, y), strip, QRect(0, 0, strip.width() / 3, strip.height()));
    };
    button("btn_Reset2", 15, 31);
    button("btn_Upload", 15, 72);
    button("btn_Download", 165, 72);
    button("btn_Save", 15, 372);
    p.setPen(QColor(0x7A, 0x7A, 0x7A));
    p.setBrush(Qt::white);
    p.drawRect(15, 140, 189, 39);
    p.setBrush(QColor(0xE1, 0xE1, 0xE1));
    p.drawRect(210, 140, 79, 29);
    p.setPen(Qt::black);
    p.setFont(art::fontFor("Open File", 12, false));
    p.drawText(QRect(210, 140, 80, 30), Qt::AlignCenter,
               chinese ? QStringLiteral("打开文件") : QStringLiteral("Open File"));
    p.setBrush(Qt::white);
    p.drawRect(16, 271, 13, 13);
    // With a point instead of a rectangle, drawText takes the left end of the baseline, so 282 is
    // the foot of the letters and not their top.
    p.drawText(QPoint(34, 282), QStringLiteral("EEPROM"));
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QGuiApplication is constructed, so the variable must be
    // set before that. Offscreen needs no display, and a value the caller has set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the program's own name, so a given output folder makes at least two.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: artgen OUTPUT_DIR [--preview PREVIEW_DIR]\n");
        return 2;
    }
    QDir out(args[1]);
    if (!out.exists() && !QDir().mkpath(args[1])) {
        std::fprintf(stderr, "artgen: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    using art::Channels;

    writePng(out, "TARVO_logo.png", art::makerLogo(), Channels::Rgba);
    if (!art::saveIco({art::productIcon(64), art::productIcon(128)}, out.filePath("mainIcon.ico"))) {
        std::fprintf(stderr, "artgen: cannot write mainIcon.ico\n");
        failed = true;
    }
    writePng(out, "lamp.png", art::lampPicture(), Channels::Rgb);
    writePng(out, "controlPanel.png", art::controlBackground(false), Channels::Rgba);
    writePng(out, "controlPanel_cn.png", art::controlBackground(true), Channels::Rgba);
    writePng(out, "dialKnob.png", art::dialKnob(), Channels::Rgba);
    for (int range : {750, 1000, 1500, 3000}) {
        writePng(out, QStringLiteral("range_%1.png").arg(range), art::dialFace(range), Channels::Rgba);
    }
    writePng(out, "listSidePanel.png", art::sidePanel(false), Channels::Rgba);
    writePng(out, "listSidePanel_cn.png", art::sidePanel(true), Channels::Rgba);
    writePng(out, "treeGlyphs.png", art::treeGlyphs(), Channels::Rgb);
    writePng(out, "btn_NULL.png", art::buttonStrip(399, 34, QString(), art::ButtonStyle::Orange), Channels::Rgba);
    for (const ButtonArt& b : kButtons) {
        const QString name = QString::fromLatin1(b.name);
        // In English only btn_STOP is teal and the other buttons are dark, while the Chinese
        // strips are all teal. The double-size pass repeats this choice, so change both together.
        const auto englishStyle = name == "btn_STOP" ? art::ButtonStyle::Teal : art::ButtonStyle::Dark;
        writePng(out, name + ".png",
                 art::buttonStrip(b.englishWidth, b.height, QString::fromUtf8(b.englishLabel), englishStyle),
                 Channels::Rgba);
        writePng(out, name + "_cn.png",
                 art::buttonStrip(b.chineseWidth, b.height, QString::fromUtf8(b.chineseLabel), art::ButtonStyle::Teal),
                 Channels::Rgba);
    }

    // The same pictures at twice the pixels for high-density screens (name@2x.png);
    // the logo and the icon are large enough already, the list glyphs are pixel art.
    {
        // The drawing calls below keep the sizes of the first pass, and this scope alone doubles
        // the pixels. Anything wanted at single size has to stay outside the block.
        const art::ScaleScope twice(2);
        writePng(out, "lamp@2x.png", art::lampPicture(), Channels::Rgb);
        writePng(out, "controlPanel@2x.png", art::controlBackground(false), Channels::Rgba);
        writePng(out, "controlPanel_cn@2x.png", art::controlBackground(true), Channels::Rgba);
        writePng(out, "dialKnob@2x.png", art::dialKnob(), Channels::Rgba);
        for (int range : {750, 1000, 1500, 3000}) {
            writePng(out, QStringLiteral("range_%1@2x.png").arg(range), art::dialFace(range), Channels::Rgba);
        }
        writePng(out, "listSidePanel@2x.png", art::sidePanel(false), Channels::Rgba);
        writePng(out, "listSidePanel_cn@2x.png", art::sidePanel(true), Channels::Rgba);
        writePng(out, "btn_NULL@2x.png", art::buttonStrip(399, 34, QString(), art::ButtonStyle::Orange),
                 Channels::Rgba);
        for (const ButtonArt& b : kButtons) {
            const QString name = QString::fromLatin1(b.name);
            const auto englishStyle = name == "btn_STOP" ? art::ButtonStyle::Teal : art::ButtonStyle::Dark;
            writePng(out, name + "@2x.png",
                     art::buttonStrip(b.englishWidth, b.height, QString::fromUtf8(b.englishLabel), englishStyle),
                     Channels::Rgba);
            writePng(
                out, name + "_cn@2x.png",
                art::buttonStrip(b.chineseWidth, b.height, QString::fromUtf8(b.chineseLabel), art::ButtonStyle::Teal),
                Channels::Rgba);
        }
    }

    const int preview = static_cast<int>(args.indexOf(QStringLiteral("--preview")));
    // indexOf gives -1 when the option is absent, and a --preview with no folder after it is
    // ignored.
    if (preview > 0 && preview + 1 < args.size()) {
        QDir dir(args[preview + 1]);
        QDir().mkpath(args[preview + 1]);
        // Half of full scale and 25 Hz here, full scale and 50 Hz in the Chinese page, so the two
        // previews show the needles at different places.
        controlMockup(out, false, 3000, 2500, 25).save(dir.filePath("control_en.png"));
        controlMockup(out, true, 1000, 5000, 50).save(dir.filePath("control_cn.png"));
        sideMockup(out, false).save(dir.filePath("side_en.png"));
        sideMockup(out, true).save(dir.filePath("side_cn.png"));
    }
    return failed ? 1 : 0;
}
