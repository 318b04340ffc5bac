// drive-sim: a simulated drive on a pseudo-terminal. Prints the device path on
// its first line, then answers Modbus RTU requests until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <string_view>

#include "sim/simulated_drive.h"

namespace {

void usage() {
    std::fputs(
        "usage: drive-sim [options]\n"
        "  --model NAME        model or table name (default NV45)\n"
        "  --station N         station address 1-247 (default 1)\n"
        "  --baud N            baud rate for the line timing (default 9600)\n"
        "  --data-bits N --parity N|O|E --stop-bits N   character framing (default 8 N 1)\n"
        "  --no-line-timing    answer at once instead of at the line's speed\n"
        "  --reply-delay MS    the drive's own delay before each reply\n"
        "  --fault KIND        none, no-reply, bad-crc, foreign, exception, slow, bad-reply\n"
        "  --fault-every N     the fault hits every N-th request (default 1)\n"
        "  --slow MS           delay of a slow reply (default 800)\n"
        "  --exception CODE    code of an injected exception reply (default 4)\n"
        "  --silent-after N    answer nothing after N requests\n"
        "  --drive-fault CODE  start tripped with this fault code\n"
        "  --verbose           print every request\n",
        stderr);
}

bool number(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vdx::sim;
    SimOptions options;
    long driveFault = 0;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        long v = 0;
        auto numberArg = [&](long min, long max) {
            if (next == nullptr || !number(next, min, max, v)) {
                std::fprintf(stderr, "drive-sim: %s needs a number from %ld to %ld\n", argv[i], min, max);
                std::exit(2);
            }
            ++i;
            return v;
        };
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else if (a == "--model" && next) {
            options.table = tableForModel(next);
            if (options.table == nullptr) {
                std::fprintf(stderr, "drive-sim: unknown model %s\n", next);
                return 2;
            }
            ++i;
        } else if (a == "--station") {
            options.station = static_cast<uint8_t>(numberArg(1, 247));
        } else if (a == "--baud") {
            options.baudRate = static_cast<int>(numberArg(300, 4000000));
        } else if (a == "--data-bits") {
            options.dataBits = static_cast<int>(numberArg(5, 8));
        } else if (a == "--stop-bits") {
            options.stopBits = static_cast<int>(numberArg(1, 2));
        } else if (a == "--parity" && next &&
                   (std::strcmp(next, "N") == 0 || std::strcmp(next, "O") == 0 || std::strcmp(next, "E") == 0)) {
            options.parity = next[0];
            ++i;
        } else if (a == "--no-line-timing") {
            options.lineTiming = false;
        } else if (a == "--reply-delay") {
            options.replyDelay = std::chrono::milliseconds(numberArg(0, 60000));
        } else if (a == "--fault" && next && lineFaultFromText(next)) {
            options.fault = *lineFaultFromText(next);
            ++i;
        } else if (a == "--fault-every") {
            options.faultEvery = static_cast<int>(numberArg(1, 1000000));
        } else if (a == "--slow") {
            options.slowDelay = std::chrono::milliseconds(numberArg(0, 60000));
        } else if (a == "--exception") {
            options.exceptionCode = static_cast<uint8_t>(numberArg(1, 255));
        } else if (a == "--silent-after") {
            options.silentAfter = static_cast<int>(numberArg(0, 1000000000));
        } else if (a == "--drive-fault") {
            driveFault = numberArg(0, 65535);
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(stderr, "drive-sim: bad argument %s\n", argv[i]);
            usage();
            return 2;
        }
    }

    // Signals are taken by sigwait below, never by the drive's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    SimulatedDrive drive(options);
    if (!drive.error().empty()) {
        std::fprintf(stderr, "drive-sim: %s\n", drive.error().c_str());
        return 1;
    }
    if (driveFault != 0)
        drive.injectDriveFault(static_cast<uint16_t>(driveFault));
    if (verbose) {
        drive.setRequestHook([](const SimRequest& r) {
            std::printf("station %u function %u address 0x%04X %s %u%s\n", r.station, r.function, r.address,
                        r.function == 3 ? "quantity" : "value", r.value, r.answered ? "" : " (no reply)");
            std::fflush(stdout);
        });
    }
    std::printf("%s\n", drive.devicePath().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&signals, &sig);
    return 0;
}
