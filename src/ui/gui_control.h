#pragma once
// Control page: entry points the main window and the port settings window
// call. TEMPORARY: these build and refill nothing yet; the control page
// replaces this file with the real page behind the same signatures.
class QWidget;

// Builds the control page's content on `page` (pnlControl).
void Gui_control(QWidget* page);

// Refills the six monitor slots from the active model's monitor items.
void Gui_control_update();
