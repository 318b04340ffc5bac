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

#include "common/timing.h"
#include "models/vdx_types.h"

namespace vdx {

class RegisterTransport;

// The lamps the poller switches. Shown means lit; a lamp's picture never
// changes (a stale lamp is drawn greyed, see PollerView::showStale).
enum class Lamp { RUN, STOP, F_R, ERR, COM, Connect };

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
    // Speed dial: the raw running-frequency word (0.01 Hz units).
    virtual void canvas_Speed(double raw) = 0;
    // Monitor read-out `slot` (0 to 5, screen order): replace the whole text with
    // `text`, size 20, font "黑体", caret after the last character.
    virtual void showMonitorValue(int slot, const QString& text) = 0;
    // Whether what the pages show of the drive is no longer current. True when
    // the link is stopped, replaced or ended (DriveLink, before it darkens COM
    // and zeroes the gauges), when a poller starts (its first lamps are set
    // before anything is read) and when a state read fails; false at the next
    // good state read. The poller sends a change only; a failed fault-code,
    // frequency or monitor read after a good state read changes nothing.
    // Stale is an additional state: a stale page keeps whatever the other calls
    // set and draws RUN, STOP, F/R, ERR, both needles and the read-outs greyed.
    virtual void showStale(bool stale) = 0;
    // The fault code register's value (0: no fault) after a good read of it,
    // sent when it differs from the one sent before: a poller's first good
    // read is always sent, then changes only. A failed read sends nothing.
    // The ERR lamp and the fault's log line go on as before beside it.
    virtual void showFault(uint16_t code) = 0;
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

private:
    std::atomic<bool> controlVisible_{true};
    std::array<std::atomic<int>, kSlots> selected_{kNoComboBox, kNoComboBox, kNoComboBox,
                                                   kNoComboBox, kNoComboBox, kNoComboBox};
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
    // The poller of one link: its first steps are the two start writes, then the cycle.
    StatusPoller(PollerTable table, PollerView& view, const PageState& page, MonitorSlotMemory& memory,
                 const LinkTiming& timing);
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
    enum class Next { CommandSource, FrequencySource, State, Fault, Frequency, Speed, Slots };
    Clock::duration stepSlots(RegisterTransport& link);

    const PollerTable table_;
    PollerView& view_;
    const PageState& page_;
    MonitorSlotMemory& slots_;
    const LinkTiming timing_;
    Next next_ = Next::CommandSource;
    int slot_ = 0;                   // the next monitor slot to look at while next_ is Slots
    bool stale_ = true;              // as last sent to the view: nothing has been read yet
    std::optional<uint16_t> fault_;  // the fault code last sent to the view; none before the first
};

}  // namespace vdx
