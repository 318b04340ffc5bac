/*
 * Turns the text of a line fault rule into a FaultRule, checks rules, and writes a rule back as
 * text. One table ties kind names to LineFault values for both directions. The parser splits the
 * text at blanks, takes the kind, then the argument that belongs to it, then the register, pace
 * and seed clauses in free order. What the text leaves open comes from FaultDefaults, and the
 * finished rule passes through checkFaultRule, which also serves rules built without text.
 * Failures come back as messages for the user, not as exceptions.
 */
#include "sim/fault_rules.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace vdx::sim {

namespace {

struct KindName {
    LineFault kind;
    std::string_view name;
};
// The order counts: lineFaultName takes the first row of a kind, so SlowReply is written as
// "late", while "slow" is still accepted on input. A new alias belongs below the name that should
// be printed.
constexpr KindName kKinds[] = {
    {LineFault::None, "none"},
    {LineFault::NoReply, "no-reply"},
    {LineFault::BadCrc, "bad-crc"},
    {LineFault::ForeignStation, "foreign"},
    {LineFault::Exception, "exception"},
    {LineFault::SlowReply, "late"},
    {LineFault::SlowReply, "slow"},
    {LineFault::BadReply, "bad-reply"},
    {LineFault::Garbage, "garbage"},
    {LineFault::Truncated, "truncate"},
    {LineFault::EchoMismatch, "echo-mismatch"},
    {LineFault::SilentAfter, "silent-after"},
    {LineFault::Repeat, "repeat"},
};

// The limits are shared by the parser and checkFaultRule, so both refuse the same values with the
// same numbers. kMaxCount still fits a 32-bit int, which the cast of the silent-after count relies
// on.
constexpr long kMaxDelayMs = 60000;
constexpr long kRepeatDefaultMs = 10;
constexpr long kMaxGarbage = 256;
constexpr long kMaxTruncate = 255;
constexpr long kMaxCount = 1000000000;
constexpr long kMaxEvery = 1000000;

// Splits at runs of spaces, tabs and line ends; blank text gives an empty list. The words are
// views into `text`, so they are valid only as long as its characters are.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        const std::size_t start = i;
        while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        // After trailing blanks the scan ends with i == start; without this test an empty word
        // would be added.
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

// A whole number, decimal or with 0x in hexadecimal, from min to max.
std::optional<long> wholeNumber(std::string_view t, long min, long max) {
    int base = 10;
    // "0xF00E" loses its prefix and reads as 61454. A bare "0x" is too short for this branch, is
    // read as decimal, stops at the x and is refused.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        t.remove_prefix(2);
        base = 16;
    }
    long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
    // The whole word has to be used up: "12ms" parses as 12 but leaves end at the m, so it is
    // refused rather than cut short.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<double> fractionNumber(std::string_view t) {
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The range is tested in the negated form because from_chars accepts "nan", and NaN fails
    // every comparison: v < 0.0 || v > 1.0 would let it through.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !(v >= 0.0 && v <= 1.0))
        return std::nullopt;
    return v;
}

// The words that end a kind's argument: in "late every 3" the delay is left out and the default
// stays. A clause added to the parser's loop has to be added here too, or it would be taken for a
// bad argument.
bool isClause(std::string_view t) {
    return t == "register" || t == "range" || t == "every" || t == "fraction" || t == "seed";
}

std::string quoted(std::string_view t) {
    return "'" + std::string(t) + "'";
}

// Leaves out None, since it is no fault; the callers append "or none" themselves. Aliases are
// listed as well.
std::string kindList() {
    std::string out;
    for (const KindName& k : kKinds) {
        if (k.kind == LineFault::None)
            continue;
        if (!out.empty())
            out += ", ";
        out += k.name;
    }
    return out;
}

std::string hex16(uint16_t v) {
    // "0x", four digits and the terminator take 7 of the 8 bytes.
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", v);
    return b;
}

}  // namespace

// Matches exactly, case included. "none" gives a LineFault::None, which differs from the empty
// result for an unknown name.
std::optional<LineFault> lineFaultFromText(std::string_view text) {
    for (const KindName& k : kKinds)
        if (k.name == text)
            return k.kind;
    return std::nullopt;
}

std::string_view lineFaultName(LineFault fault) {
    for (const KindName& k : kKinds)
        if (k.kind == fault)
            return k.name;
    return "?";
}

std::string_view faultRuleSyntax() {
    return "KIND [ARGUMENT] [register A | range A B] [every N | fraction P [seed S]]; kinds: no-reply, bad-crc, "
           "foreign, bad-reply, exception [CODE], late [MS] (or slow), garbage [BYTES], truncate [BYTES KEPT], "
           "echo-mismatch [value|address], silent-after N, repeat [MS]";
}

// Returns an empty string for a valid rule, otherwise the first problem found. The parser has
// already range-checked what it read from the text, but values taken from FaultDefaults are
// checked only here: a default delay of 70000 ms makes a plain "late" fail.
std::string checkFaultRule(const FaultRule& r) {
    switch (r.kind) {
        case LineFault::None: return "a rule needs a fault kind";
        case LineFault::SlowReply:
            if (r.delay.count() < 0 || r.delay.count() > kMaxDelayMs)
                return "late takes a delay in ms from 0 to " + std::to_string(kMaxDelayMs);
            break;
        case LineFault::Repeat:
            if (r.delay.count() < 0 || r.delay.count() > kMaxDelayMs)
                return "repeat takes a delay in ms from 0 to " + std::to_string(kMaxDelayMs);
            break;
        case LineFault::Exception: break;  // any code, 0 too: a hostile drive sends what it likes
        case LineFault::Garbage:
            if (r.bytes < 1 || r.bytes > kMaxGarbage)
                return "garbage takes a byte count from 1 to " + std::to_string(kMaxGarbage);
            break;
        case LineFault::Truncated:
            if (r.bytes < 1 || r.bytes > kMaxTruncate)
                return "truncate takes the bytes kept, from 1 to " + std::to_string(kMaxTruncate);
            break;
        case LineFault::SilentAfter:
            if (r.count < 0 || r.count > kMaxCount)
                return "silent-after takes a request count from 0 to " + std::to_string(kMaxCount);
            // A pace given in the text parses without complaint and is refused here.
            if (r.pace != FaultRule::Pace::All)
                return "silent-after takes no every or fraction";
            break;
        default: break;
    }
    // With anyRegister set, first and last are ignored and may hold anything. Equal bounds are
    // valid and mean one address.
    if (!r.anyRegister && r.first > r.last)
        return "a register range runs from its lower address to its upper one";
    if (r.pace == FaultRule::Pace::Every && (r.every < 1 || r.every > kMaxEvery))
        return "every takes a number from 1 to " + std::to_string(kMaxEvery);
    if (r.pace == FaultRule::Pace::Fraction && !(r.fraction >= 0.0 && r.fraction <= 1.0))
        return "fraction takes a number from 0 to 1";
    return {};
}

// Three outcomes: a rule with no message, no rule with a message, or, for "none", neither. A
// caller therefore has to look at the message to tell "none" from an error.
ParsedFaultRule parseFaultRule(std::string_view text, const FaultDefaults& defaults) {
    const std::vector<std::string_view> w = words(text);
    if (w.empty())
        return {std::nullopt, "a fault needs a kind (" + kindList() + ", or none)"};
    const std::optional<LineFault> kind = lineFaultFromText(w[0]);
    if (!kind)
        return {std::nullopt, "unknown fault kind " + quoted(w[0]) + " (kinds: " + kindList() + ", or none)"};
    if (*kind == LineFault::None) {
        if (w.size() > 1)
            return {std::nullopt, "none takes nothing after it"};
        return {};
    }
    FaultRule r;
    r.kind = *kind;
    r.delay = defaults.delay;
    r.exceptionCode = defaults.exceptionCode;
    // The default byte count depends on the kind: a plain "truncate" keeps 3 bytes, a plain
    // "garbage" has 4.
    r.bytes = *kind == LineFault::Truncated ? 3 : 4;
    std::size_t i = 1;
    const std::string_view name = w[0];
    // Does not advance i, so that badArgument can still quote the offending word; the caller steps
    // over it once the value is accepted. A missing argument and a malformed one both give
    // nullopt.
    auto argument = [&](long min, long max) -> std::optional<long> {
        if (i >= w.size() || isClause(w[i]))
            return std::nullopt;
        return wholeNumber(w[i], min, max);
    };
    auto badArgument = [&](const std::string& what) {
        return ParsedFaultRule{std::nullopt,
                               std::string(name) + " takes " + what +
                                   (i < w.size() ? ", not " + quoted(w[i]) : std::string(", none given"))};
    };
    switch (r.kind) {
        // Replaces defaults.delay before falling through, so the configured delay reaches late but
        // not repeat: a plain "repeat" waits 10 ms, "repeat 50" waits 50.
        case LineFault::Repeat: r.delay = std::chrono::milliseconds(kRepeatDefaultMs); [[fallthrough]];
        case LineFault::SlowReply:
            // A word that is no clause must be a valid argument, so "late abc" is reported as a
            // bad delay instead of being skipped. The other optional arguments follow the same
            // pattern.
            if (i < w.size() && !isClause(w[i])) {
                const auto v = argument(0, kMaxDelayMs);
                if (!v)
                    return badArgument("a delay in ms from 0 to " + std::to_string(kMaxDelayMs));
                r.delay = std::chrono::milliseconds(*v);
                ++i;
            }
            break;
        case LineFault::Exception:
            if (i < w.size() && !isClause(w[i])) {
                const auto v = argument(0, 255);  // 0 too: no drive should send it, a hostile one may
                if (!v)
                    return badArgument("an exception code from 0 to 255");
                r.exceptionCode = static_cast<uint8_t>(*v);
                ++i;
            }
            break;
        case LineFault::Garbage:
        case LineFault::Truncated: {
            const long max = r.kind == LineFault::Garbage ? kMaxGarbage : kMaxTruncate;
            if (i < w.size() && !isClause(w[i])) {
                const auto v = argument(1, max);
                if (!v)
                    return badArgument(std::string(r.kind == LineFault::Garbage ? "a byte count" : "the bytes kept") +
                                       " from 1 to " + std::to_string(max));
                r.bytes = static_cast<int>(*v);
                ++i;
            }
            break;
        }
        case LineFault::EchoMismatch:
            if (i < w.size() && !isClause(w[i])) {
                if (w[i] != "value" && w[i] != "address")
                    return badArgument("value or address");
                r.echo = w[i] == "value" ? EchoField::Value : EchoField::Address;
                ++i;
            }
            break;
        // The one kind whose argument is required: with no default to fall back on, "silent-after"
        // alone ends in "none given".
        case LineFault::SilentAfter: {
            const auto v = argument(0, kMaxCount);
            if (!v)
                return badArgument("a request count from 0 to " + std::to_string(kMaxCount));
            r.count = static_cast<int>(*v);
            ++i;
            break;
        }
        default: break;
    }

    // Each clause may appear once; every and fraction share `paced` because a rule has a single
    // pace.
    bool filtered = false;
    bool paced = false;
    bool seeded = false;
    while (i < w.size()) {
        const std::string_view word = w[i++];
        // Looks at the value without consuming it; i moves on once the value is valid. At the end
        // of the text `next` is empty, which the number readers refuse, and the message then drops
        // its "not ..." part. For "late 200 range 0x10 0x20 every 3" the loop starts at i = 2 and
        // yields first 16, last 32 and every 3.
        const std::string_view next = i < w.size() ? w[i] : std::string_view();
        if (word == "register" || word == "range") {
            if (filtered)
                return {std::nullopt, "only one register or range per rule"};
            filtered = true;
            const auto a = wholeNumber(next, 0, 0xFFFF);
            if (!a)
                return {std::nullopt, std::string(word) + " needs an address from 0 to 0xFFFF" +
                                          (next.empty() ? std::string() : ", not " + quoted(next))};
            ++i;
            // A single register is stored as a range with equal ends, so "register 5" gives first
            // = last = 5.
            long b = *a;
            if (word == "range") {
                const std::string_view upper = i < w.size() ? w[i] : std::string_view();
                const auto u = wholeNumber(upper, 0, 0xFFFF);
                // Reversed bounds are refused, not swapped: "range 0x20 0x10" asks for a second
                // address from 0x0020.
                if (!u || *u < *a)
                    return {std::nullopt, "range needs a second address from " + hex16(static_cast<uint16_t>(*a)) +
                                              " to 0xFFFF" +
                                              (upper.empty() ? std::string() : ", not " + quoted(upper))};
                ++i;
                b = *u;
            }
            r.anyRegister = false;
            r.first = static_cast<uint16_t>(*a);
            r.last = static_cast<uint16_t>(b);
        } else if (word == "every" || word == "fraction") {
            if (paced)
                return {std::nullopt, "only one every or fraction per rule"};
            paced = true;
            if (word == "every") {
                const auto n = wholeNumber(next, 1, kMaxEvery);
                if (!n)
                    return {std::nullopt, "every needs a number from 1 to " + std::to_string(kMaxEvery) +
                                              (next.empty() ? std::string() : ", not " + quoted(next))};
                r.pace = FaultRule::Pace::Every;
                r.every = static_cast<int>(*n);
            } else {
                const auto p = fractionNumber(next);
                if (!p)
                    return {std::nullopt, "fraction needs a number from 0 to 1" +
                                              (next.empty() ? std::string() : ", not " + quoted(next))};
                r.pace = FaultRule::Pace::Fraction;
                r.fraction = *p;
            }
            ++i;
        } else if (word == "seed") {
            if (seeded)
                return {std::nullopt, "only one seed per rule"};
            seeded = true;
            const auto s = wholeNumber(next, 0, std::numeric_limits<uint32_t>::max());
            if (!s)
                return {std::nullopt, "seed needs a number from 0 to 4294967295" +
                                          (next.empty() ? std::string() : ", not " + quoted(next))};
            r.seed = static_cast<uint32_t>(*s);
            ++i;
        } else {
            return {std::nullopt, "unexpected " + quoted(word) +
                                      " (after the kind and its argument: register A, range A B, every N, "
                                      "fraction P [seed S])"};
        }
    }
    // Tested after the loop because the seed may stand before its fraction in the text.
    if (seeded && r.pace != FaultRule::Pace::Fraction)
        return {std::nullopt, "seed goes with fraction"};
    // A pace in the text wins over the default one. silent-after is left out since checkFaultRule
    // refuses it with any pace, so a default of every 5 would otherwise make each such rule fail.
    if (!paced && defaults.every > 1 && r.kind != LineFault::SilentAfter) {
        r.pace = FaultRule::Pace::Every;
        r.every = defaults.every;
    }
    if (std::string problem = checkFaultRule(r); !problem.empty())
        return {std::nullopt, problem};
    return {r, {}};
}

// Writes the form parseFaultRule reads, with the kind's argument spelled out so that it does not
// depend on the defaults: "slow 200 range 16 32" becomes "late 200 range 0x0010 0x0020". A rule
// without a pace shows none, so reading it back with defaults.every above 1 would give it one.
std::string describeFaultRule(const FaultRule& r) {
    std::string out(lineFaultName(r.kind));
    switch (r.kind) {
        case LineFault::SlowReply:
        case LineFault::Repeat: out += " " + std::to_string(r.delay.count()); break;
        case LineFault::Exception: out += " " + std::to_string(r.exceptionCode); break;
        case LineFault::Garbage:
        case LineFault::Truncated: out += " " + std::to_string(r.bytes); break;
        case LineFault::EchoMismatch: out += r.echo == EchoField::Value ? " value" : " address"; break;
        case LineFault::SilentAfter: out += " " + std::to_string(r.count); break;
        default: break;
    }
    if (!r.anyRegister) {
        // A range with equal ends comes out as "register", whichever way it was entered.
        if (r.first == r.last)
            out += " register " + hex16(r.first);
        else
            out += " range " + hex16(r.first) + " " + hex16(r.last);
    }
    if (r.pace == FaultRule::Pace::Every) {
        out += " every " + std::to_string(r.every);
    } else if (r.pace == FaultRule::Pace::Fraction) {
        char b[32];
        // to_chars gives the shortest digits that read back as the same double, independent of the
        // locale; 32 bytes are enough for any double in that form. The seed is written even when
        // it was not given, so the text names it in full.
        const auto [end, ec] = std::to_chars(b, b + sizeof b, r.fraction);
        out += " fraction " + std::string(b, ec == std::errc() ? end : b) + " seed " + std::to_string(r.seed);
    }
    return out;
}

}  // namespace vdx::sim
