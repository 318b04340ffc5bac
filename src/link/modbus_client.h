#pragma once
// The Modbus RTU master client on libmodbus: one serial port, one station, one
// request-and-reply exchange at a time whatever thread calls.

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "link/settings.h"

struct _modbus;

namespace vdx {

// Why a transaction failed.
enum class LinkError {
    None,
    Closed,          // the port is not open (open failed or client closed)
    Timeout,         // no (complete) reply within the time-out
    BadCrc,          // reply with a wrong checksum
    ForeignStation,  // reply from another station
    BadReply,        // wrong function, byte count or write echo
    Exception,       // the drive answered with an exception
    Io,              // the port failed (device gone, write error)
};

struct ReadResult {
    std::vector<uint16_t> values;  // exactly the quantity asked for when ok()
    QString error;                 // the client's error text; empty on success
    LinkError kind = LinkError::None;
    bool ok() const { return kind == LinkError::None; }
};

struct WriteResult {
    QString error;
    LinkError kind = LinkError::None;
    bool ok() const { return kind == LinkError::None; }
};

// Silence the line needs between two frames: 3.5 characters, or a fixed
// 1750 µs above 19200 baud.
std::chrono::microseconds interFrameSilence(const Modbusinis& settings);

// Wire time of `bytes` characters with the record's framing (start, data, parity, stop bits).
std::chrono::microseconds frameTime(const Modbusinis& settings, int bytes);

class ModbusClient {
public:
    static constexpr std::chrono::milliseconds kResponseTimeout{500};
    static constexpr std::chrono::milliseconds kByteTimeout{500};

    // Builds the client for `settings` (device path, line parameters, station);
    // the port stays closed until open().
    explicit ModbusClient(const Modbusinis& settings);
    ~ModbusClient();
    ModbusClient(const ModbusClient&) = delete;
    ModbusClient& operator=(const ModbusClient&) = delete;

    // Opens the port exclusively and sets line parameters and time-outs; on any
    // failure the port is closed again. Returns the error text, empty on success.
    QString open();
    // Restores the port's previous line settings and releases it. Transactions then fail with LinkError::Closed.
    void close();
    bool isOpen() const;

    // Function 3 at the client's station. Every failure is an error value.
    ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity);
    // Function 6 at the client's station; the echo must equal the request.
    WriteResult writeSingleRegister(uint16_t address, uint16_t value);

    const Modbusinis& settings() const { return settings_; }
    QString devicePath() const { return devicePath_; }

private:
    void prepareLineLocked();
    void finishLocked(LinkError kind);
    QString errorTextLocked(int err) const;
    static LinkError classify(int err);

    const Modbusinis settings_;
    const QString devicePath_;
    const std::chrono::microseconds silence_;

    // Guards the libmodbus context and everything below: held from sending a
    // request until its reply has been read or has timed out, and by open/close.
    mutable std::mutex mutex_;
    _modbus* ctx_ = nullptr;
    int createErrno_ = 0;  // why the context could not be made
    bool open_ = false;
    std::chrono::steady_clock::time_point lastLineActivity_{};
    bool resync_ = false;  // the last exchange went wrong: drain the line before the next request
};

// The one shared client: absent until the first OK, replaced only by modbusRun.
// Callers take a reference for each transaction, so a replaced client lives on
// until its last transaction has returned.
class SharedClient {
public:
    std::shared_ptr<ModbusClient> get() const;
    void set(std::shared_ptr<ModbusClient> c);
    explicit operator bool() const { return get() != nullptr; }
    std::shared_ptr<ModbusClient> operator->() const { return get(); }

private:
    mutable std::mutex mutex_;  // guards ptr_ only; transactions lock the client itself
    std::shared_ptr<ModbusClient> ptr_;
};

extern SharedClient client;

}  // namespace vdx
