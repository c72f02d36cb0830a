// A small host: exact frame arithmetic with ticks, rates and rational seconds.
#include <vemtari/vemtari.h>

#include <iostream>

// Prints conversions between frames, ticks and rational seconds, there and back, then corrects a
// legacy time.
int main() {
    using namespace vemtari;

    const TickTime oneFrame(1, kFrameRate_VideoNTSC);
    std::cout << "one frame at " << kFrameRate_VideoNTSC << " fps is " << oneFrame.GetTicks() << " ticks\n";

    // 1800 frames of 1001/30000 s last 60.06 s, not a minute; the same span holds 1440 frames at
    // 23.976.
    const TickTime minute(1800, kFrameRate_VideoNTSC);
    const RatioTime seconds = TimeToRatioTime(minute);
    std::cout << "1800 frames at " << kFrameRate_VideoNTSC << " fps are " << seconds << " s (" << minute << " s)\n";
    std::cout << "and back from " << seconds << " s: " << RatioTimeToTime(seconds).ToFrame64(kFrameRate_VideoNTSC)
              << " frames, " << minute.ToFrame64(kFrameRate_23976) << " frames at " << kFrameRate_23976 << " fps\n";

    // 100/2997 s is close to one 29.97 frame, 1001/30000 s, but not equal to it.
    const LegacyRatioTime legacy(100, 2997);
    std::cout << "a legacy time of " << legacy << " s at scale 2997 corrects to "
              << CorrectLegacyRatioTimeAtTimeScale(legacy, 2997) << " s\n";
    return 0;
}
