// VDX_data_LX470_cn: rows and monitor items follow.
#include "models/catalogue.h"

constinit VDX_data VDX_data_LX470_cn{{}, 0x1002, 0x0004, 0x0006, 7, {}, {}, {}};
