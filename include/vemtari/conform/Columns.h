// Records of a stream and the fields of a record that a command converts.
//
// A RecordReader hands out one record at a time from a source read in 64 KiB chunks; the
// records are views into its one buffer, which grows only for a record longer than it, so
// a stream of millions of lines costs no allocation per line. A record is a line, or with
// CSV a line and the lines that a quoted field carries on (RFC 4180: a line feed inside
// double quotes belongs to the field).
//
// A ColumnSelection finds the fields to convert in a record: whitespace-separated fields
// by number (--field), or one CSV column (--csv) whose quotes are kept around the new
// text. Every byte outside those fields is kept, so rewriting each field as itself gives
// the record back byte for byte:
//
//   const ColumnSelection csv = ColumnSelection::Csv(2);
//   csv.ForEach("a,\"01:00:00:00\",c", [](FieldSpan inField) { ... });  // {3, 11, quoted}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vemtari::conform {

class RecordReader {
public:
    // Reads up to inCapacity bytes into outBuffer and returns how many; 0 at the end.
    using ReadFunction = std::size_t (*)(void* inContext, char* outBuffer, std::size_t inCapacity);

    RecordReader(ReadFunction inRead, void* inContext, bool inCsv);

    // The next record without its line feed (a carriage return before it stays in the
    // record), and whether a line feed ended it (not so for the last one of a stream that
    // does not end with a line feed). False when the stream has ended. The view is valid
    // until the next call.
    bool Next(std::string_view& outRecord, bool& outTerminated);

private:
    // Reads more of the stream behind what is buffered; false at the end of it.
    bool Fill();

    ReadFunction mRead;
    void* mContext;
    bool mCsv;
    bool mEnded = false;
    std::vector<char> mBuffer;
    std::size_t mBegin = 0;    // the first byte not handed out
    std::size_t mEnd = 0;      // the end of what is buffered
    std::size_t mScanned = 0;  // bytes after mBegin already searched for the record's end
    bool mInQuotes = false;    // CSV: the scanned part ends inside a quoted field
};

// Text already in memory as a RecordReader stream, handed out at most mChunk bytes a read,
// so tests and fuzzing can cut a text at every place a real stream may.
struct TextChunks {
    std::string_view mRest;  // what is still to be read
    std::size_t mChunk;      // the most bytes one read gives (at least 1)

    // A RecordReader::ReadFunction over a TextChunks passed as inContext.
    static std::size_t Read(void* inContext, char* outBuffer, std::size_t inCapacity);
};

// A field to convert: its text, without surrounding blanks and without the quotes of a
// quoted CSV field, as a span of the record.
struct FieldSpan {
    std::size_t mBegin;
    std::size_t mSize;
    std::size_t mNumber;  // the field's or column's number, from 1
};

class ColumnSelection {
public:
    enum class Kind { kWholeLine, kFields, kCsv };

    // The whole record, without blanks around it.
    static ColumnSelection WholeLine();
    // Whitespace-separated fields (spaces, tabs, a carriage return at the end) by number
    // from 1, in any order; each is taken once.
    static ColumnSelection Fields(std::vector<std::size_t> inNumbers);
    // CSV column inColumn, from 1.
    static ColumnSelection Csv(std::size_t inColumn);

    Kind GetKind() const noexcept { return mKind; }
    // The selected field or column numbers, ascending (empty for the whole line).
    const std::vector<std::size_t>& Numbers() const noexcept { return mNumbers; }

    // Calls inVisit(FieldSpan) for each selected field present in inRecord, from the first
    // byte to the last; returns how many selected fields the record lacks.
    template <typename Visit>
    std::size_t ForEach(std::string_view inRecord, Visit&& inVisit) const;

    // The fields of a CSV record as their texts, for reading a header: without blanks
    // around them, and a quoted field without its quotes and with each doubled quote
    // inside it read as one.
    static std::vector<std::string> CsvFields(std::string_view inRecord);

private:
    // Where the search for fields has got to in a record.
    struct Cursor {
        std::size_t mPosition = 0;
        std::size_t mNumber = 0;  // fields found so far
        bool mMore = true;        // a field may follow
    };
    // The next field of inRecord after ioCursor; false at the end of the record.
    bool NextField(std::string_view inRecord, Cursor& ioCursor, FieldSpan& outField) const;

    Kind mKind = Kind::kWholeLine;
    std::vector<std::size_t> mNumbers;  // sorted, distinct
};

// =======================================================================================
// Implementation details below.
// =======================================================================================

template <typename Visit>
std::size_t ColumnSelection::ForEach(std::string_view inRecord, Visit&& inVisit) const {
    if (mKind == Kind::kWholeLine) {
        std::size_t begin = 0;
        std::size_t end = inRecord.size();
        while (begin < end && (inRecord[begin] == ' ' || inRecord[begin] == '\t' || inRecord[begin] == '\r')) ++begin;
        while (end > begin && (inRecord[end - 1] == ' ' || inRecord[end - 1] == '\t' || inRecord[end - 1] == '\r'))
            --end;
        inVisit(FieldSpan{begin, end - begin, 1});
        return 0;
    }
    Cursor cursor;
    std::size_t wanted = 0;
    FieldSpan field{};
    while (wanted < mNumbers.size() && NextField(inRecord, cursor, field)) {
        if (field.mNumber == mNumbers[wanted]) {
            inVisit(field);
            ++wanted;
        }
    }
    return mNumbers.size() - wanted;
}

}  // namespace vemtari::conform
