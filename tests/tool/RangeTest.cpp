// vemtari range, run as a user runs it: each operation in table and JSON form on cases
// worked by hand (25 fps, 29.97 drop-frame across midnight, seconds), pairs from standard
// input, and the errors that name the range, the point and the character at fault.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

// Runs the range operations through RunTool and compares status, output and error text with
// hand-worked results. Cases that succeed with a table mostly go through ExpectTables, which wants
// status 0, the exact text and an empty error stream. JSON runs are parsed with ParseJson and read
// field by field, so key names and the spelling of values are pinned along with the numbers.
// Failures have a table of their own in the last test. Each run gets its own arguments and input,
// so the tests share no state and need no order.
struct TableCase {
    std::vector<std::string> mArguments;  // after "range"
    // Compared whole, so the column padding and the final newline belong to the expectation.
    std::string mOut;
    // Standard input for the run. The default lets cases that give their points as arguments leave
    // it out.
    std::string mInput = {};
};

// Runs each case and compares status, output and errors. The checks are EXPECT, not ASSERT, so one
// failing case does not hide the ones after it.
void ExpectTables(const char* inGroup, const std::vector<TableCase>& inCases) {
    for (const TableCase& c : inCases) {
        std::vector<std::string> arguments = {"range"};
        arguments.insert(arguments.end(), c.mArguments.begin(), c.mArguments.end());
        const ToolResult result = RunTool(arguments, c.mInput);
        std::string line;
        // Only for the failure messages. The input is not part of it, so a case fed from standard
        // input is told apart by its group and arguments alone.
        for (const std::string& argument : c.mArguments) line += " " + argument;
        EXPECT_EQ(result.mStatus, 0) << inGroup << ":" << line << "\n" << result.mErr;
        EXPECT_EQ(result.mOut, c.mOut) << inGroup << ":" << line;
        // A warning fails the case even when the status is 0. The frames case that expects a
        // warning therefore calls RunTool itself.
        EXPECT_EQ(result.mErr, "") << inGroup << ":" << line;
    }
}

// The relation of A to B and of B to A.
TEST(Range, Relations) {
    // Builds the expected two-column table. The first column is as wide as the longer of RELATION
    // (8 letters) and the value, plus two blanks: "overlaps" gives a width of 10 and two blanks in
    // the header, "overlapped-by" (13 letters) a width of 15 and seven blanks.
    const auto relation = [](const std::string& inRelation, const std::string& inInverse) {
        std::string relationColumn = inRelation;
        // The minimum of 8 also keeps the subtraction in the header from going below zero, which
        // would wrap in an unsigned size.
        relationColumn.resize(std::max<std::size_t>(8, inRelation.size()) + 2, ' ');
        return "RELATION" + std::string(relationColumn.size() - 8, ' ') + "INVERSE\n" + relationColumn + inInverse +
               "\n";
    };
    // Neighbouring relations differ only in which ends coincide. A from frame 5 to 10 inside a B
    // of 0 to 25 shares no end and is "during"; moved to begin at 0 it shares the in point and
    // becomes "starts".
    ExpectTables("25 fps",
                 {
                     {{"relation", "--mode", "25", "10:00:00:00", "10:00:10:00", "10:00:05:00", "10:00:20:00"},
                      relation("overlaps", "overlapped-by")},
                     // The out point is exclusive: A ends where B starts.
                     {{"relation", "--mode", "25", "10:00:00:00", "10:00:01:00", "10:00:01:00", "10:00:02:00"},
                      relation("meets", "met-by")},
                     {{"relation", "--mode", "25", "10:00:00:05", "10:00:00:10", "10:00:00:00", "10:00:01:00"},
                      relation("during", "contains")},
                     {{"relation", "--mode", "25", "10:00:00:00", "10:00:00:10", "10:00:00:00", "10:00:01:00"},
                      relation("starts", "started-by")},
                     {{"relation", "--mode", "25", "01:00:00:00", "01:00:00:01", "01:00:00:00", "01:00:00:01"},
                      relation("equals", "equals")},
                 });
    // A crosses midnight into the next day; B, read on its own, lies on the first day.
    ExpectTables("29.97df over midnight",
                 {
                     {{"relation", "--mode", "29.97df", "23;59;59;00", "00;00;01;00", "23;59;58;00", "00;00;00;10"},
                      relation("overlapped-by", "overlaps")},
                     {{"relation", "--mode", "29.97df", "23;59;59;00", "00;00;01;00", "00;00;00;00", "00;00;00;10"},
                      relation("after", "before")},
                 });
    // Fractions make the shared points exact: 1/2 ends A and begins B, so they meet with no gap.
    // In the second case both ranges end at 1/2 and A begins later, which is "finishes".
    ExpectTables("seconds",
                 {{{"relation", "--mode", "seconds", "0", "1/2", "1/2", "1"}, relation("meets", "met-by")},
                  {{"relation", "--mode", "seconds", "1/4", "1/2", "0", "1/2"}, relation("finishes", "finished-by")}});

    // The first pair of the 25 fps table again, so both output forms are held to the same answer.
    const auto json = ParseJson(RunTool({"range", "relation", "--mode", "25", "--json", "10:00:00:00", "10:00:10:00",
                                         "10:00:05:00", "10:00:20:00"})
                                    .mOut);
    EXPECT_EQ(json.get<std::string>("operation"), "relation");
    EXPECT_EQ(json.get<std::string>("mode.name"), "25");
    EXPECT_EQ(json.get<std::string>("relation"), "overlaps");
    EXPECT_EQ(json.get<std::string>("inverse"), "overlapped-by");
    const auto inputs = Elements(json, "inputs");
    // ASSERT, because the lines below index the list and would read past the end of a shorter one.
    ASSERT_EQ(inputs.size(), 2u);
    // 10 hours at 25 fps: 900000 frames of 10160640000 ticks.
    EXPECT_EQ(JsonInt(inputs[0], "start_ticks"), 900000LL * 10160640000LL);
    // Ten seconds at 25 fps are 250 frames.
    EXPECT_EQ(JsonInt(inputs[0], "duration_ticks"), 250LL * 10160640000LL);
    EXPECT_EQ(inputs[1].get<std::string>("in"), "10:00:05:00");
    // B's out point reads later than its in point, so it is not moved to the next day. The frames
    // test has the case where it is.
    EXPECT_EQ(inputs[1].get<std::string>("next_day"), "false");
}

// The common part runs from the later in point to the earlier out point, the hull from the
// earliest in to the latest out, and subtracting leaves the parts of A outside B: two, one and
// none in the three cases here.
TEST(Range, IntersectHullSubtract) {
    // In the case over midnight, 15 frames lie before it (labels 15 to 29) and 15 after it (0 to
    // 14). Together they are the 30 frames written as 00;00;01;00.
    ExpectTables("intersect",
                 {
                     {{"intersect", "--mode", "25", "10:00:00:00", "10:00:10:00", "10:00:05:00", "10:00:20:00"},
                      "IN           OUT          DURATION\n10:00:05:00  10:00:10:00  00:00:05:00\n"},
                     // Ranges that meet share no tick.
                     {{"intersect", "--mode", "25", "10:00:00:00", "10:00:01:00", "10:00:01:00", "10:00:02:00"},
                      "none\n"},
                     {{"intersect", "--mode", "seconds", "0", "1/2", "1/4", "1"},
                      "IN   OUT  DURATION\n1/4  1/2  1/4\n"},
                     // Across midnight: the tail of the day and the first second of the next.
                     {{"intersect", "--mode", "29.97df", "23;59;59;00", "00;00;01;00", "23;59;59;15", "00;00;00;15"},
                      "IN           OUT          DURATION\n23;59;59;15  00;00;00;15  00;00;01;00\n"},
                 });
    // The ranges are neither in order nor touching. The hull still begins at the second one's in
    // point, ends at the third one's out point and covers the gaps between them.
    ExpectTables("hull", {
                             {{"hull", "--mode", "25", "10:00:02:00", "10:00:03:00", "10:00:00:00", "10:00:01:00",
                               "10:00:05:00", "10:00:05:10"},
                              "IN           OUT          DURATION\n10:00:00:00  10:00:05:10  00:00:05:10\n"},
                         });
    // Cutting one second out of ten leaves 2 + 7 seconds. When B runs past the end of A only the
    // head is left, and when B covers A nothing is.
    ExpectTables("subtract",
                 {
                     {{"subtract", "--mode", "25", "10:00:00:00", "10:00:10:00", "10:00:02:00", "10:00:03:00"},
                      "IN           OUT          DURATION\n"
                      "10:00:00:00  10:00:02:00  00:00:02:00\n"
                      "10:00:03:00  10:00:10:00  00:00:07:00\n"},
                     {{"subtract", "--mode", "25", "10:00:00:00", "10:00:10:00", "10:00:05:00", "10:00:20:00"},
                      "IN           OUT          DURATION\n10:00:00:00  10:00:05:00  00:00:05:00\n"},
                     {{"subtract", "--mode", "25", "10:00:02:00", "10:00:03:00", "10:00:00:00", "10:00:10:00"},
                      "none\n"},
                 });

    // The ranges lie a second apart. Where the table prints "none", JSON has a null, which is read
    // here as the text "null".
    const auto none = ParseJson(RunTool({"range", "intersect", "--mode", "25", "--json", "00:00:00:00", "00:00:01:00",
                                         "00:00:02:00", "00:00:03:00"})
                                    .mOut);
    EXPECT_EQ(none.get<std::string>("intersection"), "null");
    const auto both = ParseJson(
        RunTool({"range", "intersect", "--mode", "seconds", "--to", "frames@25", "--json", "0", "1/2", "1/4", "1"})
            .mOut);
    EXPECT_EQ(both.get<std::string>("to.name"), "frames@25");
    // [1/4, 1/2) s: 0.25 s is frame 6.25, so frames 7 to 12 start in it (12 x 0.04 = 0.48).
    EXPECT_EQ(both.get<std::string>("intersection.in"), "7");
    EXPECT_EQ(both.get<std::string>("intersection.out"), "13");
    // This is 13 less 7, the difference of the two points as shown. The exact quarter second would
    // be 6.25 frames.
    EXPECT_EQ(both.get<std::string>("intersection.duration"), "6");
    // Frame 7 starts at 0.28 s and frame 13 at 0.52 s, so the numbers shown do not lead back to
    // 0.25 s and 0.5 s.
    EXPECT_EQ(both.get<std::string>("intersection.reads_back"), "false");
    // The ticks stay those of the exact range, 63504000000, and not those of the six frames shown,
    // which would be 60963840000.
    EXPECT_EQ(JsonInt(both, "intersection.duration_ticks"), 254016000000LL / 4);
    const auto hull = ParseJson(
        RunTool({"range", "hull", "--mode", "25", "--json", "00:00:00:00", "00:00:01:00", "00:00:02:00", "00:00:03:00"})
            .mOut);
    // The hull takes in the empty second between the two ranges and ends with the later one.
    EXPECT_EQ(hull.get<std::string>("hull.out"), "00:00:03:00");
    const auto difference = ParseJson(RunTool({"range", "subtract", "--mode", "25", "--json", "00:00:00:00",
                                               "00:00:10:00", "00:00:02:00", "00:00:03:00"})
                                          .mOut);
    const auto parts = Elements(difference, "difference");
    ASSERT_EQ(parts.size(), 2u);
    // The parts come in time order: the first ends at B's in point and the second begins at B's
    // out point.
    EXPECT_EQ(parts[0].get<std::string>("out"), "00:00:02:00");
    EXPECT_EQ(parts[1].get<std::string>("in"), "00:00:03:00");
}

// The last frame is the one before the out point, since that point is exclusive: a range up to
// 10:00:01:00 at 25 fps ends with label 10:00:00:24. An empty range has no such frame, so the
// table shows a dash and JSON a null.
TEST(Range, Frames) {
    ExpectTables("frames", {
                               {{"frames", "--mode", "25", "10:00:00:00", "10:00:01:00"},
                                "IN           OUT          FIRST        LAST         FRAMES  DURATION\n"
                                "10:00:00:00  10:00:01:00  10:00:00:00  10:00:00:24      25  00:00:01:00\n"},
                               // Two seconds over midnight at 29.97df: 30 frames each side.
                               {{"frames", "--mode", "29.97df", "23;59;59;00", "00;00;01;00"},
                                "IN           OUT          FIRST        LAST         FRAMES  DURATION\n"
                                "23;59;59;00  00;00;01;00  23;59;59;00  00;00;00;29      60  00;00;02;00\n"},
                               // An empty range holds no frame.
                               {{"frames", "--mode", "frames@24", "100", "100"},
                                "IN   OUT  FIRST  LAST  FRAMES  DURATION\n100  100  100    -          0  0\n"},
                               // A drop-frame minute: 00;01;00;02 is frame 1800, 00;02;00;02 frame 3598.
                               {{"frames", "--mode", "29.97df", "--to", "frames@29.97", "00;01;00;02", "00;02;00;02"},
                                "IN    OUT   FIRST  LAST  FRAMES  DURATION\n1800  3598  1800   3597    1798  1798\n"},
                           });
    // Seconds count no frames: the frames are those of DST.
    const ToolResult third = RunTool({"range", "frames", "--mode", "seconds", "--to", "25", "0", "1/3"});
    // Points that fall between labels bring a warning, not a failure, so the table is still
    // written.
    EXPECT_EQ(third.mStatus, 0);
    // A third of a second at 25 fps is 8.33 frames. Frames 0 to 8 start within it, which makes
    // nine, and the out point becomes label 9.
    EXPECT_EQ(third.mOut,
              "IN           OUT          FIRST        LAST         FRAMES  DURATION\n"
              "00:00:00:00  00:00:00:09  00:00:00:00  00:00:00:08       9  00:00:00:09\n");
    EXPECT_NE(third.mErr.find("warning: range 1: the range does not begin and end on labels of 25"), std::string::npos)
        << third.mErr;
    // With no --to there is no rate to count in, so this ends as wrong use with status 2 and not
    // as a bad value.
    const ToolResult none = RunTool({"range", "frames", "--mode", "seconds", "0", "1"});
    EXPECT_EQ(none.mStatus, 2);
    EXPECT_NE(none.mErr.find("frames counts the frames of a mode's rate, and seconds has none"), std::string::npos)
        << none.mErr;

    // The second range begins and ends at the same label, to show how JSON writes an empty range
    // beside a full one.
    const auto json = ParseJson(RunTool({"range", "frames", "--mode", "29.97df", "--json", "23;59;59;00", "00;00;01;00",
                                         "00;00;00;00", "00;00;00;00"})
                                    .mOut);
    // The rate is given as its exact fraction, not under the rounded name 29.97.
    EXPECT_EQ(json.get<std::string>("rate"), "30000/1001");
    const auto frames = Elements(json, "frames");
    ASSERT_EQ(frames.size(), 2u);
    // The last label of a 29.97df day is frame 2589407.
    EXPECT_EQ(JsonInt(frames[0], "first_frame"), 2589407LL - 29);
    // Frame numbers run on past midnight while labels start again: 2589437 is the thirtieth frame
    // of the next day, label 00;00;00;29. From 2589378 to 2589437, both included, there are 60
    // frames.
    EXPECT_EQ(JsonInt(frames[0], "last_frame"), 2589407LL + 30);
    EXPECT_EQ(JsonInt(frames[0], "count"), 60);
    EXPECT_EQ(frames[0].get<std::string>("last"), "00;00;00;29");
    EXPECT_EQ(frames[1].get<std::string>("last_frame"), "null");
    EXPECT_EQ(JsonInt(frames[1], "count"), 0);
    // The out point reads earlier than the in point, so it is taken to lie on the next day.
    EXPECT_EQ(Elements(json, "inputs")[0].get<std::string>("next_day"), "true");
}

// With no points among the arguments, ranges are read from standard input, one to a line. One line
// here ends in a carriage return and line feed and the last has no line end at all; both must read
// like the others.
TEST(Range, UnionFromStandardInput) {
    // Blank lines and blanks around the points are skipped; the first two overlap, the
    // third meets the merged range, the fourth leaves a gap.
    const std::string input =
        "10:00:00:00 10:00:04:00\n"
        "\n"
        "  10:00:02:00\t10:00:06:00  \n"
        "10:00:06:00 10:00:07:00\r\n"
        "10:00:08:00 10:00:09:00";
    // The total is the merged length, 7 + 1 seconds. The four ranges add up to 10 seconds, but the
    // overlap from 2 to 4 is counted once, and the gap does not count.
    ExpectTables("union", {{{"union", "--mode", "25"},
                            "KIND   IN           OUT          DURATION\n"
                            "range  10:00:00:00  10:00:07:00  00:00:07:00\n"
                            "gap    10:00:07:00  10:00:08:00  00:00:01:00\n"
                            "range  10:00:08:00  10:00:09:00  00:00:01:00\n"
                            "total                            00:00:08:00\n",
                            input}});
    const auto json = ParseJson(RunTool({"range", "union", "--mode", "25", "--to", "seconds", "--json"}, input).mOut);
    // The inputs are listed as read, before merging, and the blank line adds none.
    EXPECT_EQ(Elements(json, "inputs").size(), 4u);
    const auto merged = Elements(json, "union");
    ASSERT_EQ(merged.size(), 2u);
    // Ten hours are 36000 seconds.
    EXPECT_EQ(merged[0].get<std::string>("in"), "36000");
    EXPECT_EQ(merged[0].get<std::string>("out"), "36007");
    const auto gaps = Elements(json, "gaps");
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].get<std::string>("duration"), "1");
    EXPECT_EQ(json.get<std::string>("total.duration"), "8");
    EXPECT_EQ(JsonInt(json, "total.ticks"), 8 * 254016000000LL);

    // Other operations read standard input too.
    ExpectTables("relation",
                 {{{"relation", "--mode", "frames@25"}, "RELATION  INVERSE\nbefore    after\n", "0 10\n20 30\n"}});
}

// Three points are a range and a time, four are two ranges.
TEST(Range, Contains) {
    // A time on the out point is outside, but a range may end there: B up to 10:00:10:00 is
    // contained, and one frame longer it is not.
    ExpectTables("contains",
                 {
                     {{"contains", "--mode", "frames@24", "100", "200", "150"}, "CONTAINS\nyes\n"},
                     {{"contains", "--mode", "frames@24", "100", "200", "100"}, "CONTAINS\nyes\n"},
                     // The out point is the first frame after the range.
                     {{"contains", "--mode", "frames@24", "100", "200", "200"}, "CONTAINS\nno\n"},
                     {{"contains", "--mode", "25", "10:00:00:00", "10:00:10:00", "10:00:01:00", "10:00:10:00"},
                      "CONTAINS\nyes\n"},
                     {{"contains", "--mode", "25", "10:00:00:00", "10:00:10:00", "10:00:01:00", "10:00:10:01"},
                      "CONTAINS\nno\n"},
                     // The first second of the next day, in a range over midnight, at a time read on the
                     // first day: not in it.
                     {{"contains", "--mode", "29.97df", "23;59;59;00", "00;00;01;00", "00;00;00;10"}, "CONTAINS\nno\n"},
                 });
    const auto json =
        ParseJson(RunTool({"range", "contains", "--mode", "seconds", "--to", "25", "--json", "0", "1", "1/2"}).mOut);
    EXPECT_EQ(json.get<std::string>("contains"), "true");
    // Half a second is frame 12.5 at 25 fps. A lone time shows the frame it falls in, 12, whereas
    // an out point at the same time shows as 13 in the intersect test.
    EXPECT_EQ(json.get<std::string>("time.text"), "00:00:00:12");
    // The exact half second is kept, whatever label is shown for it.
    EXPECT_EQ(JsonInt(json, "time.ticks"), 254016000000LL / 2);
}

TEST(Range, Errors) {
    struct ErrorCase {
        std::vector<std::string> mArguments;
        // In these cases 1 means a value or range that cannot be used, and 2 a command that is
        // wrong in itself: its operation, its mode or the number of points or ranges.
        int mStatus;
        std::string mError;  // a part of the one error line
        std::string mInput = {};
    };
    const std::vector<ErrorCase> cases = {
        {{"hull", "--mode", "25", "10:00:00:00", "10:00:01:00", "10:00:00:00", "01:00:0x:00"},
         1,
         "range 2: the out point '01:00:0x:00' does not read as 25 fps timecode (25): a stray character 'x' "
         "(character 8)"},
        {{"hull", "--mode", "29.97df", "00;01;00;00", "00;02;00;02"},
         1,
         "range 1: the in point '00;01;00;00' does not read as 29.97 fps drop-frame timecode (29.97df): drop-frame "
         "timecode never shows this label (character 10)"},
        {{"frames", "--mode", "frames@25", "100", "50"},
         1,
         "range 1: the out point '50' is before the in point '100', and a frame count at 25 fps (frames@25) does not "
         "wrap at midnight"},
        {{"union", "--mode", "25"},
         1,
         "line 2: expected an in and an out point separated by blanks, found 3 values",
         "10:00:00:00 10:00:01:00\n10:00:00:00 10:00:01:00 10:00:02:00\n"},
        {{"union", "--mode", "25"}, 1, "line 3: the in point '1x:00:00:00' does not read as", "\n\n1x:00:00:00 2\n"},
        {{"contains", "--mode", "25", "00:00:00:00", "00:00:01:00", "00:00:0y:00"},
         1,
         "the time: '00:00:0y:00' does not read as"},
        {{"hull", "--mode", "25", "10:00:00:00", "10:00:01:00", "10:00:02:00"},
         2,
         "'vemtari range hull' takes ranges as pairs of points, IN OUT; 3 values were given"},
        {{"relation", "--mode", "25", "10:00:00:00", "10:00:01:00"},
         2,
         "'vemtari range relation' takes two ranges, A and B; 1 range was given"},
        {{"subtract", "--mode", "25"},
         2,
         "takes two ranges, A and B; 3 ranges were given",
         "1:00 2:00\n"
         "3:00 4:00\n5:00 6:00\n"},
        {{"contains", "--mode", "25", "10:00:00:00", "10:00:01:00"}, 2, "takes a range and a TIME, or two ranges"},
        {{"intersekt", "--mode", "25"},
         2,
         "unknown operation 'intersekt' for 'vemtari range'; did you mean intersect?"},
        {{"--mode", "25"}, 2, "'vemtari range' takes an OPERATION first: relation, intersect, hull"},
        {{"hull", "00:00:00:00", "00:00:01:00"}, 2, "'vemtari range' needs --mode"},
        {{"hull", "--mode", "26", "00:00:00:00", "00:00:01:00"}, 2, "--mode"},
    };
    for (const ErrorCase& c : cases) {
        std::vector<std::string> arguments = {"range"};
        arguments.insert(arguments.end(), c.mArguments.begin(), c.mArguments.end());
        const ToolResult result = RunTool(arguments, c.mInput);
        std::string line;
        for (const std::string& argument : c.mArguments) line += " " + argument;
        EXPECT_EQ(result.mStatus, c.mStatus) << line << "\n" << result.mErr;
        const std::vector<std::string> lines = result.ErrLines();
        // Exactly one line, so a second message would fail the case. ASSERT guards the reads of
        // lines[0] below, but it also leaves the test, and the cases after a failing one do not
        // run.
        ASSERT_EQ(lines.size(), 1u) << line << "\n" << result.mErr;
        // Searching backwards from position 0 can only match at the start, so this checks the
        // prefix of the line.
        EXPECT_EQ(lines[0].rfind("vemtari: error: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.mError), std::string::npos) << line << "\n" << lines[0];
        // A value that fails must not leave part of a table on standard output. The run with
        // --json below differs, as its errors are written there.
        if (c.mStatus == 1) {
            EXPECT_EQ(result.mOut, "") << line;
        }
    }

    // Every failing range is named, and --json lists them.
    const ToolResult json = RunTool({"range", "union", "--mode", "25", "--json", "00:00:00:0x", "00:00:01:00",
                                     "00:00:00:00", "00:00:01:00", "00:00:00:00", "00:00:00:99"});
    EXPECT_EQ(json.mStatus, 1);
    // The error stream still has a line for each failing range, beside the JSON.
    EXPECT_EQ(json.ErrLines().size(), 2u) << json.mErr;
    const auto tree = ParseJson(json.mOut);
    const auto errors = Elements(tree, "errors");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].get<std::string>("place"), "range 1");
    // The good range between them keeps its number, so the second error belongs to range 3 and not
    // 2.
    EXPECT_EQ(errors[1].get<std::string>("place"), "range 3");
    // The text starts at the point, without the "range 3: " that an error line puts in front,
    // because the place has a field of its own.
    EXPECT_EQ(errors[1].get<std::string>("error").rfind("the out point '00:00:00:99'", 0), 0u);
}

}  // namespace
}  // namespace vemtari::cli::test
