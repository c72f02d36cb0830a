// vemtari convert: times from one display mode to another, from arguments or one a line
// from standard input, whole lines or chosen fields of them.
//
// Standard input streams through one read buffer and one write buffer, and each value is
// converted straight into the write buffer: a line costs no allocation. Messages are made
// only for the values that need one, and each kind of warning is printed once, with a
// count at the end.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <vemtari/conform/Columns.h>
#include "BinaryCommands.h"
#include "Commands.h"
#include <vemtari/conform/Conversion.h>
#include "Diagnostics.h"
#include "Json.h"
#include <vemtari/conform/Strings.h>
#include "TimeOptions.h"
#include <vemtari/TimeText.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Converts time values between two display modes, one record at a time, and writes text lines or
// JSON. RunConvert builds a Converter from the arguments, calls Begin once, passes arguments or
// standard input records to Record, and returns what End decides. Record strips a leading byte
// order mark and hands the record to WholeLine, Header or Columns, by the selection and by whether
// a header is still awaited. Counts of records, failures and warning kinds gather in the Converter
// and are reported by End, which also closes the JSON that Begin opened.
constexpr std::string_view kName = "convert";

constexpr OptionSpec kOptions[] = {
    {"--from", "SRC", "the mode the values are in (see 'vemtari modes')"},
    {"--to", "DST", "the mode to write them in"},
    {"--keep-frames", "", "keep the frame count instead of the time"},
    {"--round", "", "write the nearest frame of DST, not the one the time falls in"},
    {"--lenient", "", "read text that is no label of SRC as the library's forgiving reader does"},
    {"--field", "N", "convert whitespace-separated field N of each line, keep the rest (repeatable)", true},
    {"--csv", "COLUMN", "convert column COLUMN (header name or number from 1) of CSV lines"},
    {"--header", "", "with --csv N: the first line is a header, kept as it is"},
    {"--quiet", "", "print no warnings"},
    {"--user-bits", "HEX", "binary DST (st12:, ltc:): the 32 user bits, binary group 1 lowest"},
    {"--color-frame", "", "binary DST: set the color-frame flag"},
    kOption_AdjustOneFrame,
    kOption_OmitHours,
    kOption_NoLeadingZeros,
    kOption_ShowSign,
};

// "{modes}" stands for the list of modes made from the library's table (CommandHelp).
constexpr std::string_view kDescription =
    "Reads each TEXT as a time in SRC and writes it in DST, one result a line. Without TEXT it\n"
    "reads standard input, one value a line, so a list of millions converts in one call.\n"
    "--field N converts whitespace-separated field N of each line instead (--field 2 --field 4,\n"
    "or --field 2,4), and --csv COLUMN one column of CSV lines, named in the header line or\n"
    "numbered from 1 (RFC 4180 quoting); every other byte of the line is kept. The header line\n"
    "is the first line that is not blank and is written as it is; with a column number, --header\n"
    "says there is one.\n"
    "\n"
    "By default the time is kept: the same instant, relabelled in DST. A time between two frames\n"
    "of DST is written as the frame it falls in (truncated toward zero), so frame 17982 of 29.97\n"
    "(00;10;00;00, 599.9994 s) is 00:09:59:24 at 25; --round writes the nearest frame instead\n"
    "(00:10:00:00). With --keep-frames the frame count is kept instead: frame N in SRC becomes\n"
    "frame N in DST, as conform work between 23.976 and 24, or between drop-frame and\n"
    "non-drop-frame, needs. --keep-frames needs frames on both sides (not ms, seconds or ticks);\n"
    "--round needs a DST between whose frames a time of SRC can fall.\n"
    "\n"
    "SRC and DST (case does not matter; 'vemtari modes' lists them, 'vemtari rates' the rates):\n"
    "{modes}"
    "A RATE is a rate's name (29.97, 47.952, 119.88), a number (12.5, 48000) or a fraction\n"
    "(30000/1001); a value that is not a whole number of ticks per frame stands for the\n"
    "production rate it is near (29.97002997 is 29.97).\n"
    "FORM:MODE is binary timecode of a timecode MODE in hexadecimal without a prefix, e.g.\n"
    "s12m:29.97df; --user-bits and --color-frame set those bits when writing. The forms:\n"
    "{forms}"
    "\n"
    "Reading is strict: a value must be a label of SRC. A field out of range (\"00:00:00:30\" at\n"
    "25), a label that drop-frame skips (\"00;01;00;00\" at 29.97df), hours of 24 or more or a\n"
    "stray character is refused with what is wrong and where. ':' ';' and '.' are\n"
    "interchangeable, so drop-frame text may use ':' (a ';' must be quoted in the shell);\n"
    "fewer fields count from the right (\"5:10\" is 5 s 10 frames); a sign before timecode reads\n"
    "as --show-sign writes it. Millisecond text after a '.' is a decimal fraction: 00:00:00.5 is\n"
    "half a second, and a digit finer than a millisecond is refused. --lenient reads as the\n"
    "library's forgiving reader does: fields above their range carry, hours wrap at 24 and a\n"
    "skipped drop-frame label reads as a neighbour, with one warning for each kind of change\n"
    "and a count of them at the end.\n"
    "\n"
    "Writing timecode: hours wrap at a day of labels, so a time past the last label of a day is\n"
    "written as a label of another day. A time before zero is written, unless --show-sign is\n"
    "given, as the label of the same frame of the day before: one second before zero is\n"
    "23:59:59:00 at 25, which reads back as a time of that day; --show-sign writes\n"
    "-00:00:01:00. Each kind gets one warning on stderr, and\n"
    "a count at the end when it came again; --quiet prints no warnings.\n"
    "\n"
    "Standard input: spaces around a value are ignored and a blank line gives a blank line. A\n"
    "value that cannot be read gives an error on stderr with its line number and an empty line\n"
    "on stdout (with --field or --csv, the field as it was), so the results stay line for line\n"
    "with the input; the other lines are still converted, a last error line counts the lines\n"
    "that failed, and the exit status is 1.\n";

// The first two examples show both rules on one time: 01:00:00:00 at 29.97df is frame 107892,
// which is 107892 * 1001 / 30000 = 3599.9964 s, or 89999.91 frames at 25. Truncated that is frame
// 89999, 00:59:59:24; with --round it is frame 90000, 01:00:00:00.
constexpr std::string_view kExamples =
    "  $ vemtari convert --from 29.97df --to 25 01:00:00:00 00:10:00:00\n"
    "  00:59:59:24\n"
    "  00:09:59:24\n"
    "  $ vemtari convert --from 29.97df --to 25 --round 01:00:00:00 00:10:00:00\n"
    "  01:00:00:00\n"
    "  00:10:00:00\n"
    "  $ vemtari convert --from 29.97df --to frames@29.97 '00;01;00;02' '00;10;00;00'\n"
    "  1800\n"
    "  17982\n"
    "  $ vemtari convert --from 23.976 --to 24 --keep-frames 01:00:00:00\n"
    "  01:00:00:00\n"
    "  $ vemtari convert --from 23.976 --to frames@119.88 00:00:01:00\n"
    "  120\n"
    "  $ vemtari convert --from feet35@24 --to 24 90+00\n"
    "  00:01:00:00\n"
    "  $ vemtari convert --from 25 --to samples@48000 00:00:01:12\n"
    "  00:00:01:23040\n"
    "  $ vemtari convert --from ms --to seconds 00:01:23.45\n"
    "  1669/20\n"
    "  $ vemtari convert --from 29.97df --to seconds 00:00:00:01\n"
    "  1001/30000\n"
    "  $ vemtari convert --from 25 --to 24 --show-sign -00:00:01:00\n"
    "  -00:00:01:00\n"
    "  $ vemtari convert --from 25 --to frames@25 --lenient 00:00:00:30\n"
    "  30\n"
    "  $ vemtari convert --from 29.97df --to s12m:29.97df '01;00;00;00'\n"
    "  40000001\n"
    "  $ vemtari convert --from s12m:29.97df --to 29.97df 40000001\n"
    "  01;00;00;00\n"
    "  $ vemtari convert --from 29.97df --to 25 < cutlist.txt > cutlist-25.txt\n"
    "  $ vemtari convert --from 29.97df --to 25 --csv record_in < edits.csv > edits-25.csv\n";

ConvertOptions ConvertOptionsOf(const Arguments& inArguments) {
    ConvertOptions options;
    options.mKeepFrames = inArguments.Has("--keep-frames");
    options.mRound = inArguments.Has("--round");
    options.mLenient = inArguments.Has("--lenient");
    options.mFlags = TimecodeFlagsOf(inArguments);
    return options;
}

// A whole number from 1, for --field and --csv.
std::optional<std::size_t> FieldNumber(std::string_view inText) {
    std::size_t number = 0;
    const auto result = std::from_chars(inText.data(), inText.data() + inText.size(), number);
    // Refuses text without digits or a number too large for size_t (ec is set), text left over as
    // in "2x" (ptr stops short), and 0, since numbering starts at 1.
    if (result.ec != std::errc() || result.ptr != inText.data() + inText.size() || number == 0) return std::nullopt;
    return number;
}

// Flattens repeated options and comma lists into one list in the order given: --field 2,4 --field
// 7 gives 2, 4, 7. Nothing is sorted and no duplicate is dropped here.
std::vector<std::size_t> FieldNumbers(const Arguments& inArguments) {
    std::vector<std::size_t> numbers;
    for (const std::string_view value : inArguments.Values("--field")) {
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = Trim(rest.substr(0, comma));
            const std::optional<std::size_t> number = FieldNumber(item);
            if (!number) {
                throw UsageError("bad field " + Quote(item) +
                                     " for --field: expected a field number from 1, e.g. "
                                     "--field 2 or --field 2,4",
                                 std::string(kName));
            }
            numbers.push_back(*number);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return numbers;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Carries one run from options to exit status. The order is fixed: construct, Begin, Record for
// each record in input order, End once. Text or JSON is chosen once, by whether mJson holds a
// writer, and the methods test that instead of an option.
class Converter {
public:
    explicit Converter(const Arguments& inArguments)
        : mConverter(RequiredTimeMode(inArguments, "--from", kName), RequiredTimeMode(inArguments, "--to", kName),
                     ConvertOptionsOf(inArguments), kName) {
        mConverter.SetBinaryWriting(BinaryWritingOf(inArguments, mConverter.To().mBinary, kName));
        const bool fields = inArguments.Has("--field");
        if (fields && inArguments.Has("--csv"))
            throw UsageError("--field and --csv do not go together: choose whitespace fields or CSV",
                             std::string(kName));
        if (inArguments.Has("--header") && !inArguments.Has("--csv"))
            throw UsageError("--header needs --csv: it says the CSV input begins with a header line",
                             std::string(kName));
        if (fields) {
            mSelection = ColumnSelection::Fields(FieldNumbers(inArguments));
        } else if (const std::string* column = inArguments.Value("--csv"); column != nullptr) {
            // A value that reads as a number from 1 is a position, not a name: --csv 2024 means
            // column 2024 even when a header is called "2024". What FieldNumber refuses, such as
            // "record_in", is looked up as a name.
            if (const std::optional<std::size_t> number = FieldNumber(Trim(*column)); number) {
                mSelection = ColumnSelection::Csv(*number);
                mHeaderPending = inArguments.Has("--header");
            } else {
                mCsvHeaderName = Trim(*column);
                // The kind must be CSV from the start, because ReadsCsv is asked when the record
                // reader is made, before any header has been read. Header then replaces the number
                // 1.
                mSelection = ColumnSelection::Csv(1);  // until the header names the column
                mHeaderPending = true;
            }
        }
        SetQuiet(inArguments.Has("--quiet"));
        if (inArguments.Json()) mJson.emplace(stdout);
    }

    bool ReadsCsv() const { return mSelection.GetKind() == ColumnSelection::Kind::kCsv; }

    // Leaves the outer object and its "results" array open; Value appends to the array and End
    // closes both. Text output needs no preamble.
    void Begin() {
        if (!mJson) return;
        mJson->BeginObject();
        mJson->Key("from");
        WriteTimeModeJson(*mJson, mConverter.From());
        mJson->Key("to");
        WriteTimeModeJson(*mJson, mConverter.To());
        mJson->Field("keep_frames", mConverter.Options().mKeepFrames).Field("round", mConverter.Options().mRound);
        mJson->Field("lenient", mConverter.Options().mLenient);
        mJson->Key("results").BeginArray();
    }

    // One record (a line, a CSV record, an argument). inPlaceKey is "line" or "argument",
    // inNumber the line the record begins on or the argument's number, from 1;
    // inTerminated says whether a line feed ended it.
    void Record(std::string_view inRecord, std::string_view inPlaceKey, std::int64_t inNumber, bool inTerminated) {
        std::string_view record = inRecord;
        std::string_view mark;
        // Checked only on the first input line, not on an argument. Left in place, the mark would
        // be part of the first field and get in the way of a header name or a value.
        if (inNumber == 1 && inPlaceKey == "line" && record.starts_with(kByteOrderMark)) {
            // Files saved by some editors begin with a UTF-8 byte order mark.
            mark = record.substr(0, kByteOrderMark.size());
            record.remove_prefix(kByteOrderMark.size());
        }
        // Returns before the mark is written back: here the result replaces the entire line, while
        // with columns the other bytes, mark included, are kept. WholeLine also writes its own
        // line feed, so inTerminated has no effect on it.
        if (mSelection.GetKind() == ColumnSelection::Kind::kWholeLine) {
            WholeLine(record, inPlaceKey, inNumber);
            return;
        }
        if (!mJson) WriteOut(stdout, mark);
        // A blank record ahead of the header goes to Columns, which passes it through and leaves
        // the flag set, so the header may follow empty lines.
        if (mHeaderPending && !Trim(record).empty()) {
            Header(record, inNumber);
        } else {
            Columns(record, inPlaceKey, inNumber);
        }
        // A last input line without a line feed is written without one too; the result for an
        // argument ends its line either way.
        if (!mJson && (inTerminated || inPlaceKey != "line")) WriteOut(stdout, "\n");
    }

    // Call it once, after the last record. It prints the closing messages, completes the JSON and
    // returns the exit status, which is a failure when at least one record failed or a column was
    // named and no header came.
    int End() {
        // Header clears the flag, so it is still set only when the input was empty or all blank
        // lines. With --header and a column number the name is empty, and such input is no error.
        const bool noHeader = !mCsvHeaderName.empty() && mHeaderPending;
        if (noHeader)
            PrintError("the input has no header line naming the column " + Quote(mCsvHeaderName) + " for --csv");
        for (std::size_t bit = 0; bit < kConvertNote_Count; ++bit) {
            // A kind that came once was already told in full by Notes. If it came for three
            // values, the first warning is out and this line says "3 values in all", the first one
            // included.
            if (mNoteCounts[bit] > 1) {
                PrintWarning(IntText(mNoteCounts[bit]) + " values in all: " +
                             std::string(ValueConverter::NoteSummary(static_cast<ConvertNote>(1u << bit))) +
                             " (the first at " + mNoteFirst[bit] + ")");
            }
        }
        if (mJson) {
            mJson->EndArray();
            mJson->Field("failed", mFailedRecords);
            mJson->EndObject();
            mJson->Finish();
        }
        // A single failed record has had its own error, so the summary needs more than one record.
        // Records are counted, not fields: a line with two bad fields adds one.
        if (mFailedRecords > 0 && mRecords > 1) {
            PrintError(IntText(mFailedRecords) + " of " + IntText(mRecords) + " " + mPlaceKey + "s failed");
        }
        return mFailedRecords == 0 && !noHeader ? kExitStatus_Success : kExitStatus_ValueFailed;
    }

private:
    void WholeLine(std::string_view inRecord, std::string_view inPlaceKey, std::int64_t inNumber) {
        const std::string_view text = Trim(inRecord);
        if (inPlaceKey == "line" && text.empty()) {
            if (!mJson) WriteOut(stdout, "\n");
            return;
        }
        Count(inPlaceKey);
        if (!mJson) {
            // The common case: converted straight into the output.
            char* out = OutSpace(kConvertTextCapacity + 1);
            // The extra byte asked of OutSpace is for the line feed. Until CommitOut the text does
            // not belong to the output, so when Convert fails, whatever it left there is abandoned
            // and overwritten later.
            const ConvertResult result = mConverter.Convert(text, out);
            if (result) {
                out[result.mSize] = '\n';
                // Must come before Notes: printing a warning flushes the buffer and sets its fill
                // to 0, and a commit after that would count bytes at the wrong place.
                CommitOut(result.mSize + 1);
                if (result.mNotes != 0) Notes(result, inPlaceKey, inNumber, 0);
                return;
            }
            ValueFailed(text, result, inPlaceKey, inNumber, 0);
            ++mFailedRecords;
            WriteOut(stdout, "\n");
            return;
        }
        if (!Value(text, inPlaceKey, inNumber, 0)) ++mFailedRecords;
    }

    // The header record: it holds no value and is written as it is; with --csv by name it
    // gives the column.
    void Header(std::string_view inRecord, std::int64_t inNumber) {
        // Cleared first, so one record at most is taken as the header. It does not go through
        // Count, so the totals leave it out.
        mHeaderPending = false;
        if (!mCsvHeaderName.empty()) mSelection = ColumnSelection::Csv(NamedColumn(inRecord, inNumber));
        if (!mJson) WriteOut(stdout, inRecord);
    }

    // The number of the column of the header inRecord that --csv names.
    std::size_t NamedColumn(std::string_view inRecord, std::int64_t inNumber) const {
        const std::vector<std::string> names = ColumnSelection::CsvFields(inRecord);
        // The match is exact, case included, and the first of equal names wins: with the names id,
        // tc, tc the column "tc" is 2.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == mCsvHeaderName) return i + 1;
        std::string known;
        for (const std::string& name : names) known += (known.empty() ? "" : ", ") + Quote(name);
        throw UsageError("the CSV header on line " + IntText(inNumber) + " has no column " + Quote(mCsvHeaderName) +
                             " for --csv; it names " + (known.empty() ? std::string("none") : known),
                         std::string(kName));
    }

    // Rebuilds the record from pieces: unchanged bytes up to a selected field, the converted
    // value, and so on, then the tail. In JSON mode no piece is written and Value adds an entry
    // for each field that is not empty.
    void Columns(std::string_view inRecord, std::string_view inPlaceKey, std::int64_t inNumber) {
        // A blank line, like an empty CSV field, holds no value and stays as it is.
        if (Trim(inRecord).empty()) {
            if (!mJson) WriteOut(stdout, inRecord);
            return;
        }
        Count(inPlaceKey);
        bool failed = false;
        std::size_t kept = 0;  // the record up to here is written
        // For "a 01:00:00:00 b" with field 2, the field begins at 2 and has 11 bytes: "a " is
        // written, then the result, kept becomes 13, and " b" follows after the loop. The fields
        // have to arrive from left to right, or mBegin - kept would wrap around.
        const std::size_t missing = mSelection.ForEach(inRecord, [&](const FieldSpan& inField) {
            const std::string_view text = inRecord.substr(inField.mBegin, inField.mSize);
            if (text.empty()) return;
            if (mJson) {
                // The operator |= evaluates its right side even when failed is already true, so
                // later fields are converted too; a short-circuiting || would skip them.
                failed |= !Value(text, inPlaceKey, inNumber, inField.mNumber);
                return;
            }
            // A local buffer, not OutSpace: the unchanged bytes before the field have to go out
            // first, and they are written only once the conversion has succeeded.
            char out[kConvertTextCapacity];
            const ConvertResult result = mConverter.Convert(text, out);
            if (!result) {
                // The field stays as it was; the error names it.
                ValueFailed(text, result, inPlaceKey, inNumber, inField.mNumber);
                // kept stays where it was, so the original text of this field goes out with the
                // next unchanged piece.
                failed = true;
                return;
            }
            WriteOut(stdout, inRecord.substr(kept, inField.mBegin - kept));
            WriteOut(stdout, std::string_view(out, result.mSize));
            kept = inField.mBegin + inField.mSize;
            if (result.mNotes != 0) Notes(result, inPlaceKey, inNumber, inField.mNumber);
        });
        if (!mJson) WriteOut(stdout, inRecord.substr(kept));
        if (missing != 0) {
            Fail(Place(inPlaceKey, inNumber, 0), ReadsCsv()
                                                     ? "the record has no column " + IntText(MissingNumber(inRecord))
                                                     : "the line has no field " + IntText(MissingNumber(inRecord)));
            failed = true;
        }
        if (failed) ++mFailedRecords;
    }

    // The first selected field a record lacks.
    std::int64_t MissingNumber(std::string_view inRecord) const {
        // Runs over the record again to learn the last selected field it has, then takes the first
        // selected number beyond it. With 2, 4 and 7 selected and a line of five fields, last is 4
        // and the result is 7; when none is present, last stays 0 and the result is 2.
        std::size_t last = 0;
        mSelection.ForEach(inRecord, [&](const FieldSpan& inField) { last = inField.mNumber; });
        for (const std::size_t wanted : mSelection.Numbers())
            if (wanted > last) return static_cast<std::int64_t>(wanted);
        return static_cast<std::int64_t>(last + 1);
    }

    // Converts one value for JSON output; false when it failed.
    bool Value(std::string_view inText, std::string_view inPlaceKey, std::int64_t inNumber, std::size_t inField) {
        char out[kConvertTextCapacity];
        const ConvertResult result = mConverter.Convert(inText, out);
        mJson->BeginObject();
        mJson->Field(inPlaceKey, inNumber);
        if (inField != 0) mJson->Field(ReadsCsv() ? "column" : "field", static_cast<std::int64_t>(inField));
        mJson->Field("input", inText);
        if (!result) {
            const std::string error = ValueFailed(inText, result, inPlaceKey, inNumber, inField);
            mJson->Field("error", error);
            mJson->EndObject();
            return false;
        }
        mJson->Field("output", std::string_view(out, result.mSize));
        mJson->Field("ticks", result.mTime.GetTicks()).Field("seconds", SecondsText(result.mTime));
        if (mConverter.Options().mKeepFrames) mJson->Field("frame", result.mFrame);
        // The time converted (after --keep-frames or --round), and the start of the frame
        // the output labels, which is earlier when the time falls between frames of DST.
        mJson->Field("target_ticks", result.mTarget.GetTicks());
        mJson->Field("written_ticks", result.mWritten.GetTicks());
        // Frame 17982 of 29.97 is 599.9994 s, and at 25 it falls in frame 14999, which starts at
        // 599.96 s: the written time differs from the target, so this is true.
        mJson->Field("truncated", result.mWritten != result.mTarget);
        if (result.mNotes != 0) {
            mJson->Key("warnings").BeginArray();
            for (std::size_t bit = 0; bit < kConvertNote_Count; ++bit) {
                const auto note = static_cast<ConvertNote>(1u << bit);
                // Unlike the warnings on stderr, neither --quiet nor an earlier warning of the
                // same kind leaves one out here.
                if ((result.mNotes & note) != 0) mJson->String(mConverter.NoteText(note, result));
            }
            mJson->EndArray();
            Notes(result, inPlaceKey, inNumber, inField);
        }
        mJson->EndObject();
        return true;
    }

    std::string Place(std::string_view inPlaceKey, std::int64_t inNumber, std::size_t inField) const {
        std::string place = std::string(inPlaceKey) + " " + IntText(inNumber);
        if (inField != 0)
            place += (ReadsCsv() ? ", column " : ", field ") + IntText(static_cast<std::int64_t>(inField));
        return place;
    }

    void Count(std::string_view inPlaceKey) {
        ++mRecords;
        mPlaceKey = inPlaceKey;
    }

    // The scope lives for this one message. Scopes do not nest, and the destructor clears the
    // place, so a caller must not hold one of its own.
    void Fail(const std::string& inPlace, const std::string& inMessage) {
        const ValueScope scope(inPlace);
        PrintError(inMessage);
    }

    std::string ValueFailed(std::string_view inText, const ConvertResult& inResult, std::string_view inPlaceKey,
                            std::int64_t inNumber, std::size_t inField) {
        std::string error = mConverter.ErrorText(inText, inResult);
        Fail(Place(inPlaceKey, inNumber, inField), error);
        return error;
    }

    // Prints the first warning of each kind; the others are counted for End.
    void Notes(const ConvertResult& inResult, std::string_view inPlaceKey, std::int64_t inNumber, std::size_t inField) {
        for (std::size_t bit = 0; bit < kConvertNote_Count; ++bit) {
            const auto note = static_cast<ConvertNote>(1u << bit);
            if ((inResult.mNotes & note) == 0) continue;
            // The post-increment counts the value whether or not it is printed: the first one sees
            // 0 and goes on, a later one is counted and skipped.
            if (mNoteCounts[bit]++ != 0) continue;
            mNoteFirst[bit] = Place(inPlaceKey, inNumber, inField);
            const ValueScope scope(mNoteFirst[bit]);
            PrintWarning(mConverter.NoteText(note, inResult));
        }
    }

    ValueConverter mConverter;
    ColumnSelection mSelection = ColumnSelection::WholeLine();
    std::string mCsvHeaderName;   // --csv by name: the header line gives the column
    bool mHeaderPending = false;  // the next record that is not blank is the header
    std::optional<JsonWriter> mJson;
    // Records handed to conversion; blank input lines and the header are left out.
    std::int64_t mRecords = 0;
    std::int64_t mFailedRecords = 0;
    std::string mPlaceKey = "value";
    // Indexed by bit position, like mNoteFirst. The braces matter: an array of integers would
    // otherwise start with indeterminate values.
    std::array<std::int64_t, kConvertNote_Count> mNoteCounts{};
    std::array<std::string, kConvertNote_Count> mNoteFirst;
};

void ConvertStandardInput(Converter& ioConverter) {
    if (isatty(STDIN_FILENO) != 0) PrintNote("reading values from standard input, one a line (end with Ctrl-D)");
    RecordReader reader(&ReadStandardInput, nullptr, ioConverter.ReadsCsv());
    std::string_view record;
    bool terminated = false;
    const bool csv = ioConverter.ReadsCsv();
    for (std::int64_t line = 1; reader.Next(record, terminated); ++line) {
        ioConverter.Record(record, "line", line, terminated);
        // A CSV record can go on over the line feeds inside its quotes.
        if (csv) line += std::count(record.begin(), record.end(), '\n');
    }
}

// The constructor checks the options before Begin writes anything, so a usage error found there
// leaves standard output empty. A column name absent from the header is refused later, after
// Begin.
int RunConvert(const Arguments& inArguments) {
    Converter converter(inArguments);
    converter.Begin();
    const auto& texts = inArguments.Positionals();
    if (texts.empty()) {
        ConvertStandardInput(converter);
    } else {
        for (std::size_t i = 0; i < texts.size(); ++i)
            converter.Record(texts[i], "argument", static_cast<std::int64_t>(i + 1), true);
    }
    return converter.End();
}

}  // namespace

const Command kCommand_Convert{
    kName,
    "convert timecode between display modes and rates",
    "vemtari convert --from SRC --to DST [options] [TEXT...]",
    kDescription,
    kOptions,
    kExamples,
    &RunConvert,
};

}  // namespace vemtari::cli
