#include "ui/gui_list.h"

// TEMPORARY: the parameter page brings the list, its side panel and the rows.
void Gui_list(QWidget* /*form*/, QWidget* /*page*/) {
    Gui_list_update();
}

void Gui_list_update() {}
