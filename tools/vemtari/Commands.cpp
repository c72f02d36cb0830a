// The list of subcommands and the help texts put together from their parts.
#include "Commands.h"

#include "TimeOptions.h"

#include <algorithm>
#include <iterator>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Holds the table of subcommands, looks commands up by name and assembles their help texts. The
// same table serves the lookup and the top-level list, so a command added here appears in both,
// and its position sets its place in the help. The table stores addresses only; the commands are
// constants defined elsewhere. CommandHelp fills placeholders in a description, and ToolHelp lays
// out the summaries in aligned columns.
constexpr const Command* kCommands[] = {
    &kCommand_Convert,      &kCommand_Show,        &kCommand_Rates, &kCommand_Modes,
    &kCommand_PixelFormats, &kCommand_AspectRatio, &kCommand_Edl,   &kCommand_Calc,
    &kCommand_Pulldown,     &kCommand_Range,       &kCommand_Ltc,   &kCommand_Probe,
};

constexpr std::string_view kExitStatusHelp =
    "Exit status:\n"
    "  0  done\n"
    "  1  a value could not be read or converted; an error on stderr names it (with its line\n"
    "     number for standard input) and the other values are still done\n"
    "  2  a bad command line: an unknown command, option, mode or rate, a malformed option value,\n"
    "     or options that do not go together\n";

}  // namespace

std::span<const Command* const> AllCommands() { return kCommands; }

// Matches the whole name with case taken into account; abbreviations find nothing.
const Command* FindCommand(std::string_view inName) {
    for (const Command* command : kCommands) {
        if (command->mName == inName) return command;
    }
    return nullptr;
}

std::string CommandHelp(const Command& inCommand) {
    std::string help = "Usage: ";
    help += inCommand.mUsage;
    help += "\n\n";
    // "{modes}" in a description stands for the list of time modes, "{forms}" for the list
    // of binary forms: both made from the libraries' tables.
    std::string_view description = inCommand.mDescription;
    // Each pass copies the text up to the next brace and then deals with the brace. For "a {modes}
    // b" it appends "a ", then the list of modes, and goes on with " b". Inserted lists go
    // straight to help and are not searched for placeholders themselves.
    while (!description.empty()) {
        const std::size_t open = description.find('{');
        // Without a brace, rest is empty and the line below copies all that remains.
        const std::string_view rest = description.substr(open == std::string_view::npos ? description.size() : open);
        help += description.substr(0, description.size() - rest.size());
        if (rest.starts_with("{modes}")) {
            help += ModesHelp();
            // 7 is the length of "{modes}", and of "{forms}" below; a placeholder of another
            // length needs its own number.
            description = rest.substr(7);
        } else if (rest.starts_with("{forms}")) {
            help += FormsHelp();
            description = rest.substr(7);
        } else {
            // A brace that starts no known placeholder is copied as it is, one character at a
            // time. Stepping past it is what lets the loop move on. When rest is empty, nothing is
            // added and description becomes empty, which ends the loop.
            help += rest.substr(0, rest.empty() ? 0 : 1);
            description = rest.substr(rest.empty() ? 0 : 1);
        }
    }
    help += '\n';
    help += OptionsHelp(inCommand.mOptions);
    help += "\nExamples:\n";
    help += inCommand.mExamples;
    help += '\n';
    help += kExitStatusHelp;
    return help;
}

std::string ToolHelp() {
    std::string help = VersionText();
    help +=
        ": timecode, frame rates, pixel formats, pixel aspect ratios, LTC audio and media files'\n"
        "start timecode from the shell.\n"
        "\n"
        "Usage: vemtari COMMAND [options] [values]\n"
        "       vemtari --version\n"
        "       vemtari help [COMMAND]\n"
        "\n"
        "Commands:\n";
    std::size_t width = 0;
    // The longest name sets the column, so the subtraction below cannot wrap around. If that name
    // had 8 letters, "calc" would be followed by 8 - 4 + 2 = 6 blanks.
    for (const Command* command : kCommands) width = std::max(width, command->mName.size());
    for (const Command* command : kCommands) {
        help += "  ";
        help += command->mName;
        help.append(width - command->mName.size() + 2, ' ');
        help += command->mSummary;
        help += '\n';
    }
    help +=
        "\n"
        "Every command takes --json (the same results as JSON, for scripts) and --help (its options\n"
        "and examples).\n"
        "\n"
        "Examples:\n"
        "  vemtari convert --from 29.97df --to 25 01:00:00:00\n"
        "  vemtari convert --from 29.97df --to frames@29.97 < cutlist.txt\n"
        "  vemtari edl --from 29.97ndf --to 25 list.edl > list-25.edl\n"
        "  vemtari calc --mode 29.97df '00;10;00;00 - 00;00;00;02'\n"
        "  vemtari range intersect --mode 25 10:00:00:00 10:00:10:00 10:00:05:00 10:00:20:00\n"
        "  vemtari show 01:00:00:00 --from 23.976\n"
        "  vemtari pixfmt v210 --size 1920x1080\n"
        "  vemtari par dvntsc --size 720x480\n"
        "  vemtari ltc decode --mode 29.97df take.wav\n"
        "  vemtari probe --json A001C003.mov take.wav\n";
    return help;
}

// The two parts are joined as adjacent literals, so VEMTARI_TOOL_VERSION has to expand to a quoted
// string.
std::string VersionText() { return "vemtari " VEMTARI_TOOL_VERSION; }

}  // namespace vemtari::cli
