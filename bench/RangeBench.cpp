// Labels of consecutive frames (WriteFrameLabels): every label of an hour, counted on one
// from the next, measured per label against an absolute target, beside the same hour
// written one label at a time by WriteTimecode.
#include "Bench.h"

#include <benchmark/benchmark.h>

#include <vemtari/TimeRange.h>
#include <vemtari/TimeText.h>

#include <memory>
#include <string>
#include <vector>

namespace vemtari::bench {
namespace {

// Nanoseconds a label of a counted-on hour may take.
constexpr double kLabelTarget = 1.5;

void RegisterHour(const char* inFormat) {
    const TimecodeFormat& format = *FindTimecodeFormat(inFormat);
    const auto labels = static_cast<std::size_t>(format.LabelsPerDay() / 24);
    // 11-byte labels and a separator; the hour from 10:00:00:00, carries and drops included.
    const std::int64_t first = 10 * static_cast<std::int64_t>(labels);
    auto buffer = std::make_shared<std::vector<char>>(labels * 12 + 64);
    // The counted hour must be the single writer's hour, or the figure means nothing.
    {
        std::vector<char> single;
        char label[kTimecodeTextCapacity];
        for (std::size_t i = 0; i < labels; ++i) {
            TickTime time;
            FrameStart(first + static_cast<std::int64_t>(i), format.GetFrameRate(), time);
            const TimecodeWriteResult one = WriteTimecode(time, format, 0, label, sizeof label);
            single.insert(single.end(), label, label + one.mSize);
            single.push_back('\n');
        }
        const LabelWriteResult written =
            WriteFrameLabels(first, labels, format, 0, '\n', buffer->data(), buffer->size());
        if (!written || written.mSize != single.size() || !std::equal(single.begin(), single.end(), buffer->begin()))
            FailRun(std::string("WriteFrameLabels writes the hour of ") + inFormat + " differently");
    }
    const std::string counted = std::string("WriteFrameLabels/hour/") + inFormat + "/vemtari";
    benchmark::RegisterBenchmark(counted.c_str(), [=](benchmark::State& ioState) {
        for (auto _ : ioState) {
            const LabelWriteResult written =
                WriteFrameLabels(first, labels, format, 0, '\n', buffer->data(), buffer->size());
            benchmark::DoNotOptimize(written);
            benchmark::ClobberMemory();
        }
        ioState.SetItemsProcessed(ioState.iterations() * static_cast<std::int64_t>(labels));
    });
    const std::string single = std::string("WriteFrameLabels/hour/") + inFormat + "/one by one";
    benchmark::RegisterBenchmark(single.c_str(), [=](benchmark::State& ioState) {
        for (auto _ : ioState) {
            char* out = buffer->data();
            for (std::size_t i = 0; i < labels; ++i) {
                TickTime time;
                FrameStart(first + static_cast<std::int64_t>(i), format.GetFrameRate(), time);
                out += WriteTimecode(time, format, 0, out, kTimecodeTextCapacity).mSize;
                *out++ = '\n';
            }
            benchmark::ClobberMemory();
        }
        ioState.SetItemsProcessed(ioState.iterations() * static_cast<std::int64_t>(labels));
    });
    Comparison row;
    row.work = std::string("hour of labels ") + inFormat;
    row.vemtariBenchmark = counted;
    row.maxNanoseconds = kLabelTarget;
    row.itemsPerCall = static_cast<double>(labels);
    AddComparison(row);
}

}  // namespace

void RegisterRangeBenchmarks() {
    for (const char* format : {"25", "29.97df", "59.94df"}) RegisterHour(format);
}

}  // namespace vemtari::bench
