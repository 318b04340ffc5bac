/*
 * Prepares drive values for a trend chart and its CSV file. The drive's table is turned into
 * signals with a name, unit and decimals. Samples go into a ring buffer with one shared list of
 * times, kept in ascending order because the searches and the reduction to pixel columns rely on
 * it. The reduction yields the extremes, first and last value for each pixel and whether to join
 * it to what came before. Other functions choose round axis steps and write CSV fields, where a
 * missing value stays empty.
 */
#include "values/trend_data.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "common/captions.h"
#include "models/rules.h"
#include "values/csv.h"

namespace vdx {

namespace {

QString fromView(std::string_view text) {
    // The length is passed on because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Compares case as it stands, so for lower-cased text the words must be lower case too.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QString::fromUtf8(w)))
            return true;
    return false;
}

}  // namespace

QString monitorUnit(std::string_view name) {
    const QString text = fromView(name).toLower();
    // A unit the name gives: "(unit: 0.1V)", "(unit: 1rpm)"; a plain count or a
    // user-defined one has none.
    static const QRegularExpression given(QStringLiteral(R"(\(unit:\s*[0-9.]*\s*([^)]*)\))"));
    // Matched against the name as given, not the lower-cased copy, so that the unit keeps its
    // case: "(unit: 0.1V)" gives "V". A bare "(unit: 1)" captures nothing and so has no unit.
    const QRegularExpressionMatch m = given.match(fromView(name));
    if (m.hasMatch()) {
        const QString unit = m.captured(1).trimmed();
        if (unit.isEmpty() || unit.contains(QStringLiteral("user"), Qt::CaseInsensitive))
            return {};
        return unit;
    }
    // Names that mention a quantity but are not one: times, pulse rates, fault codes.
    if (containsAny(text, {"time", "时间", "pulse", "脉冲", "fault type", "failure type", "failures type",
                           "current fault", "故障类型", "当前故障", "power-on", "上电"}))
        return {};
    if (containsAny(text, {"torque", "转矩"}))
        return QStringLiteral("%");
    if (containsAny(text, {"frequency", "频率"}))
        return QStringLiteral("Hz");
    if (containsAny(text, {"voltage", "电压"}))
        return QStringLiteral("V");
    if (containsAny(text, {"current", "电流"}))
        return QStringLiteral("A");
    if (containsAny(text, {"power", "功率"}))
        return QStringLiteral("kW");
    return {};
}

TrendSignal trendSignalOf(const VDX_display& item) {
    // Without a style the value is a whole number; a negative count of decimals is raised to 0.
    const int decimals = item.style.empty() ? 0 : std::max(0, decimalsOf(item.style));
    return TrendSignal{item.Addr, fromView(item.Name).trimmed(), monitorUnit(item.Name), decimals};
}

std::vector<TrendSignal> trendChoices(const VDX_data& table) {
    std::vector<TrendSignal> out;
    const auto listed = [&out](uint16_t address) {
        return std::any_of(out.begin(), out.end(), [address](const TrendSignal& s) { return s.address == address; });
    };
    // The running frequency goes in first, with a fixed unit and two decimals. Its own row in the
    // table lends only the name, and is then skipped below because the address is already listed.
    if (table.VDX_RUN_HZ != 0) {
        TrendSignal hz{table.VDX_RUN_HZ, captionFor("Running frequency", "运行频率"), QStringLiteral("Hz"), 2};
        for (const VDX_display& item : table.VDX_display)
            if (item.Addr == table.VDX_RUN_HZ && !item.Name.empty()) {
                hz.name = fromView(item.Name).trimmed();
                break;
            }
        out.push_back(hz);
    }
    // Address 0 is left out, and of several rows with one address the first wins: addresses 0, 7,
    // 9, 7 with a running frequency at 9 give 9, 7.
    for (const VDX_display& item : table.VDX_display)
        if (item.Addr != 0 && !listed(item.Addr))
            out.push_back(trendSignalOf(item));
    return out;
}

std::vector<uint16_t> defaultTrendSignals(const VDX_data& table, std::span<const int> slotIndexes) {
    std::vector<uint16_t> out;
    // Drops address 0, repeats and whatever exceeds kTrendSignals, so earlier calls take
    // precedence.
    const auto add = [&out](uint16_t address) {
        if (address != 0 && std::find(out.begin(), out.end(), address) == out.end() &&
            out.size() < static_cast<std::size_t>(PageState::kTrendSignals))
            out.push_back(address);
    };
    add(table.VDX_RUN_HZ);
    for (const int index : slotIndexes)
        if (index >= 0 && static_cast<std::size_t>(index) < table.VDX_display.size())
            add(table.VDX_display[static_cast<std::size_t>(index)].Addr);
    return out;
}

double scaledValue(uint16_t raw, int decimals) {
    // The raw word counts as unsigned: 5000 with 2 decimals is 50.0.
    return raw / std::pow(10.0, decimals);
}

int64_t trendMs(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// ---- TrendBuffer

TrendBuffer::TrendBuffer(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

void TrendBuffer::append(int64_t timeMs, const std::array<float, kColumns>& values) {
    // A time earlier than the newest one is raised to it. lowerBound searches by halving and would
    // go astray on times that run backwards.
    if (size_ > 0)
        timeMs = std::max(timeMs, time(size_ - 1));
    if (times_.size() < capacity_) {
        times_.push_back(timeMs);
        for (std::size_t c = 0; c < values_.size(); ++c) values_[c].push_back(values[c]);
        ++size_;
        return;
    }
    // Full: the oldest sample's place takes the new one.
    times_[head_] = timeMs;
    for (std::size_t c = 0; c < values_.size(); ++c) values_[c][head_] = values[c];
    // head_ marks the oldest sample. With room for 3, the times 10, 20, 30 and then 40 leave 40 in
    // place 0 and head_ at 1, so the order from the oldest is 20, 30, 40; size_ stays 3.
    head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
}

void TrendBuffer::clearColumn(int column) {
    if (column < 0 || column >= kColumns)
        return;
    std::vector<float>& v = values_[static_cast<std::size_t>(column)];
    // The entries are overwritten and not removed, since each column must stay as long as times_.
    std::fill(v.begin(), v.end(), kGap);
}

void TrendBuffer::clear() {
    times_.clear();
    for (auto& v : values_) v.clear();
    // head_ must return to 0, because the buffer now fills again from place 0 by push_back.
    head_ = 0;
    size_ = 0;
}

std::size_t TrendBuffer::lowerBound(int64_t timeMs) const {
    // Finds the first sample at or after timeMs, or size_ when there is none. For times 10, 20,
    // 20, 30, asking for 20 gives 1 and asking for 35 gives 4.
    std::size_t lo = 0;
    std::size_t hi = size_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (time(mid) < timeMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::optional<std::size_t> TrendBuffer::nearest(int64_t timeMs) const {
    if (size_ == 0)
        return std::nullopt;
    const std::size_t after = lowerBound(timeMs);
    if (after == 0)
        return 0;
    if (after == size_)
        return size_ - 1;
    // Both neighbours exist here. A tie goes to the earlier one: between 100 and 200, asking for
    // 150 gives the sample at 100.
    return timeMs - time(after - 1) <= time(after) - timeMs ? after - 1 : after;
}

std::size_t TrendBuffer::memoryBytes() const {
    // Counts reserved space and not samples, so the figure does not drop after clear.
    std::size_t bytes = times_.capacity() * sizeof(int64_t);
    for (const auto& v : values_) bytes += v.capacity() * sizeof(float);
    return bytes;
}

void decimate(const TrendBuffer& buffer, int column, int64_t fromMs, int64_t toMs, int pixels, int64_t maxJoinMs,
              std::vector<TrendColumn>& out) {
    // out gets one empty column per pixel before the arguments are checked, so a bad window or
    // column number leaves a blank chart and no old data.
    out.assign(static_cast<std::size_t>(std::max(pixels, 0)), TrendColumn{});
    if (pixels <= 0 || toMs <= fromMs || column < 0 || column >= TrendBuffer::kColumns)
        return;
    const int64_t span = toMs - fromMs;
    const std::size_t end = buffer.size();
    // The value just before the window joins the first one in it.
    std::size_t i = buffer.lowerBound(fromMs);
    bool havePrevious = false;
    bool broken = false;
    int64_t previousTime = 0;
    // Only the sample directly before the window is looked at. If it is a gap, the first value
    // inside starts a new line.
    if (i > 0 && !std::isnan(buffer.value(i - 1, column))) {
        havePrevious = true;
        previousTime = buffer.time(i - 1);
    }
    // The column of a time is (t - from) * pixels / span; the division is made
    // only when a time reaches the next column's first millisecond.
    std::size_t column0 = 0;
    int64_t nextColumnAt = fromMs;
    for (; i < end; ++i) {
        const int64_t t = buffer.time(i);
        if (t >= toMs)
            break;
        if (t >= nextColumnAt) {
            const int64_t k = (t - fromMs) * pixels / span;
            column0 = static_cast<std::size_t>(k);
            // Rounds up to the first millisecond of column k + 1. With a span of 1000 ms and 300
            // pixels, column 1 starts at 4 ms: 3 * 300 / 1000 is 0, while 4 * 300 / 1000 is 1.
            nextColumnAt = fromMs + ((k + 1) * span + pixels - 1) / pixels;
        }
        const float v = buffer.value(i, column);
        // A gap draws nothing itself, but it keeps the next value from being joined to the one
        // before it.
        if (std::isnan(v)) {
            broken = true;
            continue;
        }
        TrendColumn& c = out[column0];
        if (!c.any) {
            c.any = true;
            c.min = c.max = c.first = v;
            // Settled by the first value of the column alone. It joins the previous value unless
            // there was none, a gap lay between them, or they are more than maxJoinMs apart.
            c.joined = havePrevious && !broken && t - previousTime <= maxJoinMs;
        } else {
            c.min = std::min(c.min, v);
            c.max = std::max(c.max, v);
        }
        c.last = v;
        havePrevious = true;
        broken = false;
        previousTime = t;
    }
}

TrendScale niceTrendScale(double lo, double hi, int divisions) {
    divisions = std::max(divisions, 1);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return TrendScale{0, static_cast<double>(divisions), 1};
    if (lo > hi)
        std::swap(lo, hi);
    if (hi - lo < 1e-9) {
        // One value: a range around it.
        const double pad = std::max(std::abs(lo) * 0.01, 1.0);
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / divisions;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // Tries 1, 2 and 5 times each power of ten until the range, widened to whole steps, fits the
    // divisions. For 3 to 47 in 5 divisions raw is 8.8; steps 1, 2 and 5 need 44, 23 and 10
    // divisions, then step 10 gives 0 to 50 in 5.
    for (;;) {
        for (const double m : {1.0, 2.0, 5.0}) {
            const double step = m * magnitude;
            // The small tolerance keeps an end that already lies on a step in place: 0.3 / 0.1
            // comes out just below 3 and would otherwise be floored to 2.
            const double first = std::floor(lo / step + 1e-9) * step;
            const double last = std::ceil(hi / step - 1e-9) * step;
            if (std::lround((last - first) / step) <= divisions)
                return TrendScale{first, last, step};
        }
        magnitude *= 10;
    }
}

int64_t trendTickMs(int64_t spanMs, int maxTicks) {
    static constexpr int64_t kSteps[] = {1000,   2000,   5000,   10000,  15000,   30000,  60000,
                                         120000, 300000, 600000, 900000, 1800000, 3600000};
    maxTicks = std::max(maxTicks, 1);
    // Takes the smallest step that fits: 600000 ms with 6 ticks allowed gives 10 at 60000 and 5 at
    // 120000, so 120000. Longer spans fall back to one hour, which may exceed maxTicks.
    for (const int64_t step : kSteps)
        if (spanMs / step <= maxTicks)
            return step;
    return kSteps[std::size(kSteps) - 1];
}

TrendTimeBase TrendTimeBase::now() {
    // Both clocks are read together, so a steady time can be turned into a date by its distance
    // from this pair.
    return TrendTimeBase{QDateTime::currentDateTime(), trendMs(steadyClock().now())};
}

QString trendIsoTime(const QDateTime& wall) {
    // With its offset, so that a file read elsewhere keeps the moment.
    const QDateTime fixed = wall.toOffsetFromUtc(wall.offsetFromUtc());
    return fixed.toString(Qt::ISODateWithMs);
}

QString trendCsvHeader(std::span<const TrendSignal> columns) {
    QStringList fields{captionFor("Time", "时间")};
    for (const TrendSignal& s : columns)
        fields << (s.unit.isEmpty() ? s.name : QStringLiteral("%1 [%2]").arg(s.name, s.unit));
    return csvLine(fields);
}

QString trendCsvLine(const QDateTime& wall, std::span<const TrendSignal> columns, std::span<const double> values) {
    QStringList fields{trendIsoTime(wall)};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Each signal gets a field even if values is too short, so later fields stay under their
        // captions.
        const double v = i < values.size() ? values[i] : std::nan("");
        fields << (std::isnan(v) ? QString() : QString::number(v, 'f', columns[i].decimals));
    }
    return csvLine(fields);
}

QString trendCsvLine(const QDateTime& wall, std::span<const TrendSignal> columns, const TrendSample& sample) {
    std::vector<double> values(columns.size(), std::nan(""));
    for (std::size_t i = 0; i < columns.size(); ++i)
        for (const TrendReading& r : sample.readings)
            if (r.address == columns[i].address && r.ok()) {
                values[i] = scaledValue(r.raw, columns[i].decimals);
                break;
            }
    return trendCsvLine(wall, columns, values);
}

QString trendFileName(std::string_view model, int station, const QDateTime& wall, const QString& suffix) {
    QString name = fromView(model);
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            c = u'_';
    if (name.isEmpty())
        name = QStringLiteral("drive");
    return QStringLiteral("trend_%1_st%2_%3.%4")
        .arg(name)
        .arg(station)
        .arg(wall.toString(QStringLiteral("yyyyMMdd-HHmmss")), suffix);
}

}  // namespace vdx
