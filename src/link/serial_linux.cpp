#include "link/serial_linux.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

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

long drainUntilQuiet(int fd, std::chrono::microseconds quiet, std::chrono::microseconds limit) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + limit;
    auto quietUntil = clock::now() + quiet;
    unsigned char buf[256];
    long drained = 0;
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
        drained += n;
        quietUntil = clock::now() + quiet;
    }
    ::tcflush(fd, TCIFLUSH);
    return drained;
}

bool inputPending(int fd) {
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) == 0)
        return count > 0;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

InputWait waitForInput(int fd, std::chrono::microseconds window) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + window;
    for (;;) {
        if (inputPending(fd))
            return InputWait::Input;
        const auto now = clock::now();
        if (now >= end)
            return InputWait::Quiet;
        // poll() counts in milliseconds; short windows are waited out in small steps.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - now);
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, left >= std::chrono::milliseconds(1) ? static_cast<int>(left.count() / 1000) : 0);
        if (rc > 0 && (p.revents & POLLIN) != 0 && (p.revents & (POLLHUP | POLLERR)) == 0)
            return InputWait::Input;
        if (rc > 0)
            return inputPending(fd) ? InputWait::Input : InputWait::HangUp;  // nothing more will come
        if (left < std::chrono::milliseconds(1))
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<long>(left.count(), 200)));
    }
}

bool inputArrivesWithin(int fd, std::chrono::microseconds window) {
    return waitForInput(fd, window) == InputWait::Input;
}

void discardInput(int fd) {
    ::tcflush(fd, TCIFLUSH);
}

}  // namespace vdx::serial
