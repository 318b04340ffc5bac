#pragma once
// The text of a parameter's raw value: the one place where a register value
// becomes what the user reads (list column, parameter files, dialog entry).

#include <cstddef>
#include <functional>
#include <string>

#include "models/vdx_types.h"

namespace vdx {

// Number of option-group slots of the value-setting dialog; groups past it are
// logged with "超出定时组件个数" and left out of texts, layouts and sums.
inline constexpr std::size_t kOptionSlots = 16;

// Sets the request PrintValue makes to repaint the parameter list after the
// text of an option type; the list page sets it once. Empty: no repaint.
void setPrintValueRepaint(std::function<void()> repaint);

// Writes the log line of an option group past the dialog's slots.
void logSurplusOptionGroup(std::size_t group);

// The text PrintValue gives, without its log lines and its repaint request:
// for threads other than the GUI thread (a write run's words and journal).
std::string valueTextOf(const VDX_code& row);

// The text PrintValue gives for `value` in `row`'s place (its log lines and
// repaint request included).
std::string printedValue(const VDX_code& row, uint16_t value);

}  // namespace vdx

// Text of a row's current value (UTF-8): empty when the value is not valid or
// the type code is unknown; a decimal number for the numeric types; for the
// option types the matching options, "%d:%s。" per group for "Hex" and
// "%s%d,%d:%s|" for "Dec" and "Bit". Option types then request a repaint.
std::string PrintValue(const VDX_code& row);
