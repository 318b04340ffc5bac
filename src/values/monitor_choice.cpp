/*
 * Finds the item a slot keeps after its list is replaced, trying the old index first so that a
 * choice among identical entries does not jump to the first of them.
 */
#include "values/monitor_choice.h"

namespace vdx {

int keptMonitorIndex(std::span<const VDX_display> items, const MonitorChoice& choice) {
    if (items.empty())
        return -1;
    if (choice.index < 0)
        return 0;
    const auto same = [&](const VDX_display& item) { return item.Addr == choice.address && item.Name == choice.name; };
    if (static_cast<std::size_t>(choice.index) < items.size() && same(items[static_cast<std::size_t>(choice.index)]))
        return choice.index;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (same(items[i]))
            return static_cast<int>(i);
    return 0;
}

}  // namespace vdx
