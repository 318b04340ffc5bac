// VDX_data_LX350S: rows and monitor items follow.
#include "models/catalogue.h"

constinit VDX_data VDX_data_LX350S{{}, 0x1001, 0x0002, 0x0003, 9, {}, {}, {}};
