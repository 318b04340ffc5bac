#pragma once
// Whether a stored value is one its row allows: a number within its minimum
// and maximum (a limit that refers to another parameter is that parameter's
// value, when it has one), an option value that the row's options name (for
// "Hex", an option of each group added up, as the value dialog makes it). A
// value the value dialog commits or a file brings may be neither; it is kept
// as it is and marked in the list.

#include <span>
#include <string>

#include "models/vdx_types.h"

namespace vdx {

// Why the row's value is doubtful, in the language in use ("above its maximum
// 50.00", "4000 matches no option", "Dec1 = 7: no such option"); empty when
// the value is fine, not valid, of a header or of an unknown type. `table`
// holds the rows that limit references name (the active table).
std::string valueDoubt(const VDX_code& row, std::span<const VDX_code> table);

}  // namespace vdx
