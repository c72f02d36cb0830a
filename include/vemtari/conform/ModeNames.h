// The one grammar of names for time modes, rates, sizes and FourCCs that the command line,
// the Python module and a C++ host all read.
//
// A mode name says how a time is written: a row of the value library's table of timecode
// formats (TimecodeFormats()) by its name, at its own rate ("29.97df", "25", "119.88ndf",
// "ms") or with the rate it counts in ("frames@25", "feet35@24", "samples@48000"), or one
// of two exact forms ("seconds", "ticks"). ModeRows() is that table with the two exact
// forms after it; the parser, the hosts' help texts and lists and the messages all read it,
// so a row the value library adds shows up everywhere. Other spellings
// ("2997df", "25fps", "25.0", "frame") are read through one table of aliases and the rules
// in ParseTimeMode; every hint comes from the same names.
//
// A rate is named by the name of a rate of the table ("29.97", "47.952", "119.88"), by a
// whole or decimal number ("7.5") or by a fraction ("30000/1001"). A value that is not a
// whole number of ticks per frame stands for the production rate it is near
// (NearestFrameRate: "29.97002997", "23.98", "2997/100"); near none, or near two, it is
// refused with the candidates.
//
// Three modes write times as timeline files do (TimelineForms.h): "rational@RATE" and
// "rational" (seconds with an "s": "1001/30000s"), "otio@RATE" (one RationalTime object of
// the interchange JSON) and "fcp7@TIMEBASE" or "fcp7@TIMEBASEntsc" (a frame count of the
// older XML at a whole timebase, times 1000/1001 with ntsc: "fcp7@30ntsc" is 30000/1001,
// also named "fcp7@29.97").
//
// A "FORM:MODE" name ("s12m:29.97df", "ST12:2997DF") reads and writes the values of MODE, a
// timecode mode with frames, as binary timecode in hexadecimal (BinaryForms.h); FORM is a
// binary layout's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vemtari/conform/BinaryForms.h>
#include <vemtari/conform/ListView.h>
#include <string>
#include <string_view>

#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

namespace vemtari::conform {

enum class ModeKind {
    Timecode,  // a row of the library's table of timecode formats
    Seconds,   // exact rational seconds
    Ticks,     // a whole number of ticks
    Rational,  // rational seconds with an "s", at a rate or at none ("1001/30000s")
    Otio,      // the interchange JSON's RationalTime at a rate
    Fcp7,      // the older XML's frame count at a timebase and ntsc flag
};

// One mode the grammar names.
struct ModeRow {
    std::string_view mName;  // spelling in a mode name, before any "@RATE"
    ModeKind mKind;
    const TimecodeFormat* mFormat;  // the library's row (timecode kind only)

    // Whether a name of the row takes "@RATE" (the timecode rows that count in the caller's
    // rate, and the timeline forms); rational also reads without one.
    bool TakesRate() const {
        if (mKind == ModeKind::Timecode) return mFormat != nullptr && mFormat->CountsCallersRate();
        return IsTimelineForm();
    }
    bool NeedsRate() const { return TakesRate() && mKind != ModeKind::Rational; }
    // The times of timeline files: rational, otio and fcp7.
    bool IsTimelineForm() const {
        return mKind == ModeKind::Rational || mKind == ModeKind::Otio || mKind == ModeKind::Fcp7;
    }
    // What follows the name in a list of modes: "@RATE", "[@RATE]", "@TIMEBASE[ntsc]" or "".
    std::string_view RateSyntax() const;
    // The library's display mode of the row; kTimeDisplay_FromFrameRate for none.
    TimeDisplay DisplayMode() const { return mFormat != nullptr ? mFormat->mTimeDisplay : kTimeDisplay_FromFrameRate; }
    bool IsDisplayMode() const { return DisplayMode() != kTimeDisplay_FromFrameRate; }
    // Audio sample timecode: counts samples of the rate it is given.
    bool IsSamples() const {
        return mKind == ModeKind::Timecode && TakesRate() && mFormat->mForm == TimecodeForm::kTimecode;
    }
    bool IsMilliseconds() const { return mFormat != nullptr && mFormat->mTimeDisplay == kTimeDisplay_Milliseconds; }
    // What its text looks like: "HH;MM;SS;FF", "FEET+FF", "a frame number".
    std::string Form() const;
    // What it is, for messages: "29.97 fps drop-frame timecode", "a frame count".
    std::string Words() const;
};

// Every row of the library's table, in its order, then seconds, ticks, rational, otio and
// fcp7.
ListView<ModeRow> ModeRows();

// A mode with the rate it reads and writes in.
struct TimeMode {
    const ModeRow* mRow = nullptr;
    FrameRate mFrameRate;               // the counting rate: the row's own or the one named after '@'
    TimecodeFormat mFormat{};           // the row completed with the rate (timecode kind only)
    std::optional<BinaryForm> mBinary;  // "FORM:MODE": its values are binary timecode of the mode
    std::string mName;                  // canonical spelling: "29.97df", "frames@25", "s12m:25"

    bool IsTimecode() const { return mRow->mKind == ModeKind::Timecode; }
    // Whether its times are frames (samples, ms) of mFrameRate: timecode, and the timeline
    // forms at a rate (not seconds, ticks or rational without a rate).
    bool CountsInRate() const { return IsTimecode() || (mRow->IsTimelineForm() && mFrameRate != kFrameRate_Zero); }
    // Whether its text counts frames (or samples) that a frame count can be kept in: not
    // milliseconds, seconds, ticks or rational without a rate.
    bool CountsFrames() const { return CountsInRate() && !mRow->IsMilliseconds(); }
    // Whether its writer writes the frame a time falls in (truncated toward zero), rather
    // than the time itself: timecode, otio and fcp7.
    bool WritesFrames() const { return CountsInRate() && mRow->mKind != ModeKind::Rational; }
    // "29.97 fps drop-frame timecode (29.97df)", "a frame count at 25 fps (frames@25)"
    std::string Describe() const;
    // The frame labels in 24 hours of its timecode, 0 when its text has no hours field.
    std::int64_t LabelsPerDay() const { return IsTimecode() ? mFormat.LabelsPerDay() : 0; }
    // What its text looks like, and a text of an hour in it (01:00:00:00 for timecode).
    std::string Form() const { return mRow->Form(); }
    std::string Example() const;
};

// Reads a mode name given to inOption of inCommand. Case does not matter. Throws
// UsageError naming the text and what was expected: an unknown mode (with the closest
// name as a hint), "29.97" without df or ndf, drop-frame asked of a rate without it, a
// rate missing or not wanted, a rate that cannot be used, an unknown FORM: or one whose
// layout cannot hold MODE's labels.
TimeMode ParseTimeMode(std::string_view inText, std::string_view inOption, std::string_view inCommand);

// The timecode format that a name of the grammar names when it names timecode text (every
// name ParseTimeMode takes but seconds, ticks and FORM:MODE), the row completed with its
// rate: "29.97df", "29.97DF", "2997df", "25fps", "frames@25", "frames@30000/1001",
// "feet35@24", "samples@48000". For other text nullopt, with the reason in outWhy when it
// is given (the message ParseTimeMode would throw). Never throws.
//   FindTimecodeFormatNamed("frames@25")->GetFrameRate() == kFrameRate_VideoPAL
std::optional<TimecodeFormat> FindTimecodeFormatNamed(std::string_view inName, std::string* outWhy = nullptr) noexcept;

// The time mode of a row at inFrameRate (ignored when the row has its own rate).
TimeMode MakeTimeMode(const ModeRow& inRow, FrameRate inFrameRate);

// The timecode mode at inMode's rate that differs from it only in dropping labels: 29.97df
// for 29.97ndf and 29.97ndf for 29.97df; nullopt where the rate has one timecode mode (25)
// and for other modes.
std::optional<TimeMode> DropFrameCounterpart(const TimeMode& inMode);

// The names of all modes for a message: "24, 25, ..., ticks, rational[@RATE], otio@RATE or
// fcp7@TIMEBASE[ntsc]".
std::string ModeNamesList();

// ---------------------------------------------------------------------------------------
// Rates

// The rates of the table's rows that count in their own rate (milliseconds aside),
// slowest first, each once: the production rates.
ListView<FrameRate> TableRates();

struct ParsedRate {
    FrameRate mRate;
    std::string mName;  // RateName of the rate
};

// Reads a rate; nullopt with outError saying why for text that is no positive number, or
// a value near no production rate or near two that is not a whole number of ticks per
// frame.
std::optional<ParsedRate> ParseRate(std::string_view inText, std::string& outError);

// The exact rate in frames per second: "30000/1001", "25".
std::string ExactRateText(FrameRate inRate);

// The usual name of a rate: whole numbers and short decimals as they are ("25", "7.5"),
// the 1000/1001 rates to three decimals ("23.976", "29.97", "119.88"), else the exact
// fraction ("25/3").
std::string RateName(FrameRate inRate);

// ---------------------------------------------------------------------------------------
// Sizes and FourCCs

struct FrameSize {
    std::int32_t mWidth;
    std::int32_t mHeight;
};

// The largest width or height ParseFrameSize accepts, far above any video frame, so that no
// buffer size leaves 32-bit row arithmetic.
inline constexpr std::int32_t kFrameSize_Max = 1000000;

// Reads "WIDTHxHEIGHT" ("1920x1080"; "X" also separates). Throws UsageError for other
// text or a side outside 1 to kFrameSize_Max.
FrameSize ParseFrameSize(std::string_view inText, std::string_view inOption, std::string_view inCommand);

// A FourCC from its four characters, the first in the least significant byte
// ("badf" is 0x66646162); nullopt unless inText is four ASCII characters from space to "~".
std::optional<std::uint32_t> ParseFourCC(std::string_view inText);

// The four characters of a FourCC, with bytes outside space to "~" as "?".
std::string FourCCText(std::uint32_t inFourCC);

}  // namespace vemtari::conform
