/*
 * Collects what became of the rows of a read or write run and words it for the user. The run adds
 * steps, may replace some, and then calls finish. Counts and texts are worked out from the stored
 * steps at each call, so no separate totals can drift from them. For writes, the value sent, the
 * echo and the read-back are weighed together into a finer result than the step's outcome, and the
 * summary counts by that result. The remaining functions build the failure words that a step can
 * carry.
 */
#include "values/transfer_report.h"

#include <algorithm>
#include <cstdio>

#include "common/captions.h"
#include "models/rules.h"

namespace vdx {

// An exception, a bad checksum or a reply from another station is not silence: something did come
// back.
bool isSilence(LinkError kind) {
    return kind == LinkError::Timeout || kind == LinkError::Closed || kind == LinkError::Io;
}

std::string stepCode(uint16_t group, uint16_t serial) {
    char buf[16];
    // Serials below 10 get a leading zero: 3 gives ".03". The longest, ".65535", fits the buffer
    // with room to spare.
    std::snprintf(buf, sizeof buf, ".%02u", static_cast<unsigned>(serial));
    return groupPrefix(group) + buf;
}

void TransferReport::replace(std::size_t index, StepReport step) {
    // An index past the end is ignored, so replace never adds a row.
    if (index < steps_.size())
        steps_[index] = std::move(step);
}

void TransferReport::add(StepReport step) {
    steps_.push_back(std::move(step));
}

void TransferReport::finish(TransferEnd how, int silentLimit) {
    end_ = how;
    // The limit is kept only for a run stopped by silence; for any other end it is 0, whatever the
    // caller passed.
    silentLimit_ = how == TransferEnd::DriveSilent ? silentLimit : 0;
}

std::size_t TransferReport::count(StepOutcome outcome) const {
    return static_cast<std::size_t>(
        std::count_if(steps_.begin(), steps_.end(), [outcome](const StepReport& s) { return s.outcome == outcome; }));
}

std::string TransferReport::rowWords(const StepReport& step) const {
    switch (step.outcome) {
        case StepOutcome::Done: return {};
        case StepOutcome::Failed:
        case StepOutcome::NotAllowed: return step.words;
        // These words depend on end_, so they hold only after finish. Before that end_ is still
        // Completed, and an untried row would be worded as cancelled.
        case StepOutcome::NotTried:
            return (end_ == TransferEnd::DriveSilent ? captionFor("drive not answering", "变频器无应答")
                                                     : captionFor("cancelled", "已取消"))
                .toStdString();
    }
    return {};
}

namespace {
// The caption of the run's kind: read all, write all or write selected.
QString byKind(TransferKind kind, const char* readEn, const char* readCn, const char* writeEn, const char* writeCn,
               const char* selectedEn, const char* selectedCn) {
    switch (kind) {
        case TransferKind::Read: return captionFor(readEn, readCn);
        case TransferKind::Write: return captionFor(writeEn, writeCn);
        case TransferKind::WriteSelected: return captionFor(selectedEn, selectedCn);
    }
    return {};
}
}  // namespace

WriteCheck writeCheck(const StepReport& step) {
    // A step without a value is a read step. Past this point value is set, which the comparison
    // with readBack below relies on.
    if (!step.value)
        return WriteCheck::NotTried;
    switch (step.outcome) {
        case StepOutcome::NotTried: return WriteCheck::NotTried;
        case StepOutcome::NotAllowed: return WriteCheck::NotAllowed;
        // A row that is done and has a read-back counts as verified without comparing again: the
        // run must mark a differing read-back as Failed.
        case StepOutcome::Done: return step.readBack ? WriteCheck::Verified : WriteCheck::Written;
        case StepOutcome::Failed: break;
    }
    // Must come before the tests of the error kind. With 5 sent, no echo and 5 read back, the row
    // is Applied; tested later, it would be reported as NoReply or Refused although the drive
    // holds the new value.
    if (!step.written && step.readBack && step.readBack == step.value)
        return WriteCheck::Applied;
    // The echo came, so the failure lies in the read-back: either it brought another value or it
    // brought none.
    if (step.written)
        return step.readBack ? WriteCheck::ReadBackDiffers : WriteCheck::NotVerified;
    if (step.kind == LinkError::Exception)
        return WriteCheck::Refused;
    return isSilence(step.kind) ? WriteCheck::NoReply : WriteCheck::WrongReply;
}

std::size_t TransferReport::written() const {
    // Goes by the echo and not by the outcome, so a row that failed only at its read-back is
    // counted too.
    return static_cast<std::size_t>(
        std::count_if(steps_.begin(), steps_.end(), [](const StepReport& s) { return s.written; }));
}

std::size_t TransferReport::count(WriteCheck check) const {
    return static_cast<std::size_t>(
        std::count_if(steps_.begin(), steps_.end(), [check](const StepReport& s) { return writeCheck(s) == check; }));
}

std::string readBackWords(uint16_t readBack, uint16_t written) {
    return captionFor("read back %1, written %2", "读回 %1，写入 %2").arg(readBack).arg(written).toStdString();
}

std::string notVerifiedWords(const QString& failure) {
    return captionFor("written; read-back: %1", "已写入；读回：%1").arg(failure).toStdString();
}

std::string heldWords(const QString& failure, const QString& held, bool applied) {
    // Both texts are filled in by one arg call, so a percent sign inside failure or held is not
    // taken for a place marker.
    return (applied ? captionFor("%1, yet applied: the drive holds %2", "%1，但已生效：变频器中为 %2")
                    : captionFor("%1; the drive holds %2", "%1；变频器中为 %2"))
        .arg(failure, held)
        .toStdString();
}

std::string heldUnknownWords(const QString& failure, const QString& readBackFailure) {
    return captionFor("%1; read-back: %2", "%1；读回：%2").arg(failure, readBackFailure).toStdString();
}

std::string notAllowedWords(const std::string& why) {
    return captionFor("not allowed: %1", "不允许：%1").arg(QString::fromStdString(why)).toStdString();
}

QString TransferReport::summaryTitle() const {
    return byKind(kind_, "Read all: summary", "读取全部：结果", "Write all: summary", "写入全部：结果",
                  "Write selected: summary", "写入所选：结果");
}

QString TransferReport::summaryText() const {
    const bool read = kind_ == TransferKind::Read;
    QString text;
    // A completed run gets no opening line; the text then starts with the row count.
    if (end_ == TransferEnd::DriveSilent) {
        text += byKind(kind_, "The drive does not answer: read all stopped after %1 requests in a row without a reply.",
                       "变频器无应答：连续 %1 次请求无回复，读取全部已停止。",
                       "The drive does not answer: write all stopped after %1 requests in a row without a reply.",
                       "变频器无应答：连续 %1 次请求无回复，写入全部已停止。",
                       "The drive does not answer: write selected stopped after %1 requests in a row without a "
                       "reply.",
                       "变频器无应答：连续 %1 次请求无回复，写入所选已停止。")
                    .arg(silentLimit_);
        text += QLatin1Char('\n');
    } else if (end_ == TransferEnd::Cancelled) {
        text += byKind(kind_, "Read all was cancelled.", "读取全部已取消。", "Write all was cancelled.",
                       "写入全部已取消。", "Write selected was cancelled.", "写入所选已取消。");
        text += QLatin1Char('\n');
    }
    text += captionFor("%1 rows: ", "%1 行：").arg(rows());
    if (!read && verify_) {
        // Written rows are those with an echo, verified rows those that are done. With 10 rows, 8
        // echoed, 7 read back the same, 1 read back different and 2 refused, the text says 8
        // written, 7 verified, 2 refused, 1 read back different.
        text += captionFor("%1 written, %2 verified", "%1 已写入，%2 已校验").arg(written()).arg(done());
        const std::pair<WriteCheck, QString> kinds[] = {
            {WriteCheck::Refused, captionFor(", %1 refused", "，%1 被拒绝")},
            {WriteCheck::NoReply, captionFor(", %1 no reply", "，%1 无应答")},
            {WriteCheck::WrongReply, captionFor(", %1 wrong reply", "，%1 应答错误")},
            {WriteCheck::ReadBackDiffers, captionFor(", %1 read back different", "，%1 读回不同")},
            {WriteCheck::NotVerified, captionFor(", %1 not verified", "，%1 未校验")},
            {WriteCheck::Applied, captionFor(", %1 applied despite an error", "，%1 出错但已生效")},
        };
        // Kinds with no rows are left out, so a clean run shows just the two totals.
        for (const auto& [check, caption] : kinds)
            if (const std::size_t n = count(check); n > 0)
                text += QString(caption).arg(n);
    } else {
        text += (read ? captionFor("%1 read, %2 failed", "%1 已读取，%2 失败")
                      : captionFor("%1 written, %2 failed", "%1 已写入，%2 失败"))
                    .arg(done())
                    .arg(failed());
        // These rows are already part of the failed count, hence the brackets: they are a share of
        // it and not a further group.
        if (const std::size_t applied = count(WriteCheck::Applied); !read && applied > 0)
            text += captionFor(" (%1 applied despite an error)", "（%1 出错但已生效）").arg(applied);
    }
    if (notTried() > 0)
        text += (read ? captionFor(", %1 not read", "，%1 未读取") : captionFor(", %1 not written", "，%1 未写入"))
                    .arg(notTried());
    if (notAllowed() > 0)
        text += captionFor(", %1 not allowed, not written", "，%1 个值不允许，未写入").arg(notAllowed());
    // Only failed and not allowed rows are listed below. Rows not tried are just counted, so they
    // alone do not call for the colon.
    if (failed() == 0 && notAllowed() == 0)
        return text + captionFor(".", "。");
    text += captionFor(":", "：");
    // One pass per outcome puts the failures first and keeps the order of the steps within each
    // group.
    for (const StepOutcome listed : {StepOutcome::Failed, StepOutcome::NotAllowed}) {
        for (const StepReport& step : steps_) {
            if (step.outcome != listed)
                continue;
            text += QLatin1Char('\n');
            text += QString::fromStdString(step.code) + QLatin1Char(' ') + QString::fromStdString(step.words);
        }
    }
    return text;
}

QString TransferReport::statusText() const {
    // Each arg call fills the lowest marker still left, so done() goes to %1 and rows() to %2 even
    // where the Chinese caption places %2 first. The empty read captions are never chosen, as the
    // condition rules out a read run.
    QString text =
        (verify_ && kind_ != TransferKind::Read
             ? byKind(kind_, "", "", "Write all: %1 of %2 rows written and verified",
                      "写入全部：%2 行中 %1 行已写入并校验", "Write selected: %1 of %2 rows written and verified",
                      "写入所选：%2 行中 %1 行已写入并校验")
             : byKind(kind_, "Read all: %1 of %2 rows read", "读取全部：%2 行中 %1 行已读取",
                      "Write all: %1 of %2 rows written", "写入全部：%2 行中 %1 行已写入",
                      "Write selected: %1 of %2 rows written", "写入所选：%2 行中 %1 行已写入"))
            .arg(done())
            .arg(rows());
    if (failed() > 0)
        text += captionFor(", %1 failed", "，%1 失败").arg(failed());
    if (notAllowed() > 0)
        text += captionFor(", %1 not allowed", "，%1 不允许").arg(notAllowed());
    if (end_ == TransferEnd::DriveSilent)
        text += captionFor("; stopped: the drive does not answer", "；已停止：变频器无应答");
    else if (end_ == TransferEnd::Cancelled)
        text += captionFor("; cancelled", "；已取消");
    return text;
}

QString failedSuffix(int failed) {
    // Zero or less gives no suffix, so the caller can append the result without a test.
    if (failed <= 0)
        return {};
    return captionFor(" — %1 failed", "，%1 个失败").arg(failed);
}

}  // namespace vdx
