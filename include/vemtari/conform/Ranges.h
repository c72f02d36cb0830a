// A time range as an edit list writes it, an in and an out point (the out exclusive), read
// and written in a time mode.
//
// Each point is one value of the mode, read by ReadValue and written by WriteValue
// (TimeText.h), so every mode reads a range: timecode (signed too), frame counts, feet,
// samples, seconds, ticks and the binary forms. The pair becomes a range by the value
// library's rule (TimeRangeOfLabelTimes): an out point before the in point in timecode
// whose hours wrap is on the next day.
//
//   const TimeMode mode = ParseTimeMode("25", "--mode", "range");
//   const TimeRangeReadResult r = ReadTimeRange("23:59:59:00", "00:00:00:05", mode, 0, false);
//   FrameCount(r.mRange, mode.mFrameRate);                  // 30: over midnight
//   const TimeRangeText text = WriteTimeRange(r.mRange, mode, 0);
//   // text.mIn "23:59:59:00", text.mOut "00:00:00:05", text.mDuration "00:00:01:05"
//   ReadTimeRange("10:00:00:00", "10:00:0x:00", mode, 0, false);  // refused: mPoint is kOut
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vemtari/TimeRange.h>
#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/ModeNames.h>

namespace vemtari::conform {

// Which point of a range a result or a message is about.
enum class RangePoint : std::uint8_t { kIn, kOut };

// "in" or "out".
const char* RangePointName(RangePoint inPoint) noexcept;

// A range read from its two points, or why there is none.
struct TimeRangeReadResult {
    TimeRange mRange;  // the empty range at zero when refused
    // kNone; kLabel: the point mPoint did not read, its result (mIn or mOut) says why;
    // kNegativeDuration: an out before the in in a mode that does not wrap at midnight;
    // kFrameTooLarge, kDurationTooLarge: the range leaves 64-bit ticks.
    TimeRangeError mError = TimeRangeError::kNone;
    RangePoint mPoint = RangePoint::kIn;  // with kLabel
    ConvertResult mIn;                    // the in point as ReadValue read it (with its notes)
    ConvertResult mOut;                   // the out point; not read when the in point was refused
    // The out point was read on the next day (the range crosses midnight).
    bool mNextDay = false;
    constexpr explicit operator bool() const noexcept { return mError == TimeRangeError::kNone; }
};

// Reads inIn and inOut (each without surrounding blanks) as the in and the out point of a
// range in inMode, each with ReadValue (inFlags and inLenient as ReadValue takes them), the
// in point first. Allocates nothing.
TimeRangeReadResult ReadTimeRange(std::string_view inIn, std::string_view inOut, const TimeMode& inMode,
                                  TimecodeFlags inFlags, bool inLenient) noexcept;

// The one-line message for a pair that ReadTimeRange refused with inResult, naming the
// point and its text: "the out point '10:00:0x:00' does not read as 25 fps timecode: ...",
// "the out point '50' is before the in point '100', and a frame count at 25 fps
// (frames@25) does not wrap at midnight". "" for a range that was read.
std::string ReadTimeRangeErrorText(std::string_view inIn, std::string_view inOut, const TimeMode& inMode,
                                   const TimeRangeReadResult& inResult, const OptionNames& inNames = {});

// A range's texts in a mode.
struct TimeRangeText {
    std::string mIn;
    std::string mOut;
    std::string mDuration;
    // The start and the end lie on labels of the mode (always so for seconds and ticks).
    bool mOnLabels = true;
    // mIn and mOut read back (ReadTimeRange) as the range itself: false when it does not lie
    // on labels, when it lasts a day or more of wrapping labels, or when the flags leave out
    // what tells labels apart (omitted hours).
    bool mReadsBack = true;
};

// The in point, the out point and the duration of inRange in inMode, each by WriteValue
// with inFlags. In a mode with labels of a rate (timecode, frames, feet, samples,
// milliseconds) the points are the labels of the range's first frame and of the frame
// after its last (FramesOf: the frames whose start lies in the range), so the pair names
// the frames the range holds; the duration is their count as a duration of the mode, with
// hours past 23 ("25:00:00:00"). Seconds and ticks are exact.
TimeRangeText WriteTimeRange(const TimeRange& inRange, const TimeMode& inMode, TimecodeFlags inFlags);

// A warning for a range written as inText in inMode that does not read back as itself,
// "" for one that does: "the range does not lie on labels of 25: its texts name the frames
// it holds".
std::string TimeRangeTextNote(const TimeRangeText& inText, const TimeMode& inMode);

}  // namespace vemtari::conform
