#pragma once
// The Modbus TCP client on libmodbus: one connection to a drive, or to a
// gateway in front of one, and one request-and-reply exchange at a time
// whatever thread calls. Functions 3 and 6 give the same result values and
// error kinds as the RTU client (ModbusClient).
//
// The connection: open() resolves the host and connects; a host that does not
// resolve and a port where nothing listens fail at once with their own texts.
// A connection lost between or during transactions fails that transaction
// (LinkError::Io, "Connection to HOST:PORT lost"); the next one connects anew.
// Every request carries a transaction id of its own (1, 2, 3, ...), and only
// the reply with that id answers it: another one (a reply sent twice, a
// gateway's exception followed by the drive's late answer) is thrown away,
// logged and counted (ReadResult::strays), never taken for a later request's.
// A time-out also ends the connection: a reply that comes late then never
// arrives at all, and a fresh connection over TCP costs little.

#include <QString>

#include <chrono>
#include <cstdint>
#include <mutex>

#include "common/outcome.h"
#include "common/timing.h"
#include "link/settings.h"
#include "link/transport.h"

struct _modbus;

namespace vdx {

class ModbusTcpClient final : public RegisterTransport {
public:
    // Host and port from settings.Address ("tcp://HOST[:PORT]"), the unit id
    // from settings.InverterAddress: 1 to 247, or 255 for a gateway or drive
    // that ignores it. The response time-out of `timing` bounds the connect
    // and each reply; its byte time-out the gaps inside a reply.
    explicit ModbusTcpClient(const Modbusinis& settings, const LinkTiming& timing = {});
    ModbusTcpClient(const TcpAddress& address, uint8_t unitId, const LinkTiming& timing = {});
    ~ModbusTcpClient();
    ModbusTcpClient(const ModbusTcpClient&) = delete;
    ModbusTcpClient& operator=(const ModbusTcpClient&) = delete;

    // Checks the address and unit id, resolves the host and connects. Returns
    // the error text, empty on success; on failure the client stays closed.
    QString open() override;
    // Ends the connection; transactions then fail with LinkError::Closed.
    void close() override;
    // Open from a successful open() until close(), also while a lost
    // connection waits to be made again by the next transaction.
    bool isOpen() const override;

    ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) override;
    // The echo must repeat the request whole.
    WriteResult writeSingleRegister(uint16_t address, uint16_t value) override;
    // 1 to 247 or 255; the connection stays as it is.
    bool setStation(uint8_t station) override;
    // The last request as sent (its header included) and its reply, when one came.
    void copyLastFrames(RawFrames& into) const override;

    const TcpAddress& address() const { return address_; }
    uint8_t unitId() const { return unit_; }
    // "host:port" as the error texts name it.
    QString hostPort() const { return hostPortText(address_); }

private:
    struct Exchange {
        int length = 0;  // of the reply read, MBAP header included
        LinkError kind = LinkError::None;
        QString error;
        int exceptionCode = 0;
        std::chrono::microseconds turnaround{0};  // from sending to the whole reply, when one came
        int strays = 0;                           // replies with another transaction id, thrown away
    };
    QString connectLocked();
    void dropLocked();
    // Sends the 6-byte request (unit id and PDU) behind an MBAP header with
    // the next transaction id, and reads until the reply with that id,
    // connecting first if need be. A reply that is an exception, or whose
    // header does not fit the request, is an error.
    Exchange exchangeLocked(const uint8_t* request, uint8_t* reply);
    QString lostText() const;

    const LinkTiming timing_;
    TcpAddress address_;
    QString addressError_;  // why the address is unusable; empty when it is fine
    uint8_t unit_;          // changes only under mutex_ (setStation)

    // Guards everything below: held from sending a request until its reply
    // has been read or has timed out, and by open and close.
    mutable std::mutex mutex_;
    _modbus* ctx_ = nullptr;  // the connection; null between a loss and the next transaction
    bool open_ = false;
    uint16_t transactionId_ = 0;  // of the last request sent
    RawFrames frames_;            // the bytes of the last transaction
};

}  // namespace vdx
