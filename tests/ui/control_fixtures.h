#pragma once
// Shared pieces of the control page tests: the wait limit (linkwait), combo box items
// and the active monitor names.
#include <QComboBox>
#include <QStringList>
#include <QWidget>

#include "models/catalogue.h"
#include "support/link_wait.h"

namespace controltest {

using linkwait::kWait;

// The monitor item names of the active table, in table order.
inline QStringList monitorNames() {
    QStringList names;
    for (const VDX_display& item : VDX_data_main.VDX_display)
        names << QString::fromUtf8(item.Name.data(), static_cast<qsizetype>(item.Name.size()));
    return names;
}

// Whether a lamp is lit: a lamp's picture is shown or hidden.
inline bool lit(const QWidget* lamp) {
    return !lamp->isHidden();
}

inline QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

}  // namespace controltest
