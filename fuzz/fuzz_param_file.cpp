// Parameter-file text, as Open reads it, into a copy of one compiled table
// (chosen by the length of the input): the pairs the text gives, the lines it
// names and leaves out, whose file it is, the rows the pairs set, and what
// saving the result writes. No file is touched; the input is the file's bytes.
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/catalogue.h"
#include "models/rules.h"
#include "values/param_file.h"

using namespace vdx;

namespace {

struct Table {
    std::string_view name;
    std::string_view model;
    std::vector<VDX_code> rows;  // the values every input starts from
    std::vector<std::string> keys;
};

std::vector<Table> tables;
std::vector<VDX_code> work;

[[noreturn]] void fail(std::string_view table, std::size_t row, const char* what) {
    std::fprintf(stderr, "fuzz_param_file: %s (table %.*s, row %zu)\n", what, static_cast<int>(table.size()),
                 table.data(), row);
    std::abort();
}

#define CHECK(cond, table, row)                           \
    do {                                                  \
        if (!(cond))                                      \
            fail((table), (row), "check failed: " #cond); \
    } while (0)

// What the reader takes of a text, worked out another way: split at every LF,
// one CR dropped before it (a CR without an LF after it ends no line); the
// text after the last LF is a cut line, never taken. A pair has one "=" and
// digits of a value up to 65535 after it; a line of digits above is named;
// the first line and a "source=" second line are never named, nor is an
// empty line.
struct Reference {
    std::vector<FilePair> pairs;
    std::vector<std::pair<std::size_t, FileLineFault>> notes;
    bool pairShaped = false;
};

// 0: no pair, 1: a pair (value set), 2: digits above 65535.
int shapeOf(std::string_view line, uint16_t& value) {
    std::size_t equals = 0;
    for (char c : line) equals += c == '=';
    if (equals != 1)
        return 0;
    const std::string_view digits = line.substr(line.find('=') + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const std::string_view significant = digits.substr(first);
    if (significant.size() > 5)
        return 2;
    const unsigned long number = significant.empty() ? 0 : std::stoul(std::string(significant));
    if (number > 65535)
        return 2;
    value = static_cast<uint16_t>(number);
    return 1;
}

Reference referenceRead(std::string_view text, bool complete) {
    Reference ref;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            const bool cr = i > start && text[i - 1] == '\r';
            lines.push_back(text.substr(start, i - start - (cr ? 1 : 0)));
            start = i + 1;
        }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        uint16_t value = 0;
        const int shape = shapeOf(line, value);
        ref.pairShaped = ref.pairShaped || shape != 0;
        if (shape == 1)
            ref.pairs.push_back({std::string(line.substr(0, line.find('='))), value, k + 1});
        else if (shape == 2)
            ref.notes.emplace_back(k + 1, FileLineFault::AboveWord);
        else if (k > 0 && !line.empty() && !(k == 1 && line.starts_with("source=")))
            ref.notes.emplace_back(k + 1, FileLineFault::NotAPair);
    }
    if (start < text.size()) {
        std::string_view cut = text.substr(start);
        if (cut.ends_with('\r'))
            cut.remove_suffix(1);
        uint16_t value = 0;
        ref.pairShaped = ref.pairShaped || (complete && shapeOf(cut, value) != 0);
        ref.notes.emplace_back(lines.size() + 1, complete ? FileLineFault::NoLineEnd : FileLineFault::PastReadLimit);
    } else if (!complete) {
        ref.notes.emplace_back(lines.size() + 1, FileLineFault::PastReadLimit);
    }
    return ref;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    nameModelTables();
    uint32_t seed = 12345;
    for (const CatalogueEntry& entry : catalogue()) {
        Table t{entry.tableName,
                entry.table->VDX_model_name,
                {entry.table->VDX_code.begin(), entry.table->VDX_code.end()},
                {}};
        // A table as after a read: most rows valid with varied values, some
        // never read; header rows carry a value too, which save must ignore.
        for (VDX_code& r : t.rows) {
            seed = seed * 1103515245u + 12345u;
            r.CurrentValueValid = (seed >> 16) % 4 != 0;
            r.CurrentValue = static_cast<uint16_t>(seed >> 8);
            t.keys.push_back(parameterFileKey(r));
        }
        tables.push_back(std::move(t));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // What Open reads of the file: at most the read limit; a longer file is cut.
    const bool complete = size <= kParameterFileReadLimit;
    const std::string_view text(reinterpret_cast<const char*>(data), complete ? size : kParameterFileReadLimit);
    const ParameterFileText file = readParameterText(text, complete);
    const ParameterPairs pairs = file.pairMap();

    const Reference expected = referenceRead(text, complete);
    CHECK(file.pairs == expected.pairs, "-", 0);
    CHECK(file.pairShaped == expected.pairShaped, "-", 0);
    CHECK(file.notes.size() == expected.notes.size(), "-", 0);
    for (std::size_t k = 0; k < file.notes.size(); ++k) {
        CHECK(file.notes[k].line == expected.notes[k].first && file.notes[k].fault == expected.notes[k].second, "-", k);
        CHECK(file.notes[k].text.size() <= 40, "-", k);
        for (char c : file.notes[k].text) CHECK(static_cast<unsigned char>(c) >= ' ' && c != '\x7F', "-", k);
    }
    for (const auto& [key, value] : pairs) CHECK(key.find('\n') == std::string::npos, "-", 0);
    // The unfinished last line is never taken: the text read up to its last line end gives the same pairs.
    const std::size_t lastLf = text.rfind('\n');
    const std::string_view whole = lastLf == std::string_view::npos ? text.substr(0, 0) : text.substr(0, lastLf + 1);
    CHECK(readParameterText(whole).pairs == file.pairs, "-", 0);

    // One table per input, chosen by its length, keeps an input cheap.
    {
        const Table& table = tables[size % tables.size()];
        work.assign(table.rows.begin(), table.rows.end());
        // Whose file it is: the keys it does not share are keys of no parameter row, each once.
        const FileModel owner = fileModel(file, table.rows, table.model);
        std::set<std::string> foreign(owner.foreignKeys.begin(), owner.foreignKeys.end());
        CHECK(foreign.size() == owner.foreignKeys.size() && owner.keys >= foreign.size(), table.name, 0);
        for (std::size_t i = 0; i < table.rows.size(); ++i)
            CHECK(table.rows[i].FirstMenu || foreign.count(table.keys[i]) == 0, table.name, i);
        CHECK(!owner.foreignKeys.empty() <= owner.other, table.name, 0);

        const std::size_t set = applyParameterPairs(work, pairs);
        std::size_t counted = 0;
        for (std::size_t i = 0; i < work.size(); ++i) {
            const VDX_code& before = table.rows[i];
            const VDX_code& after = work[i];
            // Nothing but the value and its validity ever changes.
            CHECK(after.FirstMenu == before.FirstMenu && after.GroupAddr == before.GroupAddr &&
                      after.SerialAddr == before.SerialAddr && after.Name.data() == before.Name.data() &&
                      after.MinValue == before.MinValue && after.MaxValue == before.MaxValue &&
                      after.Types.data() == before.Types.data() && after.Signed == before.Signed &&
                      after.Opt.data() == before.Opt.data(),
                  table.name, i);
            const auto it = pairs.find(table.keys[i]);
            if (it == pairs.end() || before.FirstMenu) {
                // A row without a pair in the file keeps what it had; a header
                // row never takes one (its key is parameter 0's).
                CHECK(after.CurrentValue == before.CurrentValue && after.CurrentValueValid == before.CurrentValueValid,
                      table.name, i);
            } else {
                CHECK(after.CurrentValue == it->second && after.CurrentValueValid, table.name, i);
                ++counted;
            }
        }
        CHECK(set == counted, table.name, 0);
        if (pairs.empty())
            return 0;

        // Saving the result writes the model line and the valid parameter
        // rows, never a header row, and reads back as exactly those pairs.
        const std::string saved = parameterFileText(table.model, work);
        CHECK(saved.starts_with("model=" + std::string(table.model) + "\r\n"), table.name, 0);
        ParameterPairs written;
        std::size_t lines = 0;
        for (std::size_t i = 0; i < work.size(); ++i) {
            if (work[i].FirstMenu || !work[i].CurrentValueValid)
                continue;
            written[table.keys[i]] = work[i].CurrentValue;
            ++lines;
        }
        std::size_t savedLines = 0;
        for (char c : saved) savedLines += c == '\n';
        CHECK(savedLines == lines + 1, table.name, 0);
        CHECK(parseParameterText(saved) == written, table.name, 0);
        CHECK(readParameterText(saved).notes.empty(), table.name, 0);
    }
    return 0;
}
