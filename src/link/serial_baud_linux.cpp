// Kept apart: the kernel's termios2 header cannot share a unit with <termios.h>.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cerrno>

#include "link/serial_linux.h"

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace vdx::serial {

int applyBaudRate(int fd, int baud) {
    switch (baud) {
        case 4800:
        case 9600:
        case 19200:
        case 38400:
        case 57600:
        case 115200: return 0;  // set by libmodbus through the standard constants
        default: break;
    }
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD);
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    if (ioctl(fd, TCSETS2, &tio) != 0)
        return errno;
    struct termios2 check {};
    if (ioctl(fd, TCGETS2, &check) != 0)
        return errno;
    if (check.c_ospeed != static_cast<speed_t>(baud))
        return EINVAL;
    return 0;
}

int readLineSettings(int fd, LineReading& out) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    out.baudRate = static_cast<int>(tio.c_ospeed);
    switch (tio.c_cflag & CSIZE) {
        case CS5: out.dataBits = 5; break;
        case CS6: out.dataBits = 6; break;
        case CS7: out.dataBits = 7; break;
        default: out.dataBits = 8; break;
    }
    // A pseudo-terminal clears PARENB whatever was set, but keeps the input
    // parity check and PARODD that a client (libmodbus) sets with a parity.
    const bool parity = (tio.c_cflag & PARENB) != 0 || (tio.c_iflag & INPCK) != 0;
    out.parity = !parity ? 'N' : (tio.c_cflag & PARODD) != 0 ? 'O' : 'E';
    out.stopBits = (tio.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return 0;
}

}  // namespace vdx::serial
