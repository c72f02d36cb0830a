// A set of ticks as sorted, disjoint, non-touching, non-empty ranges. Because the ranges
// neither overlap nor touch, their ends are sorted as their starts are, so a binary search
// on either finds the ranges a change reaches. The set's span (first start to last end) is
// kept within 2^63 - 1 ticks, which bounds every gap and the total.
#include <vemtari/TimeRange.h>

#include <algorithm>

namespace vemtari {
namespace {

TimeRange Between(TickTime inStart, TickTime inEnd) noexcept {
    return TimeRangeFromEnd(inStart, inEnd).mRange;  // callers pass ends within the set's span
}

}  // namespace

bool TimeRangeSet::Add(const TimeRange& inRange) {
    if (inRange.IsEmpty()) return true;
    // The ranges that overlap or touch inRange: [first, last).
    const auto first =
        std::lower_bound(mRanges.begin(), mRanges.end(), inRange.Start(),
                         [](const TimeRange& inHeld, TickTime inStart) { return inHeld.End() < inStart; });
    auto last = first;
    while (last != mRanges.end() && last->Start() <= inRange.End()) ++last;
    TickTime start = inRange.Start();
    TickTime end = inRange.End();
    if (first != last) {
        start = std::min(start, first->Start());
        end = std::max(end, (last - 1)->End());
    }
    const TickTime spanStart = mRanges.empty() ? start : std::min(start, mRanges.front().Start());
    const TickTime spanEnd = mRanges.empty() ? end : std::max(end, mRanges.back().End());
    if (!TimeRangeFromEnd(spanStart, spanEnd)) return false;
    const TimeRange united = Between(start, end);
    if (first == last) {
        mRanges.insert(first, united);
    } else {
        *first = united;
        mRanges.erase(first + 1, last);
    }
    return true;
}

void TimeRangeSet::Remove(const TimeRange& inRange) {
    if (inRange.IsEmpty()) return;
    // The ranges that share a tick with inRange: [first, last).
    const auto first =
        std::upper_bound(mRanges.begin(), mRanges.end(), inRange.Start(),
                         [](TickTime inStart, const TimeRange& inHeld) { return inStart < inHeld.End(); });
    auto last = first;
    while (last != mRanges.end() && last->Start() < inRange.End()) ++last;
    if (first == last) return;
    TimeRange pieces[2];
    std::size_t count = 0;
    if (first->Start() < inRange.Start()) pieces[count++] = Between(first->Start(), inRange.Start());
    if (inRange.End() < (last - 1)->End()) pieces[count++] = Between(inRange.End(), (last - 1)->End());
    const auto at = mRanges.erase(first, last);
    mRanges.insert(at, pieces, pieces + count);
}

std::vector<TimeRange> TimeRangeSet::Gaps() const {
    std::vector<TimeRange> gaps;
    if (mRanges.size() > 1) gaps.reserve(mRanges.size() - 1);
    for (std::size_t i = 1; i < mRanges.size(); ++i) gaps.push_back(Between(mRanges[i - 1].End(), mRanges[i].Start()));
    return gaps;
}

bool TimeRangeSet::TotalDuration(TickTime& outTotal) const noexcept {
    std::int64_t total = 0;
    for (const TimeRange& range : mRanges)
        if (__builtin_add_overflow(total, range.Duration().GetTicks(), &total)) return false;
    outTotal = TickTime::TicksToTime(total);
    return true;
}

bool TimeRangeSet::Contains(TickTime inTime) const noexcept {
    const auto after = std::upper_bound(mRanges.begin(), mRanges.end(), inTime,
                                        [](TickTime inT, const TimeRange& inHeld) { return inT < inHeld.Start(); });
    return after != mRanges.begin() && vemtari::Contains(*(after - 1), inTime);
}

bool TimeRangeSet::Contains(const TimeRange& inRange) const noexcept {
    const auto after = std::upper_bound(mRanges.begin(), mRanges.end(), inRange.Start(),
                                        [](TickTime inT, const TimeRange& inHeld) { return inT < inHeld.Start(); });
    return after != mRanges.begin() && vemtari::Contains(*(after - 1), inRange);
}

}  // namespace vemtari
