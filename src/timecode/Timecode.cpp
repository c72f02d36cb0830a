// Timecode text: writing times in every format and reading them back, for the display
// modes (TimeToTimecode, TimecodeToTime) and for any row of the format table
// (WriteTimecode, ReadTimecode).
//
// Both directions read the format's row of TimecodeFormatTable.h, resolved once per call
// and passed down. Text is built digit by digit in a small buffer on the stack (or
// straight into the caller's buffer) and becomes a result string in one step, so writing
// allocates at most once and never consults a locale; reading walks the caller's units
// once and allocates nothing. The rows of a fixed rate are written and read by code of
// their own, one instance per row and unit width, in which the rate, the labels and the
// separators are constants. A format reaches its row's code through a small hash of its
// rate (a copy of a row as well as the row itself), and the row's code takes its plain
// labels (no flags, two digits each of hours, minutes and seconds, the row's width of
// last field) by a short path at fixed positions; the tests compare both with the
// general code, which every other format and text goes through.
//
// Arithmetic. Field values are magnitudes held in unsigned 64-bit integers. The readers
// accept fields up to 2^63-1; the display modes' reader carries them exactly (an hours
// field of 10^12 wraps modulo 24 like one of 25), so no input overflows. Frame numbers are
// turned into ticks with the wrapping multiplication of TickTime in the display modes'
// reader, and checked against 64 bits in the new reader.
//
//   25 fps, 1 s 5 frames        "00:00:01:05"       frame 30 at 25 fps
//   29.97 DF, frame 1800        "00;01;00;02"       label 00 and 01 skipped
//   48000 Hz, 1 s 1 sample      "00:00:01:00001"    five-digit last field
//   35 mm at 24 fps, 17 frames  "1+01"              16 frames to the foot
//   120 fps linear, 100 hours   "100:00:00:000"     three-digit last field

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
#include <utility>

#include "../common/Checks.h"
#include "../common/TimecodeFormatTable.h"

namespace vemtari {
namespace {

using orlisk::UTF16Char;
using timecode::kDisplayModeRows;
using timecode::kTimecodeFormatTable;

constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr std::uint64_t kLargestField = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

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
                                         {}};

// kTimeDisplay_FromFrameRate resolved as GetTimeDisplayForFrameRate(inFrameRate, true)
// resolves it; only a rate without a mode of its own goes there, for its report.
[[gnu::noinline]] TimeDisplay ModeForRate(FrameRate inFrameRate) {
    const TimeDisplay mode = timecode::FindModeForRate(inFrameRate, true);
    return mode != kTimeDisplay_FromFrameRate ? mode : GetTimeDisplayForFrameRate(inFrameRate, true);
}
inline TimeDisplay ResolvedMode(TimeDisplay inMode, FrameRate inFrameRate) {
    return inMode != kTimeDisplay_FromFrameRate ? inMode : ModeForRate(inFrameRate);
}

// The row of a display row index (kDisplayModeRows for a value outside the table).
const TimecodeFormat& RowAt(std::size_t inIndex) noexcept {
    return inIndex < kDisplayModeRows ? kTimecodeFormatTable[inIndex] : kUnknownModeRow;
}

using detail::Magnitude;

// The frame of a positive counting rate that inTime falls in, truncated toward zero, as a
// magnitude (ToFrame64 for a rate known to be positive).
constexpr std::uint64_t FrameMagnitude(TickTime inTime, std::int64_t inTicksPerFrame) noexcept {
    return Magnitude(inTime.GetTicks()) / static_cast<std::uint64_t>(inTicksPerFrame);
}

// Whole frames per second of a rate; 0 below one frame per second (and for NaN).
std::uint64_t WholeFramesPerSecond(FrameRate inRate) noexcept {
    const double value = inRate.GetValue();
    return value >= 1.0 ? detail::SaturatingTrunc<std::uint64_t>(value) : 0;
}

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
    std::uint64_t frames = 0;  // frames, samples or milliseconds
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
    const timecode::DropFrameCounts counts = timecode::DropFrameCountsOf(inRow);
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
// second; below one label a second the whole count is the last field.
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

// The label of frame inFrame (a magnitude) in a timecode row of a fixed rate.
template <typename Count>
[[gnu::always_inline]] constexpr HMSF LabelOf(Count inFrame, const TimecodeFormat& inRow) noexcept {
    HMSF fields;
    if (inRow.IsDropFrame()) {
        NTSCDropFrame_TimeToHMSF<Count>(inFrame, inRow, fields);
    } else {
        SplitFrames<Count>(inFrame, static_cast<Count>(inRow.mLabelsPerSecond), fields);
    }
    return fields;
}

// The frame number of drop-frame labels. A label the minute does not have (00 to D-1 in
// the first second of a minute not divisible by ten) reads as a frame near the minute's
// first frame B: 00 as B, label f from 01 as B + f - D. The display modes' reader reports
// label 01 (inReport).
[[gnu::always_inline]] inline std::uint64_t NTSCDropFrame_HMSFToTime(std::uint64_t inHours, std::uint64_t inMinutes,
                                                                     std::uint64_t inSeconds, std::uint64_t inFrames,
                                                                     const TimecodeFormat& inRow, bool inReport) {
    const timecode::DropFrameCounts counts = timecode::DropFrameCountsOf(inRow);
    const std::uint64_t tens = inMinutes / 10;
    const std::uint64_t ones = inMinutes % 10;
    const std::uint64_t base = inHours * counts.perHour + tens * counts.perTen;
    if (ones == 0) return base + inSeconds * counts.perSecond + inFrames;
    const std::uint64_t minuteStart = base + counts.minute0 + (ones - 1) * (counts.minute0 - counts.dropped);
    if (inSeconds != 0)
        return minuteStart + (counts.perSecond - counts.dropped) + (inSeconds - 1) * counts.perSecond + inFrames;
    if (inFrames > 0) {
        if (inReport) ORLISK_ASSERT(inFrames != 1, "vemtari::NTSCDropFrame_HMSFToTime");
        return minuteStart + inFrames - counts.dropped;
    }
    return minuteStart;
}

// The frame number of a label (minutes and seconds below 60, the last field below the
// labels a second) of a timecode row of a fixed rate, any hours; false beyond 2^63-1.
[[gnu::always_inline]] inline bool FrameOfLabel(const HMSF& inFields, const TimecodeFormat& inRow,
                                                std::uint64_t& outFrame) noexcept {
    std::uint64_t hourStart = 0;
    std::uint64_t inHour = 0;
    if (inRow.IsDropFrame()) {
        if (__builtin_mul_overflow(inFields.hours, timecode::DropFrameCountsOf(inRow).perHour, &hourStart))
            return false;
        inHour = NTSCDropFrame_HMSFToTime(0, inFields.minutes, inFields.seconds, inFields.frames, inRow, false);
    } else {
        const std::uint64_t perSecond = inRow.mLabelsPerSecond;
        if (__builtin_mul_overflow(inFields.hours, 3600 * perSecond, &hourStart)) return false;
        inHour = (inFields.minutes * 60 + inFields.seconds) * perSecond + inFields.frames;
    }
    return !__builtin_add_overflow(hourStart, inHour, &outFrame) && outFrame <= kLargestField;
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// Two decimal digits of every number below 100, in units of Unit.
template <typename Unit>
constexpr std::array<std::array<Unit, 2>, 100> kDigitPairs = [] {
    std::array<std::array<Unit, 2>, 100> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[i][0] = static_cast<Unit>('0' + i / 10);
        pairs[i][1] = static_cast<Unit>('0' + i % 10);
    }
    return pairs;
}();

// The longest text: a sign, sixteen digits of hours in a linear format, two two-digit
// fields, their separators and a last field of 19 digits, or a sign, 19 digits of feet,
// "+" and two of frames.
static_assert(kTimecodeTextCapacity >= 1 + 16 + 3 + 4 + 19, "room for the longest text");
template <typename Unit>
using TextUnits = std::array<Unit, kTimecodeTextCapacity>;

inline UTF16String ToString(const UTF16Char* inBegin, const UTF16Char* inEnd) {
    return UTF16String(inBegin, static_cast<std::size_t>(inEnd - inBegin));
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

// The units inValue takes when zero-filled to at least inWidth digits.
constexpr std::size_t UnsignedLength(std::uint64_t inValue, std::size_t inWidth) noexcept {
    return std::max(DecimalDigits(inValue), inWidth);
}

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
    return PutDigits(ioText, inValue, UnsignedLength(inValue, inWidth));
}

// An hours, minutes or seconds field: two digits below 100 when inFill is set.
template <typename Unit>
inline Unit* PutField(Unit* ioText, std::uint64_t inValue, bool inFill) noexcept {
    if (inValue >= 100) return PutUnsigned(ioText, inValue, 0);
    if (inValue >= 10 || inFill) return PutPair(ioText, inValue);
    *ioText = static_cast<Unit>('0' + inValue);
    return ioText + 1;
}

// How a writer labels the times before zero and past a day of labels.
enum class Days : std::uint8_t {
    kDisplayMode,  // TimeToTimecode: hours modulo 24, counted back from 23 before zero without a sign
    kWrap,         // a wrapping format: the label of the frame's place in its day (before zero, the day before)
    kLinear,       // hours past 23, "-" before a negative frame whatever the flags say
};

constexpr Days DaysOf(const TimecodeFormat& inFormat) noexcept {
    return inFormat.mDays == TimecodeDays::kLinear ? Days::kLinear : Days::kWrap;
}

// A separator as a unit: widened as an unsigned byte, so that the 8-bit and the 16-bit
// text hold the same values.
template <typename Unit>
constexpr Unit SeparatorUnit(char inSeparator) noexcept {
    return static_cast<Unit>(static_cast<unsigned char>(inSeparator));
}

// Writes timecode fields (of a time before zero when inNegative) with the flags, labelling
// the hours as inDays says: modulo 24 unless linear, counted back from 23 for a display
// mode's negative time without a sign, and a "-" before a negative time with ShowSign (or
// always when linear). A wrapping format's caller passes the label of the day before for
// a negative time without ShowSign, and no sign. Then minutes, seconds and the last field,
// zero-filled to inLastFieldWidth.
// Always inlined, so that each row's writer sees its separators and width as constants.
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

// The text of a timecode row of a fixed, positive rate (or of the samples row completed
// with a rate). A display mode signs the time (its sign follows the time); a linear row
// signs the frame, so that "-00:00:00:00" is never written; a wrapping row writes a
// negative time without ShowSign as the label of its frame in the day before, so that
// its text reads back as that frame.
template <typename Unit>
[[gnu::always_inline]] inline Unit* PutRowTimecode(Unit* ioText, TickTime inTime, const TimecodeFormat& inRow,
                                                   TimecodeFlags inFlags, Days inDays) noexcept {
    std::uint64_t frame = FrameMagnitude(inTime, inRow.mTicksPerFrame);
    bool negative = inTime < kTime_Zero;
    bool positive = inTime > kTime_Zero;
    if (inDays == Days::kLinear && frame == 0) negative = positive = false;
    if (inDays == Days::kWrap && negative && !inFlags.IsSet(kTimecodeFlag_ShowSign)) {
        const std::int64_t day = inRow.LabelsPerDay();  // positive for a format without a fault
        if (day > 0)
            frame = (static_cast<std::uint64_t>(day) - frame % static_cast<std::uint64_t>(day)) %
                    static_cast<std::uint64_t>(day);
        negative = false;
    }
    const HMSF fields = LabelOf<std::uint64_t>(frame, inRow);
    return PutTimecode<Unit>(ioText, fields, negative, positive, inFlags, SeparatorUnit<Unit>(inRow.mSeparator),
                             SeparatorUnit<Unit>(inRow.mLastSeparator), inRow.mLastFieldWidth, inDays);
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

// The common case of PutRowTimecode, for a row with plain labels: no flags, a wrapping
// day and a time from zero on. The frame is brought into one day of labels first, which
// leaves the same fields as wrapping the hours at 24 does, so every field has its fixed
// width: hours below 24, minutes and seconds below 60, the last field below the labels a
// second. The text is PutRowTimecode's, written pair by pair with no digit counted and
// no branch on the flags (the tests compare the two over whole days).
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

// The writer of one row of the table with a fixed rate. One instance per row and unit, so
// that the row's rate, labels and separators are constants and every division becomes a
// multiplication.
template <std::size_t kIndex, typename Unit>
[[gnu::noinline]] Unit* FixedRateRowTimecode(Unit* ioText, TickTime inTime, TimecodeFlags inFlags,
                                             Days inDays) noexcept {
    constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    return PutRowTimecode<Unit>(ioText, inTime, kRow, inFlags, inDays);
}

// Whether a row with plain labels writes inTime as one (PutPlainLabel).
constexpr bool IsPlainLabel(TickTime inTime, TimecodeFlags inFlags, Days inDays) noexcept {
    return inFlags == TimecodeFlags() && inDays != Days::kLinear && inTime.GetTicks() >= 0;
}

// The same, plain labels first: the general writer is a call of its own, so that the
// plain label's path saves no registers for it.
template <std::size_t kIndex, typename Unit>
[[gnu::always_inline]] inline Unit* FixedRateTimecode(Unit* ioText, TickTime inTime, TimecodeFlags inFlags,
                                                      Days inDays) noexcept {
    constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    if constexpr (HasPlainLabels(kRow)) {
        if (IsPlainLabel(inTime, inFlags, inDays)) [[likely]]
            return PutPlainLabel<kIndex, Unit>(ioText, static_cast<std::uint64_t>(inTime.GetTicks()));
    }
    return FixedRateRowTimecode<kIndex, Unit>(ioText, inTime, inFlags, inDays);
}

// The same as a string. A plain label has the row's one length, so the string copies a
// length known at compile time.
template <std::size_t kIndex>
[[gnu::always_inline]] inline UTF16String FixedRateString(TickTime inTime, TimecodeFlags inFlags, Days inDays) {
    constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    TextUnits<UTF16Char> units;
    if constexpr (HasPlainLabels(kRow)) {
        if (IsPlainLabel(inTime, inFlags, inDays)) [[likely]] {
            PutPlainLabel<kIndex, UTF16Char>(units.data(), static_cast<std::uint64_t>(inTime.GetTicks()));
            return UTF16String(units.data(), 9 + std::size_t{kRow.mLastFieldWidth});
        }
    }
    return ToString(units.data(), FixedRateRowTimecode<kIndex, UTF16Char>(units.data(), inTime, inFlags, inDays));
}

template <typename Unit>
using FixedRateWriter = Unit* (*)(Unit*, TickTime, TimecodeFlags, Days) noexcept;

constexpr bool HasFixedRateWriter(const TimecodeFormat& inRow) noexcept {
    return inRow.mForm == TimecodeForm::kTimecode && !inRow.CountsCallersRate();
}

template <typename Unit, std::size_t... kIndex>
constexpr std::array<FixedRateWriter<Unit>, sizeof...(kIndex)> MakeFixedRateWriters(std::index_sequence<kIndex...>) {
    return {{(HasFixedRateWriter(kTimecodeFormatTable[kIndex]) ? &FixedRateTimecode<kIndex, Unit> : nullptr)...}};
}

// By row index: the writer of each fixed-rate timecode row, null for the others.
template <typename Unit>
constexpr auto kFixedRateWriters = MakeFixedRateWriters<Unit>(std::make_index_sequence<kTimecodeFormatTable.size()>{});

using FixedRateStringWriter = UTF16String (*)(TickTime, TimecodeFlags, Days);

template <std::size_t... kIndex>
constexpr std::array<FixedRateStringWriter, sizeof...(kIndex)> MakeFixedRateStrings(std::index_sequence<kIndex...>) {
    return {{(HasFixedRateWriter(kTimecodeFormatTable[kIndex]) ? &FixedRateString<kIndex> : nullptr)...}};
}

// By row index: the string writer of each fixed-rate timecode row, null for the others.
constexpr auto kFixedRateStrings = MakeFixedRateStrings(std::make_index_sequence<kTimecodeFormatTable.size()>{});

// The fixed-rate rows in a small hash keyed by their rate and dropped labels, so that a
// copy of a row (AtRate, WithDays) finds it in one probe instead of a walk through the
// table: multiplicative hashing into 64 slots, by an odd multiplier at which every
// fixed-rate row of the table has a slot of its own (checked below). A slot holds a
// row's index + 1, 0 when empty.
constexpr std::size_t kFixedRowSlots = 64;

constexpr std::size_t FixedRowSlot(std::int64_t inTicksPerFrame, std::uint32_t inDroppedLabels) noexcept {
    const std::uint64_t key = static_cast<std::uint64_t>(inTicksPerFrame) ^ (std::uint64_t{inDroppedLabels} << 48);
    return static_cast<std::size_t>(key * 0xF1BBCDCBFA53E0A9ULL >> 58);
}

// The slots, or none (all empty) when two rows would share one.
constexpr std::array<std::uint8_t, kFixedRowSlots> MakeFixedRowHash() noexcept {
    std::array<std::uint8_t, kFixedRowSlots> slots{};
    for (std::size_t i = 0; i < kTimecodeFormatTable.size(); ++i) {
        const TimecodeFormat& row = kTimecodeFormatTable[i];
        if (!HasFixedRateWriter(row)) continue;
        std::uint8_t& slot = slots[FixedRowSlot(row.mTicksPerFrame, row.mDroppedLabels)];
        if (slot != 0) return {};
        slot = static_cast<std::uint8_t>(i + 1);
    }
    return slots;
}
constexpr std::array<std::uint8_t, kFixedRowSlots> kFixedRowHash = MakeFixedRowHash();

constexpr std::size_t SlotOf(const TimecodeFormat& inFormat) noexcept {
    return FixedRowSlot(inFormat.mTicksPerFrame, inFormat.mDroppedLabels);
}

// Whether inFormat writes and reads exactly as the row inRow does (how it labels days
// aside). With a row known at compile time, every comparison is with a constant.
[[gnu::always_inline]] constexpr bool SameLabels(const TimecodeFormat& inRow, const TimecodeFormat& inFormat) noexcept {
    return inRow.mForm == inFormat.mForm && inRow.mTicksPerFrame == inFormat.mTicksPerFrame &&
           inRow.mLabelsPerSecond == inFormat.mLabelsPerSecond && inRow.mDroppedLabels == inFormat.mDroppedLabels &&
           inRow.mSeparator == inFormat.mSeparator && inRow.mLastSeparator == inFormat.mLastSeparator &&
           inRow.mLastFieldWidth == inFormat.mLastFieldWidth && inRow.mFramesPerFoot == inFormat.mFramesPerFoot;
}

// The entry of each slot of the hash for one entry point: the fixed-rate row's own code
// where a row sits, kGeneral where none does. The row's code checks that the format is
// the row (SameLabels with the row's constants) and passes any other to kGeneral, so a
// call through the slot of any format does what kGeneral does for it.
template <typename Entry, template <std::size_t> class kRowEntry, Entry kGeneral, std::size_t... kSlot>
constexpr std::array<Entry, sizeof...(kSlot)> MakeSlotEntries(std::index_sequence<kSlot...>) {
    const auto entryAt = [](auto inSlot) -> Entry {
        constexpr std::size_t kEntry = kFixedRowHash[decltype(inSlot)::value];
        if constexpr (kEntry == 0) {
            return kGeneral;
        } else {
            return &kRowEntry<kEntry - 1>::Call;
        }
    };
    return {{entryAt(std::integral_constant<std::size_t, kSlot>{})...}};
}
static_assert(kFixedRowHash[FixedRowSlot(kTimecodeFormatTable[1].mTicksPerFrame, 0)] == 2,
              "every fixed-rate row has a slot of its own");

// The index of the fixed-rate row of the table that writes and reads exactly as inFormat
// does (how it labels days aside), or the table's size: the row itself, or a copy of it
// (AtRate, WithDays), found through the hash of its rate. Every field the comparison
// covers is one that FormatFault checks, so a format that matches a row has no fault.
[[gnu::always_inline]] inline std::size_t FixedRowIndex(const TimecodeFormat& inFormat) noexcept {
    const std::size_t entry = kFixedRowHash[SlotOf(inFormat)];
    if (entry == 0) return kTimecodeFormatTable.size();
    const TimecodeFormat& row = kTimecodeFormatTable[entry - 1];
    return &row == &inFormat || SameLabels(row, inFormat) ? entry - 1 : kTimecodeFormatTable.size();
}

// A frame count: "-" before a negative count, "+" before a positive time with the flag.
template <typename Unit>
Unit* PutFrameCount(Unit* ioText, TickTime inTime, std::int64_t inFrame, TimecodeFlags inFlags) noexcept {
    if (inFlags.IsSet(kTimecodeFlag_ShowSign) && inTime > kTime_Zero) *ioText++ = '+';
    if (inFrame < 0) *ioText++ = '-';
    return PutUnsigned(ioText, Magnitude(inFrame), 0);
}

// Feet and frames of a frame magnitude: "-" before a negative time whatever the flags
// say, "+" before a positive one with the flag, frames filled to two digits always.
template <typename Unit>
Unit* PutFeetFrames(Unit* ioText, TickTime inTime, std::uint64_t inFeet, std::uint64_t inFrames,
                    TimecodeFlags inFlags) noexcept {
    if (inFlags.IsSet(kTimecodeFlag_ShowSign) && inTime > kTime_Zero) *ioText++ = '+';
    if (inTime < kTime_Zero) *ioText++ = '-';
    ioText = PutUnsigned(ioText, inFeet, 0);
    *ioText++ = '+';
    return PutUnsigned(ioText, inFrames, 2);
}

// The timecode fields of inTime's magnitude in a mode counted in the caller's rate (or
// the zero rate of a mode outside the table), and the width of the last field.
HMSF TimeToHMSF(TickTime inTime, FrameRate inFrameRate, std::size_t inIndex, const TimecodeFormat& inRow,
                std::size_t& outLastFieldWidth) {
    ORLISK_ASSERT_FIXED(inRow.mForm != TimecodeForm::kFeetFrames,
                        "inTimeDisplay != kTimeDisplay_16mmFeetFrames && inTimeDisplay != kTimeDisplay_35mmFeetFrames",
                        "", "vemtari::TimeToHMSF");
    HMSF fields;
    const FrameRate rate = timecode::CountingRate(inIndex, inFrameRate);
    SplitFrames<std::uint64_t>(Magnitude(inTime.ToFrame64(rate)), WholeFramesPerSecond(rate), fields);
    outLastFieldWidth = static_cast<std::size_t>(timecode::LastFieldWidth(rate.GetValue()));
    return fields;
}

// Feet and frames of inTime's magnitude, counted in the caller's rate. Only the feet rows
// come here (TimeToTimecode routes by the row's form), so the foot is never 0.
void TimeToFeetFrames(TickTime inTime, FrameRate inFrameRate, const TimecodeFormat& inRow, std::uint64_t& outFeet,
                      std::uint64_t& outFrames) {
    ORLISK_ASSERT_FIXED(inRow.mForm == TimecodeForm::kFeetFrames,
                        "inTimeDisplay == kTimeDisplay_16mmFeetFrames || inTimeDisplay == kTimeDisplay_35mmFeetFrames",
                        "", "vemtari::TimeToFeetFrames");
    const std::uint64_t perFoot = inRow.mFramesPerFoot;
    const std::uint64_t frame = Magnitude(inTime.ToFrame64(inFrameRate));
    outFeet = frame / perFoot;
    outFrames = frame % perFoot;
}

// The new writer's text of any completed row. REQUIRES: a rate (the caller checks).
template <typename Unit>
Unit* PutFormatted(Unit* ioText, TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags) noexcept {
    const Days days = DaysOf(inFormat);
    const std::size_t index = FixedRowIndex(inFormat);
    if (index < kTimecodeFormatTable.size()) {
        if (const FixedRateWriter<Unit> writer = kFixedRateWriters<Unit>[index])
            return writer(ioText, inTime, inFlags, days);
    }
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode: return PutRowTimecode<Unit>(ioText, inTime, inFormat, inFlags, days);
        case TimecodeForm::kFrameCount:
            return PutFrameCount(ioText, inTime,
                                 detail::DivByUnsigned(inTime.GetTicks(),
                                                       static_cast<std::uint64_t>(inFormat.mTicksPerFrame)),
                                 inFlags);
        case TimecodeForm::kFeetFrames: {
            const std::uint64_t frame = FrameMagnitude(inTime, inFormat.mTicksPerFrame);
            const std::uint64_t perFoot = inFormat.mFramesPerFoot;
            return PutFeetFrames(ioText, inTime, frame / perFoot, frame % perFoot, inFlags);
        }
    }
    return ioText;
}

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

constexpr bool IsAscii(char inUnit) noexcept { return static_cast<unsigned char>(inUnit) < 0x80; }

// What keeps a format from being written or read: no rate (a positive one below the zero
// rate; a row of the caller's rate not completed is one), a malformed format, or
// separators outside ASCII, whose 8-bit text (a byte of UTF-8) and 16-bit text (the byte
// widened) would differ and which no reader reads back.
constexpr TimecodeError FormatFault(const TimecodeFormat& inFormat) noexcept {
    if (inFormat.mTicksPerFrame <= 0 || inFormat.mTicksPerFrame == FrameRate().GetTicksPerFrame())
        return TimecodeError::kNoRate;
    if (IsMalformed(inFormat)) return TimecodeError::kInvalidFormat;
    if (!IsAscii(inFormat.mSeparator) || !IsAscii(inFormat.mLastSeparator)) return TimecodeError::kNonAsciiSeparator;
    return TimecodeError::kNone;
}

// Any format but a fixed-rate row's, or any buffer too small for every text.
template <typename Unit>
[[gnu::noinline]] TimecodeWriteResult WriteIntoAnyBuffer(TickTime inTime, const TimecodeFormat& inFormat,
                                                         TimecodeFlags inFlags, Unit* outText,
                                                         std::size_t inCapacity) noexcept {
    if (const TimecodeError fault = FormatFault(inFormat); fault != TimecodeError::kNone) return {0, fault};
    if (inCapacity >= kTimecodeTextCapacity) {
        const Unit* end = PutFormatted(outText, inTime, inFormat, inFlags);
        return {static_cast<std::size_t>(end - outText), TimecodeError::kNone};
    }
    TextUnits<Unit> units;
    const Unit* end = PutFormatted(units.data(), inTime, inFormat, inFlags);
    const auto size = static_cast<std::size_t>(end - units.data());
    if (size > inCapacity) return {0, TimecodeError::kBufferTooSmall};
    std::memcpy(outText, units.data(), size * sizeof(Unit));
    return {size, TimecodeError::kNone};
}

template <typename Unit>
using WriteEntry = TimecodeWriteResult (*)(TickTime, const TimecodeFormat&, TimecodeFlags, Unit*, std::size_t) noexcept;

// WriteTimecode of a fixed-rate row (which has no fault) into a buffer that holds any text.
template <typename Unit>
struct RowWrite {
    template <std::size_t kIndex>
    struct Of {
        static TimecodeWriteResult Call(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                                        Unit* outText, std::size_t inCapacity) noexcept {
            if (!SameLabels(kTimecodeFormatTable[kIndex], inFormat) || inCapacity < kTimecodeTextCapacity)
                return WriteIntoAnyBuffer(inTime, inFormat, inFlags, outText, inCapacity);
            const Unit* end = FixedRateTimecode<kIndex, Unit>(outText, inTime, inFlags, DaysOf(inFormat));
            return {static_cast<std::size_t>(end - outText), TimecodeError::kNone};
        }
    };
};

template <typename Unit>
constexpr auto kWriteEntries = MakeSlotEntries<WriteEntry<Unit>, RowWrite<Unit>::template Of,
                                               &WriteIntoAnyBuffer<Unit>>(std::make_index_sequence<kFixedRowSlots>{});

// Every format goes through its slot of the hash: a fixed-rate row straight to its own
// writer, any other to the general one.
template <typename Unit>
[[gnu::always_inline]] inline TimecodeWriteResult WriteInto(TickTime inTime, const TimecodeFormat& inFormat,
                                                            TimecodeFlags inFlags, Unit* outText,
                                                            std::size_t inCapacity) noexcept {
    return kWriteEntries<Unit>[SlotOf(inFormat)](inTime, inFormat, inFlags, outText, inCapacity);
}

// ---------------------------------------------------------------------------------------
// Reading: the fields of a text
// ---------------------------------------------------------------------------------------

constexpr bool IsTimecodeSeparator(std::uint32_t inUnit) noexcept {
    return inUnit == ':' || inUnit == ';' || inUnit == '.';
}
constexpr bool IsFeetFramesSeparator(std::uint32_t inUnit) noexcept {
    return IsTimecodeSeparator(inUnit) || inUnit == '+';
}

// The fields of a timecode or frame-count text, in text order: their values and the
// units they begin at, as far as count says.
struct ScannedText {
    std::array<std::uint64_t, 4> values;
    std::array<std::size_t, 4> begins;
    std::size_t count;
    std::size_t size;  // the text's units, where its last field ends
};

// The timecode fields right-aligned, as both readers take them (PlaceFields), with the
// units they begin at; a single number after a leading separator, and a frame count, is
// the last field alone.
struct PlacedFields {
    std::uint64_t hours, minutes, seconds, frames;
    std::size_t hoursAt, minutesAt, secondsAt, framesAt;
};

// A scanned text: its fields placed, how many it had, its sign and leading separator.
struct TimecodeText {
    PlacedFields placed;
    std::size_t count;
    std::size_t start;  // the unit after the sign
    bool negative;
    bool leadingSeparator;
};

// No field is missing (MissingFieldAt).
constexpr std::size_t kAllFields = std::numeric_limits<std::size_t>::max();

// Where the first field a timecode text lacks would begin, or kAllFields when it has all
// four, or the packed digits of all four: at a leading separator (the hours are empty),
// at the end of a text of fewer fields or of fewer packed digits, at an empty last field.
constexpr std::size_t MissingFieldAt(const TimecodeText& inText, std::size_t inSize) noexcept {
    if (inText.leadingSeparator) return inText.start;
    if (inText.count == 1) return inText.placed.minutesAt > inText.placed.hoursAt ? kAllFields : inSize;
    return inText.count == 4 && inText.placed.framesAt < inSize ? kAllFields : inSize;
}

// What a scan found wrong, and where.
struct ScanFault {
    TimecodeError error = TimecodeError::kNone;
    std::size_t position = 0;
};

// The largest field to which any digit can still be appended.
constexpr std::uint64_t kAppendLimit = (kLargestField - 9) / 10;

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

// Reads the four fields of text shaped as the writer shapes it, "hh:mm:ss:" with two
// digits each and a last field of 1 to 18 digits (any of the separators), starting at
// unit inOffset of the text. False for any other text, which the general scan then reads;
// both read the same fields from such text.
template <typename Unit>
[[gnu::always_inline]] inline bool ReadFourPlainFields(const Unit* inBegin, const Unit* inEnd, std::size_t inOffset,
                                                       PlacedFields& outFields) noexcept {
    const std::ptrdiff_t length = inEnd - inBegin;
    if (length < 10 || length > 27) return false;
    const auto digitAt = [inBegin](std::size_t inIndex) {
        return static_cast<std::uint64_t>(UnitValue(inBegin[inIndex])) - '0';
    };
    const std::uint64_t h0 = digitAt(0), h1 = digitAt(1), m0 = digitAt(3), m1 = digitAt(4), s0 = digitAt(6),
                        s1 = digitAt(7);
    if (h0 > 9 || h1 > 9 || m0 > 9 || m1 > 9 || s0 > 9 || s1 > 9) return false;
    if (!IsTimecodeSeparator(UnitValue(inBegin[2])) || !IsTimecodeSeparator(UnitValue(inBegin[5])) ||
        !IsTimecodeSeparator(UnitValue(inBegin[8])))
        return false;
    std::uint64_t last = 0;
    for (const Unit* p = inBegin + 9; p != inEnd; ++p) {
        const auto digit = static_cast<std::uint64_t>(UnitValue(*p)) - '0';
        if (digit > 9) return false;
        last = last * 10 + digit;  // at most 18 digits: below 2^63
    }
    outFields = {h0 * 10 + h1, m0 * 10 + m1, s0 * 10 + s1, last, inOffset, inOffset + 3, inOffset + 6, inOffset + 9};
    return true;
}

// The frame of text in a plain-label row's own layout (HasPlainLabels): two digits each
// of hours, minutes and seconds and the row's width of last-field digits, any of the
// separators between them, every field in range (hours below 24 where days wrap) and no
// dropped label. The general readers read such text as this frame, strict and lenient
// alike, with nothing to report and nothing to carry; false for any other text, which is
// theirs (the tests compare both ways of reading over whole days). Fixed positions and
// the row's constants, so no field is checked against 64 bits and the frame is one sum:
// the labels before this one, less the D labels dropped at each of the minutes started
// so far that are not tens of minutes (the label itself is none that is dropped).
template <typename Unit>
[[gnu::always_inline]] inline bool ReadPlainLabel(const Unit* inBegin, const Unit* inEnd, const TimecodeFormat& inRow,
                                                  bool inWraps, std::uint64_t& outFrame) noexcept {
    const std::size_t width = inRow.mLastFieldWidth;
    if (static_cast<std::size_t>(inEnd - inBegin) != 9 + width) return false;
    const auto digitAt = [inBegin](std::size_t inIndex) { return UnitValue(inBegin[inIndex]) - '0'; };  // > 9: none
    const std::uint32_t h1 = digitAt(0), h0 = digitAt(1), m1 = digitAt(3), m0 = digitAt(4), s1 = digitAt(6),
                        s0 = digitAt(7);
    if (h1 > 9 || h0 > 9 || m1 > 5 || m0 > 9 || s1 > 5 || s0 > 9) return false;
    if (!IsTimecodeSeparator(UnitValue(inBegin[2])) || !IsTimecodeSeparator(UnitValue(inBegin[5])) ||
        !IsTimecodeSeparator(UnitValue(inBegin[8])))
        return false;
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::uint32_t digit = digitAt(9 + i);
        if (digit > 9) return false;
        last = last * 10 + digit;
    }
    const std::uint32_t hours = h1 * 10 + h0;
    const std::uint32_t seconds = s1 * 10 + s0;
    if ((inWraps && hours >= 24) || last >= inRow.mLabelsPerSecond) return false;
    const std::uint32_t dropped = inRow.mDroppedLabels;
    if (dropped != 0 && m0 != 0 && seconds == 0 && last < dropped) return false;
    const std::uint64_t minutes = hours * 60 + m1 * 10 + m0;  // since the label's zero hour
    outFrame = (minutes * 60 + seconds) * inRow.mLabelsPerSecond + last - dropped * (minutes - minutes / 10);
    return true;
}

// The timecode fields right-aligned, as both readers take them: the last field is always
// the last, then seconds, minutes and hours; missing ones are 0 and sit at the first
// field. One field without a leading separator is packed digits, split from the right:
// the last field takes the digits the counting rate needs (2, or 3 above 100 a second, 4
// above 1000, 5 above 10000), then two digits each for seconds and minutes.
[[gnu::always_inline]] inline PlacedFields PlaceFields(const ScannedText& inText, FrameRate inCountingRate) noexcept {
    const std::size_t count = inText.count;
    const std::size_t first = inText.begins[0];
    if (count == 4) {
        return {inText.values[0], inText.values[1], inText.values[2], inText.values[3],
                inText.begins[0], inText.begins[1], inText.begins[2], inText.begins[3]};
    }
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
        return {rest / 10000, rest / 100 % 100, rest % 100,    value % divisor,
                first,        at(width + 4),    at(width + 2), at(width)};
    }
    return {0,     count == 3 ? inText.values[0] : 0, inText.values[count - 2], inText.values[count - 1], first,
            first, inText.begins[count - 2],          inText.begins[count - 1]};
}

// Splits timecode or frame-count text into its sign, a leading separator and up to four
// fields separated by ":" ";" or "." (none in a frame count). Refused: nothing but a sign
// or separator, a unit that is neither a digit nor a separator, a sign after the first
// unit, a separator after a separator (the leading one aside, so "::12" reads), a fifth
// field, a field above 2^63-1. A separator at the end adds an empty last field.
template <typename Unit>
[[gnu::always_inline]] inline ScanFault ScanTimecode(const Unit* inBegin, const Unit* inEnd, bool inFrameCount,
                                                     FrameRate inCountingRate, TimecodeText& outText) noexcept {
    const auto size = static_cast<std::size_t>(inEnd - inBegin);
    const Unit* p = inBegin;
    if (p == inEnd) return {TimecodeError::kEmpty, 0};
    outText.negative = UnitValue(*p) == '-';
    if (outText.negative || UnitValue(*p) == '+') ++p;
    if (p == inEnd) return {TimecodeError::kEmpty, size};
    outText.start = static_cast<std::size_t>(p - inBegin);
    outText.leadingSeparator = IsTimecodeSeparator(UnitValue(*p));
    if (outText.leadingSeparator) {
        ++p;
        if (p == inEnd) return {TimecodeError::kEmpty, size};
    }
    const auto offset = static_cast<std::size_t>(p - inBegin);
    if (!inFrameCount && !outText.leadingSeparator && ReadFourPlainFields(p, inEnd, offset, outText.placed)) {
        outText.count = 4;
        return {};
    }

    ScannedText text;
    text.size = size;
    std::size_t count = 0;  // fields ended by a separator
    std::uint64_t field = 0;
    std::size_t fieldBegin = offset;
    bool afterSeparator = false;
    for (; p != inEnd; ++p) {
        const std::uint32_t unit = UnitValue(*p);
        const std::uint64_t digit = static_cast<std::uint64_t>(unit) - '0';
        if (digit <= 9) {
            if (!AppendDigit(field, digit)) return {TimecodeError::kTooLarge, fieldBegin};
            afterSeparator = false;
            continue;
        }
        const auto position = static_cast<std::size_t>(p - inBegin);
        if (IsTimecodeSeparator(unit)) {
            if (afterSeparator || inFrameCount) return {TimecodeError::kUnexpectedCharacter, position};
            if (count == text.values.size() - 1) return {TimecodeError::kTooManyFields, position};
            text.values[count] = field;
            text.begins[count++] = fieldBegin;
            field = 0;
            fieldBegin = position + 1;
            afterSeparator = true;
        } else if (unit == '+' || unit == '-') {
            return {TimecodeError::kUnexpectedSign, position};
        } else {
            return {TimecodeError::kUnexpectedCharacter, position};
        }
    }
    text.values[count] = field;
    text.begins[count++] = fieldBegin;
    text.count = count;
    outText.count = count;
    if (inFrameCount || (count == 1 && outText.leadingSeparator)) {
        const std::size_t at = text.begins[0];
        outText.placed = {0, 0, 0, text.values[0], at, at, at, at};
    } else {
        outText.placed = PlaceFields(text, inCountingRate);
    }
    return {};
}

// One field of feet-and-frames text: its value and the units it spans.
struct Field {
    std::uint64_t value = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The feet and frames of a text.
struct ScannedFeet {
    std::array<Field, 2> fields{};
    std::size_t count = 1;  // fields begun
    bool negative = false;
};

// Splits feet-and-frames text into its sign and one or two fields separated by ":" ";"
// "." or "+". Refused: a unit that is neither a digit nor a separator, a separator after a
// separator, a separator after two fields ("1+2+", as a third field would be), a field
// above 2^63-1. An empty text or a sign alone is one empty field.
template <typename Unit>
ScanFault ScanFeetFrames(const Unit* inBegin, const Unit* inEnd, ScannedFeet& outText) noexcept {
    const auto size = static_cast<std::size_t>(inEnd - inBegin);
    const Unit* p = inBegin;
    if (p != inEnd) {
        outText.negative = UnitValue(*p) == '-';
        if (outText.negative || UnitValue(*p) == '+') ++p;
    }
    const auto offset = static_cast<std::size_t>(p - inBegin);
    outText.fields[0] = Field{0, offset, size};
    bool afterSeparator = false;
    for (; p != inEnd; ++p) {
        const std::uint32_t unit = UnitValue(*p);
        const auto position = static_cast<std::size_t>(p - inBegin);
        const std::uint64_t digit = static_cast<std::uint64_t>(unit) - '0';
        Field& field = outText.fields[outText.count - 1];
        if (digit <= 9) {
            if (!AppendDigit(field.value, digit)) return {TimecodeError::kTooLarge, field.begin};
            afterSeparator = false;
        } else if (IsFeetFramesSeparator(unit)) {
            if (afterSeparator) return {TimecodeError::kUnexpectedCharacter, position};
            if (outText.count == outText.fields.size()) return {TimecodeError::kTooManyFields, position};
            field.end = position;
            outText.fields[outText.count++] = Field{0, position + 1, size};
            afterSeparator = true;
        } else if (unit == '+' || unit == '-') {
            return {TimecodeError::kUnexpectedSign, position};
        } else {
            return {TimecodeError::kUnexpectedCharacter, position};
        }
    }
    return {};
}

// Feet and frames as the text gives them: two fields are feet and frames ("12+" reads as
// 12 feet, ":5" as 5 frames), one field of one or two digits frames, of three to eight
// digits packed feet and two digits of frames ("1205"); false for nine digits or more.
bool FeetAndFrames(const ScannedFeet& inText, Field& outFeet, Field& outFrames) noexcept {
    const Field& first = inText.fields[0];
    if (inText.count == 2) {
        outFeet = first;
        outFrames = inText.fields[1];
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
// Reading: the display modes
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
    if (inRow.mForm != TimecodeForm::kTimecode || inRow.CountsCallersRate()) return kTicksPerDay;
    const std::int64_t day = inRow.LabelsPerDay() * inRow.mTicksPerFrame;  // the table's rows: below 2^57
    return day > 0 ? day : kTicksPerDay;
}

// A joined time beyond one day is brought back into it, exactly a day staying: times
// above a day lie in (0, day] afterwards, times below minus a day in [-day, 0).
constexpr std::int64_t WrapIntoOneDay(std::int64_t inTicks, std::int64_t inDay) noexcept {
    if (inDay <= 0) return inTicks;
    const auto day = static_cast<std::uint64_t>(inDay);
    if (inTicks > inDay) return static_cast<std::int64_t>((static_cast<std::uint64_t>(inTicks) - 1) % day + 1);
    if (inTicks < -inDay) return -static_cast<std::int64_t>((Magnitude(inTicks) - 1) % day + 1);
    return inTicks;
}

// The frame of timecode counted in clock seconds, as the display modes' reader counts the
// modes of the caller's rate: the rate times the seconds, truncated, plus the last field
// (the sum wraps in 64 bits, as the frame's ticks do). At a whole rate it is the label's
// frame; at one that is not (12.5 samples a second) the seconds are the clock's, not the
// labels'.
inline std::uint64_t ClockSecondsFrame(FrameRate inRate, std::uint64_t inSeconds, std::uint64_t inFrames) noexcept {
    return detail::SaturatingTrunc<std::uint64_t>(inRate.GetValue() * static_cast<double>(inSeconds)) + inFrames;
}

// Joins carried fields (hours below 24, minutes and seconds below 60) into a time,
// negated for negative text and brought into one day of labels.
TickTime HMSFToTime(FrameRate inFrameRate, std::size_t inIndex, const TimecodeFormat& inRow, std::uint64_t inHours,
                    std::uint64_t inMinutes, std::uint64_t inSeconds, std::uint64_t inFrames, bool inNegative) {
    ORLISK_ASSERT_FIXED(inRow.mForm != TimecodeForm::kFeetFrames,
                        "inTimeDisplay != kTimeDisplay_16mmFeetFrames && inTimeDisplay != kTimeDisplay_35mmFeetFrames",
                        "", "vemtari::HMSFToTime");
    const std::uint64_t seconds = (inHours * 60 + inMinutes) * 60 + inSeconds;
    TickTime time;
    if (inRow.mForm == TimecodeForm::kFrameCount) {
        ORLISK_ASSERT((inHours == 0) && (inMinutes == 0) && (inSeconds == 0), "vemtari::HMSFToTime");
        if (!FramesToTime(static_cast<std::int64_t>(inFrames), inFrameRate, time)) return kTime_Invalid;
    } else if (inRow.IsDropFrame()) {
        const std::uint64_t frame = NTSCDropFrame_HMSFToTime(inHours, inMinutes, inSeconds, inFrames, inRow, true);
        time = TickTime::TicksToTime(detail::WrapMul(inRow.mTicksPerFrame, static_cast<std::int64_t>(frame)));
    } else if (!inRow.CountsCallersRate()) {
        const std::uint64_t frame = seconds * inRow.mLabelsPerSecond + inFrames;
        time = TickTime::TicksToTime(detail::WrapMul(inRow.mTicksPerFrame, static_cast<std::int64_t>(frame)));
    } else {
        const FrameRate rate = timecode::CountingRate(inIndex, inFrameRate);
        // At a rate that is not whole the carry can leave many frames; their ticks wrap like
        // those of the fixed rates above, and the day wrap below brings the time back.
        time = TickTime(static_cast<std::int64_t>(ClockSecondsFrame(rate, seconds, inFrames)), rate);
    }
    if (inNegative) time = -time;
    return TickTime::TicksToTime(WrapIntoOneDay(time.GetTicks(), DayOfLabels(inRow)));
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

// The carry rule of each display row's own rate, for the common case of text read at that rate.
template <std::size_t... kIndex>
constexpr std::array<CarryRule, sizeof...(kIndex)> MakeRowCarryRules(std::index_sequence<kIndex...>) {
    // A row of the caller's rate holds 0 ticks, which has no frame boundaries to carry at.
    return {{(kTimecodeFormatTable[kIndex].CountsCallersRate()
                  ? CarryRule{}
                  : CarryRuleOf(FrameRate::Create(kTimecodeFormatTable[kIndex].mTicksPerFrame)))...}};
}
constexpr auto kRowCarryRules = MakeRowCarryRules(std::make_index_sequence<kDisplayModeRows>{});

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

// The rate the display modes' reader counts a text's last field in: milliseconds at 1000
// a second, everything else at the caller's rate.
constexpr FrameRate TextCountingRate(const TimecodeFormat& inRow, FrameRate inFrameRate) noexcept {
    return inRow.mTimeDisplay == kTimeDisplay_Milliseconds ? FrameRate::Create(timecode::kTicks_1000) : inFrameRate;
}

// The time of a plain label (ReadPlainLabel) of the display row kIndex, read in the row's
// own rate; false for other text. Such a label's fields carry nothing (its last field is
// below the labels a second, which never exceeds the row's own carry rule) and its time
// lies within one day of labels, so it is the time SMPTEStringToTime gives.
// Gives the time's ticks, or -1 (no plain label's) for other text or another rate.
template <std::size_t kIndex>
std::int64_t PlainLabelTicks(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate) noexcept {
    constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    static_assert(kRowCarryRules[kIndex].above + 1 >= kRow.mLabelsPerSecond, "a plain label never carries");
    if (TextCountingRate(kRow, inFrameRate).GetTicksPerFrame() != kRow.mTicksPerFrame) return -1;
    std::uint64_t frame = 0;
    if (!ReadPlainLabel(inBegin, inEnd, kRow, true, frame)) return -1;
    return static_cast<std::int64_t>(frame) * kRow.mTicksPerFrame;  // below a day of ticks
}

using PlainLabelReading = std::int64_t (*)(const UTF16Char*, const UTF16Char*, FrameRate) noexcept;

template <std::size_t... kIndex>
constexpr std::array<PlainLabelReading, sizeof...(kIndex)> MakePlainLabelTimes(std::index_sequence<kIndex...>) {
    return {{(HasPlainLabels(kTimecodeFormatTable[kIndex]) ? &PlainLabelTicks<kIndex> : nullptr)...}};
}

// By display row index: the plain-label reader of each row with plain labels, null for the others.
constexpr auto kPlainLabelTimes = MakePlainLabelTimes(std::make_index_sequence<kDisplayModeRows>{});

// Timecode, audio-sample, millisecond and frame-count text (everything but feet and
// frames). inBegin and inEnd bound a text of at least one unit.
TickTime SMPTEStringToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate, std::size_t inIndex,
                           const TimecodeFormat& inRow, bool inAdjust) {
    const bool frameCount = inRow.mForm == TimecodeForm::kFrameCount;
    const FrameRate countingRate = TextCountingRate(inRow, inFrameRate);
    TimecodeText text;
    if (ScanTimecode(inBegin, inEnd, frameCount, countingRate, text).error != TimecodeError::kNone)
        return kTime_Invalid;
    const bool negative = text.negative;
    const PlacedFields& placed = text.placed;

    // A single number read as frames of the caller's rate: no carry, no wrap. The count is
    // signed first, so that the adjustment moves it away from zero, and a count whose ticks
    // leave 64 bits, before or after the adjustment, is refused.
    if (frameCount || (text.count == 1 && text.leadingSeparator)) {
        const auto value = static_cast<std::int64_t>(placed.frames);
        TickTime time;
        if (!FramesToTime(negative ? -value : value, inFrameRate, time)) return kTime_Invalid;
        if (inAdjust && !AddFramesWithin64Bits(time, negative ? -1 : 1, inFrameRate)) return kTime_Invalid;
        return time;
    }

    std::uint64_t hours = placed.hours;
    std::uint64_t minutes = placed.minutes;
    std::uint64_t seconds = placed.seconds;
    std::uint64_t frames = placed.frames;

    const CarryRule rule = inIndex < kRowCarryRules.size() && countingRate.GetTicksPerFrame() == inRow.mTicksPerFrame
                               ? kRowCarryRules[inIndex]
                               : CarryRuleOf(countingRate);
    if (CarryLastField(rule, frames, seconds)) {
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

    TickTime time = HMSFToTime(inFrameRate, inIndex, inRow, hours, minutes, seconds, frames, negative);
    if (inAdjust) time.AddFrames(negative ? 1 : -1, inFrameRate);
    return time;
}

// The time of feet and frames of the caller's rate: P frames to the foot, frames of a foot
// or more simply add; false beyond 2^63-1 frames or 64 bits of ticks.
bool FeetFramesToTime(FrameRate inFrameRate, const TimecodeFormat& inRow, std::uint64_t inFeet, std::uint64_t inFrames,
                      bool inNegative, TickTime& outTime) {
    ORLISK_ASSERT_FIXED(inRow.mForm == TimecodeForm::kFeetFrames,
                        "inTimeDisplay == kTimeDisplay_16mmFeetFrames || inTimeDisplay == kTimeDisplay_35mmFeetFrames",
                        "", "vemtari::FeetFramesToTime");
    const std::uint64_t perFoot = inRow.mFramesPerFoot;
    if (inFeet > (kLargestField - inFrames) / perFoot) return false;  // beyond 2^63-1 frames
    const auto total = static_cast<std::int64_t>(perFoot * inFeet + inFrames);
    return FramesToTime(inNegative ? -total : total, inFrameRate, outTime);
}

// Feet and frames text. Only the feet rows come here (TimecodeToTime routes by the row's
// form), so the foot is never 0.
TickTime FeetFramesStringToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate,
                                const TimecodeFormat& inRow, bool inAdjust) {
    ScannedFeet text;
    Field feet;
    Field frames;
    if (ScanFeetFrames(inBegin, inEnd, text).error != TimecodeError::kNone || !FeetAndFrames(text, feet, frames))
        return kTime_Invalid;
    TickTime time;
    if (!FeetFramesToTime(inFrameRate, inRow, feet.value, frames.value, text.negative, time)) return kTime_Invalid;
    if (inAdjust && !AddFramesWithin64Bits(time, time > kTime_Zero ? 1 : -1, inFrameRate)) return kTime_Invalid;
    return time;
}

// ---------------------------------------------------------------------------------------
// Reading: any row of the table
// ---------------------------------------------------------------------------------------

TimecodeReadResult Refused(TimecodeError inError, std::size_t inPosition) noexcept {
    return {kTime_Zero, 0, inError, inPosition, 0};
}

// The result of frame inFrame of a row (refused when its ticks leave 64 bits).
TimecodeReadResult FrameResult(std::int64_t inFrame, const TimecodeFormat& inFormat, std::size_t inPosition,
                               std::uint32_t inNormalizations) noexcept {
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(inFrame, inFormat.mTicksPerFrame, &ticks))
        return Refused(TimecodeError::kTooLarge, inPosition);
    return {TickTime::TicksToTime(ticks), inFrame, TimecodeError::kNone, 0, inNormalizations};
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

// Seconds, minutes and hours of a lenient reading carried, and the hours of a wrapping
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

// Lenient reading of the fields of a format whose labels do not count its frames
// (LabelsCountFrames), with TimecodeToTime's time: its carry of the last field at the
// rate, the other fields carried, then clock seconds; in a wrapping format the ticks wrap
// in 64 bits and the time into 24 hours as there. The frame is the one the time falls in,
// and kTimecodeNormalized_ClockSeconds says when it is not the frame the label counts.
[[gnu::noinline]] TimecodeReadResult ReadClockSeconds(HMSF inFields, bool inNegative, bool inWraps,
                                                      const TimecodeFormat& inFormat, std::size_t inPosition,
                                                      std::uint32_t inNormalized) noexcept {
    HMSF fields = inFields;
    std::uint32_t normalized = inNormalized;
    const FrameRate rate = inFormat.GetFrameRate();
    if (fields.frames >= inFormat.mLabelsPerSecond) normalized |= kTimecodeNormalized_CarriedField;
    CarryLastField(CarryRuleOf(rate), fields.frames, fields.seconds);
    CarryFields(fields, inWraps, normalized);
    std::uint64_t seconds = 0;
    if (__builtin_mul_overflow(fields.hours, 3600, &seconds) ||
        __builtin_add_overflow(seconds, fields.minutes * 60 + fields.seconds, &seconds))
        return Refused(TimecodeError::kTooLarge, inPosition);
    const std::uint64_t frame = ClockSecondsFrame(rate, seconds, fields.frames);
    std::int64_t ticks = 0;
    if (inWraps) {
        ticks = detail::WrapMul(inFormat.mTicksPerFrame, static_cast<std::int64_t>(frame));
        if (inNegative) ticks = detail::WrapNeg(ticks);
        const std::int64_t inDay = WrapIntoOneDay(ticks, kTicksPerDay);
        if (inDay != ticks) normalized |= kTimecodeNormalized_WrappedHours;
        ticks = inDay;
    } else {
        if (frame > kLargestField ||
            __builtin_mul_overflow(static_cast<std::int64_t>(frame), inFormat.mTicksPerFrame, &ticks))
            return Refused(TimecodeError::kTooLarge, inPosition);
        if (inNegative) ticks = -ticks;
    }
    const std::int64_t inFrames = ticks / inFormat.mTicksPerFrame;  // toward zero
    std::uint64_t labelFrame = 0;
    if (!FrameOfLabel(fields, inFormat, labelFrame) || labelFrame != Magnitude(inFrames) ||
        inFrames * inFormat.mTicksPerFrame != ticks)
        normalized |= kTimecodeNormalized_ClockSeconds;
    return {TickTime::TicksToTime(ticks), inFrames, TimecodeError::kNone, 0, normalized};
}

// Timecode text of a row with a rate, strict or lenient, labelling days as inWraps says.
// Always inlined, so that each row's reader sees its rate and labels as constants.
template <typename Unit>
[[gnu::always_inline]] inline TimecodeReadResult ReadTimecodeText(const Unit* inBegin, const Unit* inEnd,
                                                                  const TimecodeFormat& inFormat, bool inWraps,
                                                                  bool inStrict) noexcept {
    TimecodeText text;
    if (const ScanFault fault = ScanTimecode(inBegin, inEnd, false, inFormat.GetFrameRate(), text);
        fault.error != TimecodeError::kNone)
        return Refused(fault.error, fault.position);
    const PlacedFields& placed = text.placed;
    const bool wraps = inWraps;
    // A wrapping format labels times before zero as the day before: it has no minus.
    if (inStrict && wraps && text.negative) return Refused(TimecodeError::kUnexpectedSign, 0);
    const std::uint64_t perSecond = inFormat.mLabelsPerSecond;
    std::uint32_t normalized = 0;
    // Strict reading takes the whole label; the fields a text leaves out read as zero.
    if (const std::size_t missing = MissingFieldAt(text, static_cast<std::size_t>(inEnd - inBegin));
        missing != kAllFields) {
        if (inStrict) return Refused(TimecodeError::kMissingField, missing);
        normalized |= kTimecodeNormalized_MissingField;
    }

    // A single number after a separator is a count of frames: in strict reading a last
    // field, below a second.
    if (text.count == 1 && text.leadingSeparator) {
        if (perSecond != 0 && placed.frames >= perSecond) {
            if (inStrict) return Refused(TimecodeError::kFieldOutOfRange, placed.framesAt);
            normalized |= kTimecodeNormalized_CarriedField;
        }
        const auto value = static_cast<std::int64_t>(placed.frames);
        return FrameResult(text.negative ? -value : value, inFormat, placed.framesAt, normalized);
    }

    HMSF fields{placed.hours, placed.minutes, placed.seconds, placed.frames};
    if (inStrict) {
        // In text order, so that the position is that of the first field at fault.
        if (wraps && fields.hours >= 24) return Refused(TimecodeError::kHoursOutOfRange, placed.hoursAt);
        if (fields.minutes >= 60) return Refused(TimecodeError::kFieldOutOfRange, placed.minutesAt);
        if (fields.seconds >= 60) return Refused(TimecodeError::kFieldOutOfRange, placed.secondsAt);
        if (perSecond != 0 && fields.frames >= perSecond)
            return Refused(TimecodeError::kFieldOutOfRange, placed.framesAt);
    } else if (!LabelsCountFrames(inFormat)) {
        return ReadClockSeconds(fields, text.negative, wraps, inFormat, placed.hoursAt, normalized);
    } else {
        // Each field above its range carries into the next; the hours of a wrapping format
        // wrap into one day.
        if (perSecond != 0 && fields.frames >= perSecond) {
            fields.seconds += fields.frames / perSecond;
            fields.frames %= perSecond;
            normalized |= kTimecodeNormalized_CarriedField;
        }
        CarryFields(fields, wraps, normalized);
    }
    if (inFormat.IsDropFrame() && fields.minutes % 10 != 0 && fields.seconds == 0 &&
        fields.frames < inFormat.mDroppedLabels) {
        if (inStrict) return Refused(TimecodeError::kDroppedLabel, placed.framesAt);
        normalized |= kTimecodeNormalized_DroppedLabel;
    }
    std::uint64_t frame = 0;
    if (!FrameOfLabel(fields, inFormat, frame)) return Refused(TimecodeError::kTooLarge, placed.hoursAt);
    const auto signedFrame = static_cast<std::int64_t>(frame);
    return FrameResult(text.negative ? -signedFrame : signedFrame, inFormat, placed.hoursAt, normalized);
}

// Frame-count text: one signed number.
template <typename Unit>
TimecodeReadResult ReadFrameCountText(const Unit* inBegin, const Unit* inEnd, const TimecodeFormat& inFormat) noexcept {
    TimecodeText text;
    if (const ScanFault fault = ScanTimecode(inBegin, inEnd, true, inFormat.GetFrameRate(), text);
        fault.error != TimecodeError::kNone)
        return Refused(fault.error, fault.position);
    const auto value = static_cast<std::int64_t>(text.placed.frames);
    return FrameResult(text.negative ? -value : value, inFormat, text.placed.framesAt, 0);
}

// Feet-and-frames text: frames of a foot or more are refused in strict reading and add in
// lenient reading.
template <typename Unit>
TimecodeReadResult ReadFeetFramesText(const Unit* inBegin, const Unit* inEnd, const TimecodeFormat& inFormat,
                                      bool inStrict) noexcept {
    ScannedFeet text;
    if (const ScanFault fault = ScanFeetFrames(inBegin, inEnd, text); fault.error != TimecodeError::kNone)
        return Refused(fault.error, fault.position);
    const Field& first = text.fields[0];
    if (text.count == 1 && first.begin == first.end) return Refused(TimecodeError::kEmpty, first.begin);
    Field feet;
    Field frames;
    if (!FeetAndFrames(text, feet, frames)) return Refused(TimecodeError::kTooLarge, first.begin);
    const std::uint64_t perFoot = inFormat.mFramesPerFoot;
    std::uint32_t normalized = 0;
    // Strict reading takes feet and frames, or the packed digits of both; an empty field is
    // missing where it stands, frames alone lack the feet at the end.
    const std::size_t missing = text.count == 1              ? (feet.begin == feet.end ? frames.end : kAllFields)
                                : feet.begin == feet.end     ? feet.begin
                                : frames.begin == frames.end ? frames.begin
                                                             : kAllFields;
    if (missing != kAllFields) {
        if (inStrict) return Refused(TimecodeError::kMissingField, missing);
        normalized |= kTimecodeNormalized_MissingField;
    }
    if (frames.value >= perFoot) {
        if (inStrict) return Refused(TimecodeError::kFieldOutOfRange, frames.begin);
        normalized |= kTimecodeNormalized_CarriedField;
    }
    if (feet.value > (kLargestField - frames.value) / perFoot) return Refused(TimecodeError::kTooLarge, feet.begin);
    const auto total = static_cast<std::int64_t>(perFoot * feet.value + frames.value);
    return FrameResult(text.negative ? -total : total, inFormat, feet.begin, normalized);
}

// The reader of one row of the table with a fixed rate, one instance per row and unit.
template <std::size_t kIndex, typename Unit>
[[gnu::noinline]] TimecodeReadResult FixedRateTextReader(const Unit* inBegin, const Unit* inEnd, bool inWraps,
                                                         bool inStrict) noexcept {
    constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    return ReadTimecodeText(inBegin, inEnd, kRow, inWraps, inStrict);
}

// The same, plain labels first (the general reader is a call of its own, so that the
// plain label's path saves no registers for it). A plain label's ticks stay far inside
// 64 bits: below 100 hours of labels.
template <std::size_t kIndex, typename Unit>
[[gnu::always_inline]] inline TimecodeReadResult FixedRateReader(const Unit* inBegin, const Unit* inEnd, bool inWraps,
                                                                 bool inStrict) noexcept {
    constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    if constexpr (HasPlainLabels(kRow)) {
        static_assert(kRow.mTicksPerFrame <= std::numeric_limits<std::int64_t>::max() / (100 * 3600 * 1000),
                      "a plain label's ticks fit 64 bits");
        std::uint64_t frame = 0;
        if (ReadPlainLabel(inBegin, inEnd, kRow, inWraps, frame)) [[likely]] {
            const auto signedFrame = static_cast<std::int64_t>(frame);
            return {TickTime::TicksToTime(signedFrame * kRow.mTicksPerFrame), signedFrame, TimecodeError::kNone, 0, 0};
        }
    }
    return FixedRateTextReader<kIndex, Unit>(inBegin, inEnd, inWraps, inStrict);
}

// Any format but a fixed-rate row's.
template <typename Unit>
[[gnu::noinline]] TimecodeReadResult ReadTextOfAnyFormat(const Unit* inBegin, const Unit* inEnd,
                                                         const TimecodeFormat& inFormat,
                                                         TimecodeReading inReading) noexcept {
    const bool strict = inReading != TimecodeReading::kLenient;
    const bool wraps = inFormat.mDays != TimecodeDays::kLinear;
    if (const TimecodeError fault = FormatFault(inFormat); fault != TimecodeError::kNone) return Refused(fault, 0);
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode: return ReadTimecodeText(inBegin, inEnd, inFormat, wraps, strict);
        case TimecodeForm::kFrameCount: return ReadFrameCountText(inBegin, inEnd, inFormat);
        case TimecodeForm::kFeetFrames: return ReadFeetFramesText(inBegin, inEnd, inFormat, strict);
    }
    return Refused(TimecodeError::kInvalidFormat, 0);
}

template <typename Unit>
using ReadEntry = TimecodeReadResult (*)(const Unit*, const Unit*, const TimecodeFormat&, TimecodeReading) noexcept;

// ReadTimecode of a fixed-rate row (which has no fault), through the row's reader.
template <typename Unit>
struct RowRead {
    template <std::size_t kIndex>
    struct Of {
        static TimecodeReadResult Call(const Unit* inBegin, const Unit* inEnd, const TimecodeFormat& inFormat,
                                       TimecodeReading inReading) noexcept {
            if (!SameLabels(kTimecodeFormatTable[kIndex], inFormat))
                return ReadTextOfAnyFormat(inBegin, inEnd, inFormat, inReading);
            return FixedRateReader<kIndex, Unit>(inBegin, inEnd, inFormat.mDays != TimecodeDays::kLinear,
                                                 inReading != TimecodeReading::kLenient);
        }
    };
};

template <typename Unit>
constexpr auto kReadEntries = MakeSlotEntries<ReadEntry<Unit>, RowRead<Unit>::template Of, &ReadTextOfAnyFormat<Unit>>(
    std::make_index_sequence<kFixedRowSlots>{});

// Every format goes through its slot of the hash: a fixed-rate row straight to its own
// reader, any other to the general one.
template <typename Unit>
[[gnu::always_inline]] inline TimecodeReadResult ReadText(const Unit* inBegin, const Unit* inEnd,
                                                          const TimecodeFormat& inFormat,
                                                          TimecodeReading inReading) noexcept {
    return kReadEntries<Unit>[SlotOf(inFormat)](inBegin, inEnd, inFormat, inReading);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The display modes
// ---------------------------------------------------------------------------------------

namespace {

// TimeToTimecode in a mode without a fixed-rate row of its own: counted in the caller's
// rate, frame counts, feet and frames, and values outside the table.
[[gnu::noinline]] UTF16String TimeToTimecodeOfAnyMode(TickTime inTime, FrameRate inFrameRate, std::size_t index,
                                                      TimecodeFlags inFlags) {
    TextUnits<UTF16Char> units;
    UTF16Char* const begin = units.data();

    const TimecodeFormat& row = RowAt(index);
    switch (row.mForm) {
        case TimecodeForm::kTimecode: {
            std::size_t lastFieldWidth = 0;
            const HMSF fields = TimeToHMSF(inTime, inFrameRate, index, row, lastFieldWidth);
            return ToString(begin, PutTimecode<UTF16Char>(begin, fields, inTime<kTime_Zero, inTime> kTime_Zero, inFlags,
                                                          SeparatorUnit<UTF16Char>(row.mSeparator),
                                                          SeparatorUnit<UTF16Char>(row.mLastSeparator), lastFieldWidth,
                                                          Days::kDisplayMode));
        }
        case TimecodeForm::kFrameCount:
            return ToString(begin, PutFrameCount(begin, inTime, inTime.ToFrame64(inFrameRate), inFlags));
        case TimecodeForm::kFeetFrames: {
            std::uint64_t feet = 0;
            std::uint64_t frames = 0;
            TimeToFeetFrames(inTime, inFrameRate, row, feet, frames);
            return ToString(begin, PutFeetFrames(begin, inTime, feet, frames, inFlags));
        }
    }
    return UTF16String();
}

}  // namespace

UTF16String TimeToTimecode(TickTime inTime, FrameRate inFrameRate, TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    const std::size_t index = timecode::DisplayRowIndex(ResolvedMode(inTimeDisplay, inFrameRate));
    if (index < kDisplayModeRows) {
        if (const FixedRateStringWriter writer = kFixedRateStrings[index])
            return writer(inTime, inFlags, Days::kDisplayMode);
    }
    return TimeToTimecodeOfAnyMode(inTime, inFrameRate, index, inFlags);
}

UTF16String RatioTimeToTimecode(boost::rational<std::int64_t> inRatioTime, FrameRate inFrameRate,
                                TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    return TimeToTimecode(RatioTimeToTime(inRatioTime), inFrameRate, inTimeDisplay, inFlags);
}

namespace {

// TimecodeToTime of text that is not a plain label read in its row's own rate.
[[gnu::noinline]] TickTime TimecodeTextToTime(const UTF16Char* inBegin, const UTF16Char* inEnd, FrameRate inFrameRate,
                                              std::size_t inIndex, const TimecodeFormat& inRow, bool inAdjust) {
    if (inRow.mForm == TimecodeForm::kFeetFrames)
        return FeetFramesStringToTime(inBegin, inEnd, inFrameRate, inRow, inAdjust);
    return SMPTEStringToTime(inBegin, inEnd, inFrameRate, inIndex, inRow, inAdjust);
}

}  // namespace

TickTime TimecodeToTime(const UTF16String& inTimecodeString, FrameRate inFrameRate, TimeDisplay inTimeDisplay,
                        TimecodeFlags inFlags) {
    ORLISK_ASSERT(!inTimecodeString.empty(), "vemtari::TimecodeToTime");
    if (inTimecodeString.empty()) return kTime_Zero;
    const std::size_t index = timecode::DisplayRowIndex(ResolvedMode(inTimeDisplay, inFrameRate));
    const bool adjust = inFlags.IsSet(kTimecodeFlag_AdjustOneFrame);
    const TimecodeFormat& row = RowAt(index);
    const UTF16Char* begin = inTimecodeString.data();
    const UTF16Char* end = begin + inTimecodeString.size();
    if (index < kDisplayModeRows && !adjust) {
        if (const PlainLabelReading reader = kPlainLabelTimes[index]) {
            if (const std::int64_t ticks = reader(begin, end, inFrameRate); ticks >= 0)
                return TickTime::TicksToTime(ticks);
        }
    }
    return TimecodeTextToTime(begin, end, inFrameRate, index, row, adjust);
}

boost::rational<std::int64_t> TimecodeToRatioTime(const UTF16String& inTimecodeString, FrameRate inFrameRate,
                                                  TimeDisplay inTimeDisplay, TimecodeFlags inFlags) {
    return TimeToRatioTime(TimecodeToTime(inTimecodeString, inFrameRate, inTimeDisplay, inFlags));
}

// ---------------------------------------------------------------------------------------
// Any format
// ---------------------------------------------------------------------------------------

TimecodeLabel FrameToTimecodeLabel(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept {
    TimecodeLabel label{0, 0, 0, 0, false};
    if (IsMalformed(inFormat)) return label;
    std::uint64_t frame = Magnitude(inFrame);
    const bool wraps = inFormat.mDays != TimecodeDays::kLinear;
    if (inFormat.mForm == TimecodeForm::kTimecode && wraps && inFormat.LabelsPerDay() > 0) {
        const std::int64_t day = inFormat.LabelsPerDay();
        frame = static_cast<std::uint64_t>(inFrame % day + (inFrame % day < 0 ? day : 0));
    } else {
        label.mNegative = inFrame < 0;
    }
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode: {
            const HMSF fields = LabelOf<std::uint64_t>(frame, inFormat);
            label.mHours = fields.hours;
            label.mMinutes = static_cast<std::uint32_t>(fields.minutes);
            label.mSeconds = static_cast<std::uint32_t>(fields.seconds);
            label.mFrames = fields.frames;
            break;
        }
        case TimecodeForm::kFrameCount: label.mFrames = frame; break;
        case TimecodeForm::kFeetFrames: {
            const std::uint64_t perFoot = inFormat.mFramesPerFoot;
            label.mHours = frame / perFoot;
            label.mFrames = frame % perFoot;
            break;
        }
    }
    return label;
}

TimecodeFrameResult TimecodeLabelToFrame(const TimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    if (IsMalformed(inFormat)) return {0, TimecodeError::kInvalidFormat};
    const bool wraps = inFormat.mDays != TimecodeDays::kLinear;
    std::uint64_t frame = 0;
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode: {
            if (wraps && inLabel.mNegative) return {0, TimecodeError::kUnexpectedSign};
            if (wraps && inLabel.mHours >= 24) return {0, TimecodeError::kHoursOutOfRange};
            const std::uint64_t perSecond = inFormat.mLabelsPerSecond;
            if (inLabel.mMinutes >= 60 || inLabel.mSeconds >= 60 || (perSecond != 0 && inLabel.mFrames >= perSecond))
                return {0, TimecodeError::kFieldOutOfRange};
            if (inFormat.IsDropFrame() && inLabel.mMinutes % 10 != 0 && inLabel.mSeconds == 0 &&
                inLabel.mFrames < inFormat.mDroppedLabels)
                return {0, TimecodeError::kDroppedLabel};
            if (!FrameOfLabel({inLabel.mHours, inLabel.mMinutes, inLabel.mSeconds, inLabel.mFrames}, inFormat, frame))
                return {0, TimecodeError::kTooLarge};
            break;
        }
        case TimecodeForm::kFrameCount:
            if (inLabel.mHours != 0 || inLabel.mMinutes != 0 || inLabel.mSeconds != 0)
                return {0, TimecodeError::kFieldOutOfRange};
            frame = inLabel.mFrames;
            break;
        case TimecodeForm::kFeetFrames: {
            const std::uint64_t perFoot = inFormat.mFramesPerFoot;
            if (inLabel.mFrames >= perFoot || inLabel.mMinutes != 0 || inLabel.mSeconds != 0)
                return {0, TimecodeError::kFieldOutOfRange};
            if (inLabel.mHours > (kLargestField - inLabel.mFrames) / perFoot) return {0, TimecodeError::kTooLarge};
            frame = perFoot * inLabel.mHours + inLabel.mFrames;
            break;
        }
    }
    if (frame > kLargestField) return {0, TimecodeError::kTooLarge};
    const auto signedFrame = static_cast<std::int64_t>(frame);
    return {inLabel.mNegative ? -signedFrame : signedFrame, TimecodeError::kNone};
}

TimecodeWriteResult WriteTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags, char* outText,
                                  std::size_t inCapacity) noexcept {
    return WriteInto(inTime, inFormat, inFlags, outText, inCapacity);
}

TimecodeWriteResult WriteTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                                  UTF16Char* outText, std::size_t inCapacity) noexcept {
    return WriteInto(inTime, inFormat, inFlags, outText, inCapacity);
}

namespace {

// FormatTimecode of any format but a fixed-rate row's.
[[gnu::noinline]] UTF16String FormatTimecodeOfAnyFormat(TickTime inTime, const TimecodeFormat& inFormat,
                                                        TimecodeFlags inFlags) {
    TextUnits<UTF16Char> units;
    const TimecodeWriteResult written = WriteIntoAnyBuffer(inTime, inFormat, inFlags, units.data(), units.size());
    return UTF16String(units.data(), written.mSize);
}

using FormatEntry = UTF16String (*)(TickTime, const TimecodeFormat&, TimecodeFlags);

// FormatTimecode of a fixed-rate row, through the row's string writer.
template <std::size_t kIndex>
struct RowFormat {
    static UTF16String Call(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags) {
        if (!SameLabels(kTimecodeFormatTable[kIndex], inFormat))
            return FormatTimecodeOfAnyFormat(inTime, inFormat, inFlags);
        return FixedRateString<kIndex>(inTime, inFlags, DaysOf(inFormat));
    }
};

constexpr auto kFormatEntries =
    MakeSlotEntries<FormatEntry, RowFormat, &FormatTimecodeOfAnyFormat>(std::make_index_sequence<kFixedRowSlots>{});

}  // namespace

UTF16String FormatTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags) {
    return kFormatEntries[SlotOf(inFormat)](inTime, inFormat, inFlags);
}

TimecodeReadResult ReadTimecode(std::string_view inText, const TimecodeFormat& inFormat,
                                TimecodeReading inReading) noexcept {
    return ReadText(inText.data(), inText.data() + inText.size(), inFormat, inReading);
}

TimecodeReadResult ReadTimecode(orlisk::UTF16StringView inText, const TimecodeFormat& inFormat,
                                TimecodeReading inReading) noexcept {
    return ReadText(inText.data(), inText.data() + inText.size(), inFormat, inReading);
}

}  // namespace vemtari
