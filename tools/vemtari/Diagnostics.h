// Messages to the user, the value they are about, and the exit statuses.
//
// Every message is one line on stderr that starts with "vemtari: error: " or
// "vemtari: warning: ". While a ValueScope lives, messages name the value being worked on
// ("line 3: ..."), so a message about one line of a batch can be found in the input:
//
//   ValueScope scope("line 3");
//   PrintError("'00:0x:00:00' does not read as 25 fps timecode");
//   // vemtari: error: line 3: '00:0x:00:00' does not read as 25 fps timecode
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {

// What the tool returns to the shell.
enum ExitStatus : int {
    kExitStatus_Success = 0,
    kExitStatus_ValueFailed = 1,     // at least one value could not be read or converted
    kExitStatus_BadCommandLine = 2,  // unknown command, option, mode or rate, or a malformed option value
};

// Writes "vemtari: error: " (or "warning: "), the current value's place when a ValueScope
// lives, the message and a line feed to stderr. Standard output is flushed first so that
// the message lands next to the result it is about.
void PrintError(std::string_view inMessage);
void PrintWarning(std::string_view inMessage);
// Writes "vemtari: note: " and the message, without the value's place.
void PrintNote(std::string_view inMessage);

// Names the value being worked on ("line 3", "argument 2") for the messages printed while
// it lives, the library's reports included. Scopes do not nest.
class ValueScope {
public:
    explicit ValueScope(std::string inPlace);
    // "line 3" from "line" and 3.
    ValueScope(std::string_view inKey, std::int64_t inNumber);
    ~ValueScope();
    ValueScope(const ValueScope&) = delete;
    ValueScope& operator=(const ValueScope&) = delete;

    // The place of the value being worked on, "" outside any scope.
    static const std::string& Current() noexcept;
    // The warnings printed about the value so far, without "vemtari: warning: " and place.
    static const std::vector<std::string>& Warnings() noexcept;
};

// Writes inText to inFile; a failed write is remembered and reported by FinishOutput.
// Standard output is buffered by the tool itself (and flushed before every message), so
// that a batch of millions of short lines costs one system call per 64 KiB.
void WriteOut(std::FILE* inFile, std::string_view inText);

// Room for at least inSize bytes at the end of standard output's buffer, to write into
// directly; CommitOut(n) then adds the first n of them to the output. inSize is at most
// kOutBufferSize.
inline constexpr std::size_t kOutBufferSize = 1 << 16;
char* OutSpace(std::size_t inSize);
void CommitOut(std::size_t inSize);

// Flushes standard output. Returns false (after an error message) when any output could
// not be written, for example to a full disk.
bool FinishOutput();

// Reads up to inCapacity bytes of standard input into outBuffer and returns how many, 0 at
// its end; an interrupted read is retried. A RecordReader::ReadFunction (inContext unused).
// Throws ValueError when the read fails.
std::size_t ReadStandardInput(void* inContext, char* outBuffer, std::size_t inCapacity);

// With quiet set, warnings are not printed (errors and notes still are).
void SetQuiet(bool inQuiet);

}  // namespace vemtari::cli
