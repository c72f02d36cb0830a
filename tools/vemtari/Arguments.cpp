// Command-line parsing for the subcommands.
#include "Arguments.h"

#include <algorithm>

#include "Diagnostics.h"
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Turns the words after a command's name into an Arguments object in two passes: the first looks
// only for a help request, the second sorts each word into an option or a positional. Option names
// are resolved against the command's own table and then the common one below. The same two tables,
// in the same order, feed the spelling hint and the help block, so an option added to either shows
// up in all three. Bad input leaves as a UsageError carrying the command's name.
constexpr OptionSpec kCommonOptions[] = {
    {"--json", "", "write the results as JSON, for scripts"},
    {"--help", "", "show this help (also -h)"},
};

// A word that begins with "-" but is a value: a negative number or time.
bool IsNegativeValue(std::string_view inWord) {
    // The length is tested first because inWord[1] is read next. A lone "-" is not a negative
    // value here, but ParseArguments still keeps it as a positional through its own length test.
    if (inWord.size() < 2 || inWord[0] != '-') return false;
    const char next = inWord[1];
    return (next >= '0' && next <= '9') || next == ':' || next == ';' || next == '.' || next == '+';
}

// Matches whole names only, so a shortened "--js" is not found. The pointer refers into inOptions
// or the static common table and lasts as long as that table does.
const OptionSpec* FindOption(std::span<const OptionSpec> inOptions, std::string_view inName) {
    for (const OptionSpec& option : inOptions) {
        if (option.mName == inName) return &option;
    }
    for (const OptionSpec& option : kCommonOptions) {
        if (option.mName == inName) return &option;
    }
    return nullptr;
}

std::string UnknownOptionMessage(std::string_view inCommand, std::span<const OptionSpec> inOptions,
                                 std::string_view inName) {
    std::vector<std::string_view> names;
    for (const OptionSpec& option : inOptions) names.push_back(option.mName);
    for (const OptionSpec& option : kCommonOptions) names.push_back(option.mName);
    std::string message = "unknown option " + Quote(inName) + " for 'vemtari " + std::string(inCommand) + "'";
    if (const std::string_view hint = ClosestMatch(inName, names); !hint.empty()) {
        message += "; did you mean ";
        message += hint;
        message += "?";
    }
    return message;
}

}  // namespace

std::span<const OptionSpec> CommonOptions() { return kCommonOptions; }

// A switch is stored with an empty value, so presence is judged by the pointer and not by the
// text.
bool Arguments::Has(std::string_view inName) const { return Value(inName) != nullptr; }

const std::string* Arguments::Value(std::string_view inName) const {
    for (const auto& [name, value] : mOptions) {
        if (name == inName) return &value;
    }
    return nullptr;
}

// The views point into this object's strings and must not outlive it; the pointer from Value has
// the same limit.
std::vector<std::string_view> Arguments::Values(std::string_view inName) const {
    std::vector<std::string_view> values;
    for (const auto& [name, value] : mOptions) {
        if (name == inName) values.emplace_back(value);
    }
    return values;
}

Arguments ParseArguments(std::string_view inCommand, std::span<const OptionSpec> inOptions,
                         std::span<const std::string_view> inWords) {
    const std::string command(inCommand);
    Arguments arguments;
    // Runs before any validation, so "--nosuch --help" shows the help instead of an error.
    for (const std::string_view word : inWords) {
        if (word == "--") break;
        if (word == "--help" || word == "-h") {
            arguments.mOptions.emplace_back("--help", "");
            return arguments;
        }
    }

    bool optionsEnded = false;
    for (std::size_t i = 0; i < inWords.size(); ++i) {
        const std::string_view word = inWords[i];
        // The negative-value test has to come before the option lookup, or "-5" would be reported
        // as an unknown option. Once optionsEnded is set, even "--json" lands here.
        if (optionsEnded || word.size() < 2 || word[0] != '-' || IsNegativeValue(word)) {
            arguments.mPositionals.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = word.find('=');
        // Without "=", equals is npos and substr returns the whole word. Only the first "="
        // splits, so "--from=a=b" gives the value "a=b".
        const std::string_view name = word.substr(0, equals);
        const OptionSpec* option = FindOption(inOptions, name);
        if (option == nullptr) throw UsageError(UnknownOptionMessage(inCommand, inOptions, name), command);
        if (!option->mRepeatable && arguments.Has(option->mName))
            throw UsageError(std::string(name) + " is given twice", command);

        std::string value;
        if (option->mValueName.empty()) {
            if (equals != std::string_view::npos) throw UsageError(std::string(name) + " takes no value", command);
        } else if (equals != std::string_view::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < inWords.size() && !inWords[i + 1].starts_with("--")) {
            // Moves i past the value so that it is not read again as a positional. A value that
            // itself begins with "--" has to be written "--from=--x".
            value = inWords[++i];
        } else {
            throw UsageError(std::string(name) + " needs a value (" + std::string(option->mValueName) + ")", command);
        }
        if (!option->mValueName.empty() && Trim(value).empty())
            throw UsageError(std::string(name) + " needs a value (" + std::string(option->mValueName) +
                                 "), not an empty one",
                             command);
        arguments.mOptions.emplace_back(option->mName, std::move(value));
    }
    return arguments;
}

std::string OptionsHelp(std::span<const OptionSpec> inOptions) {
    std::vector<std::pair<std::string, std::string_view>> lines;
    std::size_t width = 0;
    const auto add = [&](const OptionSpec& inOption) {
        std::string left(inOption.mName);
        if (!inOption.mValueName.empty()) {
            left += ' ';
            left += inOption.mValueName;
        }
        width = std::max(width, left.size());
        lines.emplace_back(std::move(left), inOption.mHelp);
    };
    for (const OptionSpec& option : inOptions) add(option);
    for (const OptionSpec& option : kCommonOptions) add(option);

    std::string help = "Options:\n";
    for (const auto& [left, text] : lines) {
        help += "  ";
        help += left;
        // width is the maximum over all lines, so the unsigned subtraction cannot wrap. With
        // "--size WxH" (10 characters) as the longest, "--json" gets 10 - 6 + 2 = 6 spaces.
        help.append(width - left.size() + 2, ' ');
        help += text;
        help += '\n';
    }
    return help;
}

}  // namespace vemtari::cli
