// Timecode text in any format of the table, and labels of frames: the format API
// (WriteTimecode, FormatTimecode, ReadTimecode, FrameToTimecodeLabel and its inverse),
// built on the timecode text engine (TimecodeText.h), and the code of each row of the
// table, kRowCode, through which every format and every display mode writes and reads.
//
// A format reaches its row's code by the index it carries (mRow): the row itself, or a
// copy of it (AtRate, WithDays). The row's code checks that the format's labels are the
// row's, with the row's constants, and passes any other format to the code of every
// format; a fixed-rate row's plain labels take the short paths of PutPlainLabel and
// ReadPlainLabel. Adding a row to the table adds its code here without another change.

#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "TimecodeText.h"

namespace vemtari {
namespace {

using detail::Magnitude;
using orlisk::UTF16Char;
using timecode::Days;
using timecode::FrameOfLabel;
using timecode::HMSF;
using timecode::IsMalformed;
using timecode::kLargestField;
using timecode::kTimecodeFormatTable;
using timecode::LabelOf;
using timecode::TextUnits;

// ---------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------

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

// Whether inFormat writes and reads exactly as the row inRow does (how it labels days
// aside). With a row known at compile time, every comparison is with a constant. Every
// field it covers is one FormatFault checks, so a format that matches a row has no fault.
[[gnu::always_inline]] constexpr bool SameLabels(const TimecodeFormat& inRow, const TimecodeFormat& inFormat) noexcept {
    return inRow.mForm == inFormat.mForm && inRow.mTicksPerFrame == inFormat.mTicksPerFrame &&
           inRow.mLabelsPerSecond == inFormat.mLabelsPerSecond && inRow.mDroppedLabels == inFormat.mDroppedLabels &&
           inRow.mSeparator == inFormat.mSeparator && inRow.mLastSeparator == inFormat.mLastSeparator &&
           inRow.mLastFieldWidth == inFormat.mLastFieldWidth && inRow.mFramesPerFoot == inFormat.mFramesPerFoot;
}

// ---------------------------------------------------------------------------------------
// Writing any format
// ---------------------------------------------------------------------------------------

// The text of a format without a fault, into a buffer that holds any text.
template <typename Unit>
Unit* PutFormatted(Unit* ioText, TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                   Days inDays) noexcept {
    return timecode::PutText(ioText, inTime, inFormat, FrameRate::Create(inFormat.mTicksPerFrame), inFlags, inDays);
}

// WriteTimecode of any format into any buffer: refused with the format's fault, or
// written through a buffer of its own when the caller's may be too small.
template <typename Unit>
[[gnu::noinline]] TimecodeWriteResult WriteAnyFormat(TickTime inTime, const TimecodeFormat& inFormat,
                                                     TimecodeFlags inFlags, Unit* outText,
                                                     std::size_t inCapacity) noexcept {
    if (const TimecodeError fault = FormatFault(inFormat); fault != TimecodeError::kNone) return {0, fault};
    const Days days = timecode::DaysOf(inFormat);
    if (inCapacity >= kTimecodeTextCapacity) {
        const Unit* end = PutFormatted(outText, inTime, inFormat, inFlags, days);
        return {static_cast<std::size_t>(end - outText), TimecodeError::kNone};
    }
    TextUnits<Unit> units;
    const Unit* end = PutFormatted(units.data(), inTime, inFormat, inFlags, days);
    const auto size = static_cast<std::size_t>(end - units.data());
    if (size > inCapacity) return {0, TimecodeError::kBufferTooSmall};
    std::memcpy(outText, units.data(), size * sizeof(Unit));
    return {size, TimecodeError::kNone};
}

// FormatTimecode of any format: empty for one with a fault.
[[gnu::noinline]] UTF16String FormatAnyFormat(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags) {
    if (FormatFault(inFormat) != TimecodeError::kNone) return UTF16String();
    TextUnits<UTF16Char> units;
    const UTF16Char* end = PutFormatted(units.data(), inTime, inFormat, inFlags, timecode::DaysOf(inFormat));
    return UTF16String(units.data(), static_cast<std::size_t>(end - units.data()));
}

// ---------------------------------------------------------------------------------------
// Reading any format
// ---------------------------------------------------------------------------------------

TimecodeReadResult Refused(TimecodeError inError, std::size_t inPosition) noexcept {
    return {kTime_Zero, 0, inError, inPosition, 0};
}

// The result of frame inFrame of a format (refused when its ticks leave 64 bits).
TimecodeReadResult FrameResult(std::int64_t inFrame, const TimecodeFormat& inFormat, std::size_t inPosition,
                               std::uint32_t inNormalizations) noexcept {
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(inFrame, inFormat.mTicksPerFrame, &ticks))
        return Refused(TimecodeError::kTooLarge, inPosition);
    return {TickTime::TicksToTime(ticks), inFrame, TimecodeError::kNone, 0, inNormalizations};
}

// Lenient reading of the fields of a wrapping format whose labels do not count its frames
// (LabelsCountFrames), with TimecodeToTime's time: its carry of the last field at the
// rate, the other fields carried and the hours wrapped, then clock seconds; the ticks wrap
// in 64 bits and the time into 24 hours as there. The frame is the one the time falls in,
// and kTimecodeNormalized_ClockSeconds says when it is not the frame the label counts.
[[gnu::noinline]] TimecodeReadResult ReadClockSeconds(HMSF inFields, bool inNegative, const TimecodeFormat& inFormat,
                                                      std::uint32_t inNormalized) noexcept {
    HMSF fields = inFields;
    std::uint32_t normalized = inNormalized;
    const FrameRate rate = inFormat.GetFrameRate();
    if (fields.frames >= inFormat.mLabelsPerSecond) normalized |= kTimecodeNormalized_CarriedField;
    timecode::CarryLastField(timecode::CarryRuleOf(rate), fields.frames, fields.seconds);
    timecode::CarryFields(fields, true, normalized);
    const std::uint64_t seconds = (fields.hours * 60 + fields.minutes) * 60 + fields.seconds;  // below a day
    const std::uint64_t frame = timecode::ClockSecondsFrame(rate, seconds, fields.frames);
    std::int64_t ticks = detail::WrapMul(inFormat.mTicksPerFrame, static_cast<std::int64_t>(frame));
    if (inNegative) ticks = detail::WrapNeg(ticks);
    if (const std::int64_t inDay = timecode::WrapIntoOneDay(ticks, timecode::kTicksPerDay); inDay != ticks) {
        normalized |= kTimecodeNormalized_WrappedHours;
        ticks = inDay;
    }
    const std::int64_t inFrames = ticks / inFormat.mTicksPerFrame;  // toward zero
    std::uint64_t labelFrame = 0;
    if (!FrameOfLabel(fields, inFormat, labelFrame) || labelFrame != Magnitude(inFrames) ||
        inFrames * inFormat.mTicksPerFrame != ticks)
        normalized |= kTimecodeNormalized_ClockSeconds;
    return {TickTime::TicksToTime(ticks), inFrames, TimecodeError::kNone, 0, normalized};
}

// Timecode text of a format with a rate, strict or lenient, labelling days as inWraps
// says. Always inlined, so that each row's reader sees its rate and labels as constants.
template <typename Unit>
[[gnu::always_inline]] inline TimecodeReadResult ReadTimecodeText(const Unit* inBegin, const Unit* inEnd,
                                                                  const TimecodeFormat& inFormat, bool inWraps,
                                                                  bool inStrict) noexcept {
    timecode::ScannedText text;
    timecode::PlacedFields placed;
    if (const timecode::ScanFault fault = ScanTimecode(inBegin, inEnd, inFormat.GetFrameRate(), text, placed);
        fault.error != TimecodeError::kNone)
        return Refused(fault.error, fault.position);
    // A wrapping format labels times before zero as the day before: it has no minus.
    if (inStrict && inWraps && text.negative) return Refused(TimecodeError::kUnexpectedSign, 0);
    const std::uint64_t perSecond = inFormat.mLabelsPerSecond;
    std::uint32_t normalized = 0;
    // Strict reading takes the whole label; the fields a text leaves out read as zero.
    if (const std::size_t missing = timecode::MissingFieldAt(text, placed); missing != timecode::kAllFields) {
        if (inStrict) return Refused(TimecodeError::kMissingField, missing);
        normalized |= kTimecodeNormalized_MissingField;
    }

    // A single number after a separator is a count of frames, below a second strictly.
    if (timecode::IsLoneCount(text)) {
        if (placed.fields.frames >= perSecond) {
            if (inStrict) return Refused(TimecodeError::kFieldOutOfRange, placed.framesAt);
            normalized |= kTimecodeNormalized_CarriedField;
        }
        const auto value = static_cast<std::int64_t>(placed.fields.frames);
        return FrameResult(text.negative ? -value : value, inFormat, placed.framesAt, normalized);
    }

    HMSF fields = placed.fields;
    if (inStrict) {
        // In text order, so that the position is that of the first field at fault.
        if (inWraps && fields.hours >= 24) return Refused(TimecodeError::kHoursOutOfRange, placed.hoursAt);
        if (fields.minutes >= 60) return Refused(TimecodeError::kFieldOutOfRange, placed.minutesAt);
        if (fields.seconds >= 60) return Refused(TimecodeError::kFieldOutOfRange, placed.secondsAt);
        if (fields.frames >= perSecond) return Refused(TimecodeError::kFieldOutOfRange, placed.framesAt);
    } else if (inWraps && !timecode::LabelsCountFrames(inFormat)) {
        return ReadClockSeconds(fields, text.negative, inFormat, normalized);
    } else {
        // Each field above its range carries into the next; the hours of a wrapping format
        // wrap into one day.
        if (timecode::CarryLastField(timecode::LabelCarryRule(inFormat), fields.frames, fields.seconds))
            normalized |= kTimecodeNormalized_CarriedField;
        timecode::CarryFields(fields, inWraps, normalized);
    }
    if (timecode::IsDroppedLabel(fields, inFormat)) {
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
    timecode::ScannedText text;
    if (const timecode::ScanFault fault = ScanText(inBegin, inEnd, timecode::Shape::kFrameCount, text);
        fault.error != TimecodeError::kNone)
        return Refused(fault.error, fault.position);
    const auto value = static_cast<std::int64_t>(text.values[0]);
    return FrameResult(text.negative ? -value : value, inFormat, text.begins[0], 0);
}

// Feet-and-frames text: both fields or their packed digits strictly; frames of a foot or
// more are refused in strict reading and add in lenient reading.
template <typename Unit>
TimecodeReadResult ReadFeetFramesText(const Unit* inBegin, const Unit* inEnd, const TimecodeFormat& inFormat,
                                      bool inStrict) noexcept {
    timecode::ScannedText text;
    if (const timecode::ScanFault fault = ScanText(inBegin, inEnd, timecode::Shape::kFeetFrames, text);
        fault.error != TimecodeError::kNone)
        return Refused(fault.error, fault.position);
    const std::size_t first = text.begins[0];
    if (text.count == 1 && first == text.ends[0]) return Refused(TimecodeError::kEmpty, first);
    timecode::Field feet;
    timecode::Field frames;
    if (!timecode::PlaceFeetFrames(text, feet, frames)) return Refused(TimecodeError::kTooLarge, first);
    const std::uint64_t perFoot = inFormat.mFramesPerFoot;
    std::uint32_t normalized = 0;
    // An empty field is missing where it stands; frames alone lack the feet at the end.
    const std::size_t missing = text.count == 1          ? (feet.begin == feet.end ? frames.end : timecode::kAllFields)
                                : feet.begin == feet.end ? feet.begin
                                : frames.begin == frames.end ? frames.begin
                                                             : timecode::kAllFields;
    if (missing != timecode::kAllFields) {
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

// ReadTimecode of any format.
template <typename Unit>
[[gnu::noinline]] TimecodeReadResult ReadAnyFormat(const Unit* inBegin, const Unit* inEnd,
                                                   const TimecodeFormat& inFormat, TimecodeReading inReading) noexcept {
    const bool strict = inReading != TimecodeReading::kLenient;
    if (const TimecodeError fault = FormatFault(inFormat); fault != TimecodeError::kNone) return Refused(fault, 0);
    switch (inFormat.mForm) {
        case TimecodeForm::kTimecode:
            return ReadTimecodeText(inBegin, inEnd, inFormat, inFormat.mDays != TimecodeDays::kLinear, strict);
        case TimecodeForm::kFrameCount: return ReadFrameCountText(inBegin, inEnd, inFormat);
        case TimecodeForm::kFeetFrames: return ReadFeetFramesText(inBegin, inEnd, inFormat, strict);
    }
    return Refused(TimecodeError::kInvalidFormat, 0);
}

// ---------------------------------------------------------------------------------------
// The code of each row
// ---------------------------------------------------------------------------------------

// The code of the fixed-rate timecode row kIndex: its rate, labels and separators are
// constants, so every division becomes a multiplication. Plain labels first; the rest of
// the row's text is a call of its own, so that the plain label's path saves no registers
// for it.
template <std::size_t kIndex>
struct FixedRateRow {
    static constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    static_assert(timecode::HasRowCode(kRow), "a fixed-rate timecode row");

    // The row itself (TimeToTimecode, FindTimecodeFormat's rows), or a format with its labels.
    [[gnu::always_inline]] static bool IsRow(const TimecodeFormat& inFormat) noexcept {
        return &inFormat == &kTimecodeFormatTable[kIndex] || SameLabels(kRow, inFormat);
    }

    static constexpr bool IsPlainLabel(TickTime inTime, TimecodeFlags inFlags, Days inDays) noexcept {
        return inFlags == TimecodeFlags() && inDays != Days::kLinear && inTime.GetTicks() >= 0;
    }

    template <typename Unit>
    [[gnu::noinline]] static Unit* PutAnyText(Unit* ioText, TickTime inTime, TimecodeFlags inFlags,
                                              Days inDays) noexcept {
        const std::uint64_t frame = Magnitude(inTime.GetTicks()) / static_cast<std::uint64_t>(kRow.mTicksPerFrame);
        return timecode::PutTimecodeOfFrame<Unit>(ioText, frame, inTime, kRow, inFlags, inDays);
    }

    template <typename Unit>
    [[gnu::always_inline]] static Unit* Put(Unit* ioText, TickTime inTime, TimecodeFlags inFlags,
                                            Days inDays) noexcept {
        if constexpr (timecode::HasPlainLabels(kRow)) {
            if (IsPlainLabel(inTime, inFlags, inDays)) [[likely]]
                return timecode::PutPlainLabel<kIndex, Unit>(ioText, static_cast<std::uint64_t>(inTime.GetTicks()));
        }
        return PutAnyText<Unit>(ioText, inTime, inFlags, inDays);
    }

    template <typename Unit>
    static TimecodeWriteResult Write(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                                     Unit* outText, std::size_t inCapacity) noexcept {
        if (!IsRow(inFormat) || inCapacity < kTimecodeTextCapacity)
            return WriteAnyFormat(inTime, inFormat, inFlags, outText, inCapacity);
        const Unit* end = Put<Unit>(outText, inTime, inFlags, timecode::DaysOf(inFormat));
        return {static_cast<std::size_t>(end - outText), TimecodeError::kNone};
    }

    // The row's text as a string. A plain label has the row's one length, so the string
    // copies a length known at compile time.
    [[gnu::always_inline]] static UTF16String Text(TickTime inTime, TimecodeFlags inFlags, Days inDays) {
        TextUnits<UTF16Char> units;
        if constexpr (timecode::HasPlainLabels(kRow)) {
            if (IsPlainLabel(inTime, inFlags, inDays)) [[likely]] {
                timecode::PutPlainLabel<kIndex, UTF16Char>(units.data(), static_cast<std::uint64_t>(inTime.GetTicks()));
                return UTF16String(units.data(), 9 + std::size_t{kRow.mLastFieldWidth});
            }
        }
        const UTF16Char* end = PutAnyText<UTF16Char>(units.data(), inTime, inFlags, inDays);
        return UTF16String(units.data(), static_cast<std::size_t>(end - units.data()));
    }

    static UTF16String Format(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags) {
        if (!IsRow(inFormat)) return FormatAnyFormat(inTime, inFormat, inFlags);
        return Text(inTime, inFlags, timecode::DaysOf(inFormat));
    }

    static UTF16String TimeToTimecode(TickTime inTime, TimecodeFlags inFlags) {
        return Text(inTime, inFlags, Days::kDisplayMode);
    }

    template <typename Unit>
    [[gnu::noinline]] static TimecodeReadResult ReadAnyText(const Unit* inBegin, const Unit* inEnd, bool inWraps,
                                                            bool inStrict) noexcept {
        return ReadTimecodeText(inBegin, inEnd, kRow, inWraps, inStrict);
    }

    // A plain label's ticks stay far inside 64 bits: below 100 hours of labels.
    template <typename Unit>
    static TimecodeReadResult Read(const Unit* inBegin, const Unit* inEnd, const TimecodeFormat& inFormat,
                                   TimecodeReading inReading) noexcept {
        if (!IsRow(inFormat)) return ReadAnyFormat(inBegin, inEnd, inFormat, inReading);
        const bool wraps = inFormat.mDays != TimecodeDays::kLinear;
        if constexpr (timecode::HasPlainLabels(kRow)) {
            static_assert(kRow.mTicksPerFrame <= std::numeric_limits<std::int64_t>::max() / (100 * 3600 * 1000),
                          "a plain label's ticks fit 64 bits");
            std::uint64_t frame = 0;
            if (timecode::ReadPlainLabel(inBegin, inEnd, kRow, wraps, frame)) [[likely]] {
                const auto signedFrame = static_cast<std::int64_t>(frame);
                return {TickTime::TicksToTime(signedFrame * kRow.mTicksPerFrame), signedFrame, TimecodeError::kNone, 0,
                        0};
            }
        }
        return ReadAnyText(inBegin, inEnd, wraps, inReading != TimecodeReading::kLenient);
    }

    // TimecodeToTime's plain label, at a counting rate that is the row's: a label's last
    // field is below the labels a second, which never exceeds the display modes' carry at
    // the row's rate, and its time lies within one day of labels.
    static std::int64_t PlainLabelTicks(const UTF16Char* inBegin, const UTF16Char* inEnd,
                                        FrameRate inFrameRate) noexcept {
        static_assert(timecode::CarryRuleOf(FrameRate::Create(kRow.mTicksPerFrame)).above + 1 >= kRow.mLabelsPerSecond,
                      "a plain label never carries");
        if (timecode::TextCountingRate(kRow, inFrameRate).GetTicksPerFrame() != kRow.mTicksPerFrame) return -1;
        std::uint64_t frame = 0;
        if (!timecode::ReadPlainLabel(inBegin, inEnd, kRow, true, frame)) return -1;
        return static_cast<std::int64_t>(frame) * kRow.mTicksPerFrame;  // below a day of ticks
    }
};

// The code of every format.
constexpr timecode::RowCode kAnyFormatCode{&WriteAnyFormat<char>,
                                           &WriteAnyFormat<UTF16Char>,
                                           &FormatAnyFormat,
                                           &ReadAnyFormat<char>,
                                           &ReadAnyFormat<UTF16Char>,
                                           nullptr,
                                           nullptr,
                                           timecode::CarryRule{}};

template <std::size_t kIndex>
constexpr timecode::RowCode CodeOfRow() {
    constexpr TimecodeFormat kRow = kTimecodeFormatTable[kIndex];
    if constexpr (timecode::HasRowCode(kRow)) {
        using Row = FixedRateRow<kIndex>;
        return {&Row::template Write<char>,
                &Row::template Write<UTF16Char>,
                &Row::Format,
                &Row::template Read<char>,
                &Row::template Read<UTF16Char>,
                &Row::TimeToTimecode,
                timecode::HasPlainLabels(kRow) ? &Row::PlainLabelTicks : nullptr,
                timecode::CarryRuleOf(FrameRate::Create(kRow.mTicksPerFrame))};
    } else {
        return kAnyFormatCode;
    }
}

template <std::size_t... kIndex>
constexpr std::array<timecode::RowCode, sizeof...(kIndex) + 1> MakeRowCode(std::index_sequence<kIndex...>) {
    return {{CodeOfRow<kIndex>()..., kAnyFormatCode}};
}

}  // namespace

const std::array<timecode::RowCode, kTimecodeFormatTable.size() + 1> timecode::kRowCode =
    MakeRowCode(std::make_index_sequence<kTimecodeFormatTable.size()>{});

// ---------------------------------------------------------------------------------------
// The format API
// ---------------------------------------------------------------------------------------

TimecodeWriteResult WriteTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags, char* outText,
                                  std::size_t inCapacity) noexcept {
    return timecode::CodeOf(inFormat).write8(inTime, inFormat, inFlags, outText, inCapacity);
}

TimecodeWriteResult WriteTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                                  UTF16Char* outText, std::size_t inCapacity) noexcept {
    return timecode::CodeOf(inFormat).write16(inTime, inFormat, inFlags, outText, inCapacity);
}

UTF16String FormatTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags) {
    return timecode::CodeOf(inFormat).format(inTime, inFormat, inFlags);
}

TimecodeReadResult ReadTimecode(std::string_view inText, const TimecodeFormat& inFormat,
                                TimecodeReading inReading) noexcept {
    return timecode::CodeOf(inFormat).read8(inText.data(), inText.data() + inText.size(), inFormat, inReading);
}

TimecodeReadResult ReadTimecode(orlisk::UTF16StringView inText, const TimecodeFormat& inFormat,
                                TimecodeReading inReading) noexcept {
    return timecode::CodeOf(inFormat).read16(inText.data(), inText.data() + inText.size(), inFormat, inReading);
}

}  // namespace vemtari
