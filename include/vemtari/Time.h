// Exact media time: the tick, frame rates, tick times and rational times.
//
// The library counts time in ticks, 254016000000 to the second. That number is
// divisible by every common film, video and audio rate (24000/1001, 25, 30000/1001, 48000,
// 44100, ...), so one frame of each named rate is a whole number of ticks and frame
// arithmetic is exact:
//
//   vemtari::TickTime t(90, vemtari::kFrameRate_VideoNTSC);     // frame 90 at 29.97
//   t.GetTicks();                                               // 762810048000
//   t.ToFrame64(vemtari::kFrameRate_23976);                     // 72
//   vemtari::TimeToRatioTime(t);                                // 3003/1000 seconds
//
// FrameRate and TickTime are small values: pass them by value, copy them freely.
// Integer tick arithmetic wraps modulo 2^64 and divisions truncate toward zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>

#include <boost/rational.hpp>

#include <orlisk/String.h>
#include <vemtari/Arithmetic.h>
#include <vemtari/Export.h>

namespace vemtari {

using orlisk::UTF16String;
using orlisk::UTF8String;

// Ticks in one second.
inline constexpr std::int64_t kTicksPerSecond = 254016000000;

// ---------------------------------------------------------------------------------------
// FrameRate
// ---------------------------------------------------------------------------------------

// A video frame rate or an audio sample rate, held as the length of one frame in ticks.
// The zero rate ("no rate", also used for an unset rate) holds the largest 64-bit value.
// Because the length is stored, a greater rate has fewer ticks per frame: comparisons and
// scaling run opposite to mTicksPerFrame. No invariant is enforced: Create and the
// arithmetic can store any 64-bit value, 0 and negative ones included.
class FrameRate {
public:
    // The zero rate.
    constexpr FrameRate() noexcept = default;

    // A rate of inRate frames per second: 254016000000.0 / inRate truncated toward zero.
    // 0.0 of either sign and NaN give the zero rate; an infinite rate or one above
    // 254016000000 gives 0 ticks per frame; lengths beyond 64 bits saturate.
    explicit constexpr FrameRate(double inRate) noexcept;

    // A rate of exactly inTicksPerFrame ticks per frame, unchecked.
    static constexpr FrameRate Create(std::int64_t inTicksPerFrame) noexcept;

    // Frames per second: 254016000000.0 / mTicksPerFrame, and 0.0 for the zero rate.
    constexpr double GetValue() const noexcept;
    constexpr std::int64_t GetTicksPerFrame() const noexcept { return mTicksPerFrame; }

    // Multiplying a rate by n divides its frame length by n (truncating toward zero);
    // dividing it by n multiplies the length by n (wrapping). Double factors compute in
    // double, truncate toward zero and saturate. Multiplying by 0 or 0.0, and multiplying
    // or dividing by NaN, give the zero rate; the smallest length multiplied by -1 stays
    // the smallest length.
    VEMTARI_API FrameRate& operator*=(int inFactor) noexcept;
    VEMTARI_API FrameRate& operator*=(double inFactor) noexcept;
    VEMTARI_API FrameRate& operator/=(int inDivisor) noexcept;
    VEMTARI_API FrameRate& operator/=(double inDivisor) noexcept;
    FrameRate operator*(int inFactor) const noexcept { return FrameRate(*this) *= inFactor; }
    FrameRate operator*(double inFactor) const noexcept { return FrameRate(*this) *= inFactor; }
    FrameRate operator/(int inDivisor) const noexcept { return FrameRate(*this) /= inDivisor; }
    FrameRate operator/(double inDivisor) const noexcept { return FrameRate(*this) /= inDivisor; }

    // Equality of the frame length.
    friend constexpr bool operator==(FrameRate inLHS, FrameRate inRHS) noexcept {
        return inLHS.mTicksPerFrame == inRHS.mTicksPerFrame;
    }
    friend constexpr bool operator!=(FrameRate inLHS, FrameRate inRHS) noexcept {
        return inLHS.mTicksPerFrame != inRHS.mTicksPerFrame;
    }
    // Rate order: a < b exactly when a has more ticks per frame than b.
    friend constexpr bool operator<(FrameRate inLHS, FrameRate inRHS) noexcept {
        return inLHS.mTicksPerFrame > inRHS.mTicksPerFrame;
    }
    friend constexpr bool operator>(FrameRate inLHS, FrameRate inRHS) noexcept {
        return inLHS.mTicksPerFrame < inRHS.mTicksPerFrame;
    }
    friend constexpr bool operator<=(FrameRate inLHS, FrameRate inRHS) noexcept {
        return inLHS.mTicksPerFrame >= inRHS.mTicksPerFrame;
    }
    friend constexpr bool operator>=(FrameRate inLHS, FrameRate inRHS) noexcept {
        return inLHS.mTicksPerFrame <= inRHS.mTicksPerFrame;
    }

    // Ticks per frame; the largest 64-bit value for the zero rate.
    std::int64_t mTicksPerFrame = INT64_MAX;
};

// Writes the rate as decimal text with at most 2 fraction digits (3 for 23.976),
// trailing zeros dropped and "." as the separator whatever the locale: "25", "29.97",
// "23.976", "0" for the zero rate. The stream's width, fill and adjustment apply to the
// whole text.
VEMTARI_API std::ostream& operator<<(std::ostream& ioStream, const FrameRate& inFrameRate);
VEMTARI_API orlisk::UTF16OStream& operator<<(orlisk::UTF16OStream& ioStream, const FrameRate& inFrameRate);

// The named rates. Each is a whole number of ticks per frame.
VEMTARI_API extern const FrameRate kFrameRate_Zero;          // no rate
VEMTARI_API extern const FrameRate kFrameRate_Video10;       // 10
VEMTARI_API extern const FrameRate kFrameRate_Video12;       // 12
VEMTARI_API extern const FrameRate kFrameRate_Video12_5;     // 12.5
VEMTARI_API extern const FrameRate kFrameRate_Video15;       // 15
VEMTARI_API extern const FrameRate kFrameRate_23976;         // 24000/1001
VEMTARI_API extern const FrameRate kFrameRate_Film24;        // 24
VEMTARI_API extern const FrameRate kFrameRate_VideoPAL;      // 25
VEMTARI_API extern const FrameRate kFrameRate_VideoNTSC;     // 30000/1001
VEMTARI_API extern const FrameRate kFrameRate_Video30;       // 30
VEMTARI_API extern const FrameRate kFrameRate_47952;         // 48000/1001
VEMTARI_API extern const FrameRate kFrameRate_Film48;        // 48
VEMTARI_API extern const FrameRate kFrameRate_VideoPAL_HD;   // 50
VEMTARI_API extern const FrameRate kFrameRate_VideoNTSC_HD;  // 60000/1001
VEMTARI_API extern const FrameRate kFrameRate_Video60;       // 60
VEMTARI_API extern const FrameRate kFrameRate_95904;         // 96000/1001
VEMTARI_API extern const FrameRate kFrameRate_Video96;       // 96
VEMTARI_API extern const FrameRate kFrameRate_Video100;      // 100
VEMTARI_API extern const FrameRate kFrameRate_11988;         // 120000/1001
VEMTARI_API extern const FrameRate kFrameRate_Video120;      // 120
VEMTARI_API extern const FrameRate kFrameRate_Video1000;     // 1000
VEMTARI_API extern const FrameRate kFrameRate_Audio8000;
VEMTARI_API extern const FrameRate kFrameRate_Audio11025;
VEMTARI_API extern const FrameRate kFrameRate_Audio22050;
VEMTARI_API extern const FrameRate kFrameRate_Audio32000;
VEMTARI_API extern const FrameRate kFrameRate_Audio44100;
VEMTARI_API extern const FrameRate kFrameRate_Audio48000;
VEMTARI_API extern const FrameRate kFrameRate_Audio88200;
VEMTARI_API extern const FrameRate kFrameRate_Audio96000;
VEMTARI_API extern const FrameRate kFrameRate_Audio192000;

// A named rate constant with its C++ name ("kFrameRate_VideoNTSC"). mRate points at the
// constant itself (never null); the name views static text owned by the library.
struct NamedFrameRate {
    std::string_view mName;
    const FrameRate* mRate;
};

// The named rate constants, in the order above: kFrameRate_Zero first, then the video
// rates from the slowest, then the audio rates (30 rows). Iterate with range-for.
struct NamedFrameRateList {
    const NamedFrameRate* mBegin;
    std::size_t mSize;
    constexpr const NamedFrameRate* begin() const noexcept { return mBegin; }
    constexpr const NamedFrameRate* end() const noexcept { return mBegin + mSize; }
    constexpr std::size_t size() const noexcept { return mSize; }
};
VEMTARI_API NamedFrameRateList NamedFrameRates() noexcept;

// ---------------------------------------------------------------------------------------
// TickTime
// ---------------------------------------------------------------------------------------

// A signed 64-bit count of ticks: a point on a timeline or a duration (about +-420 days).
// Passed by value. Integer arithmetic wraps modulo 2^64 without checks; divisions and
// conversions from double truncate toward zero (double results beyond 64 bits saturate,
// NaN gives 0). Nothing clamps a time to kTime_Min..kTime_Max.
//
// Broken input contracts (a zero rate where frames are built, a zero divisor) are
// reported and raise orlisk::config::Error, leaving the object unchanged.
class TickTime {
public:
    // Zero.
    constexpr TickTime() noexcept = default;

    // inSeconds seconds: 254016000000.0 * inSeconds truncated toward zero.
    explicit constexpr TickTime(double inSeconds) noexcept;

    // inFrames frames of inFrameRate (wrapping).
    // REQUIRES: inFrameRate != kFrameRate_Zero (else contract error).
    VEMTARI_API TickTime(std::int64_t inFrames, const FrameRate& inFrameRate);

    // A time of exactly inTicks ticks.
    static constexpr TickTime TicksToTime(std::int64_t inTicks) noexcept { return TickTime(inTicks, RawTicks{}); }

    constexpr std::int64_t GetTicks() const noexcept { return mTicks; }

    // Frames --------------------------------------------------------------------------

    // Adds inFrames frames of inFrameRate (wrapping). A zero rate is reported as an
    // assertion and its length, the largest 64-bit value, is still added.
    VEMTARI_API void AddFrames(std::int64_t inFrames, const FrameRate& inFrameRate);

    // The frame this time falls in, truncated toward zero (-1 tick is frame 0). The zero
    // rate gives 0; a rate of 0 ticks per frame is reported as an assertion and gives 0;
    // a negative rate counts negative frames.
    VEMTARI_API std::int64_t ToFrame64(const FrameRate& inFrameRate) const;

    // The low 32 bits of ToFrame64 as a signed value; frame numbers of 2147483647 or more
    // are reported as an assertion first.
    VEMTARI_API std::int32_t ToFrame32(const FrameRate& inFrameRate) const;

    // Moves the time toward zero to a whole frame of inFrameRate.
    // REQUIRES: inFrameRate != kFrameRate_Zero, then inFrameRate.GetTicksPerFrame() != 0.
    VEMTARI_API void AlignToFrame(const FrameRate& inFrameRate);

    // Stores in outFrameRate the rate at which this time is inFrameCount frames long:
    // FrameRate::Create(mTicks / count) with the count taken as a signed 64-bit number.
    // A time of zero stores the zero rate, and so does a count of zero.
    VEMTARI_API void CalculateFrameRate(std::uint64_t inFrameCount, FrameRate& outFrameRate) const noexcept;

    // Comparison --------------------------------------------------------------------

    friend constexpr bool operator==(TickTime inLHS, TickTime inRHS) noexcept { return inLHS.mTicks == inRHS.mTicks; }
    friend constexpr bool operator!=(TickTime inLHS, TickTime inRHS) noexcept { return inLHS.mTicks != inRHS.mTicks; }
    friend constexpr bool operator<(TickTime inLHS, TickTime inRHS) noexcept { return inLHS.mTicks < inRHS.mTicks; }
    friend constexpr bool operator>(TickTime inLHS, TickTime inRHS) noexcept { return inLHS.mTicks > inRHS.mTicks; }
    friend constexpr bool operator<=(TickTime inLHS, TickTime inRHS) noexcept { return inLHS.mTicks <= inRHS.mTicks; }
    friend constexpr bool operator>=(TickTime inLHS, TickTime inRHS) noexcept { return inLHS.mTicks >= inRHS.mTicks; }

    // Addition and sign (wrapping) ----------------------------------------------------

    constexpr TickTime& operator+=(const TickTime& inRHS) noexcept {
        mTicks = detail::WrapAdd(mTicks, inRHS.mTicks);
        return *this;
    }
    constexpr TickTime& operator-=(const TickTime& inRHS) noexcept {
        mTicks = detail::WrapSub(mTicks, inRHS.mTicks);
        return *this;
    }
    constexpr TickTime operator+(const TickTime& inRHS) const noexcept {
        return TicksToTime(detail::WrapAdd(mTicks, inRHS.mTicks));
    }
    constexpr TickTime operator-(const TickTime& inRHS) const noexcept {
        return TicksToTime(detail::WrapSub(mTicks, inRHS.mTicks));
    }
    // The negation; the smallest 64-bit count stays itself.
    constexpr TickTime operator-() const noexcept { return TicksToTime(detail::WrapNeg(mTicks)); }
    // Makes a negative time positive in place (the smallest 64-bit count stays itself).
    constexpr TickTime& Abs() noexcept {
        if (mTicks < 0) mTicks = detail::WrapNeg(mTicks);
        return *this;
    }

    // Scaling -------------------------------------------------------------------------
    // Integer factors keep their sign (unsigned ones are non-negative) and multiply in
    // wrapping 64-bit arithmetic. Double factors compute in double and truncate.
    // Integer divisions truncate toward zero; the smallest count divided by -1 stays
    // itself. REQUIRES for every division: a divisor != 0 (else contract error
    // "inValue != 0"; a NaN divisor passes and gives 0).

    constexpr TickTime& operator*=(int inValue) noexcept { return MulSigned(inValue); }
    constexpr TickTime& operator*=(unsigned int inValue) noexcept { return MulUnsigned(inValue); }
    constexpr TickTime& operator*=(long inValue) noexcept { return MulSigned(inValue); }
    constexpr TickTime& operator*=(unsigned long inValue) noexcept { return MulUnsigned(inValue); }
    constexpr TickTime& operator*=(long long inValue) noexcept { return MulSigned(inValue); }
    constexpr TickTime& operator*=(unsigned long long inValue) noexcept { return MulUnsigned(inValue); }
    constexpr TickTime& operator*=(double inValue) noexcept;

    TickTime& operator/=(int inValue) { return DivSigned(inValue); }
    TickTime& operator/=(unsigned int inValue) { return DivUnsigned(inValue); }
    TickTime& operator/=(long inValue) { return DivSigned(inValue); }
    TickTime& operator/=(unsigned long inValue) { return DivUnsigned(inValue); }
    TickTime& operator/=(long long inValue) { return DivSigned(inValue); }
    TickTime& operator/=(unsigned long long inValue) { return DivUnsigned(inValue); }
    VEMTARI_API TickTime& operator/=(double inValue);

    // The plain forms scale a copy; a broken contract is reported once and gives no result.
    // (The constraint sits in a default template argument: a return type naming TickTime()
    // would be checked while the class is still incomplete, which clang rejects.)
    template <typename T, typename = decltype(std::declval<TickTime&>() *= std::declval<T>())>
    constexpr TickTime operator*(T inValue) const noexcept {
        TickTime result(*this);
        result *= inValue;
        return result;
    }
    template <typename T, typename = decltype(std::declval<TickTime&>() /= std::declval<T>())>
    TickTime operator/(T inValue) const {
        TickTime result(*this);
        result /= inValue;
        return result;
    }

    // The ratio of two times in double. REQUIRES: inRHS is not zero ("inRHS.mTicks != 0").
    VEMTARI_API double operator/(const TickTime& inRHS) const;

private:
    struct RawTicks {};
    constexpr TickTime(std::int64_t inTicks, RawTicks) noexcept : mTicks(inTicks) {}

    constexpr TickTime& MulSigned(std::int64_t inValue) noexcept {
        mTicks = detail::WrapMul(mTicks, inValue);
        return *this;
    }
    constexpr TickTime& MulUnsigned(std::uint64_t inValue) noexcept {
        mTicks = detail::WrapMul(mTicks, static_cast<std::int64_t>(inValue));
        return *this;
    }
    VEMTARI_API TickTime& DivSigned(std::int64_t inValue);
    VEMTARI_API TickTime& DivUnsigned(std::uint64_t inValue);

    std::int64_t mTicks = 0;
};

// Writes the time in seconds as a double with the stream's own precision, notation and
// locale (default settings print 1.5 seconds as "1.5").
VEMTARI_API std::ostream& operator<<(std::ostream& ioStream, const TickTime& inTime);
// Writes the text that a narrow stream with default settings (and the global locale)
// would write; the 16-bit stream's width, fill and adjustment apply, its precision not.
VEMTARI_API orlisk::UTF16OStream& operator<<(orlisk::UTF16OStream& ioStream, const TickTime& inTime);

VEMTARI_API extern const TickTime kTime_Zero;     // 0
VEMTARI_API extern const TickTime kTime_Max;      // +360000 seconds (100 hours)
VEMTARI_API extern const TickTime kTime_Min;      // -360000 seconds
VEMTARI_API extern const TickTime kTime_Invalid;  // -400000 seconds: the mark of an unreadable time

// ---------------------------------------------------------------------------------------
// Rational times
// ---------------------------------------------------------------------------------------

// Seconds as a normalised 64-bit rational.
using RatioTime = boost::rational<std::int64_t>;
// Seconds as a 32-bit rational, as older data stores them.
using LegacyRatioTime = boost::rational<std::int32_t>;

// The nearest tick to inRatioTime seconds, computed exactly; halves round toward plus
// infinity (half a tick gives 1, minus half a tick gives 0). Beyond 64 bits saturates.
VEMTARI_API TickTime RatioTimeToTime(boost::rational<std::int64_t> inRatioTime);

// What RatioTimeToNearestTicks finds: the tick count RatioTimeToTime returns, whether it
// is the exact time (a whole number of ticks), and whether the nearest tick fits 64 bits
// (when not, mTicks is the saturated count).
struct NearestTicks {
    std::int64_t mTicks;
    bool mExact;
    bool mInRange;
};

// The nearest tick to inRatioTime seconds with the rounding of RatioTimeToTime, for a
// caller that must tell an exact or a representable time from a rounded or a saturated
// one. Examples: 1/3 s gives {84672000000, true, true}; minus half a tick
// (-1/508032000000 s) gives {0, false, true}; 10^8 s gives {INT64_MAX, false, false}.
VEMTARI_API NearestTicks RatioTimeToNearestTicks(boost::rational<std::int64_t> inRatioTime) noexcept;

// The nearest whole number to inTicks x inNumerator / inDenominator (a time, or a frame
// length, scaled by a rational factor), computed exactly in 128 bits with the rounding of
// RatioTimeToTime: halves toward plus infinity. mExact when the product is whole.
// Examples: (1000, 1, 3) gives {333, false, true}; (3, 1, 2) gives {2, false, true};
// (-3, 1, 2) gives {-1, false, true}; (INT64_MAX, 2, 1) gives {INT64_MAX, false, false}.
// Edge cases: a product beyond 64 bits saturates with mInRange false; a zero
// inDenominator gives {0, false, false}.
VEMTARI_API NearestTicks ScaleTicksToNearest(std::int64_t inTicks, std::int64_t inNumerator,
                                             std::int64_t inDenominator) noexcept;

// The exact seconds of inTime: ticks / 254016000000 in lowest terms.
VEMTARI_API boost::rational<std::int64_t> TimeToRatioTime(TickTime inTime);

// The same value in 64-bit terms.
VEMTARI_API boost::rational<std::int64_t> LegacyRatioTimeToRatioTime(boost::rational<std::int32_t> inLegacyRatioTime);

// The same value when numerator and denominator both lie within +-2147483646, else the
// best 32-bit approximation of its double value.
VEMTARI_API boost::rational<std::int32_t> RatioTimeToLegacyRatioTime(boost::rational<std::int64_t> inRatioTime);

// True when inTimeScale (units per second) is a multiple of 2997, 0 and negative
// multiples included: the scales at which older data counted NTSC-family times.
VEMTARI_API bool IsLegacyTimeScale(std::int32_t inTimeScale);

// At a legacy time scale, inTime multiplied by 999999/1000000 (a time counted at 29.97,
// 59.94 or 23.976 becomes one at the exact 30000/1001 family); at any other scale
// inTime unchanged. A product beyond 32 bits gives the best 32-bit approximation of the
// exact product.
VEMTARI_API boost::rational<std::int32_t> CorrectLegacyRatioTimeAtTimeScale(boost::rational<std::int32_t> inTime,
                                                                            std::int32_t inTimeScale);

// =======================================================================================
// Implementation details below.
// =======================================================================================

constexpr FrameRate::FrameRate(double inRate) noexcept {
    if (inRate == 0.0 || !(inRate == inRate)) return;  // keeps the zero rate
    mTicksPerFrame = detail::SaturatingTrunc<std::int64_t>(static_cast<double>(kTicksPerSecond) / inRate);
}

constexpr FrameRate FrameRate::Create(std::int64_t inTicksPerFrame) noexcept {
    FrameRate rate;
    rate.mTicksPerFrame = inTicksPerFrame;
    return rate;
}

constexpr double FrameRate::GetValue() const noexcept {
    return mTicksPerFrame == INT64_MAX ? 0.0
                                       : static_cast<double>(kTicksPerSecond) / static_cast<double>(mTicksPerFrame);
}

constexpr TickTime::TickTime(double inSeconds) noexcept
    : mTicks(detail::SaturatingTrunc<std::int64_t>(static_cast<double>(kTicksPerSecond) * inSeconds)) {}

constexpr TickTime& TickTime::operator*=(double inValue) noexcept {
    mTicks = detail::SaturatingTrunc<std::int64_t>(static_cast<double>(mTicks) * inValue);
    return *this;
}

}  // namespace vemtari
