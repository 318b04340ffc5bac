#pragma once
// Start-up of the user interface and the main window: title strip (logo and
// title line), main menu, the two pages and the close query.
#include <QIcon>
#include <QMainWindow>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "app/launch.h"
#include "link/modbus.h"

class QTextEdit;

namespace vdx {

// The main window; asks before it closes and ends the event loop on Yes.
// A jog still held ends first. With edited values not yet written the
// question says how many; while the last state read said the drive runs, it
// says that the drive keeps running after the program ends and also offers
// "Stop the drive and exit": the decelerate stop goes to the drive, and the
// program ends once the link confirms it, or says why not and stays open (the
// GUI thread never waits for it). No is the default of either.
class MainWindow : public QMainWindow {
public:
    MainWindow();

    // What the last state read said (the RUN lamp): running or not.
    void setDriveRunning(bool running) { driveRunning_ = running; }
    bool driveRunning() const { return driveRunning_; }

    // How many edited values are not written to the drive; none: no count.
    void setUnwrittenEdits(std::function<std::size_t()> count) { unwrittenEdits_ = std::move(count); }
    // What ends the program once the close is taken (QCoreApplication::quit unless set).
    void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }

    // Every user command's outcome (showCommandOutcome passes it on): the one
    // of "Stop the drive and exit" ends the program or keeps it open.
    void takeCommandOutcome(const CommandOutcome& outcome);
    // Whether "Stop the drive and exit" waits for the drive's answer.
    bool stoppingToExit() const { return exitStop_.has_value(); }

private:
    void quit();
    void stopThenExit();
    void tellNotStopped(const QString& why);

    bool driveRunning_ = false;
    std::function<std::size_t()> unwrittenEdits_;
    std::function<void()> quit_;
    std::optional<uint64_t> exitStop_;  // the stop sent by "Stop the drive and exit", until its outcome
    bool exitConfirmed_ = false;        // that stop was confirmed: the next close goes through

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The close question's line on edits not written: "3 edited values are not
// written to the drive." in the language in use.
QString unwrittenEditsText(std::size_t edits);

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
