// Time display modes and frame rates: which mode suits a rate, which rate a mode counts
// in, and the audio and drop-frame groups of modes. The modes themselves are described
// by the table in TimeDisplayTable.h.

#include <vemtari/Timecode.h>

#include "../orlisk/Checks.h"
#include "TimeDisplayTable.h"

namespace vemtari {

using timecode::FindTimeDisplayRow;
using timecode::TimeDisplayRow;

TimeDisplay GetTimeDisplayForFrameRate(FrameRate inFrameRate, bool inDropFrame) {
    const TimeDisplay mode = timecode::FindModeForRate(inFrameRate, inDropFrame);
    if (mode != kTimeDisplay_FromFrameRate) return mode;
    ORLISK_ASSERT(false, "vemtari::GetTimeDisplayForFrameRate");
    return kTimeDisplay_2997DF;
}

FrameRate GetFrameRateForTimeDisplay(TimeDisplay inTimeDisplay, FrameRate inFrameRate) {
    // The four modes that count in the caller's rate each own their report site.
    switch (inTimeDisplay) {
        case kTimeDisplay_Frames:
            ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "vemtari::GetFrameRateForTimeDisplay");
            return inFrameRate;
        case kTimeDisplay_16mmFeetFrames:
            ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "vemtari::GetFrameRateForTimeDisplay");
            return inFrameRate;
        case kTimeDisplay_35mmFeetFrames:
            ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "vemtari::GetFrameRateForTimeDisplay");
            return inFrameRate;
        case kTimeDisplay_AudioSamples:
            ORLISK_ASSERT(inFrameRate != kFrameRate_Zero, "vemtari::GetFrameRateForTimeDisplay");
            return inFrameRate;
        default: break;
    }
    const TimeDisplayRow* row = FindTimeDisplayRow(inTimeDisplay);
    if (row == nullptr) {
        ORLISK_ASSERT(false, "vemtari::GetFrameRateForTimeDisplay");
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
