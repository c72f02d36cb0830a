// vemtari pulldown: film frames onto video frames under every cadence, and back.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

struct Mapped {
    std::int64_t mFrom;
    std::optional<std::int64_t> mTo;  // nullopt: the video frame no film frame lands on
    bool mMarked;
};

std::vector<Mapped> Map(const std::vector<std::string>& inOptions) {
    std::vector<std::string> arguments = {"pulldown", "--json"};
    arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
    const ToolResult result = RunTool(arguments);
    EXPECT_EQ(result.mStatus, 0) << result.mErr;
    const auto json = ParseJson(result.mOut);
    const bool fromVideo = std::find(inOptions.begin(), inOptions.end(), "--video") != inOptions.end();
    std::vector<Mapped> mapped;
    for (const auto& frame : Elements(json, "frames")) {
        Mapped m{JsonInt(frame, fromVideo ? "video" : "film"), std::nullopt, frame.get<bool>("marked")};
        if (frame.get<std::string>(fromVideo ? "film" : "video") != "null")
            m.mTo = JsonInt(frame, fromVideo ? "film" : "video");
        mapped.push_back(m);
    }
    return mapped;
}

struct CadenceCase {
    int mCadence;
    std::vector<std::int64_t> mVideo;   // of film frames 0 to 7
    std::vector<std::int64_t> mMarked;  // the film frames whose video frame is marked
};

// Every four film frames fill five video frames; the cadence says which one is left out,
// and the frame after it is marked (cadences 1 to 5; 6 to 10 never mark; video frame 0
// never is).
TEST(Pulldown, FilmFramesUnderEveryCadence) {
    const CadenceCase cases[] = {
        {5, {0, 1, 3, 4, 5, 6, 8, 9}, {2, 6}}, {7, {0, 1, 3, 4, 5, 6, 8, 9}, {}},
        {1, {0, 2, 3, 4, 5, 7, 8, 9}, {1, 5}}, {2, {1, 2, 3, 4, 6, 7, 8, 9}, {0, 4}},
        {3, {0, 1, 2, 3, 5, 6, 7, 8}, {4}},    {4, {0, 1, 2, 4, 5, 6, 7, 9}, {3, 7}},
        {6, {0, 1, 2, 4, 5, 6, 7, 9}, {}},
    };
    for (const CadenceCase& c : cases) {
        const std::vector<Mapped> mapped = Map({"--cadence", std::to_string(c.mCadence), "0-7"});
        ASSERT_EQ(mapped.size(), 8u) << c.mCadence;
        for (std::size_t i = 0; i < mapped.size(); ++i) {
            EXPECT_EQ(mapped[i].mFrom, static_cast<std::int64_t>(i));
            EXPECT_EQ(mapped[i].mTo, c.mVideo[i]) << "cadence " << c.mCadence << ", film frame " << i;
            const bool marked =
                std::find(c.mMarked.begin(), c.mMarked.end(), static_cast<std::int64_t>(i)) != c.mMarked.end();
            EXPECT_EQ(mapped[i].mMarked, marked) << "cadence " << c.mCadence << ", film frame " << i;
        }
    }
}

// --video is the inverse: each video frame shows the film frame that lands on it, one in
// five shows none, and the marks agree.
TEST(Pulldown, VideoFramesInvertTheMapping) {
    for (int cadence = 1; cadence <= 10; ++cadence) {
        const std::vector<Mapped> film = Map({"--cadence", std::to_string(cadence), "0-39"});
        const std::vector<Mapped> video = Map({"--cadence", std::to_string(cadence), "--video", "0-49"});
        ASSERT_EQ(film.size(), 40u);
        ASSERT_EQ(video.size(), 50u);
        int added = 0;
        for (const Mapped& v : video) {
            if (!v.mTo) {
                ++added;
                EXPECT_FALSE(v.mMarked);
                continue;
            }
            const Mapped& f = film[static_cast<std::size_t>(*v.mTo)];
            EXPECT_EQ(f.mTo, v.mFrom) << "cadence " << cadence << ", video frame " << v.mFrom;
            EXPECT_EQ(f.mMarked, v.mMarked) << "cadence " << cadence << ", video frame " << v.mFrom;
        }
        EXPECT_EQ(added, 10) << cadence;
    }
}

TEST(Pulldown, ExitStatuses) {
    struct Case {
        std::vector<std::string> mArguments;
        int mStatus;
        const char* mError;
    };
    const Case cases[] = {
        {{"pulldown", "870574251"}, 0, ""},
        {{"pulldown", "--video", "1088217814"}, 0, ""},
        {{"pulldown", "870574252"}, 1, "film frames go up to 870574251"},
        {{"pulldown", "--video", "1088217815"}, 1, "video frames go up to 1088217814"},
        {{"pulldown", "5-3"}, 1, "ends before it starts"},
        {{"pulldown", "x"}, 1, "'x' is not a film frame number or range"},
        {{"pulldown", "-1"}, 1, "is not a film frame number"},
        {{"pulldown", "1-"}, 1, "is not a film frame number"},
        {{"pulldown"}, 2, "takes a FRAME or FIRST-LAST"},
        {{"pulldown", "--cadence", "0", "1"}, 2, "expected 1 to 10"},
        {{"pulldown", "--cadence", "11", "1"}, 2, "expected 1 to 10"},
    };
    for (const Case& c : cases) {
        const ToolResult result = RunTool(c.mArguments);
        EXPECT_EQ(result.mStatus, c.mStatus) << c.mArguments.back() << "\n" << result.mErr;
        if (c.mStatus == 0) {
            EXPECT_EQ(result.mErr, "");
            continue;
        }
        EXPECT_NE(result.mErr.find(c.mError), std::string::npos) << result.mErr;
    }
    // A bad value among good ones: the others are still mapped.
    const ToolResult mixed = RunTool({"pulldown", "0", "x", "2"});
    EXPECT_EQ(mixed.mStatus, 1);
    EXPECT_EQ(mixed.mOut, "FILM  VIDEO  MARK\n   0      0\n   2      3  marked\n");
}

}  // namespace
}  // namespace vemtari::cli::test
