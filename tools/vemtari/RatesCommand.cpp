// vemtari rates and vemtari modes: the named rates and the display modes.
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include "Table.h"
#include "Text.h"
#include "TimeOptions.h"

namespace vemtari::cli {
namespace {

constexpr std::span<const OptionSpec> kOptions{};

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
    std::vector<std::string_view> names;
    for (const ModeRow& row : ModeRows()) {
        if (row.mOwnRate != nullptr && *row.mOwnRate == inRate) names.push_back(row.mName);
    }
    return names;
}

std::string Joined(const std::vector<std::string_view>& inNames) {
    std::string text;
    for (const std::string_view name : inNames) {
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
        for (const NamedRate& named : NamedRates()) {
            const FrameRate rate = *named.mRate;
            json.BeginObject();
            json.Field("name", named.mName).Field("ticks_per_frame", rate.GetTicksPerFrame());
            json.Field("exact", ExactRateText(rate)).Field("value", rate.GetValue());
            json.Field("text", StreamText(rate)).Field("description", ToUtf8(FrameRateDescription(rate)));
            json.Field("constant", named.mConstant);
            json.Key("timecode_modes").BeginArray();
            for (const std::string_view mode : TimecodeModesAt(rate)) json.String(mode);
            json.EndArray();
            json.EndObject();
        }
        json.EndArray().EndObject();
        json.Finish();
        return kExitStatus_Success;
    }
    Table table({{"NAME", Table::kAlign_Right},
                 {"TICKS/FRAME", Table::kAlign_Right},
                 {"EXACT", Table::kAlign_Right},
                 {"DESCRIPTION"},
                 {"TIMECODE"},
                 {"CONSTANT"}});
    for (const NamedRate& named : NamedRates()) {
        const FrameRate rate = *named.mRate;
        table.AddRow({std::string(named.mName), IntText(rate.GetTicksPerFrame()), ExactRateText(rate),
                      ToUtf8(FrameRateDescription(rate)), Joined(TimecodeModesAt(rate)), std::string(named.mConstant)});
    }
    table.Print(stdout);
    return kExitStatus_Success;
}

std::string CountsIn(const ModeRow& inRow) {
    if (inRow.mKind != ModeKind::Timecode) return "-";
    if (inRow.mOwnRate == nullptr) return inRow.mTimeDisplay == kTimeDisplay_AudioSamples ? "@RATE Hz" : "@RATE fps";
    if (inRow.mTimeDisplay == kTimeDisplay_Milliseconds) return "1000 a second";
    return RateName(*inRow.mOwnRate) + " fps";
}

std::string ModeDescription(const ModeRow& inRow) {
    if (inRow.mKind != ModeKind::Timecode) return std::string(inRow.mWords);
    return ToUtf8(TimeDisplayDescription(inRow.mTimeDisplay));
}

int RunModes(const Arguments& inArguments) {
    RequireNoValues(inArguments, "modes");
    if (inArguments.Json()) {
        JsonWriter json(stdout);
        json.BeginObject().Key("modes").BeginArray();
        for (const ModeRow& row : ModeRows()) {
            const bool timecode = row.mKind == ModeKind::Timecode;
            json.BeginObject();
            if (timecode)
                json.Field("mode", static_cast<int>(row.mTimeDisplay));
            else
                json.Key("mode").Null();
            json.Field("name", row.mName).Field("description", ModeDescription(row));
            if (row.mOwnRate != nullptr)
                json.Field("rate", ExactRateText(*row.mOwnRate));
            else
                json.Key("rate").Null();
            json.Field("takes_rate", timecode && row.mOwnRate == nullptr);
            json.Field("form", row.mForm).Field("example", row.mExample);
            json.Field("drop_frame", timecode && IsTimeDisplayDropFrame(row.mTimeDisplay));
            json.Field("audio", timecode && IsTimeDisplayFormatAudio(row.mTimeDisplay));
            json.EndObject();
        }
        json.EndArray().EndObject();
        json.Finish();
        return kExitStatus_Success;
    }
    Table table({{"MODE", Table::kAlign_Right}, {"NAME"}, {"DESCRIPTION"}, {"COUNTS IN"}, {"TEXT"}, {"EXAMPLE"}});
    for (const ModeRow& row : ModeRows()) {
        const bool timecode = row.mKind == ModeKind::Timecode;
        const bool takesRate = timecode && row.mOwnRate == nullptr;
        table.AddRow({timecode ? IntText(row.mTimeDisplay) : "", std::string(row.mName) + (takesRate ? "@RATE" : ""),
                      ModeDescription(row), CountsIn(row), std::string(row.mForm), std::string(row.mExample)});
    }
    table.Print(stdout);
    return kExitStatus_Success;
}

}  // namespace

const Command kCommand_Rates{
    "rates",
    "the named frame and sample rates",
    "vemtari rates [--json]",
    "Lists the rates the library names, slowest first: the name a mode takes after '@'\n"
    "(frames@29.97), the length of one frame in ticks (254016000000 a second), the exact rate,\n"
    "the library's description, the timecode modes that count in it and the constant that holds\n"
    "it. Other rates are given as a number or a fraction (frames@7.5, frames@30000/1001); a rate\n"
    "must be a whole number of ticks per frame, which 29.970 is not: write 29.97.\n",
    kOptions,
    "  $ vemtari rates\n"
    "  $ vemtari rates --json\n",
    &RunRates,
};

const Command kCommand_Modes{
    "modes",
    "the display modes and what they count in",
    "vemtari modes [--json]",
    "Lists the display modes by the library's number, with the name --from and --to take, the\n"
    "library's description, the rate the mode counts in (@RATE: the one the name is given),\n"
    "what its text looks like and an example. Last come the tool's two exact forms, seconds and\n"
    "ticks. The library's descriptions label 29.97 and 59.94 modes by their nominal 30 and 60\n"
    "frames a second, and 23.976 as 24.\n",
    kOptions,
    "  $ vemtari modes\n"
    "  $ vemtari modes --json\n",
    &RunModes,
};

}  // namespace vemtari::cli
