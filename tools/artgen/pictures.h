#pragma once
// Every picture of the user interface, drawn from scratch.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

namespace art {

// Control page (placed at page (30, 30), 1232 x 576, RGBA).
QImage controlBackground(bool chinese);
// One of the four speed dial faces (256 x 254, RGBA) for range 750, 1000, 1500 or 3000.
QImage dialFace(int range);
// The dark centre knob of the speed dial (46 x 46, RGBA).
QImage dialKnob();
// A lit status lamp (37 x 36, RGB).
QImage lampPicture();

// A three-frame button strip (normal, pointer over, pressed): `width` x `height`, RGBA.
enum class ButtonStyle { Dark, Teal, Orange };
QImage buttonStrip(int width, int height, const QString& label, ButtonStyle style);

// Parameter page side panel (300 x 562, RGBA) and the list's state glyphs (48 x 16, RGB).
QImage sidePanel(bool chinese);
QImage treeGlyphs();

// The maker's logo (2929 x 985, RGBA) and the product icon (square, RGBA).
QImage makerLogo();
QImage productIcon(int size);

// Shared pieces: an unlit lamp socket centred on `centre` (the lamp picture covers it).
void drawLampSocket(QPainter& p, QPointF centre);

}  // namespace art
