#include "link/modbus_client.h"

#include <modbus/modbus.h>

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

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
    lateSeen_ = false;
    strayWatch_ = 0;
    owed_ = presumedLost_ = answerCount_ = unconfirmed_ = doubt_ = calm_ = 0;
    lastFrame_.clear();
    recentFrames_.clear();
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

namespace {

// The bytes as hex for the log: "01 03 02 00 05 78 47".
QString hexText(const uint8_t* bytes, int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text +=
            QStringLiteral("%1%2").arg(i == 0 ? QString() : QStringLiteral(" ")).arg(bytes[i], 2, 16, QLatin1Char('0'));
    return text.toUpper();
}

}  // namespace

void ModbusClient::noteFrameLocked(const uint8_t* frame, int length) {
    lastFrame_.assign(frame, frame + length);
    recentFrames_.push_back(lastFrame_);
    if (recentFrames_.size() > kRecentFrames)
        recentFrames_.pop_front();
}

bool ModbusClient::seenLatelyLocked(const uint8_t* frame, int length) const {
    return std::any_of(recentFrames_.begin(), recentFrames_.end(), [&](const std::vector<uint8_t>& f) {
        return std::equal(frame, frame + length, f.begin(), f.end());
    });
}

void ModbusClient::strayLocked(const uint8_t* frame, int length, const char* why) {
    ++strays_;
    strayWatch_ = kStrayWatch;
    outOfStep_ = true;
    calm_ = 0;
    const bool repeat = std::equal(frame, frame + length, lastFrame_.begin(), lastFrame_.end());
    // A frame the line has not carried lately may be the late reply of a
    // request presumed lost: once it has come, that one is owed nothing more.
    if (presumedLost_ > 0 && !seenLatelyLocked(frame, length))
        --presumedLost_;
    qInfo().noquote() << QStringLiteral("%1: frame thrown away (%2): %3")
                             .arg(devicePath_, QLatin1String(why), hexText(frame, length));
    noteFrameLocked(frame, length);
    if (repeat)
        return;  // the same bytes again: whichever of the two a read took, it took this value
    doubt_ += unconfirmed_;
    unconfirmed_ = 0;
}

std::chrono::microseconds ModbusClient::answerTime(const Exchange& x, int requestLength, int replyLength) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(x.came - x.sent) -
           frameTime(settings_, requestLength) - frameTime(settings_, replyLength);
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
            ++strays_;
            noteFrameLocked(frame, rc);
            paid = true;
            continue;
        }
        // A broken frame, another station's, or a reply nobody is owed: how
        // many replies are still on their way is no longer known, and a read
        // since the line was last in step may have taken another's reply.
        if (rc > 0 && frame[0] == settings_.InverterAddress) {
            strayLocked(frame, rc, "no request was owed it");
        } else {
            doubt_ += unconfirmed_;
            unconfirmed_ = 0;
        }
        countLost_ = true;
        outOfStep_ = true;
        serial::drainUntilQuiet(fd, 2 * silence_, resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH));
        lastLineActivity_ = steady_clock::now();
    }
}

int ModbusClient::takeStraysLocked() {
    using namespace std::chrono;
    const int fd = modbus_get_socket(ctx_);
    const auto end = steady_clock::now() + resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH);
    for (;;) {
        const auto left = duration_cast<microseconds>(end - steady_clock::now());
        if (left <= microseconds(0))
            return serial::inputPending(fd) ? -1 : 0;
        if (!serial::inputArrivesWithin(fd, std::min(2 * silence_, left)))
            return 0;
        uint8_t frame[MODBUS_RTU_MAX_ADU_LENGTH];
        errno = 0;
        const int rc = modbus_receive_confirmation(ctx_, frame);
        const int err = errno;
        lastLineActivity_ = steady_clock::now();
        if (rc < 0 && classify(err) == LinkError::Io)
            return err != 0 ? err : EIO;
        if (rc > 0 && frame[0] == settings_.InverterAddress) {
            strayLocked(frame, rc, "no request was owed it");
            continue;
        }
        // Noise, a broken frame or another station's: what it was is not known.
        strayWatch_ = kStrayWatch;
        doubt_ += unconfirmed_;
        unconfirmed_ = 0;
        serial::drainUntilQuiet(fd, 2 * silence_, resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH));
        lastLineActivity_ = steady_clock::now();
    }
}

bool ModbusClient::prepareLineLocked(bool write, LinkError& kind, QString& error) {
    using namespace std::chrono;
    const int fd = modbus_get_socket(ctx_);
    const microseconds limit = duration_cast<microseconds>(timing_.lateReplyLimit);
    if (presumedLost_ > 0 && steady_clock::now() >= presumedUntil_)
        presumedLost_ = 0;  // their replies would have come by now: they were lost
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
        if (!lateSeen_ && owed_ == 0 && !countLost_) {
            // Nothing is owed: whatever comes is a stray, taken frame by frame.
            drained = takeStraysLocked();
        } else if (write) {
            // A command does not wait for late replies (it finds its own echo
            // among them), only for the end of the frame under way.
            drained = drainRepliesLocked(2 * silence_, resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH));
        } else {
            // Bytes while nothing was asked: a late reply, counted if one is owed.
            // Whatever else comes is drained, and the next reply must prove itself.
            const auto window = resyncWindow(MODBUS_RTU_MAX_ADU_LENGTH);
            drained = drainRepliesLocked(window, 8 * window);
        }
        outOfStep_ = true;
    }
    if (drained <= 0 && countLost_ && !write) {
        // Which of the frames still to come answers which request is unknown:
        // only a silence longer than any late reply sets the count again.
        owed_ = 0;
        drained = drainRepliesLocked(limit, 3 * limit);
        owed_ = 0;
        if (drained == 0) {
            countLost_ = false;
            presumedLost_ = 0;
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

ModbusClient::Exchange ModbusClient::exchangeLocked(const uint8_t* request, int length, uint8_t* reply) {
    using namespace std::chrono;
    Exchange x;
    const bool write = request[1] == kWriteSingleRegister;
    const bool wasAnswering = answering_;
    // Taken before the request goes out: a delay of this thread after the
    // send must not make a reply look sooner than it could be.
    x.sent = steady_clock::now();
    errno = 0;
    if (modbus_send_raw_request(ctx_, request, length) < 0) {
        x.err = errno;
        return x;
    }
    const int fd = modbus_get_socket(ctx_);
    const auto responseTimeout = duration_cast<microseconds>(timing_.responseTimeout);
    const auto requestWire = frameTime(settings_, length + 2);
    auto deadline = x.sent + responseTimeout;
    bool passedOver = false;
    for (;;) {
        const auto left = duration_cast<microseconds>(deadline - steady_clock::now());
        if (left <= microseconds(0) || serial::waitForInput(fd, left) == serial::InputWait::Quiet) {
            // Not a byte: this request's reply is owed now too. When a read
            // passed an earlier reply over, the read itself may instead have
            // been lost on its way: the count holds only after a long silence.
            x.err = ETIMEDOUT;
            if (lateSeen_ || owed_ > 0 || countLost_) {
                if (passedOver && !write)
                    countLost_ = true;
                ++owed_;
                longDrain_ = wasAnswering && !passedOver;
            } else {
                // The drive has never answered late: the request is presumed
                // lost, and the next one goes out at once. Until the late-reply
                // limit has passed, a reply of it that still comes is told
                // apart by its timing (see finishLocked).
                ++presumedLost_;
                presumedUntil_ = steady_clock::now() + timing_.lateReplyLimit;
            }
            answering_ = passedOver;
            return x;
        }
        errno = 0;
        const int rc = modbus_receive_confirmation(ctx_, reply);
        if (rc < 0) {
            // A frame that broke off (a time-out between its bytes), a broken
            // one, or the port failed: whose frame it was is not known while
            // replies are owed. A frame that broke off is not owed: it came.
            x.err = errno;
            if (owed_ > 0 || countLost_)
                countLost_ = true;
            return x;
        }
        if (rc == 0 || reply[0] != request[0]) {
            x.err = EMBBADSLAVE;  // libmodbus filters another station's frame to an empty one
            if (owed_ > 0 || countLost_)
                countLost_ = true;
            return x;
        }
        const auto came = steady_clock::now();
        answering_ = true;
        if (owed_ > 0 || countLost_) {
            noteFrameLocked(reply, rc);
            if (write && rc == 8 && std::equal(request, request + 6, reply)) {
                // A write's echo repeats the request whole: replies before it were
                // earlier ones, and none is owed any more.
                owed_ = 0;
                x.length = rc;
                x.came = came;
                return x;
            }
            // The reply to an earlier request that timed out: it is passed over,
            // and the drive, answering in order, gets a whole time-out for the next.
            if (owed_ > 0)
                --owed_;
            ++strays_;
            passedOver = true;
            deadline = steady_clock::now() + responseTimeout;
            continue;
        }
        // Nothing is owed. A frame of another function, or one that was whole
        // before this request and its reply could have crossed the line, is
        // not this request's answer (a copy of a reply sent again, a late
        // reply): it is thrown away, and the request waits on for its own.
        // How soon a reply can come is learnt from the line: a port without
        // wire time (a pseudo-terminal, a bridge to TCP) answers sooner than
        // a real line could; before the first answer, nothing is too soon.
        const bool ownFunction = reply[1] == request[1] || reply[1] == (request[1] | 0x80);
        bool tooSoon = false;
        if (answerCount_ > 0) {
            const microseconds fastest = *std::min_element(answers_.begin(), answers_.begin() + answerCount_);
            tooSoon = came < x.sent + requestWire + frameTime(settings_, rc) + std::min(fastest, microseconds(0)) -
                                 frameTime(settings_, 1);
        }
        if (!ownFunction || tooSoon) {
            strayLocked(reply, rc,
                        !ownFunction ? "the answer to another request" : "came before it could be an answer");
            continue;
        }
        x.length = rc;
        x.came = came;
        return x;
    }
}

void ModbusClient::finishLocked(const uint8_t* request, uint8_t* reply, Exchange& x, int expectedLength,
                                LinkError& kind, QString& error) {
    using namespace std::chrono;
    const int fd = modbus_get_socket(ctx_);
    const auto now = steady_clock::now();
    // The line was last busy now: the check below is part of the silence before the next request.
    lastLineActivity_ = now;
    if (kind == LinkError::Timeout) {
        if (presumedLost_ == 0 || lateSeen_) {
            outOfStep_ = true;
            drainFirst_ = true;
        }
        return;
    }
    if (kind != LinkError::None && kind != LinkError::Exception) {
        if (kind == LinkError::BadCrc || kind == LinkError::ForeignStation || kind == LinkError::BadReply)
            frameError_ = true;
        return;
    }
    // A reply was read whole. It answers this request only if nothing follows it.
    const int requestLength = 8;
    // The drive's longest and its typical (median) answer time of late.
    microseconds high = silence_;
    microseconds typical = silence_;
    if (answerCount_ > 0) {
        std::array<microseconds, kAnswerTimes> sorted = answers_;
        std::sort(sorted.begin(), sorted.begin() + answerCount_);
        high = std::max(high, sorted[static_cast<std::size_t>(answerCount_ - 1)]);
        typical = sorted[static_cast<std::size_t>(answerCount_ / 2)];
    }
    // Only a read's reply can be taken for another's: a write's echo repeats the request whole.
    const bool read = request[1] == kReadHoldingRegisters;
    const bool seenBefore = seenLatelyLocked(reply, x.length);  // a repeater's copy, not a late reply
    noteFrameLocked(reply, x.length);
    const microseconds answer = answerTime(x, requestLength, x.length);
    // The time a queued request takes: the drive answers it right after the reply before.
    const microseconds queued = frameTime(settings_, requestLength) + high + frameTime(settings_, expectedLength) +
                                silence_ + frameTime(settings_, 2) + microseconds(1000);
    // While a request is presumed lost, a reply later than the drive's usual
    // answer time may be its late reply, taken for this request's: a drive
    // that queues requests then sends this one's right after it. One far
    // later (beyond a queued request's time and any delay of a busy machine)
    // is taken for the late reply unless this request's own follows.
    const bool suspect =
        read && presumedLost_ > 0 && !lateSeen_ && answer > typical + frameTime(settings_, 2) + microseconds(1000);
    const bool lateTimed =
        suspect && answer > high + std::max(queued, duration_cast<microseconds>(timing_.responseTimeout) / 4);
    // Sooner than the drive has answered of late: possibly not this request's answer.
    microseconds low = answer;
    for (int i = 0; i < answerCount_; ++i) low = std::min(low, answers_[static_cast<std::size_t>(i)]);
    const bool early = answer + frameTime(settings_, 1) + microseconds(250) < low;
    const auto outOfStep = [&](const char* text) {
        kind = LinkError::BadReply;
        error = QString::fromLatin1(text);
    };
    if (lateTimed && presumedLost_ > 1) {
        // One of several replies presumed lost: which request the frames still
        // to come answer is unknown until the line has been silent long enough.
        strayLocked(reply, x.length, "a late reply of a request presumed lost");
        if (!seenBefore) {
            // The drive does answer late, and several replies may be on their
            // way: from now on replies owed are waited for and counted.
            lateSeen_ = true;
            countLost_ = true;
        }
        outOfStep("A late reply of an earlier request came: the line is out of step");
        return;
    }
    // A reply that came sooner than the drive answers, and every reply while
    // strays were seen lately, is confirmed until the drive's usual answer
    // time has passed (and a little, for the timing of the line and the
    // drive): the reply of this request, when another frame was taken for it,
    // comes by then. (One that comes later still shows before the next reply,
    // and puts this read in doubt.)
    const bool untilUsual = read && (strayWatch_ > 0 || early);
    const auto usual = x.sent + frameTime(settings_, requestLength) + typical + frameTime(settings_, expectedLength) +
                       silence_ + frameTime(settings_, 1) + microseconds(250);
    const auto afterReply = [&] {
        const auto left = duration_cast<microseconds>(usual - steady_clock::now());
        return untilUsual ? std::max(silence_, left) : silence_;
    };
    microseconds window = outOfStep_ ? std::max(confirmWindow_, afterReply()) : afterReply();
    if (suspect)
        window = std::max(window, queued);
    bool learn = !suspect;  // the exchange shows the drive's answer time
    bool resolved = false;  // a frame that followed settled whether the one taken was a late reply
    for (;;) {
        if (!serial::inputArrivesWithin(fd, window))
            break;
        uint8_t next[MODBUS_RTU_MAX_ADU_LENGTH];
        errno = 0;
        const int rc = modbus_receive_confirmation(ctx_, next);
        lastLineActivity_ = steady_clock::now();
        const bool fromStation = rc > 0 && next[0] == request[0];
        const bool fits = fromStation && next[1] == request[1] && rc == expectedLength && next[2] == expectedLength - 5;
        if (fromStation && std::equal(next, next + rc, reply, reply + x.length)) {
            // The same frame again (a repeater, an echoing converter, or the
            // late reply of a request for the same register and this
            // request's own): the value is the same either way.
            strayLocked(next, rc,
                        lateTimed && !resolved ? "a late reply of a request presumed lost" : "a copy of the reply");
            if (lateTimed && !resolved && !seenBefore) {
                lateSeen_ = true;
                presumedLost_ = 0;
            }
            resolved = true;
            window = afterReply();
            continue;
        }
        if (lateTimed && !resolved && fits) {
            // The frame taken, far later than usual, was the late reply of the
            // request presumed lost; this one, right after it, is this request's own.
            strayLocked(reply, x.length, "a late reply of a request presumed lost");
            std::copy(next, next + rc, reply);
            x.length = rc;
            x.came = lastLineActivity_;
            noteFrameLocked(next, rc);
            kind = LinkError::None;
            error.clear();
            if (!seenBefore) {
                // The drive answers late: from now on replies owed are waited for.
                lateSeen_ = true;
                countLost_ = false;
                presumedLost_ = 0;
            }
            resolved = true;
            window = silence_;
            continue;
        }
        if (fromStation)
            strayLocked(next, rc, "it followed the reply");
        else {
            doubt_ += unconfirmed_;
            unconfirmed_ = 0;
        }
        outOfStep("Reply followed by more data: the line is out of step");
        outOfStep_ = true;
        if (lateSeen_)
            drainFirst_ = true;  // the reply may have been a late one: the line must fall silent
        else
            frameError_ = true;  // the frame that followed was read whole
        return;
    }
    if (lateTimed && !resolved) {
        // Nothing followed the reply far later than usual: it may be this
        // request's, slow this time, or the late reply of the one presumed
        // lost while this one was lost too. It is not taken.
        strayLocked(reply, x.length, "a late reply of a request presumed lost");
        outOfStep("A late reply of an earlier request came: the line is out of step");
        return;
    }
    outOfStep_ = false;
    confirmedLocked(x, read && kind == LinkError::None, learn);
}

void ModbusClient::confirmedLocked(const Exchange& x, bool read, bool learn) {
    using std::chrono::microseconds;
    if (strayWatch_ > 0)
        --strayWatch_;
    const microseconds a = answerTime(x, 8, x.length);
    std::array<microseconds, kAnswerTimes> sorted = answers_;
    std::sort(sorted.begin(), sorted.begin() + answerCount_);
    // Sooner than the drive has answered of late, or far later than it
    // usually does: the frame taken may be another request's reply.
    const bool early = answerCount_ > 0 && a + frameTime(settings_, 1) + microseconds(250) < sorted[0];
    const bool late = answerCount_ > 0 && a > sorted[static_cast<std::size_t>(answerCount_ / 2)] +
                                                  frameTime(settings_, 2) + microseconds(1000);
    if (presumedLost_ > 0 && std::chrono::steady_clock::now() >= presumedUntil_)
        presumedLost_ = 0;
    // While a request is presumed lost, its late reply may come: no answer
    // time is learnt from that while. (A read that took it is put in doubt
    // by its own reply, which then comes after it.)
    if (!early && learn && presumedLost_ == 0) {
        answers_[static_cast<std::size_t>(answerNext_)] = a;
        answerNext_ = (answerNext_ + 1) % kAnswerTimes;
        answerCount_ = std::min(answerCount_ + 1, kAnswerTimes);
    }
    // The line is known to be in step once two replies in a row came when
    // the drive answers; the reply just taken stays in doubt until the next
    // one in any case: a reply of its request that comes later than usual
    // would show only then.
    calm_ = early || late ? 0 : calm_ + 1;
    if (read)
        unconfirmed_ = calm_ >= 2 ? 1 : unconfirmed_ + 1;
    else if (calm_ >= 2)
        unconfirmed_ = 0;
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
    // What the line taught about the drive before is forgotten too.
    owed_ = presumedLost_ = answerCount_ = unconfirmed_ = calm_ = 0;
    countLost_ = longDrain_ = answering_ = drainFirst_ = outOfStep_ = lateSeen_ = false;
    strayWatch_ = 0;
    lastFrame_.clear();
    recentFrames_.clear();
    return true;
}

ReadResult ModbusClient::readHoldingRegisters(uint16_t address, uint16_t quantity) {
    std::lock_guard lock(mutex_);
    ReadResult r;
    frames_.clear();
    strays_ = 0;
    const auto report = [&] {
        r.strays = strays_;
        r.doubted = std::exchange(doubt_, 0);
    };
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
    if (!prepareLineLocked(false, r.kind, r.error)) {
        report();
        return r;
    }
    replyBytes_ = 5 + 2 * quantity;
    const uint8_t request[6] = {settings_.InverterAddress,           kReadHoldingRegisters,
                                static_cast<uint8_t>(address >> 8),  static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(quantity >> 8), static_cast<uint8_t>(quantity & 0xFF)};
    uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
    Exchange x = exchangeLocked(request, sizeof request, reply);
    int err = x.length > 0 ? replyError(reply, x.length, kReadHoldingRegisters, replyBytes_) : x.err;
    if (err == 0 && reply[2] != 2 * quantity)
        err = EMBBADDATA;
    if (err != 0) {
        r.kind = classify(err);
        r.error = errorTextLocked(err);
        if (r.kind == LinkError::Exception)
            r.exceptionCode = err - MODBUS_ENOBASE;
    }
    // The reply taken may change here: a late reply gives way to this request's own.
    finishLocked(request, reply, x, replyBytes_, r.kind, r.error);
    frames_.setRtuRequest(request, sizeof request);
    if (x.length > 0) {
        frames_.setReply({reply, static_cast<std::size_t>(x.length)});
        r.turnaround = std::chrono::duration_cast<std::chrono::microseconds>(x.came - x.sent);
    }
    if (r.ok()) {
        r.values.resize(quantity);
        for (std::size_t i = 0; i < quantity; ++i)
            r.values[i] = static_cast<uint16_t>(reply[3 + 2 * i] << 8 | reply[4 + 2 * i]);
    }
    if (r.kind != LinkError::Exception)
        r.exceptionCode = 0;
    report();
    return r;
}

WriteResult ModbusClient::writeSingleRegister(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    WriteResult w;
    frames_.clear();
    strays_ = 0;
    if (!open_) {
        w.kind = LinkError::Closed;
        w.error = QStringLiteral("Serial port not open");
        return w;
    }
    if (!prepareLineLocked(true, w.kind, w.error)) {
        w.strays = strays_;
        return w;
    }
    replyBytes_ = 8;
    // Sent raw so that the whole echo can be compared: libmodbus 3.1.6 checks only its length.
    const uint8_t request[6] = {settings_.InverterAddress,          kWriteSingleRegister,
                                static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(value >> 8),   static_cast<uint8_t>(value & 0xFF)};
    uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
    Exchange x = exchangeLocked(request, sizeof request, reply);
    int err = x.length > 0 ? replyError(reply, x.length, kWriteSingleRegister, replyBytes_) : x.err;
    for (int i = 2; err == 0 && i < 6; ++i)
        if (reply[i] != request[i])
            err = EMBBADDATA;
    if (err != 0) {
        w.kind = classify(err);
        w.error = errorTextLocked(err);
        if (w.kind == LinkError::Exception)
            w.exceptionCode = err - MODBUS_ENOBASE;
    }
    finishLocked(request, reply, x, replyBytes_, w.kind, w.error);
    frames_.setRtuRequest(request, sizeof request);
    if (x.length > 0) {
        frames_.setReply({reply, static_cast<std::size_t>(x.length)});
        w.turnaround = std::chrono::duration_cast<std::chrono::microseconds>(x.came - x.sent);
    }
    if (w.kind != LinkError::Exception)
        w.exceptionCode = 0;
    w.strays = strays_;
    return w;
}

}  // namespace vdx
