// Timecode: time display modes, timecode text in both directions and pulldown mapping.
//
// A display mode says how a time is written as text and read back: hour-minute-second-
// frame timecode at a nominal rate (drop-frame or not), a frame count, feet and frames of
// film, audio-sample timecode or millisecond timecode.
//
//   using namespace vemtari;
//   TickTime t(1800, kFrameRate_VideoNTSC);                                  // frame 1800
//   TimeToTimecode(t, kFrameRate_VideoNTSC, kTimeDisplay_FromFrameRate, 0);  // "00;01;00;02"
//   TimecodeToTime(text, kFrameRate_VideoNTSC, kTimeDisplay_FromFrameRate, 0) == t;
//   TimeToTimecode(t, kFrameRate_VideoNTSC, kTimeDisplay_Frames,
//                  kTimecodeFlag_ShowSign);                                  // "+1800"
//
// Text is written and read as plain ASCII decimal whatever the global C++ locale is.
// Every function here is pure and may be called from any thread.
#pragma once

#include <cstdint>

#include <boost/rational.hpp>

#include <orlisk/Flags.h>
#include <orlisk/String.h>
#include <vemtari/Export.h>
#include <vemtari/Time.h>

namespace vemtari {

// ---------------------------------------------------------------------------------------
// Time display modes
// ---------------------------------------------------------------------------------------

// The time display modes. The numbers are fixed interface and not contiguous.
enum TimeDisplay : std::int32_t {
    kTimeDisplay_24 = 100,              // timecode at 24 fps
    kTimeDisplay_25 = 101,              // timecode at 25 fps
    kTimeDisplay_2997DF = 102,          // drop-frame timecode at 30000/1001, ";" separators
    kTimeDisplay_2997NDF = 103,         // 30000/1001 frames labelled 30 to the second
    kTimeDisplay_30 = 104,              // timecode at 30 fps
    kTimeDisplay_50 = 105,              // timecode at 50 fps
    kTimeDisplay_5994DF = 106,          // drop-frame timecode at 60000/1001, ";" separators
    kTimeDisplay_5994NDF = 107,         // 60000/1001 frames labelled 60 to the second
    kTimeDisplay_60 = 108,              // timecode at 60 fps
    kTimeDisplay_Frames = 109,          // a frame count in the caller's rate
    kTimeDisplay_23976 = 110,           // 24000/1001 frames labelled 24 to the second
    kTimeDisplay_16mmFeetFrames = 111,  // feet and frames, 40 frames to the foot
    kTimeDisplay_35mmFeetFrames = 112,  // feet and frames, 16 frames to the foot
    kTimeDisplay_AudioSamples = 200,    // timecode whose last field counts samples of the caller's rate
    kTimeDisplay_Milliseconds = 201,    // timecode whose last field counts milliseconds, "." before it
    kTimeDisplay_FromFrameRate = 999,   // timecode text functions only: GetTimeDisplayForFrameRate(rate, true)
};

// The mode that suits inFrameRate, matched on exact ticks per frame: 23.976, 24, 25, 30,
// 50 and 60 fps give their modes; 29.97 and 59.94 give the drop-frame mode when
// inDropFrame is set, else the non-drop one; 22050 to 192000 Hz give kTimeDisplay_AudioSamples.
// Any other rate (8000 and 11025 Hz, 12.5 fps, the zero rate, a rate built from 29.97)
// reports the assertion "false" and gives kTimeDisplay_2997DF.
VEMTARI_API TimeDisplay GetTimeDisplayForFrameRate(FrameRate inFrameRate, bool inDropFrame);

// The rate inTimeDisplay counts in: the mode's own rate for the fixed timecode modes
// (inFrameRate unused), 1000 per second for milliseconds, and inFrameRate itself for
// frames, feet and frames and audio samples (the zero rate is reported as the assertion
// "inFrameRate != kFrameRate_Zero", one site per mode, and still returned). Any other
// value, 999 included, reports the assertion "false" and gives kFrameRate_Zero.
VEMTARI_API FrameRate GetFrameRateForTimeDisplay(TimeDisplay inTimeDisplay, FrameRate inFrameRate);

// True for kTimeDisplay_AudioSamples and kTimeDisplay_Milliseconds only.
VEMTARI_API bool IsTimeDisplayFormatAudio(TimeDisplay inTimeDisplay);
// True for kTimeDisplay_2997DF and kTimeDisplay_5994DF only.
VEMTARI_API bool IsTimeDisplayDropFrame(TimeDisplay inTimeDisplay);
// True for the four 29.97 and 59.94 modes, drop-frame or not.
VEMTARI_API bool IsDropFrameApplicableForTimeDisplay(TimeDisplay inTimeDisplay);

// ---------------------------------------------------------------------------------------
// Timecode text
// ---------------------------------------------------------------------------------------

// The flags of the timecode text functions; bits other than the four below are ignored.
using TimecodeFlags = orlisk::utility::Flags<std::uint32_t>;

// Writing: leave out the hours field and the separator after it.
inline constexpr std::uint32_t kTimecodeFlag_OmitHours = 1;
// Writing: no zero-filling of the hour, minute, second and last fields of timecode.
inline constexpr std::uint32_t kTimecodeFlag_NoLeadingZeros = 2;
// Writing: "+" before a positive time, "-" before a negative one. Without it TimeToTimecode
// writes a negative timecode time unsigned with its hours counted back from 23 (a wrapping
// format of TimecodeFormat.h writes the label of the day before instead).
inline constexpr std::uint32_t kTimecodeFlag_ShowSign = 4;
// Reading: move the result by one frame of the caller's rate (see TimecodeToTime).
inline constexpr std::uint32_t kTimecodeFlag_AdjustOneFrame = 8;

// inTime as text in inTimeDisplay, counted in the mode's rate (GetFrameRateForTimeDisplay;
// kTimeDisplay_FromFrameRate takes GetTimeDisplayForFrameRate(inFrameRate, true)); never
// throws. Times between frames truncate toward zero. Timecode fields are the magnitude's,
// hours wrap modulo 24, and the last field is zero-filled to a width set by the counting
// rate (2 digits at 11 to 109 a second, 3 at 110 to 1099, 4 and 5 up to 109999, none
// outside). Frame counts are signed; feet and frames carry their own "-" and two-digit frames.
//
// Example, at 25 fps: 1 s 5 frames is "00:00:01:05" ("+00:00:01:05" with ShowSign,
// "0:0:1:5" with NoLeadingZeros); one frame before zero is "23:00:00:01", with ShowSign
// "-00:00:00:01".
//
// Edge cases:
//   - a counting rate below one frame per second (the zero rate after its report, a slow
//     or negative rate in kTimeDisplay_AudioSamples) writes 0 hours, minutes and seconds
//     and the whole frame count in the last field;
//   - a mode outside the table reports the assertion "false" and writes zero fields
//     ("00:00:00:0");
//   - feet beyond 32 bits are written in full.
VEMTARI_API UTF16String TimeToTimecode(TickTime inTime, FrameRate inFrameRate, TimeDisplay inTimeDisplay,
                                       TimecodeFlags inFlags);

// TimeToTimecode of RatioTimeToTime(inRatioTime) (nearest tick) with the same arguments.
VEMTARI_API UTF16String RatioTimeToTimecode(boost::rational<std::int64_t> inRatioTime, FrameRate inFrameRate,
                                            TimeDisplay inTimeDisplay, TimecodeFlags inFlags);

// Reads timecode text in inTimeDisplay back into a time; never reads past the text and
// allocates nothing. Fields above their range carry and the result wraps into the mode's
// day of labels; unreadable text gives kTime_Invalid. TimecodeFormat.h has a reader that
// says what is wrong instead.
//
// Accepted: a leading "+" or "-"; ":" ";" "." as interchangeable separators; a leading
// separator; fewer fields, right-aligned ("5:10" is 5 s 10 frames); packed digits ("1234"
// at 25 fps is 12 s 34 frames, then carried). A last field above inFrameRate's value
// carries into seconds (at 1000 for milliseconds, at 30, 60 or 24 for the NTSC family),
// seconds and minutes carry, hours wrap modulo 24, and a result beyond a day of the mode's
// labels wraps into it (24 hours, but 86486.4 s at 23.976 and the NTSC non-drop modes and
// 86399.9136 s at drop-frame, so that every label the writer gives reads back). A single
// number after a leading separator, and any kTimeDisplay_Frames text, counts frames of
// inFrameRate. Drop-frame labels that do not exist read as the minute's first frame (00)
// or the frames before it (01 to 03; 01 also reports "inFrames != 1"). Feet and frames:
// "1+01", packed "101", "5"; frames of a foot or more add. kTimecodeFlag_AdjustOneFrame
// moves timecode one frame toward zero, frame counts and feet and frames one frame away
// from zero.
//
// Example, at 25 fps: "01:02:03:04" is 1 h 2 min 3 s 4 frames; "99:99:99:99" carries to
// 4 h 40 min 42 s 24 frames; "1::2" is kTime_Invalid.
//
// REQUIRES: inFrameRate != kFrameRate_Zero wherever frames of it are counted (frame counts,
// feet and frames, audio samples, a single number after a separator; else contract error).
//
// Edge cases:
//   - unreadable text: a stray character or sign, doubled separators, too many fields, a
//     separator inside a frame count, nine packed feet-and-frames digits;
//   - empty text reports "!inTimecodeString.empty()" and gives kTime_Zero;
//   - a field above 2^63-1 gives kTime_Invalid, smaller ones carry exactly, however large;
//   - feet and frames total in 64 bits: totals beyond 32 bits read exactly, beyond 2^63-1
//     frames give kTime_Invalid; "1+2+" gives kTime_Invalid, as a third field would;
//   - a frame count (or feet and frames) whose ticks would leave 64 bits, before or after
//     the adjustment's frame, gives kTime_Invalid, never a wrapped time.
VEMTARI_API TickTime TimecodeToTime(const UTF16String& inTimecodeString, FrameRate inFrameRate,
                                    TimeDisplay inTimeDisplay, TimecodeFlags inFlags);

// TimeToRatioTime(TimecodeToTime(...)): kTime_Invalid becomes -400000 seconds.
VEMTARI_API boost::rational<std::int64_t> TimecodeToRatioTime(const UTF16String& inTimecodeString,
                                                              FrameRate inFrameRate, TimeDisplay inTimeDisplay,
                                                              TimecodeFlags inFlags);

// ---------------------------------------------------------------------------------------
// Pulldown cadence
// ---------------------------------------------------------------------------------------

// The phases of a 3:2 pulldown: four source frames spread over a group of five video
// frames, one video offset left out. Values 1 to 5 report the marked frame (the one after
// the gap), 6 to 10 never do. The numbers are fixed interface.
enum PulldownCadence : std::int32_t {
    kPulldownCadence_MarkedPhase1 = 1,     // offsets 0 2 3 4, marks offset 2
    kPulldownCadence_MarkedPhase2 = 2,     // offsets 1 2 3 4, marks offset 1
    kPulldownCadence_MarkedPhase3 = 3,     // offsets 0 1 2 3, marks offset 0
    kPulldownCadence_MarkedPhase4 = 4,     // offsets 0 1 2 4, marks offset 4
    kPulldownCadence_MarkedPhase5 = 5,     // offsets 0 1 3 4, marks offset 3
    kPulldownCadence_UnmarkedPhase1 = 6,   // offsets 0 1 2 4
    kPulldownCadence_UnmarkedPhase2 = 7,   // offsets 0 1 3 4
    kPulldownCadence_UnmarkedPhase3 = 8,   // offsets 0 2 3 4
    kPulldownCadence_UnmarkedPhase4 = 9,   // offsets 1 2 3 4
    kPulldownCadence_UnmarkedPhase5 = 10,  // offsets 0 1 2 3
};

// The start of the video frame (of inFrameRate) that the source frame holding inTime
// lands on; the source rate is four fifths of inFrameRate, and the source frame is
// truncated toward zero (ToFrame32, with its assertion from 2147483647 frames).
// outMarked is always written: true when the cadence marks and the video frame is the
// marked one of its group and after frame 0. A cadence outside 1 to 10 reports the
// assertion "false" and maps like kPulldownCadence_MarkedPhase5.
// Left open and defined here: source frames before zero continue the cadence backwards
// (groups by floor division), so the mapping stays monotonic across zero; video frames
// before zero are never marked.
// REQUIRES: inFrameRate != kFrameRate_Zero (else contract error).
VEMTARI_API TickTime MapPulldownFrameTo2997Frame(TickTime inTime, FrameRate inFrameRate, PulldownCadence inCadence,
                                                 bool& outMarked);

}  // namespace vemtari
