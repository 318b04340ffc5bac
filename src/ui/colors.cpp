/*
 * Unpacks packed colour numbers into QColor, fills widget backgrounds through their palette, and
 * replaces a rich edit's text in one uniform format.
 */
#include "ui/colors.h"

namespace vdx {
QColor colorFromBgr(uint32_t value) {
    // Bits above the low 24 are dropped; 0x0000C8 gives red 200, green 0, blue 0.
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}
}  // namespace vdx

#include <QPalette>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

namespace vdx {

void fillBackground(QWidget* widget, uint32_t bgr) {
    // Without this a child widget may leave its Window colour unpainted.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colorFromBgr(bgr));
    widget->setPalette(palette);
}

QWidget* newFilledPanel(QWidget* parent, const QRect& bounds, uint32_t bgr) {
    auto* panel = new QWidget(parent);
    panel->setGeometry(bounds);
    fillBackground(panel, bgr);
    return panel;
}

void setWholeText(QTextEdit* edit, const QString& text, double pointSize, std::optional<QColor> colour, Caret caret) {
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontPointSize(pointSize);
    format.setFontFamilies({QStringLiteral("黑体")});
    if (colour)
        format.setForeground(*colour);
    cursor.mergeCharFormat(format);
    cursor.movePosition(caret == Caret::End ? QTextCursor::End : QTextCursor::Start);
    // textCursor() returned a copy, so the edit's caret moves, and the whole-text selection goes,
    // only here.
    edit->setTextCursor(cursor);
}

}  // namespace vdx
