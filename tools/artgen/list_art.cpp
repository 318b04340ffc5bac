// Parameter page pictures: the side panel and the list's state glyphs.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "art.h"
#include "geometry.h"
#include "palette.h"
#include "pictures.h"

namespace art {

namespace {

// A note box: an information mark and the wrapped note text, white on `fill`.
// The text takes the largest size at which it fits the box.
void drawNote(QPainter& p, const QRectF& r, QColor fill, const QString& text) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 35));
    p.drawRoundedRect(r.translated(0, 1.0), 6, 6);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, lighter(fill, 0.06));
    g.setColorAt(1.0, darker(fill, 0.08));
    p.setBrush(g);
    p.setPen(QPen(darker(fill, 0.35), 1.0));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const bool cjk = hasCjk(text);
    const double left = r.left() + 33;
    const double width = r.right() - 9 - left;
    for (double size = cjk ? 13 : 12.5; size >= 9; size -= 0.5) {
        const QFont body = fontFor(text, size, false);
        const double lineHeight = std::ceil(size * (cjk ? 1.4 : 1.25));
        const std::vector<QString> lines = wrapText(text, body, width);
        const double height = lineHeight * static_cast<double>(lines.size());
        if (height > r.height() - 12) {
            continue;
        }
        double centreY = r.center().y() - height / 2 + lineHeight / 2;
        // The information mark stands level with the first line.
        const QPointF mark(r.left() + 17.5, std::round(centreY) + 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(mark, 8.0, 8.0);
        drawTextCentred(p, mark, QStringLiteral("i"), latinFont(12, true), fill);
        for (const QString& line : lines) {
            drawTextLeft(p, QPointF(left, centreY), line, body, QColor(0xFA, 0xFB, 0xFC));
            centreY += lineHeight;
        }
        p.restore();
        return;
    }
    std::fprintf(stderr, "artgen: a note does not fit its box\n");
    std::exit(1);
}

}  // namespace

QImage sidePanel(bool chinese) {
    QImage image = newImage(geo::kSideWidth, geo::kSideHeight, Channels::Rgba);
    QPainter p(&image);
    prepare(p);
    const QColor noteFill = chinese ? pal::kTeal : pal::kDarkFace;

    // Transfer card: Reset, the Connect lamp, UpLoad and DownLoad sit on it.
    drawCard(p, QRectF(6, 14, 288, 100), 8, pal::kLampGround, pal::kCardBorder);
    const QPointF lamp = geo::kSideLampTopLeft + geo::kLampCentre;
    drawLampSocket(p, lamp);
    const QString connect = chinese ? QStringLiteral("连接") : QStringLiteral("Connect");
    drawTextRight(p, QPointF(lamp.x() - 24, lamp.y()), connect, fontFor(connect, chinese ? 15 : 14, true), pal::kInk);

    // File card: the label above the path edit and the Open File button.
    drawCard(p, QRectF(6, 120, 288, 66), 8, pal::kCard, pal::kCardBorder);
    const QString filePath = chinese ? QStringLiteral("文件路径") : QStringLiteral("File Path");
    drawTextLeft(p, QPointF(16, 131), filePath, fontFor(filePath, chinese ? 13 : 12, true), pal::kInk);

    drawNote(p, QRectF(6, 192, 288, 66), noteFill,
             chinese ? QStringLiteral("写入参数（更新）前，请先将变频器的参数读取到电脑（下载）。")
                     : QStringLiteral("Read the drive's parameters into the computer (DownLoad) before writing "
                                      "parameters to the drive (UpLoad)."));

    // EEPROM card: the check box on top, its note below.
    drawCard(p, QRectF(6, 264, 288, 100), 8, pal::kCard, pal::kCardBorder);
    drawNote(p, QRectF(12, 292, 276, 64), noteFill,
             chinese ? QStringLiteral("勾选EEPROM后，修改的参数在变频器断电后仍然保留。")
                     : QStringLiteral("With EEPROM ticked, the changed parameters are kept after the drive "
                                      "is powered off."));
    // Save card.
    drawCard(p, QRectF(6, 368, 288, 40), 8, pal::kCard, pal::kCardBorder);
    return image;
}

QImage treeGlyphs() {
    QImage image = newImage(48, 16, Channels::Rgb, Qt::white);
    QPainter p(&image);
    for (int glyph = 0; glyph < 2; ++glyph) {
        const int x0 = glyph * 16;
        const QRect box(x0 + 3, 3, 10, 10);  // outer pixels 3..12
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0.0, Qt::white);
        g.setColorAt(1.0, QColor(0xDD, 0xE2, 0xE8));
        p.fillRect(box.adjusted(1, 1, -1, -1), g);
        const QColor frame(0x7E, 0x8A, 0x97);
        p.setPen(frame);
        p.drawLine(box.left() + 1, box.top(), box.right() - 1, box.top());
        p.drawLine(box.left() + 1, box.bottom(), box.right() - 1, box.bottom());
        p.drawLine(box.left(), box.top() + 1, box.left(), box.bottom() - 1);
        p.drawLine(box.right(), box.top() + 1, box.right(), box.bottom() - 1);
        // Rounded corners: half-tone corner pixels.
        p.setPen(mix(frame, Qt::white, 0.55));
        p.drawPoint(box.topLeft());
        p.drawPoint(box.topRight());
        p.drawPoint(box.bottomLeft());
        p.drawPoint(box.bottomRight());
        // Plus or minus, two pixels thick, centred in the box.
        const QColor sign(0x1F, 0x4E, 0x8C);
        p.fillRect(QRect(x0 + 5, 7, 6, 2), sign);
        if (glyph == 0) {
            p.fillRect(QRect(x0 + 7, 5, 2, 6), sign);
        }
    }
    return image;
}

}  // namespace art
