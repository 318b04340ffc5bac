/*
 * Ties the scan window to the open link: before a scan it asks for the port, and the link gives it
 * up only when both use the same serial port.
 */
#include "app/port_scan.h"

#include <QDebug>
#include <QStatusBar>

#include "app/gui.h"
#include "common/captions.h"
#include "link/line_scan.h"
#include "link/settings.h"

namespace vdx {

namespace {
constexpr int kStatusMs = 15000;
}

std::unique_ptr<ScanDialog> wirePortScan(PortSetWindow& form, DriveLink& link, TransportFactory factory) {
    auto dialog = std::make_unique<ScanDialog>(form, std::move(factory), &form);
    dialog->setPortRelease([&link](const Modbusinis& line) -> std::shared_future<void> {
        // An empty future tells the scan that there is nothing to wait for.
        if (!link.hasClient() || !sharesSerialPort(Modbusini.Address, line.Address))
            return {};
        const QString text = captionFor("Link on %1 closed for the scan; press OK in the port window to connect again",
                                        "%1 上的连接已为扫描关闭；在端口窗口按 OK 重新连接")
                                 .arg(Modbusini.Address);
        qInfo().noquote() << text;
        if (mainForm != nullptr)
            mainForm->statusBar()->showMessage(text, kStatusMs);
        return link.closeLink();
    });
    // Ownership moves to the caller on return, so the handler keeps a plain pointer. It may run
    // only while the caller still holds the dialog.
    ScanDialog* shown = dialog.get();
    form.setScanHandler([shown] {
        shown->show();
        shown->raise();
        shown->activateWindow();
    });
    return dialog;
}

}  // namespace vdx
