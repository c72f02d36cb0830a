// Reading and writing one time in a time mode.
#include <vemtari/conform/TimeText.h>

#include <charconv>
#include <limits>

#include <boost/config.hpp>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeValues.h>

namespace vemtari::conform {
namespace {

using Int128 = boost::int128_type;

constexpr std::string_view kSeparators = ":;.+";

bool IsSeparator(char inByte) { return kSeparators.find(inByte) != std::string_view::npos; }

ConvertResult Refused(ConvertError inError, std::size_t inPosition = 0,
                      TimecodeError inTimecodeError = TimecodeError::kNone) noexcept {
    ConvertResult result;
    result.mError = inError;
    result.mTimecodeError = inTimecodeError;
    result.mPosition = inPosition;
    return result;
}

// Millisecond text whose last field follows a "." reads that field as a decimal fraction
// of a second, so "00:00:00.5" is 500 ms and "00:01:23.45" 83.45 s; the reader counts the
// field in milliseconds, so a fraction of fewer than three digits is scaled after reading.
struct MillisecondFraction {
    std::string_view mText;                       // the text to read: trailing zeros past the third digit left out
    std::int64_t mExtra = 0;                      // milliseconds to add to what the reader gives
    std::size_t mFiner = std::string_view::npos;  // the position of a digit finer than a millisecond
};

MillisecondFraction ReadMillisecondFraction(std::string_view inText) noexcept {
    MillisecondFraction fraction{inText};
    const std::size_t point = inText.find_last_of(kSeparators);
    if (point == std::string_view::npos || inText[point] != '.') return fraction;
    const std::string_view digits = inText.substr(point + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return fraction;
    if (digits.size() > 3) {
        fraction.mFiner = digits.find_first_not_of('0', 3);
        if (fraction.mFiner != std::string_view::npos) fraction.mFiner += point + 1;
        fraction.mText = inText.substr(0, point + 4);
        return fraction;
    }
    std::int64_t value = 0;
    for (const char digit : digits) value = value * 10 + (digit - '0');
    const std::int64_t scale = digits.size() == 1 ? 100 : digits.size() == 2 ? 10 : 1;
    fraction.mExtra = value * (scale - 1);
    return fraction;
}

// Whether timecode text is one number after a separator (":5"): a count of frames, which
// --adjust-one-frame moves away from zero like a frame count.
bool IsLoneFrameCount(std::string_view inText) {
    std::string_view text = inText;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    if (text.empty() || !IsSeparator(text[0])) return false;
    text.remove_prefix(1);
    return text.find_first_of(kSeparators) == std::string_view::npos;
}

ConvertResult ReadTimecodeValue(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags,
                                bool inLenient) noexcept {
    const TimecodeFormat& format = inMode.mFormat;
    // A wrapping format has no minus of its own; its times before zero are written signed
    // with --show-sign, and read back the same way: the label after the sign, negated.
    std::string_view text = inText;
    std::size_t offset = 0;
    bool negative = false;
    if (format.mDays == TimecodeDays::kWrap && format.mForm == TimecodeForm::kTimecode && !text.empty() &&
        (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
        offset = 1;
    }
    std::int64_t extraMilliseconds = 0;
    if (inMode.mRow->IsMilliseconds()) {
        const MillisecondFraction fraction = ReadMillisecondFraction(text);
        if (fraction.mFiner != std::string_view::npos)
            return Refused(ConvertError::kFinerThanMillisecond, offset + fraction.mFiner);
        text = fraction.mText;
        extraMilliseconds = fraction.mExtra;
    }
    const TimecodeReadResult read =
        ReadTimecode(text, format, inLenient ? TimecodeReading::kLenient : TimecodeReading::kStrict);
    if (!read) return Refused(ConvertError::kTimecode, offset + read.mPosition, read.mError);
    ConvertResult result;
    result.mFrame = read.mFrame;
    result.mTime = read.mTime;
    if (extraMilliseconds != 0) {
        std::int64_t ticks = 0;
        if (__builtin_add_overflow(result.mFrame, extraMilliseconds, &result.mFrame) ||
            __builtin_mul_overflow(result.mFrame, format.mTicksPerFrame, &ticks))
            return Refused(ConvertError::kTimecode, 0, TimecodeError::kTooLarge);
        result.mTime = TickTime::TicksToTime(ticks);
    }
    if ((read.mNormalizations & kTimecodeNormalized_CarriedField) != 0) result.mNotes |= kConvertNote_CarriedField;
    if ((read.mNormalizations & kTimecodeNormalized_DroppedLabel) != 0) result.mNotes |= kConvertNote_DroppedLabel;
    if ((read.mNormalizations & kTimecodeNormalized_WrappedHours) != 0) result.mNotes |= kConvertNote_WrappedHours;
    if (negative) {
        result.mFrame = 0 - result.mFrame;  // a label of one day: far from the extremes
        result.mTime = TickTime::TicksToTime(0 - result.mTime.GetTicks());
    }
    if (inFlags.IsSet(kTimecodeFlag_AdjustOneFrame)) {
        // As the library's TimecodeToTime adjusts: timecode one frame toward zero, frame
        // counts (and a lone count after a separator) away from it, feet and frames away
        // from zero for times after it and back for zero and before.
        std::int64_t step = 0;
        if (format.mForm == TimecodeForm::kFrameCount || IsLoneFrameCount(inText)) {
            step = inText.starts_with('-') ? -1 : 1;
        } else if (format.mForm == TimecodeForm::kFeetFrames) {
            step = result.mTime > kTime_Zero ? 1 : -1;
        } else {
            step = negative ? 1 : -1;
        }
        std::int64_t frame = 0;
        std::int64_t ticks = 0;
        if (__builtin_add_overflow(result.mFrame, step, &frame) ||
            __builtin_mul_overflow(frame, format.mTicksPerFrame, &ticks))
            return Refused(ConvertError::kTimecode, 0, TimecodeError::kTooLarge);
        result.mFrame = frame;
        result.mTime = TickTime::TicksToTime(ticks);
    }
    return result;
}

// "HH", "MM", "SS" or the last field: the field of timecode text that holds inPosition,
// counted by the separators after it.
std::string FieldRange(std::string_view inText, std::size_t inPosition, const TimeMode& inMode) {
    const TimecodeFormat& format = inMode.mFormat;
    std::size_t after = 0;
    for (std::size_t i = inPosition; i < inText.size(); ++i) after += IsSeparator(inText[i]) ? 1u : 0u;
    if (format.mForm == TimecodeForm::kFeetFrames)
        return "frames of a foot run from 0 to " + IntText(format.mFramesPerFoot - 1);
    switch (after) {
        case 0: {
            if (format.mLabelsPerSecond == 0) return {};
            const std::string_view unit = inMode.mRow->IsMilliseconds() ? "milliseconds"
                                          : inMode.mRow->TakesRate()    ? "samples"
                                                                        : "frames";
            return std::string(unit) + " run from 0 to " + IntText(format.mLabelsPerSecond - 1);
        }
        case 1: return "seconds run from 00 to 59";
        case 2: return "minutes run from 00 to 59";
        default: return "hours run from 00 to 23";
    }
}

// The field (digits) that begins at inPosition, for messages.
std::string_view FieldAt(std::string_view inText, std::size_t inPosition) {
    std::size_t end = inPosition;
    while (end < inText.size() && inText[end] >= '0' && inText[end] <= '9') ++end;
    return inText.substr(inPosition, end - inPosition);
}

// "00 and 01", "00 to 03": the labels drop-frame leaves out at most minutes.
std::string DroppedLabels(const TimecodeFormat& inFormat) {
    const auto label = [](std::uint32_t inValue) {
        std::string text = IntText(inValue);
        if (text.size() < 2) text.insert(0, 1, '0');
        return text;
    };
    const std::uint32_t last = inFormat.mDroppedLabels - 1;
    return label(0) + (last == 1 ? " and " : " to ") + label(last);
}

std::string TimecodeErrorMessage(std::string_view inText, const TimeMode& inMode, const ConvertResult& inResult) {
    const std::size_t position = inResult.mPosition;
    const std::string where = " (character " + IntText(static_cast<std::int64_t>(position + 1)) + ")";
    const std::string head = Quote(inText) + " does not read as " + inMode.Describe() + ": ";
    const std::string expected = "; expected " + inMode.Form() + ", e.g. " + inMode.Example();
    switch (inResult.mTimecodeError) {
        case TimecodeError::kUnexpectedCharacter: {
            std::size_t length = 1;
            if (position < inText.size() && static_cast<unsigned char>(inText[position]) >= 0x80) {
                const std::size_t sequence = orlisk::utility::UTF8SequenceLength(inText.substr(position));
                if (sequence != 0) length = sequence;
            }
            return head + "a stray character " + Quote(inText.substr(position, length)) + where + expected;
        }
        case TimecodeError::kFieldOutOfRange: {
            const std::string range = FieldRange(inText, position, inMode);
            return head + Quote(FieldAt(inText, position)) + where + " is out of range" +
                   (range.empty() ? std::string() : ": " + range) + " (--lenient carries it into the next field)";
        }
        case TimecodeError::kDroppedLabel:
            return head + "drop-frame timecode never shows this label" + where + ": it skips the labels " +
                   DroppedLabels(inMode.mFormat) +
                   " at the start of every minute not divisible by ten (--lenient reads it as a neighbour)";
        case TimecodeError::kHoursOutOfRange:
            return head + "hours " + Quote(FieldAt(inText, position)) + where +
                   " are 24 or more, and its hours run from 00 to 23 (--lenient wraps them)";
        case TimecodeError::kUnexpectedSign: return head + "a sign where there can be none" + where + expected;
        case TimecodeError::kTooLarge:
            return Quote(inText) + " in " + inMode.Describe() + " is more frames than ticks can hold (about 420 days)";
        default: return head + TimecodeErrorText(inResult.mTimecodeError) + where + expected;
    }
}

// Exact rational text without a heap: "N" or "N/D".
std::size_t PutRational(RatioTime inValue, bool inPlus, char* outText) noexcept {
    char* out = outText;
    if (inPlus) *out++ = '+';
    out = std::to_chars(out, outText + kConvertTextCapacity, inValue.numerator()).ptr;
    if (inValue.denominator() != 1) {
        *out++ = '/';
        out = std::to_chars(out, outText + kConvertTextCapacity, inValue.denominator()).ptr;
    }
    return static_cast<std::size_t>(out - outText);
}

}  // namespace

ConvertResult ReadValue(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags,
                        bool inLenient) noexcept {
    if (inText.empty()) return Refused(ConvertError::kEmpty);
    if (inMode.mBinary) {
        const BinaryReadResult read = ReadBinary(inText, *inMode.mBinary);
        ConvertResult result;
        if (!read) {
            result.mError = ConvertError::kBinary;
            result.mBinaryError = read.mError;
            return result;
        }
        result.mTime = read.mTime;
        result.mFrame = FrameIndex(read.mTime, inMode);
        return result;
    }
    switch (inMode.mRow->mKind) {
        case ModeKind::Timecode: return ReadTimecodeValue(inText, inMode, inFlags, inLenient);
        case ModeKind::Seconds: {
            const std::optional<RatioTime> seconds = ParseSeconds(inText);
            if (!seconds) return Refused(ConvertError::kNotSeconds);
            const NearestTicks ticks = RatioTimeToNearestTicks(*seconds);
            if (!ticks.mInRange) return Refused(ConvertError::kSecondsTooLarge);
            ConvertResult result;
            result.mTime = TickTime::TicksToTime(ticks.mTicks);
            if (!ticks.mExact) result.mNotes |= kConvertNote_NearestTick;
            return result;
        }
        case ModeKind::Ticks: {
            const std::optional<std::int64_t> ticks = ParseTicks(inText);
            if (!ticks) return Refused(ConvertError::kNotTicks);
            ConvertResult result;
            result.mTime = TickTime::TicksToTime(*ticks);
            return result;
        }
    }
    return Refused(ConvertError::kRefused);
}

std::string ReadErrorText(std::string_view inText, const TimeMode& inMode, const ConvertResult& inResult) {
    switch (inResult.mError) {
        case ConvertError::kNone: return {};
        case ConvertError::kEmpty: return "empty text does not read as " + inMode.Describe();
        case ConvertError::kTimecode: return TimecodeErrorMessage(inText, inMode, inResult);
        case ConvertError::kNotSeconds:
            return Quote(inText) + " does not read as " + inMode.Describe() +
                   "; expected a decimal such as 1.5 or a fraction such as 1001/30000";
        case ConvertError::kNotTicks:
            return Quote(inText) + " does not read as " + inMode.Describe() +
                   "; expected a whole number within 64 bits, e.g. 254016000000";
        case ConvertError::kSecondsTooLarge:
            return Quote(inText) + " seconds is beyond the 420 days or so that ticks can hold";
        case ConvertError::kFinerThanMillisecond:
            return Quote(inText) + " does not read as " + inMode.Describe() + ": the digit " +
                   Quote(inText.substr(inResult.mPosition, 1)) + " (character " +
                   IntText(static_cast<std::int64_t>(inResult.mPosition + 1)) +
                   ") is finer than a millisecond, which the mode cannot show";
        case ConvertError::kBinary:
            if (inMode.mBinary) {
                return ReadBinaryErrorText(inText, *inMode.mBinary, inResult.mBinaryError == BinaryTimecodeError::kNone,
                                           inResult.mBinaryError);
            }
            break;
        case ConvertError::kFrameTooLarge:
        case ConvertError::kRefused:
        case ConvertError::kBinaryNotHeld: break;  // ValueConverter::ErrorText words these
    }
    return Quote(inText) + " cannot be used in " + inMode.Describe();
}

std::size_t WriteValue(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags, char* outText) noexcept {
    const bool plus = inFlags.IsSet(kTimecodeFlag_ShowSign) && inTime > kTime_Zero;
    switch (inMode.mRow->mKind) {
        case ModeKind::Timecode: {
            if (inMode.mBinary) {
                const BinaryWriteResult binary = WriteBinary(inTime, *inMode.mBinary, {}, outText);
                return binary ? binary.mSize : 0;
            }
            const TimecodeWriteResult written =
                WriteTimecode(inTime, inMode.mFormat, inFlags, outText, kConvertTextCapacity);
            return written ? written.mSize : 0;
        }
        case ModeKind::Seconds: return PutRational(TimeToRatioTime(inTime), plus, outText);
        case ModeKind::Ticks: {
            char* out = outText;
            if (plus) *out++ = '+';
            return static_cast<std::size_t>(std::to_chars(out, outText + kConvertTextCapacity, inTime.GetTicks()).ptr -
                                            outText);
        }
    }
    return 0;
}

TickTime ReadTime(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags, bool inLenient) {
    const ConvertResult result = ReadValue(inText, inMode, inFlags, inLenient);
    if (!result) throw ValueError(ReadErrorText(inText, inMode, result));
    return result.mTime;
}

std::string WriteTime(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    char text[kConvertTextCapacity];
    return std::string(text, WriteValue(inTime, inMode, inFlags, text));
}

Wrap WrapOf(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    if (!inMode.IsTimecode()) return Wrap::None;
    const std::int64_t labelsPerDay = inMode.LabelsPerDay();
    if (labelsPerDay == 0) return Wrap::None;
    const std::int64_t frame = FrameIndex(inTime, inMode);
    const std::uint64_t magnitude =
        frame < 0 ? 0 - static_cast<std::uint64_t>(frame) : static_cast<std::uint64_t>(frame);
    if (magnitude >= static_cast<std::uint64_t>(labelsPerDay)) return Wrap::PastADay;
    if (inTime < kTime_Zero && !inFlags.IsSet(kTimecodeFlag_ShowSign)) return Wrap::BeforeZero;
    return Wrap::None;
}

std::string WrapNote(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    switch (WrapOf(inTime, inMode, inFlags)) {
        case Wrap::None: return {};
        case Wrap::PastADay: {
            const Int128 dayTicks = static_cast<Int128>(inMode.LabelsPerDay()) * inMode.mFrameRate.GetTicksPerFrame();
            const std::string day = dayTicks <= std::numeric_limits<std::int64_t>::max()
                                        ? SecondsPhrase(TickTime::TicksToTime(static_cast<std::int64_t>(dayTicks)))
                                        : std::string("more than ticks hold");
            return "the time, " + SecondsPhrase(inTime) + ", is past the last label of a day of " + inMode.mName +
                   " timecode, whose " + IntText(inMode.LabelsPerDay()) + " labels last " + day +
                   ": its hours wrap, and it is written as the label of the same frame of another day";
        }
        case Wrap::BeforeZero:
            return "the time is " + SecondsPhrase(inTime) + ": unsigned " + inMode.mName +
                   " timecode gives it the hours 23 minus its hours and the rest of its magnitude, which reads back "
                   "as another time (--show-sign writes it signed)";
    }
    return {};
}

bool IsWholeFrame(TickTime inTime, const TimeMode& inMode) {
    if (!inMode.IsTimecode()) return true;
    const std::int64_t length = inMode.mFrameRate.GetTicksPerFrame();
    return length <= 0 || inTime.GetTicks() % length == 0;
}

std::int64_t FrameIndex(TickTime inTime, const TimeMode& inMode) { return inTime.ToFrame64(inMode.mFrameRate); }

bool FrameStart(std::int64_t inFrame, const TimeMode& inMode, TickTime& outTime) noexcept {
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(inFrame, inMode.mFrameRate.GetTicksPerFrame(), &ticks)) return false;
    outTime = TickTime::TicksToTime(ticks);
    return true;
}

bool NearestFrameStart(TickTime inTime, const TimeMode& inMode, TickTime& outTime) noexcept {
    const Int128 length = inMode.mFrameRate.GetTicksPerFrame();
    if (length <= 0) {
        outTime = inTime;
        return true;
    }
    // floor((2t + L) / 2L): the frame whose start is nearest, a tie going to the later one.
    const Int128 twice = 2 * static_cast<Int128>(inTime.GetTicks()) + length;
    Int128 frame = twice / (2 * length);
    if (twice % (2 * length) != 0 && twice < 0) --frame;
    const Int128 ticks = frame * length;
    if (ticks > std::numeric_limits<std::int64_t>::max() || ticks < std::numeric_limits<std::int64_t>::min())
        return false;
    outTime = TickTime::TicksToTime(static_cast<std::int64_t>(ticks));
    return true;
}

std::string SecondsPhrase(TickTime inTime) {
    const std::string seconds = DecimalSecondsText(inTime);
    if (seconds.starts_with('-')) return seconds.substr(1) + " s before zero";
    return seconds + " s";
}

}  // namespace vemtari::conform
