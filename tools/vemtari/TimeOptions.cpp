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

TimeMode RequiredTimeMode(const Arguments& inArguments, std::string_view inOption, std::string_view inCommand) {
    const std::string* text = inArguments.Value(inOption);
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

void WriteTimeModeJson(JsonWriter& ioJson, const TimeMode& inMode) {
    ioJson.BeginObject();
    ioJson.Field("name", inMode.mName);
    if (inMode.mRow->IsDisplayMode()) {
        ioJson.Field("mode", static_cast<int>(inMode.mRow->DisplayMode()));
    } else {
        ioJson.Key("mode").Null();
    }
    ioJson.Field("description", ModeDisplayName(inMode));
    if (inMode.IsTimecode()) {
        ioJson.Field("rate", ExactRateText(inMode.mFrameRate));
        ioJson.Field("ticks_per_frame", inMode.mFrameRate.GetTicksPerFrame());
    } else {
        ioJson.Key("rate").Null();
        ioJson.Key("ticks_per_frame").Null();
    }
    ioJson.EndObject();
}

}  // namespace vemtari::cli
