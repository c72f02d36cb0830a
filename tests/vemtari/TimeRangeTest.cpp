// Time ranges: the thirteen relations against their textbook definitions on endpoints,
// the operations and the set against a model of ranges as sets of ticks, frames and snaps
// against brute-force frame enumeration, and every refusal at the 64-bit limits.
#include <vemtari/TimeRange.h>

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "TimecodeTestSupport.h"

namespace vemtari {
namespace {

using test::Ticks;
using R = TimeRangeRelation;

// The distance from kMin to kMax is 2^64 - 1 ticks, more than a 64-bit duration can hold. The
// longest range that starts at kMin therefore ends at -1, which several limit cases below rely on.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

static_assert(std::is_trivially_copyable_v<TimeRange>);
static_assert(std::is_nothrow_default_constructible_v<TimeRange>);
static_assert(!std::is_constructible_v<TimeRange, TickTime, TickTime>, "ranges are built only through checks");
// [0, 5) and [5, 10) touch without sharing a tick, because the end is not part of a range.
static_assert(Relation(MakeTimeRange(TickTime::TicksToTime(0), TickTime::TicksToTime(5)).mRange,
                       MakeTimeRange(TickTime::TicksToTime(5), TickTime::TicksToTime(5)).mRange) == R::kMeets,
              "relations are evaluated at compile time");

// A refused pair is recorded as a failure, but the test goes on with mRange. Pass only a duration
// of zero or more whose end still fits in 64 bits.
TimeRange Range(std::int64_t inStart, std::int64_t inDuration) {
    const TimeRangeResult made = MakeTimeRange(Ticks(inStart), Ticks(inDuration));
    EXPECT_TRUE(made) << inStart << " + " << inDuration;
    return made.mRange;
}

std::string Show(const TimeRange& inRange) {
    std::string text = "[";
    text += std::to_string(inRange.Start().GetTicks());
    text += ", ";
    text += std::to_string(inRange.End().GetTicks());
    text += ")";
    return text;
}

// ---------------------------------------------------------------------------------------
// Relations
// ---------------------------------------------------------------------------------------

// Allen's definitions on the endpoints of non-empty ranges, written independently of the
// library: exactly one holds for any pair of non-empty ranges.
bool Holds(R inRelation, const TimeRange& inA, const TimeRange& inB) {
    const std::int64_t as = inA.Start().GetTicks(), ae = inA.End().GetTicks();
    const std::int64_t bs = inB.Start().GetTicks(), be = inB.End().GetTicks();
    // There is no default, so a compiler that warns about unhandled enumerators will point here
    // when a relation is added. The return after the switch is reached only by a value without a
    // case.
    switch (inRelation) {
        case R::kBefore: return ae < bs;
        case R::kMeets: return ae == bs;
        // For [0, 6) and [5, 8): 0 < 5, 5 < 6 and 6 < 8. The middle test keeps out ranges that
        // only touch.
        case R::kOverlaps: return as < bs && bs < ae && ae < be;
        case R::kStarts: return as == bs && ae < be;
        case R::kDuring: return bs < as && ae < be;
        case R::kFinishes: return bs < as && ae == be;
        case R::kEquals: return as == bs && ae == be;
        case R::kFinishedBy: return as < bs && ae == be;
        case R::kContains: return as < bs && be < ae;
        case R::kStartedBy: return as == bs && be < ae;
        case R::kOverlappedBy: return bs < as && as < be && be < ae;
        case R::kMetBy: return be == as;
        case R::kAfter: return be < as;
    }
    return false;
}

// The documented rule for an empty range A: it lies toward B as the time at its start does.
R EmptyRelation(const TimeRange& inA, const TimeRange& inB) {
    // Against [5, 8), the point 5 starts the range, 6 is during it, 8 is met by it and 9 comes
    // after it. 8 is outside because the end is exclusive. The tests run from left to right, and
    // each relies on the earlier ones having failed.
    const TickTime p = inA.Start();
    if (inB.IsEmpty()) return p < inB.Start() ? R::kBefore : p == inB.Start() ? R::kEquals : R::kAfter;
    if (p < inB.Start()) return R::kBefore;
    if (p == inB.Start()) return R::kStarts;
    if (p < inB.End()) return R::kDuring;
    if (p == inB.End()) return R::kMetBy;
    return R::kAfter;
}

// Two empty ranges have to be settled by the first line, so the second sees only a non-empty A.
// For [5, 8) and the point 5, the point starts the range, so the range is started by the point.
R Expected(const TimeRange& inA, const TimeRange& inB) {
    if (inA.IsEmpty()) return EmptyRelation(inA, inB);
    if (inB.IsEmpty()) return Inverse(EmptyRelation(inB, inA));
    int held = 0;
    // The initial value means nothing by itself. If no definition holds, it is returned, but the
    // count of 0 has already failed the test.
    R found = R::kEquals;
    // The loop does not stop at the first match, as a second relation holding at the same time
    // would then go unnoticed. The cast needs the relations to be numbered from 0 without gaps.
    for (std::size_t i = 0; i < kTimeRangeRelationCount; ++i) {
        const auto relation = static_cast<R>(i);
        if (Holds(relation, inA, inB)) {
            ++held;
            found = relation;
        }
    }
    EXPECT_EQ(held, 1) << Show(inA) << " " << Show(inB);
    return found;
}

// Relation is compared with the independent answer first; then Inverse, Contains, Intersects and
// Intersection are each checked against what that relation implies.
void CheckPair(const TimeRange& inA, const TimeRange& inB) {
    const R relation = Relation(inA, inB);
    SCOPED_TRACE(Show(inA) + " " + TimeRangeRelationName(relation) + " " + Show(inB));
    EXPECT_EQ(relation, Expected(inA, inB));
    EXPECT_EQ(Relation(inB, inA), Inverse(relation));
    // These are the four relations in which A lies within B. An empty A at B's end is met by B, so
    // it does not count as inside.
    const bool inside =
        relation == R::kEquals || relation == R::kStarts || relation == R::kDuring || relation == R::kFinishes;
    // The containing range is the first argument, so the pair is swapped here.
    EXPECT_EQ(Contains(inB, inA), inside);
    const bool apart =
        relation == R::kBefore || relation == R::kMeets || relation == R::kMetBy || relation == R::kAfter;
    // Not being apart is not enough: the point 6 is during [5, 8) but has no tick to share, so
    // both ranges must be non-empty.
    const bool shares = !inA.IsEmpty() && !inB.IsEmpty() && !apart;
    EXPECT_EQ(Intersects(inA, inB), shares);
    EXPECT_EQ(Intersection(inA, inB).has_value(), shares);
    // An empty range lies where the time at its place does (an empty B holds only its equal).
    if (!inB.IsEmpty()) {
        EXPECT_EQ(Contains(inB, inA.Start()), Contains(inB, Range(inA.Start().GetTicks(), 0)));
    }
}

TEST(TimeRangeRelation, EveryRelationOnHandBuiltPairs) {
    struct Case {
        std::int64_t aStart, aDuration, bStart, bDuration;
        R relation;
    };
    // In the first block B stays at [5, 8) while A moves across it. {4, 4} is [4, 8), which ends
    // with B but starts earlier, so B finishes it. In the first limit row A ends at kMin + 1, just
    // where B starts, and B ends at 0.
    const Case cases[] = {
        {0, 2, 5, 3, R::kBefore},
        {0, 5, 5, 3, R::kMeets},
        {0, 6, 5, 3, R::kOverlaps},
        {5, 1, 5, 3, R::kStarts},
        {6, 1, 5, 3, R::kDuring},
        {6, 2, 5, 3, R::kFinishes},
        {5, 3, 5, 3, R::kEquals},
        {4, 4, 5, 3, R::kFinishedBy},
        {4, 5, 5, 3, R::kContains},
        {5, 4, 5, 3, R::kStartedBy},
        {6, 4, 5, 3, R::kOverlappedBy},
        {8, 1, 5, 3, R::kMetBy},
        {9, 1, 5, 3, R::kAfter},
        // Empty ranges are the point at their start.
        {5, 0, 5, 3, R::kStarts},
        {6, 0, 5, 3, R::kDuring},
        {8, 0, 5, 3, R::kMetBy},
        {4, 0, 5, 3, R::kBefore},
        {5, 0, 5, 0, R::kEquals},
        {4, 0, 5, 0, R::kBefore},
        {2, 3, 5, 0, R::kMeets},
        {5, 3, 5, 0, R::kStartedBy},
        {4, 3, 5, 0, R::kContains},
        // At the 64-bit limits.
        {kMin, 1, kMin + 1, kMax, R::kMeets},
        {kMax - 1, 1, kMax, 0, R::kMeets},
        {kMin, kMax, kMin, kMax, R::kEquals},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        const TimeRange a = Range(c.aStart, c.aDuration), b = Range(c.bStart, c.bDuration);
        EXPECT_EQ(Relation(a, b), c.relation)
            << Show(a) << " " << Show(b) << ": " << TimeRangeRelationName(Relation(a, b));
        CheckPair(a, b);
        names.insert(TimeRangeRelationName(c.relation));
    }
    EXPECT_EQ(names.size(), kTimeRangeRelationCount);  // the table has every relation, and each its own name
    EXPECT_STREQ(TimeRangeRelationName(R::kMetBy), "met-by");
    EXPECT_STREQ(TimeRangeRelationName(static_cast<R>(13)), "");
}

// Ranges built from a few interesting starts (the limits, zero) and durations that make
// them touch, overlap or lie empty, plus random ones.
std::vector<TimeRange> SampleRanges() {
    std::vector<TimeRange> ranges;
    const std::int64_t starts[] = {kMin, kMin + 1, -3, 0, 1, 2, 3, 5, kMax - 3, kMax - 1, kMax};
    const std::int64_t durations[] = {0, 1, 2, 3, kMax};
    // Pairs whose end would not fit, such as start 1 with duration kMax, are left out here, since
    // Range would record them as failures. 43 of the 55 pairs remain.
    for (const std::int64_t start : starts)
        for (const std::int64_t duration : durations)
            if (MakeTimeRange(Ticks(start), Ticks(duration))) ranges.push_back(Range(start, duration));
    test::SplitMix random(7331);
    for (int i = 0; i < 300; ++i) {
        const auto start = static_cast<std::int64_t>(random.Next() >> random.Below(64)) * (random.Below(2) ? 1 : -1);
        // Shifting by at least one bit clears the sign bit, so the duration is never negative. The
        // varying shift mixes very short ranges with very long ones.
        const auto duration = static_cast<std::int64_t>(random.Next() >> (1 + random.Below(63)));
        // About one in four is made empty, because random durations alone would seldom be zero.
        const TimeRangeResult made = MakeTimeRange(Ticks(start), Ticks(random.Below(4) == 0 ? 0 : duration));
        if (made) ranges.push_back(made.mRange);
    }
    return ranges;
}

TEST(TimeRangeRelation, ExactlyOneHoldsAndTheInverseIsTheSwap) {
    // Every ordered pair is checked, each range with itself included. With up to 343 ranges that
    // is about 117,000 pairs, so adding samples raises the cost quadratically.
    const std::vector<TimeRange> ranges = SampleRanges();
    for (const TimeRange& a : ranges)
        for (const TimeRange& b : ranges) CheckPair(a, b);
    for (std::size_t i = 0; i < kTimeRangeRelationCount; ++i) {
        const auto relation = static_cast<R>(i);
        EXPECT_EQ(Inverse(Inverse(relation)), relation);
    }
}

// ---------------------------------------------------------------------------------------
// Operations against ranges as sets of ticks
// ---------------------------------------------------------------------------------------

// Ranges inside [kBase, kBase + 24) as bit sets of their ticks; kBase sits at either limit
// of 64 bits, so that any wrap would show.
constexpr int kSpan = 24;
using Ticks24 = std::bitset<kSpan>;

// Bit 0 is the tick inBase. The range must lie within the 24 ticks from there: an offset outside
// them makes bitset::set throw.
Ticks24 TicksOf(const TimeRange& inRange, std::int64_t inBase) {
    Ticks24 bits;
    // The loop counts offsets rather than absolute ticks, which keeps the index small even when
    // the base is at a 64-bit limit.
    for (std::int64_t t = inRange.Start().GetTicks() - inBase; t < inRange.End().GetTicks() - inBase; ++t)
        bits.set(static_cast<std::size_t>(t));
    return bits;
}

// Every range of the span, empty ones included.
std::vector<TimeRange> SpanRanges(std::int64_t inBase) {
    std::vector<TimeRange> ranges;
    // s and d count steps of two ticks, so starts and ends fall on even offsets from 0 to 24. That
    // makes 13 + 12 + ... + 1 = 91 ranges, 13 of them empty.
    for (std::int64_t s = 0; s <= 12; ++s)
        for (std::int64_t d = 0; s + d <= 12; ++d) ranges.push_back(Range(inBase + s * 2, d * 2));
    return ranges;
}

// The parameter is the tick at which the 24-tick window begins. The same checks run at each base,
// so a result may not depend on where the window lies.
class TimeRangeModel : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(TimeRangeModel, IntersectionHullClampAndSubtraction) {
    const std::int64_t base = GetParam();
    for (const TimeRange& a : SpanRanges(base)) {
        for (const TimeRange& b : SpanRanges(base)) {
            SCOPED_TRACE(Show(a) + " " + Show(b));
            const Ticks24 ta = TicksOf(a, base), tb = TicksOf(b, base);
            const std::optional<TimeRange> both = Intersection(a, b);
            // Ranges that only touch, such as [0, 2) and [2, 4), have no intersection, and neither
            // has a pair with an empty range. The result is absent then, not empty.
            ASSERT_EQ(both.has_value(), (ta & tb).any());
            if (both) {
                EXPECT_EQ(TicksOf(*both, base), ta & tb);
            }

            const TimeRangeResult hull = Hull(a, b);
            // The window is only 24 ticks long, so no hull within it can be too long, whatever the
            // base.
            ASSERT_TRUE(hull);
            // The hull also fills the gap between the two: [0, 2) and [6, 8) give [0, 8). It is
            // therefore tested for covering the union and not for being equal to it.
            EXPECT_EQ(TicksOf(hull.mRange, base) & (ta | tb), ta | tb);
            // Empty ranges count by their position, so a lone point still pulls the hull out to
            // where it lies.
            EXPECT_EQ(hull.mRange.Start(), std::min(a.Start(), b.Start()));
            EXPECT_EQ(hull.mRange.End(), std::max(a.End(), b.End()));

            const TimeRangeDifference difference = Subtract(a, b);
            Ticks24 left;
            // Only the first mCount entries belong to the result.
            for (std::uint8_t i = 0; i < difference.mCount; ++i) {
                EXPECT_FALSE(difference.mRanges[i].IsEmpty());
                EXPECT_TRUE((left & TicksOf(difference.mRanges[i], base)).none());
                left |= TicksOf(difference.mRanges[i], base);
            }
            if (difference.mCount == 2) {
                // Two pieces arise when B cuts the middle out of A: [0, 8) without [2, 4) leaves
                // [0, 2) and [4, 8). The strict comparison also fails if subtracting an empty
                // range splits A into two touching halves.
                EXPECT_LT(difference.mRanges[0].End(), difference.mRanges[1].Start());
            }
            EXPECT_EQ(left, ta & ~tb);

            const TimeRange clamped = Clamp(a, b);
            // When A lies past B the result is empty at B's end, and Contains excludes that point,
            // so it needs an alternative of its own.
            EXPECT_TRUE(Contains(b, clamped) || clamped.Start() == b.End());
            EXPECT_EQ(TicksOf(clamped, base), ta & tb);
            // A clamped time may be the end itself, which is not inside the range: offset 10
            // clamped to [2, 6) gives 6.
            EXPECT_EQ(Clamp(a.Start(), b), std::min(std::max(a.Start(), b.Start()), b.End()));
        }
    }
}

TEST_P(TimeRangeModel, SetUnionRemovalGapsAndTotal) {
    const std::int64_t base = GetParam();
    const std::vector<TimeRange> ranges = SpanRanges(base);
    test::SplitMix random(99);
    for (int round = 0; round < 400; ++round) {
        // Each round starts with an empty set and checks it after every one of its six steps, so a
        // failure shows at the step that caused it.
        TimeRangeSet set;
        Ticks24 model;
        for (int step = 0; step < 6; ++step) {
            const TimeRange r = ranges[random.Below(ranges.size())];
            // About a third of the steps remove, which leaves enough in the set for removals to
            // cut and split something.
            if (random.Below(3) == 0) {
                set.Remove(r);
                model &= ~TicksOf(r, base);
            } else {
                ASSERT_TRUE(set.Add(r));
                model |= TicksOf(r, base);
            }
            // The ranges are the model's runs: sorted, non-empty, neither overlapping nor touching.
            Ticks24 held;
            for (std::size_t i = 0; i < set.Ranges().size(); ++i) {
                const TimeRange& held1 = set.Ranges()[i];
                EXPECT_FALSE(held1.IsEmpty());
                if (i > 0) {
                    // Strictly less, because touching ranges must have been merged: [0, 2) and
                    // then [2, 4) has to become the single range [0, 4).
                    EXPECT_LT(set.Ranges()[i - 1].End(), held1.Start());
                }
                held |= TicksOf(held1, base);
            }
            // This stops the test on a mismatch, since the checks below all compare the set with
            // the model and would only repeat the failure.
            ASSERT_EQ(held, model);
            EXPECT_EQ(set.IsEmpty(), model.none());
            TickTime total;
            ASSERT_TRUE(set.TotalDuration(total));
            EXPECT_EQ(total.GetTicks(), static_cast<std::int64_t>(model.count()));
            Ticks24 gaps;
            for (const TimeRange& gap : set.Gaps()) gaps |= TicksOf(gap, base);
            if (model.any()) {
                // Gaps count only between the first start and the last end. With [2, 4) and [8,
                // 10) held, the one gap is [4, 8); the free ticks before 2 and from 10 on belong
                // to none.
                const std::int64_t first = set.Ranges().front().Start().GetTicks() - base;
                const std::int64_t last = set.Ranges().back().End().GetTicks() - base;
                for (std::int64_t t = 0; t < kSpan; ++t)
                    EXPECT_EQ(gaps.test(static_cast<std::size_t>(t)),
                              t >= first && t < last && !model.test(static_cast<std::size_t>(t)));
            } else {
                EXPECT_TRUE(gaps.none());
            }
            // The tick just before the window is probed too, except at kMin, where there is none.
            // The last probe, base + 24, is kMax at the highest base and so still fits.
            for (std::int64_t t = base == kMin ? 0 : -1; t <= kSpan; ++t) {
                const bool inModel = t >= 0 && t < kSpan && model.test(static_cast<std::size_t>(t));
                EXPECT_EQ(set.Contains(Ticks(base + t)), inModel) << t;
            }
            for (const TimeRange& probe : ranges) {
                const Ticks24 tp = TicksOf(probe, base);
                // An empty probe has no ticks, so the subset test would hold for it anywhere; it
                // goes by whether the set holds its position. For the others, no missing tick
                // means that they lie within one held range, because touching ranges are merged.
                const bool contained = probe.IsEmpty() ? set.Contains(probe.Start()) : (tp & ~model).none();
                EXPECT_EQ(set.Contains(probe), contained) << Show(probe);
            }
        }
    }
}

// The windows begin at kMin, run across zero from -11 to 13, and end exactly at kMax.
INSTANTIATE_TEST_SUITE_P(AtTheLimits, TimeRangeModel, ::testing::Values(kMin, -11, kMax - kSpan));

// ---------------------------------------------------------------------------------------
// Frames and snapping against brute-force frame enumeration
// ---------------------------------------------------------------------------------------

TEST(TimeRangeFrames, TheFramesWhoseStartLiesInside) {
    // Create takes ticks per frame, so these are frames of 1, 3 and 7 ticks.
    for (const std::int64_t length : {1, 3, 7}) {
        const FrameRate rate = FrameRate::Create(length);
        // Negative starts are included because integer division truncates toward zero, which
        // rounds the other way below it. [-2, 5) with 3-tick frames holds the starts 0 and 3:
        // first frame 0, count 2.
        for (std::int64_t s = -30; s <= 30; ++s) {
            for (std::int64_t d = 0; d <= 25; ++d) {
                const TimeRange range = Range(s, d);
                std::vector<std::int64_t> frames;
                // With 1-tick frames the ranges reach from -30 to 55, so frames -40 to 60 leave
                // out none that could lie inside.
                for (std::int64_t f = -40; f <= 60; ++f)
                    if (Contains(range, Ticks(f * length))) frames.push_back(f);
                TimeRangeFrames got;
                ASSERT_TRUE(FramesOf(range, rate, got));
                ASSERT_EQ(got.mCount, static_cast<std::int64_t>(frames.size())) << Show(range) << " at " << length;
                EXPECT_EQ(FrameCount(range, rate), got.mCount);
                // A range without a frame start still succeeds, with a count of 0. What mFirst
                // holds then is not checked.
                if (!frames.empty()) {
                    EXPECT_EQ(got.mFirst, frames.front());
                    EXPECT_EQ(got.Last(), frames.back());
                }
            }
        }
    }
    // The values are marks: a call refused for a zero or negative frame length must leave the 5 in
    // the output.
    TimeRangeFrames untouched{5, 6};
    EXPECT_FALSE(FramesOf(Range(0, 10), kFrameRate_Zero, untouched));
    EXPECT_FALSE(FramesOf(Range(0, 10), FrameRate::Create(0), untouched));
    EXPECT_FALSE(FramesOf(Range(0, 10), FrameRate::Create(-3), untouched));
    EXPECT_EQ(untouched.mFirst, 5);
    // The whole of 64-bit ticks at one tick a frame.
    TimeRangeFrames all;
    // The range ends at -1, so its last frame is -2 and the count equals the duration. Counting
    // from the two ends must not overflow on the way.
    ASSERT_TRUE(FramesOf(Range(kMin, kMax), FrameRate::Create(1), all));
    EXPECT_EQ(all.mFirst, kMin);
    EXPECT_EQ(all.mCount, kMax);
}

TEST(TimeRangeSnap, OutwardInwardAndNearestAreTheBoundariesClosest) {
    // With 1-tick frames every tick is a boundary, so snapping must change nothing. An even length
    // has exact halves, an odd one has none.
    for (const std::int64_t length : {1, 4, 5}) {
        const FrameRate rate = FrameRate::Create(length);
        // The remainder of a negative multiple is 0 as well, so this test also holds for times
        // before zero.
        const auto onBoundary = [&](TickTime inTime) { return inTime.GetTicks() % length == 0; };
        for (std::int64_t s = -12; s <= 12; ++s) {
            for (std::int64_t d = 0; d <= 12; ++d) {
                const TimeRange range = Range(s, d);
                SCOPED_TRACE(Show(range) + " at " + std::to_string(length));
                // For [3, 9) with 4-tick frames, outward gives [0, 12), inward gives [4, 8), and
                // nearest moves 3 up to 4 and 9 down to 8.
                const TimeRangeResult out = Snap(range, rate, TimeRangeSnap::kOutward);
                const TimeRangeResult in = Snap(range, rate, TimeRangeSnap::kInward);
                const TimeRangeResult near = Snap(range, rate, TimeRangeSnap::kNearest);
                ASSERT_TRUE(out && in && near);
                for (const TimeRange& r : {out.mRange, in.mRange, near.mRange})
                    EXPECT_TRUE(onBoundary(r.Start()) && onBoundary(r.End())) << Show(r);
                // Outward: the smallest framed range that holds it.
                EXPECT_LE(out.mRange.Start(), range.Start());
                EXPECT_GE(out.mRange.End(), range.End());
                // Together with the start not lying after the original, this leaves exactly one
                // possible boundary: the last one at or before the start. The next line does the
                // same for the end.
                EXPECT_GT(out.mRange.Start().GetTicks() + length, range.Start().GetTicks());
                EXPECT_LT(out.mRange.End().GetTicks() - length, range.End().GetTicks());
                // Inward: the largest framed range inside, empty at the first boundary when none fits.
                EXPECT_GE(in.mRange.Start(), range.Start());
                // The start is the first boundary at or after the original start, whether or not a
                // frame fits behind it.
                EXPECT_LT(in.mRange.Start().GetTicks() - length, range.Start().GetTicks());
                if (!in.mRange.IsEmpty()) {
                    EXPECT_LE(in.mRange.End(), range.End());
                    EXPECT_GT(in.mRange.End().GetTicks() + length, range.End().GetTicks());
                } else {
                    // An empty result is right only if the next boundary would pass the end. [5,
                    // 7) with 4-tick frames gives the empty range at 8, which lies outside the
                    // original.
                    EXPECT_GT(in.mRange.Start().GetTicks() + length, range.End().GetTicks());
                }
                // Nearest: each end within half a frame, halves up.
                for (const auto& [snapped, original] :
                     {std::pair{near.mRange.Start(), range.Start()}, std::pair{near.mRange.End(), range.End()}}) {
                    const std::int64_t offset = snapped.GetTicks() - original.GetTicks();
                    // The limits are uneven on purpose: with 4-tick frames an offset of +2 passes
                    // and -2 does not, so 2 goes to 4 and -2 goes to 0.
                    EXPECT_TRUE(2 * offset <= length && 2 * offset > -length) << offset;
                }
            }
        }
    }
    EXPECT_EQ(Snap(Range(0, 3), kFrameRate_Zero, TimeRangeSnap::kOutward).mError, TimeRangeError::kNoFrames);
}

// ---------------------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------------------

TEST(TimeRangeBuilding, FramesAndLabels) {
    const TimeRangeResult frames = TimeRangeOfFrames(100, 50, kFrameRate_VideoPAL);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames.mRange.Start(), TickTime(100, kFrameRate_VideoPAL));
    // The end is the start of frame 150, the first frame that is no longer inside.
    EXPECT_EQ(frames.mRange.End(), TickTime(150, kFrameRate_VideoPAL));
    TimeRangeFrames back;
    ASSERT_TRUE(FramesOf(frames.mRange, kFrameRate_VideoPAL, back));
    EXPECT_EQ(back.mFirst, 100);
    EXPECT_EQ(back.mCount, 50);

    struct Case {
        const char* format;
        const char* in;
        const char* out;
        std::int64_t firstFrame;
        std::int64_t frames;
    };
    // The out label is exclusive. 10:00:00:00 is frame 10 * 3600 * 25 = 900000. Over midnight, 25
    // frames are left of the day and 5 follow, which makes 30. In the fourth row 00;00;59;29 is
    // frame 59 * 30 + 29 = 1799 and 00;01;00;02 is the very next one. The last row starts 30
    // frames before the drop-frame day of 2589408 ends.
    const Case cases[] = {
        {"25", "10:00:00:00", "10:00:01:00", 900000, 25},
        {"25", "10:00:00:00", "10:00:00:00", 900000, 0},     // equal labels: empty, not a day
        {"25", "23:59:59:00", "00:00:00:05", 2159975, 30},   // over midnight
        {"29.97df", "00;00;59;29", "00;01;00;02", 1799, 1},  // the dropped labels are no frames
        {"29.97df", "23;59;59;00", "00;00;01;00", 2589378, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.in + " " + c.out);
        // The lookup returns a pointer that is dereferenced at once, so each format name in the
        // table has to exist.
        const TimecodeFormat& format = *FindTimecodeFormat(c.format);
        const TimeRangeResult labels = TimeRangeOfLabels(c.in, c.out, format);
        ASSERT_TRUE(labels) << TimeRangeErrorText(labels.mError);
        TimeRangeFrames got;
        ASSERT_TRUE(FramesOf(labels.mRange, format.GetFrameRate(), got));
        EXPECT_EQ(got.mFirst, c.firstFrame);
        EXPECT_EQ(got.mCount, c.frames);
        EXPECT_EQ(labels.mRange, TimeRangeOfFrames(c.firstFrame, c.frames, format.GetFrameRate()).mRange);
    }

    const TimecodeFormat& pal = *FindTimecodeFormat("25");
    // With linear days an out label before the in label is an error and does not run over midnight
    // as in the table.
    const TimeRangeResult linear = TimeRangeOfLabels("10:00:00:00", "09:00:00:00", pal.WithDays(TimecodeDays::kLinear));
    EXPECT_EQ(linear.mError, TimeRangeError::kNegativeDuration);
    const TimeRangeResult badIn = TimeRangeOfLabels("10:00:61:00", "10:00:00:00", pal);
    EXPECT_EQ(badIn.mError, TimeRangeError::kLabel);
    EXPECT_EQ(badIn.mTimecodeError, TimecodeError::kFieldOutOfRange);
    // mLabel says which label failed: 0 for in, 1 for out.
    EXPECT_EQ(badIn.mLabel, 0);
    const TimeRangeResult badOut = TimeRangeOfLabels("10:00:00:00", "10:00:0x:00", pal);
    EXPECT_EQ(badOut.mError, TimeRangeError::kLabel);
    EXPECT_EQ(badOut.mTimecodeError, TimecodeError::kUnexpectedCharacter);
    // The position counts from 0 within the out label, where the x is the eighth character.
    EXPECT_EQ(badOut.mPosition, 7u);
    EXPECT_EQ(badOut.mLabel, 1);
    // In drop-frame timecode the labels ;00 and ;01 are skipped at the start of each minute that
    // is not a multiple of ten. Such a label is refused, not moved to a neighbour.
    const TimeRangeResult dropped = TimeRangeOfLabels("00;00;00;00", "00;01;00;01", *FindTimecodeFormat("29.97df"));
    EXPECT_EQ(dropped.mTimecodeError, TimecodeError::kDroppedLabel);
}

// ---------------------------------------------------------------------------------------
// The 64-bit limits: refused, never wrapped
// ---------------------------------------------------------------------------------------

TEST(TimeRangeLimits, RefusedNeverWrapped) {
    // An end of exactly kMax is allowed. The next two cases each pass it by one tick.
    EXPECT_TRUE(MakeTimeRange(Ticks(kMax - 1), Ticks(1)));
    EXPECT_EQ(MakeTimeRange(Ticks(kMax), Ticks(1)).mError, TimeRangeError::kEndTooLarge);
    EXPECT_EQ(MakeTimeRange(Ticks(1), Ticks(kMax)).mError, TimeRangeError::kEndTooLarge);
    EXPECT_EQ(MakeTimeRange(Ticks(0), Ticks(-1)).mError, TimeRangeError::kNegativeDuration);
    // kMin has no positive counterpart in 64 bits, so a check that negates the duration first
    // would go wrong here.
    EXPECT_EQ(MakeTimeRange(Ticks(0), Ticks(kMin)).mError, TimeRangeError::kNegativeDuration);
    EXPECT_EQ(TimeRangeFromEnd(Ticks(kMin), Ticks(kMax)).mError, TimeRangeError::kDurationTooLarge);
    // -1 - kMin is exactly kMax, the longest duration there is.
    EXPECT_EQ(TimeRangeFromEnd(Ticks(kMin), Ticks(-1)).mRange.Duration().GetTicks(), kMax);
    EXPECT_EQ(TimeRangeFromEnd(Ticks(1), Ticks(0)).mError, TimeRangeError::kNegativeDuration);

    // Shifts.
    EXPECT_EQ(Shift(Range(kMax - 5, 5), Ticks(1)).mError, TimeRangeError::kEndTooLarge);
    EXPECT_EQ(Shift(Range(kMin, 5), Ticks(-1)).mError, TimeRangeError::kStartTooSmall);
    EXPECT_EQ(Shift(Range(0, kMax), Ticks(1)).mError, TimeRangeError::kEndTooLarge);
    // The shift itself is as large as it can be, yet both ends fit: kMin + kMax is -1, and -1 +
    // kMax is kMax - 1.
    const TimeRangeResult moved = Shift(Range(kMin, kMax), Ticks(kMax));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved.mRange.Start().GetTicks(), -1);
    EXPECT_EQ(moved.mRange.End().GetTicks(), kMax - 1);

    // Frames: the first and the last frame whose start fits at 25 fps.
    const std::int64_t length = kFrameRate_VideoPAL.GetTicksPerFrame();
    // The division rounds down, so this is the last frame whose start still fits, while the
    // boundary after it does not.
    const std::int64_t lastFrame = kMax / length;
    EXPECT_EQ(TimeRangeOfFrames(lastFrame, 1, kFrameRate_VideoPAL).mError, TimeRangeError::kEndTooLarge);
    // The start itself is out of reach here, so even a count of 0 is refused.
    EXPECT_EQ(TimeRangeOfFrames(lastFrame + 1, 0, kFrameRate_VideoPAL).mError, TimeRangeError::kFrameTooLarge);
    EXPECT_EQ(TimeRangeOfFrames(lastFrame - 1, 2, kFrameRate_VideoPAL).mError, TimeRangeError::kEndTooLarge);
    // The error depends on the last frame of the run. Two frames from lastFrame - 1 still start
    // within the limits and only their end does not; a third would be frame lastFrame + 1, which
    // cannot even start.
    EXPECT_EQ(TimeRangeOfFrames(lastFrame - 1, 3, kFrameRate_VideoPAL).mError, TimeRangeError::kFrameTooLarge);
    EXPECT_TRUE(TimeRangeOfFrames(lastFrame - 1, 1, kFrameRate_VideoPAL));
    EXPECT_EQ(TimeRangeOfFrames(kMax, 1, FrameRate::Create(1)).mError, TimeRangeError::kEndTooLarge);
    EXPECT_EQ(TimeRangeOfFrames(0, kMax, FrameRate::Create(1)).mRange.End().GetTicks(), kMax);
    EXPECT_EQ(TimeRangeOfFrames(kMin, kMax, FrameRate::Create(1)).mRange.End().GetTicks(), -1);
    EXPECT_EQ(TimeRangeOfFrames(0, -1, kFrameRate_VideoPAL).mError, TimeRangeError::kNegativeDuration);
    EXPECT_EQ(TimeRangeOfFrames(0, 1, kFrameRate_Zero).mError, TimeRangeError::kNoFrames);
    EXPECT_EQ(TimeRangeOfFrames(0, 1, FrameRate::Create(-length)).mError, TimeRangeError::kNoFrames);

    // Snaps past the last boundary, and a hull of both ends of 64 bits.
    EXPECT_EQ(Snap(Range(kMax - 5, 1), kFrameRate_VideoPAL, TimeRangeSnap::kOutward).mError,
              TimeRangeError::kFrameTooLarge);
    // kMin is no multiple of the frame length at 25 fps, so the boundary at or before it would lie
    // below 64 bits.
    EXPECT_EQ(Snap(Range(kMin, 1), kFrameRate_VideoPAL, TimeRangeSnap::kOutward).mError,
              TimeRangeError::kFrameTooLarge);
    // kMax lies about 0.93 of a frame past the last boundary that fits, so the nearest one is the
    // next, which does not.
    EXPECT_EQ(Snap(Range(kMax - 5, 1), kFrameRate_VideoPAL, TimeRangeSnap::kNearest).mError,
              TimeRangeError::kFrameTooLarge);
    // The range runs from kMin + 1 to -1. Both boundaries fit, kMin and 0, but they are 2^63 ticks
    // apart, one more than a duration can hold.
    EXPECT_EQ(Snap(Range(kMin + 1, kMax - 1), FrameRate::Create(4), TimeRangeSnap::kOutward).mError,
              TimeRangeError::kDurationTooLarge);
    EXPECT_EQ(Hull(Range(kMin, 1), Range(kMax - 1, 1)).mError, TimeRangeError::kDurationTooLarge);

    // The set refuses what would make it span more than 64-bit durations, and stays as it was.
    TimeRangeSet set;
    ASSERT_TRUE(set.Add(Range(kMin, 10)));
    // Each range is valid by itself; it is the span from the first start to the last end that
    // would be too long. The second Add succeeds because its span ends at -10.
    EXPECT_FALSE(set.Add(Range(kMax - 10, 10)));
    ASSERT_EQ(set.Ranges().size(), 1u);
    EXPECT_TRUE(set.Add(Range(-20, 10)));
    TickTime total;
    ASSERT_TRUE(set.TotalDuration(total));
    EXPECT_EQ(total.GetTicks(), 20);
    EXPECT_EQ(set.Gaps().front(), TimeRangeFromEnd(Ticks(kMin + 10), Ticks(-20)).mRange);
}

TEST(TimeRange, OrderAndHash) {
    std::vector<TimeRange> ranges = SampleRanges();
    // Random samples may repeat, so the sizes agree only if equality with the hash and the
    // ordering treat the same ranges as duplicates.
    std::unordered_set<TimeRange> unique(ranges.begin(), ranges.end());
    std::set<TimeRange> sorted(ranges.begin(), ranges.end());
    EXPECT_EQ(unique.size(), sorted.size());
    for (auto it = sorted.begin(); it != sorted.end(); ++it) {
        const auto next = std::next(it);
        if (next == sorted.end()) break;
        // Ranges order by start and then by duration, so of two with the same start the shorter
        // comes first. Neighbours in the set must differ in one of the two.
        EXPECT_TRUE(it->Start() < next->Start() || (it->Start() == next->Start() && it->Duration() < next->Duration()));
    }
    // A default range is the empty range at zero.
    EXPECT_EQ(TimeRange(), Range(0, 0));
    EXPECT_STREQ(TimeRangeErrorText(TimeRangeError::kEndTooLarge), "the end leaves 64-bit ticks");
}

}  // namespace
}  // namespace vemtari
