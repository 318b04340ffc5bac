// VDX_data_LX470: rows and monitor items follow.
#include "models/catalogue.h"

constinit VDX_data VDX_data_LX470{{}, 0x1002, 0x0004, 0x0006, 7, {}, {}, {}};
