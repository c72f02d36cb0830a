// The binary timecode forms of vemtari convert and show, run as a user runs them: values
// worked out by hand from the bit tables, round trips through every form, and the
// refusals with their exit statuses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "Conform.h"

namespace vemtari::cli::test {
namespace {

struct BinaryCase {
    const char* mFrom;
    const char* mTo;
    const char* mInput;
    const char* mOutput;
    std::vector<std::string> mOptions = {};
};

void ExpectConversions(const std::vector<BinaryCase>& inCases) {
    for (const BinaryCase& c : inCases) {
        std::vector<std::string> arguments = {"convert", "--from", c.mFrom, "--to", c.mTo};
        arguments.insert(arguments.end(), c.mOptions.begin(), c.mOptions.end());
        arguments.push_back("--");
        arguments.push_back(c.mInput);
        const ToolResult result = RunTool(arguments);
        EXPECT_EQ(result.mStatus, 0) << c.mInput << " from " << c.mFrom << " to " << c.mTo << "\n" << result.mErr;
        EXPECT_EQ(result.mOut, std::string(c.mOutput) + "\n") << c.mInput << " from " << c.mFrom << " to " << c.mTo;
    }
}

// Writing: the SMPTE word has hours in its low byte and the drop-frame flag in bit 30;
// the 64-bit layout interleaves the digits with the binary groups; LTC adds the sync
// word 0xbffc on top; the DPX word reads as HHMMSSFF; GOP is plain binary with the marker
// bit 12.
TEST(BinaryForms, WritesTheBitTables) {
    ExpectConversions({
        {"29.97df", "s12m:29.97df", "01;00;00;00", "40000001"},
        {"30", "s12m:30", "23:45:56:29", "29564523"},
        {"25", "s12m:25", "00:00:00:00", "80000000", {"--color-frame"}},
        {"50", "s12m:50", "10:00:00:37", "18000090"},
        {"59.94df", "s12m:59.94df", "00;10;00;59", "69801000"},
        {"25", "st12:25", "10:20:30:15", "8170625043302115", {"--user-bits", "87654321"}},
        {"29.97df", "st12:29.97df", "00;01;00;02", "0000000100000c02", {"--color-frame"}},
        {"30", "ltc:30", "01:02:03:04", "bffc0001000200030004"},
        {"29.97df", "dpx:29.97df", "23;59;59;29", "235959e9", {"--color-frame"}},
        {"24", "dpx:24", "01:00:00:23", "01000023"},
        {"25", "gop:25", "01:00:00:00", "0081000"},
        {"29.97df", "gop:29.97df", "23;59;59;29", "1bf7edd"},
        // The time given in another mode: frame 1800 at 29.97 is 00;01;00;02.
        {"frames@29.97", "s12m:29.97df", "1800", "42000100"},
    });
}

// LTC's polarity bit makes the zeros of the 80 bits even, so the ones too: 00:00:00:01
// has 14 ones (13 in the sync word) and leaves it clear; 00:00:00:03 has 15 and sets it,
// bit 27 at 30 fps and bit 59 at 25.
TEST(BinaryForms, LtcPolarityBit) {
    ExpectConversions({
        {"30", "ltc:30", "00:00:00:01", "bffc0000000000000001"},
        {"30", "ltc:30", "00:00:00:03", "bffc0000000008000003"},
        {"25", "ltc:25", "00:00:00:03", "bffc0800000000000003"},
    });
}

TEST(BinaryForms, ReadsBackEveryForm) {
    const std::vector<std::string> forms = {"s12m", "st12", "ltc", "dpx", "gop"};
    const std::vector<std::pair<std::string, std::vector<std::string>>> modes = {
        {"25", {"00:00:00:00", "10:20:30:15", "23:59:59:24"}},
        {"29.97df", {"00;01;00;02", "09;59;59;29", "23;59;59;29"}},
        {"59.94df", {"00;10;00;00", "12;34;56;58", "00;00;00;58"}},  // even: LTC holds no odd frame
        {"24", {"01:00:00:23", "13:13:13:13"}},
    };
    for (const std::string& form : forms)
        for (const auto& [mode, texts] : modes) {
            std::string input;
            for (const std::string& text : texts) input += text + "\n";
            const ToolResult packed = RunTool({"convert", "--from", mode, "--to", form + ":" + mode}, input);
            ASSERT_EQ(packed.mStatus, 0) << form << ":" << mode << "\n" << packed.mErr;
            const ToolResult back = RunTool({"convert", "--from", form + ":" + mode, "--to", mode}, packed.mOut);
            EXPECT_EQ(back.mStatus, 0) << form << ":" << mode << "\n" << back.mErr;
            EXPECT_EQ(back.mOut, input) << form << ":" << mode << " through " << packed.mOut;
        }
    // Uppercase digits read as well: color frame and drop frame in the high byte.
    ExpectConversions({{"s12m:29.97df", "29.97df", "C0000001", "01;00;00;00"}});
}

struct Refusal {
    std::vector<std::string> mArguments;
    int mStatus;
    const char* mMessage;  // part of stderr
};

TEST(BinaryForms, Refusals) {
    const std::vector<Refusal> refusals = {
        {{"convert", "--from", "s12m:29.97df", "--to", "29.97df", "4000001"}, 1, "8 hexadecimal digits expected"},
        {{"convert", "--from", "s12m:29.97df", "--to", "29.97df", "0x400001"}, 1, "8 hexadecimal digits expected"},
        {{"convert", "--from", "s12m:29.97df", "--to", "29.97df", "4000000g"}, 1, "8 hexadecimal digits expected"},
        {{"convert", "--from", "s12m:29.97df", "--to", "29.97df", "40000101"},
         1,
         "a label that drop-frame never shows"},
        {{"convert", "--from", "s12m:30", "--to", "30", "40000000"}, 1, "differs from the format's counting"},
        {{"convert", "--from", "s12m:25", "--to", "25", "0000000a"}, 1, "a units digit above 9"},
        {{"convert", "--from", "s12m:25", "--to", "25", "25000000"}, 1, "a field out of range"},
        {{"convert", "--from", "ltc:30", "--to", "30", "bffd0000000000000000"}, 1, "a bit the layout fixes"},
        {{"convert", "--from", "gop:25", "--to", "25", "0080000"}, 1, "a bit the layout fixes"},
        {{"convert", "--from", "dpx:25", "--to", "25", "00000040"}, 1, "a bit the layout fixes"},
        {{"convert", "--from", "25", "--to", "gop:25", "--color-frame", "00:00:00:00"}, 1, "cannot hold"},
        {{"convert", "--from", "24", "--to", "dpx:24", "--color-frame", "00:00:00:00"}, 1, "cannot hold"},
        {{"convert", "--from", "50", "--to", "ltc:50", "00:00:00:01"}, 1, "cannot hold"},
        {{"convert", "--from", "25", "--to", "s12m:25", "--user-bits", "1", "0"}, 2, "s12m:25 has no user bits"},
        {{"convert", "--from", "25", "--to", "st12:25", "--user-bits", "123456789", "0"}, 2, "1 to 8 hexadecimal"},
        {{"convert", "--from", "25", "--to", "24", "--color-frame", "0"}, 2, "DST must be a binary form"},
        {{"convert", "--from", "25", "--to", "s12m:frames", "0"}, 2, "takes a timecode mode with frames"},
        {{"convert", "--from", "ltc:ms", "--to", "25", "0"}, 2, "takes a timecode mode with frames"},
        {{"show", "--from", "s12m:25", "00000000", "00000001"}, 2, "takes one value"},
    };
    for (const Refusal& r : refusals) {
        const ToolResult result = RunTool(r.mArguments);
        std::string line;
        for (const std::string& word : r.mArguments) line += word + " ";
        EXPECT_EQ(result.mStatus, r.mStatus) << line << "\n" << result.mErr;
        EXPECT_NE(result.mErr.find(r.mMessage), std::string::npos) << line << "\n" << result.mErr;
    }
}

TEST(BinaryForms, ShowDecodesEveryFieldAndFlag) {
    const ToolResult result = RunTool({"show", "--from", "st12:30", "0c00080008000203"});
    ASSERT_EQ(result.mStatus, 0) << result.mErr;
    for (const char* line : {"frames          23\n", "field           yes\n", "BGF0 BGF1 BGF2  1 1 1\n",
                             "timecode        00:00:00:23\n", "frame           23 at 30\n"})
        EXPECT_NE(result.mOut.find(line), std::string::npos) << line << "in\n" << result.mOut;
    const ToolResult json = RunTool({"show", "--from", "ltc:25", "--json", "bffc8170625043302115"});
    ASSERT_EQ(json.mStatus, 0) << json.mErr;
    for (const char* field :
         {"\"user_bits\": \"87654321\"", "\"polarity\": false", "\"timecode\": \"10:20:30:15\"", "\"frame\": 930765"})
        EXPECT_NE(json.mOut.find(field), std::string::npos) << field << " in\n" << json.mOut;
    const ToolResult pairs = RunTool({"show", "--from", "s12m:50", "18000090"});
    EXPECT_NE(pairs.mOut.find("frames          37 (stored halved"), std::string::npos) << pairs.mOut;
}

}  // namespace
}  // namespace vemtari::cli::test
