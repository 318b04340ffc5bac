#include "app/gui_page.h"

#include <QPalette>
#include <QWidget>

#include "app/drive_view.h"
#include "app/gui.h"
#include "ui/colors.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"

QWidget* pnlControl = nullptr;
QWidget* pnlList = nullptr;

namespace {
constexpr uint32_t kPageColour = 14671839;  // 0xDFDFDF

QWidget* newPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setGeometry(0, 60, 1280, 700);  // reaches below the content panel; the rest is clipped
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, vdx::colorFromBgr(kPageColour));
    page->setPalette(palette);
    return page;
}
}  // namespace

void Gui_page2(QWidget* p) {
    pnlControl = newPage(p);
    Gui_control(pnlControl);
    Gui_control_publishTo(&pageState);  // the poller reads the slots' selections there
    pnlList = newPage(p);
    pnlList->setVisible(false);
    Gui_list(mainForm, pnlList);
}

void Gui_page_SetVisitble(int page) {
    if (page == 1) {
        pnlControl->setVisible(true);
        pnlList->setVisible(false);
        pageState.setControlPageVisible(true);
    } else if (page == 2) {
        pnlList->setVisible(true);
        pnlControl->setVisible(false);
        pageState.setControlPageVisible(false);
    }
}
