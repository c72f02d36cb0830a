// Defined-behaviour integer helpers shared by the inline parts of the public headers.
//
// The library's tick arithmetic wraps modulo 2^64 like two's-complement hardware; these
// helpers do it through unsigned types so that no input is undefined behaviour. Double
// to integer conversions truncate toward zero and saturate: NaN gives 0, values beyond
// the target range give its smallest or largest value.
#pragma once

#include <cstdint>
#include <limits>

#include <boost/config.hpp>

#if !defined(BOOST_HAS_INT128)
#error "vemtari needs 128-bit integers (gcc or clang on a 64-bit target)"
#endif

namespace vemtari::detail {

// 128-bit integers, for exact products of 64-bit values (Boost's names for the
// compiler's types).
using Int128 = boost::int128_type;
using UInt128 = boost::uint128_type;

// |inValue| as an unsigned value: the smallest value gives 2^63.
constexpr std::uint64_t Magnitude(std::int64_t inValue) noexcept {
    return inValue < 0 ? 0 - static_cast<std::uint64_t>(inValue) : static_cast<std::uint64_t>(inValue);
}

// a + b, a - b, a * b and -a modulo 2^64.
constexpr std::int64_t WrapAdd(std::int64_t inA, std::int64_t inB) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(inA) + static_cast<std::uint64_t>(inB));
}
constexpr std::int64_t WrapSub(std::int64_t inA, std::int64_t inB) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(inA) - static_cast<std::uint64_t>(inB));
}
constexpr std::int64_t WrapMul(std::int64_t inA, std::int64_t inB) noexcept {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(inA) * static_cast<std::uint64_t>(inB));
}
constexpr std::int64_t WrapNeg(std::int64_t inA) noexcept {
    return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(inA));
}

// a / b truncated toward zero; the one overflowing case, the smallest value divided by
// -1, wraps to the smallest value. REQUIRES: b != 0.
constexpr std::int64_t WrapDiv(std::int64_t inA, std::int64_t inB) noexcept {
    return (inB == -1) ? WrapNeg(inA) : inA / inB;
}

// a / b for an unsigned divisor, truncated toward zero, as exact arithmetic gives it.
// REQUIRES: b != 0.
constexpr std::int64_t DivByUnsigned(std::int64_t inA, std::uint64_t inB) noexcept {
    const std::uint64_t quotient = Magnitude(inA) / inB;
    return inA < 0 ? WrapNeg(static_cast<std::int64_t>(quotient)) : static_cast<std::int64_t>(quotient);
}

// inValue truncated toward zero into T; NaN gives 0, out-of-range values saturate.
template <typename T>
constexpr T SaturatingTrunc(double inValue) noexcept {
    static_assert(std::numeric_limits<T>::is_integer, "SaturatingTrunc converts to integers");
    constexpr T kHalfRange = std::numeric_limits<T>::max() / 2 + 1;                // 2^(digits-1), exact
    constexpr double kUpper = static_cast<double>(kHalfRange) * 2.0;               // 2^digits
    constexpr double kLower = static_cast<double>(std::numeric_limits<T>::min());  // 0 or -2^digits
    if (!(inValue == inValue)) return 0;
    if (inValue >= kUpper) return std::numeric_limits<T>::max();
    if (inValue < kLower) return std::numeric_limits<T>::min();
    return static_cast<T>(inValue);
}

}  // namespace vemtari::detail
