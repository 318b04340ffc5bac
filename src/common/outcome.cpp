/*
 * Turns the outcome of a transaction into short English words. failureWords() picks the text by
 * kind and asks exceptionMeaning() only when the kind is Exception.
 */
#include "common/outcome.h"

namespace vdx {

// Code 9 has no entry, so it takes the default and gives an empty string, as 0 does.
QString exceptionMeaning(int code) {
    switch (code) {
        case 1: return QStringLiteral("illegal function");
        case 2: return QStringLiteral("illegal data address");
        case 3: return QStringLiteral("illegal data value");
        case 4: return QStringLiteral("server device failure");
        case 5: return QStringLiteral("acknowledge");
        case 6: return QStringLiteral("server device busy");
        case 7: return QStringLiteral("negative acknowledge");
        case 8: return QStringLiteral("memory parity error");
        case 10: return QStringLiteral("gateway path unavailable");
        case 11: return QStringLiteral("gateway target device failed to respond");
        default: return {};
    }
}

// Only Io uses the error text, and only Exception uses the code.
QString failureWords(LinkError kind, int exceptionCode, const QString& error) {
    switch (kind) {
        case LinkError::None: return {};
        case LinkError::Closed: return QStringLiteral("port not open");
        case LinkError::Timeout: return QStringLiteral("no reply");
        case LinkError::BadCrc: return QStringLiteral("bad checksum");
        case LinkError::ForeignStation: return QStringLiteral("reply from another station");
        case LinkError::BadReply: return QStringLiteral("wrong reply");
        // The braces keep the two locals out of the Io case, which could not otherwise be jumped
        // to. Code 2 gives "exception 2 (illegal data address)", code 9 just "exception 9".
        case LinkError::Exception: {
            const QString meaning = exceptionMeaning(exceptionCode);
            const QString head = QStringLiteral("exception %1").arg(exceptionCode);
            return meaning.isEmpty() ? head : head + QStringLiteral(" (") + meaning + QLatin1Char(')');
        }
        case LinkError::Io:
            return error.isEmpty() ? QStringLiteral("port error") : QStringLiteral("port error: ") + error;
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn when a
    // new LinkError lacks its case.
    return {};
}

}  // namespace vdx
