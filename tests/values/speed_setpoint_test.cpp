#include "values/speed_setpoint.h"

#include "link/modbus.h"
#include "support/languages.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SpeedSetpoint, AcceptedTexts) {
    struct Case {
        const char* text;
        uint16_t word;
        const char* shown;  // nullptr: the edit keeps its text
    };
    const Case cases[] = {
        {"1500", 1500, nullptr},
        {"0", 0, nullptr},
        {"-0", 0, nullptr},
        {"+20", 20, nullptr},
        {"007", 7, nullptr},
        {"-1", 0xFFFF, nullptr},
        {"32767", 0x7FFF, nullptr},
        {"-32768", 0x8000, nullptr},
        {"32768", 0x7FFF, "32767"},
        {"65535", 0x7FFF, "32767"},
        {"-32769", 0x8000, "-32768"},
        {"-40000", 0x8000, "-32768"},
        {"2147483647", 0x7FFF, "32767"},
        {"-2147483648", 0x8000, "-32768"},
        {"+0000000000000000000012", 12, nullptr},  // leading zeros do not count against the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto entry = vdx::setpointEntry(QString::fromLatin1(c.text));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->word, c.word);
        if (c.shown)
            EXPECT_EQ(entry->shown, QString::fromLatin1(c.shown));
        else
            EXPECT_FALSE(entry->shown);
    }
}

TEST(SpeedSetpoint, RejectedTexts) {
    const QString rejected[] = {
        "",
        "abc",
        " 5",
        "5 ",
        "1.5",
        "+",
        "-",
        "+-5",
        "--5",
        "0x10",
        "1e3",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "5\n",
        "\t5",
        "5a",
        QString::fromUtf8("１２"),  // full-width digits are not decimal digits here
        QString::fromUtf8("٣"),     // nor are other scripts' digits
    };
    for (const QString& text : rejected) {
        EXPECT_FALSE(vdx::parseSetpointText(text)) << text.toStdString();
        EXPECT_FALSE(vdx::setpointEntry(text)) << text.toStdString();
        EXPECT_FALSE(vdx::setpointProblem(text).isEmpty()) << text.toStdString();  // each says why
    }
}

TEST(SpeedSetpoint, ProblemSaysWhyATextIsNotSent) {
    const vdxtest::LanguageScope english("en");
    struct Case {
        const char* text;
        const char* problem;  // empty: the text is sent
    };
    const Case cases[] = {
        {"1500", ""},
        {"65535", ""},  // sent, clamped
        {"-2147483648", ""},
        {"", "Not sent: type a number"},
        {"abc", "Not sent: \"abc\" is not a whole number"},
        {"+", "Not sent: \"+\" is not a whole number"},
        {" 5", "Not sent: \" 5\" is not a whole number"},
        {"1.5", "Not sent: \"1.5\" is not a whole number"},
        {"2147483648", "Not sent: 2147483648 is out of range"},
        {"-2147483649", "Not sent: -2147483649 is out of range"},
        {"+99999999999999999999", "Not sent: +99999999999999999999 is out of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vdx::setpointProblem(QString::fromLatin1(c.text)), QString::fromLatin1(c.problem)) << c.text;

    const vdxtest::LanguageScope chinese("cn");
    EXPECT_EQ(vdx::setpointProblem("abc"), QString::fromUtf8("未发送：“abc”不是整数"));
    EXPECT_EQ(vdx::setpointProblem("2147483648"), QString::fromUtf8("未发送：2147483648 超出范围"));
    EXPECT_EQ(vdx::setpointProblem(""), QString::fromUtf8("未发送：请输入数值"));
}

TEST(SpeedSetpoint, ParsesTheFullSignedRange) {
    EXPECT_EQ(vdx::parseSetpointText("2147483647"), 2147483647);
    EXPECT_EQ(vdx::parseSetpointText("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(vdx::parseSetpointText("+2147483647"), 2147483647);
    EXPECT_EQ(vdx::parseSetpointText("-00000000002147483648"), -2147483647 - 1);
}

TEST(SpeedSetpoint, ButtonTableGivesEachCommandOnce) {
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
