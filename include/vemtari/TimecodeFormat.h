// Timecode formats: every way of writing time as text, as public data, with a writer into
// a caller's buffer and a reader that says what is wrong and where.
//
// A TimecodeFormat is one row of a table: the rate it counts in, the labels it gives each
// second, drop-frame or not, separators, the width of the last field, frames to the foot,
// how it labels time past a day and before zero, its display-text key and its
// command-line name. The time display modes are the first rows of that table, the
// production rates that have no display mode (47.952 or 119.88 fps, say) follow;
// TimecodeFormats() lists them all. Any other rate of n or n x 1000/1001 frames a second
// has a format too (TimecodeFormatForRate), outside the table.
//
//   using namespace vemtari;
//   const TimecodeFormat* df = FindTimecodeFormat("29.97df");
//   char text[kTimecodeTextCapacity];
//   TimecodeWriteResult w = WriteTimecode(TickTime(1800, kFrameRate_VideoNTSC), *df, 0,
//                                         text, sizeof text);             // "00;01;00;02"
//   TimecodeReadResult r = ReadTimecode("00;01;00;01", *df);              // refused:
//   r.mError == TimecodeError::kDroppedLabel, r.mPosition == 9
//   TimecodeFormatResult f = TimecodeFormatForRate(FrameRate::Create(2118916800), true);
//   // 119.88 fps drop-frame: 8 labels left out at most minutes
//
// Every function here is pure, allocates nothing unless it returns a string, ignores the
// global C++ locale and may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <orlisk/String.h>
#include <vemtari/Export.h>
#include <vemtari/Time.h>
#include <vemtari/Timecode.h>

namespace vemtari {

// ---------------------------------------------------------------------------------------
// The format
// ---------------------------------------------------------------------------------------

// The shape of a format's text.
enum class TimecodeForm : std::uint8_t {
    kTimecode,    // hours, minutes, seconds and a last field (frames, samples or milliseconds)
    kFrameCount,  // one signed frame number
    kFeetFrames,  // feet "+" frames
};

// How time past one day and before zero is labelled.
enum class TimecodeDays : std::uint8_t {
    kWrap,    // hours modulo 24 (a day of labels); a time before zero is a label of the day before
    kLinear,  // hours past 23 ("100:00:00:00") and a "-" before negative times ("-00:00:01:00")
};

// Ticks per frame of a row that counts in the caller's rate (frames, feet, samples); such
// a row is completed with AtRate before it writes or reads.
inline constexpr std::int64_t kTimecodeCallersRate = 0;

// TimecodeFormat::mRow of a format that is no row of the table and no copy of one.
inline constexpr std::uint8_t kTimecodeNoRow = 0xFF;

// One way of writing time as text. A small value, copied freely. The functions below take
// any value; one built by hand whose fields contradict each other (timecode with a rate
// but no labels a second, a last field wider than 20 digits, as many labels dropped as a
// second has, a foot of no frames, a form outside the enumeration) is refused with
// kInvalidFormat, never trusted; one whose separators are not ASCII with kNonAsciiSeparator.
struct TimecodeFormat {
    std::string_view mName;    // command-line name: "29.97df", "25", "frames", "ms"
    TimeDisplay mTimeDisplay;  // the display mode this row is; kTimeDisplay_FromFrameRate for none
    TimecodeForm mForm;
    std::int64_t mTicksPerFrame;     // the counting rate, or kTimecodeCallersRate
    std::uint32_t mLabelsPerSecond;  // nominal labels a second (30 at 29.97); 0 with the caller's rate
    std::uint32_t mDroppedLabels;    // labels left out at the start of each minute not divisible by ten; 0: non-drop
    char mSeparator;                 // between hours, minutes and seconds (0 without them)
    char mLastSeparator;             // before the last field; '+' between feet and frames
    std::uint8_t mLastFieldWidth;    // zero-filled digits of the last field (0: no fill)
    std::uint32_t mFramesPerFoot;    // feet and frames only; 0 otherwise
    TimecodeDays mDays;
    // The index in TimecodeFormats() of the row this format is or was copied from (AtRate,
    // WithDays, TimecodeFormatForRate), kTimecodeNoRow for none. The row's own code writes
    // and reads the format when its other fields are the row's (how it labels days aside);
    // any other value only makes it slower, never wrong.
    std::uint8_t mRow = kTimecodeNoRow;
    std::string_view mDisplayKey;  // localisation key of its display name; empty for rows without a mode

    constexpr bool IsDropFrame() const noexcept { return mDroppedLabels != 0; }
    constexpr bool CountsCallersRate() const noexcept { return mTicksPerFrame == kTimecodeCallersRate; }
    // The counting rate (the zero rate for a row that counts in the caller's rate).
    constexpr FrameRate GetFrameRate() const noexcept;
    // Frame labels in 24 hours: 86400 x labels a second, less the dropped labels
    // (2589408 at 29.97 drop-frame); 0 for frame counts, feet and frames and rows without a rate.
    constexpr std::int64_t LabelsPerDay() const noexcept;
    // The same format labelling days as inDays says.
    constexpr TimecodeFormat WithDays(TimecodeDays inDays) const noexcept;
};

// A row completed with a rate: a row that counts in the caller's rate takes inFrameRate
// (samples take its whole samples a second and the display mode's last-field width);
// other rows are returned unchanged, and so is every row for the zero rate, a rate of no
// or negative ticks, or samples below one or of 2^32 or more a second (writing and
// reading then answer kNoRate).
VEMTARI_API TimecodeFormat AtRate(const TimecodeFormat& inFormat, FrameRate inFrameRate) noexcept;

// ---------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------

// The rows of the table, in order: the display modes in their numbering, then the
// production rates without a display mode. Row i has mRow i. Iterate with range-for.
struct TimecodeFormatList {
    const TimecodeFormat* mBegin;
    std::size_t mSize;
    constexpr const TimecodeFormat* begin() const noexcept { return mBegin; }
    constexpr const TimecodeFormat* end() const noexcept { return mBegin + mSize; }
    constexpr std::size_t size() const noexcept { return mSize; }
};
VEMTARI_API TimecodeFormatList TimecodeFormats() noexcept;

// The row of a display mode, or nullptr for a value outside the table (999 included).
VEMTARI_API const TimecodeFormat* FindTimecodeFormat(TimeDisplay inTimeDisplay) noexcept;
// The row of a command-line name ("29.97df", "frames"; exact, lowercase), or nullptr.
VEMTARI_API const TimecodeFormat* FindTimecodeFormat(std::string_view inName) noexcept;

// ---------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------

enum class TimecodeError : std::uint8_t {
    kNone = 0,
    kEmpty,                // no text, or a sign alone
    kUnexpectedCharacter,  // neither a digit nor a separator of the format
    kUnexpectedSign,       // a sign where the format has none, or not at the start
    kTooManyFields,
    kFieldOutOfRange,       // minutes or seconds above 59, a last field of a second or more
    kDroppedLabel,          // a label that drop-frame never shows
    kHoursOutOfRange,       // 24 or more in a format that wraps at a day
    kTooLarge,              // the frame count or its ticks leave 64 bits
    kNoRate,                // a row that counts in the caller's rate was not completed by AtRate
    kNoTimecodeFormat,      // a rate with no timecode format (12.5 fps)
    kDropFrameUnavailable,  // drop-frame asked for at a rate that is not a multiple of 30000/1001
    kBufferTooSmall,
    kInvalidFormat,      // a format built by hand whose fields contradict each other
    kNonAsciiSeparator,  // a format whose separators are not ASCII (its text would not read back)
    kMissingField,       // strict reading: a field of the label left out or empty
};

// The English text of an error ("a label that drop-frame never shows"), never null.
VEMTARI_API const char* TimecodeErrorText(TimecodeError inError) noexcept;

// ---------------------------------------------------------------------------------------
// Formats for rates
// ---------------------------------------------------------------------------------------

struct TimecodeFormatResult {
    TimecodeFormat mFormat;
    TimecodeError mError;  // kNoTimecodeFormat or kDropFrameUnavailable
    constexpr explicit operator bool() const noexcept { return mError == TimecodeError::kNone; }
};

// The timecode format of a rate, labelling days as inDays says: the table's row where it
// has one (the display mode's row for the display modes' rates), else non-drop timecode
// labelled n to the second for n or n x 1000/1001 frames a second (n whole, the rate a
// whole number of ticks per frame), with no name, no display key and mTimeDisplay 999.
//
// Example: 29.97 with inDropFrame is the "29.97df" row; 240 fps is timecode labelled 240
// to the second with a three-digit last field.
//
// Edge cases:
//   - drop-frame only at multiples of 30000/1001, with n/15 labels dropped (2, 4 and 8 at
//     29.97, 59.94, 119.88); elsewhere kDropFrameUnavailable (25, 23.976);
//   - rates of neither kind (12.5 fps, a rate built from the decimal 29.97), the zero rate
//     and rates of no or negative ticks: kNoTimecodeFormat, asked for drop-frame or not.
VEMTARI_API TimecodeFormatResult TimecodeFormatForRate(FrameRate inFrameRate, bool inDropFrame,
                                                       TimecodeDays inDays = TimecodeDays::kWrap) noexcept;

// The production rate a decimal or a fraction as files and users write it stands for
// ("23.976", "23.98", 24000/1001, 2997/100, a double read from a container).
//
// The production rates are the rates of the table's fixed-rate timecode rows, milliseconds
// aside (23.976 to 120 fps). A value x is near a rate r when |x - r| <= r x 3/4000
// (0.075 %), measured exactly for fractions and in double precision for doubles. Found: x is near exactly one rate. Not
// found: near none (12.5, 25.1, 1000, zero, negative, NaN, infinite, a zero denominator; no candidates) or near two of
// the pairs 0.1 % apart (23.99 between 23.976 and 24; both are the candidates, in table order).
//
// Example: 23.98 and 24000/1001 give 23.976 fps; 29.985 gives the candidates 29.97 and 30.
struct NearestFrameRateResult {
    FrameRate mRate;  // the exact rate when found
    bool mFound;
    std::uint8_t mCandidateCount;  // when not found: the rates it was near (0 to 2)
    FrameRate mCandidates[2];
};
VEMTARI_API NearestFrameRateResult NearestFrameRate(double inFramesPerSecond) noexcept;
VEMTARI_API NearestFrameRateResult NearestFrameRate(std::int64_t inNumerator, std::int64_t inDenominator) noexcept;

// ---------------------------------------------------------------------------------------
// Labels and frame numbers
// ---------------------------------------------------------------------------------------

// The fields of one timecode label. Hours beyond 23 only in linear formats.
struct TimecodeLabel {
    std::uint64_t mHours;
    std::uint32_t mMinutes;
    std::uint32_t mSeconds;
    std::uint64_t mFrames;  // the last field
    bool mNegative;
};

// The label of frame inFrame (counted in the format's rate from zero), drop-frame
// counting included. A wrapping timecode format brings the frame into one day of labels
// first (frame -1 at 25 fps is 23:59:59:24, unlike the display modes' text of a negative
// time); a linear one labels the magnitude and sets mNegative. Frame counts put the
// magnitude in mFrames, feet and frames the feet in mHours and the frames in mFrames.
// A format that contradicts itself, and timecode without labels a second (the samples row
// before AtRate), give the zero label: never a negative label in a wrapping timecode format.
VEMTARI_API TimecodeLabel FrameToTimecodeLabel(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept;

struct TimecodeFrameResult {
    std::int64_t mFrame;
    TimecodeError mError;
    constexpr explicit operator bool() const noexcept { return mError == TimecodeError::kNone; }
};
// The frame number of a label, the inverse of FrameToTimecodeLabel. A label the format
// never shows is refused: kFieldOutOfRange (minutes or seconds above 59, a last field of a
// second or a foot, hours, minutes or seconds in a frame count), kDroppedLabel,
// kHoursOutOfRange (24 or more in a wrapping format), kUnexpectedSign (mNegative in a
// wrapping timecode format), kTooLarge beyond 2^63-1 frames, kInvalidFormat for a format
// that contradicts itself or timecode without labels a second (the samples row before AtRate).
VEMTARI_API TimecodeFrameResult TimecodeLabelToFrame(const TimecodeLabel& inLabel,
                                                     const TimecodeFormat& inFormat) noexcept;

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

// Enough units for any time in any format, sign included.
inline constexpr std::size_t kTimecodeTextCapacity = 48;

struct TimecodeWriteResult {
    std::size_t mSize;     // units written (not terminated)
    TimecodeError mError;  // kBufferTooSmall (nothing written), kNoRate
    constexpr explicit operator bool() const noexcept { return mError == TimecodeError::kNone; }
};

// inTime as text in inFormat, into a caller's buffer of inCapacity units; allocates
// nothing and writes no terminator. Times between frames truncate toward zero.
// Flags: kTimecodeFlag_OmitHours, kTimecodeFlag_NoLeadingZeros, kTimecodeFlag_ShowSign.
// A wrapping timecode format writes the label of the time's frame within its day of
// labels, as FrameToTimecodeLabel gives it: a frame past the day wraps, and a frame before
// zero is a label of the day before (frame -1 at 29.97 drop-frame is "23;59;59;29"), so
// that strict reading gives every written label back as its frame. With ShowSign it
// writes instead what TimeToTimecode writes: "+" before a positive time, "-" and the
// label of the magnitude before a negative one ("-00;00;00;01"), which lenient reading
// reads back (strict reading refuses the minus). For the display modes' rows the text is
// TimeToTimecode's for every time from zero on, and for every time with ShowSign.
// A linear format writes hours past 23 and "-" before a negative frame whatever the flags
// say ("+" before a positive one with ShowSign), so a time less than a frame from zero is
// written unsigned. Frame counts and feet and frames are written as TimeToTimecode writes
// them.
//
// Example: frame 1800 at 29.97 drop-frame is "00;01;00;02"; 100 hours at 25 fps linear
// is "100:00:00:00"; one second before zero at 25 fps is "23:59:59:00" (TimeToTimecode:
// "23:00:01:00").
//
// Errors (nothing written): kBufferTooSmall, kNoRate (a row of the caller's rate not
// completed by AtRate), kInvalidFormat, kNonAsciiSeparator. kTimecodeTextCapacity units
// always suffice.
VEMTARI_API TimecodeWriteResult WriteTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                                              char* outText, std::size_t inCapacity) noexcept;
VEMTARI_API TimecodeWriteResult WriteTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags,
                                              orlisk::UTF16Char* outText, std::size_t inCapacity) noexcept;
// The same as a string; empty for a row without a rate.
VEMTARI_API UTF16String FormatTimecode(TickTime inTime, const TimecodeFormat& inFormat, TimecodeFlags inFlags = 0);

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

enum class TimecodeReading : std::uint8_t {
    kStrict,   // refuse what the format never writes
    kLenient,  // accept what TimecodeToTime accepts, and report each normalisation
};

// What a lenient reading changed (bits of TimecodeReadResult::mNormalizations).
inline constexpr std::uint32_t kTimecodeNormalized_CarriedField = 1;  // a field above its range carried
inline constexpr std::uint32_t kTimecodeNormalized_DroppedLabel = 2;  // a dropped label read as a neighbour
inline constexpr std::uint32_t kTimecodeNormalized_WrappedHours = 4;  // hours or the day wrapped
// Fields the text leaves out read as zero: fewer fields ("5:10"), fewer packed digits
// ("1234"), a leading separator (":12"), an empty last field ("12:"), frames without feet.
inline constexpr std::uint32_t kTimecodeNormalized_MissingField = 8;
// Seconds counted in the rate itself, as TimecodeToTime counts them, by a wrapping format
// whose rate is not a whole number a second (samples at 12.5 or 29.97 a second): the
// frame is not the one the label counts in whole labels a second, as the format writes it.
inline constexpr std::uint32_t kTimecodeNormalized_ClockSeconds = 16;

struct TimecodeReadResult {
    TickTime mTime;       // the time, when mError is kNone
    std::int64_t mFrame;  // the same in frames of the counting rate (with kTimecodeNormalized_ClockSeconds
                          // the time may fall between frames: the frame it falls in)
    TimecodeError mError;
    std::size_t mPosition;          // the first unit at fault (the text's length when it ends too soon)
    std::uint32_t mNormalizations;  // kTimecodeNormalized_* bits (lenient reading)
    constexpr explicit operator bool() const noexcept { return mError == TimecodeError::kNone; }
};

// Reads text in inFormat; never reads past the text and allocates nothing. Never answers
// kTime_Invalid for a failure: the error is in the result, with the position of the first
// unit at fault. UTF-8 text is read as bytes: any byte outside ASCII is a stray character.
//
// Both readings accept the spellings of the separators TimecodeToTime accepts: ":" ";" "."
// interchangeable ("+" too in feet and frames), so "01:00:00;02" reads as drop-frame text;
// fields without zero fill; the packed digits of the fields without separators
// ("1010002" at 29.97 drop-frame is 01;01;00;02: the last field takes 2 digits, 3 above
// 100 a second, 4 above 1000, 5 above 10000, then two each for seconds and minutes).
//
// Strict reading takes what the format writes, separators aside, and refuses anything
// else at the first unit at fault: a label of fewer fields than the format has, fewer
// packed digits, an empty field or a leading separator (kMissingField, at the empty field
// or the leading separator, else at the end of the text: "01:00:00" at 25 fps is refused
// at 8, "00;00;00;" at 9, ":12" at 0; feet and frames need both fields or 3 to 8 packed
// digits); then minutes or seconds above 59 and a last field of a second or more
// (kFieldOutOfRange, also frames of a foot or more), a label drop-frame drops
// (kDroppedLabel), hours of 24 or more in a wrapping format (kHoursOutOfRange), a "-" in a
// wrapping timecode format (kUnexpectedSign: there a time before zero is a label of the
// day before; "+" is accepted).
//
// Lenient reading accepts what TimecodeToTime accepts at the format's own rate, with the
// same time, and sets a bit for each normalisation: fields left out read as zero (fewer
// fields right-aligned, "5:10" is 5 s 10 frames; fewer packed digits, "1234"; a leading
// separator, after which a single number is a count of frames, "::12"), a field above its
// range carried (also a single number of a second or more, and feet frames of a foot or
// more), a dropped label read as the minute's first frame (00) or the frames before it,
// hours wrapped into the day, and, in a wrapping format, seconds counted in the rate itself
// where it is not a whole number a second (samples at 12.5 a second: "00:00:02:01" is
// frame 26, which the format writes "00:00:02:02"; a last field so large that the time
// leaves the day wraps into it as there, and may then fall inside a frame, the frame it
// falls in). A linear format counts its labels as it writes them.
//
// Example at 29.97 drop-frame: "00;01;00;01" strictly is kDroppedLabel at 9; leniently
// frame 1799 with kTimecodeNormalized_DroppedLabel.
//
// Edge cases: empty text and a sign alone are kEmpty in both readings (TimecodeToTime reads
// a lone sign as zero feet); a field above 2^63-1, or a frame count whose ticks leave 64
// bits, is kTooLarge; a row not completed by AtRate is kNoRate.
VEMTARI_API TimecodeReadResult ReadTimecode(std::string_view inText, const TimecodeFormat& inFormat,
                                            TimecodeReading inReading = TimecodeReading::kStrict) noexcept;
VEMTARI_API TimecodeReadResult ReadTimecode(orlisk::UTF16StringView inText, const TimecodeFormat& inFormat,
                                            TimecodeReading inReading = TimecodeReading::kStrict) noexcept;

// =======================================================================================
// Implementation details below.
// =======================================================================================

constexpr FrameRate TimecodeFormat::GetFrameRate() const noexcept {
    return CountsCallersRate() ? FrameRate() : FrameRate::Create(mTicksPerFrame);
}

constexpr std::int64_t TimecodeFormat::LabelsPerDay() const noexcept {
    if (mForm != TimecodeForm::kTimecode || mLabelsPerSecond == 0) return 0;
    const std::int64_t perTenMinutes = 600 * static_cast<std::int64_t>(mLabelsPerSecond) - 9 * mDroppedLabels;
    return 144 * perTenMinutes;
}

constexpr TimecodeFormat TimecodeFormat::WithDays(TimecodeDays inDays) const noexcept {
    TimecodeFormat format = *this;
    format.mDays = inDays;
    return format;
}

}  // namespace vemtari
