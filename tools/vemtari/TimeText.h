// Reading and writing one time in a mode spec.
//
// Timecode goes through the library (TimecodeToTime, TimeToTimecode) with the rate the
// spec counts in; seconds and ticks are read and written exactly by the tool. A contract
// error raised by the library for a value becomes a ValueError for that value, so one bad
// value never ends a batch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vemtari/vemtari.h>

#include "Specs.h"

namespace vemtari::cli {

// Reads inText (without surrounding spaces) as a time in inSpec; of the flags only
// kTimecodeFlag_AdjustOneFrame matters, and only for timecode modes. Throws ValueError
// naming the text and what inSpec expects when it does not read. Seconds that are not a
// whole number of ticks are rounded to the nearest tick, with a warning.
TickTime ReadTime(std::string_view inText, const ModeSpec& inSpec, TimecodeFlags inFlags);

// inTime as text in inSpec. The flags shape timecode; kTimecodeFlag_ShowSign also puts
// "+" before positive seconds and ticks.
std::string WriteTime(TickTime inTime, const ModeSpec& inSpec, TimecodeFlags inFlags);

// Why inSpec's text cannot show inTime as it is. Timecode hours wrap at 24, so a time of
// 24 hours or more is written modulo 24 hours; a time before zero without
// kTimecodeFlag_ShowSign is written with the hours 23 minus its hours and the minutes,
// seconds and frames of its magnitude (one second before zero is 23:00:01:00).
enum class Wrap { None, From24Hours, BeforeZero };
Wrap WrapOf(TickTime inTime, const ModeSpec& inSpec, TimecodeFlags inFlags);

// WrapOf as a sentence for a warning, "" for Wrap::None.
std::string WrapNote(TickTime inTime, const ModeSpec& inSpec, TimecodeFlags inFlags);

// Whether inTime falls exactly on a frame (sample, millisecond) of inSpec's rate; true for
// seconds and ticks.
bool IsWholeFrame(TickTime inTime, const ModeSpec& inSpec);

// The frame inTime falls in at inSpec's rate (truncated toward zero), and the time at which
// frame inFrame of that rate starts. REQUIRES: inSpec counts frames (not seconds or ticks).
std::int64_t FrameIndex(TickTime inTime, const ModeSpec& inSpec);
TickTime FrameStart(std::int64_t inFrame, const ModeSpec& inSpec);

// The start of the frame of inSpec's rate nearest to inTime, halves rounded toward plus
// infinity. REQUIRES: inSpec counts frames.
TickTime NearestFrameStart(TickTime inTime, const ModeSpec& inSpec);

}  // namespace vemtari::cli
