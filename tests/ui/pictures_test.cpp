// The embedded pictures: every file is complete and has its pixel size and
// format, and the pictures fit the places the pages give them.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ui/pictures.h"

namespace {

enum class Kind { Rgb, Rgba, Icon };

struct Expected {
    const char* name;
    int width;
    int height;
    Kind kind;
};

// Sizes and formats of every picture. Button strips are RGBA (rounded faces).
const Expected kExpected[] = {
    {"TARVO_logoBytes", 2929, 985, Kind::Rgba},
    {"mainIconBytes", 128, 128, Kind::Icon},
    {"lampBytes", 37, 36, Kind::Rgb},
    {"原图修改Bytes", 1232, 576, Kind::Rgba},
    {"原图修改_cnBytes", 1232, 576, Kind::Rgba},
    {"原图修改_绿点Bytes", 46, 46, Kind::Rgba},
    {"range_750Bytes", 256, 254, Kind::Rgba},
    {"range_1000Bytes", 256, 254, Kind::Rgba},
    {"range_1500Bytes", 256, 254, Kind::Rgba},
    {"range_3000Bytes", 256, 254, Kind::Rgba},
    {"二页侧边栏Bytes", 300, 562, Kind::Rgba},
    {"二页侧边栏_cnBytes", 300, 562, Kind::Rgba},
    {"展开符Bytes", 48, 16, Kind::Rgb},
    {"btn_NULLBytes", 399, 34, Kind::Rgba},
    {"btn_RUN_FWDBytes", 399, 34, Kind::Rgba},
    {"btn_RUN_FWD_cnBytes", 399, 34, Kind::Rgba},
    {"btn_RUN_REVBytes", 399, 34, Kind::Rgba},
    {"btn_RUN_REV_cnBytes", 399, 34, Kind::Rgba},
    {"btn_JOG_FWDBytes", 399, 34, Kind::Rgba},
    {"btn_JOG_FWD_cnBytes", 399, 34, Kind::Rgba},
    {"btn_JOG_REVBytes", 398, 34, Kind::Rgba},
    {"btn_JOG_REV_cnBytes", 399, 34, Kind::Rgba},
    {"btn_STOPBytes", 399, 34, Kind::Rgba},
    {"btn_STOP_cnBytes", 399, 34, Kind::Rgba},
    {"btn_COAST_STOPBytes", 399, 34, Kind::Rgba},
    {"btn_COAST_STOP_cnBytes", 399, 34, Kind::Rgba},
    {"btn_Decelerate_STOPBytes", 399, 34, Kind::Rgba},
    {"btn_Decelerate_STOP_cnBytes", 399, 34, Kind::Rgba},
    {"btn_RESETBytes", 399, 34, Kind::Rgba},
    {"btn_RESET_cnBytes", 399, 34, Kind::Rgba},
    {"btn_Reset2Bytes", 273, 29, Kind::Rgba},
    {"btn_Reset2_cnBytes", 273, 29, Kind::Rgba},
    {"btn_UploadBytes", 378, 29, Kind::Rgba},
    {"btn_Upload_cnBytes", 360, 29, Kind::Rgba},
    {"btn_DownloadBytes", 360, 29, Kind::Rgba},
    {"btn_Download_cnBytes", 360, 29, Kind::Rgba},
    {"btn_SaveBytes", 360, 29, Kind::Rgba},
    {"btn_Save_cnBytes", 360, 29, Kind::Rgba},
};

class Pictures : public ::testing::Test {
protected:
    // The icon decoder is a plugin; plugins load once an application exists.
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");  // no display needed to decode pictures
            }
            static int argc = 1;
            static char name[] = "ui_pictures_test";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    // Gone before the program's static objects are torn down.
    static void TearDownTestSuite() { app_.reset(); }
    static std::unique_ptr<QGuiApplication> app_;
};
std::unique_ptr<QGuiApplication> Pictures::app_;

QImage picture(const char* name) {
    const vdx::PictureBytes bytes = vdx::pictureBytes(name);
    return vdx::decodePicture(bytes).convertToFormat(QImage::Format_ARGB32);
}

quint32 be32(const unsigned char* p) {
    return qFromBigEndian<quint32>(p);
}
quint16 le16(const unsigned char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const unsigned char* p) {
    return qFromLittleEndian<quint32>(p);
}

// Walks the PNG chunks: signature, IHDR first, IEND last and exactly at the end.
// Returns an error text, empty when the file is sound.
std::string checkPngChunks(vdx::PictureBytes b) {
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 + 25 + 12 || !std::equal(signature, signature + 8, b.begin())) {
        return "no PNG signature";
    }
    std::size_t at = 8;
    std::string first;
    std::string last;
    while (at + 12 <= b.size()) {
        const std::size_t length = be32(&b[at]);
        const std::string type(reinterpret_cast<const char*>(&b[at + 4]), 4);
        if (first.empty()) {
            first = type;
        }
        last = type;
        at += 12 + length;
        if (type == "IEND") {
            break;
        }
    }
    if (first != "IHDR") {
        return "first chunk is " + first;
    }
    if (last != "IEND") {
        return "no IEND chunk";
    }
    if (at != b.size()) {
        return "bytes after IEND or a chunk running past the end";
    }
    return {};
}

TEST_F(Pictures, EveryPictureIsEmbeddedOnceUnderItsName) {
    std::set<std::string> expected;
    for (const Expected& e : kExpected) {
        expected.insert(e.name);
        EXPECT_FALSE(vdx::pictureBytes(e.name).empty()) << e.name;
    }
    std::set<std::string> embedded;
    for (const vdx::PictureEntry& entry : vdx::pictureTable()) {
        EXPECT_TRUE(embedded.insert(std::string(entry.name)).second) << "twice: " << entry.name;
        // The ASCII global finds the same bytes as the lookup name.
        EXPECT_EQ(vdx::pictureBytes(entry.cppName).data(), entry.bytes.data()) << entry.cppName;
    }
    EXPECT_EQ(embedded, expected);
    EXPECT_EQ(vdx::pictureBytes("原图修改_cnBytes").data(), controlPanel_cnBytes.data());
    EXPECT_EQ(vdx::pictureBytes("展开符Bytes").data(), treeGlyphsBytes.data());
    EXPECT_EQ(vdx::pictureBytes("btn_RUN_FWDBytes").data(), btn_RUN_FWDBytes.data());
    EXPECT_TRUE(vdx::pictureBytes("btn_run_fwdBytes").empty());
    EXPECT_TRUE(vdx::pictureBytes("").empty());
}

TEST_F(Pictures, PngFilesHaveTheirSizeAndColourType) {
    for (const Expected& e : kExpected) {
        if (e.kind == Kind::Icon) {
            continue;
        }
        SCOPED_TRACE(e.name);
        const vdx::PictureBytes b = vdx::pictureBytes(e.name);
        ASSERT_EQ(checkPngChunks(b), "");
        // IHDR: width, height, bit depth 8, colour type 2 (RGB) or 6 (RGBA).
        EXPECT_EQ(be32(&b[16]), static_cast<quint32>(e.width));
        EXPECT_EQ(be32(&b[20]), static_cast<quint32>(e.height));
        EXPECT_EQ(b[24], 8);
        EXPECT_EQ(b[25], e.kind == Kind::Rgba ? 6 : 2);
        const QImage image = vdx::decodePicture(b);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(e.width, e.height));
        EXPECT_EQ(image.hasAlphaChannel(), e.kind == Kind::Rgba);
    }
}

TEST_F(Pictures, IconHoldsA64AndA128ImageAt32Bits) {
    const vdx::PictureBytes b = mainIconBytes;
    ASSERT_GE(b.size(), 6u + 2 * 16u);
    EXPECT_EQ(le16(&b[0]), 0);
    EXPECT_EQ(le16(&b[2]), 1);  // icon, not cursor
    ASSERT_EQ(le16(&b[4]), 2);
    std::size_t end = 6 + 2 * 16;
    const int sides[] = {64, 128};
    for (int i = 0; i < 2; ++i) {
        const unsigned char* entry = &b[6 + 16 * i];
        EXPECT_EQ(entry[0], sides[i]);
        EXPECT_EQ(entry[1], sides[i]);
        EXPECT_EQ(le16(entry + 6), 32);  // bits per pixel
        const std::size_t size = le32(entry + 8);
        const std::size_t offset = le32(entry + 12);
        EXPECT_EQ(offset, end) << "images follow each other";
        ASSERT_LE(offset + size, b.size());
        // A 32-bit DIB: header size 40, double height (XOR and AND masks), 32 bits.
        EXPECT_EQ(le32(&b[offset]), 40u);
        EXPECT_EQ(le32(&b[offset + 4]), static_cast<quint32>(sides[i]));
        EXPECT_EQ(le32(&b[offset + 8]), static_cast<quint32>(2 * sides[i]));
        EXPECT_EQ(le16(&b[offset + 14]), 32);
        end = offset + size;
    }
    EXPECT_EQ(end, b.size()) << "no trailing bytes";
    const QList<QImage> images = vdx::decodeIcon(b);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].size(), QSize(64, 64));
    EXPECT_EQ(images[1].size(), QSize(128, 128));
    // Opaque in the middle, clear in the rounded corners.
    EXPECT_EQ(qAlpha(images[1].pixel(64, 64)), 255);
    EXPECT_EQ(qAlpha(images[1].pixel(0, 0)), 0);
}

// Largest difference of any channel between two pixels.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// The lit lamp, placed at `topLeft` on `ground`, covers the printed socket: outside
// its lens every lamp pixel equals the picture under it; inside, the lens differs.
void expectLampFits(const QImage& ground, QPoint topLeft) {
    const QImage lamp = picture("lampBytes");
    int lensDifferences = 0;
    for (int y = 0; y < lamp.height(); ++y) {
        for (int x = 0; x < lamp.width(); ++x) {
            const double r = std::hypot(x + 0.5 - 18.5, y + 0.5 - 18.0);
            const QRgb under = ground.pixel(topLeft + QPoint(x, y));
            if (r > 13.5) {
                ASSERT_LE(channelDistance(lamp.pixel(x, y), under), 1)
                    << "lamp pixel " << x << "," << y << " at " << topLeft.x() << "," << topLeft.y();
            } else if (r < 10.0 && channelDistance(lamp.pixel(x, y), under) > 40) {
                ++lensDifferences;
            }
        }
    }
    EXPECT_GT(lensDifferences, 200) << "a dark socket is printed under the lamp at " << topLeft.x() << ","
                                    << topLeft.y();
}

TEST_F(Pictures, LampsCoverTheirSocketsPixelForPixel) {
    // Control page lamps at page left 87 and these tops; the background sits at (30, 30).
    for (const char* name : {"原图修改Bytes", "原图修改_cnBytes"}) {
        SCOPED_TRACE(name);
        const QImage background = picture(name);
        for (int top : {59, 131, 205, 278, 351}) {
            expectLampFits(background, QPoint(87 - 30, top - 30));
        }
    }
    // The parameter page's Connect lamp at (254, 26) on the side panel.
    for (const char* name : {"二页侧边栏Bytes", "二页侧边栏_cnBytes"}) {
        SCOPED_TRACE(name);
        expectLampFits(picture(name), QPoint(254, 26));
    }
}

// The speed needle as the gauge draws it: a filled triangle with truncated corner
// offsets around (125, 125) of its 250 x 250 paint box, for every raw value that
// turns it once round the dial.
QImage speedNeedleSweep() {
    QImage mask(250, 250, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    const double rad = 0.017453292519943295;
    auto corner = [rad](double r, double degrees) {
        return QPoint(125 + static_cast<int>(std::trunc(r * std::cos(degrees * rad))),
                      125 + static_cast<int>(std::trunc(r * std::sin(degrees * rad))));
    };
    for (int raw = 0; raw * 0.0634 <= 361.0; ++raw) {
        const double a = 111 + 0.0634 * raw;
        const QPoint triangle[] = {corner(25, a + 10), corner(25, a - 10), corner(80, a + 1)};
        p.drawPolygon(triangle, 3);
    }
    return mask;
}

// Whether the speed dial under the paint box (495, 115) is white wherever the
// needle can be. `origin` is where the picture lies on the page.
void expectWhiteUnderNeedle(const QImage& image, QPoint origin) {
    const QImage sweep = speedNeedleSweep();
    int covered = 0;
    for (int y = 0; y < sweep.height(); ++y) {
        for (int x = 0; x < sweep.width(); ++x) {
            if (qAlpha(sweep.pixel(x, y)) == 0) {
                continue;
            }
            ++covered;
            const QPoint at = QPoint(495 + x, 115 + y) - origin;
            ASSERT_EQ(image.pixel(at), qRgba(255, 255, 255, 255)) << "paint box pixel " << x << "," << y;
        }
    }
    EXPECT_GT(covered, 15000) << "the sweep covers the ring between radius 25 and 80";
}

TEST_F(Pictures, SpeedDialIsWhiteWhereverTheNeedleSweeps) {
    for (const char* name : {"range_750Bytes", "range_1000Bytes", "range_1500Bytes", "range_3000Bytes"}) {
        SCOPED_TRACE(name);
        expectWhiteUnderNeedle(picture(name), QPoint(491, 109));
    }
    for (const char* name : {"原图修改Bytes", "原图修改_cnBytes"}) {
        SCOPED_TRACE(name);
        expectWhiteUnderNeedle(picture(name), QPoint(30, 30));
    }
}

// Dark pixels (printed ink) of `image` within `radius` of `centre`.
int inkNear(const QImage& image, QPointF centre, double radius) {
    int count = 0;
    for (int y = static_cast<int>(centre.y() - radius); y <= centre.y() + radius; ++y) {
        for (int x = static_cast<int>(centre.x() - radius); x <= centre.x() + radius; ++x) {
            if (!image.rect().contains(x, y) || std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > radius) {
                continue;
            }
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) == 255 && qGray(c) < 110) {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(Pictures, DialFacesAreCentredOnTheNeedleWithLabelsAtTheirAngles) {
    const QPointF centre(129.5, 131.5);  // face pixel (129, 131)
    for (const char* name : {"range_750Bytes", "range_1000Bytes", "range_1500Bytes", "range_3000Bytes"}) {
        SCOPED_TRACE(name);
        const QImage face = picture(name);
        // The opaque disc is centred on the needle's pivot.
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const double a = qAlpha(face.pixel(x, y)) / 255.0;
                sx += a * (x + 0.5);
                sy += a * (y + 0.5);
                n += a;
            }
        }
        EXPECT_NEAR(sx / n, centre.x(), 0.3);
        EXPECT_NEAR(sy / n, centre.y(), 0.6);  // the rim's lowest half pixel is cut off by the picture's edge
        // Ink at each of the sixteen label angles, 111 to 428 degrees clockwise, and none
        // in the gaps halfway between two labels.
        for (int k = 0; k <= 15; ++k) {
            const double a = (111 + k * 317.0 / 15) * 0.017453292519943295;
            EXPECT_GT(inkNear(face, centre + QPointF(std::cos(a), std::sin(a)) * 99, 9), 6) << "label " << k;
        }
        for (int k = 0; k < 15; ++k) {
            const double a = (111 + (k + 0.5) * 317.0 / 15) * 0.017453292519943295;
            EXPECT_EQ(inkNear(face, centre + QPointF(std::cos(a), std::sin(a)) * 97, 3), 0) << "gap " << k;
        }
    }
}

TEST_F(Pictures, FrequencyKnobFaceIsUniformUnderTheNeedle) {
    // The needle: 32 long, pen 3, from pixel (35, 35) of the paint box at (1120, 498),
    // drawn and erased at any angle; under it the knob face must be one colour.
    QImage sweep(70, 70, QImage::Format_ARGB32);
    sweep.fill(Qt::transparent);
    {
        QPainter p(&sweep);
        p.setPen(QPen(Qt::black, 3));
        for (double a = 0; a < 360; a += 0.25) {
            const double rad = a * 0.017453292519943295;
            p.drawLine(35, 35, 35 + static_cast<int>(std::trunc(32 * std::cos(rad))),
                       35 + static_cast<int>(std::trunc(32 * std::sin(rad))));
        }
    }
    const std::pair<const char*, QRgb> faces[] = {{"原图修改Bytes", qRgba(0x7B, 0x7B, 0x7B, 255)},
                                                  {"原图修改_cnBytes", qRgba(54, 191, 191, 255)}};
    for (const auto& [name, colour] : faces) {
        SCOPED_TRACE(name);
        const QImage background = picture(name);
        for (int y = 0; y < 70; ++y) {
            for (int x = 0; x < 70; ++x) {
                if (qAlpha(sweep.pixel(x, y)) != 0) {
                    ASSERT_EQ(background.pixel(1120 - 30 + x, 498 - 30 + y), colour) << x << "," << y;
                }
            }
        }
        // The scale's marks surround the face: ink at 0 Hz (132 degrees) and 50 Hz (47 degrees).
        const QPointF centre(1125.5, 503.5);
        for (double a : {132.0, 407.0}) {
            const double rad = a * 0.017453292519943295;
            EXPECT_GT(inkNear(background, centre + QPointF(std::cos(rad), std::sin(rad)) * 51, 4), 3) << a;
        }
    }
}

// Dark ink pixels of `image` inside `r`.
int inkIn(const QImage& image, const QRect& r) {
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += qAlpha(c) == 255 && qGray(c) < 110 ? 1 : 0;
        }
    }
    return count;
}

// Mean colour of `r`.
QColor meanColour(const QImage& image, const QRect& r) {
    double red = 0, green = 0, blue = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            red += qRed(image.pixel(x, y));
            green += qGreen(image.pixel(x, y));
            blue += qBlue(image.pixel(x, y));
        }
    }
    const double n = static_cast<double>(r.width()) * r.height();
    return QColor(static_cast<int>(red / n), static_cast<int>(green / n), static_cast<int>(blue / n));
}

TEST_F(Pictures, LabelsSitWhereThePagesPutTheirWidgets) {
    for (const char* name : {"原图修改Bytes", "原图修改_cnBytes"}) {
        SCOPED_TRACE(name);
        const QImage background = picture(name);
        // A label to the right of every lamp socket (lamps at page left 87, 37 x 36).
        for (int top : {59, 131, 205, 278, 351}) {
            EXPECT_GT(inkIn(background, QRect(87 - 30 + 45, top - 30 + 8, 90, 20)), 20) << top;
        }
        // SPEED above the dial, whose rim reaches up to about 157 pixels above its centre.
        EXPECT_GT(inkIn(background, QRect(540, 20, 100, 30)), 20);
        // The title plate across the middle, between the dial and the button rows.
        const QColor plate = meanColour(background, QRect(560, 398, 110, 20));
        EXPECT_LT(plate.lightness(), 200);
    }
    const std::pair<const char*, bool> panels[] = {{"二页侧边栏Bytes", false}, {"二页侧边栏_cnBytes", true}};
    for (const auto& [name, chinese] : panels) {
        SCOPED_TRACE(name);
        const QImage side = picture(name);
        // Connect to the left of the lamp at (254, 26), File Path above the edit at (15, 140).
        EXPECT_GT(inkIn(side, QRect(150, 34, 100, 20)), 20);
        EXPECT_GT(inkIn(side, QRect(15, 120, 110, 19)), 20);
        EXPECT_EQ(inkIn(side, QRect(15, 140, 190, 40)), 0) << "nothing printed under the edit";
        // The two note boxes, between the edit and the EEPROM box and below the box,
        // dark grey in English and teal in Chinese, with light text.
        for (const QRect& note : {QRect(20, 200, 260, 50), QRect(20, 298, 260, 50)}) {
            const QColor c = meanColour(side, note);
            if (chinese) {
                EXPECT_GT(c.green(), c.red() + 60) << note.y();
            } else {
                EXPECT_LT(c.lightness(), 110) << note.y();
                EXPECT_LT(std::abs(c.red() - c.blue()), 25) << note.y();
            }
        }
    }
}

struct FrameColour {
    double red = 0, green = 0, blue = 0;
    int labelPixels = 0;  // near-white pixels
};

// Mean colour of the opaque pixels of one frame, and its white (label) pixels.
FrameColour frameColour(const QImage& strip, int frame) {
    const int w = strip.width() / 3;
    FrameColour c;
    int n = 0;
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = frame * w; x < (frame + 1) * w; ++x) {
            const QRgb p = strip.pixel(x, y);
            if (qAlpha(p) < 255) {
                continue;
            }
            if (qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235) {
                ++c.labelPixels;
                continue;
            }
            c.red += qRed(p);
            c.green += qGreen(p);
            c.blue += qBlue(p);
            ++n;
        }
    }
    c.red /= n;
    c.green /= n;
    c.blue /= n;
    return c;
}

TEST_F(Pictures, ButtonFacesDarkInEnglishTealInChineseLightGreyWhenPressed) {
    const char* const buttons[] = {"RUN_FWD",         "RUN_REV", "JOG_FWD", "JOG_REV", "STOP",     "COAST_STOP",
                                   "Decelerate_STOP", "RESET",   "Reset2",  "Upload",  "Download", "Save"};
    auto isTeal = [](const FrameColour& c) { return c.green > c.red + 60 && c.blue > c.red + 60; };
    auto isDarkGrey = [](const FrameColour& c) {
        return c.red < 110 && std::abs(c.red - c.blue) < 20 && std::abs(c.red - c.green) < 20;
    };
    auto isLightGrey = [](const FrameColour& c) {
        return c.red > 120 && c.red < 220 && std::abs(c.red - c.blue) < 20 && std::abs(c.red - c.green) < 20;
    };
    for (const char* b : buttons) {
        for (bool chinese : {false, true}) {
            const std::string name = std::string("btn_") + b + (chinese ? "_cnBytes" : "Bytes");
            SCOPED_TRACE(name);
            const QImage strip = picture(name.c_str());
            const FrameColour normal = frameColour(strip, 0);
            const FrameColour over = frameColour(strip, 1);
            const FrameColour pressed = frameColour(strip, 2);
            if (chinese || std::string(b) == "STOP") {
                EXPECT_TRUE(isTeal(normal)) << normal.red << " " << normal.green << " " << normal.blue;
                EXPECT_TRUE(isTeal(over));
            } else {
                EXPECT_TRUE(isDarkGrey(normal)) << normal.red << " " << normal.green << " " << normal.blue;
                EXPECT_TRUE(isDarkGrey(over)) << over.red << " " << over.green << " " << over.blue;
            }
            EXPECT_TRUE(isLightGrey(pressed)) << pressed.red << " " << pressed.green << " " << pressed.blue;
            EXPECT_NE(normal.red + normal.green, over.red + over.green) << "pointer-over frame differs";
            for (const FrameColour& f : {normal, over, pressed}) {
                EXPECT_GT(f.labelPixels, 15) << "white label in every frame";
            }
        }
    }
    // The neutral button: orange faces without a label.
    const QImage null = picture("btn_NULLBytes");
    for (int frame = 0; frame < 3; ++frame) {
        const FrameColour c = frameColour(null, frame);
        EXPECT_GT(c.red, c.green + 40) << frame;
        EXPECT_GT(c.green, c.blue + 40) << frame;
        EXPECT_EQ(c.labelPixels, 0) << frame;
    }
}

TEST_F(Pictures, TreeGlyphsArePlusMinusAndBlank) {
    const QImage glyphs = picture("展开符Bytes");
    auto dark = [&](int x, int y) { return qGray(glyphs.pixel(x, y)) < 140; };
    // Horizontal stroke through both boxes; a vertical stroke only in the plus.
    EXPECT_TRUE(dark(5, 7) && dark(10, 8));
    EXPECT_TRUE(dark(16 + 5, 7) && dark(16 + 10, 8));
    EXPECT_TRUE(dark(7, 5) && dark(8, 10));
    EXPECT_FALSE(dark(16 + 7, 5) || dark(16 + 8, 10));
    // Both boxes are framed.
    for (int x0 : {0, 16}) {
        EXPECT_TRUE(dark(x0 + 3, 8) && dark(x0 + 12, 8) && dark(x0 + 8, 3) && dark(x0 + 8, 12));
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 32; x < 48; ++x) {
            ASSERT_EQ(glyphs.pixel(x, y), qRgba(255, 255, 255, 255)) << "third glyph is blank";
        }
    }
}

}  // namespace
