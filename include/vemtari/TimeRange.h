// Exact time ranges: a start and a duration in ticks, their frames at a rate, the thirteen
// relations between two ranges, the operations of ranges, a set of ranges, and the labels
// of a range's frames counted on one from the next.
//
// A TimeRange is [Start, End): the ticks from its start up to, not including, its end. It
// is built only through functions that check it (a negative duration, an end beyond 64-bit
// ticks and a frame whose start leaves them are refused with a reason, never wrapped), so
// every range a caller holds has a duration of zero or more ticks and an end that fits:
//
//   using namespace vemtari;
//   TimeRangeResult r = TimeRangeOfFrames(100, 50, kFrameRate_VideoPAL);     // frames 100 to 149
//   r.mRange.End() == TickTime(150, kFrameRate_VideoPAL);                    // true
//   const TimecodeFormat* df = FindTimecodeFormat("29.97df");
//   TimeRangeResult e = TimeRangeOfLabels("23;59;59;00", "00;00;01;00", *df);  // 2 s over midnight
//   TimeRangeFrames frames;
//   FramesOf(e.mRange, df->GetFrameRate(), frames);                          // 60 frames
//   Relation(r.mRange, e.mRange);                                            // kBefore
//   char text[4096];
//   WriteFrameLabels(0, 100, *df, 0, '\n', text, sizeof text);               // "00;00;00;00\n..."
//
// Everything here is exact integer arithmetic on ticks, pure, and callable from any thread;
// only TimeRangeSet allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <vemtari/Export.h>
#include <vemtari/Time.h>
#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>

namespace vemtari {

// ---------------------------------------------------------------------------------------
// The range
// ---------------------------------------------------------------------------------------

// Why a range could not be built.
enum class TimeRangeError : std::uint8_t {
    kNone = 0,
    kNegativeDuration,  // a duration below zero, an end before its start
    kEndTooLarge,       // the end (start + duration) leaves 64-bit ticks
    kNoFrames,          // the rate has no frames (the zero rate, a length of 0 or fewer ticks)
    kFrameTooLarge,     // a frame's start leaves 64-bit ticks
    kLabel,             // a label did not read: see mTimecodeError, mPosition and mLabel
    kDurationTooLarge,  // the duration leaves 64-bit ticks (an end more than 2^63-1 ticks after the start)
    kStartTooSmall,     // the start falls below the smallest 64-bit tick (a shift back)
};

// A short English phrase for the error ("the end leaves 64-bit ticks"), never null.
VEMTARI_API const char* TimeRangeErrorText(TimeRangeError inError) noexcept;

namespace detail {
struct TimeRangeAccess;
}

// [Start, End): a start and a duration of zero or more ticks whose end fits 64-bit ticks.
// A small value: pass it by value, copy it freely. The default is the empty range at zero.
// Ordered by start, then duration (a total order, for sorting and maps, not containment).
class TimeRange {
public:
    constexpr TimeRange() noexcept = default;

    constexpr TickTime Start() const noexcept { return mStart; }
    constexpr TickTime Duration() const noexcept { return mDuration; }
    // The first tick after the range (exclusive); Start() for an empty range.
    constexpr TickTime End() const noexcept { return mStart + mDuration; }
    // Duration 0: the range holds no tick (it still has a place, its start).
    constexpr bool IsEmpty() const noexcept { return mDuration == TickTime(); }

    friend constexpr bool operator==(const TimeRange& inA, const TimeRange& inB) noexcept {
        return inA.mStart == inB.mStart && inA.mDuration == inB.mDuration;
    }
    friend constexpr bool operator!=(const TimeRange& inA, const TimeRange& inB) noexcept { return !(inA == inB); }
    friend constexpr bool operator<(const TimeRange& inA, const TimeRange& inB) noexcept {
        return inA.mStart < inB.mStart || (inA.mStart == inB.mStart && inA.mDuration < inB.mDuration);
    }
    friend constexpr bool operator>(const TimeRange& inA, const TimeRange& inB) noexcept { return inB < inA; }
    friend constexpr bool operator<=(const TimeRange& inA, const TimeRange& inB) noexcept { return !(inB < inA); }
    friend constexpr bool operator>=(const TimeRange& inA, const TimeRange& inB) noexcept { return !(inA < inB); }

private:
    friend struct detail::TimeRangeAccess;
    constexpr TimeRange(TickTime inStart, TickTime inDuration) noexcept : mStart(inStart), mDuration(inDuration) {}

    TickTime mStart;
    TickTime mDuration;
};

// A range, or why there is none. mRange is the empty range at zero when mError is set.
struct TimeRangeResult {
    TimeRange mRange;
    TimeRangeError mError = TimeRangeError::kNone;
    TimecodeError mTimecodeError = TimecodeError::kNone;  // with kLabel
    std::size_t mPosition = 0;                            // with kLabel: byte of the label at fault
    std::uint8_t mLabel = 0;                              // with kLabel: 0 the in label, 1 the out label
    constexpr explicit operator bool() const noexcept { return mError == TimeRangeError::kNone; }
};

// ---------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------

// The range of inDuration ticks from inStart. kNegativeDuration below zero, kEndTooLarge
// when start + duration leaves 64-bit ticks.
constexpr TimeRangeResult MakeTimeRange(TickTime inStart, TickTime inDuration) noexcept;

// The range from inStart up to inEnd (exclusive). kNegativeDuration for an end before the
// start, kDurationTooLarge when they lie more than 2^63-1 ticks apart.
constexpr TimeRangeResult TimeRangeFromEnd(TickTime inStart, TickTime inEnd) noexcept;

// inFrameCount frames of inRate from frame inFirstFrame: from the start of the first frame
// to the start of frame inFirstFrame + inFrameCount (FrameStart, TimeText.h). Refused:
// kNegativeDuration for a negative count, kNoFrames for a rate without frames (the zero
// rate, a length of 0 or fewer ticks), kFrameTooLarge when the first frame's start or the
// last frame's start leaves 64-bit ticks, kEndTooLarge when only the last frame's end does.
VEMTARI_API TimeRangeResult TimeRangeOfFrames(std::int64_t inFirstFrame, std::int64_t inFrameCount,
                                              FrameRate inRate) noexcept;

// In and out labels as an edit list writes them (out exclusive), each read strictly by
// ReadTimecode in inFormat (which has its rate: complete a row of the caller's rate with
// AtRate first). In a timecode format whose hours wrap, an out label before the in label is
// on the next day (the range crosses midnight); an out label equal to the in label is the
// empty range, never a whole day.
//
// Example at 25 fps: "10:00:00:00" to "10:00:01:00" is 25 frames; "23:59:59:00" to
// "00:00:00:05" is 30 frames. In a linear format an out before the in is kNegativeDuration.
//
// Refused: kLabel with the reader's error, the byte at fault and which label (the in label
// is read first); kFrameTooLarge when the next day's out frame leaves 64-bit ticks.
VEMTARI_API TimeRangeResult TimeRangeOfLabels(std::string_view inIn, std::string_view inOut,
                                              const TimecodeFormat& inFormat) noexcept;

// ---------------------------------------------------------------------------------------
// Frames at a rate
// ---------------------------------------------------------------------------------------

// The frames of a range at a rate are the frames whose start lies inside it: a frame that
// starts before the range's start is not one of them even when it ends inside, and one that
// starts inside is, whatever its end. So the frames of ranges that meet never overlap and
// never leave a frame out, and an empty range has none.
//
// Example at 25 fps (10160640000 ticks a frame): [1, 10160640001) holds frame 1 alone;
// [0, 1) holds frame 0; [1, 10160640000) holds none.
struct TimeRangeFrames {
    std::int64_t mFirst = 0;  // the first frame (when mCount is 0: the frame the range's start would begin)
    std::int64_t mCount = 0;  // 0: none
    // The last frame; REQUIRES: mCount > 0.
    constexpr std::int64_t Last() const noexcept { return mFirst + (mCount - 1); }
};

// The frames of inRange at inRate into outFrames. Returns false, leaving outFrames
// unchanged, for a rate without frames (the zero rate, a length of 0 or fewer ticks).
VEMTARI_API bool FramesOf(const TimeRange& inRange, FrameRate inRate, TimeRangeFrames& outFrames) noexcept;

// The count of FramesOf; 0 for a rate without frames.
VEMTARI_API std::int64_t FrameCount(const TimeRange& inRange, FrameRate inRate) noexcept;

// ---------------------------------------------------------------------------------------
// Relations
// ---------------------------------------------------------------------------------------

// The thirteen ways two ranges A and B can lie, compared in exact ticks (Allen's relations,
// named for A): exactly one holds for any pair.
//
//   kBefore     A ends before B starts                 AAA..BBB
//   kMeets      A ends where B starts                  AAABBB
//   kOverlaps   A starts first and ends inside B       AAA / .BBBB
//   kStarts     same start, A ends first               AA / BBBB
//   kDuring     A inside B, at neither of its ends     .AA. / BBBB
//   kFinishes   same end, A starts later               ..AA / BBBB
//   kEquals     same start and same end
// and the inverses of the first six, in reverse order: kFinishedBy, kContains, kStartedBy,
// kOverlappedBy, kMetBy, kAfter (Inverse maps value i to 12 - i).
//
// Empty ranges. An empty range is the point at its start, and lies toward a range as the
// time at that point does toward it (Contains): an empty range at a range's start starts
// it, one strictly inside lies during it, one at its (exclusive) end is met by it; two
// empty ranges at one point are equal, at two points one is before the other. So for every
// pair exactly one relation holds, Relation(B, A) == Inverse(Relation(A, B)), and
// Contains(B, A) holds exactly when Relation(A, B) is kEquals, kStarts, kDuring or
// kFinishes. Intersects holds only for non-empty ranges whose relation is none of kBefore,
// kMeets, kMetBy, kAfter.
//
// Example: [5, 5) and [5, 10) is kStarts, [10, 10) and [5, 10) is kMetBy, [3, 5) and
// [5, 5) is kMeets.
enum class TimeRangeRelation : std::uint8_t {
    kBefore,
    kMeets,
    kOverlaps,
    kStarts,
    kDuring,
    kFinishes,
    kEquals,
    kFinishedBy,
    kContains,
    kStartedBy,
    kOverlappedBy,
    kMetBy,
    kAfter,
};

// The relations in order, for iterating.
inline constexpr std::size_t kTimeRangeRelationCount = 13;

constexpr TimeRangeRelation Relation(const TimeRange& inA, const TimeRange& inB) noexcept;
// The relation of B to A when A has inRelation to B (kBefore <-> kAfter, kEquals itself).
// A value outside the enumeration is returned unchanged.
constexpr TimeRangeRelation Inverse(TimeRangeRelation inRelation) noexcept;
// "before", "meets", "overlaps", "starts", "during", "finishes", "equals", "finished-by",
// "contains", "started-by", "overlapped-by", "met-by", "after"; "" outside the enumeration.
VEMTARI_API const char* TimeRangeRelationName(TimeRangeRelation inRelation) noexcept;

// Start <= inTime < End: never for an empty range.
constexpr bool Contains(const TimeRange& inRange, TickTime inTime) noexcept;
// Every tick of inInner lies in inOuter; an empty inner range is contained where its point
// is (Contains of the time), or when it equals an empty outer range. See the relations.
constexpr bool Contains(const TimeRange& inOuter, const TimeRange& inInner) noexcept;
// The ranges share at least one tick (never with an empty range).
constexpr bool Intersects(const TimeRange& inA, const TimeRange& inB) noexcept;

// ---------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------

// The ticks both share; nullopt when they share none (ranges that meet, an empty range).
constexpr std::optional<TimeRange> Intersection(const TimeRange& inA, const TimeRange& inB) noexcept;

// The smallest range holding both: from the earlier start to the later end (empty ranges
// count by their place). kDurationTooLarge when that spans more than 2^63-1 ticks (ranges
// near both ends of 64-bit ticks); this is the one operation of two ranges that can.
constexpr TimeRangeResult Hull(const TimeRange& inA, const TimeRange& inB) noexcept;

// inTime brought into [Start, End] (the end included: a time past the range is its end).
constexpr TickTime Clamp(TickTime inTime, const TimeRange& inRange) noexcept;
// inRange with its start and end each clamped into inBounds: its part inside the bounds,
// or, when it lies outside them, the empty range at the nearer end of the bounds.
constexpr TimeRange Clamp(const TimeRange& inRange, const TimeRange& inBounds) noexcept;

// The ticks of A that are not in B: none, one or two non-empty ranges, in order (the part
// before B, then the part after). An empty A gives none; an empty B gives A.
struct TimeRangeDifference {
    std::uint8_t mCount = 0;
    TimeRange mRanges[2];
};
constexpr TimeRangeDifference Subtract(const TimeRange& inA, const TimeRange& inB) noexcept;

// inRange moved by inOffset ticks (either sign). kEndTooLarge when the end leaves 64-bit
// ticks, kStartTooSmall when the start does.
constexpr TimeRangeResult Shift(const TimeRange& inRange, TickTime inOffset) noexcept;

// How Snap moves a range's start and end onto frame boundaries (the starts of frames).
enum class TimeRangeSnap : std::uint8_t {
    kOutward,  // start down, end up: the frames the range touches; an empty range off a boundary
               // becomes the frame it lies in, one on a boundary stays
    kInward,   // start up, end down: the whole frames inside; when none fits the result is empty,
               // at the first boundary at or after the start (which may lie past the end)
    kNearest,  // each to its nearest boundary, halves up (NearestFrameStart); may be empty
};

// inRange with its start and end on frame boundaries of inRate, as inSnap says. Refused:
// kNoFrames for a rate without frames, kFrameTooLarge when a boundary leaves 64-bit
// ticks, kDurationTooLarge when the snapped range spans more than 2^63-1 ticks.
VEMTARI_API TimeRangeResult Snap(const TimeRange& inRange, FrameRate inRate, TimeRangeSnap inSnap) noexcept;

// ---------------------------------------------------------------------------------------
// Labels of consecutive frames
// ---------------------------------------------------------------------------------------

// What WriteFrameLabels wrote.
struct LabelWriteResult {
    std::size_t mLabels = 0;  // labels written, each with its separator
    std::size_t mSize = 0;    // bytes written (not terminated)
    // kBufferTooSmall: the buffer filled before the count (the labels written are whole;
    // write the rest from frame inFirstFrame + mLabels); kTooLarge: the next frame's start
    // leaves 64-bit ticks; kNoRate, kInvalidFormat, kNonAsciiSeparator as WriteTimecode.
    TimecodeError mError = TimecodeError::kNone;
    constexpr explicit operator bool() const noexcept { return mError == TimecodeError::kNone; }
};

// Writes the labels of frames inFirstFrame, inFirstFrame + 1, ... (at most inCount, frames
// counted in inFormat's rate), each followed by inSeparator, into outText of inCapacity
// bytes; stops before a label that does not fit whole, so a caller can write in chunks.
// Each label is byte for byte what WriteTimecode writes for the frame's start (FrameStart)
// with inFlags. Timecode labels are counted on from the previous one (the last field
// incremented and carried into seconds, minutes and hours, drop-frame's labels skipped,
// a wrapping format's hours back to 00 after 23), so a label costs about a copy of its
// bytes; other forms, and labels whose width changes with the flags or the sign, are
// written one by one. Allocates nothing.
VEMTARI_API LabelWriteResult WriteFrameLabels(std::int64_t inFirstFrame, std::size_t inCount,
                                              const TimecodeFormat& inFormat, TimecodeFlags inFlags, char inSeparator,
                                              char* outText, std::size_t inCapacity) noexcept;

// The labels of inRange's frames at inFormat's rate (FramesOf), from the frame
// inFrameOffset after its first on, as WriteFrameLabels writes them: resume a chunked
// writing with inFrameOffset advanced by each call's mLabels. An offset at or past the
// frame count writes nothing, a negative one nothing with kFieldOutOfRange. A format
// without a rate is kNoRate.
VEMTARI_API LabelWriteResult WriteRangeLabels(const TimeRange& inRange, const TimecodeFormat& inFormat,
                                              TimecodeFlags inFlags, char inSeparator, std::int64_t inFrameOffset,
                                              char* outText, std::size_t inCapacity) noexcept;

// ---------------------------------------------------------------------------------------
// The set
// ---------------------------------------------------------------------------------------

// Ticks as a union of ranges, held as sorted, disjoint, non-touching, non-empty ranges.
// The set spans (from its first start to its last end) at most 2^63-1 ticks, so that its
// gaps and its total are ranges and durations too; Add refuses a range that would make it
// span more. Copyable; Add, Remove and Gaps allocate (std::bad_alloc).
class VEMTARI_API TimeRangeSet {
public:
    // Unites inRange with the set (overlapping and touching ranges merge into one); an empty
    // range adds nothing. Returns false, leaving the set unchanged, when the set would then
    // span more than 2^63-1 ticks.
    bool Add(const TimeRange& inRange);
    // Takes the ticks of inRange out of the set (a range may split in two).
    void Remove(const TimeRange& inRange);
    // The ranges, sorted by start.
    const std::vector<TimeRange>& Ranges() const noexcept { return mRanges; }
    // The ranges between the set's ranges, from the first start to the last end, in order.
    std::vector<TimeRange> Gaps() const;
    // The sum of the durations into outTotal. Returns false, leaving it unchanged, when it
    // leaves 64-bit ticks (which the span limit of Add rules out).
    bool TotalDuration(TickTime& outTotal) const noexcept;
    // inTime lies in one of the ranges.
    bool Contains(TickTime inTime) const noexcept;
    // Every tick of inRange lies in one range of the set; an empty range where Contains of
    // its start holds.
    bool Contains(const TimeRange& inRange) const noexcept;
    bool IsEmpty() const noexcept { return mRanges.empty(); }

private:
    std::vector<TimeRange> mRanges;
};

// =======================================================================================
// Implementation details below.
// =======================================================================================

namespace detail {
struct TimeRangeAccess {
    static constexpr TimeRange Make(TickTime inStart, TickTime inDuration) noexcept {
        return TimeRange(inStart, inDuration);
    }
};

constexpr TimeRangeResult TimeRangeRefused(TimeRangeError inError) noexcept {
    TimeRangeResult result;
    result.mError = inError;
    return result;
}

constexpr TimeRangeResult TimeRangeMade(TickTime inStart, TickTime inDuration) noexcept {
    TimeRangeResult result;
    result.mRange = TimeRangeAccess::Make(inStart, inDuration);
    return result;
}
}  // namespace detail

constexpr TimeRangeResult MakeTimeRange(TickTime inStart, TickTime inDuration) noexcept {
    if (inDuration < TickTime()) return detail::TimeRangeRefused(TimeRangeError::kNegativeDuration);
    std::int64_t end = 0;
    if (__builtin_add_overflow(inStart.GetTicks(), inDuration.GetTicks(), &end))
        return detail::TimeRangeRefused(TimeRangeError::kEndTooLarge);
    return detail::TimeRangeMade(inStart, inDuration);
}

constexpr TimeRangeResult TimeRangeFromEnd(TickTime inStart, TickTime inEnd) noexcept {
    if (inEnd < inStart) return detail::TimeRangeRefused(TimeRangeError::kNegativeDuration);
    std::int64_t duration = 0;
    if (__builtin_sub_overflow(inEnd.GetTicks(), inStart.GetTicks(), &duration))
        return detail::TimeRangeRefused(TimeRangeError::kDurationTooLarge);
    return detail::TimeRangeMade(inStart, TickTime::TicksToTime(duration));
}

constexpr TimeRangeRelation Relation(const TimeRange& inA, const TimeRange& inB) noexcept {
    using R = TimeRangeRelation;
    const TickTime as = inA.Start(), ae = inA.End(), bs = inB.Start(), be = inB.End();
    if (as == bs && ae == be) return R::kEquals;
    if (ae < bs) return R::kBefore;
    if (be < as) return R::kAfter;
    // An empty A at B's start starts B rather than meeting it (and the same the other way).
    if (ae == bs && !inA.IsEmpty()) return R::kMeets;
    if (be == as && !inB.IsEmpty()) return R::kMetBy;
    if (as < bs) return ae < be ? R::kOverlaps : ae == be ? R::kFinishedBy : R::kContains;
    if (as == bs) return ae < be ? R::kStarts : R::kStartedBy;
    return ae < be ? R::kDuring : ae == be ? R::kFinishes : R::kOverlappedBy;
}

constexpr TimeRangeRelation Inverse(TimeRangeRelation inRelation) noexcept {
    const auto value = static_cast<std::uint8_t>(inRelation);
    if (value >= kTimeRangeRelationCount) return inRelation;
    return static_cast<TimeRangeRelation>(kTimeRangeRelationCount - 1 - value);
}

constexpr bool Contains(const TimeRange& inRange, TickTime inTime) noexcept {
    return inRange.Start() <= inTime && inTime < inRange.End();
}

constexpr bool Contains(const TimeRange& inOuter, const TimeRange& inInner) noexcept {
    if (inInner.IsEmpty()) return Contains(inOuter, inInner.Start()) || inOuter == inInner;
    return inOuter.Start() <= inInner.Start() && inInner.End() <= inOuter.End();
}

constexpr bool Intersects(const TimeRange& inA, const TimeRange& inB) noexcept {
    const TickTime start = inA.Start() < inB.Start() ? inB.Start() : inA.Start();
    const TickTime end = inA.End() < inB.End() ? inA.End() : inB.End();
    return start < end;
}

constexpr std::optional<TimeRange> Intersection(const TimeRange& inA, const TimeRange& inB) noexcept {
    const TickTime start = inA.Start() < inB.Start() ? inB.Start() : inA.Start();
    const TickTime end = inA.End() < inB.End() ? inA.End() : inB.End();
    if (!(start < end)) return std::nullopt;
    return detail::TimeRangeAccess::Make(start, end - start);  // within A: no wrap
}

constexpr TimeRangeResult Hull(const TimeRange& inA, const TimeRange& inB) noexcept {
    const TickTime start = inA.Start() < inB.Start() ? inA.Start() : inB.Start();
    const TickTime end = inA.End() < inB.End() ? inB.End() : inA.End();
    return TimeRangeFromEnd(start, end);
}

constexpr TickTime Clamp(TickTime inTime, const TimeRange& inRange) noexcept {
    if (inTime < inRange.Start()) return inRange.Start();
    if (inRange.End() < inTime) return inRange.End();
    return inTime;
}

constexpr TimeRange Clamp(const TimeRange& inRange, const TimeRange& inBounds) noexcept {
    const TickTime start = Clamp(inRange.Start(), inBounds);
    const TickTime end = Clamp(inRange.End(), inBounds);
    return detail::TimeRangeAccess::Make(start, end - start);  // within the bounds: no wrap
}

constexpr TimeRangeDifference Subtract(const TimeRange& inA, const TimeRange& inB) noexcept {
    TimeRangeDifference difference;
    if (!Intersects(inA, inB)) {
        if (!inA.IsEmpty()) difference.mRanges[difference.mCount++] = inA;
        return difference;
    }
    if (inA.Start() < inB.Start())
        difference.mRanges[difference.mCount++] = detail::TimeRangeAccess::Make(inA.Start(), inB.Start() - inA.Start());
    if (inB.End() < inA.End())
        difference.mRanges[difference.mCount++] = detail::TimeRangeAccess::Make(inB.End(), inA.End() - inB.End());
    return difference;
}

constexpr TimeRangeResult Shift(const TimeRange& inRange, TickTime inOffset) noexcept {
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (__builtin_add_overflow(inRange.Start().GetTicks(), inOffset.GetTicks(), &start))
        return detail::TimeRangeRefused(inOffset < TickTime() ? TimeRangeError::kStartTooSmall
                                                              : TimeRangeError::kEndTooLarge);
    if (__builtin_add_overflow(inRange.End().GetTicks(), inOffset.GetTicks(), &end))
        return detail::TimeRangeRefused(TimeRangeError::kEndTooLarge);
    return detail::TimeRangeMade(TickTime::TicksToTime(start), inRange.Duration());
}

}  // namespace vemtari

// Hashes the start and the duration.
namespace std {
template <>
struct hash<vemtari::TimeRange> {
    std::size_t operator()(const vemtari::TimeRange& inRange) const noexcept {
        const auto start = static_cast<std::uint64_t>(inRange.Start().GetTicks());
        const auto duration = static_cast<std::uint64_t>(inRange.Duration().GetTicks());
        return std::hash<std::uint64_t>()(start * 0x9E3779B97F4A7C15ULL ^ duration);
    }
};
}  // namespace std
