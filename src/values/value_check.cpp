#include "values/value_check.h"

#include <optional>
#include <set>

#include "common/captions.h"
#include "models/rules.h"
#include "values/value_text.h"

namespace vdx {

namespace {

// A limit as a number: a plain one as stored, a reference as the value of the
// row it names when that row has a valid value, else nothing (not checked).
struct Limit {
    int64_t value = 0;
    std::string text;  // as the Min or Max column shows it, with the referenced value
};

const VDX_code* rowAt(std::span<const VDX_code> table, uint16_t address) {
    for (const VDX_code& r : table)
        if (!r.FirstMenu && functionCodeAddress(r) == address)
            return &r;
    return nullptr;
}

std::optional<Limit> limitOf(int32_t limit, bool isMin, const VDX_code& row, std::span<const VDX_code> table) {
    const int decimals = decimalsOf(row.Types);
    const std::optional<uint16_t> reference = isMin ? minReference(limit) : maxReference(limit);
    if (!reference)
        return Limit{limit, decimalText(limit, decimals)};
    const VDX_code* named = rowAt(table, *reference);
    if (named == nullptr || !named->CurrentValueValid)
        return std::nullopt;
    const int64_t value = rawValue(named->CurrentValue, named->Signed);
    return Limit{value, referenceText(*reference) + " = " + decimalText(value, decimals)};
}

std::string numberDoubt(const VDX_code& row, std::span<const VDX_code> table) {
    const int64_t value = rawValue(row.CurrentValue, row.Signed);
    if (const std::optional<Limit> min = limitOf(row.MinValue, true, row, table); min && value < min->value)
        return captionFor("below its minimum %1", "低于最小值 %1").arg(QString::fromStdString(min->text)).toStdString();
    if (const std::optional<Limit> max = limitOf(row.MaxValue, false, row, table); max && value > max->value)
        return captionFor("above its maximum %1", "高于最大值 %1").arg(QString::fromStdString(max->text)).toStdString();
    return {};
}

bool hasOptions(OptGroup group) {
    for (const OptS& o : group)
        if (o.Value != -1)
            return true;
    return false;
}

bool names(OptGroup group, int32_t value) {
    for (const OptS& o : group)
        if (o.Value != -1 && o.Value == value)
            return true;
    return false;
}

std::string optionDoubt(const VDX_code& row, TypeKind kind) {
    const std::size_t groups = std::min(row.Opt.size(), kOptionSlots);
    const QString raw = QString::number(row.CurrentValue);
    if (kind == TypeKind::Hex) {
        // The value dialog adds one option of each group (a single group: the
        // option itself); the list shows a group's option that equals the whole value.
        std::set<uint16_t> sums{0};
        bool any = false;
        for (std::size_t i = 0; i < groups; ++i) {
            if (!hasOptions(row.Opt[i]))
                continue;
            any = true;
            if (names(row.Opt[i], row.CurrentValue))
                return {};
            std::set<uint16_t> next;
            for (const uint16_t sum : sums)
                for (const OptS& o : row.Opt[i])
                    if (o.Value != -1)
                        next.insert(static_cast<uint16_t>(sum + static_cast<uint32_t>(o.Value)));
            sums = std::move(next);
        }
        if (!any || sums.count(row.CurrentValue) != 0)
            return {};
        return captionFor("%1 matches no option", "%1 不对应任何选项").arg(raw).toStdString();
    }
    // Dec: one decimal digit per group; Bit: one bit per group.
    uint32_t past = row.CurrentValue;
    for (std::size_t i = 0; i < groups; ++i) past = kind == TypeKind::Dec ? past / 10 : past / 2;
    if (past != 0)
        return captionFor("%1 goes past the option groups", "%1 超出选项组").arg(raw).toStdString();
    for (std::size_t i = 0; i < groups; ++i) {
        const int32_t g = optionGroupValue(kind, row.CurrentValue, i);
        if (hasOptions(row.Opt[i]) && !names(row.Opt[i], g))
            return captionFor("%1%2 = %3: no such option", "%1%2 = %3：无此选项")
                .arg(QString::fromUtf8(row.Types.data(), static_cast<qsizetype>(row.Types.size())))
                .arg(i)
                .arg(g)
                .toStdString();
    }
    return {};
}

}  // namespace

std::string valueDoubt(const VDX_code& row, std::span<const VDX_code> table) {
    if (row.FirstMenu || !row.CurrentValueValid)
        return {};
    const TypeKind kind = typeKind(row.Types);
    switch (kind) {
        case TypeKind::Unknown: return {};
        case TypeKind::Numeric: return numberDoubt(row, table);
        default: return optionDoubt(row, kind);
    }
}

}  // namespace vdx
