/*
 * Checks the arithmetic behind two dials, one fed by a frequency and one by a raw speed value,
 * against worked pixels and texts. A value becomes an angle in degrees and the angle becomes
 * whole-pixel points, so the geometry tests chain both calls. The step functions sit on top and
 * write the new angle into a cache owned by the caller. The speed step also takes a clear flag by
 * reference, so successive calls with the same flag and cache depend on their order.
 */
#include "values/dial_gauges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <ostream>

// Readable points in failure messages.
void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

TEST(DialGauges, FrequencyNeedleTips) {
    struct Case {
        double hz;
        double angle;
        QPoint tip;
    };
    // The angles follow 132 + 5.5 · hz: 25 gives 132 + 137.5 = 269.5.
    const Case cases[] = {
        {0, 132, {14, 58}},    // offsets -21.4 and 23.8: truncated toward zero, not floored
        {50, 407, {56, 58}},   // 47° past a full turn
        {25, 269.5, {35, 4}},  // almost straight up: -0.28 and -31.999 truncate to 0 and -31
        {60, 462, {29, 66}},   // beyond the printed scale, no clamping
        {-24, 0, {67, 35}},    // no lower limit either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_DOUBLE_EQ(vdx::frequencyNeedleAngle(c.hz), c.angle);
        EXPECT_EQ(vdx::frequencyNeedleTip(vdx::frequencyNeedleAngle(c.hz)), c.tip);
    }
}

TEST(DialGauges, SpeedNeedleTriangles) {
    struct Case {
        double raw;
        double angle;
        std::array<QPoint, 3> corners;
    };
    const Case cases[] = {
        {0, 111, {QPoint{113, 146}, QPoint{121, 149}, QPoint{96, 199}}},
        {5000, 428, {QPoint{130, 149}, QPoint{138, 146}, QPoint{153, 199}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // 428 is 68° past a full turn, nearly the mirror of 111, so both tips end at y 199. The
        // factor 0.0634 has no exact binary form, hence the tolerance.
        EXPECT_NEAR(vdx::speedNeedleAngle(c.raw), c.angle, 1e-9);
        EXPECT_EQ(vdx::speedNeedleTriangle(vdx::speedNeedleAngle(c.raw)), c.corners);
    }
}

// The rounded cosine leaves the x offset just short of -5, which truncates to -4 and gives 96;
// truncating after adding the centre would give 95.
TEST(DialGauges, NeedlePointTruncatesEachOffsetBeforeAddingTheCentre) {
    // 10 · cos 120° = -5 (minus a hair), 10 · sin 120° = 8.66
    EXPECT_EQ(vdx::needlePoint({100, 100}, 10, 120), QPoint(96, 108));
    EXPECT_EQ(vdx::needlePoint({0, 0}, 10, 0), QPoint(10, 0));
    EXPECT_EQ(vdx::needlePoint({0, 0}, 10, 90), QPoint(0, 10));  // cos 90° is 6e-17, not 0
    EXPECT_EQ(vdx::needlePoint({0, 0}, 10, 180), QPoint(-10, 0));
    EXPECT_EQ(vdx::needlePoint({5, 5}, 10, std::nan("")), QPoint(5, 5));  // bad input, no crash
}

TEST(DialGauges, RangeTextsMatchExactly) {
    EXPECT_EQ(vdx::dialRange("750"), 750);
    EXPECT_EQ(vdx::dialRange("1000"), 1000);
    EXPECT_EQ(vdx::dialRange("1500"), 1500);
    EXPECT_EQ(vdx::dialRange("3000"), 3000);
    // The text is matched, not parsed: "0750" and "3000.0" have an accepted numeric value, yet
    // they give no range.
    for (const char* other : {"", " 750", "750 ", "0750", "3000.0", "abc", "500"})
        EXPECT_FALSE(vdx::dialRange(other)) << other;
}

TEST(DialGauges, SpeedReadoutIsTruncatedAndProportional) {
    struct Case {
        int range;
        double raw;
        const char* text;
    };
    // The text is range · raw / 5000 cut to a whole number: 1000 · 1667 / 5000 = 333.4 shows 333,
    // and -0.6 shows "0" without a sign.
    const Case cases[] = {
        {3000, 2500, "1500"}, {1000, 1667, "333"},    {750, 1, "0"},       {750, 5000, "750"},
        {1500, 0, "0"},       {3000, 65535, "39321"}, {1000, 4999, "999"}, {3000, -1, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vdx::speedReadoutText(c.range, c.raw), QString::fromLatin1(c.text)) << c.range << " " << c.raw;
}

TEST(DialGauges, SpeedStepConsumesTheClearFlagAndMovesTheCache) {
    std::atomic<bool> qc{true};
    double a_cache = 0;

    vdx::SpeedDialStep step = vdx::speedDialStep(2500, QString("3000"), true, qc, a_cache);
    EXPECT_TRUE(step.clearFirst);
    EXPECT_FALSE(qc.load());
    EXPECT_EQ(step.range, 3000);
    EXPECT_EQ(step.speedText, "1500");
    ASSERT_TRUE(step.needleAngle);
    EXPECT_NEAR(*step.needleAngle, 111 + 0.0634 * 2500, 1e-9);
    EXPECT_DOUBLE_EQ(a_cache, *step.needleAngle);

    // Flag already consumed; an unknown range leaves face and read-out alone.
    step = vdx::speedDialStep(0, QString("42"), true, qc, a_cache);
    EXPECT_FALSE(step.clearFirst);
    EXPECT_FALSE(step.range);
    EXPECT_TRUE(step.speedText.isEmpty());
    // The needle still moves to raw 0 although the range is unknown, so the cache takes 111.
    EXPECT_DOUBLE_EQ(a_cache, 111);
}

TEST(DialGauges, WithoutAPaintBoxOnlyTheRangeStepRuns) {
    std::atomic<bool> qc{false};
    // 7 is not an angle this test could produce, so an unwanted write to the cache would show.
    double a_cache = 7;
    const vdx::SpeedDialStep step = vdx::speedDialStep(5000, QString("750"), false, qc, a_cache);
    EXPECT_EQ(step.range, 750);
    EXPECT_EQ(step.speedText, "750");
    EXPECT_FALSE(step.needleAngle);
    EXPECT_DOUBLE_EQ(a_cache, 7);

    // No range selector either.
    const vdx::SpeedDialStep none = vdx::speedDialStep(5000, std::nullopt, false, qc, a_cache);
    EXPECT_FALSE(none.range);

    double a2_cache = 3;
    EXPECT_FALSE(vdx::frequencyDialStep(50, false, a2_cache));
    EXPECT_DOUBLE_EQ(a2_cache, 3);
    EXPECT_EQ(vdx::frequencyDialStep(50, true, a2_cache), 407);
    EXPECT_DOUBLE_EQ(a2_cache, 407);
}

}  // namespace
