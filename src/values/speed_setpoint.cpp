/*
 * Turns the text typed as a speed setpoint into the register word to send, or into the reason it
 * is not sent, and puts the outcome of a command into words. The text goes through a strict parse
 * and then a range check. The wording of a refusal starts from that same check, so a text that is
 * accepted never gets a problem message. Nothing here keeps state between calls.
 */
#include "values/speed_setpoint.h"

#include <algorithm>
#include <limits>

#include "common/captions.h"
#include "link/modbus.h"

namespace vdx {

std::optional<int32_t> parseSetpointText(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;  // empty, or a sign alone
    // Accumulate as a negative magnitude so that -2147483648 fits.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The magnitude may reach 2147483648, one more than an int32_t holds, because it fits once
        // negated. Testing after each digit keeps value far below the int64_t limit, however long
        // the text is.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Stops 2147483648 without a minus sign, which the loop lets through.
    if (value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<SetpointEntry> setpointEntry(const QString& text) {
    const std::optional<int32_t> parsed = parseSetpointText(text);
    if (!parsed || *parsed < kSetpointMin || *parsed > kSetpointMax)
        return std::nullopt;
    // The range just checked, 0 to 10000, makes the narrowing to 16 bits lossless.
    return SetpointEntry{static_cast<uint16_t>(*parsed)};
}

QString setpointProblem(const QString& text) {
    if (setpointEntry(text))
        return {};
    if (text.isEmpty())
        return captionFor("Not sent: type a number", "未发送：请输入数值");
    // Digits after an optional sign are a whole number, whether or not it fits 32 bits.
    const QStringView digits = QStringView(text).mid(text[0] == u'+' || text[0] == u'-' ? 1 : 0);
    // all_of is true for an empty range, so without the isEmpty test a sign alone would count as a
    // number. 99999999999 does not parse, yet it gets the range message here; "12.5" does not.
    const bool wholeNumber =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (wholeNumber)
        return captionFor("Not sent: %1 is out of range (%2 to %3)", "未发送：%1 超出范围（%2 至 %3）")
            .arg(text)
            .arg(kSetpointMin)
            .arg(kSetpointMax);
    return captionFor("Not sent: \"%1\" is not a whole number", "未发送：“%1”不是整数").arg(text);
}

}  // namespace vdx

namespace vdx {

QString commandOutcomeText(const CommandOutcome& outcome) {
    QString what;
    switch (outcome.kind) {
        case CommandKind::Control:
            what = QStringLiteral("Command %1").arg(outcome.value);
            // A code that belongs to no button keeps the numbered wording set above.
            for (const ControlButton& b : kControlButtons)
                if (static_cast<uint16_t>(b.command) == outcome.value)
                    what = QString::fromLatin1(b.name);
            break;
        case CommandKind::Setpoint:
            // The word is shown as signed: 5000 stays 5000, 0xFFFF reads -1.
            what = QStringLiteral("Setpoint %1").arg(static_cast<int16_t>(outcome.value));
            break;
        case CommandKind::Value:
            what = QStringLiteral("0x%1 = %2").arg(outcome.address, 4, 16, QLatin1Char('0')).arg(outcome.value);
            break;
    }
    // Empty failure words stand for success and become "done".
    const QString failure = failureWords(outcome.result);
    QString text = what + QStringLiteral(": ") + (failure.isEmpty() ? QStringLiteral("done") : failure);
    const int retries = outcome.result.retries;
    if (retries > 0)
        text += retries == 1 ? QStringLiteral(" after 1 retry") : QStringLiteral(" after %1 retries").arg(retries);
    return text;
}

}  // namespace vdx
