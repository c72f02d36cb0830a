// The library's reports, worded for a user.
#include "Reports.h"

#include <span>
#include <string_view>

#include <vemtari/vemtari.h>

#include "Diagnostics.h"
#include "Conform.h"

namespace vemtari::cli {
namespace {

// What a condition of the library means to a user. An empty function matches any.
struct Wording {
    // Compared character for character with the condition in the report, spaces included. If the
    // library rewords an expression, its entry stops matching and the general message is used.
    std::string_view mCondition;
    std::string_view mFunction;
    // Must not be empty, because HandleReport() takes an empty text to mean that no entry matched.
    std::string_view mText;
};

// The two "false" entries are told apart by their function alone; a "false" from any other
// function matches neither.
constexpr Wording kAssertionWordings[] = {
    {"inFrames != 1", "",
     "drop-frame timecode has no such label at the start of this minute (drop-frame skips the first labels "
     "of every minute not divisible by ten); it was read as the frame before the minute's first frame"},
    {"!(frames > frameRate.GetValue() && frameRate.GetValue() >= 1)", "",
     "the last field counts more frames than one second holds and could be carried into seconds only in part"},
    {"!inTimecodeString.empty()", "", "empty text was read as zero"},
    {"inFrameRate != kFrameRate_Zero", "", "a mode that counts in a given rate was given none"},
    {"false", "vemtari::GetTimeDisplayForFrameRate",
     "the rate has no timecode mode of its own; 29.97 drop-frame timecode was used instead"},
    {"false", "vemtari::GetFrameRateForTimeDisplay", "the display mode is unknown; it counts in no rate"},
    {"rowBytes != 0", "", "the pixel format has no row size (it is compressed, unknown or the width is 0)"},
    {"bufferSize != 0", "", "the pixel format has no frame size"},
    {"IsDV(inPixelFormat)", "", "the pixel format has no fixed frame size"},
    {"mNumerator > 0", "", "the pixel aspect ratio is unknown (its numerator is 0)"},
    {"mDenominator > 0", "", "the pixel aspect ratio has a zero denominator"},
};

// Kept apart from the assertions because "inFrameRate != kFrameRate_Zero" occurs in both tables
// with different words. The kind of the report picks the table.
constexpr Wording kContractWordings[] = {
    {"inFrameRate != kFrameRate_Zero", "", "frames were counted at the zero rate"},
    {"inFrameRate.GetTicksPerFrame() != 0", "", "frames were counted at a rate of 0 ticks per frame"},
    {"inValue != 0", "", "a division by zero"},
};

// Carries the words of a contract report from HandleReport() to TakeContractReport(). It holds one
// report: a second one before the first is taken replaces it.
std::string sContractReport;

std::string_view FindWording(std::span<const Wording> inWordings, std::string_view inCondition,
                             std::string_view inFunction) {
    // The first match wins. The view returned refers to a string literal in a table, so it stays
    // valid for the whole run.
    for (const Wording& wording : inWordings) {
        if (wording.mCondition == inCondition && (wording.mFunction.empty() || wording.mFunction == inFunction))
            return wording.mText;
    }
    return {};
}

orlisk::debug::Answer HandleReport(const orlisk::debug::Report& inReport) {
    const std::string_view condition = inReport.condition;
    const std::string_view function = inReport.function;
    if (inReport.kind == orlisk::debug::Report::Kind::Contract) {
        const std::string_view text = FindWording(kContractWordings, condition, function);
        sContractReport =
            text.empty() ? "its input contract \"" + std::string(condition) + "\" does not hold" : std::string(text);
        // The second member stays false, unlike in the answer to an assertion below, so that this
        // site is not silenced and a later value that breaks the same contract gets its own
        // report.
        return {false, false};
    }
    const std::string_view text = FindWording(kAssertionWordings, condition, function);
    if (!text.empty()) {
        PrintWarning(text);
    } else {
        // For an unlisted condition the message quotes the library's own expression, and its
        // function when the report gives one, so that the user has something to search for.
        std::string message = "the library met a value it did not expect (\"" + std::string(condition) + "\"";
        if (!function.empty()) message += " in " + std::string(function);
        message += ") and went on with a fallback; check this result";
        PrintWarning(message);
    }
    return {false, true};
}

}  // namespace

void InstallReportHandler() { orlisk::debug::SetReportHandler(&HandleReport); }

std::string TakeContractReport() {
    std::string report;
    // The swap leaves the stored text empty, so a report is handed out once and cannot be attached
    // to the error of a later value.
    report.swap(sContractReport);
    return report;
}

}  // namespace vemtari::cli
