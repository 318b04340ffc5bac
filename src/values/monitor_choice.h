#pragma once
// Which monitor item a slot of the control page keeps when the active table
// changes (each confirmed port settings refills the slots from the new table).

#include <cstdint>
#include <span>
#include <string_view>

#include "models/vdx_types.h"

namespace vdx {

// The item a slot had chosen: its name and register address, and its index
// in the list it was chosen from (-1: nothing chosen).
struct MonitorChoice {
    int index = -1;
    std::string_view name;
    uint16_t address = 0;
};

// The index in `items` that keeps `choice`: an item with the same name and
// register address (the one at the same index when that one matches, else the
// first), otherwise item 0, the empty choice; -1 when `items` is empty.
int keptMonitorIndex(std::span<const VDX_display> items, const MonitorChoice& choice);

}  // namespace vdx
