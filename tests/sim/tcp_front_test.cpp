// The simulated drive's Modbus TCP front end, byte by byte: the MBAP header of
// a reply (transaction id echoed, protocol 0, length, unit id), which unit ids
// it answers, which fault rules apply to TCP, and a frame that is not Modbus.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/simulated_drive.h"

using namespace vdx::sim;

namespace {

using Bytes = std::vector<uint8_t>;

// One connection to the drive's TCP port.
class Connection {
public:
    explicit Connection(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Connection() { ::close(fd_); }
    bool connected() const { return connected_; }
    void send(const Bytes& b) { ASSERT_EQ(::send(fd_, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size())); }
    // What comes within `wait` (nothing for a request the drive does not
    // answer: the drive has then already logged the request).
    Bytes receive(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) != 1)
            return {};
        uint8_t buf[300];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        return n > 0 ? Bytes(buf, buf + n) : Bytes{};
    }
    // Whether the drive closed the connection.
    bool closedByDrive() {
        pollfd p{fd_, POLLIN, 0};
        uint8_t b;
        return ::poll(&p, 1, 10000) == 1 && ::recv(fd_, &b, 1, 0) == 0;
    }

private:
    int fd_;
    bool connected_ = false;
};

Bytes mbap(uint16_t tid, uint8_t unit, const Bytes& pdu) {
    Bytes out = {uint8_t(tid >> 8), uint8_t(tid), 0, 0, uint8_t((pdu.size() + 1) >> 8), uint8_t(pdu.size() + 1), unit};
    out.insert(out.end(), pdu.begin(), pdu.end());
    return out;
}

const Bytes kReadState = {3, 0x30, 0x00, 0x00, 0x01};

}  // namespace

TEST(TcpFront, RepliesCarryTheRequestsTransactionIdAndUnit) {
    SimOptions o;
    o.station = 7;
    o.tcpPort = 0;
    SimulatedDrive drive(o);
    ASSERT_EQ(drive.error(), "");
    Connection c(drive.tcpPort());
    ASSERT_TRUE(c.connected());
    c.send(mbap(0xBEEF, 7, kReadState));
    EXPECT_EQ(c.receive(), mbap(0xBEEF, 7, {3, 2, 0, 3}));
    c.send(mbap(0x0102, 255, {6, 0x00, 0x04, 0x00, 0x02}));
    EXPECT_EQ(c.receive(), mbap(0x0102, 255, {6, 0x00, 0x04, 0x00, 0x02}));
    EXPECT_EQ(drive.registerValue(0xF004), 2);
    // Two requests in one segment: two replies in order.
    Bytes two = mbap(1, 7, kReadState);
    const Bytes second = mbap(2, 7, kReadState);
    two.insert(two.end(), second.begin(), second.end());
    c.send(two);
    Bytes replies = c.receive();
    if (replies.size() < 22) {
        const Bytes rest = c.receive();
        replies.insert(replies.end(), rest.begin(), rest.end());
    }
    Bytes expected = mbap(1, 7, {3, 2, 0, 3});
    const Bytes expectedSecond = mbap(2, 7, {3, 2, 0, 3});
    expected.insert(expected.end(), expectedSecond.begin(), expectedSecond.end());
    EXPECT_EQ(replies, expected);
    // Another unit id: not this drive, no reply and no log entry.
    const std::size_t before = drive.requestCount();
    c.send(mbap(3, 8, kReadState));
    c.send(mbap(4, 7, kReadState));
    EXPECT_EQ(c.receive(), mbap(4, 7, {3, 2, 0, 3}));
    EXPECT_EQ(drive.requestCount(), before + 1);
    for (const SimRequest& r : drive.requests()) EXPECT_TRUE(r.tcp);
}

TEST(TcpFront, FaultRulesThatApplyToTcpShapeTheReplyTheLineFaultsDoNot) {
    struct Case {
        const char* rule;
        Bytes reply;  // of a state read with transaction id 9 at unit 1; empty: none
    };
    const Case cases[] = {
        {"exception 11", mbap(9, 1, {0x83, 11})},
        {"foreign", mbap(9, 2, {3, 2, 0, 3})},
        {"bad-reply", mbap(9, 1, {3, 0})},
        {"bad-crc", mbap(9, 1, {3, 2, 0, 3})},
        {"garbage 5", mbap(9, 1, {3, 2, 0, 3})},
        {"truncate 4", mbap(9, 1, {3, 2, 0, 3})},
        {"no-reply", {}},
    };
    SimOptions o;
    o.tcpPort = 0;
    SimulatedDrive drive(o);
    ASSERT_EQ(drive.error(), "");
    Connection c(drive.tcpPort());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rule);
        ASSERT_EQ(drive.setFaults({*parseFaultRule(k.rule).rule}), "");
        drive.clearRequests();
        c.send(mbap(9, 1, kReadState));
        if (k.reply.empty()) {
            ASSERT_TRUE(drive.waitFor([](const auto& log) { return !log.empty(); }, std::chrono::seconds(10)));
            EXPECT_FALSE(drive.requests().front().answered);
            drive.clearFaults();
            c.send(mbap(10, 1, kReadState));
            EXPECT_EQ(c.receive(), mbap(10, 1, {3, 2, 0, 3}));  // nothing came before it
        } else {
            EXPECT_EQ(c.receive(), k.reply);
        }
    }
}

// Over TCP a repeated reply is the same frame twice, its transaction id included.
TEST(TcpFront, ARepeatedReplyComesTwiceWithItsTransactionId) {
    SimOptions o;
    o.tcpPort = 0;
    SimulatedDrive drive(o);
    ASSERT_EQ(drive.error(), "");
    ASSERT_EQ(drive.setFaults({*parseFaultRule("repeat 5").rule}), "");
    Connection c(drive.tcpPort());
    c.send(mbap(21, 1, kReadState));
    Bytes got;
    while (got.size() < 22) {
        const Bytes more = c.receive();
        if (more.empty())
            break;
        got.insert(got.end(), more.begin(), more.end());
    }
    const Bytes reply = mbap(21, 1, {3, 2, 0, 3});
    Bytes twice = reply;
    twice.insert(twice.end(), reply.begin(), reply.end());
    EXPECT_EQ(got, twice);
}

TEST(TcpFront, AFrameThatIsNotModbusEndsTheConnection) {
    SimOptions o;
    o.tcpPort = 0;
    SimulatedDrive drive(o);
    ASSERT_EQ(drive.error(), "");
    Connection c(drive.tcpPort());
    c.send({0, 1, 0, 7, 0, 6, 1, 3, 0x30, 0, 0, 1});  // protocol 7
    EXPECT_TRUE(c.closedByDrive());
    EXPECT_EQ(drive.requestCount(), 0u);
    Connection again(drive.tcpPort());  // the drive still listens
    again.send(mbap(1, 1, kReadState));
    EXPECT_EQ(again.receive(), mbap(1, 1, {3, 2, 0, 3}));
}
