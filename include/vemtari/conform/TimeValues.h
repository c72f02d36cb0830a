// Exact seconds and ticks as text, under the conform library's names.
//
// The rules live in the value library (vemtari/TimeText.h): seconds are read exactly, as
// a decimal ("1.5", "-0.04") or a fraction ("1001/30000"), and written back as "N" or
// "N/D" in lowest terms or as a decimal for people to read. The names are the same here,
// so that code of the conform library and its hosts reads them as its own.
//
//   ParseSeconds("1001/30000")                       // 1001/30000
//   SecondsText(TickTime(1, kFrameRate_VideoNTSC))   // "1001/30000"
#pragma once

#include <vemtari/TimeText.h>

namespace vemtari::conform {

using ::vemtari::DecimalSecondsText;
using ::vemtari::ParseSeconds;
using ::vemtari::ParseTicks;
using ::vemtari::SecondsText;

}  // namespace vemtari::conform
