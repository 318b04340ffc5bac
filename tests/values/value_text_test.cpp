/*
 * Pins down the text PrintValue makes from a row's raw 16-bit word, its type code and its option
 * groups. Tables of cases set the raw word beside the exact text expected, on rows built by the
 * fixtures header. Repaint requests arrive through a callback that RepaintCounter installs, so a
 * counter has to exist before the call it observes. The last test closes the loop with
 * commitNumber: each numeric text has to store the word it was printed from.
 */
#include <gtest/gtest.h>

#include "models/rules.h"
#include "values/value_edit.h"
#include "values/value_text.h"
#include "support/log_capture.h"
#include "values/value_fixtures.h"

using namespace fixtures;

namespace {
// Counts the repaint requests of PrintValue while alive.
class RepaintCounter {
public:
    // The callback holds this, so the counter must outlive its use. The destructor installs an
    // empty callback and does not bring back an earlier one, so two counters must not overlap.
    RepaintCounter() {
        vdx::setPrintValueRepaint([this] { ++count; });
    }
    ~RepaintCounter() { vdx::setPrintValueRepaint({}); }
    int count = 0;
};
}  // namespace

TEST(PrintValue, NumericTypes) {
    struct Case {
        const char* types;
        bool isSigned;
        uint16_t raw;
        const char* text;
    };
    // The sign flag decides how the word is read: 0xFC18 is 64536 unsigned and prints as 6453.6
    // with 0.1, but signed it is -1000 and prints as -100.0. Trailing zeros stay, as in 3.0000.
    const Case cases[] = {
        {"0.01", false, 5000, "50.00"},
        {"0.01", false, 5, "0.05"},
        {"0.1", true, 0xFFFB, "-0.5"},
        {"0.1", false, 0, "0.0"},
        {"0.1", true, 0xFC18, "-100.0"},
        {"", false, 100, "100"},
        {"", true, 0xFFFF, "-1"},
        {"", false, 0xFFFF, "65535"},
        {"", true, 0x8000, "-32768"},
        {"", true, 0x7FFF, "32767"},
        {"", false, 0x8000, "32768"},
        {"0.0001", false, 30000, "3.0000"},
        {"0.0001", true, 0xFFFF, "-0.0001"},
        {"0.001", true, 0x8000, "-32.768"},
        {"0.001", false, 0xFFFF, "65.535"},
        {"0.01", false, 0xFFFF, "655.35"},
        {"0.01", true, 0xFFFF, "-0.01"},
        {"0.1", false, 0xFC18, "6453.6"},
        {"0.01", true, 0x7FFF, "327.67"},
        {"0.0001", false, 0, "0.0000"},
        // unknown type codes: empty text
        {"weird", false, 5, ""},
        {"0.00001", false, 5, ""},
        {"HEX", false, 5, ""},
        {" 0.1", false, 5, ""},
    };
    RepaintCounter repaints;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + " " + std::to_string(c.raw));
        const VDX_code row = numeric(c.types, c.isSigned, 0, 0, c.raw, true);
        EXPECT_EQ(PrintValue(row), c.text);
    }
    EXPECT_EQ(repaints.count, 0) << "numeric and unknown types never ask for a repaint";
}

TEST(PrintValue, InvalidRowGivesEmptyTextAndNoRepaint) {
    RepaintCounter repaints;
    // With the valid flag set these words would give text, 50.00 for 5000 for example, so the flag
    // alone must empty it.
    for (const VDX_code& row : {numeric("0.01", false, 0, 0, 5000, false), option("Hex", kP0_04, 2, false),
                                option("Dec", kP0_03, 12, false), option("Bit", kP7_29, 5, false)})
        EXPECT_EQ(PrintValue(row), "");
    EXPECT_EQ(repaints.count, 0);
}

TEST(PrintValue, OptionTypes) {
    struct Case {
        const char* types;
        OptGroupList groups;
        uint16_t raw;
        std::string text;
    };
    std::string bits5;
    std::string bitsAll;
    for (int i = 0; i < 16; ++i) {
        const bool set = i == 0 || i == 2;
        bits5 += "Bit" + std::to_string(i) + (set ? ",1:Valid|" : ",0:Invalid|");
        bitsAll += "Bit" + std::to_string(i) + ",1:Valid|";
    }
    // Dec compares each group with one decimal digit, units first: 12 gives 2 to the first group
    // and 1 to the second. Hex compares every group with the whole word, so 1 matches in both
    // groups of kPA_28 and 2 in neither. A group without a match adds nothing, and the others keep
    // their index.
    const Case cases[] = {
        {"Hex", kP0_04, 2, "2:Communication command channel (LED flashes)。"},
        {"Hex", kP0_04, 0, "0:Operation panel running command channel (LED off)。"},
        {"Hex", kP0_04, 7, ""},
        {"Hex", kP0_04, 0xFFFF, ""},
        {"Dec", kP0_03, 12, "Dec0,2:VF Control|Dec1,1:Synchronous motor|"},
        {"Dec", kP0_03, 4, "Dec1,0:Asynchronous motor|"},  // units digit 4 has no option
        {"Dec", kP0_03, 31, "Dec0,1:Open loop vector control (speed sensorless vector)|"},  // tens digit 3 has none
        {"Dec", kP0_03, 65535, ""},
        {"Bit", kP7_29, 5, bits5},
        {"Bit", kP7_29, 0xFFFF, bitsAll},
        {"Hex", kPA_28, 1, "1:Valid。1:Stop integration。"},
        {"Hex", kPA_28, 0, "0:Invalid。0:Continue integration。"},
        {"Hex", kPA_28, 2, ""},
        {"Hex", kFourHex, 3, "3:D。3:D。3:D。3:D。"},
        {"Dec", kFiveDigits, 65535, "Dec0,5:five|Dec1,3:three|Dec2,5:five|Dec3,5:five|Dec4,6:six|"},
        {"Hex", {}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + " " + std::to_string(c.raw));
        RepaintCounter repaints;
        EXPECT_EQ(PrintValue(option(c.types, c.groups, c.raw)), c.text);
        EXPECT_EQ(repaints.count, 1) << "every option text asks for one repaint, matched or not";
    }
}

TEST(PrintValue, GroupsPastTheSlotsAreLoggedAndLeftOut) {
    LogCapture log;
    const std::string text = PrintValue(option("Bit", kSeventeenBits, 0xFFFF));
    EXPECT_EQ(text.find("Bit16"), std::string::npos);
    EXPECT_NE(text.find("Bit15,1:Valid|"), std::string::npos);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("超出定时组件个数 16")});
}

TEST(PrintValue, EveryWordGivesATextThatReadsBackToTheSameWord) {
    // what the dialog pre-fills, committed unchanged, stores the same raw value
    for (const char* types : {"", "0.1", "0.01", "0.001", "0.0001"}) {
        for (bool isSigned : {false, true}) {
            VDX_code row = numeric(types, isSigned, isSigned ? -32768 : 0, isSigned ? 32767 : 65535);
            row.CurrentValueValid = true;
            // The counter is wider than the word: a uint16_t would wrap from 0xFFFF to 0 and the
            // loop would never end.
            for (uint32_t raw = 0; raw <= 0xFFFF; ++raw) {
                row.CurrentValue = static_cast<uint16_t>(raw);
                const std::string text = PrintValue(row);
                VDX_code copy = row;
                // Start from a different word (0xFFFF wraps to 0), so a commit that reports Stored
                // without storing cannot pass.
                copy.CurrentValue = static_cast<uint16_t>(raw + 1);
                const vdx::NumberCommit result = vdx::commitNumber(copy, text);
                if (result.outcome != vdx::CommitOutcome::Stored || copy.CurrentValue != raw) {
                    // Stop at the first mismatch; a broken type could otherwise report up to 65536
                    // failures.
                    ADD_FAILURE() << types << (isSigned ? " signed " : " unsigned ") << raw << " -> " << text;
                    return;
                }
            }
        }
    }
    // option types: no value stops the text, whatever matches
    for (uint32_t raw = 0; raw <= 0xFFFF; ++raw) {
        const auto value = static_cast<uint16_t>(raw);
        (void)PrintValue(option("Dec", kFiveDigits, value));
        (void)PrintValue(option("Bit", kP7_29, value));
        (void)PrintValue(option("Hex", kFourHex, value));
    }
}
