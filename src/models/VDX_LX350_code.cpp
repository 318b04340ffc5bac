// VDX_data_LX350: the NV45 table with English option texts and monitor names.
#include "models/VDX_LX350_rows.h"
#include "models/catalogue.h"

namespace vdx::dsl::lx350 {
constinit const std::array<LanguageRow, rows.size()> language = makeLanguage(rows);
}  // namespace vdx::dsl::lx350

namespace {
using namespace vdx::dsl;
constinit auto rowsEn = makeRows(lx350::rows, Lang::En);
constinit auto monitorEn = makeDisplay(lx350::monitor, Lang::En);
}  // namespace

constinit VDX_data VDX_data_LX350{{},     0x1002,    0x0004,          0x0006,        7,
                                  rowsEn, monitorEn, lx350::language, lx350::faults, lx350::faultRecord};
