// The docks' room on a screen: the window's frame stays on the screen, the
// docks take their own height when it is there, what is left when that is of
// use, and float along the screen's bottom otherwise.
#include <gtest/gtest.h>

#include "values/dock_room.h"

using vdx::DockRoom;
using vdx::fitDocks;

// The height left beside the window, available minus 767, decides the outcome. A 1080 screen
// leaves 313, so the full 290 fits; 1024 leaves 257, still at least 180, so the docks shrink to
// that; 800 leaves 33, so they float. The window is placed with the docked height counted in,
// which is why y 60 becomes 23 on the 1080 screen, while floating docks do not push it up.
TEST(DockRoom, TheDocksTakeWhatIsLeftOrFloatAndTheWindowStaysOnTheScreen) {
    constexpr int kWindowWidth = 1284, kWindowHeight = 767, kArea = 290, kMinimum = 180;
    const struct Case {
        const char* what;
        QRect available;
        // When the window is wider than the screen, the left edge wins: on the second screen,
        // ending at 3200 would put x at 1916, so it is held at 1920.
        QPoint windowAt;
        // Zero means that no dock is docked, so nothing floats however little room is left.
        int area;
        // The floating heights fit a third of the available height, capped at the docks' own
        // height and raised to the minimum: 800 / 3 gives 266, 946 / 3 = 315 is cut to 290, and
        // docks of 100 get 180.
        DockRoom want;
    } cases[] = {
        {"room for the docks' own height: nothing moves",
         QRect(0, 0, 1920, 1200),
         QPoint(50, 60),
         kArea,
         {false, kArea, QPoint(50, 60), {}}},
        {"room for them once the window moves up",
         QRect(0, 0, 1920, 1080),
         QPoint(50, 60),
         kArea,
         {false, kArea, QPoint(50, 1080 - kWindowHeight - kArea), {}}},
        {"a 1280 x 1024 screen: what is left, the window at the top",
         QRect(0, 0, 1280, 1024),
         QPoint(0, 100),
         kArea,
         {false, 1024 - kWindowHeight, QPoint(0, 0), {}}},
        {"a 1280 x 800 screen: too little left, the docks float at the bottom",
         QRect(0, 0, 1280, 800),
         QPoint(300, 16),
         kArea,
         {true, 0, QPoint(0, 16), QRect(0, 800 - 266, 1280, 266)}},
        {"a panel above: the window below it",
         QRect(0, 30, 1280, 770),
         QPoint(0, 0),
         kArea,
         {true, 0, QPoint(0, 30), QRect(0, 800 - 256, 1280, 256)}},
        {"just the least room",
         QRect(0, 0, 1400, kWindowHeight + kMinimum),
         QPoint(10, 10),
         kArea,
         {false, kMinimum, QPoint(10, 0), {}}},
        {"one pixel less",
         QRect(0, 0, 1400, kWindowHeight + kMinimum - 1),
         QPoint(10, 10),
         kArea,
         {true, 0, QPoint(10, 10), QRect(10, kWindowHeight + kMinimum - 1 - kArea, kWindowWidth, kArea)}},
        {"docks lower than the least room float at the least room",
         QRect(0, 0, 1280, 800),
         QPoint(0, 0),
         100,
         {true, 0, QPoint(0, 0), QRect(0, 800 - kMinimum, 1280, kMinimum)}},
        {"a second screen to the right",
         QRect(1920, 0, 1280, 1024),
         QPoint(2000, 500),
         kArea,
         {false, 1024 - kWindowHeight, QPoint(1920, 0), {}}},
        {"no dock docked: the window back on the screen, nothing floats",
         QRect(0, 0, 1920, 1080),
         QPoint(-100, 600),
         0,
         {false, 0, QPoint(0, 1080 - kWindowHeight), {}}},
        {"a screen lower than the window: its top at the screen's, nothing floats without docks",
         QRect(0, 0, 1280, 720),
         QPoint(0, 50),
         0,
         {false, 0, QPoint(0, 0), {}}},
        {"a screen lower than the window with docks: they float on the screen",
         QRect(0, 0, 1280, 720),
         QPoint(0, 50),
         kArea,
         {true, 0, QPoint(0, 0), QRect(0, 720 - 240, 1280, 240)}},
    };
    for (const Case& c : cases) {
        const DockRoom got =
            fitDocks(c.available, QRect(c.windowAt, QSize(kWindowWidth, kWindowHeight)), c.area, kMinimum);
        EXPECT_EQ(got.floating, c.want.floating) << c.what;
        EXPECT_EQ(got.areaHeight, c.want.areaHeight) << c.what;
        EXPECT_EQ(got.windowAt, c.want.windowAt) << c.what;
        EXPECT_EQ(got.floatingAt, c.want.floatingAt) << c.what;
        // A floating result has an area height of 0, so the frame is then the window alone.
        const QRect frame(got.windowAt, QSize(kWindowWidth, kWindowHeight + got.areaHeight));
        EXPECT_GE(frame.top(), c.available.top()) << c.what;
        // A window of 767 cannot fit a height of 720; there only the top edge is required to stay
        // on the screen.
        if (frame.height() <= c.available.height()) {
            EXPECT_LE(frame.bottom(), c.available.bottom()) << c.what;
        }
        if (got.floating) {
            EXPECT_TRUE(c.available.contains(got.floatingAt)) << c.what;
        }
    }
}
