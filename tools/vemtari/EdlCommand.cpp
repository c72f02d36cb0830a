// vemtari edl: an edit decision list with every timecode conformed to another mode.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Commands.h"
#include "Diagnostics.h"
#include <vemtari/conform/Edl.h>
#include "Json.h"
#include <vemtari/conform/Strings.h>
#include "TimeOptions.h"
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Conforms an edit decision list: the timecodes of an entire list are converted to another mode
// and the list is written back, or JSON says what changed. RunEdl checks the arguments, builds an
// EdlRun, opens the input, and then calls Begin, List and End in that order. The input is read
// into memory in full, since List must know whether a line failed before it writes the first byte.
// List leaves the failure count and the applied flag in mFailed and mApplied, from which End makes
// the JSON totals and the exit status.
constexpr std::string_view kName = "edl";

constexpr OptionSpec kOptions[] = {
    {"--from", "SRC", "the timecode mode of the list, or its rate (29.97, 59.94) for its FCM lines to choose"},
    {"--to", "DST", "the timecode mode to write it in"},
    {"--points", "", "convert every point on its own, to its nearest time, instead of keeping each edit"},
    {"--keep-frames", "", "keep every frame count instead of the time"},
    {"--round", "", "the nearest frame of DST, not the one a time falls in"},
    {"--lenient", "", "read text that is no label of SRC as the library's forgiving reader does"},
    {"--keep-going", "", "write the list when lines fail, each failing line as it was"},
};

constexpr std::string_view kDescription =
    "Reads a CMX 3600 edit decision list from FILE (from standard input without FILE or for\n"
    "\"-\") and writes it to standard output with every timecode converted from SRC to DST: a\n"
    "rate conform (23.976, 24, 25, ...) or drop-frame to non-drop and back. SRC and DST are\n"
    "HH:MM:SS:FF modes ('vemtari modes'); DST's frames must fit the list's two digits (not 100,\n"
    "119.88 or 120).\n"
    "\n"
    "Converted: the source in and out and record in and out of each event, a transition's\n"
    "duration in frames (D 030, W001 015), the source timecode of an M2 motion effect and its\n"
    "speed, and the delay of a SPLIT: line. FCM lines say DROP FRAME or NON-DROP FRAME as DST\n"
    "is. Everything else stays byte for byte: TITLE, comments (\"* ...\", timecodes in them too),\n"
    "reel names, spacing and line ends. A timecode's text keeps its length and place, so the\n"
    "columns stay aligned. With SRC and DST the same the output equals the input.\n"
    "\n"
    "By default each edit is kept whole. Record in and out points are the same instant in DST,\n"
    "truncated to the frame it falls in (--round: the nearest frame), so the record side stays\n"
    "without gaps; the source in point is converted the same way, and the source out is the\n"
    "source in plus the converted record duration, so an event at normal speed keeps a source\n"
    "duration equal to its record duration (a list whose two durations differed keeps the\n"
    "difference, with a warning). An event with an M2 motion effect gets the source duration\n"
    "of its record duration times the speed, whose value stays the same multiple of normal speed\n"
    "(050.0 at 25 is 048.0 at 24). A transition keeps its length in time, within its event.\n"
    "--points converts every point on its own instead. With --keep-frames frame N stays frame\n"
    "N, as a 23.976 <-> 24 film conform or a drop-frame relabelling needs, and every duration\n"
    "stays the same number of frames.\n"
    "\n"
    "An out point earlier than its in point crosses midnight: the duration runs across the day\n"
    "boundary, and the converted out point is the converted in point plus that duration. The\n"
    "record side is one timeline that can run past midnight into the next day.\n"
    "\n"
    "SRC names the rate: FCM lines say drop-frame or not, never the rate. With --from 29.97 or\n"
    "--from 59.94 the FCM lines choose drop-frame or non-drop, and an event before any FCM line\n"
    "is an error; with a mode named in full (25, 29.97df) an FCM line that says otherwise is an\n"
    "error.\n"
    "\n"
    "All or nothing: timecodes are read strictly, and a label SRC never shows (frame 25 at 25, a\n"
    "label drop-frame skips, hours of 24), or any other failure, is an error that names the line\n"
    "and column; when any line fails nothing is written and the exit status is 1. --keep-going\n"
    "writes the list with each failing line as it was (exit status 1 still). Input that is no\n"
    "edit decision list (empty, binary, no TITLE, FCM or event line) is refused. --lenient reads\n"
    "text that is no label of SRC as the library's forgiving reader does, with a warning for\n"
    "each value.\n";

constexpr std::string_view kExamples =
    "  $ vemtari edl --from 29.97ndf --to 29.97df examples/conform.edl > conform-df.edl\n"
    "  $ vemtari edl --from 23.976 --to 24 --keep-frames film.edl > film-24.edl\n"
    "  $ vemtari edl --from 29.97 --to 25 --round < ntsc.edl > pal.edl\n";

class EdlRun {
public:
    // Both modes and the options are worked out in the initializer list, so an exception thrown
    // there comes before RunEdl opens a file or Begin writes.
    explicit EdlRun(const Arguments& inArguments)
        : mConformer(FromMode(inArguments), RequiredTimeMode(inArguments, "--to", kName), OptionsOf(inArguments),
                     kName) {
        if (inArguments.Json()) mJson.emplace(stdout);
    }

    void Begin() {
        if (!mJson) return;
        mJson->BeginObject();
        mJson->Key("from");
        // A rate alone, such as 29.97, stands for no single mode, because the FCM lines choose
        // drop-frame or non-drop. In that case "from" is a plain name; otherwise the mode itself
        // is written.
        if (mConformer.From().mFrameCodeModeChooses) {
            mJson->String(mConformer.From().Name());
        } else {
            WriteTimeModeJson(*mJson, mConformer.From().mMode);
        }
        mJson->Key("to");
        WriteTimeModeJson(*mJson, mConformer.To());
        mJson->Key("lines").BeginArray();
    }

    // Conforms a whole list: tells its messages, line by line, and writes the conformed
    // list (with --json, what changed on each line that changed or has messages).
    void List(std::string_view inText) {
        // Conform works on list itself, and Write later gives the conformed text; the report holds
        // the messages, the changes and the count of failed lines.
        EdlList list = mConformer.Read(inText);
        const EdlConformReport report = mConformer.Conform(list);
        for (const EdlMessage& message : report.mMessages) {
            std::string place;
            if (message.mLine != 0) place = "line " + IntText(static_cast<std::int64_t>(message.mLine));
            if (message.mLine != 0 && message.mColumn != 0)
                place += ", column " + IntText(static_cast<std::int64_t>(message.mColumn));
            // Ends with each pass of the loop, so the closing messages below print without a
            // place.
            const ValueScope scope(place);
            if (message.mIsError) {
                PrintError(message.mText);
            } else {
                PrintWarning(message.mText);
            }
        }
        mFailed += static_cast<std::int64_t>(report.mFailedLines);
        mApplied = report.mApplied;
        if (!list.IsList()) {
            // Input that is no list may have no failed line to count; at least 1 is recorded so
            // that End still returns a failure status.
            mFailed = std::max<std::int64_t>(mFailed, 1);
            PrintError("nothing written: the input is no edit decision list");
        } else if (!report.mApplied) {
            PrintError("nothing written: " + LinesText(report.mFailedLines) +
                       " failed (--keep-going writes the list with each failing line as it was)");
        } else if (report.mFailedLines != 0) {
            // Reached when lines failed and the list is written all the same. This is only a
            // warning, but mFailed still makes the exit status 1.
            PrintWarning("the list is written with " + LinesText(report.mFailedLines) +
                         (report.mFailedLines == 1 ? " that failed as it was" : " that failed as they were") +
                         ", not converted (--keep-going)");
        }
        if (!mJson) {
            // The one place where the list goes out, so in text mode a run that was not applied
            // leaves standard output empty.
            if (report.mApplied) WriteOut(stdout, list.Write());
            return;
        }
        const std::vector<EdlChange>& changes = report.mChanges;
        const std::vector<EdlMessage>& messages = report.mMessages;
        std::size_t change = 0;
        std::size_t message = 0;
        while (change < changes.size() || message < messages.size()) {
            const std::size_t line = std::min(change < changes.size() ? changes[change].mLine : SIZE_MAX,
                                              message < messages.size() ? messages[message].mLine : SIZE_MAX);
            mJson->BeginObject();
            // A message that belongs to no line gets an object too, with "line" 0.
            mJson->Field("line", static_cast<std::int64_t>(line));
            mJson->Key("changes").BeginArray();
            for (; change < changes.size() && changes[change].mLine == line; ++change) {
                const EdlChange& c = changes[change];
                mJson->BeginObject();
                mJson->Field("column", static_cast<std::int64_t>(c.mColumn)).Field("field", c.mField);
                mJson->Field("input", c.mInput).Field("output", c.mOutput);
                mJson->EndObject();
            }
            mJson->EndArray();
            mJson->Key("messages").BeginArray();
            for (; message < messages.size() && messages[message].mLine == line; ++message) {
                const EdlMessage& m = messages[message];
                mJson->BeginObject();
                mJson->Field("column", static_cast<std::int64_t>(m.mColumn));
                mJson->Field(m.mIsError ? "error" : "warning", m.mText);
                mJson->EndObject();
            }
            mJson->EndArray();
            mJson->EndObject();
        }
    }

    // Closes what Begin opened, so it has to run once after List, also when reading the input
    // failed.
    int End() {
        if (mJson) {
            mJson->EndArray();
            mJson->Field("failed_lines", mFailed);
            mJson->Field("written", mApplied);
            mJson->EndObject();
            mJson->Finish();
        }
        return mFailed == 0 ? kExitStatus_Success : kExitStatus_ValueFailed;
    }

private:
    static EdlSourceMode FromMode(const Arguments& inArguments) {
        const std::string* from = inArguments.Value("--from");
        if (from == nullptr) return {RequiredTimeMode(inArguments, "--from", kName)};  // says what is missing
        return ParseEdlSourceMode(*from, "--from", kName);
    }

    static EdlConformOptions OptionsOf(const Arguments& inArguments) {
        EdlConformOptions options;
        options.mConvert.mKeepFrames = inArguments.Has("--keep-frames");
        options.mConvert.mRound = inArguments.Has("--round");
        options.mConvert.mLenient = inArguments.Has("--lenient");
        options.mDurations = inArguments.Has("--points") ? EdlDurations::kPoints : EdlDurations::kKeepEdit;
        options.mKeepGoing = inArguments.Has("--keep-going");
        return options;
    }

    // Gives "1 line" or "2 lines"; a caller that adds a verb has to choose its number itself, as
    // List does.
    static std::string LinesText(std::size_t inLines) {
        return IntText(static_cast<std::int64_t>(inLines)) + (inLines == 1 ? " line" : " lines");
    }

    EdlConformer mConformer;
    std::optional<JsonWriter> mJson;
    // Failed lines, or at least 1 for input that is no list; only 0 makes the run a success.
    std::int64_t mFailed = 0;
    bool mApplied = false;
};

int RunEdl(const Arguments& inArguments) {
    const auto& positionals = inArguments.Positionals();
    if (positionals.size() > 1)
        throw UsageError("'vemtari edl' reads one FILE (or standard input)", std::string(kName));
    EdlRun run(inArguments);

    std::FILE* file = stdin;
    // No argument and "-" both mean standard input, and only then is a terminal told what is
    // awaited.
    if (!positionals.empty() && positionals[0] != "-") {
        file = std::fopen(positionals[0].c_str(), "rb");
        if (file == nullptr) {
            PrintError("cannot open " + Quote(positionals[0]) + ": " + std::strerror(errno));
            // Returns before Begin, so a file that cannot be opened leaves no half-written JSON
            // behind.
            return kExitStatus_ValueFailed;
        }
    } else if (isatty(STDIN_FILENO) != 0) {
        PrintNote("reading an edit decision list from standard input (end with Ctrl-D)");
    }
    run.Begin();
    std::string text;
    char buffer[1 << 16];
    // fread returns 0 at the end and on an error alike, so ferror has to tell them apart
    // afterwards. append is given the size, so zero bytes in the input are kept.
    for (std::size_t size; (size = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, size);
    // Asked before fclose, after which the stream may no longer be used.
    const bool readFailed = std::ferror(file) != 0;
    if (file != stdin) std::fclose(file);
    run.List(text);
    if (readFailed) {
        PrintError("cannot read " + (positionals.empty() ? std::string("standard input") : Quote(positionals[0])));
        // Called to complete the JSON. Its status is dropped, because a failed read must count as
        // a failure even when the lines that were read all conformed.
        run.End();
        return kExitStatus_ValueFailed;
    }
    return run.End();
}

}  // namespace

// The initializers are positional: they have to stay in the order in which Command declares its
// fields.
const Command kCommand_Edl{
    kName,
    "conform an edit decision list to another timecode mode",
    "vemtari edl --from SRC --to DST [--points] [--keep-frames] [--round] [--lenient] [--keep-going] [FILE]",
    kDescription,
    kOptions,
    kExamples,
    &RunEdl,
};

}  // namespace vemtari::cli
