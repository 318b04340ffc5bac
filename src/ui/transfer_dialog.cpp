/*
 * Runs a long job on a worker thread behind a modal dialog, and can show a summary window
 * afterwards. runWithProgress() ties the parts together: the worker posts its progress, failures
 * and end through an inbox to the GUI thread, while the dialog's atomic cancel flag goes the other
 * way for the job to read. Cancel, Escape and closing the window merely set that flag, and the
 * dialog normally ends when the worker does. The running flag keeps a second transfer from
 * starting while the dialog's event loop turns.
 */
#include "ui/transfer_dialog.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <thread>

#include "common/captions.h"
#include "common/queued_call.h"

namespace vdx {

namespace {

// Only one transfer at a time; read and written on the GUI thread only.
bool running = false;

}  // namespace

TransferCaptions readAllCaptions() {
    return {captionFor("DownLoad", "下载"),
            captionFor("Reading parameters from the drive: %1 / %2", "正在从变频器读取参数：%1 / %2"),
            captionFor("Cancel", "取消"),
            captionFor("Cancelling after the current parameter...", "当前参数完成后取消...")};
}

TransferCaptions writeAllCaptions() {
    return {captionFor("UpLoad", "更新"),
            captionFor("Writing parameters to the drive: %1 / %2", "正在向变频器写入参数：%1 / %2"),
            captionFor("Cancel", "取消"),
            captionFor("Cancelling after the current parameter...", "当前参数完成后取消...")};
}

TransferDialog::TransferDialog(QWidget* parent, const TransferCaptions& captions, int total)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      captions_(captions),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancelButton_(new QPushButton(captions.cancel, this)) {
    setObjectName(QStringLiteral("transferDialog"));
    setWindowTitle(captions.title);
    setModal(true);
    setMinimumWidth(360);
    // A range of 0 to 0 would turn the bar into a moving busy sign, so a job without rows gets a
    // maximum of 1.
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(0);
    cancelButton_->setObjectName(QStringLiteral("transferCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
    QObject::connect(cancelButton_, &QPushButton::clicked, this, [this] { requestCancel(); });
    showProgress(0, total);
}

// QProgressBar ignores a value outside its range, so the maximum is set first and done is cut to
// it. After a cancel the bar still moves, but the label keeps the cancelling text.
void TransferDialog::showProgress(int done, int total, int failed) {
    bar_->setMaximum(std::max(total, 1));
    bar_->setValue(std::min(done, std::max(total, 1)));
    if (!cancel_.load())
        label_->setText(captions_.progress.arg(done).arg(total) + failedSuffix(failed));
}

void TransferDialog::requestCancel() {
    // Only the first request gets past this; a later one, say Escape after the button, changes
    // nothing.
    if (cancel_.exchange(true))
        return;
    cancelButton_->setEnabled(false);
    label_->setText(captions_.cancelling);
}

// The base class is not called, as it would end exec() while the worker still uses this dialog.
void TransferDialog::reject() {
    requestCancel();
}

void TransferDialog::closeEvent(QCloseEvent* event) {
    requestCancel();
    event->ignore();
}

// The inbox is declared after the dialog and so is destroyed before it, which drops calls still
// queued while the dialog they refer to exists. Keep that order.
bool runWithProgress(QWidget* parent, const TransferCaptions& captions, int total,
                     const std::function<void(const TransferControl& control)>& job) {
    if (running)
        return false;
    running = true;
    TransferDialog dialog(parent, captions, total);
    // The worker only talks to the drive; its progress and its end reach the
    // dialog as calls queued on the GUI thread (never a call into Qt's widgets
    // from the worker). Those still queued when the dialog goes are dropped.
    CallInbox inbox;
    const CallPoster toDialog = inbox.poster();
    // GUI thread: the worker's end has been carried out; rows done and failed as the job last said.
    bool ended = false;
    int doneRows = 0;
    int failedRows = 0;
    TransferControl control;
    control.cancel = &dialog.cancelFlag();
    // rows is copied into the posted call, because the job may have gone on by the time it runs.
    // The last counts stay in doneRows and failedRows, so a report of either kind redraws the
    // label with both.
    control.progress = [&](int rows, int) {
        toDialog.post([&, rows] {
            doneRows = rows;
            dialog.showProgress(doneRows, total, failedRows);
        });
    };
    control.failures = [&](int rows) {
        toDialog.post([&, rows] {
            failedRows = rows;
            dialog.showProgress(doneRows, total, failedRows);
        });
    };
    std::thread worker([&job, &control, &toDialog, &dialog, &ended] {
        job(control);
        toDialog.post([&dialog, &ended] {
            ended = true;
            dialog.done(QDialog::Accepted);
        });
    });
    dialog.exec();
    if (!ended)
        dialog.requestCancel();  // the event loop was told to quit: stop after the transaction under way
    // The worker holds references to locals of this function, so it must have ended before they go
    // out of scope.
    worker.join();
    running = false;
    // Tells only whether a cancel was asked for, even one that came after the last row; failed
    // rows do not make it false.
    return !dialog.cancelRequested();
}

bool transferRunning() {
    return running;
}

TransferSummaryDialog::TransferSummaryDialog(QWidget* parent, const QString& title, const QString& text)
    : QDialog(parent),
      text_(new QPlainTextEdit(text, this)),
      copyButton_(new QPushButton(captionFor("Copy", "复制"), this)),
      closeButton_(new QPushButton(captionFor("Close", "关闭"), this)) {
    setObjectName(QStringLiteral("transferSummary"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 320);
    text_->setReadOnly(true);
    text_->setObjectName(QStringLiteral("transferSummaryText"));
    copyButton_->setObjectName(QStringLiteral("transferSummaryCopy"));
    closeButton_->setObjectName(QStringLiteral("transferSummaryClose"));
    closeButton_->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copyButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons);
    QObject::connect(copyButton_, &QPushButton::clicked, this,
                     [this] { QGuiApplication::clipboard()->setText(text_->toPlainText()); });
    QObject::connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

// The QPointer turns null once the window is deleted, so one the user has closed is not touched
// again. For the same reason the returned pointer is good only until the window closes.
TransferSummaryDialog* showTransferSummary(QWidget* parent, const TransferReport& report) {
    static QPointer<TransferSummaryDialog> shown;
    if (shown != nullptr)
        shown->close();
    shown = new TransferSummaryDialog(parent, report.summaryTitle(), report.summaryText());
    shown->open();
    return shown;
}

}  // namespace vdx
