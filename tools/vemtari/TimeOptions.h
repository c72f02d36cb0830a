// What the commands that handle times share: the timecode flag options and the
// description of a time mode, in text and in JSON.
#pragma once

#include <string>

#include <vemtari/vemtari.h>

#include "Arguments.h"
#include "Json.h"
#include <vemtari/conform/ModeNames.h>
#include "Conform.h"

namespace vemtari::cli {

// The four timecode flag options, as convert and show list them.
inline constexpr OptionSpec kOption_AdjustOneFrame{"--adjust-one-frame", "",
                                                   "reading: move timecode one frame toward zero, frame counts away"};
inline constexpr OptionSpec kOption_OmitHours{"--omit-hours", "", "writing: leave out the hours field"};
inline constexpr OptionSpec kOption_NoLeadingZeros{"--no-leading-zeros", "",
                                                   "writing: no zero-filling of timecode fields"};
inline constexpr OptionSpec kOption_ShowSign{"--show-sign", "",
                                             "writing: '+' or '-' before every time that is not zero"};

// The timecode flags the options of inArguments ask for.
TimecodeFlags TimecodeFlagsOf(const Arguments& inArguments);

// The list of time modes for a help text, made from ModeRows(): the timecode modes at a
// rate of their own grouped by the look of their text, then each other mode with what it
// is; one line each, indented by two spaces.
std::string ModesHelp();
// The binary forms FORM:MODE of the value library's layout table, one line each, for help texts.
std::string FormsHelp();

// The required mode option inOption of inCommand; UsageError when it is missing or bad.
TimeMode RequiredTimeMode(const Arguments& inArguments, std::string_view inOption, std::string_view inCommand);

// The library's display name of a time mode ("30fps Drop-Frame Timecode"); the tool's
// words for seconds, ticks and the rates without a display mode.
std::string ModeDisplayName(const TimeMode& inMode);

// A time mode as a JSON object: name, display mode number (null for seconds, ticks and
// the rates without a display mode), description, and the exact rate it counts in (null
// for seconds and ticks).
void WriteTimeModeJson(JsonWriter& ioJson, const TimeMode& inMode);

}  // namespace vemtari::cli
