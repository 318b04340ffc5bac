#pragma once
// The status poller keeps the control page and the lamps current. It is not a
// thread: the link thread asks it for one transaction at a time (step), between
// user commands and the steps of a bulk transfer. It talks to the pages only
// through PollerView and reads the two widget states it needs from PageState.

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/outcome.h"
#include "common/timing.h"
#include "models/vdx_types.h"

namespace vdx {

class RegisterTransport;

// The lamps the poller switches. Shown means lit; a lamp's picture never
// changes (a stale lamp is drawn greyed, see PollerView::showStale).
enum class Lamp { RUN, STOP, F_R, ERR, COM, Connect };

// One trend signal's read in a cycle: its register and the word read, or why
// the read failed (the GUI puts the failure in words).
struct TrendReading {
    uint16_t address = 0;
    uint16_t raw = 0;
    LinkError kind = LinkError::None;
    int exceptionCode = 0;  // the drive's exception code when kind is Exception
    bool ok() const { return kind == LinkError::None; }
};

// What the trend gets once a cycle while it is open: one reading per signal
// it asked for (PageState::trendSignals), stamped with the link's clock when
// the cycle's reads are done.
struct TrendSample {
    Clock::time_point at{};
    std::vector<TrendReading> readings;
};

// What the poller drives on the pages. Every call comes from the link thread
// (or, for a stop, from the thread that asked for it); an implementation hands
// each call to the GUI thread as a queued request, in call order, and returns
// at once. It must outlive the DriveLink that uses it.
class PollerView {
public:
    virtual ~PollerView() = default;
    // img_RUN, img_STOP, img_F_R, img_ERR, img_COM (control page), img_Connect (parameter page).
    virtual void showLamp(Lamp lamp, bool shown) = 0;
    // Frequency gauge: the running frequency in Hz.
    virtual void canvas_Hz(double hz) = 0;
    // Speed dial: the raw running-frequency word (0.01 Hz units), from the
    // same read as canvas_Hz (a cycle reads each register once).
    virtual void canvas_Speed(double raw) = 0;
    // Monitor read-out `slot` (0 to 5, screen order): replace the whole text with
    // `text`, size 20, font "黑体", caret after the last character.
    virtual void showMonitorValue(int slot, const QString& text) = 0;
    // Whether what the pages show of the drive is no longer current. True when
    // the link is stopped, replaced or ended (DriveLink, before it darkens COM),
    // when a poller starts (before anything is read) and when a state read
    // fails (before COM goes dark); false at the next good state read. Nothing
    // else changes the lamps, gauges or read-outs then: they keep the last
    // values read, drawn stale, since the drive may still run. The poller
    // sends a change only; a failed fault-code, frequency or monitor read
    // after a good state read changes nothing.
    // Stale is an additional state: a stale page keeps whatever the other calls
    // set and draws RUN, STOP, F/R, ERR, both needles and the read-outs greyed.
    virtual void showStale(bool stale) = 0;
    // The fault code register's value (0: no fault) after a good read of it,
    // sent when it differs from the one sent before: a poller's first good
    // read is always sent, then changes only. A failed read sends nothing.
    // The ERR lamp and the fault's log line go on as before beside it.
    virtual void showFault(uint16_t code) = 0;
    // While the trend is open: the cycle's trend readings, after the cycle's
    // other calls. After a failed state read every reading carries that
    // read's failure (nothing more is read in that cycle).
    virtual void trendSample(const TrendSample& sample) { (void)sample; }
};

// The widget states the poller needs, published by the GUI thread whenever they
// change and read by the poller without waiting.
class PageState {
public:
    static constexpr int kSlots = 6;
    static constexpr int kNoComboBox = -2;   // the slot's combo box has not been built
    static constexpr int kNoSelection = -1;  // combo box without a selected item

    // Whether pnlControl (the control page) is visible. Starts true, as the page does.
    void setControlPageVisible(bool visible) { controlVisible_.store(visible, std::memory_order_relaxed); }
    bool controlPageVisible() const { return controlVisible_.load(std::memory_order_relaxed); }

    // Selected index of slot `slot`'s combo box (data_display_setN, N = slot + 1),
    // or kNoSelection / kNoComboBox. Out-of-range slots are ignored.
    void setSelectedIndex(int slot, int index);
    int selectedIndex(int slot) const;

    // The trend: the registers it shows while it is open (at most
    // kTrendSignals; 0 for an unused place). The GUI thread sets the
    // registers, then opens it; the poller reads both once a cycle.
    static constexpr int kTrendSignals = 8;
    void setTrendSignals(std::span<const uint16_t> addresses);
    std::array<uint16_t, kTrendSignals> trendSignals() const;
    void setTrendOpen(bool open) { trendOpen_.store(open, std::memory_order_release); }
    bool trendOpen() const { return trendOpen_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> controlVisible_{true};
    std::array<std::atomic<int>, kSlots> selected_{kNoComboBox, kNoComboBox, kNoComboBox,
                                                   kNoComboBox, kNoComboBox, kNoComboBox};
    std::atomic<bool> trendOpen_{false};
    std::array<std::atomic<uint16_t>, kTrendSignals> trend_{};
};

// The poller's memory of each read-out: the raw value last written (`data`,
// 0 at program start) and the monitor item it was written for. Kept across
// pollers; only the running poller touches it. The items are forgotten when
// the poller's reads resume after a stale spell (and at a poller's first good
// state read), so every read-out is rewritten by its first good read then.
struct MonitorSlotMemory {
    std::array<uint16_t, PageState::kSlots> data{};
    std::array<const VDX_display*, PageState::kSlots> item{};
};

// What the poller takes from the active table when it starts (the table does
// not change while a poller runs).
struct PollerTable {
    uint16_t runningFrequency = 0;
    uint16_t commandSource = 0;
    uint16_t frequencySource = 0;
    uint16_t frequencySourceValue = 0;
    std::span<const VDX_display> monitor;

    static PollerTable from(const VDX_data& table);
};

// Text of a monitor value by its item's style: "0.1" … "0.0001" give 1 to 4
// decimals of the unsigned value; anything else the unsigned integer.
QString monitorText(uint16_t value, std::string_view style);

class StatusPoller {
public:
    // The poller of one link: its first steps are the two start writes, then
    // the cycle. `clock` stamps the trend samples and must outlive the poller.
    StatusPoller(PollerTable table, PollerView& view, const PageState& page, MonitorSlotMemory& memory,
                 const LinkTiming& timing, Clock& clock = steadyClock());
    ~StatusPoller();
    StatusPoller(const StatusPoller&) = delete;
    StatusPoller& operator=(const StatusPoller&) = delete;

    // Makes the next transaction of the start or the cycle on `link` (or none,
    // when the cycle ends with slots that need no read) and returns how long
    // the link thread waits before the next step: zero for at once, the cycle
    // pause, or the idle pause plus the cycle pause.
    Clock::duration step(RegisterTransport& link);

    // Number of pollers alive in the process (at most one in the program).
    static int liveCount();

private:
    enum class Next { CommandSource, FrequencySource, State, Fault, Frequency, Slots, Trend };
    Clock::duration stepSlots(RegisterTransport& link);
    // Read-out `slot` shows `value` of `item`: written when either changed.
    void showSlot(std::size_t slot, const VDX_display& item, uint16_t value);
    // The cycle's reads are done; `wait` is the pause before the next cycle.
    // With the trend open, its reads come first (at once) and then the pause.
    Clock::duration endCycle(Clock::duration wait);
    Clock::duration stepTrend(RegisterTransport& link);
    // The cycle's trend readings go to the view, stamped now; the next cycle starts.
    void sendTrend();
    // What a read of this cycle gave, its word or its failure: no register
    // is read twice in a cycle.
    void noteRead(uint16_t address, const ReadResult& result);
    const TrendReading* readThisCycle(uint16_t address) const;

    const PollerTable table_;
    PollerView& view_;
    const PageState& page_;
    MonitorSlotMemory& slots_;
    const LinkTiming timing_;
    Next next_ = Next::CommandSource;
    int slot_ = 0;                   // the next monitor slot to look at while next_ is Slots
    bool stale_ = true;              // as last sent to the view: nothing has been read yet
    std::optional<uint16_t> fault_;  // the fault code last sent to the view; none before the first
    Clock& clock_;
    std::vector<TrendReading> cycleReads_;  // every register this cycle asked for, with what it gave
    TrendSample trend_;                     // the trend readings of this cycle while next_ is Trend
    std::size_t trendNext_ = 0;             // the next of them to look at
    Clock::duration trendWait_{};           // the pause after them
};

}  // namespace vdx
