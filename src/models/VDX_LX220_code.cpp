// VDX_data_LX220: rows and monitor items follow.
#include "models/catalogue.h"

constinit VDX_data VDX_data_LX220{{}, 0x1002, 0x0002, 0x0003, 9, {}, {}, {}};
