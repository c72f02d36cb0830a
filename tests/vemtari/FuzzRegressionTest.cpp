// Inputs the fuzz targets found, kept as regressions of the behaviour they broke.
#include <vemtari/vemtari.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace vemtari {
namespace {

// Found when the nearest tick was computed in double: between 2^52 and 2^53 every double
// is a whole number, and adding a half before truncating rounded whole tick counts again
// (to even). The tick is now found in exact integer arithmetic; these counts and the
// halves just below them pin that down.
TEST(FuzzRegression, WholeTickCountsNearTheDoublePrecisionLimitRoundTrip) {
    const std::int64_t samples[] = {7348361391034267, -7348361391034267, (std::int64_t{1} << 52) + 1,
                                    (std::int64_t{1} << 53) - 1, -((std::int64_t{1} << 53) - 1)};
    for (const std::int64_t ticks : samples)
        EXPECT_EQ(RatioTimeToTime(RatioTime(ticks, kTicksPerSecond)).GetTicks(), ticks) << ticks;
    // Halves round toward plus infinity there too.
    const std::int64_t half = std::int64_t{1} << 51;
    EXPECT_EQ(RatioTimeToTime(RatioTime(2 * half + 1, 2 * kTicksPerSecond)).GetTicks(), half + 1);
    EXPECT_EQ(RatioTimeToTime(RatioTime(-(2 * half + 1), 2 * kTicksPerSecond)).GetTicks(), -half);
}

}  // namespace
}  // namespace vemtari
