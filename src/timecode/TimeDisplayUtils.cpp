// Time display modes and frame rates: which mode suits a rate, which rate a mode counts
// in, and the audio and drop-frame groups of modes. The modes are the first rows of the
// timecode format table (TimecodeFormatTable.h).

#include <vemtari/Timecode.h>

#include <array>
#include <cstddef>
#include <utility>

#include "../common/Checks.h"
#include "../common/TimecodeFormatTable.h"

namespace vemtari {
namespace {

using timecode::kDisplayModeRows;
using timecode::kTimecodeFormatTable;

// The caller's rate of a mode that counts in it. One instance per mode, so that each mode
// owns its report site and silencing one leaves the others reporting.
template <std::size_t kIndex>
FrameRate CallersRate(FrameRate inFrameRate) {
    ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "vemtari::GetFrameRateForTimeDisplay");
    return inFrameRate;
}

using CallersRateSite = FrameRate (*)(FrameRate);

template <std::size_t... kIndex>
constexpr std::array<CallersRateSite, sizeof...(kIndex)> MakeCallersRateSites(std::index_sequence<kIndex...>) {
    return {{(kTimecodeFormatTable[kIndex].CountsCallersRate() ? &CallersRate<kIndex> : nullptr)...}};
}

// By display row: the report site of each mode that counts in the caller's rate, null
// for the modes of a fixed rate.
constexpr auto kCallersRateSites = MakeCallersRateSites(std::make_index_sequence<kDisplayModeRows>{});

}  // namespace

TimeDisplay GetTimeDisplayForFrameRate(FrameRate inFrameRate, bool inDropFrame) {
    const TimeDisplay mode = timecode::FindModeForRate(inFrameRate, inDropFrame);
    if (mode != kTimeDisplay_FromFrameRate) return mode;
    ORLISK_ASSERT(false, "vemtari::GetTimeDisplayForFrameRate");
    return kTimeDisplay_2997DF;
}

FrameRate timecode::CountingRate(std::size_t inIndex, FrameRate inFrameRate) {
    if (inIndex >= kDisplayModeRows) {
        ORLISK_ASSERT(false, "vemtari::GetFrameRateForTimeDisplay");
        return FrameRate();
    }
    if (const CallersRateSite site = kCallersRateSites[inIndex]) return site(inFrameRate);
    return FrameRate::Create(kTimecodeFormatTable[inIndex].mTicksPerFrame);
}

FrameRate GetFrameRateForTimeDisplay(TimeDisplay inTimeDisplay, FrameRate inFrameRate) {
    return timecode::CountingRate(timecode::DisplayRowIndex(inTimeDisplay), inFrameRate);
}

bool IsTimeDisplayFormatAudio(TimeDisplay inTimeDisplay) { return timecode::IsAudioMode(inTimeDisplay); }

bool IsTimeDisplayDropFrame(TimeDisplay inTimeDisplay) {
    const TimecodeFormat* row = timecode::FindDisplayRow(inTimeDisplay);
    return row != nullptr && row->IsDropFrame();
}

// The modes whose rate is a multiple of 29.97 frames a second, drop-frame or not.
bool IsDropFrameApplicableForTimeDisplay(TimeDisplay inTimeDisplay) {
    const TimecodeFormat* row = timecode::FindDisplayRow(inTimeDisplay);
    return row != nullptr && row->mForm == TimecodeForm::kTimecode && !row->CountsCallersRate() &&
           timecode::AdmitsDropFrame(row->mTicksPerFrame);
}

}  // namespace vemtari
