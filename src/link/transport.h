#pragma once
// The register transactions the link thread makes, behind one interface: the
// libmodbus client on a serial port (ModbusClient) and the in-memory fake
// drive of the tests (FakeDrive). Only the link thread calls a transport.

#include <QString>

#include <cstdint>
#include <optional>

#include "common/outcome.h"

namespace vdx {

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
};

}  // namespace vdx
