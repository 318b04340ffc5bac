/*
 * Builds the display text of a row's raw value in one routine, textOf, which valueTextOf and
 * PrintValue share. valueTextOf only computes; PrintValue also logs surplus option groups and,
 * once the text of a valid option type is built, calls the stored repaint request. That request is
 * a plain global without a lock, so PrintValue and printedValue stay on the GUI thread.
 */
#include "values/value_text.h"

#include <QDebug>

#include <utility>

#include "models/rules.h"

namespace vdx {

namespace {
// Set once by the list page on the GUI thread, read only there.
std::function<void()> repaintRequest;
}  // namespace

void setPrintValueRepaint(std::function<void()> repaint) {
    repaintRequest = std::move(repaint);
}

void logSurplusOptionGroup(std::size_t group) {
    qInfo().noquote() << "超出定时组件个数" << static_cast<qulonglong>(group);
}

namespace {
// The text of PrintValue; `logSurplus` logs each option group past the slots.
std::string textOf(const VDX_code& row, bool logSurplus) {
    if (!row.CurrentValueValid)
        return {};
    const TypeKind kind = typeKind(row.Types);
    if (kind == TypeKind::Unknown)
        return {};
    if (kind == TypeKind::Numeric)
        return decimalText(rawValue(row.CurrentValue, row.Signed), decimalsOf(row.Types));

    std::string text;
    for (std::size_t i = 0; i < row.Opt.size(); ++i) {
        // Indexes 0 to 15 have a slot; the loop goes on past them so that each further group gets
        // its own log line.
        if (i >= kOptionSlots) {
            if (logSurplus)
                logSurplusOptionGroup(i);
            continue;
        }
        const int32_t g = optionGroupValue(kind, row.CurrentValue, i);
        for (const OptS& option : row.Opt[i]) {
            // An option with Value -1 is passed over whatever g is. Options sharing one Value each
            // add their text; a group without a match adds nothing.
            if (option.Value == -1 || option.Value != g)
                continue;
            if (kind == TypeKind::Hex) {
                text += std::to_string(static_cast<uint32_t>(g));
                text += ':';
                text += option.Name;
                text += "。";
            } else {
                // Group 1 of a "Dec" row with g = 3 and an option named "Run" gives "Dec1,3:Run|".
                text += row.Types;
                text += std::to_string(i);
                text += ',';
                text += std::to_string(g);
                text += ':';
                text += option.Name;
                text += '|';
            }
        }
    }
    return text;
}
}  // namespace

std::string valueTextOf(const VDX_code& row) {
    return textOf(row, false);
}

std::string printedValue(const VDX_code& row, uint16_t value) {
    VDX_code copy = row;
    copy.CurrentValue = value;
    copy.CurrentValueValid = true;
    return PrintValue(copy);
}

}  // namespace vdx

std::string PrintValue(const VDX_code& row) {
    std::string text = vdx::textOf(row, true);
    const vdx::TypeKind kind = vdx::typeKind(row.Types);
    if (row.CurrentValueValid && kind != vdx::TypeKind::Unknown && kind != vdx::TypeKind::Numeric &&
        vdx::repaintRequest)
        vdx::repaintRequest();
    return text;
}
