// The time display modes as one constant table.
//
// Everything the timecode writer, the timecode reader and the mode descriptions need to
// know about a display mode sits in its row: the shape of its text, the rate it counts
// in, the labels it gives each second, its separators, the width of its last field, the
// drop-frame constants and the frames of a foot of film. A reader sees a mode whole in
// one row, and the writer and the reader cannot disagree about it.
//
// Drop-frame timecode labels 30000/1001 (60000/1001) frames 30 (60) to the second and
// keeps step with the clock by leaving out the labels 00 and 01 (00 to 03) at the start
// of every minute that is not a multiple of ten: ten minutes of labels are then 17982
// frames (35964), 599.9994 seconds of the real rate; a day of labels, 2589408 frames
// (5178816), ends 0.09 seconds before the day does.
//
//   frame 1799   00;00;59;29      frame 1800   00;01;00;02
//   frame 17982  00;10;00;00      frame 107892 01;00;00;00
#pragma once

#include <vemtari/Timecode.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace vemtari::timecode {

// The shape of a mode's text.
enum class TextForm : std::uint8_t {
    Timecode,    // hours, minutes, seconds and a last field
    DropFrame,   // timecode with the drop-frame labels
    FrameCount,  // one signed frame number
    FeetFrames,  // feet "+" frames
};

// Ticks per frame meaning "the caller's rate".
inline constexpr std::int64_t kCallersRate = 0;
// Labels per second meaning "the whole frames per second of the counting rate".
inline constexpr std::uint32_t kLabelsFromRate = 0;
// Last-field width meaning "follows from the counting rate" (LastFieldWidth).
inline constexpr std::uint8_t kWidthFromRate = 0xFF;

struct TimeDisplayRow {
    TimeDisplay mode;
    TextForm form;
    std::int64_t ticksPerFrame;     // the counting rate, or kCallersRate
    std::uint32_t labelsPerSecond;  // frame labels in one second (S), or kLabelsFromRate
    char separator;                 // between hours, minutes and seconds
    char lastSeparator;             // before the last field
    std::uint8_t lastFieldWidth;    // zero-filled digits of the last field (0: no fill)
    bool audio;                     // counts audio time (samples or milliseconds)
    bool dropFrameApplicable;       // a 29.97 or 59.94 mode, drop-frame or not
    // Drop-frame constants, 0 for other modes.
    std::uint32_t droppedLabels;        // D: labels left out at the start of most minutes
    std::uint32_t framesPerHour;        // H
    std::uint32_t framesPer10Min;       // T
    std::uint32_t framesPer10thMinute;  // M: frames of a minute divisible by ten
    // Feet and frames: frames to the foot, 0 for other modes.
    std::uint32_t framesPerFoot;
};

constexpr std::int64_t TicksOf(double inRate) { return FrameRate(inRate).GetTicksPerFrame(); }

inline constexpr std::int64_t kTicks_23976 = TicksOf(24000.0 / 1001.0);
inline constexpr std::int64_t kTicks_24 = TicksOf(24.0);
inline constexpr std::int64_t kTicks_25 = TicksOf(25.0);
inline constexpr std::int64_t kTicks_2997 = TicksOf(30000.0 / 1001.0);
inline constexpr std::int64_t kTicks_30 = TicksOf(30.0);
inline constexpr std::int64_t kTicks_50 = TicksOf(50.0);
inline constexpr std::int64_t kTicks_5994 = TicksOf(60000.0 / 1001.0);
inline constexpr std::int64_t kTicks_60 = TicksOf(60.0);
inline constexpr std::int64_t kTicks_1000 = TicksOf(1000.0);

// Rows are in mode order: 100 to 112 first, then 200 and 201 (see FindTimeDisplayRow).
// clang-format off
inline constexpr std::array kTimeDisplayTable{
    //             mode                         form                 counting rate  S   sep  last width audio  DF?    D  H       T      M     P
    TimeDisplayRow{kTimeDisplay_24,             TextForm::Timecode,  kTicks_24,     24, ':', ':', 2, false, false, 0, 0,      0,     0,    0},
    TimeDisplayRow{kTimeDisplay_25,             TextForm::Timecode,  kTicks_25,     25, ':', ':', 2, false, false, 0, 0,      0,     0,    0},
    TimeDisplayRow{kTimeDisplay_2997DF,         TextForm::DropFrame, kTicks_2997,   30, ';', ';', 2, false, true,  2, 107892, 17982, 1800, 0},
    TimeDisplayRow{kTimeDisplay_2997NDF,        TextForm::Timecode,  kTicks_2997,   30, ':', ':', 2, false, true,  0, 0,      0,     0,    0},
    TimeDisplayRow{kTimeDisplay_30,             TextForm::Timecode,  kTicks_30,     30, ':', ':', 2, false, false, 0, 0,      0,     0,    0},
    TimeDisplayRow{kTimeDisplay_50,             TextForm::Timecode,  kTicks_50,     50, ':', ':', 2, false, false, 0, 0,      0,     0,    0},
    TimeDisplayRow{kTimeDisplay_5994DF,         TextForm::DropFrame, kTicks_5994,   60, ';', ';', 2, false, true,  4, 215784, 35964, 3600, 0},
    TimeDisplayRow{kTimeDisplay_5994NDF,        TextForm::Timecode,  kTicks_5994,   60, ':', ':', 2, false, true,  0, 0,      0,     0,    0},
    TimeDisplayRow{kTimeDisplay_60,             TextForm::Timecode,  kTicks_60,     60, ':', ':', 2, false, false, 0, 0,      0,     0,    0},
    TimeDisplayRow{kTimeDisplay_Frames,         TextForm::FrameCount, kCallersRate, kLabelsFromRate, 0, 0, 0, false, false, 0, 0, 0, 0, 0},
    TimeDisplayRow{kTimeDisplay_23976,          TextForm::Timecode,  kTicks_23976,  24, ':', ':', 2, false, false, 0, 0,      0,     0,    0},
    TimeDisplayRow{kTimeDisplay_16mmFeetFrames, TextForm::FeetFrames, kCallersRate, kLabelsFromRate, 0, '+', 2, false, false, 0, 0, 0, 0, 40},
    TimeDisplayRow{kTimeDisplay_35mmFeetFrames, TextForm::FeetFrames, kCallersRate, kLabelsFromRate, 0, '+', 2, false, false, 0, 0, 0, 0, 16},
    TimeDisplayRow{kTimeDisplay_AudioSamples,   TextForm::Timecode,  kCallersRate,  kLabelsFromRate, ':', ':', kWidthFromRate, true, false, 0, 0, 0, 0, 0},
    TimeDisplayRow{kTimeDisplay_Milliseconds,   TextForm::Timecode,  kTicks_1000,   1000, ':', '.', 3, true, false, 0, 0,     0,     0,    0},
};
// clang-format on

// The index of inMode's row, or kTimeDisplayTable.size() for a value outside the table
// (999 included).
constexpr std::size_t TimeDisplayRowIndex(TimeDisplay inMode) noexcept {
    const auto value = static_cast<std::uint32_t>(inMode);
    if (value - 100u <= 12u) return value - 100u;
    if (value - 200u <= 1u) return 13u + (value - 200u);
    return kTimeDisplayTable.size();
}

// The row of inMode, or nullptr for a value outside the table.
inline const TimeDisplayRow* FindTimeDisplayRow(TimeDisplay inMode) noexcept {
    const std::size_t index = TimeDisplayRowIndex(inMode);
    return index < kTimeDisplayTable.size() ? &kTimeDisplayTable[index] : nullptr;
}

// The rates that have a mode of their own, matched on exact ticks per frame.
struct ModeForRate {
    std::int64_t ticksPerFrame;
    TimeDisplay dropFrameMode;  // when drop-frame is asked for
    TimeDisplay otherMode;      // when it is not
};

inline constexpr std::array kModeForRate{
    ModeForRate{kTicks_23976, kTimeDisplay_23976, kTimeDisplay_23976},
    ModeForRate{kTicks_24, kTimeDisplay_24, kTimeDisplay_24},
    ModeForRate{kTicks_25, kTimeDisplay_25, kTimeDisplay_25},
    ModeForRate{kTicks_2997, kTimeDisplay_2997DF, kTimeDisplay_2997NDF},
    ModeForRate{kTicks_30, kTimeDisplay_30, kTimeDisplay_30},
    ModeForRate{kTicks_50, kTimeDisplay_50, kTimeDisplay_50},
    ModeForRate{kTicks_5994, kTimeDisplay_5994DF, kTimeDisplay_5994NDF},
    ModeForRate{kTicks_60, kTimeDisplay_60, kTimeDisplay_60},
    ModeForRate{TicksOf(22050.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{TicksOf(32000.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{TicksOf(44100.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{TicksOf(48000.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{TicksOf(88200.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{TicksOf(96000.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{TicksOf(192000.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
};
static_assert(kModeForRate.size() == 15, "8 video rates and 7 audio rates have a mode");

// The mode of inRate, or kTimeDisplay_FromFrameRate for a rate without one (which
// GetTimeDisplayForFrameRate reports).
constexpr TimeDisplay FindModeForRate(FrameRate inRate, bool inDropFrame) noexcept {
    for (const ModeForRate& entry : kModeForRate) {
        if (entry.ticksPerFrame == inRate.GetTicksPerFrame())
            return inDropFrame ? entry.dropFrameMode : entry.otherMode;
    }
    return kTimeDisplay_FromFrameRate;
}

// The zero-filled width of a last field counting inRate per second: none up to 10 per
// second, then one digit more than the tens of the whole rate have (2 digits at 11 to
// 109, 3 at 110 to 1099, 4 at 1100 to 10999, 5 at 11000 to 109999), and none from 110000.
constexpr int LastFieldWidth(double inRate) noexcept {
    std::int32_t n = detail::SaturatingTrunc<std::int32_t>(inRate);
    int c = 0;
    while (n > 10) {
        ++c;
        n /= 10;
    }
    return (c >= 1 && c <= 4) ? c + 1 : 0;
}

// The build checks the table against the rules it stands for.
constexpr bool TimeDisplayTableIsConsistent() {
    for (std::size_t i = 0; i < kTimeDisplayTable.size(); ++i) {
        const TimeDisplayRow& row = kTimeDisplayTable[i];
        if (TimeDisplayRowIndex(row.mode) != i) return false;
        const bool fixed = row.ticksPerFrame != kCallersRate;
        if (fixed != (row.labelsPerSecond != kLabelsFromRate)) return false;
        if (fixed && row.lastFieldWidth != LastFieldWidth(static_cast<double>(row.labelsPerSecond))) return false;
        if ((row.form == TextForm::DropFrame) != (row.droppedLabels != 0)) return false;
        if (row.form == TextForm::DropFrame) {
            // Ten minutes: one full minute and nine minutes short of D labels.
            const std::uint32_t minute = 60 * row.labelsPerSecond;
            if (row.framesPer10thMinute != minute) return false;
            if (row.framesPer10Min != 10 * minute - 9 * row.droppedLabels) return false;
            if (row.framesPerHour != 6 * row.framesPer10Min) return false;
        }
        if ((row.form == TextForm::FeetFrames) != (row.framesPerFoot != 0)) return false;
    }
    return true;
}
// Each fixed-rate timecode mode is the mode of its own rate.
constexpr bool ModeForRateMatchesTheTable() {
    for (const ModeForRate& entry : kModeForRate) {
        for (const TimeDisplay mode : {entry.dropFrameMode, entry.otherMode}) {
            const std::size_t index = TimeDisplayRowIndex(mode);
            if (index >= kTimeDisplayTable.size()) return false;
            const TimeDisplayRow& row = kTimeDisplayTable[index];
            if (row.ticksPerFrame != kCallersRate && row.ticksPerFrame != entry.ticksPerFrame) return false;
        }
    }
    return true;
}

static_assert(kTimeDisplayTable.size() == 15, "every display mode has one row");
static_assert(ModeForRateMatchesTheTable(), "a rate's mode counts in another rate");
static_assert(TimeDisplayTableIsConsistent(), "a display mode row breaks the rules of its form");

}  // namespace vemtari::timecode
