// What the commands that handle times share.
#include "TimeOptions.h"

#include "Diagnostics.h"
#include "Text.h"

namespace vemtari::cli {

TimecodeFlags TimecodeFlagsOf(const Arguments& inArguments) {
    TimecodeFlags flags;
    if (inArguments.Has(kOption_AdjustOneFrame.mName)) flags.Set(kTimecodeFlag_AdjustOneFrame);
    if (inArguments.Has(kOption_OmitHours.mName)) flags.Set(kTimecodeFlag_OmitHours);
    if (inArguments.Has(kOption_NoLeadingZeros.mName)) flags.Set(kTimecodeFlag_NoLeadingZeros);
    if (inArguments.Has(kOption_ShowSign.mName)) flags.Set(kTimecodeFlag_ShowSign);
    return flags;
}

ModeSpec RequiredModeSpec(const Arguments& inArguments, std::string_view inOption, std::string_view inCommand) {
    const std::string* text = inArguments.Value(inOption);
    if (text == nullptr) {
        throw UsageError("'vemtari " + std::string(inCommand) + "' needs " + std::string(inOption) +
                             ", the mode (and rate) of the values, e.g. " + std::string(inOption) + " 29.97df",
                         std::string(inCommand));
    }
    return ParseModeSpec(*text, inOption, inCommand);
}

std::string ModeDisplayName(const ModeSpec& inSpec) {
    if (!inSpec.IsTimecode()) return std::string(inSpec.mRow->mWords);
    return ToUtf8(TimeDisplayDescription(inSpec.mRow->mTimeDisplay));
}

void WriteModeSpecJson(JsonWriter& ioJson, const ModeSpec& inSpec) {
    ioJson.BeginObject();
    ioJson.Field("name", inSpec.mName);
    if (inSpec.IsTimecode()) {
        ioJson.Field("mode", static_cast<int>(inSpec.mRow->mTimeDisplay));
    } else {
        ioJson.Key("mode").Null();
    }
    ioJson.Field("description", ModeDisplayName(inSpec));
    if (inSpec.IsTimecode()) {
        ioJson.Field("rate", ExactRateText(inSpec.mFrameRate));
        ioJson.Field("ticks_per_frame", inSpec.mFrameRate.GetTicksPerFrame());
    } else {
        ioJson.Key("rate").Null();
        ioJson.Key("ticks_per_frame").Null();
    }
    ioJson.EndObject();
}

}  // namespace vemtari::cli
