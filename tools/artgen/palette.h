#pragma once
// The colours every picture shares.

#include <QColor>

namespace art::pal {

inline const QColor kInk(0x2B, 0x2F, 0x35);         // printed text and marks
inline const QColor kCard(0xEC, 0xED, 0xEF);        // card faces on the pages
inline const QColor kLampGround(0xEC, 0xED, 0xEF);  // ground around every lamp socket
inline const QColor kCardBorder(0xC3, 0xC8, 0xCE);  // card outlines and dividers
inline const QColor kRule(0xA9, 0xAF, 0xB6);        // long rules
inline const QColor kDarkFace(0x3A, 0x3F, 0x46);    // English buttons and note boxes
inline const QColor kTeal(54, 191, 191);            // Chinese buttons, note boxes, knob face
inline const QColor kPressed(0x9C, 0xA2, 0xA9);     // the pressed frame of every button
inline const QColor kOrange(0xF3, 0x8A, 0x1C);      // the neutral button

}  // namespace art::pal
