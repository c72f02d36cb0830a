// vemtari edl run as a user runs it: a list with every kind of line conformed both ways,
// byte for byte where nothing is to change, and the errors that name line and column.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/TimecodeFormat.h>

#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

// A 29.97 non-drop list with a line of every kind: title, FCM, cut, dissolve, wipe, key,
// motion effect, split edit, comments, a blank line, tabs and irregular spacing.
const std::string kList =
    "TITLE: EVERY KIND OF LINE\n"
    "FCM: NON-DROP FRAME\n"
    "\n"
    "001  A001     V     C        01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12\n"
    "* FROM CLIP NAME: SHOT_010.MOV 01:00:00:00\n"
    "002  A002     V     C        02:10:20:05 02:10:25:00 01:00:04:12 01:00:09:07\n"
    "002  A003     V     D    030 03:00:00:00 03:00:10:00 01:00:09:07 01:00:19:07\n"
    "003  A004     AA/V  W001 015 04:30:00:00 04:30:05:10 01:00:19:07 01:00:21:27\n"
    "M2   A004     060.0                04:30:00:00\n"
    "004  BL       V     C        00:00:00:00 00:00:01:00 01:00:21:27 01:00:22:27\n"
    "005\tA005\tA\tC\t05:59:50:00 06:00:10:00 01:00:22:27 01:00:42:27\n"
    "SPLIT:    AUDIO DELAY=  00:00:00:10\n"
    "006  A006     V     K B      07:00:00:00 07:00:03:00 01:00:42:27 01:00:45:27\n"
    "M2   A006     -030.0               07:00:00:00\n";

std::vector<std::string> Lines(const std::string& inText) {
    std::vector<std::string> lines;
    std::istringstream stream(inText);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

ToolResult Conform(const std::string& inList, const std::vector<std::string>& inOptions) {
    std::vector<std::string> arguments = {"edl"};
    arguments.insert(arguments.end(), inOptions.begin(), inOptions.end());
    return RunTool(arguments, inList);
}

// Drop-frame relabels the same frames: one hour of non-drop labels (108000 frames) is
// 01:00:03;18 in drop-frame, whose hour holds 107892. Back again gives the list unchanged.
TEST(Edl, DropFrameRelabellingBothWays) {
    const ToolResult toDrop = Conform(kList, {"--from", "29.97ndf", "--to", "29.97df"});
    ASSERT_EQ(toDrop.mStatus, 0) << toDrop.mErr;
    EXPECT_EQ(toDrop.mErr, "");
    const std::vector<std::string> lines = Lines(toDrop.mOut);
    ASSERT_EQ(lines.size(), Lines(kList).size());
    EXPECT_EQ(lines[1], "FCM: DROP FRAME");
    EXPECT_EQ(lines[3], "001  A001     V     C        01:00:03;18 01:00:08;00 01:00:03;18 01:00:08;00");
    // A comment keeps its timecode; a frame count and a speed at the same rate stay.
    EXPECT_EQ(lines[4], "* FROM CLIP NAME: SHOT_010.MOV 01:00:00:00");
    EXPECT_EQ(lines[6].substr(0, 29), "002  A003     V     D    030 ");
    EXPECT_EQ(lines[8], "M2   A004     060.0                04:30:16;06");
    // Frames 0 to 1799 have the same labels in both.
    EXPECT_EQ(lines[9].substr(0, 53), "004  BL       V     C        00:00:00;00 00:00:01;00 ");

    const ToolResult back = Conform(toDrop.mOut, {"--from", "29.97df", "--to", "29.97ndf"});
    ASSERT_EQ(back.mStatus, 0) << back.mErr;
    EXPECT_EQ(back.mOut, kList);
    // --from 29.97 reads drop-frame or not from the FCM lines.
    EXPECT_EQ(Conform(toDrop.mOut, {"--from", "29.97", "--to", "29.97ndf"}).mOut, kList);
}

// Converted point by point, every point of a list spread over a day comes out as the
// library's own writer labels the same frame (drop-frame, with ":" kept before the seconds) or the same instant
// (25, 23.976).
TEST(Edl, EveryPointAgreesWithTheLibraryOverADay) {
    const TimecodeFormat& ndf = *FindTimecodeFormat("29.97ndf");
    const auto label = [](std::int64_t inFrame, const TimecodeFormat& inFormat, FrameRate inRate) {
        char text[kTimecodeTextCapacity];
        const TimecodeWriteResult written = WriteTimecode(TickTime(inFrame, inRate), inFormat, 0, text, sizeof text);
        return std::string(text, written.mSize);
    };
    const std::int64_t offsets[] = {0, 7, 13, 29};
    std::string list = "FCM: NON-DROP FRAME\n";
    std::vector<std::int64_t> starts;
    // Below 2589408 frames (86400 s), so that no instant is past a day of 25 fps labels.
    for (std::int64_t frame = 0; frame < 2589408 - 30; frame += 1009) {
        starts.push_back(frame);
        list += "001  A001     V     C        ";
        for (const std::int64_t offset : offsets)
            list += label(frame + offset, ndf, kFrameRate_VideoNTSC) + (offset == 29 ? "\n" : " ");
    }
    for (const char* to : {"29.97df", "25", "23.976"}) {
        const TimecodeFormat& format = *FindTimecodeFormat(to);
        const ToolResult result = Conform(list, {"--from", "29.97ndf", "--to", to, "--points"});
        ASSERT_EQ(result.mStatus, 0) << to << "\n" << result.mErr.substr(0, 500);
        const std::vector<std::string> lines = Lines(result.mOut);
        ASSERT_EQ(lines.size(), starts.size() + 1) << to;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            std::string expected = "001  A001     V     C        ";
            for (const std::int64_t offset : offsets) {
                std::string text = label(starts[i] + offset, format, kFrameRate_VideoNTSC);
                if (format.IsDropFrame()) text[2] = text[5] = ':';
                expected += text + (offset == 29 ? "" : " ");
            }
            ASSERT_EQ(lines[i + 1], expected) << to;
        }
    }
}

// A rate conform that keeps the time: every timecode is the instant it was, so durations
// keep their length in time; a frame count and a speed follow the rate.
TEST(Edl, RateConformKeepsTheTime) {
    const ToolResult result = Conform(kList, {"--from", "29.97ndf", "--to", "25"});
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    const std::vector<std::string> lines = Lines(result.mOut);
    ASSERT_EQ(lines.size(), Lines(kList).size());
    EXPECT_EQ(lines[1], "FCM: NON-DROP FRAME");
    // 108000 frames of 1001/30000 s are 3603.6 s: frame 90090 at 25.
    EXPECT_EQ(lines[3].substr(29, 11), "01:00:03:15");
    // 30 frames (1.001 s) are 25.025 frames at 25: the 25 it falls in; 15 frames 12.5125.
    EXPECT_EQ(lines[6].substr(20, 8), "D    025");
    EXPECT_EQ(lines[7].substr(20, 8), "W001 012");
    // Twice normal speed at 30 labels a second is twice normal speed at 25.
    EXPECT_EQ(lines[8].substr(0, 19), "M2   A004     050.0");
    EXPECT_EQ(lines[13].substr(0, 20), "M2   A006     -025.0");
    // 10 frames of 29.97 are 0.3337 s: 8 frames at 25 (8.34).
    EXPECT_EQ(lines[11], "SPLIT:    AUDIO DELAY=  00:00:00:08");
    // --round takes the nearest frame instead: 12.5125 frames is 13.
    const ToolResult rounded = Conform(kList, {"--from", "29.97ndf", "--to", "25", "--round"});
    ASSERT_EQ(rounded.mStatus, 0) << rounded.mErr;
    EXPECT_EQ(Lines(rounded.mOut)[7].substr(20, 8), "W001 013");
}

// With --keep-frames, 25 -> 24 -> 25 is the identity, speeds included (050.0 is 048.0).
TEST(Edl, KeepFramesBothWays) {
    const std::string pal = Conform(kList, {"--from", "29.97ndf", "--to", "25", "--keep-frames"}).mOut;
    ASSERT_FALSE(pal.empty());
    const ToolResult film = Conform(pal, {"--from", "25", "--to", "24", "--keep-frames"});
    ASSERT_EQ(film.mStatus, 0) << film.mErr;
    EXPECT_EQ(Lines(film.mOut)[8].substr(0, 19), "M2   A004     048.0");
    const ToolResult back = Conform(film.mOut, {"--from", "24", "--to", "25", "--keep-frames"});
    ASSERT_EQ(back.mStatus, 0) << back.mErr;
    EXPECT_EQ(back.mOut, pal);
    // 23.976 and 24 label frames alike: kept frames keep every byte.
    EXPECT_EQ(Conform(film.mOut, {"--from", "23.976", "--to", "24", "--keep-frames"}).mOut, film.mOut);
}

// Outside the values that change, every byte stays, and every timecode keeps its place.
TEST(Edl, OnlyTheValuesChange) {
    for (const char* to : {"29.97df", "25", "24", "59.94df", "30"}) {
        const ToolResult result = Conform(kList, {"--from", "29.97ndf", "--to", to});
        ASSERT_EQ(result.mStatus, 0) << to << "\n" << result.mErr;
        const std::vector<std::string> in = Lines(kList);
        const std::vector<std::string> out = Lines(result.mOut);
        ASSERT_EQ(in.size(), out.size()) << to;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i].rfind("FCM:", 0) == 0) continue;
            ASSERT_EQ(in[i].size(), out[i].size()) << to << ": line " << i + 1 << "\n" << out[i];
            for (std::size_t j = 0; j < in[i].size(); ++j) {
                const char c = in[i][j];
                const bool value = (c >= '0' && c <= '9') || c == ':' || c == ';' || c == '.';
                if (!value || in[i][0] == '*' || in[i][0] == 'T') {
                    EXPECT_EQ(in[i][j], out[i][j]) << to << ": " << out[i];
                }
            }
        }
    }
}

// With the same mode on both sides the list comes out as it went in, whatever its line
// ends, byte order mark or spacing; and every list mode is its own identity.
TEST(Edl, SameModeIsByteForByte) {
    std::string crlf;
    for (const std::string& line : Lines(kList)) crlf += line + "\r\n";
    const std::string variants[] = {
        kList, crlf, "\xEF\xBB\xBF" + kList, kList.substr(0, kList.size() - 1),  // no line feed at the end
    };
    for (const std::string& list : variants) {
        for (const char* mode : {"29.97ndf", "30", "60", "59.94ndf"}) {
            const ToolResult result = Conform(list, {"--from", mode, "--to", mode});
            EXPECT_EQ(result.mStatus, 0) << mode << "\n" << result.mErr;
            EXPECT_EQ(result.mOut, list) << mode;
        }
    }
    const std::string drop = "FCM: DROP FRAME\n001  A  V  C  01:00:00;00 01:00:00;02 00:59:59:23 01:00:00:01  \n";
    for (const char* from : {"29.97df", "29.97"}) {
        const ToolResult result = Conform(drop, {"--from", from, "--to", "29.97df"});
        EXPECT_EQ(result.mStatus, 0) << from << "\n" << result.mErr;
        EXPECT_EQ(result.mOut, drop) << from;
    }
    // Read strictly, frames 25 to 29 are no labels at 25 or 24: errors, and nothing written.
    for (const char* mode : {"25", "24", "23.976"}) {
        const ToolResult result = Conform(kList, {"--from", mode, "--to", mode});
        EXPECT_EQ(result.mStatus, 1) << mode;
        EXPECT_NE(result.mErr.find("line 8, column 75: '01:00:21:27'"), std::string::npos) << result.mErr;
        EXPECT_EQ(result.mOut, "") << mode;
    }
    // "-" is standard input.
    EXPECT_EQ(RunTool({"edl", "--from", "30", "--to", "30", "-"}, kList).mOut, kList);
    // A CRLF list conformed keeps its line ends too.
    const ToolResult conformed = Conform(crlf, {"--from", "29.97ndf", "--to", "29.97df"});
    ASSERT_EQ(conformed.mStatus, 0) << conformed.mErr;
    for (const std::string& line : Lines(conformed.mOut)) EXPECT_EQ(line.back(), '\r') << line;
    EXPECT_EQ(Lines(conformed.mOut)[1], "FCM: DROP FRAME\r");
}

// Read at 29.97 the FCM lines choose: drop-frame events stay, non-drop ones are relabelled.
// The rate is never guessed: --from auto is refused with what to write instead.
TEST(Edl, FrameCodeModesChooseAtARate) {
    const std::string list =
        "FCM: NON-DROP FRAME\n"
        "001  A  V  C  01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "FCM: DROP FRAME\n"
        "002  B  V  C  01:00:03;18 01:00:04;18 01:00:03;18 01:00:04;18\n";
    const ToolResult result = Conform(list, {"--from", "29.97", "--to", "29.97df"});
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    EXPECT_EQ(result.mOut,
              "FCM: DROP FRAME\n"
              "001  A  V  C  01:00:03;18 01:00:04;18 01:00:03;18 01:00:04;18\n"
              "FCM: DROP FRAME\n"
              "002  B  V  C  01:00:03;18 01:00:04;18 01:00:03;18 01:00:04;18\n");
    const ToolResult none =
        Conform("001  A  V  C  01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n", {"--from", "59.94", "--to", "25"});
    EXPECT_EQ(none.mStatus, 1);
    EXPECT_EQ(none.mOut, "");
    EXPECT_NE(none.mErr.find("line 1, column 1: an FCM line must say DROP FRAME or NON-DROP FRAME before the first "
                             "timecode: the list is read at 59.94 fps"),
              std::string::npos)
        << none.mErr;

    const ToolResult guess = Conform(list, {"--from", "auto", "--to", "25"});
    EXPECT_EQ(guess.mStatus, 2);
    EXPECT_EQ(guess.mOut, "");
    EXPECT_NE(guess.mErr.find("never the rate; name the rate (--from 29.97 or --from 59.94"), std::string::npos)
        << guess.mErr;
    // A PAL list is read at 25, whatever its FCM line says of drop-frame.
    const std::string pal =
        "TITLE: PAL\nFCM: NON-DROP FRAME\n001  A  V  C  01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n";
    EXPECT_EQ(Conform(pal, {"--from", "25", "--to", "25"}).mOut, pal);
}

struct ErrorCase {
    const char* mLine;
    const char* mPlace;  // "line 2, column 30"
    const char* mError;
};

// A line that cannot be read fails the conform: its error names line and column, nothing
// is written and the exit status is 1. With --keep-going the line is kept as it is and the
// other lines are still converted.
TEST(Edl, ErrorsNameLineAndColumn) {
    const ErrorCase cases[] = {
        {"001  A001  V  C  01:00:00:00 01:00:04:12 01:00:00:00", "line 2, column 1", "this line has 7 words"},
        {"001  A001  V  X  01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12", "line 2, column 15", "not a transition"},
        {"001  A001  V  C  01:00:00:00 01:00:04:1x 01:00:00:00 01:00:04:12", "line 2, column 30", "not a timecode"},
        {"001  A001  V  C  01:00:00:30 01:00:04:12 01:00:00:00 01:00:04:12", "line 2, column 27", "out of range"},
        {"001  A001  V  C  01:00:00:00 01:00:04:12 24:00:00:00 01:00:04:12", "line 2, column 42", "hours"},
        {"001  A001  V  C  030 01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12", "line 2, column 18",
         "a cut has no duration"},
        {"001  A001  V  D  030 XY 01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12", "line 2, column 22",
         "out of place"},
        {"M2   A004     2X                04:30:00:00", "line 2, column 15", "is not a speed"},
        {"M2   A004     04:30:00:00", "line 2, column 1", "this line has 3 words"},
        {"SPLIT:    AUDIO DELAY=  10 FRAMES", "line 2, column 1", "has none"},
        {"FCM: HALF FRAME", "line 2, column 6", "is not a frame code mode"},
        {">>> SOURCE A001 01:00:00:00", "line 2, column 17", "no kind an edit decision list has"},
    };
    for (const ErrorCase& c : cases) {
        const std::string list = std::string("TITLE: X\n") + c.mLine + "\nFCM: NON-DROP FRAME\n";
        const ToolResult result = Conform(list, {"--from", "29.97ndf", "--to", "29.97df"});
        EXPECT_EQ(result.mStatus, 1) << c.mLine;
        EXPECT_EQ(result.mOut, "") << c.mLine;
        const std::vector<std::string> errors = result.ErrLines();
        ASSERT_EQ(errors.size(), 2u) << c.mLine << "\n" << result.mErr;
        EXPECT_EQ(errors[0].rfind(std::string("vemtari: error: ") + c.mPlace + ": ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.mError), std::string::npos) << errors[0];
        EXPECT_EQ(errors[1],
                  "vemtari: error: nothing written: 1 line failed (--keep-going writes the list with "
                  "each failing line as it was)");

        // The line stays; the lines after it are still conformed.
        const ToolResult kept = Conform(list, {"--from", "29.97ndf", "--to", "29.97df", "--keep-going"});
        EXPECT_EQ(kept.mStatus, 1) << c.mLine;
        EXPECT_EQ(kept.mOut, "TITLE: X\n" + std::string(c.mLine) + "\nFCM: DROP FRAME\n") << c.mLine;
        EXPECT_NE(kept.mErr.find(
                      "warning: the list is written with 1 line that failed as it was, not converted (--keep-going)"),
                  std::string::npos)
            << kept.mErr;
    }
}

// --lenient reads what strict reading refuses, with a warning for each such value.
TEST(Edl, LenientReadsWithWarnings) {
    const std::string list = "001  A  V  C  00:00:00:30 00:00:02:05 00:00:00:00 00:00:01:00\n";
    const ToolResult strict = Conform(list, {"--from", "25", "--to", "50"});
    EXPECT_EQ(strict.mStatus, 1);
    EXPECT_EQ(strict.mOut, "");
    const ToolResult lenient = Conform(list, {"--from", "25", "--to", "50", "--lenient"});
    EXPECT_EQ(lenient.mStatus, 0) << lenient.mErr;
    // 30 frames at 25 carry into 1 s 5 frames: 1 s 10 frames at 50, and a second of source
    // after it as of record.
    EXPECT_EQ(lenient.mOut, "001  A  V  C  00:00:01:10 00:00:02:10 00:00:00:00 00:00:01:00\n");
    const std::vector<std::string> warnings = lenient.ErrLines();
    ASSERT_EQ(warnings.size(), 1u) << lenient.mErr;
    EXPECT_EQ(warnings[0].rfind("vemtari: warning: line 1, column 15: ", 0), 0u) << warnings[0];
}

// An FCM line that contradicts the mode named is an error of its line.
TEST(Edl, FrameCodeModeDisagreeingWithFromFails) {
    const ToolResult result = Conform("FCM: DROP FRAME\n", {"--from", "25", "--to", "25"});
    EXPECT_EQ(result.mStatus, 1);
    EXPECT_EQ(result.mOut, "");
    EXPECT_NE(result.mErr.find("error: line 1, column 6: the FCM line says 'DROP FRAME', and the list is read as 25 "
                               "fps timecode (25), which is not drop-frame"),
              std::string::npos)
        << result.mErr;
}

TEST(Edl, BadCommandLines) {
    const std::vector<std::vector<std::string>> cases = {
        {"--from", "25", "--to", "ms"},
        {"--from", "frames@25", "--to", "25"},
        {"--from", "25", "--to", "samples@48000"},
        {"--from", "25"},
        {"--to", "25"},
        {"--from", "25", "--to", "24", "--keep-frames", "--round"},
        {"--from", "29.97df", "--to", "29.97ndf", "--round"},
        {"--from", "25", "--to", "24", "a.edl", "b.edl"},
        {"--from", "auto", "--to", "25"},
        {"--from", "25", "--to", "100"},
        {"--from", "25", "--to", "119.88df"},
        {"--from", "29.97", "--to", "120"},
        {"--from", "25df", "--to", "25"},
    };
    for (const auto& options : cases) {
        const ToolResult result = Conform(kList, options);
        EXPECT_EQ(result.mStatus, 2) << options[0] << " " << options[1] << "\n" << result.mErr;
        EXPECT_EQ(result.mOut, "");
        EXPECT_EQ(result.ErrLines().size(), 1u) << result.mErr;
    }
    const ToolResult missing = RunTool({"edl", "--from", "25", "--to", "24", "/nonexistent/list.edl"});
    EXPECT_EQ(missing.mStatus, 1);
    EXPECT_NE(missing.mErr.find("cannot open '/nonexistent/list.edl'"), std::string::npos) << missing.mErr;
}

TEST(Edl, Json) {
    const ToolResult result = Conform(kList, {"--from", "29.97ndf", "--to", "29.97df", "--json"});
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    const auto json = ParseJson(result.mOut);
    EXPECT_EQ(json.get<std::string>("to.name"), "29.97df");
    EXPECT_EQ(JsonInt(json, "failed_lines"), 0);
    EXPECT_TRUE(json.get<bool>("written"));
    const auto lines = Elements(json, "lines");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(JsonInt(lines[0], "line"), 2);
    const auto fcm = Elements(lines[0], "changes");
    ASSERT_EQ(fcm.size(), 1u);
    EXPECT_EQ(fcm[0].get<std::string>("field"), "fcm");
    EXPECT_EQ(fcm[0].get<std::string>("output"), "DROP FRAME");
    const auto event = Elements(lines[1], "changes");
    ASSERT_EQ(event.size(), 4u);
    EXPECT_EQ(event[0].get<std::string>("field"), "source_in");
    EXPECT_EQ(JsonInt(event[0], "column"), 30);
    EXPECT_EQ(event[0].get<std::string>("input"), "01:00:00:00");
    EXPECT_EQ(event[0].get<std::string>("output"), "01:00:03;18");
}

// The messages of a list come line by line and, within a line, by column, whichever found
// them: the reading (a label read leniently) or the conversion (a time past a day of the
// target's labels). --json gives each line's messages in the same order.
TEST(Edl, MessagesComeInLineAndColumnOrder) {
    const std::string list =
        "001  A  V  C  23:59:59:29 00:00:00:30 00:00:00:00 00:00:01:00\n"
        "002  A  V  C  01:00:00:00 01:00:01:00 01:00:00:00 01:00:01:00\n"
        "003  A  V  C  00:00:00:31 00:00:01:00 23:59:59:29 00:00:01:00\n";
    const std::vector<std::string> options = {"--from", "29.97ndf", "--to", "30", "--lenient", "--points"};
    const ToolResult result = Conform(list, options);
    EXPECT_EQ(result.mStatus, 0) << result.mErr;
    const std::vector<std::string> warnings = result.ErrLines();
    const char* const places[] = {"line 1, column 15: the time", "line 1, column 27: read leniently",
                                  "line 3, column 15: read leniently", "line 3, column 39: the time"};
    ASSERT_EQ(warnings.size(), std::size(places)) << result.mErr;
    for (std::size_t i = 0; i < std::size(places); ++i)
        EXPECT_EQ(warnings[i].rfind(std::string("vemtari: warning: ") + places[i], 0), 0u) << warnings[i];

    std::vector<std::string> json = options;
    json.push_back("--json");
    const ToolResult report = Conform(list, json);
    ASSERT_EQ(report.mStatus, 0) << report.mErr;
    const auto lines = Elements(ParseJson(report.mOut), "lines");
    ASSERT_EQ(lines.size(), 3u);  // line 2 has changes, and no messages
    const auto first = Elements(lines[0], "messages");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(JsonInt(first[0], "column"), 15);
    EXPECT_EQ(JsonInt(first[1], "column"), 27);
    EXPECT_TRUE(Elements(lines[1], "messages").empty());
    EXPECT_EQ(Elements(lines[1], "changes").size(), 4u);
}

}  // namespace
}  // namespace vemtari::cli::test
