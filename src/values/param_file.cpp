#include "values/param_file.h"

#include <QDebug>
#include <QFile>

#include <cstdio>
#include <unistd.h>

#include "common/captions.h"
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

// The key and value of a pair line.
std::optional<std::pair<std::string_view, uint16_t>> pairOf(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || line.find('=', eq + 1) != std::string_view::npos)
        return std::nullopt;
    const std::optional<uint16_t> value = fileValue(line.substr(eq + 1));
    if (!value)
        return std::nullopt;
    return std::make_pair(line.substr(0, eq), *value);
}

void takePair(std::string_view line, ParameterPairs& pairs) {
    if (const auto pair = pairOf(line))
        pairs.insert_or_assign(std::string(pair->first), pair->second);
}

// Calls `take` with each line the reader takes (without its line end), and
// `cut` with the cut last line of an incomplete text.
template <class Take, class Cut>
void forEachLine(std::string_view text, bool complete, Take take, Cut cut) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            if (complete)
                take(text.substr(start));
            else
                cut(text.substr(start));
            break;
        }
        std::string_view line = text.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        take(line);
        start = lf + 1;
    }
}

constexpr std::string_view kModelKey = "model";
constexpr std::size_t kModelNameLimit = 32;

// The key of a line up to its first "=", or nothing.
std::optional<std::string_view> keyOf(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return line.substr(0, eq);
}

}  // namespace

std::string parameterFileKey(const VDX_code& row) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(functionCodeAddress(row)));
    return buf;
}

std::string parameterFileText(std::span<const VDX_code> table, const std::function<bool(std::size_t row)>& leaveOut) {
    std::string text;
    text.reserve(16 + table.size() * 16);
    text.append(kParameterFileModelLine).append("\r\n");
    char buf[32];
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VDX_code& row = table[i];
        if (row.FirstMenu || !row.CurrentValueValid || (leaveOut && leaveOut(i)))
            continue;
        std::snprintf(buf, sizeof buf, "0x%04X=%u\r\n", static_cast<unsigned>(functionCodeAddress(row)),
                      static_cast<unsigned>(row.CurrentValue));
        text.append(buf);
    }
    return text;
}

ParameterPairs parseParameterText(std::string_view text, bool complete) {
    ParameterPairs pairs;
    forEachLine(
        text, complete, [&](std::string_view line) { takePair(line, pairs); }, [](std::string_view) {});
    return pairs;
}

std::vector<std::pair<std::string, uint16_t>> parameterPairList(std::string_view text, bool complete) {
    std::vector<std::pair<std::string, uint16_t>> pairs;
    forEachLine(
        text, complete,
        [&](std::string_view line) {
            if (const auto pair = pairOf(line))
                pairs.emplace_back(std::string(pair->first), pair->second);
        },
        [](std::string_view) {});
    return pairs;
}

std::optional<std::string> parameterFileModel(std::string_view text, bool complete) {
    std::optional<std::string> model;
    forEachLine(
        text, complete,
        [&](std::string_view line) {
            const std::optional<std::string_view> key = keyOf(line);
            if (model || !key || *key != kModelKey)
                return;
            // the name ends at a blank or a control character, and is kept short
            std::string_view name = line.substr(key->size() + 1);
            std::size_t end = 0;
            while (end < name.size() && end<kModelNameLimit&& static_cast<unsigned char>(name[end])> ' ') ++end;
            model = std::string(name.substr(0, end));
        },
        [](std::string_view) {});
    return model;
}

std::size_t applyParameterPairs(std::span<VDX_code> table, const ParameterPairs& pairs) {
    std::size_t set = 0;
    if (pairs.empty())
        return set;
    for (VDX_code& row : table) {
        if (row.FirstMenu)
            continue;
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

ParameterFileLoad openParameterFile(const QString& path, std::span<VDX_code> table) {
    ParameterFileLoad load;
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        qInfo().noquote() << path << read.error;
        load.error = read.error;
        return load;
    }
    const ParameterPairs pairs = parseParameterText(read.text, read.complete);
    load.model = parameterFileModel(read.text, read.complete);

    // Every line that is not empty is a value loaded, the model line or ignored.
    std::size_t lines = 0;
    forEachLine(
        read.text, read.complete, [&](std::string_view line) { lines += line.empty() ? 0 : 1; },
        [&](std::string_view line) { lines += line.empty() ? 0 : 1; });

    std::unordered_map<std::string, bool> used;  // keys of the pairs that set a row
    for (std::size_t i = 0; i < table.size(); ++i) {
        VDX_code& row = table[i];
        if (row.FirstMenu)
            continue;  // its key is parameter 0's: a header written would write that parameter again
        const std::string key = parameterFileKey(row);
        const auto it = pairs.find(key);
        if (it == pairs.end())
            continue;
        row.CurrentValue = it->second;
        row.CurrentValueValid = true;
        load.rows.push_back(i);
        used[key] = true;
    }
    load.valuesLoaded = used.size();
    const std::size_t modelLines = load.model ? 1 : 0;
    load.linesIgnored = lines - std::min(lines, load.valuesLoaded + modelLines);
    return load;
}

long loadParameterFile(const QString& path, std::span<VDX_code> table) {
    const ParameterFileLoad load = openParameterFile(path, table);
    return load.ok() ? static_cast<long>(load.rows.size()) : -1;
}

QString openReportText(const QString& path, const ParameterFileLoad& load, std::string_view activeModel,
                       std::size_t doubtful) {
    if (!load.ok())
        return captionFor("Cannot open %1: %2; nothing loaded", "无法打开 %1：%2；未载入任何值").arg(path, load.error);
    QString text = captionFor("%1 values loaded, %2 lines ignored", "已载入 %1 个值，忽略 %2 行")
                       .arg(load.valuesLoaded)
                       .arg(load.linesIgnored);
    // Save writes the same model line for every model, so that line names no
    // model: only another line (a file from elsewhere) is compared.
    const std::string_view savedModel = kParameterFileModelLine.substr(kParameterFileModelLine.find('=') + 1);
    if (load.model && !load.model->empty() && *load.model != savedModel && !activeModel.empty() &&
        *load.model != activeModel)
        text += captionFor(", model in file %1 ≠ active %2", "，文件中的型号 %1 ≠ 当前型号 %2")
                    .arg(QString::fromStdString(*load.model),
                         QString::fromUtf8(activeModel.data(), static_cast<qsizetype>(activeModel.size())));
    if (doubtful > 0)
        text += captionFor(", %1 values doubtful (marked ?)", "，%1 个值可疑（标有 ?）").arg(doubtful);
    return text;
}

}  // namespace vdx
