#pragma once
// Where the pages put the pictures, turned into each picture's own pixels.
// A "pixel (x, y)" of the pages is the square whose centre is (x + 0.5, y + 0.5).

#include <QPointF>
#include <QRectF>

#include <array>

namespace art::geo {

// Control page background, placed at page (30, 30); 1232 x 576.
inline constexpr int kBackgroundLeft = 30;
inline constexpr int kBackgroundTop = 30;
inline constexpr int kBackgroundWidth = 1232;
inline constexpr int kBackgroundHeight = 576;

// Lamps: 37 x 36 pictures at page left 87 and these tops.
inline constexpr int kLampWidth = 37;
inline constexpr int kLampHeight = 36;
inline constexpr QPointF kLampCentre{18.5, 18.0};  // centre of the lamp picture
inline constexpr int kLampPageLeft = 87;
inline constexpr std::array<int, 5> kLampPageTops{59, 131, 205, 278, 351};

// Speed dial: needle pivot is page pixel (620, 240) (paint box (495, 115) + (125, 125)).
inline constexpr QPointF kDialCentreBackground{620 - kBackgroundLeft + 0.5, 240 - kBackgroundTop + 0.5};
// Dial faces: 256 x 254 at page (491, 109); the pivot falls on face pixel (129, 131).
inline constexpr int kFaceWidth = 256;
inline constexpr int kFaceHeight = 254;
inline constexpr int kFacePageLeft = 491;
inline constexpr int kFacePageTop = 109;
inline constexpr QPointF kFaceCentre{129.5, 131.5};
// Needle angles: 0 at 111 degrees, full scale at 428 degrees, clockwise (y down).
inline constexpr double kScaleStart = 111.0;
inline constexpr double kScaleSweep = 317.0;
// The needle reaches radius 80 (coordinates truncated, 1-pixel pen): keep the face
// plain white out to this radius.
inline constexpr double kSweepClear = 84.5;
// Widgets lying on the dial, in face coordinates: speed read-out (page 590, 150, 50, 20)
// and range selector (page 585, 335, 60, 20).
inline constexpr QRectF kSpeedEditOnFace{590 - kFacePageLeft, 150 - kFacePageTop, 50, 20};
inline constexpr QRectF kRangeSetOnFace{585 - kFacePageLeft, 335 - kFacePageTop, 60, 20};
// Radii shared by the faces and the background so the two meet without a seam.
inline constexpr double kFaceRadius = 117.0;     // white disc
inline constexpr double kRimOuter = 123.0;       // grey rim around it
inline constexpr double kKnobFaceRadius = 21.5;  // printed knob under the knob picture

// Dial centre knob picture: 46 x 46 at page (597, 217); its centre is the pivot.
inline constexpr int kKnobPictureSize = 46;
inline constexpr QPointF kKnobPictureCentre{620 - 597 + 0.5, 240 - 217 + 0.5};

// Frequency knob: needle pivot is page pixel (1155, 533) (paint box (1120, 498) + (35, 35)).
inline constexpr QPointF kFreqCentreBackground{1155 - kBackgroundLeft + 0.5, 533 - kBackgroundTop + 0.5};
inline constexpr double kFreqFaceRadius = 40.0;  // uniform face; the needle is 32 long, 3 wide
inline constexpr double kFreqStart = 132.0;      // 0 Hz
inline constexpr double kFreqPerHz = 5.5;

// Parameter page side panel: 300 x 562; lamp at (254, 26); file path edit at (15, 140, 190, 40).
inline constexpr int kSideWidth = 300;
inline constexpr int kSideHeight = 562;
inline constexpr QPointF kSideLampTopLeft{254, 26};

}  // namespace art::geo
