// The Modbus TCP client against the simulated drive's TCP front end: reads and
// writes, exceptions with their codes and texts, broken replies, the clear
// texts of a host that does not resolve, a refused port and a bad unit id, a
// drive that does not answer, a lost connection, and the link thread on TCP
// settings; a transaction id per request, and replies with another id (sent
// twice, or late behind a gateway's exception) thrown away. Also how an
// address selects TCP.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/modbus.h"
#include "link/modbus_tcp_client.h"
#include "link/retrying_transport.h"
#include "link_fixtures.h"
#include "models/catalogue.h"
#include "tcp_peer.h"

using namespace vdx;
using namespace vdx::sim;
using namespace linktest;

namespace {

// The register these tests read most; a simulated drive that has just started answers 3 for it,
// the value the reads below expect.
constexpr uint16_t kState = 0x3000;

// Only the address text and the unit are set; the other settings keep their defaults.
Modbusinis tcpSettings(const QString& address, uint8_t unit) {
    Modbusinis s;
    s.Address = address;
    s.InverterAddress = unit;
    return s;
}

// The port is taken from the running drive, because tcpDrive() asks for port 0 and the real number
// is known only once the drive listens.
Modbusinis tcpSettings(const SimulatedDrive& drive, uint8_t unit) {
    return tcpSettings(QStringLiteral("tcp://127.0.0.1:%1").arg(drive.tcpPort()), unit);
}

// Port 0 lets the system pick a free port, so tests running side by side do not fight over a fixed
// one.
SimOptions tcpDrive(uint8_t station = 1) {
    SimOptions o;
    o.station = station;
    o.tcpPort = 0;
    return o;
}

// A loopback port where nothing listens: bound once by the kernel's choice, then freed.
uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the struct leaves sin_port at 0, which makes bind() choose a port; getsockname()
    // then reads the choice back into the same struct.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname() takes the room available through this variable and writes the used length
    // back, so it cannot be a constant.
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    // The kernel stores the port in network byte order; the addresses built from it need the
    // host's order.
    return ntohs(a.sin_port);
}

// Short limits keep the test whose requests get no answer from waiting out the defaults; the other
// timing values are left as they are.
LinkTiming shortTimeout() {
    LinkTiming t;
    t.responseTimeout = std::chrono::milliseconds(50);
    t.byteTimeout = std::chrono::milliseconds(50);
    return t;
}

}  // namespace

// Each row goes through both parseTcpAddress() and isTcpAddress(), which may disagree: an address
// with the tcp scheme but a bad host or port still selects TCP, and only its parsing fails.
TEST(TcpAddress, SelectsTcpAndReadsHostAndPort) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: refused
        uint16_t port;
        const char* error;
    };
    // Without a port, 502 is used; a leading blank, an upper-case scheme and a trailing slash are
    // accepted. A bare ::1:502 is refused because its last group could be a port or part of the
    // address. An empty port is reported with nothing between the two blanks of the text.
    const Case cases[] = {
        {"tcp://drive-7.plant", "drive-7.plant", 502, ""},
        {" TCP://10.0.0.5:1502/", "10.0.0.5", 1502, ""},
        {"tcp://[::1]:1502", "::1", 1502, ""},
        {"tcp://[fd00::7]", "fd00::7", 502, ""},
        {"tcp://", nullptr, 0, "No host in tcp://"},
        {"tcp://host:0", nullptr, 0, "Port 0 is not 1 to 65535"},
        {"tcp://host:70000", nullptr, 0, "Port 70000 is not 1 to 65535"},
        {"tcp://host:", nullptr, 0, "Port  is not 1 to 65535"},
        {"tcp://::1:502", nullptr, 0, "Put an IPv6 address in brackets: tcp://::1:502"},
        {"tcp://[::1", nullptr, 0, "No closing bracket in tcp://[::1"},
        {"tcp://[::1]x", nullptr, 0, "Bad TCP address tcp://[::1]x"},
        {"/dev/ttyUSB0", nullptr, 0, "Not a TCP address: /dev/ttyUSB0"},
        {"COM3", nullptr, 0, "Not a TCP address: COM3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto parsed = parseTcpAddress(QString::fromLatin1(c.text), &error);
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(isTcpAddress(QString::fromLatin1(c.text)), !std::string_view(c.error).starts_with("Not a TCP"));
        // A refused row must give no result at all, and there is then no host or port to compare.
        if (c.host == nullptr) {
            EXPECT_FALSE(parsed);
            continue;
        }
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->host.toStdString(), c.host);
        EXPECT_EQ(parsed->port, c.port);
    }
    // The way back to text: an IPv6 host gets its brackets again, so that the port's colon can be
    // told from the address's own; a plain name gets none.
    EXPECT_EQ(hostPortText({QStringLiteral("::1"), 502}), "[::1]:502");
    EXPECT_EQ(hostPortText({QStringLiteral("plc"), 1502}), "plc:1502");
}

// The drive is station 5 in both passes; it must answer to its own number and also to the id that
// stands for "ignored".
TEST(TcpClient, ReadsAndWritesAtItsUnitOrTheIgnoredOne) {
    for (const uint8_t unit : {uint8_t{5}, kUnitIdIgnored}) {
        SCOPED_TRACE(unit);
        // A new drive for each pass, so the state value, the command source and the request log
        // all start afresh.
        SimulatedDrive drive(tcpDrive(5));
        ASSERT_EQ(drive.error(), "");
        ASSERT_NE(drive.tcpPort(), 0);
        ModbusTcpClient client(tcpSettings(drive, unit));
        ASSERT_EQ(client.open(), "");
        EXPECT_TRUE(client.isOpen());
        const ReadResult state = client.readHoldingRegisters(kState, 1);
        ASSERT_TRUE(state.ok()) << state.error.toStdString();
        EXPECT_EQ(state.values, std::vector<uint16_t>{3});
        const WriteResult w = client.writeSingleRegister(kCommandSourceRam, 2);
        ASSERT_TRUE(w.ok()) << w.error.toStdString();
        // The write goes to one address and its effect is looked up at another: what is written to
        // kCommandSourceRam must appear under kCommandSourceCode.
        EXPECT_EQ(drive.registerValue(kCommandSourceCode), 2);
        EXPECT_EQ(client.readHoldingRegisters(kCommandSourceCode, 1).values, std::vector<uint16_t>{2});
        // Three requests are expected: the read, the write and the read back, so index 1 below is
        // the write.
        const auto log = drive.requests();
        ASSERT_EQ(log.size(), 3u);
        for (const auto& r : log) {
            EXPECT_TRUE(r.tcp);
            // The log holds the unit as it was sent, so the second pass must show the ignored id
            // and not the drive's own 5.
            EXPECT_EQ(r.station, unit);
        }
        EXPECT_EQ(log[1].function, 6);
        EXPECT_EQ(log[1].address, kCommandSourceRam);
        EXPECT_EQ(log[1].value, 2);
        client.close();
        EXPECT_FALSE(client.isOpen());
        // After close() a request fails as Closed and does not connect again, unlike one after a
        // lost connection.
        EXPECT_EQ(client.readHoldingRegisters(kState, 1).kind, LinkError::Closed);
    }
}

TEST(TcpClient, ReadsOverIpv6) {
    SimOptions o = tcpDrive();
    o.tcpHost = "::1";
    SimulatedDrive drive(o);
    // A machine without IPv6 cannot listen on ::1; that says nothing about the client, so the test
    // is skipped and not failed.
    if (!drive.error().empty())
        GTEST_SKIP() << "no IPv6 loopback: " << drive.error();
    ModbusTcpClient client(tcpSettings(QStringLiteral("tcp://[::1]:%1").arg(drive.tcpPort()), 1));
    ASSERT_EQ(client.open(), "");
    EXPECT_EQ(client.readHoldingRegisters(kState, 1).values, std::vector<uint16_t>{3});
}

TEST(TcpClient, FailedRepliesHaveTheRtuClientsKindsAndTheNextTransactionWorks) {
    struct Case {
        const char* rule;
        bool write;
        LinkError kind;
        int code;
        const char* error;
    };
    // Only exceptions carry a code; the other kinds must leave it at 0. Codes 10 and 11 come from
    // a gateway, so their texts name the unit. The echo rows are writes because a reply to a write
    // repeats the address and value, which the client compares with what it sent.
    const Case cases[] = {
        {"exception 3", false, LinkError::Exception, 3, "Illegal data value"},
        {"exception 4", true, LinkError::Exception, 4, "Slave device or server failure"},
        {"exception 10", false, LinkError::Exception, 10, "Gateway path unavailable: the gateway has no way to unit 1"},
        {"exception 11", true, LinkError::Exception, 11,
         "Gateway target device failed to respond: unit 1 did not answer the gateway"},
        {"bad-reply", false, LinkError::BadReply, 0, "Invalid data"},
        {"bad-reply", true, LinkError::BadReply, 0, "Invalid data"},
        {"echo-mismatch value", true, LinkError::BadReply, 0, "Invalid data"},
        {"echo-mismatch address", true, LinkError::BadReply, 0, "Invalid data"},
        {"foreign", false, LinkError::ForeignStation, 0, "Reply from unit 2, not unit 1"},
    };
    // One drive and one client serve all rows, so anything a broken reply left behind in the
    // connection would show in the rows after it.
    SimulatedDrive drive(tcpDrive());
    ASSERT_EQ(drive.error(), "");
    ModbusTcpClient client(tcpSettings(drive, 1));
    ASSERT_EQ(client.open(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + (c.write ? " on a write" : " on a read"));
        const ParsedFaultRule rule = parseFaultRule(c.rule);
        ASSERT_TRUE(rule.rule) << rule.error;
        ASSERT_EQ(drive.setFaults({*rule.rule}), "");
        // Left unset here because both branches below fill all three.
        LinkError kind;
        int code;
        QString error;
        if (c.write) {
            const WriteResult w = client.writeSingleRegister(kCommandSourceRam, 1);
            kind = w.kind, code = w.exceptionCode, error = w.error;
        } else {
            const ReadResult r = client.readHoldingRegisters(kState, 1);
            // A failed read must not hand over values, not even those of a reply that arrived but
            // was refused.
            EXPECT_TRUE(r.values.empty());
            kind = r.kind, code = r.exceptionCode, error = r.error;
        }
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(error.toStdString(), c.error);
        // The rule has to go before the next read, which must succeed on the same client and so
        // shows that it recovered from the failure.
        drive.clearFaults();
        EXPECT_TRUE(client.readHoldingRegisters(kState, 1).ok());
    }
    // The drive's own exception for a register it does not have.
    const ReadResult unknown = client.readHoldingRegisters(0x0999, 1);
    // No rule is active here: the drive itself refuses the address with code 2.
    EXPECT_EQ(unknown.kind, LinkError::Exception);
    EXPECT_EQ(unknown.exceptionCode, 2);
    EXPECT_EQ(failureWords(unknown), "exception 2 (illegal data address)");
}

TEST(TcpClient, OpenFailsAtOnceWithAClearText) {
    // Shared by the rows below; the two with a bad unit id point at it too. They expect the unit's
    // text and not "refused", which shows that the unit is checked before a connection is tried.
    const uint16_t nobody = freePort();
    struct Case {
        QString address;
        uint8_t unit;
        QString error;
    };
    // Names under .invalid are reserved and do not resolve, so the first row needs no particular
    // network. Units 0 and 248 are the values just outside the range 1 to 247.
    const Case cases[] = {
        {QStringLiteral("tcp://no-such-host.invalid:502"), 1, QStringLiteral("Cannot find host no-such-host.invalid")},
        {QStringLiteral("tcp://127.0.0.1:%1").arg(nobody), 1,
         QStringLiteral("127.0.0.1:%1 refused the connection: nothing listens there").arg(nobody)},
        {QStringLiteral("tcp://[::1]:%1").arg(nobody), 1,
         QStringLiteral("[::1]:%1 refused the connection: nothing listens there").arg(nobody)},
        {QStringLiteral("tcp://127.0.0.1:%1").arg(nobody), 0,
         QStringLiteral("Unit id 0 is outside 1 to 247 (or 255 for a gateway that ignores it)")},
        {QStringLiteral("tcp://127.0.0.1:%1").arg(nobody), 248,
         QStringLiteral("Unit id 248 is outside 1 to 247 (or 255 for a gateway that ignores it)")},
        {QStringLiteral("tcp://:502"), 1, QStringLiteral("No host in tcp://:502")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        ModbusTcpClient client(tcpSettings(c.address, c.unit));
        EXPECT_EQ(client.open(), c.error);
        EXPECT_FALSE(client.isOpen());
        // A client whose open() failed reports Closed for a request; it does not try to connect on
        // its own.
        const ReadResult r = client.readHoldingRegisters(kState, 1);
        EXPECT_EQ(r.kind, LinkError::Closed);
    }
}

TEST(TcpClient, ADriveThatDoesNotAnswerTimesOutAndTheNextRequestConnectsAnew) {
    SimulatedDrive drive(tcpDrive());
    ASSERT_EQ(drive.error(), "");
    ModbusTcpClient client(tcpSettings(drive, 1), shortTimeout());
    ASSERT_EQ(client.open(), "");
    drive.setFault(LineFault::NoReply);
    // The result keeps the long error text, while failureWords() shortens the same failure to "no
    // reply".
    const ReadResult r = client.readHoldingRegisters(kState, 1);
    EXPECT_EQ(r.kind, LinkError::Timeout);
    EXPECT_EQ(r.error, "Connection timed out");
    EXPECT_EQ(failureWords(r), "no reply");
    // Writes must time out as reads do, and a second time-out in a row must not close the client.
    const WriteResult w = client.writeSingleRegister(kCommandSourceRam, 1);
    EXPECT_EQ(w.kind, LinkError::Timeout);
    EXPECT_TRUE(client.isOpen());  // a time-out leaves the link open
    drive.setFault(LineFault::None);
    // Two requests went unanswered before this one; it must still get its own value, without
    // open() being called again.
    const ReadResult again = client.readHoldingRegisters(kState, 1);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(again.values, std::vector<uint16_t>{3});
}

TEST(TcpClient, ALostConnectionFailsOneTransactionAndTheNextConnectsAgain) {
    SimulatedDrive drive(tcpDrive());
    ASSERT_EQ(drive.error(), "");
    ModbusTcpClient client(tcpSettings(drive, 1));
    ASSERT_EQ(client.open(), "");
    // A completed read proves that the drive has accepted the connection, so there is one to drop
    // in the next step.
    ASSERT_TRUE(client.readHoldingRegisters(kState, 1).ok());
    drive.dropTcpClients();
    // The client does not hide the loss by repeating the request: this one transaction fails, and
    // the text names host and port.
    const ReadResult lost = client.readHoldingRegisters(kState, 1);
    EXPECT_EQ(lost.kind, LinkError::Io);
    EXPECT_EQ(lost.error, QStringLiteral("Connection to 127.0.0.1:%1 lost").arg(drive.tcpPort()));
    // isOpen() stays true although the socket is gone, which is what lets the following write
    // connect again without a call to open().
    EXPECT_TRUE(client.isOpen());
    EXPECT_TRUE(client.writeSingleRegister(kCommandSourceRam, 2).ok());
    EXPECT_EQ(drive.registerValue(kCommandSourceCode), 2);

    // The drive is gone for good: the next transaction says so at once.
    const uint16_t port = drive.tcpPort();
    drive.disappear();
    // This request meets the old connection, so only its kind is checked. The next one has to
    // connect anew and therefore gets the refusal text.
    const ReadResult gone = client.readHoldingRegisters(kState, 1);
    EXPECT_EQ(gone.kind, LinkError::Io);
    const ReadResult refused = client.readHoldingRegisters(kState, 1);
    EXPECT_EQ(refused.kind, LinkError::Io);
    EXPECT_EQ(refused.error, QStringLiteral("127.0.0.1:%1 refused the connection: nothing listens there").arg(port));
}

TEST(TcpClient, TheDriveLinkOnTcpSettingsOpensTheTcpClientAndPolls) {
    SimulatedDrive drive(tcpDrive());
    ASSERT_EQ(drive.error(), "");
    RecordingView view;
    PageState page;
    for (int i = 0; i < PageState::kSlots; ++i) page.setSelectedIndex(i, PageState::kNoSelection);
    LinkTiming timing;
    timing.cyclePause = std::chrono::milliseconds(1);
    // Declared after the drive, the view and the page, so it is destroyed before them; the link is
    // given references to the last two.
    DriveLink link(view, page, timing);
    const Modbusinis settings = tcpSettings(drive, 1);
    link.modbusRun(settings, PollerTable::from(VDX_data_LX350));
    // Judges the whole request log so far: three reads with function 3 that came in over TCP prove
    // that polling goes on after the first request.
    const auto pollsOverTcp = [](const std::vector<SimRequest>& log) {
        int reads = 0;
        for (const auto& r : log) reads += r.tcp && r.function == 3 ? 1 : 0;
        return reads >= 3;
    };
    // Twenty seconds is an upper limit for a slow machine, not an expected duration.
    ASSERT_TRUE(drive.waitFor(pollsOverTcp, std::chrono::seconds(20)));
    const auto statuses = view.only(RecordingView::Event::Status);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front().status.phase, LinkPhase::Opened);
    EXPECT_EQ(statuses.front().status.port, settings.Address);
    // The lamp is set by the link's own thread, so the test waits for it instead of looking once.
    EXPECT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM); }));
}

// The bytes of the last exchange: the request with its header (the
// request's transaction id, protocol 0, length 6), the reply whole.
TEST(TcpClient, KeepsTheLastExchangesBytes) {
    SimulatedDrive drive(tcpDrive(5));
    ASSERT_EQ(drive.error(), "");
    ModbusTcpClient client(tcpSettings(drive, 5));
    ASSERT_EQ(client.open(), "");
    ASSERT_TRUE(client.readHoldingRegisters(kState, 1).ok());
    // The second read makes the bytes tell which exchange was kept: its transaction id is 2, so
    // frames left from the first read would start 0, 1.
    ASSERT_TRUE(client.readHoldingRegisters(kState, 1).ok());
    RawFrames f;
    client.copyLastFrames(f);
    // Length 6 counts what follows it: unit 5, function 3, two address bytes (0x3000) and two
    // count bytes (1).
    const auto request = f.requestBytes();
    EXPECT_EQ(std::vector<uint8_t>(request.begin(), request.end()),
              (std::vector<uint8_t>{0, 2, 0, 0, 0, 6, 5, 3, 0x30, 0x00, 0x00, 0x01}));
    // The reply's length is 5: unit, function, the byte count 2 and the two bytes of the value 3.
    const auto reply = f.replyBytes();
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.end()),
              (std::vector<uint8_t>{0, 2, 0, 0, 0, 5, 5, 3, 2, 0, 3}));
}

// A peer that sends every reply twice, and a gateway that answers every 5th
// request with exception 11 and passes the drive's late answer on just before
// its next reply: over a backup's series of reads, each request goes out with
// an id of its own, a reply with another id is thrown away (counted, logged
// and shown in the traffic record), and every value read is its register's.
TEST(TcpClient, AReplyWithAnotherTransactionIdNeverAnswersALaterRequest) {
    std::map<uint16_t, uint16_t> registers;
    // Each of the 60 registers has a different value, 1000 to 1059, so an answer meant for another
    // register cannot pass as the right one.
    for (uint16_t i = 0; i < 60; ++i) registers[static_cast<uint16_t>(0xF000 + i)] = static_cast<uint16_t>(1000 + i);
    // With 60 requests and every 5th failing, the gateway sends 60 / 5 = 12 exceptions. The
    // drive's answer to request 60 would go out before a 61st reply, so 11 late answers arrive. In
    // the other mode the 60th copy is not read, since no request follows it.
    struct Case {
        TcpPeer::Mode mode;
        int gatewayFailures;  // exception 11 replies
        int strays;           // replies thrown away
    } cases[] = {
        {TcpPeer::Mode::EveryReplyTwice, 0, 59},     // the copy of each reply but the last
        {TcpPeer::Mode::GatewayLateAnswer, 12, 11},  // the late answers but the last one's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == TcpPeer::Mode::EveryReplyTwice ? "every reply twice" : "gateway's late answers");
        TcpPeer peer(c.mode, registers);
        TrafficCounters counters;
        TrafficLog log;
        // Zero retries, so one read is one request: the exceptions reach the loop below, and the
        // peer sees as many ids as there are registers.
        RetryingTransport link(
            std::make_unique<ModbusTcpClient>(tcpSettings(QStringLiteral("tcp://127.0.0.1:%1").arg(peer.port()), 1)), 0,
            counters, steadyClock());
        link.recordInto(&log, 1);
        ASSERT_EQ(link.open(), "");
        // Starts after open(), so the lines counted below come from the reads.
        const LogCapture capture;
        int gatewayFailures = 0;
        int strays = 0;
        for (const auto& [address, value] : registers) {
            const ReadResult r = link.readHoldingRegisters(address, 1);
            // Added before the exception check, because a reply of any outcome may have had a
            // stray in front of it.
            strays += r.strays;
            // Expected only from the gateway; the count checked after the loop is 0 for the other
            // peer, so an exception there fails the test.
            if (r.kind == LinkError::Exception && r.exceptionCode == 11) {
                ++gatewayFailures;
                continue;
            }
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_EQ(r.values, std::vector<uint16_t>{value}) << std::hex << address;
        }
        EXPECT_EQ(gatewayFailures, c.gatewayFailures);
        EXPECT_EQ(strays, c.strays);
        // The same number must come out of four places: the results added up in the loop, the
        // counters, the traffic records and the log lines.
        EXPECT_EQ(counters.snapshot().strays, static_cast<uint64_t>(c.strays));
        int recorded = 0;
        for (const TrafficRecord& r : log.takeSince(0)) recorded += r.strays;
        EXPECT_EQ(recorded, c.strays);
        EXPECT_EQ(LogCapture::lines().filter(QStringLiteral("thrown away while waiting for")).size(), c.strays);
        const std::vector<uint16_t> ids = peer.transactionIds();
        // As many ids as registers means that no request was repeated because of a stray.
        ASSERT_EQ(ids.size(), registers.size());
        // A new client counts from 1 in steps of one, so request i carries i + 1 and no id is used
        // twice in the series.
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], i + 1);
    }
}
