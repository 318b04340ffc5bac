// What the user is told after read all and write all: the summary that can be
// copied, the status line, the progress suffix and the words a row is marked
// with, for runs that completed, failed in part, were cancelled or stopped.
#include <gtest/gtest.h>

#include "support/languages.h"
#include "values/transfer_report.h"

using namespace vdx;

namespace {

// The defaults let a row that did not fail be written with its code and outcome alone.
struct Row {
    const char* code;
    StepOutcome outcome;
    LinkError kind = LinkError::None;
    int exceptionCode = 0;
};

// Builds a report in the order a run does: the steps first, each with its position as index, then
// finish() with the way the run ended. The limit is the number of unanswered requests quoted when
// the drive is silent; other ends can leave it at 0.
TransferReport makeReport(TransferKind kind, std::initializer_list<Row> rows, TransferEnd end = TransferEnd::Completed,
                          int limit = 0) {
    TransferReport report(kind);
    std::size_t i = 0;
    for (const Row& r : rows) {
        StepReport step{i++, r.code, r.outcome, r.kind, r.exceptionCode};
        // The reason is stored as ready text in the step, and the summary quotes it as it stands.
        // Rows that are done or not tried keep empty words, even if a kind was passed for them.
        if (r.outcome == StepOutcome::Failed)
            step.words = failureWords(r.kind, r.exceptionCode).toStdString();
        report.add(step);
    }
    report.finish(end, limit);
    return report;
}

constexpr auto Done = StepOutcome::Done;
constexpr auto Failed = StepOutcome::Failed;
constexpr auto NotTried = StepOutcome::NotTried;
constexpr auto Read = TransferKind::Read;
constexpr auto Write = TransferKind::Write;

}  // namespace

TEST(TransferReport, SummaryAndStatusLine) {
    const vdxtest::LanguageScope english("en");
    // In these rows a summary is wanted exactly when at least one row failed; a cancelled run
    // without failures does not ask for one. The counts add up to the number of rows: the silent
    // drive has 1 read + 2 failed + 1 not read = 4.
    struct Case {
        const char* what;
        TransferReport report;
        bool summary;  // shown at the end
        const char* text;
        const char* status;
    };
    const Case cases[] = {
        {"read all, two rows failed",
         makeReport(Read, {{"P0.01", Done},
                           {"P2.03", Failed, LinkError::Timeout},
                           {"P2.04", Failed, LinkError::Exception, 2},
                           {"PP.01", Done}}),
         true,
         "4 rows: 2 read, 2 failed:\n"
         "P2.03 no reply\n"
         "P2.04 exception 2 (illegal data address)",
         "Read all: 2 of 4 rows read, 2 failed"},
        {"read all, every row read", makeReport(Read, {{"P0.01", Done}, {"P0.02", Done}, {"P0.03", Done}}), false,
         "3 rows: 3 read, 0 failed.", "Read all: 3 of 3 rows read"},
        {"read all of a silent drive",
         makeReport(Read,
                    {{"P0.01", Done},
                     {"P0.02", Failed, LinkError::Timeout},
                     {"P0.03", Failed, LinkError::Timeout},
                     {"P0.04", NotTried}},
                    TransferEnd::DriveSilent, 2),
         true,
         "The drive does not answer: read all stopped after 2 requests in a row without a reply.\n"
         "4 rows: 1 read, 2 failed, 1 not read:\n"
         "P0.02 no reply\n"
         "P0.03 no reply",
         "Read all: 1 of 4 rows read, 2 failed; stopped: the drive does not answer"},
        {"write all, a wrong echo and a refusal",
         makeReport(Write, {{"P0.01", Done},
                            {"P0.03", Failed, LinkError::Exception, 3},
                            {"P1.00", Failed, LinkError::BadReply},
                            {"A5.03", Done}}),
         true,
         "4 rows: 2 written, 2 failed:\n"
         "P0.03 exception 3 (illegal data value)\n"
         "P1.00 wrong reply",
         "Write all: 2 of 4 rows written, 2 failed"},
        {"write all cancelled after a failure",
         makeReport(Write, {{"P0.01", Done}, {"P0.02", Failed, LinkError::BadCrc}, {"P0.03", NotTried}},
                    TransferEnd::Cancelled),
         true,
         "Write all was cancelled.\n"
         "3 rows: 1 written, 1 failed, 1 not written:\n"
         "P0.02 bad checksum",
         "Write all: 1 of 3 rows written, 1 failed; cancelled"},
        {"read all cancelled, nothing failed",
         makeReport(Read, {{"P0.01", Done}, {"P0.02", NotTried}}, TransferEnd::Cancelled), false,
         "Read all was cancelled.\n2 rows: 1 read, 0 failed, 1 not read.", "Read all: 1 of 2 rows read; cancelled"},
        {"write all to a drive stopped at once",
         makeReport(Write, {{"P0.01", Failed, LinkError::Closed}, {"P0.02", NotTried}}, TransferEnd::DriveSilent, 1),
         true,
         "The drive does not answer: write all stopped after 1 requests in a row without a reply.\n"
         "2 rows: 0 written, 1 failed, 1 not written:\n"
         "P0.01 port not open",
         "Write all: 0 of 2 rows written, 1 failed; stopped: the drive does not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.report.needsSummary(), c.summary);
        // The text is complete even when needsSummary() is false. It then ends in a full stop,
        // since no list of failed rows follows, while a colon leads into the list.
        EXPECT_EQ(c.report.summaryText().toStdString(), c.text);
        // Unlike the summary, the status line leaves out a failure count of zero and does not
        // count the rows that were not tried.
        EXPECT_EQ(c.report.statusText().toStdString(), c.status);
    }
}

TEST(TransferReport, InChinese) {
    const vdxtest::LanguageScope chinese("cn");
    // One row failed but the text speaks of 5 requests: the number is the limit given to finish(),
    // not a count of the steps.
    const TransferReport report =
        makeReport(Read, {{"P0.01", Done}, {"P0.02", Failed, LinkError::Timeout}, {"P0.03", NotTried}},
                   TransferEnd::DriveSilent, 5);
    EXPECT_EQ(report.summaryText().toStdString(),
              "变频器无应答：连续 5 次请求无回复，读取全部已停止。\n"
              "3 行：1 已读取，1 失败，1 未读取：\n"
              "P0.02 no reply");
    EXPECT_EQ(report.statusText().toStdString(), "读取全部：3 行中 1 行已读取，1 失败；已停止：变频器无应答");
    EXPECT_EQ(report.summaryTitle().toStdString(), "读取全部：结果");
    // Step 2 was not tried and has no reason of its own, so its words come from how the run ended.
    EXPECT_EQ(report.rowWords(report.steps()[2]), "变频器无应答");
    EXPECT_EQ(failedSuffix(3).toStdString(), "，3 个失败");
}

TEST(TransferReport, RowWordsAndProgressSuffix) {
    const vdxtest::LanguageScope english("en");
    struct Case {
        TransferEnd end;
        StepOutcome outcome;
        const char* words;
    };
    // A failed row keeps its own reason whatever ended the run, while a row not tried takes its
    // words from the end: cancelled, or the drive not answering.
    const Case cases[] = {
        {TransferEnd::Completed, Done, ""},
        {TransferEnd::Completed, Failed, "exception 2 (illegal data address)"},
        {TransferEnd::Cancelled, NotTried, "cancelled"},
        {TransferEnd::DriveSilent, NotTried, "drive not answering"},
        {TransferEnd::DriveSilent, Failed, "exception 2 (illegal data address)"},
    };
    for (const Case& c : cases) {
        // Each row gets exception 2, even the done and untried ones, to show that the outcome
        // decides whether it is mentioned.
        const TransferReport report = makeReport(Read, {{"P0.01", c.outcome, LinkError::Exception, 2}}, c.end, 5);
        EXPECT_EQ(report.rowWords(report.steps()[0]), c.words) << c.words;
    }
    // With no failures the suffix is empty, so it can be appended to the progress text without a
    // check.
    EXPECT_EQ(failedSuffix(0).toStdString(), "");
    EXPECT_EQ(failedSuffix(3).toStdString(), " — 3 failed");
    // The group byte 0xF2 is shown as P2, 0x1F as PP and 0xA5 as its own hex digits. The second
    // number is decimal and padded to two places, so 3 becomes 03.
    EXPECT_EQ(stepCode(0xF2, 3), "P2.03");
    EXPECT_EQ(stepCode(0x1F, 12), "PP.12");
    EXPECT_EQ(stepCode(0xA5, 0), "A5.00");
}

TEST(TransferReport, WriteSelectedInChinese) {
    const vdxtest::LanguageScope chinese("cn");
    // Built directly and not with makeReport, because these steps also carry the value, whether it
    // was written and what was read back. The extra true goes with texts that count verified rows.
    TransferReport report(TransferKind::WriteSelected, true);
    StepReport verified{0, "P0.01", StepOutcome::Done};
    verified.value = 5;
    verified.written = true;
    verified.readBack = 5;
    // The value read back comes first and the written one second: 7 and 5 give "读回 7，写入 5".
    StepReport differs{1, "P0.02", StepOutcome::Failed, LinkError::BadReply, 0, readBackWords(7, 5)};
    differs.value = 5;
    // The write itself went through, though the step failed on reading back. The summary therefore
    // counts 2 written, 1 verified and 1 different, while the status line counts 1 of 3 as written
    // and verified and 1 as failed.
    differs.written = true;
    differs.readBack = 7;
    // No outcome is given, and the row is counted as not written, so a new step starts as not
    // tried. Having a value to write does not change that.
    StepReport notTried{2, "P0.03"};
    notTried.value = 1;
    for (const StepReport& s : {verified, differs, notTried}) report.add(s);
    report.finish(TransferEnd::Cancelled);
    EXPECT_EQ(report.summaryText().toStdString(),
              "写入所选已取消。\n"
              "3 行：2 已写入，1 已校验，1 读回不同，1 未写入：\n"
              "P0.02 读回 7，写入 5");
    EXPECT_EQ(report.statusText().toStdString(), "写入所选：3 行中 1 行已写入并校验，1 失败；已取消");
    EXPECT_EQ(report.summaryTitle().toStdString(), "写入所选：结果");
}
