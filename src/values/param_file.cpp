#include "values/param_file.h"

#include <QDebug>
#include <QFile>

#include <cstdio>
#include <unistd.h>

#include "models/rules.h"

namespace vdx {

namespace {

// Digits only, at least one, value below 2^32: the value modulo 65536.
std::optional<uint16_t> fileValue(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<uint16_t>(value & 0xFFFFu);
}

void takePair(std::string_view line, ParameterPairs& pairs) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || line.find('=', eq + 1) != std::string_view::npos)
        return;
    const std::optional<uint16_t> value = fileValue(line.substr(eq + 1));
    if (value)
        pairs.insert_or_assign(std::string(line.substr(0, eq)), *value);
}

}  // namespace

std::string parameterFileKey(const VDX_code& row) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(functionCodeAddress(row)));
    return buf;
}

std::string parameterFileText(std::span<const VDX_code> table) {
    std::string text;
    text.reserve(16 + table.size() * 16);
    text.append(kParameterFileModelLine).append("\r\n");
    char buf[32];
    for (const VDX_code& row : table) {
        if (row.FirstMenu || !row.CurrentValueValid)
            continue;
        std::snprintf(buf, sizeof buf, "0x%04X=%u\r\n", static_cast<unsigned>(functionCodeAddress(row)),
                      static_cast<unsigned>(row.CurrentValue));
        text.append(buf);
    }
    return text;
}

ParameterPairs parseParameterText(std::string_view text, bool complete) {
    ParameterPairs pairs;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            if (complete)
                takePair(text.substr(start), pairs);
            break;
        }
        std::string_view line = text.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        takePair(line, pairs);
        start = lf + 1;
    }
    return pairs;
}

std::size_t applyParameterPairs(std::span<VDX_code> table, const ParameterPairs& pairs) {
    std::size_t set = 0;
    if (pairs.empty())
        return set;
    for (VDX_code& row : table) {
        const auto it = pairs.find(parameterFileKey(row));
        if (it == pairs.end())
            continue;
        row.CurrentValue = it->second;
        row.CurrentValueValid = true;
        ++set;
    }
    return set;
}

ParameterFileRead readParameterFile(const QString& path, std::size_t limit) {
    ParameterFileRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    QByteArray bytes(static_cast<qsizetype>(limit), Qt::Uninitialized);
    const qint64 n = file.read(bytes.data(), static_cast<qint64>(limit));
    if (n < 0) {
        result.error = file.errorString();
    } else if (n == 0) {
        result.error = QStringLiteral("EOF");
    } else {
        result.text.assign(bytes.constData(), static_cast<std::size_t>(n));
        result.complete = file.atEnd();
    }
    file.close();
    return result;
}

QString writeParameterFile(const QString& path, std::string_view text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        const QString error = file.errorString();
        qInfo().noquote() << path << error;
        return error;
    }
    const qint64 n = file.write(text.data(), static_cast<qint64>(text.size()));
    QString error;
    if (n != static_cast<qint64>(text.size()))
        error = file.errorString();
    qInfo().noquote() << (n < 0 ? 0 : n) << (error.isEmpty() ? QStringLiteral("<nil>") : error);
    if (!file.flush() && error.isEmpty())
        error = file.errorString();
    if (::fsync(file.handle()) != 0 && error.isEmpty())
        error = QStringLiteral("fsync failed");
    file.close();
    return error;
}

long loadParameterFile(const QString& path, std::span<VDX_code> table) {
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        qInfo().noquote() << path << read.error;
        return -1;
    }
    return static_cast<long>(applyParameterPairs(table, parseParameterText(read.text, read.complete)));
}

}  // namespace vdx
