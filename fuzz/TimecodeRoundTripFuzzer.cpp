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

// A mode and the rates it reads its own text back in. The fixed-rate timecode modes carry
// a last field above the caller's rate into seconds, so they read their text back only
// at their own rate (kOwnRate); the other modes at a range of kRates: frames, feet and
// milliseconds at every video and audio rate, audio samples at the audio rates, and the
// mode chosen for a rate at 23.976 to 59.94, the rates with a mode of their own.
constexpr std::size_t kOwnRate = 0;

struct RoundTripMode {
    TimeDisplay mode;
    std::size_t firstRate;
    std::size_t lastRate;
};

// The display modes of the format table, each with the rates it reads back in.
const std::vector<RoundTripMode> kRoundTripModes = [] {
    std::vector<RoundTripMode> modes;
    for (const TimecodeFormat& format : TimecodeFormats()) {
        if (format.mTimeDisplay == kTimeDisplay_FromFrameRate) continue;
        if (format.mTimeDisplay == kTimeDisplay_AudioSamples) {
            modes.push_back({format.mTimeDisplay, 15, 23});
        } else if (format.CountsCallersRate() || IsTimeDisplayFormatAudio(format.mTimeDisplay)) {
            modes.push_back({format.mTimeDisplay, 1, 23});
        } else {
            modes.push_back({format.mTimeDisplay, kOwnRate, kOwnRate});
        }
    }
    modes.push_back({kTimeDisplay_FromFrameRate, 5, 11});
    return modes;
}();

std::string Narrow(const orlisk::UTF16String& inText) { return std::string(inText.begin(), inText.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider input(inData, inSize);
    const RoundTripMode& entry =
        kRoundTripModes[input.ConsumeIntegralInRange<std::size_t>(0, kRoundTripModes.size() - 1)];
    const FrameRate rate = entry.firstRate == kOwnRate
                               ? GetFrameRateForTimeDisplay(entry.mode, kFrameRate_Zero)
                               : *fuzz::kRates[input.ConsumeIntegralInRange(entry.firstRate, entry.lastRate)];
    constexpr std::int64_t kDay = 86400 * kTicksPerSecond;
    const auto ticks = input.ConsumeIntegralInRange<std::int64_t>(-(kDay - 1), kDay - 1);
    const TickTime time = TickTime::TicksToTime(ticks);

    std::uint32_t flags = input.ConsumeBool() ? kTimecodeFlag_NoLeadingZeros : 0;
    // A time before zero keeps its sign only where the sign is written.
    if (ticks < 0 || input.ConsumeBool()) flags |= kTimecodeFlag_ShowSign;
    if (ticks > -3600 * kTicksPerSecond && ticks < 3600 * kTicksPerSecond && input.ConsumeBool())
        flags |= kTimecodeFlag_OmitHours;

    const TimeDisplay mode =
        entry.mode == kTimeDisplay_FromFrameRate ? GetTimeDisplayForFrameRate(rate, true) : entry.mode;
    const FrameRate counting = GetFrameRateForTimeDisplay(mode, rate);
    const std::int64_t frame = time.ToFrame64(counting);
    const TickTime expected(frame, counting);
    // A day of drop-frame labels ends 0.09 s before the day: the last frames of the day
    // are labelled from hour 24, which wraps to 0, and are not within a day of labels.
    const TimecodeFormat* row = FindTimecodeFormat(mode);
    if (row != nullptr && !row->CountsCallersRate() && row->LabelsPerDay() > 0) {
        const std::int64_t labelledDay = row->LabelsPerDay();
        if (frame >= labelledDay || frame <= -labelledDay) return 0;
    }

    const orlisk::UTF16String text = TimeToTimecode(time, rate, entry.mode, flags);
    const TickTime back = TimecodeToTime(text, rate, entry.mode, 0);
    if (back != expected) {
        std::fprintf(stderr, "mode %d, %lld ticks per frame, %lld ticks, flags %u: \"%s\" read %lld ticks, not %lld\n",
                     static_cast<int>(entry.mode), static_cast<long long>(rate.GetTicksPerFrame()),
                     static_cast<long long>(ticks), flags, Narrow(text).c_str(),
                     static_cast<long long>(back.GetTicks()), static_cast<long long>(expected.GetTicks()));
        FUZZ_CHECK(back == expected);
    }
    // The one-frame adjustment moves the reading by exactly one frame of the caller's rate.
    const TickTime adjusted = TimecodeToTime(text, rate, entry.mode, kTimecodeFlag_AdjustOneFrame);
    const std::int64_t step = (adjusted - back).GetTicks();
    FUZZ_CHECK(step == rate.GetTicksPerFrame() || step == -rate.GetTicksPerFrame());
    return 0;
}
