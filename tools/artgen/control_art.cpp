// Control page pictures: background, speed dial faces, dial knob and lamp.
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "art.h"
#include "geometry.h"
#include "palette.h"
#include "pictures.h"

namespace art {
namespace {

QPointF polar(QPointF c, double r, double degrees) {
    return c + QPointF(r * std::cos(degrees * kDegree), r * std::sin(degrees * kDegree));
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "artgen: %s\n", what);
    std::exit(1);
}

// Distance from point c to the nearest point of rectangle r (0 inside).
double distanceTo(QPointF c, const QRectF& r) {
    const double dx = std::max({r.left() - c.x(), 0.0, c.x() - r.right()});
    const double dy = std::max({r.top() - c.y(), 0.0, c.y() - r.bottom()});
    return std::hypot(dx, dy);
}

// Distance from point c to the farthest corner of rectangle r.
double farthestCorner(QPointF c, const QRectF& r) {
    const double dx = std::max(std::abs(r.left() - c.x()), std::abs(r.right() - c.x()));
    const double dy = std::max(std::abs(r.top() - c.y()), std::abs(r.bottom() - c.y()));
    return std::hypot(dx, dy);
}

void ring(QPainter& p, QPointF c, double inner, double outer, const QBrush& brush) {
    QPainterPath path;
    path.addEllipse(c, outer, outer);
    path.addEllipse(c, inner, inner);
    path.setFillRule(Qt::OddEvenFill);
    p.fillPath(path, brush);
}

void disc(QPainter& p, QPointF c, double r, const QBrush& brush) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    p.fillPath(path, brush);
}

void radialLine(QPainter& p, QPointF c, double r0, double r1, double degrees, QColor colour, double width) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(polar(c, r0, degrees), polar(c, r1, degrees));
}

// A brushed-metal ring lit from the upper left.
QBrush metal(QPointF c, double r, QColor light, QColor dark) {
    QLinearGradient g(c + QPointF(-r, -r), c + QPointF(r, r));
    g.setColorAt(0.0, light);
    g.setColorAt(0.5, mix(light, dark, 0.45));
    g.setColorAt(1.0, dark);
    return QBrush(g);
}

// ---------------------------------------------------------------- lamp

// A lamp socket: metal bezel, dark recess and a lens, grey when off, blue when lit.
void drawLamp(QPainter& p, QPointF c, bool lit) {
    ring(p, c, 13.0, 16.5, metal(c, 16.5, QColor(0xFB, 0xFC, 0xFD), QColor(0x8E, 0x94, 0x9C)));
    p.setPen(QPen(QColor(0x80, 0x86, 0x8E), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 16.5, 16.5);
    disc(p, c, 13.0, QColor(0x4A, 0x50, 0x58));
    QRadialGradient lens(c + QPointF(-3.5, -4.0), 15.0);
    if (lit) {
        lens.setColorAt(0.0, QColor(0xC8, 0xE8, 0xFF));
        lens.setColorAt(0.25, QColor(0x4F, 0xA8, 0xFF));
        lens.setColorAt(0.75, QColor(0x10, 0x63, 0xE0));
        lens.setColorAt(1.0, QColor(0x0A, 0x3C, 0xA8));
    } else {
        lens.setColorAt(0.0, QColor(0xD8, 0xDB, 0xDF));
        lens.setColorAt(0.5, QColor(0xA4, 0xA9, 0xB0));
        lens.setColorAt(1.0, QColor(0x7C, 0x82, 0x8A));
    }
    disc(p, c, 11.5, lens);
    // Specular highlight on the upper left of the lens.
    QRadialGradient shine(c + QPointF(-4.0, -5.0), 5.5);
    shine.setColorAt(0.0, QColor(255, 255, 255, lit ? 210 : 170));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(c + QPointF(-4.0, -5.0), 5.5, 4.5);
}

// ---------------------------------------------------------------- speed dial

struct Label {
    QString text;
    QFont font;
    QPointF centre;  // ink centre, face coordinates
    QRectF box;      // ink box, face coordinates
};

// The sixteen scale labels k * R / 15 of a face, placed on their needle angles just
// inside the rim, clear of the needle's sweep and of the widgets lying on the dial.
std::vector<Label> scaleLabels(int range) {
    const QPointF c = geo::kFaceCentre;
    const QRectF edit = geo::kSpeedEditOnFace.adjusted(-2, -2, 2, 2);
    const QRectF combo = geo::kRangeSetOnFace.adjusted(-2, -2, 2, 2);
    const double outerEdge = geo::kFaceRadius - 5.0;
    std::vector<Label> labels;
    for (int k = 0; k <= 15; ++k) {
        Label l;
        l.text = QString::number(k * range / 15);
        l.font = latinFont(11, true, true);
        const QRectF ink = inkRect(l.font, l.text);
        const double angle = geo::kScaleStart + k * geo::kScaleSweep / 15.0;
        const double ca = std::cos(angle * kDegree);
        const double sa = std::sin(angle * kDegree);
        const double halfExtent = std::abs(ca) * ink.width() / 2 + std::abs(sa) * ink.height() / 2;
        auto boxAt = [&](double r) {
            const QPointF centre = polar(c, r, angle);
            return QRectF(centre.x() - ink.width() / 2, centre.y() - ink.height() / 2, ink.width(), ink.height());
        };
        auto clearOfSweep = [&](double r) { return distanceTo(c, boxAt(r)) >= geo::kSweepClear + 1.5; };
        auto clearOfWidgets = [&](double r) {
            const QRectF b = boxAt(r);
            return !b.intersects(edit) && !b.intersects(combo);
        };
        double r = outerEdge - halfExtent;
        while (!clearOfSweep(r)) {
            r += 0.25;
        }
        while (!clearOfWidgets(r) && clearOfSweep(r - 0.25)) {
            r -= 0.25;
        }
        while (!clearOfWidgets(r) && r < geo::kFaceRadius) {
            r += 0.25;
        }
        const QRectF box = boxAt(r);
        if (!clearOfSweep(r) || !clearOfWidgets(r) || farthestCorner(c, box) > geo::kFaceRadius - 1.0) {
            fail("a dial label does not fit between the needle's sweep, the widgets and the rim");
        }
        l.centre = polar(c, r, angle);
        l.box = box;
        labels.push_back(l);
    }
    return labels;
}

// The word Range under the centre: between the needle's reach and the range selector.
Label rangeWord(bool chinese) {
    const QPointF c = geo::kFaceCentre;
    const QRectF combo = geo::kRangeSetOnFace.adjusted(-1.5, -1.5, 1.5, 1.5);
    Label l;
    l.text = chinese ? QStringLiteral("范围") : QStringLiteral("Range");
    const double top = c.y() + geo::kSweepClear - 1.0;
    const double bottom = combo.top();
    for (double size = 12; size >= 7; size -= 0.5) {
        l.font = fontFor(l.text, size, true);
        const QRectF ink = inkRect(l.font, l.text);
        if (ink.height() <= bottom - top) {
            l.centre = QPointF(combo.center().x(), (top + bottom) / 2);
            l.box = QRectF(l.centre.x() - ink.width() / 2, l.centre.y() - ink.height() / 2, ink.width(), ink.height());
            return l;
        }
    }
    fail("the word Range does not fit under the dial centre");
}

// The printed knob at the centre of a face (the knob picture covers it on the page).
void drawFaceKnob(QPainter& p, QPointF c, double r) {
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.4), r * 1.5);
    g.setColorAt(0.0, QColor(0x3F, 0x5F, 0x9A));
    g.setColorAt(0.6, QColor(0x1C, 0x33, 0x66));
    g.setColorAt(1.0, QColor(0x0E, 0x1D, 0x40));
    disc(p, c, r, g);
    p.setPen(QPen(QColor(0x0A, 0x14, 0x2E), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r - 0.5, r - 0.5);
    drawTextCentred(p, c, QStringLiteral("FWD"), latinFont(9, true), Qt::white);
}

// The face in face coordinates: rim, white disc, knob, the word Range and, when
// `range` is not 0, the scale labels. The background draws the same face without labels.
void drawFace(QPainter& p, int range, bool chinese) {
    const QPointF c = geo::kFaceCentre;
    ring(p, c, geo::kFaceRadius, geo::kRimOuter,
         metal(c, geo::kRimOuter, QColor(0xD5, 0xD9, 0xDE), QColor(0x8A, 0x90, 0x98)));
    p.setPen(QPen(QColor(0x77, 0x7D, 0x85), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, geo::kRimOuter - 0.5, geo::kRimOuter - 0.5);
    disc(p, c, geo::kFaceRadius, Qt::white);
    // A fine inner shadow line where the face meets the rim.
    p.setPen(QPen(QColor(0xB8, 0xBD, 0xC3), 1.0));
    p.drawEllipse(c, geo::kFaceRadius - 0.5, geo::kFaceRadius - 0.5);
    drawFaceKnob(p, c, geo::kKnobFaceRadius);

    const Label word = rangeWord(chinese);
    drawInkCentred(p, word.centre, word.text, word.font, QColor(0x5A, 0x61, 0x6A));
    if (range == 0) {
        return;
    }
    for (const Label& l : scaleLabels(range)) {
        if (l.box.intersects(word.box)) {
            fail("a dial label overlaps the word Range");
        }
        drawInkCentred(p, l.centre, l.text, l.font, QColor(0x1E, 0x23, 0x29));
    }
}

// Bezel of the speed dial on the background: a dark tick band and a metal outer ring.
void drawDialBezel(QPainter& p, QPointF c) {
    const double bandInner = geo::kRimOuter - 0.5;
    const double bandOuter = 150.0;
    QRadialGradient band(c, bandOuter);
    band.setColorAt(bandInner / bandOuter, QColor(0x23, 0x27, 0x2D));
    band.setColorAt(1.0, QColor(0x36, 0x3B, 0x43));
    ring(p, c, bandInner, bandOuter, band);
    ring(p, c, bandOuter, bandOuter + 6.5,
         metal(c, bandOuter + 6.5, QColor(0xFA, 0xFB, 0xFC), QColor(0x80, 0x87, 0x90)));
    p.setPen(QPen(QColor(0x6E, 0x75, 0x7E), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, bandOuter + 6.0, bandOuter + 6.0);
    // Scale: a major tick at every label, four minor ticks between.
    const double step = geo::kScaleSweep / 15.0;
    for (int k = 0; k <= 15; ++k) {
        const double a = geo::kScaleStart + k * step;
        radialLine(p, c, 127.0, 143.0, a, QColor(0xF4, 0xF6, 0xF8), 2.4);
        if (k < 15) {
            for (int m = 1; m < 5; ++m) {
                const double am = a + m * step / 5.0;
                radialLine(p, c, 127.0, 134.0, am, QColor(0xB9, 0xC0, 0xC8), 1.2);
            }
        }
    }
    // A thin arc joining the ticks' outer ends.
    QPainterPath arc;
    const QRectF box(c.x() - 145.5, c.y() - 145.5, 291, 291);
    arc.arcMoveTo(box, -geo::kScaleStart);
    arc.arcTo(box, -geo::kScaleStart, -geo::kScaleSweep);
    p.setPen(QPen(QColor(0x8C, 0x95, 0x9F), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
}

// ---------------------------------------------------------------- frequency knob

void drawFrequencyKnob(QPainter& p, QPointF c, bool chinese) {
    const QColor face = chinese ? pal::kTeal : QColor(0x7B, 0x7B, 0x7B);
    const double r = geo::kFreqFaceRadius;
    // Scale: every hertz, long marks every 5 Hz with their numbers.
    for (int hz = 0; hz <= 50; ++hz) {
        const double a = geo::kFreqStart + geo::kFreqPerHz * hz;
        const bool major = hz % 5 == 0;
        radialLine(p, c, r + 7.5, major ? r + 14.5 : r + 11.0, a, pal::kInk, major ? 2.0 : 1.0);
        if (major) {
            drawTextCentred(p, polar(c, r + 22.0, a), QString::number(hz), latinFont(10, true, true), pal::kInk);
        }
    }
    // Knurled skirt, then the uniform face the needle runs on.
    ring(p, c, r, r + 5.5, metal(c, r + 5.5, QColor(0x6A, 0x71, 0x7A), QColor(0x1E, 0x22, 0x28)));
    for (int i = 0; i < 72; ++i) {
        radialLine(p, c, r + 1.2, r + 5.0, i * 5.0, QColor(0, 0, 0, 70), 1.0);
    }
    p.setPen(QPen(QColor(0x17, 0x1A, 0x1F), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r + 5.5, r + 5.5);
    disc(p, c, r + 0.5, face);
    drawTextCentred(p, c + QPointF(0, r + 16.5), QStringLiteral("Freq/Hz"), latinFont(11, true), pal::kInk);
}

}  // namespace

// ---------------------------------------------------------------- pictures

void drawLampSocket(QPainter& p, QPointF centre) {
    drawLamp(p, centre, false);
}

QImage lampPicture() {
    QImage image = newImage(geo::kLampWidth, geo::kLampHeight, Channels::Rgb, pal::kLampGround);
    QPainter p(&image);
    prepare(p);
    drawLamp(p, geo::kLampCentre, true);
    return image;
}

QImage dialFace(int range) {
    QImage image = newImage(geo::kFaceWidth, geo::kFaceHeight, Channels::Rgba);
    QPainter p(&image);
    prepare(p);
    drawFace(p, range, false);
    return image;
}

QImage dialKnob() {
    QImage image = newImage(geo::kKnobPictureSize, geo::kKnobPictureSize, Channels::Rgba);
    QPainter p(&image);
    prepare(p);
    const QPointF c = geo::kKnobPictureCentre;
    // Soft shadow, metal collar, dark cap.
    QRadialGradient shadow(c + QPointF(0, 1.0), 22.5);
    shadow.setColorAt(0.85, QColor(0, 0, 0, 90));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    disc(p, c + QPointF(0, 1.0), 22.5, shadow);
    disc(p, c, 21.5, metal(c, 21.5, QColor(0xE9, 0xEC, 0xF0), QColor(0x5D, 0x63, 0x6B)));
    QRadialGradient cap(c + QPointF(-6, -7), 26);
    cap.setColorAt(0.0, QColor(0x4A, 0x52, 0x5D));
    cap.setColorAt(0.55, QColor(0x22, 0x27, 0x2E));
    cap.setColorAt(1.0, QColor(0x0E, 0x11, 0x15));
    disc(p, c, 18.5, cap);
    p.setPen(QPen(QColor(0x08, 0x0A, 0x0D), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 18.5, 18.5);
    // The run dot and the direction word are the page's: it draws them on the cap as the drive runs.
    return image;
}

QImage controlBackground(bool chinese) {
    QImage image = newImage(geo::kBackgroundWidth, geo::kBackgroundHeight, Channels::Rgba);
    QPainter p(&image);
    prepare(p);

    // Cards: status lamps, speed setpoint, speed dial, monitor read-outs; the command row.
    drawCard(p, QRectF(2, 10, 210, 372), 8, pal::kLampGround, pal::kCardBorder);
    drawCard(p, QRectF(222, 150, 150, 124), 8, pal::kCard, pal::kCardBorder);
    drawCard(p, QRectF(416, 10, 348, 372), 8, pal::kCard, pal::kCardBorder);
    drawCard(p, QRectF(790, 10, 438, 372), 8, pal::kCard, pal::kCardBorder);
    drawCard(p, QRectF(2, 432, 1226, 140), 8, pal::kCard, pal::kCardBorder);

    // Lamp sockets with their labels.
    const char* const english[] = {"RUN", "F/R", "ERR", "STOP", "COM"};
    const char* const chineseLabels[] = {"运行", "正转/反转", "错误", "停止", "通信"};
    for (std::size_t i = 0; i < geo::kLampPageTops.size(); ++i) {
        const QPointF c(geo::kLampPageLeft - geo::kBackgroundLeft + geo::kLampCentre.x(),
                        geo::kLampPageTops[i] - geo::kBackgroundTop + geo::kLampCentre.y());
        drawLamp(p, c, false);
        const QString label = QString::fromUtf8(chinese ? chineseLabels[i] : english[i]);
        drawTextLeft(p, QPointF(c.x() + 30, c.y()), label, fontFor(label, chinese ? 17 : 16, true), pal::kInk);
        if (i + 1 < geo::kLampPageTops.size()) {
            const double y = (geo::kLampPageTops[i] + geo::kLampPageTops[i + 1]) / 2.0 - geo::kBackgroundTop + 18.0;
            p.setPen(QPen(pal::kCardBorder, 1.0));
            p.drawLine(QPointF(24, std::floor(y) + 0.5), QPointF(190, std::floor(y) + 0.5));
        }
    }

    // Speed dial: bezel and ticks on the page, the face (without numbers) inside.
    const QPointF dial = geo::kDialCentreBackground;
    drawDialBezel(p, dial);
    p.save();
    p.translate(geo::kFacePageLeft - geo::kBackgroundLeft, geo::kFacePageTop - geo::kBackgroundTop);
    drawFace(p, 0, chinese);
    p.restore();
    const QString speed = chinese ? QStringLiteral("速度") : QStringLiteral("SPEED");
    QFont speedFont = fontFor(speed, chinese ? 18 : 16, true);
    speedFont.setLetterSpacing(QFont::AbsoluteSpacing, chinese ? 4 : 3);
    drawTextCentred(p, QPointF(dial.x(), 34), speed, speedFont, pal::kInk);

    // The title across the middle of the page.
    const QString title = chinese ? QStringLiteral("控制面板") : QStringLiteral("Control Panel");
    const QColor plate = chinese ? pal::kTeal : pal::kDarkFace;
    p.setPen(QPen(pal::kRule, 1.0));
    p.drawLine(QPointF(12, 407.5), QPointF(1218, 407.5));
    QFont titleFont = fontFor(title, chinese ? 17 : 16, true);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, chinese ? 3 : 1);
    const double titleWidth = inkRect(titleFont, title).width() + 48;
    const QRectF titleBox(std::round(geo::kBackgroundWidth / 2.0 - titleWidth / 2), 394, std::round(titleWidth), 28);
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawRoundedRect(titleBox, 14, 14);
    drawTextCentred(p, titleBox.center(), title, titleFont, Qt::white);

    drawFrequencyKnob(p, geo::kFreqCentreBackground, chinese);
    return image;
}

}  // namespace art
