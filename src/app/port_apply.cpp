/*
 * Carries the port window's choices into the global settings, the active model table, the pages
 * built from it and the link. Confirming adds what belongs to the running program: the choice is
 * remembered, the monitor slots are restored and the main window gets the focus. With no port in
 * the choice the model and pages still change, but the link is not run.
 */
#include "app/port_apply.h"

#include <QDebug>
#include <QTextEdit>

#include "app/drive_view.h"
#include "app/gui.h"
#include "app/remembered.h"
#include "common/logging.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"
#include "ui/list_view.h"

namespace vdx {

void applyPortSettings(PortSetWindow& form, DriveLink& link) {
    form.hide();
    link.stopPoller();  // nothing reads the active table or the pages while they change
    const PortSetChoice choice = form.choice();
    if (choice.hasPort) {
        Modbusini = Modbusinis{choice.address, choice.baudRate, choice.dataBits,
                               choice.parity,  choice.stopBits, choice.inverterAddress};
        // The braces above fill six members of a fresh Modbusinis, so these three must be set
        // again or each OK would put them back to their defaults.
        Modbusini.ResponseTimeout = choice.responseTimeout;
        Modbusini.Retries = choice.retries;
        Modbusini.ReadBlock = choice.readBlock;
        printLine(settingsLine(Modbusini));
    }
    lookupModel(choice.model.toStdString());
    // The title takes the name of the table now active, not the text chosen in the form.
    const std::string_view model = VDX_data_main.VDX_model_name;
    setTitleText(RichEdit2_t, QString::fromUtf8(model.data(), qsizetype(model.size())) + QLatin1String(kTitleSuffix));
    fillNames();
    Gui_control_update();
    Gui_list_update();
    updateTrendWindow();
    if (!choice.hasPort) {
        qInfo().noquote() << "No serial port chosen: the port list is empty, no link opened";
        return;
    }
    link.modbusRun(Modbusini, PollerTable::from(VDX_data_main));
}

void confirmPortSettings(PortSetWindow& form, DriveLink& link) {
    applyPortSettings(form, link);
    rememberPortChoice(form.choice());
    // Comes after the apply, which fills the table and the control page that the slots choose
    // from.
    applyRememberedSlots();
    if (mainForm == nullptr)
        return;
    // The port window was on top; the main window takes the keys now.
    mainForm->raise();
    mainForm->activateWindow();
    QWidget* focus = pageState.controlPageVisible() ? static_cast<QWidget*>(editSetpoint) : static_cast<QWidget*>(lv1);
    if (focus != nullptr)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace vdx
