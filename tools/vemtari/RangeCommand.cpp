// vemtari range: relations and operations of time ranges given as in and out points. The
// ranges, their relations and operations are the value library's (vemtari/TimeRange.h);
// reading and writing a pair of points in a mode is the conform library's
// (vemtari/conform/Ranges.h); the command reads the pairs, prints the table and writes
// the JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <vemtari/TimeRange.h>
#include <vemtari/conform/Columns.h>
#include <vemtari/conform/Ranges.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeText.h>

#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include "Table.h"
#include "TimeOptions.h"
#include "Conform.h"

namespace vemtari::cli {
namespace {

constexpr std::string_view kName = "range";

constexpr OptionSpec kOptions[] = {
    {"--mode", "MODE", "the mode the points are in (see 'vemtari modes')"},
    {"--to", "DST", "write the results in DST instead"},
    {"--lenient", "", "read text that is no label of MODE as the library's forgiving reader does"},
    kOption_ShowSign,
};

// Each enumerator has one row in kOperations and one case in RangeRun::Run; a new operation needs
// both.
enum class Operation { kRelation, kIntersect, kHull, kSubtract, kFrames, kUnion, kContains };

// The limits count ranges, not values on the command line, and CheckCount applies them before a
// point is read. They are what lets the operations call A() and B() without looking at the size of
// the list.
struct OperationRow {
    std::string_view mName;
    Operation mOperation;
    std::size_t mMinRanges;
    std::size_t mMaxRanges;      // 0: any number
    std::string_view mOperands;  // for messages
};

// The order here is the order in which FindOperation lists the names in its messages. For contains
// the limits 1 and 2 are only the outer bounds: CheckCount demands exactly one range with a TIME
// and exactly two without.
constexpr OperationRow kOperations[] = {
    {"relation", Operation::kRelation, 2, 2, "two ranges, A and B"},
    {"intersect", Operation::kIntersect, 2, 2, "two ranges, A and B"},
    {"hull", Operation::kHull, 1, 0, "one range or more"},
    {"subtract", Operation::kSubtract, 2, 2, "two ranges, A and B"},
    {"frames", Operation::kFrames, 1, 0, "one range or more"},
    {"union", Operation::kUnion, 1, 0, "one range or more"},
    {"contains", Operation::kContains, 1, 2, "a range and a TIME, or two ranges"},
};

// The JSON keys named in this text are written by Run, BeginRangeJson and the method of each
// operation, so renaming one there means changing it here as well.
constexpr std::string_view kDescription =
    "Works on time ranges given as in and out points of MODE, as an edit list writes them: the\n"
    "out point is the first frame after the range (exclusive), so 10:00:00:00 10:00:01:00 at 25\n"
    "is 25 frames. Each range is two values, IN OUT; ranges follow one another. Without ranges\n"
    "on the command line they are read from standard input, one \"IN OUT\" pair a line separated\n"
    "by blanks (blank lines are skipped).\n"
    "\n"
    "Operations (A and B are ranges, each IN OUT):\n"
    "  relation A B      the relation of A to B, one of before, meets, overlaps, starts,\n"
    "                    during, finishes, equals, finished-by, contains, started-by,\n"
    "                    overlapped-by, met-by, after, and its inverse, the relation of B to A\n"
    "  intersect A B     the ticks both share, or \"none\"\n"
    "  hull A B...       the smallest range that holds them all\n"
    "  subtract A B      the parts of A outside B: none (\"none\"), one or two ranges\n"
    "  frames A...       the frames of each range (those whose start lies in it) at the rate of\n"
    "                    DST (of MODE when DST has none): the first, the last, their count and\n"
    "                    the duration\n"
    "  union A B...      the ranges merged where they overlap or meet, the gaps between them\n"
    "                    and the duration of the ticks they hold\n"
    "  contains A TIME   whether A holds the time TIME (a value of MODE): yes or no\n"
    "  contains A B      whether A holds every tick of B: yes or no\n"
    "An operation that has no range to give (intersect of ranges that share no tick, subtract\n"
    "that leaves nothing) writes \"none\" and succeeds.\n"
    "\n"
    "Reading: each point is read strictly as convert reads a value of SRC (every mode, a sign\n"
    "before timecode, binary forms). In timecode whose hours wrap an out point before the in\n"
    "point is on the next day, so 23:59:59:00 00:00:01:00 is two seconds across midnight; in\n"
    "other modes it is an error. Each pair is read on its own: after 23:59:59:00 00:00:01:00,\n"
    "a pair 00:00:05:00 00:00:06:00 lies on the first day, not the next. An out point equal to\n"
    "the in point is an empty range. --lenient reads text that is no label of MODE as the\n"
    "library's forgiving reader does, with a warning.\n"
    "\n"
    "Writing: ranges are written as IN, OUT and DURATION in DST (MODE without --to). In a mode\n"
    "with frames the points are the labels of the range's first frame and of the frame after\n"
    "its last, and the duration is the frame count, with hours past 23; a range that does not\n"
    "begin and end on labels of DST, or that cannot be read back from its points (a day or\n"
    "more of wrapping timecode), gets a warning.\n"
    "\n"
    "--json writes an object with \"operation\", \"mode\" and \"to\" (with --to; each as 'vemtari\n"
    "convert' writes a mode), \"inputs\" (the ranges read, each with \"next_day\") and the result:\n"
    "\"relation\" and \"inverse\"; \"intersection\" (a range or null); \"hull\"; \"difference\" (a list\n"
    "of ranges); \"frames\" (a list, one per range, of \"first_frame\", \"last_frame\", \"count\",\n"
    "\"first\", \"last\" and \"duration\", the last frame null for none) with \"rate\"; \"union\" and\n"
    "\"gaps\" (lists of ranges) with \"total\" (\"duration\" and \"ticks\"); \"contains\" (true or\n"
    "false), with \"time\" (\"text\" and \"ticks\") for a TIME. A range is an object of \"in\", \"out\",\n"
    "\"duration\" (texts), \"start_ticks\", \"end_ticks\", \"duration_ticks\" and \"reads_back\". When a\n"
    "value does not read the object has \"errors\" instead, a list of \"place\" and \"error\".\n";

constexpr std::string_view kExamples =
    "  $ vemtari range relation --mode 25 10:00:00:00 10:00:10:00 10:00:05:00 10:00:20:00\n"
    "  RELATION  INVERSE\n"
    "  overlaps  overlapped-by\n"
    "  $ vemtari range intersect --mode 25 10:00:00:00 10:00:10:00 10:00:05:00 10:00:20:00\n"
    "  IN           OUT          DURATION\n"
    "  10:00:05:00  10:00:10:00  00:00:05:00\n"
    "  $ vemtari range frames --mode 29.97df '23;59;59;00' '00;00;01;00'\n"
    "  IN           OUT          FIRST        LAST         FRAMES  DURATION\n"
    "  23;59;59;00  00;00;01;00  23;59;59;00  00;00;00;29      60  00;00;02;00\n"
    "  $ vemtari range union --mode 25 --to seconds 00:00:00:00 00:00:01:00 00:00:02:00 00:00:03:00\n"
    "  KIND   IN  OUT  DURATION\n"
    "  range  0   1    1\n"
    "  gap    1   2    1\n"
    "  range  2   3    1\n"
    "  total           2\n"
    "  $ vemtari range contains --mode frames@24 100 200 150\n"
    "  CONTAINS\n"
    "  yes\n"
    "  $ vemtari range subtract --mode 25 < pairs.txt\n";

// Returns a reference into the constant table, which outlives the run, so RangeRun can keep it as
// a member. An empty list of positionals throws here, and Read depends on that when it subtracts
// one for the operation's name.
const OperationRow& FindOperation(const std::vector<std::string>& inPositionals) {
    std::string names;
    std::vector<std::string_view> candidates;
    // Runs before the check for an empty list because both error messages need the joined names,
    // "relation, intersect, hull" and so on.
    for (const OperationRow& row : kOperations) {
        names += (names.empty() ? "" : ", ") + std::string(row.mName);
        candidates.push_back(row.mName);
    }
    if (inPositionals.empty())
        throw UsageError("'vemtari range' takes an OPERATION first: " + names, std::string(kName));
    for (const OperationRow& row : kOperations)
        if (row.mName == inPositionals[0]) return row;
    std::string message = "unknown operation " + Quote(inPositionals[0]) + " for 'vemtari range'";
    // An empty hint means no name was close enough, and then the message lists every operation
    // instead.
    if (const std::string_view hint = ClosestMatch(inPositionals[0], candidates); !hint.empty())
        message += "; did you mean " + std::string(hint) + "?";
    else
        message += "; the operations are " + names;
    throw UsageError(message, std::string(kName));
}

// One pair of points and where it came from.
struct Pair {
    std::string mIn;
    std::string mOut;
    std::string mPlace;  // "range 2", "line 3"
    TimeRangeReadResult mRead;
};

// The whitespace-separated fields of a line.
std::vector<std::string_view> Fields(std::string_view inLine) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < inLine.size()) {
        while (i < inLine.size() && (inLine[i] == ' ' || inLine[i] == '\t' || inLine[i] == '\r')) ++i;
        const std::size_t begin = i;
        while (i < inLine.size() && inLine[i] != ' ' && inLine[i] != '\t' && inLine[i] != '\r') ++i;
        // Blanks at the end of the line leave begin at the end with nothing after it; without this
        // test they would add an empty field and the pair would be refused for having three.
        if (i > begin) fields.push_back(inLine.substr(begin, i - begin));
    }
    return fields;
}

// One run of the command, used in a fixed order: the constructor settles modes and options, Read
// collects and reads the ranges, Run writes the result. Failures of single values are gathered in
// mErrors rather than thrown, so one run reports them together, while wrong usage throws
// UsageError.
class RangeRun {
public:
    RangeRun(const Arguments& inArguments, const OperationRow& inOperation)
        : mOperation(inOperation),
          mMode(RequiredTimeMode(inArguments, "--mode", kName)),
          mFlags(TimecodeFlagsOf(inArguments)),
          mLenient(inArguments.Has("--lenient")),
          mNotes(mMode, mMode, {}, kName) {
        // Without --to the mode stays unset instead of being copied from mMode: Out() then falls
        // back to mMode, and Run can tell whether to write a "to" field.
        if (const std::string* to = inArguments.Value("--to")) mTo = ParseTimeMode(*to, "--to", kName);
        if (inArguments.Json()) mJson.emplace(stdout);
        // Counting frames needs a frame rate from DST or from MODE. Refusing here, before input is
        // read, is what allows Frames to call FramesOf without looking at its result.
        if (mOperation.mOperation == Operation::kFrames && !Out().IsTimecode() && !mMode.IsTimecode()) {
            const std::string none =
                mTo ? "neither " + mMode.mName + " nor " + mTo->mName + " has one" : mMode.mName + " has none";
            throw UsageError("frames counts the frames of a mode's rate, and " + none +
                                 "; give --to a mode with frames, e.g. --to 25",
                             std::string(kName));
        }
    }

    // The pairs of the command line (after the operation), or of standard input without
    // any; the time of "contains A TIME" is kept aside. False when a value failed (each
    // failure is reported).
    bool Read(const std::vector<std::string>& inPositionals) {
        // The first positional is the operation, and FindOperation has already thrown if there was
        // none, so the subtraction cannot wrap.
        const std::size_t values = inPositionals.size() - 1;
        if (values == 0) {
            ReadStandardInputPairs();
        } else {
            // Integer division drops an odd value. For "contains 100 200 150" there are three
            // values, which gives one pair, 100 and 200, and 150 is kept as the time. Other odd
            // counts are refused below.
            std::size_t pairs = values / 2;
            if (mOperation.mOperation == Operation::kContains && values == 3) {
                mTimeText = inPositionals[3];
            } else if (values % 2 != 0) {
                throw UsageError("'vemtari range " + std::string(mOperation.mName) +
                                     "' takes ranges as pairs of points, IN OUT; " +
                                     IntText(static_cast<std::int64_t>(values)) + " values were given",
                                 std::string(kName));
            }
            // Pair i sits after the operation's name at positions 1 + 2i and 2 + 2i, so the second
            // pair comes from positions 3 and 4. Places are counted from 1.
            for (std::size_t i = 0; i < pairs; ++i) {
                mPairs.push_back({inPositionals[1 + 2 * i],
                                  inPositionals[2 + 2 * i],
                                  "range " + IntText(static_cast<std::int64_t>(i + 1)),
                                  {}});
            }
        }
        // Has to come before the points are read: CheckCount adds mErrors to the number of pairs,
        // and a pair that failed to read would be counted twice. It also means a wrong number of
        // ranges is reported without a run of messages about their values.
        CheckCount();
        // A failed pair doesn't end the loop, so the remaining pairs and the time are still read
        // and their failures reported too.
        for (Pair& pair : mPairs) {
            pair.mRead = ReadTimeRange(Trim(pair.mIn), Trim(pair.mOut), mMode, mFlags, mLenient);
            if (!pair.mRead) {
                Fail(pair.mPlace, ReadTimeRangeErrorText(Trim(pair.mIn), Trim(pair.mOut), mMode, pair.mRead));
                continue;
            }
            Notes(pair.mPlace + ", in point", pair.mRead.mIn);
            Notes(pair.mPlace + ", out point", pair.mRead.mOut);
        }
        // Only set from the command line; contains with ranges from standard input therefore
        // compares two ranges. mTime gets its value only if the text reads, otherwise the failure
        // is recorded and Run stops before Contains is called.
        if (mTimeText) {
            const ConvertResult time = ReadValue(Trim(*mTimeText), mMode, mFlags, mLenient);
            if (time) {
                Notes("the time", time);
                mTime = time.mTime;
            } else {
                Fail("the time", ReadErrorText(Trim(*mTimeText), mMode, time));
            }
        }
        return mErrors.empty();
    }

    // With failures recorded, no operation runs: the pairs that failed hold no usable range. The
    // JSON object then carries "operation" and "errors" only, and without --json nothing goes to
    // standard output, since Fail has already printed the messages.
    int Run() {
        if (!mErrors.empty()) {
            if (mJson) {
                mJson->BeginObject().Field("operation", mOperation.mName);
                mJson->Key("errors").BeginArray();
                for (const auto& [place, error] : mErrors)
                    mJson->BeginObject().Field("place", place).Field("error", error).EndObject();
                mJson->EndArray().EndObject();
                mJson->Finish();
            }
            return kExitStatus_ValueFailed;
        }
        // The object opened here stays open while the operation adds its own fields, and is closed
        // after the switch. Operations must therefore leave each array or object they open closed
        // again.
        if (mJson) {
            mJson->BeginObject().Field("operation", mOperation.mName);
            mJson->Key("mode");
            WriteTimeModeJson(*mJson, mMode);
            if (mTo) {
                mJson->Key("to");
                WriteTimeModeJson(*mJson, *mTo);
            }
            mJson->Key("inputs").BeginArray();
            for (const Pair& pair : mPairs) {
                // The input ranges are written in DST like the results, not as the texts that were
                // typed. BeginRangeJson leaves the object open so that "next_day" can be added.
                BeginRangeJson(pair.mRead.mRange, pair.mPlace);
                mJson->Field("next_day", pair.mRead.mNextDay).EndObject();
            }
            mJson->EndArray();
        }
        // Only hull and union can be refused by the value library for ranges that read well, so
        // only they return a status; the other operations keep success, also when their answer is
        // "none" or "no".
        int status = kExitStatus_Success;
        switch (mOperation.mOperation) {
            case Operation::kRelation: Relation(); break;
            case Operation::kIntersect: Intersect(); break;
            case Operation::kHull: status = HullOfAll(); break;
            case Operation::kSubtract: Difference(); break;
            case Operation::kFrames: Frames(); break;
            case Operation::kUnion: status = Union(); break;
            case Operation::kContains: Contains(); break;
        }
        if (mJson) {
            mJson->EndObject();
            mJson->Finish();
        }
        return status;
    }

private:
    // The mode results are written in. Reading always uses mMode, so the two must not be
    // exchanged.
    const TimeMode& Out() const { return mTo ? *mTo : mMode; }
    // Needs at least one pair, which the minimum in kOperations guarantees once CheckCount has
    // passed.
    const TimeRange& A() const { return mPairs[0].mRead.mRange; }
    // Needs two pairs. The operations on two ranges have that as their minimum, and Contains calls
    // this only when there is no time.
    const TimeRange& B() const { return mPairs[1].mRead.mRange; }

    void ReadStandardInputPairs() {
        // The hint is for someone at a terminal, where the command would otherwise seem to hang;
        // with a pipe or a file it is left out.
        if (isatty(STDIN_FILENO) != 0)
            PrintNote("reading ranges from standard input, \"IN OUT\" a line (end with Ctrl-D)");
        RecordReader reader(&ReadStandardInput, nullptr, false);
        std::string_view record;
        bool terminated = false;
        for (std::int64_t line = 1; reader.Next(record, terminated); ++line) {
            // Files saved by some editors begin with a UTF-8 byte order mark.
            if (line == 1 && record.starts_with("\xEF\xBB\xBF")) record.remove_prefix(3);
            const std::vector<std::string_view> fields = Fields(record);
            if (fields.empty()) continue;
            const std::string place = "line " + IntText(line);
            // The line is recorded as a failure and reading goes on, so later lines are still
            // checked in the same run.
            if (fields.size() != 2) {
                Fail(place, "expected an in and an out point separated by blanks, found " +
                                IntText(static_cast<std::int64_t>(fields.size())) +
                                (fields.size() == 1 ? " value" : " values"));
                continue;
            }
            // The fields are copied into strings because they are views into record, which is
            // given new contents by the next call of Next.
            mPairs.push_back({std::string(fields[0]), std::string(fields[1]), place, {}});
        }
    }

    void CheckCount() const {
        // At this point mErrors can hold only lines of standard input that were not pairs, and
        // each counts as a range that was meant. For relation with one good and one faulty line
        // the count is 1 + 1 = 2, so the faulty line is reported rather than a wrong number of
        // ranges.
        const std::size_t count = mPairs.size() + (mErrors.empty() ? 0 : mErrors.size());
        const bool few = count < mOperation.mMinRanges;
        // A maximum of 0 switches the upper limit off, as for hull, frames and union.
        const bool many = mOperation.mMaxRanges != 0 && count > mOperation.mMaxRanges;
        // contains takes one range with a TIME, two without.
        const bool containsCount = mOperation.mOperation == Operation::kContains && count != (mTimeText ? 1u : 2u);
        if (few || many || containsCount) {
            throw UsageError("'vemtari range " + std::string(mOperation.mName) + "' takes " +
                                 std::string(mOperation.mOperands) + "; " + IntText(static_cast<std::int64_t>(count)) +
                                 (count == 1 ? " range was" : " ranges were") + " given",
                             std::string(kName));
        }
    }

    // A warning for each thing a reader of the value read as inRead should be told.
    void Notes(const std::string& inPlace, const ConvertResult& inRead) const {
        for (std::size_t bit = 0; bit < kConvertNote_Count; ++bit) {
            const auto note = static_cast<ConvertNote>(1u << bit);
            if ((inRead.mNotes & note) == 0) continue;
            const ValueScope scope(inPlace);
            PrintWarning(mNotes.NoteText(note, inRead));
        }
    }

    // Records the failure as well as printing it. An entry in mErrors is what makes Run return
    // kExitStatus_ValueFailed and write the "errors" list. The inner braces end the ValueScope as
    // soon as the message is printed.
    void Fail(const std::string& inPlace, const std::string& inMessage) {
        {
            const ValueScope scope(inPlace);
            PrintError(inMessage);
        }
        mErrors.emplace_back(inPlace, inMessage);
    }

    // The texts of a result range in DST, with a warning when they do not stand for it
    // exactly.
    TimeRangeText Texts(const TimeRange& inRange, std::string_view inPlace) const {
        TimeRangeText text = WriteTimeRange(inRange, Out(), mFlags);
        if (const std::string note = TimeRangeTextNote(text, Out()); !note.empty()) {
            const ValueScope scope{std::string(inPlace)};
            PrintWarning(note);
        }
        return text;
    }

    // Opens a range's JSON object; the caller may add fields before closing it.
    void BeginRangeJson(const TimeRange& inRange, std::string_view inPlace) {
        const TimeRangeText text = Texts(inRange, inPlace);
        mJson->BeginObject().Field("in", text.mIn).Field("out", text.mOut).Field("duration", text.mDuration);
        mJson->Field("start_ticks", inRange.Start().GetTicks()).Field("end_ticks", inRange.End().GetTicks());
        mJson->Field("duration_ticks", inRange.Duration().GetTicks()).Field("reads_back", text.mReadsBack);
    }

    // A list of ranges: a table of IN OUT DURATION, "none" for no range, or a JSON array
    // under inKey.
    void RangeList(std::string_view inKey, const std::vector<TimeRange>& inRanges) {
        if (mJson) {
            mJson->Key(inKey).BeginArray();
            for (const TimeRange& range : inRanges) {
                BeginRangeJson(range, "result");
                mJson->EndObject();
            }
            mJson->EndArray();
            return;
        }
        if (inRanges.empty()) {
            WriteOut(stdout, "none\n");
            return;
        }
        Table table({{"IN"}, {"OUT"}, {"DURATION"}});
        for (const TimeRange& range : inRanges) {
            const TimeRangeText text = Texts(range, "result");
            table.AddRow({text.mIn, text.mOut, text.mDuration});
        }
        table.Print(stdout);
    }

    void Relation() {
        // The qualification is needed: inside the class the plain name finds this method and not
        // the library's function. The order of the arguments matters too, as the result is the
        // relation of A to B; the column beside it holds that of B to A.
        const TimeRangeRelation relation = vemtari::Relation(A(), B());
        const char* name = TimeRangeRelationName(relation);
        const char* inverse = TimeRangeRelationName(Inverse(relation));
        if (mJson) {
            mJson->Field("relation", name).Field("inverse", inverse);
            return;
        }
        Table table({{"RELATION"}, {"INVERSE"}});
        table.AddRow({name, inverse});
        table.Print(stdout);
    }

    // JSON gets one object or null under "intersection", not a list, so that form is written here;
    // the table form borrows RangeList for its handling of "none".
    void Intersect() {
        const std::optional<TimeRange> both = Intersection(A(), B());
        if (mJson) {
            mJson->Key("intersection");
            if (!both) {
                mJson->Null();
                return;
            }
            BeginRangeJson(*both, "result");
            mJson->EndObject();
            return;
        }
        RangeList("", both ? std::vector<TimeRange>{*both} : std::vector<TimeRange>{});
    }

    int HullOfAll() {
        // Starts from the first range and widens it by one pair at a time. The first step joins A
        // with itself. For 0 to 1 and 2 to 3 the result is 0 to 3, the gap included.
        TimeRange hull = A();
        for (const Pair& pair : mPairs) {
            const TimeRangeResult next = Hull(hull, pair.mRead.mRange);
            // Checked at each step, and before the "hull" key is written: Refused adds a field of
            // its own to the object, which would not be possible after a key still waiting for its
            // value.
            if (!next) return Refused("the hull of the ranges is longer than ticks can hold (about 420 days)");
            hull = next.mRange;
        }
        if (mJson) {
            mJson->Key("hull");
            BeginRangeJson(hull, "result");
            mJson->EndObject();
            return kExitStatus_Success;
        }
        RangeList("", {hull});
        return kExitStatus_Success;
    }

    void Difference() {
        const TimeRangeDifference difference = Subtract(A(), B());
        // Only the first mCount entries of the array are results. Taking 3 to 5 out of 0 to 10
        // leaves two, 0 to 3 and 5 to 10; taking 0 to 10 out of 3 to 5 leaves none, and RangeList
        // gets an empty vector.
        std::vector<TimeRange> ranges(difference.mRanges, difference.mRanges + difference.mCount);
        RangeList("difference", ranges);
    }

    // The mode whose frames frames counts: DST's, or MODE's when DST has none.
    const TimeMode& CountMode() const { return Out().IsTimecode() ? Out() : mMode; }

    // Two modes are at work: CountMode() decides which frames are counted, and Out() how their
    // starts are written. In the 29.97df example the range of two seconds holds 60 frames, so the
    // last is 59 after the first: 23;59;59;00 leads to 00;00;00;29. The range itself is written by
    // Texts, with its exclusive out point.
    void Frames() {
        const TimeMode& counted = CountMode();
        if (mJson) {
            mJson->Field("rate", ExactRateText(counted.mFrameRate));
            mJson->Key("frames").BeginArray();
        }
        Table table({{"IN"}, {"OUT"}, {"FIRST"}, {"LAST"}, {"FRAMES", Table::kAlign_Right}, {"DURATION"}});
        for (const Pair& pair : mPairs) {
            const TimeRange& range = pair.mRead.mRange;
            const TimeRangeText text = Texts(range, pair.mPlace);
            TimeRangeFrames frames;
            FramesOf(range, counted.mFrameRate, frames);  // it counts frames (checked at the start)
            const std::string first = LabelOfFrame(frames.mFirst);
            // A range without frames has no last one, so Last() is asked for only with a count
            // above zero. The table then shows "-" and JSON null for both the number and the
            // label, while the first frame is still given.
            const std::string last = frames.mCount > 0 ? LabelOfFrame(frames.Last()) : std::string();
            if (mJson) {
                mJson->BeginObject().Field("first_frame", frames.mFirst).Key("last_frame");
                if (frames.mCount > 0) {
                    mJson->Int(frames.Last());
                } else {
                    mJson->Null();
                }
                mJson->Field("count", frames.mCount).Field("first", first).Key("last");
                if (frames.mCount > 0) {
                    mJson->String(last);
                } else {
                    mJson->Null();
                }
                mJson->Field("duration", text.mDuration).EndObject();
                continue;
            }
            table.AddRow(
                {text.mIn, text.mOut, first, frames.mCount > 0 ? last : "-", IntText(frames.mCount), text.mDuration});
        }
        if (mJson) {
            mJson->EndArray();
            return;
        }
        table.Print(stdout);
    }

    // The start of frame inFrame of the counted mode in DST; the frame number when its start
    // leaves ticks.
    std::string LabelOfFrame(std::int64_t inFrame) const {
        TickTime start;
        // The frame number is turned into a time at the counted rate before DST writes it. With
        // --mode 25 --to seconds, frame 50 starts at 2 seconds and is written as such.
        if (!FrameStart(inFrame, CountMode(), start)) return IntText(inFrame);
        return WriteTime(start, Out(), mFlags);
    }

    // The set merges the ranges as they are added, so the order in which they were given doesn't
    // shape the result. As in HullOfAll, a refusal has to come before this method writes a key to
    // the JSON object.
    int Union() {
        TimeRangeSet set;
        for (const Pair& pair : mPairs)
            if (!set.Add(pair.mRead.mRange))
                return Refused("the union of the ranges spans more than ticks can hold (about 420 days)");
        TickTime total;
        set.TotalDuration(total);  // within the span Add keeps
        // The total has no place on the time line, so it is wrapped in a range from a default
        // TickTime just to have its duration written the way other durations are. The in and out
        // texts are not used, and going around Texts means no warning is printed about them.
        const TimeRangeText totalText = WriteTimeRange(MakeTimeRange(TickTime(), total).mRange, Out(), mFlags);
        const std::vector<TimeRange> gaps = set.Gaps();
        if (mJson) {
            // JSON keeps ranges and gaps in separate lists, whereas the table below interleaves
            // them in time order.
            RangeList("union", set.Ranges());
            RangeList("gaps", gaps);
            mJson->Key("total").BeginObject().Field("duration", totalText.mDuration);
            mJson->Field("ticks", total.GetTicks()).EndObject();
            return kExitStatus_Success;
        }
        Table table({{"KIND"}, {"IN"}, {"OUT"}, {"DURATION"}});
        const std::vector<TimeRange>& ranges = set.Ranges();
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const TimeRangeText text = Texts(ranges[i], "result");
            table.AddRow({"range", text.mIn, text.mOut, text.mDuration});
            // Gap i lies between range i and range i + 1, so the last range has none after it. In
            // the example with 0 to 1 and 2 to 3 the rows are range, gap, range, and then the
            // total of 2, which leaves the gap out.
            if (i < gaps.size()) {
                const TimeRangeText gap = Texts(gaps[i], "result");
                table.AddRow({"gap", gap.mIn, gap.mOut, gap.mDuration});
            }
        }
        table.AddRow({"total", "", "", totalText.mDuration});
        table.Print(stdout);
        return kExitStatus_Success;
    }

    void Contains() {
        // A time takes precedence; only without one is B() used, and CheckCount has then made sure
        // of two ranges. The library's function is named in full because this method hides it.
        const bool contains = mTime ? vemtari::Contains(A(), *mTime) : vemtari::Contains(A(), B());
        if (mJson) {
            mJson->Field("contains", contains);
            if (mTime) {
                // The time is written back in DST, so with --to it can differ from the text that
                // was typed; the ticks beside it are the same in any mode.
                mJson->Key("time").BeginObject().Field("text", WriteTime(*mTime, Out(), mFlags));
                mJson->Field("ticks", mTime->GetTicks()).EndObject();
            }
            return;
        }
        Table table({{"CONTAINS"}});
        table.AddRow({contains ? "yes" : "no"});
        table.Print(stdout);
    }

    // An operation the value library refused for the ranges given.
    int Refused(const std::string& inMessage) {
        PrintError(inMessage);
        if (mJson) mJson->Field("error", inMessage);
        return kExitStatus_ValueFailed;
    }

    // A reference into kOperations, which lives as long as the program.
    const OperationRow& mOperation;
    // Has to stay declared before mNotes: members are initialized in the order of their
    // declaration, and mNotes is built from this mode.
    TimeMode mMode;
    std::optional<TimeMode> mTo;
    TimecodeFlags mFlags;
    bool mLenient;
    ValueConverter mNotes;  // MODE to itself: the texts of the notes of reading
    // Holds a writer only with --json; throughout the class, testing it is how a method chooses
    // between JSON and the table.
    std::optional<JsonWriter> mJson;
    std::vector<Pair> mPairs;
    std::optional<std::string> mTimeText;  // contains A TIME
    // Set by Read when mTimeText was given and could be read. Contains takes its presence as the
    // sign to test a time and not a second range.
    std::optional<TickTime> mTime;
    // Kept in the order the failures were found, which is also their order in the JSON list.
    std::vector<std::pair<std::string, std::string>> mErrors;  // place, message
};

// The result of Read is not needed here, because Run looks at the recorded failures itself and
// must be called in either case to write the JSON errors and return the status. A UsageError from
// any of these steps is left to the caller.
int RunRange(const Arguments& inArguments) {
    const std::vector<std::string>& positionals = inArguments.Positionals();
    const OperationRow& operation = FindOperation(positionals);
    RangeRun run(inArguments, operation);
    run.Read(positionals);
    return run.Run();
}

}  // namespace

// Ties the texts and options above to RunRange. The operation's name is a positional argument, so
// the usage line lists it while kOptions does not.
const Command kCommand_Range{
    kName,
    "relations and operations of time ranges given as in and out points",
    "vemtari range OPERATION --mode MODE [--to DST] [--lenient] [--show-sign] [IN OUT]...",
    kDescription,
    kOptions,
    kExamples,
    &RunRange,
};

}  // namespace vemtari::cli
