// vemtari convert: times from one display mode to another, from arguments or one a line
// from standard input.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

#include "Commands.h"
#include "Conversion.h"
#include "Diagnostics.h"
#include "Json.h"
#include "Text.h"
#include "TimeOptions.h"
#include "TimeText.h"
#include "TimeValues.h"

namespace vemtari::cli {
namespace {

constexpr std::string_view kName = "convert";

constexpr OptionSpec kOptions[] = {
    {"--from", "SRC", "the mode the values are in (see 'vemtari modes')"},
    {"--to", "DST", "the mode to write them in"},
    {"--keep-frames", "", "keep the frame count instead of the time"},
    {"--round", "", "write the nearest frame of DST, not the one the time falls in"},
    kOption_AdjustOneFrame,
    kOption_OmitHours,
    kOption_NoLeadingZeros,
    kOption_ShowSign,
};

constexpr std::string_view kDescription =
    "Reads each TEXT as a time in SRC and writes it in DST, one result a line. Without TEXT it\n"
    "reads one value a line from standard input, so a list of thousands converts in one call.\n"
    "\n"
    "By default the time is kept: the same instant, relabelled in DST. A time between two frames\n"
    "of DST is written as the frame it falls in (truncated toward zero), so frame 17982 of 29.97\n"
    "(00;10;00;00, 599.9994 s) is 00:09:59:24 at 25; --round writes the nearest frame instead\n"
    "(00:10:00:00). With --keep-frames the frame count is kept instead: frame N in SRC becomes\n"
    "frame N in DST, as conform work between 23.976 and 24, or between drop-frame and\n"
    "non-drop-frame, needs.\n"
    "\n"
    "SRC and DST (case does not matter; 'vemtari modes' lists them, 'vemtari rates' the rates):\n"
    "  23.976 24 25 29.97df 29.97ndf 30 50 59.94df 59.94ndf 60   timecode, HH:MM:SS:FF\n"
    "  ms               millisecond timecode, HH:MM:SS.mmm\n"
    "  frames@RATE      a frame count at RATE, e.g. frames@25, frames@29.97\n"
    "  feet35@RATE      feet and frames of 35 mm film (16 frames a foot), e.g. feet35@24\n"
    "  feet16@RATE      feet and frames of 16 mm film (40 frames a foot)\n"
    "  samples@RATE     audio sample timecode, HH:MM:SS:SSSSS, e.g. samples@48000\n"
    "  seconds          exact seconds: 1.5, 0.04 or 1001/30000\n"
    "  ticks            ticks, 254016000000 a second\n"
    "\n"
    "Reading timecode: ':' ';' and '.' are interchangeable, so drop-frame text may use ':' (a\n"
    "';' must be quoted in the shell). Fewer fields count from the right (\"5:10\" is 5 s 10\n"
    "frames); digits without separators are split from the right (\"1210\" is 12 s 10 frames);\n"
    "fields above their range carry (\"00:00:00:30\" at 25 is 1 s 5 frames). Hours wrap at 24:\n"
    "\"25:00:00:00\" reads as 01:00:00:00. Drop-frame labels that do not exist read as the\n"
    "minute's first frame (;00) or the frame before it (;01, with a warning).\n"
    "\n"
    "Writing timecode: hours wrap at 24 too, so a time of 24 hours or more is written modulo 24\n"
    "hours. A time before zero is written, unless --show-sign is given, with the hours 23 minus\n"
    "its hours and the minutes, seconds and frames of its magnitude: one second before zero is\n"
    "23:00:01:00 (not 23:59:59:00), which reads back as another time. Each such value gets a\n"
    "warning on stderr; --show-sign writes -00:00:01:00.\n"
    "\n"
    "Standard input: spaces around a value are ignored and a blank line gives a blank line. A\n"
    "value that cannot be read gives an error on stderr with its line number and an empty line\n"
    "on stdout, so the results stay line for line with the input; the other lines are still\n"
    "converted and the exit status is 1.\n";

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
    "  $ vemtari convert --from feet35@24 --to 24 90+00\n"
    "  00:01:00:00\n"
    "  $ vemtari convert --from 25 --to samples@48000 00:00:01:12\n"
    "  00:00:01:23040\n"
    "  $ vemtari convert --from 29.97df --to seconds 00:00:00:01\n"
    "  1001/30000\n"
    "  $ vemtari convert --from 25 --to 24 --show-sign -00:00:01:00\n"
    "  -00:00:01:00\n"
    "  $ vemtari convert --from 29.97df --to 25 < cutlist.txt > cutlist-25.txt\n";

ConvertOptions ConvertOptionsOf(const Arguments& inArguments) {
    ConvertOptions options;
    options.mKeepFrames = inArguments.Has("--keep-frames");
    options.mRound = inArguments.Has("--round");
    options.mFlags = TimecodeFlagsOf(inArguments);
    return options;
}

class Converter {
public:
    explicit Converter(const Arguments& inArguments)
        : mConverter(RequiredTimeMode(inArguments, "--from", kName), RequiredTimeMode(inArguments, "--to", kName),
                     ConvertOptionsOf(inArguments), kName) {
        if (inArguments.Json()) mJson.emplace(stdout);
    }

    void Begin() {
        if (!mJson) return;
        mJson->BeginObject();
        mJson->Key("from");
        WriteTimeModeJson(*mJson, mConverter.From());
        mJson->Key("to");
        WriteTimeModeJson(*mJson, mConverter.To());
        mJson->Field("keep_frames", mConverter.Options().mKeepFrames).Field("round", mConverter.Options().mRound);
        mJson->Key("results").BeginArray();
    }

    // One value: inPlaceKey is "line" or "argument", inNumber counts from 1.
    void Convert(std::string_view inRaw, std::string_view inPlaceKey, std::int64_t inNumber) {
        const std::string_view text = Trim(inRaw);
        if (inPlaceKey == "line" && text.empty()) {
            if (!mJson) WriteOut(stdout, "\n");
            return;
        }
        const ValueScope scope(std::string(inPlaceKey) + " " + IntText(inNumber));
        char output[kConvertTextCapacity + 1];
        const ConvertResult result = mConverter.Convert(text, output);
        if (!result) {
            const std::string error = mConverter.ErrorText(text, result);
            PrintError(error);
            ++mFailed;
            if (!mJson) {
                WriteOut(stdout, "\n");
                return;
            }
            mJson->BeginObject();
            mJson->Field(inPlaceKey, inNumber).Field("input", text).Field("error", error);
            WriteWarnings();
            mJson->EndObject();
            return;
        }
        for (std::uint32_t bit = 0; bit < kConvertNote_Count; ++bit) {
            const auto note = static_cast<ConvertNote>(1u << bit);
            if ((result.mNotes & note) != 0) PrintWarning(mConverter.NoteText(note, result));
        }
        const std::string_view written(output, result.mSize);
        if (!mJson) {
            output[result.mSize] = '\n';
            WriteOut(stdout, std::string_view(output, result.mSize + 1));
            return;
        }
        mJson->BeginObject();
        mJson->Field(inPlaceKey, inNumber).Field("input", text).Field("output", written);
        mJson->Field("ticks", result.mTime.GetTicks()).Field("seconds", SecondsText(result.mTime));
        if (mConverter.Options().mKeepFrames) mJson->Field("frame", result.mFrame);
        mJson->Field("target_ticks", result.mTarget.GetTicks());
        mJson->Field("written_ticks", result.mWritten.GetTicks());
        mJson->Field("truncated", result.mWritten != result.mTarget);
        WriteWarnings();
        mJson->EndObject();
    }

    int End() {
        if (mJson) {
            mJson->EndArray();
            mJson->Field("failed", mFailed);
            mJson->EndObject();
            mJson->Finish();
        }
        return mFailed == 0 ? kExitStatus_Success : kExitStatus_ValueFailed;
    }

private:
    void WriteWarnings() {
        if (ValueScope::Warnings().empty()) return;
        mJson->Key("warnings").BeginArray();
        for (const std::string& warning : ValueScope::Warnings()) mJson->String(warning);
        mJson->EndArray();
    }

    ValueConverter mConverter;
    std::optional<JsonWriter> mJson;
    std::int64_t mFailed = 0;
};

// Reads standard input one line at a time, whatever its length.
void ConvertStandardInput(Converter& ioConverter) {
    if (isatty(STDIN_FILENO) != 0)
        PrintNote("reading values from standard input, one a line (end with Ctrl-D)");
    char* line = nullptr;
    std::size_t capacity = 0;
    std::int64_t number = 0;
    for (ssize_t length; (length = getline(&line, &capacity, stdin)) >= 0;) {
        std::string_view text(line, static_cast<std::size_t>(length));
        // Files saved by some editors begin with a UTF-8 byte order mark.
        if (number == 0 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        ioConverter.Convert(text, "line", ++number);
    }
    std::free(line);
}

int RunConvert(const Arguments& inArguments) {
    Converter converter(inArguments);
    converter.Begin();
    const auto& texts = inArguments.Positionals();
    if (texts.empty()) {
        ConvertStandardInput(converter);
    } else {
        for (std::size_t i = 0; i < texts.size(); ++i)
            converter.Convert(texts[i], "argument", static_cast<std::int64_t>(i + 1));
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
