// Timecode text: writing times in every display mode and reading them back.
//
// Both directions read the mode's row of TimeDisplayTable.h. Text is built digit by digit
// in a small buffer of 16-bit units on the stack and becomes the result string in one
// step, so writing allocates once and never consults a locale; reading walks the caller's
// units once and allocates nothing.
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
#include <cstddef>
#include <cstdint>
#include <limits>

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
constexpr TimeDisplayRow kUnknownModeRow{kTimeDisplay_FromFrameRate, TextForm::Timecode, kCallersRate,
                                         timecode::kLabelsFromRate, ':', ':', kWidthFromRate, false, false,
                                         0, 0, 0, 0, 0};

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
    return Magnitude(inTime.GetTicks() / inTicksPerFrame);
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

// Two decimal digits of every number below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The text being written: at most a sign, three two-digit fields with their separators
// and a 20-digit last field, or a sign, 20 digits of feet, "+" and the frames.
class TextBuffer {
public:
    void Put(char inChar) noexcept { mUnits[mLength++] = static_cast<UTF16Char>(inChar); }

    // inValue in decimal, zero-filled to inWidth digits (at most 20).
    void PutUnsigned(std::uint64_t inValue, int inWidth) noexcept {
        char digits[20];
        int count = 0;
        while (inValue >= 100) {
            const std::size_t pair = 2 * static_cast<std::size_t>(inValue % 100);
            inValue /= 100;
            digits[19 - count++] = kDigitPairs[pair + 1];
            digits[19 - count++] = kDigitPairs[pair];
        }
        if (inValue >= 10) {
            const std::size_t pair = 2 * static_cast<std::size_t>(inValue);
            digits[19 - count++] = kDigitPairs[pair + 1];
            digits[19 - count++] = kDigitPairs[pair];
        } else {
            digits[19 - count++] = static_cast<char>('0' + inValue);
        }
        for (int fill = count; fill < inWidth; ++fill) Put('0');
        for (int i = 20 - count; i < 20; ++i) Put(digits[i]);
    }

    // A field below 100 (hours, minutes, seconds), with one "0" before it below 10 when
    // inFill is set.
    void PutField(std::uint64_t inValue, bool inFill) noexcept {
        if (inValue >= 100) {
            PutUnsigned(inValue, 0);
        } else if (inValue >= 10 || inFill) {
            Put(kDigitPairs[2 * inValue]);
            Put(kDigitPairs[2 * inValue + 1]);
        } else {
            Put(static_cast<char>('0' + inValue));
        }
    }

    void PutSigned(std::int64_t inValue) noexcept {
        if (inValue < 0) Put('-');
        PutUnsigned(Magnitude(inValue), 0);
    }

    UTF16String ToString() const { return UTF16String(mUnits.data(), mLength); }

private:
    std::array<UTF16Char, 48> mUnits;
    std::size_t mLength = 0;
};

struct HMSF {
    std::uint64_t hours = 0;
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
    std::uint64_t frames = 0;  // frames, samples or milliseconds
    int lastFieldWidth = 0;    // zero-filled digits of frames
};

// Drop-frame labels of the frame inFrame (a magnitude) of the row's rate.
void NTSCDropFrame_TimeToHMSF(std::uint64_t inFrame, const TimeDisplayRow& inRow, HMSF& outFields) noexcept {
    const std::uint64_t perSecond = inRow.labelsPerSecond;
    const std::uint64_t shortMinute = inRow.framesPer10thMinute - inRow.droppedLabels;
    std::uint64_t n = inFrame;
    outFields.hours = n / inRow.framesPerHour;
    n %= inRow.framesPerHour;
    outFields.minutes = 10 * (n / inRow.framesPer10Min);
    n %= inRow.framesPer10Min;
    if (n >= inRow.framesPer10thMinute) {
        const std::uint64_t k = (n - inRow.framesPer10thMinute) / shortMinute + 1;
        outFields.minutes += k;
        n -= k * shortMinute;  // now droppedLabels to framesPer10thMinute - 1
    }
    outFields.seconds = n / perSecond;
    outFields.frames = n % perSecond;
}

// The timecode fields of inTime's magnitude in a mode written as timecode.
HMSF TimeToHMSF(TickTime inTime, FrameRate inFrameRate, TimeDisplay inTimeDisplay, const TimeDisplayRow& inRow) {
    ORLISK_ASSERT(inRow.form != TextForm::FeetFrames,
                  "inTimeDisplay != kTimeDisplay_16mmFeetFrames && inTimeDisplay != kTimeDisplay_35mmFeetFrames",
                  "vemtari::TimeToHMSF");
    HMSF fields;
    if (inRow.form == TextForm::DropFrame) {
        NTSCDropFrame_TimeToHMSF(FrameMagnitude(inTime, inRow.ticksPerFrame), inRow, fields);
        fields.lastFieldWidth = inRow.lastFieldWidth;
        return fields;
    }
    std::uint64_t frame = 0;
    std::uint64_t perSecond = 0;
    if (inRow.ticksPerFrame != kCallersRate) {
        frame = FrameMagnitude(inTime, inRow.ticksPerFrame);
        perSecond = inRow.labelsPerSecond;
        fields.lastFieldWidth = inRow.lastFieldWidth;
    } else {
        const FrameRate rate = GetFrameRateForTimeDisplay(inTimeDisplay, inFrameRate);
        frame = Magnitude(inTime.ToFrame64(rate));
        perSecond = WholeFramesPerSecond(rate);
        fields.lastFieldWidth = timecode::LastFieldWidth(rate.GetValue());
    }
    if (perSecond == 0) {
        fields.frames = frame;  // less than one frame a second: the whole count is the last field
        return fields;
    }
    const std::uint64_t seconds = frame / perSecond;
    fields.frames = frame % perSecond;
    fields.seconds = seconds % 60;
    fields.minutes = seconds / 60 % 60;
    fields.hours = seconds / 3600;
    return fields;
}

// Feet and frames of inTime's magnitude, counted in the caller's rate.
void TimeToFeetFrames(TickTime inTime, FrameRate inFrameRate, const TimeDisplayRow& inRow, std::uint64_t& outFeet,
                      std::uint64_t& outFrames) {
    ORLISK_ASSERT(inRow.form == TextForm::FeetFrames,
                  "inTimeDisplay == kTimeDisplay_16mmFeetFrames || inTimeDisplay == kTimeDisplay_35mmFeetFrames",
                  "vemtari::TimeToFeetFrames");
    const std::uint64_t perFoot = inRow.framesPerFoot != 0 ? inRow.framesPerFoot : 40;
    const std::uint64_t frame = Magnitude(inTime.ToFrame64(inFrameRate));
    outFeet = frame / perFoot;
    outFrames = frame % perFoot;
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

constexpr bool IsDigit(UTF16Char inUnit) noexcept { return inUnit >= '0' && inUnit <= '9'; }
constexpr bool IsTimecodeSeparator(UTF16Char inUnit) noexcept {
    return inUnit == ':' || inUnit == ';' || inUnit == '.';
}
constexpr bool IsFeetFramesSeparator(UTF16Char inUnit) noexcept {
    return IsTimecodeSeparator(inUnit) || inUnit == '+';
}

// Appends one digit to a field; false when the field would pass 2^63-1.
constexpr bool AppendDigit(std::uint64_t& ioField, UTF16Char inDigit) noexcept {
    const std::uint64_t digit = static_cast<std::uint64_t>(inDigit - '0');
    if (ioField > (kLargestField - digit) / 10) return false;
    ioField = ioField * 10 + digit;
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
        ORLISK_ASSERT(inFrames != 1, "inFrames != 1", "vemtari::NTSCDropFrame_HMSFToTime");
        return minuteStart + inFrames - dropped;
    }
    return minuteStart;
}

// Joins carried fields (hours below 24, minutes and seconds below 60) into a time,
// negated for negative text and brought into one day.
TickTime HMSFToTime(FrameRate inFrameRate, TimeDisplay inTimeDisplay, const TimeDisplayRow& inRow,
                    std::uint64_t inHours, std::uint64_t inMinutes, std::uint64_t inSeconds, std::uint64_t inFrames,
                    bool inNegative) {
    ORLISK_ASSERT(inRow.form != TextForm::FeetFrames,
                  "inTimeDisplay != kTimeDisplay_16mmFeetFrames && inTimeDisplay != kTimeDisplay_35mmFeetFrames",
                  "vemtari::HMSFToTime");
    const std::uint64_t seconds = (inHours * 60 + inMinutes) * 60 + inSeconds;
    TickTime time;
    if (inRow.form == TextForm::FrameCount) {
        ORLISK_ASSERT((inHours == 0) && (inMinutes == 0) && (inSeconds == 0),
                      "(inHours == 0) && (inMinutes == 0) && (inSeconds == 0)", "vemtari::HMSFToTime");
        time = TickTime(static_cast<std::int64_t>(inFrames), inFrameRate);
    } else if (inRow.form == TextForm::DropFrame) {
        const std::uint64_t frame = NTSCDropFrame_HMSFToTime(inHours, inMinutes, inSeconds, inFrames, inRow);
        time = TickTime::TicksToTime(detail::WrapMul(inRow.ticksPerFrame, static_cast<std::int64_t>(frame)));
    } else if (inRow.ticksPerFrame != kCallersRate) {
        const std::uint64_t frame = seconds * inRow.labelsPerSecond + inFrames;
        time = TickTime::TicksToTime(detail::WrapMul(inRow.ticksPerFrame, static_cast<std::int64_t>(frame)));
    } else {
        const FrameRate rate = GetFrameRateForTimeDisplay(inTimeDisplay, inFrameRate);
        const std::uint64_t frame =
            detail::SaturatingTrunc<std::uint64_t>(rate.GetValue() * static_cast<double>(seconds)) + inFrames;
        time = TickTime(static_cast<std::int64_t>(frame), rate);
    }
    if (inNegative) time = -time;
    return TickTime::TicksToTime(WrapIntoOneDay(time.GetTicks()));
}

// Timecode, audio-sample, millisecond and frame-count text (everything but feet and
// frames). inBegin and inEnd bound a text of at least one unit.
TickTime SMPTEStringToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate,
                           TimeDisplay inTimeDisplay, const TimeDisplayRow& inRow, bool inAdjust) {
    const UTF16Char* p = inBegin;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (p == inEnd) return kTime_Invalid;
    bool leadingSeparator = false;
    if (IsTimecodeSeparator(*p)) {
        leadingSeparator = true;
        ++p;
        if (p == inEnd) return kTime_Invalid;
    }

    const bool frameCount = inRow.form == TextForm::FrameCount;
    std::array<std::uint64_t, 4> fields{};
    std::size_t count = 1;  // the field being read is fields[count - 1]
    bool afterSeparator = false;
    for (; p != inEnd; ++p) {
        const UTF16Char unit = *p;
        if (IsDigit(unit)) {
            if (!AppendDigit(fields[count - 1], unit)) return kTime_Invalid;
            afterSeparator = false;
        } else if (IsTimecodeSeparator(unit)) {
            if (afterSeparator || frameCount || count == fields.size()) return kTime_Invalid;
            ++count;
            afterSeparator = true;
        } else {
            return kTime_Invalid;
        }
    }

    // A single number read as frames of the caller's rate: no carry, no wrap.
    if (frameCount || (count == 1 && leadingSeparator)) {
        TickTime time(static_cast<std::int64_t>(fields[0]), inFrameRate);
        if (inAdjust) time.AddFrames(1, inFrameRate);
        return negative ? -time : time;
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

    // A last field above the counting rate carries into seconds; the NTSC family carries
    // at its nominal 30, 60 or 24 labels.
    const double rateValue = countingRate.GetValue();
    if (rateValue >= 1.0 && rateValue < 9223372036854775808.0) {
        auto whole = static_cast<std::uint64_t>(rateValue);  // frames > rateValue <=> frames > whole
        bool wholeRate = static_cast<double>(whole) == rateValue;
        if (frames > whole) {
            if (const std::uint64_t nominal = NominalLabelsPerSecond(countingRate); nominal != 0) {
                whole = nominal;
                wholeRate = true;
            }
            // A rate that is not a whole number carries whole rates' worth of frames per
            // second, which can leave the field above the rate.
            const std::uint64_t carried =
                wholeRate ? frames / whole
                          : std::min(detail::SaturatingTrunc<std::uint64_t>(static_cast<double>(frames) / rateValue),
                                     frames / whole);
            frames -= carried * whole;
            seconds += carried;
        }
        ORLISK_ASSERT(!(frames > whole), "!(frames > frameRate.GetValue() && frameRate.GetValue() >= 1)",
                      "vemtari::SMPTEStringToTime");
    }

    // Seconds and minutes above 59 carry, hours wrap into one day. Exact for any field.
    minutes += seconds / 60;
    seconds %= 60;
    hours = (hours % 24 + minutes / 60 % 24) % 24;
    minutes %= 60;

    TickTime time = HMSFToTime(inFrameRate, inTimeDisplay, inRow, hours, minutes, seconds, frames, negative);
    if (inAdjust) time.AddFrames(negative ? 1 : -1, inFrameRate);
    return time;
}

// Feet and frames text. inBegin and inEnd bound a text of at least one unit.
TickTime FeetFramesStringToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate,
                                const TimeDisplayRow& inRow, bool inAdjust) {
    const UTF16Char* p = inBegin;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }

    std::array<std::uint64_t, 2> fields{};
    std::size_t count = 1;
    std::size_t firstFieldDigits = 0;
    bool afterSeparator = false;
    for (; p != inEnd; ++p) {
        const UTF16Char unit = *p;
        if (IsDigit(unit)) {
            if (!AppendDigit(fields[count - 1], unit)) return kTime_Invalid;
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

    ORLISK_ASSERT(inRow.form == TextForm::FeetFrames,
                  "inTimeDisplay == kTimeDisplay_16mmFeetFrames || inTimeDisplay == kTimeDisplay_35mmFeetFrames",
                  "vemtari::FeetFramesToTime");
    const std::uint64_t perFoot = inRow.framesPerFoot != 0 ? inRow.framesPerFoot : 40;
    if (feet > (kLargestField - frames) / perFoot) return kTime_Invalid;  // beyond 2^63-1 frames
    const auto total = static_cast<std::int64_t>(perFoot * feet + frames);
    TickTime time(negative ? -total : total, inFrameRate);
    if (inAdjust) time.AddFrames(time > kTime_Zero ? 1 : -1, inFrameRate);
    return time;
}

}  // namespace

UTF16String TimeToTimecode(TickTime inTime, FrameRate inFrameRate, TimeDisplay inTimeDisplay,
                           TimecodeFlags inFlags) {
    if (inTimeDisplay == kTimeDisplay_FromFrameRate) inTimeDisplay = GetTimeDisplayForFrameRate(inFrameRate, true);
    const TimeDisplayRow& row = RowOf(inTimeDisplay);
    const bool negative = inTime < kTime_Zero;
    const bool showSign = inFlags.IsSet(kTimecodeFlag_ShowSign);

    TextBuffer text;
    if (showSign && inTime > kTime_Zero) {
        text.Put('+');
    } else if (showSign && negative && row.form != TextForm::FrameCount && row.form != TextForm::FeetFrames) {
        text.Put('-');
    }

    switch (row.form) {
        case TextForm::FrameCount:
            text.PutSigned(inTime.ToFrame64(inFrameRate));
            break;
        case TextForm::FeetFrames: {
            std::uint64_t feet = 0;
            std::uint64_t frames = 0;
            TimeToFeetFrames(inTime, inFrameRate, row, feet, frames);
            if (negative) text.Put('-');
            text.PutUnsigned(feet, 0);
            text.Put(row.lastSeparator);
            text.PutUnsigned(frames, row.lastFieldWidth);  // filled whatever the flags say
            break;
        }
        case TextForm::Timecode:
        case TextForm::DropFrame: {
            const HMSF fields = TimeToHMSF(inTime, inFrameRate, inTimeDisplay, row);
            const bool fill = !inFlags.IsSet(kTimecodeFlag_NoLeadingZeros);
            if (!inFlags.IsSet(kTimecodeFlag_OmitHours)) {
                // Without a sign, a time before zero counts its hours back from 23.
                const std::uint64_t hours = fields.hours % 24;
                text.PutField(negative && !showSign ? 23 - hours : hours, fill);
                text.Put(row.separator);
            }
            text.PutField(fields.minutes, fill);
            text.Put(row.separator);
            text.PutField(fields.seconds, fill);
            text.Put(row.lastSeparator);
            text.PutUnsigned(fields.frames, fill ? fields.lastFieldWidth : 0);
            break;
        }
    }
    return text.ToString();
}

UTF16String RatioTimeToTimecode(boost::rational<std::int64_t> inRatioTime, FrameRate inFrameRate,
                                TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    return TimeToTimecode(RatioTimeToTime(inRatioTime), inFrameRate, inTimeDisplay, inFlags);
}

TickTime TimecodeToTime(const UTF16String& inTimecodeString, FrameRate inFrameRate, TimeDisplay inTimeDisplay,
                        TimecodeFlags inFlags) {
    ORLISK_ASSERT(!inTimecodeString.empty(), "!inTimecodeString.empty()", "vemtari::TimecodeToTime");
    if (inTimecodeString.empty()) return kTime_Zero;
    if (inTimeDisplay == kTimeDisplay_FromFrameRate) inTimeDisplay = GetTimeDisplayForFrameRate(inFrameRate, true);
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
