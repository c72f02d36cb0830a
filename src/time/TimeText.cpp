// Exact seconds and ticks as text, and the starts of frames.
//
// Seconds are rationals of 64-bit terms. A decimal "W.F" with k fraction digits is
// (W x 10^k + F) / 10^k, formed in 128 bits and refused when the numerator leaves 64 bits;
// k is at most 18, so 10^k always fits ("0.000000000000000001" is 1/10^18). A time's exact
// seconds are ticks / 254016000000 in lowest terms (TimeToRatioTime), so the longest text
// is a sign, a numerator of 19 digits, "/" and the 12 digits of the tick rate: 33 bytes
// (-9223372036854775807 ticks, which shares no factor with the rate but 7^2, come close:
// "-188232082384791343/5184000000"). The smallest count, -2^63 ticks, shares 2^12 with
// the rate and is "-2251799813685248/62015625".
//
// The decimal form rounds |ticks| x 10^9 / 254016000000 to the nearest whole, halves away
// from zero: one frame at 29.97 (8475667200 ticks) is 0.0333666666... s, written
// "0.033366667". The product needs up to 93 bits.
//
// The nearest frame start of a time t at frames of L ticks is floor((2t + L) / 2L) x L,
// in 128 bits: at 25 fps (L = 10160640000) half a frame, 5080320000 ticks, goes up to
// frame 1, and -5080320000 goes up to frame 0.
#include <vemtari/TimeText.h>

#include <charconv>
#include <cstring>
#include <limits>

namespace vemtari {
namespace {

using detail::Int128;
using detail::Magnitude;
using detail::UInt128;

constexpr std::size_t kMaxFractionDigits = 18;

bool IsDigit(char inChar) { return inChar >= '0' && inChar <= '9'; }

// Decimal digits (at least one, nothing else) as a value of at most 2^63 - 1.
bool ReadDigits(std::string_view inDigits, std::int64_t& outValue) noexcept {
    if (inDigits.empty()) return false;
    std::uint64_t value = 0;
    for (const char c : inDigits) {
        if (!IsDigit(c)) return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - digit) / 10) return false;
        value = value * 10 + digit;
    }
    outValue = static_cast<std::int64_t>(value);
    return true;
}

// inText without a leading "+" or "-"; outNegative says whether it was "-".
std::string_view WithoutSign(std::string_view inText, bool& outNegative) noexcept {
    outNegative = !inText.empty() && inText[0] == '-';
    if (!inText.empty() && (inText[0] == '-' || inText[0] == '+')) inText.remove_prefix(1);
    return inText;
}

// Text built in a buffer of the largest size, then copied whole or not at all.
class TextBuffer {
public:
    void Put(char inChar) noexcept { mText[mSize++] = inChar; }
    template <typename T>
    void Put(T inValue) noexcept {
        mSize = static_cast<std::size_t>(std::to_chars(mText + mSize, mText + kTimeTextCapacity, inValue).ptr - mText);
    }
    void PutDigits(std::uint64_t inValue, std::size_t inWidth) noexcept {
        char digits[20];
        std::size_t count = 0;
        for (; count < inWidth; ++count, inValue /= 10) digits[count] = static_cast<char>('0' + inValue % 10);
        while (count > 0) Put(digits[--count]);
    }
    TimeTextWriteResult CopyTo(char* outText, std::size_t inCapacity) const noexcept {
        if (inCapacity < mSize || outText == nullptr) return {0, true};
        std::memcpy(outText, mText, mSize);
        return {mSize, false};
    }
    std::string String() const { return std::string(mText, mSize); }

private:
    char mText[kTimeTextCapacity] = {};
    std::size_t mSize = 0;
};

TextBuffer SecondsBuffer(TickTime inTime, bool inPlus) noexcept {
    const RatioTime seconds = TimeToRatioTime(inTime);
    TextBuffer text;
    if (inPlus && seconds > 0) text.Put('+');
    text.Put(seconds.numerator());
    if (seconds.denominator() != 1) {
        text.Put('/');
        text.Put(seconds.denominator());
    }
    return text;
}

TextBuffer DecimalSecondsBuffer(TickTime inTime) noexcept {
    constexpr UInt128 kScale = 1000000000;
    constexpr std::size_t kFractionDigits = 9;
    const std::int64_t ticks = inTime.GetTicks();
    const UInt128 scaled =
        (Magnitude(ticks) * kScale * 2 + kTicksPerSecond) / (2 * static_cast<UInt128>(kTicksPerSecond));
    const auto whole = static_cast<std::uint64_t>(scaled / kScale);
    auto fraction = static_cast<std::uint64_t>(scaled % kScale);
    TextBuffer text;
    if (ticks < 0 && scaled != 0) text.Put('-');
    text.Put(whole);
    if (fraction != 0) {
        std::size_t digits = kFractionDigits;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        text.Put('.');
        text.PutDigits(fraction, digits);
    }
    return text;
}

}  // namespace

std::optional<RatioTime> ParseSeconds(std::string_view inText) noexcept {
    bool negative = false;
    const std::string_view text = WithoutSign(inText, negative);
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        if (!ReadDigits(text.substr(0, slash), numerator) || !ReadDigits(text.substr(slash + 1), denominator) ||
            denominator == 0)
            return std::nullopt;
    } else {
        const std::size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
        if (point != std::string_view::npos && fraction.empty()) return std::nullopt;  // "5." is a typo
        if (fraction.size() > kMaxFractionDigits) return std::nullopt;
        std::int64_t wholeValue = 0;
        std::int64_t fractionValue = 0;
        if (whole.empty() && fraction.empty()) return std::nullopt;
        if (!whole.empty() && !ReadDigits(whole, wholeValue)) return std::nullopt;
        if (!fraction.empty() && !ReadDigits(fraction, fractionValue)) return std::nullopt;
        for (std::size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
        const Int128 value = static_cast<Int128>(wholeValue) * denominator + fractionValue;
        if (value > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
        numerator = static_cast<std::int64_t>(value);
    }
    // Both terms are below 2^63 and the denominator is not 0: the rational normalises
    // without overflow and never throws.
    return RatioTime(negative ? -numerator : numerator, denominator);
}

std::optional<std::int64_t> ParseTicks(std::string_view inText) noexcept {
    bool negative = false;
    const std::string_view digits = WithoutSign(inText, negative);
    if (digits.empty() || !IsDigit(digits[0])) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (read.ec != std::errc() || read.ptr != digits.data() + digits.size()) return std::nullopt;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

TimeTextWriteResult WriteSeconds(TickTime inTime, TimecodeFlags inFlags, char* outText,
                                 std::size_t inCapacity) noexcept {
    return SecondsBuffer(inTime, inFlags.IsSet(kTimecodeFlag_ShowSign)).CopyTo(outText, inCapacity);
}

TimeTextWriteResult WriteTicks(TickTime inTime, TimecodeFlags inFlags, char* outText, std::size_t inCapacity) noexcept {
    TextBuffer text;
    if (inFlags.IsSet(kTimecodeFlag_ShowSign) && inTime > kTime_Zero) text.Put('+');
    text.Put(inTime.GetTicks());
    return text.CopyTo(outText, inCapacity);
}

TimeTextWriteResult WriteDecimalSeconds(TickTime inTime, char* outText, std::size_t inCapacity) noexcept {
    return DecimalSecondsBuffer(inTime).CopyTo(outText, inCapacity);
}

std::string SecondsText(TickTime inTime) { return SecondsBuffer(inTime, false).String(); }

std::string DecimalSecondsText(TickTime inTime) { return DecimalSecondsBuffer(inTime).String(); }

bool FrameStart(std::int64_t inFrame, FrameRate inFrameRate, TickTime& outTime) noexcept {
    const std::int64_t length = inFrameRate.GetTicksPerFrame();
    if (inFrameRate == FrameRate() || length == 0) return false;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(inFrame, length, &ticks)) return false;
    outTime = TickTime::TicksToTime(ticks);
    return true;
}

bool NearestFrameStart(TickTime inTime, FrameRate inFrameRate, TickTime& outTime) noexcept {
    if (inFrameRate == FrameRate() || inFrameRate.GetTicksPerFrame() == 0) return false;
    const Int128 length = Magnitude(inFrameRate.GetTicksPerFrame());
    const Int128 twice = 2 * static_cast<Int128>(inTime.GetTicks()) + length;
    Int128 frame = twice / (2 * length);
    if (twice % (2 * length) != 0 && twice < 0) --frame;  // floor, not truncation
    const Int128 ticks = frame * length;
    if (ticks > std::numeric_limits<std::int64_t>::max() || ticks < std::numeric_limits<std::int64_t>::min())
        return false;
    outTime = TickTime::TicksToTime(static_cast<std::int64_t>(ticks));
    return true;
}

}  // namespace vemtari
