// Timecode labels of frame numbers and frame numbers of labels: the split of a frame into
// hours, minutes, seconds and frames, and the join of a label back into its frame, for
// every timecode format, drop-frame or not. FrameToTimecodeLabel, TimecodeLabelToFrame
// and the binary timecode layouts count through here.
//
// One formula serves both countings. With S labels a second, D labels left out at the
// start of each minute not divisible by ten (0 for non-drop), M = 60 S labels to a minute
// and T = 600 S - 9 D frames to ten minutes, frame f is
//
//   tens    = f / T                     ten-minute blocks before it (hours = tens / 6)
//   n       = f - T tens                its frame within the block
//   ones    = max(n - D, 0) / (M - D)   minutes of the block before its own
//   label   = n - (M - D) ones          its label within the minute (D to M - 1 past the first)
//   seconds = label / S, frames = label - S seconds
//
// since the first minute of a block holds M frames and each of the other nine M - D,
// labelled from D on. Non-drop is the same with D = 0: minutes of M frames. The join
// inverts it: f = T tens + (ones == 0 ? label : M + (ones - 1)(M - D) + label - D).
//
//   29.97 DF (S 30, D 2, T 17982)  frame 1800:   n 1800, ones 1798 / 1798 = 1, label 2: 00;01;00;02
//                                  frame 17981:  n 17981, ones 17979 / 1798 = 9, label 1799: 00;09;59;29
//   25 (S 25, D 0, T 15000)        frame 2159999: tens 143 (hour 23), n 14999, ones 9, label 1499: 23:59:59:24
//
// Divisions. A day of frames at 2 to 120 labels a second, or at the milliseconds of the
// format table, is below 2^32 frames, and every divisor above is fixed by the format. So
// LabelCounts holds each divisor d (2 to 2^32 - 1) as a multiplier m = floor(2^64 / d) + 1:
// n / d is the high 64 bits of the 128-bit product n m for every 32-bit n, one multiply
// instruction. (The product overshoots n / d by n (m d - 2^64) / (d 2^64), at most
// n / 2^64 < 1/d, which never carries past the next whole number.) Worked: d = 25 gives
// m = 737869762948382065, and the high bits of 2159999 m are 86399. The frames past the
// first day, hours beyond 23 and the other label counts (1 a second among them) take the
// same formula in 64-bit division.
#pragma once

#include <vemtari/Arithmetic.h>
#include <vemtari/TimecodeFormat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "../common/TimecodeFormatTable.h"

namespace vemtari::timecode {

// ---------------------------------------------------------------------------------------
// The format's fields that labels read
// ---------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------
// Division by a format's constants
// ---------------------------------------------------------------------------------------

// n / d for every 32-bit n, as the high half of n m (see the top of the file).
struct Divisor {
    std::uint64_t mMultiplier;  // m
    std::uint32_t mValue;       // d, 2 to 2^32 - 1

    // REQUIRES: inValue at least 2.
    static constexpr Divisor Of(std::uint32_t inValue) noexcept {
        // floor(2^64 / d): (2^64 - 1) / d, one more where d is a power of two and divides 2^64.
        const bool powerOfTwo = (inValue & (inValue - 1)) == 0;
        return {~std::uint64_t{0} / inValue + (powerOfTwo ? 1u : 0u) + 1u, inValue};
    }

    [[gnu::always_inline]] constexpr std::uint32_t Quotient(std::uint32_t inDividend) const noexcept {
        return static_cast<std::uint32_t>(detail::UInt128{inDividend} * mMultiplier >> 64);
    }
};

// The counts of a format's labels with its divisors as multipliers: S, D, M - D, T and a
// day of labels (below 2^32).
struct LabelCounts {
    std::uint32_t mPerSecond;  // S
    std::uint32_t mDropped;    // D
    std::uint32_t mPerDay;     // 144 T
    Divisor mSecond;           // S
    Divisor mMinute;           // M - D: the frames of a minute past a block's first
    Divisor mTenMinutes;       // T

    static constexpr LabelCounts Of(std::uint32_t inPerSecond, std::uint32_t inDropped) noexcept {
        const std::uint32_t minute = 60 * inPerSecond - inDropped;
        const std::uint32_t tenMinutes = 600 * inPerSecond - 9 * inDropped;
        return {inPerSecond,         inDropped,
                144 * tenMinutes,    Divisor::Of(inPerSecond),
                Divisor::Of(minute), Divisor::Of(tenMinutes)};
    }

    // What the split reads (PlainCounts has the same in 64-bit division).
    constexpr std::uint32_t PerSecond() const noexcept { return mPerSecond; }
    constexpr std::uint32_t Dropped() const noexcept { return mDropped; }
    constexpr std::uint32_t Minute() const noexcept { return mMinute.mValue; }
    constexpr std::uint32_t TenMinutes() const noexcept { return mTenMinutes.mValue; }
    constexpr std::uint32_t SecondsIn(std::uint32_t inLabels) const noexcept { return mSecond.Quotient(inLabels); }
    constexpr std::uint32_t MinutesIn(std::uint32_t inFrames) const noexcept { return mMinute.Quotient(inFrames); }
    constexpr std::uint32_t TenMinutesIn(std::uint32_t inFrames) const noexcept {
        return mTenMinutes.Quotient(inFrames);
    }
};

// The same counts of any format, dividing as the hardware does: for frames past a day
// and formats without LabelCounts. REQUIRES: S > 0 and D < S.
struct PlainCounts {
    std::uint64_t mPerSecond;
    std::uint64_t mDropped;

    constexpr std::uint64_t PerSecond() const noexcept { return mPerSecond; }
    constexpr std::uint64_t Dropped() const noexcept { return mDropped; }
    constexpr std::uint64_t Minute() const noexcept { return 60 * mPerSecond - mDropped; }
    constexpr std::uint64_t TenMinutes() const noexcept { return 600 * mPerSecond - 9 * mDropped; }
    constexpr std::uint64_t SecondsIn(std::uint64_t inLabels) const noexcept { return inLabels / mPerSecond; }
    constexpr std::uint64_t MinutesIn(std::uint64_t inFrames) const noexcept { return inFrames / Minute(); }
    constexpr std::uint64_t TenMinutesIn(std::uint64_t inFrames) const noexcept { return inFrames / TenMinutes(); }
};

// The label counts the multipliers cover: every S from 2 to 120 non-drop (a divisor of 1
// has no multiplier), drop-frame at the multiples of 30 (D = S / 15, as
// TimecodeFormatForRate gives them), and the format table's fixed timecode rows beyond
// (milliseconds).
inline constexpr std::uint32_t kCountedLabels = 120;

inline constexpr std::array<LabelCounts, kCountedLabels - 1> kNonDropCounts = [] {
    std::array<LabelCounts, kCountedLabels - 1> counts{};
    for (std::uint32_t i = 0; i < counts.size(); ++i) counts[i] = LabelCounts::Of(i + 2, 0);
    return counts;
}();

inline constexpr std::array<LabelCounts, kCountedLabels / 30> kDropFrameCounts = [] {
    std::array<LabelCounts, kCountedLabels / 30> counts{};
    for (std::uint32_t i = 0; i < counts.size(); ++i) counts[i] = LabelCounts::Of(30 * (i + 1), 2 * (i + 1));
    return counts;
}();

// Whether a row of the format table counts labels beyond those above at a fixed rate.
constexpr bool IsCountedAbove(const TimecodeFormat& inRow) noexcept {
    return inRow.mForm == TimecodeForm::kTimecode && !inRow.CountsCallersRate() &&
           inRow.mLabelsPerSecond > kCountedLabels;
}

inline constexpr std::size_t kCountedAboveRows = [] {
    std::size_t count = 0;
    for (const TimecodeFormat& row : kTimecodeFormatTable)
        count += IsCountedAbove(row) ? std::size_t{1} : std::size_t{0};
    return count;
}();

inline constexpr std::array<LabelCounts, kCountedAboveRows> kCountsAbove = [] {
    std::array<LabelCounts, kCountedAboveRows> counts{};
    std::size_t i = 0;
    for (const TimecodeFormat& row : kTimecodeFormatTable)
        if (IsCountedAbove(row)) counts[i++] = LabelCounts::Of(row.mLabelsPerSecond, row.mDroppedLabels);
    return counts;
}();

// The counts of S labels a second with D dropped, or nullptr where the multipliers do
// not cover them.
[[gnu::always_inline]] constexpr const LabelCounts* FindLabelCounts(std::uint32_t inPerSecond,
                                                                    std::uint32_t inDropped) noexcept {
    if (inPerSecond - 2 < kCountedLabels - 1) {
        if (inDropped == 0) return &kNonDropCounts[inPerSecond - 2];
        if (inPerSecond % 30 == 0 && inDropped * 15 == inPerSecond) return &kDropFrameCounts[inPerSecond / 30 - 1];
        return nullptr;
    }
    for (const LabelCounts& counts : kCountsAbove)
        if (counts.mPerSecond == inPerSecond && counts.mDropped == inDropped) return &counts;
    return nullptr;
}

// The multiplier's overshoot grows with n, so a quotient goes wrong first at the end of
// the range, at a remainder of d - 1: the proof at the top of the file, spot-checked there.
constexpr bool DivisorIsExact(const Divisor& inDivisor) noexcept {
    const std::uint64_t d = inDivisor.mValue;
    const std::uint64_t last = 0xFFFFFFFFu;
    for (const std::uint64_t n : {last, (last + 1) / d * d - 1, last / d * d, d - 1, std::uint64_t{0}})
        if (inDivisor.Quotient(static_cast<std::uint32_t>(n)) != n / d) return false;
    return d >= 2;
}
constexpr bool CountsAreSound(const LabelCounts& inCounts) noexcept {
    const std::uint64_t day = 144 * std::uint64_t{600 * std::uint64_t{inCounts.mPerSecond} - 9 * inCounts.mDropped};
    return inCounts.mDropped < inCounts.mPerSecond && day == inCounts.mPerDay && day == 144 * inCounts.TenMinutes() &&
           DivisorIsExact(inCounts.mTenMinutes) && DivisorIsExact(inCounts.mMinute) && DivisorIsExact(inCounts.mSecond);
}
constexpr bool AllCountsAreSound() noexcept {
    for (const LabelCounts& counts : kNonDropCounts)
        if (!CountsAreSound(counts)) return false;
    for (const LabelCounts& counts : kDropFrameCounts)
        if (!CountsAreSound(counts)) return false;
    for (const LabelCounts& counts : kCountsAbove)
        if (!CountsAreSound(counts)) return false;
    return true;
}
static_assert(AllCountsAreSound(), "a day of labels leaves the multipliers' range");
static_assert(Divisor::Of(25).mMultiplier == 737869762948382065u && Divisor::Of(25).Quotient(2159999) == 86399,
              "the worked value at the top of the file");
static_assert(Divisor::Of(2).Quotient(0xFFFFFFFFu) == 0x7FFFFFFFu &&
              Divisor::Of(3).Quotient(0xFFFFFFFFu) == 0x55555555u);

// ---------------------------------------------------------------------------------------
// Frames to labels
// ---------------------------------------------------------------------------------------

// A label as the split gives it: minutes counted from zero (hours x 60 + minutes), the
// seconds and the last field.
template <typename Count>
struct SplitLabel {
    Count mMinutes;
    Count mSeconds;
    Count mFrames;
    constexpr Count Hours() const noexcept { return mMinutes / 60; }
    constexpr Count MinuteOfHour() const noexcept { return mMinutes % 60; }
};

// The label of frame inFrame (counted from zero) under inCounts (LabelCounts or
// PlainCounts): the formula at the top of the file, for drop-frame and non-drop alike.
template <typename Count, typename Counts>
[[gnu::always_inline]] constexpr SplitLabel<Count> Split(Count inFrame, const Counts& inCounts) noexcept {
    const Count tens = inCounts.TenMinutesIn(inFrame);
    const Count inBlock = inFrame - tens * inCounts.TenMinutes();
    const Count dropped = inCounts.Dropped();
    const Count ones = inCounts.MinutesIn(inBlock >= dropped ? inBlock - dropped : 0);
    const Count label = inBlock - ones * inCounts.Minute();
    const Count seconds = inCounts.SecondsIn(label);
    return {10 * tens + ones, seconds, label - seconds * inCounts.PerSecond()};
}

// The same for non-drop counting, the formula with D = 0 and the blocks of ten minutes
// left out: minutes of M frames from the start.
template <typename Count, typename Counts>
[[gnu::always_inline]] constexpr SplitLabel<Count> SplitNonDrop(Count inFrame, const Counts& inCounts) noexcept {
    const Count minutes = inCounts.MinutesIn(inFrame);
    const Count label = inFrame - minutes * inCounts.Minute();
    const Count seconds = inCounts.SecondsIn(label);
    return {minutes, seconds, label - seconds * inCounts.PerSecond()};
}

// The label of a frame of one day (below inCounts.mPerDay), by the multipliers. Callers
// that keep drop-frame and non-drop apart call the two on their own, so that each runs in
// few registers.
using DayLabel = SplitLabel<std::uint32_t>;
[[gnu::always_inline]] constexpr DayLabel SplitFrameOfDay(std::uint32_t inFrame, const LabelCounts& inCounts) noexcept {
    return inCounts.mDropped != 0 ? Split(inFrame, inCounts) : SplitNonDrop(inFrame, inCounts);
}

// The frame within its day of inFrame where it lies in one day of labels: any frame of a
// wrapping format (brought into its day), the frames of the first day of a linear one
// (inWraps false); false for any other.
[[gnu::always_inline]] inline bool FrameOfDay(std::int64_t inFrame, bool inWraps, const LabelCounts& inCounts,
                                              std::uint32_t& outFrame) noexcept {
    auto frame = static_cast<std::uint64_t>(inFrame);
    if (frame >= inCounts.mPerDay) [[unlikely]] {
        if (!inWraps) return false;
        const std::int64_t day = inCounts.mPerDay;
        const std::int64_t inDay = inFrame % day;
        frame = static_cast<std::uint64_t>(inDay < 0 ? inDay + day : inDay);
    }
    outFrame = static_cast<std::uint32_t>(frame);
    return true;
}

// The label of inFrame where FrameOfDay finds it a frame of a day; false for any other.
[[gnu::always_inline]] inline bool DayLabelOfFrame(std::int64_t inFrame, bool inWraps, const LabelCounts& inCounts,
                                                   DayLabel& outLabel) noexcept {
    std::uint32_t frame = 0;
    if (!FrameOfDay(inFrame, inWraps, inCounts, frame)) return false;
    outLabel = SplitFrameOfDay(frame, inCounts);
    return true;
}

static_assert(
    [] {
        const LabelCounts& df = *FindLabelCounts(30, 2);
        const DayLabel a = SplitFrameOfDay(1800, df), b = SplitFrameOfDay(17981, df);
        const DayLabel c = SplitFrameOfDay(2159999, *FindLabelCounts(25, 0));
        return a.mMinutes == 1 && a.mSeconds == 0 && a.mFrames == 2 && b.mMinutes == 9 && b.mSeconds == 59 &&
               b.mFrames == 29 && c.Hours() == 23 && c.MinuteOfHour() == 59 && c.mSeconds == 59 && c.mFrames == 24 &&
               Split(std::uint32_t{2159999}, *FindLabelCounts(25, 0)).mMinutes == c.mMinutes;
    }(),
    "the worked values at the top of the file");

// ---------------------------------------------------------------------------------------
// Labels to frames
// ---------------------------------------------------------------------------------------

// The frame number of a label of S labels a second with D dropped (S > D, or S = 0 where
// the last field is the whole count): minutes and seconds below 60, frames below S, not a
// label that drop-frame leaves out; any hours. false beyond 2^63-1.
constexpr bool JoinLabel(std::uint64_t inHours, std::uint32_t inMinutes, std::uint32_t inSeconds,
                         std::uint64_t inFrames, std::uint64_t inPerSecond, std::uint64_t inDropped,
                         std::uint64_t& outFrame) noexcept {
    const std::uint64_t minute = 60 * inPerSecond;
    const std::uint64_t tenMinutes = 10 * minute - 9 * inDropped;
    const std::uint64_t ones = inMinutes % 10;
    const std::uint64_t label = inSeconds * inPerSecond + inFrames;
    const std::uint64_t inBlock = ones == 0 ? label : minute + (ones - 1) * (minute - inDropped) + label - inDropped;
    std::uint64_t hourStart = 0;
    if (__builtin_mul_overflow(inHours, 6 * tenMinutes, &hourStart)) return false;
    return !__builtin_add_overflow(hourStart, inMinutes / 10 * tenMinutes + inBlock, &outFrame) &&
           outFrame <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

}  // namespace vemtari::timecode
