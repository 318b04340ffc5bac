#pragma once
// The register transactions the link thread makes, behind one interface: the
// libmodbus client on a serial port (ModbusClient) and the in-memory fake
// drive of the tests (FakeDrive). Only the link thread calls a transport.

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "common/outcome.h"

namespace vdx {

// The bytes of one exchange as they went over the line: the request and the
// reply that answered it, each whole (an RTU frame with its checksum, a TCP
// frame with its header). Plain bytes, copied without formatting.
struct RawFrames {
    static constexpr int kMaxRequest = 12;  // a function 3 or 6 request, the TCP header included
    static constexpr int kMaxReply = 260;   // the longest Modbus frame (TCP)
    uint8_t requestLength = 0;              // 0: nothing was sent
    uint16_t replyLength = 0;               // 0: no whole reply came (none, or a broken one)
    std::array<uint8_t, kMaxRequest> request{};
    std::array<uint8_t, kMaxReply> reply{};

    std::span<const uint8_t> requestBytes() const { return {request.data(), requestLength}; }
    std::span<const uint8_t> replyBytes() const { return {reply.data(), replyLength}; }
    // Stores the bytes given (cut to the room there is).
    void setRequest(std::span<const uint8_t> bytes);
    void setReply(std::span<const uint8_t> bytes);
    // `station` and the 5-byte PDU, with the RTU checksum appended.
    void setRtuRequest(const uint8_t* stationAndPdu, int length);
    void clear() { requestLength = 0, replyLength = 0; }
    // Copies the bytes in use into `into`, and no more.
    void copyTo(RawFrames& into) const;
    friend bool operator==(const RawFrames& a, const RawFrames& b) {
        return std::ranges::equal(a.requestBytes(), b.requestBytes()) &&
               std::ranges::equal(a.replyBytes(), b.replyBytes());
    }
};

// The Modbus RTU checksum (CRC-16, polynomial 0xA001, start 0xFFFF) of
// `bytes`; its low byte goes first on the line.
uint16_t rtuCrc(std::span<const uint8_t> bytes);

class RegisterTransport {
public:
    virtual ~RegisterTransport() = default;
    // Opens the port; returns the error text, empty on success.
    virtual QString open() = 0;
    // Releases the port; transactions then fail with LinkError::Closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // After an open that failed: what the user can do about it, in words
    // (empty when there is nothing to add to the error text).
    virtual QString openAdvice() const { return {}; }
    // Function 3 at the transport's station.
    virtual ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) = 0;
    // Function 6 at the transport's station; the echo must equal the request.
    virtual WriteResult writeSingleRegister(uint16_t address, uint16_t value) = 0;

    // Whether the device behind the open port has gone for good (a USB
    // adapter unplugged: the terminal hung up, or its node was removed), so
    // that only opening it anew can help. False for a connection that the
    // next transaction makes again (TCP) and for a failure that may pass.
    virtual bool portLost() const { return false; }
    // After portLost, with the port closed: whether the same device is there
    // again, looked up without waiting. The address to open it by (empty: the
    // one it was opened by), or nothing while it is away.
    virtual std::optional<QString> portBack() const { return std::nullopt; }

    // Addresses the next transactions to `station` on the port already open
    // (a scan walks the stations of one line so). Replies still owed by the
    // station before are not waited for: one that comes late shows as another
    // station's frame. False when the transport cannot change its station or
    // `station` is not one it may address; a scan then makes a transport per station.
    virtual bool setStation(uint8_t station) {
        (void)station;
        return false;
    }

    // The bytes of the last transaction (request and reply, when they were
    // sent and came), copied into `into`; a transport that keeps none leaves
    // it empty. Cheap: a copy of the bytes, nothing else.
    virtual void copyLastFrames(RawFrames& into) const { into.clear(); }
};

}  // namespace vdx
