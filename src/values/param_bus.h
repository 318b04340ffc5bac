#pragma once
// Read all and write all on the shared Modbus client.

#include <memory>

#include "values/param_transfer.h"

namespace vdx {

class ModbusClient;

// A ParameterBus on one Modbus client: function 3 with quantity 1, function 6.
// Safe to use from a worker thread: the client serialises its transactions.
class ClientBus : public ParameterBus {
public:
    explicit ClientBus(std::shared_ptr<ModbusClient> client);
    RegisterReply readRegister(uint16_t address) override;
    void writeRegister(uint16_t address, uint16_t value) override;

private:
    std::shared_ptr<ModbusClient> client_;
};

}  // namespace vdx
