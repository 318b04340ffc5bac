#pragma once
// Read all and write all through the drive link: each read or write is one
// transfer step of the link thread; or straight on a transport, for a
// program whose one thread is its link thread (the command line).

#include "values/param_transfer.h"

namespace vdx {

class DriveLink;
class RegisterTransport;

// A ParameterBus on the drive link: function 3 (quantity 1, or a run of
// registers for the fast read), function 6.
// For a worker thread (or the command line), never the GUI thread: each call
// waits for its transaction.
class LinkBus : public ParameterBus {
public:
    explicit LinkBus(DriveLink& link) : link_(link) {}
    ReadResult readRegister(uint16_t address) override;
    ReadResult readRegisters(uint16_t address, uint16_t count) override;
    WriteResult writeRegister(uint16_t address, uint16_t value) override;

private:
    DriveLink& link_;
};

// A ParameterBus straight on a transport: each call is the transaction
// itself. Only for the thread that owns the transport (no poller, no other
// caller): the command line, which has no GUI thread to keep free.
class TransportBus : public ParameterBus {
public:
    explicit TransportBus(RegisterTransport& transport) : transport_(transport) {}
    ReadResult readRegister(uint16_t address) override;
    ReadResult readRegisters(uint16_t address, uint16_t count) override;
    WriteResult writeRegister(uint16_t address, uint16_t value) override;

private:
    RegisterTransport& transport_;
};

}  // namespace vdx
