/*
 * Writes a table's valid values as text lines such as "0x0103=5000", reads them back, and judges
 * whether a file belongs to the active model. On opening, readParameterFile fetches the bytes,
 * readParameterText sorts the lines into pairs, names and notes, and loadParameterText sets the
 * table rows whose keys occur. fileModel and withoutForeignKeys work on the parsed text and leave
 * the table alone. Rows and pairs meet only through the key's exact text, so parameterFileText and
 * parameterFileKey must print it alike.
 */
#include "values/param_file.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "common/captions.h"
#include "common/utf8.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "values/whole_file.h"

namespace vdx {

namespace {

constexpr std::string_view kModelKey = "model=";
constexpr std::string_view kSourceKey = "source=";
constexpr std::size_t kModelNameLimit = 32;
constexpr std::size_t kNoteTextLimit = 40;

// What a line is as a pair: not one, one with a number above 65535, or a pair.
enum class PairShape { None, AboveWord, Pair };

// One "=", then digits only, at least one. The value when it is at most 65535.
PairShape pairShape(std::string_view line, std::string_view& key, uint16_t& value) {
    // The outputs are set only for a Pair. "0x0103=5000" is one, and so is "=5", with an empty
    // key; "a=1=2", "a=" and "a=-5" are None, as a second "=", a missing number or a sign rules
    // them out; "a=70000" is AboveWord.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || line.find('=', eq + 1) != std::string_view::npos)
        return PairShape::None;
    const std::string_view digits = line.substr(eq + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return PairShape::None;
    uint32_t number = 0;
    for (const char c : digits) {
        // The limit is tested after each digit, so number never exceeds 65535 * 10 + 9 = 655359
        // and cannot overflow, however many digits follow.
        number = number * 10 + static_cast<uint32_t>(c - '0');
        if (number > 0xFFFF)
            return PairShape::AboveWord;  // leading zeros never get here: they leave the number small
    }
    key = line.substr(0, eq);
    value = static_cast<uint16_t>(number);
    return PairShape::Pair;
}

// The beginning of a line as a note shows it.
std::string noteText(std::string_view line) {
    // The limit counts bytes. Control characters become "?" so that a line of a binary file cannot
    // break up the message it is quoted in; bytes from 0x80 up stay, as they may be UTF-8.
    std::string text(line.substr(0, kNoteTextLimit));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7F')
            c = '?';
    return text;
}

// The model name of a first line "model=NAME": up to a blank or a control character, kept short.
std::optional<std::string> modelOf(std::string_view line) {
    // "model=" with nothing after it gives an empty name, not nullopt, so callers test for both.
    if (!line.starts_with(kModelKey))
        return std::nullopt;
    const std::string_view name = line.substr(kModelKey.size());
    // The comparison is made on unsigned bytes: where char is signed, the UTF-8 bytes of a
    // non-ASCII name would be negative and end it early.
    std::size_t end = 0;
    while (end < name.size() && end<kModelNameLimit&& static_cast<unsigned char>(name[end])> ' ') ++end;
    return std::string(name.substr(0, end));
}

// Compares as QString so that case is ignored beyond ASCII too.
bool sameName(std::string_view a, std::string_view b) {
    return fromUtf8(a).compare(fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// The keys of a table's parameter rows.
std::unordered_set<std::string> parameterKeys(std::span<const VDX_code> table) {
    std::unordered_set<std::string> keys;
    for (const VDX_code& row : table)
        if (!row.FirstMenu)
            keys.insert(parameterFileKey(row));
    return keys;
}

}  // namespace

std::string parameterFileKey(const VDX_code& row) {
    // Always "0x" and at least four upper-case digits. Keys are compared as text, so a file's
    // "0x01af" does not match the row key "0x01AF".
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(functionCodeAddress(row)));
    return buf;
}

// Rows without a valid value are left out, so loading the file later leaves those parameters
// alone. Every line ends in CR LF, the last one too; without that end the reader would take the
// file as cut. leaveOut is given the table index and may be empty.
std::string parameterFileText(std::string_view model, std::span<const VDX_code> table,
                              const std::function<bool(std::size_t row)>& leaveOut) {
    std::string text;
    // A full value line such as "0x0103=65535" takes 14 bytes with its line end, so 16 per row is
    // enough.
    text.reserve(16 + table.size() * 16);
    text.append(kModelKey).append(model).append("\r\n");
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

bool ParameterFileText::cut() const {
    // Looking at the last note suffices: the reader adds either of these faults at the very end
    // and then stops.
    return !notes.empty() &&
           (notes.back().fault == FileLineFault::NoLineEnd || notes.back().fault == FileLineFault::PastReadLimit);
}

ParameterPairs ParameterFileText::pairMap() const {
    ParameterPairs map;
    // When a key occurs on several lines the last one wins.
    for (const FilePair& pair : pairs) map.insert_or_assign(pair.key, pair.value);
    return map;
}

// `complete` says whether the text reaches the end of the file; it decides whether an unfinished
// last line means a cut file or the read limit. Lines are numbered from 1, empty ones included, so
// the notes match what an editor shows.
ParameterFileText readParameterText(std::string_view text, bool complete) {
    ParameterFileText file;
    std::size_t start = 0;
    std::size_t number = 0;
    while (start < text.size()) {
        ++number;
        const std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            // The text ends inside this line: the file was cut, or goes on past the read limit.
            std::string_view line = text.substr(start);
            if (line.ends_with('\r'))
                line.remove_suffix(1);  // cut between the CR and the LF
            // A line without its end is noted and never becomes a pair: "0x0103=50" may be the
            // beginning of "0x0103=5000", and would set a wrong value.
            file.notes.push_back(
                {number, complete ? FileLineFault::NoLineEnd : FileLineFault::PastReadLimit, noteText(line)});
            std::string_view key;
            uint16_t value = 0;
            // In a complete file the cut line still counts as evidence of a parameter file, though
            // its value is not used; at the read limit it does not.
            file.pairShaped = file.pairShaped || (complete && pairShape(line, key, value) != PairShape::None);
            return file;
        }
        std::string_view line = text.substr(start, lf - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        start = lf + 1;
        std::string_view key;
        uint16_t value = 0;
        // The pair test comes before the tests for the first two lines, so a file that starts
        // straight with a value line loses nothing.
        const PairShape shape = pairShape(line, key, value);
        file.pairShaped = file.pairShaped || shape != PairShape::None;
        if (shape == PairShape::Pair) {
            file.pairs.push_back({std::string(key), value, number});
        } else if (shape == PairShape::AboveWord) {
            file.notes.push_back({number, FileLineFault::AboveWord, noteText(line)});
        } else if (number == 1) {
            file.model = modelOf(line);  // the first line may be anything
        } else if (number == 2 && line.starts_with(kSourceKey)) {
            file.source = std::string(line.substr(kSourceKey.size()));
        } else if (!line.empty()) {
            // Only lines with text are noted; an empty line is passed over silently.
            file.notes.push_back({number, FileLineFault::NotAPair, noteText(line)});
        }
    }
    if (!complete)  // the limit fell right after a line end: the next line is not read at all
        file.notes.push_back({number + 1, FileLineFault::PastReadLimit, std::string()});
    return file;
}

ParameterPairs parseParameterText(std::string_view text, bool complete) {
    return readParameterText(text, complete).pairMap();
}

std::vector<std::pair<std::string, uint16_t>> parameterPairList(std::string_view text, bool complete) {
    std::vector<std::pair<std::string, uint16_t>> list;
    // Unlike the map, the list keeps repeated keys and the order of the file. The loop binds to a
    // member of the returned temporary, which keeps the whole object alive while the keys are
    // moved out.
    for (FilePair& pair : readParameterText(text, complete).pairs) list.emplace_back(std::move(pair.key), pair.value);
    return list;
}

// Rows that share a key are all set and each is counted, so the result is a number of rows, not of
// pairs.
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

QString fileLineNoteText(const FileLineNote& note) {
    const QString text = fromUtf8(note.text);
    switch (note.fault) {
        case FileLineFault::NotAPair:
            // The line's own text is filled in last, here and below, so a "%1" inside it is not
            // taken for a place to fill.
            return captionFor("line %1 \"%2\": not KEY=number", "第 %1 行“%2”：不是“键=数值”").arg(note.line).arg(text);
        case FileLineFault::AboveWord:
            return captionFor("line %1 \"%2\": the value is above 65535", "第 %1 行“%2”：数值超过 65535")
                .arg(note.line)
                .arg(text);
        case FileLineFault::NoLineEnd:
            return captionFor("line %1 \"%2\": no line end, the file is cut short",
                              "第 %1 行“%2”：没有行尾，文件不完整")
                .arg(note.line)
                .arg(text);
        case FileLineFault::PastReadLimit:
            return captionFor("line %1: the file goes on past %2 bytes, the rest is not read",
                              "第 %1 行：文件超过 %2 字节，其余部分未读取")
                .arg(note.line)
                .arg(kParameterFileReadLimit);
    }
    return {};
}

QStringList fileLineNoteTexts(std::span<const FileLineNote> notes, std::size_t shown) {
    QStringList lines;
    // With 7 notes and `shown` 5, five lines are given and then "... and 2 more lines".
    for (std::size_t i = 0; i < notes.size() && i < shown; ++i) lines << fileLineNoteText(notes[i]);
    if (notes.size() > shown)
        lines << captionFor("... and %1 more lines", "……还有 %1 行").arg(notes.size() - shown);
    return lines;
}

ParameterFileRead readParameterFile(const QString& path, std::size_t limit) {
    ParameterFileRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // The buffer is left uninitialised, so only the first n bytes, those really read, may be used.
    QByteArray bytes(static_cast<qsizetype>(limit), Qt::Uninitialized);
    const qint64 n = file.read(bytes.data(), static_cast<qint64>(limit));
    if (n < 0) {
        result.error = file.errorString();
    } else if (n == 0) {
        // An empty file counts as an error, so it is not mistaken for a file with no matching
        // values.
        result.error = QStringLiteral("EOF");
    } else {
        result.text.assign(bytes.constData(), static_cast<std::size_t>(n));
        // A file of exactly `limit` bytes is complete; one byte more and the reader is told that
        // the text stops short.
        result.complete = file.atEnd();
    }
    file.close();
    return result;
}

QString writeParameterFile(const QString& path, std::string_view text) {
    // The old file stays until the new one is whole on the disk.
    const WholeFileWrite write =
        replaceFileWhole(path, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!write.opened) {
        qInfo().noquote() << path << write.error;
        return write.error;
    }
    // A full byte count is not yet success: the new file must still be synced and renamed into
    // place, so the returned error may be set although all was written.
    const bool allWritten = write.written == static_cast<qint64>(text.size());
    qInfo().noquote() << write.written << (allWritten ? QStringLiteral("<nil>") : write.error);
    if (allWritten && !write.ok())
        qInfo().noquote() << path << write.error;  // the sync or the rename failed
    return write.error;
}

// Two independent signs make a file another model's: a name that differs from the active one, or a
// key that no parameter row of the active table has. A matching name therefore does not excuse
// foreign keys.
FileModel fileModel(const ParameterFileText& file, std::span<const VDX_code> activeTable,
                    std::string_view activeModel) {
    FileModel model;
    // The old fixed name says nothing about the model, so such a file counts as unnamed and only
    // its keys are judged.
    if (file.model && !file.model->empty() && !sameName(*file.model, kOldFixedModelName))
        model.named = file.model;
    const std::unordered_set<std::string> own = parameterKeys(activeTable);
    std::unordered_set<std::string> seen;
    for (const FilePair& pair : file.pairs) {
        // Repeated keys are skipped, so keys and foreignKeys both count distinct keys and can be
        // set against each other in the message.
        if (!seen.insert(pair.key).second)
            continue;
        if (own.count(pair.key) == 0)
            model.foreignKeys.push_back(pair.key);
    }
    model.keys = seen.size();
    // No active model name (tables not named): only the keys can tell.
    const bool namedOther = model.named && !activeModel.empty() && !sameName(*model.named, activeModel);
    model.other = namedOther || !model.foreignKeys.empty();
    // The catalogue is searched only when the keys alone gave the file away; otherwise the name
    // already says whose it is.
    if (model.other && !namedOther) {
        for (const CatalogueEntry& entry : catalogue()) {
            if (isChineseTwin(*entry.table))
                continue;
            const std::unordered_set<std::string> keys = parameterKeys(entry.table->VDX_code);
            // A table fits when it has every key of the file; further parameters of its own do not
            // matter, so several models may fit. seen cannot be empty here, as at least one key
            // was foreign.
            if (std::all_of(seen.begin(), seen.end(), [&keys](const std::string& k) { return keys.count(k) != 0; }))
                model.fitting.emplace_back(entry.table->VDX_model_name);
        }
    }
    return model;
}

// The name is given as the reason before the keys. This condition repeats namedOther of fileModel
// and has to change along with it, or the text would give a reason that was not the one found.
QString otherModelText(const QString& path, const FileModel& model, std::string_view activeModel) {
    const QString active = fromUtf8(activeModel);
    if (model.named && !activeModel.empty() && !sameName(*model.named, activeModel))
        return captionFor("%1 is a file of model %2, not %3", "%1 是 %2 机型的文件，不是 %3")
            .arg(path, fromUtf8(*model.named), active);
    QStringList keys;
    // At most five keys are quoted, to keep the message short; the count in the text covers all of
    // them.
    for (std::size_t i = 0; i < model.foreignKeys.size() && i < 5; ++i) keys << fromUtf8(model.foreignKeys[i]);
    if (model.foreignKeys.size() > 5)
        keys << QStringLiteral("...");
    // arg fills the lowest place number still open, so the Chinese text may put %4 before %3 with
    // the same order of calls.
    QString text = captionFor("%1 is not a parameter file of %2: %3 of its %4 keys name no parameter of it (%5)",
                              "%1 不是 %2 的参数文件：%4 个键中有 %3 个不是该机型的参数（%5）")
                       .arg(path, active)
                       .arg(model.foreignKeys.size())
                       .arg(model.keys)
                       .arg(keys.join(QStringLiteral(", ")));
    if (!model.fitting.empty()) {
        QStringList names;
        for (const std::string& name : model.fitting) names << fromUtf8(name);
        text += captionFor("; its keys are those of %1", "；这些键属于 %1").arg(names.join(QStringLiteral(", ")));
    }
    return text;
}

QString notAParameterFileText(const QString& path) {
    return captionFor("%1 is not a parameter file: no line is KEY=number", "%1 不是参数文件：没有“键=数值”的行")
        .arg(path);
}

// Works on its own copy, so the caller's parsed file keeps all pairs. The notes stay, but the
// pairs removed here no longer count as ignored lines when the result is loaded.
ParameterFileText withoutForeignKeys(ParameterFileText file, std::span<const VDX_code> table) {
    const std::unordered_set<std::string> own = parameterKeys(table);
    std::erase_if(file.pairs, [&own](const FilePair& pair) { return own.count(pair.key) == 0; });
    return file;
}

// Rows without a pair in the file keep their value and validity, so a partial file changes only
// what it names. load.rows gets the table indices that were set, in table order.
ParameterFileLoad loadParameterText(const ParameterFileText& file, std::span<VDX_code> table) {
    ParameterFileLoad load;
    load.model = file.model;
    load.notes = file.notes;
    const ParameterPairs pairs = file.pairMap();
    std::unordered_set<std::string> used;  // keys of the pairs that set a row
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
        // A set, because two rows may share a key: both are listed in load.rows, but the value
        // counts as loaded once.
        used.insert(key);
    }
    load.valuesLoaded = used.size();
    // Every pair line but the one that set a row is ignored, and every line left out.
    const std::size_t pastLimit =
        !file.notes.empty() && file.notes.back().fault == FileLineFault::PastReadLimit && file.notes.back().text.empty()
            ? 1
            : 0;  // the note of a line not read at all stands for no line read
    // Ten pair lines, two with the same key and one with a foreign key, plus one noted line: 8
    // values are loaded and 10 - 8 + 1 = 3 lines ignored. The difference cannot go below zero,
    // since each used key comes from at least one pair.
    load.linesIgnored = file.pairs.size() - load.valuesLoaded + file.notes.size() - pastLimit;
    return load;
}

// When the file cannot be read, the table is not touched and only the error is set.
ParameterFileLoad openParameterFile(const QString& path, std::span<VDX_code> table) {
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        qInfo().noquote() << path << read.error;
        ParameterFileLoad load;
        load.error = read.error;
        return load;
    }
    return loadParameterText(readParameterText(read.text, read.complete), table);
}

long loadParameterFile(const QString& path, std::span<VDX_code> table) {
    const ParameterFileLoad load = openParameterFile(path, table);
    // 0 means that the file was read but no row matched; -1 is kept for a file that could not be
    // read.
    return load.ok() ? static_cast<long>(load.rows.size()) : -1;
}

QString openReportText(const QString& path, const ParameterFileLoad& load, std::string_view activeModel,
                       std::size_t doubtful) {
    if (!load.ok())
        return captionFor("Cannot open %1: %2; nothing loaded", "无法打开 %1：%2；未载入任何值").arg(path, load.error);
    QString text = captionFor("%1 values loaded, %2 lines ignored", "已载入 %1 个值，忽略 %2 行")
                       .arg(load.valuesLoaded)
                       .arg(load.linesIgnored);
    // Files of the old form name LX210 whatever their model: only another name is compared.
    if (load.model && !load.model->empty() && !sameName(*load.model, kOldFixedModelName) && !activeModel.empty() &&
        !sameName(*load.model, activeModel))
        text += captionFor(", model in file %1 ≠ active %2", "，文件中的型号 %1 ≠ 当前型号 %2")
                    .arg(fromUtf8(*load.model), fromUtf8(activeModel));
    if (doubtful > 0)
        text += captionFor(", %1 values doubtful (marked ?)", "，%1 个值可疑（标有 ?）").arg(doubtful);
    if (!load.notes.empty()) {
        // The notes are in file order, so this quotes the earliest faulty line and only counts the
        // others.
        text += captionFor("; ", "；") + fileLineNoteText(load.notes.front());
        if (load.notes.size() > 1)
            text += captionFor(" (and %1 more lines)", "（另有 %1 行）").arg(load.notes.size() - 1);
    }
    return text;
}

}  // namespace vdx
