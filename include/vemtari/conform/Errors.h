// The two ways a request to the conform library fails, as exceptions that the host turns
// into its own report: the command line prints one line and exits with a status, the
// Python module raises its own error. Nothing in the library prints or exits.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vemtari::conform {

// A bad request: an unknown mode or rate, options that do not go together. what() is the
// one-line message; SeeAlso() the help the message points to: "vemtari convert --help",
// or "vemtari --help" for an empty inCommand, unless inSeeAlso names another ("vemtari modes").
class UsageError : public std::runtime_error {
public:
    UsageError(const std::string& inMessage, const std::string& inCommand = {}, std::string inSeeAlso = {})
        : std::runtime_error(inMessage), mSeeAlso(std::move(inSeeAlso)) {
        if (mSeeAlso.empty()) mSeeAlso = inCommand.empty() ? "vemtari --help" : "vemtari " + inCommand + " --help";
    }
    const std::string& SeeAlso() const noexcept { return mSeeAlso; }

private:
    std::string mSeeAlso;
};

// A value (a line, an argument) that cannot be used; what() says why, naming the value.
class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vemtari::conform
