#pragma once
// The program's remembered settings while it runs (values/app_settings.h):
// read once at start, applied to the windows, written when the user changes
// one (the port window's OK, a monitor slot, the trend's signals, a file
// dialog's folder, a parameter file opened or saved) and at close. Without a
// Remembered set (tests, unless they make one) nothing is read or written.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/launch.h"
#include "values/app_settings.h"

class QWidget;

namespace vdx {

class PortSetWindow;
struct PortSetChoice;
class TrendWindow;

class Remembered {
public:
    // Reads `path` (one log line when it is bad; see SettingsStore::load).
    explicit Remembered(QString path);

    RememberedSettings& values() { return values_; }
    const RememberedSettings& values() const { return values_; }
    // Writes every value now.
    void save() { store_.save(values_); }
    const SettingsStore& store() const { return store_; }

    // The monitor slots' items and the trend's signals are given once, when a
    // model table is first active; these say whether that is still to come.
    bool slotsPending = true;
    bool trendPending = true;

private:
    SettingsStore store_;
    RememberedSettings values_;
};

// The program's remembered settings, or null.
Remembered* remembered();
// Sets them (the program at start, a test with a file of its own); null: nothing remembered.
// Also wires the file dialogs' folders and the recent files to them.
void setRemembered(Remembered* settings);

// The language to start in: the remembered one unless the command line chose one;
// the language in use is remembered.
void applyRememberedLanguage(const LaunchOptions& options);

// Fills the port window with the remembered choices. The port is chosen only
// when `commandLinePorts` is false: a port offered by --port or --simulate
// stays the first choice.
void applyRememberedPort(PortSetWindow& form, bool commandLinePorts);
// Remembers the choice OK applied, and saves.
void rememberPortChoice(const PortSetChoice& choice);

// The main window at its remembered place (while that is on a screen) and page.
void applyRememberedWindow(QWidget& window);

// Once a model table is active (after the first OK): the six monitor slots
// take their remembered items where the model has them. Later calls do nothing.
void applyRememberedSlots();
// Remembers the monitor slots' items as shown, and saves (a slot chosen by the user).
void rememberSlots();
// Remembers the slots whenever the user chooses an item in one (call once the control page is built).
void wireRememberedSlots();
// Called on every new table of the trend window: the first time its table
// offers signals, it takes the remembered ones (unless the model offers none
// of them), and its later changes are remembered.
void applyRememberedTrendSignals(TrendWindow& window);

// At close: the window's place and page, the slots, the language; saves.
void rememberAtClose(const QWidget& window);

}  // namespace vdx
