#pragma once
// The pictures of the user interface, compiled into the program: each one is a
// read-only byte array holding one complete image file (PNG; the icon is a
// Windows icon file), so the program needs no file beside itself. The arrays
// are generated from assets/ at build time (assets/pictures.cmake lists them).
//
// Every picture has a lookup name, the one the pages use ("btn_RUN_FWDBytes",
// "原图修改_cnBytes", ...), and an ASCII C++ global. Where the lookup name is a
// valid identifier the two are the same; otherwise:
//
//   lookup name            C++ global              file in assets/
//   原图修改Bytes          controlPanelBytes       controlPanel.png
//   原图修改_cnBytes       controlPanel_cnBytes    controlPanel_cn.png
//   原图修改_绿点Bytes     dialKnobBytes           dialKnob.png
//   二页侧边栏Bytes        listSidePanelBytes      listSidePanel.png
//   二页侧边栏_cnBytes     listSidePanel_cnBytes   listSidePanel_cn.png
//   展开符Bytes            treeGlyphsBytes         treeGlyphs.png
//
// The other files are named after their global without "Bytes"
// (btn_RUN_FWD_cn.png holds btn_RUN_FWD_cnBytes). tools/artgen draws them all.
//
// Most pictures are also drawn at twice the pixels for high-density screens
// (lamp@2x.png beside lamp.png; assets/pictures.cmake lists them). They have no
// global of their own: picture2x finds the one of a picture, and
// decodePicture(bytes, devicePixelRatio) picks it for a screen, so a widget
// keeps its size in the pages' pixels and draws sharper.

#include <QByteArray>
#include <QImage>
#include <QList>

#include <span>
#include <string_view>

namespace vdx {

// One embedded image file.
using PictureBytes = std::span<const unsigned char>;

struct PictureEntry {
    std::string_view name;     // lookup name (UTF-8), "原图修改_cnBytes"
    std::string_view cppName;  // its C++ global, "controlPanel_cnBytes"
    PictureBytes bytes;
};

// Every embedded picture, in the order of assets/pictures.cmake.
std::span<const PictureEntry> pictureTable();

// A picture and its version at twice the pixels.
struct PictureAt2x {
    PictureBytes one;  // the picture (one of pictureTable's)
    PictureBytes two;  // the same drawn at twice the width and height
};

// Every picture that has an @2x version, in the order of assets/pictures.cmake.
std::span<const PictureAt2x> picture2xTable();

// The @2x version of a picture (the same embedded bytes as one of pictureTable's);
// an empty span when it has none.
PictureBytes picture2x(PictureBytes bytes);

// The picture of a lookup name or of a C++ global's name (exact, case-sensitive);
// an empty span when there is none.
PictureBytes pictureBytes(std::string_view name);

// The bytes as a QByteArray that shares the embedded data (no copy).
QByteArray pictureData(PictureBytes bytes);

// Decodes a picture; a null image when the bytes are no readable image. For an
// icon file this is its largest image.
QImage decodePicture(PictureBytes bytes);

// Decodes a picture for a screen of `devicePixelRatio`: above 1, its @2x
// version when it has one, marked with device pixel ratio 2, so that its size
// in the pages' pixels (QImage::deviceIndependentSize) is the picture's own;
// otherwise the picture itself, as decodePicture(bytes).
QImage decodePicture(PictureBytes bytes, qreal devicePixelRatio);

// Every image of an icon file, in file order; empty when it cannot be read.
QList<QImage> decodeIcon(PictureBytes bytes);

// `picture` greyed, as a lamp whose state is no longer current: each pixel
// moved 65 % of the way to its grey level and made more transparent (alpha
// times 0.7), so that a lit lamp still shows its colour, faintly, over a dark one.
QImage greyedPicture(const QImage& picture);

}  // namespace vdx

// The embedded pictures (see the table above for the names).
extern const vdx::PictureBytes TARVO_logoBytes;       // maker's logo, 2929 x 985 RGBA
extern const vdx::PictureBytes mainIconBytes;         // product icon: 64 x 64 and 128 x 128, 32 bpp
extern const vdx::PictureBytes lampBytes;             // lit lamp, 37 x 36 RGB
extern const vdx::PictureBytes controlPanelBytes;     // 原图修改Bytes: control page background, 1232 x 576
extern const vdx::PictureBytes controlPanel_cnBytes;  // 原图修改_cnBytes
extern const vdx::PictureBytes dialKnobBytes;         // 原图修改_绿点Bytes: speed dial centre knob, 46 x 46
extern const vdx::PictureBytes range_750Bytes;        // speed dial faces, 256 x 254
extern const vdx::PictureBytes range_1000Bytes;
extern const vdx::PictureBytes range_1500Bytes;
extern const vdx::PictureBytes range_3000Bytes;
extern const vdx::PictureBytes listSidePanelBytes;     // 二页侧边栏Bytes: parameter page side panel, 300 x 562
extern const vdx::PictureBytes listSidePanel_cnBytes;  // 二页侧边栏_cnBytes
extern const vdx::PictureBytes treeGlyphsBytes;        // 展开符Bytes: list state glyphs, 48 x 16 RGB
extern const vdx::PictureBytes btn_NULLBytes;          // neutral orange button
// Button strips: three frames (normal, pointer over, pressed) side by side.
extern const vdx::PictureBytes btn_RUN_FWDBytes;
extern const vdx::PictureBytes btn_RUN_FWD_cnBytes;
extern const vdx::PictureBytes btn_RUN_REVBytes;
extern const vdx::PictureBytes btn_RUN_REV_cnBytes;
extern const vdx::PictureBytes btn_JOG_FWDBytes;
extern const vdx::PictureBytes btn_JOG_FWD_cnBytes;
extern const vdx::PictureBytes btn_JOG_REVBytes;
extern const vdx::PictureBytes btn_JOG_REV_cnBytes;
extern const vdx::PictureBytes btn_STOPBytes;
extern const vdx::PictureBytes btn_STOP_cnBytes;
extern const vdx::PictureBytes btn_COAST_STOPBytes;
extern const vdx::PictureBytes btn_COAST_STOP_cnBytes;
extern const vdx::PictureBytes btn_Decelerate_STOPBytes;
extern const vdx::PictureBytes btn_Decelerate_STOP_cnBytes;
extern const vdx::PictureBytes btn_RESETBytes;
extern const vdx::PictureBytes btn_RESET_cnBytes;
extern const vdx::PictureBytes btn_Reset2Bytes;
extern const vdx::PictureBytes btn_Reset2_cnBytes;
extern const vdx::PictureBytes btn_UploadBytes;
extern const vdx::PictureBytes btn_Upload_cnBytes;
extern const vdx::PictureBytes btn_DownloadBytes;
extern const vdx::PictureBytes btn_Download_cnBytes;
extern const vdx::PictureBytes btn_SaveBytes;
extern const vdx::PictureBytes btn_Save_cnBytes;
