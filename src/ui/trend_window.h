#pragma once
// The trend window: up to eight signals of the drive over time (the running
// frequency, the monitor slots' items, any monitor item of the model chosen in
// its own list), a time window of 10 s to 1 h, pause and scroll back, a
// cursor that reads every signal at one instant, a scale per signal, show and
// hide, export as PNG and CSV, and live recording to a CSV file.
//
// While it is shown, it tells the poller which registers to read (PageState);
// hidden, the poller reads nothing for it. Samples come from the poller
// through addSample, on the GUI thread.

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "link/poller.h"
#include "values/app_settings.h"
#include "values/trend_data.h"
#include "values/trend_recorder.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QTableWidgetItem;

namespace vdx {

class TrendPlot;

class TrendWindow : public QWidget {
public:
    // Failed reads in a row after which a signal is marked in the legend.
    static constexpr int kFailMark = 3;
    // The time windows offered, in seconds.
    static constexpr int kWindowSeconds[] = {10, 30, 60, 300, 600, 1800, 3600};

    // Legend columns.
    enum Column { SignalColumn, ValueColumn, UnitColumn, MinColumn, MaxColumn, ColumnCount };

    // `state` (may be null) is where the trend tells the poller what to read;
    // it must outlive the window.
    explicit TrendWindow(PageState* state, QWidget* parent = nullptr);
    ~TrendWindow() override;

    // The active model: its signals to choose from. Chosen signals the new
    // model has too (same register and name) stay, with their history; if
    // none does, the running frequency and the slots' items (`slotIndexes`,
    // indexes into the model's monitor list) are chosen. `model` and
    // `station` name the recording files.
    void setTable(const VDX_data& table, std::span<const int> slotIndexes, const QString& model, int station);

    // One cycle's readings from the poller.
    void addSample(const TrendSample& sample);

    // Chooses the signals by register (at most eight, in this order; registers
    // the model does not offer are left out). False when nothing changed
    // (too many, or recording: the file's columns are fixed).
    bool choose(std::span<const uint16_t> addresses);
    std::vector<TrendSignal> chosen() const;
    std::vector<uint16_t> chosenAddresses() const;
    // What runs after the user changed the signals in the list (given the registers now chosen).
    void setChoiceChanged(std::function<void(const std::vector<uint16_t>&)> changed) {
        choiceChanged_ = std::move(changed);
    }

    void setShown(int row, bool shown);
    bool shown(int row) const;
    // A fixed scale for a signal, or automatic (nothing).
    void setScale(int row, std::optional<std::pair<double, double>> scale);

    void setWindowSeconds(int seconds);
    int windowSeconds() const { return windowMs_ / 1000; }
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Scrolls back (paused): the view ends at `endMs` (link time).
    void scrollTo(int64_t endMs);
    void setCursorTime(std::optional<int64_t> ms);
    std::optional<int64_t> cursorTime() const;

    // The legend's text of a signal: its value (the newest, or at the cursor),
    // and whether it is marked as failing.
    QString valueText(int row) const;
    bool failing(int row) const;

    // Recording: asks for a file (suggested name from model, station and
    // time), writes the header, then one line a sample until stopped, the
    // window is hidden, or a write fails.
    void startRecording();
    void stopRecording();
    bool recording() const { return recorder_.recording(); }
    QString recordingPath() const { return recorder_.path(); }

    // Where exports and recordings go: asked of `provider` (given the
    // suggested file name) instead of a file dialog; an empty path cancels.
    void setSavePathProvider(std::function<QString(const QString&)> provider);
    void exportPng();
    void exportCsv();

    void setTimeBase(const TrendTimeBase& base);
    const TrendBuffer& buffer() const { return buffer_; }
    TrendPlot* plot() const { return plot_; }
    QTableWidget* legend() const { return legend_; }
    QListWidget* choices() const { return choices_; }
    QPushButton* recordButton() const { return record_; }
    QPushButton* pauseButton() const { return pause_; }
    QComboBox* windowChoice() const { return window_; }
    QScrollBar* scrollBar() const { return scroll_; }
    // The outcome of the last export or recording: where it went, or why it failed.
    QLabel* statusLabel() const { return status_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Row {
        TrendSignal signal;
        int column = 0;
        bool shown = true;
        std::optional<std::pair<double, double>> scale;
        int failures = 0;  // failed reads in a row
        LinkError lastKind = LinkError::None;
        int lastCode = 0;
        double latest = std::numeric_limits<double>::quiet_NaN();
    };

    void applyChoice(std::span<const uint16_t> addresses);
    void publish();
    void rebuildLegend();
    void rebuildChoiceList();
    void refreshLegendValues();
    void refreshTraces();
    void refreshView();
    void refreshScroll();
    void say(const QString& text, bool problem);
    QString askPath(FileFolder kind, const QString& suggested, const QString& filter);
    QString suggestedName(const QString& suffix) const;
    QString valueText(const Row& row, double value) const;

    PageState* state_;
    TrendBuffer buffer_;
    TrendRecorder recorder_;
    std::vector<TrendSignal> recordSignals_;
    TrendTimeBase timeBase_;
    std::vector<TrendSignal> offered_;
    std::vector<Row> rows_;
    QString model_;
    int station_ = 1;
    int windowMs_ = 60000;
    bool paused_ = false;
    int64_t endMs_ = 0;     // the view's end while paused
    int64_t originMs_ = 0;  // the first sample's time: the scroll bar counts tenths of a second from it
    bool originSet_ = false;
    bool updating_ = false;  // the window itself changes a widget: its signals are not the user's
    std::function<QString(const QString&)> savePathProvider_;
    std::function<void(const std::vector<uint16_t>&)> choiceChanged_;

    TrendPlot* plot_;
    QScrollBar* scroll_;
    QTableWidget* legend_;
    QListWidget* choices_;
    QComboBox* window_;
    QPushButton* pause_;
    QPushButton* record_;
    QPushButton* exportPng_;
    QPushButton* exportCsv_;
    QPushButton* clearCursor_;
    QLabel* cursorLabel_;
    QLabel* status_;
};

}  // namespace vdx
