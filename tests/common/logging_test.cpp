#include <gtest/gtest.h>

#include "common/logging.h"

TEST(Logging, PrefixHasDateTimeShortFileAndLine) {
    const QDateTime t(QDate(2026, 1, 5), QTime(7, 8, 9));
    EXPECT_EQ(vdx::logLinePrefix(t, "/work/src/ui/gui_list.cpp", 42), "2026/01/05 07:08:09 gui_list.cpp:42: ");
    EXPECT_EQ(vdx::logLinePrefix(t, "C:\\src\\modbus.cpp", 7), "2026/01/05 07:08:09 modbus.cpp:7: ");
    EXPECT_EQ(vdx::logLinePrefix(t, nullptr, 0), "2026/01/05 07:08:09 ?:0: ");
}
