#pragma once
// The parameter set as comma-separated text for a commissioning report.

#include <QString>

#include <span>

#include "models/vdx_types.h"
#include "values/list_rows.h"
#include "values/review.h"

namespace vdx {

// A header line, then a line per parameter row in table order: code, name,
// value (as the list shows it, marks included), unit, default, minimum,
// maximum, and the row's marks in words ("edited, not written; write failed:
// no reply"). Header rows are left out. Nothing but the header line unless
// `rows` belongs to `table` (as many rows).
QString parameterSetCsv(std::span<const VDX_code> table, const TempDataList& rows, const ReviewState& review);

}  // namespace vdx
