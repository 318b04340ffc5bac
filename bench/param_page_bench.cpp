// The parameter page's list as the user waits for it, widgets included, on
// the largest model table (LX470, 652 rows), offscreen unless QT_QPA_PLATFORM
// is set: the main window built as the program builds it, the parameter page
// shown.
//
// BM_PageRebuild: the list rebuilt for the active table (what OK in the port
// window does to the page) and painted once.
// BM_PageFilter: one key typed into the filter bar, the prefixes of a few
// searches in turn (the filter applied, the count line set), and the list
// painted once.
// Each reports "ms" per call and "ratio_to_16ms", that over one frame at 60 Hz.
// param_list_bench measures the widget-free parts of the same work.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/gui.h"
#include "app/gui_page.h"
#include "models/catalogue.h"
#include "ui/gui_list.h"
#include "ui/list_view.h"

namespace {

constexpr double kFrameMs = 16.0;

void paintList() {
    lv1->viewport()->repaint();
}

void report(benchmark::State& state, std::chrono::steady_clock::duration elapsed) {
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count() / double(state.iterations());
    state.counters["rows"] = double(VDX_data_main.VDX_code.size());
    state.counters["ms"] = ms;
    state.counters["ratio_to_16ms"] = ms / kFrameMs;
}

void BM_PageRebuild(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Gui_list_update();
        paintList();
    }
    report(state, std::chrono::steady_clock::now() - start);
}
BENCHMARK(BM_PageRebuild)->Unit(benchmark::kMillisecond);

void BM_PageFilter(benchmark::State& state) {
    std::vector<QString> typed;
    for (std::string_view search : {"frequency", "P4.2", "acceleration time", "zzz"}) {
        for (std::size_t n = 1; n <= search.size(); ++n)
            typed.push_back(QString::fromLatin1(search.data(), qsizetype(n)));
        typed.emplace_back();  // the filter cleared before the next search
    }
    std::size_t k = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        edit_Filter->setText(typed[k]);
        paintList();
        k = (k + 1) % typed.size();
    }
    report(state, std::chrono::steady_clock::now() - start);
    edit_Filter->clear();
}
BENCHMARK(BM_PageFilter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The report on the original standard output; the page's own lines (the
    // rebuild's time line) go nowhere.
    const int reportFd = ::dup(STDOUT_FILENO);
    __gnu_cxx::stdio_filebuf<char> reportBuf(reportFd, std::ios::out);
    std::ostream reportStream(&reportBuf);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    ::close(nowhere);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    vdx::nameModelTables();
    VDX_version = VDX_version_release;
    GUi_mainform();
    mainForm->show();
    Gui_page_SetVisitble(2);
    vdx::lookupModel(VDX_model_name_LX470);
    vdx::fillNames();
    Gui_list_update();

    benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&reportStream);
    console.SetErrorStream(&reportStream);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    reportStream.flush();
    delete mainForm;
    mainForm = nullptr;
    return 0;
}
