// The parameter set as CSV (its quoting rules are the journal export's, tested there).
#include <gtest/gtest.h>

#include <QStringList>

#include "models/catalogue.h"
#include "models/rules.h"
#include "values/list_rows.h"
#include "values/param_csv.h"
#include "values/review.h"
#include "values/value_text.h"

using namespace vdx;

// Builds one edited and one unread parameter in a copy of the LX210 table, so the shared table
// keeps its values, and finds their lines again by parameter code.
TEST(ParameterCsv, ALinePerParameterWithItsValueAndMarks) {
    nameModelTables();
    std::vector<VDX_code> table(VDX_data_LX210.VDX_code.begin(), VDX_data_LX210.VDX_code.end());
    TempDataList rows;
    rows.rebuild(table);
    ReviewState review(table.size());
    std::size_t edited = 0, notRead = 0, headers = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].FirstMenu) {
            ++headers;
            continue;
        }
        // Index 0 doubles as "not found yet"; the loop ends with two different parameter rows, and
        // counts the headers on the way.
        if (edited == 0)
            edited = i;
        else if (notRead == 0)
            notRead = i;
    }
    table[edited].CurrentValue = static_cast<uint16_t>(table[edited].MinValue);
    table[edited].CurrentValueValid = true;
    // The row texts are renewed after the value is set, so that the list agrees with the table
    // before the export.
    renewValueTexts(rows, table, &PrintValue);
    ASSERT_TRUE(review.edit(edited, table[edited].CurrentValue));
    rows.setNotRead(notRead, "no reply, twice");

    const QStringList lines = parameterSetCsv(table, rows, review).split(QStringLiteral("\r\n"));
    // Splitting at CR LF leaves an empty string after the final line end, hence 2 more than the
    // parameters: ten rows with two headers give ten entries.
    ASSERT_EQ(lines.size(), qsizetype(table.size() - headers + 2)) << "header line, a line per parameter, end";
    EXPECT_EQ(lines.first(), QStringLiteral("code,name,value,unit,default,min,max,marks"));
    EXPECT_EQ(lines.last(), QString());
    // The comma ends the code, so a code that is the beginning of a longer one does not match its
    // line. Without a match the empty string makes the checks below fail.
    const auto lineOf = [&](std::size_t row) {
        const QString code = QString::fromStdString(parameterCode(table[row])) + QLatin1Char(',');
        for (const QString& line : lines)
            if (line.startsWith(code))
                return line;
        return QString();
    };
    const QString editedLine = lineOf(edited);
    EXPECT_TRUE(editedLine.contains(QString::fromStdString(PrintValue(table[edited]))));
    EXPECT_TRUE(editedLine.endsWith(QStringLiteral(",edited, not written")) ||
                editedLine.endsWith(QStringLiteral(",\"edited, not written\"")))
        << editedLine.toStdString();
    EXPECT_TRUE(lineOf(notRead).endsWith(QStringLiteral(",\"not read: no reply, twice\"")))
        << lineOf(notRead).toStdString();

    TempDataList other;
    EXPECT_EQ(parameterSetCsv(table, other, review), lines.first() + QStringLiteral("\r\n"))
        << "a list of another table gives the header only";
}
