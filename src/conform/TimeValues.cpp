// Exact seconds and ticks as text.
//
// Products of a 64-bit numerator and the tick rate need up to 101 bits; they are formed in
// the 128-bit integer type that Boost.Config names for the compiler.
#include <vemtari/conform/TimeValues.h>

#include <charconv>
#include <limits>

#include <boost/config.hpp>

#include <vemtari/conform/Strings.h>

#ifndef BOOST_HAS_INT128
#error "the tool needs a 128-bit integer type"
#endif

namespace vemtari::conform {
namespace {

using Int128 = boost::int128_type;
using UInt128 = boost::uint128_type;

// Reads decimal digits into a non-negative 64-bit value; false when there are none, a
// non-digit, or the value exceeds 64 bits.
bool ParseDigits(std::string_view inDigits, std::int64_t& outValue) {
    if (inDigits.empty()) return false;
    // from_chars reads a leading minus itself for a signed type, so the last test below refuses
    // the "-5" left of "--5", and the pointer test refuses "12x", where reading stops early.
    const auto result = std::from_chars(inDigits.data(), inDigits.data() + inDigits.size(), outValue);
    return result.ec == std::errc() && result.ptr == inDigits.data() + inDigits.size() && outValue >= 0;
}

// inText without its sign; outNegative says which it was.
std::string_view StripSign(std::string_view inText, bool& outNegative) {
    outNegative = false;
    if (!inText.empty() && (inText[0] == '-' || inText[0] == '+')) {
        outNegative = inText[0] == '-';
        inText.remove_prefix(1);
    }
    return inText;
}

bool FitsInt64(Int128 inValue) {
    return inValue >= std::numeric_limits<std::int64_t>::min() && inValue <= std::numeric_limits<std::int64_t>::max();
}

}  // namespace

// One sign may lead the whole text; the rest is either p/q, both sides plain digits, or a decimal.
// "-1.25" becomes 125 over 100, negated, and so -5/4.
std::optional<RatioTime> ParseSeconds(std::string_view inText) {
    bool negative = false;
    const std::string_view text = StripSign(inText, negative);
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;

    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        if (!ParseDigits(text.substr(0, slash), numerator) || !ParseDigits(text.substr(slash + 1), denominator) ||
            denominator == 0)
            return std::nullopt;
    } else {
        const std::size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
        if (whole.empty() && fraction.empty()) return std::nullopt;
        // 10^18 is the largest power of ten in 64 signed bits, so a 19th digit would overflow
        // denominator in the loop below. Trailing zeros count as digits too.
        if (fraction.size() > 18) return std::nullopt;
        std::int64_t wholeValue = 0;
        std::int64_t fractionValue = 0;
        if (!whole.empty() && !ParseDigits(whole, wholeValue)) return std::nullopt;
        if (!fraction.empty() && !ParseDigits(fraction, fractionValue)) return std::nullopt;
        if (point != std::string_view::npos && fraction.empty()) return std::nullopt;  // "5." is a typo
        for (std::size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
        // Formed in 128 bits because the product can pass 64 before the check. The check comes
        // before any reduction: "10." with 18 zeros needs 10^19 and is refused, though its value
        // is just 10.
        const Int128 value = static_cast<Int128>(wholeValue) * denominator + fractionValue;
        if (!FitsInt64(value)) return std::nullopt;
        numerator = static_cast<std::int64_t>(value);
    }
    // numerator is never negative here, so negating it cannot overflow.
    return RatioTime(negative ? -numerator : numerator, denominator);
}

std::optional<std::int64_t> ParseTicks(std::string_view inText) {
    bool negative = false;
    const std::string_view digits = StripSign(inText, negative);
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further: 9223372036854775808 is taken only after a "-".
    if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
    // Subtracting while unsigned wraps instead of overflowing, which lets a magnitude of 2^63
    // become the lowest 64-bit value.
    if (negative) return static_cast<std::int64_t>(0 - magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::string SecondsText(TickTime inTime) { return RationalText(TimeToRatioTime(inTime)); }

// Rounds to nine decimals, halves away from zero because the sign is set aside first, and drops
// trailing zeros.
std::string DecimalSecondsText(TickTime inTime) {
    constexpr UInt128 kScale = 1000000000;
    const std::int64_t ticks = inTime.GetTicks();
    const UInt128 magnitude = ticks < 0 ? 0 - static_cast<UInt128>(ticks) : static_cast<UInt128>(ticks);
    // Adding half the divisor before dividing rounds to nearest: 127 ticks give 0 billionths, 128
    // give 1.
    const UInt128 scaled = (magnitude * kScale * 2 + kTicksPerSecond) / (2 * static_cast<UInt128>(kTicksPerSecond));
    const auto whole = static_cast<std::uint64_t>(scaled / kScale);
    const auto fraction = static_cast<std::uint64_t>(scaled % kScale);

    // The sign depends on the rounded value, so -100 ticks read "0" and not "-0".
    std::string text = ticks < 0 && scaled != 0 ? "-" : "";
    text += UIntText(whole);
    if (fraction != 0) {
        std::string digits = UIntText(fraction);
        // Restores the leading zeros that the integer lost: 0.05 s has fraction 50000000, padded
        // to "050000000" and then trimmed to "05". A nonzero fraction ensures the trim finds a
        // digit to stop at.
        digits.insert(0, 9 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += '.';
        text += digits;
    }
    return text;
}

}  // namespace vemtari::conform
