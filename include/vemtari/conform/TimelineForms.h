// Times as timeline files write them, read and written exactly.
//
// Three forms, each a mode of the grammar of names (ModeNames.h), so that `vemtari
// convert`, columns, calc and Python read and write them through ReadValue and WriteValue:
//
//   rational@RATE, rational   seconds as a fraction with an "s" after it, as edit
//                             interchange XML writes them: "1001/30000s", "86400s", "0s"
//   otio@RATE                 one RationalTime object of the interchange JSON:
//                             {"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 86400.0}
//   fcp7@TIMEBASE[ntsc]       a whole frame count of the older XML, whose rate is a whole
//                             timebase and an ntsc flag (30 with ntsc TRUE is 30000/1001)
//
// Writing at a rate keeps the rate's frames in the text: k frames of N/D fps (lowest
// terms) are "(k*D)/Ns", or "(k*D/N)s" when that divides, so 1 frame at 29.97 is
// "1001/30000s" and 30000 frames "1001s"; a time on no frame, and `rational` without a
// rate, are the lowest terms. The JSON form writes doubles as the interchange library does:
// the shortest text that reads back to the same double, ".0" after a whole number
// ("24.0", "23.976023976023978", "29.97002997002997").
//
// Readers are strict and bounded, allocate nothing and never throw; an error says what is
// wrong and at which byte (from 0). A time that is not on a frame of the rate is refused,
// or, asked for, taken to the nearest frame (halves toward plus infinity, as
// NearestFrameStart does) with mRounded set. Example:
//
//   TimelineReadResult r = ReadRationalSeconds("2002/60000s", kFrameRate_VideoNTSC, false);
//   // r.mTime is 1 frame of 29.97, r.mFrame 1
//   char text[kTimelineTextCapacity];
//   WriteOtioRationalTime(TickTime(86400, kFrameRate_Film24), kFrameRate_Film24, text, sizeof text);
//   // {"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 86400.0}
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vemtari/TimeRange.h>
#include <vemtari/vemtari.h>

namespace vemtari::conform {

// Why a text of a timeline form did not read.
enum class TimelineTextError : std::uint8_t {
    kNone = 0,
    kEmpty,
    kUnexpectedCharacter,  // a byte the form has no place for
    kMissingSecondsUnit,   // rational seconds without the "s" after them
    kZeroDenominator,      // a fraction over zero
    kSecondsTooLarge,      // beyond what 64-bit ticks hold, or a numerator or denominator beyond 64 bits
    kOffFrame,             // not a whole frame of the rate (read strictly)
    kNegativeFrameCount,   // the older XML writes -1 for a point that is not set
    kFrameTooLarge,        // a frame whose start leaves 64-bit ticks
    kExpectedObject,       // JSON: no "{" where an object begins
    kExpectedKey,          // JSON: no string where a key belongs
    kExpectedColon,
    kExpectedCommaOrEnd,  // JSON: neither "," nor "}" after a value
    kBadString,           // JSON: a control character, a bad escape or bytes that are not UTF-8 in a string
    kBadNumber,           // JSON: no number where one belongs, or one beyond a double
    kUnknownKey,          // JSON: a key the object does not have
    kDuplicateKey,
    kMissingKey,        // JSON: the object ends without one of its keys (mPosition: its "}")
    kWrongSchema,       // JSON: OTIO_SCHEMA is not the object's schema
    kTrailingText,      // bytes after the object
    kBadRate,           // JSON: a rate of no frames, or near no production rate or near two
    kWrongRate,         // JSON: a rate other than the mode's (mRate says which)
    kNotFinite,         // JSON: a value that is no finite number of frames
    kNegativeDuration,  // a TimeRange of negative duration
    kRangeTooLarge,     // a TimeRange whose end leaves 64-bit ticks
};

// A short phrase for an error, never null: "the seconds need an \"s\" after them".
const char* TimelineTextErrorText(TimelineTextError inError) noexcept;

// What a reader found.
struct TimelineReadResult {
    TickTime mTime;
    std::int64_t mFrame = 0;  // the frame of the rate that mTime starts (0 without a rate)
    TimelineTextError mError = TimelineTextError::kNone;
    std::size_t mPosition = 0;  // the first byte at fault, from 0
    bool mRounded = false;      // lenient: the time was on no frame and the nearest frame was taken
    bool mNearestTick = false;  // without a rate: the seconds fell between two ticks, the nearest was taken
    // JSON: the rate the text names, when it read (kWrongRate), and the two rates it was as
    // near (kBadRate; mCandidateCount 0 when near none).
    FrameRate mRate;
    std::uint8_t mCandidateCount = 0;
    FrameRate mCandidates[2];
    constexpr explicit operator bool() const noexcept { return mError == TimelineTextError::kNone; }
};

// Enough bytes for any text a writer here gives (a TimeRange object is the longest).
inline constexpr std::size_t kTimelineTextCapacity = 256;

// ---------------------------------------------------------------------------------------
// Rational seconds

// Reads "N/Ds" or "Ns" with an optional "-" before N (any equivalent fraction:
// "2002/60000s" is one frame of 29.97). At inRate a time on no frame is kOffFrame unless
// inLenient, which takes the nearest frame; with kFrameRate_Zero any time reads, and one
// between two ticks takes the nearest tick (mNearestTick).
TimelineReadResult ReadRationalSeconds(std::string_view inText, FrameRate inRate, bool inLenient) noexcept;

// Writes inTime as rational seconds at inRate (kFrameRate_Zero: in lowest terms) into
// outText of inCapacity bytes; returns the bytes written, 0 when they do not fit.
std::size_t WriteRationalSeconds(TickTime inTime, FrameRate inRate, char* outText, std::size_t inCapacity) noexcept;

// ---------------------------------------------------------------------------------------
// The interchange JSON's RationalTime and TimeRange

// The rate of a double as the grammar of names reads a rate: a double that is a whole
// number of ticks per frame is that rate exactly, otherwise the production rate it is near
// (NearestFrameRate); nullopt for no positive finite number, or one near no production rate
// or near two (then outCandidates, when given, holds those two, and outCount says how many).
std::optional<FrameRate> FrameRateOfDouble(double inValue, std::uint8_t* outCount = nullptr,
                                           FrameRate* outCandidates = nullptr) noexcept;

// The rate as a double, the nearest to its exact value: 24000/1001 is 23.976023976023978.
double DoubleOfFrameRate(FrameRate inRate) noexcept;

// The shortest text that reads back as inValue, with ".0" after a whole number: 24.0,
// 29.97002997002997, -3.0; as the interchange library writes doubles.
std::string OtioNumberText(double inValue);

// Reads one RationalTime object. Its rate must be inRate (kWrongRate otherwise) and its
// value a whole number of frames (kOffFrame, or the nearest frame when inLenient).
TimelineReadResult ReadOtioRationalTime(std::string_view inText, FrameRate inRate, bool inLenient) noexcept;

// Writes the frame of inRate that inTime falls in (truncated toward zero) as one line,
// {"OTIO_SCHEMA": "RationalTime.1", "rate": R, "value": V}; returns the bytes written, 0
// when they do not fit or the frame count is beyond what a double holds exactly (2^53).
std::size_t WriteOtioRationalTime(TickTime inTime, FrameRate inRate, char* outText, std::size_t inCapacity) noexcept;

// What ReadOtioTimeRange found: the range, and as ReadOtioRationalTime for its error.
struct OtioTimeRangeResult {
    TimeRange mRange;
    TimelineReadResult mRead;  // mError, mPosition and the rates; mRounded for either time
    constexpr explicit operator bool() const noexcept { return static_cast<bool>(mRead); }
};

// Reads {"OTIO_SCHEMA": "TimeRange.1", "duration": {RationalTime}, "start_time":
// {RationalTime}} (keys in any order, each once), each time read as ReadOtioRationalTime
// reads it at inRate; a negative duration is kNegativeDuration (at the duration's "{"), an
// end beyond 64-bit ticks kRangeTooLarge.
OtioTimeRangeResult ReadOtioTimeRange(std::string_view inText, FrameRate inRate, bool inLenient) noexcept;

// Writes inRange at inRate as one line, duration before start_time as the interchange
// library orders them, each time as WriteOtioRationalTime writes it; "" when a time cannot
// be written (a rate without frames).
std::string WriteOtioTimeRange(const TimeRange& inRange, FrameRate inRate);

// The one-line message for a TimeRange object that ReadOtioTimeRange refused at inRate,
// naming the text, what is wrong and where (a byte counted from 1), and the option that
// takes the nearest frame as inLenientName names it: "'{...}' does not read as an
// interchange TimeRange at 24 fps: ... (character 57)". "" for a range that was read.
std::string OtioTimeRangeErrorText(std::string_view inText, FrameRate inRate, const OtioTimeRangeResult& inResult,
                                   std::string_view inLenientName = "--lenient");

// ---------------------------------------------------------------------------------------
// The older XML's rates and frame counts

// A rate as the older XML writes it: a whole timebase, and ntsc for timebase x 1000/1001.
struct Fcp7Rate {
    int mTimebase = 0;
    bool mNtsc = false;
    friend constexpr bool operator==(Fcp7Rate inA, Fcp7Rate inB) noexcept {
        return inA.mTimebase == inB.mTimebase && inA.mNtsc == inB.mNtsc;
    }
};

// The timebase and ntsc flag of inRate: {25, false} for 25, {30, true} for 30000/1001;
// nullopt for a rate of no whole timebase, or an ntsc rate that is no production rate
// (TableRates()).
std::optional<Fcp7Rate> Fcp7RateOf(FrameRate inRate) noexcept;

// The rate of a timebase and ntsc flag; nullopt for a timebase below 1, one that is not a
// whole number of ticks a frame, or with inNtsc one whose 1000/1001 rate is no production
// rate.
std::optional<FrameRate> FrameRateOfFcp7(int inTimebase, bool inNtsc) noexcept;

// Reads a whole frame count (decimal digits) of inRate: a "-" is kNegativeFrameCount.
TimelineReadResult ReadFcp7Frames(std::string_view inText, FrameRate inRate) noexcept;

}  // namespace vemtari::conform
