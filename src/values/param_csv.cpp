/*
 * Joins three sources by row index into one line per parameter: code and name from the table, cell
 * texts from the list rows, default and marks from the review.
 */
#include "values/param_csv.h"

#include <QStringList>

#include "common/captions.h"
#include "common/utf8.h"
#include "models/rules.h"
#include "values/csv.h"
#include "values/value_text.h"

namespace vdx {

namespace {

// A value of `row` as the list would show it.
QString valueText(const VDX_code& row, uint16_t value) {
    return fromUtf8(printedValue(row, value));
}

// The marks do not exclude one another: each that applies is added, in this fixed order, and a row
// with none gets an empty cell.
QString marksText(const RowReview& review, const TTempItem& row) {
    QStringList marks;
    if (review.differsFromDefault())
        marks << captionFor("differs from default", "与出厂值不同");
    if (review.differsFromFile())
        marks << captionFor("differs from file", "与文件不同");
    if (review.notWritten())
        marks << captionFor("edited, not written", "已修改，未写入");
    if (review.verified())
        marks << captionFor("written and verified", "已写入并校验");
    if (review.writeFailed())
        marks << captionFor("write failed: %1", "写入失败：%1").arg(fromUtf8(review.writeWords));
    if (!row.NotRead.empty())
        marks << captionFor("not read: %1", "未读取：%1").arg(fromUtf8(row.NotRead));
    if (!row.Doubt.empty())
        marks << captionFor("doubtful: %1", "数值可疑：%1").arg(fromUtf8(row.Doubt));
    return marks.join(QStringLiteral("; "));
}

}  // namespace

QString parameterSetCsv(std::span<const VDX_code> table, const TempDataList& rows, const ReviewState& review) {
    QString text = csvLine({captionFor("code", "功能码"), captionFor("name", "名称"), captionFor("value", "当前值"),
                            captionFor("unit", "单位"), captionFor("default", "出厂值"), captionFor("min", "最小值"),
                            captionFor("max", "最大值"), captionFor("marks", "标记")});
    // Values and names are paired by index alone, so rows of another table would put values beside
    // the wrong parameters.
    if (rows.size() != table.size())
        return text;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VDX_code& row = table[i];
        if (row.FirstMenu)
            continue;
        const RowReview& r = review[i];
        // Has to keep the order and number of the eight header captions. An unknown default leaves
        // its cell empty instead of dropping it, so the later columns stay in place.
        text += csvLine({fromUtf8(parameterCode(row)), fromUtf8(row.Name), fromUtf8(valueCellText(rows[i])),
                         fromUtf8(rows[i].Unit), r.factoryDefault ? valueText(row, *r.factoryDefault) : QString(),
                         fromUtf8(rows[i].MinString), fromUtf8(rows[i].MaxString), marksText(r, rows[i])});
    }
    return text;
}

}  // namespace vdx
