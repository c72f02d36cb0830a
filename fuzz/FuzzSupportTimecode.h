// Display modes and rates that the fuzz targets choose from. The modes and the video rates
// come from the library's timecode format table, so a row added to it is fuzzed at once.
#pragma once

#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vemtari::fuzz {

// The display modes of the table's rows, then kTimeDisplay_FromFrameRate and a value that
// is no mode.
inline const std::vector<TimeDisplay>& Modes() {
    static const std::vector<TimeDisplay> sModes = [] {
        std::vector<TimeDisplay> modes;
        for (const TimecodeFormat& format : TimecodeFormats())
            if (format.mTimeDisplay != kTimeDisplay_FromFrameRate) modes.push_back(format.mTimeDisplay);
        modes.push_back(kTimeDisplay_FromFrameRate);
        modes.push_back(static_cast<TimeDisplay>(0));
        return modes;
    }();
    return sModes;
}

// Whether a row is video timecode at a rate of its own: hours, minutes, seconds and frames
// (not milliseconds) that the fixed reader counts in the caller's rate, so that it reads
// its own text back only at the row's rate.
inline bool IsOwnRateVideoTimecode(const TimecodeFormat& inFormat) {
    return inFormat.mForm == TimecodeForm::kTimecode && !inFormat.CountsCallersRate() &&
           !IsTimeDisplayFormatAudio(inFormat.mTimeDisplay);
}

// The named audio rates (8000 Hz and above, as the library's descriptions class them),
// which no row of the table counts in.
inline const std::vector<FrameRate>& AudioRates() {
    static const std::vector<FrameRate> sRates = [] {
        std::vector<FrameRate> rates;
        for (const NamedFrameRate& named : NamedFrameRates())
            if (*named.mRate >= kFrameRate_Audio8000) rates.push_back(*named.mRate);
        return rates;
    }();
    return sRates;
}

// Rates other than the zero rate: every rate of a row of the table, then the named rates
// no row counts in (12.5 fps, 1000 fps, the audio rates and the like); each once.
inline const std::vector<FrameRate>& NonZeroRates() {
    static const std::vector<FrameRate> sRates = [] {
        std::vector<FrameRate> rates;
        const auto add = [&rates](FrameRate inRate) {
            if (inRate != kFrameRate_Zero && std::find(rates.begin(), rates.end(), inRate) == rates.end())
                rates.push_back(inRate);
        };
        for (const TimecodeFormat& format : TimecodeFormats()) add(format.GetFrameRate());
        for (const NamedFrameRate& named : NamedFrameRates()) add(*named.mRate);
        return rates;
    }();
    return sRates;
}

// The zero rate, then NonZeroRates().
inline const std::vector<FrameRate>& Rates() {
    static const std::vector<FrameRate> sRates = [] {
        std::vector<FrameRate> rates{kFrameRate_Zero};
        rates.insert(rates.end(), NonZeroRates().begin(), NonZeroRates().end());
        return rates;
    }();
    return sRates;
}

// One element of a list, chosen by the input.
template <typename T>
const T& Choose(FuzzedDataProvider& ioInput, const std::vector<T>& inList) {
    return inList[ioInput.ConsumeIntegralInRange<std::size_t>(0, inList.size() - 1)];
}

}  // namespace vemtari::fuzz
