#pragma once
// Shared pieces of the control page tests: settings that reach a simulated
// drive, the writes it saw, combo box items and the active monitor names.
#include <QComboBox>
#include <QStringList>

#include <vector>

#include "sim/simulated_drive.h"
#include "link/register_map.h"
#include "link/settings.h"
#include "models/catalogue.h"

namespace controltest {

inline constexpr int kWait = 20000;  // ms; generous, machines are shared

// Settings that reach `drive` at 115200 8N1, station 1.
inline Modbusinis settingsFor(const vdx::sim::SimulatedDrive& drive) {
    Modbusinis s;
    s.Address = QString::fromStdString(drive.devicePath());
    s.BaudRate = 115200;
    s.DataBits = 8;
    s.Parity = QStringLiteral("N");
    s.StopBits = 1;
    s.InverterAddress = 1;
    return s;
}

// The write-single-register requests of a request log.
inline std::vector<vdx::sim::SimRequest> writes(const std::vector<vdx::sim::SimRequest>& log) {
    std::vector<vdx::sim::SimRequest> out;
    for (const auto& r : log)
        if (r.function == vdx::kWriteSingleRegister)
            out.push_back(r);
    return out;
}

// The monitor item names of the active table, in table order.
inline QStringList monitorNames() {
    QStringList names;
    for (const VDX_display& item : VDX_data_main.VDX_display)
        names << QString::fromUtf8(item.Name.data(), static_cast<qsizetype>(item.Name.size()));
    return names;
}

inline QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

}  // namespace controltest
