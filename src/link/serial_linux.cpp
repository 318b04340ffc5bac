/*
 * Claims, drains, watches and diagnoses a serial port, mostly through a descriptor the caller has
 * already opened; openAdvice works from a path and an errno value instead. claimExclusive takes
 * two locks that releaseExclusive gives back. The timed waits use the steady clock, so setting the
 * wall clock neither stretches nor cuts them. waitForInput relies on inputPending for the byte
 * count, and inputArrivesWithin reduces its three results to yes or no.
 */
#include "link/serial_linux.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "common/captions.h"

namespace vdx::serial {

int claimExclusive(int fd) {
    // LOCK_NB makes a held lock fail at once instead of blocking. EWOULDBLOCK becomes EBUSY, so
    // each kind of conflict reaches the caller as the one code that openAdvice has a text for.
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
        // Saved first, because the unlocking call below may overwrite errno.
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
    // The overall end stays fixed while quietUntil moves with each read. With quiet 5 ms and limit
    // 50 ms, bytes read at 3 ms move quietUntil to 8 ms, but a line that never falls silent still
    // ends the loop at 50 ms.
    const auto end = clock::now() + limit;
    auto quietUntil = clock::now() + quiet;
    unsigned char buf[256];
    long drained = 0;
    for (;;) {
        const auto now = clock::now();
        if (now >= quietUntil || now >= end)
            break;
        // Rounded up because poll() takes whole milliseconds: 300 µs left becomes 1 ms, where
        // rounding down would give 0 and spin until the deadline.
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
    // FIONREAD gives the number of queued bytes; where the descriptor does not support it, a
    // poll() with no wait answers instead.
    if (::ioctl(fd, FIONREAD, &count) == 0)
        return count > 0;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

InputWait waitForInput(int fd, std::chrono::microseconds window) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + window;
    for (;;) {
        // Tested before the deadline, so a byte already queued counts as input even with a window
        // of zero.
        if (inputPending(fd))
            return InputWait::Input;
        const auto now = clock::now();
        if (now >= end)
            return InputWait::Quiet;
        // poll() counts in milliseconds; short windows are waited out in small steps.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - now);
        pollfd p{fd, POLLIN, 0};
        // Rounded down so that poll() does not overrun the window: with 2700 µs left it waits 2
        // ms, and the remaining 700 µs or so pass in sleeps of at most 200 µs, each followed by a
        // new look at the queue.
        const int rc = ::poll(&p, 1, left >= std::chrono::milliseconds(1) ? static_cast<int>(left.count() / 1000) : 0);
        if (rc > 0 && (p.revents & POLLIN) != 0 && (p.revents & (POLLHUP | POLLERR)) == 0)
            return InputWait::Input;
        // A hung-up terminal can also report POLLIN, so the flag alone proves no byte; what is
        // still queued decides, and input that came before the hang-up is reported first.
        if (rc > 0)
            return inputPending(fd) ? InputWait::Input : InputWait::HangUp;  // nothing more will come
        if (left < std::chrono::milliseconds(1))
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<long>(left.count(), 200)));
    }
}

bool inputArrivesWithin(int fd, std::chrono::microseconds window) {
    return waitForInput(fd, window) == InputWait::Input;
}

bool deviceGone(int fd) {
    pollfd p{fd, POLLIN, 0};
    int rc = 0;
    do {
        rc = ::poll(&p, 1, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return true;
    // The node the port was opened by (not a link to it) is unlinked when its device goes.
    struct stat st {};
    // fstat() works on the open descriptor even after the node's name is removed; the link count
    // of 0 is what shows the removal.
    return ::fstat(fd, &st) != 0 || st.st_nlink == 0;
}

std::string openAdvice(const std::string& path, int err) {
    const QString p = QString::fromStdString(path);
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return captionFor(
                       "There is no device %1: is the adapter plugged in? The port list shows the ports there are now.",
                       "没有设备 %1：适配器是否已插好？端口列表显示当前存在的端口。")
                .arg(p)
                .toStdString();
        case EACCES:
        case EPERM: {
            struct stat st {};
            std::string group;
            if (::stat(path.c_str(), &st) == 0)
                if (const struct group* g = ::getgrgid(st.st_gid))
                    group = g->gr_name;
            // The name stays empty when stat() fails or the group id has no entry; the shorter
            // text then avoids a usermod command without a group.
            if (group.empty())
                return captionFor("Permission denied on %1: your user may not use it.", "无权使用 %1。")
                    .arg(p)
                    .toStdString();
            return captionFor(
                       "Permission denied on %1: it belongs to the group \"%2\". Add your user to it "
                       "(sudo usermod -aG %2 $USER) and log in again.",
                       "无权使用 %1：该设备属于用户组“%2”。请将您的用户加入该组（sudo usermod -aG %2 "
                       "$USER）后重新登录。")
                .arg(p, QString::fromStdString(group))
                .toStdString();
        }
        case EBUSY:
            return captionFor(
                       "%1 is busy: another program holds it. Close that program (fuser %1 names it) and press OK "
                       "again.",
                       "%1 正被另一个程序占用。请关闭该程序（fuser %1 可查出）后再按 OK。")
                .arg(p)
                .toStdString();
        case ENOTTY: return captionFor("%1 is not a serial device.", "%1 不是串口设备。").arg(p).toStdString();
        default: return {};
    }
}

void discardInput(int fd) {
    ::tcflush(fd, TCIFLUSH);
}

}  // namespace vdx::serial
