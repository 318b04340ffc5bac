/*
 * Splits a line into its first word and the trimmed remainder, then picks the action by that word.
 * Rule text goes through parseFaultRule and, if it parses, to the drive. Refusals return before
 * the drive is changed, so callers can tell the outcome from the "ok: " or "error: " prefix. A
 * line of nothing but whitespace gives an empty answer.
 */
#include "sim/drive_console.h"

#include <stdexcept>

namespace vdx::sim {

namespace {

std::string_view trimmed(std::string_view t) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && space(t.front())) t.remove_prefix(1);
    while (!t.empty() && space(t.back())) t.remove_suffix(1);
    return t;
}

std::string ruleList(const std::vector<FaultRule>& rules) {
    if (rules.empty())
        return "no faults";
    std::string out = std::to_string(rules.size()) + (rules.size() == 1 ? " fault: " : " faults: ");
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (i > 0)
            out += "; ";
        out += describeFaultRule(rules[i]);
    }
    return out;
}

}  // namespace

std::string consoleHelp() {
    return "commands: fault RULE (adds a rule), fault none (clears them), faults (lists them), trip CODE (the drive "
           "trips with fault CODE; trip 0 clears it), help; RULE: " +
           std::string(faultRuleSyntax());
}

std::string consoleCommand(SimulatedDrive& drive, std::string_view line) {
    const std::string_view text = trimmed(line);
    if (text.empty())
        return {};
    const std::size_t space = text.find_first_of(" \t");
    // With no blank in the text, space is npos and substr takes the whole line as the command.
    const std::string_view command = text.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : trimmed(text.substr(space));
    if (command == "help" || command == "faults") {
        if (!rest.empty())
            return "error: " + std::string(command) + " takes nothing after it";
        return "ok: " + (command == "help" ? consoleHelp() : ruleList(drive.faults()));
    }
    if (command == "fault") {
        if (rest.empty())
            return "error: fault needs a rule: " + std::string(faultRuleSyntax()) + ", or none";
        const ParsedFaultRule parsed = parseFaultRule(rest);
        if (!parsed.error.empty())
            return "error: " + parsed.error;
        // A parse without an error and without a rule stands for "none".
        if (!parsed.rule) {
            drive.clearFaults();
            return "ok: no faults";
        }
        // addFault can still refuse a rule that parsed; an empty string means it was added.
        if (std::string problem = drive.addFault(*parsed.rule); !problem.empty())
            return "error: " + problem;
        return "ok: added " + describeFaultRule(*parsed.rule) + " (" + ruleList(drive.faults()) + ")";
    }
    if (command == "trip") {
        unsigned long code = 0;
        const std::string number(rest);
        std::size_t used = 0;
        try {
            // Base 0 lets the prefix choose the radix: "0x10" is 16 and "010" is 8.
            code = std::stoul(number, &used, 0);
        } catch (const std::exception&) {
            // Whatever stoul throws ends in the refusal below, since used no longer matches the
            // length of a non-empty text.
            used = 0;
        }
        // Comparing used with the length refuses trailing text such as "12abc".
        if (number.empty() || used != number.size() || code > 0xFFFF)
            return "error: trip needs a fault code from 0 to 65535";
        drive.injectDriveFault(static_cast<uint16_t>(code));
        return code == 0 ? "ok: fault cleared" : "ok: tripped with fault " + std::to_string(code);
    }
    return "error: unknown command '" + std::string(command) + "' (commands: fault, faults, trip, help)";
}

}  // namespace vdx::sim
