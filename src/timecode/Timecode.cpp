// Timecode text: writing times in every display mode and reading them back.
//
// Both directions read the mode's row of TimeDisplayTable.h. Text is built digit by digit
// in a small buffer of 16-bit units on the stack and becomes the result string in one
// step, so writing allocates once and never consults a locale; reading walks the caller's
// units once and allocates nothing. The modes of fixed rates are written by one instance
// of the writer per row, in which the rate, the labels and the separators are constants.
//
// Arithmetic. Field values are magnitudes held in unsigned 64-bit integers. The reader
// accepts fields up to 2^63-1 and carries them exactly (an hours field of 10^12 wraps
// modulo 24 like one of 25), so no input overflows. Frame numbers are turned into ticks
// with the wrapping multiplication of TickTime.
//
//   25 fps, 1 s 5 frames        "00:00:01:05"       frame 30 at 25 fps
//   29.97 DF, frame 1800        "00;01;00;02"       label 00 and 01 skipped
//   48000 Hz, 1 s 1 sample      "00:00:01:00001"    five-digit last field
//   35 mm at 24 fps, 17 frames  "1+01"              16 frames to the foot

#include <vemtari/Timecode.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "../orlisk/Checks.h"
#include "TimeDisplayTable.h"

namespace vemtari {
namespace {

using orlisk::UTF16Char;
using timecode::kCallersRate;
using timecode::kWidthFromRate;
using timecode::TextForm;
using timecode::TimeDisplayRow;

constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr std::uint64_t kLargestField = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// A value outside the table is written and read as timecode in the rate that
// GetFrameRateForTimeDisplay gives it (the zero rate, after its report).
constexpr TimeDisplayRow kUnknownModeRow{kTimeDisplay_FromFrameRate,
                                         TextForm::Timecode,
                                         kCallersRate,
                                         timecode::kLabelsFromRate,
                                         ':',
                                         ':',
                                         kWidthFromRate,
                                         false,
                                         false,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0};

// kTimeDisplay_FromFrameRate resolved as GetTimeDisplayForFrameRate(inFrameRate, true)
// resolves it; only a rate without a mode of its own goes there, for its report.
TimeDisplay ResolvedMode(TimeDisplay inMode, FrameRate inFrameRate) {
    if (inMode != kTimeDisplay_FromFrameRate) return inMode;
    const TimeDisplay mode = timecode::FindModeForRate(inFrameRate, true);
    return mode != kTimeDisplay_FromFrameRate ? mode : GetTimeDisplayForFrameRate(inFrameRate, true);
}

const TimeDisplayRow& RowOf(TimeDisplay inMode) noexcept {
    const TimeDisplayRow* row = timecode::FindTimeDisplayRow(inMode);
    return row != nullptr ? *row : kUnknownModeRow;
}

constexpr std::uint64_t Magnitude(std::int64_t inValue) noexcept {
    return inValue < 0 ? 0 - static_cast<std::uint64_t>(inValue) : static_cast<std::uint64_t>(inValue);
}

// The frame of a fixed counting rate that inTime falls in, truncated toward zero, as a
// magnitude (ToFrame64 for a rate known to be positive).
constexpr std::uint64_t FrameMagnitude(TickTime inTime, std::int64_t inTicksPerFrame) noexcept {
    return Magnitude(inTime.GetTicks()) / static_cast<std::uint64_t>(inTicksPerFrame);
}

// Whole frames per second of a rate; 0 below one frame per second (and for NaN).
std::uint64_t WholeFramesPerSecond(FrameRate inRate) noexcept {
    const double value = inRate.GetValue();
    return value >= 1.0 ? detail::SaturatingTrunc<std::uint64_t>(value) : 0;
}

// The labels per second of the NTSC family's timecode: 30 for 30000/1001, 60 for
// 60000/1001, 24 for 24000/1001; 0 for any other rate.
constexpr std::uint64_t NominalLabelsPerSecond(FrameRate inRate) noexcept {
    switch (inRate.GetTicksPerFrame()) {
        case timecode::kTicks_2997: return 30;
        case timecode::kTicks_5994: return 60;
        case timecode::kTicks_23976: return 24;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// Two decimal digits of every number below 100, as 16-bit units.
constexpr std::array<std::array<UTF16Char, 2>, 100> kDigitPairs = [] {
    std::array<std::array<UTF16Char, 2>, 100> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[i][0] = static_cast<UTF16Char>('0' + i / 10);
        pairs[i][1] = static_cast<UTF16Char>('0' + i % 10);
    }
    return pairs;
}();

// The longest text: a sign, three two-digit fields with their separators and a 19-digit
// last field, or a sign, 19 digits of feet, "+" and two of frames.
using TextUnits = std::array<UTF16Char, 32>;

inline UTF16String ToString(const TextUnits& inUnits, const UTF16Char* inEnd) {
    return UTF16String(inUnits.data(), static_cast<std::size_t>(inEnd - inUnits.data()));
}

// Each writer below puts its text at ioText and returns the end of what it wrote.

// Powers of ten up to 10^19, the largest below 2^64.
constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// The decimal digits of inValue (1 for 0), without branches: the bit length times
// 1233 / 4096 (just below log10(2)) gives the digits or one less, one comparison settles it.
constexpr std::size_t DecimalDigits(std::uint64_t inValue) noexcept {
    const std::uint64_t value = inValue | 1;  // 0 has the one digit of 1
    const auto bits = static_cast<std::size_t>(std::bit_width(value));
    const std::size_t guess = bits * 1233 >> 12;  // at most 19
    return guess + 1 - (value < kPowersOfTen[guess] ? 1 : 0);
}

// inValue zero-filled to inWidth digits.
constexpr std::size_t UnsignedLength(std::uint64_t inValue, std::size_t inWidth) noexcept {
    return std::max(DecimalDigits(inValue), inWidth);
}

inline UTF16Char* PutPair(UTF16Char* ioText, std::uint64_t inValue) noexcept {
    std::memcpy(ioText, kDigitPairs[inValue].data(), sizeof(kDigitPairs[inValue]));
    return ioText + 2;
}

// Writes the digits two at a time from the right; once the value runs out the pairs
// are "00", which is the zero fill. The loop runs by length only, so it branches the
// same way for every value of a given width.
inline UTF16Char* PutUnsigned(UTF16Char* ioText, std::uint64_t inValue, std::size_t inWidth) noexcept {
    const std::size_t length = UnsignedLength(inValue, inWidth);
    UTF16Char* digit = ioText + length;
    for (std::size_t left = length; left >= 2; left -= 2) {
        digit -= 2;
        PutPair(digit, inValue % 100);
        inValue /= 100;
    }
    if (digit != ioText) *ioText = static_cast<UTF16Char>('0' + inValue);  // an odd length's first digit
    return ioText + length;
}

// An hours, minutes or seconds field: two digits below 100 when inFill is set.
inline UTF16Char* PutField(UTF16Char* ioText, std::uint64_t inValue, bool inFill) noexcept {
    if (inValue >= 100) return PutUnsigned(ioText, inValue, 0);
    if (inValue >= 10 || inFill) return PutPair(ioText, inValue);
    *ioText = static_cast<UTF16Char>('0' + inValue);
    return ioText + 1;
}

struct HMSF {
    std::uint64_t hours = 0;
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
    std::uint64_t frames = 0;  // frames, samples or milliseconds
};

// Drop-frame labels of the frame inFrame (a magnitude) of the row's rate. Each block of
// ten minutes holds T frames and 10 M labels; inside a block, the frames past the first
// minute skip D labels at each minute start. Counting the labels first lets the fields
// come from one number:
//   k = (n - D) / (M - D) minute starts passed for a frame n >= D of its block
//   labels = 10 M * (frame / T) + n + D * k
constexpr void NTSCDropFrame_TimeToHMSF(std::uint64_t inFrame, const TimeDisplayRow& inRow, HMSF& outFields) noexcept {
    const std::uint64_t perSecond = inRow.labelsPerSecond;
    const std::uint64_t dropped = inRow.droppedLabels;
    const std::uint64_t inBlock = inFrame % inRow.framesPer10Min;
    const std::uint64_t skipped =
        inBlock >= dropped ? dropped * ((inBlock - dropped) / (inRow.framesPer10thMinute - dropped)) : 0;
    const std::uint64_t labels = 10 * inRow.framesPer10thMinute * (inFrame / inRow.framesPer10Min) + inBlock + skipped;
    outFields.frames = labels % perSecond;
    outFields.seconds = labels / perSecond % 60;
    outFields.minutes = labels / (60 * perSecond) % 60;
    outFields.hours = labels / (3600 * perSecond);
}

// Hours, minutes, seconds and frames of inFrame (a magnitude) at inPerSecond labels a
// second; below one label a second the whole count is the last field.
constexpr void SplitFrames(std::uint64_t inFrame, std::uint64_t inPerSecond, HMSF& outFields) noexcept {
    if (inPerSecond == 0) {
        outFields.frames = inFrame;
        return;
    }
    const std::uint64_t seconds = inFrame / inPerSecond;
    outFields.frames = inFrame % inPerSecond;
    outFields.seconds = seconds % 60;
    outFields.minutes = seconds / 60 % 60;
    outFields.hours = seconds / 3600;
}

// Writes timecode fields of a time (negative: before zero) with the flags: the sign, the
// hours (wrapped into a day, counted back from 23 before zero without a sign), minutes,
// seconds and the last field, zero-filled to inLastFieldWidth.
// Always inlined, so that each row's writer sees its separators and width as constants.
[[gnu::always_inline]] inline UTF16String WriteTimecode(const HMSF& inFields, bool inNegative, bool inPositive,
                                                        TimecodeFlags inFlags, UTF16Char inSeparator,
                                                        UTF16Char inLastSeparator, std::size_t inLastFieldWidth) {
    const bool showSign = inFlags.IsSet(kTimecodeFlag_ShowSign);
    const bool fill = !inFlags.IsSet(kTimecodeFlag_NoLeadingZeros);
    TextUnits units;
    UTF16Char* text = units.data();
    if (showSign && (inPositive || inNegative)) *text++ = inNegative ? u'-' : u'+';
    if (!inFlags.IsSet(kTimecodeFlag_OmitHours)) {
        const std::uint64_t hours = inFields.hours % 24;
        text = PutField(text, inNegative && !showSign ? 23 - hours : hours, fill);
        *text++ = inSeparator;
    }
    text = PutField(text, inFields.minutes, fill);
    *text++ = inSeparator;
    text = PutField(text, inFields.seconds, fill);
    *text++ = inLastSeparator;
    text = PutUnsigned(text, inFields.frames, fill ? inLastFieldWidth : 0);
    return ToString(units, text);
}

// The text of a mode with a fixed counting rate. One instance per row, so that the row's
// rate, labels and separators are constants and every division becomes a multiplication.
template <TimeDisplayRow kRow>
UTF16String FixedRateTimecode(TickTime inTime, TimecodeFlags inFlags) {
    HMSF fields;
    if constexpr (kRow.ticksPerFrame != kCallersRate) {
        const std::uint64_t frame = FrameMagnitude(inTime, kRow.ticksPerFrame);
        if constexpr (kRow.form == TextForm::DropFrame) {
            NTSCDropFrame_TimeToHMSF(frame, kRow, fields);
        } else {
            SplitFrames(frame, kRow.labelsPerSecond, fields);
        }
    }
    return WriteTimecode(fields, inTime<kTime_Zero, inTime> kTime_Zero, inFlags, static_cast<UTF16Char>(kRow.separator),
                         static_cast<UTF16Char>(kRow.lastSeparator), kRow.lastFieldWidth);
}

using FixedRateWriter = UTF16String (*)(TickTime, TimecodeFlags);

template <std::size_t... kIndex>
constexpr std::array<FixedRateWriter, sizeof...(kIndex)> MakeFixedRateWriters(std::index_sequence<kIndex...>) {
    return {{(timecode::kTimeDisplayTable[kIndex].ticksPerFrame != kCallersRate &&
                      timecode::kTimeDisplayTable[kIndex].form != TextForm::FeetFrames
                  ? &FixedRateTimecode<timecode::kTimeDisplayTable[kIndex]>
                  : nullptr)...}};
}

// By row index: the writer of each fixed-rate timecode row, null for the others.
constexpr auto kFixedRateWriters = MakeFixedRateWriters(std::make_index_sequence<timecode::kTimeDisplayTable.size()>{});

// The timecode fields of inTime's magnitude in a mode counted in the caller's rate (or
// the zero rate of a mode outside the table), and the width of the last field.
HMSF TimeToHMSF(TickTime inTime, FrameRate inFrameRate, TimeDisplay inTimeDisplay, const TimeDisplayRow& inRow,
                std::size_t& outLastFieldWidth) {
    ORLISK_ASSERT_FIXED(inRow.form != TextForm::FeetFrames,
                        "inTimeDisplay != kTimeDisplay_16mmFeetFrames && inTimeDisplay != kTimeDisplay_35mmFeetFrames",
                        "", "vemtari::TimeToHMSF");
    HMSF fields;
    const FrameRate rate = GetFrameRateForTimeDisplay(inTimeDisplay, inFrameRate);
    SplitFrames(Magnitude(inTime.ToFrame64(rate)), WholeFramesPerSecond(rate), fields);
    outLastFieldWidth = static_cast<std::size_t>(timecode::LastFieldWidth(rate.GetValue()));
    return fields;
}

// Feet and frames of inTime's magnitude, counted in the caller's rate.
void TimeToFeetFrames(TickTime inTime, FrameRate inFrameRate, const TimeDisplayRow& inRow, std::uint64_t& outFeet,
                      std::uint64_t& outFrames) {
    ORLISK_ASSERT_FIXED(inRow.form == TextForm::FeetFrames,
                        "inTimeDisplay == kTimeDisplay_16mmFeetFrames || inTimeDisplay == kTimeDisplay_35mmFeetFrames",
                        "", "vemtari::TimeToFeetFrames");
    const std::uint64_t perFoot = inRow.framesPerFoot != 0 ? inRow.framesPerFoot : 40;
    const std::uint64_t frame = Magnitude(inTime.ToFrame64(inFrameRate));
    outFeet = frame / perFoot;
    outFrames = frame % perFoot;
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

constexpr bool IsTimecodeSeparator(UTF16Char inUnit) noexcept {
    return inUnit == ':' || inUnit == ';' || inUnit == '.';
}
constexpr bool IsFeetFramesSeparator(UTF16Char inUnit) noexcept { return IsTimecodeSeparator(inUnit) || inUnit == '+'; }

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

// A joined time beyond one day is brought back into it, exactly 24 hours staying:
// times above 24 hours lie in (0, 24 h] afterwards, times below minus 24 hours in
// [-24 h, 0).
constexpr std::int64_t WrapIntoOneDay(std::int64_t inTicks) noexcept {
    constexpr auto kDay = static_cast<std::uint64_t>(kTicksPerDay);
    if (inTicks > kTicksPerDay) return static_cast<std::int64_t>((static_cast<std::uint64_t>(inTicks) - 1) % kDay + 1);
    if (inTicks < -kTicksPerDay) return -static_cast<std::int64_t>((Magnitude(inTicks) - 1) % kDay + 1);
    return inTicks;
}

// The frame number of drop-frame labels. A label the minute does not have (00 to D-1 in
// the first second of a minute not divisible by ten) reads as a frame near the minute's
// first frame B: 00 as B, label f from 01 as B + f - D.
std::uint64_t NTSCDropFrame_HMSFToTime(std::uint64_t inHours, std::uint64_t inMinutes, std::uint64_t inSeconds,
                                       std::uint64_t inFrames, const TimeDisplayRow& inRow) {
    const std::uint64_t perSecond = inRow.labelsPerSecond;
    const std::uint64_t dropped = inRow.droppedLabels;
    const std::uint64_t tens = inMinutes / 10;
    const std::uint64_t ones = inMinutes % 10;
    const std::uint64_t base = inHours * inRow.framesPerHour + tens * inRow.framesPer10Min;
    if (ones == 0) return base + inSeconds * perSecond + inFrames;
    const std::uint64_t minuteStart =
        base + inRow.framesPer10thMinute + (ones - 1) * (inRow.framesPer10thMinute - dropped);
    if (inSeconds != 0) return minuteStart + (perSecond - dropped) + (inSeconds - 1) * perSecond + inFrames;
    if (inFrames > 0) {
        ORLISK_ASSERT(inFrames != 1, "vemtari::NTSCDropFrame_HMSFToTime");
        return minuteStart + inFrames - dropped;
    }
    return minuteStart;
}

// Joins carried fields (hours below 24, minutes and seconds below 60) into a time,
// negated for negative text and brought into one day.
TickTime HMSFToTime(FrameRate inFrameRate, TimeDisplay inTimeDisplay, const TimeDisplayRow& inRow,
                    std::uint64_t inHours, std::uint64_t inMinutes, std::uint64_t inSeconds, std::uint64_t inFrames,
                    bool inNegative) {
    ORLISK_ASSERT_FIXED(inRow.form != TextForm::FeetFrames,
                        "inTimeDisplay != kTimeDisplay_16mmFeetFrames && inTimeDisplay != kTimeDisplay_35mmFeetFrames",
                        "", "vemtari::HMSFToTime");
    const std::uint64_t seconds = (inHours * 60 + inMinutes) * 60 + inSeconds;
    TickTime time;
    if (inRow.form == TextForm::FrameCount) {
        ORLISK_ASSERT((inHours == 0) && (inMinutes == 0) && (inSeconds == 0), "vemtari::HMSFToTime");
        if (!FramesToTime(static_cast<std::int64_t>(inFrames), inFrameRate, time)) return kTime_Invalid;
    } else if (inRow.form == TextForm::DropFrame) {
        const std::uint64_t frame = NTSCDropFrame_HMSFToTime(inHours, inMinutes, inSeconds, inFrames, inRow);
        time = TickTime::TicksToTime(detail::WrapMul(inRow.ticksPerFrame, static_cast<std::int64_t>(frame)));
    } else if (inRow.ticksPerFrame != kCallersRate) {
        const std::uint64_t frame = seconds * inRow.labelsPerSecond + inFrames;
        time = TickTime::TicksToTime(detail::WrapMul(inRow.ticksPerFrame, static_cast<std::int64_t>(frame)));
    } else {
        const FrameRate rate = GetFrameRateForTimeDisplay(inTimeDisplay, inFrameRate);
        // At a rate that is not whole the carry can leave many frames; their ticks wrap like
        // those of the fixed rates above, and the day wrap below brings the time back.
        const std::uint64_t frame =
            detail::SaturatingTrunc<std::uint64_t>(rate.GetValue() * static_cast<double>(seconds)) + inFrames;
        time = TickTime(static_cast<std::int64_t>(frame), rate);
    }
    if (inNegative) time = -time;
    return TickTime::TicksToTime(WrapIntoOneDay(time.GetTicks()));
}

// How a last field above its counting rate carries into seconds: when it is greater than
// the rate, whole seconds' worth of frames move to the seconds field. The NTSC family
// carries at its nominal 30, 60 or 24 labels (30 frames at 29.97 are a second and no
// frames), every other rate at its whole frames per second; a rate that is not a whole
// number counts the seconds in its exact value, which can leave the field above the rate.
struct CarryRule {
    std::uint64_t above = UINT64_MAX;      // the field carries when greater than this (floor of the rate)
    std::uint64_t perSecond = UINT64_MAX;  // frames that one carried second takes
    double rate = 0.0;                     // the rate itself, for rates that are not whole
    bool whole = true;                     // perSecond divides exactly
};

// No carry below one frame per second (the zero rate included) or at 2^63 and more.
constexpr CarryRule CarryRuleOf(FrameRate inRate) noexcept {
    const double value = inRate.GetValue();
    CarryRule rule;
    if (!(value >= 1.0 && value < 9223372036854775808.0)) return rule;
    rule.above = static_cast<std::uint64_t>(value);  // field > value <=> field > floor(value)
    rule.perSecond = rule.above;
    rule.rate = value;
    rule.whole = static_cast<double>(rule.above) == value;
    if (const std::uint64_t nominal = NominalLabelsPerSecond(inRate); nominal != 0) {
        rule.perSecond = nominal;
        rule.whole = true;
    }
    return rule;
}

// The carry rule of each row's own rate, for the common case of text read at that rate.
template <std::size_t... kIndex>
constexpr std::array<CarryRule, sizeof...(kIndex)> MakeRowCarryRules(std::index_sequence<kIndex...>) {
    // A row of the caller's rate holds 0 ticks, which has no frame boundaries to carry at.
    return {{(timecode::kTimeDisplayTable[kIndex].ticksPerFrame == kCallersRate
                  ? CarryRule{}
                  : CarryRuleOf(FrameRate::Create(timecode::kTimeDisplayTable[kIndex].ticksPerFrame)))...}};
}
constexpr auto kRowCarryRules = MakeRowCarryRules(std::make_index_sequence<timecode::kTimeDisplayTable.size()>{});

// The largest field to which any digit can still be appended.
constexpr std::uint64_t kAppendLimit = (kLargestField - 9) / 10;

// Appends inDigit to a field that has reached kAppendLimit; false past 2^63-1.
constexpr bool AppendLastDigits(std::uint64_t& ioField, std::uint64_t inDigit) noexcept {
    if (ioField > kLargestField / 10 || (ioField == kLargestField / 10 && inDigit > kLargestField % 10)) return false;
    ioField = ioField * 10 + inDigit;
    return true;
}

// Reads the four fields of text shaped as the writer shapes it, "hh:mm:ss:" with two
// digits each and a last field of 1 to 18 digits (any of the separators), into
// outFields. False for any other text, which the general scan then reads; both read
// the same fields from such text.
inline bool ReadFourPlainFields(const UTF16Char* inBegin, const UTF16Char* inEnd,
                                std::array<std::uint64_t, 4>& outFields) noexcept {
    const std::ptrdiff_t length = inEnd - inBegin;
    if (length < 10 || length > 27) return false;
    const auto digitAt = [inBegin](std::size_t inIndex) { return static_cast<std::uint64_t>(inBegin[inIndex]) - '0'; };
    const std::uint64_t h0 = digitAt(0), h1 = digitAt(1), m0 = digitAt(3), m1 = digitAt(4), s0 = digitAt(6),
                        s1 = digitAt(7);
    if (h0 > 9 || h1 > 9 || m0 > 9 || m1 > 9 || s0 > 9 || s1 > 9) return false;
    if (!IsTimecodeSeparator(inBegin[2]) || !IsTimecodeSeparator(inBegin[5]) || !IsTimecodeSeparator(inBegin[8]))
        return false;
    std::uint64_t last = 0;
    for (const UTF16Char* p = inBegin + 9; p != inEnd; ++p) {
        const auto digit = static_cast<std::uint64_t>(*p) - '0';
        if (digit > 9) return false;
        last = last * 10 + digit;  // at most 18 digits: below 2^63
    }
    outFields = {h0 * 10 + h1, m0 * 10 + m1, s0 * 10 + s1, last};
    return true;
}

// Steps over a leading "-" (setting outNegative) or "+". REQUIRES: a text of one unit or more.
const UTF16Char* SkipSign(const UTF16Char* inBegin, bool& outNegative) noexcept {
    outNegative = *inBegin == '-';
    return (*inBegin == '-' || *inBegin == '+') ? inBegin + 1 : inBegin;
}

// Timecode, audio-sample, millisecond and frame-count text (everything but feet and
// frames). inBegin and inEnd bound a text of at least one unit.
TickTime SMPTEStringToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate,
                           TimeDisplay inTimeDisplay, const TimeDisplayRow& inRow, bool inAdjust) {
    bool negative = false;
    const UTF16Char* p = SkipSign(inBegin, negative);
    if (p == inEnd) return kTime_Invalid;
    bool leadingSeparator = false;
    if (IsTimecodeSeparator(*p)) {
        leadingSeparator = true;
        ++p;
        if (p == inEnd) return kTime_Invalid;
    }

    const bool frameCount = inRow.form == TextForm::FrameCount;
    std::array<std::uint64_t, 4> fields{};
    std::size_t count = 0;  // fields ended by a separator
    std::uint64_t field = 0;
    bool afterSeparator = false;
    if (!frameCount && !leadingSeparator && ReadFourPlainFields(p, inEnd, fields)) {
        count = 3;
        field = fields[3];
        p = inEnd;
    }
    for (; p != inEnd; ++p) {
        const UTF16Char unit = *p;
        const auto digit = static_cast<std::uint64_t>(unit) - '0';
        if (digit <= 9) {
            if (field <= kAppendLimit) [[likely]] {
                field = field * 10 + digit;
            } else if (!AppendLastDigits(field, digit)) {
                return kTime_Invalid;
            }
            afterSeparator = false;
        } else if (IsTimecodeSeparator(unit)) {
            if (afterSeparator || frameCount || count == fields.size() - 1) return kTime_Invalid;
            fields[count++] = field;
            field = 0;
            afterSeparator = true;
        } else {
            return kTime_Invalid;
        }
    }
    fields[count++] = field;

    // A single number read as frames of the caller's rate: no carry, no wrap. The count is
    // signed first, so that the adjustment moves it away from zero, and a count whose ticks
    // leave 64 bits, before or after the adjustment, is refused.
    if (frameCount || (count == 1 && leadingSeparator)) {
        const auto value = static_cast<std::int64_t>(fields[0]);
        TickTime time;
        if (!FramesToTime(negative ? -value : value, inFrameRate, time)) return kTime_Invalid;
        if (inAdjust && !AddFramesWithin64Bits(time, negative ? -1 : 1, inFrameRate)) return kTime_Invalid;
        return time;
    }

    // Milliseconds are read at 1000 per second, everything else at the caller's rate.
    const FrameRate countingRate =
        inTimeDisplay == kTimeDisplay_Milliseconds ? FrameRate::Create(timecode::kTicks_1000) : inFrameRate;

    std::uint64_t hours = 0;
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
    std::uint64_t frames = 0;
    if (count == 1) {
        // Packed digits, split from the right: the last field takes as many digits as the
        // counting rate needs, then two digits each for seconds and minutes.
        std::uint64_t divisor = 100;
        if (countingRate > FrameRate(10000.0)) {
            divisor = 100000;
        } else if (countingRate > FrameRate(1000.0)) {
            divisor = 10000;
        } else if (countingRate > FrameRate(100.0)) {
            divisor = 1000;
        }
        const std::uint64_t value = fields[0];
        frames = value % divisor;
        const std::uint64_t rest = value / divisor;
        seconds = rest % 100;
        minutes = rest / 100 % 100;
        hours = rest / 10000;
    } else {
        // Right-aligned: the last field is always the last, missing ones are 0.
        frames = fields[count - 1];
        seconds = fields[count - 2];
        if (count >= 3) minutes = fields[count - 3];
        if (count == 4) hours = fields[0];
    }

    const std::size_t rowIndex = timecode::TimeDisplayRowIndex(inTimeDisplay);
    const CarryRule rule = rowIndex < kRowCarryRules.size() && countingRate.GetTicksPerFrame() ==
                                                                   timecode::kTimeDisplayTable[rowIndex].ticksPerFrame
                               ? kRowCarryRules[rowIndex]
                               : CarryRuleOf(countingRate);
    if (frames > rule.above) {
        const std::uint64_t carried =
            rule.whole ? frames / rule.perSecond
                       : std::min(detail::SaturatingTrunc<std::uint64_t>(static_cast<double>(frames) / rule.rate),
                                  frames / rule.perSecond);
        frames -= carried * rule.perSecond;
        seconds += carried;
        ORLISK_ASSERT_FIXED(!(frames > rule.perSecond), "!(frames > frameRate.GetValue() && frameRate.GetValue() >= 1)",
                            "", "vemtari::SMPTEStringToTime");
    }

    // Seconds and minutes above 59 carry, hours wrap into one day; exact for any field
    // (seconds stay below 2^64 after the carry, minutes too).
    if (seconds >= 60) {
        minutes += seconds / 60;
        seconds %= 60;
    }
    if (minutes >= 60) {
        hours = hours % 24 + minutes / 60 % 24;
        minutes %= 60;
    }
    if (hours >= 24) hours %= 24;

    TickTime time = HMSFToTime(inFrameRate, inTimeDisplay, inRow, hours, minutes, seconds, frames, negative);
    if (inAdjust) time.AddFrames(negative ? 1 : -1, inFrameRate);
    return time;
}

// Feet and frames text. inBegin and inEnd bound a text of at least one unit.
TickTime FeetFramesStringToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate,
                                const TimeDisplayRow& inRow, bool inAdjust) {
    bool negative = false;
    const UTF16Char* p = SkipSign(inBegin, negative);

    std::array<std::uint64_t, 2> fields{};
    std::size_t count = 1;
    std::size_t firstFieldDigits = 0;
    bool afterSeparator = false;
    for (; p != inEnd; ++p) {
        const UTF16Char unit = *p;
        const auto digit = static_cast<std::uint64_t>(unit) - '0';
        if (digit <= 9) {
            std::uint64_t& field = fields[count - 1];
            if (field <= kAppendLimit) {
                field = field * 10 + digit;
            } else if (!AppendLastDigits(field, digit)) {
                return kTime_Invalid;
            }
            if (count == 1) ++firstFieldDigits;
            afterSeparator = false;
        } else if (IsFeetFramesSeparator(unit)) {
            // A separator after two fields would open a third: "1+2+" is refused.
            if (afterSeparator || count == fields.size()) return kTime_Invalid;
            ++count;
            afterSeparator = true;
        } else {
            return kTime_Invalid;
        }
    }

    std::uint64_t feet = 0;
    std::uint64_t frames = 0;
    if (count == 2) {
        feet = fields[0];  // "12+" reads as 12 feet, ":5" as 5 frames
        frames = fields[1];
    } else if (firstFieldDigits <= 2) {
        frames = fields[0];
    } else if (firstFieldDigits <= 8) {
        feet = fields[0] / 100;  // packed: the last two digits are the frames
        frames = fields[0] % 100;
    } else {
        return kTime_Invalid;
    }

    ORLISK_ASSERT_FIXED(inRow.form == TextForm::FeetFrames,
                        "inTimeDisplay == kTimeDisplay_16mmFeetFrames || inTimeDisplay == kTimeDisplay_35mmFeetFrames",
                        "", "vemtari::FeetFramesToTime");
    const std::uint64_t perFoot = inRow.framesPerFoot != 0 ? inRow.framesPerFoot : 40;
    if (feet > (kLargestField - frames) / perFoot) return kTime_Invalid;  // beyond 2^63-1 frames
    const auto total = static_cast<std::int64_t>(perFoot * feet + frames);
    TickTime time;
    if (!FramesToTime(negative ? -total : total, inFrameRate, time)) return kTime_Invalid;
    if (inAdjust && !AddFramesWithin64Bits(time, time > kTime_Zero ? 1 : -1, inFrameRate)) return kTime_Invalid;
    return time;
}

}  // namespace

UTF16String TimeToTimecode(TickTime inTime, FrameRate inFrameRate, TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    inTimeDisplay = ResolvedMode(inTimeDisplay, inFrameRate);
    const std::size_t index = timecode::TimeDisplayRowIndex(inTimeDisplay);
    if (index < kFixedRateWriters.size() && kFixedRateWriters[index] != nullptr)
        return kFixedRateWriters[index](inTime, inFlags);

    const TimeDisplayRow& row = RowOf(inTimeDisplay);
    const bool negative = inTime < kTime_Zero;
    const bool positive = inTime > kTime_Zero;
    if (row.form == TextForm::Timecode) {
        std::size_t lastFieldWidth = 0;
        const HMSF fields = TimeToHMSF(inTime, inFrameRate, inTimeDisplay, row, lastFieldWidth);
        return WriteTimecode(fields, negative, positive, inFlags, static_cast<UTF16Char>(row.separator),
                             static_cast<UTF16Char>(row.lastSeparator), lastFieldWidth);
    }

    // Frame counts and feet and frames write their own minus.
    TextUnits units;
    UTF16Char* text = units.data();
    if (inFlags.IsSet(kTimecodeFlag_ShowSign) && positive) *text++ = '+';
    if (row.form == TextForm::FrameCount) {
        const std::int64_t frame = inTime.ToFrame64(inFrameRate);
        if (frame < 0) *text++ = '-';
        text = PutUnsigned(text, Magnitude(frame), 0);
        return ToString(units, text);
    }
    std::uint64_t feet = 0;
    std::uint64_t frames = 0;
    TimeToFeetFrames(inTime, inFrameRate, row, feet, frames);
    if (negative) *text++ = '-';
    text = PutUnsigned(text, feet, 0);
    *text++ = static_cast<UTF16Char>(static_cast<unsigned char>(row.lastSeparator));
    text = PutUnsigned(text, frames, row.lastFieldWidth);  // filled whatever the flags say
    return ToString(units, text);
}

UTF16String RatioTimeToTimecode(boost::rational<std::int64_t> inRatioTime, FrameRate inFrameRate,
                                TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    return TimeToTimecode(RatioTimeToTime(inRatioTime), inFrameRate, inTimeDisplay, inFlags);
}

TickTime TimecodeToTime(const UTF16String& inTimecodeString, FrameRate inFrameRate, TimeDisplay inTimeDisplay,
                        TimecodeFlags inFlags) {
    ORLISK_ASSERT(!inTimecodeString.empty(), "vemtari::TimecodeToTime");
    if (inTimecodeString.empty()) return kTime_Zero;
    inTimeDisplay = ResolvedMode(inTimeDisplay, inFrameRate);
    const bool adjust = inFlags.IsSet(kTimecodeFlag_AdjustOneFrame);
    const TimeDisplayRow& row = RowOf(inTimeDisplay);
    const UTF16Char* begin = inTimecodeString.data();
    const UTF16Char* end = begin + inTimecodeString.size();
    if (row.form == TextForm::FeetFrames) return FeetFramesStringToTime(begin, end, inFrameRate, row, adjust);
    return SMPTEStringToTime(begin, end, inFrameRate, inTimeDisplay, row, adjust);
}

boost::rational<std::int64_t> TimecodeToRatioTime(const UTF16String& inTimecodeString, FrameRate inFrameRate,
                                                  TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    return TimeToRatioTime(TimecodeToTime(inTimecodeString, inFrameRate, inTimeDisplay, inFlags));
}

}  // namespace vemtari
