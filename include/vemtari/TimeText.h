// Exact seconds and ticks as text, and the starts of frames.
//
// Seconds are read exactly, as a decimal ("1.5", "-0.04") or a fraction ("1001/30000"),
// into a RatioTime; RatioTimeToNearestTicks (Time.h) then finds the tick, exactly however
// long the time, so seconds of a whole number of ticks stay exact. A time is written back
// exactly as "N" or "N/D" seconds in lowest terms, as its tick count, or, for people to
// read, as a decimal rounded to nanoseconds:
//
//   using namespace vemtari;
//   ParseSeconds("1001/30000");                              // 1001/30000
//   ParseSeconds("-0.04");                                   // -1/25
//   SecondsText(TickTime(1, kFrameRate_VideoNTSC));          // "1001/30000"
//   DecimalSecondsText(TickTime(1, kFrameRate_VideoNTSC));   // "0.033366667"
//   char text[kTimeTextCapacity];
//   WriteSeconds(TickTime(3, kFrameRate_VideoPAL), kTimecodeFlag_ShowSign,
//                text, sizeof text);                         // "+3/25", mSize 5
//   TickTime start;
//   NearestFrameStart(TickTime(0.03), kFrameRate_VideoPAL, start);  // frame 1: 0.04 s
//
// Text is plain ASCII decimal whatever the global C++ locale is. Every function here is
// pure and may be called from any thread; only the string forms allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vemtari/Export.h>
#include <vemtari/Time.h>
#include <vemtari/Timecode.h>

namespace vemtari {

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

// Seconds read exactly from text: an optional "+" or "-", then decimal digits with an
// optional fraction after "." ("1.5", ".5", "-0.04"), or two runs of digits separated by
// "/" ("1001/30000", "-3/2"). The result is in lowest terms.
//
// Edge cases: nullopt for anything else ("", "-", ".", "5.", "1e3", "1,5", " 1", "--1",
// "1/-2"), a zero denominator, more than 18 fraction digits, and a numerator or a
// denominator beyond 64 bits.
VEMTARI_API std::optional<RatioTime> ParseSeconds(std::string_view inText) noexcept;

// A tick count read from text: an optional "+" or "-" and decimal digits, from
// -9223372036854775808 to 9223372036854775807; nullopt for anything else.
VEMTARI_API std::optional<std::int64_t> ParseTicks(std::string_view inText) noexcept;

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// Enough bytes for any text the writers below give (the longest, exact seconds of a
// sign, 19 digits, "/" and 12 digits, takes 33).
inline constexpr std::size_t kTimeTextCapacity = 40;

// What a writer put into a caller's buffer.
struct TimeTextWriteResult {
    std::size_t mSize;  // bytes written, not terminated; 0 when the buffer is too small
    bool mTooSmall;     // the buffer could not hold the text: nothing was written
    constexpr explicit operator bool() const noexcept { return !mTooSmall; }
};

// The exact seconds of inTime, "N" or "N/D" in lowest terms with the sign on the
// numerator ("1001/30000", "-3/2", "90", "0"), into outText of inCapacity bytes. Of the
// flags only kTimecodeFlag_ShowSign matters: "+" before a time after zero. Allocates
// nothing and writes no terminator; kTimeTextCapacity bytes always suffice.
VEMTARI_API TimeTextWriteResult WriteSeconds(TickTime inTime, TimecodeFlags inFlags, char* outText,
                                             std::size_t inCapacity) noexcept;

// The tick count of inTime in decimal ("254016000000", "-1"), with "+" before a count above
// zero under kTimecodeFlag_ShowSign; otherwise as WriteSeconds.
VEMTARI_API TimeTextWriteResult WriteTicks(TickTime inTime, TimecodeFlags inFlags, char* outText,
                                           std::size_t inCapacity) noexcept;

// The seconds of inTime as a decimal rounded to 9 fraction digits (halves away from zero),
// trailing zeros and a fraction of zeros dropped: "0.033366667", "1.5", "-90". A time that
// rounds to zero is "0" without a sign (-1 tick is "0"). Otherwise as WriteSeconds.
VEMTARI_API TimeTextWriteResult WriteDecimalSeconds(TickTime inTime, char* outText, std::size_t inCapacity) noexcept;

// WriteSeconds and WriteDecimalSeconds as strings, without flags.
VEMTARI_API std::string SecondsText(TickTime inTime);
VEMTARI_API std::string DecimalSecondsText(TickTime inTime);

// ---------------------------------------------------------------------------------------
// Frame starts
// ---------------------------------------------------------------------------------------

// The time at which frame inFrame of inFrameRate starts: exactly inFrame times its ticks
// per frame (frames before zero start before it; a rate of negative length counts
// backwards, as TickTime(inFrame, inFrameRate) does). Returns false, leaving outTime
// unchanged, when 64-bit ticks cannot hold the start, and for a rate without frames (the
// zero rate, a length of 0 ticks). Never wraps.
//
// Example: frame 3 at 25 fps starts at 30481920000 ticks (0.12 s); frame 907776000 at 25
// fps does not fit.
VEMTARI_API bool FrameStart(std::int64_t inFrame, FrameRate inFrameRate, TickTime& outTime) noexcept;

// The start of the frame of inFrameRate nearest to inTime, computed exactly in 128 bits; a
// time halfway between two starts goes to the later one (toward plus infinity). Returns
// false, leaving outTime unchanged, when that start lies beyond 64-bit ticks (a time
// within half a frame of the largest count), and for a rate without frames. The starts
// of a rate of negative length are those of its magnitude.
//
// Example at 25 fps (10160640000 ticks a frame): 5080319999 ticks give 0, 5080320000
// (half a frame) give 10160640000, -5080320000 give 0 and -5080320001 give -10160640000.
VEMTARI_API bool NearestFrameStart(TickTime inTime, FrameRate inFrameRate, TickTime& outTime) noexcept;

}  // namespace vemtari
