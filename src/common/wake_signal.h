#pragma once
// A wake-up another thread can give to the GUI thread: notify() from any
// thread makes the descriptor readable; the GUI thread watches it with a
// QSocketNotifier and clears it. Linux: an eventfd.

namespace vdx {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // The descriptor to watch for reading; -1 when none could be made.
    int fd() const { return fd_; }
    // Any thread: makes fd() readable (once is enough for many calls).
    void notify();
    // The watching thread: makes fd() unreadable again.
    void clear();

private:
    int fd_ = -1;
};

}  // namespace vdx
