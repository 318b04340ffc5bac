// The trend's repaint and memory with 8 signals of 36,000 samples each (an
// hour at 10 Hz), offscreen:
//   BM_TrendRepaint/<window s>: one whole paint of the plot (1200 x 500) into an
//     image, as "ratio_to_10ms", the time per paint over the 10 ms it may take;
//     windows of 10 s, 10 min and 1 h (the data is decimated to one min/max a
//     pixel column, so the cost hardly grows with the window);
//   BM_TrendMemory: the heap the samples and a warm plot take, as
//     "ratio_to_20MB"; and the ring's own bytes.
//   BM_TrendAppend: adding one sample of 8 values to a full ring, in ns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "ui/trend_plot.h"
#include "values/trend_data.h"

namespace {

constexpr int kSignals = 8;
constexpr int kSamples = 36000;  // an hour at 10 Hz
constexpr int64_t kPeriodMs = 100;
constexpr double kPaintBoundMs = 10;
constexpr double kMemoryBoundBytes = 20.0 * 1024 * 1024;

void fill(vdx::TrendBuffer& buffer) {
    std::array<float, vdx::TrendBuffer::kColumns> values{};
    for (int i = 0; i < kSamples; ++i) {
        const double t = i * 0.1;
        for (int s = 0; s < kSignals; ++s)
            values[static_cast<std::size_t>(s)] =
                static_cast<float>(50 * s + 20 * std::sin(t / (5.0 + s)) + 2 * std::sin(t * 7.3 + s));
        buffer.append(int64_t{i} * kPeriodMs, values);
    }
}

std::vector<vdx::TrendPlot::Trace> traces() {
    std::vector<vdx::TrendPlot::Trace> out;
    for (int s = 0; s < kSignals; ++s)
        out.push_back(vdx::TrendPlot::Trace{s, QColor::fromHsv(s * 45, 220, 200), true, 1, QStringLiteral("V"), {}});
    return out;
}

struct Rig {
    vdx::TrendBuffer buffer;
    vdx::TrendPlot plot;
    QImage image{1200, 500, QImage::Format_ARGB32_Premultiplied};

    Rig() {
        fill(buffer);
        plot.resize(image.size());
        plot.setBuffer(&buffer);
        plot.setTraces(traces());
        plot.setTimeBase(vdx::TrendTimeBase{QDateTime::currentDateTime(), 0});
    }
    void paint(int64_t windowMs) {
        const int64_t end = buffer.time(buffer.size() - 1);
        plot.setWindow(end - windowMs, end + 1);
        QPainter painter(&image);
        plot.paint(painter, image.rect());
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

void BM_TrendRepaint(benchmark::State& state) {
    const int64_t windowMs = state.range(0) * 1000;
    Rig& r = rig();
    r.paint(windowMs);  // warm: the plot's column buffers are made once
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        r.paint(windowMs);
        benchmark::DoNotOptimize(r.image.constBits());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["points"] = static_cast<double>(kSignals) * kSamples;
    state.counters["ratio_to_10ms"] = ms / static_cast<double>(state.iterations()) / kPaintBoundMs;
}
BENCHMARK(BM_TrendRepaint)->Arg(10)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond);

void BM_TrendMemory(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto buffer = std::make_unique<vdx::TrendBuffer>();
        fill(*buffer);
        auto plot = std::make_unique<vdx::TrendPlot>();
        plot->resize(1200, 500);
        plot->setBuffer(buffer.get());
        plot->setTraces(traces());
        QImage image(1200, 500, QImage::Format_ARGB32_Premultiplied);
        const std::size_t imageBytes = static_cast<std::size_t>(image.sizeInBytes());
        plot->setWindow(0, kSamples * kPeriodMs);
        {
            QPainter painter(&image);
            plot->paint(painter, image.rect());
        }
        const std::size_t after = mallinfo2().uordblks;
        // The image is the test's drawing surface, not the trend's.
        const double bytes = static_cast<double>(after - before) - static_cast<double>(imageBytes);
        state.counters["heap_MB"] = bytes / (1024.0 * 1024.0);
        state.counters["ring_MB"] = static_cast<double>(buffer->memoryBytes()) / (1024.0 * 1024.0);
        state.counters["ratio_to_20MB"] = bytes / kMemoryBoundBytes;
    }
}
BENCHMARK(BM_TrendMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TrendAppend(benchmark::State& state) {
    vdx::TrendBuffer buffer(4096);
    std::array<float, vdx::TrendBuffer::kColumns> values{};
    int64_t t = 0;
    for (auto _ : state) {
        values[0] = static_cast<float>(t);
        buffer.append(t++, values);
    }
    benchmark::DoNotOptimize(buffer.size());
}
BENCHMARK(BM_TrendAppend);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
