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
#include "values/transfer_report.h"

class QLabel;
class QPlainTextEdit;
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

    // Shows done of total, and how many failed when any did
    // ("312 / 526 — 3 failed"); called on the GUI thread.
    void showProgress(int done, int total, int failed = 0);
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
// shows its progress and the failures so far (the job's control reports them);
// returns when the job has ended. Returns false when the user cancelled. A
// second call while one runs does nothing and returns false.
bool runWithProgress(QWidget* parent, const TransferCaptions& captions, int total,
                     const std::function<void(const TransferControl& control)>& job);

// Whether a transfer runs now.
bool transferRunning();

// The end of a transfer that did not all go through: the summary in a
// read-only text, a Copy button that puts all of it on the clipboard, and
// Close. Deleted when closed.
class TransferSummaryDialog : public QDialog {
public:
    TransferSummaryDialog(QWidget* parent, const QString& title, const QString& text);

    QPlainTextEdit* text() const { return text_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* closeButton() const { return closeButton_; }

private:
    QPlainTextEdit* text_;
    QPushButton* copyButton_;
    QPushButton* closeButton_;
};

// Shows the summary of `report` without waiting for it (modal to `parent`'s
// window), in place of one still shown. Returns it.
TransferSummaryDialog* showTransferSummary(QWidget* parent, const TransferReport& report);

}  // namespace vdx
