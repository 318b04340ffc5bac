// The reply path of the real libmodbus client over a pseudo-terminal: the
// client reads 1 to 4 registers or writes one at station 1, and a responder
// thread on the master side answers each request with the input's bytes.
//
// Input: byte 0 chooses the transaction and how the reply goes out
//   bits 0-2  0-3: read of 1 to 4 registers, 4-7: write of one register
//   bit 3     the harness appends the reply's CRC (so mutations of a frame's
//             contents are not all stopped by the checksum)
//   bit 4     the reply goes out in two pieces with a pause of two byte
//             time-outs between them, cut after as many bytes as byte 5 says
// bytes 1-2 the register address, bytes 3-4 the value written; the rest is
// the reply.
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/outcome.h"
#include "common/timing.h"
#include "link/modbus_client.h"
#include "link/settings.h"

using namespace vdx;
using namespace std::chrono_literals;

namespace {

constexpr uint8_t kStation = 1;
constexpr std::size_t kHeader = 5;

// Small time-outs keep an input that leaves the client waiting cheap (after a
// failed exchange the client also waits one response time-out for the line to
// fall silent, and after a frame it cannot place, the late-reply limit); the
// responder answers at once, well inside them. The environment may set others
// for a run (VDX_FUZZ_RESPONSE_MS, VDX_FUZZ_BYTE_MS, VDX_FUZZ_LATE_MS).
LinkTiming fuzzTiming() {
    LinkTiming t;
    t.responseTimeout = 10ms;
    t.byteTimeout = 2ms;
    t.lateReplyLimit = 30ms;
    if (const char* ms = std::getenv("VDX_FUZZ_RESPONSE_MS"))
        t.responseTimeout = std::chrono::milliseconds(std::atoi(ms));
    if (const char* ms = std::getenv("VDX_FUZZ_BYTE_MS"))
        t.byteTimeout = std::chrono::milliseconds(std::atoi(ms));
    if (const char* ms = std::getenv("VDX_FUZZ_LATE_MS"))
        t.lateReplyLimit = std::chrono::milliseconds(std::atoi(ms));
    return t;
}

const LinkTiming timing = fuzzTiming();

uint16_t crc16(std::span<const uint8_t> bytes) {
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

void appendCrc(std::vector<uint8_t>& frame) {
    const uint16_t crc = crc16(frame);
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

// Whether `bytes` begins with `frame` followed by its CRC.
bool startsWithFrame(const std::vector<uint8_t>& bytes, std::vector<uint8_t> frame) {
    appendCrc(frame);
    return bytes.size() >= frame.size() && std::equal(frame.begin(), frame.end(), bytes.begin());
}

// After a request got no byte at all the client owes it a reply, and after a
// frame it could not place it no longer knows what is owed: it may then pass
// the next frames from the station over as late replies and answer with a
// frame further on (a write looks for its own echo among them). Set after any
// failure; cleared by a read that succeeded, which the client makes only once
// nothing is owed.
bool mayPassOver = false;
// Every byte the responder sent since the client was last known in step: a
// frame the client takes while it may pass frames over comes from these.
std::vector<uint8_t> sentSinceInStep;

// Whether `frame` with its CRC starts in `bytes` where the client may take it
// for its answer: at the start, or anywhere once it may pass frames over.
bool answersWith(const std::vector<uint8_t>& bytes, std::vector<uint8_t> frame) {
    if (!mayPassOver)
        return startsWithFrame(bytes, std::move(frame));
    appendCrc(frame);
    return std::search(sentSinceInStep.begin(), sentSinceInStep.end(), frame.begin(), frame.end()) !=
           sentSinceInStep.end();
}

// The drive's side of the line: waits for one request per job and answers it.
class Responder {
public:
    explicit Responder(int master) : master_(master), thread_([this] { run(); }) {}

    // Answers the next request with `reply` (in two pieces when `cut` is below
    // its size) and returns the request once the reply has gone out.
    struct Done {
        std::vector<uint8_t> request;
    };
    void post(std::vector<uint8_t> reply, std::size_t cut) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
        cut_ = cut;
        pending_ = true;
        done_ = false;
        cv_.notify_all();
    }
    Done wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return done_; });
        return {request_};
    }

private:
    void run() {
        for (;;) {
            std::vector<uint8_t> reply;
            std::size_t cut = 0;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return pending_; });
                pending_ = false;
                reply = reply_;
                cut = cut_;
            }
            std::vector<uint8_t> request = readRequest();
            if (request.size() == 8) {
                if (cut < reply.size()) {
                    writeAll(std::span(reply).first(cut));
                    std::this_thread::sleep_for(2 * timing.byteTimeout);
                    writeAll(std::span(reply).subspan(cut));
                } else {
                    writeAll(reply);
                }
            }
            std::lock_guard lock(mutex_);
            request_ = std::move(request);
            done_ = true;
            cv_.notify_all();
        }
    }

    // Both requests the client makes are eight bytes long.
    std::vector<uint8_t> readRequest() {
        std::vector<uint8_t> request;
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (request.size() < 8 && std::chrono::steady_clock::now() < end) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            uint8_t buf[8];
            const ssize_t n = ::read(master_, buf, 8 - request.size());
            if (n > 0)
                request.insert(request.end(), buf, buf + n);
        }
        return request;
    }

    void writeAll(std::span<const uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0)
                return;
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
    }

    const int master_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool pending_ = false;
    bool done_ = false;
    std::vector<uint8_t> reply_;
    std::size_t cut_ = 0;
    std::vector<uint8_t> request_;
    std::thread thread_;  // last: starts once the members above exist
};

ModbusClient* client = nullptr;
Responder* responder = nullptr;

// libmodbus is not instrumented, so the fuzzer cannot see which of its checks
// a reply reached. Each distinct outcome (transaction, kind, exception code,
// error text) counts here as a feature of its own, so that an input giving a
// new one is kept.
__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t outcomeCounters[4096];

void countOutcome(bool write, LinkError kind, int exceptionCode, const QString& error) {
    const std::size_t h = qHash(error, static_cast<std::size_t>(write) * 31 + static_cast<std::size_t>(kind) * 7 +
                                           static_cast<std::size_t>(exceptionCode) * 131);
    uint8_t& c = outcomeCounters[h % sizeof outcomeCounters];
    if (c < 255)
        ++c;
}

struct Input {
    bool write = false;
    uint16_t quantity = 0;
    uint16_t address = 0;
    uint16_t value = 0;
    std::vector<uint8_t> reply;
};

[[noreturn]] void fail(const Input& in, const QString& error, const char* what) {
    std::fprintf(stderr, "fuzz_reply: %s\n  %s address %04X quantity %u value %04X, error \"%s\"\n  reply:", what,
                 in.write ? "write" : "read", in.address, in.quantity, in.value, qPrintable(error));
    for (uint8_t b : in.reply) std::fprintf(stderr, " %02X", b);
    std::fprintf(stderr, "\n");
    std::abort();
}

#define CHECK(cond)                                  \
    do {                                             \
        if (!(cond))                                 \
            fail(in, error, "check failed: " #cond); \
    } while (0)

// What every failure has, read or write: a kind other than success, a text,
// words for the user, an exception code only for an exception, and only
// kinds that a well-working line can give.
template <typename Result>
void checkFailure(const Input& in, const Result& r, uint8_t function) {
    const QString& error = r.error;
    CHECK(r.kind != LinkError::None);
    CHECK(!r.error.isEmpty());
    CHECK(!failureWords(r).isEmpty());
    CHECK(r.kind != LinkError::Closed);
    CHECK(r.kind != LinkError::Io);  // the pseudo-terminal works throughout
    if (r.kind == LinkError::Exception) {
        CHECK(r.exceptionCode >= 1 && r.exceptionCode <= 11);
        CHECK(answersWith(in.reply,
                          {kStation, static_cast<uint8_t>(function | 0x80), static_cast<uint8_t>(r.exceptionCode)}));
    } else {
        CHECK(r.exceptionCode == 0);
    }
    if (r.kind == LinkError::ForeignStation)
        CHECK(mayPassOver ? !sentSinceInStep.empty() : !in.reply.empty() && in.reply[0] != kStation);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        std::perror("fuzz_reply: pseudo-terminal");
        std::exit(1);
    }
    Modbusinis settings;
    settings.Address = QString::fromLocal8Bit(name);
    settings.BaudRate = 115200;
    settings.DataBits = 8;
    settings.Parity = QStringLiteral("N");
    settings.StopBits = 1;
    settings.InverterAddress = kStation;
    client = new ModbusClient(settings, timing);
    const QString error = client->open();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "fuzz_reply: cannot open %s: %s\n", name, qPrintable(error));
        std::exit(1);
    }
    responder = new Responder(master);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < kHeader)
        return 0;
    Input in;
    const uint8_t flags = data[0];
    in.write = (flags & 7) >= 4;
    in.quantity = in.write ? 1 : static_cast<uint16_t>((flags & 7) + 1);
    in.address = static_cast<uint16_t>(data[1] << 8 | data[2]);
    in.value = static_cast<uint16_t>(data[3] << 8 | data[4]);
    in.reply.assign(data + kHeader, data + size);
    if (flags & 0x08)
        appendCrc(in.reply);
    const std::size_t cut = (flags & 0x10) && size > kHeader ? data[kHeader] % (in.reply.size() + 1) : in.reply.size();

    if (!mayPassOver)
        sentSinceInStep.clear();
    sentSinceInStep.insert(sentSinceInStep.end(), in.reply.begin(), in.reply.end());
    responder->post(in.reply, cut);
    QString error;
    LinkError kind = LinkError::None;
    if (in.write) {
        const WriteResult w = client->writeSingleRegister(in.address, in.value);
        error = w.error;
        countOutcome(true, w.kind, w.exceptionCode, w.error);
        kind = w.kind;
        const auto request = responder->wait().request;
        CHECK(startsWithFrame(
            request, {kStation, 6, static_cast<uint8_t>(in.address >> 8), static_cast<uint8_t>(in.address & 0xFF),
                      static_cast<uint8_t>(in.value >> 8), static_cast<uint8_t>(in.value & 0xFF)}));
        if (w.ok()) {
            // Only the exact echo of the request is a success.
            CHECK(w.error.isEmpty() && w.exceptionCode == 0);
            CHECK(answersWith(in.reply, {request.begin(), request.begin() + 6}));
        } else {
            checkFailure(in, w, 6);
        }
    } else {
        const ReadResult r = client->readHoldingRegisters(in.address, in.quantity);
        error = r.error;
        countOutcome(false, r.kind, r.exceptionCode, r.error);
        kind = r.kind;
        const auto request = responder->wait().request;
        CHECK(
            startsWithFrame(request, {kStation, 3, static_cast<uint8_t>(in.address >> 8),
                                      static_cast<uint8_t>(in.address & 0xFF), 0, static_cast<uint8_t>(in.quantity)}));
        if (r.ok()) {
            // Exactly the quantity asked, and the values of a whole, correct frame.
            CHECK(r.error.isEmpty() && r.exceptionCode == 0);
            CHECK(r.values.size() == in.quantity);
            std::vector<uint8_t> frame{kStation, 3, static_cast<uint8_t>(2 * in.quantity)};
            for (uint16_t v : r.values) {
                frame.push_back(static_cast<uint8_t>(v >> 8));
                frame.push_back(static_cast<uint8_t>(v & 0xFF));
            }
            CHECK(answersWith(in.reply, frame));
        } else {
            CHECK(r.values.empty());
            checkFailure(in, r, 3);
        }
    }
    CHECK(client->isOpen());
    if (kind != LinkError::None)
        mayPassOver = true;
    else if (!in.write)
        mayPassOver = false;
    return 0;
}
