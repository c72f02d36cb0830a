// vemtari convert run as a user runs it: results worked out by hand from the timecode
// rules, batches on standard input, warnings and errors.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/TimecodeFormat.h>

#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

struct ConversionCase {
    const char* mFrom;
    const char* mTo;
    std::string mInput;
    const char* mOutput;
    std::vector<std::string> mOptions = {};
};

void ExpectConversions(const char* inGroup, const std::vector<ConversionCase>& inCases) {
    for (const ConversionCase& c : inCases) {
        std::vector<std::string> arguments = {"convert", "--from", c.mFrom, "--to", c.mTo};
        arguments.insert(arguments.end(), c.mOptions.begin(), c.mOptions.end());
        arguments.push_back("--");
        arguments.push_back(c.mInput);
        const ToolResult result = RunTool(arguments);
        EXPECT_EQ(result.mStatus, 0) << inGroup << ": " << c.mInput << " from " << c.mFrom << "\n" << result.mErr;
        EXPECT_EQ(result.mOut, std::string(c.mOutput) + "\n")
            << inGroup << ": " << c.mInput << " from " << c.mFrom << " to " << c.mTo;
    }
}

// Drop-frame 29.97 labels 30 frames a second but leaves out the labels ;00 and ;01 at the
// start of every minute not divisible by ten: 1798 frames in such a minute, 1800 in the
// tenth ones, 17982 in ten minutes, 107892 in an hour. 59.94 drops four labels (;00 to ;03).
TEST(Convert, DropFrameMinuteBoundaries) {
    ExpectConversions("first minute", {
                                          {"29.97df", "frames@29.97", "00;00;59;29", "1799"},
                                          {"29.97df", "frames@29.97", "00;01;00;02", "1800"},
                                          {"frames@29.97", "29.97df", "1799", "00;00;59;29"},
                                          {"frames@29.97", "29.97df", "1800", "00;01;00;02"},
                                      });
    ExpectConversions("second minute", {
                                           {"29.97df", "frames@29.97", "00;01;59;29", "3597"},
                                           {"29.97df", "frames@29.97", "00;02;00;02", "3598"},
                                           {"frames@29.97", "29.97df", "3598", "00;02;00;02"},
                                       });
    ExpectConversions("tenth minute keeps its labels", {
                                                           {"29.97df", "frames@29.97", "00;09;59;29", "17981"},
                                                           {"29.97df", "frames@29.97", "00;10;00;00", "17982"},
                                                           {"frames@29.97", "29.97df", "17982", "00;10;00;00"},
                                                           {"frames@29.97", "29.97df", "17983", "00;10;00;01"},
                                                       });
    ExpectConversions("hours", {
                                   {"29.97df", "frames@29.97", "01;00;00;00", "107892"},
                                   {"29.97df", "frames@29.97", "23;59;59;29", "2589407"},
                                   {"frames@29.97", "29.97df", "107892", "01;00;00;00"},
                               });
    ExpectConversions("59.94 drops four labels", {
                                                     {"59.94df", "frames@59.94", "00;01;00;04", "3600"},
                                                     {"59.94df", "frames@59.94", "00;10;00;00", "35964"},
                                                     {"frames@59.94", "59.94df", "3600", "00;01;00;04"},
                                                 });
    ExpectConversions("separators are interchangeable", {
                                                            {"29.97df", "frames@29.97", "00:01:00:02", "1800"},
                                                        });
}

// Drop-frame and non-drop-frame count the same 30000/1001 frames and label them
// differently: frame 108000 is 01:00:00:00 non-drop and 108 frames into the first hour of
// drop-frame (3 s 18 frames, in a tenth minute).
TEST(Convert, DropFrameToNonDropFrame) {
    ExpectConversions("same frames, other labels", {
                                                       {"29.97df", "29.97ndf", "01;00;00;00", "00:59:56:12"},
                                                       {"29.97ndf", "29.97df", "01:00:00:00", "01;00;03;18"},
                                                       {"59.94ndf", "59.94df", "01:00:00:00", "01;00;03;36"},
                                                   });
}

// 86400 frames of 23.976 are 01:00:00:00 in either labelling; as time they are
// 86400 x 1001/24000 = 3603.6 s, which is 86486.4 frames at 24.
TEST(Convert, KeepFramesOrKeepTime) {
    ExpectConversions("conform", {
                                     {"23.976", "24", "01:00:00:00", "01:00:00:00", {"--keep-frames"}},
                                     {"24", "23.976", "01:00:00:00", "01:00:00:00", {"--keep-frames"}},
                                     {"29.97df", "25", "01;00;00;00", "01:11:55:17", {"--keep-frames"}},
                                     {"25", "24", "00:00:01:00", "00:00:01:01", {"--keep-frames"}},
                                 });
    ExpectConversions("same instant, truncated to the frame it falls in",
                      {
                          {"23.976", "24", "01:00:00:00", "01:00:03:14"},
                          {"24", "23.976", "01:00:00:00", "00:59:56:09"},
                          {"29.97df", "25", "00;10;00;00", "00:09:59:24"},
                      });
    ExpectConversions("same instant, nearest frame", {
                                                         {"29.97df", "25", "00;10;00;00", "00:10:00:00", {"--round"}},
                                                         {"23.976", "24", "01:00:00:00", "01:00:03:14", {"--round"}},
                                                         {"seconds", "25", "0.02", "00:00:00:01", {"--round"}},
                                                         {"seconds", "25", "0.0199", "00:00:00:00", {"--round"}},
                                                     });
}

// 35 mm film has 16 frames to the foot, 16 mm film 40.
TEST(Convert, FeetAndFrames) {
    ExpectConversions("35 mm", {
                                   {"frames@24", "feet35@24", "17", "1+01"},
                                   {"feet35@24", "frames@24", "1+01", "17"},
                                   {"feet35@24", "frames@24", "101", "17"},
                                   {"feet35@24", "24", "90+00", "00:01:00:00"},
                                   {"24", "feet35@24", "-00:00:00:17", "-1+01", {"--show-sign"}},
                               });
    ExpectConversions("16 mm", {
                                   {"frames@24", "feet16@24", "45", "1+05"},
                                   {"feet16@24", "frames@24", "1+39", "79"},
                                   {"feet16@24", "frames@24", "1+50", "90", {"--lenient"}},
                               });
}

// 48000 samples a second; one frame at 25 is 1920 samples, one at 29.97 is 1601.6.
TEST(Convert, SamplesAndMilliseconds) {
    ExpectConversions("samples", {
                                     {"25", "samples@48000", "00:00:01:00", "00:00:01:00000"},
                                     {"25", "samples@48000", "00:00:00:01", "00:00:00:01920"},
                                     {"29.97df", "samples@48000", "00;00;00;01", "00:00:00:01601"},
                                     {"samples@48000", "ticks", "00:00:01:00001", "254021292000"},
                                     {"samples@44100", "frames@44100", "00:00:01:00000", "44100"},
                                 });
    ExpectConversions("milliseconds", {
                                          {"25", "ms", "00:00:01:12", "00:00:01.480"},
                                          {"ms", "frames@1000", "00:01:01.005", "61005"},
                                      });
}

// Seconds are exact rationals and ticks are 1/254016000000 s, whatever the length.
TEST(Convert, ExactSecondsAndTicks) {
    ExpectConversions("seconds", {
                                     {"29.97df", "seconds", "00;00;00;01", "1001/30000"},
                                     {"seconds", "ticks", "1001/30000", "8475667200"},
                                     {"seconds", "25", "1.5", "00:00:01:12"},
                                     {"seconds", "25", "-0.04", "-00:00:00:01", {"--show-sign"}},
                                     {"ticks", "25", "254016000000", "00:00:01:00"},
                                     {"ticks", "seconds", "-127008000000", "-1/2"},
                                 });
    // A tick before frame 1000000 at 29.97, beyond 2^53 ticks where doubles skip ticks.
    ExpectConversions("long times stay exact",
                      {
                          {"seconds", "frames@29.97", "8475667199999999/254016000000", "999999"},
                          {"seconds", "ticks", "8475667199999999/254016000000", "8475667199999999"},
                      });
    // -400000 s is also the library's mark of unreadable text.
    ExpectConversions("the time that marks unreadable text", {
                                                                 {"frames@25", "seconds", "-10000000", "-400000"},
                                                             });
}

TEST(Convert, WritingFlags) {
    ExpectConversions("flags", {
                                   {"frames@25", "25", "30", "00:01:05", {"--omit-hours"}},
                                   {"frames@25", "25", "30", "0:0:1:5", {"--no-leading-zeros"}},
                                   {"frames@25", "25", "30", "+00:00:01:05", {"--show-sign"}},
                                   {"25", "frames@25", "00:00:01:00", "24", {"--adjust-one-frame"}},
                                   {"frames@25", "frames@25", "10", "11", {"--adjust-one-frame"}},
                               });
}

// Every display mode writes a frame count that reads back as the same frame.
TEST(Convert, FramesRoundTripThroughEveryMode) {
    const std::vector<std::string> frames = {"0", "1", "1799", "1800", "17981", "17982", "107891", "107892", "1000000"};
    std::string input;
    std::string expected;
    for (const std::string& frame : frames) {
        input += frame + "\n";
        expected += frame + "\n";
    }
    struct Mode {
        const char* mName;
        const char* mFrames;
    };
    const Mode modes[] = {{"24", "frames@24"},
                          {"25", "frames@25"},
                          {"29.97df", "frames@29.97"},
                          {"29.97ndf", "frames@29.97"},
                          {"30", "frames@30"},
                          {"50", "frames@50"},
                          {"59.94df", "frames@59.94"},
                          {"59.94ndf", "frames@59.94"},
                          {"60", "frames@60"},
                          {"23.976", "frames@23.976"},
                          {"feet16@24", "frames@24"},
                          {"feet35@24", "frames@24"},
                          {"samples@48000", "frames@48000"},
                          {"ms", "frames@1000"}};
    for (const Mode& mode : modes) {
        const ToolResult written = RunTool({"convert", "--from", mode.mFrames, "--to", mode.mName}, input);
        ASSERT_EQ(written.mStatus, 0) << mode.mName << "\n" << written.mErr;
        const ToolResult read = RunTool({"convert", "--from", mode.mName, "--to", mode.mFrames}, written.mOut);
        EXPECT_EQ(read.mStatus, 0) << mode.mName << "\n" << read.mErr;
        EXPECT_EQ(read.mOut, expected) << mode.mName << " wrote:\n" << written.mOut;
    }
}

TEST(Convert, StandardInputKeepsGoingPastABadLine) {
    const ToolResult result = RunTool({"convert", "--from", "29.97df", "--to", "frames@29.97"},
                                      "\xEF\xBB\xBF"
                                      "00;00;01;00\n00;00;xx;00\n\n  00;01;00;02 \r\n00;10;00;00");
    EXPECT_EQ(result.mStatus, 1);
    EXPECT_EQ(result.mOut, "30\n\n\n1800\n17982\n");
    const std::vector<std::string> errors = result.ErrLines();
    ASSERT_EQ(errors.size(), 2u) << result.mErr;
    EXPECT_EQ(errors[0].rfind("vemtari: error: line 2: '00;00;xx;00' does not read as 29.97 fps drop-frame timecode",
                              0),
              0u)
        << errors[0];
    EXPECT_NE(errors[0].find("expected HH;MM;SS;FF"), std::string::npos) << errors[0];
    // The batch ends with one line that counts the failures (blank lines are no values).
    EXPECT_EQ(errors[1], "vemtari: error: 1 of 4 lines failed");
}

// Whatever the lines hold, every mode answers each of them (a result or an error) and
// never stops, crashes or wraps a count silently.
TEST(Convert, OddInputNeverStopsABatch) {
    const std::vector<std::string> lines = {"99999999999999999999:99:99:99",
                                            "-",
                                            "+",
                                            ":",
                                            "::",
                                            "1::2",
                                            "9223372036854775807",
                                            "-9223372036854775808",
                                            "1e9",
                                            "\xff\xfe",
                                            "00:00:00:00:00",
                                            "1+2+",
                                            "+-1",
                                            std::string(400, '9'),
                                            "0/0",
                                            "1/0",
                                            ";;;",
                                            ".5",
                                            "5.",
                                            "\xd9\xa3",
                                            "99:99:99:99",
                                            "-1+00",
                                            std::string("1\0 2", 4)};
    std::string odd;
    for (const std::string& line : lines) odd += line + "\n";
    for (const char* mode : {"24", "29.97df", "59.94ndf", "frames@25", "23.976", "feet16@24", "feet35@24",
                             "samples@48000", "samples@1", "frames@0.001", "ms", "seconds", "ticks"}) {
        // The last line is a value of the mode, which reads after all the odd ones.
        const std::string input = odd + ParseTimeMode(mode, "--from", "convert").Example() + "\n";
        for (const char* to : {"29.97df", "frames@25", "feet35@24", "samples@192000", "seconds"}) {
            const ToolResult result = RunTool({"convert", "--from", mode, "--to", to}, input);
            EXPECT_EQ(result.mStatus, 1) << mode << " to " << to << "\n" << result.mErr;
            EXPECT_EQ(std::count(result.mOut.begin(), result.mOut.end(), '\n'), std::ptrdiff_t(lines.size() + 1))
                << mode << " to " << to;
            EXPECT_NE(result.mOut.substr(result.mOut.size() - 2), "\n\n") << mode << " to " << to;
        }
    }
    // The extremes of 64-bit ticks in every mode.
    for (const char* to : {"24", "29.97df", "59.94df", "frames@25", "feet16@24", "samples@192000", "ms", "seconds"}) {
        for (const char* ticks : {"-9223372036854775808", "9223372036854775807"}) {
            const ToolResult result = RunTool({"convert", "--from", "ticks", "--to", to, "--", ticks});
            EXPECT_EQ(result.mStatus, 0) << to << " " << ticks << "\n" << result.mErr;
            if (std::string(to) == "seconds") continue;  // --round needs frames
            const ToolResult rounded = RunTool({"convert", "--from", "ticks", "--to", to, "--round", "--", ticks});
            EXPECT_TRUE(rounded.mStatus == 0 || rounded.mStatus == 1) << to << " " << ticks << "\n" << rounded.mErr;
        }
    }
}

// Every frame of a day of 29.97 drop-frame in one call: each label the tool writes is one
// the strict reader takes back as its frame, and the labels are the day's distinct ones.
TEST(Convert, AWholeDayInOneCall) {
    constexpr int kLabelsPerDay = 24 * 107892;
    std::string input;
    for (int frame = 0; frame < kLabelsPerDay; ++frame) input += std::to_string(frame) + "\n";
    const ToolResult written = RunTool({"convert", "--from", "frames@29.97", "--to", "29.97df"}, input);
    ASSERT_EQ(written.mStatus, 0) << written.mErr;
    const ToolResult read = RunTool({"convert", "--from", "29.97df", "--to", "frames@29.97"}, written.mOut);
    ASSERT_EQ(read.mStatus, 0) << read.mErr;
    EXPECT_EQ(read.mOut, input);
    EXPECT_NE(written.mOut.find("\n00;10;00;00\n"), std::string::npos);  // frame 17982
    EXPECT_EQ(written.mOut.substr(written.mOut.size() - 12), "23;59;59;29\n");
}

TEST(Convert, WrappingTimecodeIsWarnedAbout) {
    // 24 hours at 25 fps: the hours field wraps to 00.
    ToolResult result = RunTool({"convert", "--from", "frames@25", "--to", "25", "2160000"});
    EXPECT_EQ(result.mStatus, 0);
    EXPECT_EQ(result.mOut, "00:00:00:00\n");
    ASSERT_EQ(result.ErrLines().size(), 1u) << result.mErr;
    EXPECT_NE(result.mErr.find("vemtari: warning: argument 1: "), std::string::npos) << result.mErr;
    EXPECT_NE(result.mErr.find("the time, 86400 s, is past the last label of a day of 25 timecode"), std::string::npos)
        << result.mErr;

    // Before zero, the label of the same frame of the day before, which reads back as a
    // time of that day, or the time signed with --show-sign.
    result = RunTool({"convert", "--from", "25", "--to", "24", "-00:00:01:00"});
    EXPECT_EQ(result.mOut, "23:59:59:00\n");
    EXPECT_NE(result.mErr.find("the label of the same frame of the day before"), std::string::npos) << result.mErr;
    EXPECT_NE(result.mErr.find("the time is 1 s before zero"), std::string::npos) << result.mErr;
    result = RunTool({"convert", "--from", "25", "--to", "24", "--show-sign", "-00:00:01:00"});
    EXPECT_EQ(result.mOut, "-00:00:01:00\n");
    EXPECT_EQ(result.mErr, "");
}

TEST(Convert, JsonParsesBack) {
    const ToolResult result = RunTool({"convert", "--from", "29.97df", "--to", "25", "--json"},
                                      "01;00;00;00\nnot \"timecode\"\\\x01\xff\n00;10;00;00\n");
    EXPECT_EQ(result.mStatus, 1);
    const auto json = ParseJson(result.mOut);
    EXPECT_EQ(json.get<std::string>("from.name"), "29.97df");
    EXPECT_EQ(JsonInt(json, "from.mode"), 102);
    EXPECT_EQ(json.get<std::string>("from.rate"), "30000/1001");
    EXPECT_EQ(json.get<std::string>("to.name"), "25");
    EXPECT_EQ(JsonInt(json, "failed"), 1);
    const auto results = Elements(json, "results");
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(JsonInt(results[0], "line"), 1);
    EXPECT_EQ(results[0].get<std::string>("output"), "00:59:59:24");
    EXPECT_EQ(results[0].get<std::string>("seconds"), "8999991/2500");
    EXPECT_EQ(JsonInt(results[0], "ticks"), 914456685542400);
    EXPECT_EQ(results[0].get<std::string>("truncated"), "true");
    // The time converted, and the start of the 25 fps frame the output labels.
    EXPECT_EQ(JsonInt(results[0], "target_ticks"), 914456685542400);
    EXPECT_EQ(JsonInt(results[0], "written_ticks"), (3599 * 25 + 24) * std::int64_t{10160640000});
    // Quotes, backslashes and control characters come back as they were; a byte that is
    // not UTF-8 comes back as U+FFFD.
    EXPECT_EQ(results[1].get<std::string>("input"), "not \"timecode\"\\\x01\xEF\xBF\xBD");
    EXPECT_NE(results[1].get<std::string>("error").find("does not read as"), std::string::npos);
    EXPECT_FALSE(results[1].get_optional<std::string>("output"));
    EXPECT_EQ(JsonInt(results[2], "line"), 3);
}

// Reading is strict by default: text that is no label of SRC is refused with one line
// that says what is wrong and where, and --lenient reads it as the library's forgiving
// reader does.
TEST(Convert, StrictReadingRefusesWhatIsNoLabel) {
    struct Case {
        const char* mFrom;
        std::string mInput;
        const char* mError;  // a part of the one error line
        bool mLenient;       // whether --lenient reads it
    };
    const Case cases[] = {
        {"25", "00:00:00:30", "'30' (character 10) is out of range: frames run from 0 to 24", true},
        {"25", "00:60:00:00", "'60' (character 4) is out of range: minutes run from 00 to 59", true},
        {"25", "24:00:00:00", "hours '24' (character 1) are 24 or more", true},
        {"29.97df", "00;01;00;01", "skips the labels 00 and 01 at the start of every minute", true},
        {"59.94df", "00;01;00;02", "skips the labels 00 to 03 at the start of every minute", true},
        {"119.88df", "00;01;00;07", "skips the labels 00 to 07", true},
        {"feet35@24", "1+16", "frames of a foot run from 0 to 15", true},
        {"25", "00:00:0x:00", "a stray character 'x' (character 8)", false},
        {"25", "00:00\xEF\xBB\xBF:01:00", "a stray character '\\u{FEFF}' (character 6)", false},
        {"25", "00:00:01:00\xC2\xA0", "'00:00:01:00\\u{00A0}'", false},
        {"ms", "00:00:00.0005", "the digit '5' (character 13) is finer than a millisecond", false},
    };
    for (const Case& c : cases) {
        const ToolResult strict = RunTool({"convert", "--from", c.mFrom, "--to", "ticks", "--", c.mInput});
        EXPECT_EQ(strict.mStatus, 1) << c.mFrom << " " << c.mInput;
        EXPECT_EQ(strict.mOut, "\n") << c.mFrom << " " << c.mInput;
        const std::vector<std::string> lines = strict.ErrLines();
        ASSERT_EQ(lines.size(), 1u) << strict.mErr;
        EXPECT_EQ(lines[0].rfind("vemtari: error: argument 1: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.mError), std::string::npos) << lines[0];
        if (!c.mLenient) continue;
        // The same text read leniently gives the time of the library's lenient reader.
        const ToolResult lenient =
            RunTool({"convert", "--from", c.mFrom, "--to", "ticks", "--lenient", "--", c.mInput});
        EXPECT_EQ(lenient.mStatus, 0) << c.mFrom << " " << c.mInput << "\n" << lenient.mErr;
        const std::string from = c.mFrom;
        const TimecodeFormat* format = FindTimecodeFormat(std::string_view(from).substr(0, from.find('@')));
        ASSERT_NE(format, nullptr) << from;
        const TimecodeReadResult read =
            ReadTimecode(c.mInput, AtRate(*format, kFrameRate_Film24), TimecodeReading::kLenient);
        ASSERT_TRUE(read) << from << " " << c.mInput;
        EXPECT_NE(read.mNormalizations, 0u) << from << " " << c.mInput;
        EXPECT_EQ(lenient.mOut, std::to_string(read.mTime.GetTicks()) + "\n") << c.mFrom << " " << c.mInput;
        ASSERT_EQ(lenient.ErrLines().size(), 1u) << lenient.mErr;
        EXPECT_NE(lenient.mErr.find("warning: argument 1: read leniently"), std::string::npos) << lenient.mErr;
    }
}

// A lenient batch warns once for each kind of change and counts them at the end; --quiet
// silences the warnings and keeps the results.
TEST(Convert, LenientBatchWarnsOncePerKind) {
    std::string input;
    for (int i = 0; i < 1000; ++i) input += "00:00:00:30\n";
    input += "25:00:00:00\n26:00:00:00\n";
    const ToolResult result = RunTool({"convert", "--from", "25", "--to", "frames@25", "--lenient"}, input);
    EXPECT_EQ(result.mStatus, 0) << result.mErr;
    EXPECT_EQ(std::count(result.mOut.begin(), result.mOut.end(), '\n'), 1002);
    EXPECT_EQ(result.mOut.substr(0, 3), "30\n");
    EXPECT_EQ(result.mOut.substr(result.mOut.size() - 13), "90000\n180000\n");
    const std::vector<std::string> lines = result.ErrLines();
    ASSERT_EQ(lines.size(), 4u) << result.mErr;
    EXPECT_EQ(lines[0].rfind("vemtari: warning: line 1: read leniently: a field above its range", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("vemtari: warning: line 1001: read leniently: hours of 24 or more", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2],
              "vemtari: warning: 1000 values in all: read leniently, a field above its range carried "
              "(the first at line 1)");
    EXPECT_EQ(lines[3].rfind("vemtari: warning: 2 values in all: read leniently, hours of 24 or more wrapped", 0), 0u)
        << lines[3];

    const ToolResult quiet = RunTool({"convert", "--from", "25", "--to", "frames@25", "--lenient", "--quiet"}, input);
    EXPECT_EQ(quiet.mStatus, 0);
    EXPECT_EQ(quiet.mOut, result.mOut);
    EXPECT_EQ(quiet.mErr, "");
}

// Millisecond text after a "." is a decimal fraction of a second.
TEST(Convert, MillisecondsMeanWhatTheySay) {
    ExpectConversions("fractions", {
                                       {"ms", "seconds", "00:00:00.5", "1/2"},
                                       {"ms", "seconds", "00:01:23.45", "1669/20"},
                                       {"ms", "seconds", "00:00:00.050", "1/20"},
                                       {"ms", "seconds", "00:00:00.500000", "1/2"},
                                       {"ms", "seconds", "-00:00:00.5", "-1/2"},
                                       {"ms", "seconds", "00:00:" + std::string(70, '0') + ".05", "1/20"},
                                       {"ms", "seconds", "00:00:01:500", "3/2"},
                                       {"seconds", "ms", "83.45", "00:01:23.450"},
                                   });
    // What the tool writes in ms reads back as the same millisecond.
    std::string input;
    for (int ms = 0; ms < 3000; ms += 7) input += std::to_string(ms) + "\n";
    const ToolResult written = RunTool({"convert", "--from", "frames@1000", "--to", "ms"}, input);
    ASSERT_EQ(written.mStatus, 0) << written.mErr;
    const ToolResult read = RunTool({"convert", "--from", "ms", "--to", "frames@1000"}, written.mOut);
    EXPECT_EQ(read.mStatus, 0) << read.mErr;
    EXPECT_EQ(read.mOut, input);
}

// Every production rate of the library's table names a mode and a counting rate, and a
// long decimal or a fraction stands for the rate it is near.
TEST(Convert, EveryRateOfTheTable) {
    ExpectConversions("rates without a display mode", {
                                                          {"frames@47.952", "47.952", "48", "00:00:01:00"},
                                                          {"frames@48", "48", "48", "00:00:01:00"},
                                                          {"frames@95.904", "95.904", "96", "00:00:01:00"},
                                                          {"frames@96", "96", "96", "00:00:01:00"},
                                                          {"frames@100", "100", "100", "00:00:01:00"},
                                                          {"frames@119.88", "119.88df", "7200", "00;01;00;008"},
                                                          {"frames@119.88", "119.88ndf", "7200", "00:01:00:000"},
                                                          {"frames@120", "120", "120", "00:00:01:000"},
                                                          {"23.976", "frames@119.88", "00:00:01:00", "120"},
                                                      });
    ExpectConversions("rates by other spellings", {
                                                      {"frames@29.97002997", "ticks", "1", "8475667200"},
                                                      {"frames@30000/1001", "ticks", "1", "8475667200"},
                                                      {"frames@2997/100", "ticks", "1", "8475667200"},
                                                      {"frames@23.98", "ticks", "1", "10594584000"},
                                                      {"25.0", "frames@25", "00:00:01:00", "25"},
                                                      {"25fps", "frames@25", "00:00:01:00", "25"},
                                                      {"2997df", "frames@29.97", "00;01;00;02", "1800"},
                                                      {"29.97DF", "frames@29.97", "00;01;00;02", "1800"},
                                                  });
}

// The times of timeline files: k frames of N/D fps are k*D/N seconds over the rate's N, a
// RationalTime object counts frames with the rate as a double, and fcp7 counts frames of a
// timebase (30 with ntsc is 30000/1001).
TEST(Convert, TimelineForms) {
    const std::string hour24 = R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 86400.0})";
    ExpectConversions("timeline forms",
                      {
                          {"frames@29.97", "rational@29.97", "1", "1001/30000s"},
                          {"frames@29.97", "rational@29.97", "30000", "1001s"},
                          {"frames@25", "rational@25", "51", "51/25s"},
                          {"rational@29.97", "29.97ndf", "2002/60000s", "00:00:00:01"},
                          {"seconds", "rational", "0.5", "1/2s"},
                          {"rational", "seconds", "-1001/30000s", "-1001/30000"},
                          {"24", "otio@24", "01:00:00:00", hour24.c_str()},
                          {"otio@24", "24", hour24, "01:00:00:00"},
                          {"frames@29.97", "otio@29.97", "1",
                           R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 29.97002997002997, "value": 1.0})"},
                          {"29.97ndf", "fcp7@30ntsc", "01:00:00:00", "108000"},
                          {"fcp7@29.97", "29.97df", "107892", "01;00;00;00"},
                          {"fcp7@25", "rational@25", "90000", "3600s"},
                          {"rational@25", "frames@25", "1/50s", "1", {"--lenient"}},
                      });
}

// Refusals name the value, what is wrong and the character; a lenient read says what it took.
TEST(Convert, TimelineFormRefusals) {
    const ToolResult noUnit = RunTool({"convert", "--from", "rational@29.97", "--to", "ticks", "1001/30000"});
    EXPECT_NE(noUnit.mStatus, 0);
    EXPECT_NE(noUnit.mErr.find("(character 11)"), std::string::npos) << noUnit.mErr;
    const ToolResult rate = RunTool({"convert", "--from", "otio@24", "--to", "ticks",
                                     R"({"OTIO_SCHEMA": "RationalTime.1", "rate": 25, "value": 1})"});
    EXPECT_NE(rate.mErr.find("otio@25 reads it"), std::string::npos) << rate.mErr;
    const ToolResult unset = RunTool({"convert", "--from", "fcp7@25", "--to", "ticks", "--", "-1"});
    EXPECT_NE(unset.mErr.find("-1 for a point that is not set"), std::string::npos) << unset.mErr;
    const ToolResult lenient =
        RunTool({"convert", "--from", "rational@29.97", "--to", "frames@29.97", "--lenient", "1/30s"});
    EXPECT_EQ(lenient.mStatus, 0) << lenient.mErr;
    EXPECT_NE(lenient.mErr.find("nearest frame"), std::string::npos) << lenient.mErr;
    const ToolResult badMode = RunTool({"convert", "--from", "fcp7@25ntsc", "--to", "ticks", "1"});
    EXPECT_NE(badMode.mErr.find("no production rate"), std::string::npos) << badMode.mErr;
}

// A JSON value is one CSV field when quoted, its quotes doubled: the column selection hands
// the converter the field's text as it stands, so JSON in CSV is not read; whole lines are.
TEST(Convert, TimelineFormsInColumns) {
    const ToolResult fields =
        RunTool({"convert", "--from", "fcp7@25", "--to", "rational@25", "--field", "2"}, "a 51 b\nc 50 d\n");
    EXPECT_EQ(fields.mOut, "a 51/25s b\nc 2s d\n") << fields.mErr;
    const ToolResult csv =
        RunTool({"convert", "--from", "rational@25", "--to", "fcp7@25", "--csv", "2"}, "x,\"51/25s\",y\n");
    EXPECT_EQ(csv.mOut, "x,\"51\",y\n") << csv.mErr;
    const ToolResult lines = RunTool({"convert", "--from", "frames@24", "--to", "otio@24"}, "1\n2\n");
    EXPECT_EQ(lines.mOut,
              "{\"OTIO_SCHEMA\": \"RationalTime.1\", \"rate\": 24.0, \"value\": 1.0}\n"
              "{\"OTIO_SCHEMA\": \"RationalTime.1\", \"rate\": 24.0, \"value\": 2.0}\n");
}

}  // namespace
}  // namespace vemtari::cli::test
