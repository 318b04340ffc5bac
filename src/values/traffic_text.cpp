/*
 * Turns link transaction records into text, piece by piece or as a whole tab-separated table. The
 * table is put together from the same small formatters that can be called on their own, so a value
 * reads alike in both. Nothing is kept between calls. Saving builds the complete text in memory
 * first and then hands its UTF-8 bytes to the file writer, whose result goes back to the caller
 * unchanged.
 */
#include "values/traffic_text.h"

#include <QDateTime>

#include "common/captions.h"
#include "link/register_map.h"
#include "values/csv.h"

namespace vdx {

QString trafficOutcomeText(LinkError kind, int exceptionCode) {
    switch (kind) {
        case LinkError::None: return captionFor("ok", "正常");
        case LinkError::Timeout: return captionFor("time-out", "超时");
        case LinkError::BadCrc: return captionFor("CRC error", "校验错误");
        case LinkError::ForeignStation: return captionFor("foreign station", "其他站");
        case LinkError::BadReply: return captionFor("wrong reply", "错误应答");
        case LinkError::Io: return captionFor("I/O error", "端口错误");
        case LinkError::Closed: return captionFor("closed", "未打开");
        case LinkError::Exception: {
            // The code counts only for this kind. One without a known meaning is shown as its
            // number alone, with no empty brackets.
            const QString meaning = exceptionMeaning(exceptionCode);
            const QString head = captionFor("exception %1", "异常 %1").arg(exceptionCode);
            return meaning.isEmpty() ? head : head + QStringLiteral(" (") + meaning + QLatin1Char(')');
        }
    }
    return {};
}

QString trafficOutcomeText(const TrafficRecord& r) {
    const QString outcome = trafficOutcomeText(r.kind, r.exceptionCode);
    if (r.strays == 0)
        return outcome;
    return outcome + (r.strays == 1
                          ? captionFor(", 1 stray reply thrown away", "，丢弃 1 个多余应答")
                          : captionFor(", %1 stray replies thrown away", "，丢弃 %1 个多余应答").arg(r.strays));
}

QString trafficFunctionText(uint8_t function) {
    if (function == kReadHoldingRegisters)
        return captionFor("3 read", "3 读");
    if (function == kWriteSingleRegister)
        return captionFor("6 write", "6 写");
    return QString::number(function);
}

QString hexBytes(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString text;
    // Two digits and a space per byte; the last byte needs no space, so 8 bytes fill 23 of the 24
    // characters reserved.
    text.reserve(static_cast<qsizetype>(bytes.size() * 3));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        // The high four bits come first: 0xA6 gives 10, then 6, so "A6".
        text += QLatin1Char(kDigits[bytes[i] >> 4]);
        text += QLatin1Char(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

QString registerText(uint16_t address) {
    // Only the digits are upper-cased, so the x of the prefix stays small: 31 becomes "0x001F".
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString turnaroundText(std::chrono::microseconds turnaround) {
    // Rounds to the nearest tenth of a millisecond in whole numbers: 12345 us gives 123, so
    // "12.3", and 12350 us gives 124, so "12.4". A negative duration counts as 0.
    const long long tenths = (std::max<long long>(turnaround.count(), 0) + 50) / 100;
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString trafficTimeText(std::chrono::system_clock::time_point wall, bool withDate) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(withDate ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                                : QStringLiteral("HH:mm:ss.zzz"));
}

QString clockText(Clock::time_point at) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    // The fraction is padded to six digits; without that, 1000005 us would read "1.5" instead of
    // "1.000005".
    return QStringLiteral("%1.%2").arg(us / 1000000).arg(us % 1000000, 6, 10, QLatin1Char('0'));
}

QString trafficText(std::span<const TrafficRecord> records) {
    QString text =
        captionFor("seq\ttime\tclock s\tstation\tfunction\taddress\tcount/value\toutcome\tms\ttry\trequest\treply",
                   "序号\t时间\t时钟 s\t站号\t功能\t地址\t数量/值\t结果\tms\t次\t请求\t应答") +
        QLatin1Char('\n');
    for (const TrafficRecord& r : records) {
        // The order must match the twelve captions of the header line, since nothing else ties a
        // field to its column.
        const QString fields[] = {
            QString::number(r.seq),
            trafficTimeText(r.wall, true),
            clockText(r.at),
            QString::number(r.station),
            trafficFunctionText(r.function),
            registerText(r.address),
            QString::number(r.countOrValue),
            trafficOutcomeText(r),
            turnaroundText(r.turnaround),
            QString::number(r.attempt),
            hexBytes(r.frames.requestBytes()),
            hexBytes(r.frames.replyBytes()),
        };
        // Tabs go between fields only, so a line does not end in an empty thirteenth field.
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            text += fields[i];
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString writeTrafficText(const QString& path, std::span<const TrafficRecord> records) {
    return writeFileWhole(path, trafficText(records).toUtf8());
}

}  // namespace vdx
