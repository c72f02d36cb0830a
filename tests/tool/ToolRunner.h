// Runs the built vemtari tool as a user would: arguments, standard input, and what comes
// back on standard output, on standard error and as the exit status.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>
#include "Conform.h"

extern char** environ;

namespace vemtari::cli::test {

struct ToolResult {
    int mStatus = -1;  // the exit status; minus the signal number when the tool was killed
    std::string mOut;
    std::string mErr;

    // The lines of standard error (without line feeds).
    std::vector<std::string> ErrLines() const {
        std::vector<std::string> lines;
        std::istringstream stream(mErr);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }
};

inline std::string ReadWhole(const std::string& inPath) {
    std::ifstream file(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs the tool with inArguments, feeding it inInput; standard input is empty when
// inInput is empty. Output goes through files, so nothing can block however much there is.
inline ToolResult RunTool(const std::vector<std::string>& inArguments, const std::string& inInput = {}) {
    std::string directory = ::testing::TempDir() + "vemtari-cli-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory";
        return {};
    }
    const std::string inPath = directory + "/in";
    const std::string outPath = directory + "/out";
    const std::string errPath = directory + "/err";
    std::ofstream(inPath, std::ios::binary) << inInput;

    std::vector<char*> argv;
    std::string tool = VEMTARI_CLI_PATH;
    argv.push_back(tool.data());
    std::vector<std::string> arguments = inArguments;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolResult result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot run " << tool;
        return result;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    result.mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.mOut = ReadWhole(outPath);
    result.mErr = ReadWhole(errPath);
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    rmdir(directory.c_str());
    return result;
}

// Parses JSON text; a parse failure fails the test and gives an empty tree.
inline boost::property_tree::ptree ParseJson(const std::string& inText) {
    boost::property_tree::ptree tree;
    std::istringstream stream(inText);
    try {
        boost::property_tree::read_json(stream, tree);
    } catch (const boost::property_tree::json_parser_error& error) {
        ADD_FAILURE() << "not JSON: " << error.what() << "\n" << inText;
    }
    return tree;
}

// A JSON number as an integer (read from its text: the number readers of the property tree
// trip a false uninitialised-value warning of GCC in sanitizer builds).
inline long long JsonInt(const boost::property_tree::ptree& inTree, const std::string& inPath) {
    const std::string text = inTree.get<std::string>(inPath);
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        ADD_FAILURE() << inPath << " is not an integer: " << text;
        return 0;
    }
}

// The elements of a JSON array, in order.
inline std::vector<boost::property_tree::ptree> Elements(const boost::property_tree::ptree& inTree,
                                                         const std::string& inPath) {
    std::vector<boost::property_tree::ptree> elements;
    const auto array = inTree.get_child_optional(inPath);
    if (!array) {
        ADD_FAILURE() << "no array " << inPath;
        return elements;
    }
    for (const auto& [key, child] : *array) elements.push_back(child);
    return elements;
}

}  // namespace vemtari::cli::test
