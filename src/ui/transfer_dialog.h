#pragma once
// The modal progress dialog of read all and write all: the job runs on a
// worker thread (it hands its steps to the link thread and waits for each;
// it never calls Qt), the dialog shows how many rows
// are done and offers Cancel, which ends the job after the transaction under
// way. The window stays alive and repaints meanwhile.

#include <QDialog>
#include <QString>

#include <functional>

#include "values/param_transfer.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vdx {

struct TransferCaptions {
    QString title;
    QString progress;  // "%1" rows done, "%2" rows in all
    QString cancel;
    QString cancelling;
};

// Captions of read all and write all in the language in use.
TransferCaptions readAllCaptions();
TransferCaptions writeAllCaptions();

class TransferDialog : public QDialog {
public:
    TransferDialog(QWidget* parent, const TransferCaptions& captions, int total);

    // Shows done of total; called on the GUI thread.
    void showProgress(int done, int total);
    bool cancelRequested() const { return cancel_.load(); }
    const std::atomic<bool>& cancelFlag() const { return cancel_; }
    // What Cancel does: the job ends after the transaction under way.
    void requestCancel();

    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }

protected:
    void reject() override;  // Escape cancels the job but never closes the dialog
    void closeEvent(QCloseEvent* event) override;

private:
    TransferCaptions captions_;
    std::atomic<bool> cancel_{false};
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancelButton_;
};

// Runs `job` on a worker thread while a modal TransferDialog for `total` rows
// shows its progress; returns when the job has ended. Returns false when the
// user cancelled. A second call while one runs does nothing and returns false.
bool runWithProgress(QWidget* parent, const TransferCaptions& captions, int total,
                     const std::function<void(const TransferControl& control)>& job);

// Whether a transfer runs now.
bool transferRunning();

}  // namespace vdx
