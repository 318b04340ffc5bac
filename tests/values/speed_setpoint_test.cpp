/*
 * Checks the way from typed text to a word for the drive, and the words shown to the user along
 * it. Parsing takes the whole signed 32-bit range, while an entry with a word exists just for 0 to
 * 10000; for each refused text a message gives the reason, and for an accepted one it is empty.
 * The messages follow the current language, so a test that compares them sets a language scope
 * first. The button table and the outcome texts of commands are checked separately, without any
 * shared state.
 */
#include "values/speed_setpoint.h"

#include "link/modbus.h"
#include "support/languages.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

// Only 0 to 10000 is sent; every other text says why it is not (a drive
// would clamp 12000 to its limit and run there).
TEST(SpeedSetpoint, OnlyZeroToTenThousandIsSent) {
    // The expected messages below are English, so the scope has to be in place before the first
    // one is compared.
    const vdxtest::LanguageScope english("en");
    struct Case {
        QString text;
        std::optional<uint16_t> word;  // none: not sent
        const char* problem;           // empty when sent
    };
    const Case cases[] = {
        {"1500", 1500, ""},
        {"0", 0, ""},
        {"-0", 0, ""},
        {"+20", 20, ""},
        {"007", 7, ""},
        {"10000", 10000, ""},
        {"+0000000000000000000012", 12, ""},  // leading zeros do not count against the range
        {"10001", std::nullopt, "Not sent: 10001 is out of range (0 to 10000)"},
        {"12000", std::nullopt, "Not sent: 12000 is out of range (0 to 10000)"},
        {"65535", std::nullopt, "Not sent: 65535 is out of range (0 to 10000)"},
        {"-1", std::nullopt, "Not sent: -1 is out of range (0 to 10000)"},
        {"-40000", std::nullopt, "Not sent: -40000 is out of range (0 to 10000)"},
        {"2147483648", std::nullopt, "Not sent: 2147483648 is out of range (0 to 10000)"},
        {"+99999999999999999999", std::nullopt, "Not sent: +99999999999999999999 is out of range (0 to 10000)"},
        {"", std::nullopt, "Not sent: type a number"},
        {"abc", std::nullopt, "Not sent: \"abc\" is not a whole number"},
        {"+", std::nullopt, "Not sent: \"+\" is not a whole number"},
        {"-", std::nullopt, "Not sent: \"-\" is not a whole number"},
        {" 5", std::nullopt, "Not sent: \" 5\" is not a whole number"},
        {"5 ", std::nullopt, "Not sent: \"5 \" is not a whole number"},
        {"1.5", std::nullopt, "Not sent: \"1.5\" is not a whole number"},
        {"+-5", std::nullopt, "Not sent: \"+-5\" is not a whole number"},
        {"0x10", std::nullopt, "Not sent: \"0x10\" is not a whole number"},
        {"1e3", std::nullopt, "Not sent: \"1e3\" is not a whole number"},
        {"5\n", std::nullopt, "Not sent: \"5\n\" is not a whole number"},
        {QString::fromUtf8("１２"), std::nullopt, "Not sent: \"１２\" is not a whole number"},  // full-width digits
        {QString::fromUtf8("٣"), std::nullopt, "Not sent: \"٣\" is not a whole number"},        // other scripts' digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto entry = vdx::setpointEntry(c.text);
        // This must be an ASSERT: if an entry came back where none is expected, the dereference of
        // c.word below would read an empty optional. It ends the whole test, so later rows are not
        // run.
        ASSERT_EQ(entry.has_value(), c.word.has_value());
        if (entry) {
            EXPECT_EQ(entry->word, *c.word);
        }
        EXPECT_EQ(vdx::setpointProblem(c.text).toStdString(), c.problem);
    }

    // Opened while the English scope is still alive; the two end in reverse order, Chinese first.
    const vdxtest::LanguageScope chinese("cn");
    EXPECT_EQ(vdx::setpointProblem("abc"), QString::fromUtf8("未发送：“abc”不是整数"));
    EXPECT_EQ(vdx::setpointProblem("12000"), QString::fromUtf8("未发送：12000 超出范围（0 至 10000）"));
    EXPECT_EQ(vdx::setpointProblem(""), QString::fromUtf8("未发送：请输入数值"));
}

TEST(SpeedSetpoint, ParseRejectsWhatIsNotADecimalInt32) {
    // The two ten-digit texts lie one step outside int32 at either end, so a limit that is off by
    // one shows here.
    for (const char* text : {"", "+", "-", " 5", "1.5", "0x10", "2147483648", "-2147483649", "99999999999999999999"})
        EXPECT_FALSE(vdx::parseSetpointText(QString::fromLatin1(text))) << text;
}

TEST(SpeedSetpoint, ParsesTheFullSignedRange) {
    EXPECT_EQ(vdx::parseSetpointText("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the literal with a minus
    // sign would not be an int expression.
    EXPECT_EQ(vdx::parseSetpointText("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(vdx::parseSetpointText("+2147483647"), 2147483647);
    EXPECT_EQ(vdx::parseSetpointText("-00000000002147483648"), -2147483647 - 1);
}

TEST(SpeedSetpoint, ButtonTableGivesEachCommandOnce) {
    // Sets drop duplicates, which is what exposes them: among seven buttons, a command used twice
    // leaves one of the codes 1 to 7 out, and a picture used twice leaves six names.
    std::set<uint16_t> codes;
    std::set<std::string> names;
    for (const vdx::ControlButton& b : vdx::kControlButtons) {
        codes.insert(static_cast<uint16_t>(b.command));
        names.insert(b.picture);
    }
    EXPECT_EQ(codes, (std::set<uint16_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(names.size(), 7u);
}

// A command's outcome in words; one the link sent again says how often.
TEST(SpeedSetpoint, CommandOutcomeTexts) {
    // The rows cover the three forms of the retry count: 0 leaves the phrase out, 1 takes the
    // singular, 2 and more the plural. It follows a success as well as a time-out.
    struct Case {
        vdx::CommandKind kind;
        uint16_t value;
        vdx::LinkError error;
        int retries;
        const char* text;
    } cases[] = {
        {vdx::CommandKind::Control, 1, vdx::LinkError::None, 0, "RUN FWD: done"},
        {vdx::CommandKind::Control, 1, vdx::LinkError::None, 1, "RUN FWD: done after 1 retry"},
        {vdx::CommandKind::Setpoint, 5000, vdx::LinkError::None, 2, "Setpoint 5000: done after 2 retries"},
        {vdx::CommandKind::Control, 5, vdx::LinkError::Timeout, 3, "COAST STOP: no reply after 3 retries"},
        {vdx::CommandKind::Control, 5, vdx::LinkError::Timeout, 0, "COAST STOP: no reply"},
    };
    for (const Case& c : cases) {
        vdx::CommandOutcome o;
        o.kind = c.kind;
        o.value = c.value;
        o.result.kind = c.error;
        o.result.retries = c.retries;
        EXPECT_EQ(vdx::commandOutcomeText(o).toStdString(), c.text);
    }
}

}  // namespace
