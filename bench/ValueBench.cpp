// Value operations watched for regressions: rational and tick time arithmetic, frame
// counting.
#include "Bench.h"

#include <vemtari/vemtari.h>

#include <benchmark/benchmark.h>

namespace vemtari::bench {
namespace {

// Times within a day at 29.97, a rate whose frames are not whole milliseconds.
const std::vector<TickTime>& Times() {
    static const std::vector<TickTime> sTimes = [] {
        std::vector<TickTime> times;
        for (const std::int64_t frame : UnitsWithinADay(2589408))
            times.push_back(TickTime::TicksToTime(frame * kFrameRate_VideoNTSC.GetTicksPerFrame() + frame % 977));
        return times;
    }();
    return sTimes;
}

void RatioTimeToTimeBench(benchmark::State& ioState) {
    std::vector<RatioTime> ratios;
    for (const TickTime time : Times()) ratios.push_back(TimeToRatioTime(time));
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(RatioTimeToTime(ratios[Next(i)]));
}

void TimeToRatioTimeBench(benchmark::State& ioState) {
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(TimeToRatioTime(Times()[Next(i)]));
}

// Addition, scaling and truncating division of tick times, as a timeline does them.
void TickTimeArithmeticBench(benchmark::State& ioState) {
    const std::vector<TickTime>& times = Times();
    std::size_t i = 0;
    for (auto _ : ioState) {
        const TickTime a = times[Next(i)];
        const TickTime b = times[Next(i)];
        benchmark::DoNotOptimize((a + b) * 3 / 7LL - b / 2.0);
    }
}

void TickTimeFromFramesBench(benchmark::State& ioState) {
    const std::vector<std::int64_t> frames = UnitsWithinADay(2589408);
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(TickTime(frames[Next(i)], kFrameRate_VideoNTSC));
}

void ToFrame64Bench(benchmark::State& ioState) {
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(Times()[Next(i)].ToFrame64(kFrameRate_VideoNTSC));
}

void AlignToFrameBench(benchmark::State& ioState) {
    std::size_t i = 0;
    for (auto _ : ioState) {
        TickTime time = Times()[Next(i)];
        time.AlignToFrame(kFrameRate_23976);
        benchmark::DoNotOptimize(time);
    }
}

void FrameRateFromDoubleBench(benchmark::State& ioState) {
    std::size_t i = 0;
    for (auto _ : ioState) {
        const double rate = 1.0 + DayFractions()[Next(i)] * 200.0;
        benchmark::DoNotOptimize(FrameRate(rate) * 2);
    }
}

struct ValueCase {
    const char* name;
    void (*function)(benchmark::State&);
};

constexpr ValueCase kValueCases[] = {
    {"RatioTimeToTime", &RatioTimeToTimeBench},
    {"TimeToRatioTime", &TimeToRatioTimeBench},
    {"TickTime arithmetic", &TickTimeArithmeticBench},
    {"TickTime from frames", &TickTimeFromFramesBench},
    {"ToFrame64", &ToFrame64Bench},
    {"AlignToFrame", &AlignToFrameBench},
    {"FrameRate from double", &FrameRateFromDoubleBench},
};

}  // namespace

void RegisterValueBenchmarks() {
    for (const ValueCase& value : kValueCases) {
        const std::string name = std::string("Value/") + value.name;
        benchmark::RegisterBenchmark(name.c_str(), value.function);
        AddComparison({value.name, name, {}, 0.0});
    }
}

}  // namespace vemtari::bench
