/*
 * Checks which list item stays selected when a monitor list is rebuilt: keptMonitorIndex() must
 * find an item with both the old name and the old register address. A non-empty list without such
 * an item falls back to index 0, the empty choice.
 */
#include "values/monitor_choice.h"

#include <gtest/gtest.h>

#include <array>
#include <span>

namespace {

// A list with the empty choice, two items on one register, and an item whose
// name another list gives to another register.
constexpr std::array<VDX_display, 5> kItems{{
    {"Null", 0, "", 0},
    {"Bus voltage", 0x1003, "0.1", 0},
    {"P0.14 in Hz", 0xF00E, "0.01", 0},
    {"P0.14 raw", 0xF00E, "", 0},
    {"P0.14 in Hz", 0xF00E, "0.01", 0},
}};

TEST(MonitorChoice, AnItemIsKeptByItsNameAndRegisterAddress) {
    struct Case {
        const char* what;
        vdx::MonitorChoice choice;
        int kept;
    };
    // The old index only decides between twins: items 2 and 4 are equal, so old index 4 keeps 4,
    // while 9 lies outside the list and gives the first match, 2.
    const Case cases[] = {
        {"same place", {1, "Bus voltage", 0x1003}, 1},
        {"moved", {7, "Bus voltage", 0x1003}, 1},
        {"same register, other name", {3, "P0.14 raw", 0xF00E}, 3},
        {"twin items: the one at the same index", {4, "P0.14 in Hz", 0xF00E}, 4},
        {"twin items: else the first", {9, "P0.14 in Hz", 0xF00E}, 2},
        {"same name, other register", {1, "Bus voltage", 0x1002}, 0},
        {"same register, unknown name", {1, "DC bus voltage", 0x1003}, 0},
        {"the empty choice", {0, "Null", 0}, 0},
        {"nothing chosen", {-1, "", 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(vdx::keptMonitorIndex(kItems, c.choice), c.kept) << c.what;
}

TEST(MonitorChoice, AnEmptyListKeepsNothingSelected) {
    EXPECT_EQ(vdx::keptMonitorIndex(std::span<const VDX_display>{}, {1, "Bus voltage", 0x1003}), -1);
}

}  // namespace
