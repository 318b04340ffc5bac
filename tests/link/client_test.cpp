// The Modbus client against the simulated drive over a real pseudo-terminal:
// results, error kinds, recovery after broken replies, the line silence,
// exclusive open, concurrent callers and a vanishing port; a retry after a
// late reply, the settings' response time-out through the link, a lost
// request that costs no wait for late replies, and replies sent twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <future>
#include <map>
#include <thread>

#include "link/link_traffic.h"
#include "link/modbus_client.h"
#include "link/retrying_transport.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "link/serial_linux.h"
#include "link_fixtures.h"

using namespace vdx;
using namespace vdx::sim;
using namespace linktest;

namespace {

struct Link {
    explicit Link(SimOptions options = {}, int baud = 9600)
        : drive(withBaud(options, baud)), client(settingsFor(drive, baud, options.station)) {
        EXPECT_EQ(drive.error(), "");
        EXPECT_EQ(client.open(), "");
    }
    static SimOptions withBaud(SimOptions o, int baud) {
        o.baudRate = baud;
        return o;
    }
    SimulatedDrive drive;
    ModbusClient client;
};

}  // namespace

TEST(ClientOverPty, ReadsAndWritesAtItsStation) {
    SimOptions o;
    o.station = 5;
    Link link(o);
    EXPECT_TRUE(link.client.isOpen());
    const ReadResult state = link.client.readHoldingRegisters(0x3000, 1);
    ASSERT_TRUE(state.ok()) << state.error.toStdString();
    EXPECT_EQ(state.values, std::vector<uint16_t>{3});
    ASSERT_TRUE(link.client.writeSingleRegister(kCommandSourceRam, 2).ok());
    EXPECT_EQ(link.client.readHoldingRegisters(kCommandSourceCode, 1).values, std::vector<uint16_t>{2});
    const auto log = link.drive.requests();
    ASSERT_EQ(log.size(), 3u);
    for (const auto& r : log) EXPECT_EQ(r.station, 5);
    EXPECT_EQ(log[1].function, 6);
    EXPECT_EQ(log[1].address, kCommandSourceRam);
    EXPECT_EQ(log[1].value, 2);
}

TEST(ClientOverPty, AnotherStationsDriveStaysSilent) {
    SimOptions o;
    o.station = 2;
    SimulatedDrive drive(o);
    ModbusClient c(settingsFor(drive, 9600, 1));
    ASSERT_EQ(c.open(), "");
    const ReadResult r = c.readHoldingRegisters(0x3000, 1);
    EXPECT_EQ(r.kind, LinkError::Timeout);
    EXPECT_EQ(r.error, "Connection timed out");
    EXPECT_TRUE(c.isOpen());  // a time-out leaves the link open
}

TEST(ClientOverPty, ExceptionRepliesAreErrorsWithTheirText) {
    Link link;
    const ReadResult unknown = link.client.readHoldingRegisters(0x0999, 1);
    EXPECT_EQ(unknown.kind, LinkError::Exception);
    EXPECT_EQ(unknown.error, "Illegal data address");
    const WriteResult refused = link.client.writeSingleRegister(kCommandSourceRam, 9);
    EXPECT_EQ(refused.kind, LinkError::Exception);
    EXPECT_EQ(refused.error, "Illegal data value");
    EXPECT_EQ(link.client.readHoldingRegisters(kMaxFrequencyCode, 1).values, std::vector<uint16_t>{5000});
}

TEST(ClientOverPty, OnlyTheStandardExceptionCodesAreExceptions) {
    // An exception reply whose code is 0 or past the last standard one is a
    // wrong reply, never a port error.
    struct Case {
        uint8_t code;
        LinkError kind;
        int exceptionCode;
        const char* error;
    } cases[] = {
        {1, LinkError::Exception, 1, "Illegal function"},
        {11, LinkError::Exception, 11, "Target device failed to respond"},
        {0, LinkError::BadReply, 0, "Exception reply with the invalid code 0"},
        {12, LinkError::BadReply, 0, "Invalid exception code"},
        {255, LinkError::BadReply, 0, "Invalid exception code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        SimOptions o;
        o.fault = LineFault::Exception;
        o.exceptionCode = c.code;
        Link link(o, 115200);
        const ReadResult r = link.client.readHoldingRegisters(kMaxFrequencyCode, 1);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.exceptionCode, c.exceptionCode);
        EXPECT_EQ(r.error.toStdString(), c.error);
        EXPECT_TRUE(r.values.empty());
        const WriteResult w = link.client.writeSingleRegister(kCommandSourceRam, 1);
        EXPECT_EQ(w.kind, c.kind);
        EXPECT_EQ(w.exceptionCode, c.exceptionCode);
        EXPECT_EQ(w.error.toStdString(), c.error);
    }
}

TEST(ClientOverPty, EveryBrokenReplyIsAnErrorAndTheNextExchangeIsClean) {
    struct Case {
        LineFault fault;
        LinkError kind;
    } cases[] = {
        {LineFault::BadCrc, LinkError::BadCrc},
        {LineFault::ForeignStation, LinkError::ForeignStation},
        {LineFault::Exception, LinkError::Exception},
        {LineFault::BadReply, LinkError::BadReply},  // one register short / another value echoed
    };
    Link link;
    ASSERT_TRUE(link.client.writeSingleRegister(kCommandSourceRam, 1).ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        link.drive.setFault(c.fault);
        const ReadResult r = link.client.readHoldingRegisters(kMaxFrequencyCode, 1);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.values.empty());
        const WriteResult w = link.client.writeSingleRegister(kCommandSourceRam, 1);
        EXPECT_EQ(w.kind, c.kind);
        link.drive.setFault(LineFault::None);
        EXPECT_EQ(link.client.readHoldingRegisters(kCommandSourceCode, 1).values, std::vector<uint16_t>{1});
        EXPECT_EQ(link.client.readHoldingRegisters(kMaxFrequencyCode, 1).values, std::vector<uint16_t>{5000});
    }
}

TEST(ClientOverPty, AfterRequestsLeftUnansweredTheNextReadGoesOutAtOnceAndGetsItsOwnValue) {
    // The drive ignores one request, or two in a row, then answers again. It
    // has never answered late, so the requests are presumed lost: the next
    // read goes out at once, without waiting for late replies (the late-reply
    // limit here is far longer than the test waits), and its reply is its own.
    for (const bool twoLost : {false, true}) {
        SCOPED_TRACE(twoLost ? "two lost" : "one lost");
        SimOptions o;
        o.baudRate = 115200;
        SimulatedDrive drive(o);
        vdx::LinkTiming timing;
        timing.lateReplyLimit = 60s;
        ModbusClient client(settingsFor(drive, 115200), timing);
        ASSERT_EQ(client.open(), "");
        ASSERT_TRUE(client.writeSingleRegister(kCommandSourceRam, 1).ok());
        drive.setFault(LineFault::NoReply);
        EXPECT_EQ(client.readHoldingRegisters(kMaxFrequencyCode, 1).kind, LinkError::Timeout);
        if (twoLost) {
            EXPECT_EQ(client.writeSingleRegister(kCommandSourceRam, 1).kind, LinkError::Timeout);
        }
        drive.setFault(LineFault::None);
        auto next = std::async(std::launch::async, [&] { return client.readHoldingRegisters(kCommandSourceCode, 1); });
        ASSERT_TRUE(drive.waitFor([&](const auto& log) { return log.size() == (twoLost ? 4u : 3u); }, 20s))
            << "the read after the lost request waits for a late reply";
        const ReadResult first = next.get();
        ASSERT_TRUE(first.ok()) << first.error.toStdString();
        EXPECT_EQ(first.values, std::vector<uint16_t>{1});
        EXPECT_EQ(client.readHoldingRegisters(kMaxFrequencyCode, 1).values, std::vector<uint16_t>{5000});
        EXPECT_EQ(client.readHoldingRegisters(kCommandSourceCode, 1).values, std::vector<uint16_t>{1});
    }
}

TEST(ClientOverPty, ACommandDoesNotWaitForALateReplyAndFindsItsEcho) {
    // The read of one register is answered 750 ms late; the command sent right
    // after its time-out passes that reply over and takes its own echo.
    SimOptions o;
    o.baudRate = 115200;
    Link link(o, 115200);
    ASSERT_TRUE(link.client.writeSingleRegister(kCommandSourceRam, 1).ok());
    vdx::sim::FaultRule late;
    late.kind = LineFault::SlowReply;
    late.delay = 750ms;
    late.anyRegister = false;
    late.first = late.last = kMaxFrequencyCode;
    ASSERT_EQ(link.drive.setFaults({late}), "");
    EXPECT_EQ(link.client.readHoldingRegisters(kMaxFrequencyCode, 1).kind, LinkError::Timeout);
    const WriteResult w = link.client.writeSingleRegister(kCommandSourceRam, 2);
    EXPECT_TRUE(w.ok()) << w.error.toStdString();
    link.drive.clearFaults();
    EXPECT_EQ(link.client.readHoldingRegisters(kCommandSourceCode, 1).values, std::vector<uint16_t>{2});
    EXPECT_EQ(link.client.readHoldingRegisters(kMaxFrequencyCode, 1).values, std::vector<uint16_t>{5000});
}

TEST(ClientOverPty, ALateReplyIsNeverTakenForTheNextRequests) {
    for (auto late : {700ms, 850ms}) {
        SimOptions o;
        o.slowDelay = late;
        Link link(o);
        ASSERT_TRUE(link.client.writeSingleRegister(kCommandSourceRam, 1).ok());
        link.drive.setFault(LineFault::SlowReply);
        EXPECT_EQ(link.client.readHoldingRegisters(kMaxFrequencyCode, 1).kind, LinkError::Timeout);
        link.drive.setFault(LineFault::None);
        // Asked at once: the 5000 of the late reply must not come back as P0.04.
        EXPECT_EQ(link.client.readHoldingRegisters(kCommandSourceCode, 1).values, std::vector<uint16_t>{1});
        EXPECT_EQ(link.client.readHoldingRegisters(kMaxFrequencyCode, 1).values, std::vector<uint16_t>{5000});
    }
}

TEST(ClientOverPty, FailuresCarryTheProgramsOwnWords) {
    struct Case {
        LineFault fault;
        uint8_t exceptionCode;
        LinkError kind;
        const char* text;
    } cases[] = {
        {LineFault::Exception, 3, LinkError::Exception, "Illegal data value"},
        {LineFault::ForeignStation, 0, LinkError::ForeignStation, "Reply from another station, or noise on the line"},
    };
    for (const auto& c : cases) {
        SimOptions o;
        o.exceptionCode = c.exceptionCode;
        Link link(o, 115200);
        link.drive.setFault(c.fault);
        const ReadResult r = link.client.readHoldingRegisters(kMaxFrequencyCode, 1);
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.error.toStdString(), c.text);
        const WriteResult w = link.client.writeSingleRegister(kCommandSourceRam, 1);
        EXPECT_EQ(w.kind, c.kind) << c.text;
        EXPECT_EQ(w.error.toStdString(), c.text);
    }
}

TEST(ClientOverPty, EveryNthReplyLateNeverGivesAReadAnotherRegistersValue) {
    // Each register holds a value of its own; every third reply comes late by
    // the delay in the table, longer than the time-out each time. Whatever the
    // client gives back as a success must be the register's own value.
    std::vector<uint16_t> registers;
    for (const VDX_code& row : VDX_data_LX350.VDX_code) {
        if (!row.FirstMenu && registers.size() < 8)
            registers.push_back(functionCodeAddress(row));
    }
    for (auto late : {600ms, 900ms, 1100ms, 1500ms, 3000ms}) {
        SimOptions o;
        o.slowDelay = late;
        Link link(o, 115200);
        std::map<uint16_t, uint16_t> value;
        for (std::size_t i = 0; i < registers.size(); ++i) {
            value[registers[i]] = static_cast<uint16_t>(101 + i);
            ASSERT_TRUE(link.drive.setRegister(registers[i], value[registers[i]]));
        }
        link.drive.setFault(LineFault::SlowReply, 3);
        int answered = 0;
        for (int n = 0; n < 7; ++n) {
            const uint16_t reg = registers[static_cast<std::size_t>(n) % registers.size()];
            const ReadResult r = link.client.readHoldingRegisters(reg, 1);
            if (r.ok()) {
                ++answered;
                EXPECT_EQ(r.values, std::vector<uint16_t>{value[reg]}) << late.count() << " ms, read " << n;
            }
        }
        link.drive.setFault(LineFault::None);
        EXPECT_GE(answered, 2) << late.count() << " ms";
        // Once the drive has caught up, the line is in step again: every
        // register reads as itself (a read may still fail while it catches up).
        for (uint16_t reg : registers) {
            ReadResult r;
            for (int attempt = 0; attempt < 6 && !r.ok(); ++attempt) {
                r = link.client.readHoldingRegisters(reg, 1);
                if (r.ok()) {
                    EXPECT_EQ(r.values, std::vector<uint16_t>{value[reg]}) << late.count() << " ms";
                }
            }
            EXPECT_TRUE(r.ok()) << late.count() << " ms";
        }
    }
}

// A drive that queues requests while it answers late can send two late
// replies in a row, further apart than the confirm window: the client counts
// the replies still owed after time-outs and passes them over in their turn.
TEST(ClientOverPty, RandomlyLateRepliesNeverGiveAReadAnotherRegistersValue) {
    // Replies late at random: about a third of them, by 0.7, 1.3 or 2.1 s,
    // each drawn from its own seeded sequence so that the run is the same every time.
    std::vector<uint16_t> registers;
    for (const VDX_code& row : VDX_data_LX350.VDX_code) {
        if (!row.FirstMenu && registers.size() < 6)
            registers.push_back(functionCodeAddress(row));
    }
    Link link({}, 115200);
    std::map<uint16_t, uint16_t> value;
    for (std::size_t i = 0; i < registers.size(); ++i) {
        value[registers[i]] = static_cast<uint16_t>(201 + i);
        ASSERT_TRUE(link.drive.setRegister(registers[i], value[registers[i]]));
    }
    std::vector<vdx::sim::FaultRule> rules;
    uint32_t seed = 11;
    for (auto late : {700ms, 1300ms, 2100ms}) {
        vdx::sim::FaultRule rule;
        rule.kind = LineFault::SlowReply;
        rule.delay = late;
        rule.pace = vdx::sim::FaultRule::Pace::Fraction;
        rule.fraction = 0.12;
        rule.seed = seed++;
        rules.push_back(rule);
    }
    ASSERT_EQ(link.drive.setFaults(rules), "");
    int answered = 0;
    for (int n = 0; n < 14; ++n) {
        const uint16_t reg = registers[static_cast<std::size_t>(n) % registers.size()];
        const ReadResult r = link.client.readHoldingRegisters(reg, 1);
        if (r.ok()) {
            ++answered;
            EXPECT_EQ(r.values, std::vector<uint16_t>{value[reg]}) << "read " << n;
        }
    }
    EXPECT_GE(answered, 4);
}

// A repeater or an echoing converter sends a fifth of the replies a second
// time, 4 to 30 ms after they ended. Such a copy never answers the next
// request unmarked: it is thrown away (counted as a stray), or, when a read
// took it for its reply, a later result puts that read in doubt
// (ReadResult::doubted) and its value is not to be kept.
TEST(ClientOverPty, ARepeatedReplyNeverGivesAReadAnotherRegistersValueUnmarked) {
    std::vector<uint16_t> registers;
    for (const VDX_code& row : VDX_data_LX350.VDX_code) {
        if (!row.FirstMenu && registers.size() < 12)
            registers.push_back(functionCodeAddress(row));
    }
    for (const int baud : {9600, 115200}) {
        SCOPED_TRACE(baud);
        Link link({}, baud);
        std::map<uint16_t, uint16_t> value;
        for (std::size_t i = 0; i < registers.size(); ++i) {
            value[registers[i]] = static_cast<uint16_t>(401 + i);
            ASSERT_TRUE(link.drive.setRegister(registers[i], value[registers[i]]));
        }
        std::vector<vdx::sim::FaultRule> rules;
        for (const char* text : {"repeat 4 fraction 0.05 seed 3", "repeat 12 fraction 0.05 seed 4",
                                 "repeat 21 fraction 0.05 seed 5", "repeat 30 fraction 0.05 seed 6"})
            rules.push_back(*parseFaultRule(text).rule);
        ASSERT_EQ(link.drive.setFaults(rules), "");
        const LogCapture log;
        std::vector<std::pair<uint16_t, uint16_t>> kept;  // register and value of each read not put in doubt
        int strays = 0;
        int answered = 0;
        for (std::size_t n = 0; n <= 120; ++n) {
            const uint16_t reg = registers[n % registers.size()];
            const ReadResult r = link.client.readHoldingRegisters(reg, 1);
            for (int d = 0; d < r.doubted && !kept.empty(); ++d) kept.pop_back();
            strays += r.strays;
            if (r.ok() && n < 120) {  // the last read only reports on those before it
                kept.emplace_back(reg, r.values.front());
                ++answered;
            }
        }
        for (const auto& [reg, got] : kept) EXPECT_EQ(got, value[reg]) << std::hex << reg;
        EXPECT_GT(strays, 0);
        EXPECT_GE(answered, 100);
        EXPECT_GT(LogCapture::lines().filter(QStringLiteral("frame thrown away")).size(), 0);
    }
}

TEST(ClientOverPty, KeepsTheLineSilentBeforeEveryRequest) {
    for (int baud : {9600, 115200}) {
        Link link({}, baud);
        for (int i = 0; i < 15; ++i) {
            ASSERT_TRUE(link.client.readHoldingRegisters(0x3000, 1).ok());
            ASSERT_TRUE(link.client.writeSingleRegister(kCommandSourceRam, static_cast<uint16_t>(i % 3)).ok());
        }
        EXPECT_EQ(link.drive.silenceViolations(), 0) << baud;
    }
}

TEST(ClientOverPty, TheDriveNoticesARequestThatComesTooSoon) {
    // The check above can fail: a master that sends right after a reply is caught.
    // At 300 baud the required silence is about 117 ms, so a busy machine that
    // delays this thread still sends well inside it.
    SimOptions slowLine;
    slowLine.baudRate = 300;
    SimulatedDrive drive(slowLine);
    const int fd = ::open(drive.devicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const uint8_t request[] = {0x01, 0x03, 0x30, 0x00, 0x00, 0x01, 0x8B, 0x0A};
    ASSERT_EQ(::write(fd, request, sizeof request), 8);
    uint8_t reply[16];
    std::size_t got = 0;
    while (got < 7) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, 5000), 0);
        const ssize_t n = ::read(fd, reply + got, sizeof reply - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    ASSERT_EQ(::write(fd, request, sizeof request), 8);
    EXPECT_TRUE(drive.waitFor([](const auto& log) { return log.size() == 2; }, 10s));
    EXPECT_EQ(drive.silenceViolations(), 1);
    ::close(fd);
}

TEST(ClientOverPty, PortIsHeldExclusively) {
    SimulatedDrive drive;
    ModbusClient first(settingsFor(drive));
    ModbusClient second(settingsFor(drive));
    ASSERT_EQ(first.open(), "");
    EXPECT_EQ(second.open(), "Device or resource busy");
    EXPECT_TRUE(second.openAdvice().contains("is busy: another program holds it")) << second.openAdvice().toStdString();
    EXPECT_EQ(second.readHoldingRegisters(0x3000, 1).kind, LinkError::Closed);
    EXPECT_TRUE(first.readHoldingRegisters(0x3000, 1).ok());
    first.close();
    EXPECT_EQ(first.readHoldingRegisters(0x3000, 1).kind, LinkError::Closed);
    ASSERT_EQ(second.open(), "");
    EXPECT_TRUE(second.readHoldingRegisters(0x3000, 1).ok());
    second.close();
    ASSERT_EQ(first.open(), "");  // closing gave the port back
    EXPECT_TRUE(first.readHoldingRegisters(0x3000, 1).ok());
}

TEST(ClientOverPty, RatesWithoutATermiosConstantAreSet) {
    for (int baud : {14400, 28800}) {
        Link link({}, baud);
        EXPECT_TRUE(link.client.readHoldingRegisters(0x3000, 1).ok()) << baud;
    }
    SimulatedDrive drive;
    const int fd = ::open(drive.devicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(serial::applyBaudRate(fd, 14400), 0);
    EXPECT_EQ(serial::applyBaudRate(fd, 9600), 0);
    ::close(fd);
}

TEST(ClientOverPty, ConcurrentCallersTakeTurnsOnTheLine) {
    SimOptions o;
    o.baudRate = 115200;
    Link link(o, 115200);
    ASSERT_TRUE(link.client.writeSingleRegister(kCommandSourceRam, 1).ok());
    std::atomic<int> wrong{0};
    auto caller = [&](uint16_t address, uint16_t expected) {
        for (int i = 0; i < 40; ++i) {
            const ReadResult r = link.client.readHoldingRegisters(address, 1);
            if (!r.ok() || r.values[0] != expected)
                ++wrong;
        }
    };
    std::thread a(caller, kCommandSourceCode, 1);
    std::thread b(caller, kMaxFrequencyCode, 5000);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(link.drive.requestCount(), 81u);
    EXPECT_EQ(link.drive.silenceViolations(), 0);
}

TEST(ClientOverPty, APortThatVanishesFailsEveryTransaction) {
    auto drive = std::make_unique<SimulatedDrive>();
    const Modbusinis settings = settingsFor(*drive);
    ModbusClient c(settings);
    ASSERT_EQ(c.open(), "");
    ASSERT_TRUE(c.readHoldingRegisters(0x3000, 1).ok());
    drive->disappear();
    for (int i = 0; i < 3; ++i) {
        const ReadResult r = c.readHoldingRegisters(0x3000, 1);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_NE(r.error, "Connection reset by peer");  // a serial device has no peer
    }
    EXPECT_FALSE(c.writeSingleRegister(0x2000, 1).ok());
    c.close();
    drive.reset();
    ModbusClient again(settings);
    EXPECT_FALSE(again.open().isEmpty());
}

// With one retry, a read whose reply comes late (after the time-out) is sent
// again, and the value it gives is its own register's: the first try's late
// reply is waited for or passed over, never taken for another read's answer.
TEST(ClientOverPty, ARetryAfterALateReplyReadsTheRegistersOwnValue) {
    std::vector<uint16_t> registers;
    for (const VDX_code& row : VDX_data_LX350.VDX_code) {
        if (!row.FirstMenu && registers.size() < 2)
            registers.push_back(functionCodeAddress(row));
    }
    SimOptions o;
    o.baudRate = 115200;
    o.slowDelay = 700ms;
    SimulatedDrive drive(o);
    std::map<uint16_t, uint16_t> value;
    for (std::size_t i = 0; i < registers.size(); ++i) {
        value[registers[i]] = static_cast<uint16_t>(301 + i);
        ASSERT_TRUE(drive.setRegister(registers[i], value[registers[i]]));
    }
    TrafficCounters counters;
    RetryingTransport link(std::make_unique<ModbusClient>(settingsFor(drive, 115200)), 1, counters, steadyClock());
    ASSERT_EQ(link.open(), "");
    drive.setFault(LineFault::SlowReply, 2);  // every second reply 700 ms late, the time-out is 500 ms
    int retried = 0;
    for (int n = 0; n < 4; ++n) {
        const uint16_t reg = registers[static_cast<std::size_t>(n) % registers.size()];
        const ReadResult r = link.readHoldingRegisters(reg, 1);
        ASSERT_TRUE(r.ok()) << "read " << n << ": " << r.error.toStdString();
        EXPECT_EQ(r.values, std::vector<uint16_t>{value[reg]}) << "read " << n;
        retried += r.retries;
    }
    EXPECT_GE(retried, 1);
    const LinkTraffic t = counters.snapshot();
    EXPECT_EQ(t.retries, static_cast<uint64_t>(retried));
    EXPECT_EQ(t.timeouts, t.retries);
    EXPECT_EQ(t.requests, 4u + t.retries);
    EXPECT_EQ(t.replies, 4u);
    EXPECT_GT(t.worstTurnaround, 0us);
}

// The link makes its client with the response time-out of the settings: a
// reply 800 ms late is an answer with 2000 ms (with the default 500 ms it is
// a time-out, see ALateReplyIsNeverTakenForTheNextRequests).
TEST(ClientOverPty, TheLinkWaitsForAReplyAsLongAsTheSettingsSay) {
    SimOptions o;
    o.baudRate = 115200;
    SimulatedDrive drive(o);
    vdx::sim::FaultRule late;
    late.kind = LineFault::SlowReply;
    late.delay = 800ms;
    late.anyRegister = false;
    late.first = late.last = kMaxFrequencyCode;
    ASSERT_EQ(drive.setFaults({late}), "");
    RecordingView view;
    PageState page;
    for (int i = 0; i < PageState::kSlots; ++i) page.setSelectedIndex(i, PageState::kNoSelection);
    DriveLink link(view, page);
    Modbusinis settings = settingsFor(drive, 115200);
    settings.ResponseTimeout = 2000;
    link.modbusRun(settings, PollerTable::from(VDX_data_LX350));
    link.stopPoller();
    const ReadResult r = link.read(kMaxFrequencyCode, 1);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.values, std::vector<uint16_t>{5000});
    EXPECT_EQ(r.retries, 0);
    EXPECT_EQ(link.traffic().timeouts, 0u);
}

namespace {
std::vector<uint8_t> bytes(std::span<const uint8_t> s) {
    return {s.begin(), s.end()};
}
}  // namespace

// The bytes of the last exchange are those on the line: the request with its
// checksum, the reply whole; none for a request without a reply.
TEST(ClientOverPty, KeepsTheLastExchangesBytes) {
    SimOptions o;
    o.station = 5;
    Link link(o);
    RawFrames f;
    link.client.copyLastFrames(f);
    EXPECT_TRUE(f.requestBytes().empty());

    ASSERT_TRUE(link.client.readHoldingRegisters(0x3000, 1).ok());  // state: stopped (3)
    link.client.copyLastFrames(f);
    EXPECT_EQ(bytes(f.requestBytes()), (std::vector<uint8_t>{0x05, 0x03, 0x30, 0x00, 0x00, 0x01, 0x8A, 0x8E}));
    const std::vector<uint8_t> reply = bytes(f.replyBytes());
    ASSERT_EQ(reply.size(), 7u);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 5), (std::vector<uint8_t>{5, 3, 2, 0, 3}));
    EXPECT_EQ(rtuCrc(reply), 0);

    ASSERT_EQ(link.client.writeSingleRegister(kCommandSourceRam, 9).kind, LinkError::Exception);
    link.client.copyLastFrames(f);
    EXPECT_EQ(f.request[1], 6);
    EXPECT_EQ(rtuCrc(f.requestBytes()), 0);
    ASSERT_EQ(f.replyLength, 5);
    EXPECT_EQ(f.reply[1], 0x86);
    EXPECT_EQ(f.reply[2], 3);

    ASSERT_TRUE(link.client.writeSingleRegister(kCommandSourceRam, 2).ok());
    link.client.copyLastFrames(f);
    EXPECT_EQ(bytes(f.replyBytes()), bytes(f.requestBytes()));  // the echo

    SimulatedDrive other(o);  // station 5: a client for station 1 gets no reply
    ModbusClient silent(settingsFor(other, 9600, 1));
    ASSERT_EQ(silent.open(), "");
    ASSERT_EQ(silent.readHoldingRegisters(0x3000, 1).kind, LinkError::Timeout);
    silent.copyLastFrames(f);
    EXPECT_EQ(f.requestLength, 8);
    EXPECT_EQ(f.replyLength, 0);
}
