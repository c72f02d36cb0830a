// The benchmark program's entry: runs every benchmark (median of repetitions, unless the
// command line says otherwise), then prints the summary tables of nanoseconds per call,
// peer-to-vemtari and vemtari-to-floor ratios and nanoseconds per item, and fails when a
// ratio or a per-item time misses its target.
#include "Bench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#if VEMTARI_BENCH_GSTREAMER
#include <gst/gst.h>
#endif

namespace vemtari::bench {
namespace {

std::vector<Comparison>& Comparisons() {
    static std::vector<Comparison> sComparisons;
    return sComparisons;
}

std::vector<std::string>& Failures() {
    static std::vector<std::string> sFailures;
    return sFailures;
}

// Nanoseconds per call of each benchmark: the median aggregate when there are
// repetitions, else the single run.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& inRuns) override {
        ConsoleReporter::ReportRuns(inRuns);
        for (const Run& run : inRuns) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const double ns = run.GetAdjustedCPUTime() * Multiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") mMedians[name] = ns;
            } else if (mMedians.find(name) == mMedians.end()) {
                mSingles[name] = ns;
            }
        }
    }

    // Nanoseconds per call, or NaN when the benchmark did not run.
    double Nanoseconds(const std::string& inName) const {
        if (const auto it = mMedians.find(inName); it != mMedians.end()) return it->second;
        if (const auto it = mSingles.find(inName); it != mSingles.end()) return it->second;
        return std::nan("");
    }

private:
    static double Multiplier(benchmark::TimeUnit inUnit) {
        switch (inUnit) {
            case benchmark::kNanosecond: return 1.0;
            case benchmark::kMicrosecond: return 1e3;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kSecond: return 1e9;
        }
        return 1.0;
    }

    std::map<std::string, double> mMedians;
    std::map<std::string, double> mSingles;
};

// Prints the table; returns whether every target was met.
bool PrintTable(const TableReporter& inReporter) {
    bool met = true;
    std::printf("\n%-34s %12s", "work (ns per call)", "vemtari");
    for (const std::string& peer : PeerNames()) std::printf(" %12s %9s", peer.c_str(), "ratio");
    std::printf("  %s\n", "target");
    for (const Comparison& row : Comparisons()) {
        const double ours = inReporter.Nanoseconds(row.vemtariBenchmark);
        if (std::isnan(ours)) continue;  // filtered out on the command line
        std::printf("%-34s %12.1f", row.work.c_str(), ours);
        std::string verdict;
        for (std::size_t i = 0; i < PeerNames().size() && !row.peerBenchmarks.empty(); ++i) {
            const std::string& name = i < row.peerBenchmarks.size() ? row.peerBenchmarks[i] : std::string();
            const double theirs = name.empty() ? std::nan("") : inReporter.Nanoseconds(name);
            if (std::isnan(theirs)) {
                std::printf(" %12s %9s", "-", "-");
                continue;
            }
            const double ratio = theirs / ours;
            std::printf(" %12.1f %8.1fx", theirs, ratio);
            if (row.minRatio > 0.0 && !(ratio >= row.minRatio)) {
                met = false;
                verdict += " MISSED(" + PeerNames()[i] + ")";
            }
        }
        if (row.minRatio > 0.0)
            std::printf("  >= %.0fx%s\n", row.minRatio, verdict.empty() ? " ok" : verdict.c_str());
        else
            std::printf("\n");
    }
    return met;
}

// Prints the rows that have a floor, vemtari's time over the floor's; returns whether
// every target was met.
bool PrintFloorTable(const TableReporter& inReporter) {
    bool met = true;
    bool header = false;
    for (const Comparison& row : Comparisons()) {
        if (row.floorBenchmark.empty()) continue;
        const double ours = inReporter.Nanoseconds(row.vemtariBenchmark);
        const double floor = inReporter.Nanoseconds(row.floorBenchmark);
        if (std::isnan(ours) || std::isnan(floor)) continue;
        if (!header) {
            std::printf("\n%-34s %12s %12s %9s  %s\n", "against the floor (ns per call)", "vemtari", "floor", "ratio",
                        "target");
            header = true;
        }
        const double ratio = ours / floor;
        std::printf("%-34s %12.1f %12.1f %8.2fx", row.work.c_str(), ours, floor, ratio);
        if (row.maxFloorRatio > 0.0) {
            const bool rowMet = ratio <= row.maxFloorRatio;
            met = met && rowMet;
            std::printf("  <= %.2fx %s\n", row.maxFloorRatio, rowMet ? "ok" : "MISSED(floor)");
        } else {
            std::printf("\n");
        }
    }
    return met;
}

// Prints the rows that have an absolute target, vemtari's nanoseconds per item; returns
// whether every target was met.
bool PrintItemTable(const TableReporter& inReporter) {
    bool met = true;
    bool header = false;
    for (const Comparison& row : Comparisons()) {
        if (row.maxNanoseconds <= 0.0) continue;
        const double ours = inReporter.Nanoseconds(row.vemtariBenchmark);
        if (std::isnan(ours)) continue;
        if (!header) {
            std::printf("\n%-34s %12s %12s  %s\n", "per item (ns)", "per call", "per item", "target");
            header = true;
        }
        const double perItem = ours / row.itemsPerCall;
        const bool rowMet = perItem <= row.maxNanoseconds;
        met = met && rowMet;
        std::printf("%-34s %12.1f %12.3f  <= %.2f %s\n", row.work.c_str(), ours, perItem, row.maxNanoseconds,
                    rowMet ? "ok" : "MISSED");
    }
    return met;
}

bool HasFlag(int inArgc, char** inArgv, std::string_view inPrefix) {
    for (int i = 1; i < inArgc; ++i)
        if (std::string_view(inArgv[i]).substr(0, inPrefix.size()) == inPrefix) return true;
    return false;
}

}  // namespace

const std::vector<std::string>& PeerNames() {
    static const std::vector<std::string> sNames{"FFmpeg", "GStreamer", "libltc"};
    return sNames;
}

void AddComparison(Comparison inComparison) { Comparisons().push_back(std::move(inComparison)); }

void FailRun(const std::string& inWhy) {
    std::fprintf(stderr, "vemtari_bench: %s\n", inWhy.c_str());
    Failures().push_back(inWhy);
}

const std::array<double, kInputCount>& DayFractions() {
    static const std::array<double, kInputCount> sFractions = [] {
        std::array<double, kInputCount> fractions{};
        std::uint64_t state = 0x5EED2024ULL;
        for (double& fraction : fractions) {
            // splitmix64: a fixed, portable sequence (the standard distributions are not).
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            z ^= z >> 31;
            fraction = static_cast<double>(z >> 11) * 0x1.0p-53;
        }
        return fractions;
    }();
    return sFractions;
}

std::vector<std::int64_t> UnitsWithinADay(std::int64_t inUnitsPerDay) {
    std::vector<std::int64_t> units;
    units.reserve(kInputCount);
    for (const double fraction : DayFractions())
        units.push_back(static_cast<std::int64_t>(fraction * static_cast<double>(inUnitsPerDay)));
    return units;
}

}  // namespace vemtari::bench

int main(int argc, char** argv) {
    using namespace vemtari::bench;
#if VEMTARI_BENCH_GSTREAMER
    gst_init(nullptr, nullptr);
#endif
    // Defaults that make the table stable on a busy machine: medians of many short
    // repetitions, interleaved at random across benchmarks so that a burst of other load
    // falls on vemtari and its peers alike.
    std::vector<char*> args(argv, argv + argc);
    static char kRepetitions[] = "--benchmark_repetitions=31";
    static char kAggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    static char kInterleave[] = "--benchmark_enable_random_interleaving=true";
    static char kMinTime[] = "--benchmark_min_time=0.01";
    if (!HasFlag(argc, argv, "--benchmark_repetitions")) {
        args.push_back(kRepetitions);
        args.push_back(kAggregatesOnly);
    }
    if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving")) args.push_back(kInterleave);
    if (!HasFlag(argc, argv, "--benchmark_min_time")) args.push_back(kMinTime);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    RegisterTimecodeBenchmarks();
    RegisterValueBenchmarks();
    RegisterBinaryTimecodeBenchmarks();
    RegisterRangeBenchmarks();
    RegisterLtcBenchmarks();
    RegisterFileTimecodeBenchmarks();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const bool peersMet = PrintTable(reporter);
    const bool floorsMet = PrintFloorTable(reporter);
    const bool met = PrintItemTable(reporter) && floorsMet && peersMet;
    if (!Failures().empty()) {
        std::printf("\n%zu contender disagreement(s); see above\n", Failures().size());
        return 1;
    }
    if (!met) {
        std::printf("\nA target was missed\n");
        return 1;
    }
    std::printf("\nEvery target met\n");
    return 0;
}
