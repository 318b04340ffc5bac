#pragma once
// Port operations that libmodbus leaves out, on an open file descriptor.
// Each returns 0 or an errno value.

#include <chrono>
#include <string>

namespace vdx::serial {

// Takes the port for this program alone: an advisory lock (which holds even
// against root) and the terminal's exclusive mode (TIOCEXCL). EBUSY when
// another program holds the port.
int claimExclusive(int fd);
// Leaves exclusive mode so that the next opener is not refused.
void releaseExclusive(int fd);

// Sets a rate that the termios constants lack (14400, 28800) and checks it took.
int applyBaudRate(int fd, int baud);

// The rate and character framing a terminal is set to, read with TCGETS2 so
// that rates without a termios constant read as themselves. On the master of
// a pseudo-terminal these are the settings its slave side was given; a
// pseudo-terminal always reports 8 data bits and clears the parity enable
// flag, so there the parity is read from the input parity check (INPCK) and
// odd flags, which libmodbus sets with a parity (a client that enables parity
// without INPCK reads as N).
struct LineReading {
    int baudRate = 0;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;
};
int readLineSettings(int fd, LineReading& out);

// DTR and RTS off; a port without modem lines (a pseudo-terminal) is left alone.
void clearModemLines(int fd);

// Reads and discards until the line has been silent for `quiet` (at most
// `limit` in all), then drops whatever is still queued. Returns how many
// bytes were read.
long drainUntilQuiet(int fd, std::chrono::microseconds quiet, std::chrono::microseconds limit);

// Whether any byte is waiting to be read now.
bool inputPending(int fd);

// Whether a byte arrives within `window` (nothing is read); false on a hang-up.
bool inputArrivesWithin(int fd, std::chrono::microseconds window);

// What waiting up to `window` for a byte found (nothing is read).
enum class InputWait { Input, Quiet, HangUp };
InputWait waitForInput(int fd, std::chrono::microseconds window);

// Whether the device of the open terminal `fd` has gone for good: the
// terminal hung up or failed (a USB adapter unplugged, the master of a
// pseudo-terminal closed) or its device node was removed. Nothing is read.
bool deviceGone(int fd);

// Why opening the serial device `path` failed with `err`, and what to do
// about it, in the language in use: no such device, permission denied (the
// group that owns the device named), busy (another program holds it), not a
// serial device. Empty for other errors.
std::string openAdvice(const std::string& path, int err);

// Drops received bytes that nobody asked for.
void discardInput(int fd);

}  // namespace vdx::serial
