#include "link/settings.h"

Modbusinis Modbusini{};

namespace vdx {

QString settingsLine(const Modbusinis& s) {
    return QStringLiteral("{%1 %2 %3 %4 %5 %6}")
        .arg(s.Address)
        .arg(s.BaudRate)
        .arg(s.DataBits)
        .arg(s.Parity)
        .arg(s.StopBits)
        .arg(static_cast<unsigned>(s.InverterAddress));
}

}  // namespace vdx
