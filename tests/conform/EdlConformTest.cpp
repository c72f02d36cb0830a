// The conform of an edit decision list on its model: the README's samples, every point
// against the value library's own frame arithmetic, lines with errors kept whole, and the
// model's modes as a conform leaves them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/TimecodeFormat.h>

#include "EdlTestSupport.h"

namespace vemtari::conform::test {
namespace {

EdlConformer Conformer(const char* inFrom, const char* inTo, ConvertOptions inOptions = {},
                       EdlDurations inDurations = EdlDurations::kKeepEdit, bool inKeepGoing = false) {
    EdlConformOptions options;
    options.mConvert = inOptions;
    options.mDurations = inDurations;
    options.mKeepGoing = inKeepGoing;
    return {ParseEdlSourceMode(inFrom, "--from", "test"), Mode(inTo), options};
}

// The text of a README block: the lines after inHeading up to the closing fence.
std::string ReadmeBlock(const std::string& inReadme, const std::string& inHeading) {
    const std::size_t heading = inReadme.find(inHeading + "\n");
    EXPECT_NE(heading, std::string::npos) << inHeading;
    if (heading == std::string::npos) return {};
    const std::size_t begin = heading + inHeading.size() + 1;
    return inReadme.substr(begin, inReadme.find("```", begin) - begin);
}

// The README shows the sample list and what `vemtari edl` makes of it; the library makes
// the same.
TEST(EdlConform, ReadmeSamples) {
    const std::string readme = ProjectFile("README.md");
    const std::string sample = ProjectFile("examples/conform.edl");
    EXPECT_EQ(ReadmeBlock(readme, "`examples/conform.edl`:\n\n```text"), sample);

    const EdlConformer toPal = Conformer("29.97ndf", "25");
    EdlList list = toPal.Read(sample);
    // Event 005 lasts 20 s (600 frames) on both sides ...
    ASSERT_EQ(list.Events().size(), 7u);
    EXPECT_EQ(list.Events()[5].SourceFrames(), 600);
    EXPECT_EQ(list.Events()[5].RecordFrames(), 600);
    const EdlConformReport report = toPal.Conform(list);
    EXPECT_TRUE(report.mMessages.empty());
    EXPECT_EQ(report.mFailedLines, 0u);
    EXPECT_EQ(list.Write(), ReadmeBlock(readme, "$ vemtari edl --from 29.97ndf --to 25 examples/conform.edl"));
    // ... and after conform 20 s on both sides: converted point by point, the source would
    // last 20 s 1 frame.
    EXPECT_EQ(list.Events()[5].SourceFrames(), 500);
    EXPECT_EQ(list.Events()[5].RecordFrames(), 500);
    EdlList points = Conformer("29.97ndf", "25", {}, EdlDurations::kPoints).Read(sample);
    Conformer("29.97ndf", "25", {}, EdlDurations::kPoints).Conform(points);
    EXPECT_EQ(points.Events()[5].SourceFrames(), 501);

    const EdlConformer toDrop = Conformer("29.97ndf", "29.97df");
    EdlList drop = toDrop.Read(sample);
    toDrop.Conform(drop);
    const std::vector<std::string> lines = TextLines(drop.Write());
    std::string head;
    for (std::size_t i = 0; i < 4; ++i) head += lines[i] + "\n";
    EXPECT_EQ(head, ReadmeBlock(readme, "$ vemtari edl --from 29.97ndf --to 29.97df examples/conform.edl | head -n 4"));
}

// The frame of a time at a rate, truncated or nearest, by the value library's own
// arithmetic: the oracle of the conform's points.
std::int64_t FrameAt(TickTime inTime, const FrameRate& inRate, bool inNearest) {
    const std::int64_t length = inRate.GetTicksPerFrame();
    return inNearest ? (2 * inTime.GetTicks() + length) / (2 * length) : inTime.ToFrame64(inRate);
}

// Converted point by point, every point comes out as the frame of the target its time
// falls in (the nearest with mRound, the same frame number with mKeepFrames), in the
// target's mode.
TEST(EdlConform, EveryPointIsTheFrameItsTimeFallsIn) {
    for (const char* to : {"25", "24", "23.976", "30", "59.94df", "50", "29.97df"}) {
        for (int way = 0; way < 3; ++way) {
            ConvertOptions options;
            options.mRound = way == 1;
            options.mKeepFrames = way == 2;
            if (options.mRound && std::string_view(to) == "59.94df") continue;  // nothing falls between its frames
            if (options.mRound && std::string_view(to) == "29.97df") continue;
            const EdlConformer conformer = Conformer("29.97ndf", to, options, EdlDurations::kPoints);
            const EdlList before = conformer.Read(kModelList);
            EdlList list = before;
            const EdlConformReport report = conformer.Conform(list);
            ASSERT_EQ(report.mFailedLines, 0u) << to << ": " << report.mMessages[0].mText;
            const TimeMode target = Mode(to);
            for (std::size_t e = 0; e < list.Events().size(); ++e) {
                for (std::size_t p = 0; p < kEdlPoint_Count; ++p) {
                    const EdlTimecode& was = before.Events()[e].mPoints[p];
                    const EdlTimecode& now = list.Events()[e].mPoints[p];
                    const std::int64_t expected =
                        options.mKeepFrames ? was.mFrame : FrameAt(was.mTime, target.mFrameRate, options.mRound);
                    EXPECT_EQ(now.mFrame, expected) << to << " way " << way << ": " << list.TextOf(now.mSpan);
                    EXPECT_EQ(list.ModeOf(now)->mName, target.mName);
                    EXPECT_EQ(now.mSpan.mSize, was.mSpan.mSize);  // in place
                }
                // With kept frames every duration stays.
                if (options.mKeepFrames) {
                    EXPECT_EQ(list.Events()[e].SourceFrames(), before.Events()[e].SourceFrames());
                    EXPECT_EQ(list.Events()[e].RecordFrames(), before.Events()[e].RecordFrames());
                }
            }
            // And the list as written reads back in the target mode into the same frames.
            const EdlList again = ReadEdl(list.Write(), In(to));
            for (std::size_t e = 0; e < list.Events().size(); ++e) {
                for (std::size_t p = 0; p < kEdlPoint_Count; ++p)
                    EXPECT_EQ(again.Events()[e].mPoints[p].mFrame, list.Events()[e].mPoints[p].mFrame) << to;
            }
        }
    }
}

// A list with a failing line is not conformed at all; with mKeepGoing the line with the
// error keeps all its values, in the mode it was read in, the lines around it are
// conformed, and the messages come in line and column order.
TEST(EdlConform, LineWithAnErrorIsKeptWhole) {
    const std::string text =
        "001  A  V  C  01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "002  B  V  C  01:00:01:00 01:00:02:00 01:00:01:00 01:00:02:30\n"
        "003  C  V  D  015 01:00:02:00 01:00:03:00 01:00:02:00 01:00:03:00\n";
    {
        const EdlConformer conformer = Conformer("29.97ndf", "25");
        EdlList list = conformer.Read(text);
        const EdlConformReport report = conformer.Conform(list);
        EXPECT_FALSE(report.mApplied);
        EXPECT_EQ(report.mFailedLines, 1u);
        EXPECT_TRUE(report.mChanges.empty());
        EXPECT_FALSE(list.IsChanged());
        EXPECT_EQ(list.ModeOf(list.Events()[0].mPoints[0])->mName, "29.97ndf");
    }
    const EdlConformer conformer = Conformer("29.97ndf", "25", {}, EdlDurations::kKeepEdit, true);
    EdlList list = conformer.Read(text);
    const EdlConformReport report = conformer.Conform(list);
    EXPECT_TRUE(report.mApplied);
    EXPECT_EQ(report.mFailedLines, 1u);
    const std::vector<std::string> in = TextLines(text);
    const std::vector<std::string> out = TextLines(list.Write());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NE(out[0], in[0]);
    EXPECT_EQ(out[1], in[1]);
    EXPECT_NE(out[2], in[2]);
    for (const EdlTimecode& point : list.Events()[1].mPoints) EXPECT_EQ(list.ModeOf(point)->mName, "29.97ndf");
    EXPECT_EQ(list.ModeOf(list.Events()[2].mPoints[0])->mName, "25");
    EXPECT_EQ(list.Events()[2].mTransition.mFrames.mValue, 12);  // 15 frames of 29.97 are 12.5 of 25
    EXPECT_TRUE(
        std::none_of(report.mChanges.begin(), report.mChanges.end(), [](const EdlChange& c) { return c.mLine == 2; }));
    ASSERT_EQ(report.mMessages.size(), 1u);
    EXPECT_EQ(report.mMessages[0].mLine, 2u);
    EXPECT_EQ(report.mMessages[0].mColumn, 51u + 9);
}

// A line's messages are the reading's and the conversion's, by column: here the conversion's
// note on the first timecode before the reading's on the second.
TEST(EdlConform, MessagesComeInColumnOrder) {
    // 23:59:59:29 at 29.97 is 86486.4 s less a frame, past a day of 30 fps labels; 00:00:00:30
    // reads leniently as 00:00:01:00.
    const std::string text = "001  A  V  C  23:59:59:29 00:00:00:30 00:00:00:00 00:00:01:00\n";
    ConvertOptions options;
    options.mLenient = true;
    const EdlConformer conformer = Conformer("29.97ndf", "30", options, EdlDurations::kPoints);
    EdlList list = conformer.Read(text);
    ASSERT_EQ(list.Messages().size(), 1u);
    EXPECT_EQ(list.Messages()[0].mColumn, 27u);
    const EdlConformReport report = conformer.Conform(list);
    ASSERT_EQ(report.mMessages.size(), 2u);
    EXPECT_EQ(report.mMessages[0].mColumn, 15u);
    EXPECT_NE(report.mMessages[0].mText.find("past the last label of a day"), std::string::npos);
    EXPECT_EQ(report.mMessages[1].mColumn, 27u);
    EXPECT_NE(report.mMessages[1].mText.find("read leniently"), std::string::npos);
    EXPECT_EQ(report.mFailedLines, 0u);
}

// A conformed list is a list in the target mode: conformed back, it is the list it was.
TEST(EdlConform, ConformedListConformsBack) {
    for (const std::string& text : {kModelList, ProjectFile("examples/conform.edl")}) {
        EdlList list = Conformer("29.97ndf", "29.97df").Read(text);
        Conformer("29.97ndf", "29.97df").Conform(list);
        EXPECT_NE(list.Write(), text);
        EXPECT_EQ(list.ModeOf(list.Events()[0].mPoints[0])->mName, "29.97df");
        EXPECT_EQ(list.Modes()[list.FrameCodeModes()[0].mMode].mName, "29.97df");
        const EdlConformReport back = Conformer("29.97df", "29.97ndf").Conform(list);
        EXPECT_EQ(back.mFailedLines, 0u);
        EXPECT_EQ(list.Write(), text);
        EXPECT_FALSE(list.IsChanged());
    }
}

// The same mode on both sides changes nothing, whatever the list. It tells what the
// reading told, in its order, and what no conversion does: a duration beyond what ticks hold.
TEST(EdlConform, SameModeChangesNothing) {
    for (const std::string& text : OddLists()) {
        for (const char* mode : {"29.97ndf", "29.97df", "25"}) {
            const EdlConformer conformer = Conformer(mode, mode);
            ASSERT_TRUE(conformer.IsIdentity());
            EdlList list = conformer.Read(text);
            const EdlConformReport report = conformer.Conform(list);
            EXPECT_TRUE(report.mChanges.empty()) << mode << ": " << text;
            EXPECT_EQ(list.Write(), text) << mode;
            std::size_t read = 0;
            for (const EdlMessage& message : report.mMessages) {
                if (read < list.Messages().size() && message.mLine == list.Messages()[read].mLine &&
                    message.mColumn == list.Messages()[read].mColumn && message.mText == list.Messages()[read].mText) {
                    ++read;
                    continue;
                }
                const EdlLine& line = list.Lines()[message.mLine - 1];
                ASSERT_TRUE(line.mKind == EdlLineKind::kEvent && line.mElement != kEdlIndex_None) << message.mText;
                const EdlEvent& event = list.Events()[line.mElement];
                EXPECT_EQ(message.mColumn, event.mTransition.mFrames.mSpan.mColumn) << message.mText;
            }
            EXPECT_EQ(read, list.Messages().size()) << mode << ": " << text;
        }
    }
}

// A list read in a mode the conformer does not convert from: every line with values is
// an error of the line as a whole, and stays.
TEST(EdlConform, ListInAnotherModeIsAnErrorOfItsLines) {
    EdlList list = ReadEdl(kModelList, In("25"));
    const EdlConformReport report = Conformer("29.97ndf", "29.97df").Conform(list);
    EXPECT_EQ(list.Write(), kModelList);
    // The FCM line, five events, the motion effect and the split edit.
    EXPECT_EQ(report.mFailedLines, 8u);
    for (const EdlMessage& message : report.mMessages) {
        EXPECT_TRUE(message.mIsError);
        EXPECT_EQ(message.mColumn, 0u);
        EXPECT_NE(message.mText.find("and this conform is from 29.97ndf"), std::string::npos) << message.mText;
    }
}

// A motion effect on an event of no record length has no ratio to keep: its source duration
// stays (10 frames), and the list's disagreement with its speed is told.
TEST(EdlConform, MotionOfNoRecordLengthKeepsItsSource) {
    const std::string text =
        "TITLE: X\n"
        "001  A  V  C  01:00:00:00 01:00:00:10 01:00:00:00 01:00:00:00\n"
        "M2   A       050.0                01:00:00:00\n";
    const EdlConformer conformer = Conformer("25", "24");
    EdlList list = conformer.Read(text);
    const EdlConformReport report = conformer.Conform(list);
    ASSERT_TRUE(report.mApplied);
    // 01:00:00:00 at 25 is 3600 s, 01:00:00:00 at 24; 050.0 at 25 is 048.0 at 24.
    EXPECT_EQ(list.Write(),
              "TITLE: X\n"
              "001  A  V  C  01:00:00:00 01:00:00:10 01:00:00:00 01:00:00:00\n"
              "M2   A       048.0                01:00:00:00\n");
    ASSERT_EQ(report.mMessages.size(), 1u);
    EXPECT_FALSE(report.mMessages[0].mIsError);
    EXPECT_NE(report.mMessages[0].mText.find("no record length and keeps its source duration"), std::string::npos)
        << report.mMessages[0].mText;
}

}  // namespace
}  // namespace vemtari::conform::test
