// The simulated drive on its pseudo-terminal, byte by byte: what the fault
// rules do to replies and which requests they pick, rules changed while
// requests flow, the console commands, the port after a client was killed
// holding it, the line rate taken from the client, and the bounded request log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "link/modbus_client.h"
#include "link/serial_linux.h"
#include "sim/drive_console.h"
#include "sim/simulated_drive.h"

using namespace vdx;
using namespace vdx::sim;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<uint8_t>;

// Modbus RTU sends the CRC low byte first, unlike addresses and values, which go high byte first.
// The frame is taken by value, so the caller's bytes stay as they were.
Bytes withCrc(Bytes frame) {
    const uint16_t crc = crc16(frame);
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// Function 3 for station 1. The high byte of the quantity is fixed at 0, so quantities up to 255
// fit. readRequest(0x1000, 3) gives 01 03 10 00 00 03 and the CRC, 8 bytes in all.
Bytes readRequest(uint16_t address, uint16_t quantity = 1) {
    return withCrc(
        {1, 3, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0, static_cast<uint8_t>(quantity)});
}

// Function 6 for station 1. A good reply to it is the same 8 bytes again, so this also builds the
// expected answer of a write.
Bytes writeRequest(uint16_t address, uint16_t value) {
    return withCrc({1, 6, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

// The state register 0x3000 of a stopped drive (3), as the drive answers it.
const Bytes kStateReply = withCrc({1, 3, 2, 0, 3});

// For tests about bytes and counts rather than time. The test of the line rate takes plain
// SimOptions instead.
SimOptions quick() {
    SimOptions o;
    o.lineTiming = false;
    return o;
}

FaultRule rule(const char* text) {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A text that does not parse marks the test as failed and yields an empty rule, which has no
    // kind.
    const ParsedFaultRule parsed = parseFaultRule(text);
    EXPECT_EQ(parsed.error, "") << text;
    return parsed.rule.value_or(FaultRule{});
}

// The port opened plainly, as a test client that writes frames and reads bytes.
class RawPort {
public:
    explicit RawPort(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        termios tio{};
        // Raw mode is needed for binary frames. A terminal in its usual mode acts on some byte
        // values: 0x03, the function code of a read, is its interrupt character, and 0x13, part of
        // a reply used below, stops output.
        if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~RawPort() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // The destructor closes the descriptor, so a copy would close the same number a second time.
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // A short write counts as a failure, and so does a port that did not open, since write then
    // returns -1.
    bool send(const Bytes& frame) { return ::write(fd_, frame.data(), frame.size()) == ssize_t(frame.size()); }
    // `n` bytes, or fewer when they do not come within `bound`.
    Bytes receive(std::size_t n, std::chrono::milliseconds bound = 10s) {
        Bytes out;
        // One deadline for the whole call: bytes that trickle in do not extend it.
        const auto end = std::chrono::steady_clock::now() + bound;
        while (out.size() < n) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            // The time left is tested before poll sees it, because a negative timeout would make
            // poll wait without end.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            uint8_t chunk[64];
            // Asks for no more than is still missing, so bytes past `n` stay in the terminal for
            // the next call. The tests rely on this to notice surplus bytes in front of a later
            // reply.
            const ssize_t got = ::read(fd_, chunk, std::min(sizeof chunk, n - out.size()));
            if (got <= 0)
                break;
            out.insert(out.end(), chunk, chunk + got);
        }
        return out;
    }

private:
    int fd_;
};

// The drive has no setting for the client's rate: it takes the line from what the client sets on
// the port. Station 1 matches the first byte of the frames built by hand above.
Modbusinis settingsFor(const SimulatedDrive& drive, int baud, int stopBits = 1) {
    Modbusinis s;
    s.Address = QString::fromStdString(drive.devicePath());
    s.BaudRate = baud;
    s.DataBits = 8;
    s.Parity = QStringLiteral("N");
    s.StopBits = stopBits;
    s.InverterAddress = 1;
    return s;
}

}  // namespace

// The expected frames show how far each fault goes. The state reply has 7 bytes, so truncate 4
// leaves 01 03 02 00 and truncate 9 leaves it whole. An exception reply sets the top bit of the
// function code, 3 to 0x83. A changed echo, a foreign station and a bad reply carry a matching
// CRC, so only their content is wrong. Garbage comes on top of what truncate keeps: garbage 3 with
// truncate 4 makes 7 bytes.
TEST(SimulatedDriveFaults, RulesShapeTheReplyBytes) {
    struct Case {
        std::vector<const char*> rules;
        Bytes request;
        // Only the number of these bytes can be checked, not their values.
        std::size_t garbage;  // random bytes before `frame`
        Bytes frame;          // empty: no reply at all
    } cases[] = {
        {{"garbage 5"}, readRequest(0x3000), 5, kStateReply},
        {{"truncate 4"}, readRequest(0x3000), 0, Bytes(kStateReply.begin(), kStateReply.begin() + 4)},
        {{"truncate 9"}, readRequest(0x3000), 0, kStateReply},  // longer than the reply: all of it
        {{"echo-mismatch"}, writeRequest(0x0004, 1), 0, withCrc({1, 6, 0, 4, 0, 0})},
        {{"echo-mismatch address"}, writeRequest(0x0004, 1), 0, withCrc({1, 6, 0, 5, 0, 1})},
        {{"echo-mismatch"}, readRequest(0x3000), 0, kStateReply},  // a read has no echo
        {{"exception 3 register 0x3000"}, readRequest(0x3000), 0, withCrc({1, 0x83, 3})},
        {{"exception 3 register 0xF00E"}, readRequest(0x3000), 0, kStateReply},
        {{"bad-crc"}, readRequest(0x3000), 0, Bytes{1, 3, 2, 0, 3, kStateReply[5], uint8_t(kStateReply[6] ^ 0x5A)}},
        {{"foreign"}, readRequest(0x3000), 0, withCrc({2, 3, 2, 0, 3})},
        {{"bad-reply"}, readRequest(0x3000), 0, withCrc({1, 3, 0})},
        {{"no-reply"}, readRequest(0x3000), 0, {}},
        {{"late 0 register 0x3000"}, readRequest(0x3000), 0, kStateReply},
        // Several at once: each does its part.
        {{"garbage 2", "exception 3 register 0x3000"}, readRequest(0x3000), 2, withCrc({1, 0x83, 3})},
        {{"garbage 3", "truncate 4"}, readRequest(0x3000), 3, Bytes(kStateReply.begin(), kStateReply.begin() + 4)},
        {{"no-reply register 0x3000", "garbage 3"}, readRequest(0x3000), 0, {}},
    };
    // One drive and one port serve all cases, so a byte left over from one case would show up in
    // the next exchange.
    SimulatedDrive drive(quick());
    ASSERT_EQ(drive.error(), "");
    RawPort port(drive.devicePath());
    ASSERT_TRUE(port.isOpen());
    for (const Case& c : cases) {
        std::string name;
        std::vector<FaultRule> rules;
        for (const char* text : c.rules) {
            name += std::string(text) + "; ";
            rules.push_back(rule(text));
        }
        SCOPED_TRACE(name);
        ASSERT_EQ(drive.setFaults(rules), "");
        // Taken before the request goes out; taken later, it might already include that request
        // and the wait below would run to its limit.
        const std::size_t before = drive.requestCount();
        ASSERT_TRUE(port.send(c.request));
        // Without a reply expected there is nothing to read, and receive would sit out its whole
        // bound. The answered flag and the exchange after it cover that case.
        if (!c.frame.empty()) {
            const Bytes got = port.receive(c.garbage + c.frame.size());
            ASSERT_EQ(got.size(), c.garbage + c.frame.size());
            EXPECT_EQ(Bytes(got.begin() + std::ptrdiff_t(c.garbage), got.end()), c.frame);
        }
        // A silent drive gives no bytes to wait for, so the log shows that the request was
        // handled. Comparing a total with the log's size works only while the log has not dropped
        // old entries.
        ASSERT_TRUE(drive.waitFor([&](const auto& log) { return log.size() > before; }, 10s));
        const SimRequest handled = drive.requests().back();
        // A damaged or shortened reply still counts as answered; only complete silence does not.
        EXPECT_EQ(handled.answered, !c.frame.empty());
        for (const FaultRule& r : rules) {
            // A hit means that the rule picked the request, not that the bytes changed.
            // echo-mismatch hits a read although a read has no echo, and garbage is a hit next to
            // no-reply although nothing is sent. Both ends of the range belong to it.
            const bool applies = r.anyRegister || (r.first <= handled.address && handled.address <= r.last);
            EXPECT_EQ(handled.hit(r.kind), applies) << lineFaultName(r.kind);
        }
        // Without rules the next exchange is clean: nothing was left on the line.
        drive.clearFaults();
        ASSERT_TRUE(port.send(readRequest(0x3000)));
        EXPECT_EQ(port.receive(kStateReply.size()), kStateReply);
    }
}

// A repeated reply goes out a second time, byte for byte, after the rule's
// delay; meanwhile the drive answers the next request as usual.
TEST(SimulatedDriveFaults, ARepeatedReplyComesTwice) {
    SimulatedDrive drive(quick());
    ASSERT_EQ(drive.error(), "");
    RawPort port(drive.devicePath());
    ASSERT_TRUE(port.isOpen());
    ASSERT_EQ(drive.setFaults({rule("repeat 20 register 0x3000")}), "");
    ASSERT_TRUE(port.send(readRequest(0x3000)));
    // 14 bytes, read in one call: receive keeps waiting across the 20 ms between the two copies.
    Bytes twice = kStateReply;
    twice.insert(twice.end(), kStateReply.begin(), kStateReply.end());
    EXPECT_EQ(port.receive(twice.size()), twice);
    EXPECT_TRUE(drive.requests().back().hit(LineFault::Repeat));
    // A request the rule does not pick gets its reply once: the next bytes are the next reply's.
    const Bytes maxFrequency = withCrc({1, 3, 2, 0x13, 0x88});
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(port.send(readRequest(0xF00E)));
        EXPECT_EQ(port.receive(maxFrequency.size()), maxFrequency);
    }
}

// A rule with a register or range picks a request that touches any register in it: the fourth
// request reads 0x1000 to 0x1002 and so hits register 0x1002. An every count runs over the
// requests within the rule's own range. For 0x1000 to 0x1002 every 2 those are requests 2, 4 and
// 7, so only the fourth is hit. silent-after 4 lets four requests through and hits from the fifth
// on.
TEST(SimulatedDriveFaults, SelectorsPickTheirRequests) {
    // The same requests for every case; the replies are left unread.
    const std::vector<Bytes> requests = {
        readRequest(0x3000), readRequest(0x1002), readRequest(0xF00E), readRequest(0x1000, 3), writeRequest(0x0004, 1),
        readRequest(0x3000), readRequest(0x1002), readRequest(0xF00E), readRequest(0x0FFF),
    };
    struct Case {
        std::vector<const char*> rules;
        std::vector<std::pair<LineFault, const char*>> hits;  // per request: x hit, . not
    } cases[] = {
        {{"late 0 every 3"}, {{LineFault::SlowReply, "..x..x..x"}}},
        {{"exception 3 register 0x1002"}, {{LineFault::Exception, ".x.x..x.."}}},
        {{"bad-crc range 0x1000 0x1002 every 2"}, {{LineFault::BadCrc, "...x....."}}},
        {{"no-reply register 4"}, {{LineFault::NoReply, "....x...."}}},
        {{"truncate 2 range 0x0FFF 0x0FFF"}, {{LineFault::Truncated, "........x"}}},
        {{"silent-after 4"}, {{LineFault::SilentAfter, "....xxxxx"}}},
        {{"garbage 1 fraction 1"}, {{LineFault::Garbage, "xxxxxxxxx"}}},
        {{"garbage 1 fraction 0"}, {{LineFault::Garbage, "........."}}},
        {{"late 900 register 0x1002", "echo-mismatch every 4", "foreign range 0xF000 0xFFFF"},
         {{LineFault::SlowReply, ".x.x..x.."},
          {LineFault::EchoMismatch, "...x...x."},
          {LineFault::ForeignStation, "..x....x."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules.front());
        SimOptions o = quick();
        for (const char* text : c.rules) o.faults.push_back(rule(text));
        // A new drive for each case, so every and silent-after start counting from zero. The rules
        // go in with the options and are in force from the first request.
        SimulatedDrive drive(o);
        ASSERT_EQ(drive.error(), "");
        RawPort port(drive.devicePath());
        for (const Bytes& r : requests) ASSERT_TRUE(port.send(r));
        // The patterns are compared by position, so the log has to hold all nine requests first.
        ASSERT_TRUE(drive.waitFor([&](const auto& log) { return log.size() == requests.size(); }, 10s));
        const auto log = drive.requests();
        for (const auto& [kind, pattern] : c.hits) {
            std::string seen;
            // One character per request in log order; a mismatch then prints both patterns and
            // shows which request differs.
            for (const SimRequest& r : log) seen += r.hit(kind) ? 'x' : '.';
            EXPECT_EQ(seen, pattern) << lineFaultName(kind);
        }
    }
}

TEST(SimulatedDriveFaults, AFractionFollowsItsSeed) {
    // Runs 40 equal requests through a drive of its own, so the random sequence starts afresh from
    // the seed. If they do not all arrive in time the result is an empty string, which the size
    // check below reports.
    auto pattern = [](const char* text) {
        SimOptions o = quick();
        o.faults.push_back(rule(text));
        SimulatedDrive drive(o);
        RawPort port(drive.devicePath());
        for (int i = 0; i < 40; ++i) port.send(readRequest(0x3000));
        std::string seen;
        if (!drive.waitFor([](const auto& log) { return log.size() == 40; }, 10s))
            return seen;
        for (const SimRequest& r : drive.requests()) seen += r.hit(LineFault::Truncated) ? 'x' : '.';
        return seen;
    };
    const std::string seven = pattern("truncate 4 fraction 0.3 seed 7");
    ASSERT_EQ(seven.size(), 40u);
    // A fraction of 0.3 should pick about 12 of 40. Only a mix of hits and misses is asked for,
    // and the fixed seed keeps the outcome the same from run to run.
    EXPECT_NE(seven.find('x'), std::string::npos);
    EXPECT_NE(seven.find('.'), std::string::npos);
    EXPECT_EQ(pattern("truncate 4 fraction 0.3 seed 7"), seven);
    EXPECT_NE(pattern("truncate 4 fraction 0.3 seed 8"), seven);
}

TEST(SimulatedDriveFaults, RulesChangeWhileRequestsFlow) {
    // Line timing is left as SimOptions has it, and the high rate keeps each exchange short.
    SimOptions o;
    o.baudRate = 115200;
    SimulatedDrive drive(o);
    ModbusClient client(settingsFor(drive, 115200));
    ASSERT_EQ(client.open(), "");
    std::mutex m;
    std::condition_variable cv;
    std::vector<LinkError> results;  // guarded by m
    std::atomic<bool> stop{false};
    // After open, only this thread uses the client. The test thread sees nothing but the results,
    // under the mutex.
    std::thread poller([&] {
        while (!stop.load()) {
            const ReadResult r = client.readHoldingRegisters(0x3000, 1);
            {
                // The lock ends with the inner block, before the notify, so the woken thread does
                // not run straight into a held mutex.
                std::lock_guard lock(m);
                results.push_back(r.kind);
            }
            cv.notify_all();
        }
    });
    // Waits until a result of `kind` comes after those seen so far.
    auto comes = [&](LinkError kind) {
        std::unique_lock lock(m);
        // Read under the lock, so a result recorded before the call cannot satisfy the wait. A
        // read already under way may still come in under the old rules; the wait passes over it
        // and looks at later ones.
        const std::size_t from = results.size();
        return cv.wait_for(lock, 20s, [&] {
            // Scans everything since `from`, not just the newest entry, because several results
            // can arrive before this thread wakes.
            for (std::size_t i = from; i < results.size(); ++i)
                if (results[i] == kind)
                    return true;
            return false;
        });
    };
    EXPECT_TRUE(comes(LinkError::None));
    EXPECT_EQ(consoleCommand(drive, "fault exception 3 register 0x3000"),
              "ok: added exception 3 register 0x3000 (1 fault: exception 3 register 0x3000)");
    EXPECT_TRUE(comes(LinkError::Exception));
    // Added to the exception rule, which stays in force: every second exception reply now has a
    // bad CRC as well.
    EXPECT_EQ(drive.addFault(rule("bad-crc every 2")), "");
    EXPECT_TRUE(comes(LinkError::BadCrc));
    EXPECT_EQ(consoleCommand(drive, "fault none"), "ok: no faults");
    // Clean from some point on: several good replies in a row.
    {
        std::unique_lock lock(m);
        // Three in a row, because bad-crc every 2 on its own would still let single good replies
        // through.
        EXPECT_TRUE(cv.wait_for(lock, 20s, [&] {
            return results.size() >= 3 && results[results.size() - 1] == LinkError::None &&
                   results[results.size() - 2] == LinkError::None && results[results.size() - 3] == LinkError::None;
        }));
    }
    stop.store(true);
    // The thread must be joined before the client, the mutex and the results go away. The checks
    // since its start use EXPECT for that reason: an ASSERT that returned early would destroy a
    // joinable thread, which ends the process.
    poller.join();
}

TEST(SimulatedDriveConsole, EachLineAnswersOnceAndABadLineChangesNothing) {
    SimulatedDrive drive(quick());
    struct Step {
        const char* line;
        const char* answer;  // the whole answer, or its start when it ends in "…"
        // nullptr: the list is not compared with a fixed text, but it is still remembered for the
        // next step.
        const char* faults;  // the `faults` answer afterwards
    } steps[] = {
        {"faults", "ok: no faults", "ok: no faults"},
        {"fault late 1100 every 3", "ok: added late 1100 every 3 (1 fault: late 1100 every 3)",
         "ok: 1 fault: late 1100 every 3"},
        {"fault exception 3 register 0xF00E", "ok: added exception 3 register 0xF00E (2 faults: …",
         "ok: 2 faults: late 1100 every 3; exception 3 register 0xF00E"},
        {"fault garbage 5 every 10", "ok: added garbage 5 every 10 …", nullptr},
        {"fault truncate 4 fraction 0.1 seed 7", "ok: added truncate 4 fraction 0.1 seed 7 …", nullptr},
        {"fault echo-mismatch", "ok: added echo-mismatch value (5 faults: …",
         "ok: 5 faults: late 1100 every 3; exception 3 register 0xF00E; garbage 5 every 10; "
         "truncate 4 fraction 0.1 seed 7; echo-mismatch value"},
        {"fault lat 3", "error: unknown fault kind 'lat' …", nullptr},
        {"fault late 1100 every 0", "error: every needs a number from 1 to 1000000, not '0'", nullptr},
        {"fault", "error: fault needs a rule: …", nullptr},
        {"faults all", "error: faults takes nothing after it", nullptr},
        {"rules", "error: unknown command 'rules' (commands: fault, faults, trip, help)", nullptr},
        {"trip 12", "ok: tripped with fault 12", nullptr},
        {"trip", "error: trip needs a fault code from 0 to 65535", nullptr},
        {"trip 70000", "error: trip needs a fault code from 0 to 65535", nullptr},
        {"trip 0x0c x", "error: trip needs a fault code from 0 to 65535", nullptr},
        {"trip 0", "ok: fault cleared", nullptr},
        {"   ", "", nullptr},
        {"help", "ok: commands: fault RULE …", nullptr},
        {"fault none", "ok: no faults", "ok: no faults"},
        {"fault slow register 0x3000\r", "ok: added late 800 register 0x3000 …",
         "ok: 1 fault: late 800 register 0x3000"},
    };
    std::string lastFaults = "ok: no faults";
    // The steps build on each other: the answer with 5 faults needs the four rules added before
    // it, so a step cannot be moved or dropped alone.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        const std::string answer = consoleCommand(drive, s.line);
        const std::string_view expected = s.answer;
        // The ellipsis takes more than one byte, so its length is measured rather than taken as 1.
        const std::size_t ellipsis = std::strlen("…");
        if (expected.ends_with("…")) {
            EXPECT_EQ(answer.substr(0, expected.size() - ellipsis), expected.substr(0, expected.size() - ellipsis));
        } else {
            EXPECT_EQ(answer, expected);
        }
        // One command gives one line of answer; a blank line gives an empty one.
        EXPECT_EQ(answer.find('\n'), std::string::npos);
        const std::string faults = consoleCommand(drive, "faults");
        if (s.faults != nullptr) {
            EXPECT_EQ(faults, s.faults);
        }
        if (answer.starts_with("error: ")) {
            // After fault lat 3, for example, the five rules added before must still be listed in
            // the same order.
            EXPECT_EQ(faults, lastFaults);  // refused: nothing changed
        }
        lastFaults = faults;
    }
}

namespace {

// Opens the port and takes it as the client does; 0 or the errno value.
int claimFresh(const std::string& path) {
    // The exclusive flag makes open itself fail with EBUSY for an ordinary process, while a
    // privileged one gets past it. A refusal can therefore come from here or from the claim below,
    // and either errno is returned.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = serial::claimExclusive(fd);
    // The claim is undone before the close, so that this probe does not itself leave the port
    // locked.
    if (err == 0)
        serial::releaseExclusive(fd);
    ::close(fd);
    return err;
}

// A child process takes the drive's port exclusively as the client does and is
// killed; then the port opens again and the drive answers on it. Empty, or
// what went wrong.
std::string aKilledHolderLeavesThePortUsable(SimulatedDrive& drive) {
    // Fetched before the fork, because the child must not call into the drive. The result is a
    // text rather than an EXPECT, since this also runs in a child process whose test failures
    // would not reach the parent.
    const std::string path = drive.devicePath();
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return "pipe";
    const pid_t holder = ::fork();
    if (holder == 0) {
        // Only async-signal-safe calls here: the parent has threads.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        const char taken = fd >= 0 && serial::claimExclusive(fd) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &taken, 1);
        // The child keeps the port until SIGKILL ends it, so no cleanup of its own can run, just
        // as with a killed client.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char taken = 0;
    pollfd p{ready[0], POLLIN, 0};
    // Waits at most 20 s for the child's word. On a timeout `taken` stays 0 and is reported like a
    // failed claim.
    if (::poll(&p, 1, 20000) == 1) [[maybe_unused]]
        const ssize_t n = ::read(ready[0], &taken, 1);
    ::close(ready[0]);
    std::string problem;
    // The port has to be refused while the holder lives; otherwise opening it afterwards would
    // prove nothing.
    if (taken != 'y')
        problem = "the holder could not take the port";
    else if (const int err = claimFresh(path); err != EBUSY)
        problem = "the port was not held while the holder lived: " + std::string(std::strerror(err));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Only after the kill and the waitpid, so a failure leaves no child behind. Once waitpid has
    // returned, the holder's descriptors are closed as well.
    if (!problem.empty())
        return problem;

    const auto end = std::chrono::steady_clock::now() + 20s;
    // The path is asked for again at each attempt: the drive may have replaced the
    // pseudo-terminal, and `path` would then name the old one.
    int err = claimFresh(drive.devicePath());
    while (err != 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
        err = claimFresh(drive.devicePath());
    }
    if (err != 0)
        return "the port stays refused after the holder was killed: " + std::string(std::strerror(err));
    // Being able to open the port is not enough; a full exchange shows that the drive is serving
    // it.
    RawPort port(drive.devicePath());
    if (!port.isOpen() || !port.send(readRequest(0x3000)) || port.receive(kStateReply.size()) != kStateReply)
        return "no answer on the port given back";
    return {};
}

}  // namespace

TEST(SimulatedDrivePort, AClientKilledWhileHoldingThePortDoesNotLockOutTheNext) {
    // As root the drive clears the exclusive flag in place; as anyone else it
    // may not, and replaces the pseudo-terminal.
    SimulatedDrive drive(quick());
    ASSERT_EQ(drive.error(), "");
    // The hook may be called from a thread of the drive, so the list of events has its own lock.
    std::mutex m;
    std::vector<PortEvent> events;
    drive.setPortHook([&](const PortEvent& e) {
        std::lock_guard lock(m);
        events.push_back(e);
    });
    EXPECT_EQ(aKilledHolderLeavesThePortUsable(drive), "");
    // Twice over: the port given back can be given back again.
    EXPECT_EQ(aKilledHolderLeavesThePortUsable(drive), "");
    std::lock_guard lock(m);
    // Without root the drive may replace the port, so events are allowed there and not counted.
    if (::geteuid() == 0) {
        EXPECT_TRUE(events.empty());  // cleared in place: the same port throughout
    }
}

TEST(SimulatedDrivePort, AnUnprivilegedDriveReplacesALockedPort) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test above already runs unprivileged";
    // In a child process that drops root before it starts a drive.
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(120);  // a hung child ends all the same
        std::string problem;
        // The order matters: groups first, then the group id, the user id last, because without
        // root the process may no longer change its groups. Setting the real, effective and saved
        // ids together leaves no way back to root.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            problem = "cannot drop root";
        } else {
            // Created after root is gone, so the drive and its threads run unprivileged from the
            // start. The block ends its life before the process exits.
            SimulatedDrive drive(quick());
            problem = drive.error().empty() ? aKilledHolderLeavesThePortUsable(drive) : drive.error();
        }
        // The parent cannot see this process's test results, so the problem travels through the
        // pipe as text. Empty means that all went well.
        [[maybe_unused]] const ssize_t n = ::write(report[1], problem.data(), problem.size());
        ::_exit(problem.empty() ? 0 : 1);
    }
    ::close(report[1]);
    // The parent's own write end is closed by now; left open, it would keep the loop below from
    // seeing the end of the pipe.
    std::string problem;
    char chunk[256];
    for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) > 0;) problem.append(chunk, std::size_t(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked besides the text, because a child stopped by its alarm writes nothing and would
    // leave the text empty, as a success does.
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SimulatedDriveLine, TimesItsFramesAtTheRateTheClientSets) {
    struct Case {
        int baud;
        int stopBits;
    } cases[] = {{115200, 1}, {19200, 2}, {14400, 1}, {9600, 1}};
    // The same drive goes through all four rates, so each client has to move it away from the
    // previous one.
    SimulatedDrive drive;  // starts at 9600 8N1
    ASSERT_EQ(drive.error(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        ModbusClient client(settingsFor(drive, c.baud, c.stopBits));
        ASSERT_EQ(client.open(), "");
        ASSERT_TRUE(client.readHoldingRegisters(0x3000, 1).ok());
        EXPECT_EQ(drive.requests().back().baudRate, c.baud);
        EXPECT_EQ(drive.line(), (SimLine{c.baud, 8, 'N', c.stopBits}));
        // Start bit, 8 data bits and the stop bits; there is no parity bit.
        const long long bits = 1 + 8 + c.stopBits;
        // Whole microseconds, rounded down. 8 bytes of 10 bits at 9600 baud take 8333 µs; 8 bytes
        // of 11 bits at 19200 take 4583 µs.
        EXPECT_EQ(drive.frameTime(8), std::chrono::microseconds(8 * bits * 1'000'000 / c.baud));
        // Modbus RTU separates frames by 3.5 characters, and above 19200 baud by a fixed 1750 µs.
        // The factor 35 over 10 keeps this in integers: 3645 µs at 9600 and 2005 µs at 19200 with
        // two stop bits.
        const auto silence = c.baud > 19200 ? std::chrono::microseconds(1750)
                                            : std::chrono::microseconds(35 * bits * 1'000'000 / (10LL * c.baud));
        EXPECT_EQ(drive.silence(), silence);
        // The client holds the port exclusively, so it gives it up before the next one opens it.
        client.close();
    }
}

TEST(SimulatedDriveLog, KeepsTheLastRequestsAndCountsThemAll) {
    SimOptions o = quick();
    o.requestLogLimit = 5;
    SimulatedDrive drive(o);
    RawPort port(drive.devicePath());
    for (uint16_t v = 0; v < 12; ++v) {
        ASSERT_TRUE(port.send(writeRequest(0x1000, v)));
        // Reading each echo before the next write keeps the requests in step and their order in
        // the log certain.
        ASSERT_EQ(port.receive(8), writeRequest(0x1000, v));
    }
    EXPECT_EQ(drive.requestCount(), 12u);
    std::vector<uint16_t> values;
    for (const SimRequest& r : drive.requests()) values.push_back(r.value);
    // Of the values 0 to 11 the last five stay; the oldest entries are the ones dropped.
    EXPECT_EQ(values, (std::vector<uint16_t>{7, 8, 9, 10, 11}));
    // The condition is given the shortened log. Waiting for a size of 12 would time out here.
    EXPECT_TRUE(drive.waitFor([](const auto& log) { return log.size() == 5 && log.back().value == 11; }, 10s));
    drive.clearRequests();
    // Clearing resets the total as well as the entries, so later counts start from zero.
    EXPECT_EQ(drive.requestCount(), 0u);
    EXPECT_TRUE(drive.requests().empty());
    ASSERT_TRUE(port.send(readRequest(0x3000)));
    EXPECT_EQ(port.receive(kStateReply.size()), kStateReply);
    EXPECT_TRUE(drive.waitFor([](const auto& log) { return log.size() == 1 && log[0].address == 0x3000; }, 10s));
    EXPECT_EQ(drive.requestCount(), 1u);
}

// Over the line: a read of several registers answers up to the drive's limit
// (16 unless set), one more or one over an address the drive lacks gets
// exception 2, and a read of one register answers as ever.
TEST(SimulatedDriveLine, AnswersReadsOfSeveralRegistersUpToItsLimit) {
    // The address given, the start of the first run of 16 registers from
    // 0xF000, or the last register of the first run there of more than one.
    enum Where { Fixed, RunStart, RunEnd };
    struct Case {
        const char* what;
        uint16_t limit;  // 0: the default
        Where where;
        uint16_t address;
        uint16_t quantity;
        int exception;  // 0: answered
    };
    const Case cases[] = {
        {"sixteen parameters", 0, RunStart, 0, 16, 0},
        {"seventeen", 0, RunStart, 0, 17, 2},
        {"four of a limit of four", 4, RunStart, 0, 4, 0},
        {"five of a limit of four", 4, RunStart, 0, 5, 2},
        {"one register with a limit of one", 1, Fixed, 0x3000, 1, 0},
        {"past the end of a run", 0, RunEnd, 0, 2, 2},
        {"the end of a run alone", 0, RunEnd, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimOptions options = quick();
        if (c.limit != 0)
            options.behaviour.maxReadQuantity = c.limit;
        // The limit is part of the options, so each case gets a drive of its own.
        SimulatedDrive drive(options);
        ASSERT_EQ(drive.error(), "");
        uint16_t address = c.address;
        if (c.where != Fixed) {
            uint16_t start = 0xF000;
            uint16_t length = 0;
            // A 32-bit counter, because a 16-bit one would wrap after 0xFFFF and the loop would
            // not end. For RunStart it stops as soon as 16 registers in a row are found.
            for (uint32_t a = 0xF000; a <= 0xFFFF && !(c.where == RunStart && length == 16); ++a) {
                if (drive.registerValue(static_cast<uint16_t>(a))) {
                    // The first register of a run sets both the start and a length of 1; each
                    // further one adds 1.
                    length = length == 0 ? (start = static_cast<uint16_t>(a), 1) : length + 1;
                } else if (c.where == RunEnd && length > 1) {
                    // The first gap after a run of two or more ends the search with start and
                    // length kept. A lone register falls through to the reset below.
                    break;
                } else {
                    length = 0;
                }
            }
            ASSERT_GE(length, c.where == RunStart ? 16 : 2);
            // A run of 5 from 0xF000 would end at 0xF004. Reading two registers from there also
            // asks for 0xF005, which the drive lacks, hence exception 2.
            address = c.where == RunStart ? start : static_cast<uint16_t>(start + length - 1);
        }
        ModbusClient client(settingsFor(drive, 115200));
        ASSERT_EQ(client.open(), "");
        const ReadResult r = client.readHoldingRegisters(address, c.quantity);
        // For a read, the logged value is the quantity asked for, and it is logged for refused
        // requests too.
        EXPECT_EQ(drive.requests().back().value, c.quantity);
        if (c.exception != 0) {
            EXPECT_EQ(r.kind, LinkError::Exception);
            EXPECT_EQ(r.exceptionCode, c.exception);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // An ASSERT, because the loop below indexes the values up to the quantity.
        ASSERT_EQ(r.values.size(), c.quantity);
        for (uint16_t i = 0; i < c.quantity; ++i)
            EXPECT_EQ(r.values[i], drive.registerValue(static_cast<uint16_t>(address + i))) << i;
    }
}
