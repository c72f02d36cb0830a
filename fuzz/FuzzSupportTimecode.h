// Display modes and rates that the fuzz targets choose from.
#pragma once

#include <vemtari/Timecode.h>

#include <array>

namespace vemtari::fuzz {

inline const std::array<TimeDisplay, 17> kModes = {kTimeDisplay_24,
                                                   kTimeDisplay_25,
                                                   kTimeDisplay_2997DF,
                                                   kTimeDisplay_2997NDF,
                                                   kTimeDisplay_30,
                                                   kTimeDisplay_50,
                                                   kTimeDisplay_5994DF,
                                                   kTimeDisplay_5994NDF,
                                                   kTimeDisplay_60,
                                                   kTimeDisplay_Frames,
                                                   kTimeDisplay_23976,
                                                   kTimeDisplay_16mmFeetFrames,
                                                   kTimeDisplay_35mmFeetFrames,
                                                   kTimeDisplay_AudioSamples,
                                                   kTimeDisplay_Milliseconds,
                                                   kTimeDisplay_FromFrameRate,
                                                   static_cast<TimeDisplay>(0)};

inline const std::array<const FrameRate*, 24> kRates =
    {&kFrameRate_Zero,       &kFrameRate_Video10,    &kFrameRate_Video12,     &kFrameRate_Video12_5,
     &kFrameRate_Video15,    &kFrameRate_23976,      &kFrameRate_Film24,      &kFrameRate_VideoPAL,
     &kFrameRate_VideoNTSC,  &kFrameRate_Video30,    &kFrameRate_VideoPAL_HD, &kFrameRate_VideoNTSC_HD,
     &kFrameRate_Video60,    &kFrameRate_Video100,   &kFrameRate_Video1000,   &kFrameRate_Audio8000,
     &kFrameRate_Audio11025, &kFrameRate_Audio22050, &kFrameRate_Audio32000,  &kFrameRate_Audio44100,
     &kFrameRate_Audio48000, &kFrameRate_Audio88200, &kFrameRate_Audio96000,  &kFrameRate_Audio192000};

}  // namespace vemtari::fuzz
