// Shared pieces of the benchmark program: the inputs every contender gets, and the
// comparisons that main() prints as a table and checks against their targets.
#pragma once

#include <vemtari/Time.h>
#include <vemtari/TimecodeFormat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemtari::bench {

// Every benchmark cycles through kInputCount inputs (a power of two, so the index wraps
// with a mask) and so touches the same few thousand values per call as every other.
inline constexpr std::size_t kInputCount = 4096;

// Fixed pseudo-random fractions of a day in [0, 1): the same on every run and machine.
const std::array<double, kInputCount>& DayFractions();

// The fractions of DayFractions scaled to whole units (frames, samples, milliseconds) of
// a day that holds inUnitsPerDay of them.
std::vector<std::int64_t> UnitsWithinADay(std::int64_t inUnitsPerDay);

// The next index of a cycle over kInputCount inputs.
inline std::size_t Next(std::size_t& ioIndex) noexcept {
    const std::size_t index = ioIndex;
    ioIndex = (ioIndex + 1) & (kInputCount - 1);
    return index;
}

// A row of the summary tables: one piece of work done by vemtari, by its peers and by a
// floor written by hand for the one case. The ratio of a peer is its time per call divided
// by vemtari's, and a row with a target fails the run when a peer's ratio is below it; the
// ratio to the floor is vemtari's time divided by the floor's, and fails the run above
// its target.
struct Comparison {
    std::string work;
    std::string vemtariBenchmark;
    std::vector<std::string> peerBenchmarks;  // parallel to PeerNames()
    double minRatio = 0.0;                    // 0: reported only
    std::string floorBenchmark;               // empty: no floor
    double maxFloorRatio = 0.0;               // 0: reported only
    // An absolute target: vemtari's nanoseconds per item, a call doing itemsPerCall items
    // (labels, values), fail the run above it.
    double maxNanoseconds = 0.0;  // 0: none
    double itemsPerCall = 1.0;
};

// The peer libraries, in the table's column order.
const std::vector<std::string>& PeerNames();

void AddComparison(Comparison inComparison);

// Marks the run as failed (a contender disagreed with the others on the work itself).
void FailRun(const std::string& inWhy);

// Timecode code written by hand for one fixed rate (TimecodeFloor.cpp): the floor the
// library's timecode functions are measured against, one function for the work of each.
// Text is "hh:mm:ss:ff" in 16-bit units.
struct TimecodeFloor {
    std::string_view formatName;             // the command-line name of the format's row
    UTF16String (*format)(TickTime inTime);  // TimeToTimecode's and FormatTimecode's work
    TimecodeWriteResult (*write)(TickTime inTime, orlisk::UTF16Char* outText,
                                 std::size_t inCapacity);  // WriteTimecode's
    TickTime (*read)(const UTF16String& inText);           // TimecodeToTime's: kTime_Invalid for bad text
    TimecodeReadResult (*readReporting)(orlisk::UTF16StringView inText);  // ReadTimecode's: the fault and where
};
const std::vector<TimecodeFloor>& TimecodeFloors();

// Each source unit registers its benchmarks and comparisons.
void RegisterTimecodeBenchmarks();
void RegisterValueBenchmarks();
void RegisterBinaryTimecodeBenchmarks();
void RegisterRangeBenchmarks();
void RegisterLtcBenchmarks();
void RegisterFileTimecodeBenchmarks();

}  // namespace vemtari::bench
