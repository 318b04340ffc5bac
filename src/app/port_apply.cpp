#include "app/port_apply.h"

#include <QDebug>
#include <QTextEdit>

#include "app/gui.h"
#include "app/logging.h"
#include "models/catalogue.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"

namespace vdx {

void applyPortSettings(PortSetWindow& form) {
    form.hide();
    const PortSetChoice choice = form.choice();
    if (choice.hasPort) {
        printLine(QStringLiteral("{%1 %2 %3 %4 %5 %6}")
                      .arg(choice.address)
                      .arg(choice.baudRate)
                      .arg(choice.dataBits)
                      .arg(choice.parity)
                      .arg(choice.stopBits)
                      .arg(choice.inverterAddress));
    }
    lookupModel(choice.model.toStdString());
    const std::string_view model = VDX_data_main.VDX_model_name;
    setTitleText(RichEdit2_t, QString::fromUtf8(model.data(), qsizetype(model.size())) + QLatin1String(kTitleSuffix));
    fillNames();
    Gui_control_update();
    Gui_list_update();
    if (!choice.hasPort) {
        qInfo().noquote() << "No serial port chosen: the port list is empty, no link opened";
        return;
    }
}

}  // namespace vdx
