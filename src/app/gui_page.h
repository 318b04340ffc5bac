#pragma once
// The two pages of the main window, stacked in one place; one is visible.
class QWidget;

extern QWidget* pnlControl;  // page 1: control page
extern QWidget* pnlList;     // page 2: parameter list page

// Creates both pages on the content panel `p` and fills them; the control page
// is visible, the parameter list page hidden.
void Gui_page2(QWidget* p);

// 1 shows the control page, 2 the parameter list page; other numbers change nothing.
void Gui_page_SetVisitble(int page);
