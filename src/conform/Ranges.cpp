// A time range read and written as an in and an out point in a time mode.
#include <vemtari/conform/Ranges.h>

#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>

namespace vemtari::conform {
namespace {

// The time the labels of inMode count in, or the zero rate for a mode without labels of
// a rate (seconds, ticks).
FrameRate LabelRate(const TimeMode& inMode) {
    if (!inMode.IsTimecode() || inMode.mFrameRate.GetTicksPerFrame() <= 0) return FrameRate();
    return inMode.mFrameRate;
}

// The label of the frame that starts at or after inTime, or inTime as WriteValue writes
// it when that frame's start leaves 64-bit ticks.
std::string LabelAtOrAfter(TickTime inTime, const TimeMode& inMode, FrameRate inRate, TimecodeFlags inFlags) {
    const TimeRange point = MakeTimeRange(inTime, TickTime()).mRange;
    TimeRangeFrames frames;
    TickTime start = inTime;
    if (FramesOf(point, inRate, frames) && !FrameStart(frames.mFirst, inMode, start)) start = inTime;
    return WriteTime(start, inMode, inFlags);
}

// A duration of frames as the mode writes a duration: hours past 23 rather than wrapped,
// in text (a binary form's duration is written as the text of its mode).
std::string FramesDuration(std::int64_t inCount, const TimeMode& inMode, FrameRate inRate, TickTime inFallback,
                           TimecodeFlags inFlags) {
    TickTime duration;
    if (!vemtari::FrameStart(inCount, inRate, duration)) duration = inFallback;
    char text[kConvertTextCapacity];
    const TimecodeWriteResult written =
        WriteTimecode(duration, inMode.mFormat.WithDays(TimecodeDays::kLinear), inFlags, text, sizeof text);
    return written ? std::string(text, written.mSize) : WriteTime(duration, inMode, inFlags);
}

}  // namespace

const char* RangePointName(RangePoint inPoint) noexcept { return inPoint == RangePoint::kIn ? "in" : "out"; }

TimeRangeReadResult ReadTimeRange(std::string_view inIn, std::string_view inOut, const TimeMode& inMode,
                                  TimecodeFlags inFlags, bool inLenient) noexcept {
    TimeRangeReadResult result;
    result.mIn = ReadValue(inIn, inMode, inFlags, inLenient);
    if (!result.mIn) {
        result.mError = TimeRangeError::kLabel;
        result.mPoint = RangePoint::kIn;
        return result;
    }
    result.mOut = ReadValue(inOut, inMode, inFlags, inLenient);
    if (!result.mOut) {
        result.mError = TimeRangeError::kLabel;
        result.mPoint = RangePoint::kOut;
        return result;
    }
    // Seconds and ticks have a format without labels, which the value library's rule
    // takes as linear.
    const TimeRangeResult range = TimeRangeOfLabelTimes(result.mIn.mTime, result.mOut.mTime, inMode.mFormat);
    if (!range) {
        result.mError = range.mError;
        return result;
    }
    result.mRange = range.mRange;
    result.mNextDay = result.mOut.mTime < result.mIn.mTime;
    return result;
}

std::string ReadTimeRangeErrorText(std::string_view inIn, std::string_view inOut, const TimeMode& inMode,
                                   const TimeRangeReadResult& inResult, const OptionNames& inNames) {
    switch (inResult.mError) {
        case TimeRangeError::kNone: return {};
        case TimeRangeError::kLabel: {
            const bool in = inResult.mPoint == RangePoint::kIn;
            const std::string point = std::string("the ") + RangePointName(inResult.mPoint) + " point ";
            const ConvertResult& read = in ? inResult.mIn : inResult.mOut;
            if (read.mError == ConvertError::kEmpty) return point + "is empty: expected " + inMode.Describe();
            return point + ReadErrorText(in ? inIn : inOut, inMode, read, inNames);
        }
        case TimeRangeError::kNegativeDuration:
            return "the out point " + Quote(inOut) + " is before the in point " + Quote(inIn) + ", and " +
                   inMode.Describe() + " does not wrap at midnight";
        case TimeRangeError::kFrameTooLarge:
            return "the out point " + Quote(inOut) + ", on the day after the in point " + Quote(inIn) +
                   ", is beyond the 420 days or so that ticks can hold";
        case TimeRangeError::kDurationTooLarge:
        case TimeRangeError::kEndTooLarge:
            return "the range from " + Quote(inIn) + " to " + Quote(inOut) +
                   " is longer than ticks can hold (about 420 days)";
        default: break;
    }
    return "the range from " + Quote(inIn) + " to " + Quote(inOut) +
           " is refused: " + TimeRangeErrorText(inResult.mError);
}

TimeRangeText WriteTimeRange(const TimeRange& inRange, const TimeMode& inMode, TimecodeFlags inFlags) {
    TimeRangeText text;
    const FrameRate rate = LabelRate(inMode);
    TimeRangeFrames frames;
    if (!FramesOf(inRange, rate, frames)) {
        text.mIn = WriteTime(inRange.Start(), inMode, inFlags);
        text.mOut = WriteTime(inRange.End(), inMode, inFlags);
        text.mDuration = WriteTime(inRange.Duration(), inMode, inFlags);
    } else {
        text.mIn = LabelAtOrAfter(inRange.Start(), inMode, rate, inFlags);
        text.mOut = LabelAtOrAfter(inRange.End(), inMode, rate, inFlags);
        text.mDuration = FramesDuration(frames.mCount, inMode, rate, inRange.Duration(), inFlags);
        text.mOnLabels = IsWholeFrame(inRange.Start(), inMode) && IsWholeFrame(inRange.End(), inMode);
    }
    const TimeRangeReadResult back = ReadTimeRange(text.mIn, text.mOut, inMode, TimecodeFlags(), false);
    text.mReadsBack = back && back.mRange == inRange;
    return text;
}

std::string TimeRangeTextNote(const TimeRangeText& inText, const TimeMode& inMode) {
    if (inText.mReadsBack) return {};
    if (!inText.mOnLabels) {
        return "the range does not begin and end on labels of " + inMode.mName + ": " + Quote(inText.mIn) + " to " +
               Quote(inText.mOut) + " name the frames whose start lies in it";
    }
    return "the range written in " + inMode.mName + " as " + Quote(inText.mIn) + " to " + Quote(inText.mOut) +
           " reads back as another range (a day or more of wrapping labels, or a field left out)";
}

}  // namespace vemtari::conform
