// Rational times: conversion between ticks, 64-bit and 32-bit rational seconds, and the
// correction of times counted at the legacy NTSC time scales.
//
// Older data counted NTSC-family times at nominal scales (2997, 5994, 23976 units per
// second). 999999/1000000 is exactly 29.97 / (30000/1001), so multiplying such a time by
// it gives the time at the exact rate: 100/2997 s becomes 1001/30000 s, one frame of
// kFrameRate_VideoNTSC.

#include <vemtari/Time.h>

#include <orlisk/NumberFormat.h>

#include <cmath>
#include <numeric>

namespace vemtari {
namespace {

constexpr std::int64_t kLegacyTermLimit = 2147483646;
constexpr std::int32_t kLegacyScaleUnit = 2997;

using detail::Int128;
using detail::Magnitude;

}  // namespace

NearestTicks ScaleTicksToNearest(std::int64_t inTicks, std::int64_t inNumerator, std::int64_t inDenominator) noexcept {
    // floor(t n / d) and its remainder in 128 bits (|t n| <= 2^126, |d| <= 2^63), then up
    // by one when the remainder is half the divisor or more. In double, the product and
    // the quotient each round, which from about 2^52 (and near halves below that) lands
    // on the neighbouring integer.
    if (inDenominator == 0) return {0, false, false};
    Int128 product = static_cast<Int128>(inTicks) * inNumerator;
    Int128 divisor = inDenominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    Int128 quotient = product / divisor;
    Int128 remainder = product % divisor;
    if (remainder < 0) {
        --quotient;
        remainder += divisor;
    }
    if (2 * remainder >= divisor) ++quotient;  // 2 remainder < 2^64: no overflow
    if (quotient > INT64_MAX) return {INT64_MAX, false, false};
    if (quotient < INT64_MIN) return {INT64_MIN, false, false};
    return {static_cast<std::int64_t>(quotient), remainder == 0, true};
}

NearestTicks RatioTimeToNearestTicks(boost::rational<std::int64_t> inRatioTime) noexcept {
    const std::int64_t n = inRatioTime.numerator();
    const std::int64_t d = inRatioTime.denominator();  // positive
    std::int64_t ticks = 0;
    if (kTicksPerSecond % d == 0 && !__builtin_mul_overflow(n, kTicksPerSecond / d, &ticks))
        return {ticks, true, true};  // a whole number of ticks: the common case
    return ScaleTicksToNearest(n, kTicksPerSecond, d);
}

TickTime RatioTimeToTime(boost::rational<std::int64_t> inRatioTime) {
    return TickTime::TicksToTime(RatioTimeToNearestTicks(inRatioTime).mTicks);
}

boost::rational<std::int64_t> TimeToRatioTime(TickTime inTime) {
    // Reduce first in unsigned terms, so that even the smallest tick count normalises
    // without overflow.
    const std::int64_t ticks = inTime.GetTicks();
    const std::uint64_t divisor = std::gcd(Magnitude(ticks), static_cast<std::uint64_t>(kTicksPerSecond));
    const auto reducedMagnitude = static_cast<std::int64_t>(Magnitude(ticks) / divisor);  // below 2^63 / 2^12
    const std::int64_t reduced = ticks < 0 ? -reducedMagnitude : reducedMagnitude;
    return boost::rational<std::int64_t>(reduced, kTicksPerSecond / static_cast<std::int64_t>(divisor));
}

boost::rational<std::int64_t> LegacyRatioTimeToRatioTime(boost::rational<std::int32_t> inLegacyRatioTime) {
    return boost::rational<std::int64_t>(inLegacyRatioTime.numerator(), inLegacyRatioTime.denominator());
}

boost::rational<std::int32_t> RatioTimeToLegacyRatioTime(boost::rational<std::int64_t> inRatioTime) {
    const std::int64_t n = inRatioTime.numerator();
    const std::int64_t d = inRatioTime.denominator();
    if (n >= -kLegacyTermLimit && n <= kLegacyTermLimit && d >= -kLegacyTermLimit && d <= kLegacyTermLimit)
        return boost::rational<std::int32_t>(static_cast<std::int32_t>(n), static_cast<std::int32_t>(d));
    return orlisk::utility::RationalApproximation(static_cast<double>(n) / static_cast<double>(d));
}

bool IsLegacyTimeScale(std::int32_t inTimeScale) { return inTimeScale % kLegacyScaleUnit == 0; }

boost::rational<std::int32_t> CorrectLegacyRatioTimeAtTimeScale(boost::rational<std::int32_t> inTime,
                                                                std::int32_t inTimeScale) {
    if (!IsLegacyTimeScale(inTimeScale)) return inTime;
    constexpr std::int64_t kFactorNumerator = 999999;
    constexpr std::int64_t kFactorDenominator = 1000000;
    // Cross-cancel before multiplying, as a lowest-terms input then stays in lowest terms.
    const std::int64_t n = inTime.numerator();
    const std::int64_t d = inTime.denominator();
    const std::int64_t g1 = std::gcd(n < 0 ? -n : n, kFactorDenominator);
    const std::int64_t g2 = std::gcd(kFactorNumerator, d < 0 ? -d : d);
    const std::int64_t numerator = (n / g1) * (kFactorNumerator / g2);
    const std::int64_t denominator = (d / g2) * (kFactorDenominator / g1);
    // Each product of two 32-bit terms fits 64 bits; when one leaves 32 bits, the best
    // 32-bit approximation of the exact product stands in for it.
    if (numerator >= INT32_MIN && numerator <= INT32_MAX && denominator <= INT32_MAX)
        return boost::rational<std::int32_t>(static_cast<std::int32_t>(numerator),
                                             static_cast<std::int32_t>(denominator));
    return orlisk::utility::RationalApproximation(static_cast<double>(numerator) / static_cast<double>(denominator));
}

}  // namespace vemtari
