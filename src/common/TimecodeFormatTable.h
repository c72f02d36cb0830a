// The timecode formats as one constant table: the rows behind TimecodeFormats(), read by
// the timecode text engine, the display-mode functions and the mode descriptions.
//
// Everything they need to know about a way of writing time sits in its row: the shape of
// its text, the rate it counts in, the labels it gives each second, drop-frame, its
// separators, the width of its last field, the frames of a foot of film, its display key
// and its command-line name; each row carries its own index (mRow), by which the engine
// finds the row's code. The display modes come first, in the order of their numbers; the
// production rates without a display mode follow. A row added to the table is written,
// read, described and listed everywhere without another change.
//
// Drop-frame timecode labels n x 1000/1001 frames a second (n a multiple of 30) n to the
// second and keeps step with the clock by leaving out the labels 00 to D-1 (D = n/15) at
// the start of every minute that is not a multiple of ten. Ten minutes of labels are then
// T = 600 n - 9 D frames, 599.9994 seconds of the real rate; 24 hours of labels end 0.0864
// seconds before the day does:
//
//   rate     S    D   M (minute 0 of ten)  T (ten minutes)  H (hour)   labels a day
//   29.97    30   2   1800                 17982            107892     2589408
//   59.94    60   4   3600                 35964            215784     5178816
//   119.88   120  8   7200                 71928            431568     10357632
//
//   29.97:  frame 1799   00;00;59;29      frame 1800    00;01;00;02
//           frame 17982  00;10;00;00      frame 107892  01;00;00;00
#pragma once

#include <vemtari/TimecodeFormat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vemtari::timecode {

// Ticks per frame at n and at n x 1000/1001 frames a second.
constexpr std::int64_t TicksAt(std::int64_t inPerSecond) noexcept { return kTicksPerSecond / inPerSecond; }
constexpr std::int64_t TicksAtNTSC(std::int64_t inPerSecond) noexcept {
    return kTicksPerSecond / 1000 * 1001 / inPerSecond;
}

inline constexpr std::int64_t kTicks_23976 = TicksAtNTSC(24);
inline constexpr std::int64_t kTicks_2997 = TicksAtNTSC(30);
inline constexpr std::int64_t kTicks_5994 = TicksAtNTSC(60);
inline constexpr std::int64_t kTicks_1000 = TicksAt(1000);
// The lengths of the exported constants kFrameRate_23976, kFrameRate_VideoNTSC and
// kFrameRate_VideoNTSC_HD (FrameRate.cpp), which are not constants here.
static_assert(kTicks_23976 == 10594584000 && kTicks_2997 == 8475667200 && kTicks_5994 == 4237833600,
              "the NTSC family's frame lengths");

// The zero-filled width of a display mode's last field counting inRate per second: none
// up to 10 per second, then one digit more than the tens of the whole rate have (2 digits
// at 11 to 109, 3 at 110 to 1099, 4 at 1100 to 10999, 5 at 11000 to 109999), and none
// from 110000. Audio samples take it from the caller's rate.
constexpr int LastFieldWidth(double inRate) noexcept {
    std::int32_t n = detail::SaturatingTrunc<std::int32_t>(inRate);
    int c = 0;
    while (n > 10) {
        ++c;
        n /= 10;
    }
    return (c >= 1 && c <= 4) ? c + 1 : 0;
}

// The digits the last field of a format with inLabels labels a second needs: those of
// its largest label, inLabels - 1 (2 at 24 to 100, 3 at 120 and 1000).
constexpr std::uint8_t LabelDigits(std::uint64_t inLabels) noexcept {
    std::uint8_t digits = 1;
    for (std::uint64_t largest = inLabels > 0 ? inLabels - 1 : 0; largest >= 10; largest /= 10) ++digits;
    return digits;
}

namespace rows {

constexpr TimecodeFormat Row(std::string_view inName, TimeDisplay inMode, TimecodeForm inForm, std::int64_t inTicks,
                             std::uint32_t inLabels, std::uint32_t inDropped, char inSeparator, char inLastSeparator,
                             std::uint8_t inWidth, std::uint32_t inPerFoot, std::string_view inKey) {
    return {inName,
            inMode,
            inForm,
            inTicks,
            inLabels,
            inDropped,
            inSeparator,
            inLastSeparator,
            inWidth,
            inPerFoot,
            TimecodeDays::kWrap,
            kTimecodeNoRow,
            inKey};
}
constexpr TimecodeFormat Timecode(std::string_view inName, TimeDisplay inMode, std::int64_t inTicks,
                                  std::uint32_t inLabels, std::string_view inKey) {
    return Row(inName, inMode, TimecodeForm::kTimecode, inTicks, inLabels, 0, ':', ':', LabelDigits(inLabels), 0,
               inKey);
}
constexpr TimecodeFormat DropFrame(std::string_view inName, TimeDisplay inMode, std::int64_t inTicks,
                                   std::uint32_t inLabels, std::string_view inKey) {
    return Row(inName, inMode, TimecodeForm::kTimecode, inTicks, inLabels, inLabels / 15, ';', ';',
               LabelDigits(inLabels), 0, inKey);
}
constexpr TimecodeFormat FeetFrames(std::string_view inName, TimeDisplay inMode, std::uint32_t inPerFoot,
                                    std::string_view inKey) {
    return Row(inName, inMode, TimecodeForm::kFeetFrames, kTimecodeCallersRate, 0, 0, 0, '+', 2, inPerFoot, inKey);
}

// The rows with their indices.
template <std::size_t kCount>
constexpr std::array<TimecodeFormat, kCount> Indexed(std::array<TimecodeFormat, kCount> inRows) {
    static_assert(kCount < kTimecodeNoRow, "a row index fits mRow");
    for (std::size_t i = 0; i < kCount; ++i) inRows[i].mRow = static_cast<std::uint8_t>(i);
    return inRows;
}

}  // namespace rows

// clang-format off
inline constexpr std::array kTimecodeFormatTable = rows::Indexed(std::array{
    // The display modes, in the order of their numbers.
    rows::Timecode("24", kTimeDisplay_24, TicksAt(24), 24, "$$$/vemtari/TimeDisplay/24=24fps Timecode"),
    rows::Timecode("25", kTimeDisplay_25, TicksAt(25), 25, "$$$/vemtari/TimeDisplay/25=25fps Timecode"),
    rows::DropFrame("29.97df", kTimeDisplay_2997DF, kTicks_2997, 30, "$$$/vemtari/TimeDisplay/2997DF=30fps Drop-Frame Timecode"),
    rows::Timecode("29.97ndf", kTimeDisplay_2997NDF, kTicks_2997, 30, "$$$/vemtari/TimeDisplay/2997NDF=30fps Non-Drop-Frame Timecode"),
    rows::Timecode("30", kTimeDisplay_30, TicksAt(30), 30, "$$$/vemtari/TimeDisplay/30=30fps Timecode"),
    rows::Timecode("50", kTimeDisplay_50, TicksAt(50), 50, "$$$/vemtari/TimeDisplay/50=50fps Timecode"),
    rows::DropFrame("59.94df", kTimeDisplay_5994DF, kTicks_5994, 60, "$$$/vemtari/TimeDisplay/5994DF=60fps Drop-Frame Timecode"),
    rows::Timecode("59.94ndf", kTimeDisplay_5994NDF, kTicks_5994, 60, "$$$/vemtari/TimeDisplay/5994NDF=60fps Non-Drop-Frame Timecode"),
    rows::Timecode("60", kTimeDisplay_60, TicksAt(60), 60, "$$$/vemtari/TimeDisplay/60=60fps Timecode"),
    rows::Row("frames", kTimeDisplay_Frames, TimecodeForm::kFrameCount, kTimecodeCallersRate, 0, 0, 0, 0, 0, 0, "$$$/vemtari/TimeDisplay/Frames=Frames"),
    // 23.976 is named like 24: the same labels, counted in the slower rate.
    rows::Timecode("23.976", kTimeDisplay_23976, kTicks_23976, 24, "$$$/vemtari/TimeDisplay/24=24fps Timecode"),
    rows::FeetFrames("feet16", kTimeDisplay_16mmFeetFrames, 40, "$$$/vemtari/TimeDisplay/16mmFeetFrames=Feet + Frames 16mm"),
    rows::FeetFrames("feet35", kTimeDisplay_35mmFeetFrames, 16, "$$$/vemtari/TimeDisplay/35mmFeetFrames=Feet + Frames 35mm"),
    // Samples take their labels and width from the caller's rate (AtRate).
    rows::Row("samples", kTimeDisplay_AudioSamples, TimecodeForm::kTimecode, kTimecodeCallersRate, 0, 0, ':', ':', 0, 0, "$$$/vemtari/TimeDisplay/AudioSamples=Audio Samples"),
    rows::Row("ms", kTimeDisplay_Milliseconds, TimecodeForm::kTimecode, kTicks_1000, 1000, 0, ':', '.', 3, 0, "$$$/vemtari/TimeDisplay/Milliseconds=Milliseconds"),
    // Production rates without a display mode.
    rows::Timecode("47.952", kTimeDisplay_FromFrameRate, TicksAtNTSC(48), 48, {}),
    rows::Timecode("48", kTimeDisplay_FromFrameRate, TicksAt(48), 48, {}),
    rows::Timecode("95.904", kTimeDisplay_FromFrameRate, TicksAtNTSC(96), 96, {}),
    rows::Timecode("96", kTimeDisplay_FromFrameRate, TicksAt(96), 96, {}),
    rows::Timecode("100", kTimeDisplay_FromFrameRate, TicksAt(100), 100, {}),
    rows::DropFrame("119.88df", kTimeDisplay_FromFrameRate, TicksAtNTSC(120), 120, {}),
    rows::Timecode("119.88ndf", kTimeDisplay_FromFrameRate, TicksAtNTSC(120), 120, {}),
    rows::Timecode("120", kTimeDisplay_FromFrameRate, TicksAt(120), 120, {}),
});
// clang-format on

// The rows of the display modes, which come first.
inline constexpr std::size_t kDisplayModeRows = [] {
    std::size_t count = 0;
    while (count < kTimecodeFormatTable.size() &&
           kTimecodeFormatTable[count].mTimeDisplay != kTimeDisplay_FromFrameRate)
        ++count;
    return count;
}();

// The display modes' numbers run from the first row's to the largest.
inline constexpr std::int32_t kFirstModeNumber = kTimecodeFormatTable[0].mTimeDisplay;
inline constexpr std::int32_t kLastModeNumber = [] {
    std::int32_t largest = kFirstModeNumber;
    for (std::size_t i = 0; i < kDisplayModeRows; ++i)
        largest = std::max<std::int32_t>(largest, kTimecodeFormatTable[i].mTimeDisplay);
    return largest;
}();

// By mode number from the first: the index of the mode's row, kDisplayModeRows for none.
inline constexpr auto kRowOfModeNumber = [] {
    std::array<std::uint8_t, static_cast<std::size_t>(kLastModeNumber - kFirstModeNumber) + 1> rows{};
    for (std::uint8_t& row : rows) row = static_cast<std::uint8_t>(kDisplayModeRows);
    for (std::size_t i = 0; i < kDisplayModeRows; ++i)
        rows[static_cast<std::size_t>(kTimecodeFormatTable[i].mTimeDisplay - kFirstModeNumber)] =
            static_cast<std::uint8_t>(i);
    return rows;
}();

// The index of inMode's row, or kDisplayModeRows for a value outside the table (999 included).
constexpr std::size_t DisplayRowIndex(TimeDisplay inMode) noexcept {
    const auto offset = static_cast<std::uint32_t>(inMode) - static_cast<std::uint32_t>(kFirstModeNumber);
    return offset < kRowOfModeNumber.size() ? kRowOfModeNumber[offset] : kDisplayModeRows;
}

// The row of inMode, or nullptr for a value outside the table.
constexpr const TimecodeFormat* FindDisplayRow(TimeDisplay inMode) noexcept {
    const std::size_t index = DisplayRowIndex(inMode);
    return index < kDisplayModeRows ? &kTimecodeFormatTable[index] : nullptr;
}

// The rate the display row inIndex counts in (kDisplayModeRows for a value outside the
// table), as GetFrameRateForTimeDisplay gives it, with its reports; for callers that have
// resolved the row already.
FrameRate CountingRate(std::size_t inIndex, FrameRate inFrameRate);

// The audio modes: samples and milliseconds.
constexpr bool IsAudioMode(TimeDisplay inMode) noexcept {
    return inMode == kTimeDisplay_AudioSamples || inMode == kTimeDisplay_Milliseconds;
}

// Drop-frame is possible exactly at the multiples k x 30000/1001 of 29.97 frames a second,
// whose frame lengths divide that of 29.97 (k = kTicks_2997 / inTicksPerFrame).
constexpr bool AdmitsDropFrame(std::int64_t inTicksPerFrame) noexcept {
    return inTicksPerFrame > 0 && kTicks_2997 % inTicksPerFrame == 0;
}

// The drop-frame constants of a row (see the table at the top).
struct DropFrameCounts {
    std::uint64_t perSecond;  // S
    std::uint64_t dropped;    // D
    std::uint64_t minute0;    // M: frames of a minute divisible by ten
    std::uint64_t perTen;     // T
    std::uint64_t perHour;    // H
};
constexpr DropFrameCounts DropFrameCountsOf(const TimecodeFormat& inRow) noexcept {
    const std::uint64_t perSecond = inRow.mLabelsPerSecond;
    const std::uint64_t dropped = inRow.mDroppedLabels;
    const std::uint64_t minute0 = 60 * perSecond;
    const std::uint64_t perTen = 10 * minute0 - 9 * dropped;
    return {perSecond, dropped, minute0, perTen, 6 * perTen};
}

// The audio sample rates whose mode is kTimeDisplay_AudioSamples (GetTimeDisplayForFrameRate).
inline constexpr std::array kAudioModeRates{TicksAt(22050), TicksAt(32000), TicksAt(44100), TicksAt(48000),
                                            TicksAt(88200), TicksAt(96000), TicksAt(192000)};

// The display mode of inRate, or kTimeDisplay_FromFrameRate for a rate without one (which
// GetTimeDisplayForFrameRate reports): a video display row of the same exact rate, the
// drop-frame row when asked for and there is one, the non-drop row otherwise.
constexpr TimeDisplay FindModeForRate(FrameRate inRate, bool inDropFrame) noexcept {
    const std::int64_t ticks = inRate.GetTicksPerFrame();
    std::size_t match =
        kDisplayModeRows;  // an index, not a pointer: sanitizer builds cannot compare those at compile time
    for (std::size_t i = 0; i < kDisplayModeRows; ++i) {
        const TimecodeFormat& row = kTimecodeFormatTable[i];
        if (row.mTicksPerFrame != ticks || row.CountsCallersRate() || IsAudioMode(row.mTimeDisplay)) continue;
        if (row.IsDropFrame() == inDropFrame) return row.mTimeDisplay;
        match = i;
    }
    if (match != kDisplayModeRows) return kTimecodeFormatTable[match].mTimeDisplay;
    for (const std::int64_t audio : kAudioModeRates)
        if (audio == ticks) return kTimeDisplay_AudioSamples;
    return kTimeDisplay_FromFrameRate;
}

// The build checks the table against the rules it stands for.
constexpr bool TimecodeFormatTableIsConsistent() {
    for (std::size_t i = 0; i < kTimecodeFormatTable.size(); ++i) {
        const TimecodeFormat& row = kTimecodeFormatTable[i];
        const bool displayMode = i < kDisplayModeRows;
        if (displayMode ? DisplayRowIndex(row.mTimeDisplay) != i : row.mTimeDisplay != kTimeDisplay_FromFrameRate)
            return false;
        if (row.mName.empty() || displayMode == row.mDisplayKey.empty()) return false;
        if (row.mRow != i) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kTimecodeFormatTable[j].mName == row.mName) return false;
        if (row.mDays != TimecodeDays::kWrap) return false;
        const bool fixed = !row.CountsCallersRate();
        if (fixed && row.mTicksPerFrame < 0) return false;
        if ((row.mForm == TimecodeForm::kFeetFrames) != (row.mFramesPerFoot != 0)) return false;
        if (row.mForm != TimecodeForm::kTimecode) {
            if (fixed || row.mLabelsPerSecond != 0 || row.IsDropFrame()) return false;
            continue;
        }
        if (fixed != (row.mLabelsPerSecond != 0)) return false;
        if (!fixed) continue;
        // A fixed timecode row counts n or n x 1000/1001 frames a second, labelled n.
        const std::int64_t labels = row.mLabelsPerSecond;
        if (row.mTicksPerFrame != TicksAt(labels) && row.mTicksPerFrame != TicksAtNTSC(labels)) return false;
        if (row.mTicksPerFrame * labels != kTicksPerSecond &&
            row.mTicksPerFrame * labels != kTicksPerSecond / 1000 * 1001)
            return false;
        // The last field is as wide as its largest label, and for the display modes as
        // wide as their fixed width rule says.
        if (row.mLastFieldWidth != LabelDigits(row.mLabelsPerSecond)) return false;
        if (displayMode && row.mLastFieldWidth != LastFieldWidth(static_cast<double>(labels))) return false;
        if (row.IsDropFrame()) {
            if (!AdmitsDropFrame(row.mTicksPerFrame) || row.mDroppedLabels != row.mLabelsPerSecond / 15) return false;
            if (row.mSeparator != ';' || row.mLastSeparator != ';') return false;
            const DropFrameCounts counts = DropFrameCountsOf(row);
            if (static_cast<std::uint64_t>(row.LabelsPerDay()) != 24 * counts.perHour) return false;
        }
    }
    return true;
}

static_assert(TimecodeFormatTableIsConsistent(), "a timecode format row breaks the rules of its form");
static_assert(DropFrameCountsOf(*FindDisplayRow(kTimeDisplay_2997DF)).perHour == 107892 &&
                  DropFrameCountsOf(*FindDisplayRow(kTimeDisplay_5994DF)).perHour == 215784 &&
                  FindDisplayRow(kTimeDisplay_2997DF)->LabelsPerDay() == 2589408,
              "the drop-frame constants of 29.97 and 59.94");
static_assert(FindModeForRate(FrameRate::Create(kTicks_2997), true) == kTimeDisplay_2997DF &&
                  FindModeForRate(FrameRate::Create(kTicks_2997), false) == kTimeDisplay_2997NDF &&
                  FindModeForRate(FrameRate::Create(kTicks_23976), true) == kTimeDisplay_23976 &&
                  FindModeForRate(FrameRate::Create(kTicks_1000), true) == kTimeDisplay_FromFrameRate,
              "each fixed-rate video mode is the mode of its own rate");

// A format without labels, or whose fields contradict each other (built by hand): timecode
// of no labels a second (the samples row before AtRate), a last field wider than any
// number, drop-frame without labels to drop from, a foot of no frames, a form outside the
// enumeration. Labels need nothing else.
constexpr bool IsMalformed(const TimecodeFormat& inFormat) noexcept {
    if (inFormat.mLastFieldWidth > 20) return true;
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode:
            return inFormat.mLabelsPerSecond == 0 ||
                   (inFormat.IsDropFrame() && inFormat.mDroppedLabels >= inFormat.mLabelsPerSecond);
        case TimecodeForm::kFrameCount: return false;
        case TimecodeForm::kFeetFrames: return inFormat.mFramesPerFoot == 0;
    }
    return true;
}

}  // namespace vemtari::timecode
