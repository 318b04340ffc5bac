#pragma once
// Line faults of the simulated drive as rules: what goes wrong with a reply
// (a kind and its argument) and which requests it hits (a register filter and
// a pace: all of them, every n-th, or a random fraction with a seed). Several
// rules may be active at once. Rules read and print as one line of text, e.g.
// "late 1100 every 3", "exception 3 register 0xF00E",
// "truncate 4 fraction 0.1 seed 7", "repeat 12 fraction 0.05".

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdx::sim {

enum class LineFault {
    None,
    NoReply,         // the request is swallowed
    BadCrc,          // the reply's checksum is wrong
    ForeignStation,  // the reply carries another station's address
    Exception,       // an exception reply (FaultRule::exceptionCode) instead of the answer
    SlowReply,       // the reply comes FaultRule::delay late ("late", "slow")
    BadReply,        // a read answers one register short, a write echoes another value
    Garbage,         // FaultRule::bytes random bytes, then the proper reply
    Truncated,       // the reply cut after FaultRule::bytes bytes
    EchoMismatch,    // a write's echo carries another value or another address
    SilentAfter,     // answers FaultRule::count requests, then nothing
    Repeat,          // the reply is sent again FaultRule::delay after it ended (a repeater, an echoing converter)
};

// "none", "no-reply", "bad-crc", "foreign", "exception", "slow" or "late",
// "bad-reply", "garbage", "truncate", "echo-mismatch", "silent-after", "repeat";
// nothing for another text.
std::optional<LineFault> lineFaultFromText(std::string_view text);
// The name a rule prints with ("late" for SlowReply).
std::string_view lineFaultName(LineFault fault);

enum class EchoField { Value, Address };

struct FaultRule {
    LineFault kind = LineFault::None;
    // The kind's argument; only the one of the rule's kind counts.
    std::chrono::milliseconds delay{800};  // SlowReply: how late; Repeat: the silence before the copy
    uint8_t exceptionCode = 4;             // Exception: the code answered
    int bytes = 4;                         // Garbage: bytes sent first; Truncated: bytes kept
    int count = 0;                         // SilentAfter: requests answered before the silence
    EchoField echo = EchoField::Value;     // EchoMismatch: what the echo gets wrong

    // Which requests: those that touch the registers first..last (a read of
    // several registers touches them all; requests of other functions only
    // match a rule without a register filter) ...
    bool anyRegister = true;
    uint16_t first = 0;
    uint16_t last = 0xFFFF;
    // ... and of those all, every n-th, or each with probability `fraction`
    // drawn from a sequence seeded with `seed`. SilentAfter counts every match.
    enum class Pace { All, Every, Fraction } pace = Pace::All;
    int every = 1;
    double fraction = 1.0;
    uint32_t seed = 1;

    bool operator==(const FaultRule&) const = default;
};

// Argument defaults of rules given without one (drive-sim's --slow,
// --exception and --fault-every set them for --fault).
struct FaultDefaults {
    std::chrono::milliseconds delay{800};
    uint8_t exceptionCode = 4;
    int every = 1;
};

struct ParsedFaultRule {
    std::optional<FaultRule> rule;  // nothing for "none"
    std::string error;              // empty when the text was good
};

// Reads a rule: KIND [ARGUMENT] [register A | range A B] [every N | fraction P [seed S]].
// "none" gives no rule and no error.
ParsedFaultRule parseFaultRule(std::string_view text, const FaultDefaults& defaults = {});

// The rule as text that parseFaultRule reads back to the same rule.
std::string describeFaultRule(const FaultRule& rule);

// Empty when the rule's fields are in range, else what is wrong.
std::string checkFaultRule(const FaultRule& rule);

// The grammar and the kinds, for help texts (one line).
std::string_view faultRuleSyntax();

}  // namespace vdx::sim
