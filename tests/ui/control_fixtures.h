#pragma once
// Shared pieces of the control page tests: the writes a simulated drive saw,
// combo box items and the active monitor names. The tests reach the drive at
// 115200 baud (settingsFor of tests/support).
#include <QComboBox>
#include <QStringList>

#include <vector>

#include "sim/simulated_drive.h"
#include "link/register_map.h"
#include "link/settings.h"
#include "models/catalogue.h"

namespace controltest {

inline constexpr int kWait = 20000;  // ms; generous, machines are shared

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
