#pragma once
// Shared pieces of the control page tests: the wait limit, combo box items
// and the active monitor names.
#include <QComboBox>
#include <QStringList>

#include "models/catalogue.h"

namespace controltest {

inline constexpr int kWait = 20000;  // ms; generous, machines are shared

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
