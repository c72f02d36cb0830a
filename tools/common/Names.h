// The names the command line uses for display modes, rates, sizes and FourCCs.
//
// A mode name says how a time is written: a timecode mode at its own rate ("29.97df",
// "25", "ms"), a counting mode with the rate it counts in ("frames@25", "feet35@24",
// "samples@48000"), or one of the tool's two exact forms ("seconds", "ticks"). One table,
// ModeRows(), describes every mode; the parser, the help texts, the modes command and the
// messages all read it.
//
// A rate is named by its usual text ("29.97", "23.976", "48000"), by a whole or decimal
// number ("7.5") or by a fraction ("30000/1001"), and must be a whole number of ticks per
// frame: named NTSC rates are the exact 30000/1001 family, never a rounded decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <vemtari/vemtari.h>

namespace vemtari::cli {

enum class ModeKind {
    Timecode,  // any display mode of the library
    Seconds,   // exact rational seconds
    Ticks,     // a whole number of ticks
};

// One mode the tool names.
struct ModeRow {
    std::string_view mName;       // spelling in a mode name, before any "@RATE"
    ModeKind mKind;
    TimeDisplay mTimeDisplay;     // the library's mode (timecode kind only)
    const FrameRate* mOwnRate;    // the rate it counts in, or nullptr when the mode name gives it ("frames@25")
    std::int64_t mLabelsPerDay;   // frame labels in 24 hours of its timecode; 0: no hours field; -1: 86400 per Hz
    std::string_view mForm;       // what its text looks like
    std::string_view mExample;    // a text of one hour or so, for help and messages
    std::string_view mWords;      // what it is, for messages
};

// Every mode, in the library's numbering, then seconds and ticks.
std::span<const ModeRow> ModeRows();

// A mode with the rate it reads and writes in.
struct TimeMode {
    const ModeRow* mRow = nullptr;
    FrameRate mFrameRate;  // the rate given to the library: the mode's own or the one named after '@'
    std::string mName;     // canonical spelling: "29.97df", "frames@25"

    bool IsTimecode() const { return mRow->mKind == ModeKind::Timecode; }
    // Whether its text counts frames (or samples) that a frame count can be kept in: not
    // milliseconds, seconds or ticks.
    bool CountsFrames() const { return IsTimecode() && mRow->mTimeDisplay != kTimeDisplay_Milliseconds; }
    // "29.97 fps drop-frame timecode (29.97df)", "a frame count at 25 fps (frames@25)"
    std::string Describe() const;
    // The frame labels in 24 hours of its timecode, 0 when its text has no hours field.
    std::int64_t LabelsPerDay() const;
};

// Reads a mode name given to inOption of inCommand. Case does not matter. Throws
// UsageError naming the text and what was expected: an unknown mode (with the closest
// name as a hint), "29.97" or "59.94" without df or ndf, a rate missing or not wanted,
// or a rate that cannot be used.
TimeMode ParseTimeMode(std::string_view inText, std::string_view inOption, std::string_view inCommand);

// The time mode of a row at inFrameRate (ignored when the row has its own rate).
TimeMode MakeTimeMode(const ModeRow& inRow, FrameRate inFrameRate, std::string_view inRateName);

// The names of all modes for a message: "23.976, 24, ..., seconds or ticks".
std::string ModeNamesList();

// ---------------------------------------------------------------------------------------
// Rates

// A named rate of the library.
struct NamedRate {
    std::string_view mName;      // "29.97"
    const FrameRate* mRate;      // &kFrameRate_VideoNTSC
    std::string_view mConstant;  // "kFrameRate_VideoNTSC"
};

// The library's 23 named rates, slowest first.
std::span<const NamedRate> NamedRates();

struct ParsedRate {
    FrameRate mRate;
    std::string mName;  // the named rate's name, or the text as given
};

// Reads a rate; nullopt with outError saying why for text that is no positive number, or
// a rate that is not a whole number of ticks per frame (outError then suggests the
// named rate it is close to, such as 29.97 for 29.970).
std::optional<ParsedRate> ParseRate(std::string_view inText, std::string& outError);

// The exact rate in frames per second: "30000/1001", "25".
std::string ExactRateText(FrameRate inRate);

// The name of a named rate ("29.97"), else its exact text ("15/2").
std::string RateName(FrameRate inRate);

// ---------------------------------------------------------------------------------------
// Sizes and FourCCs

struct FrameSize {
    std::int32_t mWidth;
    std::int32_t mHeight;
};

// The largest width or height the tool accepts, far above any video frame, so that no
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

}  // namespace vemtari::cli
