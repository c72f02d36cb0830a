// A small streaming JSON writer for the --json output of every command.
//
// Values are written as they come, so a batch of any length streams out without being
// held in memory. The output is indented by two spaces per level:
//
//   JsonWriter json(stdout);
//   json.BeginObject();
//   json.Field("mode", 102).Field("text", "00;01;00;02");
//   json.Key("rates").BeginArray().String("25").EndArray();
//   json.EndObject();
//   json.Finish();
//
// Strings are escaped as JSON requires ('"', '\', control characters as \n, \t or
// \u00XX); bytes that are not UTF-8 become U+FFFD, so the output is always valid UTF-8.
// Integers are written exactly; doubles in their shortest exact form, non-finite ones as
// null.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>
#include "Conform.h"

namespace vemtari::cli {

// Appends inText to ioOut as a quoted, escaped JSON string.
void AppendJsonString(std::string& ioOut, std::string_view inText);

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* inFile);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The key of the next value; only inside an object.
    JsonWriter& Key(std::string_view inKey);

    JsonWriter& String(std::string_view inValue);
    JsonWriter& Int(std::int64_t inValue);
    JsonWriter& UInt(std::uint64_t inValue);
    JsonWriter& Double(double inValue);
    JsonWriter& Bool(bool inValue);
    JsonWriter& Null();

    // A key and its value in one call.
    JsonWriter& Field(std::string_view inKey, std::string_view inValue) { return Key(inKey).String(inValue); }
    JsonWriter& Field(std::string_view inKey, const char* inValue) { return Key(inKey).String(inValue); }
    JsonWriter& Field(std::string_view inKey, const std::string& inValue) { return Key(inKey).String(inValue); }
    JsonWriter& Field(std::string_view inKey, int inValue) { return Key(inKey).Int(inValue); }
    JsonWriter& Field(std::string_view inKey, long inValue) { return Key(inKey).Int(inValue); }
    JsonWriter& Field(std::string_view inKey, long long inValue) { return Key(inKey).Int(inValue); }
    JsonWriter& Field(std::string_view inKey, unsigned inValue) { return Key(inKey).UInt(inValue); }
    JsonWriter& Field(std::string_view inKey, unsigned long inValue) { return Key(inKey).UInt(inValue); }
    JsonWriter& Field(std::string_view inKey, unsigned long long inValue) { return Key(inKey).UInt(inValue); }
    JsonWriter& Field(std::string_view inKey, double inValue) { return Key(inKey).Double(inValue); }
    JsonWriter& Field(std::string_view inKey, bool inValue) { return Key(inKey).Bool(inValue); }

    // Ends the document with a line feed and writes out what is buffered. Every object
    // and array must be closed.
    void Finish();

private:
    struct Level {
        bool mIsObject;
        bool mEmpty;
    };

    void BeforeValue();
    void NewLine();
    void Flush(bool inAlways);

    std::FILE* mFile;
    std::string mBuffer;
    std::vector<Level> mLevels;
    bool mAfterKey = false;
};

}  // namespace vemtari::cli
