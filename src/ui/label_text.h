#pragma once
// A note in a label that shows only while it has something to say.

#include <QLabel>
#include <QString>

namespace vdx {

// Sets `text` on `label` and hides the label while the text is empty.
inline void showText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

}  // namespace vdx
