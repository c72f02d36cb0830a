// Rational times: conversion to and from ticks and 32-bit rationals, legacy time scales.
#include <vemtari/Time.h>

#include <gtest/gtest.h>

#include <limits>

namespace vemtari {
namespace {

using R64 = boost::rational<std::int64_t>;
using R32 = boost::rational<std::int32_t>;

// Halves go up towards positive infinity, not away from zero, so the two signs differ: half a tick
// gives 1 but minus half gives 0, and one and a half gives 2 where minus one and a half gives -1.
TEST(RatioTime, ToTimeRoundsToTheNearestTickHalvesUp) {
    struct Case {
        std::int64_t n, d;
        std::int64_t ticks;
    };
    // 508032000000 is twice the tick rate, so a numerator over it counts half ticks. 1001/30000 s
    // is a whole count: 254016000000 / 30000 = 8467200, times 1001 = 8475667200.
    const Case cases[] = {
        {1, 1, 254016000000},   {1001, 30000, 8475667200},
        {1, 3, 84672000000},    {-1, 1, -254016000000},
        {1, 508032000000, 1},    // half a tick
        {-1, 508032000000, 0},   // minus half a tick
        {-3, 508032000000, -1},  // minus one and a half
        {3, 508032000000, 2},   {0, 1, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RatioTimeToTime(R64(c.n, c.d)).GetTicks(), c.ticks) << c.n << "/" << c.d;
}

TEST(RatioTime, ToTimeBeyondSixtyFourBitsSaturates) {
    // The start is the largest value because its negation still fits, while negating the smallest
    // would overflow before the conversion ran. Times the tick rate, either sign is far beyond 64
    // bits and must be clamped, not cut to its low bits.
    const R64 huge(std::numeric_limits<std::int64_t>::max(), 1);
    EXPECT_EQ(RatioTimeToTime(huge).GetTicks(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(RatioTimeToTime(-huge).GetTicks(), std::numeric_limits<std::int64_t>::min());
}

TEST(RatioTime, NearestTicksTellExactAndRepresentableTimes) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        R64 seconds;
        // Each row lists the count, whether it is exact and whether it is in range. The last flag
        // is what tells a clamped {kMax, false, false} from the true largest count, {kMax, true,
        // true}.
        NearestTicks expected;
    };
    // 36310201 s leaves 19638775807 ticks below kMax, less than the 254016000000 of one more
    // second, so 36310202 s is the first whole second that no longer fits.
    const Case cases[] = {
        {"whole ticks", R64(1001, 30000), {8475667200, true, true}},
        {"whole ticks, denominator not dividing the tick rate", R64(1, 3), {84672000000, true, true}},
        {"a tick's fraction", R64(1, 254016000001), {1, false, true}},
        {"minus half a tick", R64(-1, 508032000000), {0, false, true}},
        {"the largest count", R64(kMax, kTicksPerSecond), {kMax, true, true}},
        {"the smallest count", R64(kMin, kTicksPerSecond), {kMin, true, true}},
        {"36310201 s fits", R64(36310201, 1), {36310201 * kTicksPerSecond, true, true}},
        {"36310202 s does not", R64(36310202, 1), {kMax, false, false}},
        {"nor -36310202 s", R64(-36310202, 1), {kMin, false, false}},
        {"beyond 64 bits by far", R64(kMax, 3), {kMax, false, false}},
    };
    for (const Case& c : cases) {
        const NearestTicks got = RatioTimeToNearestTicks(c.seconds);
        EXPECT_EQ(got.mTicks, c.expected.mTicks) << c.name;
        EXPECT_EQ(got.mExact, c.expected.mExact) << c.name;
        EXPECT_EQ(got.mInRange, c.expected.mInRange) << c.name;
        // The plain conversion must give the same count in every row, clamped rows included; the
        // flags are what the longer form adds.
        EXPECT_EQ(got.mTicks, RatioTimeToTime(c.seconds).GetTicks()) << c.name;
    }
    // A representable time is exact exactly when its ticks read back as the same seconds.
    const std::int64_t denominators[] = {1, 2, 3, 7, 1001, 30000, 44100, 254016000001};
    // The largest pair, 12345678/1 s, stays below the 36310201 s that still fit, so no combination
    // is clamped.
    const std::int64_t numerators[] = {-100003, -1, 1, 5, 997, 12345678};
    for (const std::int64_t d : denominators) {
        for (const std::int64_t n : numerators) {
            const R64 seconds(n, d);
            const NearestTicks got = RatioTimeToNearestTicks(seconds);
            ASSERT_TRUE(got.mInRange) << n << "/" << d;
            // 1/7 s is 36288000000 ticks and reads back as 1/7, so it is exact. 1/1001 s is not:
            // 11 and 13 do not divide 254016000000, and the nearest tick reads back as another
            // fraction.
            EXPECT_EQ(got.mExact, TimeToRatioTime(TickTime::TicksToTime(got.mTicks)) == seconds) << n << "/" << d;
        }
    }
}

TEST(RatioTime, ScaledTicksRoundToTheNearestHalvesUp) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        std::int64_t ticks, numerator, denominator;
        NearestTicks expected;
    };
    // The product can reach kMin x kMin = 2^126, so the range is judged on the quotient and not on
    // the product. The sign is settled before rounding: 3 / -2 is -1.5 and gives -1. A zero
    // denominator gives a zero count with both flags false, not a clamped end.
    const Case cases[] = {
        {"whole", 1000, 3, 2, {1500, true, true}},
        {"a third down", 1000, 1, 3, {333, false, true}},
        {"two thirds up", 1000, 2, 3, {667, false, true}},
        {"a half up", 3, 1, 2, {2, false, true}},
        {"minus a half up", -3, 1, 2, {-1, false, true}},
        {"a negative denominator", 3, 1, -2, {-1, false, true}},
        {"the smallest denominator", kMin, 1, kMin, {1, true, true}},
        {"the smallest count halved", kMin, 1, 2, {kMin / 2, true, true}},
        {"the smallest count negated", kMin, -1, 1, {kMax, false, false}},
        {"the largest count doubled", kMax, 2, 1, {kMax, false, false}},
        {"the product beyond 64 bits, the quotient not", kMax, kMax, kMax, {kMax, true, true}},
        {"the largest product", kMin, kMin, kMax, {kMax, false, false}},
        {"below the smallest count", kMin, 3, 2, {kMin, false, false}},
        // -(2^64 + 1) / 2 is half a tick below the smallest count, which it rounds to.
        {"a half below the smallest count rounds into it", -274177, 67280421310721, 2, {kMin, false, true}},
        {"no denominator", 5, 1, 0, {0, false, false}},
    };
    for (const Case& c : cases) {
        const NearestTicks got = ScaleTicksToNearest(c.ticks, c.numerator, c.denominator);
        EXPECT_EQ(got.mTicks, c.expected.mTicks) << c.name;
        EXPECT_EQ(got.mExact, c.expected.mExact) << c.name;
        EXPECT_EQ(got.mInRange, c.expected.mInRange) << c.name;
    }
    // Seconds to ticks is the same rounding: n/d seconds are n x 254016000000 / d ticks.
    const std::int64_t denominators[] = {1, 2, 3, 7, 1001, 30000, 508032000000};
    // Over 508032000000 the odd numerators land on halves: 5 is 2.5 ticks and gives 3, -3 is -1.5
    // and gives -1.
    const std::int64_t numerators[] = {-100003, -3, -1, 1, 5, 997, 12345678};
    for (const std::int64_t d : denominators) {
        for (const std::int64_t n : numerators) {
            // The pair goes in unreduced here, while R64 cancels common factors first:
            // 12345678/30000 becomes 2057613/5000. Equal results mean that only the value matters,
            // not how it is written.
            const NearestTicks scaled = ScaleTicksToNearest(n, kTicksPerSecond, d);
            const NearestTicks seconds = RatioTimeToNearestTicks(R64(n, d));
            EXPECT_EQ(scaled.mTicks, seconds.mTicks) << n << "/" << d;
            EXPECT_EQ(scaled.mExact, seconds.mExact) << n << "/" << d;
        }
    }
}

TEST(RatioTime, FromTimeIsExactAndNormalised) {
    EXPECT_EQ(TimeToRatioTime(TickTime::TicksToTime(8475667200)), R64(1001, 30000));
    EXPECT_EQ(TimeToRatioTime(kTime_Zero), R64(0, 1));
    EXPECT_EQ(TimeToRatioTime(TickTime(1.0)), R64(1, 1));
    // The invalid time gets no special case: -101606400000000000 ticks / 254016000000 is -400000
    // s, as for an ordinary count.
    EXPECT_EQ(TimeToRatioTime(kTime_Invalid), R64(-400000, 1));
    const R64 smallest = TimeToRatioTime(TickTime::TicksToTime(std::numeric_limits<std::int64_t>::min()));
    // 4096 is the largest power of two in 254016000000, and the smallest count is -2^63, so 4096
    // is their greatest common divisor. The reduced pair is -2^51 / 62015625.
    EXPECT_EQ(smallest.numerator(), std::numeric_limits<std::int64_t>::min() / 4096);
    EXPECT_EQ(smallest.denominator(), 254016000000 / 4096);
}

TEST(RatioTime, TicksSurviveTheRoundTrip) {
    const std::int64_t samples[] =
        {0, 1, -1, 8475667200, -10160640001, 91445760000000000, -101606400000000000, 123456789012345};
    // A count becomes exactly ticks / 254016000000, so scaling back gives a whole number and
    // leaves nothing to round.
    for (const std::int64_t ticks : samples)
        EXPECT_EQ(RatioTimeToTime(TimeToRatioTime(TickTime::TicksToTime(ticks))).GetTicks(), ticks) << ticks;
}

TEST(RatioTime, LegacyWidening) {
    // Widening keeps the value: 100/2997 does not turn into 1001/30000, which is left to
    // CorrectLegacyRatioTimeAtTimeScale.
    EXPECT_EQ(LegacyRatioTimeToRatioTime(R32(100, 2997)), R64(100, 2997));
    EXPECT_EQ(LegacyRatioTimeToRatioTime(R32(-7, 3)), R64(-7, 3));
}

TEST(RatioTime, LegacyNarrowingIsExactWithinTheBounds) {
    EXPECT_EQ(RatioTimeToLegacyRatioTime(R64(1001, 30000)), R32(1001, 30000));
    EXPECT_EQ(RatioTimeToLegacyRatioTime(R64(2147483646, 1)), R32(2147483646, 1));
    // Neighbouring integers share no factor, so this pair cannot be reduced and both terms stay at
    // the edge of the bounds.
    EXPECT_EQ(RatioTimeToLegacyRatioTime(R64(-2147483646, 2147483645)), R32(-2147483646, 2147483645));
}

TEST(RatioTime, LegacyNarrowingApproximatesBeyondTheBounds) {
    // 2147483647 is already outside: the approximation caps terms at 2147483646.
    EXPECT_EQ(RatioTimeToLegacyRatioTime(R64(2147483647, 1)), R32(2147483646, 1));
    // The cap applies to the magnitude, so the negative end is -2147483646 too, although 32 bits
    // would hold two lower values.
    EXPECT_EQ(RatioTimeToLegacyRatioTime(R64(-2147483647, 1)), R32(-2147483646, 1));
    // The best 32-bit neighbour of a value just below a third is the third itself.
    EXPECT_EQ(RatioTimeToLegacyRatioTime(R64(3000000000LL, 9000000001LL)), R32(1, 3));
    // R64 cancels the common 4000000000 when it is built, so the value arrives as 1001/30000 and
    // needs no approximation.
    EXPECT_EQ(RatioTimeToLegacyRatioTime(R64(1001LL * 4000000000LL, 30000LL * 4000000000LL)), R32(1001, 30000));
    // The smallest positive result would be 1/2147483646. 1/4294967296 is less than half of that,
    // so zero is nearer.
    EXPECT_EQ(RatioTimeToLegacyRatioTime(R64(1, 4294967296LL)), R32(0, 1));  // below the finest step
}

TEST(RatioTime, LegacyTimeScales) {
    // Multiples of 2997 count, whatever their sign, and so does zero. 2997 * 700000 = 2097900000
    // still fits in 32 bits.
    for (const std::int32_t scale : {2997, 5994, 23976, 0, -2997, 2997 * 700000})
        EXPECT_TRUE(IsLegacyTimeScale(scale)) << scale;
    for (const std::int32_t scale : {3000, 30000, 2996, 1, -1, std::numeric_limits<std::int32_t>::min()})
        EXPECT_FALSE(IsLegacyTimeScale(scale)) << scale;
}

TEST(RatioTime, LegacyCorrection) {
    struct Case {
        R32 time;
        std::int32_t scale;
        R32 corrected;
    };
    // The scale argument decides, not the denominator of the time: 1/1 at 2997 is corrected, while
    // 100/2997 at 3000 stays. The factor is 0.999999, since 100/2997 x 999999/1000000 =
    // 1001/30000.
    const Case cases[] = {
        {R32(100, 2997), 2997, R32(1001, 30000)},    {R32(100, 5994), 5994, R32(1001, 60000)},
        {R32(1, 1), 2997, R32(999999, 1000000)},     {R32(0, 1), 2997, R32(0, 1)},
        {R32(-100, 2997), 2997, R32(-1001, 30000)},  {R32(100, 2997), 3000, R32(100, 2997)},
        {R32(100, 23976), 23976, R32(1001, 240000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorrectLegacyRatioTimeAtTimeScale(c.time, c.scale), c.corrected) << c.time << " at " << c.scale;
}

TEST(RatioTime, LegacyCorrectionBeyondThirtyTwoBitsApproximates) {
    const R32 big(2147483647, 3);
    // The exact product is about 715827166.5055. The nearest half, 715827166.5, is about 0.0055
    // away, which the tolerance below has to allow.
    const R32 corrected = CorrectLegacyRatioTimeAtTimeScale(big, 2997);
    // Terms are capped at 2147483646, so a value near 7e8 keeps a denominator of 2 at most.
    EXPECT_NEAR(boost::rational_cast<double>(corrected), 2147483647.0 / 3.0 * 0.999999, 1e-2);
    EXPECT_LE(corrected.denominator(), 2);
}

}  // namespace
}  // namespace vemtari

namespace vemtari {
namespace {

// The nearest tick is found exactly, also where a double computation would land on the
// neighbouring tick: far from zero, and just beside a half.
TEST(RatioTime, ToTimeIsExactWhereDoublesAreNot) {
    struct Case {
        std::int64_t n, d;
        std::int64_t ticks;
    };
    // 3 / (3 x 508032000000) would be exactly half a tick. Moving the denominator by 1 shifts the
    // value by only about 3.3e-13 of a tick, yet that must decide between 0 and 1.
    const Case cases[] = {
        {8475667199999999, 254016000000, 8475667199999999},  // 2^53 and more ticks
        {-8475667199999999, 254016000000, -8475667199999999},
        {8475667199999999, 3 * 254016000000, 2825222399999999 + 1},  // 2825222399999999.67 rounds up
        {1, 3 * 508032000000, 0},                                    // a sixth of a tick
        {3, 3 * 508032000000 + 1, 0},                                // just below half a tick
        {3, 3 * 508032000000 - 1, 1},                                // just above half a tick
        {-3, 3 * 508032000000 - 1, -1},                              // just below minus half a tick
        {std::numeric_limits<std::int64_t>::max(), 3, std::numeric_limits<std::int64_t>::max()},
        {std::numeric_limits<std::int64_t>::min() + 1, 7, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(RatioTimeToTime(R64(c.n, c.d)).GetTicks(), c.ticks) << c.n << "/" << c.d;
}

}  // namespace
}  // namespace vemtari
