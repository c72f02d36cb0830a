// Inputs the fuzz targets found, kept as regressions of the behaviour they broke.
#include <vemtari/vemtari.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace vemtari {
namespace {

// Between 2^52 and 2^53 every double is a whole number, so rounding to the nearest tick
// must not add a half (which rounds again, to even) to a whole tick count.
TEST(FuzzRegression, WholeTickCountsNearTheDoublePrecisionLimitRoundTrip) {
    const std::int64_t samples[] = {7348361391034267, -7348361391034267, (std::int64_t{1} << 52) + 1,
                                    (std::int64_t{1} << 53) - 1, -((std::int64_t{1} << 53) - 1)};
    for (const std::int64_t ticks : samples)
        EXPECT_EQ(RatioTimeToTime(RatioTime(ticks, kTicksPerSecond)).GetTicks(), ticks) << ticks;
    // Halves still round toward plus infinity there: 2^52 + 0.5 ticks is not a double, but
    // 2^51 + 0.5 is.
    const std::int64_t half = std::int64_t{1} << 51;
    EXPECT_EQ(RatioTimeToTime(RatioTime(2 * half + 1, 2 * kTicksPerSecond)).GetTicks(), half + 1);
    EXPECT_EQ(RatioTimeToTime(RatioTime(-(2 * half + 1), 2 * kTicksPerSecond)).GetTicks(), -half);
}

}  // namespace
}  // namespace vemtari
