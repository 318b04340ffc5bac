#include "ui/gui_control.h"

// TEMPORARY: the control page brings its background, lamps, buttons, gauges and slots.
void Gui_control(QWidget* /*page*/) {}

void Gui_control_update() {}
