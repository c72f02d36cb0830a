// Pulldown cadence: where the frames of 4/5-rate material land on video frames.
//
// A 3:2 pulldown spreads every four source frames over a group of five video frames. A
// pattern lists the video offset (0 to 4 within the group) that each of the four source
// frames lands on; it leaves one offset out, the gap, and the offset after the gap is the
// marked one. At 29.97 with pattern 0 (offsets 0 1 3 4):
//
//   source frame   0  1  2  3 | 4  5  6  7
//   video frame    0  1  3  4 | 5  6  8  9     marked: video frames 3 and 8
//
// Source frames before zero continue the cadence backwards: the group is the floor of
// n / 4 and the place in it n - 4 * group (0 to 3), so source frame -1 lands on offset 3
// of group -1 (video frame -1 with pattern 0) and the mapping rises steadily through zero.

#include <vemtari/Timecode.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "../common/Checks.h"

namespace vemtari {
namespace {

using Offsets = std::array<std::int32_t, 4>;

// Pattern p marks the offset v with (v + p) mod 5 == 3: the one after its gap.
constexpr std::array<Offsets, 5> kPatterns{{
    {0, 1, 3, 4},  // gap 2, marks 3
    {0, 2, 3, 4},  // gap 1, marks 2
    {1, 2, 3, 4},  // gap 0, marks 1
    {0, 1, 2, 3},  // gap 4, marks 0 (the gap closes the previous group)
    {0, 1, 2, 4},  // gap 3, marks 4
}};

struct CadenceRow {
    std::size_t pattern;
    bool computesMark;
};

// Indexed by cadence value - 1. Each family steps through the patterns cyclically.
constexpr std::array<CadenceRow, 10> kCadences{{
    {1, true},
    {2, true},
    {3, true},
    {4, true},
    {0, true},  // kPulldownCadence_MarkedPhase1..5
    {4, false},
    {0, false},
    {1, false},
    {2, false},
    {3, false},  // kPulldownCadence_UnmarkedPhase1..5
}};

constexpr std::int32_t MarkedOffset(std::size_t inPattern) { return static_cast<std::int32_t>((8 - inPattern) % 5); }

constexpr bool PatternsAreConsistent() {
    for (std::size_t p = 0; p < kPatterns.size(); ++p) {
        const Offsets& offsets = kPatterns[p];
        int gaps = 0;
        std::int32_t gap = 0;
        for (std::int32_t v = 0, i = 0; v < 5; ++v) {
            if (i < 4 && offsets[static_cast<std::size_t>(i)] == v) {
                ++i;
            } else {
                ++gaps;
                gap = v;
            }
        }
        if (gaps != 1 || MarkedOffset(p) != (gap + 1) % 5) return false;
    }
    for (const CadenceRow& row : kCadences)
        if (row.pattern >= kPatterns.size()) return false;
    return true;
}
static_assert(PatternsAreConsistent(), "each pattern rises, leaves one offset out and marks the one after it");

}  // namespace

TickTime MapPulldownFrameTo2997Frame(TickTime inTime, FrameRate inFrameRate, PulldownCadence inCadence,
                                     bool& outMarked) {
    const FrameRate sourceRate(inFrameRate.GetValue() * 4.0 / 5.0);
    const std::int32_t sourceFrame = inTime.ToFrame32(sourceRate);

    const auto value = static_cast<std::uint32_t>(inCadence);
    const bool known = value - 1u < kCadences.size();
    ORLISK_ASSERT_FIXED(known, "false", "", "vemtari::MapPulldownFrameTo2997Frame");
    const CadenceRow& cadence = kCadences[known ? value - 1u : kPulldownCadence_MarkedPhase5 - 1u];

    outMarked = false;
    std::int32_t group = sourceFrame / 4;
    std::int32_t place = sourceFrame % 4;
    if (place < 0) {  // floor division for frames before zero
        place += 4;
        --group;
    }
    const std::int32_t offset = kPatterns[cadence.pattern][static_cast<std::size_t>(place)];
    const std::int64_t videoFrame = 5 * static_cast<std::int64_t>(group) + offset;
    if (cadence.computesMark && videoFrame > 0) outMarked = offset == MarkedOffset(cadence.pattern);
    return TickTime(videoFrame, inFrameRate);
}

}  // namespace vemtari
