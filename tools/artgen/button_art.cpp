// Button strips: three frames side by side (normal, pointer over, pressed).
#include <QLinearGradient>

#include "art.h"
#include "palette.h"
#include "pictures.h"

namespace art {
namespace {

struct FaceColours {
    QColor top;
    QColor bottom;
    QColor border;
};

FaceColours faceColours(ButtonStyle style, int frame) {
    // Pressed Dark and Teal buttons share one face colour; Orange skips this branch and darkens
    // its own base further down.
    if (frame == 2 && style != ButtonStyle::Orange) {
        return {lighter(pal::kPressed, 0.05), darker(pal::kPressed, 0.06), darker(pal::kPressed, 0.28)};
    }
    QColor base;
    switch (style) {
        case ButtonStyle::Dark: base = pal::kDarkFace; break;
        case ButtonStyle::Teal: base = pal::kTeal; break;
        case ButtonStyle::Orange: base = pal::kOrange; break;
    }
    if (frame == 1) {
        base = lighter(base, 0.14);
    } else if (frame == 2) {
        base = darker(base, 0.12);
    }
    return {lighter(base, 0.12), darker(base, 0.14), darker(base, 0.45)};
}

void drawFrame(QPainter& p, const QRectF& r, const QString& label, ButtonStyle style, int frame) {
    const FaceColours c = faceColours(style, frame);
    const double radius = r.height() >= 32 ? 5.0 : 4.0;
    // The one-pixel inset leaves room for the shadow, which is shifted down by one and so ends
    // exactly at the frame's bottom edge.
    const QRectF body = r.adjusted(1.0, 1.0, -1.0, -1.0);
    // Drop shadow under the raised frames; the pressed one sits flat.
    if (frame != 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRoundedRect(body.translated(0, 1.0), radius, radius);
    }
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    // Swapping the two ends puts the darker colour at the top, so the pressed face looks sunken.
    g.setColorAt(0.0, frame == 2 ? c.bottom : c.top);
    g.setColorAt(1.0, frame == 2 ? c.top : c.bottom);
    p.setBrush(g);
    p.setPen(QPen(c.border, 1.0));
    // Half a pixel inwards, the one-pixel border covers whole pixels and stays inside `body`.
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // Bevel: a light line under the top edge of raised frames.
    if (frame != 2) {
        p.setPen(QPen(QColor(255, 255, 255, 60), 1.0));
        // Starts and stops one radius in to avoid the rounded corners, and sits directly below the
        // border row.
        p.drawLine(QPointF(body.left() + radius, body.top() + 1.5), QPointF(body.right() - radius, body.top() + 1.5));
    }
    if (label.isEmpty()) {
        return;
    }
    const double size = r.height() >= 32 ? 14.0 : 13.0;
    // Leaves 7 pixels free on either side. CJK labels start one pixel larger; long labels shrink,
    // down to 8.
    const QFont font = fitFont(label, body.width() - 14, hasCjk(label) ? size + 1 : size, 8.0);
    const QPointF centre = body.center() + QPointF(0, frame == 2 ? 1.0 : 0.0);
    // The dark copy goes first, one pixel lower, so the white text covers all but its lower edge.
    drawTextCentred(p, centre + QPointF(0, 1.0), label, font, QColor(0, 0, 0, frame == 2 ? 110 : 80));
    drawTextCentred(p, centre, label, font, Qt::white);
}

}  // namespace

QImage buttonStrip(int width, int height, const QString& label, ButtonStyle style) {
    QImage image = newImage(width, height, Channels::Rgba);
    QPainter p(&image);
    prepare(p);
    // Integer division keeps frames on whole pixels; a width of 200 gives 66 each and leaves two
    // transparent columns at the right.
    const int frameWidth = width / 3;
    for (int frame = 0; frame < 3; ++frame) {
        drawFrame(p, QRectF(frame * frameWidth, 0, frameWidth, height), label, style, frame);
    }
    return image;
}

}  // namespace art
