/*
 * Checks the rules that turn a table row into register addresses, limits and display texts, and
 * registers back into values. The functions under test take plain values or a row and need no
 * catalogue, so the cases can run in any order. Most tests walk a list of cases chosen at the
 * edges: the last plain limit and the first reference, signed extremes, and the highest digit or
 * bit of a register.
 */
#include <gtest/gtest.h>

#include "models/rules.h"

using namespace vdx;

namespace {
// Only the address fields are set; the other fields keep their defaults, which the address and
// code functions do not need.
VDX_code row(uint16_t group, uint16_t serial) {
    VDX_code r;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    return r;
}
}  // namespace

TEST(Rules, FunctionCodeAndRamAddresses) {
    struct Case {
        uint16_t group, serial, fc;
        std::optional<uint16_t> ram;
    };
    // Group and number form the high and low byte: 0xC1 and 71, which is 0x47, give 0xC147. The
    // RAM address replaces the top digit, F by 0, A by 4, B by 5 and C by 6, so 0xC147 becomes
    // 0x6147. Group 0x1F has no RAM address.
    const Case cases[] = {
        {0xF0, 5, 0xF005, 0x0005}, {0xF1, 10, 0xF10A, 0x010A}, {0xF0, 2, 0xF002, 0x0002},
        {0xA5, 3, 0xA503, 0x4503}, {0xB0, 3, 0xB003, 0x5003},  {0xB1, 10, 0xB10A, 0x510A},
        {0xC1, 3, 0xC103, 0x6103}, {0xC1, 71, 0xC147, 0x6147}, {0x1F, 1, 0x1F01, std::nullopt},
        {0xFE, 27, 0xFE1B, 0x0E1B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fc);
        EXPECT_EQ(functionCodeAddress(row(c.group, c.serial)), c.fc);
        EXPECT_EQ(ramWriteAddress(row(c.group, c.serial)), c.ram);
    }
    // a header and parameter 0 of its group share the function-code address
    VDX_code header = row(0xF1, 0);
    header.FirstMenu = true;
    EXPECT_EQ(functionCodeAddress(header), functionCodeAddress(row(0xF1, 0)));
}

TEST(Rules, LimitReferencesAndTexts) {
    // A minimum below -65536 is a reference to another parameter, stored as its address less
    // 0x20000: -69614 + 131072 = 61458 = 0xF012. A maximum from 131072 up is stored as address
    // plus 0x20000, so 192526 gives 0xF00E. Address 0 is a valid result and differs from no
    // reference.
    EXPECT_FALSE(minReference(-65536));
    EXPECT_EQ(minReference(-65537), 0xFFFF);
    EXPECT_EQ(minReference(-69614), 0xF012);
    EXPECT_FALSE(maxReference(131071));
    EXPECT_EQ(maxReference(131072), 0x0000);
    EXPECT_EQ(maxReference(192526), 0xF00E);

    struct Case {
        int32_t limit;
        bool isMin;
        const char* types;
        const char* text;
    };
    // A reference is written as group and decimal number whatever the type says; a plain limit
    // takes its decimals from the type, and a type without a decimal form gives an empty text.
    const Case cases[] = {
        {192526, false, "0.01", "P0-14"}, {-69614, true, "0.01", "P0-18"}, {192522, false, "0.01", "P0-10"},
        {-65536, true, "", "-65536"},     {131071, false, "", "131071"},    {0, true, "0.01", "0.00"},
        {-1000, true, "0.1", "-100.0"},   {60000, false, "0.01", "600.00"}, {30000, false, "0.0001", "3.0000"},
        {5, false, "0.001", "0.005"},     {-9999, true, "0.001", "-9.999"}, {0, true, "Hex", ""},
        {10, false, "Dec", ""},           {10, false, "weird", ""},
        // a reference to the PP group keeps its digits
        {0x1F02 + 0x20000, false, "", "1F-02"},           {0xA503 - 0x20000, true, "", "A5-03"},
        {0xC147 + 0x20000, false, "0.1", "C1-71"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(limitText(c.limit, c.isMin, c.types), c.text);
    }
}

TEST(Rules, GroupPrefixAndParameterCode) {
    struct Case {
        uint16_t group, serial;
        const char* prefix;
        const char* code;
    };
    // Group 0xF0 to 0xFE turns its F into P, 0x1F becomes PP, and the others keep their hex
    // digits. The number is decimal with at least two digits, so 5 gives 05 while 100 stays whole.
    const Case cases[] = {
        {0xF0, 5, "P0", "P0.05"}, {0xFA, 28, "PA", "PA.28"}, {0xA5, 3, "A5", "A5.03"},
        {0xB3, 0, "B3", "B3.00"}, {0xC1, 71, "C1", "C1.71"}, {0x1F, 2, "PP", "PP.02"},
        {0xB5, 20, "B5", "B5.20"}, {0xFE, 100, "PE", "PE.100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(groupPrefix(c.group), c.prefix);
        EXPECT_EQ(parameterCode(row(c.group, c.serial)), c.code);
    }
}

TEST(Rules, RawValueAndDecimalText) {
    EXPECT_EQ(rawValue(0x8000, true), -32768);
    EXPECT_EQ(rawValue(0x7FFF, true), 32767);
    EXPECT_EQ(rawValue(0xFFFF, false), 65535);
    EXPECT_EQ(rawValue(0xFFFF, true), -1);
    // 0xFC18 is 64536, and read as signed 64536 - 65536 = -1000.
    EXPECT_EQ(rawValue(0xFC18, true), -1000);
    EXPECT_EQ(decimalText(5000, 2), "50.00");
    EXPECT_EQ(decimalText(5, 2), "0.05");
    // The sign has to survive a whole part of zero: -5 with one decimal is -0.5, not 0.5.
    EXPECT_EQ(decimalText(-5, 1), "-0.5");
    EXPECT_EQ(decimalText(0, 1), "0.0");
    EXPECT_EQ(decimalText(-32768, 4), "-3.2768");
    EXPECT_EQ(decimalText(-65536, 0), "-65536");
}

TEST(Rules, OptionGroupValuesAndTheirReverse) {
    // Group i of a Dec row is the decimal digit i counted from the right, so 2031 gives 1, 3, 0,
    // 2. A digit beyond the number reads 0.
    const int32_t dec[] = {1, 3, 0, 2};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(optionGroupValue(TypeKind::Dec, 2031, i), dec[i]);
    EXPECT_EQ(optionGroupValue(TypeKind::Dec, 65535, 5), 0);
    const int32_t bit[] = {1, 0, 1};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(optionGroupValue(TypeKind::Bit, 5, i), bit[i]);
    EXPECT_EQ(optionGroupValue(TypeKind::Bit, 0x8000, 15), 1);
    EXPECT_EQ(optionGroupValue(TypeKind::Hex, 42, 3), 42);

    EXPECT_EQ(composeOptionValue(TypeKind::Dec, std::vector<int32_t>{1, 3, 0, 2}), 2031);
    EXPECT_EQ(composeOptionValue(TypeKind::Dec, std::vector<int32_t>{3, 1}), 13);
    EXPECT_EQ(composeOptionValue(TypeKind::Bit, std::vector<int32_t>{1, 0, 1}), 5);
    // Hex groups all read the whole value, so composing them adds the parts: 1 + 1 = 2. Dec
    // weights them by powers of ten, so 3 and 1 give 13, and Bit by powers of two.
    EXPECT_EQ(composeOptionValue(TypeKind::Hex, std::vector<int32_t>{1, 1}), 2);
    EXPECT_EQ(typeKind("Hex"), TypeKind::Hex);
    EXPECT_EQ(typeKind("0.01"), TypeKind::Numeric);
    EXPECT_EQ(typeKind(""), TypeKind::Numeric);
    EXPECT_EQ(typeKind("hex"), TypeKind::Unknown);
}
