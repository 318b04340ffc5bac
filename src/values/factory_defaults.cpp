#include "values/factory_defaults.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "common/captions.h"
#include "models/rules.h"
#include "values/csv.h"
#include "values/review.h"

namespace vdx {

QString factoryDefaultsPath(const QString& folder, std::string_view model) {
    if (model.empty())
        return {};
    std::string name(model);
    for (char& c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    return folder + QStringLiteral("/defaults/") + QString::fromStdString(name) + QStringLiteral(".txt");
}

FactoryDefaults readFactoryDefaults(const QString& path, std::span<const VDX_code> table) {
    FactoryDefaults defaults;
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        defaults.error =
            captionFor("Cannot read %1: %2", "无法读取 %1：%2").arg(QDir::toNativeSeparators(path), read.error);
        return defaults;
    }
    ParameterPairs pairs = parseParameterText(read.text, read.complete);
    constexpr std::string_view kSource = "source=";
    for (std::size_t at = 0; at < read.text.size();) {
        std::size_t end = read.text.find('\n', at);
        if (end == std::string::npos)
            end = read.text.size();
        std::string_view line = std::string_view(read.text).substr(at, end - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with(kSource)) {
            line.remove_prefix(kSource.size());
            defaults.source = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
            break;
        }
        at = end + 1;
    }
    for (const VDX_code& row : table) {
        if (row.FirstMenu)
            continue;
        const auto it = pairs.find(parameterFileKey(row));
        if (it != pairs.end())
            defaults.pairs.emplace(it->first, it->second);
    }
    defaults.ignored = pairs.size() - defaults.pairs.size();
    if (defaults.pairs.empty())
        defaults.error = captionFor("%1 gives no value of a parameter of this model", "%1 中没有本机型参数的值")
                             .arg(QDir::toNativeSeparators(path));
    return defaults;
}

FactoryDefaults defaultsFromDriveValues(std::span<const VDX_code> table, const ReviewState& state) {
    FactoryDefaults defaults;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i].FirstMenu && state[i].drive)
            defaults.pairs.emplace(parameterFileKey(table[i]), *state[i].drive);
    if (defaults.pairs.empty())
        defaults.error = captionFor("No value has been read from the drive yet", "尚未从变频器读取任何值");
    return defaults;
}

std::size_t applyFactoryDefaults(ReviewState& state, std::span<const VDX_code> table, const ParameterPairs& pairs) {
    std::size_t given = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::optional<uint16_t> value;
        if (!table[i].FirstMenu) {
            const auto it = pairs.find(parameterFileKey(table[i]));
            if (it != pairs.end())
                value = it->second;
        }
        given += value ? 1 : 0;
        state.setDefault(i, value);
    }
    return given;
}

std::string factoryDefaultsText(std::span<const VDX_code> table, const ParameterPairs& pairs, std::string_view model,
                                const QString& source) {
    std::string text = "model=";
    text.append(model).append("\r\nsource=");
    QString oneLine = source;
    for (QChar& c : oneLine)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    text.append(oneLine.toStdString());
    text.append("\r\n");
    char line[32];
    for (const VDX_code& row : table) {
        if (row.FirstMenu)
            continue;
        const auto it = pairs.find(parameterFileKey(row));
        if (it == pairs.end())
            continue;
        std::snprintf(line, sizeof line, "0x%04X=%u\r\n", static_cast<unsigned>(functionCodeAddress(row)),
                      static_cast<unsigned>(it->second));
        text.append(line);
    }
    return text;
}

QString storeFactoryDefaults(const QString& path, std::span<const VDX_code> table, const ParameterPairs& pairs,
                             std::string_view model, const QString& source) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return captionFor("Cannot make the folder %1", "无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
    const std::string text = factoryDefaultsText(table, pairs, model, source);
    return writeFileWhole(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace vdx
