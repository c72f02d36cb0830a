// Messages to the user and the value they are about.
#include "Diagnostics.h"

#include <vemtari/conform/Strings.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "Conform.h"

namespace vemtari::cli {
namespace {

// Sends messages to stderr and results to stdout through state shared by the whole process: the
// current place, its warnings, the quiet flag and the output buffer. Results gather in sOut
// through WriteOut, or through OutSpace followed by CommitOut, and Print empties that buffer
// before each message so that the two streams stay in order. A failed write only sets
// sWriteFailed, which nothing clears, and FinishOutput turns it into the final verdict.
std::string sCurrentPlace;
std::vector<std::string> sWarnings;
bool sWriteFailed = false;
bool sQuiet = false;

// Standard output's buffer.
char sOut[kOutBufferSize];
std::size_t sOutSize = 0;

void FlushOut() {
    if (sOutSize == 0) return;
    if (std::fwrite(sOut, 1, sOutSize, stdout) != sOutSize) sWriteFailed = true;
    sOutSize = 0;
}

void Print(std::string_view inLabel, std::string_view inMessage, bool inWithPlace) {
    // Two buffers lie in the way: this hands sOut to stdio, and fflush then empties stdio's own.
    FlushOut();
    std::fflush(stdout);
    std::string line = "vemtari: ";
    line += inLabel;
    line += ": ";
    if (inWithPlace && !sCurrentPlace.empty()) {
        line += sCurrentPlace;
        line += ": ";
    }
    line += inMessage;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void PrintError(std::string_view inMessage) { Print("error", inMessage, true); }
void PrintWarning(std::string_view inMessage) {
    if (!sQuiet) Print("warning", inMessage, true);
    // Recorded even when quiet, so Warnings() still lists what was not printed.
    if (!sCurrentPlace.empty()) sWarnings.emplace_back(inMessage);
}
void PrintNote(std::string_view inMessage) { Print("note", inMessage, false); }

ValueScope::ValueScope(std::string inPlace) {
    sCurrentPlace = std::move(inPlace);
    sWarnings.clear();
}
ValueScope::ValueScope(std::string_view inKey, std::int64_t inNumber) {
    sCurrentPlace = inKey;
    sCurrentPlace += ' ';
    sCurrentPlace += IntText(inNumber);
    sWarnings.clear();
}
ValueScope::~ValueScope() {
    sCurrentPlace.clear();
    sWarnings.clear();
}
const std::string& ValueScope::Current() noexcept { return sCurrentPlace; }
const std::vector<std::string>& ValueScope::Warnings() noexcept { return sWarnings; }

void WriteOut(std::FILE* inFile, std::string_view inText) {
    if (inText.empty()) return;
    if (inFile == stdout) {
        if (inText.size() > kOutBufferSize - sOutSize) FlushOut();
        // Text larger than the whole buffer falls through to fwrite; the flush above has already
        // sent what came before it.
        if (inText.size() <= kOutBufferSize) {
            std::memcpy(sOut + sOutSize, inText.data(), inText.size());
            sOutSize += inText.size();
            return;
        }
    }
    if (std::fwrite(inText.data(), 1, inText.size(), inFile) != inText.size()) sWriteFailed = true;
}

char* OutSpace(std::size_t inSize) {
    if (inSize > kOutBufferSize - sOutSize) FlushOut();
    return sOut + sOutSize;
}

// Nothing may be written or printed between OutSpace and this call: a flush in between sets
// sOutSize to 0, and the bytes counted here would not be the ones just filled in.
void CommitOut(std::size_t inSize) { sOutSize += inSize; }

bool FinishOutput() {
    FlushOut();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) sWriteFailed = true;
    if (sWriteFailed) {
        const std::string_view message = "vemtari: error: could not write the output\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
    }
    return !sWriteFailed;
}

std::size_t ReadStandardInput(void*, char* outBuffer, std::size_t inCapacity) {
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, outBuffer, inCapacity);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw ValueError("could not read standard input");
    }
}

void SetQuiet(bool inQuiet) { sQuiet = inQuiet; }

}  // namespace vemtari::cli
