// Messages to the user and the value they are about.
#include "Diagnostics.h"

#include "Text.h"

#include <utility>

namespace vemtari::cli {
namespace {

std::string sCurrentPlace;
std::vector<std::string> sWarnings;
bool sWriteFailed = false;

constexpr std::size_t kQuoteMaxCharacters = 60;

void AppendHexByte(std::string& ioText, unsigned char inByte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    ioText += "\\x";
    ioText += kDigits[inByte >> 4];
    ioText += kDigits[inByte & 0xF];
}

void Print(std::string_view inLabel, std::string_view inMessage, bool inWithPlace) {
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

UsageError::UsageError(const std::string& inMessage, const std::string& inCommand, std::string inSeeAlso)
    : std::runtime_error(inMessage), mSeeAlso(std::move(inSeeAlso)) {
    if (mSeeAlso.empty()) mSeeAlso = inCommand.empty() ? "vemtari --help" : "vemtari " + inCommand + " --help";
}

std::string Quote(std::string_view inText) {
    std::string quoted = "'";
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < inText.size()) {
        if (characters == kQuoteMaxCharacters) {
            quoted += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(inText[i]);
        const std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(inText.substr(i));  // 0: malformed
        if (byte < 0x20 || byte == 0x7F || length == 0) {
            AppendHexByte(quoted, byte);
            ++i;
        } else if (byte == '\'' || byte == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(byte);
            ++i;
        } else {
            quoted += inText.substr(i, length);
            i += length;
        }
        ++characters;
    }
    quoted += '\'';
    return quoted;
}

void PrintError(std::string_view inMessage) { Print("error", inMessage, true); }
void PrintWarning(std::string_view inMessage) {
    Print("warning", inMessage, true);
    if (!sCurrentPlace.empty()) sWarnings.emplace_back(inMessage);
}
void PrintNote(std::string_view inMessage) { Print("note", inMessage, false); }

ValueScope::ValueScope(std::string inPlace) {
    sCurrentPlace = std::move(inPlace);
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
    if (std::fwrite(inText.data(), 1, inText.size(), inFile) != inText.size()) sWriteFailed = true;
}

bool FinishOutput() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) sWriteFailed = true;
    if (sWriteFailed) {
        const std::string_view message = "vemtari: error: could not write the output\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
    }
    return !sWriteFailed;
}

}  // namespace vemtari::cli
