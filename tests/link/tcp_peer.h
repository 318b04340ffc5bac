#pragma once
// A small Modbus TCP peer of the tests that misbehaves on purpose: it answers
// function 3 from a register map, and either sends every reply twice, or acts
// as a gateway whose drive answers late: every n-th request gets exception 11
// (target device failed to respond), and the drive's real answer to it, with
// that request's transaction id, comes just before the reply to the next
// request. Both happen in a fixed order, so nothing depends on timing.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace linktest {

class TcpPeer {
public:
    enum class Mode { EveryReplyTwice, GatewayLateAnswer };

    TcpPeer(Mode mode, std::map<uint16_t, uint16_t> registers, int lateEvery = 5)
        : mode_(mode), registers_(std::move(registers)), lateEvery_(lateEvery) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        int pipeFds[2];
        if (::pipe(pipeFds) == 0) {
            wakeRead_ = pipeFds[0];
            wakeWrite_ = pipeFds[1];
        }
        thread_ = std::thread([this] { run(); });
    }
    ~TcpPeer() {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &b, 1);
        thread_.join();
        for (const int fd : {listen_, wakeRead_, wakeWrite_}) ::close(fd);
    }
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    uint16_t port() const { return port_; }
    // The transaction ids of the requests received, in order.
    std::vector<uint16_t> transactionIds() const {
        std::lock_guard lock(mutex_);
        return ids_;
    }

private:
    // Waits for `fd` to be readable; false when the peer is asked to stop.
    bool readable(int fd) const {
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        while (::poll(p, 2, -1) < 0) {
        }
        return (p[1].revents & POLLIN) == 0;
    }

    static std::vector<uint8_t> frame(uint16_t tid, std::vector<uint8_t> pdu) {
        const auto length = static_cast<uint16_t>(pdu.size() + 1);
        std::vector<uint8_t> out = {static_cast<uint8_t>(tid >> 8),    static_cast<uint8_t>(tid & 0xFF),    0, 0,
                                    static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF), 1};
        out.insert(out.end(), pdu.begin(), pdu.end());
        return out;
    }

    std::vector<uint8_t> answer(const uint8_t* request) const {
        const uint16_t address = static_cast<uint16_t>(request[8] << 8 | request[9]);
        const uint16_t count = static_cast<uint16_t>(request[10] << 8 | request[11]);
        std::vector<uint8_t> pdu = {3, static_cast<uint8_t>(2 * count)};
        for (uint16_t i = 0; i < count; ++i) {
            const auto it = registers_.find(static_cast<uint16_t>(address + i));
            if (request[7] != 3 || it == registers_.end())
                return {static_cast<uint8_t>(request[7] | 0x80), 2};
            pdu.push_back(static_cast<uint8_t>(it->second >> 8));
            pdu.push_back(static_cast<uint8_t>(it->second & 0xFF));
        }
        return pdu;
    }

    void run() {
        if (!readable(listen_))
            return;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        std::vector<uint8_t> buffer;
        std::vector<uint8_t> held;  // the drive's late answer, sent before the next reply
        int requests = 0;
        while (fd >= 0 && readable(fd)) {
            uint8_t chunk[256];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0)
                break;
            buffer.insert(buffer.end(), chunk, chunk + n);
            while (buffer.size() >= 12) {
                const uint16_t tid = static_cast<uint16_t>(buffer[0] << 8 | buffer[1]);
                {
                    std::lock_guard lock(mutex_);
                    ids_.push_back(tid);
                }
                std::vector<uint8_t> reply = frame(tid, answer(buffer.data()));
                std::vector<uint8_t> out = held;
                held.clear();
                if (mode_ == Mode::EveryReplyTwice) {
                    out.insert(out.end(), reply.begin(), reply.end());
                    out.insert(out.end(), reply.begin(), reply.end());
                } else if (++requests % lateEvery_ == 0) {
                    const std::vector<uint8_t> gatewayFailed = frame(tid, {static_cast<uint8_t>(buffer[7] | 0x80), 11});
                    out.insert(out.end(), gatewayFailed.begin(), gatewayFailed.end());
                    held = reply;
                } else {
                    out.insert(out.end(), reply.begin(), reply.end());
                }
                buffer.erase(buffer.begin(), buffer.begin() + 12);
                if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()))
                    break;
            }
        }
        if (fd >= 0)
            ::close(fd);
    }

    const Mode mode_;
    const std::map<uint16_t, uint16_t> registers_;
    const int lateEvery_;
    int listen_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;  // Protects ids_.
    std::vector<uint16_t> ids_;
    std::thread thread_;
};

}  // namespace linktest
