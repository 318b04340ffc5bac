#pragma once
// The widgets the pages repeat: picture images (lamps, backgrounds, logo),
// picture buttons built from three-frame strips, and the monitor read-outs;
// with their constructors NewImageButton, NewImage and NewRichEdit.

#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QTextEdit>
#include <QWidget>

class QPainter;

#include <functional>

#include "ui/pictures.h"

namespace vdx {

// Which embedded picture a widget shows and for which screen density, so that
// the widget decodes it again, sharp, when it moves to a screen of another.
class PictureSource {
public:
    // The picture `bytes` for `widget`'s screen (its @2x version on a dense one).
    QImage decode(const QWidget* widget, PictureBytes bytes);
    // The widget shows a picture of no embedded source (set as an image).
    void forget() { bytes_ = {}; }
    // Whether the widget's picture came from `bytes()` for a screen of another
    // density than the widget's now.
    bool outdated(const QWidget* widget) const;
    PictureBytes bytes() const { return bytes_; }

private:
    PictureBytes bytes_;  // empty: no embedded source
    bool dense_ = false;  // decoded for a high-density screen
};

// An image showing one picture. Automatic size makes the widget the picture's
// size; proportional drawing scales a picture larger than the widget down to
// fit, keeping its aspect ratio, from the top-left corner (a smaller picture is
// drawn at its natural size there); transparent lets the parent show through
// where the picture is clear (otherwise the widget's background is filled first).
class ImageView : public QWidget {
public:
    explicit ImageView(QWidget* parent = nullptr);

    // Decodes and shows a picture; false (and an empty image) when it cannot be read.
    // On a high-density screen it is the picture's @2x version where there is
    // one (see decodePicture), chosen again when the widget moves to a screen
    // of another density; the widget's sizes stay those of the picture.
    bool loadPicture(PictureBytes bytes);
    // Shows `picture` as it is: its size in the pages' pixels is its pixels
    // over its device pixel ratio.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    void setAutoSize(bool on);
    bool autoSize() const { return autoSize_; }
    void setProportional(bool on);
    bool proportional() const { return proportional_; }
    void setTransparent(bool on);
    bool transparent() const { return transparent_; }
    // Draws the picture greyed (see greyedPicture): a lamp whose state is no
    // longer current. Whether it is shown at all stays with setVisible.
    void setGreyed(bool on);
    bool greyed() const { return greyed_; }

    // The rectangle the picture is drawn into, in widget pixels.
    QRect pictureRect() const;

    // Called on every mouse press on the image, with the button pressed.
    void setOnMouseDown(std::function<void(Qt::MouseButton)> handler) { onMouseDown_ = std::move(handler); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyAutoSize();

    PictureSource source_;  // what loadPicture decoded picture_ from; none after setPicture
    QImage picture_;
    QImage scaled_;       // the picture scaled for the current size, made on demand
    QImage greyedImage_;  // the picture as drawn, greyed, made on demand
    bool autoSize_ = false;
    bool greyed_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
    std::function<void(Qt::MouseButton)> onMouseDown_;
};

// A button drawn from a picture strip of `frameCount` equal frames side by side:
// frame 0 normal, frame 1 while the pointer is over it, frame 2 while pressed.
// A frame is the strip's width divided by the frame count (rounded down).
// With automatic size the button takes the size of one frame. Tab reaches it
// (a click does not take the focus); with the focus it shows a dotted ring over
// the picture, and Space or Enter presses it: down while the key is held,
// clicked when it is let go (a held key's repeats change nothing).
class ImageButton : public QAbstractButton {
public:
    explicit ImageButton(QWidget* parent = nullptr);

    // As ImageView's: the @2x strip on a high-density screen, the sizes those of the strip.
    bool loadPicture(PictureBytes bytes);
    void setPicture(const QImage& strip);
    const QImage& picture() const { return strip_; }

    void setFrameCount(int count);
    int frameCount() const { return frameCount_; }
    void setAutoSize(bool on);
    bool autoSize() const { return autoSize_; }

    // One frame's size in the pages' pixels.
    QSize frameSize() const;
    // The frame shown now: 0 normal, 1 pointer over, 2 pressed (limited to the frames there are).
    int currentFrame() const;
    QImage frameImage(int frame) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void applyAutoSize();
    static void paintFocusMark(QPainter& painter, const QRect& frame);
    QRect framePixels(int frame) const;  // the frame's rectangle in the strip's own pixels

    PictureSource source_;  // what loadPicture decoded strip_ from; none after setPicture
    QImage strip_;
    int frameCount_ = 1;
    bool autoSize_ = false;
    bool hovered_ = false;  // the pointer is over the button
};

// The picture of a button name: the exact (case-sensitive) name from the button
// table gives its Chinese picture when `chinese`, else its English one; any other
// name gives btn_NULLBytes.
PictureBytes buttonPicture(const QString& name, bool chinese);

// The caption drawn on the picture of a button name ("RUN FWD", "正转运行");
// empty for a name not in the button table.
QString buttonCaption(const QString& name, bool chinese);

// A picture button on p: three frames, sized to one frame, showing the picture of
// `name` in the language in use (see buttonPicture); left at the default position.
// Its object name is `name`, its text and tooltip the caption (buttonCaption).
ImageButton* NewImageButton(QWidget* p, const QString& name);

// A lamp image on p: the lit lamp picture, 37 x 36 at (30, 30), proportional,
// transparent and visible; the caller moves it and hides it.
ImageView* NewImage(QWidget* p);

// A monitor read-out filling pnl with a 2-pixel margin: dark grey, read-only, no
// word wrap, showing "0" in white 20-point "黑体", the caret after the text.
QTextEdit* NewRichEdit(QWidget* pnl);

// Sets the state a screen reader reads from `widget` (its accessible
// description: "on", "25.00 Hz") and, when it changed, tells the screen reader.
void setStateDescription(QWidget* widget, const QString& state);

// Maps the font names the pages ask for ("黑体") to the installed CJK sans font.
// Start-up calls it once; calling it again changes nothing.
void installFontSubstitutes();

}  // namespace vdx
