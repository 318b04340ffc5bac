#pragma once
// Shared pieces of the value tests that talk to a fake drive or to files: a
// bus on a fake drive, bare parameter rows, and a file written whole.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

#include "link/fake_drive.h"
#include "link/transport.h"
#include "models/vdx_types.h"
#include "values/param_transfer.h"

namespace valuestest {

// The bulk transfers' bus on a fake drive, one register a read.
class DriveBus : public vdx::ParameterBus {
public:
    explicit DriveBus(vdx::FakeDrive& drive) : transport_(drive.connect()) { transport_->open(); }
    vdx::ReadResult readRegister(uint16_t address) override { return transport_->readHoldingRegisters(address, 1); }
    vdx::WriteResult writeRegister(uint16_t address, uint16_t value) override {
        return transport_->writeSingleRegister(address, value);
    }

protected:
    vdx::RegisterTransport& transport() { return *transport_; }

private:
    std::unique_ptr<vdx::RegisterTransport> transport_;
};

// A row at group `group`, serial `serial`, with no value.
inline VDX_code row(uint16_t group, uint16_t serial, bool header = false) {
    VDX_code r;
    r.FirstMenu = header;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    return r;
}

inline void set(VDX_code& r, uint16_t value) {
    r.CurrentValue = value;
    r.CurrentValueValid = true;
}

// Whether `bytes` went whole into a new file at `path`.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace valuestest
