#pragma once
// The trend's data, without widgets: which columns a model offers and their
// units, the ring of samples (one time and one value per signal each), the
// min/max per pixel column that the plot draws, scales and time ticks, the
// cursor's sample, and the CSV lines of an export or a recording.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "link/poller.h"
#include "models/vdx_types.h"

namespace vdx {

// One signal the trend can show: a register of the drive, named and scaled
// as its monitor item (the running frequency is one too).
struct TrendSignal {
    uint16_t address = 0;
    QString name;  // the item's name, trimmed
    QString unit;  // "Hz", "V", "A", "kW", "%" or empty
    int decimals = 0;
    friend bool operator==(const TrendSignal&, const TrendSignal&) = default;
};

// The unit of a monitor item, from its name: a "(unit: 0.1V)" the name
// carries, else the quantity it names (frequency Hz, voltage V, current A,
// power kW, torque %), in English or Chinese; empty where the name does not
// say (times, counts, flags, pulse rates, fault codes).
QString monitorUnit(std::string_view name);

// The signal of a monitor item: its register, trimmed name, unit, and the
// decimals of its display style.
TrendSignal trendSignalOf(const VDX_display& item);

// What the trend offers for `table`: the running frequency first (named as
// its monitor item when the list has it), then every monitor item with a
// register, each register once.
std::vector<TrendSignal> trendChoices(const VDX_data& table);

// The registers the trend starts with: the running frequency and the items of
// the monitor slots (`slotIndexes`: each slot's index in the table's monitor
// list, negative for none), each once, at most PageState::kTrendSignals.
std::vector<uint16_t> defaultTrendSignals(const VDX_data& table, std::span<const int> slotIndexes);

// The value of a reading as the signal shows it: raw / 10^decimals.
double scaledValue(uint16_t raw, int decimals);

// Milliseconds of a link time stamp (the trend's time axis).
int64_t trendMs(Clock::time_point at);

// The ring of trend samples: each sample is one time (ms on the link's clock)
// and one value per column (NaN for a failed or missing read). Each column
// keeps its own ring of values beside the shared ring of times. When full,
// the oldest sample goes. Times never go back: a sample stamped before the
// newest one is stamped with the newest time.
class TrendBuffer {
public:
    static constexpr int kColumns = PageState::kTrendSignals;
    // 2^17 samples: an hour at 36 samples a second.
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 17;
    static constexpr float kGap = std::numeric_limits<float>::quiet_NaN();

    explicit TrendBuffer(std::size_t capacity = kDefaultCapacity);

    void append(int64_t timeMs, const std::array<float, kColumns>& values);
    // Every value of `column` becomes a gap (the column is given to another signal).
    void clearColumn(int column);
    void clear();

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    // Sample `i`, 0 the oldest.
    int64_t time(std::size_t i) const { return times_[physical(i)]; }
    float value(std::size_t i, int column) const { return values_[static_cast<std::size_t>(column)][physical(i)]; }
    // The first sample at or after `timeMs` (size() when none).
    std::size_t lowerBound(int64_t timeMs) const;
    // The sample nearest to `timeMs`; nothing when the buffer is empty.
    std::optional<std::size_t> nearest(int64_t timeMs) const;
    // Bytes the samples take (the rings as allocated).
    std::size_t memoryBytes() const;

private:
    std::size_t physical(std::size_t i) const {
        const std::size_t p = head_ + i;
        return p >= times_.size() ? p - times_.size() : p;
    }

    std::size_t capacity_;
    std::size_t head_ = 0;  // physical place of the oldest sample once the ring is full
    std::size_t size_ = 0;
    std::vector<int64_t> times_;
    std::array<std::vector<float>, kColumns> values_;
};

// One pixel column of a decimated signal: the least and greatest value in it,
// the first and last in time order, whether it has any, and whether its first
// value continues the line from the value before it (no gap between the two
// and not further apart than the join limit).
struct TrendColumn {
    float min = 0;
    float max = 0;
    float first = 0;
    float last = 0;
    bool any = false;
    bool joined = false;
};

// Min/max per pixel column of `column` over [fromMs, toMs) in `pixels`
// columns, into `out` (resized to `pixels`). Values further apart than
// `maxJoinMs` are not joined.
void decimate(const TrendBuffer& buffer, int column, int64_t fromMs, int64_t toMs, int pixels, int64_t maxJoinMs,
              std::vector<TrendColumn>& out);

// A scale of the value axis: from lo to hi in steps of `step`.
struct TrendScale {
    double lo = 0;
    double hi = 1;
    double step = 0.2;
    friend bool operator==(const TrendScale&, const TrendScale&) = default;
};
// The smallest scale with a round step (1, 2 or 5 times a power of ten) and
// at most `divisions` steps that holds [lo, hi]; a single value gets a range
// around it.
TrendScale niceTrendScale(double lo, double hi, int divisions = 5);

// The spacing of time ticks for a window of `spanMs` with at most `maxTicks`
// ticks: 1, 2, 5, 10, 15 or 30 s, 1, 2, 5, 10, 15 or 30 min, or 1 h.
int64_t trendTickMs(int64_t spanMs, int maxTicks);

// The wall time of a link time stamp: the two clocks read at one moment.
struct TrendTimeBase {
    QDateTime wallAt;
    int64_t linkMsAt = 0;
    QDateTime wall(int64_t linkMs) const { return wallAt.addMSecs(linkMs - linkMsAt); }
    // The wall clock now and the link's (steady) clock now.
    static TrendTimeBase now();
};

// ISO 8601 with milliseconds and the UTC offset: 2024-05-01T12:34:56.789+02:00.
QString trendIsoTime(const QDateTime& wall);

// The CSV header: "Time", then each signal's name with its unit in brackets.
QString trendCsvHeader(std::span<const TrendSignal> columns);
// One CSV line: the time, then each value with its signal's decimals (an
// empty field for NaN). `values` has one value per signal.
QString trendCsvLine(const QDateTime& wall, std::span<const TrendSignal> columns, std::span<const double> values);
// The line of one sample as the link read it: each signal's reading by
// register (empty when it failed or the sample lacks it).
QString trendCsvLine(const QDateTime& wall, std::span<const TrendSignal> columns, const TrendSample& sample);

// A file name for a recording or export: trend_<model>_st<station>_<yyyyMMdd-HHmmss>.csv
// (characters of the model other than letters, digits, '-' and '_' become '_').
QString trendFileName(std::string_view model, int station, const QDateTime& wall,
                      const QString& suffix = QStringLiteral("csv"));

}  // namespace vdx
