/*
 * Builds both pages over the same rectangle and switches between them by visibility alone, so a
 * hidden page keeps its widgets. Gui_page2 must run first, because the switch uses the pointers it
 * sets. Each switch also records in pageState whether the control page shows.
 */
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
// Red, green and blue are all 223, so either channel order gives this grey.
constexpr uint32_t kPageColour = 14671839;  // 0xDFDFDF

QWidget* newPage(QWidget* parent) {
    // Reaches below the content panel; the rest is clipped.
    return vdx::newFilledPanel(parent, QRect(0, 60, 1280, 700), kPageColour);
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
