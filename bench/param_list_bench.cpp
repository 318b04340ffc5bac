// The parameter list's costs on the largest model table: a rebuild
// (Gui_list_update's work), a full repaint's data requests with every group
// open (each request maps an item number to its row and copies five texts),
// by the visible-row index and, for comparison, by walking the rows; and the
// cost of opening or closing a group, which renews the index.
#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>

#include "models/catalogue.h"
#include "values/list_rows.h"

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

}  // namespace

BENCHMARK_MAIN();
