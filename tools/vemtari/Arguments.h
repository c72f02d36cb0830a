// Command-line parsing for the subcommands.
//
// Each command lists its options in a table; ParseArguments checks the words of the
// command line against it and against the options every command takes (--json, --help):
//
//   constexpr OptionSpec kOptions[] = {{"--from", "SRC", "the mode the text is in"}};
//   const Arguments arguments = ParseArguments("convert", kOptions, words);
//   arguments.Value("--from");   // the SRC text, or nullptr
//
// Conventions: "--name value" and "--name=value"; "-h" is "--help"; "--" ends the options.
// A word that starts with "-" followed by a digit or a separator ("-00:00:01:00",
// "-1/2", "-:5") is a value, not an option, so negative times need no "--".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Conform.h"

namespace vemtari::cli {

struct OptionSpec {
    std::string_view mName;       // "--from"
    std::string_view mValueName;  // "SRC"; empty for a switch
    std::string_view mHelp;       // one line for the command's help text
    bool mRepeatable = false;     // may be given more than once ("--field 1 --field 3")
};

// The options every command takes, listed last in each help text.
std::span<const OptionSpec> CommonOptions();

class Arguments {
public:
    bool Has(std::string_view inName) const;
    // The value given to an option, or nullptr when it was not given.
    const std::string* Value(std::string_view inName) const;
    // Every value given to a repeatable option, in order.
    std::vector<std::string_view> Values(std::string_view inName) const;
    const std::vector<std::string>& Positionals() const noexcept { return mPositionals; }
    bool Json() const { return Has("--json"); }
    bool Help() const { return Has("--help"); }

private:
    friend Arguments ParseArguments(std::string_view, std::span<const OptionSpec>, std::span<const std::string_view>);

    std::vector<std::pair<std::string, std::string>> mOptions;
    std::vector<std::string> mPositionals;
};

// Parses the words after the command's name. Throws UsageError naming the offending word
// for an unknown option (with the closest known one as a hint), a missing or unexpected
// option value, and an option given twice. When "--help" or "-h" is among the words (before
// "--"), nothing else is checked and only Help() is set.
Arguments ParseArguments(std::string_view inCommand, std::span<const OptionSpec> inOptions,
                         std::span<const std::string_view> inWords);

// The "Options:" block of a help text: one line per option of inOptions, then the common ones.
std::string OptionsHelp(std::span<const OptionSpec> inOptions);

}  // namespace vemtari::cli
