#include "link/modbus_client.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "link/ports.h"
#include "link/register_map.h"
#include "link/serial_linux.h"

namespace vdx {

namespace {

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

QString libmodbusText(int err) {
    static std::mutex m;
    std::lock_guard lock(m);
    return QString::fromLocal8Bit(modbus_strerror(err));
}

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
    : settings_(settings),
      timing_(timing),
      devicePath_(vdx::devicePath(settings.Address)),
      silence_(interFrameSilence(settings)),
      confirmWindow_(std::min(std::chrono::duration_cast<std::chrono::microseconds>(timing.responseTimeout) / 2,
                              std::max<std::chrono::microseconds>(10 * silence_, std::chrono::milliseconds(50)))) {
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
    // Where libmodbus' own words are wrong or unhelpful, the program's.
    if (err == MODBUS_ENOBASE)
        return QStringLiteral("Exception reply with the invalid code 0");
    if (err == ECONNRESET || err == ENXIO || err == ENODEV)
        return QStringLiteral("Serial device disconnected");
    if (err == EMBBADSLAVE)  // the first byte was not the station: another station's frame, or noise
        return QStringLiteral("Reply from another station, or noise on the line");
    return libmodbusText(err);
}

QString ModbusClient::open() {
    std::lock_guard lock(mutex_);
    if (open_)
        return {};
    openErrno_ = 0;
    const auto fail = [this](int err) {
        openErrno_ = err;
        return errorTextLocked(err);
    };
    if (ctx_ == nullptr)
        return fail(createErrno_);
    // Everything libmodbus would otherwise take from its defaults is set here.
    if (modbus_set_slave(ctx_, settings_.InverterAddress) != 0)
        return fail(errno);
    modbus_set_debug(ctx_, FALSE);  // no frame trace, ever
    if (modbus_set_error_recovery(ctx_, MODBUS_ERROR_RECOVERY_NONE) != 0)
        return fail(errno);
    // libmodbus takes seconds and microseconds apart; the microseconds stay below one second.
    const auto sec = [](std::chrono::milliseconds ms) { return static_cast<uint32_t>(ms.count() / 1000); };
    const auto usec = [](std::chrono::milliseconds ms) { return static_cast<uint32_t>((ms.count() % 1000) * 1000); };
    if (modbus_set_response_timeout(ctx_, sec(timing_.responseTimeout), usec(timing_.responseTimeout)) != 0 ||
        modbus_set_byte_timeout(ctx_, sec(timing_.byteTimeout), usec(timing_.byteTimeout)) != 0)
        return fail(errno);
    if (modbus_connect(ctx_) != 0)
        return fail(errno);
    const int fd = modbus_get_socket(ctx_);
    int err = serial::claimExclusive(fd);
    if (err == 0) {
        err = serial::applyBaudRate(fd, settings_.BaudRate);
        if (err != 0)
            serial::releaseExclusive(fd);
    }
    if (err != 0) {
        modbus_close(ctx_);
        return fail(err);
    }
    serial::clearModemLines(fd);
    serial::discardInput(fd);
    open_ = true;
    identity_ = identifyAdapter(settings_.Address);  // while it is there: what finds it again after an unplug
    outOfStep_ = drainFirst_ = frameError_ = countLost_ = longDrain_ = answering_ = false;
    owed_ = 0;
    lastLineActivity_ = std::chrono::steady_clock::now();
    return {};
}

QString ModbusClient::openAdvice() const {
    std::lock_guard lock(mutex_);
    if (openErrno_ == 0)
        return {};
    return QString::fromStdString(serial::openAdvice(devicePath_.toStdString(), openErrno_));
}

bool ModbusClient::portLost() const {
    std::lock_guard lock(mutex_);
    return open_ && serial::deviceGone(modbus_get_socket(ctx_));
}

std::optional<QString> ModbusClient::portBack() const {
    AdapterIdentity identity;
    {
        std::lock_guard lock(mutex_);
        identity = identity_;
    }
    return findAdapter(identity);
}

void ModbusClient::copyLastFrames(RawFrames& into) const {
    std::lock_guard lock(mutex_);
    frames_.copyTo(into);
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
    if (err == EMBBADDATA || err == EMBBADEXC || err == EMBUNKEXC || err == EMBMDATA || err == MODBUS_ENOBASE)
        return LinkError::BadReply;
    if (err > MODBUS_ENOBASE && err <= EMBXGTAR)
        return LinkError::Exception;
    return LinkError::Io;
}

std::chrono::microseconds ModbusClient::resyncWindow(int replyBytes) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(timing_.responseTimeout) +
           frameTime(settings_, replyBytes);
}

int ModbusClient::drainRepliesLocked(std::chrono::microseconds quiet, std::chrono::microseconds limit) {
    using namespace std::chrono;
    const int fd = modbus_get_socket(ctx_);
    const auto end = steady_clock::now() + limit;
    bool paid = false;
    for (;;) {
        const auto left = duration_cast<microseconds>(end - steady_clock::now());
        if (left <= microseconds(0))
            return serial::inputPending(fd) ? -1 : 0;
        // Once the replies owed have come, only the end of the last frame is waited for.
        const microseconds window = paid && owed_ == 0 && !countLost_ ? std::min(quiet, 2 * silence_) : quiet;
        if (!serial::inputArrivesWithin(fd, std::min(window, left)))
            return 0;
        uint8_t frame[MODBUS_RTU_MAX_ADU_LENGTH];
        errno = 0;
        const int rc = modbus_receive_confirmation(ctx_, frame);
        const int err = errno;
        lastLineActivity_ = steady_clock::now();
        if (rc < 0 && classify(err) == LinkError::Io)
            return err != 0 ? err : EIO;  // the port itself failed: nothing more will come
        if (rc > 0 && frame[0] == settings_.InverterAddress && owed_ > 0 && !countLost_) {
            --owed_;  // a late reply, in its turn
            paid = true;
            continue;
        }
        // A broken frame, another station's, or a reply nobody is owed: how
        // many replies are still on their way is no longer known.
        countLost_ = true;
        outOfStep_ = true;
        serial::drainUntilQuiet(fd, 2 * silence_, resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH));
        lastLineActivity_ = steady_clock::now();
    }
}

bool ModbusClient::prepareLineLocked(bool write, LinkError& kind, QString& error) {
    using namespace std::chrono;
    const int fd = modbus_get_socket(ctx_);
    const microseconds limit = duration_cast<microseconds>(timing_.lateReplyLimit);
    int drained = 0;
    if (drainFirst_ && !write) {
        if (longDrain_ && owed_ > 0) {
            // The drive answered until this time-out: its reply is late, or the
            // request was lost on its way. Wait for the reply, for at most the
            // late-reply limit of silence; after that it never comes.
            drained = drainRepliesLocked(limit, 3 * limit);
            if (drained == 0 && !countLost_)
                owed_ = 0;
        } else {
            // The drive did not answer before either: let the line fall silent
            // for the resync window; replies still owed after it are passed
            // over in their turn.
            const auto window = resyncWindow(replyBytes_);
            drained = drainRepliesLocked(window - confirmWindow_, 8 * window);
        }
        drainFirst_ = longDrain_ = false;
    } else if (frameError_) {
        // The broken frame was complete; a few character times of silence
        // make sure nothing of it is left.
        serial::drainUntilQuiet(fd, 2 * silence_, resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH));
    }
    frameError_ = false;
    // 3.5 characters of silence before every request; libmodbus sends at once.
    const auto earliest = lastLineActivity_ + silence_;
    if (drained <= 0 && steady_clock::now() < earliest)
        std::this_thread::sleep_until(earliest);
    if (drained <= 0 && serial::inputPending(fd)) {
        if (write) {
            // A command does not wait for late replies (it finds its own echo
            // among them), only for the end of the frame under way.
            drained = drainRepliesLocked(2 * silence_, resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH));
        } else {
            // Bytes while nothing was asked: a late reply, counted if one is owed.
            // Whatever else comes is drained, and the next reply must prove itself.
            const auto window = resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH);
            drained = drainRepliesLocked(window, 8 * window);
            outOfStep_ = true;
        }
    }
    if (drained <= 0 && countLost_ && !write) {
        // Which of the frames still to come answers which request is unknown:
        // only a silence longer than any late reply sets the count again.
        owed_ = 0;
        drained = drainRepliesLocked(limit, 3 * limit);
        owed_ = 0;
        if (drained == 0) {
            countLost_ = false;
            outOfStep_ = true;
        }
    } else if (owed_ > 0 && steady_clock::now() - lastLineActivity_ >= limit) {
        owed_ = 0;  // silent for longer than any late reply: those owed never come
    }
    if (drained > 0) {
        kind = classify(drained);
        error = errorTextLocked(drained);
        return false;
    }
    if (drained < 0 || (countLost_ && !write)) {
        kind = LinkError::BadReply;
        error = QStringLiteral("The line does not fall silent: replies cannot be told apart");
        return false;
    }
    if (owed_ == 0 && !countLost_)
        serial::discardInput(fd);
    return true;
}

int ModbusClient::exchangeLocked(const uint8_t* request, int length, uint8_t* reply, int& err) {
    const bool write = request[1] == kWriteSingleRegister;
    const bool wasAnswering = answering_;
    err = 0;
    errno = 0;
    if (modbus_send_raw_request(ctx_, request, length) < 0) {
        err = errno;
        return 0;
    }
    const int fd = modbus_get_socket(ctx_);
    const auto responseTimeout = std::chrono::duration_cast<std::chrono::microseconds>(timing_.responseTimeout);
    bool passedOver = false;
    for (;;) {
        if (serial::waitForInput(fd, responseTimeout) == serial::InputWait::Quiet) {
            // Not a byte: this request's reply is owed now too. When a read
            // passed an earlier reply over, the read itself may instead have
            // been lost on its way: the count holds only after a long silence.
            err = ETIMEDOUT;
            if (passedOver && !write)
                countLost_ = true;
            ++owed_;
            longDrain_ = wasAnswering && !passedOver;
            answering_ = passedOver;
            return 0;
        }
        errno = 0;
        const int rc = modbus_receive_confirmation(ctx_, reply);
        if (rc < 0) {
            // A frame that broke off (a time-out between its bytes), a broken
            // one, or the port failed: whose frame it was is not known while
            // replies are owed. A frame that broke off is not owed: it came.
            err = errno;
            if (owed_ > 0 || countLost_)
                countLost_ = true;
            return 0;
        }
        if (rc == 0 || reply[0] != request[0]) {
            err = EMBBADSLAVE;  // libmodbus filters another station's frame to an empty one
            if (owed_ > 0 || countLost_)
                countLost_ = true;
            return 0;
        }
        answering_ = true;
        if (owed_ == 0 && !countLost_)
            return rc;
        if (write && rc == 8 && std::equal(request, request + 6, reply)) {
            // A write's echo repeats the request whole: replies before it were
            // earlier ones, and none is owed any more.
            owed_ = 0;
            return rc;
        }
        // The reply to an earlier request that timed out: it is passed over.
        if (owed_ > 0)
            --owed_;
        passedOver = true;
    }
}

void ModbusClient::finishLocked(LinkError& kind, QString& error) {
    using namespace std::chrono;
    const int fd = modbus_get_socket(ctx_);
    // The line was last busy now: the check below is part of the silence before the next request.
    lastLineActivity_ = steady_clock::now();
    if (kind == LinkError::None || kind == LinkError::Exception) {
        // A reply was read whole. It answers this request only if nothing follows it.
        const microseconds window = outOfStep_ ? confirmWindow_ : silence_;
        if (serial::inputArrivesWithin(fd, window)) {
            kind = LinkError::BadReply;
            error = QStringLiteral("Reply followed by more data: the line is out of step");
            outOfStep_ = true;
            drainFirst_ = true;
        } else {
            outOfStep_ = false;
        }
    } else if (kind == LinkError::Timeout) {
        outOfStep_ = true;
        drainFirst_ = true;
    } else if (kind == LinkError::BadCrc || kind == LinkError::ForeignStation || kind == LinkError::BadReply) {
        frameError_ = true;
    }
}

namespace {

// The error of a reply to `function` that came whole from the right station, 0 when it is the answer expected.
int replyError(const uint8_t* reply, int length, uint8_t function, int expectedLength) {
    if (length == 5 && reply[1] == (function | 0x80))
        return reply[2] < MODBUS_EXCEPTION_MAX ? MODBUS_ENOBASE + reply[2] : EMBBADEXC;  // code 0: MODBUS_ENOBASE
    if (length != expectedLength || reply[1] != function)
        return EMBBADDATA;
    return 0;
}

}  // namespace

bool ModbusClient::setStation(uint8_t station) {
    std::lock_guard lock(mutex_);
    if (station < 1 || station > 247 || ctx_ == nullptr)
        return false;
    if (station == settings_.InverterAddress)
        return true;
    if (modbus_set_slave(ctx_, station) != 0)
        return false;
    settings_.InverterAddress = station;
    // What the station before still owes is no answer for this one: a late
    // reply of it carries the other station's address and fails as such.
    owed_ = 0;
    countLost_ = longDrain_ = answering_ = drainFirst_ = outOfStep_ = false;
    return true;
}

ReadResult ModbusClient::readHoldingRegisters(uint16_t address, uint16_t quantity) {
    std::lock_guard lock(mutex_);
    ReadResult r;
    frames_.clear();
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
    if (!prepareLineLocked(false, r.kind, r.error))
        return r;
    replyBytes_ = 5 + 2 * quantity;
    const uint8_t request[6] = {settings_.InverterAddress,           kReadHoldingRegisters,
                                static_cast<uint8_t>(address >> 8),  static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity & 0xFF)};
    uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
    int err = 0;
    const auto sent = std::chrono::steady_clock::now();
    const int rc = exchangeLocked(request, sizeof request, reply, err);
    const auto turnaround =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
    frames_.setRtuRequest(request, sizeof request);
    if (rc > 0)
        frames_.setReply({reply, static_cast<std::size_t>(rc)});
    if (err == 0) {
        err = replyError(reply, rc, kReadHoldingRegisters, replyBytes_);
        if (err == 0 && reply[2] != 2 * quantity)
            err = EMBBADDATA;
    }
    if (rc > 0)
        r.turnaround = turnaround;
    if (err != 0) {
        r.kind = classify(err);
        r.error = errorTextLocked(err);
        if (r.kind == LinkError::Exception)
            r.exceptionCode = err - MODBUS_ENOBASE;
    } else {
        r.values.resize(quantity);
        for (std::size_t i = 0; i < quantity; ++i)
            r.values[i] = static_cast<uint16_t>(reply[3 + 2 * i] << 8 | reply[4 + 2 * i]);
    }
    finishLocked(r.kind, r.error);
    if (!r.ok())
        r.values.clear();
    if (r.kind != LinkError::Exception)
        r.exceptionCode = 0;
    return r;
}

WriteResult ModbusClient::writeSingleRegister(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    WriteResult w;
    frames_.clear();
    if (!open_) {
        w.kind = LinkError::Closed;
        w.error = QStringLiteral("Serial port not open");
        return w;
    }
    if (!prepareLineLocked(true, w.kind, w.error))
        return w;
    replyBytes_ = 8;
    // Sent raw so that the whole echo can be compared: libmodbus 3.1.6 checks only its length.
    const uint8_t request[6] = {settings_.InverterAddress,          kWriteSingleRegister,
                                static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(value >> 8),   static_cast<uint8_t>(value & 0xFF)};
    uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
    int err = 0;
    const auto sent = std::chrono::steady_clock::now();
    const int rc = exchangeLocked(request, sizeof request, reply, err);
    const auto turnaround =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent);
    frames_.setRtuRequest(request, sizeof request);
    if (rc > 0)
        frames_.setReply({reply, static_cast<std::size_t>(rc)});
    if (err == 0) {
        err = replyError(reply, rc, kWriteSingleRegister, replyBytes_);
        for (int i = 2; err == 0 && i < 6; ++i)
            if (reply[i] != request[i])
                err = EMBBADDATA;
    }
    if (rc > 0)
        w.turnaround = turnaround;
    if (err != 0) {
        w.kind = classify(err);
        w.error = errorTextLocked(err);
        if (w.kind == LinkError::Exception)
            w.exceptionCode = err - MODBUS_ENOBASE;
    }
    finishLocked(w.kind, w.error);
    if (w.kind != LinkError::Exception)
        w.exceptionCode = 0;
    return w;
}

}  // namespace vdx
