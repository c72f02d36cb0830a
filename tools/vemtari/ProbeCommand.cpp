// vemtari probe: the start timecode of media files. The media library reads each file's
// headers (vemtari/media/FileTimecode.h: one open, a few bounded reads, one close); the
// command writes one row a timecode found, in a table, as CSV or as JSON, with the start
// in another mode through the conform library's ValueConverter, as convert writes it.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <orlisk/String.h>
#include <vemtari/TimeText.h>
#include <vemtari/conform/BinaryForms.h>
#include <vemtari/conform/Columns.h>
#include <vemtari/conform/Conversion.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>
#include <vemtari/media/FileTimecode.h>

#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include "Table.h"
#include "TimeOptions.h"
#include "Conform.h"

namespace vemtari::cli {
namespace {

using media::FileTimecode;
using media::FileTimecodeResult;

constexpr std::string_view kName = "probe";

constexpr OptionSpec kOptions[] = {
    {"--csv", "", "write CSV: a header record, then one record a row"},
    {"--to", "DST", "write the starts in DST (see 'vemtari modes'), not in each file's format"},
    {"--format", "MODE", "the timecode mode of a time without a rate (a bext time reference; 25)"},
    kOption_ShowSign,
};

constexpr std::string_view kDescription =
    "Reads the start timecode of media files from their headers and indexes alone, never their\n"
    "pictures or sound: QuickTime and MP4 (every tmcd track), MXF (the material and the file\n"
    "source package), WAV, Broadcast WAV and RF64 (the bext chunk's time reference), DPX,\n"
    "OpenEXR and MPEG-2 video (elementary, program and transport streams). The container is\n"
    "told by the first bytes, not by the name. Each FILE is opened, read in a few small pieces\n"
    "and closed; with no FILE, or for '-', the paths are read from standard input, one a line\n"
    "(a carriage return before the line feed is dropped; empty lines are skipped).\n"
    "\n"
    "One row a timecode found (a movie with two timecode tracks gives two): the container, the\n"
    "source in it (\"tmcd track 2\", \"material package\", \"bext\"), the start label in the\n"
    "file's format (in DST with --to, converted as 'vemtari convert' converts the time), the\n"
    "format, the first frame's time since midnight in seconds, its length in frames where the\n"
    "file says, the rate and the frames a second as the file writes them, the user bits, the\n"
    "time reference (samples@rate), the flags and the reel, package or source name. Flags: df\n"
    "(drop-frame labels), 24h and neg (QuickTime: the label wraps at 24 hours, negative times\n"
    "are allowed), in-frame (the time reference falls inside the frame its label names),\n"
    "inexact (the reference is no whole number of ticks: the time is the tick before it) and\n"
    "cut (the name was longer); '-' for none. A time reference has no rate: --format MODE\n"
    "names the timecode it is labelled in (25 by default). A file that carries no timecode\n"
    "gives one row saying 'no timecode'; a file that cannot be read gives a row saying\n"
    "'error', and its reason, with the byte offset of the fault, on standard error.\n"
    "\n"
    "The table is written a row at a time, the path last; a longer cell pushes the rest of its\n"
    "row along. --csv writes the same rows as CSV records (fields quoted only where needed;\n"
    "the path's bytes as they are), under a header of the JSON keys: path, container, status\n"
    "(timecode, no_timecode or error), the keys of a timecode below, omitted and error.\n"
    "\n"
    "--json writes one object: \"format\" and \"to\" (when given, as 'vemtari convert' writes a\n"
    "mode), \"files\" (one object a file: \"path\" (and \"path_hex\", its bytes in hexadecimal,\n"
    "when it is not UTF-8), \"container\" (null when unknown), \"status\", \"timecodes\",\n"
    "\"omitted\" (timecodes past the 8 kept), and for a file that cannot be read \"error\" (the\n"
    "message), \"reason\", \"offset\" and \"context\" (the structure read at the fault)) and\n"
    "\"failed\". A timecode: \"source\", \"track_id\", \"start\", \"frame\" (the first frame from\n"
    "midnight), \"format\" (null for a rate outside the table), \"format_rate\", \"drop_frame\",\n"
    "\"days\" (wrap or linear), \"time_ticks\", \"time_seconds\" (exact), \"edit_frames\",\n"
    "\"duration_frames\", \"max_24_hours\", \"negative_times\", \"rate\" (as written),\n"
    "\"frames_per_second\", \"user_bits\" (8 hexadecimal digits, binary group 1 lowest),\n"
    "\"name\", \"name_truncated\" and the time reference's \"time_reference_samples\",\n"
    "\"time_reference_sample_rate\", \"time_reference_exact\",\n"
    "\"time_reference_on_frame_boundary\", \"time_reference_duration_samples\" and\n"
    "\"time_reference_originator\"; null where the file says nothing.\n"
    "\n"
    "A file without timecode is no failure; one that cannot be read is, and the others are\n"
    "still read.\n";

constexpr std::string_view kExamples =
    "  $ vemtari probe A001C003.mov take.wav\n"
    "  $ vemtari probe --format 29.97df --to frames@29.97 --json *.wav\n"
    "  $ find /shots -name '*.mov' | vemtari probe --csv > starts.csv\n";

// ---------------------------------------------------------------------------------------
// Values

// One value of a row, as JSON writes it (null, true or false, a number, a string) and CSV
// as text (empty for null).
struct Value {
    enum class Kind : std::uint8_t { kNull, kBool, kInt, kUInt, kText };
    Kind mKind = Kind::kNull;
    bool mBool = false;
    std::int64_t mInt = 0;
    std::uint64_t mUInt = 0;
    std::string mText;

    static Value Bool(bool inValue) { return {Kind::kBool, inValue, 0, 0, {}}; }
    static Value Int(std::int64_t inValue) { return {Kind::kInt, false, inValue, 0, {}}; }
    static Value UInt(std::uint64_t inValue) { return {Kind::kUInt, false, 0, inValue, {}}; }
    static Value Text(std::string inValue) { return {Kind::kText, false, 0, 0, std::move(inValue)}; }
    template <typename T>
    static Value Maybe(const std::optional<T>& inValue, Value (*inMake)(T)) {
        return inValue ? inMake(*inValue) : Value{};
    }

    std::string CsvText() const {
        switch (mKind) {
            case Kind::kNull: return {};
            case Kind::kBool: return mBool ? "true" : "false";
            case Kind::kInt: return IntText(mInt);
            case Kind::kUInt: return UIntText(mUInt);
            case Kind::kText: return mText;
        }
        return {};
    }

    void Json(JsonWriter& ioJson) const {
        switch (mKind) {
            case Kind::kNull: ioJson.Null(); break;
            case Kind::kBool: ioJson.Bool(mBool); break;
            case Kind::kInt: ioJson.Int(mInt); break;
            case Kind::kUInt: ioJson.UInt(mUInt); break;
            case Kind::kText: ioJson.String(mText); break;
        }
    }
};

// The fields of one timecode: the JSON keys of a timecode and the CSV columns between a
// file's status and its omitted count, in this order.
enum TimecodeField : std::size_t {
    kField_Source,
    kField_TrackId,
    kField_Start,
    kField_Frame,
    kField_Format,
    kField_FormatRate,
    kField_DropFrame,
    kField_Days,
    kField_TimeTicks,
    kField_TimeSeconds,
    kField_EditFrames,
    kField_DurationFrames,
    kField_Max24Hours,
    kField_NegativeTimes,
    kField_Rate,
    kField_FramesPerSecond,
    kField_UserBits,
    kField_Name,
    kField_NameTruncated,
    kField_ReferenceSamples,
    kField_ReferenceSampleRate,
    kField_ReferenceExact,
    kField_ReferenceOnFrameBoundary,
    kField_ReferenceDurationSamples,
    kField_ReferenceOriginator,
    kField_Count,
};

constexpr std::string_view kFieldKeys[kField_Count] = {
    "source",
    "track_id",
    "start",
    "frame",
    "format",
    "format_rate",
    "drop_frame",
    "days",
    "time_ticks",
    "time_seconds",
    "edit_frames",
    "duration_frames",
    "max_24_hours",
    "negative_times",
    "rate",
    "frames_per_second",
    "user_bits",
    "name",
    "name_truncated",
    "time_reference_samples",
    "time_reference_sample_rate",
    "time_reference_exact",
    "time_reference_on_frame_boundary",
    "time_reference_duration_samples",
    "time_reference_originator",
};

using TimecodeFields = std::array<Value, kField_Count>;

// A file's status, as the "status" key writes it.
constexpr std::string_view kStatusTimecode = "timecode";
constexpr std::string_view kStatusNone = "no_timecode";
constexpr std::string_view kStatusError = "error";

// The rate as the file writes it ("30000/1001"), or nothing where it writes none.
std::optional<std::string> WrittenRate(const FileTimecode& inTimecode) {
    if (inTimecode.mRateDenominator == 0) return std::nullopt;
    return UIntText(inTimecode.mRateNumerator) + "/" + UIntText(inTimecode.mRateDenominator);
}

std::string SourceText(const FileTimecode& inTimecode) {
    char text[48];
    return std::string(text, media::WriteFileTimecodeSource(inTimecode, text, sizeof text));
}

// The timecodes a result keeps: its count, never past its room.
std::size_t Kept(const FileTimecodeResult& inResult) {
    return std::min<std::size_t>(inResult.mCount, media::kFileTimecodeMaxTimecodes);
}

bool IsUtf8(std::string_view inText) {
    for (std::size_t i = 0; i < inText.size();) {
        if (static_cast<unsigned char>(inText[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = orlisk::utility::UTF8SequenceLength(inText.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The run

class ProbeRun {
public:
    explicit ProbeRun(const Arguments& inArguments) : mFlags(TimecodeFlagsOf(inArguments)) {
        mCsv = inArguments.Has("--csv");
        if (mCsv && inArguments.Json())
            throw UsageError("--csv and --json do not go together: choose one form", std::string(kName));
        if (inArguments.Json()) mJson.emplace(stdout);
        if (const std::string* format = inArguments.Value("--format")) {
            mFormatMode = ParseTimeMode(*format, "--format", kName);
            if (!mFormatMode->IsTimecode() || mFormatMode->mBinary)
                throw UsageError("--format takes a timecode mode, e.g. --format 29.97df, not " + mFormatMode->mName,
                                 std::string(kName));
            mOptions.mFormat = &mFormatMode->mFormat;
        }
        if (const std::string* to = inArguments.Value("--to")) {
            const TimeMode ticks = ParseTimeMode("ticks", "--to", kName);
            ConvertOptions options;
            options.mFlags = mFlags;
            mConverter.emplace(ticks, ParseTimeMode(*to, "--to", kName), options, kName);
        }
        Widths();
    }

    void Begin() {
        if (mJson) {
            mJson->BeginObject();
            if (mFormatMode) {
                mJson->Key("format");
                WriteTimeModeJson(*mJson, *mFormatMode);
            }
            if (mConverter) {
                mJson->Key("to");
                WriteTimeModeJson(*mJson, mConverter->To());
            }
            mJson->Key("files").BeginArray();
            return;
        }
        std::string line;
        if (mCsv) {
            for (const std::string_view key : {"path", "container", "status"}) Csv(line, key);
            for (const std::string_view key : kFieldKeys) Csv(line, key);
            Csv(line, "omitted");
            Csv(line, "error");
            EndCsv(line);
            return;
        }
        for (std::size_t c = 0; c < kColumn_Count; ++c) Cell(line, c, kColumnTitles[c]);
        EndRow(line);
    }

    // Reads one file and writes its rows.
    void File(std::string_view inPath) {
        ++mFiles;
        const std::string path(inPath);
        FileTimecodeResult result;
        if (path.find('\0') != std::string::npos) {
            // The system would open the path up to the NUL, another file: refused as open
            // refuses a path it cannot take.
            result.mError = media::FileTimecodeError::kOpen;
            result.mSystemError = EINVAL;
        } else {
            result = media::ReadFileTimecode(path.c_str(), mOptions);
        }
        if (!result) {
            char text[media::kFileTimecodeMessageCapacity];
            Failed(path, result, std::string(text, media::WriteFileTimecodeMessage(result, text, sizeof text)));
            return;
        }
        if (result.mOmitted != 0) {
            PrintWarning(path + ": " + UIntText(result.mOmitted) + " more timecodes than the " +
                         UIntText(media::kFileTimecodeMaxTimecodes) + " written");
        }
        if (mJson) {
            BeginFileJson(path, result, result.HasTimecode() ? kStatusTimecode : kStatusNone);
            for (std::size_t i = 0; i < Kept(result); ++i) {
                mJson->BeginObject();
                const TimecodeFields fields = Fields(path, result.mTimecodes[i]);
                for (std::size_t f = 0; f < kField_Count; ++f) {
                    mJson->Key(kFieldKeys[f]);
                    fields[f].Json(*mJson);
                }
                mJson->EndObject();
            }
            mJson->EndArray().Field("omitted", static_cast<unsigned long long>(result.mOmitted)).EndObject();
            return;
        }
        if (!result.HasTimecode()) {
            Row(path, result, kStatusNone, nullptr, {});
            return;
        }
        for (std::size_t i = 0; i < Kept(result); ++i) Row(path, result, kStatusTimecode, &result.mTimecodes[i], {});
    }

    int End() {
        if (mJson) {
            mJson->EndArray().Field("failed", static_cast<unsigned long long>(mFailed)).EndObject();
            mJson->Finish();
        }
        if (mFailed > 0 && mFiles > 1)
            PrintError(UIntText(mFailed) + " of " + UIntText(mFiles) + " files could not be read");
        return mFailed == 0 ? kExitStatus_Success : kExitStatus_ValueFailed;
    }

private:
    // The table's columns, the path last so that the others line up however long it is.
    enum Column : std::size_t {
        kColumn_Container,
        kColumn_Source,
        kColumn_Start,
        kColumn_Format,
        kColumn_Time,
        kColumn_Frames,
        kColumn_Rate,
        kColumn_Fps,
        kColumn_UserBits,
        kColumn_Reference,
        kColumn_Flags,
        kColumn_Name,
        kColumn_File,
        kColumn_Count,
    };
    static constexpr std::string_view kColumnTitles[kColumn_Count] = {"CONTAINER", "SOURCE",    "START", "FORMAT",
                                                                      "TIME",      "FRAMES",    "RATE",  "FPS",
                                                                      "USER BITS", "REFERENCE", "FLAGS", "NAME",
                                                                      "FILE"};
    static constexpr bool kRightAligned[kColumn_Count] = {false, false, false, false, true,  true, false,
                                                          true,  false, false, false, false, false};

    // Column widths wide enough for what the libraries can put in most cells: every
    // container and source name, every row's name of the format table, a label of DST's
    // last frame of a day (or of any timecode row's).
    void Widths() {
        for (std::size_t c = 0; c < kColumn_Count; ++c) mWidths[c] = kColumnTitles[c].size();
        for (unsigned value = 1; value <= 0xFF; ++value) {
            const std::string_view name = media::FileContainerName(static_cast<media::FileContainer>(value));
            if (name.empty()) break;
            Widen(kColumn_Container, name.size());
        }
        for (unsigned value = 0; value <= 0xFF; ++value) {
            const std::string_view name = media::FileTimecodeSourceName(static_cast<media::FileTimecodeSource>(value));
            if (name.empty()) break;
            Widen(kColumn_Source, name.size());
        }
        char text[kConvertTextCapacity];
        for (const TimecodeFormat& format : TimecodeFormats()) {
            Widen(kColumn_Format, format.mName.size());
            if (mConverter || format.mForm != TimecodeForm::kTimecode || format.CountsCallersRate() ||
                format.LabelsPerDay() <= 0)
                continue;
            const TickTime last(format.LabelsPerDay() - 1, format.GetFrameRate());
            const TimecodeWriteResult written = WriteTimecode(last, format, mFlags, text, sizeof text);
            if (written) Widen(kColumn_Start, written.mSize);
        }
        if (mConverter && mConverter->To().LabelsPerDay() > 0) {
            const TimeMode& to = mConverter->To();
            TickTime last;
            if (FrameStart(to.LabelsPerDay() - 1, to, last)) Widen(kColumn_Start, WriteValue(last, to, mFlags, text));
        }
        Widen(kColumn_Time, 15);       // 86399.966633333
        Widen(kColumn_Rate, 10);       // 30000/1001
        Widen(kColumn_Reference, 16);  // 1728000000@48000
        Widen(kColumn_Flags, 11);      // df,in-frame
        Widen(kColumn_Name, 12);
    }
    void Widen(std::size_t inColumn, std::size_t inWidth) { mWidths[inColumn] = std::max(mWidths[inColumn], inWidth); }

    // The start as the file's format writes it, or in DST with --to; nothing (after a
    // warning) when it has no text there.
    std::optional<std::string> Start(const std::string& inPath, const FileTimecode& inTimecode) const {
        char text[kConvertTextCapacity];
        if (!mConverter) {
            const TimecodeWriteResult written =
                WriteTimecode(inTimecode.mTime, inTimecode.mFormat, mFlags, text, sizeof text);
            if (written) return std::string(text, written.mSize);
            PrintWarning(inPath + ": the start has no text: " + TimecodeErrorText(written.mError));
            return std::nullopt;
        }
        const ConvertResult converted = mConverter->ConvertTime(inTimecode.mTime, inTimecode.mFrame);
        for (std::size_t bit = 0; bit < kConvertNote_Count; ++bit) {
            const auto note = static_cast<ConvertNote>(1u << bit);
            if ((converted.mNotes & note) != 0) PrintWarning(inPath + ": " + mConverter->NoteText(note, converted));
        }
        const std::size_t size = converted ? WriteValue(converted.mTarget, mConverter->To(), mFlags, text) : 0;
        if (size != 0) return std::string(text, size);
        PrintWarning(inPath + ": the start, " + SecondsPhrase(inTimecode.mTime) + ", has no text in " +
                     mConverter->To().mName);
        return std::nullopt;
    }

    TimecodeFields Fields(const std::string& inPath, const FileTimecode& inTimecode) const {
        TimecodeFields fields;
        const FileTimecode& t = inTimecode;
        fields[kField_Source] = Value::Text(SourceText(t));
        fields[kField_TrackId] = Value::UInt(t.mTrackId);
        fields[kField_Start] = Value::Maybe<std::string>(Start(inPath, t), &Value::Text);
        fields[kField_Frame] = Value::Int(t.mFrame);
        if (!t.mFormat.mName.empty()) fields[kField_Format] = Value::Text(std::string(t.mFormat.mName));
        fields[kField_FormatRate] = Value::Text(ExactRateText(t.mFormat.GetFrameRate()));
        fields[kField_DropFrame] = Value::Bool(t.mFormat.IsDropFrame());
        fields[kField_Days] = Value::Text(t.mFormat.mDays == TimecodeDays::kWrap ? "wrap" : "linear");
        fields[kField_TimeTicks] = Value::Int(t.mTime.GetTicks());
        fields[kField_TimeSeconds] = Value::Text(SecondsText(t.mTime));
        fields[kField_EditFrames] = Value::Int(t.mEditFrames);
        fields[kField_DurationFrames] = Value::Maybe<std::int64_t>(t.mDurationFrames, &Value::Int);
        fields[kField_Max24Hours] = Value::Maybe<bool>(t.mMax24Hours, &Value::Bool);
        fields[kField_NegativeTimes] = Value::Maybe<bool>(t.mNegativeTimes, &Value::Bool);
        fields[kField_Rate] = Value::Maybe<std::string>(WrittenRate(t), &Value::Text);
        if (t.mFramesPerSecond != 0) fields[kField_FramesPerSecond] = Value::UInt(t.mFramesPerSecond);
        if (t.mUserBits) fields[kField_UserBits] = Value::Text(HexText(*t.mUserBits, 8));
        fields[kField_Name] = Value::Text(std::string(t.mName.View()));
        fields[kField_NameTruncated] = Value::Bool(t.mName.mTruncated);
        if (const std::optional<media::FileTimeReference>& reference = t.mTimeReference) {
            fields[kField_ReferenceSamples] = Value::UInt(reference->mSamples);
            fields[kField_ReferenceSampleRate] = Value::UInt(reference->mSampleRate);
            fields[kField_ReferenceExact] = Value::Bool(reference->mExact);
            fields[kField_ReferenceOnFrameBoundary] = Value::Bool(reference->mOnFrameBoundary);
            fields[kField_ReferenceDurationSamples] =
                Value::Maybe<std::uint64_t>(reference->mDurationSamples, &Value::UInt);
            fields[kField_ReferenceOriginator] = Value::Text(std::string(reference->mOriginator.View()));
        }
        return fields;
    }

    void Failed(const std::string& inPath, const FileTimecodeResult& inResult, const std::string& inMessage) {
        ++mFailed;
        if (!mJson) {
            Row(inPath, inResult, kStatusError, nullptr, inMessage);
        } else {
            BeginFileJson(inPath, inResult, kStatusError);
            mJson->EndArray().Field("omitted", 0).Field("error", inMessage);
            mJson->Field("reason", media::FileTimecodeErrorText(inResult.mError));
            mJson->Field("offset", static_cast<unsigned long long>(inResult.mErrorOffset));
            mJson->Field("context", inResult.mErrorContext != nullptr ? inResult.mErrorContext : "").EndObject();
        }
        // After the row, which it follows on a terminal.
        PrintError(inPath + ": " + inMessage);
    }

    // A file's object up to its open list of timecodes.
    void BeginFileJson(const std::string& inPath, const FileTimecodeResult& inResult, std::string_view inStatus) {
        mJson->BeginObject().Field("path", inPath);
        if (!IsUtf8(inPath)) {
            std::string hex;
            for (const char c : inPath) hex += HexText(static_cast<unsigned char>(c), 2);
            mJson->Field("path_hex", hex);
        }
        const std::string_view container = media::FileContainerName(inResult.mContainer);
        if (container.empty()) {
            mJson->Key("container").Null();
        } else {
            mJson->Field("container", container);
        }
        mJson->Field("status", inStatus).Key("timecodes").BeginArray();
    }

    // One row of the table or one CSV record: a timecode, or a file's status without one.
    void Row(const std::string& inPath, const FileTimecodeResult& inResult, std::string_view inStatus,
             const FileTimecode* inTimecode, const std::string& inError) {
        std::string line;
        const std::string_view container = media::FileContainerName(inResult.mContainer);
        if (mCsv) {
            Csv(line, inPath);
            Csv(line, container);
            Csv(line, inStatus);
            const TimecodeFields fields = inTimecode != nullptr ? Fields(inPath, *inTimecode) : TimecodeFields{};
            for (const Value& value : fields) Csv(line, value.CsvText());
            Csv(line, UIntText(inResult.mOmitted));
            Csv(line, inError);
            EndCsv(line);
            return;
        }
        std::array<std::string, kColumn_Count> cells;
        cells.fill("-");
        if (!container.empty()) cells[kColumn_Container] = container;
        cells[kColumn_File] = inPath;
        if (inTimecode == nullptr) {
            cells[kColumn_Start] = inStatus == kStatusError ? "error" : "no timecode";
        } else {
            const FileTimecode& t = *inTimecode;
            cells[kColumn_Source] = SourceText(t);
            if (std::optional<std::string> start = Start(inPath, t)) cells[kColumn_Start] = std::move(*start);
            cells[kColumn_Format] =
                !t.mFormat.mName.empty() ? std::string(t.mFormat.mName) : RateName(t.mFormat.GetFrameRate());
            cells[kColumn_Time] = DecimalSecondsText(t.mTime);
            if (t.mDurationFrames) cells[kColumn_Frames] = IntText(*t.mDurationFrames);
            if (std::optional<std::string> rate = WrittenRate(t)) cells[kColumn_Rate] = std::move(*rate);
            if (t.mFramesPerSecond != 0) cells[kColumn_Fps] = UIntText(t.mFramesPerSecond);
            if (t.mUserBits) cells[kColumn_UserBits] = HexText(*t.mUserBits, 8);
            std::string flags;
            const auto flag = [&flags](bool inSet, std::string_view inFlag) {
                if (!inSet) return;
                if (!flags.empty()) flags += ',';
                flags += inFlag;
            };
            flag(t.mFormat.IsDropFrame(), "df");
            flag(t.mMax24Hours.value_or(false), "24h");
            flag(t.mNegativeTimes.value_or(false), "neg");
            if (const std::optional<media::FileTimeReference>& reference = t.mTimeReference) {
                cells[kColumn_Reference] = UIntText(reference->mSamples) + "@" + UIntText(reference->mSampleRate);
                flag(!reference->mOnFrameBoundary, "in-frame");
                flag(!reference->mExact, "inexact");
            }
            flag(t.mName.mTruncated, "cut");
            if (!flags.empty()) cells[kColumn_Flags] = std::move(flags);
            if (!t.mName.IsEmpty()) cells[kColumn_Name] = std::string(t.mName.View());
        }
        for (std::size_t c = 0; c < kColumn_Count; ++c) Cell(line, c, cells[c]);
        EndRow(line);
    }

    void Cell(std::string& ioLine, std::size_t inColumn, std::string_view inText) const {
        if (inColumn != 0) ioLine += "  ";
        if (inColumn + 1 == kColumn_Count) {
            ioLine += inText;  // the path, as it is: no padding after it
            return;
        }
        AppendCell(ioLine, inText, mWidths[inColumn],
                   kRightAligned[inColumn] ? Table::kAlign_Right : Table::kAlign_Left);
    }
    static void EndRow(std::string& ioLine) {
        ioLine += '\n';
        WriteOut(stdout, ioLine);
    }
    static void Csv(std::string& ioLine, std::string_view inText) {
        if (!ioLine.empty()) ioLine += ',';
        AppendCsvField(ioLine, inText);
    }
    static void EndCsv(std::string& ioLine) {
        ioLine += '\n';
        WriteOut(stdout, ioLine);
    }

    TimecodeFlags mFlags;
    bool mCsv = false;
    std::optional<JsonWriter> mJson;
    std::optional<TimeMode> mFormatMode;       // --format
    media::FileTimecodeOptions mOptions;       // points into mFormatMode
    std::optional<ValueConverter> mConverter;  // ticks to DST, with --to
    std::array<std::size_t, kColumn_Count> mWidths{};
    std::uint64_t mFiles = 0;
    std::uint64_t mFailed = 0;
};

// Probes the paths of standard input, one a line.
void ProbeStandardInput(ProbeRun& ioRun) {
    if (isatty(STDIN_FILENO) != 0) PrintNote("reading paths from standard input, one a line (end with Ctrl-D)");
    RecordReader reader(&ReadStandardInput, nullptr, false);
    std::string_view record;
    bool terminated = false;
    for (bool first = true; reader.Next(record, terminated); first = false) {
        // Lists saved by some editors begin with a UTF-8 byte order mark.
        if (first && record.starts_with("\xEF\xBB\xBF")) record.remove_prefix(3);
        if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
        if (record.empty()) continue;
        ioRun.File(record);
    }
}

int RunProbe(const Arguments& inArguments) {
    ProbeRun run(inArguments);
    run.Begin();
    const std::vector<std::string>& paths = inArguments.Positionals();
    if (paths.empty()) ProbeStandardInput(run);
    for (const std::string& path : paths) {
        if (path == "-") {
            ProbeStandardInput(run);
        } else {
            run.File(path);
        }
    }
    return run.End();
}

}  // namespace

const Command kCommand_Probe{
    kName,
    "the start timecode of media files: movies, MXF, WAV, DPX, OpenEXR, MPEG-2",
    "vemtari probe [--json | --csv] [--to DST] [--format MODE] [--show-sign] [FILE...|-]",
    kDescription,
    kOptions,
    kExamples,
    &RunProbe,
};

}  // namespace vemtari::cli
