// Reading one time from timecode text with the options a host offers its users: strict or
// lenient reading, a sign before wrapping timecode, millisecond fractions, and the
// one-frame adjustment of kTimecodeFlag_AdjustOneFrame.
//
// ReadTimecode (TimecodeFormat.h) reads what a format writes. ReadTimecodeValue adds the
// rules a host needs on top, each asked for by one option, so that every host reads them
// alike:
//
//   using namespace vemtari;
//   const TimecodeFormat& ms = *FindTimecodeFormat("ms");
//   TimecodeReadOptions options;
//   options.mMillisecondFraction = true;
//   ReadTimecodeValue("00:00:00.5", ms, options);      // 500 ms, not 5
//   ReadTimecodeValue("00:00:00.0005", ms, options);   // refused: mFinerThanMillisecond, mPosition 12
//   options.mSigned = true;
//   ReadTimecodeValue("-01:00:00.000", ms, options);   // minus one hour
//
// The one-frame adjustment has one rule for every reader, the display modes' TimecodeToTime
// included: OneFrameAdjustment.
//
// Every function here is pure, allocates nothing, ignores the global C++ locale and may be
// called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <orlisk/String.h>
#include <vemtari/Export.h>
#include <vemtari/Time.h>
#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>

namespace vemtari {

// ---------------------------------------------------------------------------------------
// The one-frame adjustment
// ---------------------------------------------------------------------------------------

// What a text counted, as far as the one-frame adjustment tells readings apart.
enum class TimecodeCount : std::uint8_t {
    kLabel,       // a timecode label: hours, minutes, seconds and a last field, or fewer of them
    kFrames,      // a frame count, or a single number after a leading separator (":12")
    kFeetFrames,  // feet and frames
};

// The frames, -1 or +1, that kTimecodeFlag_AdjustOneFrame adds to a time inTime read from
// text that counted inCount, signed with "-" when inNegativeText:
//   - a label moves one frame toward zero: +1 after "-", else -1, so that "00:00:00:00"
//     becomes minus one frame and "-00:00:00:00" one frame;
//   - a frame count moves one frame away from zero by its sign: -1 after "-", else +1
//     ("10" becomes 11 frames, "-10" minus 11, "0" one frame);
//   - feet and frames move away from zero for a time after zero and back for zero and
//     before, whatever the sign ("1+01" at 35 mm becomes 18 frames, "0+00" minus one).
// Example: OneFrameAdjustment(TimecodeCount::kLabel, false, t) is -1 for any t.
VEMTARI_API std::int64_t OneFrameAdjustment(TimecodeCount inCount, bool inNegativeText, TickTime inTime) noexcept;

// ---------------------------------------------------------------------------------------
// Reading with options
// ---------------------------------------------------------------------------------------

// How ReadTimecodeValue reads. A small value; the defaults read as ReadTimecode strictly does.
struct TimecodeReadOptions {
    // kLenient accepts what TimecodeToTime accepts and notes each normalisation.
    TimecodeReading mReading = TimecodeReading::kStrict;
    // A leading "-" or "+" before timecode of a wrapping format (TimecodeDays::kWrap) signs
    // the label after it, so that text written with kTimecodeFlag_ShowSign reads back:
    // "-01:00:00:00" is minus one hour. Frame counts, feet and frames and linear formats
    // read their own signs; there the option changes nothing.
    bool mSigned = false;
    // In a format whose last field counts 1000 labels a second (milliseconds), a last field
    // after "." is a decimal fraction of a second: "00:00:00.5" is 500 ms, "00:01:23.45"
    // 83.45 s, "00:00:01.1000" 1.1 s; a digit past the third that is not 0 is refused
    // (mFinerThanMillisecond). Other formats, and a last field after ":" or ";", read as
    // ReadTimecode reads them.
    bool mMillisecondFraction = false;
    // Move the time one frame of the format's rate as OneFrameAdjustment says
    // (kTimecodeFlag_AdjustOneFrame).
    bool mAdjustOneFrame = false;
};

// What ReadTimecodeValue found.
struct TimecodeValueResult {
    TickTime mTime;                 // the time, when read
    std::int64_t mFrame;            // the same in frames (labels) of the format's rate
    TimecodeError mError;           // why ReadTimecode refused the text; kNone when read and for a finer digit
    bool mFinerThanMillisecond;     // refused: a millisecond fraction with a digit finer than a millisecond
    std::size_t mPosition;          // the first unit at fault (0 for a time that the options move beyond 64 bits)
    std::uint32_t mNormalizations;  // kTimecodeNormalized_* bits (lenient reading)
    constexpr explicit operator bool() const noexcept {
        return mError == TimecodeError::kNone && !mFinerThanMillisecond;
    }
};

// Reads inText in inFormat (a row completed with AtRate where it counts in the caller's
// rate) as ReadTimecode does, with the options applied in this order: the sign, the
// millisecond fraction, the reading, the sign's negation, the one-frame adjustment. Never
// reads past the text, allocates nothing; positions count from the start of inText, sign
// included. UTF-8 text is read as bytes.
//
// Example, at 25 fps with mSigned and mAdjustOneFrame: "-00:00:01:00" is minus 24 frames;
// "00:00:00:00" minus one frame; ":10" 11 frames.
//
// Edge cases:
//   - everything ReadTimecode refuses, with its error and position (after a sign that
//     mSigned took, one unit further on);
//   - a fraction finer than a millisecond: mFinerThanMillisecond, mPosition at the first
//     digit past the third that is not 0 (trailing zeros are accepted);
//   - a millisecond fraction or an adjustment that moves the frame or its ticks beyond 64
//     bits: kTooLarge at position 0.
VEMTARI_API TimecodeValueResult ReadTimecodeValue(std::string_view inText, const TimecodeFormat& inFormat,
                                                  const TimecodeReadOptions& inOptions) noexcept;
VEMTARI_API TimecodeValueResult ReadTimecodeValue(orlisk::UTF16StringView inText, const TimecodeFormat& inFormat,
                                                  const TimecodeReadOptions& inOptions) noexcept;

}  // namespace vemtari
