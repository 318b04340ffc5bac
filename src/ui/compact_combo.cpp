#include "ui/compact_combo.h"

#include <QApplication>
#include <QComboBox>
#include <QProxyStyle>
#include <QStyleFactory>

namespace vdx {
namespace {

// The application's style, but a combo box's list drops down as a list
// (SH_ComboBox_Popup false) instead of a menu over the whole box, so that
// maxVisibleItems bounds its height.
class ListPopupStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void useListPopup(QComboBox* box, int rows) {
    if (box == nullptr)
        return;
    // A fresh base of the application's kind: a proxy takes ownership of its base.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    auto* style = new ListPopupStyle(base);
    style->setParent(box);
    box->setStyle(style);
    box->setMaxVisibleItems(rows);
}

}  // namespace vdx
