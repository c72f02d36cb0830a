// Reading and writing one time in a time mode.
//
// Timecode goes through the value library's table of formats (ReadTimecodeValue,
// WriteTimecode) with the mode's format completed with its rate; seconds and ticks are
// read and written exactly by the value library (vemtari/TimeText.h). Reading is strict
// unless asked otherwise: text that is no label of the mode is refused with the reason and
// the position of the first byte at fault. Nothing here allocates but the message texts
// and the string forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/ModeNames.h>

namespace vemtari::conform {

// Reads inText (without surrounding blanks) as a time in inMode into mTime (and mFrame,
// the frame of inMode's rate, for modes that count frames); of the flags only
// kTimecodeFlag_AdjustOneFrame matters. Timecode is read by ReadTimecodeValue with every
// option a host offers: a sign before wrapping timecode ("-01:00:00:00", as
// kTimecodeFlag_ShowSign writes it), millisecond text after a "." as a decimal fraction of
// a second ("00:00:00.5" is half a second), and the one-frame adjustment. Sets mError,
// mTimecodeError and mPosition for text that does not read, and the lenient and
// nearest-tick notes.
ConvertResult ReadValue(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags,
                        bool inLenient) noexcept;

// The message for a value inText that ReadValue (or a conversion) refused with inResult;
// a hint names the option that reads it anyway as inNames does.
std::string ReadErrorText(std::string_view inText, const TimeMode& inMode, const ConvertResult& inResult,
                          const OptionNames& inNames = {});

// Writes inTime in inMode into outText (kConvertTextCapacity bytes at least) and returns
// the bytes written. The flags shape timecode; kTimecodeFlag_ShowSign also puts "+"
// before positive seconds and ticks.
std::size_t WriteValue(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags, char* outText) noexcept;

// The same as exceptions and strings, for single values: ReadTime throws ValueError with
// ReadErrorText's message.
TickTime ReadTime(std::string_view inText, const TimeMode& inMode, TimecodeFlags inFlags, bool inLenient = false);
std::string WriteTime(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags);

// Why inMode's text cannot show inTime as it is. Timecode hours wrap at a day of labels,
// so a time past the last label of a day is written as a label of another day; a time
// before zero without kTimecodeFlag_ShowSign is written as the label of the same frame of
// the day before (one second before zero is 23:59:59:00 at 25 fps), which reads back as a
// time of that day.
enum class Wrap { None, PastADay, BeforeZero };
Wrap WrapOf(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags);

// WrapOf as a sentence for a warning, "" for Wrap::None; the option that writes a time
// before zero signed is named as inNames does.
std::string WrapNote(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags, const OptionNames& inNames = {});

// Whether inTime falls exactly on a frame (sample, millisecond) of inMode's rate; true for
// seconds and ticks.
bool IsWholeFrame(TickTime inTime, const TimeMode& inMode);

// The frame inTime falls in at inMode's rate (truncated toward zero, as timecode is
// written). REQUIRES: inMode is a timecode mode.
std::int64_t FrameIndex(TickTime inTime, const TimeMode& inMode);

// FrameStart and NearestFrameStart of the value library (vemtari/TimeText.h) at inMode's
// rate: the time at which frame inFrame starts, and the start of the frame nearest to
// inTime (halves toward plus infinity); false when that leaves 64-bit ticks, and for a
// mode that counts no frames (seconds, ticks).
bool FrameStart(std::int64_t inFrame, const TimeMode& inMode, TickTime& outTime) noexcept;
bool NearestFrameStart(TickTime inTime, const TimeMode& inMode, TickTime& outTime) noexcept;

// Seconds as a reader says them: "1.5 s", "0.04 s before zero".
std::string SecondsPhrase(TickTime inTime);

}  // namespace vemtari::conform
