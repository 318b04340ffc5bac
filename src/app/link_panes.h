#pragma once
// The link made visible on the main window: the traffic view and the log
// pane (docks at the bottom, hidden until asked for: FUNCTION INTERFACE >
// TRAFFIC, Ctrl+6, and LOG, Ctrl+7; fitted to the room the window's screen
// leaves them, see values/dock_room.h), the line-health indicator at the right
// of the status bar (a click shows the traffic view), and the journal
// entries of the link's events and the user's commands.

#include <functional>

#include "app/drive_view.h"
#include "link/modbus.h"

class QMainWindow;
class QMenu;

namespace vdx {

class Journal;
class LogPane;
class TrafficView;
class LineHealthIndicator;
struct MainMenuCaptions;

// Builds the two docks on `window` and their entries at the end of
// `functions`, and the indicator in `window`'s status bar.
void buildLinkPanes(QMainWindow* window, QMenu* functions, const MainMenuCaptions& captions);

// The traffic view lists the transactions of `link` (null: none), and the
// indicator shows its counters, as the link hands them over; set it before
// the link goes.
void showTrafficOf(DriveLink* link);

void showTrafficView();
void showLogPane();

// The panes while the main window lives (null before it and after).
TrafficView* trafficView();
LogPane* logPane();
LineHealthIndicator* lineHealthIndicator();

// Records a change of the link's state (not the wait before a new link) or
// a user command's outcome in `journal` (nothing when it is null or not
// writable), for the port and station of the settings in use and the model
// chosen. Returns whether an entry was recorded.
bool journalLinkStatus(Journal* journal, const LinkStatus& status);
bool journalCommand(Journal* journal, const CommandOutcome& outcome);

// Makes the outputs' commandDone and linkStatus record each outcome and
// change of state in the journal `journal` gives (asked at each call: it may
// come after the outputs, and go before them), after what they did before;
// `recorded` runs after each entry recorded.
void journalLinkEvents(PageOutputs& outputs, std::function<Journal*()> journal, std::function<void()> recorded = {});

}  // namespace vdx
