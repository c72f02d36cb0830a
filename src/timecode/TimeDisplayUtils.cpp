// Time display modes and frame rates: which mode suits a rate, which rate a mode counts
// in, and the audio and drop-frame groups of modes. The modes themselves are described
// by the table in TimeDisplayTable.h.

#include <vemtari/Timecode.h>

#include <array>

#include "../orlisk/Checks.h"
#include "TimeDisplayTable.h"

namespace vemtari {
namespace {

using timecode::FindTimeDisplayRow;
using timecode::TimeDisplayRow;

// The rates that have a mode of their own, matched on exact ticks per frame.
struct ModeForRate {
    std::int64_t ticksPerFrame;
    TimeDisplay dropFrameMode;  // when drop-frame is asked for
    TimeDisplay otherMode;      // when it is not
};

constexpr std::array kModeForRate{
    ModeForRate{timecode::kTicks_23976, kTimeDisplay_23976, kTimeDisplay_23976},
    ModeForRate{timecode::kTicks_24, kTimeDisplay_24, kTimeDisplay_24},
    ModeForRate{timecode::kTicks_25, kTimeDisplay_25, kTimeDisplay_25},
    ModeForRate{timecode::kTicks_2997, kTimeDisplay_2997DF, kTimeDisplay_2997NDF},
    ModeForRate{timecode::kTicks_30, kTimeDisplay_30, kTimeDisplay_30},
    ModeForRate{timecode::kTicks_50, kTimeDisplay_50, kTimeDisplay_50},
    ModeForRate{timecode::kTicks_5994, kTimeDisplay_5994DF, kTimeDisplay_5994NDF},
    ModeForRate{timecode::kTicks_60, kTimeDisplay_60, kTimeDisplay_60},
    ModeForRate{timecode::TicksOf(22050.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{timecode::TicksOf(32000.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{timecode::TicksOf(44100.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{timecode::TicksOf(48000.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{timecode::TicksOf(88200.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{timecode::TicksOf(96000.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
    ModeForRate{timecode::TicksOf(192000.0), kTimeDisplay_AudioSamples, kTimeDisplay_AudioSamples},
};
static_assert(kModeForRate.size() == 15, "8 video rates and 7 audio rates have a mode");

// Each fixed-rate timecode mode is the mode of its own rate.
constexpr bool ModeForRateMatchesTheTable() {
    for (const ModeForRate& entry : kModeForRate) {
        for (const TimeDisplay mode : {entry.dropFrameMode, entry.otherMode}) {
            const std::size_t index = timecode::TimeDisplayRowIndex(mode);
            if (index >= timecode::kTimeDisplayTable.size()) return false;
            const TimeDisplayRow& row = timecode::kTimeDisplayTable[index];
            if (row.ticksPerFrame != timecode::kCallersRate && row.ticksPerFrame != entry.ticksPerFrame)
                return false;
        }
    }
    return true;
}
static_assert(ModeForRateMatchesTheTable(), "a rate's mode counts in another rate");

}  // namespace

TimeDisplay GetTimeDisplayForFrameRate(FrameRate inFrameRate, bool inDropFrame) {
    for (const ModeForRate& entry : kModeForRate) {
        if (entry.ticksPerFrame == inFrameRate.GetTicksPerFrame())
            return inDropFrame ? entry.dropFrameMode : entry.otherMode;
    }
    ORLISK_ASSERT(false, "false", "vemtari::GetTimeDisplayForFrameRate");
    return kTimeDisplay_2997DF;
}

FrameRate GetFrameRateForTimeDisplay(TimeDisplay inTimeDisplay, FrameRate inFrameRate) {
    // The four modes that count in the caller's rate each own their report site.
    switch (inTimeDisplay) {
        case kTimeDisplay_Frames:
            ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "inFrameRate != kFrameRate_Zero",
                          "vemtari::GetFrameRateForTimeDisplay");
            return inFrameRate;
        case kTimeDisplay_16mmFeetFrames:
            ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "inFrameRate != kFrameRate_Zero",
                          "vemtari::GetFrameRateForTimeDisplay");
            return inFrameRate;
        case kTimeDisplay_35mmFeetFrames:
            ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "inFrameRate != kFrameRate_Zero",
                          "vemtari::GetFrameRateForTimeDisplay");
            return inFrameRate;
        case kTimeDisplay_AudioSamples:
            ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "inFrameRate != kFrameRate_Zero",
                          "vemtari::GetFrameRateForTimeDisplay");
            return inFrameRate;
        default:
            break;
    }
    const TimeDisplayRow* row = FindTimeDisplayRow(inTimeDisplay);
    if (row == nullptr) {
        ORLISK_ASSERT(false, "false", "vemtari::GetFrameRateForTimeDisplay");
        return FrameRate();
    }
    return FrameRate::Create(row->ticksPerFrame);
}

bool IsTimeDisplayFormatAudio(TimeDisplay inTimeDisplay) {
    const TimeDisplayRow* row = FindTimeDisplayRow(inTimeDisplay);
    return row != nullptr && row->audio;
}

bool IsTimeDisplayDropFrame(TimeDisplay inTimeDisplay) {
    const TimeDisplayRow* row = FindTimeDisplayRow(inTimeDisplay);
    return row != nullptr && row->form == timecode::TextForm::DropFrame;
}

bool IsDropFrameApplicableForTimeDisplay(TimeDisplay inTimeDisplay) {
    const TimeDisplayRow* row = FindTimeDisplayRow(inTimeDisplay);
    return row != nullptr && row->dropFrameApplicable;
}

}  // namespace vemtari
