#pragma once
// The link's transaction records in words, for the traffic view and its text
// file: the outcome, the function, the bytes in hex, the times. Formatting
// happens here, on the reader's side, never on the link thread.

#include <QString>

#include <chrono>
#include <cstdint>
#include <span>

#include "link/traffic_log.h"

namespace vdx {

// The outcome in a few words: "ok", "time-out", "CRC error", "foreign
// station", "exception 2 (illegal data address)", "wrong reply", "I/O error",
// "closed".
QString trafficOutcomeText(LinkError kind, int exceptionCode);
// The record's outcome, and the frames thrown away while it waited when
// there were any: "ok, 1 stray reply thrown away".
QString trafficOutcomeText(const TrafficRecord& r);

// "3 read", "6 write"; another code as its number.
QString trafficFunctionText(uint8_t function);

// "01 03 F0 0E 00 01 A6 C9"; empty for no bytes.
QString hexBytes(std::span<const uint8_t> bytes);

// "0xF00E": a register address in hex.
QString registerText(uint16_t address);

// Milliseconds with one decimal: "12.3", "0.4".
QString turnaroundText(std::chrono::microseconds turnaround);

// The wall-clock time in local time, to the millisecond: "14:22:01.123", or
// with the date "2026-05-03 14:22:01.123".
QString trafficTimeText(std::chrono::system_clock::time_point wall, bool withDate);

// The link clock's time in seconds with microseconds: "1234.567890".
QString clockText(Clock::time_point at);

// The records as text: a header line, then one tab-separated line per record
// (seq, date and time, link clock, station, function, address, count or
// value, outcome, turnaround ms, try, request bytes, reply bytes); lines end
// in LF.
QString trafficText(std::span<const TrafficRecord> records);

// Writes trafficText(records) to `path` in UTF-8, replacing the file whole or
// not at all. Returns the error in words, empty on success.
QString writeTrafficText(const QString& path, std::span<const TrafficRecord> records);

}  // namespace vdx
