#pragma once
// The drive's faults as the program shows and keeps them: each fault code the
// poller reports goes to the control page's fault text, each change (a fault
// appears, a fault clears) to the journal, once; and the fault record window
// that "Fault record..." opens.

#include <QDateTime>
#include <QString>

#include <functional>

#include "values/drive_fault.h"

namespace vdx {

class Journal;

// GUI thread only.
class FaultReport {
public:
    using Now = std::function<QDateTime()>;

    // `now` tells the time of each code taken (the clock by default).
    explicit FaultReport(Now now = &QDateTime::currentDateTimeUtc);

    // Where the changes are recorded; none: not recorded.
    void setJournal(Journal* journal) { journal_ = journal; }
    // Called after a change was recorded (the journal window reloads).
    void setRecorded(std::function<void()> recorded) { recorded_ = std::move(recorded); }

    // The fault code the poller read (on change, and a new poller's first):
    // shown on the control page, and each change recorded with the drive (the
    // port and station of the link settings) and the active model. A code
    // from another drive than the last one is that drive's first.
    void take(uint16_t code);

    const FaultWatch& watch() const { return watch_; }

private:
    Now now_;
    Journal* journal_ = nullptr;
    std::function<void()> recorded_;
    FaultWatch watch_;
    QString port_;  // the drive the watch follows
    int station_ = -1;
};

// Shows the fault record window (made the first time, reading through the
// program's link) and reads the record anew.
void showFaultRecordWindow();
// Destroys the fault record window, ending its read (before the link goes).
void closeFaultRecordWindow();

}  // namespace vdx
