// Reading and writing one time in a time mode.
#include <vemtari/conform/TimeText.h>

#include <charconv>
#include <limits>
#include <optional>

#include <boost/config.hpp>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/TimeText.h>
#include <vemtari/TimecodeReading.h>

namespace vemtari::conform {
namespace {

using Int128 = boost::int128_type;

// FieldRange tells the fields of a timecode apart by counting these characters, so a separator
// that the reader accepts but this list lacks would make a message name the wrong field.
constexpr std::string_view kSeparators = ":;.+";

bool IsSeparator(char inByte) { return kSeparators.find(inByte) != std::string_view::npos; }

// Builds the results of refused readings. The position is a zero-based offset into the text read;
// it stays 0 for errors whose message does not use it.
ConvertResult Refused(ConvertError inError, std::size_t inPosition = 0,
                      TimecodeError inTimecodeError = TimecodeError::kNone) noexcept {
    ConvertResult result;
    result.mError = inError;
    result.mTimecodeError = inTimecodeError;
    result.mPosition = inPosition;
    return result;
}

// The timecode of inText in inMode, read by the library with the options the conform
// library gives every host: signed labels (as --show-sign writes them), millisecond
// fractions, strict or lenient reading and the one-frame adjustment.
ConvertResult ReadTimecodeText(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags,
                               bool inLenient) noexcept {
    TimecodeReadOptions options;
    options.mReading = inLenient ? TimecodeReading::kLenient : TimecodeReading::kStrict;
    options.mSigned = true;
    options.mMillisecondFraction = inMode.mRow->IsMilliseconds();
    options.mAdjustOneFrame = inFlags.IsSet(kTimecodeFlag_AdjustOneFrame);
    const TimecodeValueResult read = ReadTimecodeValue(inText, inMode.mFormat, options);
    // Tested ahead of the general failure so that this case keeps its own error, for which
    // ReadErrorText quotes the digit at the position.
    if (read.mFinerThanMillisecond) return Refused(ConvertError::kFinerThanMillisecond, read.mPosition);
    if (!read) return Refused(ConvertError::kTimecode, read.mPosition, read.mError);
    ConvertResult result;
    result.mFrame = read.mFrame;
    result.mTime = read.mTime;
    // One reading can be normalized in several ways, so the notes are gathered as bits rather than
    // chosen between.
    if ((read.mNormalizations & kTimecodeNormalized_CarriedField) != 0) result.mNotes |= kConvertNote_CarriedField;
    if ((read.mNormalizations & kTimecodeNormalized_DroppedLabel) != 0) result.mNotes |= kConvertNote_DroppedLabel;
    if ((read.mNormalizations & kTimecodeNormalized_WrappedHours) != 0) result.mNotes |= kConvertNote_WrappedHours;
    return result;
}

// "HH", "MM", "SS" or the last field: the field of timecode text that holds inPosition,
// counted by the separators after it.
std::string FieldRange(std::string_view inText, std::size_t inPosition, const TimeMode& inMode) {
    const TimecodeFormat& format = inMode.mFormat;
    std::size_t after = 0;
    // In 01:02:75:10 the field 75 begins at offset 6 with one separator after it, which makes it
    // the seconds. Counting from the end keeps this right when leading fields are left out.
    for (std::size_t i = inPosition; i < inText.size(); ++i) after += IsSeparator(inText[i]) ? 1u : 0u;
    if (format.mForm == TimecodeForm::kFeetFrames)
        return "frames of a foot run from 0 to " + IntText(format.mFramesPerFoot - 1);
    switch (after) {
        case 0: {
            // Without a label count there is no range to state. The empty result makes
            // TimecodeErrorMessage leave the range out of its sentence.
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
    // Stops at the first byte that is not a digit, so the result is empty when no digit stands at
    // inPosition. The position may equal the length of the text but not exceed it, or substr
    // throws.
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
    // Needs a format that drops at least one label, since 0 - 1 would wrap to a huge last label.
    // TimecodeErrorMessage calls this for a dropped label only.
    const std::uint32_t last = inFormat.mDroppedLabels - 1;
    return label(0) + (last == 1 ? " and " : " to ") + label(last);
}

// Words a refusal from ReadTimecodeText. It must get the same text and mode that were read,
// because the position in the result is used to cut the offending character or field out of
// inText.
std::string TimecodeErrorMessage(std::string_view inText, const TimeMode& inMode, const ConvertResult& inResult,
                                 const OptionNames& inNames) {
    const std::string lenient(inNames.mLenient);
    const std::size_t position = inResult.mPosition;
    // Offsets start at 0 and the message counts from 1: offset 6 is shown as character 7.
    const std::string where = " (character " + IntText(static_cast<std::int64_t>(position + 1)) + ")";
    const std::string head = Quote(inText) + " does not read as " + inMode.Describe() + ": ";
    const std::string expected = "; expected " + inMode.Form() + ", e.g. " + inMode.Example();
    switch (inResult.mTimecodeError) {
        case TimecodeError::kUnexpectedCharacter: {
            std::size_t length = 1;
            // A byte of 0x80 or more may begin a longer character. Taking the whole sequence lets
            // Quote show the character itself instead of a hex escape of its first byte; a
            // malformed sequence keeps the length of 1 and is shown as hex.
            if (position < inText.size() && static_cast<unsigned char>(inText[position]) >= 0x80) {
                const std::size_t sequence = orlisk::utility::UTF8SequenceLength(inText.substr(position));
                if (sequence != 0) length = sequence;
            }
            return head + "a stray character " + Quote(inText.substr(position, length)) + where + expected;
        }
        case TimecodeError::kFieldOutOfRange: {
            const std::string range = FieldRange(inText, position, inMode);
            return head + Quote(FieldAt(inText, position)) + where + " is out of range" +
                   (range.empty() ? std::string() : ": " + range) + " (" + lenient + " carries it into the next field)";
        }
        case TimecodeError::kDroppedLabel:
            return head + "drop-frame timecode never shows this label" + where + ": it skips the labels " +
                   DroppedLabels(inMode.mFormat) + " at the start of every minute not divisible by ten (" + lenient +
                   " reads it as a neighbour)";
        case TimecodeError::kHoursOutOfRange:
            return head + "hours " + Quote(FieldAt(inText, position)) + where +
                   " are 24 or more, and its hours run from 00 to 23 (" + lenient + " wraps them)";
        case TimecodeError::kUnexpectedSign: return head + "a sign where there can be none" + where + expected;
        // Leaves out the head and the expected form, because here the size of the value is at
        // fault and not how it is written.
        case TimecodeError::kTooLarge:
            return Quote(inText) + " in " + inMode.Describe() + " is more frames than ticks can hold (about 420 days)";
        default: return head + TimecodeErrorText(inResult.mTimecodeError) + where + expected;
    }
}

// A timeline form's reading as a conversion's.
ConvertResult TimelineResult(const TimelineReadResult& inRead) noexcept {
    // A refusal carries only the error and the position into the ConvertResult. The rates the
    // reader found are dropped here, which is why TimelineErrorMessage reads the text a second
    // time.
    if (!inRead) {
        ConvertResult result = Refused(ConvertError::kTimeline, inRead.mPosition);
        result.mTimelineError = inRead.mError;
        return result;
    }
    ConvertResult result;
    result.mTime = inRead.mTime;
    result.mFrame = inRead.mFrame;
    if (inRead.mRounded) result.mNotes |= kConvertNote_NearestFrame;
    if (inRead.mNearestTick) result.mNotes |= kConvertNote_NearestTick;
    return result;
}

// Shared by ReadValue and TimelineErrorMessage, so that the message is worded from the same reader
// that refused the text. ReadValue calls it for the rational, OTIO and FCP7 kinds alone, so the
// default stands for FCP7, whose reader takes no lenient option.
TimelineReadResult ReadTimeline(std::string_view inText, const TimeMode& inMode, bool inLenient) noexcept {
    switch (inMode.mRow->mKind) {
        case ModeKind::Rational: return ReadRationalSeconds(inText, inMode.mFrameRate, inLenient);
        case ModeKind::Otio: return ReadOtioRationalTime(inText, inMode.mFrameRate, inLenient);
        default: return ReadFcp7Frames(inText, inMode.mFrameRate);
    }
}

std::string TimelineErrorMessage(std::string_view inText, const TimeMode& inMode, const ConvertResult& inResult,
                                 const OptionNames& inNames) {
    const TimelineTextError error = inResult.mTimelineError;
    const std::string where = " (character " + IntText(static_cast<std::int64_t>(inResult.mPosition + 1)) + ")";
    const std::string head = Quote(inText) + " does not read as " + inMode.Describe() + ": ";
    const std::string expected = "; expected " + inMode.Form() + ", e.g. " + inMode.Example();
    switch (error) {
        case TimelineTextError::kOffFrame:
            return head + TimelineTextErrorText(error) + where + " (" + std::string(inNames.mLenient) +
                   " takes the nearest frame)";
        case TimelineTextError::kWrongRate:
        case TimelineTextError::kBadRate: {
            // The reader says what rate the text names, or which it was near.
            const TimelineReadResult read = ReadTimeline(inText, inMode, true);
            std::string rate = head + "its rate" + where;
            // The text names a usable rate other than the mode's, so the message can offer a mode
            // of the same row at that rate, under the name MakeTimeMode gives it.
            if (error == TimelineTextError::kWrongRate) {
                return rate + " is " + RateName(read.mRate) + " fps, not " + RateName(inMode.mFrameRate) + "; " +
                       MakeTimeMode(*inMode.mRow, read.mRate).mName + " reads it";
            }
            // Two candidates mean that the rate lies as near one as the other. Both are named,
            // since picking either would be arbitrary.
            if (read.mCandidateCount == 2) {
                return rate + " is as near " + RateName(read.mCandidates[0]) + " as " + RateName(read.mCandidates[1]) +
                       " fps, and no whole number of ticks a frame";
            }
            return rate + " is no whole number of ticks a frame, nor near a production rate";
        }
        // These errors concern the value and not a place in the text, so the message gives neither
        // a character number nor the expected form.
        case TimelineTextError::kNegativeFrameCount:
        case TimelineTextError::kSecondsTooLarge:
        case TimelineTextError::kFrameTooLarge: return head + TimelineTextErrorText(error);
        default: return head + TimelineTextErrorText(error) + where + expected;
    }
}

}  // namespace

// Reads one time and reports failure in the result instead of throwing. Empty text is refused
// before any reader sees it, so every mode gives the same error for it. A binary form is tested
// next, because such a mode is also of the timecode kind, as WriteValue shows, and would otherwise
// be read as timecode text.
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
        // ReadBinary's result supplies a time here, so the frame is derived from it with the
        // mode's rate; the timecode and timeline readers return both together.
        result.mFrame = FrameIndex(read.mTime, inMode);
        return result;
    }
    switch (inMode.mRow->mKind) {
        case ModeKind::Timecode: return ReadTimecodeText(inText, inMode, inFlags, inLenient);
        case ModeKind::Seconds: {
            // The text is held as a ratio and rounded to ticks once, at the end, so 1001/30000 is
            // not first cut to a decimal. When the ratio falls between two ticks, the nearest is
            // taken and a note says so. The frame keeps its default, as it does for ticks.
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
        case ModeKind::Rational:
        case ModeKind::Otio:
        case ModeKind::Fcp7: return TimelineResult(ReadTimeline(inText, inMode, inLenient));
    }
    // Reached only when the row's kind is none of the cases above; each of them returns.
    return Refused(ConvertError::kRefused);
}

// Turns a result of ReadValue into a sentence, and needs the text and mode of that same call
// because positions index into inText. Errors that the switch does not word fall through to the
// general sentence at the end.
std::string ReadErrorText(std::string_view inText, const TimeMode& inMode, const ConvertResult& inResult,
                          const OptionNames& inNames) {
    switch (inResult.mError) {
        case ConvertError::kNone: return {};
        case ConvertError::kEmpty: return "empty text does not read as " + inMode.Describe();
        case ConvertError::kTimecode: return TimecodeErrorMessage(inText, inMode, inResult, inNames);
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
            // Guards the dereference: a binary error passed with a mode that has no binary form
            // gets the general sentence instead.
            if (inMode.mBinary) {
                return ReadBinaryErrorText(inText, *inMode.mBinary, inResult.mBinaryError == BinaryTimecodeError::kNone,
                                           inResult.mBinaryError);
            }
            break;
        case ConvertError::kTimeline: return TimelineErrorMessage(inText, inMode, inResult, inNames);
        case ConvertError::kFrameTooLarge:
        case ConvertError::kRefused:
        case ConvertError::kNotWritable:
        case ConvertError::kBinaryNotHeld: break;  // ValueConverter::ErrorText words these
    }
    return Quote(inText) + " cannot be used in " + inMode.Describe();
}

// Returns the number of characters written, and 0 when the time has no text in the mode. Callers
// must go by that size and not look for a terminator. outText needs room for kConvertTextCapacity
// characters, the limit handed to most of the writers.
std::size_t WriteValue(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags, char* outText) noexcept {
    static_assert(kTimeTextCapacity <= kConvertTextCapacity, "seconds and ticks fit the buffer");
    switch (inMode.mRow->mKind) {
        case ModeKind::Timecode: {
            // Must come before the text writer: a binary mode shares the timecode kind, and would
            // otherwise be written as plain timecode.
            if (inMode.mBinary) {
                const BinaryWriteResult binary = WriteBinary(inTime, *inMode.mBinary, {}, outText);
                return binary ? binary.mSize : 0;
            }
            const TimecodeWriteResult written =
                WriteTimecode(inTime, inMode.mFormat, inFlags, outText, kConvertTextCapacity);
            return written ? written.mSize : 0;
        }
        case ModeKind::Seconds: return WriteSeconds(inTime, inFlags, outText, kConvertTextCapacity).mSize;
        case ModeKind::Ticks: return WriteTicks(inTime, inFlags, outText, kConvertTextCapacity).mSize;
        case ModeKind::Rational: return WriteRationalSeconds(inTime, inMode.mFrameRate, outText, kConvertTextCapacity);
        case ModeKind::Otio: return WriteOtioRationalTime(inTime, inMode.mFrameRate, outText, kConvertTextCapacity);
        case ModeKind::Fcp7: {
            // A frame count before zero would read as a point that is not set.
            const std::int64_t frame = FrameIndex(inTime, inMode);
            if (frame < 0) return 0;
            const auto written = std::to_chars(outText, outText + kConvertTextCapacity, frame);
            return static_cast<std::size_t>(written.ptr - outText);
        }
    }
    return 0;
}

// The throwing form of ReadValue. Notes on rounding, carried fields or wrapped hours are lost
// here, so a caller that must report them has to call ReadValue.
TickTime ReadTime(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags, bool inLenient) {
    const ConvertResult result = ReadValue(inText, inMode, inFlags, inLenient);
    if (!result) throw ValueError(ReadErrorText(inText, inMode, result));
    return result.mTime;
}

// A time the mode cannot write comes back as an empty string, for instance a negative frame count
// in the FCP7 form.
std::string WriteTime(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    char text[kConvertTextCapacity];
    return std::string(text, WriteValue(inTime, inMode, inFlags, text));
}

// Tells whether the label written for inTime stands for a frame of another day. At 25 frames a
// second without drop-frame a day has 2160000 labels: frame 2159999 is still 23:59:59:24, while
// frame 2160000 is PastADay.
Wrap WrapOf(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    if (!inMode.IsTimecode()) return Wrap::None;
    const std::int64_t labelsPerDay = inMode.LabelsPerDay();
    if (labelsPerDay == 0) return Wrap::None;
    const std::int64_t frame = FrameIndex(inTime, inMode);
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest 64-bit value,
    // whose signed negation would overflow.
    const std::uint64_t magnitude =
        frame < 0 ? 0 - static_cast<std::uint64_t>(frame) : static_cast<std::uint64_t>(frame);
    // Tested before the sign, so a time a full day or more before zero is PastADay even when signs
    // are shown: a sign does not stop the hours from wrapping.
    if (magnitude >= static_cast<std::uint64_t>(labelsPerDay)) return Wrap::PastADay;
    if (inTime < kTime_Zero && !inFlags.IsSet(kTimecodeFlag_ShowSign)) return Wrap::BeforeZero;
    return Wrap::None;
}

std::string WrapNote(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags, const OptionNames& inNames) {
    switch (WrapOf(inTime, inMode, inFlags)) {
        case Wrap::None: return {};
        case Wrap::PastADay: {
            // Labels times ticks per frame can exceed 64 bits for an extreme rate, so the product
            // is formed in 128 bits and converted back only when it fits. Otherwise the phrase
            // replaces the number of seconds.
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
                   " timecode writes it as the label of the same frame of the day before, which reads back as a "
                   "time of that day (" +
                   std::string(inNames.mShowSign) + " writes it signed)";
    }
    return {};
}

// Modes that do not count in a rate have no frames to miss, so every time passes. A rate without a
// positive frame length passes too, which also keeps the remainder from dividing by zero. Times
// before zero work as well, since an exact multiple leaves 0 whatever its sign.
bool IsWholeFrame(TickTime inTime, const TimeMode& inMode) {
    if (!inMode.CountsInRate()) return true;
    const std::int64_t length = inMode.mFrameRate.GetTicksPerFrame();
    return length <= 0 || inTime.GetTicks() % length == 0;
}

// ReadValue, WriteValue and WrapOf all number frames through this one call, so a frame read,
// written or checked for wrapping follows the same rounding.
std::int64_t FrameIndex(TickTime inTime, const TimeMode& inMode) { return inTime.ToFrame64(inMode.mFrameRate); }

// A false result means outTime is not to be used: LabelAtOrAfter in Ranges.cpp then goes back to
// the time it started from. The qualified call reaches the library function that takes a rate, not
// this one.
bool FrameStart(std::int64_t inFrame, const TimeMode& inMode, TickTime& outTime) noexcept {
    return vemtari::FrameStart(inFrame, inMode.mFrameRate, outTime);
}

bool NearestFrameStart(TickTime inTime, const TimeMode& inMode, TickTime& outTime) noexcept {
    return vemtari::NearestFrameStart(inTime, inMode.mFrameRate, outTime);
}

// The sign is turned into words, so that -1.5 reads as 1.5 s before zero and fits inside the
// sentences of WrapNote.
std::string SecondsPhrase(TickTime inTime) {
    const std::string seconds = DecimalSecondsText(inTime);
    if (seconds.starts_with('-')) return seconds.substr(1) + " s before zero";
    return seconds + " s";
}

}  // namespace vemtari::conform
