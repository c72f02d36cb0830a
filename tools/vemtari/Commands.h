// The subcommands of the tool and their help texts.
//
// Each command is one constant: its name, a one-line summary for the top-level help, its
// options, the parts of its help text and the function that runs it. The help text is put
// together from these parts, so every command's help has the same shape: usage,
// description, options, examples, exit status.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "Arguments.h"
#include "Conform.h"

namespace vemtari::cli {

struct Command {
    std::string_view mName;
    std::string_view mSummary;      // one line
    std::string_view mUsage;        // "vemtari convert --from SRC --to DST [options] [TEXT...]"
    std::string_view mDescription;  // paragraphs, each line at most 90 characters
    std::span<const OptionSpec> mOptions;
    std::string_view mExamples;                 // command lines with their output
    int (*mRun)(const Arguments& inArguments);  // returns the exit status
};

extern const Command kCommand_Convert;
extern const Command kCommand_Show;
extern const Command kCommand_Rates;
extern const Command kCommand_Modes;
extern const Command kCommand_PixelFormats;
extern const Command kCommand_AspectRatio;
extern const Command kCommand_Edl;
extern const Command kCommand_Calc;
extern const Command kCommand_Pulldown;
extern const Command kCommand_Range;
extern const Command kCommand_Ltc;
extern const Command kCommand_Probe;

// Every command, in the order of the top-level help.
std::span<const Command* const> AllCommands();

// The command named inName, or nullptr.
const Command* FindCommand(std::string_view inName);

// The whole help text of a command, and of the tool.
std::string CommandHelp(const Command& inCommand);
std::string ToolHelp();

// "vemtari 1.0.0"
std::string VersionText();

}  // namespace vemtari::cli
