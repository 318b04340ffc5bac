// drive-sim: a simulated drive on a pseudo-terminal. Prints the device path on
// its first line, then answers Modbus RTU requests until interrupted, and
// takes commands (fault rules) on its standard input, one answer line each.
// With --tcp it answers Modbus TCP as well and prints "tcp: HOST:PORT" second.
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/version.h"
#include "sim/drive_console.h"
#include "sim/simulated_drive.h"

namespace {

// Runs a simulated drive from the command line: main turns the options into SimOptions, starts the
// drive and then waits on two descriptors, one for signals and one for commands on standard input.
// readCommands cuts the input into lines, passes each to consoleCommand and prints the answers
// through say, which the hooks set on the drive use too. Signals have to be blocked before the
// drive is created, and the device path is printed before the TCP address. The end of standard
// input stops only the commands, while a signal ends the program.
void usage() {
    std::fputs(
        "usage: drive-sim [options]\n"
        "  --model NAME        model or table name (default NV45)\n"
        "  --station N         station address 1-247 (default 1)\n"
        "  --stations LIST     several stations on the one line, e.g. 3,17: each answers from the one\n"
        "                      register bank; a request to any other station gets no reply\n"
        "  --baud N            the line's rate until the client sets its own (default 9600);\n"
        "                      the drive times its frames at the rate and stop bits the client sets\n"
        "  --data-bits N --parity N|O|E   character framing for the timing (default 8 N); a\n"
        "                      pseudo-terminal does not carry these two, so they stay as given\n"
        "  --stop-bits N       stop bits until the client sets its own (default 1)\n"
        "  --match-line        answer only when the client's port is set to --baud, --parity and\n"
        "                      --stop-bits (read from the pseudo-terminal; data bits are not compared)\n"
        "  --no-line-timing    answer at once instead of at the line's speed\n"
        "  --reply-delay MS    the drive's own delay before each reply\n"
        "  --max-read N        the most registers one read may ask for, 1-125 (default 16)\n"
        "  --fault RULE        a fault rule (repeatable), e.g. --fault bad-crc or\n"
        "                      --fault 'late 900 register 0x1002'; RULE as for the fault command below\n"
        "  --fault-every N     rules given by --fault without every/fraction hit every N-th request\n"
        "  --slow MS           delay of late (slow) rules given without one (default 800)\n"
        "  --exception CODE    code of exception rules given without one (default 4)\n"
        "  --silent-after N    answer nothing after N requests\n"
        "  --drive-fault CODE  start tripped with this fault code (kept in the fault record)\n"
        "  --tcp HOST:PORT     also answer Modbus TCP there (port 0: any free port; the\n"
        "                      second output line is \"tcp: HOST:PORT\" with the port chosen;\n"
        "                      an IPv6 HOST in brackets)\n"
        "  --verbose           print every request\n"
        "  --help, --version   print this text, or the version, and stop\n"
        "\n"
        "Standard output: the device path first (with --tcp, \"tcp: HOST:PORT\" next); then one line per command, "
        "\"ok: ...\" or\n"
        "\"error: ...\" (a refused command changes nothing); with --verbose a line per request;\n"
        "and \"port: PATH\" when the port had to be replaced after a client was killed while it\n"
        "held the port exclusively (open PATH from then on).\n"
        "\n"
        "Commands on standard input, one per line, while the drive runs:\n"
        "  fault RULE          adds a rule; several rules may be active at once\n"
        "  fault none          clears every rule\n"
        "  faults              lists the active rules\n"
        "  trip CODE           the drive trips with fault CODE and keeps it in its fault record\n"
        "                      (frequency, current, bus voltage, ... at the trip); trip 0 clears it\n"
        "  help                the commands on one line\n"
        "RULE: KIND [ARGUMENT] [register A | range A B] [every N | fraction P [seed S]]\n"
        "  no-reply            the request is swallowed\n"
        "  bad-crc             the reply's checksum is wrong\n"
        "  foreign             the reply comes from another station\n"
        "  bad-reply           a read answers one register short, a write echoes another value\n"
        "  exception [CODE]    an exception reply with CODE, 0-255 (default 4; 0 is no valid code)\n"
        "  late [MS]           the reply comes MS late (default 800); also: slow\n"
        "  garbage [N]         N random bytes (default 4), then the proper reply\n"
        "  truncate [K]        the reply cut after K bytes (default 3)\n"
        "  echo-mismatch [value|address]   a write echoes another value (default) or address\n"
        "  silent-after N      answers N requests, then nothing\n"
        "  repeat [MS]         the reply goes out again MS after it ended (default 10), as a repeater's\n"
        "                      copy; over TCP the same frame, transaction id included, comes twice\n"
        "  register A          only requests that touch register A (decimal or 0x hexadecimal)\n"
        "  range A B           only requests that touch a register from A to B\n"
        "  every N             every N-th of the requests the rule applies to\n"
        "  fraction P          each with probability P (0 to 1), from a sequence seeded by S (default 1)\n"
        "Examples: fault late 1100 every 3 | fault exception 3 register 0xF00E |\n"
        "          fault garbage 5 every 10 | fault truncate 4 fraction 0.1 seed 7 | fault echo-mismatch |\n"
        "          fault repeat 20 fraction 0.05\n",
        stdout);
}

// Accepts a whole decimal number within min and max, both included. "247" passes, but "12a",
// "0x10" and an empty text do not. On failure out keeps its old value.
bool number(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    // strtol reports overflow only through errno and does not reset it on success, so an earlier
    // error has to be cleared first.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

// The stations of "3,17", each 1 to 247 and given once; empty when the text is not such a list.
std::vector<uint8_t> stationList(const char* text) {
    std::vector<uint8_t> out;
    std::string rest = text;
    for (;;) {
        // For "3,17" the first pass takes "3" and leaves "17". The second finds no comma, takes
        // the rest and returns both. An empty part, as in "3,,17" or "3,", fails in number and
        // voids the whole list.
        const std::size_t comma = rest.find(',');
        const std::string part = rest.substr(0, comma);
        long v = 0;
        // The search for a duplicate relies on number having succeeded, since v is set only then.
        // The upper bound of 247 makes the cast to uint8_t lossless.
        if (!number(part.c_str(), 1, 247, v) || std::find(out.begin(), out.end(), static_cast<uint8_t>(v)) != out.end())
            return {};
        out.push_back(static_cast<uint8_t>(v));
        if (comma == std::string::npos)
            return out;
        rest.erase(0, comma + 1);
    }
}

// One whole line on standard output (the drive's thread writes there too).
void say(const std::string& line) {
    // The newline is joined on first so that the line goes out in one fwrite. Two calls would let
    // the other thread's output slip in between.
    const std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    // Standard output is fully buffered when it is a pipe, so without the flush a program waiting
    // for the device path would see nothing.
    std::fflush(stdout);
}

// Standard input as lines, each answered; false once it has ended.
bool readCommands(vdx::sim::SimulatedDrive& drive, std::string& pending) {
    constexpr std::size_t kLongestLine = 4096;
    char chunk[1024];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // Neither error means the input has ended, so the caller keeps listening.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0) {
        // The last line may lack its newline, and it is still carried out before the input is
        // given up.
        if (!pending.empty())
            say(vdx::sim::consoleCommand(drive, pending));
        pending.clear();
        return false;
    }
    pending.append(chunk, static_cast<std::size_t>(n));
    // Runs each complete line and leaves an unfinished one in pending for the next call, so the
    // caller must pass the same string again. "faults\ntrip 5" runs "faults" and keeps "trip 5"
    // until its newline arrives.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (const std::string answer = vdx::sim::consoleCommand(drive, line); !answer.empty())
            say(answer);
    }
    // Tested after the complete lines are taken out, so it bounds only an unfinished line and
    // keeps pending from growing without end.
    if (pending.size() > kLongestLine) {
        say("error: a line longer than " + std::to_string(kLongestLine) + " characters, dropped");
        pending.clear();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vdx::sim;
    SimOptions options;
    FaultDefaults defaults;
    // Kept as text until all options are read, because --slow, --exception and --fault-every
    // supply defaults for the rules and may come after them on the command line.
    std::vector<std::string> faultTexts;
    long driveFault = 0;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Null at the last argument. Options that test it in their condition then fall through to
        // the bad-argument message at the end of the chain.
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        long v = 0;
        // Takes the option's value and steps over it, or ends the program with status 2. Branches
        // that call this must not advance i themselves, while those that read next directly have
        // to.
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
        } else if (a == "--version") {
            std::fputs(vdx::versionText("drive-sim").c_str(), stdout);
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
        } else if (a == "--stations" && next) {
            const std::vector<uint8_t> stations = stationList(next);
            if (stations.empty()) {
                std::fprintf(stderr, "drive-sim: --stations needs stations 1-247 separated by commas, e.g. 3,17\n");
                return 2;
            }
            // The first station goes into its own field and the others into moreStations: "3,17"
            // gives 3 and a list holding 17.
            options.station = stations.front();
            options.moreStations.assign(stations.begin() + 1, stations.end());
            ++i;
        } else if (a == "--match-line") {
            options.matchLine = true;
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
        } else if (a == "--max-read") {
            options.behaviour.maxReadQuantity = static_cast<uint16_t>(numberArg(1, 125));
        } else if (a == "--fault" && next) {
            faultTexts.emplace_back(next);
            ++i;
        } else if (a == "--fault-every") {
            defaults.every = static_cast<int>(numberArg(1, 1000000));
        } else if (a == "--slow") {
            defaults.delay = std::chrono::milliseconds(numberArg(0, 60000));
        } else if (a == "--exception") {
            defaults.exceptionCode = static_cast<uint8_t>(numberArg(0, 255));
        } else if (a == "--silent-after") {
            options.silentAfter = static_cast<int>(numberArg(0, 1000000000));
        } else if (a == "--drive-fault") {
            driveFault = numberArg(0, 65535);
        } else if (a == "--tcp" && next) {
            std::string host = next;
            // The last colon separates the port, since an IPv6 host has colons of its own:
            // "[::1]:502" splits into "[::1]" and 502. host is a copy of next, so the same offset
            // is valid in both.
            const std::size_t colon = host.rfind(':');
            if (colon == std::string::npos || !number(next + colon + 1, 0, 65535, v)) {
                std::fprintf(stderr, "drive-sim: --tcp needs HOST:PORT, PORT from 0 to 65535\n");
                return 2;
            }
            host.resize(colon);
            // The host is stored without its brackets. They are put back when the address is
            // printed.
            if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
                host = host.substr(1, host.size() - 2);
            // ":502" leaves no host and therefore means the local machine only.
            options.tcpHost = host.empty() ? "127.0.0.1" : host;
            options.tcpPort = static_cast<uint16_t>(v);
            ++i;
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(stderr, "drive-sim: bad argument %s (drive-sim --help lists the options)\n", argv[i]);
            return 2;
        }
    }
    for (const std::string& text : faultTexts) {
        // Parsed here, after the option loop, so that the defaults are final. A rule in error ends
        // the program before the drive is created.
        const ParsedFaultRule parsed = parseFaultRule(text, defaults);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "drive-sim: --fault '%s': %s\n", text.c_str(), parsed.error.c_str());
            return 2;
        }
        if (parsed.rule)
            options.faults.push_back(*parsed.rule);
    }

    // Signals are read from a descriptor below, never taken by the drive's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // A new thread inherits the signal mask of the one that creates it, so this must come before
    // the drive is constructed. Blocking also keeps the signals' default action from ending the
    // process before the descriptor is read.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::fprintf(stderr, "drive-sim: signalfd: %s\n", std::strerror(errno));
        return 1;
    }

    SimulatedDrive drive(options);
    if (!drive.error().empty()) {
        std::fprintf(stderr, "drive-sim: %s\n", drive.error().c_str());
        return 1;
    }
    // Tripped before the device path is printed, so a client that waits for the path finds the
    // fault already there. 0 means no trip was asked for.
    if (driveFault != 0)
        drive.injectDriveFault(static_cast<uint16_t>(driveFault));
    if (verbose) {
        drive.setRequestHook([](const SimRequest& r) {
            std::string faults;
            // Walks the enum by number from 1 to SilentAfter, so the kinds must stay consecutive
            // with SilentAfter last, or some would be missing from the printed list.
            for (unsigned k = 1; k <= static_cast<unsigned>(LineFault::SilentAfter); ++k) {
                // The first name opens the bracket and later ones follow a comma. The bracket is
                // closed below only if a name was added.
                if (r.hit(static_cast<LineFault>(k)))
                    faults += (faults.empty() ? " [" : ", ") + std::string(lineFaultName(static_cast<LineFault>(k)));
            }
            if (!faults.empty())
                faults += "]";
            char head[128];
            // In Modbus, function 3 reads holding registers, so its last field is a count of
            // registers. For other functions it is labelled a value.
            std::snprintf(head, sizeof head, "station %u function %u address 0x%04X %s %u", r.station, r.function,
                          r.address, r.function == 3 ? "quantity" : "value", r.value);
            say(head + std::string(r.tcp ? " (tcp)" : "") + std::string(r.answered ? "" : " (no reply)") + faults);
        });
    }
    drive.setPortHook([](const PortEvent& e) {
        if (e.moved)
            say("port: " + e.path);
    });
    say(drive.devicePath());
    if (options.tcpPort) {
        // A colon in the bare host marks it as IPv6, which needs brackets to keep the port apart.
        // The port is asked of the drive, because the option may have been 0 for any free port.
        const bool v6 = options.tcpHost.find(':') != std::string::npos;
        say("tcp: " + (v6 ? "[" + options.tcpHost + "]" : options.tcpHost) + ":" + std::to_string(drive.tcpPort()));
    }

    // Turns false once standard input has ended, and the drive goes on answering requests after
    // that.
    bool input = true;
    std::string pending;
    for (;;) {
        // poll skips an entry with a negative descriptor and clears its revents. Without this, an
        // ended input would report ready each time and the loop would spin.
        pollfd p[2] = {{signalFd, POLLIN, 0}, {input ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "drive-sim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        // Looked at before the commands, so when both are ready the program stops without reading
        // further input.
        if (p[0].revents & POLLIN)
            break;  // interrupted: the drive stops as it goes out of scope
        // A closed pipe may report only POLLHUP. Reading on that as well fetches what is still
        // buffered, and then the end of input that turns the flag off.
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR))
            input = readCommands(drive, pending);
        // Reported when descriptor 0 is not open, for example if the program was started with
        // standard input closed.
        if (p[1].revents & POLLNVAL)
            input = false;
    }
    ::close(signalFd);
    return 0;
}
