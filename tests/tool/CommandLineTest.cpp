// The command line as a whole: exit statuses, one-line errors, help and version, and the
// show, rates, modes, pixfmt and par commands with their JSON.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vemtari/TimecodeFormat.h>

#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

// HelpForEveryCommand and HelpExamplesAreTrue walk this list, so the help of a command that is not
// added here goes untested. The names must match what the user types, since they are passed to the
// tool as they stand.
const std::vector<std::string> kCommands = {"convert", "show", "rates", "modes",    "pixfmt",
                                            "par",     "edl",  "calc",  "pulldown", "range"};

// One run of the tool and what it must answer. The program's own name is not among the arguments.
// An empty mError demands an empty error output, except for the empty command line, where the
// status alone is checked.
struct StatusCase {
    std::vector<std::string> mArguments;
    int mStatus;
    const char* mError;  // a part of the one error line; "" when there is none
};

// 0 done, 1 a value failed, 2 a bad command line; every error is one line that names the
// value and says what was expected.
TEST(CommandLine, ExitStatusesAndOneLineErrors) {
    // Several values are chosen to fail late rather than at reading. 10000000000000 frames at
    // 1000000 a second are 254016 ticks each, about 2.5e18, which fits 64 bits; kept as frames at
    // 24 they are 10584000000 ticks each, about 1.1e23, which does not. Likewise
    // 9223372036854775807 is a valid 64-bit frame count, but not once multiplied by the
    // 10160640000 ticks of a frame at 25, and 99999999999999 feet are 16 times as many frames.
    const StatusCase cases[] = {
        {{"convert", "--from", "25", "--to", "24", "00:00:01:00"}, 0, ""},
        {{"convert", "--from", "25", "--to", "24", "00:00:0x:00"},
         1,
         "argument 1: '00:00:0x:00' does not read as 25 fps"},
        {{"convert", "--from", "25", "--to", "24", ""}, 1, "argument 1: empty text"},
        {{"convert", "--from", "seconds", "--to", "24", "1/0"}, 1, "expected a decimal such as 1.5"},
        {{"convert", "--from", "ticks", "--to", "24", "99999999999999999999"}, 1, "within 64 bits"},
        {{"convert", "--from", "frames@1000000", "--to", "24", "--keep-frames", "10000000000000"},
         1,
         "beyond the 420 days"},
        {{"convert", "--from", "frames@25", "--to", "25", "9223372036854775807"}, 1, "more frames than ticks can hold"},
        {{"convert", "--from", "feet35@24", "--to", "25", "99999999999999+00"}, 1, "more frames than ticks can hold"},
        {{"convert", "--from", "25", "--to", "fps", "1"}, 2, "unknown mode 'fps' for --to"},
        {{"convert", "--from", "29.97", "--to", "25", "1"}, 2, "write 29.97df or 29.97ndf"},
        {{"convert", "--from", "12", "--to", "25", "1"}, 2, "frames@12"},
        {{"convert", "--from", "frames", "--to", "25", "1"}, 2, "needs the rate it counts in"},
        {{"convert", "--from", "frames@0", "--to", "25", "1"}, 2, "above zero"},
        {{"convert", "--from", "frames@29.985", "--to", "25", "1"}, 2, "as near 29.97 as 30"},
        {{"convert", "--from", "samples@7.5", "--to", "25", "1"}, 2, "whole number of samples"},
        {{"convert", "--from", "25@25", "--to", "25", "1"}, 2, "takes no @RATE"},
        {{"convert", "--to", "25", "1"}, 2, "needs --from"},
        {{"convert", "--frm", "25", "--to", "24"}, 2, "did you mean --from?"},
        {{"convert", "--from", "25", "--from", "24", "--to", "24"}, 2, "--from is given twice"},
        {{"convert", "--from", "25", "--to"}, 2, "--to needs a value"},
        {{"convert", "--from", "seconds", "--to", "25", "--keep-frames", "1"}, 2, "seconds counts no frames"},
        {{"convert", "--from", "25", "--to", "ticks", "--round", "1"}, 2, "ticks counts no frames"},
        // Names of modes and rates: every hint from the one table of names.
        {{"convert", "--from", "2997", "--to", "25", "1"}, 2, "write 29.97df or 29.97ndf"},
        {{"convert", "--from", "119.88", "--to", "25", "1"}, 2, "write 119.88df or 119.88ndf"},
        {{"convert", "--from", "25", "--to", "30df", "1"},
         2,
         "30 fps timecode has no drop-frame; did you mean 29.97df?"},
        {{"convert", "--from", "23.976df", "--to", "25", "1"},
         2,
         "23.976 fps timecode has no drop-frame (drop-frame timecode is 29.97df, 59.94df or 119.88df); write 23.976"},
        {{"convert", "--from", "25", "--to", "12.5", "1"}, 2, "a rate without a timecode mode of its own"},
        {{"convert", "--from", "25", "--to", "frames@1000.5", "1"}, 2, "nor near a production rate"},
        {{"convert", "--from", "25", "--to", "frames@2997", "1"}, 2, "did you mean 29.97?"},
        {{"convert", "--from", "25", "--to", "frams@25", "1"}, 2, "did you mean frames@RATE?"},
        {{"convert", "--from", "smtpe:25", "--to", "25", "1"}, 2, "unknown form 'smtpe'"},
        // Options that make no sense together.
        {{"convert", "--from", "ms", "--to", "25", "--keep-frames", "1"}, 2, "ms counts no frames"},
        {{"convert", "--from", "25", "--to", "ticks", "--keep-frames", "1"}, 2, "ticks counts no frames"},
        {{"convert", "--from", "29.97df", "--to", "frames@29.97", "--round", "1"}, 2, "--round has nothing to do"},
        {{"convert", "--from", "25", "--to", "50", "--round", "1"}, 2, "--round has nothing to do"},
        {{"convert", "--from", "25", "--to", "24", "--round", "--keep-frames", "1"}, 2, "do not go together"},
        {{"convert", "--from", "25", "--to", "24", "--field", "1", "--csv", "1"}, 2, "--field and --csv do not go"},
        {{"convert", "--from", "25", "--to", "24", "--field", "0"}, 2, "bad field '0' for --field"},
        {{"convert", "--from", "25", "--to", "24", "--header", "1"}, 2, "--header needs --csv"},
        {{"convert", "--from", "25", "--to", "24", "--field", "1", "--header", "1"}, 2, "--header needs --csv"},
        // Values: strict reading, columns.
        {{"convert", "--from", "25", "--to", "24", "00:00:00:25"}, 1, "'25' (character 10) is out of range"},
        {{"convert", "--from", "25", "--to", "24", "--field", "2", "00:00:01:00"},
         1,
         "argument 1: the line has no field 2"},
        {{"convert", "--from", "25", "--to", "24", "--lenient", "--quiet", "00:00:00:25"}, 0, ""},
        {{"conver"}, 2, "unknown command 'conver'; did you mean convert?"},
        {{}, 2, ""},
        {{"show", "--from", "25"}, 2, "takes one TEXT"},
        {{"show", "xx", "--from", "25"}, 1, "'xx' does not read as 25 fps timecode"},
        {{"show", "1", "--from", "25", "--sample-rate", "7.5"}, 2, "whole number of samples"},
        {{"show", "1", "--from", "25", "--rate", "24.7"}, 2, "not a whole number of ticks per frame"},
        {{"rates", "25"}, 2, "takes no values"},
        {{"pixfmt", "bgra", "--size", "720x"}, 2, "bad size '720x' for --size: expected WIDTHxHEIGHT"},
        {{"pixfmt", "bgra", "--size", "0x480"}, 2, "must be 1 to"},
        {{"pixfmt", "BGRA"}, 1, "did you mean 'bgra' or 'Bgra' or 'BGra'?"},
        {{"pixfmt", "v21"}, 1, "'v21' is not a FourCC"},
        {{"pixfmt", "badf"}, 1, "marks no valid format"},
        {{"par", "dvntscc"}, 1, "did you mean dvntsc?"},
        {{"par", "0/1"}, 1, "both terms must be above zero"},
        {{"par", "1/2", "3/4"}, 2, "takes one RATIO"},
        {{"help", "nothing"}, 2, "'help' takes one command name"},
    };
    // The expectations on the status and on the message do not stop the loop, so one run can
    // report several broken cases. Only a wrong number of error lines ends it early.
    for (const StatusCase& c : cases) {
        // The joined text serves the failure messages alone. It has no quoting, so an empty
        // argument shows there as two spaces in a row, while the tool itself gets the separate
        // arguments.
        std::string command;
        for (const std::string& argument : c.mArguments) command += " " + argument;
        const ToolResult result = RunTool(c.mArguments);
        EXPECT_EQ(result.mStatus, c.mStatus) << "vemtari" << command << "\n" << result.mErr;
        if (std::string(c.mError).empty()) {
            // A bare call without arguments has status 2 but no single error line to look for, so
            // whatever it writes to the error output is accepted. The successful cases must leave
            // that output empty.
            if (!c.mArguments.empty()) {
                EXPECT_EQ(result.mErr, "") << "vemtari" << command;
            }
            continue;
        }
        const std::vector<std::string> lines = result.ErrLines();
        // This has to be an ASSERT, because lines[0] below would be read out of bounds if the tool
        // wrote nothing. It also catches a second line, such as a usage hint printed after the
        // error.
        ASSERT_EQ(lines.size(), 1u) << "vemtari" << command << "\n" << result.mErr;
        // rfind with position 0 can match at the start alone, so this tests for a prefix. The next
        // check looks for mError anywhere in the line, which leaves the rest of the wording free
        // to change.
        EXPECT_EQ(lines[0].rfind("vemtari: error: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.mError), std::string::npos) << "vemtari" << command << "\n" << lines[0];
    }
}

TEST(CommandLine, HelpForEveryCommand) {
    const ToolResult top = RunTool({"--help"});
    EXPECT_EQ(top.mStatus, 0);
    for (const std::string& command : kCommands) {
        // The line break and two spaces before the name and the space after it tie the match to an
        // entry of the command list. A mention of the word in running text, or a longer name that
        // begins with "par", does not count.
        EXPECT_NE(top.mOut.find("\n  " + command + " "), std::string::npos) << command << " is not listed";
        const ToolResult help = RunTool({command, "--help"});
        EXPECT_EQ(help.mStatus, 0) << command;
        EXPECT_EQ(help.mErr, "") << command;
        EXPECT_EQ(help.mOut.rfind("Usage: vemtari " + command, 0), 0u) << help.mOut;
        for (const char* part : {"Options:", "--json", "--help", "Examples:", "  $ vemtari ", "Exit status:"})
            EXPECT_NE(help.mOut.find(part), std::string::npos) << command << " help lacks " << part;
        // Both ways to ask for help must give the same bytes, so the text checked above holds for
        // "help COMMAND" as well.
        EXPECT_EQ(RunTool({"help", command}).mOut, help.mOut) << command;
        // Help wins over whatever else is on the line.
        EXPECT_EQ(RunTool({command, "--no-such-option", "-h"}).mOut, help.mOut) << command;
    }
}

// Splits a shell command line of plain words and '...' quotes.
std::vector<std::string> ShellWords(const std::string& inLine) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that a quoted empty argument survives: the line a '' b gives
    // the three words "a", "" and "b".
    bool inWord = false;
    bool quoted = false;
    for (const char c : inLine) {
        if (c == '\'') {
            // A quote switches the state and is itself dropped, and it does not end the word: 'a
            // b'c becomes the one word "a bc". Double quotes and backslashes are ordinary
            // characters here, so help examples that rely on them would be split differently from
            // a shell.
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            // A space after a space finds no word begun, so runs of spaces add no empty words.
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space behind it to close it. A quote left open ends here too, with the
    // rest of the line as its word.
    if (inWord) words.push_back(word);
    return words;
}

// Every example of the help texts that shows its output gives that output.
TEST(CommandLine, HelpExamplesAreTrue) {
    // Counts the examples that were really run. Without it the test would pass with nothing
    // checked if the layout of the help changed and no example were recognised any more.
    int checked = 0;
    for (const std::string& command : kCommands) {
        std::istringstream help(RunTool({command, "--help"}).mOut);
        std::vector<std::string> lines;
        for (std::string line; std::getline(help, line);) lines.push_back(line);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("  $ vemtari ", 0) != 0) continue;
            // Cuts the two spaces, the dollar sign and the space after it, which leaves a command
            // line that begins with "vemtari".
            const std::string example = lines[i].substr(4);
            std::string expected;
            // The expected output is the run of indented lines below the example. It ends at a
            // line without the two-space indent, which a blank line is as well, or at the next "
            // $ " line. An example whose output held a blank line would therefore be compared with
            // its first part only.
            for (std::size_t j = i + 1;
                 j < lines.size() && lines[j].rfind("  ", 0) == 0 && lines[j].rfind("  $ ", 0) != 0; ++j)
                expected += lines[j].substr(2) + "\n";
            // Examples without shown output have nothing to compare. Those with a redirection or a
            // pipe need a shell, which a direct call of RunTool with split words does not provide.
            // The characters are looked for in the whole line, so a quoted one makes the example
            // skipped too.
            if (expected.empty() || example.find_first_of("<>|") != std::string::npos) continue;
            std::vector<std::string> words = ShellWords(example);
            // RunTool takes the arguments without the program name, so the leading "vemtari" goes.
            words.erase(words.begin());
            const ToolResult result = RunTool(words);
            EXPECT_EQ(result.mStatus, 0) << example;
            EXPECT_EQ(result.mOut, expected) << example;
            ++checked;
        }
    }
    // A floor rather than an exact count, so examples can be added freely; removing them until
    // fewer than ten remain fails the test.
    EXPECT_GE(checked, 10);
}

// The modes convert's help lists are the rows of the library's table, every one of them.
TEST(CommandLine, ConvertHelpListsEveryMode) {
    const std::string help = RunTool({"convert", "--help"}).mOut;
    for (const TimecodeFormat& format : TimecodeFormats()) {
        const std::string name(format.mName);
        // The name must stand between blanks, at the end of a line or before "@RATE". A plain
        // search for "25" would also be met by a text such as "frames@25" and prove nothing about
        // the mode 25.
        const bool listed = help.find(" " + name + " ") != std::string::npos ||
                            help.find(" " + name + "\n") != std::string::npos ||
                            help.find(" " + name + "@RATE ") != std::string::npos;
        EXPECT_TRUE(listed) << name << " is not in convert's help";
    }
    // These two are modes of the tool and not rows of the library's table, so the loop above does
    // not reach them.
    for (const char* name : {"seconds", "ticks"})
        EXPECT_NE(help.find(std::string("  ") + name + " "), std::string::npos);
}

TEST(CommandLine, Version) {
    const ToolResult result = RunTool({"--version"});
    EXPECT_EQ(result.mStatus, 0);
    // The macro is joined to its neighbours at compile time, so it must be defined as a string
    // literal. The comparison is of the whole output, so any extra line would fail it.
    EXPECT_EQ(result.mOut, "vemtari " VEMTARI_TOOL_VERSION "\n");
}

TEST(Show, EveryModeWithTicksAndSeconds) {
    const ToolResult result = RunTool({"show", "01:00:00:00", "--from", "23.976", "--json"});
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    const auto json = ParseJson(result.mOut);
    // 86400 frames of 1001/24000 s.
    EXPECT_EQ(json.get<std::string>("seconds"), "18018/5");
    // The product is about 9.15e14, far beyond 32 bits, which is why one factor is spelled as a
    // 64-bit integer.
    EXPECT_EQ(JsonInt(json, "ticks"), 86400 * std::int64_t{10594584000});
    const auto modes = Elements(json, "modes");
    // Every row of the library's table of formats, then seconds and ticks.
    ASSERT_EQ(modes.size(), ModeRows().size());
    // Looking up a name that the tool did not list yields an empty string, so a missing mode fails
    // its comparison below instead of stopping the test.
    std::map<std::string, std::string> texts;
    for (const auto& mode : modes) texts[mode.get<std::string>("name")] = mode.get<std::string>("text");
    EXPECT_EQ(texts["23.976"], "01:00:00:00");
    // 3603.6 s are 01:00:03 and 0.6 s; 0.6 x 24 = 14.4, cut to frame 14. In the same way 0.6 x
    // 48000 gives the 28800 samples below, and 86400 frames at 16 to the foot give 5400 feet.
    EXPECT_EQ(texts["24"], "01:00:03:14");
    EXPECT_EQ(texts["frames@23.976"], "86400");
    EXPECT_EQ(texts["feet35@23.976"], "5400+00");
    EXPECT_EQ(texts["samples@48000"], "01:00:03:28800");
    EXPECT_EQ(texts["ms"], "01:00:03.600");
    EXPECT_EQ(texts["seconds"], "18018/5");
    EXPECT_EQ(texts["119.88ndf"], "01:00:00:000");  // five frames of 119.88 to one of 23.976

    const ToolResult table = RunTool({"show", "01:00:00:00", "--from", "23.976"});
    EXPECT_EQ(table.mStatus, 0);
    EXPECT_NE(table.mOut.find("seconds  18018/5 (3603.6)"), std::string::npos) << table.mOut;
    EXPECT_NE(table.mOut.find("24fps Timecode"), std::string::npos) << table.mOut;
}

TEST(RatesAndModes, ListTheLibraryTables) {
    // The production rates of the library's table, slowest first, each named as a mode
    // name takes it after '@' and read back as the same rate.
    const auto rates = Elements(ParseJson(RunTool({"rates", "--json"}).mOut), "rates");
    // The expected rates are built from the library's table instead of being written out, so a
    // rate added to the library must also appear in the tool's list.
    std::vector<std::int64_t> tableRates;
    for (const TimecodeFormat& format : TimecodeFormats()) {
        // Leaves out rows that do not name a frame rate of their own: forms other than timecode,
        // those whose rate the caller supplies, and milliseconds.
        if (format.mForm != TimecodeForm::kTimecode || format.CountsCallersRate() ||
            format.mTimeDisplay == kTimeDisplay_Milliseconds)
            continue;
        // Drop-frame and non-drop-frame rows of one rate have the same ticks per frame, such as
        // 29.97df and 29.97ndf with 8475667200, and must count as one rate.
        if (std::find(tableRates.begin(), tableRates.end(), format.mTicksPerFrame) == tableRates.end())
            tableRates.push_back(format.mTicksPerFrame);
    }
    // Together with the checks in the loop this shows that the two sets are the same: equal in
    // number, each listed rate found in the table, and no rate listed twice because the ticks fall
    // strictly.
    ASSERT_EQ(rates.size(), tableRates.size());
    std::map<std::string, std::string> exact, constant;
    // Zero means that no rate has been seen yet, so the first has no order to keep. A slower rate
    // has more ticks per frame, so slowest first means falling ticks.
    long long previous = 0;
    for (const auto& rate : rates) {
        const long long ticks = JsonInt(rate, "ticks_per_frame");
        EXPECT_NE(std::find(tableRates.begin(), tableRates.end(), ticks), tableRates.end()) << ticks;
        if (previous != 0) {
            EXPECT_LT(ticks, previous);
        }
        previous = ticks;
        exact[rate.get<std::string>("name")] = rate.get<std::string>("exact");
        constant[rate.get<std::string>("name")] = rate.get<std::string>("constant");
        // One frame converted to ticks is the length of a frame, so this proves that the listed
        // name is accepted after "frames@" and means the same rate: 29.97 must give 8475667200.
        const ToolResult frames =
            RunTool({"convert", "--from", "frames@" + rate.get<std::string>("name"), "--to", "ticks", "1"});
        EXPECT_EQ(frames.mOut, std::to_string(ticks) + "\n") << rate.get<std::string>("name");
    }
    EXPECT_EQ(exact["29.97"], "30000/1001");
    EXPECT_EQ(exact["47.952"], "48000/1001");
    EXPECT_EQ(exact["119.88"], "120000/1001");
    EXPECT_EQ(exact["96"], "96");
    // The library's constant that names the rate.
    EXPECT_EQ(constant["29.97"], "kFrameRate_VideoNTSC");
    EXPECT_EQ(constant["23.976"], "kFrameRate_23976");
    EXPECT_EQ(constant["50"], "kFrameRate_VideoPAL_HD");
    EXPECT_EQ(constant["47.952"], "kFrameRate_47952");
    const ToolResult rateTable = RunTool({"rates"});
    EXPECT_NE(rateTable.mOut.find(" 29.97  kFrameRate_VideoNTSC "), std::string::npos) << rateTable.mOut;

    const auto modes = Elements(ParseJson(RunTool({"modes", "--json"}).mOut), "modes");
    // Guards the fixed positions below, which would otherwise read past the end of a short list.
    ASSERT_EQ(modes.size(), ModeRows().size());
    // Positions 2 and 9 depend on the order of the rows. A mode inserted ahead of them shifts
    // these checks to other rows, although the tool may be right.
    EXPECT_EQ(JsonInt(modes[2], "mode"), 102);
    EXPECT_EQ(modes[2].get<std::string>("name"), "29.97df");
    EXPECT_EQ(modes[2].get<std::string>("description"), "30fps Drop-Frame Timecode");
    EXPECT_EQ(modes[2].get<std::string>("drop_frame"), "true");
    EXPECT_EQ(modes[9].get<std::string>("takes_rate"), "true");

    const ToolResult table = RunTool({"modes"});
    EXPECT_NE(table.mOut.find(" 102  29.97df "), std::string::npos) << table.mOut;
}

// Row and frame bytes by layout: 4:4:4:4 rows of 4 bytes a pixel aligned to 64, v210
// 16 bytes per six pixels aligned to 128, planar 4:2:0 with 128-byte rows and 32-line
// heights, DV a fixed size.
TEST(PixelFormats, SizesByLayout) {
    const ToolResult result =
        RunTool({"pixfmt", "bgra", "v210", "yv12", "dvn2", "uyvy", "@abc", "--size", "1920x1080", "--json"});
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    const auto json = ParseJson(result.mOut);
    const auto formats = Elements(json, "formats");
    // The entries follow the order of the arguments, which the indexes below rely on: 0 is bgra, 1
    // v210, 2 yv12, 3 dvn2, 4 uyvy and 5 @abc.
    ASSERT_EQ(formats.size(), 6u);
    EXPECT_EQ(formats[0].get<std::string>("word"), "0x20040");
    EXPECT_EQ(formats[0].get<std::string>("fields.color_space"), "RGB");
    EXPECT_EQ(JsonInt(formats[0], "fields.channel_bits"), 8);
    // 1920 pixels x 4 bytes are 7680, already a multiple of 64, so no padding is added.
    EXPECT_EQ(JsonInt(formats[0], "row_bytes"), 7680);
    EXPECT_EQ(JsonInt(formats[0], "frame_bytes"), 7680 * 1080);
    // 1920 pixels are 320 groups of six, and 320 x 16 bytes are 5120, which is 40 x 128.
    EXPECT_EQ(JsonInt(formats[1], "row_bytes"), 5120);
    // The luma and chroma rows of this planar format differ in length, so there is no single row
    // size to give. Luma rows are 1920 bytes, or 15 x 128; chroma rows of 960 are padded to 1024.
    // The 1080 lines grow to 1088, or 34 x 32. Two chroma planes of 1024 x 544 add up to 1024 x
    // 1088, which gives the sum below.
    EXPECT_EQ(formats[2].get<std::string>("row_bytes"), "null");
    EXPECT_EQ(JsonInt(formats[2], "frame_bytes"), (1024 + 1920) * 1088);
    // The requested 1920x1080 has no effect on this format: the frame stays at 120000 bytes and
    // the entry reports its own width of 720.
    EXPECT_EQ(JsonInt(formats[3], "frame_bytes"), 120000);
    EXPECT_EQ(JsonInt(formats[3], "fixed_size.width"), 720);
    EXPECT_EQ(formats[3].get<std::string>("description"), "NTSC DV");
    EXPECT_EQ(JsonInt(formats[4], "row_bytes"), 3840);
    // A well-formed FourCC that the library does not know is still an entry and not an error. Its
    // compression reads "unknown" and its size is null.
    EXPECT_EQ(formats[5].get<std::string>("fields.compression"), "unknown");
    EXPECT_EQ(formats[5].get<std::string>("frame_bytes"), "null");
    EXPECT_TRUE(Elements(json, "errors").empty());
    // Asking only for sizes the formats have keeps the library quiet.
    EXPECT_EQ(result.mErr, "");

    const ToolResult catalogue = RunTool({"pixfmt", "--json"});
    // Without names the command lists the whole catalogue. The count is fixed here, so adding or
    // removing a format means changing it.
    EXPECT_EQ(Elements(ParseJson(catalogue.mOut), "formats").size(), 61u);
}

TEST(PixelFormats, BadFourCCsAreReportedInJsonToo) {
    const ToolResult result = RunTool({"pixfmt", "bgra", "BGRA", "--json"});
    EXPECT_EQ(result.mStatus, 1);
    const auto json = ParseJson(result.mOut);
    // A bad name does not cost the good one its result: the status is 1, but bgra is still
    // described.
    EXPECT_EQ(Elements(json, "formats").size(), 1u);
    const auto errors = Elements(json, "errors");
    ASSERT_EQ(errors.size(), 1u);
    // Arguments are counted from 1, so the second name is 2, as in the "argument 1:" of the error
    // lines.
    EXPECT_EQ(JsonInt(errors[0], "argument"), 2);
    EXPECT_EQ(errors[0].get<std::string>("input"), "BGRA");
}

// DV NTSC pixels are 10/11 as wide as high: 720 of them show as 654.5, rounded to 655
// square pixels; 640 square pixels need 704.
TEST(AspectRatio, SquarePixelSizesAndLegacyRatios) {
    ToolResult result = RunTool({"par", "dvntsc", "--size", "720x480", "--json"});
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    auto json = ParseJson(result.mOut);
    EXPECT_EQ(json.get<std::string>("ratio"), "10/11");
    EXPECT_EQ(json.get<std::string>("description"), "D1/DV NTSC (0.9091)");
    EXPECT_EQ(json.get<std::string>("legacy"), "false");
    EXPECT_EQ(JsonInt(json, "sizes.to_square.width"), 655);
    EXPECT_EQ(JsonInt(json, "sizes.to_square.height"), 480);

    // The ratio may be written with a colon as well as by name. Going from square pixels divides
    // by it: 640 x 11/10 = 704.
    result = RunTool({"par", "10:11", "--size", "640x480", "--json"});
    EXPECT_EQ(JsonInt(ParseJson(result.mOut), "sizes.from_square.width"), 704);

    // 648/720 is 0.9, close to 10/11 but not equal to it. The tool flags it as legacy and gives
    // both results: 720 x 0.9 = 648 for the ratio as typed, and 655 for the corrected one.
    result = RunTool({"par", "648/720", "--size", "720x480", "--json"});
    json = ParseJson(result.mOut);
    EXPECT_EQ(json.get<std::string>("legacy"), "true");
    EXPECT_EQ(json.get<std::string>("corrected.ratio"), "10/11");
    EXPECT_EQ(JsonInt(json, "corrected_sizes.to_square.width"), 655);
    EXPECT_EQ(JsonInt(json, "sizes.to_square.width"), 648);

    // Run without --json, so this covers the plain text, which must name the ratio put in place of
    // the legacy one.
    result = RunTool({"par", "dvpal-too-precise"});
    EXPECT_NE(result.mOut.find("corrected to 768/702"), std::string::npos) << result.mOut;
}

}  // namespace
}  // namespace vemtari::cli::test
