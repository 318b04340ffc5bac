// Fault rules as text: what reads, how it prints back, what is refused and why.
#include <gtest/gtest.h>

#include "sim/fault_rules.h"

using namespace vdx::sim;
using namespace std::chrono_literals;

// Text is read, printed and read again, and the second rule must equal the first. The printed form
// is a normal one: register 61454 comes back as 0xF00E, slow as late 800, and a seed typed before
// its fraction moves behind it. Values the text left out are printed too, such as seed 1 for a
// bare fraction.
TEST(FaultRules, ReadAndPrintBackTheSameRule) {
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {
        {"late 1100 every 3", "late 1100 every 3"},
        {"slow", "late 800"},
        {"late 900 register 0x1002", "late 900 register 0x1002"},
        {"exception 3 register 61454", "exception 3 register 0xF00E"},
        {"exception register 0xf00e", "exception 4 register 0xF00E"},
        {"exception 0", "exception 0"},  // no code at all: a broken reply
        {"garbage 5 every 10", "garbage 5 every 10"},
        {"truncate 4 fraction 0.1 seed 7", "truncate 4 fraction 0.1 seed 7"},
        {"truncate fraction 0.25", "truncate 3 fraction 0.25 seed 1"},
        {"  echo-mismatch ", "echo-mismatch value"},
        {"echo-mismatch address every 2", "echo-mismatch address every 2"},
        {"bad-crc range 0x1000 0x10ff", "bad-crc range 0x1000 0x10FF"},
        {"every 4 foreign", nullptr},  // the kind comes first
        {"no-reply seed 3 fraction 0.5", "no-reply fraction 0.5 seed 3"},
        {"silent-after 5 register 0x3000", "silent-after 5 register 0x3000"},
        {"bad-reply", "bad-reply"},
        {"repeat", "repeat 10"},
        {"repeat 25 fraction 0.05", "repeat 25 fraction 0.05 seed 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedFaultRule parsed = parseFaultRule(c.text);
        if (c.printed == nullptr) {
            // Error and missing rule are checked apart, because the word none gives neither an
            // error nor a rule.
            EXPECT_FALSE(parsed.error.empty());
            EXPECT_FALSE(parsed.rule.has_value());
            continue;
        }
        ASSERT_EQ(parsed.error, "");
        ASSERT_TRUE(parsed.rule.has_value());
        EXPECT_EQ(describeFaultRule(*parsed.rule), c.printed);
        const ParsedFaultRule again = parseFaultRule(describeFaultRule(*parsed.rule));
        ASSERT_TRUE(again.rule.has_value()) << again.error;
        EXPECT_EQ(*again.rule, *parsed.rule);
    }
}

// Looks at the fields themselves: a reader and a printer that mixed up the same two fields could
// still agree with each other in a round trip.
TEST(FaultRules, FieldsOfAReadRule) {
    const FaultRule r = *parseFaultRule("truncate 4 range 0x1000 0x1002 fraction 0.1 seed 7").rule;
    EXPECT_EQ(r.kind, LineFault::Truncated);
    EXPECT_EQ(r.bytes, 4);
    // With a range given, first and last hold its two ends and anyRegister goes off; without one,
    // as in the late rule below, it stays on.
    EXPECT_FALSE(r.anyRegister);
    EXPECT_EQ(r.first, 0x1000);
    EXPECT_EQ(r.last, 0x1002);
    EXPECT_EQ(r.pace, FaultRule::Pace::Fraction);
    EXPECT_DOUBLE_EQ(r.fraction, 0.1);
    EXPECT_EQ(r.seed, 7u);
    const FaultRule late = *parseFaultRule("late 1100 every 3").rule;
    EXPECT_EQ(late.kind, LineFault::SlowReply);
    EXPECT_EQ(late.delay, 1100ms);
    EXPECT_TRUE(late.anyRegister);
    EXPECT_EQ(late.pace, FaultRule::Pace::Every);
    EXPECT_EQ(late.every, 3);
}

// Many numbers sit just past a limit: 60001 ms where 60000 is the most, code 256 after 255, 0
// bytes where 1 is the least, address 0x10000 after 0xFFFF. Other cases break a rule of
// combination, such as a seed without a fraction or a register together with a range.
TEST(FaultRules, BadTextIsRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;  // a part of the message
    } cases[] = {
        {"", "needs a kind"},
        {"lat 3", "unknown fault kind 'lat'"},
        {"late -5", "late takes a delay in ms from 0 to 60000, not '-5'"},
        {"late 60001", "not '60001'"},
        {"repeat 60001", "repeat takes a delay in ms from 0 to 60000, not '60001'"},
        {"late abc", "not 'abc'"},
        {"exception -1", "exception takes an exception code from 0 to 255"},
        {"exception 256 register 3", "not '256'"},
        {"garbage 0", "garbage takes a byte count from 1 to 256"},
        {"truncate 300", "truncate takes the bytes kept"},
        {"echo-mismatch station", "echo-mismatch takes value or address, not 'station'"},
        {"silent-after", "silent-after takes a request count"},
        {"silent-after 3 every 2", "silent-after takes no every or fraction"},
        {"late 5 every", "every needs a number from 1"},
        {"late 5 every 0", "not '0'"},
        {"late 5 fraction 1.5", "fraction needs a number from 0 to 1, not '1.5'"},
        {"late 5 fraction x", "not 'x'"},
        {"late 5 seed 3", "seed goes with fraction"},
        {"late 5 fraction 0.5 seed -1", "seed needs a number"},
        {"bad-crc register 0x10000", "register needs an address from 0 to 0xFFFF, not '0x10000'"},
        {"bad-crc register", "register needs an address"},
        {"bad-crc range 0x20 0x10", "range needs a second address from 0x0020"},
        {"bad-crc register 1 range 2 3", "only one register or range"},
        {"bad-crc every 2 fraction 0.5", "only one every or fraction"},
        {"bad-crc 3", "unexpected '3'"},
        {"none of them", "none takes nothing after it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedFaultRule parsed = parseFaultRule(c.text);
        EXPECT_FALSE(parsed.rule.has_value());
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    }
    // The third outcome: none is valid text yet gives no rule, so a caller has to look at the
    // error to tell it from a refusal.
    const ParsedFaultRule none = parseFaultRule(" none ");
    EXPECT_EQ(none.error, "");
    EXPECT_FALSE(none.rule.has_value());
}

TEST(FaultRules, DefaultsFillWhatTheTextLeavesOut) {
    // In order: the delay, the exception code and the every count used when the text names none.
    const FaultDefaults defaults{1500ms, 2, 5};
    const FaultRule exception = *parseFaultRule("exception", defaults).rule;
    EXPECT_EQ(exception.exceptionCode, 2);
    EXPECT_EQ(exception.pace, FaultRule::Pace::Every);
    EXPECT_EQ(exception.every, 5);
    EXPECT_EQ(parseFaultRule("slow", defaults).rule->delay, 1500ms);
    // What the text says wins over the defaults.
    const FaultRule own = *parseFaultRule("late 20 fraction 0.5", defaults).rule;
    EXPECT_EQ(own.delay, 20ms);
    // The default every 5 gives way here; it does not clash with the fraction as a written every
    // would.
    EXPECT_EQ(own.pace, FaultRule::Pace::Fraction);
    // silent-after takes no every or fraction, so the default every 5 is not applied to it.
    EXPECT_EQ(parseFaultRule("silent-after 2", defaults).rule->pace, FaultRule::Pace::All);
}

// checkFaultRule answers with an empty string for a rule that holds. The steps share one rule
// object and change it field by field, so their order matters.
TEST(FaultRules, RulesBuiltInCodeAreChecked) {
    FaultRule r;
    EXPECT_NE(checkFaultRule(r), "");  // no kind
    r.kind = LineFault::Garbage;
    EXPECT_EQ(checkFaultRule(r), "");
    r.bytes = 0;
    EXPECT_NE(checkFaultRule(r), "");
    // Back to a valid count first, so that the bytes cannot be what gets the next rule refused.
    r.bytes = 2;
    r.pace = FaultRule::Pace::Fraction;
    r.fraction = -0.1;
    EXPECT_NE(checkFaultRule(r), "");
    r.pace = FaultRule::Pace::Every;
    r.every = 0;
    EXPECT_NE(checkFaultRule(r), "");
    r.pace = FaultRule::Pace::All;
    r.anyRegister = false;
    // A range that ends before it starts, 10 to 9, holds no register.
    r.first = 10;
    r.last = 9;
    EXPECT_NE(checkFaultRule(r), "");
}
