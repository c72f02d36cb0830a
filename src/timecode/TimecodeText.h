// The timecode text engine: labels of frames and frames of labels, the writer of every
// form of text, the one scanner that splits text into fields, and the rules by which
// fields carry and join. The format API (Timecode.cpp) and the display-mode functions
// (TimeDisplayText.cpp) are both built from these pieces; what they do differently is
// said there, in the adapter that does it.
//
// A label is a frame's hours, minutes, seconds and last field (HMSF). A row of n labels a
// second counts them n to the second; drop-frame leaves D labels out at the start of each
// minute not divisible by ten (the table in TimecodeFormatTable.h gives the constants).
// Text is built digit pair by digit pair into a buffer of kTimecodeTextCapacity units, and
// read by one pass over the caller's units; nothing here allocates or looks at a locale.
//
// Arithmetic. Field values are magnitudes in unsigned 64-bit integers. The scanner takes
// fields up to 2^63-1 (kTooLarge beyond); a carry keeps them exact (an hours field of 10^12
// wraps modulo 24 like one of 25). Label arithmetic comes in a checked form, which refuses
// a frame beyond 2^63-1 (the format API), and a wrapping one, whose products wrap in 64
// bits as TickTime's do (the display modes' reader, which then wraps the time into a day).
//
//   25 fps, 1 s 5 frames        "00:00:01:05"       frame 30
//   29.97 DF, frame 1800        "00;01;00;02"       labels 00 and 01 of the minute skipped
//   48000 Hz, 1 s 1 sample      "00:00:01:00001"    five-digit last field
//   35 mm at 24 fps, 17 frames  "1+01"              16 frames to the foot
//   120 fps linear, 100 hours   "100:00:00:000"     three-digit last field
//
// Each fixed-rate timecode row has code of its own, in which its rate, labels and
// separators are constants: a plain label (no flags, two digits each of hours, minutes and
// seconds, the row's width of last field) is written and read at fixed positions. The
// table of that code, kRowCode, is the one place a format finds its way to it: by the row
// index every row and every copy of a row carries (TimecodeFormat::mRow).
#pragma once

#include <vemtari/Arithmetic.h>
#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "../common/TimecodeFormatTable.h"

namespace vemtari::timecode {

using orlisk::UTF16Char;

inline constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
inline constexpr std::uint64_t kLargestField = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// The unit of a text as a number: char as unsigned, so that UTF-8 bytes are never digits.
template <typename Unit>
constexpr std::uint32_t UnitValue(Unit inUnit) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Unit>>(inUnit));
}

// ---------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------

struct HMSF {
    std::uint64_t hours = 0;
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
    std::uint64_t frames = 0;  // the last field: frames, samples or milliseconds
};

// Drop-frame labels of the frame inFrame (a magnitude) of the row's rate. Each block of
// ten minutes holds T frames and 10 M labels; inside a block, the frames past the first
// minute skip D labels at each minute start. Counting the labels first lets the fields
// come from one number:
//   k = (n - D) / (M - D) minute starts passed for a frame n >= D of its block
//   labels = 10 M * (frame / T) + n + D * k
// Count is the integer type the counting is done in: 64 bits for any frame, 32 for a
// frame within a day of labels, whose divisions by constants are cheaper.
template <typename Count>
constexpr void NTSCDropFrame_TimeToHMSF(Count inFrame, const TimecodeFormat& inRow, HMSF& outFields) noexcept {
    const DropFrameCounts counts = DropFrameCountsOf(inRow);
    const auto perSecond = static_cast<Count>(counts.perSecond);
    const auto dropped = static_cast<Count>(counts.dropped);
    const auto minute0 = static_cast<Count>(counts.minute0);
    const auto perTen = static_cast<Count>(counts.perTen);
    const Count inBlock = inFrame % perTen;
    const Count skipped = inBlock >= dropped ? dropped * ((inBlock - dropped) / (minute0 - dropped)) : 0;
    const Count labels = 10 * minute0 * (inFrame / perTen) + inBlock + skipped;
    outFields.frames = labels % perSecond;
    outFields.seconds = labels / perSecond % 60;
    outFields.minutes = labels / (60 * perSecond) % 60;
    outFields.hours = labels / (3600 * perSecond);
}

// Hours, minutes, seconds and frames of inFrame (a magnitude) at inPerSecond labels a
// second; with no labels a second the whole count is the last field.
template <typename Count>
constexpr void SplitFrames(Count inFrame, Count inPerSecond, HMSF& outFields) noexcept {
    if (inPerSecond == 0) {
        outFields.frames = inFrame;
        return;
    }
    const Count seconds = inFrame / inPerSecond;
    outFields.frames = inFrame % inPerSecond;
    outFields.seconds = seconds % 60;
    outFields.minutes = seconds / 60 % 60;
    outFields.hours = seconds / 3600;
}

// The label of frame inFrame (a magnitude) of a timecode format.
template <typename Count>
[[gnu::always_inline]] constexpr HMSF LabelOf(Count inFrame, const TimecodeFormat& inFormat) noexcept {
    HMSF fields;
    if (inFormat.IsDropFrame()) {
        NTSCDropFrame_TimeToHMSF<Count>(inFrame, inFormat, fields);
    } else {
        SplitFrames<Count>(inFrame, static_cast<Count>(inFormat.mLabelsPerSecond), fields);
    }
    return fields;
}

// The frame number (not a time: the name is the one the display modes' reports give it)
// of drop-frame labels, wrapping in 64 bits. A label the minute does not have (00 to D-1
// in the first second of a minute not divisible by ten) reads as a frame near the
// minute's first frame B: 00 as B, label f from 01 as B + f - D.
[[gnu::always_inline]] constexpr std::uint64_t NTSCDropFrame_HMSFToTime(std::uint64_t inHours, std::uint64_t inMinutes,
                                                                        std::uint64_t inSeconds, std::uint64_t inFrames,
                                                                        const TimecodeFormat& inRow) noexcept {
    const DropFrameCounts counts = DropFrameCountsOf(inRow);
    const std::uint64_t tens = inMinutes / 10;
    const std::uint64_t ones = inMinutes % 10;
    const std::uint64_t base = inHours * counts.perHour + tens * counts.perTen;
    if (ones == 0) return base + inSeconds * counts.perSecond + inFrames;
    const std::uint64_t minuteStart = base + counts.minute0 + (ones - 1) * (counts.minute0 - counts.dropped);
    if (inSeconds != 0)
        return minuteStart + (counts.perSecond - counts.dropped) + (inSeconds - 1) * counts.perSecond + inFrames;
    return inFrames > 0 ? minuteStart + inFrames - counts.dropped : minuteStart;
}

// Whether the label is one drop-frame leaves out (labels 00 to D-1 of a minute that is
// not a multiple of ten).
constexpr bool IsDroppedLabel(const HMSF& inFields, const TimecodeFormat& inFormat) noexcept {
    return inFormat.IsDropFrame() && inFields.minutes % 10 != 0 && inFields.seconds == 0 &&
           inFields.frames < inFormat.mDroppedLabels;
}

// The frame number of a label in wrapping 64-bit arithmetic, whatever its fields: the
// drop-frame count, or seconds times the labels a second plus the last field.
[[gnu::always_inline]] constexpr std::uint64_t WrappingFrameOfLabel(const HMSF& inFields,
                                                                    const TimecodeFormat& inFormat) noexcept {
    if (inFormat.IsDropFrame())
        return NTSCDropFrame_HMSFToTime(inFields.hours, inFields.minutes, inFields.seconds, inFields.frames, inFormat);
    const std::uint64_t seconds = (inFields.hours * 60 + inFields.minutes) * 60 + inFields.seconds;
    return seconds * inFormat.mLabelsPerSecond + inFields.frames;
}

// The frame number of a label (minutes and seconds below 60, the last field below the
// labels a second), any hours; false beyond 2^63-1.
[[gnu::always_inline]] constexpr bool FrameOfLabel(const HMSF& inFields, const TimecodeFormat& inFormat,
                                                   std::uint64_t& outFrame) noexcept {
    std::uint64_t hourStart = 0;
    const std::uint64_t perHour =
        inFormat.IsDropFrame() ? DropFrameCountsOf(inFormat).perHour : 3600 * std::uint64_t{inFormat.mLabelsPerSecond};
    if (__builtin_mul_overflow(inFields.hours, perHour, &hourStart)) return false;
    const std::uint64_t inHour =
        WrappingFrameOfLabel({0, inFields.minutes, inFields.seconds, inFields.frames}, inFormat);
    return !__builtin_add_overflow(hourStart, inHour, &outFrame) && outFrame <= kLargestField;
}

// Whether a timecode format's labels count its frames: n or n x 1000/1001 frames a second
// labelled n. The samples row completed at a rate that is not a whole number a second
// (12.5, 29.97) labels whole samples to the second, which the display modes' reader reads
// in clock seconds instead (ClockSecondsFrame).
constexpr bool LabelsCountFrames(const TimecodeFormat& inFormat) noexcept {
    constexpr std::int64_t kNTSCSecond = kTicksPerSecond / 1000 * 1001;
    const std::int64_t labels = inFormat.mLabelsPerSecond;
    return labels != 0 && ((kTicksPerSecond % labels == 0 && inFormat.mTicksPerFrame == kTicksPerSecond / labels) ||
                           (kNTSCSecond % labels == 0 && inFormat.mTicksPerFrame == kNTSCSecond / labels));
}

// The frame of timecode counted in clock seconds, as the display modes' reader counts the
// modes of the caller's rate: the rate times the seconds, truncated, plus the last field
// (the sum wraps in 64 bits, as the frame's ticks do). At a whole rate it is the label's
// frame; at one that is not (12.5 samples a second) the seconds are the clock's.
inline std::uint64_t ClockSecondsFrame(FrameRate inRate, std::uint64_t inSeconds, std::uint64_t inFrames) noexcept {
    return detail::SaturatingTrunc<std::uint64_t>(inRate.GetValue() * static_cast<double>(inSeconds)) + inFrames;
}

// A time beyond one day brought back into it, exactly a day staying: times above a day
// lie in (0, day] afterwards, times below minus a day in [-day, 0).
constexpr std::int64_t WrapIntoOneDay(std::int64_t inTicks, std::int64_t inDay) noexcept {
    if (inDay <= 0) return inTicks;
    const auto day = static_cast<std::uint64_t>(inDay);
    if (inTicks > inDay) return static_cast<std::int64_t>((static_cast<std::uint64_t>(inTicks) - 1) % day + 1);
    if (inTicks < -inDay) return -static_cast<std::int64_t>((detail::Magnitude(inTicks) - 1) % day + 1);
    return inTicks;
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// How a writer labels the times before zero and past a day of labels.
enum class Days : std::uint8_t {
    kDisplayMode,  // TimeToTimecode: hours modulo 24, counted back from 23 before zero without a sign
    kWrap,         // a wrapping format: the label of the frame's place in its day (before zero, the day before)
    kLinear,       // hours past 23, "-" before a negative frame whatever the flags say
};

constexpr Days DaysOf(const TimecodeFormat& inFormat) noexcept {
    return inFormat.mDays == TimecodeDays::kLinear ? Days::kLinear : Days::kWrap;
}

// The longest text: a sign, sixteen digits of hours in a linear format, two two-digit
// fields, their separators and a last field of 19 digits, or a sign, 19 digits of feet,
// "+" and two of frames.
static_assert(kTimecodeTextCapacity >= 1 + 16 + 3 + 4 + 19, "room for the longest text");
template <typename Unit>
using TextUnits = std::array<Unit, kTimecodeTextCapacity>;

// A separator as a unit: widened as an unsigned byte, so that the 8-bit and the 16-bit
// text hold the same values.
template <typename Unit>
constexpr Unit SeparatorUnit(char inSeparator) noexcept {
    return static_cast<Unit>(static_cast<unsigned char>(inSeparator));
}

// Tables and code the sources of the engine share are the library's own: hidden, so that
// none leaves the shared library (a table of a standard type would otherwise take its
// default visibility) and each is reached without the symbol table.
#define VEMTARI_ENGINE_LOCAL [[gnu::visibility("hidden")]]

// Two decimal digits of every number below 100, in units of Unit.
template <typename Unit>
VEMTARI_ENGINE_LOCAL inline constexpr std::array<std::array<Unit, 2>, 100> kDigitPairs = [] {
    std::array<std::array<Unit, 2>, 100> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[i][0] = static_cast<Unit>('0' + i / 10);
        pairs[i][1] = static_cast<Unit>('0' + i % 10);
    }
    return pairs;
}();

// Powers of ten up to 10^19, the largest below 2^64.
VEMTARI_ENGINE_LOCAL inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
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

// Each writer below puts its text at ioText and returns the end of what it wrote.

template <typename Unit>
inline Unit* PutPair(Unit* ioText, std::uint64_t inValue) noexcept {
    std::memcpy(ioText, kDigitPairs<Unit>[inValue].data(), sizeof(kDigitPairs<Unit>[inValue]));
    return ioText + 2;
}

// Writes inValue in exactly inLength digits (REQUIRES: inValue below 10^inLength), two at
// a time from the right; once the value runs out the pairs are "00", which is the zero
// fill. The loop runs by length only, so it branches the same way for every value of a
// given width, and not at all for a length known at compile time.
template <typename Unit>
[[gnu::always_inline]] inline Unit* PutDigits(Unit* ioText, std::uint64_t inValue, std::size_t inLength) noexcept {
    Unit* digit = ioText + inLength;
    for (std::size_t left = inLength; left >= 2; left -= 2) {
        digit -= 2;
        PutPair(digit, inValue % 100);
        inValue /= 100;
    }
    if (digit != ioText) *ioText = static_cast<Unit>('0' + inValue);  // an odd length's first digit
    return ioText + inLength;
}

// inValue zero-filled to at least inWidth digits.
template <typename Unit>
inline Unit* PutUnsigned(Unit* ioText, std::uint64_t inValue, std::size_t inWidth) noexcept {
    return PutDigits(ioText, inValue, std::max(DecimalDigits(inValue), inWidth));
}

// An hours, minutes or seconds field: two digits below 100 when inFill is set.
template <typename Unit>
inline Unit* PutField(Unit* ioText, std::uint64_t inValue, bool inFill) noexcept {
    if (inValue >= 100) return PutUnsigned(ioText, inValue, 0);
    if (inValue >= 10 || inFill) return PutPair(ioText, inValue);
    *ioText = static_cast<Unit>('0' + inValue);
    return ioText + 1;
}

// Writes timecode fields (of a time before zero when inNegative) with the flags, labelling
// the hours as inDays says: modulo 24 unless linear, counted back from 23 for a display
// mode's negative time without a sign, and a "-" before a negative time with ShowSign (or
// always when linear). Then minutes, seconds and the last field, zero-filled to
// inLastFieldWidth. Always inlined, so that each row's writer sees its separators and
// width as constants.
template <typename Unit>
[[gnu::always_inline]] inline Unit* PutTimecode(Unit* ioText, const HMSF& inFields, bool inNegative, bool inPositive,
                                                TimecodeFlags inFlags, Unit inSeparator, Unit inLastSeparator,
                                                std::size_t inLastFieldWidth, Days inDays) noexcept {
    const bool showSign = inFlags.IsSet(kTimecodeFlag_ShowSign);
    const bool fill = !inFlags.IsSet(kTimecodeFlag_NoLeadingZeros);
    const bool linear = inDays == Days::kLinear;
    Unit* text = ioText;
    if ((showSign || linear) && inNegative) *text++ = '-';
    if (showSign && inPositive) *text++ = '+';
    if (!inFlags.IsSet(kTimecodeFlag_OmitHours)) {
        std::uint64_t hours = inFields.hours;
        if (!linear) {
            hours %= 24;
            if (inNegative && !showSign) hours = 23 - hours;
        }
        text = PutField(text, hours, fill);
        *text++ = inSeparator;
    }
    text = PutField(text, inFields.minutes, fill);
    *text++ = inSeparator;
    text = PutField(text, inFields.seconds, fill);
    *text++ = inLastSeparator;
    return PutUnsigned(text, inFields.frames, fill ? inLastFieldWidth : 0);
}

// The timecode text of a time whose frame has the magnitude inFrame. A display mode signs
// the time (its sign follows the time); a linear format signs the frame, so that
// "-00:00:00:00" is never written; a wrapping format writes a negative time without
// ShowSign as the label of its frame in the day before, so that its text reads back as
// that frame.
template <typename Unit>
[[gnu::always_inline]] inline Unit* PutTimecodeOfFrame(Unit* ioText, std::uint64_t inFrame, TickTime inTime,
                                                       const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                                                       Days inDays) noexcept {
    std::uint64_t frame = inFrame;
    bool negative = inTime < kTime_Zero;
    bool positive = inTime > kTime_Zero;
    if (inDays == Days::kLinear && frame == 0) negative = positive = false;
    if (inDays == Days::kWrap && negative && !inFlags.IsSet(kTimecodeFlag_ShowSign)) {
        const std::int64_t day = inFormat.LabelsPerDay();  // positive for a format without a fault
        if (day > 0) {
            const auto days = static_cast<std::uint64_t>(day);
            frame = (days - frame % days) % days;
        }
        negative = false;
    }
    const HMSF fields = LabelOf<std::uint64_t>(frame, inFormat);
    return PutTimecode<Unit>(ioText, fields, negative, positive, inFlags, SeparatorUnit<Unit>(inFormat.mSeparator),
                             SeparatorUnit<Unit>(inFormat.mLastSeparator), inFormat.mLastFieldWidth, inDays);
}

// A frame count: "-" before a negative count, "+" before a positive time with the flag.
template <typename Unit>
Unit* PutFrameCount(Unit* ioText, TickTime inTime, std::int64_t inFrame, TimecodeFlags inFlags) noexcept {
    if (inFlags.IsSet(kTimecodeFlag_ShowSign) && inTime > kTime_Zero) *ioText++ = '+';
    if (inFrame < 0) *ioText++ = '-';
    return PutUnsigned(ioText, detail::Magnitude(inFrame), 0);
}

// Feet and frames of a frame magnitude: "-" before a negative time whatever the flags
// say, "+" before a positive one with the flag, frames filled to two digits always.
template <typename Unit>
Unit* PutFeetFrames(Unit* ioText, TickTime inTime, std::uint64_t inFrame, std::uint64_t inPerFoot,
                    TimecodeFlags inFlags) noexcept {
    if (inFlags.IsSet(kTimecodeFlag_ShowSign) && inTime > kTime_Zero) *ioText++ = '+';
    if (inTime < kTime_Zero) *ioText++ = '-';
    ioText = PutUnsigned(ioText, inFrame / inPerFoot, 0);
    *ioText++ = '+';
    return PutUnsigned(ioText, inFrame % inPerFoot, 2);
}

// The text of inTime in any format, counted in inRate (ToFrame64: truncated toward zero).
// The format's form, labels a second (none: the whole count in the last field),
// separators, width and foot shape the text; its own rate is not looked at.
// REQUIRES: a foot of frames for feet and frames; room for kTimecodeTextCapacity units.
template <typename Unit>
Unit* PutText(Unit* ioText, TickTime inTime, const TimecodeFormat& inFormat, FrameRate inRate, TimecodeFlags inFlags,
              Days inDays) {
    const std::int64_t frame = inTime.ToFrame64(inRate);
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode:
            return PutTimecodeOfFrame(ioText, detail::Magnitude(frame), inTime, inFormat, inFlags, inDays);
        case TimecodeForm::kFrameCount: return PutFrameCount(ioText, inTime, frame, inFlags);
        case TimecodeForm::kFeetFrames:
            return PutFeetFrames(ioText, inTime, detail::Magnitude(frame), inFormat.mFramesPerFoot, inFlags);
    }
    return ioText;
}

// Whether a row's labels without flags all have one layout: two digits each of hours,
// minutes and seconds, and a last field of its width that every label of a second fits.
constexpr bool HasPlainLabels(const TimecodeFormat& inRow) noexcept {
    if (inRow.mForm != TimecodeForm::kTimecode || inRow.CountsCallersRate() || inRow.LabelsPerDay() <= 0 ||
        inRow.LabelsPerDay() > std::numeric_limits<std::uint32_t>::max())
        return false;
    if (inRow.mLastFieldWidth == 0 || inRow.mLastFieldWidth > 9) return false;
    return inRow.mLabelsPerSecond <= kPowersOfTen[inRow.mLastFieldWidth];
}

// The common case of a row's text: no flags, a wrapping day and a time from zero on. The
// frame is brought into one day of labels first, which leaves the same fields as wrapping
// the hours at 24 does, so every field has its fixed width: hours below 24, minutes and
// seconds below 60, the last field below the labels a second. The text is
// PutTimecodeOfFrame's, written pair by pair with no digit counted and no branch on the
// flags (the tests compare the two over whole days).
template <std::size_t kIndex, typename Unit>
[[gnu::always_inline]] inline Unit* PutPlainLabel(Unit* ioText, std::uint64_t inTicks) noexcept {
    constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    // Template arguments, so that they are literals to every tool that reads the code.
    constexpr std::uint64_t kTicksPerFrame =
        std::integral_constant<std::uint64_t, static_cast<std::uint64_t>(kRow.mTicksPerFrame)>::value;
    constexpr std::uint64_t kDay =
        std::integral_constant<std::uint64_t, static_cast<std::uint64_t>(kRow.LabelsPerDay())>::value;
    static_assert(HasPlainLabels(kRow) && kTicksPerFrame > 0 && kDay > 0, "a row with plain labels");
    const auto frame = static_cast<std::uint32_t>(inTicks / kTicksPerFrame % kDay);  // below 2^32 (HasPlainLabels)
    const HMSF fields = LabelOf<std::uint32_t>(frame, kRow);
    const auto separator = SeparatorUnit<Unit>(kRow.mSeparator);
    Unit* text = PutPair(ioText, fields.hours);
    *text++ = separator;
    text = PutPair(text, fields.minutes);
    *text++ = separator;
    text = PutPair(text, fields.seconds);
    *text++ = SeparatorUnit<Unit>(kRow.mLastSeparator);
    return PutDigits(text, fields.frames, kRow.mLastFieldWidth);
}

// ---------------------------------------------------------------------------------------
// Reading: the scanner
// ---------------------------------------------------------------------------------------

constexpr bool IsTimecodeSeparator(std::uint32_t inUnit) noexcept {
    return inUnit == ':' || inUnit == ';' || inUnit == '.';
}

// The three shapes of text.
enum class Shape : std::uint8_t {
    kTimecode,    // up to four fields; a leading separator noted, after which another may follow ("::12")
    kFrameCount,  // one field (after a leading separator, if any)
    kFeetFrames,  // up to two fields, "+" a separator too; a leading separator is an empty first field
};

constexpr Shape ShapeOf(TimecodeForm inForm) noexcept {
    switch (inForm) {
        case TimecodeForm::kTimecode: return Shape::kTimecode;
        case TimecodeForm::kFrameCount: return Shape::kFrameCount;
        case TimecodeForm::kFeetFrames: return Shape::kFeetFrames;
    }
    return Shape::kTimecode;
}

// The fields of a text in text order: their values and the units they span.
struct ScannedText {
    std::array<std::uint64_t, 4> values;
    std::array<std::size_t, 4> begins;
    std::array<std::size_t, 4> ends;
    std::size_t count;  // fields
    std::size_t size;   // the text's units
    std::size_t start;  // the unit after the sign
    bool negative;
    bool leadingSeparator;  // timecode and frame counts
};

// What a scan found wrong, and where.
struct ScanFault {
    TimecodeError error = TimecodeError::kNone;
    std::size_t position = 0;
};

// The largest field to which any digit can still be appended.
inline constexpr std::uint64_t kAppendLimit = (kLargestField - 9) / 10;

// Appends inDigit to ioField; false past 2^63-1.
[[gnu::always_inline]] constexpr bool AppendDigit(std::uint64_t& ioField, std::uint64_t inDigit) noexcept {
    if (ioField <= kAppendLimit) [[likely]] {
        ioField = ioField * 10 + inDigit;
        return true;
    }
    if (ioField > kLargestField / 10 || (ioField == kLargestField / 10 && inDigit > kLargestField % 10)) return false;
    ioField = ioField * 10 + inDigit;
    return true;
}

// The digits of hours, minutes and seconds (tens and units of each) and the last field of
// text at fixed positions, in an integer type that holds it (Last).
template <typename Last>
struct FixedLayout {
    std::uint32_t h1, h0, m1, m0, s1, s0;
    Last last;
    constexpr std::uint32_t Hours() const noexcept { return h1 * 10 + h0; }
    constexpr std::uint32_t Minutes() const noexcept { return m1 * 10 + m0; }
    constexpr std::uint32_t Seconds() const noexcept { return s1 * 10 + s0; }
};

// Reads text laid out as the writer lays out a label without flags: "hh?mm?ss?" (any of
// ":" ";" "." for each "?"), the tens of minutes and seconds at most inMaxTens, and a last
// field of inMinLast to inMaxLast digits (at most 18, below 2^63); false for any other
// text. Limits known at compile time make it a read at fixed positions.
template <typename Last, typename Unit>
[[gnu::always_inline]] inline bool ReadFixedLayout(const Unit* inBegin, const Unit* inEnd, std::uint32_t inMaxTens,
                                                   std::size_t inMinLast, std::size_t inMaxLast,
                                                   FixedLayout<Last>& outFields) noexcept {
    const auto length = static_cast<std::size_t>(inEnd - inBegin);
    if (inMinLast == inMaxLast ? length != 9 + inMinLast : length < 9 + inMinLast || length > 9 + inMaxLast)
        return false;
    const auto digitAt = [inBegin](std::size_t inIndex) { return UnitValue(inBegin[inIndex]) - '0'; };  // > 9: none
    const std::uint32_t h1 = digitAt(0), h0 = digitAt(1), m1 = digitAt(3), m0 = digitAt(4), s1 = digitAt(6),
                        s0 = digitAt(7);
    if (h1 > 9 || h0 > 9 || m1 > inMaxTens || m0 > 9 || s1 > inMaxTens || s0 > 9) return false;
    if (!IsTimecodeSeparator(UnitValue(inBegin[2])) || !IsTimecodeSeparator(UnitValue(inBegin[5])) ||
        !IsTimecodeSeparator(UnitValue(inBegin[8])))
        return false;
    // A fixed width counts its digits by a constant, so that the loop unrolls.
    const std::size_t lastDigits = inMinLast == inMaxLast ? inMinLast : length - 9;
    Last last = 0;
    for (std::size_t i = 0; i < lastDigits; ++i) {
        const std::uint32_t digit = digitAt(9 + i);
        if (digit > 9) return false;
        last = last * 10 + digit;
    }
    outFields = {h1, h0, m1, m0, s1, s0, last};
    return true;
}

// What comes before the fields of a text: its sign, and for timecode and frame counts a
// leading separator. Refused: an empty timecode or frame count, or one that is a sign (and
// a leading separator) alone (kEmpty). outFields is the first unit of the fields.
template <typename Unit>
[[gnu::always_inline]] inline ScanFault ScanPrefix(const Unit* inBegin, const Unit* inEnd, Shape inShape,
                                                   const Unit*& outFields, ScannedText& outText) noexcept {
    const auto size = static_cast<std::size_t>(inEnd - inBegin);
    const bool feet = inShape == Shape::kFeetFrames;
    outText.size = size;
    outText.count = 0;
    outText.leadingSeparator = false;
    const Unit* p = inBegin;
    if (p == inEnd && !feet) return {TimecodeError::kEmpty, 0};
    outText.negative = p != inEnd && UnitValue(*p) == '-';
    if (p != inEnd && (outText.negative || UnitValue(*p) == '+')) ++p;
    outText.start = static_cast<std::size_t>(p - inBegin);
    if (!feet) {
        if (p == inEnd) return {TimecodeError::kEmpty, size};
        outText.leadingSeparator = IsTimecodeSeparator(UnitValue(*p));
        if (outText.leadingSeparator && ++p == inEnd) return {TimecodeError::kEmpty, size};
    }
    outFields = p;
    return {};
}

// The fields of a text from inFields on. Refused: a unit that is neither a digit nor a
// separator of the shape (kUnexpectedCharacter), a sign (kUnexpectedSign), a separator
// after a separator (the leading one of timecode aside, so "::12" reads) or any in a frame
// count (kUnexpectedCharacter), a field more than the shape has (kTooManyFields), a field
// above 2^63-1 (kTooLarge). A separator at the end adds an empty last field; empty feet and
// frames text, or a sign alone, is one empty field.
template <typename Unit>
[[gnu::always_inline]] inline ScanFault ScanFields(const Unit* inBegin, const Unit* inFields, const Unit* inEnd,
                                                   Shape inShape, ScannedText& outText) noexcept {
    const bool feet = inShape == Shape::kFeetFrames;
    const std::size_t fieldsAtMost = inShape == Shape::kTimecode ? 4 : feet ? 2 : 1;
    std::size_t count = 0;  // fields ended by a separator
    std::uint64_t field = 0;
    std::size_t fieldBegin = static_cast<std::size_t>(inFields - inBegin);
    bool afterSeparator = false;
    for (const Unit* p = inFields; p != inEnd; ++p) {
        const std::uint32_t unit = UnitValue(*p);
        const std::uint64_t digit = static_cast<std::uint64_t>(unit) - '0';
        if (digit <= 9) {
            if (!AppendDigit(field, digit)) return {TimecodeError::kTooLarge, fieldBegin};
            afterSeparator = false;
            continue;
        }
        const auto position = static_cast<std::size_t>(p - inBegin);
        if (IsTimecodeSeparator(unit) || (feet && unit == '+')) {
            if (afterSeparator || inShape == Shape::kFrameCount) return {TimecodeError::kUnexpectedCharacter, position};
            if (count + 1 == fieldsAtMost) return {TimecodeError::kTooManyFields, position};
            outText.values[count] = field;
            outText.begins[count] = fieldBegin;
            outText.ends[count++] = position;
            field = 0;
            fieldBegin = position + 1;
            afterSeparator = true;
        } else if (unit == '+' || unit == '-') {
            return {TimecodeError::kUnexpectedSign, position};
        } else {
            return {TimecodeError::kUnexpectedCharacter, position};
        }
    }
    outText.values[count] = field;
    outText.begins[count] = fieldBegin;
    outText.ends[count++] = outText.size;
    outText.count = count;
    return {};
}

// Splits text into its sign and fields (ScanPrefix, ScanFields): the one scanner, which
// ScanTimecode gives a short path for timecode.
template <typename Unit>
[[gnu::always_inline]] inline ScanFault ScanText(const Unit* inBegin, const Unit* inEnd, Shape inShape,
                                                 ScannedText& outText) noexcept {
    const Unit* fields = inBegin;
    if (const ScanFault fault = ScanPrefix(inBegin, inEnd, inShape, fields, outText);
        fault.error != TimecodeError::kNone)
        return fault;
    return ScanFields(inBegin, fields, inEnd, inShape, outText);
}

// ---------------------------------------------------------------------------------------
// Reading: fields in their places
// ---------------------------------------------------------------------------------------

// The timecode fields right-aligned, with the units they begin at.
struct PlacedFields {
    HMSF fields;
    std::size_t hoursAt, minutesAt, secondsAt, framesAt;
};

// Whether a timecode text is a single number after a leading separator (":12"), which
// both readers count as frames.
constexpr bool IsLoneCount(const ScannedText& inText) noexcept { return inText.count == 1 && inText.leadingSeparator; }

// The timecode fields right-aligned, as both readers take them: the last field is always
// the last, then seconds, minutes and hours; missing ones are 0 and sit at the first
// field. One field is packed digits, split from the right: the last field takes the digits
// the counting rate needs (2, or 3 above 100 a second, 4 above 1000, 5 above 10000), then
// two digits each for seconds and minutes. (A lone count is the last field alone.)
[[gnu::always_inline]] inline PlacedFields PlaceTimecode(const ScannedText& inText, FrameRate inCountingRate) noexcept {
    const std::size_t count = inText.count;
    const std::size_t first = inText.begins[0];
    if (count == 4) {
        return {{inText.values[0], inText.values[1], inText.values[2], inText.values[3]},
                inText.begins[0],
                inText.begins[1],
                inText.begins[2],
                inText.begins[3]};
    }
    if (IsLoneCount(inText)) return {{0, 0, 0, inText.values[0]}, first, first, first, first};
    if (count == 1) {
        std::uint64_t divisor = 100;
        std::size_t width = 2;
        if (inCountingRate > FrameRate(10000.0)) {
            divisor = 100000, width = 5;
        } else if (inCountingRate > FrameRate(1000.0)) {
            divisor = 10000, width = 4;
        } else if (inCountingRate > FrameRate(100.0)) {
            divisor = 1000, width = 3;
        }
        // The digits' positions, from the right (a shorter text starts them at its first unit).
        const std::size_t end = inText.size;
        const auto at = [first, end](std::size_t inFromRight) { return end - std::min(inFromRight, end - first); };
        const std::uint64_t value = inText.values[0];
        const std::uint64_t rest = value / divisor;
        return {{rest / 10000, rest / 100 % 100, rest % 100, value % divisor},
                first,
                at(width + 4),
                at(width + 2),
                at(width)};
    }
    return {{0, count == 3 ? inText.values[0] : 0, inText.values[count - 2], inText.values[count - 1]},
            first,
            first,
            inText.begins[count - 2],
            inText.begins[count - 1]};
}

// Scans timecode text and places its fields (ScanText, PlaceTimecode at the packing rate),
// text laid out as a label without flags by a short path at fixed positions whose fields
// go to their places directly (kept out of the scanned fields, so that nothing is stored
// in one shape and read back in another).
template <typename Unit>
[[gnu::always_inline]] inline ScanFault ScanTimecode(const Unit* inBegin, const Unit* inEnd, FrameRate inPackingRate,
                                                     ScannedText& outText, PlacedFields& outPlaced) noexcept {
    const Unit* fields = inBegin;
    if (const ScanFault fault = ScanPrefix(inBegin, inEnd, Shape::kTimecode, fields, outText);
        fault.error != TimecodeError::kNone)
        return fault;
    if (!outText.leadingSeparator) {
        FixedLayout<std::uint64_t> fixed;  // up to 18 digits: below 2^63
        if (ReadFixedLayout(fields, inEnd, 9, 1, 18, fixed)) {
            const auto at = static_cast<std::size_t>(fields - inBegin);
            outText.count = 4;
            outPlaced = {{fixed.Hours(), fixed.Minutes(), fixed.Seconds(), fixed.last}, at, at + 3, at + 6, at + 9};
            return {};
        }
    }
    if (const ScanFault fault = ScanFields(inBegin, fields, inEnd, Shape::kTimecode, outText);
        fault.error != TimecodeError::kNone)
        return fault;
    outPlaced = PlaceTimecode(outText, inPackingRate);
    return {};
}

// No field is missing (MissingFieldAt).
inline constexpr std::size_t kAllFields = std::numeric_limits<std::size_t>::max();

// Where the first field a timecode text lacks would begin, or kAllFields when it has all
// four, or the packed digits of all four: at a leading separator (the hours are empty),
// at the end of a text of fewer fields or of fewer packed digits, at an empty last field.
constexpr std::size_t MissingFieldAt(const ScannedText& inText, const PlacedFields& inPlaced) noexcept {
    if (inText.leadingSeparator) return inText.start;
    if (inText.count == 1) return inPlaced.minutesAt > inPlaced.hoursAt ? kAllFields : inText.size;
    return inText.count == 4 && inPlaced.framesAt < inText.size ? kAllFields : inText.size;
}

// One field of feet-and-frames text: its value and the units it spans.
struct Field {
    std::uint64_t value = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Feet and frames as the text gives them: two fields are feet and frames ("12+" reads as
// 12 feet, ":5" as 5 frames), one field of one or two digits frames, of three to eight
// digits packed feet and two digits of frames ("1205"); false for nine digits or more.
constexpr bool PlaceFeetFrames(const ScannedText& inText, Field& outFeet, Field& outFrames) noexcept {
    const Field first{inText.values[0], inText.begins[0], inText.ends[0]};
    if (inText.count == 2) {
        outFeet = first;
        outFrames = Field{inText.values[1], inText.begins[1], inText.ends[1]};
        return true;
    }
    const std::size_t digits = first.end - first.begin;
    if (digits <= 2) {
        outFeet = Field{0, first.begin, first.begin};
        outFrames = first;
        return true;
    }
    if (digits > 8) return false;
    outFeet = Field{first.value / 100, first.begin, first.end - 2};
    outFrames = Field{first.value % 100, first.end - 2, first.end};
    return true;
}

// ---------------------------------------------------------------------------------------
// Reading: carrying fields
// ---------------------------------------------------------------------------------------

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

// The labels per second of the display modes' NTSC family: 30 for 30000/1001, 60 for
// 60000/1001, 24 for 24000/1001; 0 for any other rate.
constexpr std::uint64_t NominalLabelsPerSecond(FrameRate inRate) noexcept {
    for (std::size_t i = 0; i < kDisplayModeRows; ++i) {
        const TimecodeFormat& row = kTimecodeFormatTable[i];
        if (row.mTicksPerFrame == inRate.GetTicksPerFrame() && row.mForm == TimecodeForm::kTimecode &&
            row.mTicksPerFrame * row.mLabelsPerSecond != kTicksPerSecond)
            return row.mLabelsPerSecond;
    }
    return 0;
}

// The display modes' carry at a counting rate. No carry below one frame per second (the
// zero rate included) or at 2^63 and more.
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

// The carry of a format's labels: at its labels a second.
constexpr CarryRule LabelCarryRule(const TimecodeFormat& inFormat) noexcept {
    const std::uint64_t perSecond = inFormat.mLabelsPerSecond;
    return perSecond == 0 ? CarryRule{} : CarryRule{perSecond - 1, perSecond, 0.0, true};
}

// Carries a last field above the rule's rate into the seconds (exact for any field: the
// seconds stay below 2^64); false when it is not above.
constexpr bool CarryLastField(const CarryRule& inRule, std::uint64_t& ioFrames, std::uint64_t& ioSeconds) noexcept {
    if (ioFrames <= inRule.above) return false;
    const std::uint64_t carried =
        inRule.whole ? ioFrames / inRule.perSecond
                     : std::min(detail::SaturatingTrunc<std::uint64_t>(static_cast<double>(ioFrames) / inRule.rate),
                                ioFrames / inRule.perSecond);
    ioFrames -= carried * inRule.perSecond;
    ioSeconds += carried;
    return true;
}

// Seconds and minutes above 59 carried (exact for any field), and the hours of a wrapping
// format wrapped into one day, with the normalisations they are.
constexpr void CarryFields(HMSF& ioFields, bool inWraps, std::uint32_t& ioNormalized) noexcept {
    if (ioFields.seconds >= 60) {
        ioFields.minutes += ioFields.seconds / 60;
        ioFields.seconds %= 60;
        ioNormalized |= kTimecodeNormalized_CarriedField;
    }
    if (ioFields.minutes >= 60) {
        ioFields.hours += ioFields.minutes / 60;  // below 2^63 + 2^58: exact
        ioFields.minutes %= 60;
        ioNormalized |= kTimecodeNormalized_CarriedField;
    }
    if (inWraps && ioFields.hours >= 24) {
        ioFields.hours %= 24;
        ioNormalized |= kTimecodeNormalized_WrappedHours;
    }
}

// The rate the display modes' reader counts a text's last field in and packs its digits
// by: milliseconds at 1000 a second, every other mode at the caller's rate.
constexpr FrameRate TextCountingRate(const TimecodeFormat& inRow, FrameRate inFrameRate) noexcept {
    return inRow.mTimeDisplay == kTimeDisplay_Milliseconds ? FrameRate::Create(kTicks_1000) : inFrameRate;
}

// ---------------------------------------------------------------------------------------
// Reading: a plain label
// ---------------------------------------------------------------------------------------

// The frame of text in a plain-label row's own layout (HasPlainLabels): two digits each
// of hours, minutes and seconds and the row's width of last-field digits, any of the
// separators between them, every field in range (hours below 24 where days wrap) and no
// dropped label. Every reader reads such text as this frame, with nothing to report and
// nothing to carry; false for any other text, which is theirs (the tests compare both
// ways of reading over whole days). With the row's constants no field is checked against
// 64 bits and the frame is one sum: the labels before this one, less the D labels dropped
// at each of the minutes started so far that are not tens of minutes.
template <typename Unit>
[[gnu::always_inline]] inline bool ReadPlainLabel(const Unit* inBegin, const Unit* inEnd, const TimecodeFormat& inRow,
                                                  bool inWraps, std::uint64_t& outFrame) noexcept {
    FixedLayout<std::uint32_t> label;  // a plain label's last field has at most 9 digits
    if (!ReadFixedLayout(inBegin, inEnd, 5, inRow.mLastFieldWidth, inRow.mLastFieldWidth, label)) return false;
    const std::uint32_t hours = label.Hours();
    const std::uint32_t seconds = label.Seconds();
    if ((inWraps && hours >= 24) || label.last >= inRow.mLabelsPerSecond) return false;
    const std::uint32_t dropped = inRow.mDroppedLabels;
    if (dropped != 0 && label.m0 != 0 && seconds == 0 && label.last < dropped) return false;
    const std::uint64_t minutes = hours * 60 + label.Minutes();  // since the label's zero hour
    outFrame = (minutes * 60 + seconds) * inRow.mLabelsPerSecond + label.last - dropped * (minutes - minutes / 10);
    return true;
}

// ---------------------------------------------------------------------------------------
// The code of each row
// ---------------------------------------------------------------------------------------

// The entry points of one row of the table: the row's own code for a fixed-rate timecode
// row, the code of every format for the others and for kRowCode's last entry. The row's
// code takes a format whose fields are the row's (how it labels days aside) and passes any
// other to the code of every format, so a call through any entry does what that code does.
struct RowCode {
    TimecodeWriteResult (*write8)(TickTime, const TimecodeFormat&, TimecodeFlags, char*, std::size_t) noexcept;
    TimecodeWriteResult (*write16)(TickTime, const TimecodeFormat&, TimecodeFlags, UTF16Char*, std::size_t) noexcept;
    UTF16String (*format)(TickTime, const TimecodeFormat&, TimecodeFlags);
    TimecodeReadResult (*read8)(const char*, const char*, const TimecodeFormat&, TimecodeReading) noexcept;
    TimecodeReadResult (*read16)(const UTF16Char*, const UTF16Char*, const TimecodeFormat&, TimecodeReading) noexcept;
    // The display modes' text of the row (TimeToTimecode); null for a row without code.
    UTF16String (*timeToTimecode)(TickTime, TimecodeFlags);
    // TimecodeToTime's reading of a plain label of the row with the caller's rate inFrameRate:
    // its ticks where the rate counts the text as the row's own rate does, else -1 (as for
    // other text); null for a row without plain labels.
    std::int64_t (*plainLabelTicks)(const UTF16Char*, const UTF16Char*, FrameRate inFrameRate) noexcept;
    // The display modes' carry at the row's own rate.
    CarryRule ownRateCarry;
};

// By row index, and one more entry for every other format (kTimecodeNoRow included).
VEMTARI_ENGINE_LOCAL extern const std::array<RowCode, kTimecodeFormatTable.size() + 1> kRowCode;

// The code that writes and reads inFormat: that of the row it carries (mRow).
inline const RowCode& CodeOf(const TimecodeFormat& inFormat) noexcept {
    return kRowCode[std::min<std::size_t>(inFormat.mRow, kTimecodeFormatTable.size())];
}

// Whether a row has code of its own: timecode of a fixed rate.
constexpr bool HasRowCode(const TimecodeFormat& inRow) noexcept {
    return inRow.mForm == TimecodeForm::kTimecode && !inRow.CountsCallersRate();
}

}  // namespace vemtari::timecode
