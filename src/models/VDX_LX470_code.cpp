// VDX_data_LX470: the LX470 table with English option texts and monitor names.
#include "models/VDX_LX470_rows.h"
#include "models/catalogue.h"

namespace vdx::dsl::lx470 {
constinit const std::array<LanguageRow, rows.size()> language = makeLanguage(rows);
}  // namespace vdx::dsl::lx470

namespace {
using namespace vdx::dsl;
constinit auto rowsEn = makeRows(lx470::rows, Lang::En);
constinit auto monitorEn = makeDisplay(lx470::monitor, Lang::En);
}  // namespace

constinit VDX_data VDX_data_LX470{{},     0x1002,    0x0004,          0x0006,        7,
                                  rowsEn, monitorEn, lx470::language, lx470::faults, lx470::faultRecord};
