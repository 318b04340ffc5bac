#pragma once
// Parameter list page: entry points the main window and the port settings
// window call. TEMPORARY: these build and refill nothing yet; the parameter
// page replaces this file with the real page behind the same signatures.
class QWidget;

// Builds the parameter list page on `page` (pnlList) of the main form `form`.
void Gui_list(QWidget* form, QWidget* page);

// Rebuilds the list rows from the active model table.
void Gui_list_update();
