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

constexpr std::string_view kName = "edl";

constexpr OptionSpec kOptions[] = {
    {"--from", "SRC", "the timecode mode of the list, or auto (29.97, as its FCM lines say)"},
    {"--to", "DST", "the timecode mode to write it in"},
    {"--keep-frames", "", "keep every frame count instead of the time"},
    {"--round", "", "the nearest frame of DST, not the one a time falls in"},
    {"--lenient", "", "read text that is no label of SRC as the library's forgiving reader does"},
};

constexpr std::string_view kDescription =
    "Reads a CMX 3600 edit decision list from FILE (from standard input without FILE or for\n"
    "\"-\") and writes it to standard output with every timecode converted from SRC to DST: a\n"
    "rate conform (23.976, 24, 25, ...) or drop-frame to non-drop and back. SRC and DST are\n"
    "HH:MM:SS:FF modes ('vemtari modes').\n"
    "\n"
    "Converted: the source in and out and record in and out of each event, a transition's\n"
    "duration in frames (D 030, W001 015), the source timecode of an M2 motion effect and its\n"
    "speed, and the delay of a SPLIT: line. FCM lines say DROP FRAME or NON-DROP FRAME as DST\n"
    "is. Everything else stays byte for byte: TITLE, comments (\"* ...\", timecodes in them too),\n"
    "reel names, spacing and line ends. A timecode's text keeps its length and place, so the\n"
    "columns stay aligned. With SRC and DST the same the output equals the input.\n"
    "\n"
    "By default the time is kept: each timecode is the same instant in DST, truncated to the\n"
    "frame it falls in (--round: the nearest frame), and durations keep their length in time.\n"
    "Points are converted one by one, so equal points stay equal and the record side stays\n"
    "without gaps, but an event's source and record durations can then differ by a frame. With\n"
    "--keep-frames frame N stays frame N, as a 23.976 <-> 24 film conform or a drop-frame\n"
    "relabelling needs, and every duration stays the same number of frames. A motion effect's\n"
    "speed stays the same multiple of normal speed (050.0 at 25 is 048.0 at 24).\n"
    "\n"
    "--from auto reads 29.97 timecode, drop-frame or not as the last FCM line said; an event\n"
    "before any FCM line is an error.\n"
    "\n"
    "Timecodes are read strictly: a label SRC never shows (frame 25 at 25, a label drop-frame\n"
    "skips, hours of 24) is an error that names the line and column and keeps that line as it\n"
    "was; the other lines are still converted, and the exit status is 1. --lenient reads such\n"
    "text as the library's forgiving reader does, with a warning for each value.\n";

constexpr std::string_view kExamples =
    "  $ vemtari edl --from 29.97ndf --to 29.97df examples/conform.edl > conform-df.edl\n"
    "  $ vemtari edl --from 23.976 --to 24 --keep-frames film.edl > film-24.edl\n"
    "  $ vemtari edl --from auto --to 25 --round < ntsc.edl > pal.edl\n";

class EdlRun {
public:
    explicit EdlRun(const Arguments& inArguments)
        : mConformer(FromMode(inArguments), RequiredTimeMode(inArguments, "--to", kName), OptionsOf(inArguments),
                     kName) {
        if (inArguments.Json()) mJson.emplace(stdout);
    }

    void Begin() {
        if (!mJson) return;
        mJson->BeginObject();
        mJson->Key("from");
        if (mConformer.From()) {
            WriteTimeModeJson(*mJson, *mConformer.From());
        } else {
            mJson->String("auto");
        }
        mJson->Key("to");
        WriteTimeModeJson(*mJson, mConformer.To());
        mJson->Key("lines").BeginArray();
    }

    // Conforms a whole list: tells its messages, line by line, and writes the conformed
    // list (with --json, what changed on each line that changed or has messages).
    void List(std::string_view inText) {
        EdlList list = mConformer.Read(inText);
        const EdlConformReport report = mConformer.Conform(list);
        for (const EdlMessage& message : report.mMessages) {
            std::string place = "line " + IntText(static_cast<std::int64_t>(message.mLine));
            if (message.mColumn != 0) place += ", column " + IntText(static_cast<std::int64_t>(message.mColumn));
            const ValueScope scope(place);
            if (message.mIsError) {
                PrintError(message.mText);
            } else {
                PrintWarning(message.mText);
            }
        }
        mFailed += static_cast<std::int64_t>(report.mFailedLines);
        if (!mJson) {
            WriteOut(stdout, list.Write());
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

    int End() {
        if (mJson) {
            mJson->EndArray();
            mJson->Field("failed_lines", mFailed);
            mJson->EndObject();
            mJson->Finish();
        }
        return mFailed == 0 ? kExitStatus_Success : kExitStatus_ValueFailed;
    }

private:
    static std::optional<TimeMode> FromMode(const Arguments& inArguments) {
        const std::string* from = inArguments.Value("--from");
        if (from != nullptr && ToLowerAscii(*from) == "auto") return std::nullopt;
        return RequiredTimeMode(inArguments, "--from", kName);
    }

    static ConvertOptions OptionsOf(const Arguments& inArguments) {
        ConvertOptions options;
        options.mKeepFrames = inArguments.Has("--keep-frames");
        options.mRound = inArguments.Has("--round");
        options.mLenient = inArguments.Has("--lenient");
        return options;
    }

    EdlConformer mConformer;
    std::optional<JsonWriter> mJson;
    std::int64_t mFailed = 0;
};

int RunEdl(const Arguments& inArguments) {
    const auto& positionals = inArguments.Positionals();
    if (positionals.size() > 1)
        throw UsageError("'vemtari edl' reads one FILE (or standard input)", std::string(kName));
    EdlRun run(inArguments);

    std::FILE* file = stdin;
    if (!positionals.empty() && positionals[0] != "-") {
        file = std::fopen(positionals[0].c_str(), "rb");
        if (file == nullptr) {
            PrintError("cannot open " + Quote(positionals[0]) + ": " + std::strerror(errno));
            return kExitStatus_ValueFailed;
        }
    } else if (isatty(STDIN_FILENO) != 0) {
        PrintNote("reading an edit decision list from standard input (end with Ctrl-D)");
    }
    run.Begin();
    std::string text;
    char buffer[1 << 16];
    for (std::size_t size; (size = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, size);
    const bool readFailed = std::ferror(file) != 0;
    if (file != stdin) std::fclose(file);
    run.List(text);
    if (readFailed) {
        PrintError("cannot read " + (positionals.empty() ? std::string("standard input") : Quote(positionals[0])));
        run.End();
        return kExitStatus_ValueFailed;
    }
    return run.End();
}

}  // namespace

const Command kCommand_Edl{
    kName,
    "conform an edit decision list to another timecode mode",
    "vemtari edl --from SRC|auto --to DST [--keep-frames] [--round] [--lenient] [FILE]",
    kDescription,
    kOptions,
    kExamples,
    &RunEdl,
};

}  // namespace vemtari::cli
