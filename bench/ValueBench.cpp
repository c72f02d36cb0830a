// Value operations watched for regressions: rational and tick time arithmetic, frame
// counting, pixel format lookups and sizes, descriptions.
#include "Bench.h"

#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

#include <benchmark/benchmark.h>

namespace vemtari::bench {
namespace {

// The 29.97 drop-frame row: a rate whose frames are not whole milliseconds.
const TimecodeFormat& NTSCRow() { return *FindTimecodeFormat(kTimeDisplay_2997DF); }

// Times within a day of labels at 29.97, between frames.
const std::vector<TickTime>& Times() {
    // Built by the lambda on the first call and shared by reference from then on, so the
    // benchmarks that use it measure the same times.
    static const std::vector<TickTime> sTimes = [] {
        std::vector<TickTime> times;
        // The remainder adds 0 to 976 ticks to the start of the frame: frame 1000 lands 23 ticks
        // in, while frame 977 stays exactly on its start.
        for (const std::int64_t frame : UnitsWithinADay(NTSCRow().LabelsPerDay()))
            times.push_back(TickTime::TicksToTime(frame * kFrameRate_VideoNTSC.GetTicksPerFrame() + frame % 977));
        return times;
    }();
    return sTimes;
}

// The rational times are made before the loop, so only the way back to ticks is timed. One ratio
// per entry of Times() keeps the index from Next valid here without a modulo.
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
    // Two statements fix the order in which a and b are drawn. The literal types are part of the
    // case: 7LL passes an integer divisor and 2.0 a double, so changing either may measure a
    // different operation.
    for (auto _ : ioState) {
        const TickTime a = times[Next(i)];
        const TickTime b = times[Next(i)];
        benchmark::DoNotOptimize((a + b) * 3 / 7LL - b / 2.0);
    }
}

// The frame numbers are taken as they come, without the tick offset that Times() adds, and are
// fetched before the loop.
void TickTimeFromFramesBench(benchmark::State& ioState) {
    const std::vector<std::int64_t> frames = UnitsWithinADay(NTSCRow().LabelsPerDay());
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(TickTime(frames[Next(i)], kFrameRate_VideoNTSC));
}

void ToFrame64Bench(benchmark::State& ioState) {
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(Times()[Next(i)].ToFrame64(kFrameRate_VideoNTSC));
}

// The times were laid out on 29.97 frames but are aligned to 23.976, so the input is generally off
// the target grid.
void AlignToFrameBench(benchmark::State& ioState) {
    std::size_t i = 0;
    for (auto _ : ioState) {
        // A copy, because AlignToFrame changes its object in place and the shared list must stay
        // unaligned for later passes.
        TickTime time = Times()[Next(i)];
        time.AlignToFrame(kFrameRate_23976);
        benchmark::DoNotOptimize(time);
    }
}

void FrameRateFromDoubleBench(benchmark::State& ioState) {
    std::size_t i = 0;
    for (auto _ : ioState) {
        // Maps a fraction to a rate from 1 fps to just under 201: 0.5 gives 101 fps. The doubling
        // below is timed together with the construction.
        const double rate = 1.0 + DayFractions()[Next(i)] * 200.0;
        benchmark::DoNotOptimize(FrameRate(rate) * 2);
    }
}

// FourCCs as hosts meet them: every catalogue entry, plus codes the catalogue lacks and
// the special codes, shuffled by the shared fractions.
const std::vector<std::uint32_t>& FourCCs() {
    static const std::vector<std::uint32_t> sCodes = [] {
        std::vector<std::uint32_t> pool;
        for (const PixelFormat* format = AllPixelFormatsBegin(); format != AllPixelFormatsEnd(); ++format)
            pool.push_back(format->mFourCC);
        for (const std::uint32_t code :
             {MakeFourCC("BGRA"), MakeFourCC("@abc"), MakeFourCC("badf"), 0u, MakeFourCC("xyz1")})
            pool.push_back(code);
        std::vector<std::uint32_t> codes;
        // Scales a fraction to a pool index: with 40 entries, 0.5 picks entry 20. Fractions must
        // stay below 1, or the index would run past the end. Picks may repeat or miss an entry,
        // and the result has one code per fraction.
        for (const double fraction : DayFractions())
            codes.push_back(pool[static_cast<std::size_t>(fraction * static_cast<double>(pool.size()))]);
        return codes;
    }();
    return sCodes;
}

// Pairs each code with its looked-up properties, in the order of FourCCs(). The vector is built
// anew on each call, so call it outside a timed loop.
std::vector<PixelFormat> Formats() {
    std::vector<PixelFormat> formats;
    for (const std::uint32_t code : FourCCs()) formats.emplace_back(code, LookupPropertiesForFourCC(code));
    return formats;
}

void LookupPropertiesBench(benchmark::State& ioState) {
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(LookupPropertiesForFourCC(FourCCs()[Next(i)]));
}

// Only the properties are handed over, so the code has to be found again from them; codes the
// catalogue lacks take part too.
void GuessFourCCBench(benchmark::State& ioState) {
    const std::vector<PixelFormat> formats = Formats();
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(GuessFourCCForProperties(formats[Next(i)].mProperties));
}

// Frame sizes of catalogue formats only: the others report an assertion.
void PixelFormatSizeBench(benchmark::State& ioState) {
    std::vector<PixelFormat> formats(AllPixelFormatsBegin(), AllPixelFormatsEnd());
    std::size_t i = 0;
    for (auto _ : ioState) {
        // One index chooses both format and width, so it is drawn once. Widths run from 720 to
        // 1920, odd ones included: index 1300 gives 720 + 99 = 819.
        const std::size_t index = Next(i);
        const PixelFormat format = formats[index % formats.size()];
        benchmark::DoNotOptimize(PixelFormatSize(format, 720 + static_cast<std::int32_t>(index % 1201), 1080));
    }
}

void PixelFormatDescriptionBench(benchmark::State& ioState) {
    std::vector<PixelFormat> formats(AllPixelFormatsBegin(), AllPixelFormatsEnd());
    std::size_t i = 0;
    // The catalogue's length is independent of the range of Next, hence the modulo, which needs a
    // catalogue that is not empty.
    for (auto _ : ioState) benchmark::DoNotOptimize(PixelFormatDescription(formats[Next(i) % formats.size()]));
}

// The rates of the timecode format table's rows, and two audio rates and 12.5 fps, which
// no row counts in.
void FrameRateDescriptionBench(benchmark::State& ioState) {
    // These three entries also keep the list from being empty, which the modulo below relies on.
    std::vector<FrameRate> rates{kFrameRate_Audio48000, kFrameRate_Audio44100, kFrameRate_Video12_5};
    for (const TimecodeFormat& format : TimecodeFormats())
        if (!format.CountsCallersRate()) rates.push_back(format.GetFrameRate());
    std::size_t i = 0;
    for (auto _ : ioState) benchmark::DoNotOptimize(FrameRateDescription(rates[Next(i) % rates.size()]));
}

struct ValueCase {
    const char* name;
    void (*function)(benchmark::State&);
};

// A row here is all a new case needs: registration walks this table.
constexpr ValueCase kValueCases[] = {
    {"RatioTimeToTime", &RatioTimeToTimeBench},
    {"TimeToRatioTime", &TimeToRatioTimeBench},
    {"TickTime arithmetic", &TickTimeArithmeticBench},
    {"TickTime from frames", &TickTimeFromFramesBench},
    {"ToFrame64", &ToFrame64Bench},
    {"AlignToFrame", &AlignToFrameBench},
    {"FrameRate from double", &FrameRateFromDoubleBench},
    {"LookupPropertiesForFourCC", &LookupPropertiesBench},
    {"GuessFourCCForProperties", &GuessFourCCBench},
    {"PixelFormatSize", &PixelFormatSizeBench},
    {"PixelFormatDescription", &PixelFormatDescriptionBench},
    {"FrameRateDescription", &FrameRateDescriptionBench},
};

}  // namespace

// Has to be called before the benchmarks are run. Each case is registered and also added as a
// comparison under the same full name, so the two must keep sharing one string.
void RegisterValueBenchmarks() {
    for (const ValueCase& value : kValueCases) {
        const std::string name = std::string("Value/") + value.name;
        benchmark::RegisterBenchmark(name.c_str(), value.function);
        AddComparison({value.name, name, {}, 0.0, {}, 0.0});
    }
}

}  // namespace vemtari::bench
