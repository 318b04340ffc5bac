/*
 * Plays a Modbus drive on a pseudo-terminal and, if a TCP port is set, on a socket too, spoiling
 * replies by fault rules. The constructor opens the port and starts one thread per transport.
 * run() and runTcp() cut the incoming bytes into requests, answer() hands each to the one shared
 * model, logs it and picks the faults, and handleFrame() or handleTcpFrame() builds, delays and
 * sends the reply. Model, rules, log and counters are shared with callers under mutex_; master_
 * and the queued copies belong to the serial thread. shutdown() joins both threads before it
 * closes their descriptors.
 */
#include "sim/simulated_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "link/register_map.h"
#include "link/serial_linux.h"
#include "models/catalogue.h"

namespace vdx::sim {

// modelTable() is asked first, so its table wins when findTable() knows the name as well. Test the
// result for null before storing it in SimOptions::table: the constructor takes a null table to
// mean VDX_data_LX350.
const VDX_data* tableForModel(std::string_view name) {
    if (const VDX_data* table = modelTable(name, false))
        return table;
    if (const CatalogueEntry* e = findTable(name))
        return e->table;
    return nullptr;
}

namespace {

// Call it straight after the failed call and before any clean-up, since a close() in between may
// overwrite errno.
std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Splits the nanoseconds since the clock's epoch: 1.5 s becomes 1 s and 500,000,000 ns.
// sleepUntil() passes the result to CLOCK_MONOTONIC as an absolute time, so Clock has to count
// from the same epoch.
timespec toTimespec(Clock::time_point t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// The termios constant of a rate, B0 for a rate without one.
speed_t speedConstant(int baud) {
    switch (baud) {
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 921600: return B921600;
        default: return B0;
    }
}

}  // namespace

// Does not throw: a failure leaves its text in error_ and the constructor returns early, so
// callers check error() before using the drive. The members after options_ are initialised from
// options_ and not from the moved-from parameter, which needs options_ to be declared before them.
SimulatedDrive::SimulatedDrive(SimOptions options)
    : options_(std::move(options)),
      line_{options_.baudRate, options_.dataBits, options_.parity, options_.stopBits},
      model_(options_.table != nullptr ? *options_.table : VDX_data_LX350, options_.behaviour),
      replyDelay_(options_.replyDelay),
      clientParity_(options_.parity) {
    std::vector<FaultRule> rules = options_.faults;
    if (options_.fault != LineFault::None)
        rules.push_back(legacyRule(options_.fault, options_.faultEvery));
    // Zero is a valid count and means silence from the first request on; only a negative value
    // leaves the rule out.
    if (options_.silentAfter >= 0) {
        FaultRule silent;
        silent.kind = LineFault::SilentAfter;
        silent.count = options_.silentAfter;
        rules.push_back(silent);
    }
    for (const FaultRule& rule : rules) {
        if (const std::string problem = checkFaultRule(rule); !problem.empty()) {
            error_ = "fault " + describeFaultRule(rule) + ": " + problem;
            return;
        }
        faults_.push_back(activate(rule));
    }
    if (options_.baudRate <= 0) {
        error_ = "baud rate " + std::to_string(options_.baudRate) + ": not a rate";
        return;
    }
    // Modbus station addresses run from 1 to 247; 0 is the broadcast address, which answer() never
    // replies to.
    for (const uint8_t more : options_.moreStations) {
        if (more < 1 || more > 247) {
            error_ = "station " + std::to_string(more) + ": not 1 to 247";
            return;
        }
    }
    error_ = openPort();
    if (!error_.empty())
        return;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = errnoText("pipe");
        shutdown();
        return;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // From here on the serial thread runs, so master_ and the wake pipe must be ready by now, and
    // error_ may only be touched under mutex_.
    thread_ = std::thread([this] { run(); });
    if (options_.tcpPort) {
        std::string why = listenTcp();
        if (why.empty() && ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
            why = errnoText("pipe");
        // shutdown() joins the serial thread before the error is stored, so a releasePort() still
        // running there cannot overwrite it. It also closes a listening socket when only the
        // second pipe failed.
        if (!why.empty()) {
            shutdown();
            std::lock_guard lock(mutex_);
            error_ = why;
            return;
        }
        tcpWakeRead_ = wake[0];
        tcpWakeWrite_ = wake[1];
        tcpThread_ = std::thread([this] { runTcp(); });
    }
}

// The pipes are closed here and not in shutdown(), after both threads have been joined, because
// the threads poll them to the end.
SimulatedDrive::~SimulatedDrive() {
    shutdown();
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
    if (tcpWakeRead_ >= 0)
        ::close(tcpWakeRead_);
    if (tcpWakeWrite_ >= 0)
        ::close(tcpWakeWrite_);
}

// Creates the pseudo-terminal, sets its line and publishes its path; returns an empty text on
// success. It runs in the constructor and again from releasePort(), and takes mutex_ itself, so
// the caller must not hold it.
std::string SimulatedDrive::openPort() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return errnoText("posix_openpt");
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        // The text is built before close() so that errno still belongs to the call that failed.
        const std::string why = errnoText("pseudo-terminal");
        ::close(master);
        return why;
    }
    // The line starts raw at the configured rate. The pseudo-terminal keeps
    // its settings while the master is open, across its clients' sessions;
    // nothing but the clients holds the slave side, so that the master sees
    // when the last of them has gone (see releasePort).
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        const std::string why = errnoText(name);
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return why;
    }
    ::cfmakeraw(&tio);
    // B0 stands for a rate without a termios constant. It must not reach cfsetspeed(), where it
    // would mean hang up, so such a rate is set through applyBaudRate() after the other settings
    // are in place.
    const speed_t speed = speedConstant(options_.baudRate);
    if (speed != B0)
        ::cfsetspeed(&tio, speed);
    if (options_.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    ::tcsetattr(slave, TCSANOW, &tio);
    if (speed == B0)
        serial::applyBaudRate(slave, options_.baudRate);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Set without the lock: once the serial thread runs, only that thread uses master_, and
    // shutdown() touches it after the join. path_ is read by callers of devicePath() and needs
    // mutex_.
    master_ = master;
    std::lock_guard lock(mutex_);
    path_ = name;
    return {};
}

// May run more than once, as disappear() followed by the destructor does: joined threads are no
// longer joinable and closed descriptors are set to -1. It must not be called from a hook, because
// hooks run on the very threads it joins.
void SimulatedDrive::shutdown() {
    stop_.store(true);
    // One byte wakes both threads, since both poll wakeRead_ and neither reads it; the pipe stays
    // readable and later polls return at once too. stop_ is set first so that a woken thread sees
    // it.
    if (wakeWrite_ >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &b, 1);
    }
    if (thread_.joinable())
        thread_.join();
    if (tcpThread_.joinable())
        tcpThread_.join();
    if (listen_ >= 0)
        ::close(listen_);
    listen_ = -1;
    changed_.notify_all();  // a dropTcpClients waiting ends
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void SimulatedDrive::disappear() {
    shutdown();
}

std::string SimulatedDrive::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::string SimulatedDrive::devicePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

SimLine SimulatedDrive::line() const {
    std::lock_guard lock(mutex_);
    return line_;
}

// Wire time of the bytes, rounded down to a microsecond. A character is a start bit, the data
// bits, a parity bit if any, and the stop bits: at 9600 baud 8N1 that is 10 bits, so 8 bytes take
// 80 bits or 8333 µs. A rate of zero or less gives 0 and avoids the division.
std::chrono::microseconds SimulatedDrive::frameTime(const SimLine& line, std::size_t bytes) {
    if (line.baudRate <= 0)
        return std::chrono::microseconds(0);
    const int bits = 1 + line.dataBits + (line.parity == 'N' ? 0 : 1) + line.stopBits;
    return std::chrono::microseconds(static_cast<long long>(bytes) * bits * 1'000'000 / line.baudRate);
}

// The pause that separates frames: 3.5 characters, written as 35/10 to stay in integers, or a
// fixed 1750 µs above 19200 baud. At 9600 baud 8N1 it is 35 * 10 * 1,000,000 / 96,000 = 3645 µs.
std::chrono::microseconds SimulatedDrive::silence(const SimLine& line) {
    if (line.baudRate > 19200 || line.baudRate <= 0)
        return std::chrono::microseconds(1750);
    const int bits = 1 + line.dataBits + (line.parity == 'N' ? 0 : 1) + line.stopBits;
    return std::chrono::microseconds(35LL * bits * 1'000'000 / (10LL * line.baudRate));
}

std::chrono::microseconds SimulatedDrive::frameTime(std::size_t bytes) const {
    return frameTime(line(), bytes);
}

std::chrono::microseconds SimulatedDrive::silence() const {
    return silence(line());
}

// Returns true once t has come and false when the drive is stopping, in which case callers give up
// without sending. Both threads use it.
bool SimulatedDrive::sleepUntil(Clock::time_point t) {
    using namespace std::chrono;
    for (;;) {
        if (stop_.load())
            return false;
        const auto now = Clock::now();
        if (now >= t)
            return true;
        const auto remaining = t - now;
        // Long waits sit in poll() so that shutdown() can cut them short, and end about 2 ms early
        // because poll() only counts whole milliseconds. With 50 ms left it polls for 48 and
        // leaves the rest to the precise absolute sleep below.
        if (remaining > milliseconds(3)) {
            pollfd p{wakeRead_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(duration_cast<milliseconds>(remaining - milliseconds(2)).count()));
            continue;
        }
        const timespec ts = toTimespec(t);
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
}

// Takes over the rate and stop bits the client has set on the terminal; a failed or senseless
// reading keeps the old line. Data bits and parity in the line stay as configured, and the
// client's parity is kept apart in clientParity_ for the matchLine test. The caller's copy and the
// shared line_ are updated together.
void SimulatedDrive::readLine(SimLine& line) {
    serial::LineReading reading;
    if (serial::readLineSettings(master_, reading) != 0 || reading.baudRate <= 0)
        return;
    clientParity_ = reading.parity;
    SimLine next = line;
    next.baudRate = reading.baudRate;
    next.stopBits = reading.stopBits;
    if (next == line)
        return;
    line = next;
    std::lock_guard lock(mutex_);
    line_ = next;
}

// The serial thread. Each pass works out how long it may sleep, sends copies that are due, reads
// what has come, then cuts complete frames from buf. handleFrame() sleeps until its reply is due,
// so requests are served strictly one after another.
void SimulatedDrive::run() {
    using namespace std::chrono;
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);  // frame times of 100 µs need a tight wake-up
    SimLine line = this->line();
    std::vector<uint8_t> buf;
    Clock::time_point lastByte{};
    // While nobody holds the slave side, the port is looked at from time to
    // time (at once when its last client has just gone): see releasePort.
    Clock::time_point nextPortCheck{};
    while (!stop_.load()) {
        // At least 2 ms, even where the line's silence is shorter (1750 µs at 115200 baud), so
        // that a small delay between two reads does not split a burst.
        const auto gap = std::max<microseconds>(silence(line), milliseconds(2));
        int timeout = 100;
        if (!buf.empty()) {
            // One millisecond is added because the cast rounds down; without it poll() could
            // return just before the gap is over and the loop would spin.
            const auto left = duration_cast<milliseconds>(lastByte + gap - Clock::now()).count() + 1;
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 100));
        }
        if (!copies_.empty()) {
            Clock::time_point next = copies_.front().due;
            for (const Copy& c : copies_) next = std::min(next, c.due);
            if (next - Clock::now() < milliseconds(3)) {
                if (!sleepSendingCopies(next))  // a copy due within a poll's granularity goes out on time
                    break;
            }
            // Here the poll ends a millisecond early instead, leaving the last stretch to the
            // precise sleep above on the next pass.
            const auto left = duration_cast<milliseconds>(next - Clock::now()).count() - 1;
            timeout = std::min(timeout, static_cast<int>(std::clamp<long long>(left, 0, 100)));
        }
        pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int rc = ::poll(p, 2, timeout);
        if (stop_.load())
            break;
        sendDueCopies();
        // A hang-up with data still waiting is not treated as one yet: the last bytes of a client
        // that has closed are read first.
        bool hungUp = rc > 0 && (p[0].revents & (POLLHUP | POLLERR)) != 0 && (p[0].revents & POLLIN) == 0;
        if (rc > 0 && (p[0].revents & POLLIN) != 0) {
            uint8_t chunk[512];
            // On Linux, reading the master fails with EIO once no one holds the slave side, which
            // is a second way to notice the hang-up.
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n < 0 && errno == EIO)
                hungUp = true;
            if (n > 0) {
                const auto now = Clock::now();
                if (buf.empty()) {
                    readLine(line);  // a frame begins: at the rate the client set
                    // Counts a request that starts before the line has been silent long enough
                    // after the drive's last frame. An empty lineQuietSince_ means that nothing
                    // has been sent yet.
                    if (options_.lineTiming && lineQuietSince_ != Clock::time_point{} &&
                        now - lineQuietSince_ < silence(line)) {
                        std::lock_guard lock(mutex_);
                        ++violations_;
                    }
                }
                buf.insert(buf.end(), chunk, chunk + n);
                lastByte = now;
            }
        }
        if (hungUp) {
            // Nobody holds the slave side: make sure that the next client can open it.
            buf.clear();
            // A settled port is looked at again after 100 ms, an unsettled one on the very next
            // pass.
            if (Clock::now() >= nextPortCheck)
                nextPortCheck = releasePort() ? Clock::now() + milliseconds(100) : Clock::time_point{};
            pollfd w{wakeRead_, POLLIN, 0};
            ::poll(&w, 1, 10);  // idle a little: the master reports the hang-up until the next open
            continue;
        }
        if (rc >= 0)
            nextPortCheck = {};
        // Frames: functions 3 and 6 by their fixed length, anything else as the
        // burst the line carried up to a silence.
        while (buf.size() >= 2) {
            const uint8_t fc = buf[1];
            // With a good checksum a request of function 3 or 6 is complete at 8 bytes and is
            // answered without waiting for the gap; several in one read are taken in turn. If the
            // checksum is wrong, the bytes stay and are judged below as part of a burst.
            if ((fc == kReadHoldingRegisters || fc == kWriteSingleRegister) && buf.size() >= 8) {
                const uint16_t crc = crc16(std::span<const uint8_t>(buf.data(), 6));
                if (buf[6] == (crc & 0xFF) && buf[7] == (crc >> 8)) {
                    std::vector<uint8_t> frame(buf.begin(), buf.begin() + 8);
                    buf.erase(buf.begin(), buf.begin() + 8);
                    handleFrame(frame, lastByte, line);
                    continue;
                }
            }
            // Without a known length only the silence ends a frame. The whole burst is then taken
            // as one, and dropped unless its last two bytes are the checksum, low byte first, of
            // all those before.
            if (Clock::now() - lastByte < gap)
                break;
            std::vector<uint8_t> frame;
            frame.swap(buf);
            if (frame.size() >= 4) {
                const uint16_t crc = crc16(std::span<const uint8_t>(frame.data(), frame.size() - 2));
                if (frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8))
                    handleFrame(frame, lastByte, line);
            }
        }
        // The loop above needs two bytes, so a lone stray byte has to be dropped here or it would
        // become the start of the next request.
        if (buf.size() == 1 && Clock::now() - lastByte >= gap)
            buf.clear();
    }
}

// Returns true when the port needs no further look for now, false when a client seems to be
// opening it and the caller should ask again soon.
bool SimulatedDrive::releasePort() {
    // A client killed while it held the port exclusively (TIOCEXCL) leaves the
    // flag on the pseudo-terminal, and the next open is refused. Called while
    // nobody holds the slave side, so a flag found set is such a leftover,
    // unless a client is opening the port right now: then it holds the port's
    // advisory lock, or the line is no longer hung up. The flag is cleared
    // through a slave descriptor of the drive's own.
    const std::string path = devicePath();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        bool settled = true;
#ifdef TIOCGEXCL
        int held = 0;
        if (::ioctl(fd, TIOCGEXCL, &held) == 0 && held != 0) {
            // The lock is only tried, never waited for: if a client holds it, its exclusive flag
            // is left alone.
            settled = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (settled) {
                ::ioctl(fd, TIOCNXCL);
                ::flock(fd, LOCK_UN);
            }
        }
#endif
        ::close(fd);
        return settled;
    }
    if (errno != EBUSY)
        return true;
    // Only a privileged process opens a terminal held exclusively: unless a
    // client has just opened it, a new pseudo-terminal replaces this one.
    // Closing the old master first frees its number, which the new one then
    // usually gets again.
    pollfd line{master_, 0, 0};
    // If the hang-up is gone, a client holds the slave side, and replacing the terminal would cut
    // it off.
    if (::poll(&line, 1, 0) != 1 || (line.revents & POLLHUP) == 0)
        return false;
    ::close(master_);
    master_ = -1;
    // openPort() locks mutex_ itself, so it is called before the lock below. If it fails, master_
    // stays -1, which poll() ignores, and the reason can be read from error().
    const std::string why = openPort();
    std::function<void(const PortEvent&)> hook;
    std::string now;
    {
        std::lock_guard lock(mutex_);
        if (!why.empty())
            error_ = why;
        hook = portHook_;
        now = path_;
    }
    // The hook runs outside the lock so that it can call methods that take mutex_. The event's
    // flag tells whether the path differs from the one clients knew.
    if (why.empty() && hook)
        hook(PortEvent{now, now != path});
    return true;
}

// A rule starts with a zero match count and a generator fresh from its seed, so activating the
// same rule again repeats the same sequence of hits.
SimulatedDrive::ActiveFault SimulatedDrive::activate(const FaultRule& rule) {
    return ActiveFault{rule, 0, std::mt19937(rule.seed)};
}

// Turns the single-fault options into a rule, with delay and exception code from the options. A
// pace of 1 or less means every request.
FaultRule SimulatedDrive::legacyRule(LineFault fault, int every) const {
    FaultRule rule;
    rule.kind = fault;
    rule.delay = options_.slowDelay;
    rule.exceptionCode = options_.exceptionCode;
    if (every > 1 && fault != LineFault::SilentAfter) {
        rule.pace = FaultRule::Pace::Every;
        rule.every = every;
    }
    return rule;
}

// Runs every active rule against one request and merges the hits into one Shaping; the caller
// holds mutex_. Where several rules of a kind hit, the first exception code and echo field win,
// the longest delays and the shortest cut count, and garbage bytes add up.
SimulatedDrive::Shaping SimulatedDrive::shapeLocked(SimRequest& rq, uint16_t quantity) {
    Shaping s;
    for (ActiveFault& f : faults_) {
        const FaultRule& r = f.rule;
        if (!r.anyRegister) {
            if (rq.function != kReadHoldingRegisters && rq.function != kWriteSingleRegister)
                continue;
            // The request's registers must overlap the rule's range: a read of 3 from 0x2000
            // covers 0x2000 to 0x2002 and matches a rule for 0x2002 alone. A quantity of 0 counts
            // as 1, and 32 bits keep the end from wrapping past 0xFFFF.
            const uint32_t low = rq.address;
            const uint32_t high = low + std::max<uint32_t>(quantity, 1) - 1;
            if (high < r.first || low > r.last)
                continue;
        }
        // Counts each request that passes the register filter, hit or not, because the paces below
        // depend on it. With every 3 the matches 3, 6 and 9 are hit; with a silent-after count of
        // 3, matches 1 to 3 are answered and all from the 4th on are not.
        ++f.matched;
        bool hit = true;
        if (r.kind == LineFault::SilentAfter) {
            hit = f.matched > r.count;
        } else if (r.pace == FaultRule::Pace::Every) {
            hit = f.matched % r.every == 0;
        } else if (r.pace == FaultRule::Pace::Fraction) {
            // The generator yields 0 to 4294967295, so comparing with fraction * 2^32 hits with
            // that probability: 0.1 accepts values below 429496729.6, and 1.0 accepts them all.
            hit = static_cast<double>(f.random()) < r.fraction * 4294967296.0;
        }
        if (!hit)
            continue;
        // One bit per kind, numbered by the enum's order, for the log: NoReply sets bit 1,
        // SlowReply bit 5. Reordering LineFault changes the meaning of these bits.
        rq.faults |= 1U << static_cast<unsigned>(r.kind);
        switch (r.kind) {
            case LineFault::NoReply:
            case LineFault::SilentAfter: s.noReply = true; break;
            case LineFault::BadCrc: s.badCrc = true; break;
            case LineFault::ForeignStation: s.foreign = true; break;
            case LineFault::BadReply: s.badReply = true; break;
            case LineFault::Exception:
                if (!s.exception)
                    s.exception = r.exceptionCode;
                break;
            case LineFault::SlowReply: s.late = std::max(s.late, r.delay); break;
            case LineFault::Repeat: s.repeat = std::max(s.repeat.value_or(r.delay), r.delay); break;
            case LineFault::Garbage:
                // These bytes come from the same generator as the fraction draws, so a seeded rule
                // repeats its garbage as well.
                for (int i = 0; i < r.bytes; ++i) s.garbage.push_back(static_cast<uint8_t>(f.random()));
                break;
            case LineFault::Truncated: s.keep = s.keep < 0 ? r.bytes : std::min(s.keep, r.bytes); break;
            case LineFault::EchoMismatch:
                if (!s.echo)
                    s.echo = r.echo;
                break;
            case LineFault::None: break;
        }
    }
    return s;
}

// The step both transports share, called on either thread. The PDU must hold at least the function
// code. Returns nothing when no reply is to be sent, for a broadcast or a silencing rule, though
// the request has been carried out and logged by then.
std::optional<SimulatedDrive::Answer> SimulatedDrive::answer(uint8_t station, std::span<const uint8_t> pdu,
                                                             Clock::time_point arrival, int baudRate, bool tcp) {
    SimRequest rq;
    rq.station = station;
    rq.function = pdu[0];
    rq.at = arrival;
    rq.baudRate = baudRate;
    rq.tcp = tcp;
    // Shorter requests leave address and value at their defaults in the log.
    if (pdu.size() >= 5) {
        rq.address = static_cast<uint16_t>(pdu[1] << 8 | pdu[2]);
        rq.value = static_cast<uint16_t>(pdu[3] << 8 | pdu[4]);
    }
    // In a read the second word is the number of registers; other requests count as touching one.
    const uint16_t quantity = rq.function == kReadHoldingRegisters ? rq.value : 1;
    Answer a;
    std::vector<uint8_t>& reply = a.pdu;
    Shaping& shape = a.shape;
    std::function<void(const SimRequest&)> hook;
    {
        std::lock_guard lock(mutex_);
        // The model handles the request before any fault is chosen, so a write takes effect even
        // if its reply is then lost or falsified. Broadcasts to station 0 reach the model too but
        // skip the rules, and so do not advance their match counts.
        reply = model_.handle(pdu, Clock::now());
        if (station != 0)
            shape = shapeLocked(rq, quantity);
        rq.answered = station != 0 && !shape.noReply;
        a.delay = replyDelay_;
        log_.push_back(rq);
        while (log_.size() > options_.requestLogLimit) log_.pop_front();
        ++total_;
        ++logVersion_;
        // Copied under the lock and called after it is released, so the hook can use the drive's
        // locking methods. It runs before the reply is sent and holds that reply up for as long as
        // it takes.
        hook = hook_;
    }
    changed_.notify_all();
    if (hook)
        hook(rq);
    if (!rq.answered)
        return std::nullopt;

    // An exception takes the place of the whole answer, so the changes in the other branch do not
    // apply. The function code gets its top bit set: function 3 answers with 0x83 and the code.
    if (shape.exception) {
        reply = {static_cast<uint8_t>(rq.function | 0x80), *shape.exception};
    } else {
        // Drops the last register and lowers the byte count to match, so the reply is well formed
        // but short: 03 04 with two registers becomes 03 02 with one. The test on the first byte
        // leaves an exception reply from the model as it is.
        if (shape.badReply && reply.size() >= 4 && reply[0] == kReadHoldingRegisters) {
            reply.resize(reply.size() - 2);
            reply[1] = static_cast<uint8_t>(reply[1] - 2);
        } else if (shape.badReply && reply.size() == 5 && reply[0] == kWriteSingleRegister) {
            reply[4] ^= 1;
        }
        if (shape.echo && reply.size() == 5 && reply[0] == kWriteSingleRegister)
            reply[*shape.echo == EchoField::Value ? 4 : 2] ^= 1;
    }
    return a;
}

// Answers one checked RTU frame: station, PDU and two checksum bytes. It blocks the serial thread
// until the reply is out, sending queued copies on time meanwhile.
void SimulatedDrive::handleFrame(const std::vector<uint8_t>& frame, Clock::time_point arrival, const SimLine& line) {
    const uint8_t station = frame[0];
    if (!answersStation(station) && station != 0)
        return;  // another drive's request
    // A request on the wrong line is only counted: it reaches neither the model nor the log nor
    // the rules.
    if (options_.matchLine && (line.baudRate != options_.baudRate || line.stopBits != options_.stopBits ||
                               clientParity_ != options_.parity)) {
        std::lock_guard lock(mutex_);
        ++mismatches_;  // sent on another line: the drive would hear garbage
        return;
    }
    const std::optional<Answer> a =
        answer(station, std::span<const uint8_t>(frame.data() + 1, frame.size() - 3), arrival, line.baudRate, false);
    if (!a)
        return;
    const Shaping& shape = a->shape;
    std::vector<uint8_t> out;
    const uint8_t own = station != 0 ? station : options_.station;
    // Always another valid address: station 5 answers as 6, and 247 wraps to 1.
    out.push_back(shape.foreign ? static_cast<uint8_t>(own % 247 + 1) : own);
    out.insert(out.end(), a->pdu.begin(), a->pdu.end());
    const uint16_t crc = crc16(out);
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    // The order matters from here: the checksum is spoiled after it was computed, the cut applies
    // to the finished frame with its checksum, and the garbage goes in front last, so it does not
    // count towards the bytes kept.
    if (shape.badCrc)
        out.back() ^= 0x5A;
    if (shape.keep >= 0 && static_cast<std::size_t>(shape.keep) < out.size())
        out.resize(static_cast<std::size_t>(shape.keep));
    out.insert(out.begin(), shape.garbage.begin(), shape.garbage.end());

    // The reply's last byte reaches the master when the request, a silence,
    // the drive's own delay and the reply have gone over the wire.
    Clock::time_point due = arrival + a->delay + shape.late;
    if (options_.lineTiming)
        due += frameTime(line, frame.size()) + silence(line) + frameTime(line, out.size());
    if (!sleepSendingCopies(due))
        return;
    lineQuietSince_ = Clock::now();
    writeReply(out);
    if (shape.repeat) {
        // The copy's last byte comes after the silence and its own wire time.
        Clock::time_point copyDue = lineQuietSince_ + *shape.repeat;
        if (options_.lineTiming)
            copyDue += frameTime(line, out.size());
        copies_.push_back(Copy{copyDue, out});
    }
}

// Sends every queued copy whose time has come. Each one makes the line busy again, so the silence
// before the next request is measured from its end.
void SimulatedDrive::sendDueCopies() {
    const auto now = Clock::now();
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        writeReply(it->frame);
        lineQuietSince_ = Clock::now();
        it = copies_.erase(it);
    }
}

// Sleeps in steps, up to the earliest copy due or to t, so that waiting for one reply does not
// hold back the copy of an earlier one. Copies due at t itself are sent before it returns.
bool SimulatedDrive::sleepSendingCopies(Clock::time_point t) {
    for (;;) {
        Clock::time_point next = t;
        for (const Copy& c : copies_) next = std::min(next, c.due);
        if (!sleepUntil(next))
            return false;
        sendDueCopies();
        if (next == t)
            return true;
    }
}

// Listens on the first address of the host that accepts it; an error counts only if none does, and
// the text returned is then that of the last one tried.
std::string SimulatedDrive::listenTcp() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(*options_.tcpPort);
    const std::string where = options_.tcpHost + ":" + port;
    if (const int rc = ::getaddrinfo(options_.tcpHost.c_str(), port.c_str(), &hints, &found); rc != 0)
        return "TCP " + where + ": " + ::gai_strerror(rc);
    std::string why;
    for (addrinfo* ai = found; ai != nullptr && listen_ < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            why = errnoText(("TCP " + where).c_str());
            continue;
        }
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 8) != 0) {
            why = errnoText(("TCP " + where).c_str());
            ::close(fd);
            continue;
        }
        // The bound port is read back because a configured port of 0 lets the system choose one;
        // tcpPort() reports the real number.
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        const uint16_t net = bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                                         : reinterpret_cast<sockaddr_in&>(bound).sin_port;
        listen_ = fd;
        std::lock_guard lock(mutex_);
        tcpPort_ = ntohs(net);
    }
    ::freeaddrinfo(found);
    return listen_ >= 0 ? std::string() : why;
}

// The TCP thread. It serves all clients in one poll loop, and since handleTcpFrame() sleeps until
// the reply is due, a slow reply to one client delays the others as well.
void SimulatedDrive::runTcp() {
    struct Connection {
        int fd = -1;
        std::vector<uint8_t> buf;
    };
    std::vector<Connection> connections;
    const auto closeAll = [&] {
        for (Connection& c : connections) ::close(c.fd);
        connections.clear();
    };
    while (!stop_.load()) {
        std::vector<pollfd> p;
        p.push_back({wakeRead_, POLLIN, 0});
        p.push_back({tcpWakeRead_, POLLIN, 0});
        p.push_back({listen_, POLLIN, 0});
        for (const Connection& c : connections) p.push_back({c.fd, POLLIN, 0});
        if (::poll(p.data(), p.size(), 100) < 0 && errno != EINTR)
            break;
        if (stop_.load())
            break;
        // The pipe is emptied before dropsAsked_ is read. A request that comes after the emptying
        // leaves its byte behind and wakes the next pass, so none is lost, and one pass can serve
        // several.
        if ((p[1].revents & POLLIN) != 0) {
            char drain[16];
            while (::read(tcpWakeRead_, drain, sizeof drain) > 0) {
            }
            unsigned long asked = 0;
            {
                std::lock_guard lock(mutex_);
                asked = dropsAsked_;
            }
            closeAll();
            {
                std::lock_guard lock(mutex_);
                dropsDone_ = asked;
            }
            changed_.notify_all();
            continue;
        }
        // Connections to be closed are only collected here: entry i of p belongs to connection i -
        // 3, and erasing one inside the loop would shift the rest.
        std::vector<int> gone;
        for (std::size_t i = 3; i < p.size(); ++i) {
            if (p[i].revents == 0)
                continue;
            Connection& c = connections[i - 3];
            uint8_t chunk[512];
            const ssize_t n = ::read(c.fd, chunk, sizeof chunk);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                gone.push_back(c.fd);
                continue;
            }
            if (n < 0)
                continue;
            c.buf.insert(c.buf.end(), chunk, chunk + n);
            // MBAP frames: transaction id, protocol 0, length of what follows (unit id and PDU).
            while (c.buf.size() >= 8) {
                // The length counts the unit id and the PDU, so a whole frame is 6 bytes longer: a
                // read request has length 6 and takes 12 bytes. Below 2 there would be no function
                // code; 254 is the unit id plus the largest PDU of 253 bytes. An incomplete frame
                // waits in buf for more.
                const int protocol = c.buf[2] << 8 | c.buf[3];
                const std::size_t length = static_cast<std::size_t>(c.buf[4] << 8 | c.buf[5]);
                if (protocol != 0 || length < 2 || length > 254) {
                    gone.push_back(c.fd);  // not Modbus: the connection is dropped
                    break;
                }
                if (c.buf.size() < 6 + length)
                    break;
                const std::vector<uint8_t> frame(c.buf.begin(), c.buf.begin() + static_cast<long>(6 + length));
                c.buf.erase(c.buf.begin(), c.buf.begin() + static_cast<long>(6 + length));
                handleTcpFrame(c.fd, frame);
            }
        }
        std::erase_if(connections, [&](const Connection& c) {
            if (std::find(gone.begin(), gone.end(), c.fd) == gone.end())
                return false;
            ::close(c.fd);
            return true;
        });
        if ((p[2].revents & POLLIN) != 0) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                const int yes = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                connections.push_back(Connection{fd, {}});
            }
        }
    }
    closeAll();
}

// Expects a whole frame with at least 8 bytes. Unit 255 is answered as well as the drive's
// stations, while unit 0 is carried out without a reply. With no checksum or wire here, the
// checksum, garbage and truncation faults show in the log but leave the reply unchanged.
void SimulatedDrive::handleTcpFrame(int fd, const std::vector<uint8_t>& frame) {
    const uint8_t unit = frame[6];
    if (!answersStation(unit) && unit != 0 && unit != 255)
        return;  // not this drive
    const std::optional<Answer> a =
        answer(unit, std::span<const uint8_t>(frame.data() + 7, frame.size() - 7), Clock::now(), 0, true);
    if (!a)
        return;
    std::vector<uint8_t> out(frame.begin(), frame.begin() + 4);  // transaction id and protocol, as they came
    // Counts the unit id along with the PDU: the 5-byte echo of a write gives 6.
    const std::size_t length = a->pdu.size() + 1;
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(a->shape.foreign ? static_cast<uint8_t>(options_.station % 247 + 1) : unit);
    out.insert(out.end(), a->pdu.begin(), a->pdu.end());
    if (!sleepUntil(Clock::now() + a->delay + a->shape.late))
        return;
    // Two rounds with a repeat rule, else one. The pause comes only before the second round, so it
    // is measured from the end of the first sending.
    for (int copies = a->shape.repeat ? 2 : 1; copies > 0; --copies) {
        if (copies == 1 && a->shape.repeat && !sleepUntil(Clock::now() + *a->shape.repeat))
            return;
        std::size_t done = 0;
        while (done < out.size() && !stop_.load()) {
            const ssize_t n = ::send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 10);
            } else {
                return;  // the client is gone
            }
        }
    }
}

uint16_t SimulatedDrive::tcpPort() const {
    std::lock_guard lock(mutex_);
    return tcpPort_;
}

// Returns when the TCP thread has closed its connections, the drive stops, or 10 seconds have
// passed. Do not call it from a request hook running on the TCP thread: that thread would wait for
// itself until the time is up.
void SimulatedDrive::dropTcpClients() {
    if (tcpWakeWrite_ < 0 || !tcpThread_.joinable())
        return;
    std::unique_lock lock(mutex_);
    // Each caller waits for its own number, so a drop finished for an earlier caller does not
    // release a later one.
    const unsigned long ticket = ++dropsAsked_;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(tcpWakeWrite_, &b, 1);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return dropsDone_ >= ticket || stop_.load(); });
}

// Writes on through partial writes; when the terminal's buffer is full it waits in steps of 10 ms,
// so that a client that does not read cannot hold up shutdown().
void SimulatedDrive::writeReply(const std::vector<uint8_t>& out) {
    std::size_t done = 0;
    while (done < out.size() && !stop_.load()) {
        const ssize_t n = ::write(master_, out.data() + done, out.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            break;  // the client is gone
        }
    }
}

// Adds to the active rules without resetting their counts. Returns the problem, and changes
// nothing, if the rule is out of range.
std::string SimulatedDrive::addFault(const FaultRule& rule) {
    if (std::string problem = checkFaultRule(rule); !problem.empty())
        return problem;
    std::lock_guard lock(mutex_);
    faults_.push_back(activate(rule));
    return {};
}

// All or nothing: the new list is complete before it replaces the old one, so one bad rule leaves
// the active rules untouched. On success all counts and random sequences start afresh.
std::string SimulatedDrive::setFaults(const std::vector<FaultRule>& rules) {
    std::vector<ActiveFault> active;
    for (const FaultRule& rule : rules) {
        if (std::string problem = checkFaultRule(rule); !problem.empty())
            return problem;
        active.push_back(activate(rule));
    }
    std::lock_guard lock(mutex_);
    faults_ = std::move(active);
    return {};
}

void SimulatedDrive::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<FaultRule> SimulatedDrive::faults() const {
    std::lock_guard lock(mutex_);
    std::vector<FaultRule> out;
    for (const ActiveFault& f : faults_) out.push_back(f.rule);
    return out;
}

// Replaces every rule except the silent-after ones, which setSilentAfter() manages; None just
// removes them.
void SimulatedDrive::setFault(LineFault fault, int every) {
    const FaultRule rule = legacyRule(fault, std::max(1, every));
    std::lock_guard lock(mutex_);
    std::erase_if(faults_, [](const ActiveFault& f) { return f.rule.kind != LineFault::SilentAfter; });
    if (fault != LineFault::None && checkFaultRule(rule).empty())
        faults_.push_back(activate(rule));
}

// Replaces any earlier silent-after rule, so counting starts again from zero; a negative count
// lets the drive answer again.
void SimulatedDrive::setSilentAfter(int count) {
    std::lock_guard lock(mutex_);
    std::erase_if(faults_, [](const ActiveFault& f) { return f.rule.kind == LineFault::SilentAfter; });
    if (count >= 0) {
        FaultRule rule;
        rule.kind = LineFault::SilentAfter;
        rule.count = count;
        faults_.push_back(activate(rule));
    }
}

void SimulatedDrive::setReplyDelay(std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

// The model gets the current time first, so that the fault falls into its state as of now and not
// as of the last request. The reading methods below do the same, which is why they are not const.
void SimulatedDrive::injectDriveFault(uint16_t code) {
    std::lock_guard lock(mutex_);
    model_.advance(Clock::now());
    model_.injectFault(code);
}

bool SimulatedDrive::setRegister(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    return model_.setRegister(address, value);
}

std::optional<uint16_t> SimulatedDrive::registerValue(uint16_t address) {
    std::lock_guard lock(mutex_);
    model_.advance(Clock::now());
    return model_.read(address);
}

uint16_t SimulatedDrive::stateValue() {
    std::lock_guard lock(mutex_);
    model_.advance(Clock::now());
    return model_.stateValue();
}

uint16_t SimulatedDrive::runningFrequency() {
    std::lock_guard lock(mutex_);
    model_.advance(Clock::now());
    return model_.runningFrequency();
}

std::vector<SimRequest> SimulatedDrive::requests() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

// Counts all requests since the start or the last clearRequests(), including those already pushed
// out of the log by requestLogLimit.
std::size_t SimulatedDrive::requestCount() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void SimulatedDrive::clearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
    total_ = 0;
    ++logVersion_;
}

// Waits until done accepts the log, and returns its last verdict when the time is up. done runs
// with mutex_ held, so it should judge the log it is given and not call back into the drive.
// Entries beyond requestLogLimit are no longer in that log.
bool SimulatedDrive::waitFor(const std::function<bool(const std::vector<SimRequest>&)>& done,
                             std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::vector<SimRequest> log;
    std::optional<unsigned long> copied;
    return changed_.wait_for(lock, timeout, [&] {
        // The log is copied only when it has changed, since changed_ is also signalled for dropped
        // connections and at shutdown. copied starts empty, which differs from any version, so the
        // first call always copies.
        if (copied != logVersion_) {
            log.assign(log_.begin(), log_.end());
            copied = logVersion_;
        }
        return done(log);
    });
}

int SimulatedDrive::lineMismatches() const {
    std::lock_guard lock(mutex_);
    return mismatches_;
}

bool SimulatedDrive::answersStation(uint8_t station) const {
    return station == options_.station || std::find(options_.moreStations.begin(), options_.moreStations.end(),
                                                    station) != options_.moreStations.end();
}

int SimulatedDrive::silenceViolations() const {
    std::lock_guard lock(mutex_);
    return violations_;
}

void SimulatedDrive::setRequestHook(std::function<void(const SimRequest&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void SimulatedDrive::setPortHook(std::function<void(const PortEvent&)> hook) {
    std::lock_guard lock(mutex_);
    portHook_ = std::move(hook);
}

}  // namespace vdx::sim
