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
#include <time.h>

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

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Bytes in use on the heap, small blocks and mapped ones.
double heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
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
    const double cpuStart = threadCpuMs();
    for (auto _ : state) {
        r.paint(windowMs);
        benchmark::DoNotOptimize(r.image.constBits());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = threadCpuMs() - cpuStart;
    const auto n = static_cast<double>(state.iterations());
    state.counters["points"] = static_cast<double>(kSignals) * kSamples;
    state.counters["ratio_to_10ms"] = ms / n / kPaintBoundMs;
    // The same on the thread's processor time: what it costs on a machine that other work does not share.
    state.counters["cpu_ratio_to_10ms"] = cpu / n / kPaintBoundMs;
}
BENCHMARK(BM_TrendRepaint)->Arg(10)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond);

// The decimation alone: min/max per column of the 8 signals over the window.
void BM_TrendDecimate(benchmark::State& state) {
    const int64_t windowMs = state.range(0) * 1000;
    Rig& r = rig();
    const int64_t end = r.buffer.time(r.buffer.size() - 1);
    std::vector<vdx::TrendColumn> columns;
    for (auto _ : state) {
        for (int s = 0; s < kSignals; ++s) {
            vdx::decimate(r.buffer, s, end - windowMs, end + 1, 1120, 5000, columns);
            benchmark::DoNotOptimize(columns.data());
        }
    }
}
BENCHMARK(BM_TrendDecimate)->Arg(10)->Arg(3600)->Unit(benchmark::kMillisecond);

void BM_TrendMemory(benchmark::State& state) {
    for (auto _ : state) {
        const double before = heapBytes();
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
        // The image is the benchmark's drawing surface, not the trend's.
        const double bytes = heapBytes() - before - static_cast<double>(imageBytes);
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
