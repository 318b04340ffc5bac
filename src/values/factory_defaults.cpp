/*
 * Reads a model's default values from a parameter file or takes them from values read from the
 * drive, puts them into the review state, and writes them back out as a parameter file. All of
 * these use ParameterPairs keyed by parameterFileKey, and the table decides which keys count;
 * FirstMenu rows take no part. A failed read or an empty result is told in the error text, and the
 * pairs are then empty.
 */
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
    // Works byte by byte, so separators, dots and spaces cannot shape the path: "A/B 1" becomes
    // "A_B_1". A non-ASCII letter takes one underscore for each of its UTF-8 bytes.
    for (char& c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    return folder + QStringLiteral("/defaults/") + QString::fromStdString(name) + QStringLiteral(".txt");
}

FactoryDefaults readFactoryDefaults(const QString& path, std::span<const VDX_code> table, std::string_view model) {
    FactoryDefaults defaults;
    const QString shown = QDir::toNativeSeparators(path);
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        defaults.error = captionFor("Cannot read %1: %2", "无法读取 %1：%2").arg(shown, read.error);
        return defaults;
    }
    const ParameterFileText file = readParameterText(read.text, read.complete);
    if (!file.pairShaped) {
        defaults.error = notAParameterFileText(shown);
        return defaults;
    }
    // Refused before any pair is taken, so part of a file never passes for a full set of defaults.
    if (file.cut()) {
        defaults.error =
            captionFor("%1 is cut short: %2", "%1 不完整：%2").arg(shown, fileLineNoteText(file.notes.back()));
        return defaults;
    }
    defaults.notes = file.notes;
    if (file.source)
        defaults.source = QString::fromStdString(*file.source);
    // A file of another model is not refused: the text is set for the caller and the reading goes
    // on with the keys this table has.
    if (const FileModel owner = fileModel(file, table, model); owner.other)
        defaults.otherModel = otherModelText(shown, owner, model);
    const ParameterPairs pairs = file.pairMap();
    for (const VDX_code& row : table) {
        if (row.FirstMenu)
            continue;
        const auto it = pairs.find(parameterFileKey(row));
        if (it != pairs.end())
            defaults.pairs.emplace(it->first, it->second);
    }
    // Cannot wrap below zero, since each key kept came from pairs: 50 pairs in the file with 47
    // known to the table leave 3 ignored.
    defaults.ignored = pairs.size() - defaults.pairs.size();
    if (defaults.pairs.empty())
        defaults.error =
            captionFor("%1 gives no value of a parameter of this model", "%1 中没有本机型参数的值").arg(shown);
    return defaults;
}

FactoryDefaults defaultsFromDriveValues(std::span<const VDX_code> table, const ReviewState& state) {
    FactoryDefaults defaults;
    // The state is indexed like the table and must have an entry for each row. The test is for
    // presence, so a drive value of 0 is taken too.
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
        // Called for every row, also with no value: a default left from an earlier set is cleared
        // where the new pairs give none. The count returned covers just the rows given a value.
        state.setDefault(i, value);
    }
    return given;
}

std::string factoryDefaultsText(std::span<const VDX_code> table, const ParameterPairs& pairs, std::string_view model,
                                const QString& source) {
    std::string text = "model=";
    text.append(model).append("\r\nsource=");
    QString oneLine = source;
    // A line break in the source would start a new line of the file, so each control character,
    // tabs included, becomes a space.
    for (QChar& c : oneLine)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    text.append(oneLine.toStdString());
    text.append("\r\n");
    // Large enough for the line below: even two full 32-bit numbers take 23 characters and the
    // terminator.
    char line[32];
    // Lines follow the table's order, and a pair whose key the table lacks is not written.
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
    // mkpath also succeeds when the folder already exists, so storing again passes here.
    if (!QDir().mkpath(folder))
        return captionFor("Cannot make the folder %1", "无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder));
    const std::string text = factoryDefaultsText(table, pairs, model, source);
    return writeFileWhole(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace vdx
