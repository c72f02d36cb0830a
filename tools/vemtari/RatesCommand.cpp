// vemtari rates and vemtari modes: the named rates and the display modes.
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include "Table.h"
#include <vemtari/conform/Strings.h>
#include "TimeOptions.h"
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Prints two reference listings, the named rates and the display modes, each as an aligned table
// or, with --json, as one JSON document. Both runners refuse positional values first, then branch
// on the output form. The two forms of a listing walk the same source, TableRates() or ModeRows(),
// so they hold the same entries in the same order. The rates listing also searches ModeRows() for
// the timecode modes that count in each rate. The Command records at the end tie the help texts to
// the runners and share this empty option list; --json is read through Arguments::Json() instead.
constexpr std::span<const OptionSpec> kOptions{};

// Quotes just the first surplus value. It throws, so the runners call it before they write
// anything, and a refused call leaves stdout empty.
void RequireNoValues(const Arguments& inArguments, std::string_view inName) {
    if (!inArguments.Positionals().empty()) {
        throw UsageError("'vemtari " + std::string(inName) + "' takes no values, not " +
                             Quote(inArguments.Positionals()[0]),
                         std::string(inName));
    }
}

// The rate as the library's stream output writes it: "29.97", "23.976".
std::string StreamText(FrameRate inRate) {
    std::ostringstream stream;
    stream << inRate;
    return stream.str();
}

// The timecode modes that count in inRate: "29.97df 29.97ndf".
std::vector<std::string_view> TimecodeModesAt(FrameRate inRate) {
    // Holds views, not copies of the names, so the result is good only while the text behind the
    // rows' mName lives.
    std::vector<std::string_view> names;
    for (const ModeRow& row : ModeRows()) {
        // mFormat is tested first because the later parts of the condition dereference it. A row
        // that takes a rate has none of its own to compare, and the form test keeps out formats at
        // the same rate whose text is not timecode.
        if (row.mFormat != nullptr && !row.TakesRate() && !row.IsMilliseconds() &&
            row.mFormat->mForm == TimecodeForm::kTimecode && row.mFormat->GetFrameRate() == inRate)
            names.push_back(row.mName);
    }
    return names;
}

// The C++ name of the library's constant for inRate ("kFrameRate_VideoNTSC"), or an empty
// view for a rate no constant names.
std::string_view ConstantName(FrameRate inRate) {
    // The first match wins: if two constants stood for one rate, the earlier entry would name it.
    for (const NamedFrameRate& named : NamedFrameRates())
        if (*named.mRate == inRate) return named.mName;
    return {};
}

std::string Joined(const std::vector<std::string_view>& inNames) {
    std::string text;
    for (const std::string_view name : inNames) {
        // The space goes in front of a name once there is text, so none is left at either end and
        // an empty list gives an empty cell.
        if (!text.empty()) text += ' ';
        text += name;
    }
    return text;
}

int RunRates(const Arguments& inArguments) {
    RequireNoValues(inArguments, "rates");
    if (inArguments.Json()) {
        JsonWriter json(stdout);
        json.BeginObject().Key("rates").BeginArray();
        for (const FrameRate rate : TableRates()) {
            json.BeginObject();
            json.Field("name", RateName(rate));
            // A rate without a constant gets an explicit null, so every object has the same keys.
            // The table leaves the cell blank instead.
            if (const std::string_view constant = ConstantName(rate); !constant.empty())
                json.Field("constant", constant);
            else
                json.Key("constant").Null();
            // A whole number of ticks keeps fractional rates exact: at 30000/1001 a frame lasts
            // 254016000000 * 1001 / 30000 = 8475667200 ticks.
            json.Field("ticks_per_frame", rate.GetTicksPerFrame());
            json.Field("exact", ExactRateText(rate)).Field("value", rate.GetValue());
            json.Field("text", StreamText(rate)).Field("description", ToUtf8(FrameRateDescription(rate)));
            json.Key("timecode_modes").BeginArray();
            for (const std::string_view mode : TimecodeModesAt(rate)) json.String(mode);
            json.EndArray();
            json.EndObject();
        }
        json.EndArray().EndObject();
        json.Finish();
        return kExitStatus_Success;
    }
    // The cells of AddRow below match these columns by position alone. Table only pads or cuts a
    // row to the column count, so two swapped cells would go unnoticed.
    Table table({{"NAME", Table::kAlign_Right},
                 {"CONSTANT"},
                 {"TICKS/FRAME", Table::kAlign_Right},
                 {"EXACT", Table::kAlign_Right},
                 {"DESCRIPTION"},
                 {"TIMECODE"}});
    for (const FrameRate rate : TableRates()) {
        table.AddRow({RateName(rate), std::string(ConstantName(rate)), IntText(rate.GetTicksPerFrame()),
                      ExactRateText(rate), ToUtf8(FrameRateDescription(rate)), Joined(TimecodeModesAt(rate))});
    }
    table.Print(stdout);
    return kExitStatus_Success;
}

// The kinds other than Timecode are settled first, because the lines after them dereference
// mFormat. A row fixed at 25 ends at the last line and gives "25 fps".
std::string CountsIn(const ModeRow& inRow) {
    if (inRow.mKind == ModeKind::Rational) return "[@RATE fps]";
    if (inRow.mKind == ModeKind::Fcp7) return "@TIMEBASE[ntsc] fps";
    if (inRow.mKind == ModeKind::Otio) return "@RATE fps";
    if (inRow.mKind != ModeKind::Timecode) return "-";
    if (inRow.TakesRate()) return inRow.mFormat->mForm == TimecodeForm::kTimecode ? "@RATE Hz" : "@RATE fps";
    if (inRow.IsMilliseconds()) return "1000 a second";
    return RateName(inRow.mFormat->GetFrameRate()) + " fps";
}

// The library's display name of a display mode, else the tool's words.
std::string ModeDescription(const ModeRow& inRow) {
    // The kind is tested before mFormat is read. A timecode row marked kTimeDisplay_FromFrameRate
    // has no display mode for the library to describe, so it is worded like the tool's own forms.
    if (inRow.mKind != ModeKind::Timecode || inRow.mFormat->mTimeDisplay == kTimeDisplay_FromFrameRate)
        return inRow.Words();
    return ToUtf8(TimeDisplayDescription(inRow.mFormat->mTimeDisplay));
}

// A row at a rate of its own, or at the example rate of its kind.
TimeMode ExampleMode(const ModeRow& inRow) {
    // A rate is passed for every row, fixed or not, so callers need not ask which rows take one.
    return MakeTimeMode(inRow, inRow.IsSamples() ? kFrameRate_Audio48000 : kFrameRate_Film24);
}

int RunModes(const Arguments& inArguments) {
    RequireNoValues(inArguments, "modes");
    if (inArguments.Json()) {
        JsonWriter json(stdout);
        json.BeginObject().Key("modes").BeginArray();
        for (const ModeRow& row : ModeRows()) {
            const bool timecode = row.mKind == ModeKind::Timecode;
            // Relies on && stopping early: mFormat is read only for timecode rows. The
            // "drop_frame" and "audio" fields below lean on the same guard.
            const bool displayMode = timecode && row.mFormat->mTimeDisplay != kTimeDisplay_FromFrameRate;
            json.BeginObject();
            if (displayMode)
                json.Field("mode", static_cast<int>(row.mFormat->mTimeDisplay));
            else
                json.Key("mode").Null();
            json.Field("name", row.mName).Field("description", ModeDescription(row));
            // A mode that takes a rate has none to state here, so it writes null and sets
            // "takes_rate" to true below.
            if (timecode && !row.TakesRate())
                json.Field("rate", ExactRateText(row.mFormat->GetFrameRate()));
            else
                json.Key("rate").Null();
            json.Field("takes_rate", row.TakesRate());
            json.Field("form", row.Form()).Field("example", ExampleMode(row).Example());
            json.Field("drop_frame", timecode && row.mFormat->IsDropFrame());
            json.Field("audio", timecode && displayMode && IsTimeDisplayFormatAudio(row.mFormat->mTimeDisplay));
            json.EndObject();
        }
        json.EndArray().EndObject();
        json.Finish();
        return kExitStatus_Success;
    }
    Table table({{"MODE", Table::kAlign_Right}, {"NAME"}, {"DESCRIPTION"}, {"COUNTS IN"}, {"TEXT"}, {"EXAMPLE"}});
    for (const ModeRow& row : ModeRows()) {
        const bool displayMode =
            row.mKind == ModeKind::Timecode && row.mFormat->mTimeDisplay != kTimeDisplay_FromFrameRate;
        // The table shows the name as a user types it, with its rate syntax attached. The JSON
        // form keeps the bare name and states "takes_rate" apart, so a script need not split the
        // two.
        table.AddRow({displayMode ? IntText(row.mFormat->mTimeDisplay) : "",
                      std::string(row.mName) + std::string(row.RateSyntax()), ModeDescription(row), CountsIn(row),
                      row.Form(), ExampleMode(row).Example()});
    }
    table.Print(stdout);
    return kExitStatus_Success;
}

}  // namespace

// The 0.075 % limit in the description works out like this for 23.98: it lies about 0.017 % above
// 24000/1001 but 0.083 % below 24, so only 23.976 is near enough.
const Command kCommand_Rates{
    "rates",
    "the named frame and sample rates",
    "vemtari rates [--json]",
    "Lists the production rates of the library's timecode formats, slowest first: the name a\n"
    "mode takes after '@' (frames@29.97), the library's constant for it where it has one\n"
    "(kFrameRate_VideoNTSC), the length of one frame in ticks (254016000000 a second), the\n"
    "exact rate, the library's description and the timecode modes that count in it. Other\n"
    "rates are given as a number or a fraction (frames@7.5, frames@48000, frames@30000/1001).\n"
    "A value that is not a whole number of ticks per frame stands for the production rate\n"
    "within 0.075 % of it (29.97002997 and 29.970 are 29.97, 23.98 is 23.976); one near no\n"
    "production rate, or as near two, is refused.\n",
    kOptions,
    "  $ vemtari rates\n"
    "  $ vemtari rates --json\n",
    &RunRates,
};

// The description is fixed text that restates what the code decides: the rates 24 and 48000 come
// from ExampleMode() and "@RATE" from CountsIn(). A change there needs a matching edit here.
const Command kCommand_Modes{
    "modes",
    "the display modes and what they count in",
    "vemtari modes [--json]",
    "Lists the library's timecode formats: the display modes by their number, then the\n"
    "production rates without a display mode, with the name --from and --to take, the\n"
    "description, the rate the mode counts in (@RATE: the one the name is given), what its text\n"
    "looks like and an hour in it (frames and feet at 24, samples at 48000). Last come the\n"
    "tool's two exact forms, seconds and ticks. The library's descriptions label 29.97 and\n"
    "59.94 modes by their nominal 30 and 60 frames a second, and 23.976 as 24.\n",
    kOptions,
    "  $ vemtari modes\n"
    "  $ vemtari modes --json\n",
    &RunModes,
};

}  // namespace vemtari::cli
