#include "ui/gui_ImageButton.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

#include "common/language.h"
#include "ui/colors.h"

namespace vdx {

// ---------------------------------------------------------------- ImageView

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

bool ImageView::loadPicture(PictureBytes bytes) {
    const QImage image = decodePicture(bytes);
    setPicture(image);
    return !image.isNull();
}

void ImageView::setPicture(const QImage& picture) {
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
        resize(picture_.size());
    }
}

QRect ImageView::pictureRect() const {
    if (picture_.isNull()) {
        return {};
    }
    const qint64 pw = picture_.width();
    const qint64 ph = picture_.height();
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
    return picture_.isNull() ? QWidget::sizeHint() : picture_.size();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        return;
    }
    const QRect target = pictureRect();
    QPainter painter(this);
    const QImage* shown = &picture_;
    if (target.size() != picture_.size()) {
        if (scaled_.size() != target.size()) {
            scaled_ = picture_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        shown = &scaled_;
    }
    if (greyed_) {
        if (greyedImage_.size() != shown->size()) {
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
    // A picture button is clicked with the mouse; it takes no keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

bool ImageButton::loadPicture(PictureBytes bytes) {
    const QImage image = decodePicture(bytes);
    setPicture(image);
    return !image.isNull();
}

void ImageButton::setPicture(const QImage& strip) {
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
    return QSize(strip_.width() / frameCount_, strip_.height());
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
    const QSize size = frameSize();
    return strip_.copy(frame * size.width(), 0, size.width(), size.height());
}

QSize ImageButton::sizeHint() const {
    return strip_.isNull() ? QSize(0, 0) : frameSize();
}

void ImageButton::paintEvent(QPaintEvent*) {
    if (strip_.isNull()) {
        return;
    }
    const QSize size = frameSize();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), strip_, QRect(currentFrame() * size.width(), 0, size.width(), size.height()));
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
};

// The button table: the names the pages pass and their two pictures.
const ButtonPictures kButtonTable[] = {
    {"btn_RUN_FWD", &btn_RUN_FWDBytes, &btn_RUN_FWD_cnBytes},
    {"btn_RUN_REV", &btn_RUN_REVBytes, &btn_RUN_REV_cnBytes},
    {"btn_JOG_FWD", &btn_JOG_FWDBytes, &btn_JOG_FWD_cnBytes},
    {"btn_JOG_REV", &btn_JOG_REVBytes, &btn_JOG_REV_cnBytes},
    {"btn_STOP", &btn_STOPBytes, &btn_STOP_cnBytes},
    {"btn_COAST_STOP", &btn_COAST_STOPBytes, &btn_COAST_STOP_cnBytes},
    {"btn_Decelerate_STOP", &btn_Decelerate_STOPBytes, &btn_Decelerate_STOP_cnBytes},
    {"btn_RESET", &btn_RESETBytes, &btn_RESET_cnBytes},
    {"btn_Reset2", &btn_Reset2Bytes, &btn_Reset2_cnBytes},
    {"btn_Upload", &btn_UploadBytes, &btn_Upload_cnBytes},
    {"btn_Download", &btn_DownloadBytes, &btn_Download_cnBytes},
    {"btn_Save", &btn_SaveBytes, &btn_Save_cnBytes},
};

}  // namespace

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

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC"));
}

}  // namespace vdx
