// The value library's reading rules as `vemtari convert` applies them: --adjust-one-frame
// moves a value as the library's display-mode reader does, in every timecode mode with a
// display mode; a sign before timecode reads as --show-sign writes it, and only one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>
#include <vemtari/conform/TimeText.h>

#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

// The same time as TimecodeToTime with kTimecodeFlag_AdjustOneFrame, for the spellings
// whose adjustment differs: labels, signed labels, lone counts, feet and frames at zero.
TEST(ReadingRules, AdjustOneFrameAsTheDisplayModesReader) {
    const std::vector<std::string> texts = {"00:00:01:00", "-00:00:01:00", "00:00:00:00", "-00:00:00:00", ":10",
                                            "-:10",        ":0",           "10",          "-10",          "0",
                                            "1+01",        "-1+01",        "0+00",        "-0+00"};
    for (const ModeRow& row : ModeRows()) {
        if (!row.IsDisplayMode()) continue;
        const TimeMode mode = MakeTimeMode(row, kFrameRate_Film24);
        for (const std::string& text : texts) {
            const ConvertResult read = ReadValue(text, mode, kTimecodeFlag_AdjustOneFrame, true);
            if (!read) continue;
            const orlisk::UTF16String wide(text.begin(), text.end());
            EXPECT_EQ(read.mTime,
                      TimecodeToTime(wide, mode.mFrameRate, row.DisplayMode(), kTimecodeFlag_AdjustOneFrame))
                << "'" << text << "' in " << mode.mName;
        }
    }
    // Through the tool: feet and frames of zero move back a frame, also after a separator
    // (which only lenient reading takes: it is not every field of the label).
    for (const char* zero : {"0+00", ":0", "-0+00"}) {
        const ToolResult result = RunTool(
            {"convert", "--from", "feet35@24", "--to", "frames@24", "--adjust-one-frame", "--lenient", "--", zero});
        EXPECT_EQ(result.mStatus, 0) << zero << "\n" << result.mErr;
        EXPECT_EQ(result.mOut, "-1\n") << zero;
    }
}

TEST(ReadingRules, OneSignBeforeTimecode) {
    const ToolResult minus = RunTool({"convert", "--from", "25", "--to", "frames@25", "--", "-00:00:01:00"});
    EXPECT_EQ(minus.mStatus, 0) << minus.mErr;
    EXPECT_EQ(minus.mOut, "-25\n");
    for (const char* text : {"-+00:00:01:00", "++00:00:01:00", "--00:00:01:00"}) {
        for (const char* lenient : {"--show-sign", "--lenient"}) {
            const ToolResult result = RunTool({"convert", "--from", "25", "--to", "frames@25", lenient, "--", text});
            EXPECT_EQ(result.mStatus, 1) << text << " " << lenient;
            EXPECT_NE(result.mErr.find("a sign where there can be none (character 2)"), std::string::npos)
                << text << " " << lenient << "\n"
                << result.mErr;
        }
    }
}

}  // namespace
}  // namespace vemtari::cli::test
