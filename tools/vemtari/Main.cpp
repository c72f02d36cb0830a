// vemtari: the library's command-line host. Dispatches to the subcommands and turns every
// failure into a one-line message and an exit status.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "Diagnostics.h"
#include "Reports.h"
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Joins the names in AllCommands() order with ", ", the separator going in only once the string
// holds a name. Both the 'help' and the unknown-command errors end with this text.
std::string CommandNames() {
    std::string names;
    for (const Command* command : AllCommands()) {
        if (!names.empty()) names += ", ";
        names += command->mName;
    }
    return names;
}

// "help", "help COMMAND", "--help", "--version" and no words at all.
int RunTopLevel(std::span<const std::string_view> inWords) {
    if (inWords.empty()) {
        std::fputs(ToolHelp().c_str(), stderr);
        return kExitStatus_BadCommandLine;
    }
    const std::string_view first = inWords[0];
    // The version words are tested first, so any other first word that reaches here is a help
    // word.
    if (first == "--version" || first == "-V") {
        if (inWords.size() > 1) throw UsageError("--version takes nothing after it");
        WriteOut(stdout, VersionText() + "\n");
        return kExitStatus_Success;
    }
    if (inWords.size() > 1) {
        const Command* command = FindCommand(inWords[1]);
        // An unknown command name and a surplus word share one error: 'help pixfmt' prints that
        // command's help, 'help pixfmt v210' throws.
        if (command == nullptr || inWords.size() > 2)
            throw UsageError("'help' takes one command name: " + CommandNames());
        WriteOut(stdout, CommandHelp(*command));
        return kExitStatus_Success;
    }
    WriteOut(stdout, ToolHelp());
    return kExitStatus_Success;
}

int Run(std::span<const std::string_view> inWords) {
    // These words are taken before the command lookup, so a command registered under one of them
    // could not be reached.
    if (inWords.empty() || inWords[0] == "help" || inWords[0] == "--help" || inWords[0] == "-h" ||
        inWords[0] == "--version" || inWords[0] == "-V")
        return RunTopLevel(inWords);

    const std::string_view name = inWords[0];
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        std::vector<std::string_view> names;
        for (const Command* candidate : AllCommands()) names.push_back(candidate->mName);
        // An empty hint means no name came close enough, and the message then lists the commands
        // instead.
        std::string message = "unknown command " + Quote(name);
        if (const std::string_view hint = ClosestMatch(name, names); !hint.empty())
            message += "; did you mean " + std::string(hint) + "?";
        else
            message += "; the commands are " + CommandNames();
        throw UsageError(message);
    }
    // The command name is cut off, so the parser sees only options and positionals.
    const Arguments arguments = ParseArguments(command->mName, command->mOptions, inWords.subspan(1));
    // A help request ends here, before mRun can do any work.
    if (arguments.Help()) {
        WriteOut(stdout, CommandHelp(*command));
        return kExitStatus_Success;
    }
    return command->mRun(arguments);
}

}  // namespace
}  // namespace vemtari::cli

int main(int argc, char** argv) {
    using namespace vemtari::cli;
    // Installed before Run, so it is in place for whatever the command calls.
    InstallReportHandler();
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    int status = kExitStatus_Success;
    try {
        status = Run(words);
    } catch (const UsageError& error) {
        PrintError(std::string(error.what()) + " (see '" + error.SeeAlso() + "')");
        status = kExitStatus_BadCommandLine;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler has to stand before the
        // general one or it would never be chosen.
        PrintError("out of memory");
        status = kExitStatus_ValueFailed;
    } catch (const std::exception& error) {
        PrintError(std::string("unexpected failure: ") + error.what());
        status = kExitStatus_ValueFailed;
    }
    // FinishOutput() is the left operand so that it runs even after a failure. Failed output turns
    // success into kExitStatus_ValueFailed but leaves an earlier failure status as it was.
    if (!FinishOutput() && status == kExitStatus_Success) status = kExitStatus_ValueFailed;
    return status;
}
