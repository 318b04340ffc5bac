/*
 * Checks that colour numbers unpack with red lowest, then green, then blue.
 */
#include <gtest/gtest.h>

#include "ui/colors.h"

TEST(Colors, LowByteIsRed) {
    EXPECT_EQ(vdx::colorFromBgr(255), QColor(255, 0, 0));
    EXPECT_EQ(vdx::colorFromBgr(65280), QColor(0, 255, 0));
    EXPECT_EQ(vdx::colorFromBgr(16777215), QColor(255, 255, 255));
    EXPECT_EQ(vdx::colorFromBgr(0x5B5B5B), QColor(0x5B, 0x5B, 0x5B));
    // 0x36 is 54 and lands in red.
    EXPECT_EQ(vdx::colorFromBgr(0xBFBF36), QColor(54, 191, 191));
}
