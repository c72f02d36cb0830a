// Other programs run by the benchmarks: the command-line tool, ffmpeg and ffprobe.
#include "Bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Runs a child process with standard input and output bound to files, waits for it to end and
// reduces the outcome to one bool.
extern char** environ;

namespace vemtari::bench {

bool RunProgram(const std::vector<std::string>& inArguments, const std::string& inInput, const std::string& inOutput) {
    if (inArguments.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& argument : inArguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens both files, so a failed open surfaces as a spawn error or exit status 127,
    // false either way.
    posix_spawn_file_actions_addopen(&actions, 0, inInput.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, inOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // No PATH search happens here: argv[0] must be a path. Errors come back as the return value.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // A signal can interrupt the wait, so EINTR retries.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vemtari::bench
