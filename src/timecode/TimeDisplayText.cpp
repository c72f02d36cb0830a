// The display modes' timecode text: TimeToTimecode, TimecodeToTime and their rational
// forms, as adapters over the timecode text engine (TimecodeText.h).
//
// A display mode is a row of the format table read with the caller's rate. The engine
// writes and reads its text; what the display modes do besides is done here, and only
// here:
//   - a mode that counts the caller's rate (frame counts, feet and frames, samples) counts
//     the rate as given, however slow, fast or zero, with the reports of
//     GetFrameRateForTimeDisplay; a value outside the table counts the zero rate;
//   - a negative time is written with its hours counted back from 23 unless signed;
//   - reading carries the last field at the caller's rate (1000 a second for milliseconds)
//     and packs digits by it, a single number after a separator counts the caller's
//     frames, the products wrap in 64 bits and the time wraps into the mode's day of
//     labels; what cannot be read is kTime_Invalid;
//   - a drop-frame label 01 that drop-frame leaves out, and a carry at a rate that is not
//     whole that leaves the last field above the rate, are reported; frames of the zero
//     rate are a contract error (TickTime's);
//   - kTimecodeFlag_AdjustOneFrame moves the result by a frame.

#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>
#include <vemtari/TimecodeReading.h>

#include <cstddef>
#include <cstdint>

#include "../common/Checks.h"
#include "TimecodeText.h"

namespace vemtari {
namespace {

using orlisk::UTF16Char;
using timecode::Days;
using timecode::HMSF;
using timecode::kDisplayModeRows;
using timecode::kTimecodeFormatTable;
using timecode::TextUnits;

// A value outside the table is written and read as timecode in the rate that
// GetFrameRateForTimeDisplay gives it (the zero rate, after its report).
constexpr TimecodeFormat kUnknownModeRow{{},
                                         kTimeDisplay_FromFrameRate,
                                         TimecodeForm::kTimecode,
                                         kTimecodeCallersRate,
                                         0,
                                         0,
                                         ':',
                                         ':',
                                         0,
                                         0,
                                         TimecodeDays::kWrap,
                                         kTimecodeNoRow,
                                         {}};

// kTimeDisplay_FromFrameRate resolved as GetTimeDisplayForFrameRate(inFrameRate, true)
// resolves it; only a rate without a mode of its own goes there, for its report.
[[gnu::noinline]] TimeDisplay ModeForRate(FrameRate inFrameRate) {
    const TimeDisplay mode = timecode::FindModeForRate(inFrameRate, true);
    return mode != kTimeDisplay_FromFrameRate ? mode : GetTimeDisplayForFrameRate(inFrameRate, true);
}

// The index of a mode's row, kDisplayModeRows for a value outside the table.
inline std::size_t RowIndexOf(TimeDisplay inMode, FrameRate inFrameRate) {
    return timecode::DisplayRowIndex(inMode != kTimeDisplay_FromFrameRate ? inMode : ModeForRate(inFrameRate));
}

// The row of a display row index (kDisplayModeRows for a value outside the table).
const TimecodeFormat& RowAt(std::size_t inIndex) noexcept {
    return inIndex < kDisplayModeRows ? kTimecodeFormatTable[inIndex] : kUnknownModeRow;
}

// Whole frames per second of a rate; 0 below one frame per second (and for NaN).
std::uint64_t WholeFramesPerSecond(FrameRate inRate) noexcept {
    const double value = inRate.GetValue();
    return value >= 1.0 ? detail::SaturatingTrunc<std::uint64_t>(value) : 0;
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// Timecode counted in the rate GetFrameRateForTimeDisplay gives (with its reports):
// samples, and a value outside the table, labelled at the rate's whole frames a second
// (none below one a second: the whole count is the last field) in the display modes'
// width for that rate.
UTF16Char* PutCallersRateTimecode(UTF16Char* ioText, TickTime inTime, FrameRate inFrameRate, std::size_t inIndex,
                                  const TimecodeFormat& inRow, TimecodeFlags inFlags) {
    const FrameRate rate = timecode::CountingRate(inIndex, inFrameRate);
    HMSF fields;
    timecode::SplitFrames<std::uint64_t>(detail::Magnitude(inTime.ToFrame64(rate)), WholeFramesPerSecond(rate), fields);
    const bool negative = inTime < kTime_Zero;
    const bool positive = inTime > kTime_Zero;
    const auto width = static_cast<std::size_t>(timecode::LastFieldWidth(rate.GetValue()));
    return timecode::PutTimecode<UTF16Char>(ioText, fields, negative, positive, inFlags,
                                            timecode::SeparatorUnit<UTF16Char>(inRow.mSeparator),
                                            timecode::SeparatorUnit<UTF16Char>(inRow.mLastSeparator), width,
                                            Days::kDisplayMode);
}

// TimeToTimecode in a mode without a fixed rate of its own, counted in the caller's rate.
[[gnu::noinline]] UTF16String CallersRateText(TickTime inTime, FrameRate inFrameRate, std::size_t inIndex,
                                              TimecodeFlags inFlags) {
    const TimecodeFormat& row = RowAt(inIndex);
    TextUnits<UTF16Char> units;
    UTF16Char* const begin = units.data();
    const UTF16Char* end = row.mForm == TimecodeForm::kTimecode
                               ? PutCallersRateTimecode(begin, inTime, inFrameRate, inIndex, row, inFlags)
                               : timecode::PutText(begin, inTime, row, inFrameRate, inFlags, Days::kDisplayMode);
    return UTF16String(begin, static_cast<std::size_t>(end - begin));
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

// Stores inFrames frames of inFrameRate in outTime; false when their ticks leave 64 bits,
// so that text counting more frames than any time can hold is refused rather than
// wrapped. The zero rate still meets the contract of the frame constructor.
bool FramesToTime(std::int64_t inFrames, FrameRate inFrameRate, TickTime& outTime) {
    if (inFrameRate == kFrameRate_Zero) outTime = TickTime(inFrames, inFrameRate);
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(inFrames, inFrameRate.GetTicksPerFrame(), &ticks)) return false;
    outTime = TickTime::TicksToTime(ticks);
    return true;
}

// Moves ioTime by inFrames frames of inFrameRate as AddFrames does; false, leaving ioTime
// as it was, when the ticks leave 64 bits.
bool AddFramesWithin64Bits(TickTime& ioTime, std::int64_t inFrames, FrameRate inFrameRate) {
    std::int64_t step = 0;
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(inFrames, inFrameRate.GetTicksPerFrame(), &step) ||
        __builtin_add_overflow(ioTime.GetTicks(), step, &ticks))
        return false;
    ioTime = TickTime::TicksToTime(ticks);
    return true;
}

// The length of a day of labels in ticks: 24 hours for the modes counting in the caller's
// rate and for those whose labels keep the clock's seconds; a day of labels of a fixed
// timecode row otherwise (86486.4 s at 23.976 and the NTSC non-drop modes, 86399.9136 s at
// drop-frame), so that the last labels of a day read back as themselves.
constexpr std::int64_t DayOfLabels(const TimecodeFormat& inRow) noexcept {
    if (inRow.mForm != TimecodeForm::kTimecode || inRow.CountsCallersRate()) return timecode::kTicksPerDay;
    const std::int64_t day = inRow.LabelsPerDay() * inRow.mTicksPerFrame;  // the table's rows: below 2^57
    return day > 0 ? day : timecode::kTicksPerDay;
}

// Joins carried fields (hours below 24, minutes and seconds below 60) into a time,
// negated for negative text and brought into one day of labels: labels of a fixed rate,
// clock seconds of the caller's rate (with GetFrameRateForTimeDisplay's reports, and the
// zero rate's contract error). Products wrap in 64 bits; the day wrap brings them back.
TickTime HMSFToTime(FrameRate inFrameRate, std::size_t inIndex, const TimecodeFormat& inRow, const HMSF& inFields,
                    bool inNegative) {
    TickTime time;
    if (!inRow.CountsCallersRate()) {
        if (inRow.IsDropFrame()) {
            // Label 01 of a minute that drops it reads as the frame before the minute.
            ORLISK_ASSERT_FIXED(!(inFields.minutes % 10 != 0 && inFields.seconds == 0 && inFields.frames == 1),
                                "inFrames != 1", "", "vemtari::NTSCDropFrame_HMSFToTime");
        }
        const std::uint64_t frame = timecode::WrappingFrameOfLabel(inFields, inRow);
        time = TickTime::TicksToTime(detail::WrapMul(inRow.mTicksPerFrame, static_cast<std::int64_t>(frame)));
    } else {
        const FrameRate rate = timecode::CountingRate(inIndex, inFrameRate);
        const std::uint64_t seconds = (inFields.hours * 60 + inFields.minutes) * 60 + inFields.seconds;
        time = TickTime(static_cast<std::int64_t>(timecode::ClockSecondsFrame(rate, seconds, inFields.frames)), rate);
    }
    if (inNegative) time = -time;
    return TickTime::TicksToTime(timecode::WrapIntoOneDay(time.GetTicks(), DayOfLabels(inRow)));
}

// Timecode, audio-sample, millisecond and frame-count text (everything but feet and
// frames). inBegin and inEnd bound a text of at least one unit.
TickTime SMPTEStringToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate, std::size_t inIndex,
                           const TimecodeFormat& inRow, bool inAdjust) {
    const bool frameCount = inRow.mForm == TimecodeForm::kFrameCount;
    const FrameRate countingRate = timecode::TextCountingRate(inRow, inFrameRate);
    timecode::ScannedText text;
    timecode::PlacedFields placed;
    const timecode::ScanFault fault = frameCount ? ScanText(inBegin, inEnd, timecode::Shape::kFrameCount, text)
                                                 : ScanTimecode(inBegin, inEnd, countingRate, text, placed);
    if (fault.error != TimecodeError::kNone) return kTime_Invalid;
    const bool negative = text.negative;

    // A single number read as frames of the caller's rate: no carry, no wrap. The count is
    // signed first, so that the adjustment moves it away from zero, and a count whose ticks
    // leave 64 bits, before or after the adjustment, is refused.
    if (frameCount || timecode::IsLoneCount(text)) {
        const auto value = static_cast<std::int64_t>(frameCount ? text.values[0] : placed.fields.frames);
        TickTime time;
        if (!FramesToTime(negative ? -value : value, inFrameRate, time)) return kTime_Invalid;
        if (inAdjust &&
            !AddFramesWithin64Bits(time, OneFrameAdjustment(TimecodeCount::kFrames, negative, time), inFrameRate))
            return kTime_Invalid;
        return time;
    }

    HMSF fields = placed.fields;
    const timecode::CarryRule rule =
        inIndex < kDisplayModeRows && countingRate.GetTicksPerFrame() == inRow.mTicksPerFrame
            ? timecode::kRowCode[inIndex].ownRateCarry
            : timecode::CarryRuleOf(countingRate);
    if (timecode::CarryLastField(rule, fields.frames, fields.seconds)) {
        ORLISK_ASSERT_FIXED(!(fields.frames > rule.perSecond),
                            "!(frames > frameRate.GetValue() && frameRate.GetValue() >= 1)", "",
                            "vemtari::SMPTEStringToTime");
    }
    std::uint32_t normalized = 0;  // the display modes do not say
    timecode::CarryFields(fields, true, normalized);

    TickTime time = HMSFToTime(inFrameRate, inIndex, inRow, fields, negative);
    if (inAdjust) time.AddFrames(OneFrameAdjustment(TimecodeCount::kLabel, negative, time), inFrameRate);
    return time;
}

// Feet and frames text of the caller's rate: frames of a foot or more simply add; refused
// beyond 2^63-1 frames or 64 bits of ticks, before or after the adjustment.
TickTime FeetFramesStringToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate,
                                const TimecodeFormat& inRow, bool inAdjust) {
    timecode::ScannedText text;
    timecode::Field feet;
    timecode::Field frames;
    if (ScanText(inBegin, inEnd, timecode::Shape::kFeetFrames, text).error != TimecodeError::kNone ||
        !timecode::PlaceFeetFrames(text, feet, frames))
        return kTime_Invalid;
    const std::uint64_t perFoot = inRow.mFramesPerFoot;
    if (feet.value > (timecode::kLargestField - frames.value) / perFoot) return kTime_Invalid;  // beyond 2^63-1 frames
    const auto total = static_cast<std::int64_t>(perFoot * feet.value + frames.value);
    TickTime time;
    if (!FramesToTime(text.negative ? -total : total, inFrameRate, time)) return kTime_Invalid;
    if (inAdjust &&
        !AddFramesWithin64Bits(time, OneFrameAdjustment(TimecodeCount::kFeetFrames, text.negative, time), inFrameRate))
        return kTime_Invalid;
    return time;
}

// TimecodeToTime of text that is not a plain label read in its row's own rate.
[[gnu::noinline]] TickTime TextOfAnyModeToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate,
                                               std::size_t inIndex, bool inAdjust) {
    const TimecodeFormat& row = RowAt(inIndex);
    if (row.mForm == TimecodeForm::kFeetFrames)
        return FeetFramesStringToTime(inBegin, inEnd, inFrameRate, row, inAdjust);
    return SMPTEStringToTime(inBegin, inEnd, inFrameRate, inIndex, row, inAdjust);
}

}  // namespace

UTF16String TimeToTimecode(TickTime inTime, FrameRate inFrameRate, TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    const std::size_t index = RowIndexOf(inTimeDisplay, inFrameRate);
    if (index < kDisplayModeRows) {
        if (const auto rowText = timecode::kRowCode[index].timeToTimecode) return rowText(inTime, inFlags);
    }
    return CallersRateText(inTime, inFrameRate, index, inFlags);
}

UTF16String RatioTimeToTimecode(boost::rational<std::int64_t> inRatioTime, FrameRate inFrameRate,
                                TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    return TimeToTimecode(RatioTimeToTime(inRatioTime), inFrameRate, inTimeDisplay, inFlags);
}

TickTime TimecodeToTime(const UTF16String& inTimecodeString, FrameRate inFrameRate, TimeDisplay inTimeDisplay,
                        TimecodeFlags inFlags) {
    ORLISK_ASSERT(!inTimecodeString.empty(), "vemtari::TimecodeToTime");
    if (inTimecodeString.empty()) return kTime_Zero;
    const std::size_t index = RowIndexOf(inTimeDisplay, inFrameRate);
    const bool adjust = inFlags.IsSet(kTimecodeFlag_AdjustOneFrame);
    const UTF16Char* begin = inTimecodeString.data();
    const UTF16Char* end = begin + inTimecodeString.size();
    if (index < kDisplayModeRows && !adjust) {
        if (const auto plainLabel = timecode::kRowCode[index].plainLabelTicks) {
            if (const std::int64_t ticks = plainLabel(begin, end, inFrameRate); ticks >= 0)
                return TickTime::TicksToTime(ticks);
        }
    }
    return TextOfAnyModeToTime(begin, end, inFrameRate, index, adjust);
}

boost::rational<std::int64_t> TimecodeToRatioTime(const UTF16String& inTimecodeString, FrameRate inFrameRate,
                                                  TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    return TimeToRatioTime(TimecodeToTime(inTimecodeString, inFrameRate, inTimeDisplay, inFlags));
}

}  // namespace vemtari
