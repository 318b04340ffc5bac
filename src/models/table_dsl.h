#pragma once
// Building blocks for writing a model table once and compiling it into
// constant-initialised arrays. A table source lists its rows as RowSpec values
// (both languages side by side); makeRows() turns them into the VDX_code rows
// of one language variant and makeLanguage() into the shared language rows.
// A Chinese twin is the same RowSpec list built with Lang::Cn: only the option
// texts differ, nothing is written twice.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "models/vdx_types.h"

namespace vdx::dsl {

enum class Lang { En, Cn };

// One element of an option list in both languages. Value -1 marks the title
// element that opens each option group.
struct BiOpt {
    int32_t value = 0;
    std::string_view en;
    std::string_view cn;
};

// Title element of an option group.
constexpr BiOpt T(std::string_view en = {}, std::string_view cn = {}) {
    return {-1, en, cn};
}

// The option groups of one parameter, in both languages.
struct OptionSet {
    OptGroupList en;
    OptGroupList cn;
};

template <const auto& Flat, Lang L>
struct ProjectedOptions {
    static constexpr std::size_t count = std::size(Flat);
    static_assert(count > 0 && Flat[0].value == -1, "an option list starts with its group title");

    static constexpr std::array<OptS, count> items = [] {
        std::array<OptS, count> out{};
        for (std::size_t i = 0; i < count; ++i) out[i] = OptS{L == Lang::En ? Flat[i].en : Flat[i].cn, Flat[i].value};
        return out;
    }();

    static constexpr std::size_t groupCount = [] {
        std::size_t n = 0;
        for (const auto& o : Flat) n += o.value == -1 ? 1 : 0;
        return n;
    }();

    static constexpr std::array<OptGroup, groupCount> groups = [] {
        std::array<OptGroup, groupCount> out{};
        std::size_t g = 0;
        std::size_t start = 0;
        for (std::size_t i = 1; i <= count; ++i) {
            if (i == count || Flat[i].value == -1) {
                out[g++] = OptGroup(items.data() + start, i - start);
                start = i;
            }
        }
        return out;
    }();
};

// The option set of a flat option list: options<P0_01> where
//   constexpr BiOpt P0_01[] = {T(), {0, "G type", "G型"}, {1, "P type", "P型"}};
template <const auto& Flat>
inline constexpr OptionSet options{
    OptGroupList(ProjectedOptions<Flat, Lang::En>::groups),
    OptGroupList(ProjectedOptions<Flat, Lang::Cn>::groups),
};

// A row as written in a table source.
struct RowSpec {
    bool header = false;
    uint16_t group = 0;
    uint16_t serial = 0;
    std::string_view cn;  // language row text 0 (may be empty)
    std::string_view en;  // language row text 1
    std::string_view types;
    bool sign = false;
    int32_t min = 0;
    int32_t max = 0;
    std::string_view unit;
    OptionSet opt{};  // held by value: no pointer to test in constant evaluation
};

// Limit references: a lower limit taken from parameter (group, number) ...
constexpr int32_t refMin(uint16_t group, uint16_t number) {
    return group * 256 + number - kLimitReferenceOffset;
}
// ... and an upper limit taken from it.
constexpr int32_t refMax(uint16_t group, uint16_t number) {
    return group * 256 + number + kLimitReferenceOffset;
}

// Group header row.
constexpr RowSpec H(uint16_t group, std::string_view cn, std::string_view en) {
    return RowSpec{true, group, 0, cn, en, {}, false, 0, 0, {}, {}};
}
// Unsigned numeric parameter; types is "", "0.1", "0.01", "0.001" or "0.0001".
constexpr RowSpec P(uint16_t group, uint16_t serial, std::string_view cn, std::string_view en, std::string_view types,
                    int32_t min, int32_t max, std::string_view unit) {
    return RowSpec{false, group, serial, cn, en, types, false, min, max, unit, {}};
}
// Signed numeric parameter (two's complement 16-bit).
constexpr RowSpec S(uint16_t group, uint16_t serial, std::string_view cn, std::string_view en, std::string_view types,
                    int32_t min, int32_t max, std::string_view unit) {
    return RowSpec{false, group, serial, cn, en, types, true, min, max, unit, {}};
}
// Option parameter; types is "Hex", "Dec" or "Bit".
constexpr RowSpec O(uint16_t group, uint16_t serial, std::string_view cn, std::string_view en, std::string_view types,
                    const OptionSet& opt, std::string_view unit = {}) {
    return RowSpec{false, group, serial, cn, en, types, false, 0, 0, unit, opt};
}

// Joins row lists (or monitor lists) into one array.
template <class T, std::size_t... Ns>
constexpr std::array<T, (Ns + ...)> concat(const std::array<T, Ns>&... parts) {
    std::array<T, (Ns + ...)> out{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + at), at += Ns), ...);
    return out;
}

// Elements [From, To) of a list, to share a run of rows between two tables.
template <std::size_t From, std::size_t To, class T, std::size_t N>
constexpr std::array<T, To - From> slice(const std::array<T, N>& in) {
    static_assert(From <= To && To <= N);
    std::array<T, To - From> out{};
    std::copy(in.begin() + From, in.begin() + To, out.begin());
    return out;
}

template <std::size_t N>
constexpr std::array<VDX_code, N> makeRows(const std::array<RowSpec, N>& rowList, Lang lang) {
    std::array<VDX_code, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const RowSpec& s = rowList[i];
        VDX_code& r = out[i];
        r.FirstMenu = s.header;
        r.GroupAddr = s.group;
        r.SerialAddr = s.serial;
        r.MinValue = s.min;
        r.MaxValue = s.max;
        r.Unit = s.unit;
        r.Types = s.types;
        r.Signed = s.sign;
        r.Opt = lang == Lang::En ? s.opt.en : s.opt.cn;
    }
    return out;
}

template <std::size_t N>
constexpr std::array<LanguageRow, N> makeLanguage(const std::array<RowSpec, N>& rowList) {
    std::array<LanguageRow, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = LanguageRow{rowList[i].cn, rowList[i].en, {}, {}};
    return out;
}

// A monitor item in both languages.
struct BiDisplay {
    std::string_view en;
    std::string_view cn;
    uint16_t addr = 0;
    std::string_view style;
};

template <std::size_t N>
constexpr std::array<VDX_display, N> makeDisplay(const std::array<BiDisplay, N>& items, Lang lang) {
    std::array<VDX_display, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = VDX_display{lang == Lang::En ? items[i].en : items[i].cn, items[i].addr, items[i].style, 0};
    return out;
}

// ---- fault lists ------------------------------------------------------------
// A model's faults are a list of VDX_fault by ascending code, written once for
// both languages; a model that shares another's faults composes its list from
// that one with withoutFaults and mergeFaults, as the groups are composed.

// Whether `list` is a fault list: codes above 0 in ascending order (so each
// code once), every fault named in both languages.
template <std::size_t N>
constexpr bool isFaultList(const std::array<VDX_fault, N>& list) {
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i].Code == 0 || list[i].En.empty() || list[i].Cn.empty())
            return false;
        if (i > 0 && list[i].Code <= list[i - 1].Code)
            return false;
    }
    return true;
}

// The faults of two lists in one list by ascending code; a code in both is a
// mistake that isFaultList finds.
template <std::size_t N, std::size_t M>
constexpr std::array<VDX_fault, N + M> mergeFaults(const std::array<VDX_fault, N>& a,
                                                   const std::array<VDX_fault, M>& b) {
    std::array<VDX_fault, N + M> out{};
    std::merge(a.begin(), a.end(), b.begin(), b.end(), out.begin(),
               [](const VDX_fault& x, const VDX_fault& y) { return x.Code < y.Code; });
    return out;
}

// The faults of `List` but those with the codes `Drop` (each of which it has).
template <const auto& List, uint16_t... Drop>
constexpr auto withoutFaults() {
    constexpr std::size_t dropped = [] {
        std::size_t n = 0;
        for (const VDX_fault& f : List) n += ((f.Code == Drop) || ...) ? 1 : 0;
        return n;
    }();
    static_assert(dropped == sizeof...(Drop), "every code dropped is one of the list");
    std::array<VDX_fault, std::size(List) - dropped> out{};
    std::size_t at = 0;
    for (const VDX_fault& f : List)
        if (!((f.Code == Drop) || ...))
            out[at++] = f;
    return out;
}

// The faults of `List` with the codes `Keep` (each of which it has), to share
// a few faults of another model's list.
template <const auto& List, uint16_t... Keep>
constexpr auto onlyFaults() {
    std::array<VDX_fault, sizeof...(Keep)> out{};
    std::size_t at = 0;
    for (const VDX_fault& f : List)
        if (((f.Code == Keep) || ...))
            out[at++] = f;
    if (at != sizeof...(Keep))
        throw "every code kept is one of the list";  // not a constant expression: the build fails
    return out;
}

// The option list of a parameter that holds a fault code: code 0 as "No
// fault", then every fault of `list`.
template <std::size_t N>
constexpr std::array<BiOpt, N + 2> faultOptions(const std::array<VDX_fault, N>& list) {
    std::array<BiOpt, N + 2> out{};
    out[0] = T();
    out[1] = BiOpt{0, "No fault", "无故障"};
    for (std::size_t i = 0; i < N; ++i) out[i + 2] = BiOpt{list[i].Code, list[i].En, list[i].Cn};
    return out;
}

}  // namespace vdx::dsl
