#include "link/settings.h"

#include <algorithm>

#include "common/captions.h"

Modbusinis Modbusini{};

namespace vdx {

namespace {
const QLatin1String kTcpScheme("tcp://");
}

bool isTcpAddress(const QString& address) {
    return address.trimmed().startsWith(kTcpScheme, Qt::CaseInsensitive);
}

std::optional<TcpAddress> parseTcpAddress(const QString& address, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<TcpAddress> {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    const QString text = address.trimmed();
    if (!isTcpAddress(text))
        return fail(QStringLiteral("Not a TCP address: %1").arg(address));
    QString rest = text.mid(kTcpScheme.size());
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    TcpAddress out;
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return fail(QStringLiteral("No closing bracket in %1").arg(address));
        // For "[fd00::7]:1502" close is 8, so the host is the 7 characters "fd00::7" and what
        // follows is ":1502".
        out.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                return fail(QStringLiteral("Bad TCP address %1").arg(address));
            portText = after.mid(1);
        }
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        // With more than one colon and no brackets, the last group of an IPv6 address could not be
        // told from a port, so the address is refused.
        if (colon >= 0 && rest.indexOf(QLatin1Char(':')) != colon)
            return fail(QStringLiteral("Put an IPv6 address in brackets: %1").arg(address));
        out.host = colon >= 0 ? rest.left(colon) : rest;
        if (colon >= 0)
            portText = rest.mid(colon + 1);
    }
    if (out.host.isEmpty())
        return fail(QStringLiteral("No host in %1").arg(address));
    // Null when no port was written; out.port then keeps its default of 502.
    if (!portText.isNull()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return fail(QStringLiteral("Port %1 is not 1 to 65535").arg(portText));
        out.port = static_cast<uint16_t>(port);
    }
    if (error != nullptr)
        error->clear();
    return out;
}

QString hostPortText(const TcpAddress& address) {
    const QString host =
        address.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + address.host + QLatin1Char(']') : address.host;
    return host + QLatin1Char(':') + QString::number(address.port);
}

QString linkOptionsProblem(const Modbusinis& s) {
    if (s.ResponseTimeout < kMinResponseTimeoutMs || s.ResponseTimeout > kMaxResponseTimeoutMs)
        return captionFor("The response time-out must be %1 to %2 ms (%3 ms given).",
                          "响应超时必须为 %1 到 %2 ms（输入为 %3 ms）。")
            .arg(kMinResponseTimeoutMs)
            .arg(kMaxResponseTimeoutMs)
            .arg(s.ResponseTimeout);
    if (s.Retries < 0 || s.Retries > kMaxRetries)
        return captionFor("The retry count must be 0 to %1 (%2 given).", "重试次数必须为 0 到 %1（输入为 %2）。")
            .arg(kMaxRetries)
            .arg(s.Retries);
    // 0 passes as "one by one", while 1 is refused because blocks start at 2.
    if (s.ReadBlock != 0 && (s.ReadBlock < kMinReadBlock || s.ReadBlock > kMaxReadBlockRegisters))
        return captionFor("A read block must be %1 to %2 registers (%3 given).",
                          "每块读取的寄存器数必须为 %1 到 %2（输入为 %3）。")
            .arg(kMinReadBlock)
            .arg(kMaxReadBlockRegisters)
            .arg(s.ReadBlock);
    return {};
}

LinkTiming linkTimingFor(const Modbusinis& s, LinkTiming base) {
    // Clamped even if linkOptionsProblem was not asked first: 5 becomes 20 and 20000 becomes
    // 10000. The other fields of base pass through unchanged.
    base.responseTimeout =
        std::chrono::milliseconds(std::clamp(s.ResponseTimeout, kMinResponseTimeoutMs, kMaxResponseTimeoutMs));
    return base;
}

QString settingsLine(const Modbusinis& s) {
    // Each arg() fills the lowest-numbered marker left, so the calls must stay in the order of the
    // fields.
    return QStringLiteral("{%1 %2 %3 %4 %5 %6}")
        .arg(s.Address)
        .arg(s.BaudRate)
        .arg(s.DataBits)
        .arg(s.Parity)
        .arg(s.StopBits)
        .arg(static_cast<unsigned>(s.InverterAddress));
}

}  // namespace vdx
