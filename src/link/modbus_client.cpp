#include "link/modbus_client.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <thread>

#include "link/ports.h"
#include "link/register_map.h"
#include "link/serial_linux.h"

namespace vdx {

namespace {

// modbus_strerror falls back to strerror, which shares one buffer between threads.
std::mutex& errorTextMutex() {
    static std::mutex m;  // guards calls of modbus_strerror / strerror
    return m;
}

int charBits(const Modbusinis& s) {
    const int parity = (s.Parity == QLatin1String("N") || s.Parity.isEmpty()) ? 0 : 1;
    return 1 + s.DataBits + parity + s.StopBits;
}

bool validSettings(const Modbusinis& s) {
    const bool parityOk =
        s.Parity == QLatin1String("N") || s.Parity == QLatin1String("O") || s.Parity == QLatin1String("E");
    return parityOk && s.BaudRate > 0 && s.DataBits >= 5 && s.DataBits <= 8 && (s.StopBits == 1 || s.StopBits == 2) &&
           s.InverterAddress >= 1 && s.InverterAddress <= 247 && !s.Address.isEmpty();
}

}  // namespace

std::chrono::microseconds interFrameSilence(const Modbusinis& s) {
    if (s.BaudRate > 19200 || s.BaudRate <= 0)
        return std::chrono::microseconds(1750);
    return std::chrono::microseconds((35LL * charBits(s) * 1'000'000 + 10LL * s.BaudRate - 1) / (10LL * s.BaudRate));
}

std::chrono::microseconds frameTime(const Modbusinis& s, int bytes) {
    if (s.BaudRate <= 0)
        return std::chrono::microseconds(0);
    return std::chrono::microseconds((static_cast<long long>(bytes) * charBits(s) * 1'000'000 + s.BaudRate - 1) /
                                     s.BaudRate);
}

ModbusClient::ModbusClient(const Modbusinis& settings, const LinkTiming& timing)
    : settings_(settings), timing_(timing), devicePath_(vdx::devicePath(settings.Address)), silence_(interFrameSilence(settings)) {
    if (!validSettings(settings_)) {
        createErrno_ = EINVAL;
        return;
    }
    const QByteArray device = devicePath_.toLocal8Bit();
    const char parity = settings_.Parity.at(0).toLatin1();
    ctx_ = modbus_new_rtu(device.constData(), settings_.BaudRate, parity, settings_.DataBits, settings_.StopBits);
    if (ctx_ == nullptr)
        createErrno_ = errno != 0 ? errno : EINVAL;
}

ModbusClient::~ModbusClient() {
    close();
    std::lock_guard lock(mutex_);
    if (ctx_ != nullptr)
        modbus_free(ctx_);
    ctx_ = nullptr;
}

QString ModbusClient::errorTextLocked(int err) const {
    std::lock_guard textLock(errorTextMutex());
    return QString::fromLocal8Bit(modbus_strerror(err));
}

QString ModbusClient::open() {
    std::lock_guard lock(mutex_);
    if (open_)
        return {};
    if (ctx_ == nullptr)
        return errorTextLocked(createErrno_);
    // Everything libmodbus would otherwise take from its defaults is set here.
    if (modbus_set_slave(ctx_, settings_.InverterAddress) != 0)
        return errorTextLocked(errno);
    modbus_set_debug(ctx_, FALSE);  // no frame trace, ever
    if (modbus_set_error_recovery(ctx_, MODBUS_ERROR_RECOVERY_NONE) != 0)
        return errorTextLocked(errno);
    // libmodbus takes seconds and microseconds apart; the microseconds stay below one second.
    const auto sec = [](std::chrono::milliseconds ms) { return static_cast<uint32_t>(ms.count() / 1000); };
    const auto usec = [](std::chrono::milliseconds ms) { return static_cast<uint32_t>((ms.count() % 1000) * 1000); };
    if (modbus_set_response_timeout(ctx_, sec(timing_.responseTimeout), usec(timing_.responseTimeout)) != 0 ||
        modbus_set_byte_timeout(ctx_, sec(timing_.byteTimeout), usec(timing_.byteTimeout)) != 0)
        return errorTextLocked(errno);
    if (modbus_connect(ctx_) != 0)
        return errorTextLocked(errno);
    const int fd = modbus_get_socket(ctx_);
    int err = serial::claimExclusive(fd);
    if (err == 0) {
        err = serial::applyBaudRate(fd, settings_.BaudRate);
        if (err != 0)
            serial::releaseExclusive(fd);
    }
    if (err != 0) {
        modbus_close(ctx_);
        return errorTextLocked(err);
    }
    serial::clearModemLines(fd);
    serial::discardInput(fd);
    open_ = true;
    resync_ = false;
    lastLineActivity_ = std::chrono::steady_clock::now();
    return {};
}

void ModbusClient::close() {
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    serial::releaseExclusive(modbus_get_socket(ctx_));
    modbus_close(ctx_);  // restores the saved line settings
    open_ = false;
}

bool ModbusClient::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

LinkError ModbusClient::classify(int err) {
    if (err == ETIMEDOUT)
        return LinkError::Timeout;
    if (err == EMBBADCRC)
        return LinkError::BadCrc;
    if (err == EMBBADSLAVE)
        return LinkError::ForeignStation;
    if (err == EMBBADDATA || err == EMBBADEXC || err == EMBUNKEXC || err == EMBMDATA)
        return LinkError::BadReply;
    if (err > MODBUS_ENOBASE && err <= EMBXGTAR)
        return LinkError::Exception;
    return LinkError::Io;
}

void ModbusClient::prepareLineLocked() {
    using namespace std::chrono;
    const int fd = modbus_get_socket(ctx_);
    if (resync_) {
        // A late or broken reply may still be on its way: let the line fall
        // silent for one response time-out before the next request goes out.
        const auto since = steady_clock::now() - lastLineActivity_;
        const auto quiet = duration_cast<microseconds>(timing_.responseTimeout) - duration_cast<microseconds>(since);
        if (quiet > microseconds::zero())
            serial::drainUntilQuiet(fd, quiet, 4 * duration_cast<microseconds>(timing_.responseTimeout));
        resync_ = false;
    }
    // 3.5 characters of silence before every request; libmodbus sends at once.
    const auto earliest = lastLineActivity_ + silence_;
    if (steady_clock::now() < earliest)
        std::this_thread::sleep_until(earliest);
    serial::discardInput(fd);
}

void ModbusClient::finishLocked(LinkError kind) {
    lastLineActivity_ = std::chrono::steady_clock::now();
    // A well-formed exception reply leaves the line in order; anything else may not.
    resync_ = kind != LinkError::None && kind != LinkError::Exception;
}

ReadResult ModbusClient::readHoldingRegisters(uint16_t address, uint16_t quantity) {
    std::lock_guard lock(mutex_);
    ReadResult r;
    if (!open_) {
        r.kind = LinkError::Closed;
        r.error = QStringLiteral("Serial port not open");
        return r;
    }
    if (quantity == 0 || quantity > MODBUS_MAX_READ_REGISTERS) {
        r.kind = LinkError::BadReply;
        r.error = errorTextLocked(EMBMDATA);
        return r;
    }
    prepareLineLocked();
    r.values.resize(quantity);
    errno = 0;
    const int rc = modbus_read_registers(ctx_, address, quantity, r.values.data());
    const int err = errno;
    if (rc != quantity) {
        int e = rc < 0 ? err : EMBBADDATA;
        if (e == MODBUS_ENOBASE)
            e = EMBBADEXC;  // libmodbus gives an exception reply with code 0 as the bare base
        r.values.clear();
        r.kind = classify(e);
        r.error = errorTextLocked(e);
        if (r.kind == LinkError::Exception)
            r.exceptionCode = e - MODBUS_ENOBASE;
    }
    finishLocked(r.kind);
    return r;
}

WriteResult ModbusClient::writeSingleRegister(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    WriteResult w;
    if (!open_) {
        w.kind = LinkError::Closed;
        w.error = QStringLiteral("Serial port not open");
        return w;
    }
    prepareLineLocked();
    // Sent raw so that the whole echo can be compared: libmodbus 3.1.6 checks only its length.
    const uint8_t request[6] = {settings_.InverterAddress,          kWriteSingleRegister,
                                static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(value >> 8),   static_cast<uint8_t>(value & 0xFF)};
    int err = 0;
    errno = 0;
    if (modbus_send_raw_request(ctx_, request, sizeof request) < 0) {
        err = errno;
    } else {
        uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
        errno = 0;
        const int rc = modbus_receive_confirmation(ctx_, reply);
        if (rc < 0)
            err = errno;
        else if (rc == 0 || reply[0] != request[0])
            err = EMBBADSLAVE;  // libmodbus filters another station's frame to an empty one
        else if (rc == 5 && reply[1] == (kWriteSingleRegister | 0x80))
            err = reply[2] != 0 && reply[2] < MODBUS_EXCEPTION_MAX ? MODBUS_ENOBASE + reply[2] : EMBBADEXC;
        else if (rc != 8 || reply[1] != kWriteSingleRegister)
            err = EMBBADDATA;
        else
            for (int i = 2; i < 6; ++i)
                if (reply[i] != request[i])
                    err = EMBBADDATA;
    }
    if (err != 0) {
        w.kind = classify(err);
        w.error = errorTextLocked(err);
        if (w.kind == LinkError::Exception)
            w.exceptionCode = err - MODBUS_ENOBASE;
    }
    finishLocked(w.kind);
    return w;
}

}  // namespace vdx
