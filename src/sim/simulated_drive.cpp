#include "sim/simulated_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include "link/register_map.h"
#include "models/catalogue.h"

namespace vdx::sim {

std::optional<LineFault> lineFaultFromText(std::string_view t) {
    if (t == "none")
        return LineFault::None;
    if (t == "no-reply")
        return LineFault::NoReply;
    if (t == "bad-crc")
        return LineFault::BadCrc;
    if (t == "foreign")
        return LineFault::ForeignStation;
    if (t == "exception")
        return LineFault::Exception;
    if (t == "slow")
        return LineFault::SlowReply;
    if (t == "bad-reply")
        return LineFault::BadReply;
    return std::nullopt;
}

const VDX_data* tableForModel(std::string_view name) {
    if (const VDX_data* table = modelTable(name, false))
        return table;
    if (const CatalogueEntry* e = findTable(name))
        return e->table;
    return nullptr;
}

namespace {

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

timespec toTimespec(Clock::time_point t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

SimulatedDrive::SimulatedDrive(SimOptions options)
    : options_(options),
      model_(options.table != nullptr ? *options.table : VDX_data_LX350, options.behaviour),
      fault_(options.fault),
      faultEvery_(std::max(1, options.faultEvery)),
      silentAt_(options.silentAfter),
      replyDelay_(options.replyDelay) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        error_ = errnoText("posix_openpt");
        return;
    }
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        error_ = errnoText("pseudo-terminal");
        shutdown();
        return;
    }
    path_ = name;
    // Held open so that the line stays raw and usable between two masters' sessions.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) {
        error_ = errnoText(name);
        shutdown();
        return;
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = errnoText("pipe");
        shutdown();
        return;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

SimulatedDrive::~SimulatedDrive() {
    shutdown();
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

void SimulatedDrive::shutdown() {
    stop_.store(true);
    if (wakeWrite_ >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &b, 1);
    }
    if (thread_.joinable())
        thread_.join();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

void SimulatedDrive::disappear() {
    shutdown();
}

std::chrono::microseconds SimulatedDrive::frameTime(std::size_t bytes) const {
    const int bits = 1 + options_.dataBits + (options_.parity == 'N' ? 0 : 1) + options_.stopBits;
    return std::chrono::microseconds(static_cast<long long>(bytes) * bits * 1'000'000 / options_.baudRate);
}

std::chrono::microseconds SimulatedDrive::silence() const {
    if (options_.baudRate > 19200)
        return std::chrono::microseconds(1750);
    const int bits = 1 + options_.dataBits + (options_.parity == 'N' ? 0 : 1) + options_.stopBits;
    return std::chrono::microseconds(35LL * bits * 1'000'000 / (10LL * options_.baudRate));
}

bool SimulatedDrive::sleepUntil(Clock::time_point t) {
    using namespace std::chrono;
    for (;;) {
        if (stop_.load())
            return false;
        const auto now = Clock::now();
        if (now >= t)
            return true;
        const auto remaining = t - now;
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

void SimulatedDrive::run() {
    using namespace std::chrono;
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);  // frame times of 100 µs need a tight wake-up
    const auto gap = std::max<microseconds>(silence(), milliseconds(2));
    std::vector<uint8_t> buf;
    Clock::time_point lastByte{};
    while (!stop_.load()) {
        int timeout = 100;
        if (!buf.empty()) {
            const auto left = duration_cast<milliseconds>(lastByte + gap - Clock::now()).count() + 1;
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 100));
        }
        pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int rc = ::poll(p, 2, timeout);
        if (stop_.load())
            break;
        if (rc > 0 && (p[0].revents & POLLIN)) {
            uint8_t chunk[512];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0) {
                const auto now = Clock::now();
                if (buf.empty() && options_.lineTiming && lineQuietSince_ != Clock::time_point{} &&
                    now - lineQuietSince_ < silence()) {
                    std::lock_guard lock(mutex_);
                    ++violations_;
                }
                buf.insert(buf.end(), chunk, chunk + n);
                lastByte = now;
            }
        } else if (rc > 0 && (p[0].revents & (POLLHUP | POLLERR))) {
            ::poll(p + 1, 1, 10);  // nobody on the line: idle a little
        }
        // Frames: functions 3 and 6 by their fixed length, anything else as the
        // burst the line carried up to a silence.
        while (buf.size() >= 2) {
            const uint8_t fc = buf[1];
            if ((fc == kReadHoldingRegisters || fc == kWriteSingleRegister) && buf.size() >= 8) {
                const uint16_t crc = crc16(std::span<const uint8_t>(buf.data(), 6));
                if (buf[6] == (crc & 0xFF) && buf[7] == (crc >> 8)) {
                    std::vector<uint8_t> frame(buf.begin(), buf.begin() + 8);
                    buf.erase(buf.begin(), buf.begin() + 8);
                    handleFrame(frame, lastByte);
                    continue;
                }
            }
            if (Clock::now() - lastByte < gap)
                break;
            std::vector<uint8_t> frame;
            frame.swap(buf);
            if (frame.size() >= 4) {
                const uint16_t crc = crc16(std::span<const uint8_t>(frame.data(), frame.size() - 2));
                if (frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8))
                    handleFrame(frame, lastByte);
            }
        }
        if (buf.size() == 1 && Clock::now() - lastByte >= gap)
            buf.clear();
    }
}

void SimulatedDrive::handleFrame(const std::vector<uint8_t>& frame, Clock::time_point arrival) {
    const uint8_t station = frame[0];
    if (station != options_.station && station != 0)
        return;  // another drive's request
    const std::span<const uint8_t> pdu(frame.data() + 1, frame.size() - 3);
    SimRequest rq;
    rq.station = station;
    rq.function = pdu[0];
    rq.at = arrival;
    if (pdu.size() >= 5) {
        rq.address = static_cast<uint16_t>(pdu[1] << 8 | pdu[2]);
        rq.value = static_cast<uint16_t>(pdu[3] << 8 | pdu[4]);
    }
    std::vector<uint8_t> reply;
    LineFault fault = LineFault::None;
    std::chrono::microseconds delay;
    std::function<void(const SimRequest&)> hook;
    {
        std::lock_guard lock(mutex_);
        reply = model_.handle(pdu, Clock::now());
        ++handled_;
        if (fault_ != LineFault::None && ++faultCounter_ % faultEvery_ == 0)
            fault = fault_;
        const bool silent = silentAt_ >= 0 && handled_ > silentAt_;
        rq.answered = station != 0 && !silent && fault != LineFault::NoReply;
        delay = replyDelay_;
        log_.push_back(rq);
        hook = hook_;
    }
    changed_.notify_all();
    if (hook)
        hook(rq);
    if (!rq.answered)
        return;

    if (fault == LineFault::Exception)
        reply = {static_cast<uint8_t>(rq.function | 0x80), options_.exceptionCode};
    if (fault == LineFault::BadReply && reply.size() >= 4 && reply[0] == kReadHoldingRegisters) {
        reply.resize(reply.size() - 2);
        reply[1] = static_cast<uint8_t>(reply[1] - 2);
    } else if (fault == LineFault::BadReply && reply.size() == 5 && reply[0] == kWriteSingleRegister) {
        reply[4] ^= 1;
    }
    std::vector<uint8_t> out;
    out.push_back(fault == LineFault::ForeignStation ? static_cast<uint8_t>(options_.station % 247 + 1)
                                                     : options_.station);
    out.insert(out.end(), reply.begin(), reply.end());
    const uint16_t crc = crc16(out);
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    if (fault == LineFault::BadCrc)
        out.back() ^= 0x5A;

    // The reply's last byte reaches the master when the request, a silence,
    // the drive's own delay and the reply have gone over the wire.
    Clock::time_point due = arrival + delay;
    if (options_.lineTiming)
        due += frameTime(frame.size()) + silence() + frameTime(out.size());
    if (fault == LineFault::SlowReply)
        due += options_.slowDelay;
    if (!sleepUntil(due))
        return;
    lineQuietSince_ = Clock::now();
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(master_, out.data() + done, out.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            break;
        }
    }
}

void SimulatedDrive::setFault(LineFault fault, int every) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    faultEvery_ = std::max(1, every);
    faultCounter_ = 0;
}

void SimulatedDrive::setSilentAfter(int count) {
    std::lock_guard lock(mutex_);
    silentAt_ = count < 0 ? -1 : handled_ + count;
}

void SimulatedDrive::setReplyDelay(std::chrono::microseconds delay) {
    std::lock_guard lock(mutex_);
    replyDelay_ = delay;
}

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
    return log_;
}

std::size_t SimulatedDrive::requestCount() const {
    std::lock_guard lock(mutex_);
    return log_.size();
}

void SimulatedDrive::clearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

bool SimulatedDrive::waitFor(const std::function<bool(const std::vector<SimRequest>&)>& done,
                             std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(log_); });
}

int SimulatedDrive::silenceViolations() const {
    std::lock_guard lock(mutex_);
    return violations_;
}

void SimulatedDrive::setRequestHook(std::function<void(const SimRequest&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

}  // namespace vdx::sim
