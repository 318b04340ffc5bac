#pragma once
// Start-up of the user interface and the main window: title strip (logo and
// title line), main menu, the two pages and the close query.
#include <QIcon>
#include <QMainWindow>
#include <QString>

#include <string_view>

#include "app/launch.h"
#include "link/modbus.h"

class QTextEdit;

namespace vdx {

// The main window; asks before it closes and ends the event loop on Yes.
// While the last state read said the drive runs, the question says that the
// drive keeps running after the program ends, and No is its default.
class MainWindow : public QMainWindow {
public:
    MainWindow();

    // What the last state read said (the RUN lamp): running or not.
    void setDriveRunning(bool running) { driveRunning_ = running; }
    bool driveRunning() const { return driveRunning_; }

private:
    bool driveRunning_ = false;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Captions of the main menu in the given language.
struct MainMenuCaptions {
    QString portSet;
    QString divider;
    QString functions;
    QString controlPanel;
    QString parameters;
    QString journal;
    QString trend;
    QString traffic;
    QString log;
};
MainMenuCaptions mainMenuCaptions(std::string_view language);

// "VDX V2.25_5     测试版": the version label and the test-release mark.
QString mainFormCaption();

// Replaces the whole text of a title rich edit, gives all of it size 14 and
// the font 黑体, and puts the caret at the start.
void setTitleText(QTextEdit* edit, const QString& text);

// Text of the title line before the first confirmed port settings.
inline constexpr const char* kTitleSuffix = " SERIES RS485 SOFTWARE";

// The outcome of a user command in the status bar; a failure is logged too.
void showCommandOutcome(const CommandOutcome& outcome);
// The link's state in the status bar: waiting to reopen, open, or why it did not open.
void showLinkStatus(const LinkStatus& status);

// The web address the logo opens (a build setting).
QString makerUrl();

}  // namespace vdx

extern vdx::MainWindow* mainForm;
extern QIcon icon;
extern QTextEdit* RichEdit2_t;

// Start-up of the user interface and the event loop; returns when the main
// window has closed, with the event loop's exit status.
int Gui(int& argc, char** argv, const vdx::LaunchOptions& options);

// Loads the embedded application icon (both its images) into `outIcon`, but
// only once the application object exists (before it, no picture can be made).
void loadMainIconFromStream(QIcon& outIcon);

// Builds mainForm with its title strip, pages and menu.
void GUi_mainform();

// Shows the journal window (made the first time), on the journal the program keeps.
void showJournalWindow();
// Reads the journal window's entries again when it is shown (after the program recorded some).
void refreshJournalWindow();

// Shows the trend window (made the first time, on the active model).
void showTrendWindow();
// The active model changed (port settings confirmed): the trend window, if made, takes its signals.
void updateTrendWindow();
// One cycle's trend readings from the poller, for the trend window if made (GUI thread).
void addTrendSample(const vdx::TrendSample& sample);
