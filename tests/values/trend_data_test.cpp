// The trend's data without widgets: units and choices from the model
// tables, the ring of samples and its wrap, min/max per pixel column, scales
// and ticks, CSV lines and the live recording to a file.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "models/catalogue.h"
#include "support/file_size_limit.h"
#include "values/trend_data.h"
#include "values/trend_recorder.h"

using namespace vdx;

namespace {

std::array<float, TrendBuffer::kColumns> row(float v0, float v1 = TrendBuffer::kGap) {
    std::array<float, TrendBuffer::kColumns> out;
    out.fill(TrendBuffer::kGap);
    out[0] = v0;
    out[1] = v1;
    return out;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

TEST(TrendSignals, UnitsFromTheItemNames) {
    struct Case {
        const char* name;
        const char* unit;
    } cases[] = {
        // A unit the name carries wins.
        {"Output current (unit: 0.1A)", "A"},
        {"Input pulse frequency (unit: 0.01kHz)", "kHz"},
        {"Speed (unit: 1rpm)", "rpm"},
        {"DI input flag (unit: 1)", ""},
        {"Load speed (unit: user-defined, refer to P7-31)", ""},
        {"Current running time (unit: 0.1min) read only", "min"},
        // Otherwise the quantity named.
        {"Runing frequency", "Hz"},
        {"Bus voltage", "V"},
        {"output voltage", "V"},
        {"Output current ", "A"},
        {"output power", "kW"},
        {"Output torque ", "%"},
        {"U0-04 Current at last fault ", "A"},
        {"U0-05 Bus voltage at last fault ", "V"},
        {"母线电压", "V"},
        {"输出电流", "A"},
        {"运行频率", "Hz"},
        {"输出功率", "kW"},
        {"U0-04 最近一次故障时电流", "A"},
        // Names that mention a quantity without being one.
        {"Current power-on time", ""},
        {"Current running time", ""},
        {"Current fault", ""},
        {"当前故障", ""},
        {"PULSE Input pulse frequency，", ""},
        {"U0-00 Last failure type", ""},
        {"DI input flag", ""},
        {"Inverter status", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(monitorUnit(c.name), QString::fromUtf8(c.unit)) << c.name;
}

TEST(TrendSignals, ChoicesOfEveryTableStartWithTheRunningFrequency) {
    for (const auto& entry : catalogue()) {
        const VDX_data& t = *entry.table;
        SCOPED_TRACE(std::string(entry.tableName));
        const std::vector<TrendSignal> choices = trendChoices(t);
        ASSERT_FALSE(choices.empty());
        EXPECT_EQ(choices[0].address, t.VDX_RUN_HZ);
        EXPECT_EQ(choices[0].unit, "Hz");
        EXPECT_EQ(choices[0].decimals, 2);
        std::set<uint16_t> seen;
        for (const TrendSignal& s : choices) {
            EXPECT_NE(s.address, 0);
            EXPECT_TRUE(seen.insert(s.address).second) << s.address;  // each register once
            EXPECT_EQ(s.name, s.name.trimmed());
        }
    }
    // NV45: the running frequency is named as its item; the bus voltage has one decimal.
    const std::vector<TrendSignal> nv45 = trendChoices(VDX_data_LX350);
    EXPECT_EQ(nv45[0].name, "Runing frequency");
    const auto bus = std::find_if(nv45.begin(), nv45.end(), [](const TrendSignal& s) { return s.address == 0x1003; });
    ASSERT_NE(bus, nv45.end());
    EXPECT_EQ(*bus, (TrendSignal{0x1003, "Bus voltage", "V", 1}));
}

TEST(TrendSignals, DefaultsAreTheFrequencyAndTheSlotsItemsEachOnce) {
    // NV45: 3 "Runing frequency" 0x1002, 4 "Bus voltage" 0x1003, 6 "Output current" 0x1005.
    const int slotItems[] = {4, 3, -1, 0, 6, 4};
    EXPECT_EQ(defaultTrendSignals(VDX_data_LX350, slotItems), (std::vector<uint16_t>{0x1002, 0x1003, 0x1005}));
    const int none[] = {-1, -2, 100000};
    EXPECT_EQ(defaultTrendSignals(VDX_data_LX350, none), (std::vector<uint16_t>{0x1002}));
}

TEST(TrendBuffer, WrapsKeepingTheNewestSamples) {
    TrendBuffer b(4);
    EXPECT_TRUE(b.empty());
    EXPECT_FALSE(b.nearest(0).has_value());
    for (int i = 0; i < 10; ++i) {
        b.append(1000 + 100 * i, row(static_cast<float>(i), static_cast<float>(-i)));
        ASSERT_EQ(b.size(), std::min<std::size_t>(i + 1, 4));
        // Oldest first, whatever the wrap.
        for (std::size_t k = 0; k < b.size(); ++k) {
            const int n = i + 1 - static_cast<int>(b.size()) + static_cast<int>(k);
            EXPECT_EQ(b.time(k), 1000 + 100 * n);
            EXPECT_EQ(b.value(k, 0), static_cast<float>(n));
            EXPECT_EQ(b.value(k, 1), static_cast<float>(-n));
            EXPECT_TRUE(std::isnan(b.value(k, 2)));
        }
    }
    EXPECT_EQ(b.capacity(), 4u);
    // Samples 6 to 9 at 1600 ... 1900.
    EXPECT_EQ(b.lowerBound(0), 0u);
    EXPECT_EQ(b.lowerBound(1700), 1u);
    EXPECT_EQ(b.lowerBound(1701), 2u);
    EXPECT_EQ(b.lowerBound(5000), 4u);
    EXPECT_EQ(b.nearest(0), 0u);
    EXPECT_EQ(b.nearest(1749), 1u);
    EXPECT_EQ(b.nearest(1751), 2u);
    EXPECT_EQ(b.nearest(9999), 3u);
    // A stamp before the newest one takes the newest time: the ring stays in order.
    b.append(500, row(42));
    EXPECT_EQ(b.time(3), 1900);
    EXPECT_EQ(b.value(3, 0), 42.0f);
    b.clearColumn(0);
    EXPECT_TRUE(std::isnan(b.value(3, 0)));
    EXPECT_EQ(b.value(0, 1), -7.0f);  // another column is untouched
    b.clear();
    EXPECT_TRUE(b.empty());
}

// Every column's min and max are those of the samples that fall in it,
// however many there are: a one-sample spike survives an hour on 500 pixels.
TEST(TrendDecimation, MinAndMaxPerColumnArePreserved) {
    TrendBuffer b;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1, 1);
    const int n = 36000;  // an hour at 10 Hz
    for (int i = 0; i < n; ++i) {
        float v = 50 + noise(random);
        if (i == 12345)
            v = 400;  // a spike
        if (i == 23456)
            v = -300;
        b.append(int64_t{i} * 100, row(v));
    }
    const int pixels = 500;
    const int64_t from = 0;
    const int64_t to = int64_t{n} * 100;
    std::vector<TrendColumn> cols;
    decimate(b, 0, from, to, pixels, 5000, cols);
    ASSERT_EQ(cols.size(), static_cast<std::size_t>(pixels));
    // The same by brute force.
    std::vector<float> lo(pixels, INFINITY), hi(pixels, -INFINITY);
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<std::size_t>((b.time(i) - from) * pixels / (to - from));
        lo[c] = std::min(lo[c], b.value(i, 0));
        hi[c] = std::max(hi[c], b.value(i, 0));
    }
    for (int c = 0; c < pixels; ++c) {
        ASSERT_TRUE(cols[c].any) << c;
        EXPECT_EQ(cols[c].min, lo[c]) << c;
        EXPECT_EQ(cols[c].max, hi[c]) << c;
        EXPECT_TRUE(cols[c].joined || c == 0) << c;
    }
    EXPECT_EQ(cols[12345 * pixels / n].max, 400.0f);
    EXPECT_EQ(cols[23456 * pixels / n].min, -300.0f);
    // An empty column (no samples) is none; a window after the data is empty.
    decimate(b, 0, to, to + 1000, 10, 5000, cols);
    for (const TrendColumn& c : cols) EXPECT_FALSE(c.any);
}

// A failed read (NaN) or a pause longer than the join limit breaks the line;
// the value before the window joins the first one in it.
TEST(TrendDecimation, GapsBreakTheLine) {
    TrendBuffer b;
    const float gap = TrendBuffer::kGap;
    const struct {
        int64_t t;
        float v;
    } samples[] = {{0, 1}, {1000, 2}, {2000, gap}, {3000, 4}, {4000, 5}, {20000, 6}, {21000, 7}};
    for (const auto& s : samples) b.append(s.t, row(s.v));
    std::vector<TrendColumn> cols;
    // One column a second from 1 s on.
    decimate(b, 0, 1000, 22000, 21, 5000, cols);
    EXPECT_TRUE(cols[0].any);
    EXPECT_TRUE(cols[0].joined);   // from the value at 0 s, before the window
    EXPECT_FALSE(cols[1].any);     // the failed read
    EXPECT_FALSE(cols[2].joined);  // after the gap
    EXPECT_TRUE(cols[3].joined);
    EXPECT_FALSE(cols[19].joined);  // 16 s after the one before: not joined
    EXPECT_TRUE(cols[20].joined);
    EXPECT_EQ(cols[20].first, 7.0f);
    // A column of no one (a column with a NaN only) and a bad call give nothing.
    decimate(b, 9, 0, 1000, 5, 5000, cols);
    EXPECT_EQ(cols.size(), 5u);
    for (const TrendColumn& c : cols) EXPECT_FALSE(c.any);
    decimate(b, 0, 1000, 1000, 5, 5000, cols);
    for (const TrendColumn& c : cols) EXPECT_FALSE(c.any);
}

TEST(TrendScales, RoundStepsThatHoldTheRange) {
    struct Case {
        double lo, hi;
        TrendScale scale;
    } cases[] = {
        {0, 100, {0, 100, 20}},    {0, 50, {0, 50, 10}},     {537.2, 542.9, {536, 544, 2}},
        {0, 0, {-1, 1, 0.5}},  // one value: a range around it
        {540, 540, {530, 550, 5}}, {-3.2, 7.9, {-5, 10, 5}}, {0.001, 0.0042, {0.001, 0.005, 0.001}},
        {0, 540, {0, 600, 200}},   {10, 5, {5, 10, 1}},  // either order
    };
    for (const Case& c : cases) {
        const TrendScale s = niceTrendScale(c.lo, c.hi, 5);
        EXPECT_NEAR(s.lo, c.scale.lo, 1e-9) << c.lo << " " << c.hi;
        EXPECT_NEAR(s.hi, c.scale.hi, 1e-9) << c.lo << " " << c.hi;
        EXPECT_NEAR(s.step, c.scale.step, 1e-9) << c.lo << " " << c.hi;
        EXPECT_LE(s.lo, std::min(c.lo, c.hi));
        EXPECT_GE(s.hi, std::max(c.lo, c.hi));
    }
    EXPECT_EQ(trendTickMs(10000, 10), 1000);
    EXPECT_EQ(trendTickMs(60000, 10), 10000);
    EXPECT_EQ(trendTickMs(3600000, 10), 600000);
    EXPECT_EQ(trendTickMs(3600000, 100), 60000);
    EXPECT_EQ(trendTickMs(100 * 3600000LL, 3), 3600000);
}

TEST(TrendCsv, HeaderLinesAndTimes) {
    const QDateTime wall(QDate(2024, 5, 1), QTime(12, 34, 56, 789), QTimeZone(7200));
    EXPECT_EQ(trendIsoTime(wall), "2024-05-01T12:34:56.789+02:00");
    EXPECT_EQ(trendIsoTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0, 5), QTimeZone::utc())),
              "2024-05-01T00:00:00.005Z");

    const std::vector<TrendSignal> columns = {
        {0x1002, "Runing frequency", "Hz", 2}, {0x1003, "Bus voltage", "V", 1}, {0x1007, "DI, flag", "", 0}};
    EXPECT_EQ(trendCsvHeader(columns), "Time,Runing frequency [Hz],Bus voltage [V],\"DI, flag\"\r\n");
    const double values[] = {50, std::nan(""), 7};
    EXPECT_EQ(trendCsvLine(wall, columns, values), "2024-05-01T12:34:56.789+02:00,50.00,,7\r\n");

    // From the poller's sample: by register, a failed read an empty field, the raw value exact.
    TrendSample sample;
    sample.readings = {{0x1003, 5417}, {0x1002, 65535}, {0x1007, 0, LinkError::Timeout, 0}};
    EXPECT_EQ(trendCsvLine(wall, columns, sample), "2024-05-01T12:34:56.789+02:00,655.35,541.7,\r\n");

    EXPECT_EQ(trendFileName("NV45", 1, wall), "trend_NV45_st1_20240501-123456.csv");
    EXPECT_EQ(trendFileName("LX 470/cn", 12, wall, "png"), "trend_LX_470_cn_st12_20240501-123456.png");
    EXPECT_EQ(trendFileName("", 1, wall), "trend_drive_st1_20240501-123456.csv");
}

// Each line is in the file as soon as it is written (no close, no flush
// asked for): a crash loses at most the line being written.
TEST(TrendRecorder, WritesEachLineThrough) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("rec.csv");
    TrendRecorder recorder;
    ASSERT_EQ(recorder.start(path, "Time,A\r\n"), "");
    EXPECT_TRUE(recorder.recording());
    EXPECT_EQ(readAll(path), "Time,A\r\n");
    ASSERT_EQ(recorder.write("t1,1\r\n"), "");
    EXPECT_EQ(readAll(path), "Time,A\r\nt1,1\r\n");
    ASSERT_EQ(recorder.write("t2,2\r\n"), "");
    EXPECT_EQ(readAll(path), "Time,A\r\nt1,1\r\nt2,2\r\n");
    EXPECT_EQ(recorder.lines(), 2);
    recorder.stop();
    EXPECT_FALSE(recorder.recording());
    EXPECT_NE(recorder.write("t3,3\r\n"), "");
    EXPECT_EQ(readAll(path), "Time,A\r\nt1,1\r\nt2,2\r\n");
}

// A file that cannot be made, and a disk that is full (/dev/full), say why
// and stop the recording.
TEST(TrendRecorder, WriteFailuresStopTheRecording) {
    TrendRecorder recorder;
    const QString error = recorder.start("/nonexistent-folder/rec.csv", "Time\r\n");
    EXPECT_TRUE(error.contains("/nonexistent-folder/rec.csv")) << error.toStdString();
    EXPECT_FALSE(recorder.recording());

    // The disk fills up half way through a line: the lines before it stay.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("full.csv");
    ASSERT_EQ(recorder.start(path, "Time,A\r\n"), "");
    ASSERT_EQ(recorder.write("t1,1\r\n"), "");
    {
        vdxtest::FileSizeLimit limit(static_cast<rlim_t>(QFileInfo(path).size() + 3));
        ASSERT_TRUE(limit.ok());
        const QString error = recorder.write("t2,2\r\n");
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(error.endsWith(": ")) << error.toStdString();  // with the reason
    }
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(readAll(path), "Time,A\r\nt1,1\r\nt2,");

    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const QString full = recorder.start("/dev/full", "Time\r\n");
    EXPECT_TRUE(full.contains("/dev/full")) << full.toStdString();
    EXPECT_FALSE(recorder.recording());
}
