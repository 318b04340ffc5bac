#include "link/serial_linux.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vdx::serial {

int claimExclusive(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;
#ifdef TIOCGEXCL
    // Root may open a port that another program holds exclusively; refuse it here.
    int held = 0;
    if (::ioctl(fd, TIOCGEXCL, &held) == 0 && held != 0) {
        ::flock(fd, LOCK_UN);
        return EBUSY;
    }
#endif
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int err = errno;
        ::flock(fd, LOCK_UN);
        return err;
    }
    return 0;
}

void releaseExclusive(int fd) {
    ::ioctl(fd, TIOCNXCL);
    ::flock(fd, LOCK_UN);
}

void clearModemLines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);  // fails on ports without modem lines: nothing to clear there
}

void drainUntilQuiet(int fd, std::chrono::microseconds quiet, std::chrono::microseconds limit) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + limit;
    auto quietUntil = clock::now() + quiet;
    unsigned char buf[256];
    for (;;) {
        const auto now = clock::now();
        if (now >= quietUntil || now >= end)
            break;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(quietUntil, end) - now);
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            continue;  // time-out: the loop head decides
        if ((p.revents & POLLIN) == 0)
            break;  // hang-up or error: nothing will come any more
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        quietUntil = clock::now() + quiet;
    }
    ::tcflush(fd, TCIFLUSH);
}

void discardInput(int fd) {
    ::tcflush(fd, TCIFLUSH);
}

}  // namespace vdx::serial
