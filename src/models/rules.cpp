/*
 * Converts the numbers of a parameter row into addresses, codes and display texts, and raw values
 * into options and back. The functions share no state. A limit passes through limitText, which
 * first tries it as a reference to another parameter and only then formats it with the decimals of
 * its type.
 */
#include "models/rules.h"

#include <cstdio>

namespace vdx {

uint16_t functionCodeAddress(const VDX_code& row) {
    // Group in the high byte, number in the low byte: P0.14 is 0xF0 * 256 + 14 = 0xF00E.
    return static_cast<uint16_t>(row.GroupAddr * 256u + row.SerialAddr);
}

// The high digit of the group picks the base and the low digit a block of 256: C1.60 gives 0x6000
// + 0x100 + 0x3C = 0x613C. Groups outside F, A, B and C, such as 0x1F, have no such address.
std::optional<uint16_t> ramWriteAddress(uint16_t groupAddr, uint16_t serialAddr) {
    const unsigned high = (groupAddr >> 4) & 0xFu;
    const unsigned low = groupAddr & 0xFu;
    unsigned base = 0;
    switch (high) {
        case 0xF: base = 0x0000; break;
        case 0xA: base = 0x4000; break;
        case 0xB: base = 0x5000; break;
        case 0xC: base = 0x6000; break;
        default: return std::nullopt;
    }
    return static_cast<uint16_t>(base + low * 256u + serialAddr);
}

std::optional<uint16_t> ramWriteAddress(const VDX_code& row) {
    return ramWriteAddress(row.GroupAddr, row.SerialAddr);
}

// A minimum that refers to a parameter is stored as the reference minus the offset, and a maximum
// as the reference plus the offset, so adding or subtracting it restores the reference.
std::optional<uint16_t> minReference(int32_t minValue) {
    if (minValue >= 0x10000 - kLimitReferenceOffset)
        return std::nullopt;
    return static_cast<uint16_t>(static_cast<int64_t>(minValue) + kLimitReferenceOffset);
}

std::optional<uint16_t> maxReference(int32_t maxValue) {
    if (maxValue < kLimitReferenceOffset)
        return std::nullopt;
    return static_cast<uint16_t>(static_cast<int64_t>(maxValue) - kLimitReferenceOffset);
}

std::string referenceText(int32_t reference) {
    char buf[32];
    // 0xF00E splits into 240 and 14, giving "F0-14" and then "P0-14"; 0xC106 stays "C1-06".
    std::snprintf(buf, sizeof buf, "%02X-%02d", static_cast<unsigned>(reference / 256), reference % 256);
    std::string text(buf);
    if (!text.empty() && text[0] == 'F')
        text[0] = 'P';
    return text;
}

std::string decimalText(int64_t value, int decimals) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest int64_t from overflowing.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (decimals > 0) {
        // Pads so that a digit remains before the point: 5 with two decimals becomes "005", then
        // "0.05".
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

std::string limitText(int32_t limit, bool isMin, std::string_view types) {
    const std::optional<uint16_t> reference = isMin ? minReference(limit) : maxReference(limit);
    if (reference)
        return referenceText(*reference);
    // Types without a decimal count, such as "Hex", give -1 and thus an empty text.
    const int decimals = decimalsOf(types);
    return decimals < 0 ? std::string() : decimalText(limit, decimals);
}

std::string groupPrefix(uint16_t groupAddr) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(groupAddr));
    std::string text(buf);
    if (text == "1F")
        return "PP";
    if (!text.empty() && text[0] == 'F')
        text[0] = 'P';
    return text;
}

std::string parameterCode(const VDX_code& row) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%02u", static_cast<unsigned>(row.SerialAddr));
    return groupPrefix(row.GroupAddr) + buf;
}

int32_t rawValue(uint16_t raw, bool isSigned) {
    // With the sign bit set, 65036 becomes -500; unsigned rows keep 65036.
    if (isSigned && raw > 0x7FFF)
        return static_cast<int32_t>(raw) - 65536;
    return raw;
}

TypeKind typeKind(std::string_view types) {
    if (types == "Hex")
        return TypeKind::Hex;
    if (types == "Dec")
        return TypeKind::Dec;
    if (types == "Bit")
        return TypeKind::Bit;
    return decimalsOf(types) >= 0 ? TypeKind::Numeric : TypeKind::Unknown;
}

int decimalsOf(std::string_view types) {
    if (types.empty())
        return 0;
    if (types == "0.1")
        return 1;
    if (types == "0.01")
        return 2;
    if (types == "0.001")
        return 3;
    if (types == "0.0001")
        return 4;
    return -1;
}

int32_t optionGroupValue(TypeKind kind, uint16_t raw, std::size_t group) {
    switch (kind) {
        case TypeKind::Dec: {
            uint32_t v = raw;
            // Drops one decimal digit per group, so raw 321 gives 1, 2 and 3 for groups 0 to 2,
            // and 0 beyond.
            for (std::size_t i = 0; i < group && v != 0; ++i) v /= 10;
            return static_cast<int32_t>(v % 10);
        }
        // The bound keeps the shift within the 16 bits of the raw value.
        case TypeKind::Bit: return group < 16 ? static_cast<int32_t>((raw >> group) & 1u) : 0;
        default: return raw;
    }
}

// Reverses optionGroupValue, lowest group first: {1, 2, 3} gives 321 for Dec, and {0, 1, 1} gives
// 6 for Bit. Other kinds are added without weights, so a single choice passes unchanged; an empty
// selection gives 0.
int64_t composeOptionValue(TypeKind kind, std::span<const int32_t> chosen) {
    int64_t sum = 0;
    int64_t weight = 1;
    for (int32_t v : chosen) {
        switch (kind) {
            case TypeKind::Dec:
                sum += static_cast<int64_t>(v) * weight;
                weight *= 10;
                break;
            case TypeKind::Bit:
                sum += static_cast<int64_t>(v) * weight;
                weight *= 2;
                break;
            default: sum += v; break;
        }
    }
    return sum;
}

}  // namespace vdx
