// Time ranges on arbitrary ticks: every operation refuses what leaves 64 bits rather than
// wrapping (UBSan stops on a signed overflow), results lie inside the operands they come
// from, the relation of a swapped pair is the inverse, and the labels counted on by
// WriteFrameLabels are the single writer's for arbitrary frames, formats and flags.
#include <vemtari/TimeRange.h>
#include <vemtari/TimeText.h>

#include "FuzzSupport.h"

#include <cstring>
#include <string>

namespace {

using namespace vemtari;

TimeRange ConsumeRange(FuzzedDataProvider& ioInput) {
    const auto start = ioInput.ConsumeIntegral<std::int64_t>();
    // Short durations most of the time, so that ranges meet and overlap.
    const std::int64_t duration = ioInput.ConsumeBool() ? ioInput.ConsumeIntegralInRange<std::int64_t>(0, 64)
                                                        : ioInput.ConsumeIntegral<std::int64_t>();
    // An arbitrary duration may be negative or carry the end past 64 bits, and is then refused.
    // The fallback is an empty range at the same start, so empty ranges are tested as well.
    const TimeRangeResult made = MakeTimeRange(TickTime::TicksToTime(start), TickTime::TicksToTime(duration));
    if (made) return made.mRange;
    return TimeRangeFromEnd(TickTime::TicksToTime(start), TickTime::TicksToTime(start)).mRange;
}

void CheckOperations(const TimeRange& inA, const TimeRange& inB, FuzzedDataProvider& ioInput) {
    const TimeRangeRelation relation = Relation(inA, inB);
    FUZZ_CHECK(Relation(inB, inA) == Inverse(relation));
    FUZZ_CHECK(*TimeRangeRelationName(relation) != '\0');
    const bool apart = relation == TimeRangeRelation::kBefore || relation == TimeRangeRelation::kMeets ||
                       relation == TimeRangeRelation::kMetBy || relation == TimeRangeRelation::kAfter;
    // Ranges that only touch share no tick: 0 to 10 and 10 to 20 meet but do not intersect. An
    // empty range intersects nothing, whatever its relation.
    FUZZ_CHECK(Intersects(inA, inB) == (!apart && !inA.IsEmpty() && !inB.IsEmpty()));

    // The two branches together require an intersection to be returned, never an empty one,
    // whenever Intersects says there is one.
    if (const std::optional<TimeRange> both = Intersection(inA, inB)) {
        FUZZ_CHECK(!both->IsEmpty() && Contains(inA, *both) && Contains(inB, *both));
    } else {
        FUZZ_CHECK(!Intersects(inA, inB));
    }
    if (const TimeRangeResult hull = Hull(inA, inB)) FUZZ_CHECK(Contains(hull.mRange, inA) || inA.IsEmpty());
    // The result must lie within inB even when the two ranges are apart.
    const TimeRange clamped = Clamp(inA, inB);
    FUZZ_CHECK(clamped.Start() >= inB.Start() && clamped.End() <= inB.End());
    const TimeRangeDifference difference = Subtract(inA, inB);
    // What is left can be in two pieces: taking 3 to 5 out of 0 to 10 leaves 0 to 3 and 5 to 10.
    // Each piece must lie in inA and share nothing with inB.
    for (std::uint8_t i = 0; i < difference.mCount; ++i) {
        FUZZ_CHECK(Contains(inA, difference.mRanges[i]) && !Intersects(difference.mRanges[i], inB));
    }
    const TimeRangeResult shifted = Shift(inA, TickTime::TicksToTime(ioInput.ConsumeIntegral<std::int64_t>()));
    if (shifted) FUZZ_CHECK(shifted.mRange.Duration() == inA.Duration());

    const FrameRate rate = FrameRate::Create(ioInput.ConsumeIntegral<std::int64_t>());
    TimeRangeFrames frames;
    // The rate may be zero or negative, so a refusal is accepted, and an empty count is skipped
    // because it has no first or last frame. The frames counted are those that start in the range:
    // with a length of 10, the range 5 to 25 has frames 1 and 2, starting at 10 and 20.
    if (FramesOf(inA, rate, frames) && frames.mCount > 0) {
        TickTime first, last;
        FUZZ_CHECK(FrameStart(frames.mFirst, rate, first) && Contains(inA, first));
        FUZZ_CHECK(FrameStart(frames.Last(), rate, last) && Contains(inA, last));
    }
    for (const TimeRangeSnap snap : {TimeRangeSnap::kOutward, TimeRangeSnap::kInward, TimeRangeSnap::kNearest}) {
        const TimeRangeResult snapped = Snap(inA, rate, snap);
        if (!snapped) continue;
        // With a frame length of 10, the range 5 to 25 snaps outward to 0 to 30 and inward to 10
        // to 20. Nearest may do either at each end, so it is run without a containment check.
        if (snap == TimeRangeSnap::kOutward) FUZZ_CHECK(Contains(snapped.mRange, inA) || inA.IsEmpty());
        if (snap == TimeRangeSnap::kInward && !snapped.mRange.IsEmpty()) FUZZ_CHECK(Contains(inA, snapped.mRange));
    }

    TimeRangeSet set;
    set.Add(inA);
    set.Add(inB);
    TickTime total;
    FUZZ_CHECK(set.TotalDuration(total));
    for (const TimeRange& gap : set.Gaps()) FUZZ_CHECK(!set.Contains(gap.Start()));
    set.Remove(inB);
    // An empty inB removes nothing, so its start may still be covered by inA.
    FUZZ_CHECK(!set.Contains(inB.Start()) || inB.IsEmpty());
}

void CheckLabels(FuzzedDataProvider& ioInput) {
    const TimecodeFormatList formats = TimecodeFormats();
    TimecodeFormat format = formats.begin()[ioInput.ConsumeIntegralInRange<std::size_t>(0, formats.size() - 1)];
    // Some formats have no rate of their own and need one before they can label frames; the range
    // starts at 1 to keep out zero and negative rates.
    if (format.CountsCallersRate())
        format = AtRate(format, FrameRate::Create(ioInput.ConsumeIntegralInRange<std::int64_t>(1, kTicksPerSecond)));
    if (ioInput.ConsumeBool()) format = format.WithDays(TimecodeDays::kLinear);
    const TimecodeFlags flags = ioInput.ConsumeIntegralInRange<std::uint32_t>(0, 7);
    // The shift spreads the magnitudes: 0 keeps the full 64 bits, while 63 leaves only 0 or -1, so
    // frames near zero come up as often as huge ones.
    const auto first = ioInput.ConsumeIntegral<std::int64_t>() >> ioInput.ConsumeIntegralInRange<int>(0, 63);
    const std::size_t count = ioInput.ConsumeIntegralInRange<std::size_t>(0, 3000);
    const std::size_t capacity = ioInput.ConsumeIntegralInRange<std::size_t>(0, 64 * 1024);
    std::string text(capacity, '\0');
    // The capacity is drawn apart from the count and can be 0, so the writer often has to stop
    // before all labels are out.
    const LabelWriteResult written = WriteFrameLabels(first, count, format, flags, '\n', text.data(), capacity);
    FUZZ_CHECK(written.mSize <= capacity && written.mLabels <= count);
    std::size_t at = 0;
    char label[kTimecodeTextCapacity];
    for (std::size_t i = 0; i < written.mLabels; ++i) {
        TickTime time;
        FUZZ_CHECK(FrameStart(first + static_cast<std::int64_t>(i), format.GetFrameRate(), time));
        const TimecodeWriteResult one = WriteTimecode(time, format, flags, label, sizeof label);
        // The bound is checked before the comparison, so no byte beyond those reported as written
        // is compared. Each label takes its size plus one for the newline: after an 11-character
        // label the next starts at 12.
        FUZZ_CHECK(one && at + one.mSize + 1 <= written.mSize);
        FUZZ_CHECK(std::memcmp(text.data() + at, label, one.mSize) == 0 && text[at + one.mSize] == '\n');
        at += one.mSize + 1;
    }
    // The size must end right after the last whole label, so a partly written one may not be
    // counted.
    FUZZ_CHECK(at == written.mSize);
    // Fewer labels than asked for must come with a failed result; success means that all were
    // written.
    FUZZ_CHECK(written.mLabels == count || !written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    // The first draw gives the whole input to one of the two checks, so each has the remaining
    // bytes to itself.
    if (input.ConsumeBool()) {
        CheckLabels(input);
    } else {
        const TimeRange a = ConsumeRange(input);
        const TimeRange b = ConsumeRange(input);
        CheckOperations(a, b, input);
    }
    return 0;
}
