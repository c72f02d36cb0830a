// vemtari show: one time in every display mode, with its ticks and exact seconds.
#include <optional>
#include <string>

#include "BinaryCommands.h"
#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include "Table.h"
#include <vemtari/conform/Strings.h>
#include "TimeOptions.h"
#include <vemtari/conform/TimeText.h>
#include <vemtari/TimeText.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Reads one time and writes it in each mode of ModeRows(), as a table or as JSON. A binary form as
// the source is handed to ShowBinary() before anything else is looked at. Otherwise the rates are
// settled and the text is read before the first output, so a usage error or unreadable text leaves
// stdout empty. After that, a mode that cannot write the time costs only its own row and turns the
// exit status into a failure, while the other rows still appear.
constexpr std::string_view kName = "show";

constexpr OptionSpec kOptions[] = {
    {"--from", "SRC", "the mode TEXT is in (see 'vemtari modes')"},
    {"--rate", "RATE", "the rate of the frame and feet rows (default: SRC's, else 24)"},
    {"--sample-rate", "RATE", "the rate of the samples row (default: SRC's, else 48000)"},
    kOption_AdjustOneFrame,
    kOption_OmitHours,
    kOption_NoLeadingZeros,
    kOption_ShowSign,
};

constexpr std::string_view kDescription =
    "Reads TEXT as a time in SRC (as 'vemtari convert' reads it) and writes that time in every\n"
    "display mode, with its ticks and its exact seconds. Frame counts and feet and frames count\n"
    "at --rate, audio samples at --sample-rate. The NOTE column says where a text does not show\n"
    "the time as it is: hours wrap at 24 (\"wraps at 24 h\"); a time before zero is written as\n"
    "the label of the same frame of the day before (\"before zero\"; --show-sign writes it\n"
    "signed); a time between two frames is written as the frame it falls in (\"between\n"
    "frames\").\n"
    "\n"
    "With a binary form as SRC (FORM:MODE, such as s12m:29.97df; 'vemtari convert --help'\n"
    "lists them), it decodes one hexadecimal value instead: every field and\n"
    "flag, the user bits, and the timecode and frame the value labels.\n";

// In the second example, ;00 and ;01 are skipped at the start of minute 1, so 00;01;00;02 labels
// frame 1800. The third is exactly one frame at 29.97, a length that no finite decimal of a second
// can state (0.0333666...).
constexpr std::string_view kExamples =
    "  $ vemtari show 01:00:00:00 --from 23.976\n"
    "  $ vemtari show '00;01;00;02' --from 29.97df --rate 29.97\n"
    "  $ vemtari show 1001/30000 --from seconds --json\n"
    "  $ vemtari show 40000001 --from s12m:29.97df\n";

std::string NoteText(TickTime inTime, const TimeMode& inMode, TimecodeFlags inFlags) {
    // Wrapping is looked at first, and one note is given at most: a time that is both before zero
    // and between two frames is noted as "before zero" only.
    switch (WrapOf(inTime, inMode, inFlags)) {
        case Wrap::PastADay: return "past a day: hours wrap";
        case Wrap::BeforeZero: return "before zero";
        case Wrap::None: break;
    }
    return IsWholeFrame(inTime, inMode) ? "" : "between frames";
}

// The rate of the frame, feet and sample rows: the option's, else SRC's own when it is of
// the right kind, else the fallback.
ParsedRate RowRate(const Arguments& inArguments, std::string_view inOption, const TimeMode& inFrom, bool inAudio,
                   std::string_view inFallback) {
    std::string error;
    if (const std::string* text = inArguments.Value(inOption); text != nullptr) {
        std::optional<ParsedRate> rate = ParseRate(*text, error);
        if (!rate) throw UsageError("bad rate for " + std::string(inOption) + ": " + error, std::string(kName));
        // A sample must last a whole number of ticks that also divides a second evenly. At 48000
        // it lasts 5292000 ticks with no remainder, so the rate passes; at 30000/1001 a remainder
        // is left and the rate is refused.
        if (inAudio && kTicksPerSecond % rate->mRate.GetTicksPerFrame() != 0) {
            throw UsageError("bad rate for " + std::string(inOption) +
                                 ": audio samples need a whole number of samples a second, such as 48000",
                             std::string(kName));
        }
        return *rate;
    }
    // SRC's rate serves only rows of its own kind. With --from 23.976 the frame and feet rows
    // count at 23.976 and the samples row falls back to 48000. Milliseconds are left out because
    // their 1000 a second is no frame rate. IsTimecode() comes first, ahead of the reads through
    // mRow.
    if (inFrom.IsTimecode() && !inFrom.mRow->IsMilliseconds() && inFrom.mRow->IsSamples() == inAudio)
        return ParsedRate{inFrom.mFrameRate, RateName(inFrom.mFrameRate)};
    // Dereferenced without a test, so inFallback must be text that ParseRate() accepts. RunShow()
    // passes "24" and "48000".
    return *ParseRate(inFallback, error);
}

int RunShow(const Arguments& inArguments) {
    // Has to come before RequiredTimeMode(), which reads the same option as a plain mode and not
    // as FORM:MODE.
    if (const std::optional<BinaryForm> form = BinaryFormOption(inArguments, "--from", kName))
        return ShowBinary(inArguments, *form, kName);
    const TimeMode from = RequiredTimeMode(inArguments, "--from", kName);
    const auto& texts = inArguments.Positionals();
    if (texts.size() != 1) {
        throw UsageError("'vemtari show' takes one TEXT, not " + IntText(static_cast<std::int64_t>(texts.size())),
                         std::string(kName));
    }
    const TimecodeFlags flags = TimecodeFlagsOf(inArguments);
    // Both rates are worked out whatever SRC is, so a bad --rate or --sample-rate stops the
    // command before any output.
    const ParsedRate frameRate = RowRate(inArguments, "--rate", from, false, "24");
    const ParsedRate sampleRate = RowRate(inArguments, "--sample-rate", from, true, "48000");
    const std::string_view text = Trim(texts[0]);

    // Named so that it lasts to the end of the function, over the read and every write below; an
    // unnamed temporary would end on this line.
    const ValueScope scope("argument 1");
    TickTime time;
    try {
        time = ReadTime(text, from, flags);
    } catch (const ValueError& error) {
        PrintError(error.what());
        return kExitStatus_ValueFailed;
    }

    // Exactly one of the two is filled, and from here on a filled json is what marks the JSON
    // form. The header fields are written at once, the rows by the shared loop below.
    std::optional<JsonWriter> json;
    std::optional<Table> table;
    if (inArguments.Json()) {
        json.emplace(stdout);
        json->BeginObject();
        json->Field("input", text);
        json->Key("from");
        WriteTimeModeJson(*json, from);
        json->Field("ticks", time.GetTicks()).Field("seconds", SecondsText(time));
        json->Field("seconds_decimal", DecimalSecondsText(time));
        json->Key("modes").BeginArray();
    } else {
        PrintFields(stdout, {{"time", std::string(text) + " in " + from.Describe()},
                             {"ticks", IntText(time.GetTicks())},
                             {"seconds", SecondsText(time) + " (" + DecimalSecondsText(time) + ")"}});
        WriteOut(stdout, "\n");
        table.emplace(
            std::vector<Table::Column>{{"MODE", Table::kAlign_Right}, {"NAME"}, {"TEXT"}, {"DESCRIPTION"}, {"NOTE"}});
    }

    int status = kExitStatus_Success;
    for (const ModeRow& row : ModeRows()) {
        // Chosen for every row, including those with a rate of their own, so that MakeTimeMode()
        // can be called the same way for all.
        const ParsedRate& rate = row.IsSamples() ? sampleRate : frameRate;
        const TimeMode timeMode = MakeTimeMode(row, rate.mRate);
        std::string written;
        try {
            // Written before the row's JSON object is opened. A failure can then skip the row with
            // continue and leave no half-written object in the array.
            written = WriteTime(time, timeMode, flags);
        } catch (const ValueError& error) {
            PrintError(error.what());
            status = kExitStatus_ValueFailed;
            continue;
        }
        const std::string number = row.IsDisplayMode() ? IntText(row.DisplayMode()) : "";
        if (json) {
            json->BeginObject();
            json->Field("name", timeMode.mName);
            if (row.IsDisplayMode())
                json->Field("mode", static_cast<int>(row.DisplayMode()));
            else
                json->Key("mode").Null();
            json->Field("description", ModeDisplayName(timeMode)).Field("text", written);
            json->Field("note", NoteText(time, timeMode, flags));
            json->EndObject();
        } else {
            table->AddRow(
                {number, timeMode.mName, written, ModeDisplayName(timeMode), NoteText(time, timeMode, flags)});
        }
    }
    // Closes the array and the outer object that were opened before the loop. The table is printed
    // only now because its column widths depend on every row.
    if (json) {
        json->EndArray();
        json->EndObject();
        json->Finish();
    } else {
        table->Print(stdout);
    }
    return status;
}

}  // namespace

const Command kCommand_Show{
    kName,
    "one time in every display mode, with ticks and exact seconds",
    "vemtari show TEXT --from SRC [--rate RATE] [--sample-rate RATE] [options]",
    kDescription,
    kOptions,
    kExamples,
    &RunShow,
};

}  // namespace vemtari::cli
