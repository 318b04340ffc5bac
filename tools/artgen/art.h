#pragma once
// Drawing helpers shared by every picture: fonts, text placement, colours,
// image creation and PNG / icon output.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace art {

// One degree in radians.
inline constexpr double kDegree = 0.017453292519943295;

// Whether a PNG keeps an alpha channel (RGBA) or is written as plain RGB.
enum class Channels { Rgb, Rgba };

// A fresh picture: fully transparent for RGBA, filled with `ground` for RGB.
// `width` and `height` are in the pages' pixels; at a picture scale above 1 the
// image has that many times the pixels and that device pixel ratio, so the
// same drawing code paints it sharper.
QImage newImage(int width, int height, Channels channels, QColor ground = Qt::white);

// The scale newImage draws at while it lives (2 for the @2x pictures of
// high-density screens); the one before comes back after.
class ScaleScope {
public:
    explicit ScaleScope(int scale);
    ~ScaleScope();
    ScaleScope(const ScaleScope&) = delete;
    ScaleScope& operator=(const ScaleScope&) = delete;

private:
    int before_;
};

// A painter with antialiasing for shapes, text and images switched on.
void prepare(QPainter& p);

// Latin text: DejaVu Sans (optionally condensed). CJK text: Noto Sans CJK SC.
QFont latinFont(qreal pixelSize, bool bold = true, bool condensed = false);
QFont cjkFont(qreal pixelSize, bool bold = true);
// The font for `text`: CJK when it holds any CJK character, Latin otherwise.
QFont fontFor(const QString& text, qreal pixelSize, bool bold = true, bool condensed = false);
bool hasCjk(const QString& text);

// The ink bounds of `text` drawn at the origin (baseline y = 0).
QRectF inkRect(const QFont& font, const QString& text);

// Draws `text` with its ink box centred on `centre` exactly (for geometry-bound labels).
void drawInkCentred(QPainter& p, QPointF centre, const QString& text, const QFont& font, QColor colour);
// Text placed the way print sets it: horizontally by its ink, vertically by the
// middle of its capitals (Latin; descenders hang below) or of its ink (CJK).
// Centred on `centre`; or starting at x / ending at x, with that middle at y.
void drawTextCentred(QPainter& p, QPointF centre, const QString& text, const QFont& font, QColor colour);
void drawTextLeft(QPainter& p, QPointF leftCentre, const QString& text, const QFont& font, QColor colour);
void drawTextRight(QPainter& p, QPointF rightCentre, const QString& text, const QFont& font, QColor colour);

// The largest pixel size (down to `minimum`, in half pixels) at which `text` fits `width`.
QFont fitFont(const QString& text, qreal width, qreal pixelSize, qreal minimum, bool bold = true);

// Word-wraps `text` into lines no wider than `width` (CJK text breaks anywhere).
std::vector<QString> wrapText(const QString& text, const QFont& font, qreal width);

// A soft drop shadow under a rounded rectangle, then the rectangle itself.
void drawCard(QPainter& p, const QRectF& r, qreal radius, QColor fill, QColor border);

// Colour helpers.
QColor mix(QColor a, QColor b, qreal t);  // t = 0 gives a, 1 gives b
QColor lighter(QColor c, qreal amount);   // towards white
QColor darker(QColor c, qreal amount);    // towards black

// Writes a PNG with the requested channels (RGB or RGBA, 8 bits each); false on failure.
bool savePng(const QImage& image, Channels channels, const QString& path);

// Writes a Windows icon file holding the given square images as 32-bit
// DIBs with an AND mask, in the order given; false on failure.
bool saveIco(const std::vector<QImage>& images, const QString& path);

}  // namespace art
