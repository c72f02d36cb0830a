// Time ranges: building them from frames and labels, their frames at a rate, and snapping.
//
// A range is a start and a duration, both 64-bit ticks, with start + duration inside 64
// bits; every function that makes one checks that, so End() never wraps. Frames of a rate
// of L ticks (L > 0) start at multiples of L; the frames of [S, E) are those whose start
// lies in it, so the first is ceil(S / L) and the count ceil(E / L) - ceil(S / L). At 25 fps
// (L = 10160640000) the range [1, 10160640001) has the first frame 1 and the count
// ceil(1.0000000001) - ceil(0.0000000001) = 2 - 1 = 1. Floors and ceilings are taken on the
// quotient, which always fits (L >= 1), and the starts they stand for come from FrameStart,
// which refuses what leaves 64 bits; nothing is multiplied here.
#include <vemtari/TimeRange.h>

#include <vemtari/TimeText.h>

namespace vemtari {
namespace {

// A rate whose frames have a start: a positive length, and not the zero rate.
bool HasFrames(FrameRate inRate) noexcept { return inRate != FrameRate() && inRate.GetTicksPerFrame() > 0; }

// Quotients rounded down and up; REQUIRES: inLength > 0.
std::int64_t FloorFrame(TickTime inTime, std::int64_t inLength) noexcept {
    const std::int64_t ticks = inTime.GetTicks();
    const std::int64_t quotient = ticks / inLength;
    return ticks % inLength < 0 ? quotient - 1 : quotient;
}

std::int64_t CeilFrame(TickTime inTime, std::int64_t inLength) noexcept {
    const std::int64_t ticks = inTime.GetTicks();
    const std::int64_t quotient = ticks / inLength;
    return ticks % inLength > 0 ? quotient + 1 : quotient;
}

TimeRangeResult LabelRefused(const TimecodeReadResult& inRead, std::uint8_t inLabel) noexcept {
    TimeRangeResult result = detail::TimeRangeRefused(TimeRangeError::kLabel);
    result.mTimecodeError = inRead.mError;
    result.mPosition = inRead.mPosition;
    result.mLabel = inLabel;
    return result;
}

}  // namespace

const char* TimeRangeErrorText(TimeRangeError inError) noexcept {
    switch (inError) {
        case TimeRangeError::kNone: return "no error";
        case TimeRangeError::kNegativeDuration: return "a duration below zero";
        case TimeRangeError::kEndTooLarge: return "the end leaves 64-bit ticks";
        case TimeRangeError::kNoFrames: return "a rate without frames";
        case TimeRangeError::kFrameTooLarge: return "a frame whose start leaves 64-bit ticks";
        case TimeRangeError::kLabel: return "a label that does not read";
        case TimeRangeError::kDurationTooLarge: return "a duration beyond 64-bit ticks";
        case TimeRangeError::kStartTooSmall: return "the start leaves 64-bit ticks";
    }
    return "an unknown error";
}

const char* TimeRangeRelationName(TimeRangeRelation inRelation) noexcept {
    switch (inRelation) {
        case TimeRangeRelation::kBefore: return "before";
        case TimeRangeRelation::kMeets: return "meets";
        case TimeRangeRelation::kOverlaps: return "overlaps";
        case TimeRangeRelation::kStarts: return "starts";
        case TimeRangeRelation::kDuring: return "during";
        case TimeRangeRelation::kFinishes: return "finishes";
        case TimeRangeRelation::kEquals: return "equals";
        case TimeRangeRelation::kFinishedBy: return "finished-by";
        case TimeRangeRelation::kContains: return "contains";
        case TimeRangeRelation::kStartedBy: return "started-by";
        case TimeRangeRelation::kOverlappedBy: return "overlapped-by";
        case TimeRangeRelation::kMetBy: return "met-by";
        case TimeRangeRelation::kAfter: return "after";
    }
    return "";
}

TimeRangeResult TimeRangeOfFrames(std::int64_t inFirstFrame, std::int64_t inFrameCount, FrameRate inRate) noexcept {
    if (inFrameCount < 0) return detail::TimeRangeRefused(TimeRangeError::kNegativeDuration);
    if (!HasFrames(inRate)) return detail::TimeRangeRefused(TimeRangeError::kNoFrames);
    TickTime start;
    if (!FrameStart(inFirstFrame, inRate, start)) return detail::TimeRangeRefused(TimeRangeError::kFrameTooLarge);
    TickTime end = start;
    if (inFrameCount > 0) {
        std::int64_t last = 0;
        TickTime lastStart;
        if (__builtin_add_overflow(inFirstFrame, inFrameCount - 1, &last) || !FrameStart(last, inRate, lastStart))
            return detail::TimeRangeRefused(TimeRangeError::kFrameTooLarge);
        // The frame after the last: its number fits when its start would (a length of 1
        // tick and the last frame at 2^63 - 1 is refused by the start).
        if (last == INT64_MAX || !FrameStart(last + 1, inRate, end))
            return detail::TimeRangeRefused(TimeRangeError::kEndTooLarge);
    }
    return TimeRangeFromEnd(start, end);
}

TimeRangeResult TimeRangeOfLabels(std::string_view inIn, std::string_view inOut,
                                  const TimecodeFormat& inFormat) noexcept {
    const TimecodeReadResult in = ReadTimecode(inIn, inFormat, TimecodeReading::kStrict);
    if (!in) return LabelRefused(in, 0);
    const TimecodeReadResult out = ReadTimecode(inOut, inFormat, TimecodeReading::kStrict);
    if (!out) return LabelRefused(out, 1);
    if (out.mTime >= in.mTime) return TimeRangeFromEnd(in.mTime, out.mTime);
    const std::int64_t day = inFormat.LabelsPerDay();
    if (inFormat.mForm != TimecodeForm::kTimecode || inFormat.mDays != TimecodeDays::kWrap || day <= 0)
        return detail::TimeRangeRefused(TimeRangeError::kNegativeDuration);
    // The out label on the next day: its frame a day of labels later.
    std::int64_t frame = 0;
    TickTime end;
    if (__builtin_add_overflow(out.mFrame, day, &frame) || !FrameStart(frame, inFormat.GetFrameRate(), end))
        return detail::TimeRangeRefused(TimeRangeError::kFrameTooLarge);
    return TimeRangeFromEnd(in.mTime, end);
}

bool FramesOf(const TimeRange& inRange, FrameRate inRate, TimeRangeFrames& outFrames) noexcept {
    if (!HasFrames(inRate)) return false;
    const std::int64_t length = inRate.GetTicksPerFrame();
    const std::int64_t first = CeilFrame(inRange.Start(), length);
    const std::int64_t after = CeilFrame(inRange.End(), length);
    // after - first <= ceil(duration / length) <= duration: no overflow.
    outFrames.mFirst = first;
    outFrames.mCount = after - first;
    return true;
}

std::int64_t FrameCount(const TimeRange& inRange, FrameRate inRate) noexcept {
    TimeRangeFrames frames;
    return FramesOf(inRange, inRate, frames) ? frames.mCount : 0;
}

TimeRangeResult Snap(const TimeRange& inRange, FrameRate inRate, TimeRangeSnap inSnap) noexcept {
    if (!HasFrames(inRate)) return detail::TimeRangeRefused(TimeRangeError::kNoFrames);
    const std::int64_t length = inRate.GetTicksPerFrame();
    TickTime start;
    TickTime end;
    if (inSnap == TimeRangeSnap::kNearest) {
        if (!NearestFrameStart(inRange.Start(), inRate, start) || !NearestFrameStart(inRange.End(), inRate, end))
            return detail::TimeRangeRefused(TimeRangeError::kFrameTooLarge);
        return TimeRangeFromEnd(start, end);  // nearest starts keep the order
    }
    std::int64_t first = 0;
    std::int64_t last = 0;  // the boundary of the end
    if (inSnap == TimeRangeSnap::kInward) {
        first = CeilFrame(inRange.Start(), length);
        last = FloorFrame(inRange.End(), length);
        if (last < first) last = first;  // no whole frame inside: empty at the first boundary
    } else {
        first = FloorFrame(inRange.Start(), length);
        last = CeilFrame(inRange.End(), length);
    }
    if (!FrameStart(first, inRate, start) || !FrameStart(last, inRate, end))
        return detail::TimeRangeRefused(TimeRangeError::kFrameTooLarge);
    return TimeRangeFromEnd(start, end);
}

}  // namespace vemtari
