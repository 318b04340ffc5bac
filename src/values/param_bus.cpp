/*
 * Forwards register calls, LinkBus to the drive link and TransportBus to a transport, and hands
 * their results back unchanged. Both hold their target by reference, so it has to outlive the bus.
 */
#include "values/param_bus.h"

#include "link/modbus.h"
#include "link/transport.h"

namespace vdx {

ReadResult LinkBus::readRegister(uint16_t address) {
    return link_.read(address, 1);
}

ReadResult LinkBus::readRegisters(uint16_t address, uint16_t count) {
    return link_.read(address, count);
}

WriteResult LinkBus::writeRegister(uint16_t address, uint16_t value) {
    return link_.write(address, value);
}

ReadResult TransportBus::readRegister(uint16_t address) {
    return transport_.readHoldingRegisters(address, 1);
}

ReadResult TransportBus::readRegisters(uint16_t address, uint16_t count) {
    return transport_.readHoldingRegisters(address, count);
}

WriteResult TransportBus::writeRegister(uint16_t address, uint16_t value) {
    return transport_.writeSingleRegister(address, value);
}

}  // namespace vdx
