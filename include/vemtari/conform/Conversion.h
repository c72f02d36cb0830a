// One value from one time mode into another: what `vemtari convert` and Python's
// vemtari.convert do with each value.
//
// A ValueConverter holds the two modes and the options, checked once; Convert then turns
// one value's text into the text of the other mode in a caller's buffer, without
// allocating, printing or throwing, and says in its result what went wrong or what a
// reader should be told. The texts of those errors and notes are made only when asked for.
//
//   const ValueConverter converter(ParseTimeMode("29.97df", "--from", "convert"),
//                                  ParseTimeMode("frames@29.97", "--to", "convert"), {});
//   char text[kConvertTextCapacity];
//   const ConvertResult r = converter.Convert("00;01;00;02", text);  // text "1800", r.mSize 4
//   const ConvertResult bad = converter.Convert("00;01;00;01", text);  // refused: a skipped label,
//   // bad.mTimecodeError == TimecodeError::kDroppedLabel, bad.mPosition == 9
//   converter.ErrorText("00;01;00;01", bad);    // the one-line message about it
//
// ParseTimeMode and the constructor throw UsageError for a bad mode or options that do
// not go together; a bad value is only ever a result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

#include <vemtari/conform/BinaryForms.h>
#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/TimelineForms.h>

namespace vemtari::conform {

// How a host names the options a message points to: the command line's by default
// ("--lenient carries it into the next field"); a Python host names its keyword arguments
// ("lenient=True ..."). The texts are the host's, and must outlive every use.
struct OptionNames {
    std::string_view mFrom = "--from";  // the source mode
    std::string_view mTo = "--to";      // the target mode
    std::string_view mLenient = "--lenient";
    std::string_view mKeepFrames = "--keep-frames";
    std::string_view mRound = "--round";
    std::string_view mShowSign = "--show-sign";
};

struct ConvertOptions {
    bool mKeepFrames = false;  // frame N of SRC becomes frame N of DST, instead of the same instant
    bool mRound = false;       // the nearest frame of DST, instead of the frame the time falls in
    bool mLenient = false;     // read as the library's forgiving reader does, noting what it changed
    TimecodeFlags mFlags;      // writing: omit hours, no leading zeros, show sign; reading: adjust one frame
    OptionNames mNames;        // the options the messages name
};

// What a reader of a converted value should be told (bits of ConvertResult::mNotes).
enum ConvertNote : std::uint32_t {
    kConvertNote_CarriedField = 1u << 0,  // lenient: a field above its range was carried
    kConvertNote_DroppedLabel = 1u << 1,  // lenient: a label drop-frame never shows was read as a neighbour
    kConvertNote_WrappedHours = 1u << 2,  // lenient: hours of 24 or more were wrapped
    kConvertNote_NearestTick = 1u << 3,   // the seconds are between two ticks: the nearest was taken
    kConvertNote_PastADay = 1u << 4,      // the written timecode wraps at 24 hours: another day's label
    kConvertNote_BeforeZero = 1u << 5,    // unsigned timecode of a time before zero
    kConvertNote_NearestFrame = 1u << 6,  // lenient: a time on no frame of SRC's rate was read as the nearest frame
};
inline constexpr std::uint32_t kConvertNote_Count = 7;

// Why a value was refused.
enum class ConvertError : std::uint8_t {
    kNone = 0,
    kEmpty,            // no text
    kTimecode,         // the library's timecode reader refused it: see mTimecodeError and mPosition
    kNotSeconds,       // neither a decimal nor a fraction
    kNotTicks,         // not a whole number within 64 bits
    kSecondsTooLarge,  // beyond what 64-bit ticks hold
    kFinerThanMillisecond,
    kFrameTooLarge,  // the kept or nearest frame of DST starts beyond what 64-bit ticks hold
    kRefused,        // the library refused the value for another reason
    kBinary,         // a binary SRC refused the value: see mBinaryError (kNone: not its count of hex digits)
    kBinaryNotHeld,  // the binary DST cannot hold the label: see mBinaryError
    kTimeline,       // a timeline form refused the value: see mTimelineError and mPosition
    kNotWritable,    // DST has no text for the time (a frame count of fcp7 before zero)
};

// Whether a result of inError says in mPosition which byte is at fault.
constexpr bool ConvertErrorHasPosition(ConvertError inError) noexcept {
    return inError == ConvertError::kTimecode || inError == ConvertError::kFinerThanMillisecond ||
           inError == ConvertError::kTimeline;
}

// Enough bytes for any value's text in any mode.
inline constexpr std::size_t kConvertTextCapacity = 128;

struct ConvertResult {
    ConvertError mError = ConvertError::kNone;
    TimecodeError mTimecodeError = TimecodeError::kNone;            // with ConvertError::kTimecode
    TimelineTextError mTimelineError = TimelineTextError::kNone;    // with ConvertError::kTimeline
    std::size_t mPosition = 0;                                      // the first byte at fault, where known
    BinaryTimecodeError mBinaryError = BinaryTimecodeError::kNone;  // with kBinary and kBinaryNotHeld
    std::size_t mSize = 0;                                          // bytes written (when converted)
    std::uint32_t mNotes = 0;                                       // ConvertNote bits
    TickTime mTime;                                                 // the time the text was read as
    TickTime mTarget;         // the time to write: mTime, the kept or the nearest frame
    TickTime mWritten;        // the start of the frame (sample, ms) the output labels
    std::int64_t mFrame = 0;  // the frame of SRC kept, with mKeepFrames
    constexpr explicit operator bool() const noexcept { return mError == ConvertError::kNone; }
};

class ValueConverter {
public:
    // Throws UsageError naming inCommand (and the options by their mNames) when the options
    // make no sense with the modes: --keep-frames when a side counts no frames (ms, seconds, ticks), --round with
    // --keep-frames, or --round when no time of SRC can fall between two frames of DST.
    ValueConverter(TimeMode inFrom, TimeMode inTo, ConvertOptions inOptions, std::string_view inCommand = "convert");

    // Converts inText (without surrounding blanks) into outText, which holds at least
    // kConvertTextCapacity bytes; the text is not terminated. Allocates nothing.
    ConvertResult Convert(std::string_view inText, char* outText) const noexcept;

    // The second half of Convert, for a value already read: the time to write for a value
    // of SRC read as inTime (frame inFrame of SRC's timecode, which only mKeepFrames uses),
    // as the options say, in mTarget and mWritten, with the notes of writing it (past a day,
    // before zero); kFrameTooLarge when that leaves 64-bit ticks. Nothing is written (mSize
    // 0). Allocates nothing.
    ConvertResult ConvertTime(TickTime inTime, std::int64_t inFrame) const noexcept;

    // The one-line message for a refused value inText (its result inResult), naming the
    // text, what is wrong and where: "'00:00:00:30' is not 25 fps timecode: ...".
    std::string ErrorText(std::string_view inText, const ConvertResult& inResult) const;

    // The one-line warning for one note of a result.
    std::string NoteText(ConvertNote inNote, const ConvertResult& inResult) const;

    // A few words for a count of values with inNote: "hours of 24 or more were wrapped".
    static std::string_view NoteSummary(ConvertNote inNote) noexcept;

    // The flags and user bits written into the values of a binary DST ("st12:25"); none
    // by default.
    void SetBinaryWriting(BinaryWriting inWriting) noexcept;

    const TimeMode& From() const noexcept { return mFrom; }
    const TimeMode& To() const noexcept { return mTo; }
    const ConvertOptions& Options() const noexcept { return mOptions; }

private:
    bool Retarget(ConvertResult& ioResult) const noexcept;

    TimeMode mFrom;
    TimeMode mTo;
    ConvertOptions mOptions;
    BinaryWriting mWriting;
};

}  // namespace vemtari::conform
