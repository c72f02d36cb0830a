// What the commands that handle times share.
#include "TimeOptions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Diagnostics.h"
#include <vemtari/conform/Strings.h>
#include "Conform.h"

namespace vemtari::cli {

// Gathers what the commands that take times have in common: turning options into timecode flags,
// listing forms and modes for help texts, reading a required mode option, and describing a mode in
// words or JSON. The help lists are built from BinaryTimecodeLayouts() and ModeRows() at run time,
// so a row added there appears in the help without a change here.
TimecodeFlags TimecodeFlagsOf(const Arguments& inArguments) {
    TimecodeFlags flags;
    if (inArguments.Has(kOption_AdjustOneFrame.mName)) flags.Set(kTimecodeFlag_AdjustOneFrame);
    if (inArguments.Has(kOption_OmitHours.mName)) flags.Set(kTimecodeFlag_OmitHours);
    if (inArguments.Has(kOption_NoLeadingZeros.mName)) flags.Set(kTimecodeFlag_NoLeadingZeros);
    if (inArguments.Has(kOption_ShowSign.mName)) flags.Set(kTimecodeFlag_ShowSign);
    return flags;
}

std::string FormsHelp() {
    constexpr std::size_t kColumn = 19;  // where the words of a line begin, as in ModesHelp
    std::string help;
    for (const BinaryTimecodeLayout& layout : BinaryTimecodeLayouts()) {
        std::string line = "  " + std::string(layout.mName) + ":MODE";
        // "  s12m:MODE" is 11 characters long and gets 8 spaces to reach column 19. A longer start
        // still gets one space, and the test keeps the unsigned subtraction from wrapping.
        line.append(line.size() < kColumn ? kColumn - line.size() : 1, ' ');
        line += std::string(layout.mTitle) + ", " + std::to_string(layout.mHexDigits) + " digits\n";
        help += line;
    }
    return help;
}

std::string ModesHelp() {
    constexpr std::size_t kWidth = 90;   // help lines stay within 90 characters
    constexpr std::size_t kColumn = 19;  // where the words of a line begin
    // Timecode at rates of its own, one group for each look of the text.
    std::vector<std::pair<std::string, std::vector<std::string_view>>> groups;  // form, names
    std::string others;
    for (const ModeRow& row : ModeRows()) {
        // The kind is tested first because mFormat is read at the end. Rows that fail any part go
        // to the plain list in others, one line each.
        const bool ownRate = row.mKind == ModeKind::Timecode && !row.TakesRate() && !row.IsMilliseconds() &&
                             row.mFormat->mForm == TimecodeForm::kTimecode;
        if (ownRate) {
            const std::string form = row.Form();
            // A linear search over a vector keeps the groups in the order in which their forms
            // first appear, which a map sorted by form would not.
            auto group =
                std::find_if(groups.begin(), groups.end(), [&](const auto& inGroup) { return inGroup.first == form; });
            // The iterator is taken anew from insert(), since growing the vector can invalidate
            // the old one.
            if (group == groups.end()) group = groups.insert(groups.end(), {form, {}});
            group->second.push_back(row.mName);
            continue;
        }
        // others holds many lines, so the padding is measured from where this line starts, not
        // from the whole text.
        const std::size_t start = others.size();
        others += "  ";
        others += row.mName;
        others += row.RateSyntax();
        others.append(others.size() - start < kColumn ? kColumn - (others.size() - start) : 1, ' ');
        others += row.Words();
        // The look of the text where the words do not say it ("a frame count" does).
        const std::string form = row.Form();
        // For a timecode row, a form that starts with a capital is added as a picture of the text,
        // while one in words would only repeat the line. The other kinds always get theirs. The
        // empty test guards form[0].
        if (row.mKind != ModeKind::Timecode || (!form.empty() && form[0] >= 'A' && form[0] <= 'Z')) {
            others += ", ";
            others += form;
        }
        others += '\n';
    }
    std::string help;
    for (const auto& [form, names] : groups) {
        // The form, then the names, wrapped at the width under the words' column.
        std::size_t start = help.size();
        help += "  ";
        help += form;
        help.append(form.size() + 2 < kColumn ? kColumn - form.size() - 2 : 1, ' ');
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Counts the line so far, a space and the name. At 84 characters a name of 5 still
            // fits (90), while one of 6 makes 91 and starts a new line. start then moves to that
            // line, so the next count begins there.
            if (help.size() - start + 1 + names[i].size() > kWidth) {
                help += '\n';
                start = help.size();
                // The indent takes the place of the separating space, which the else branch adds
                // only when the line goes on.
                help.append(kColumn, ' ');
            } else if (i != 0) {
                help += ' ';
            }
            help += names[i];
        }
        help += '\n';
    }
    // The grouped timecode modes come first, wherever their rows stand in ModeRows().
    return help + others;
}

TimeMode RequiredTimeMode(const Arguments& inArguments, std::string_view inOption, std::string_view inCommand) {
    const std::string* text = inArguments.Value(inOption);
    // A null pointer means that the option was not given. Text that was given, good or bad, is
    // left to ParseTimeMode(), which gets the option and command names as well.
    if (text == nullptr) {
        throw UsageError("'vemtari " + std::string(inCommand) + "' needs " + std::string(inOption) +
                             ", the mode (and rate) of the values, e.g. " + std::string(inOption) + " 29.97df",
                         std::string(inCommand));
    }
    return ParseTimeMode(*text, inOption, inCommand);
}

std::string ModeDisplayName(const TimeMode& inMode) {
    if (!inMode.mRow->IsDisplayMode()) return inMode.mRow->Words();
    return ToUtf8(TimeDisplayDescription(inMode.mRow->DisplayMode()));
}

// Writes one complete object as a value, so inside an object the caller has to write the key
// first, as 'vemtari show' does with "from".
void WriteTimeModeJson(JsonWriter& ioJson, const TimeMode& inMode) {
    ioJson.BeginObject();
    ioJson.Field("name", inMode.mName);
    if (inMode.mRow->IsDisplayMode()) {
        ioJson.Field("mode", static_cast<int>(inMode.mRow->DisplayMode()));
    } else {
        ioJson.Key("mode").Null();
    }
    ioJson.Field("description", ModeDisplayName(inMode));
    // Both rate fields become null together when the mode counts in no rate, so a reader finds the
    // same keys for every mode.
    if (inMode.CountsInRate()) {
        ioJson.Field("rate", ExactRateText(inMode.mFrameRate));
        ioJson.Field("ticks_per_frame", inMode.mFrameRate.GetTicksPerFrame());
    } else {
        ioJson.Key("rate").Null();
        ioJson.Key("ticks_per_frame").Null();
    }
    ioJson.EndObject();
}

}  // namespace vemtari::cli
