/*
 * Drawing helpers on top of Qt: they create images, choose fonts, place and wrap text, paint cards
 * and write PNG and ICO files. A picture starts in newImage, whose pixel size follows the scale
 * set by the ScaleScope alive at that moment, while painting coordinates stay unscaled. The text
 * functions measure the ink of a string first and then turn the wanted position into a baseline
 * origin. The savers convert to the pixel layout of the file format and report failure by
 * returning false.
 */
#include "art.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace art {

namespace {
int pictureScale = 1;  // what ScaleScope sets
}  // namespace

// Remembers the scale in force, so scopes can be nested: the inner one hands back the outer one's
// scale when it ends. Scopes must therefore end in the reverse order of their start.
ScaleScope::ScaleScope(int scale) : before_(pictureScale) {
    pictureScale = scale;
}

ScaleScope::~ScaleScope() {
    pictureScale = before_;
}

// With scale 2, a 100 x 50 request gives 200 x 100 pixels with a device pixel ratio of 2, and a
// painter still works in 100 x 50. The fill is needed because a new QImage holds undefined pixels;
// ground is ignored for Rgba, which starts transparent.
QImage newImage(int width, int height, Channels channels, QColor ground) {
    const int s = pictureScale;
    QImage image(width * s, height * s,
                 channels == Channels::Rgba ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (channels == Channels::Rgba)
        image.fill(Qt::transparent);
    else
        image.fill(ground);
    if (s != 1)
        image.setDevicePixelRatio(s);  // a painter on it draws in the pages' pixels
    return image;
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QFont latinFont(qreal pixelSize, bool bold, bool condensed) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // Qt takes whole pixel sizes above 0 only, so the size is rounded and held at 1 or more: 11.6
    // gives 12, 0.3 gives 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    if (condensed) {
        f.setStretch(QFont::Condensed);
    }
    f.setHintingPreference(QFont::PreferVerticalHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont cjkFont(qreal pixelSize, bool bold) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// One character from 0x2E80 up is enough to make the whole text count as CJK. The test runs on
// UTF-16 units, so surrogate pairs count as well.
bool hasCjk(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
}

QFont fontFor(const QString& text, qreal pixelSize, bool bold, bool condensed) {
    return hasCjk(text) ? cjkFont(pixelSize, bold) : latinFont(pixelSize, bold, condensed);
}

// The rectangle is relative to a baseline origin at (0, 0) with y growing downwards, so ink above
// the baseline has negative y.
QRectF inkRect(const QFont& font, const QString& text) {
    QFontMetricsF fm(font);
    return fm.tightBoundingRect(text);
}

namespace {
void drawAt(QPainter& p, QPointF baselineOrigin, const QString& text, const QFont& font, QColor colour) {
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(baselineOrigin, text);
    p.restore();
}
}  // namespace

namespace {
// Vertical centre of the text drawn on baseline 0: Latin text is centred on its
// capitals (descenders hang below, as in print); CJK text on its ink.
double visualMiddle(const QFont& font, const QString& text, const QRectF& ink) {
    if (hasCjk(text)) {
        return ink.center().y();
    }
    // Negative because capitals stand above the baseline. With a cap height of 10 this is -5, and
    // subtracting it puts the baseline 5 below the wanted centre.
    return -QFontMetricsF(font).capHeight() / 2;
}
}  // namespace

// Centres the ink in both directions, so a descender shifts the text up. drawTextCentred keeps
// Latin strings on a common baseline instead, whatever letters they hold.
void drawInkCentred(QPainter& p, QPointF centre, const QString& text, const QFont& font, QColor colour) {
    const QRectF ink = inkRect(font, text);
    drawAt(p, centre - ink.center(), text, font, colour);
}

void drawTextCentred(QPainter& p, QPointF centre, const QString& text, const QFont& font, QColor colour) {
    const QRectF ink = inkRect(font, text);
    drawAt(p, QPointF(centre.x() - ink.center().x(), centre.y() - visualMiddle(font, text, ink)), text, font, colour);
}

void drawTextLeft(QPainter& p, QPointF leftCentre, const QString& text, const QFont& font, QColor colour) {
    const QRectF ink = inkRect(font, text);
    // Subtracting ink.left() removes the empty space before the first glyph, so the ink itself
    // starts at the given x.
    drawAt(p, QPointF(leftCentre.x() - ink.left(), leftCentre.y() - visualMiddle(font, text, ink)), text, font, colour);
}

void drawTextRight(QPainter& p, QPointF rightCentre, const QString& text, const QFont& font, QColor colour) {
    const QRectF ink = inkRect(font, text);
    drawAt(p, QPointF(rightCentre.x() - ink.right(), rightCentre.y() - visualMiddle(font, text, ink)), text, font,
           colour);
}

// Tries normal and then condensed at each size before going 0.5 smaller, so a larger condensed
// font wins over a smaller normal one. If nothing fits, or pixelSize is not above minimum, the
// font of minimum size is returned without a width check, and the text may be wider than asked.
QFont fitFont(const QString& text, qreal width, qreal pixelSize, qreal minimum, bool bold) {
    for (qreal size = pixelSize; size > minimum; size -= 0.5) {
        QFont f = fontFor(text, size, bold);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width) {
            return f;
        }
        QFont condensed = fontFor(text, size, bold, true);
        // cjkFont has no condensed form, so for CJK text this would only repeat the test above.
        if (!hasCjk(text) && QFontMetricsF(condensed).horizontalAdvance(text) <= width) {
            return condensed;
        }
    }
    return fontFor(text, minimum, bold, true);
}

// Fills each line with as many units as fit. Runs of spaces between Latin words collapse to one,
// and an empty text gives no lines.
std::vector<QString> wrapText(const QString& text, const QFont& font, qreal width) {
    QFontMetricsF fm(font);
    std::vector<QString> lines;
    const bool cjk = hasCjk(text);
    // Units that may not be split: words for Latin text, characters for CJK text
    // (punctuation stays with the character before it).
    std::vector<QString> units;
    if (cjk) {
        for (QChar c : text) {
            const bool closing = QStringLiteral("，。、：；！？）」”").contains(c);
            if (closing && !units.empty()) {
                units.back() += c;
            } else {
                units.emplace_back(c);
            }
        }
    } else {
        for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            units.push_back(w);
        }
    }
    QString line;
    for (const QString& u : units) {
        const QString candidate = line.isEmpty() ? u : (cjk ? line + u : line + QLatin1Char(' ') + u);
        // The check for an empty line keeps a unit that is wider than the width by itself from
        // pushing an empty line first; it gets its own line and sticks out.
        if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            lines.push_back(line);
            line = u;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty()) {
        lines.push_back(line);
    }
    return lines;
}

void drawCard(QPainter& p, const QRectF& r, qreal radius, QColor fill, QColor border) {
    p.save();
    p.setPen(Qt::NoPen);
    // Four stacked layers form a soft shadow, largest and faintest first, with alpha 9, 12, 15 and
    // 18. They reach further down than up: for i = 4 by 4.1 below and 1 above.
    for (int i = 4; i >= 1; --i) {
        QColor shadow(0, 0, 0, 9 + 3 * (4 - i));
        p.setBrush(shadow);
        p.drawRoundedRect(r.adjusted(-i * 0.5, -i * 0.25, i * 0.5, i * 0.9 + 0.5), radius + i * 0.5, radius + i * 0.5);
    }
    p.setBrush(fill);
    p.setPen(QPen(border, 1.0));
    // The half-pixel inset puts the middle of the 1-wide border on pixel centres and keeps the
    // border inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

QColor mix(QColor a, QColor b, qreal t) {
    // t = 0 gives a and t = 1 gives b: from 100 to 200 at 0.25 the result is 125. Callers keep t
    // within 0 to 1, since nothing is clamped here.
    auto lerp = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

QColor lighter(QColor c, qreal amount) {
    return mix(c, QColor(255, 255, 255, c.alpha()), amount);
}
QColor darker(QColor c, qreal amount) {
    return mix(c, QColor(0, 0, 0, c.alpha()), amount);
}

bool savePng(const QImage& image, Channels channels, const QString& path) {
    const QImage out = image.convertToFormat(channels == Channels::Rgba ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImageWriter writer(path, "png");
    writer.setQuality(0);  // 0 = smallest file (strongest deflate)
    if (!writer.write(out)) {
        return false;
    }
    // The PNG colour type (byte 25: 2 = RGB, 6 = RGBA) must be what was asked for.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = f.read(26);
    // The length is tested first, so a file that is too short gives false before byte 25 is read.
    return head.size() == 26 && static_cast<unsigned char>(head[25]) == (channels == Channels::Rgba ? 6 : 2);
}

namespace {
void put16(QByteArray& b, quint16 v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}
void put32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// One icon image: BITMAPINFOHEADER, 32-bit BGRA rows bottom-up, then the AND mask.
QByteArray dib(const QImage& source) {
    // Images from newImage can be premultiplied; the icon rows need plain colour values next to
    // their alpha.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // The mask has one bit per pixel and its rows are padded to 4 bytes: 16 pixels take 4 bytes,
    // 48 take 8.
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray b;
    put32(b, 40);
    put32(b, static_cast<quint32>(w));
    // The icon format counts the colour rows and the mask rows together, hence twice the height.
    put32(b, static_cast<quint32>(2 * h));
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    put32(b, static_cast<quint32>(w * h * 4 + maskStride * h));
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            b.append(static_cast<char>(qBlue(line[x])));
            b.append(static_cast<char>(qGreen(line[x])));
            b.append(static_cast<char>(qRed(line[x])));
            b.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) == 0) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Only fully
                // transparent pixels are masked out; partial alpha stays in the colour rows.
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        b.append(row);
    }
    return b;
}
}  // namespace

bool saveIco(const std::vector<QImage>& images, const QString& path) {
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<quint16>(images.size()));
    // The images are encoded before the directory is written, because each entry needs the size of
    // its blob and the offset that follows from the earlier ones.
    std::vector<QByteArray> blobs;
    for (const QImage& image : images) {
        blobs.push_back(dib(image));
    }
    // The first blob follows the 6-byte header and the 16-byte entries: with 3 images it starts at
    // 54.
    quint32 offset = static_cast<quint32>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The size field is a single byte, and 0 stands for 256.
        out.append(static_cast<char>(images[i].width() >= 256 ? 0 : images[i].width()));
        out.append(static_cast<char>(images[i].height() >= 256 ? 0 : images[i].height()));
        out.append('\0');  // no palette
        out.append('\0');
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, static_cast<quint32>(blobs[i].size()));
        put32(out, offset);
        offset += static_cast<quint32>(blobs[i].size());
    }
    // Same order as the entries, or the offsets above would point to the wrong image.
    for (const QByteArray& blob : blobs) {
        out.append(blob);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return f.write(out) == out.size();
}

}  // namespace art
