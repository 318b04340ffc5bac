// The maker's logo and the product icon.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

#include "art.h"
#include "palette.h"
#include "pictures.h"

namespace art {
namespace {

// A sine wave of `periods` periods across `box`, as a path.
QPainterPath sineWave(const QRectF& box, double periods) {
    QPainterPath path;
    // The loop includes i == steps, so the last of the 201 points lands exactly on the right edge
    // of `box`.
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // y grows downwards, so subtracting the sine makes the first half period rise above the
        // centre line.
        const QPointF pt(box.left() + t * box.width(),
                         box.center().y() - std::sin(t * periods * 2 * std::numbers::pi) * box.height() / 2);
        if (i == 0) {
            path.moveTo(pt);
        } else {
            path.lineTo(pt);
        }
    }
    return path;
}

// The emblem: a teal tile carrying a white sine wave over three pulse bars.
void drawEmblem(QPainter& p, const QRectF& r) {
    const double radius = r.width() * 0.22;
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0.0, lighter(pal::kTeal, 0.12));
    g.setColorAt(1.0, darker(pal::kTeal, 0.30));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    // One hundredth of the tile's width. Vertical offsets use it too, so `r` must be square to
    // keep the proportions.
    const double u = r.width() / 100.0;
    // Pulse bars of a PWM train under the wave.
    p.setBrush(QColor(255, 255, 255, 90));
    const double widths[] = {9, 15, 9};
    // Each step adds a bar's width and an 11-unit gap, so the bars start at 22, 42 and 68 units
    // and the last ends at 77.
    double x = r.left() + 22 * u;
    for (double w : widths) {
        p.drawRoundedRect(QRectF(x, r.top() + 58 * u, w * u, 22 * u), 2 * u, 2 * u);
        x += w * u + 11 * u;
    }
    QPen wave(Qt::white, 10 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    // The wave's box ends at 58 units, where the bars begin; half of the 10-unit pen therefore
    // reaches over their tops at the trough.
    p.drawPath(sineWave(QRectF(r.left() + 16 * u, r.top() + 24 * u, 68 * u, 34 * u), 1.0));
}

}  // namespace

QImage makerLogo() {
    QImage image = newImage(2929, 985, Channels::Rgba);
    QPainter p(&image);
    prepare(p);
    drawEmblem(p, QRectF(40, 92.5, 800, 800));
    QFont word = latinFont(640, true, true);
    // Set before measuring, so that the ink width below takes the spacing into account.
    word.setLetterSpacing(QFont::AbsoluteSpacing, 24);
    const QString name = QStringLiteral("TARVO");
    const QRectF ink = inkRect(word, name);
    // The name may fill 1929 pixels. The cap at 1 means a wide name shrinks but a narrow one is
    // not enlarged.
    const double scale = std::min(1.0, (2929 - 960 - 40) / ink.width());
    p.save();
    // Translating before scaling keeps the name's left edge at x = 960 for any scale, level with
    // the emblem's centre.
    p.translate(960, 492.5);
    p.scale(scale, scale);
    drawTextLeft(p, QPointF(0, 0), name, word, pal::kInk);
    p.restore();
    // A teal bar under the name.
    p.setPen(Qt::NoPen);
    p.setBrush(pal::kTeal);
    // The painter is unscaled again, hence the explicit `scale`. The bar is inset 12 pixels at
    // both ends of the name.
    p.drawRoundedRect(QRectF(972, 492.5 + ink.height() * scale / 2 + 70, ink.width() * scale - 24, 56), 28, 28);
    return image;
}

QImage productIcon(int size) {
    QImage image = newImage(size, size, Channels::Rgba);
    QPainter p(&image);
    prepare(p);
    // Coordinates below are on a 128-unit grid; a 32-pixel icon gives s = 0.25.
    const double s = size / 128.0;
    const QRectF tile(4 * s, 4 * s, 120 * s, 120 * s);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0.0, QColor(0x4A, 0x51, 0x5A));
    g.setColorAt(1.0, QColor(0x1C, 0x1F, 0x24));
    p.setPen(QPen(QColor(0x12, 0x14, 0x18), 1.5 * s));
    p.setBrush(g);
    p.drawRoundedRect(tile, 26 * s, 26 * s);

    // A gauge: scale arc, ticks, a teal top band and a red needle.
    const QPointF c(64 * s, 70 * s);
    const double r = 42 * s;
    const QRectF arcBox(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPainterPath scale;
    scale.arcMoveTo(arcBox, 225);
    // Qt arc angles run counter-clockwise, so the negative sweep goes from lower left over the top
    // to lower right (-45).
    scale.arcTo(arcBox, 225, -270);
    p.setPen(QPen(QColor(0xF2, 0xF4, 0xF6), 7 * s, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(scale);
    QPainterPath band;
    band.arcMoveTo(arcBox, 45);
    band.arcTo(arcBox, 45, -90);
    band.arcMoveTo(arcBox, 0);
    p.setPen(QPen(pal::kTeal, 7 * s, Qt::SolidLine, Qt::FlatCap));
    QPainterPath top;
    top.arcMoveTo(arcBox, 10);
    // Runs from 10 to -45 degrees, covering the last stretch of the white arc with the same pen
    // width.
    top.arcTo(arcBox, 10, -55);
    p.drawPath(top);
    for (int i = 0; i <= 10; ++i) {
        // With y downwards these angles run clockwise, unlike the arc's: 135 is lower left, i = 5
        // gives 270 (straight up) and i = 10 ends lower right.
        const double a = (135 + i * 27) * kDegree;
        const QPointF dir(std::cos(a), std::sin(a));
        p.setPen(QPen(QColor(0xF2, 0xF4, 0xF6), (i % 5 == 0 ? 3.2 : 2.0) * s, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c + dir * (r - 8 * s), c + dir * (r - (i % 5 == 0 ? 17 : 13) * s));
    }
    const double needle = -50 * kDegree;
    const QPointF tip = c + QPointF(std::cos(needle), std::sin(needle)) * (r - 6 * s);
    // Perpendicular to the needle, half its base width. The hub is painted afterwards and hides
    // that base.
    const QPointF side(std::cos(needle + std::numbers::pi / 2) * 4.5 * s,
                       std::sin(needle + std::numbers::pi / 2) * 4.5 * s);
    QPolygonF poly;
    poly << tip << c + side << c - side;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x2B, 0x2B));
    p.drawPolygon(poly);
    QRadialGradient hub(c + QPointF(-2 * s, -2 * s), 9 * s);
    hub.setColorAt(0.0, QColor(0xF4, 0xF6, 0xF8));
    hub.setColorAt(1.0, QColor(0x8F, 0x96, 0x9F));
    p.setBrush(hub);
    p.drawEllipse(c, 8 * s, 8 * s);
    // The product name under the gauge.
    drawTextCentred(p, QPointF(64 * s, 106 * s), QStringLiteral("VDX"), latinFont(19 * s, true), Qt::white);
    return image;
}

}  // namespace art
