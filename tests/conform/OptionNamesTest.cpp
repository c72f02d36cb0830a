// Messages name the options that would help as the host names them: the command line's
// "--lenient" by default, a Python host's keyword arguments when it says so.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/TimeText.h>

#include "EdlTestSupport.h"

namespace vemtari::conform::test {
namespace {

// Each case provokes one message twice, first with the host's option names and then with a default
// OptionNames, and checks that the right name appears in each. Small helpers turn the two sources
// of text, a list's messages and a thrown UsageError, into plain strings, so that one loop can
// judge them alike. The names here are given by position, so they must follow the order of the
// members of OptionNames, and none may contain "--", which the loop takes as a sign of a command
// line name.
const OptionNames kHostNames{"from_mode",        "to_mode",    "lenient=True",
                             "keep_frames=True", "round=True", "show_sign=True"};

// The first message of a list read strictly in inMode.
std::string ReadingMessage(const char* inMode, const char* inLine, const OptionNames& inNames) {
    EdlReadOptions options = In(inMode);
    options.mNames = inNames;
    const EdlList list = ReadEdl(std::string("TITLE: T\n") + inLine + "\n", options);
    // A list read without a message gives an empty string, which fails the caller's search for a
    // name instead of indexing an empty vector.
    return list.Messages().empty() ? std::string() : list.Messages()[0].mText;
}

// Empty when inMake throws nothing; an exception that is not a UsageError passes through and fails
// the test.
std::string UsageMessage(const std::function<void()>& inMake) {
    try {
        inMake();
    } catch (const UsageError& error) {
        return error.what();
    }
    return {};
}

EdlConformOptions ConformOptions(const OptionNames& inNames, bool inKeepFrames, bool inRound) {
    EdlConformOptions options;
    options.mConvert.mKeepFrames = inKeepFrames;
    options.mConvert.mRound = inRound;
    options.mConvert.mNames = inNames;
    return options;
}

struct NamedCase {
    const char* mWhat;
    std::function<std::string(const OptionNames&)> mMessage;
    // A pointer to member, so that one case picks the matching name out of either set.
    std::string_view OptionNames::*mOption;  // the option the message names
};

TEST(OptionNames, MessagesNameTheHostsOptions) {
    const NamedCase cases[] = {
        {"frames out of range",
         [](const OptionNames& n) {
             // At 25 fps the last field runs from 0 to 24, so 25 is the first value out of range.
             return ReadingMessage("25", "001  A  V  C  01:00:00:25 01:00:01:00 01:00:00:00 01:00:01:00", n);
         },
         &OptionNames::mLenient},
        {"a label drop-frame skips",
         [](const OptionNames& n) {
             // Minute 1 is not a multiple of ten, so its labels start at ;02 and 01:01:00;00 does
             // not exist.
             return ReadingMessage("29.97df", "001  A  V  C  01:01:00;00 01:01:01;00 01:00:00;00 01:00:01;00", n);
         },
         &OptionNames::mLenient},
        {"hours of 24",
         [](const OptionNames& n) {
             return ReadingMessage("25", "001  A  V  C  24:00:00:00 24:00:01:00 01:00:00:00 01:00:01:00", n);
         },
         &OptionNames::mLenient},
        {"a target a list cannot write",
         [](const OptionNames& n) {
             return UsageMessage([&] {
                 EdlConformer(ParseEdlSourceMode("25", "x", "t"), Mode("100"), ConformOptions(n, false, false));
             });
         },
         &OptionNames::mTo},
        {"rounding with kept frames",
         [](const OptionNames& n) {
             return UsageMessage(
                 [&] { EdlConformer(ParseEdlSourceMode("25", "x", "t"), Mode("24"), ConformOptions(n, true, true)); });
         },
         &OptionNames::mKeepFrames},
        {"rounding with nothing between frames",
         [](const OptionNames& n) {
             // Frame n at 25 fps starts exactly where frame 2n does at 50, so no time falls
             // between frames.
             ConvertOptions options;
             options.mRound = true;
             options.mNames = n;
             return UsageMessage([&] { ValueConverter(Mode("25"), Mode("frames@50"), options); });
         },
         &OptionNames::mRound},
        {"a time before zero written unsigned",
         [](const OptionNames& n) {
             ConvertOptions options;
             options.mNames = n;
             const ValueConverter converter(Mode("25"), Mode("25"), options);
             // Nothing is thrown here: the text is the converter's note on a time one frame, 1/25
             // s, before zero.
             return converter.NoteText(kConvertNote_BeforeZero,
                                       converter.ConvertTime(TickTime(-1, kFrameRate_VideoPAL), -1));
         },
         &OptionNames::mShowSign},
    };
    const OptionNames commandLine;
    for (const NamedCase& c : cases) {
        const std::string host = c.mMessage(kHostNames);
        const std::string tool = c.mMessage(commandLine);
        EXPECT_NE(host.find(kHostNames.*c.mOption), std::string::npos) << c.mWhat << ": " << host;
        // Looks for any command line spelling, not just that of the case's own option.
        EXPECT_EQ(host.find("--"), std::string::npos) << c.mWhat << ": " << host;
        EXPECT_NE(tool.find(commandLine.*c.mOption), std::string::npos) << c.mWhat << ": " << tool;
    }
}

}  // namespace
}  // namespace vemtari::conform::test
