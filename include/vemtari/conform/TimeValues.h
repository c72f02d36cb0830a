// Exact seconds and ticks as text.
//
// Seconds are read exactly, as a decimal ("1.5", "-0.04") or a fraction ("1001/30000");
// the library's RatioTimeToNearestTicks turns them into ticks, exactly however long the
// time, so a time of a whole number of ticks stays exact.
//
//   ParseSeconds("1001/30000")                       // 1001/30000
//   SecondsText(TickTime(1, kFrameRate_VideoNTSC))   // "1001/30000"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vemtari/vemtari.h>

namespace vemtari::conform {

// Seconds read from text: an optional sign, then digits with an optional fraction after
// "." ("1.5", ".5"), or two whole numbers separated by "/" ("-1001/30000"). nullopt for
// other text, a zero denominator, or numbers beyond 64 bits.
std::optional<RatioTime> ParseSeconds(std::string_view inText);

// A tick count read from text: an optional sign and decimal digits, within 64 bits.
std::optional<std::int64_t> ParseTicks(std::string_view inText);

// The exact seconds of inTime: "N" or "N/D" in lowest terms.
std::string SecondsText(TickTime inTime);

// The seconds of inTime in decimal, rounded to 9 fraction digits (halves away from zero),
// trailing zeros dropped: "0.033366667", "1.5", "-90".
std::string DecimalSecondsText(TickTime inTime);

}  // namespace vemtari::conform
