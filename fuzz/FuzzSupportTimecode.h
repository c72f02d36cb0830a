// Display modes, formats and rates that the fuzz targets choose from.
#pragma once

#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>

#include <array>
#include <vector>

namespace vemtari::fuzz {

// The display modes of the format table, then kTimeDisplay_FromFrameRate and a value
// outside the table.
inline const std::vector<TimeDisplay> kModes = [] {
    std::vector<TimeDisplay> modes;
    for (const TimecodeFormat& format : TimecodeFormats())
        if (format.mTimeDisplay != kTimeDisplay_FromFrameRate) modes.push_back(format.mTimeDisplay);
    modes.push_back(kTimeDisplay_FromFrameRate);
    modes.push_back(static_cast<TimeDisplay>(0));
    return modes;
}();

// Every named rate, the zero rate first, then the video rates from 10 to 1000 fps
// (indexes 1 to 14) and the audio rates (15 to 23).
inline const std::array<const FrameRate*, 24> kRates =
    {&kFrameRate_Zero,       &kFrameRate_Video10,    &kFrameRate_Video12,     &kFrameRate_Video12_5,
     &kFrameRate_Video15,    &kFrameRate_23976,      &kFrameRate_Film24,      &kFrameRate_VideoPAL,
     &kFrameRate_VideoNTSC,  &kFrameRate_Video30,    &kFrameRate_VideoPAL_HD, &kFrameRate_VideoNTSC_HD,
     &kFrameRate_Video60,    &kFrameRate_Video100,   &kFrameRate_Video1000,   &kFrameRate_Audio8000,
     &kFrameRate_Audio11025, &kFrameRate_Audio22050, &kFrameRate_Audio32000,  &kFrameRate_Audio44100,
     &kFrameRate_Audio48000, &kFrameRate_Audio88200, &kFrameRate_Audio96000,  &kFrameRate_Audio192000};

}  // namespace vemtari::fuzz
