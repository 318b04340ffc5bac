// The parameter list's costs on the largest model table: a rebuild
// (Gui_list_update's work), a full repaint's data requests with every group
// open (each request maps an item number to its row and copies five texts),
// by the visible-row index and, for comparison, by walking the rows; the
// cost of opening or closing a group, which renews the index; and the review
// of the values: the filter as the user types, and the comparison of every
// row with a parameter file, each as "ratio_to_1ms", the time per call over
// the 1 ms a call may take.
#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "models/catalogue.h"
#include "models/rules.h"
#include "values/list_rows.h"
#include "values/param_file.h"
#include "values/review.h"
#include "values/value_text.h"

namespace {

// The table with the most rows (LX470, 652 rows).
const VDX_data& largestTable() {
    static const VDX_data* table = [] {
        vdx::nameModelTables();
        const VDX_data* best = nullptr;
        for (const vdx::CatalogueEntry& entry : vdx::catalogue())
            if (best == nullptr || entry.table->VDX_code.size() > best->VDX_code.size())
                best = entry.table;
        VDX_data_main = *best;
        vdx::fillNames();
        return best;
    }();
    return *table;
}

void openAllGroups(vdx::TempDataList& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].FirstMenu && !list[i].Checked)
            list.toggle(i);
}

// What a data request hands the list view: the row's five texts.
template <class Lookup>
void dataRequest(const vdx::TempDataList& list, int32_t item, Lookup lookup) {
    const vdx::TempDataLookup found = lookup(list, item);
    const TTempItem& row = list[static_cast<std::size_t>(found.index)];
    QString texts[5] = {QString::fromStdString(row.Code), QString::fromStdString(row.CurrentString),
                        QString::fromStdString(row.MinString), QString::fromStdString(row.MaxString),
                        QString::fromStdString(row.Unit)};
    benchmark::DoNotOptimize(texts);
    benchmark::DoNotOptimize(found.count);
}

void BM_Gui_list_update(benchmark::State& state) {
    const VDX_data& table = largestTable();
    vdx::TempDataList list;
    for (auto _ : state) {
        list.rebuild(table.VDX_code);
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["rows"] = static_cast<double>(table.VDX_code.size());
}
BENCHMARK(BM_Gui_list_update)->Unit(benchmark::kMicrosecond);

template <bool ByIndex>
void BM_FullRepaintDataRequests(benchmark::State& state) {
    vdx::TempDataList list;
    list.rebuild(largestTable().VDX_code);
    openAllGroups(list);
    const int32_t items = list.visibleCount();
    for (auto _ : state) {
        for (int32_t item = 0; item < items; ++item) {
            if constexpr (ByIndex)
                dataRequest(list, item, [](const vdx::TempDataList& l, int32_t n) { return l.lookup(n); });
            else
                dataRequest(list, item, [](const vdx::TempDataList& l, int32_t n) { return l.lookupByWalk(n); });
        }
    }
    state.counters["items"] = items;
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_FullRepaintDataRequests<true>)->Name("BM_FullRepaintDataRequests/index")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintDataRequests<false>)->Name("BM_FullRepaintDataRequests/walk")->Unit(benchmark::kMicrosecond);

// One screen of the list (30 rows) at the end of the fully open list.
template <bool ByIndex>
void BM_ScreenRepaintAtTheEnd(benchmark::State& state) {
    vdx::TempDataList list;
    list.rebuild(largestTable().VDX_code);
    openAllGroups(list);
    const int32_t items = list.visibleCount();
    for (auto _ : state) {
        for (int32_t item = std::max(0, items - 30); item < items; ++item) {
            if constexpr (ByIndex)
                dataRequest(list, item, [](const vdx::TempDataList& l, int32_t n) { return l.lookup(n); });
            else
                dataRequest(list, item, [](const vdx::TempDataList& l, int32_t n) { return l.lookupByWalk(n); });
        }
    }
}
BENCHMARK(BM_ScreenRepaintAtTheEnd<true>)->Name("BM_ScreenRepaintAtTheEnd/index");
BENCHMARK(BM_ScreenRepaintAtTheEnd<false>)->Name("BM_ScreenRepaintAtTheEnd/walk");

void BM_ToggleGroup(benchmark::State& state) {
    vdx::TempDataList list;
    list.rebuild(largestTable().VDX_code);
    for (auto _ : state) {
        list.toggle(0);
        benchmark::DoNotOptimize(list.visibleCount());
    }
}
BENCHMARK(BM_ToggleGroup);

// Wall time per call over 1 ms.
double ratioTo1ms(std::chrono::steady_clock::duration elapsed, benchmark::IterationCount calls) {
    return std::chrono::duration<double, std::milli>(elapsed).count() /
           static_cast<double>(std::max<int64_t>(calls, 1));
}

// The largest table as after a read all (every parameter read, a value per
// row), its list rows with their value texts, and a review state with drive
// values, defaults for every other row, and a file value for every row.
struct ReviewedTable {
    std::vector<VDX_code> rows;
    vdx::TempDataList list;
    vdx::ReviewState state;
    std::string fileText;

    ReviewedTable() {
        const VDX_data& table = largestTable();
        rows.assign(table.VDX_code.begin(), table.VDX_code.end());
        state.reset(rows.size());
        std::vector<vdx::ReadStep> steps = vdx::planReadAll(rows);
        std::vector<std::optional<uint16_t>> results;
        for (const vdx::ReadStep& step : steps) {
            const auto value = static_cast<uint16_t>(step.serial * 3 + 1);
            results.emplace_back(value);
            if (step.row % 2 == 0)
                state.setDefault(step.row, static_cast<uint16_t>(value + 1));
        }
        vdx::applyReadResults(rows, steps, results);
        state.takeReadResults(steps, results);
        list.rebuild(rows);
        vdx::renewValueTexts(list, rows, [](const VDX_code& r) { return PrintValue(r); });
        // the file differs from the drive in every row
        std::vector<VDX_code> file = rows;
        for (VDX_code& r : file) ++r.CurrentValue;
        fileText = vdx::parameterFileText(table.VDX_model_name, file);
        state.takeFile(rows, vdx::parseParameterText(fileText));
    }
};

const ReviewedTable& reviewedTable() {
    static const ReviewedTable reviewed;
    return reviewed;
}

// One call per key typed: the prefixes of a few searches, as the user types them.
void BM_FilterAsYouType(benchmark::State& state) {
    const ReviewedTable& t = reviewedTable();
    const auto category = static_cast<vdx::ReviewFilter>(state.range(0));
    std::vector<std::string> typed;
    for (std::string_view search : {"frequency", "P4.2", "acceleration time", "50.00", "zzz"})
        for (std::size_t n = 1; n <= search.size(); ++n) typed.emplace_back(search.substr(0, n));
    std::size_t k = 0;
    std::size_t shown = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::vector<std::size_t> rows = vdx::filterRows(t.list, t.state, typed[k], category);
        shown += rows.size();
        benchmark::DoNotOptimize(rows.data());
        k = (k + 1) % typed.size();
    }
    state.counters["rows"] = static_cast<double>(t.rows.size());
    state.counters["mean_shown"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
    state.counters["ratio_to_1ms"] = ratioTo1ms(std::chrono::steady_clock::now() - start, state.iterations());
}
BENCHMARK(BM_FilterAsYouType)
    ->Arg(static_cast<int>(vdx::ReviewFilter::All))
    ->Arg(static_cast<int>(vdx::ReviewFilter::DiffersFromDefault))
    ->Unit(benchmark::kMicrosecond);

// Every row of the table compared with a file that differs in each: every
// row listed, with its texts and its check.
void BM_CompareWithFile(benchmark::State& state) {
    const ReviewedTable& t = reviewedTable();
    const std::vector<vdx::OtherValue> other = vdx::fileValues(t.fileText);
    std::size_t listed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::vector<vdx::CompareRow> rows = vdx::compareValues(t.rows, t.state, other);
        listed = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(t.rows.size());
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["ratio_to_1ms"] = ratioTo1ms(std::chrono::steady_clock::now() - start, state.iterations());
}
BENCHMARK(BM_CompareWithFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
