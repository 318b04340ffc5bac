#pragma once
// The Modbus RTU master client on libmodbus: one serial port, one station, one
// request-and-reply exchange at a time whatever thread calls.

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "common/outcome.h"
#include "common/timing.h"
#include "link/adapter_identity.h"
#include "link/settings.h"
#include "link/transport.h"

struct _modbus;

namespace vdx {

// Silence the line needs between two frames: 3.5 characters, or a fixed
// 1750 µs above 19200 baud.
std::chrono::microseconds interFrameSilence(const Modbusinis& settings);

// libmodbus's text for the error number `err`. modbus_strerror falls back to
// strerror, which shares one buffer between threads: every client, RTU or
// TCP, takes its texts through this one guarded call.
QString libmodbusText(int err);

// Wire time of `bytes` characters with the record's framing (start, data, parity, stop bits).
std::chrono::microseconds frameTime(const Modbusinis& settings, int bytes);

class ModbusClient final : public RegisterTransport {
public:
    // Builds the client for `settings` (device path, line parameters, station)
    // with the time-outs of `timing`; the port stays closed until open().
    explicit ModbusClient(const Modbusinis& settings, const LinkTiming& timing = {});
    ~ModbusClient();
    ModbusClient(const ModbusClient&) = delete;
    ModbusClient& operator=(const ModbusClient&) = delete;

    // Opens the port exclusively and sets line parameters and time-outs; on any
    // failure the port is closed again. Returns the error text, empty on success.
    QString open() override;
    // Restores the port's previous line settings and releases it. Transactions then fail with LinkError::Closed.
    void close() override;
    bool isOpen() const override;
    // Why the last open failed and what to do, in words; empty after a success.
    QString openAdvice() const override;
    // The terminal hung up or its device node went (the adapter was unplugged).
    bool portLost() const override;
    // The adapter of the last open, looked for by its stable names, its serial
    // number or its address (see findAdapter).
    std::optional<QString> portBack() const override;
    // The last request as sent (its checksum included) and its reply, when
    // one came whole.
    void copyLastFrames(RawFrames& into) const override;

    // Function 3 at the client's station. Every failure is an error value.
    ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) override;
    // Function 6 at the client's station; the echo must equal the request.
    WriteResult writeSingleRegister(uint16_t address, uint16_t value) override;
    // 1 to 247. The count of replies owed starts again at none, and the next
    // request goes out after 3.5 characters of silence without a resync wait.
    bool setStation(uint8_t station) override;

    // The line and the station as last set (by the constructor or setStation).
    const Modbusinis& settings() const { return settings_; }
    QString devicePath() const { return devicePath_; }

    // How long the line must stay silent before it counts as in step again
    // after a time-out of a request whose reply has `replyBytes` bytes: the
    // response time-out plus that reply's wire time. Most of it is drained
    // before the next request (a reply that comes late is thrown away, not
    // taken for the next answer); the rest, the confirm window, follows the
    // next reply: a late reply that still got through is followed by the
    // drive's next one within it.
    std::chrono::microseconds resyncWindow(int replyBytes) const;
    std::chrono::microseconds confirmWindow() const { return confirmWindow_; }

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    // One request's exchange on the line.
    struct Exchange {
        int length = 0;    // of the reply taken, 0 when none
        int err = 0;       // why none was taken (an errno or libmodbus error value)
        TimePoint sent{};  // when the request was handed to the port
        TimePoint came{};  // when the reply taken had come whole
    };

    // Makes the line ready for the next request: drains what earlier requests
    // still owe, waits out the silence before a frame, and re-counts the
    // replies on their way when the count was lost. A `write` does not wait
    // for late replies: its echo tells itself apart. False (with `kind` and
    // `error`) when the line does not fall silent or the port failed.
    bool prepareLineLocked(bool write, LinkError& kind, QString& error);
    // Reads the frames that come until the line has been quiet for `quiet`
    // (at most `limit` in all); each whole frame from the station pays off
    // one reply owed, anything else loses the count. Returns 0 when the line
    // fell quiet, -1 when it did not within `limit`, an errno value when the
    // port failed.
    int drainRepliesLocked(std::chrono::microseconds quiet, std::chrono::microseconds limit);
    // Bytes came while nothing was asked and no reply is owed: reads the
    // frames until the line has been quiet for a few characters, each one a
    // stray (see strayLocked). Returns 0, -1 or an errno value as drainRepliesLocked.
    int takeStraysLocked();
    // A whole frame from the station that answers no request under way was
    // thrown away: counted, logged, and learnt from. One that repeats the last
    // frame on the line changes nothing that was read; any other may be the
    // reply an earlier read took for its own, or a late reply of a request
    // presumed lost that an earlier read took: the reads not known to be in
    // step are put in doubt.
    void strayLocked(const uint8_t* frame, int length, const char* why);
    // Keeps a whole frame the station sent as the last one on the line.
    void noteFrameLocked(const uint8_t* frame, int length);
    bool seenLatelyLocked(const uint8_t* frame, int length) const;
    // Sends `request` (station and PDU; libmodbus adds the CRC) and reads
    // frames until the one that answers it: the replies still owed to
    // earlier requests come first and are passed over (a write passes over
    // every frame but its own echo), and so are frames that cannot be its
    // answer: another function's, or one complete before the request and its
    // reply could have crossed the line.
    Exchange exchangeLocked(const uint8_t* request, int length, uint8_t* reply);
    // Settles the outcome of an exchange whose reply was read: it counts only
    // when no other frame follows it within the confirm window (3.5
    // characters; longer while the line is out of step; until the drive's
    // usual answer time has passed while strays were seen lately, or when the
    // reply came sooner than the drive answers). A
    // copy of the reply that follows changes nothing; the reply of this
    // request that follows a late reply of a request presumed lost is taken
    // instead (into `reply`); anything else fails the exchange as out of step.
    void finishLocked(const uint8_t* request, uint8_t* reply, Exchange& x, int expectedLength, LinkError& kind,
                      QString& error);
    // After an exchange whose reply was taken and settled: whether the line
    // is known to be in step, and (with `learn`) what it teaches about the
    // drive's answer time. `read`: the exchange gave values.
    void confirmedLocked(const Exchange& x, bool read, bool learn);
    // The drive's time from the end of a request on the wire to the end of
    // its reply of `replyLength` bytes, less that reply's own wire time.
    std::chrono::microseconds answerTime(const Exchange& x, int requestLength, int replyLength) const;
    QString errorTextLocked(int err) const;
    static LinkError classify(int err);

    Modbusinis settings_;  // InverterAddress changes only under mutex_ (setStation)
    const LinkTiming timing_;
    const QString devicePath_;
    const std::chrono::microseconds silence_;

    // Guards the libmodbus context and everything below: held from sending a
    // request until its reply has been read or has timed out, and by open/close.
    mutable std::mutex mutex_;
    _modbus* ctx_ = nullptr;
    int createErrno_ = 0;  // why the context could not be made
    bool open_ = false;
    int openErrno_ = 0;  // why the last open failed; 0 after a success
    // The device the last successful open found: what finds it again after an unplug.
    AdapterIdentity identity_;
    const std::chrono::microseconds confirmWindow_;
    TimePoint lastLineActivity_{};
    // A reply may still be on its way (a time-out, or bytes that came while
    // nothing was asked): drain before the next request, and confirm its reply.
    bool outOfStep_ = false;
    bool drainFirst_ = false;  // drain for the resync window before the next request
    int replyBytes_ = 0;       // length of the reply the request under way asks for
    bool frameError_ = false;  // a complete but broken frame came: a short silence suffices
    // Replies owed: requests that timed out and whose replies may still come.
    // A drive that queues requests answers them in order, so the next `owed_`
    // whole frames belong to earlier requests, not to the one under way.
    int owed_ = 0;
    // The count above is unknown (a broken or unexplained frame came while
    // replies were owed): before the next request the line must stay silent
    // for the late-reply limit.
    bool countLost_ = false;
    bool answering_ = false;  // the last exchange got a frame from the station
    // The time-out came after the drive had answered: before the next read,
    // wait for the reply owed, up to the late-reply limit of silence.
    bool longDrain_ = false;

    // What the line has shown since it was opened (or the station changed).
    // A drive that has never answered late gets no wait for late replies: a
    // request that timed out is presumed lost, and the next goes out at once.
    // Once a reply has come after its time-out (lateSeen_), replies are owed
    // and waited for as above.
    bool lateSeen_ = false;
    // A frame came that no request was owed within the last kStrayWatch
    // exchanges: until then each read's reply is confirmed until the drive's
    // usual answer time.
    static constexpr int kStrayWatch = 256;
    int strayWatch_ = 0;
    // Requests presumed lost since the line was last in step, and until when
    // a late reply of theirs could still come (the late-reply limit after the last).
    int presumedLost_ = 0;
    TimePoint presumedUntil_{};
    // The drive's answer times (answerTime) of the last exchanges known to be in step.
    static constexpr int kAnswerTimes = 16;
    std::array<std::chrono::microseconds, kAnswerTimes> answers_{};
    int answerCount_ = 0;
    int answerNext_ = 0;
    std::vector<uint8_t> lastFrame_;  // the last whole frame the station sent, taken or not
    // The last frames the station sent, the last one included: a stray equal
    // to one of them is taken for a copy, not for a late reply.
    static constexpr std::size_t kRecentFrames = 8;
    std::deque<std::vector<uint8_t>> recentFrames_;
    // Reads that gave values since the line was last known to be in step, and
    // reads put in doubt that the next read reports (ReadResult::doubted).
    int unconfirmed_ = 0;
    int doubt_ = 0;
    int calm_ = 0;      // exchanges in a row whose replies came when the drive answers
    int strays_ = 0;    // frames thrown away during the transaction under way
    RawFrames frames_;  // the bytes of the last transaction
};

}  // namespace vdx
