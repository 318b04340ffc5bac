#pragma once
// Rules derived from the table format: register addresses, parameter codes,
// limit references and option-group values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "models/vdx_types.h"

namespace vdx {

// GroupAddr * 256 + SerialAddr: reads, parameter-file keys and EEPROM writes.
uint16_t functionCodeAddress(const VDX_code& row);

// Address for a write that is not stored permanently; none for groups whose
// high nibble is not 0xF, 0xA, 0xB or 0xC (the PP group 0x1F).
std::optional<uint16_t> ramWriteAddress(const VDX_code& row);
std::optional<uint16_t> ramWriteAddress(uint16_t groupAddr, uint16_t serialAddr);

// Function-code address referenced by a limit, or nothing for a plain limit.
std::optional<uint16_t> minReference(int32_t minValue);  // reference when < -65536
std::optional<uint16_t> maxReference(int32_t maxValue);  // reference when >= 0x20000

// Text of a limit reference r: "%02X-%02d" of r / 256 and r mod 256
// (truncating), a leading F shown as P; 0x1F stays "1F".
std::string referenceText(int32_t reference);

// Text of value / 10^decimals with exactly `decimals` places ("-0.5", "50.00").
std::string decimalText(int64_t value, int decimals);

// Min or Max column text of a parameter row: a reference text, the limit in
// the row's numeric type, or empty for option and unknown types.
std::string limitText(int32_t limit, bool isMin, std::string_view types);

// Group as two hex digits, leading F shown as P, "1F" shown as "PP".
std::string groupPrefix(uint16_t groupAddr);

// Group prefix, a point and the number with at least two digits ("P0.05").
std::string parameterCode(const VDX_code& row);

// The numeric value of a raw word: two's complement when isSigned.
int32_t rawValue(uint16_t raw, bool isSigned);

enum class TypeKind { Numeric, Hex, Dec, Bit, Unknown };

// How a Types text reads a raw value.
TypeKind typeKind(std::string_view types);

// Decimal places of a numeric type code ("" 0, "0.1" 1 ... "0.0001" 4); -1 otherwise.
int decimalsOf(std::string_view types);

// Value compared with the options of option group i.
int32_t optionGroupValue(TypeKind kind, uint16_t raw, std::size_t group);

// The reverse: the raw value composed from one chosen value per group (not
// yet wrapped to 16 bits).
int64_t composeOptionValue(TypeKind kind, std::span<const int32_t> chosen);

}  // namespace vdx
