#pragma once
// A simulated drive on a pseudo-terminal: a Modbus RTU slave (functions 3 and
// 6) around a DriveModel, with the line's real frame times if asked, and
// injectable line faults. Open devicePath() like any serial port.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/drive_model.h"

namespace vdx::sim {

enum class LineFault {
    None,
    NoReply,         // the request is swallowed
    BadCrc,          // the reply's checksum is wrong
    ForeignStation,  // the reply carries another station's address
    Exception,       // an exception reply (SimOptions::exceptionCode) instead of the answer
    SlowReply,       // the reply comes SimOptions::slowDelay late
    BadReply,        // a read answers one register short, a write echoes another value
};

// "none", "no-reply", "bad-crc", "foreign", "exception", "slow", "bad-reply"; nothing for another text.
std::optional<LineFault> lineFaultFromText(std::string_view text);

// The compiled table of a model name (NV45, LX210, …; English variants) or of a
// table name (VDX_data_LX350_cn); nullptr when none matches.
const VDX_data* tableForModel(std::string_view name);

struct SimOptions {
    const VDX_data* table = nullptr;  // nullptr: the NV45 table
    uint8_t station = 1;
    int baudRate = 9600;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;
    bool lineTiming = true;                   // frames take their wire time at baudRate, with 3.5 characters of silence
    std::chrono::microseconds replyDelay{0};  // the drive's own time to answer
    LineFault fault = LineFault::None;
    int faultEvery = 1;  // the fault hits every n-th request
    std::chrono::milliseconds slowDelay{800};
    uint8_t exceptionCode = kDeviceFailure;
    int silentAfter = -1;  // answers nothing after this many requests; -1 never
    DriveBehaviour behaviour;
};

// One request the drive received for its station (or broadcast).
struct SimRequest {
    uint8_t station = 0;
    uint8_t function = 0;
    uint16_t address = 0;
    uint16_t value = 0;  // quantity for function 3, the value for function 6
    bool answered = false;
    Clock::time_point at;
};

class SimulatedDrive {
public:
    explicit SimulatedDrive(SimOptions options = {});
    ~SimulatedDrive();
    SimulatedDrive(const SimulatedDrive&) = delete;
    SimulatedDrive& operator=(const SimulatedDrive&) = delete;

    // Empty when the pseudo-terminal is up, else why not.
    std::string error() const { return error_; }
    // The slave side, e.g. /dev/pts/3.
    std::string devicePath() const { return path_; }

    void setFault(LineFault fault, int every = 1);
    // Answers nothing after `count` more requests (-1: answer again).
    void setSilentAfter(int count);
    void setReplyDelay(std::chrono::microseconds delay);
    void injectDriveFault(uint16_t code);
    bool setRegister(uint16_t address, uint16_t value);
    std::optional<uint16_t> registerValue(uint16_t address);
    uint16_t stateValue();
    uint16_t runningFrequency();

    std::vector<SimRequest> requests() const;
    std::size_t requestCount() const;
    void clearRequests();
    // Waits until `done(requests)` holds or `timeout` passes; returns whether it held.
    bool waitFor(const std::function<bool(const std::vector<SimRequest>&)>& done, std::chrono::milliseconds timeout);

    // Requests that began less than 3.5 characters after the drive's last reply (line timing only).
    int silenceViolations() const;

    // Called on the drive's thread for every request, after it was handled.
    void setRequestHook(std::function<void(const SimRequest&)> hook);

    // The device vanishes: the pseudo-terminal is closed, its path goes away.
    void disappear();

    // Wire time of a frame and the inter-frame silence at the configured line settings.
    std::chrono::microseconds frameTime(std::size_t bytes) const;
    std::chrono::microseconds silence() const;

private:
    void run();
    void handleFrame(const std::vector<uint8_t>& frame, Clock::time_point arrival);
    bool sleepUntil(Clock::time_point t);  // false when stopping
    void shutdown();

    const SimOptions options_;
    std::string error_;
    std::string path_;
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stop_{false};

    // Guards the model, the fault settings, the request log and the counters.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    DriveModel model_;
    LineFault fault_;
    int faultEvery_;
    int faultCounter_ = 0;
    long long silentAt_ = -1;  // request count from which nothing is answered
    long long handled_ = 0;
    std::chrono::microseconds replyDelay_;
    std::vector<SimRequest> log_;
    int violations_ = 0;
    std::function<void(const SimRequest&)> hook_;

    Clock::time_point lineQuietSince_{};  // owned by the drive's thread
    std::thread thread_;
};

}  // namespace vdx::sim
