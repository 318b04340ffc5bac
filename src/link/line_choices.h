#pragma once
// The line settings a user may choose, in the order the port window lists
// them; the scans walk the same lists.

#include <array>
#include <cstdint>
#include <string_view>

namespace vdx {

// Value lists of the port window's rows 2 to 5 and 7; item i of a row stands for entry i.
inline constexpr std::array<int32_t, 8> baudData2{4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
inline constexpr std::array<int32_t, 4> baudData3{5, 6, 7, 8};
inline constexpr std::array<std::string_view, 3> baudData4{"N", "O", "E"};
inline constexpr std::array<int32_t, 2> baudData5{1, 2};
inline constexpr int kStationCount = 247;  // baudData7 is 1 .. 247 in item order

}  // namespace vdx
