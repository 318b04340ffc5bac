#include "ui/gui_ImageButton.h"

#include <QAccessible>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

#include "common/language.h"
#include "ui/colors.h"

namespace vdx {

namespace {

// A picture's size in the pages' pixels: its pixels over its device pixel ratio.
QSize logicalSize(const QImage& image) {
    return image.deviceIndependentSize().toSize();
}

// Whether a widget is drawn on a high-density screen, where @2x pictures are chosen.
bool onDenseScreen(const QWidget* widget) {
    return widget->devicePixelRatioF() > 1.0;
}

}  // namespace

// ---------------------------------------------------------------- PictureSource

QImage PictureSource::decode(const QWidget* widget, PictureBytes bytes) {
    bytes_ = bytes;
    dense_ = onDenseScreen(widget);
    return decodePicture(bytes, widget->devicePixelRatioF());
}

bool PictureSource::outdated(const QWidget* widget) const {
    return !bytes_.empty() && dense_ != onDenseScreen(widget);
}

// ---------------------------------------------------------------- ImageView

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

bool ImageView::loadPicture(PictureBytes bytes) {
    PictureSource source;
    const QImage image = source.decode(this, bytes);
    setPicture(image);
    source_ = source;
    return !image.isNull();
}

void ImageView::setPicture(const QImage& picture) {
    source_.forget();
    picture_ = picture;
    scaled_ = QImage();
    greyedImage_ = QImage();
    applyAutoSize();
    update();
}

void ImageView::setAutoSize(bool on) {
    autoSize_ = on;
    applyAutoSize();
}

void ImageView::setProportional(bool on) {
    proportional_ = on;
    scaled_ = QImage();
    update();
}

void ImageView::setGreyed(bool on) {
    if (on == greyed_)
        return;
    greyed_ = on;
    update();
}

void ImageView::setTransparent(bool on) {
    transparent_ = on;
    setAutoFillBackground(!on);
    update();
}

void ImageView::applyAutoSize() {
    if (autoSize_ && !picture_.isNull()) {
        resize(logicalSize(picture_));
    }
}

QRect ImageView::pictureRect() const {
    if (picture_.isNull()) {
        return {};
    }
    const QSize size = logicalSize(picture_);
    const qint64 pw = size.width();
    const qint64 ph = size.height();
    const qint64 w = width();
    const qint64 h = height();
    if (!proportional_ || (pw <= w && ph <= h) || w <= 0 || h <= 0) {
        return QRect(0, 0, static_cast<int>(pw), static_cast<int>(ph));
    }
    if (pw * h > ph * w) {  // the width limits the picture
        return QRect(0, 0, static_cast<int>(w), static_cast<int>(ph * w / pw));
    }
    return QRect(0, 0, static_cast<int>(pw * h / ph), static_cast<int>(h));
}

QSize ImageView::sizeHint() const {
    return picture_.isNull() ? QWidget::sizeHint() : logicalSize(picture_);
}

void ImageView::paintEvent(QPaintEvent*) {
    if (source_.outdated(this)) {
        loadPicture(source_.bytes());  // moved to a screen of another density: the picture for it
    }
    if (picture_.isNull()) {
        return;
    }
    const QRect target = pictureRect();
    QPainter painter(this);
    const QImage* shown = &picture_;
    if (target.size() != logicalSize(picture_)) {
        if (logicalSize(scaled_) != target.size()) {
            const qreal ratio = picture_.devicePixelRatio();
            scaled_ = picture_.scaled(target.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            scaled_.setDevicePixelRatio(ratio);
        }
        shown = &scaled_;
    }
    if (greyed_) {
        if (greyedImage_.size() != shown->size() || greyedImage_.devicePixelRatio() != shown->devicePixelRatio()) {
            greyedImage_ = greyedPicture(*shown);
        }
        shown = &greyedImage_;
    }
    painter.drawImage(target.topLeft(), *shown);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown_) {
        onMouseDown_(event->button());
    }
    QWidget::mousePressEvent(event);
}

void ImageView::resizeEvent(QResizeEvent* event) {
    scaled_ = QImage();
    greyedImage_ = QImage();
    QWidget::resizeEvent(event);
}

// ---------------------------------------------------------------- ImageButton

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
    // Tab reaches a picture button; a mouse click leaves the focus where it is
    // (in the setpoint edit, say), so no focus mark appears after a click.
    setFocusPolicy(Qt::TabFocus);
}

bool ImageButton::loadPicture(PictureBytes bytes) {
    PictureSource source;
    const QImage image = source.decode(this, bytes);
    setPicture(image);
    source_ = source;
    return !image.isNull();
}

void ImageButton::setPicture(const QImage& strip) {
    source_.forget();
    strip_ = strip;
    applyAutoSize();
    update();
}

void ImageButton::setFrameCount(int count) {
    frameCount_ = std::max(1, count);
    applyAutoSize();
    update();
}

void ImageButton::setAutoSize(bool on) {
    autoSize_ = on;
    applyAutoSize();
}

void ImageButton::applyAutoSize() {
    if (autoSize_ && !strip_.isNull()) {
        resize(frameSize());
    }
}

QSize ImageButton::frameSize() const {
    const QSize strip = logicalSize(strip_);
    return QSize(strip.width() / frameCount_, strip.height());
}

QRect ImageButton::framePixels(int frame) const {
    // The frames of an @2x strip lie at twice the offsets of the picture's own.
    const QSize size = frameSize();
    const qreal ratio = strip_.devicePixelRatio();
    return QRect(qRound(frame * size.width() * ratio), 0, qRound(size.width() * ratio), qRound(size.height() * ratio));
}

int ImageButton::currentFrame() const {
    int frame = 0;
    if (isDown()) {
        frame = 2;
    } else if (hovered_) {
        frame = 1;
    }
    return std::min(frame, frameCount_ - 1);
}

QImage ImageButton::frameImage(int frame) const {
    QImage image = strip_.copy(framePixels(frame));
    image.setDevicePixelRatio(strip_.devicePixelRatio());
    return image;
}

QSize ImageButton::sizeHint() const {
    return strip_.isNull() ? QSize(0, 0) : frameSize();
}

void ImageButton::paintEvent(QPaintEvent*) {
    if (source_.outdated(this)) {
        loadPicture(source_.bytes());  // moved to a screen of another density: the strip for it
    }
    if (strip_.isNull()) {
        return;
    }
    const QSize size = frameSize();
    QPainter painter(this);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), strip_, QRectF(framePixels(currentFrame())));
    if (hasFocus())
        paintFocusMark(painter, QRect(QPoint(0, 0), size));
}

void ImageButton::paintFocusMark(QPainter& painter, const QRect& frame) {
    // A dotted white ring on a dark one, inside the picture's border: seen on every face colour.
    const QRectF ring = QRectF(frame).adjusted(3.5, 3.5, -3.5, -3.5);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colorFromBgr(kFocusMarkOutlineColor), 3));
    painter.drawRoundedRect(ring, 3, 3);
    painter.setPen(QPen(colorFromBgr(kFocusMarkColor), 1.5, Qt::DotLine));
    painter.drawRoundedRect(ring, 3, 3);
}

namespace {
// Enter or keypad Enter without another modifier.
bool isPlainEnter(const QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The same key event as Space: QAbstractButton presses on it and clicks on its release.
QKeyEvent asSpace(const QKeyEvent* event) {
    return QKeyEvent(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), event->isAutoRepeat());
}
}  // namespace

void ImageButton::keyPressEvent(QKeyEvent* event) {
    // Enter presses the button as Space does (Space is QAbstractButton's own):
    // down while held, clicked when let go, so a button that acts while held
    // (a jog) works from either key.
    if (isPlainEnter(event)) {
        QKeyEvent space = asSpace(event);
        QAbstractButton::keyPressEvent(&space);
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ImageButton::keyReleaseEvent(QKeyEvent* event) {
    if (isPlainEnter(event)) {
        QKeyEvent space = asSpace(event);
        QAbstractButton::keyReleaseEvent(&space);
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void ImageButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---------------------------------------------------------------- constructors

namespace {

struct ButtonPictures {
    const char* name;
    const PictureBytes* english;
    const PictureBytes* chinese;
    const char* englishCaption;  // the label drawn on the picture
    const char* chineseCaption;
};

// The button table: the names the pages pass, their two pictures and the captions drawn on them.
const ButtonPictures kButtonTable[] = {
    {"btn_RUN_FWD", &btn_RUN_FWDBytes, &btn_RUN_FWD_cnBytes, "RUN FWD", "正转运行"},
    {"btn_RUN_REV", &btn_RUN_REVBytes, &btn_RUN_REV_cnBytes, "RUN REV", "反转运行"},
    {"btn_JOG_FWD", &btn_JOG_FWDBytes, &btn_JOG_FWD_cnBytes, "JOG FWD", "点动正转"},
    {"btn_JOG_REV", &btn_JOG_REVBytes, &btn_JOG_REV_cnBytes, "JOG REV", "点动反转"},
    {"btn_STOP", &btn_STOPBytes, &btn_STOP_cnBytes, "STOP", "停止"},
    {"btn_COAST_STOP", &btn_COAST_STOPBytes, &btn_COAST_STOP_cnBytes, "COAST STOP", "自由停机"},
    {"btn_Decelerate_STOP", &btn_Decelerate_STOPBytes, &btn_Decelerate_STOP_cnBytes, "Decelerate STOP", "减速停机"},
    {"btn_RESET", &btn_RESETBytes, &btn_RESET_cnBytes, "RESET", "复位"},
    {"btn_Reset2", &btn_Reset2Bytes, &btn_Reset2_cnBytes, "Reset", "复位"},
    {"btn_Upload", &btn_UploadBytes, &btn_Upload_cnBytes, "UpLoad", "更新"},
    {"btn_Download", &btn_DownloadBytes, &btn_Download_cnBytes, "DownLoad", "下载"},
    {"btn_Save", &btn_SaveBytes, &btn_Save_cnBytes, "Save", "保存"},
};

}  // namespace

QString buttonCaption(const QString& name, bool chinese) {
    for (const ButtonPictures& b : kButtonTable) {
        if (name == QLatin1String(b.name))
            return QString::fromUtf8(chinese ? b.chineseCaption : b.englishCaption);
    }
    return {};
}

PictureBytes buttonPicture(const QString& name, bool chinese) {
    for (const ButtonPictures& b : kButtonTable) {
        if (name == QLatin1String(b.name)) {
            return chinese ? *b.chinese : *b.english;
        }
    }
    return btn_NULLBytes;
}

ImageButton* NewImageButton(QWidget* p, const QString& name) {
    auto* button = new ImageButton(p);
    button->setFrameCount(3);
    button->setAutoSize(true);
    button->loadPicture(buttonPicture(name, chineseCaptions()));
    // The caption drawn on the picture, for the tooltip and screen readers (no
    // mnemonic: a caption holds no "&").
    const QString caption = buttonCaption(name, chineseCaptions());
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(caption);
    button->show();
    return button;
}

ImageView* NewImage(QWidget* p) {
    auto* image = new ImageView(p);
    image->setGeometry(30, 30, 1232, 576);
    image->loadPicture(lampBytes);
    image->setAutoSize(true);
    image->setProportional(true);
    image->setTransparent(true);
    image->show();
    return image;
}

QTextEdit* NewRichEdit(QWidget* pnl) {
    auto* edit = new QTextEdit(pnl);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colorFromBgr(5987163));
    // Keep the selection drawn as it is while the read-out has no focus.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    edit->setPalette(palette);
    edit->setGeometry(2, 2, pnl->width() - 4, pnl->height() - 4);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setReadOnly(true);
    // A one-line read-out: no scroll bars, a small margin so the 20-point line fits.
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->document()->setDocumentMargin(2);
    setWholeText(edit, QStringLiteral("0"), 20, colorFromBgr(16777215), Caret::End);
    edit->show();
    return edit;
}

void setStateDescription(QWidget* widget, const QString& state) {
    if (widget->accessibleDescription() == state)
        return;
    widget->setAccessibleDescription(state);
    QAccessibleEvent changed(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC"));
}

}  // namespace vdx
