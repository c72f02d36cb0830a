// Helpers shared by the timecode tests.
#pragma once

#include <vemtari/Timecode.h>
#include <vemtari/TimecodeFormat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vemtari::test {

inline UTF16String U16(const char* inText) { return orlisk::utility::AsciiToUTF16(inText); }
inline std::string Narrow(const UTF16String& inText) {
    const UTF8String text = orlisk::utility::UTF16to8(inText);
    return std::string(text.data(), text.size());
}

// The display modes, in the order of the format table.
inline std::vector<TimeDisplay> DisplayModes() {
    std::vector<TimeDisplay> modes;
    for (const TimecodeFormat& format : TimecodeFormats())
        if (format.mTimeDisplay != kTimeDisplay_FromFrameRate) modes.push_back(format.mTimeDisplay);
    return modes;
}

// The same and kTimeDisplay_FromFrameRate.
inline std::vector<TimeDisplay> DisplayModesAndFromFrameRate() {
    std::vector<TimeDisplay> modes = DisplayModes();
    modes.push_back(kTimeDisplay_FromFrameRate);
    return modes;
}

inline TickTime Frames(std::int64_t inFrames, const FrameRate& inRate) { return TickTime(inFrames, inRate); }
inline TickTime Ticks(std::int64_t inTicks) { return TickTime::TicksToTime(inTicks); }

// The time truncated toward zero to a whole frame of inRate.
inline TickTime TruncatedToFrame(TickTime inTime, const FrameRate& inRate) {
    TickTime aligned = inTime;
    aligned.AlignToFrame(inRate);
    return aligned;
}

// A small fixed-seed generator (splitmix64), so every run sees the same times.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t inSeed) : mState(inSeed) {}
    std::uint64_t Next() {
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, inBound).
    std::uint64_t Below(std::uint64_t inBound) { return Next() % inBound; }

private:
    std::uint64_t mState;
};

}  // namespace vemtari::test
