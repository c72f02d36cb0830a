// The command-line tool streaming a generated list: `vemtari convert --from 29.97df --to
// frames@29.97` reads 2^22 lines of drop-frame timecode from a file on standard input and
// writes their frame numbers to /dev/null, as one process on one core. The reported time
// is per line, the whole run (start-up included) divided by the lines; the target is at
// least 4 million lines a second (250 ns a line) in the best of the repetitions.
#include "Bench.h"

#if defined(VEMTARI_CLI_PATH)

#include <vemtari/vemtari.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace vemtari::bench {
namespace {

constexpr std::int64_t kLines = std::int64_t{1} << 22;
constexpr double kTargetLinesPerSecond = 4e6;
constexpr int kRepetitions = 5;
constexpr const char* kBenchmarkName = "tool_stream_2997df_to_frames";

// The generated list: pseudo-random frames of a day, labelled by the library.
class StreamInput {
public:
    StreamInput() : mPath("/tmp/vemtari-bench-stream-" + std::to_string(getpid()) + ".txt") {
        std::FILE* file = std::fopen(mPath.c_str(), "wb");
        if (file == nullptr) return;
        const std::int64_t labelsPerDay = 24 * 107892;
        std::uint64_t state = 0x5EED2024ULL;
        std::string text;
        for (std::int64_t i = 0; i < kLines; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;  // a fixed LCG sequence
            const auto frame = static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(labelsPerDay));
            const UTF16String label =
                TimeToTimecode(TickTime(frame, kFrameRate_VideoNTSC), kFrameRate_VideoNTSC, kTimeDisplay_2997DF, 0);
            text.assign(label.begin(), label.end());  // ASCII digits and separators
            text += '\n';
            std::fwrite(text.data(), 1, text.size(), file);
        }
        mReady = std::fclose(file) == 0;
    }
    ~StreamInput() { std::remove(mPath.c_str()); }
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;

    const std::string& Path() const { return mPath; }
    bool Ready() const { return mReady; }

private:
    std::string mPath;
    bool mReady = false;
};

// Runs the tool once over the list; false when it could not run or failed.
bool RunTool(const std::string& inInput) {
    return RunProgram({VEMTARI_CLI_PATH, "convert", "--from", "29.97df", "--to", "frames@29.97"}, inInput, "/dev/null");
}

void ToolStream(benchmark::State& ioState) {
    static StreamInput sInput;
    static double sBestSeconds = 0.0;
    static int sRuns = 0;
    if (!sInput.Ready()) {
        ioState.SkipWithError("cannot write the generated list");
        return;
    }
    for (auto _ : ioState) {
        const auto start = std::chrono::steady_clock::now();
        const bool ran = RunTool(sInput.Path());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ran) {
            ioState.SkipWithError("the tool failed");
            FailRun("the tool's streaming run failed");
            return;
        }
        ioState.SetIterationTime(seconds / static_cast<double>(kLines));
        sBestSeconds = sRuns == 0 ? seconds : std::min(sBestSeconds, seconds);
    }
    ioState.counters["lines_per_second"] = static_cast<double>(kLines) / sBestSeconds;
    if (++sRuns == kRepetitions) {
        const double linesPerSecond = static_cast<double>(kLines) / sBestSeconds;
        std::printf("tool streaming 29.97df to frames: %.2f million lines a second (target %.0f million)\n",
                    linesPerSecond / 1e6, kTargetLinesPerSecond / 1e6);
        if (linesPerSecond < kTargetLinesPerSecond)
            FailRun("the tool streams " + std::to_string(linesPerSecond) + " lines a second, below its target");
    }
}

// Registered when the program starts, beside the benchmarks that main() registers. It
// stays out of the summary table, whose times are the benchmark program's own CPU time:
// here the work is another process's.
const bool sRegistered = [] {
    benchmark::RegisterBenchmark(kBenchmarkName, &ToolStream)
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
    return true;
}();

}  // namespace
}  // namespace vemtari::bench

#endif
