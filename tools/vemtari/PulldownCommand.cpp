// vemtari pulldown: where the film frames of a 3:2 pulldown land among the video frames,
// and which film frame a video frame shows. The mapping, its limits and the added and
// marked frames are the conform library's (vemtari/conform/Pulldown.h); the command reads
// the numbers, prints the table and writes the JSON.
#include <charconv>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "Diagnostics.h"
#include "Json.h"
#include <vemtari/conform/ModeNames.h>
#include <vemtari/conform/Pulldown.h>
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {
namespace {

constexpr std::string_view kName = "pulldown";

// The default named in the --cadence text is the value CadenceOf returns when the option is
// absent; the two have to change together.
constexpr OptionSpec kOptions[] = {
    {"--cadence", "N", "the cadence phase, 1 to 10 (default 5: film 0 1 2 3 on video 0 1 3 4)"},
    {"--video", "", "the numbers are 29.97 video frames: name the film frame each shows"},
};

// The frame limits are spelled out as numbers in this text, while RunPulldown checks against
// LastPulldownFilmFrame() and LastPulldownVideoFrame(), so a change of those limits has to be
// repeated here.
constexpr std::string_view kDescription =
    "Maps 23.976 film frames to the 29.97 video frames a 3:2 pulldown puts them on: every four\n"
    "film frames fill a group of five video frames, and the cadence phase says where in the\n"
    "group each lands and which video frame is left for the pulldown's mixed fields. FRAME is a\n"
    "frame number from 0, FIRST-LAST a range of them (both included); several may be given.\n"
    "\n"
    "Each line gives the film frame, the video frame it lands on, and \"marked\" for the marked\n"
    "frame: the video frame after the added one, as the library marks it. Phases 1 to 5 report\n"
    "the mark, 6 to 10 never do (6 to 10 step through the same five placements from another\n"
    "start); video frame 0 is never marked.\n"
    "\n"
    "With --video the numbers are video frames, and each line gives the film frame it shows, or\n"
    "\"-\" and \"added\" for the frame made of the fields of its neighbours.\n"
    "\n"
    "Film frames go up to 870574251 and video frames up to 1088217814, about 420 days: the\n"
    "longest time the library's ticks hold.\n";

constexpr std::string_view kExamples =
    "  $ vemtari pulldown 0-4\n"
    "  FILM  VIDEO  MARK\n"
    "     0      0\n"
    "     1      1\n"
    "     2      3  marked\n"
    "     3      4\n"
    "     4      5\n"
    "  $ vemtari pulldown --cadence 1 1\n"
    "  FILM  VIDEO  MARK\n"
    "     1      2  marked\n"
    "  $ vemtari pulldown --video 0-4\n"
    "  VIDEO  FILM  MARK\n"
    "      0     0\n"
    "      1     1\n"
    "      2     -  added\n"
    "      3     2  marked\n"
    "      4     3\n";

// Both ends are included, and ReadRange returns only ranges with 0 <= mFirst <= mLast, so the loop
// in RunPulldown runs at least once for each.
struct Range {
    std::int64_t mFirst;
    std::int64_t mLast;
};

// Reads a plain decimal number, or gives nullopt. Eighteen digits stay below the largest
// std::int64_t, so an overlong number is turned away before parsing. The test of the first
// character is needed because from_chars accepts a minus sign for a signed type.
std::optional<std::int64_t> ReadFrame(std::string_view inText) {
    if (inText.empty() || inText.size() > 18 || inText[0] < '0' || inText[0] > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto result = std::from_chars(inText.data(), inText.data() + inText.size(), value);
    // from_chars stops quietly at the first character that is no digit, so the end pointer is
    // compared too: "12x" would otherwise read as 12.
    if (result.ec != std::errc() || result.ptr != inText.data() + inText.size()) return std::nullopt;
    return value;
}

// "N" or "FIRST-LAST"; ValueError naming the text when it is neither or out of range.
Range ReadRange(std::string_view inText, std::int64_t inLast, std::string_view inUnit) {
    // The search starts at the second character, so a leading dash is never taken as the
    // separator: "-5" goes to ReadFrame whole and fails there. "0-23" splits into "0" and "23",
    // while "5-" leaves an empty second half, which fails as well.
    const std::size_t dash = inText.find('-', 1);
    const std::optional<std::int64_t> first = ReadFrame(inText.substr(0, dash));
    const std::optional<std::int64_t> last =
        dash == std::string_view::npos ? first : ReadFrame(inText.substr(dash + 1));
    if (!first || !last) {
        throw ValueError(Quote(inText) + " is not a " + std::string(inUnit) +
                         " frame number or range: expected N or FIRST-LAST, e.g. 0-23");
    }
    // Limits are checked before the order of the ends, so a range that breaks both rules is
    // reported as out of range.
    if (*first > inLast || *last > inLast) {
        throw ValueError(Quote(inText) + ": " + std::string(inUnit) + " frames go up to " + IntText(inLast));
    }
    if (*first > *last) throw ValueError(Quote(inText) + " is a range that ends before it starts");
    return {*first, *last};
}

// A bad cadence is a UsageError and ends the command, unlike a bad frame number, which RunPulldown
// reports before going on. The bounds are checked before the cast, so the cast yields a phase from
// 1 to 10.
PulldownCadence CadenceOf(const Arguments& inArguments) {
    const std::string* text = inArguments.Value("--cadence");
    if (text == nullptr) return kPulldownCadence_MarkedPhase5;
    const std::optional<std::int64_t> value = ReadFrame(*text);
    if (!value || *value < kPulldownCadence_MarkedPhase1 || *value > kPulldownCadence_UnmarkedPhase5)
        throw UsageError("bad cadence " + Quote(*text) + " for --cadence: expected 1 to 10", std::string(kName));
    return static_cast<PulldownCadence>(*value);
}

std::string Padded(const std::string& inText, std::size_t inWidth) {
    // The comparison comes first because the sizes are unsigned: for a text wider than the column
    // the subtraction would wrap to a huge count. Such a text is returned whole, not cut.
    return std::string(inWidth > inText.size() ? inWidth - inText.size() : 0, ' ') + inText;
}

// Works in two passes: the first reads every argument, reports the bad ones and finds the largest
// number, the second maps and prints the good ranges. A bad argument therefore doesn't suppress
// the output of the others, but it does make the exit status kExitStatus_ValueFailed.
int RunPulldown(const Arguments& inArguments) {
    const PulldownCadence cadence = CadenceOf(inArguments);
    const bool fromVideo = inArguments.Has("--video");
    const auto& texts = inArguments.Positionals();
    if (texts.empty()) throw UsageError("'vemtari pulldown' takes a FRAME or FIRST-LAST", std::string(kName));

    std::vector<std::optional<Range>> ranges;
    int status = kExitStatus_Success;
    std::int64_t largest = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Stands outside the try block so that it is still alive when the catch clause prints the
        // error. Arguments are counted from 1.
        const ValueScope scope("argument " + IntText(static_cast<std::int64_t>(i + 1)));
        try {
            ranges.push_back(ReadRange(texts[i], fromVideo ? LastPulldownVideoFrame() : LastPulldownFilmFrame(),
                                       fromVideo ? "video" : "film"));
            // Reached only when ReadRange did not throw, so a rejected number cannot widen the
            // columns. If every argument fails, largest stays 0 and the table is just its heading.
            largest = std::max(largest, ranges.back()->mLast);
        } catch (const ValueError& error) {
            PrintError(error.what());
            ranges.push_back(std::nullopt);
            status = kExitStatus_ValueFailed;
        }
    }

    const std::string_view first = fromVideo ? "VIDEO" : "FILM";
    const std::string_view second = fromVideo ? "FILM" : "VIDEO";
    // The columns are as wide as the largest number in them can be: a film frame lands on a
    // video frame below 5/4 of it plus 4, a video frame shows a film frame below itself.
    const std::size_t width = std::max(second.size(), IntText(fromVideo ? largest : largest * 5 / 4 + 4).size());
    const std::size_t firstWidth = std::max(first.size(), IntText(largest).size());

    std::optional<JsonWriter> json;
    if (inArguments.Json()) {
        json.emplace(stdout);
        json->BeginObject();
        json->Field("cadence", static_cast<int>(cadence));
        json->Field("marks", PulldownCadenceMarks(cadence));
        json->Field("film_rate", ExactRateText(PulldownFilmRate()))
            .Field("video_rate", ExactRateText(PulldownVideoRate()));
        // The object and this array stay open through the loop over the ranges and are closed
        // after it. Rejected arguments leave no entry in them.
        json->Key("frames").BeginArray();
    } else {
        WriteOut(stdout,
                 Padded(std::string(first), firstWidth) + "  " + Padded(std::string(second), width) + "  MARK\n");
    }
    for (const std::optional<Range>& range : ranges) {
        if (!range) continue;
        for (std::int64_t n = range->mFirst; n <= range->mLast; ++n) {
            // ReadRange and CadenceOf checked the numbers: both mappings answer.
            std::optional<std::int64_t> other;
            bool marked = false;
            if (fromVideo) {
                const std::optional<PulldownShown> shown = VideoFrameToFilm(n, cadence);
                if (!shown) break;
                // Empty for an added frame, which has no film frame of its own; this becomes null
                // in JSON and "-" in the table. In the other direction a value is always set, so
                // "added" can only appear with --video.
                other = shown->mFilm;
                marked = shown->mMarked;
            } else {
                const std::optional<PulldownLanding> landing = FilmFrameToVideo(n, cadence);
                if (!landing) break;
                other = landing->mVideo;
                marked = landing->mMarked;
            }
            if (json) {
                json->BeginObject();
                json->Field(fromVideo ? "video" : "film", n);
                json->Key(fromVideo ? "film" : "video");
                if (other) {
                    json->Int(*other);
                } else {
                    json->Null();
                }
                json->Field("marked", marked);
                if (fromVideo) json->Field("added", !other.has_value());
                json->EndObject();
                continue;
            }
            std::string line = Padded(IntText(n), firstWidth) + "  " + Padded(other ? IntText(*other) : "-", width);
            if (marked) line += "  marked";
            if (!other) line += "  added";
            line += '\n';
            WriteOut(stdout, line);
        }
    }
    if (json) {
        json->EndArray();
        json->EndObject();
        json->Finish();
    }
    return status;
}

}  // namespace

// Ties the texts and options above to RunPulldown, which returns the exit status.
const Command kCommand_Pulldown{
    kName,
    "map 23.976 film frames to 29.97 video frames under 3:2 pulldown",
    "vemtari pulldown [--cadence N] [--video] FRAME|FIRST-LAST...",
    kDescription,
    kOptions,
    kExamples,
    &RunPulldown,
};

}  // namespace vemtari::cli
