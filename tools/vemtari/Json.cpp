// A small streaming JSON writer.
#include "Json.h"

#include <cassert>
#include <cmath>

#include "Diagnostics.h"
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Turns a sequence of calls into indented JSON text, gathered in mBuffer and passed to the FILE in
// large pieces. mLevels holds one entry for each open object or array, and mAfterKey tells that a
// key still waits for its value; together they decide where commas and line breaks go. The
// buffer's size is checked when an object or array closes, so a long list of plain values stays in
// memory until then. Finish or the destructor writes the rest.
constexpr std::size_t kFlushThreshold = 1 << 16;

}  // namespace

void AppendJsonString(std::string& ioOut, std::string_view inText) {
    static constexpr char kHex[] = "0123456789abcdef";
    ioOut += '"';
    std::size_t i = 0;
    while (i < inText.size()) {
        const auto byte = static_cast<unsigned char>(inText[i]);
        if (byte >= 0x80) {
            // A length of 0 marks a byte that begins no valid sequence. Only that byte is
            // replaced, so reading resumes at the very next one and a good character after it
            // survives.
            const std::size_t length = orlisk::utility::UTF8SequenceLength(inText.substr(i));
            if (length == 0) {
                ioOut += "\\ufffd";
                ++i;
            } else {
                ioOut += inText.substr(i, length);
                i += length;
            }
            continue;
        }
        switch (byte) {
            case '"': ioOut += "\\\""; break;
            case '\\': ioOut += "\\\\"; break;
            case '\b': ioOut += "\\b"; break;
            case '\f': ioOut += "\\f"; break;
            case '\n': ioOut += "\\n"; break;
            case '\r': ioOut += "\\r"; break;
            case '\t': ioOut += "\\t"; break;
            default:
                if (byte < 0x20) {
                    ioOut += "\\u00";
                    ioOut += kHex[byte >> 4];
                    ioOut += kHex[byte & 0xF];
                } else {
                    ioOut += static_cast<char>(byte);
                }
        }
        ++i;
    }
    ioOut += '"';
}

JsonWriter::JsonWriter(std::FILE* inFile) : mFile(inFile) {}

JsonWriter::~JsonWriter() { Flush(true); }

void JsonWriter::NewLine() {
    mBuffer += '\n';
    // The depth is read at the time of the call, so callers push or pop a level first when the new
    // line belongs to another depth.
    mBuffer.append(2 * mLevels.size(), ' ');
}

void JsonWriter::BeforeValue() {
    if (mAfterKey) {
        // Key has already written the comma, the line break and the colon, so the value follows on
        // the same line.
        mAfterKey = false;
        return;
    }
    if (mLevels.empty()) return;
    Level& level = mLevels.back();
    assert(!level.mIsObject && "a value inside an object needs a key");
    if (!level.mEmpty) mBuffer += ',';
    level.mEmpty = false;
    NewLine();
}

JsonWriter& JsonWriter::Key(std::string_view inKey) {
    assert(!mLevels.empty() && mLevels.back().mIsObject && !mAfterKey);
    Level& level = mLevels.back();
    if (!level.mEmpty) mBuffer += ',';
    level.mEmpty = false;
    NewLine();
    AppendJsonString(mBuffer, inKey);
    mBuffer += ": ";
    mAfterKey = true;
    return *this;
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    mBuffer += '{';
    // Pushed only after BeforeValue, which has to put the comma and indent in the parent's level.
    mLevels.push_back({true, true});
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    mBuffer += '[';
    mLevels.push_back({false, true});
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    assert(!mLevels.empty() && mLevels.back().mIsObject && !mAfterKey);
    const bool empty = mLevels.back().mEmpty;
    // Popped before NewLine so that the brace lines up with the line that opened it; an empty
    // object stays on one line as {}.
    mLevels.pop_back();
    if (!empty) NewLine();
    mBuffer += '}';
    Flush(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    assert(!mLevels.empty() && !mLevels.back().mIsObject);
    const bool empty = mLevels.back().mEmpty;
    mLevels.pop_back();
    if (!empty) NewLine();
    mBuffer += ']';
    Flush(false);
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view inValue) {
    BeforeValue();
    AppendJsonString(mBuffer, inValue);
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t inValue) {
    BeforeValue();
    mBuffer += IntText(inValue);
    return *this;
}

JsonWriter& JsonWriter::UInt(std::uint64_t inValue) {
    BeforeValue();
    mBuffer += UIntText(inValue);
    return *this;
}

JsonWriter& JsonWriter::Double(double inValue) {
    BeforeValue();
    // JSON has no notation for infinity or NaN.
    mBuffer += std::isfinite(inValue) ? DoubleText(inValue) : "null";
    return *this;
}

JsonWriter& JsonWriter::Bool(bool inValue) {
    BeforeValue();
    mBuffer += inValue ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    mBuffer += "null";
    return *this;
}

void JsonWriter::Finish() {
    assert(mLevels.empty() && !mAfterKey);
    mBuffer += '\n';
    Flush(true);
}

void JsonWriter::Flush(bool inAlways) {
    if (!inAlways && mBuffer.size() < kFlushThreshold) return;
    WriteOut(mFile, mBuffer);
    mBuffer.clear();
}

}  // namespace vemtari::cli
