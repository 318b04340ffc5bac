#pragma once
// Small parameter rows with the option shapes of the model tables, so the
// value tests do not depend on how far the tables are written.

#include <array>
#include <string_view>

#include "models/vdx_types.h"

namespace fixtures {

// P0.03 of the NV45 table: "Dec", two groups.
inline constexpr OptS kMotorControl[] = {
    {"motor control mode selection", -1},
    {"Open loop vector control (speed sensorless vector)", 1},
    {"VF Control", 2},
    {"Closed loop vector (with speed sensor vector)", 3},
};
inline constexpr OptS kMotorType[] = {
    {"motor type selection", -1}, {"Asynchronous motor", 0}, {"Synchronous motor", 1}};
inline constexpr OptGroup kP0_03[] = {kMotorControl, kMotorType};

// P0.04: "Hex", one group with an empty title.
inline constexpr OptS kCommandSource[] = {
    {"", -1},
    {"Operation panel running command channel (LED off)", 0},
    {"Terminal command channel (LED on)", 1},
    {"Communication command channel (LED flashes)", 2},
};
inline constexpr OptGroup kP0_04[] = {kCommandSource};

// PA.28: "Hex" with two titled groups, each compared with the whole value.
inline constexpr OptS kIntegralSeparation[] = {{"Integral separation", -1}, {"Invalid", 0}, {"Valid", 1}};
inline constexpr OptS kIntegralStop[] = {
    {"Stop integration at limit", -1}, {"Continue integration", 0}, {"Stop integration", 1}};
inline constexpr OptGroup kPA_28[] = {kIntegralSeparation, kIntegralStop};

// P7.29: "Bit", sixteen groups of Invalid/Valid.
inline constexpr OptS kBitGroup[] = {{"Monitor bit", -1}, {"Invalid", 0}, {"Valid", 1}};
inline constexpr OptGroup kP7_29[] = {kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup,
                                      kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup,
                                      kBitGroup, kBitGroup, kBitGroup, kBitGroup};
// One group more than the dialog has slots.
inline constexpr OptGroup kSeventeenBits[] = {kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup,
                                              kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup,
                                              kBitGroup, kBitGroup, kBitGroup, kBitGroup, kBitGroup};

// "Dec" digits 0 to 9 in two groups (units, tens).
inline constexpr OptS kUnits[] = {{"units", -1}, {"zero", 0}, {"one", 1},   {"two", 2},   {"three", 3}, {"four", 4},
                                  {"five", 5},   {"six", 6},  {"seven", 7}, {"eight", 8}, {"nine", 9}};
inline constexpr OptS kTens[] = {{"tens", -1}, {"zero", 0}, {"one", 1},   {"two", 2},   {"three", 3}, {"four", 4},
                                 {"five", 5},  {"six", 6},  {"seven", 7}, {"eight", 8}, {"nine", 9}};
inline constexpr OptGroup kTwoDigits[] = {kUnits, kTens};
inline constexpr OptGroup kFiveDigits[] = {kUnits, kUnits, kUnits, kUnits, kUnits};

// "Hex" with four titled groups of the same options.
inline constexpr OptS kQuad[] = {{"Quadrant", -1}, {"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}};
inline constexpr OptGroup kFourHex[] = {kQuad, kQuad, kQuad, kQuad};

inline VDX_code numeric(std::string_view types, bool isSigned, int32_t min, int32_t max, uint16_t value = 0,
                        bool valid = false) {
    VDX_code row;
    row.GroupAddr = 0xF0;
    row.SerialAddr = 14;
    row.Types = types;
    row.Signed = isSigned;
    row.MinValue = min;
    row.MaxValue = max;
    row.CurrentValue = value;
    row.CurrentValueValid = valid;
    return row;
}

inline VDX_code option(std::string_view types, OptGroupList groups, uint16_t value = 0, bool valid = true) {
    VDX_code row;
    row.GroupAddr = 0xF0;
    row.SerialAddr = 3;
    row.Types = types;
    row.Opt = groups;
    row.CurrentValue = value;
    row.CurrentValueValid = valid;
    return row;
}

}  // namespace fixtures
