// Pulldown cadence mapping: every cadence value over several groups of frames, the
// marked frame, values outside the enumeration and source frames before zero.
#include <vemtari/Timecode.h>

#include <orlisk/Error.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "ReportCapture.h"

namespace vemtari {
namespace {

// One 23.976 source frame at 29.97 video.
constexpr std::int64_t kSourceTicks = 10594584000;

struct Cadence {
    PulldownCadence value;
    std::array<std::int64_t, 4> offsets;  // video offsets of source frames 0 to 3 of a group
    std::int64_t markedOffset;            // -1: the value never marks
};

// Values 1 to 5 mark the offset after the gap; 6 to 10 step through the same patterns
// from another start and never mark.
constexpr Cadence kCadences[] = {
    {kPulldownCadence_MarkedPhase1, {0, 2, 3, 4}, 2},    {kPulldownCadence_MarkedPhase2, {1, 2, 3, 4}, 1},
    {kPulldownCadence_MarkedPhase3, {0, 1, 2, 3}, 0},    {kPulldownCadence_MarkedPhase4, {0, 1, 2, 4}, 4},
    {kPulldownCadence_MarkedPhase5, {0, 1, 3, 4}, 3},    {kPulldownCadence_UnmarkedPhase1, {0, 1, 2, 4}, -1},
    {kPulldownCadence_UnmarkedPhase2, {0, 1, 3, 4}, -1}, {kPulldownCadence_UnmarkedPhase3, {0, 2, 3, 4}, -1},
    {kPulldownCadence_UnmarkedPhase4, {1, 2, 3, 4}, -1}, {kPulldownCadence_UnmarkedPhase5, {0, 1, 2, 3}, -1},
};

// The video frame of source frame n: groups of four counted with floor division, so
// frames before zero continue the cadence backwards.
std::int64_t ExpectedVideoFrame(const Cadence& inCadence, std::int64_t inSourceFrame) {
    std::int64_t group = inSourceFrame / 4;
    std::int64_t place = inSourceFrame % 4;
    if (place < 0) {
        place += 4;
        --group;
    }
    return 5 * group + inCadence.offsets[static_cast<std::size_t>(place)];
}

TEST(MapPulldownFrameTo2997Frame, EveryCadenceOverSeveralGroups) {
    test::ReportCapture capture;
    for (const Cadence& cadence : kCadences) {
        for (std::int64_t n = -12; n < 40; ++n) {
            // A frame's first tick and a tick halfway into it (frames before zero reach
            // back from their first tick, since frame numbers truncate toward zero).
            const std::int64_t within = n < 0 ? -kSourceTicks / 2 : kSourceTicks / 2;
            for (const std::int64_t offset : {std::int64_t{0}, within}) {
                const TickTime time = TickTime::TicksToTime(n * kSourceTicks + offset);
                const std::int64_t expected = ExpectedVideoFrame(cadence, n);
                const std::int64_t place = (n % 4 + 4) % 4;
                const bool expectedMark = cadence.markedOffset >= 0 && expected > 0 &&
                                          cadence.offsets[static_cast<std::size_t>(place)] == cadence.markedOffset;
                bool marked = !expectedMark;
                const TickTime mapped = MapPulldownFrameTo2997Frame(time, kFrameRate_VideoNTSC, cadence.value, marked);
                EXPECT_EQ(mapped, TickTime(expected, kFrameRate_VideoNTSC))
                    << "cadence " << cadence.value << ", source frame " << n << " + " << offset << " ticks";
                EXPECT_EQ(marked, expectedMark) << "cadence " << cadence.value << ", source frame " << n;
            }
        }
    }
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(MapPulldownFrameTo2997Frame, NamedCases) {
    struct Case {
        PulldownCadence cadence;
        std::int64_t sourceFrame;
        std::int64_t videoFrame;
        bool marked;
    };
    const Case cases[] = {
        {kPulldownCadence_MarkedPhase5, 0, 0, false},
        {kPulldownCadence_MarkedPhase5, 1, 1, false},
        {kPulldownCadence_MarkedPhase5, 2, 3, true},
        {kPulldownCadence_MarkedPhase5, 3, 4, false},
        {kPulldownCadence_MarkedPhase5, 4, 5, false},
        {kPulldownCadence_MarkedPhase5, 5, 6, false},
        {kPulldownCadence_MarkedPhase5, 6, 8, true},
        {kPulldownCadence_MarkedPhase5, 7, 9, false},
        {kPulldownCadence_UnmarkedPhase2, 2, 3, false},
        {kPulldownCadence_UnmarkedPhase2, 6, 8, false},
        {kPulldownCadence_MarkedPhase1, 0, 0, false},
        {kPulldownCadence_MarkedPhase1, 1, 2, true},
        {kPulldownCadence_MarkedPhase1, 2, 3, false},
        {kPulldownCadence_MarkedPhase1, 4, 5, false},
        {kPulldownCadence_MarkedPhase2, 0, 1, true},
        // Video frame 0 is never marked, though its offset is the marked one.
        {kPulldownCadence_MarkedPhase3, 0, 0, false},
        {kPulldownCadence_MarkedPhase3, 4, 5, true},
        // Before zero: continuing the cadence, offset 3 of group -1 (video frame -1) would
        // be the marked one, but frames before zero are not marked.
        {kPulldownCadence_MarkedPhase5, -1, -1, false},
        {kPulldownCadence_MarkedPhase5, -2, -2, false},
        {kPulldownCadence_MarkedPhase5, -3, -4, false},
        {kPulldownCadence_MarkedPhase5, -4, -5, false},
        {kPulldownCadence_MarkedPhase5, -5, -6, false},
    };
    for (const Case& c : cases) {
        bool marked = !c.marked;
        const TickTime mapped = MapPulldownFrameTo2997Frame(TickTime(c.sourceFrame, kFrameRate_23976),
                                                            kFrameRate_VideoNTSC, c.cadence, marked);
        EXPECT_EQ(mapped.GetTicks(), c.videoFrame * kFrameRate_VideoNTSC.GetTicksPerFrame())
            << "cadence " << c.cadence << ", source frame " << c.sourceFrame;
        EXPECT_EQ(marked, c.marked) << "cadence " << c.cadence << ", source frame " << c.sourceFrame;
    }
}

// The mapping rises step by step through zero: each source frame lands after the one
// before, and four source frames always span one group of five video frames.
TEST(MapPulldownFrameTo2997Frame, MonotonicAcrossZero) {
    test::ReportCapture capture;
    for (const Cadence& cadence : kCadences) {
        bool marked = false;
        std::int64_t previous = 0;
        for (std::int64_t n = -41; n <= 40; ++n) {
            const TickTime mapped = MapPulldownFrameTo2997Frame(TickTime::TicksToTime(n * kSourceTicks),
                                                                kFrameRate_VideoNTSC, cadence.value, marked);
            const std::int64_t frame = mapped.ToFrame64(kFrameRate_VideoNTSC);
            EXPECT_EQ(mapped, TickTime(frame, kFrameRate_VideoNTSC)) << "a whole video frame";
            if (n > -41) {
                EXPECT_GT(frame, previous) << "cadence " << cadence.value << ", source frame " << n;
                EXPECT_LE(frame - previous, 2) << "cadence " << cadence.value << ", source frame " << n;
            }
            previous = frame;
        }
    }
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(MapPulldownFrameTo2997Frame, ValuesOutsideTheEnumerationMapLikePhase5) {
    test::ReportCapture capture;
    for (const int value : {0, 11, -1, 1000}) {
        for (std::int64_t n = 0; n < 8; ++n) {
            bool expectedMark = false;
            const TickTime expected = MapPulldownFrameTo2997Frame(TickTime(n, kFrameRate_23976), kFrameRate_VideoNTSC,
                                                                  kPulldownCadence_MarkedPhase5, expectedMark);
            bool marked = !expectedMark;
            EXPECT_EQ(MapPulldownFrameTo2997Frame(TickTime(n, kFrameRate_23976), kFrameRate_VideoNTSC,
                                                  static_cast<PulldownCadence>(value), marked),
                      expected)
                << value;
            EXPECT_EQ(marked, expectedMark) << value;
            test::ExpectOneAssertion(capture, "false", "vemtari::MapPulldownFrameTo2997Frame");
        }
    }
}

TEST(MapPulldownFrameTo2997Frame, AnyVideoRate) {
    // At 59.94 the source frames are 5297292000 ticks long.
    bool marked = false;
    EXPECT_EQ(MapPulldownFrameTo2997Frame(TickTime::TicksToTime(2 * 5297292000), kFrameRate_VideoNTSC_HD,
                                          kPulldownCadence_MarkedPhase5, marked),
              TickTime(3, kFrameRate_VideoNTSC_HD));
    EXPECT_TRUE(marked);
    EXPECT_EQ(MapPulldownFrameTo2997Frame(TickTime::TicksToTime(2 * 5297292000 - 1), kFrameRate_VideoNTSC_HD,
                                          kPulldownCadence_MarkedPhase5, marked),
              TickTime(1, kFrameRate_VideoNTSC_HD));
    EXPECT_FALSE(marked);
    // 30 fps video carries 24 fps film.
    EXPECT_EQ(MapPulldownFrameTo2997Frame(TickTime(5, kFrameRate_Film24), kFrameRate_Video30,
                                          kPulldownCadence_MarkedPhase1, marked),
              TickTime(7, kFrameRate_Video30));
    EXPECT_TRUE(marked);
}

TEST(MapPulldownFrameTo2997Frame, ZeroRateIsAContractErrorAfterWritingTheMark) {
    test::ReportCapture capture;
    bool marked = true;
    // The zero rate counts every time as source frame 0, video frame 0, which is not marked.
    EXPECT_THROW(MapPulldownFrameTo2997Frame(TickTime(1.0), kFrameRate_Zero, kPulldownCadence_MarkedPhase5, marked),
                 orlisk::config::Error);
    EXPECT_FALSE(marked);
    test::ExpectOneContract(capture, "inFrameRate != kFrameRate_Zero");
}

// Source frames beyond 32 bits are reported by ToFrame32 and wrap, perhaps to a negative
// frame; the mapping still stays inside its pattern table.
TEST(MapPulldownFrameTo2997Frame, SourceFramesBeyond32Bits) {
    test::ReportCapture capture;
    const FrameRate fast = FrameRate::Create(10);
    bool marked = true;
    const TickTime mapped =
        MapPulldownFrameTo2997Frame(TickTime::TicksToTime(INT64_MAX), fast, kPulldownCadence_MarkedPhase5, marked);
    test::ExpectOneAssertion(capture, "frame64 < std::numeric_limits<std::int32_t>::max()",
                             "vemtari::TickTime::ToFrame32");
    EXPECT_EQ(mapped.GetTicks() % 10, 0);
    EXPECT_TRUE(mapped.GetTicks() > 0 || !marked);
}

}  // namespace
}  // namespace vemtari
