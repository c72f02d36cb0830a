// Writing then reading timecode: for every time within a day, in every mode with a rate
// that mode is made for, the text read back gives the time's frame back (the frame of the
// rate the mode counts in, truncated toward zero, with the time's sign when the sign is
// written).
#include "FuzzSupport.h"
#include "FuzzSupportTimecode.h"

#include <orlisk/Error.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace vemtari;

// The display modes' rows of the table, and where each reads its own text back. Video
// timecode at a rate of its own carries a last field above the caller's rate into
// seconds, so it reads its text back only at its own rate; audio samples at the audio
// rates; frame counts, feet and frames and milliseconds at every rate but zero. The
// entry past the rows stands for kTimeDisplay_FromFrameRate at the rates that have a
// mode of their own.
const std::vector<const TimecodeFormat*>& DisplayModeRows() {
    static const std::vector<const TimecodeFormat*> sRows = [] {
        std::vector<const TimecodeFormat*> rows;
        for (const TimecodeFormat& format : TimecodeFormats())
            if (format.mTimeDisplay != kTimeDisplay_FromFrameRate) rows.push_back(&format);
        return rows;
    }();
    return sRows;
}

const std::vector<FrameRate>& RatesWithAMode() {
    static const std::vector<FrameRate> sRates = [] {
        std::vector<FrameRate> rates;
        for (const TimecodeFormat* format : DisplayModeRows())
            if (fuzz::IsOwnRateVideoTimecode(*format)) rates.push_back(format->GetFrameRate());
        return rates;
    }();
    return sRates;
}

// The mode and the caller's rate of one input.
struct ModeAndRate {
    TimeDisplay mode;
    FrameRate rate;
};

ModeAndRate ConsumeModeAndRate(FuzzedDataProvider& ioInput) {
    const std::size_t index = ioInput.ConsumeIntegralInRange<std::size_t>(0, DisplayModeRows().size());
    if (index == DisplayModeRows().size()) return {kTimeDisplay_FromFrameRate, fuzz::Choose(ioInput, RatesWithAMode())};
    const TimecodeFormat& format = *DisplayModeRows()[index];
    if (fuzz::IsOwnRateVideoTimecode(format)) return {format.mTimeDisplay, format.GetFrameRate()};
    if (format.mForm == TimecodeForm::kTimecode && format.CountsCallersRate())
        return {format.mTimeDisplay, fuzz::Choose(ioInput, fuzz::AudioRates())};
    return {format.mTimeDisplay, fuzz::Choose(ioInput, fuzz::NonZeroRates())};
}

std::string Narrow(const orlisk::UTF16String& inText) { return std::string(inText.begin(), inText.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    const auto [entryMode, rate] = ConsumeModeAndRate(input);
    constexpr std::int64_t kDay = 86400 * kTicksPerSecond;
    const auto ticks = input.ConsumeIntegralInRange<std::int64_t>(-(kDay - 1), kDay - 1);
    const TickTime time = TickTime::TicksToTime(ticks);

    std::uint32_t flags = input.ConsumeBool() ? kTimecodeFlag_NoLeadingZeros : 0;
    // A time before zero keeps its sign only where the sign is written.
    if (ticks < 0 || input.ConsumeBool()) flags |= kTimecodeFlag_ShowSign;
    if (ticks > -3600 * kTicksPerSecond && ticks < 3600 * kTicksPerSecond && input.ConsumeBool())
        flags |= kTimecodeFlag_OmitHours;

    const TimeDisplay mode =
        entryMode == kTimeDisplay_FromFrameRate ? GetTimeDisplayForFrameRate(rate, true) : entryMode;
    const FrameRate counting = GetFrameRateForTimeDisplay(mode, rate);
    const std::int64_t frame = time.ToFrame64(counting);
    const TickTime expected(frame, counting);
    // A day of drop-frame labels ends 0.09 s before the day: the last frames of the day
    // are labelled from hour 24, which wraps to 0, and are not within a day of labels.
    const TimecodeFormat* format = FindTimecodeFormat(mode);
    FUZZ_CHECK(format != nullptr);
    const std::int64_t labelledDay = format->LabelsPerDay();
    if (labelledDay > 0 && (frame >= labelledDay || frame <= -labelledDay)) return 0;

    const orlisk::UTF16String text = TimeToTimecode(time, rate, entryMode, flags);
    const TickTime back = TimecodeToTime(text, rate, entryMode, 0);
    if (back != expected) {
        std::fprintf(stderr, "mode %d, %lld ticks per frame, %lld ticks, flags %u: \"%s\" read %lld ticks, not %lld\n",
                     static_cast<int>(entryMode), static_cast<long long>(rate.GetTicksPerFrame()),
                     static_cast<long long>(ticks), flags, Narrow(text).c_str(),
                     static_cast<long long>(back.GetTicks()), static_cast<long long>(expected.GetTicks()));
        FUZZ_CHECK(back == expected);
    }
    // The one-frame adjustment moves the reading by exactly one frame of the caller's rate.
    const TickTime adjusted = TimecodeToTime(text, rate, entryMode, kTimecodeFlag_AdjustOneFrame);
    const std::int64_t step = (adjusted - back).GetTicks();
    FUZZ_CHECK(step == rate.GetTicksPerFrame() || step == -rate.GetTicksPerFrame());
    return 0;
}
