// The conform library's pulldown tables, called directly: film frames onto video frames
// and back under every cadence, the added and marked frames, and the limits of 64-bit ticks.
#include <cstdint>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include <vemtari/TimeText.h>
#include <vemtari/conform/Pulldown.h>

namespace vemtari::conform {
namespace {

constexpr PulldownCadence kCadences[] = {
    kPulldownCadence_MarkedPhase1,   kPulldownCadence_MarkedPhase2,   kPulldownCadence_MarkedPhase3,
    kPulldownCadence_MarkedPhase4,   kPulldownCadence_MarkedPhase5,   kPulldownCadence_UnmarkedPhase1,
    kPulldownCadence_UnmarkedPhase2, kPulldownCadence_UnmarkedPhase3, kPulldownCadence_UnmarkedPhase4,
    kPulldownCadence_UnmarkedPhase5,
};

// Groups of video frames to check: the first, some across the range, and the last.
std::set<std::int64_t> SampleGroups() {
    const std::int64_t lastGroup = LastPulldownVideoFrame() / 5;
    std::set<std::int64_t> groups = {0, 1, 2, 3, lastGroup - 1, lastGroup};
    for (std::int64_t group = 7; group < lastGroup; group = group * 3 + 1) groups.insert(group);
    return groups;
}

// In every group of five video frames, four show the group's four film frames, in order,
// each where that film frame lands; the fifth shows none and is added. Marked frames are
// the one after the added frame, under the marking cadences only, never video frame 0.
TEST(PulldownTables, EveryGroupHoldsItsFourFilmFramesAndOneAddedFrame) {
    for (const PulldownCadence cadence : kCadences) {
        for (const std::int64_t group : SampleGroups()) {
            int added = 0;
            std::int64_t nextFilm = group * 4;
            for (std::int64_t offset = 0; offset < 5; ++offset) {
                const std::int64_t video = group * 5 + offset;
                const std::optional<PulldownShown> shown = VideoFrameToFilm(video, cadence);
                ASSERT_TRUE(shown) << cadence << ", video " << video;
                if (shown->IsAdded()) {
                    ++added;
                    EXPECT_FALSE(shown->mMarked);
                    continue;
                }
                EXPECT_EQ(*shown->mFilm, nextFilm) << cadence << ", video " << video;
                const std::optional<PulldownLanding> landing = FilmFrameToVideo(nextFilm, cadence);
                ASSERT_TRUE(landing) << cadence << ", film " << nextFilm;
                EXPECT_EQ(landing->mVideo, video) << cadence << ", film " << nextFilm;
                EXPECT_EQ(landing->mMarked, shown->mMarked) << cadence << ", film " << nextFilm;
                ++nextFilm;
            }
            EXPECT_EQ(added, 1) << cadence << ", group " << group;
            EXPECT_EQ(nextFilm, group * 4 + 4) << cadence << ", group " << group;
            for (std::int64_t offset = 0; offset < 5; ++offset) {
                // The marked frame follows the added one, in its group or (after offset 4) the next.
                const std::int64_t video = group * 5 + offset;
                const bool marked =
                    PulldownCadenceMarks(cadence) && video > 0 && VideoFrameToFilm(video - 1, cadence)->IsAdded();
                EXPECT_EQ(VideoFrameToFilm(video, cadence)->mMarked, marked) << cadence << ", video " << video;
            }
        }
    }
}

// The limits are the last frames whose times 64-bit ticks hold, and nothing beyond them
// or before zero, or of a cadence outside 1 to 10, is mapped.
TEST(PulldownTables, LimitsAndRefusals) {
    TickTime start;
    EXPECT_TRUE(FrameStart(LastPulldownFilmFrame(), PulldownFilmRate(), start));
    EXPECT_FALSE(FrameStart(LastPulldownFilmFrame() + 1, PulldownFilmRate(), start));
    // The last video frame ends its group, whose four film frames are all within the limit;
    // the next group's are not.
    EXPECT_EQ(LastPulldownVideoFrame() % 5, 4);
    const std::int64_t lastGroup = LastPulldownVideoFrame() / 5;
    EXPECT_LE(lastGroup * 4 + 3, LastPulldownFilmFrame());
    EXPECT_GT((lastGroup + 1) * 4 + 3, LastPulldownFilmFrame());

    for (const PulldownCadence cadence : kCadences) {
        EXPECT_TRUE(FilmFrameToVideo(LastPulldownFilmFrame(), cadence)) << cadence;
        EXPECT_TRUE(VideoFrameToFilm(LastPulldownVideoFrame(), cadence)) << cadence;
        EXPECT_FALSE(FilmFrameToVideo(LastPulldownFilmFrame() + 1, cadence)) << cadence;
        EXPECT_FALSE(VideoFrameToFilm(LastPulldownVideoFrame() + 1, cadence)) << cadence;
        EXPECT_FALSE(FilmFrameToVideo(-1, cadence)) << cadence;
        EXPECT_FALSE(VideoFrameToFilm(-1, cadence)) << cadence;
        EXPECT_FALSE(FilmFrameToVideo(INT64_MIN, cadence)) << cadence;
        EXPECT_FALSE(VideoFrameToFilm(INT64_MAX, cadence)) << cadence;
        EXPECT_EQ(PulldownCadenceMarks(cadence), cadence <= kPulldownCadence_MarkedPhase5);
    }
    for (const int bad : {0, 11, -1, 1000}) {
        const auto cadence = static_cast<PulldownCadence>(bad);
        EXPECT_FALSE(FilmFrameToVideo(0, cadence)) << bad;
        EXPECT_FALSE(VideoFrameToFilm(0, cadence)) << bad;
        EXPECT_FALSE(PulldownCadenceMarks(cadence)) << bad;
    }
    EXPECT_EQ(PulldownFilmRate(), kFrameRate_23976);
    EXPECT_EQ(PulldownVideoRate(), kFrameRate_VideoNTSC);
}

}  // namespace
}  // namespace vemtari::conform
