// vemtari par: a pixel aspect ratio, its legacy correction and sizes in square pixels.
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include <vemtari/conform/ModeNames.h>
#include "Table.h"
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

// Resolves one ratio given as a name or as numbers, then reports its description, the named ratios
// it equals, its legacy status and, on request, a size converted both ways. RunAspectRatio drives
// it all: it checks the usage, gets the ratio from ParseRatio, computes what both outputs share,
// and then writes either JSON or a list of fields. Misuse of the command line is thrown as
// UsageError, while a ratio that does not read is printed and turned into an exit status. The
// table of named ratios serves parsing, spelling hints and matching alike.
constexpr std::string_view kName = "par";

constexpr OptionSpec kOptions[] = {
    {"--size", "WxH", "also convert this size to and from square pixels, e.g. 720x480"},
};

// mRatio points at the library's own constant, so the table repeats no numbers and RatioText
// prints whatever terms the library holds. mName must be lower case, because ParseRatio lowers the
// input before comparing.
struct NamedRatio {
    std::string_view mName;
    const PixelAspectRatio* mRatio;
    std::string_view mConstant;
};

// The library's named ratios but the two placeholders (numerator 0), current ones first.
constexpr NamedRatio kNamedRatios[] = {
    {"square", &kPixelAspectRatio_Square, "kPixelAspectRatio_Square"},
    {"dvntsc", &kPixelAspectRatio_DVNTSC, "kPixelAspectRatio_DVNTSC"},
    {"dvntsc-wide", &kPixelAspectRatio_DVNTSCWide, "kPixelAspectRatio_DVNTSCWide"},
    {"dvpal", &kPixelAspectRatio_DVPAL, "kPixelAspectRatio_DVPAL"},
    {"dvpal-wide", &kPixelAspectRatio_DVPALWide, "kPixelAspectRatio_DVPALWide"},
    {"anamorphic", &kPixelAspectRatio_Anamorphic, "kPixelAspectRatio_Anamorphic"},
    {"hd-anamorphic-1080", &kPixelAspectRatio_HDAnamorphic1080, "kPixelAspectRatio_HDAnamorphic1080"},
    {"dvcpro-hd", &kPixelAspectRatio_DVCProHD, "kPixelAspectRatio_DVCProHD"},
    {"dvntsc-incorrect", &kPixelAspectRatio_DVNTSC_Incorrect, "kPixelAspectRatio_DVNTSC_Incorrect"},
    {"dvntsc-wide-incorrect", &kPixelAspectRatio_DVNTSCWide_Incorrect, "kPixelAspectRatio_DVNTSCWide_Incorrect"},
    {"dvpal-incorrect", &kPixelAspectRatio_DVPAL_Incorrect, "kPixelAspectRatio_DVPAL_Incorrect"},
    {"dvpal-too-precise", &kPixelAspectRatio_DVPAL_TooPrecise, "kPixelAspectRatio_DVPAL_TooPrecise"},
    {"dvpal-wide-incorrect", &kPixelAspectRatio_DVPALWide_Incorrect, "kPixelAspectRatio_DVPALWide_Incorrect"},
};
// Adding or removing a row stops the build here until the count is changed too, a reminder that
// the command's help text also spells out the names by hand.
static_assert(std::size(kNamedRatios) == 13, "the 15 named ratios but the unknown and the any ratio");

std::string RatioNames() {
    std::string names;
    for (const NamedRatio& named : kNamedRatios) {
        if (!names.empty()) names += ", ";
        names += named.mName;
    }
    return names;
}

// The whole text must be digits: "10x" fails because from_chars stops before the end, and
// 4294967296 fails because it overflows 32 bits. The test for an empty text comes first since
// inDigits[0] is read right after it.
bool ParseTerm(std::string_view inDigits, std::uint32_t& outValue) {
    if (inDigits.empty() || inDigits[0] < '0' || inDigits[0] > '9') return false;
    const auto result = std::from_chars(inDigits.data(), inDigits.data() + inDigits.size(), outValue);
    return result.ec == std::errc() && result.ptr == inDigits.data() + inDigits.size();
}

// A ratio from "N/D", "N:D", a whole number or a name; ValueError for anything else.
PixelAspectRatio ParseRatio(std::string_view inText) {
    // Trimming and lowering apply only to the copy used for matching, so " DVNTSC " finds dvntsc
    // while the error messages quote the text as it was given.
    const std::string text = ToLowerAscii(Trim(inText));
    for (const NamedRatio& named : kNamedRatios) {
        if (named.mName == text) return *named.mRatio;
    }
    // Splits at the first separator only. In "10:11:12" the second term becomes "11:12", which
    // ParseTerm rejects at the colon. A whole number such as "2" has no separator and keeps the
    // denominator 1, giving 2/1. Spaces around the separator are rejected too, since each term
    // must start with a digit.
    const std::size_t slash = text.find_first_of("/:");
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
    const bool read = slash == std::string::npos ? ParseTerm(text, numerator)
                                                 : ParseTerm(std::string_view(text).substr(0, slash), numerator) &&
                                                       ParseTerm(std::string_view(text).substr(slash + 1), denominator);
    if (!read) {
        std::vector<std::string_view> names;
        for (const NamedRatio& named : kNamedRatios) names.push_back(named.mName);
        std::string message = Quote(inText) + " is not a pixel aspect ratio";
        // A near miss of a name gets just the suggestion; the full list of names and the N/D form
        // are shown only when nothing is close.
        if (const std::string_view hint = ClosestMatch(text, names); !hint.empty())
            message += "; did you mean " + std::string(hint) + "?";
        else
            message += ": expected N/D with 32-bit terms, e.g. 10/11, or a name: " + RatioNames();
        throw ValueError(message);
    }
    // Zero reads as a number, so "0", "0/1" and "1/0" get past ParseTerm and have to be turned
    // away here, before a ratio is built from them.
    if (numerator == 0 || denominator == 0)
        throw ValueError(Quote(inText) + " is not a pixel aspect ratio: both terms must be above zero");
    return PixelAspectRatio(numerator, denominator);
}

std::string RatioText(PixelAspectRatio inRatio) {
    return UIntText(inRatio.GetNumerator()) + "/" + UIntText(inRatio.GetDenominator());
}

// The named ratios equal to inRatio under the library's tolerant comparison.
std::vector<const NamedRatio*> Matches(PixelAspectRatio inRatio) {
    // Returns every match in table order, because a tolerance lets one ratio equal several names.
    // 9091/10000 is 0.9091 and matches dvntsc (10/11 = 0.90909...), whereas 648/720 is 0.9, about
    // 0.009 away, and does not.
    std::vector<const NamedRatio*> matches;
    for (const NamedRatio& named : kNamedRatios) {
        if (*named.mRatio == inRatio) matches.push_back(&named);
    }
    return matches;
}

struct Sizes {
    orlisk::geom::PointT<std::int32_t> mToSquare;
    orlisk::geom::PointT<std::int32_t> mFromSquare;
};

// Both conversions start from the same inSize, so the second does not undo the first. For 720x480
// at 10/11, to square is 720 * 10 / 11 = 654.5..., rounded to 655, and from square is 720 * 11 /
// 10 = 792.
Sizes Convert(const FrameSize& inSize, PixelAspectRatio inRatio) {
    const orlisk::geom::PointT<std::int32_t> size{inSize.mWidth, inSize.mHeight};
    return {AdjustPixelAspectDimensionToSquarePixelDimension(size, inRatio),
            AdjustSquarePixelDimensionToPixelAspectDimension(size, inRatio)};
}

std::string PointText(orlisk::geom::PointT<std::int32_t> inPoint) {
    return IntText(inPoint.x) + "x" + IntText(inPoint.y);
}

// Writes a key and its object, so the caller must have an object open in ioJson. Using it for both
// the given and the corrected ratio keeps the two blocks the same shape.
void WriteSizesJson(JsonWriter& ioJson, std::string_view inKey, const Sizes& inSizes) {
    ioJson.Key(inKey).BeginObject();
    ioJson.Key("to_square")
        .BeginObject()
        .Field("width", inSizes.mToSquare.x)
        .Field("height", inSizes.mToSquare.y)
        .EndObject();
    ioJson.Key("from_square")
        .BeginObject()
        .Field("width", inSizes.mFromSquare.x)
        .Field("height", inSizes.mFromSquare.y)
        .EndObject();
    ioJson.EndObject();
}

int RunAspectRatio(const Arguments& inArguments) {
    std::optional<FrameSize> size;
    // Read before the ratio, so a bad --size is reported even when the ratio is bad as well.
    if (const std::string* text = inArguments.Value("--size"); text != nullptr)
        size = ParseFrameSize(*text, "--size", kName);
    const auto& texts = inArguments.Positionals();
    // An unquoted "10 / 11" arrives as three words and ends here.
    if (texts.size() != 1) {
        throw UsageError("'vemtari par' takes one RATIO, not " + IntText(static_cast<std::int64_t>(texts.size())),
                         std::string(kName));
    }

    const ValueScope scope("argument 1");
    PixelAspectRatio ratio;
    // Only ValueError is handled here; any other exception goes on to the caller. Nothing has been
    // written to stdout yet, so a failed value leaves no half-finished JSON behind.
    try {
        ratio = ParseRatio(texts[0]);
    } catch (const ValueError& error) {
        PrintError(error.what());
        return kExitStatus_ValueFailed;
    }
    const bool legacy = IsLegacyPixelAspectRatio(ratio);
    // Computed for every ratio, because the JSON has a "corrected" object even when "legacy" is
    // false. The text output mentions the correction only for a legacy ratio.
    const PixelAspectRatio corrected = CorrectLegacyPixelAspectRatio(ratio);
    const std::vector<const NamedRatio*> matches = Matches(ratio);
    const std::string description = ToUtf8(PixelAspectRatioDescription(ratio));

    if (inArguments.Json()) {
        JsonWriter json(stdout);
        json.BeginObject();
        json.Field("input", Trim(texts[0])).Field("ratio", RatioText(ratio));
        json.Field("numerator", ratio.GetNumerator()).Field("denominator", ratio.GetDenominator());
        json.Field("value", ratio.ToDouble()).Field("text", ToUtf8(ratio.GetDisplayString()));
        json.Field("description", description);
        json.Key("matches").BeginArray();
        for (const NamedRatio* named : matches) json.String(named->mName);
        json.EndArray();
        json.Field("legacy", legacy);
        json.Key("corrected").BeginObject();
        json.Field("ratio", RatioText(corrected)).Field("description", ToUtf8(PixelAspectRatioDescription(corrected)));
        json.EndObject();
        // The keys "size" and "sizes" exist only when --size was given, and "corrected_sizes" only
        // when the ratio is legacy too, so scripts must test for them.
        if (size) {
            json.Key("size").BeginObject().Field("width", size->mWidth).Field("height", size->mHeight).EndObject();
            WriteSizesJson(json, "sizes", Convert(*size, ratio));
            if (legacy) WriteSizesJson(json, "corrected_sizes", Convert(*size, corrected));
        }
        json.EndObject();
        json.Finish();
        return kExitStatus_Success;
    }

    std::vector<std::pair<std::string, std::string>> fields = {
        {"ratio", RatioText(ratio) + " = " + ToUtf8(ratio.GetDisplayString())},
        {"description", description},
    };
    std::string names;
    for (const NamedRatio* named : matches) {
        if (!names.empty()) names += ", ";
        // Shows the named ratio's own terms, which may differ from the ones typed because the
        // match is by tolerance.
        names +=
            std::string(named->mName) + " (" + RatioText(*named->mRatio) + ", " + std::string(named->mConstant) + ")";
    }
    fields.emplace_back("equal to", names.empty() ? "no named ratio (within 0.001)" : names);
    fields.emplace_back("legacy", legacy ? "yes: older data's ratio, corrected to " + RatioText(corrected) + ", " +
                                               ToUtf8(PixelAspectRatioDescription(corrected))
                                         : "no");
    if (size) {
        const Sizes sizes = Convert(*size, ratio);
        const std::string given = IntText(size->mWidth) + "x" + IntText(size->mHeight);
        fields.emplace_back("to square", given + " at " + RatioText(ratio) + " shows as " + PointText(sizes.mToSquare) +
                                             " square pixels");
        fields.emplace_back("from square",
                            given + " square pixels take " + PointText(sizes.mFromSquare) + " at " + RatioText(ratio));
        if (legacy) {
            // Converts the original size again at the corrected ratio instead of adjusting the
            // widths above, which are already rounded.
            const Sizes fixed = Convert(*size, corrected);
            fields.emplace_back("corrected", "at " + RatioText(corrected) + ": to square " +
                                                 PointText(fixed.mToSquare) + ", from square " +
                                                 PointText(fixed.mFromSquare));
        }
    }
    PrintFields(stdout, fields);
    return kExitStatus_Success;
}

}  // namespace

// The sample output repeats the field labels and wording built in RunAspectRatio, so a change
// there has to be made here as well.
const Command kCommand_AspectRatio{
    kName,
    "a pixel aspect ratio, its legacy correction and square-pixel sizes",
    "vemtari par RATIO [--size WxH] [--json]",
    "Describes a pixel aspect ratio (the width of one pixel divided by its height), given as N/D\n"
    "(or N:D, or a whole number) or by name: square, dvntsc, dvntsc-wide, dvpal, dvpal-wide,\n"
    "anamorphic, hd-anamorphic-1080, dvcpro-hd, and the legacy dvntsc-incorrect,\n"
    "dvntsc-wide-incorrect, dvpal-incorrect, dvpal-too-precise, dvpal-wide-incorrect. Ratios\n"
    "compare by value within 0.001, as the library compares them. It says whether the ratio is a\n"
    "legacy one (computed from 720-pixel widths, or too precise) and what it corrects to. With\n"
    "--size, the width converted to square pixels (what the frame shows as on a square-pixel\n"
    "display) and from square pixels (the width this ratio needs for a square-pixel size),\n"
    "rounded to whole pixels; heights do not change.\n",
    kOptions,
    "  $ vemtari par dvntsc --size 720x480\n"
    "  ratio        10/11 = 0.9091\n"
    "  description  D1/DV NTSC (0.9091)\n"
    "  equal to     dvntsc (10/11, kPixelAspectRatio_DVNTSC)\n"
    "  legacy       no\n"
    "  to square    720x480 at 10/11 shows as 655x480 square pixels\n"
    "  from square  720x480 square pixels take 792x480 at 10/11\n"
    "  $ vemtari par 648/720\n"
    "  $ vemtari par 1920/1440 --size 1440x1080 --json\n",
    &RunAspectRatio,
};

}  // namespace vemtari::cli
