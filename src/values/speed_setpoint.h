#pragma once
// Widget-free logic of the control page's speed setpoint edit and its command
// buttons: what Enter does with the edit's text, and the code each button sends.

#include <QString>

#include <cstdint>
#include <optional>

#include "link/register_map.h"

namespace vdx {

// The whole text as a signed 32-bit decimal: an optional "+" or "-", then one
// or more digits 0-9, nothing else (no blanks). Nothing for any other text or a
// number outside -2147483648 … 2147483647.
std::optional<int32_t> parseSetpointText(const QString& text);

// The setpoints the drive is sent: 0 stands for standstill, 10000 for its
// maximum frequency (P0-14). A number outside is never sent: a drive clamps it
// to its limit and runs there, which is not what was typed.
inline constexpr int32_t kSetpointMin = 0;
inline constexpr int32_t kSetpointMax = 10000;

// What Enter in the setpoint edit leads to.
struct SetpointEntry {
    uint16_t word = 0;  // the value for the speed setpoint register
};

// Parses `text`; nothing when it does not parse or lies outside kSetpointMin … kSetpointMax.
std::optional<SetpointEntry> setpointEntry(const QString& text);

// Why Enter does not send `text`, in the language in use ("Not sent: "abc" is
// not a whole number", "Not sent: type a number", "Not sent: 12000 is out of
// range (0 to 10000)"); empty when setpointEntry takes the text.
QString setpointProblem(const QString& text);

// The seven command buttons of the control page, in creation order.
struct ControlButton {
    const char* picture;  // the name given to NewImageButton
    int left;
    int top;
    DriveCommand command;  // written to the control word register
    const char* name;      // the command in words, for its outcome message
};

inline constexpr ControlButton kControlButtons[] = {
    {"btn_RUN_FWD", 40, 475, DriveCommand::RunForward, "RUN FWD"},
    {"btn_RUN_REV", 290, 475, DriveCommand::RunReverse, "RUN REV"},
    {"btn_JOG_FWD", 540, 475, DriveCommand::JogForward, "JOG FWD"},
    {"btn_JOG_REV", 790, 475, DriveCommand::JogReverse, "JOG REV"},
    {"btn_COAST_STOP", 40, 540, DriveCommand::CoastStop, "COAST STOP"},
    {"btn_Decelerate_STOP", 290, 540, DriveCommand::DecelerateStop, "DECELERATE STOP"},
    {"btn_RESET", 540, 540, DriveCommand::FaultReset, "RESET"},
};

}  // namespace vdx

namespace vdx {

struct CommandOutcome;

// The outcome of a user command in words, for the status bar and the log:
// "RUN FWD: done", "COAST STOP: no reply", "Setpoint 5000: exception 3
// (illegal data value)", "P0.14 = 5000: wrong reply"; a command the link
// sent again says so: "RUN FWD: done after 1 retry", "STOP: no reply after 2 retries".
QString commandOutcomeText(const CommandOutcome& outcome);

}  // namespace vdx
