// Reading and writing one time in a time mode.
//
// Timecode goes through the library (TimecodeToTime, TimeToTimecode) with the rate the
// mode counts in; seconds and ticks are read and written exactly by the tool. A contract
// error raised by the library for a value becomes a ValueError for that value, so one bad
// value never ends a batch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vemtari/vemtari.h>

#include "Names.h"

namespace vemtari::cli {

// Reads inText (without surrounding spaces) as a time in inMode; of the flags only
// kTimecodeFlag_AdjustOneFrame matters, and only for timecode modes. Throws ValueError
// naming the text and what inMode expects when it does not read. Seconds that are not a
// whole number of ticks are rounded to the nearest tick, which sets kConvertNote_NearestTick
// in *outNotes when given.
TickTime ReadTime(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags,
                  std::uint32_t* outNotes = nullptr);

// inTime as text in inMode. The flags shape timecode; kTimecodeFlag_ShowSign also puts
// "+" before positive seconds and ticks.
std::string WriteTime(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags);

// Why inMode's text cannot show inTime as it is. Timecode hours wrap at 24, so a time of
// 24 hours or more is written modulo 24 hours; a time before zero without
// kTimecodeFlag_ShowSign is written with the hours 23 minus its hours and the minutes,
// seconds and frames of its magnitude (one second before zero is 23:00:01:00).
enum class Wrap { None, From24Hours, BeforeZero };
Wrap WrapOf(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags);

// WrapOf as a sentence for a warning, "" for Wrap::None.
std::string WrapNote(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags);

// Whether inTime falls exactly on a frame (sample, millisecond) of inMode's rate; true for
// seconds and ticks.
bool IsWholeFrame(TickTime inTime, const TimeMode& inMode);

// The frame inTime falls in at inMode's rate (truncated toward zero), and the time at which
// frame inFrame of that rate starts. REQUIRES: inMode counts frames (not seconds or ticks).
std::int64_t FrameIndex(TickTime inTime, const TimeMode& inMode);
TickTime FrameStart(std::int64_t inFrame, const TimeMode& inMode);

// The start of the frame of inMode's rate nearest to inTime, halves rounded toward plus
// infinity. REQUIRES: inMode counts frames.
TickTime NearestFrameStart(TickTime inTime, const TimeMode& inMode);

}  // namespace vemtari::cli
