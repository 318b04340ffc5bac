#include "values/param_bus.h"

#include "link/modbus_client.h"

namespace vdx {

ClientBus::ClientBus(std::shared_ptr<ModbusClient> client) : client_(std::move(client)) {}

RegisterReply ClientBus::readRegister(uint16_t address) {
    RegisterReply reply;
    const ReadResult result = client_->readHoldingRegisters(address, 1);
    if (!result.ok()) {
        reply.failed = true;
        reply.error = result.error;
    } else {
        reply.values = result.values;
    }
    return reply;
}

void ClientBus::writeRegister(uint16_t address, uint16_t value) {
    (void)client_->writeSingleRegister(address, value);  // results of writes are not looked at
}

}  // namespace vdx
