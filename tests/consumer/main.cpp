// A host program built against the installed library only.
#include <vemtari/vemtari.h>

#include <cstdio>

int main() {
    const vemtari::TickTime frame(1, vemtari::kFrameRate_VideoNTSC);
    const auto seconds = vemtari::TimeToRatioTime(frame);
    if (frame.GetTicks() != 8475667200 || seconds != vemtari::RatioTime(1001, 30000)) {
        std::puts("consumer: wrong result");
        return 1;
    }
    std::printf("consumer: one NTSC frame is %lld ticks, %lld/%lld s\n", static_cast<long long>(frame.GetTicks()),
                static_cast<long long>(seconds.numerator()), static_cast<long long>(seconds.denominator()));
    return 0;
}
