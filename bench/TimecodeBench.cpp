// Timecode text in both directions for every row of the timecode format table: the fixed
// functions (TimeToTimecode, TimecodeToTime) for the display modes' rows and the format
// API (FormatTimecode, WriteTimecode, ReadTimecode) for every row, beside FFmpeg and
// GStreamer where they label the row's rate, and beside the floor written by hand
// (TimecodeFloor.cpp) where there is one.
//
// Every contender gets the same frame numbers (UnitsWithinADay) and, for reading, the same
// texts. Writing ends in the same string type for all: the peers' narrow text is widened
// into an orlisk::UTF16String, as a host of this library would have to (WriteTimecode
// alone ends in a 16-bit buffer, and is compared with the floor's writing into one).
// Reading ends in each library's own form of a time: a TickTime, FFmpeg's frame number,
// and GStreamer's frame count since midnight (its time code object alone has no rate, so
// setting the rate and counting its frames are part of the work). Before the benchmarks
// are registered, every contender's texts and frames are compared with vemtari's, so the
// tables compare equal work.
#include "Bench.h"

#include <vemtari/TimecodeFormat.h>
#include <vemtari/vemtari.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
#include <string>

#if VEMTARI_BENCH_FFMPEG
extern "C" {
#include <libavutil/log.h>
#include <libavutil/timecode.h>
}
#endif
#if VEMTARI_BENCH_GSTREAMER
#include <gst/video/video.h>
#endif

namespace vemtari::bench {
namespace {

// The targets: vemtari at least this many times faster than each peer, and at most this
// many times slower than the floor.
constexpr double kPeerWritingTarget = 5.0;
constexpr double kPeerReadingTarget = 8.0;
constexpr double kFloorWritingTarget = 1.25;
constexpr double kFloorReadingTarget = 1.5;

// The rates the rows that count in the caller's rate are measured at.
const FrameRate kCallersVideoRate = kFrameRate_VideoPAL;    // frame counts, feet and frames
const FrameRate kCallersAudioRate = kFrameRate_Audio48000;  // audio samples

// One row of the table as the benchmarks meet it.
struct TimecodeCase {
    std::string name;        // the row's command-line name
    TimecodeFormat format;   // completed with the caller's rate
    bool hasDisplayMode;     // the fixed functions take part
    FrameRate callerRate;    // passed to the fixed functions
    FrameRate countingRate;  // the unit of the inputs
    std::int64_t unitsPerDay;
    int rateNumerator;  // the counting rate as frames a second, for the peers
    int rateDenominator;
    bool ffmpeg;  // the peers take part
    bool gstreamer;
    const TimecodeFloor* floor;  // nullptr: none
};

bool IsSeparator(orlisk::UTF16Char inUnit) { return inUnit == ':' || inUnit == ';' || inUnit == '.'; }

// Timecode text spelt as the peers write and read it: ':' between hours, minutes and
// seconds, and before the frames ';' for drop-frame, ':' otherwise.
UTF16String PeerSpelling(const UTF16String& inText, bool inDropFrame) {
    UTF16String text = inText;
    std::size_t last = text.size();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsSeparator(text[i])) last = i;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsSeparator(text[i])) text[i] = i == last && inDropFrame ? ';' : ':';
    return text;
}

TimecodeCase MakeCase(const TimecodeFormat& inRow) {
    TimecodeCase timecodeCase{};
    timecodeCase.name = std::string(inRow.mName);
    timecodeCase.hasDisplayMode = inRow.mTimeDisplay != kTimeDisplay_FromFrameRate;
    timecodeCase.callerRate = !inRow.CountsCallersRate()               ? inRow.GetFrameRate()
                              : inRow.mForm == TimecodeForm::kTimecode ? kCallersAudioRate
                                                                       : kCallersVideoRate;
    timecodeCase.format = AtRate(inRow, timecodeCase.callerRate);
    timecodeCase.countingRate = timecodeCase.format.GetFrameRate();
    const std::int64_t ticks = timecodeCase.countingRate.GetTicksPerFrame();
    const std::int64_t labels = timecodeCase.format.LabelsPerDay();
    timecodeCase.unitsPerDay = labels > 0 ? labels : 86400 * (kTicksPerSecond / ticks);
    const std::int64_t divisor = std::gcd(kTicksPerSecond, ticks);
    timecodeCase.rateNumerator = static_cast<int>(kTicksPerSecond / divisor);
    timecodeCase.rateDenominator = static_cast<int>(ticks / divisor);
    // The peers label hours, minutes, seconds and frames at a video rate of the row's own.
    [[maybe_unused]] const bool peerForm = inRow.mForm == TimecodeForm::kTimecode && !inRow.CountsCallersRate();
#if VEMTARI_BENCH_FFMPEG
    timecodeCase.ffmpeg = peerForm && av_timecode_check_frame_rate(
                                          AVRational{timecodeCase.rateNumerator, timecodeCase.rateDenominator}) == 0;
#endif
#if VEMTARI_BENCH_GSTREAMER
    if (peerForm && inRow.mLastFieldWidth == 2) {  // GStreamer writes two digits of frames
        GstVideoTimeCode timecode;
        gst_video_time_code_init(&timecode, static_cast<guint>(timecodeCase.rateNumerator),
                                 static_cast<guint>(timecodeCase.rateDenominator), nullptr,
                                 inRow.IsDropFrame() ? GST_VIDEO_TIME_CODE_FLAGS_DROP_FRAME
                                                     : GST_VIDEO_TIME_CODE_FLAGS_NONE,
                                 0, 0, 0, 0, 0);
        timecodeCase.gstreamer = gst_video_time_code_is_valid(&timecode);
        gst_video_time_code_clear(&timecode);
    }
#endif
    for (const TimecodeFloor& floor : TimecodeFloors())
        if (floor.formatName == inRow.mName) timecodeCase.floor = &floor;
    return timecodeCase;
}

// The inputs of one case: frame numbers, their times, their texts as vemtari writes them,
// and the texts every contender reads (timecode spelt as the peers spell it).
struct CaseInputs {
    std::vector<std::int64_t> frames;
    std::vector<TickTime> times;
    std::vector<UTF16String> written;
    std::vector<UTF16String> texts;
    std::vector<std::string> narrowTexts;
};

CaseInputs MakeInputs(const TimecodeCase& inCase) {
    CaseInputs inputs;
    inputs.frames = UnitsWithinADay(inCase.unitsPerDay);
    for (const std::int64_t frame : inputs.frames) {
        const TickTime time(frame, inCase.countingRate);
        inputs.times.push_back(time);
        UTF16String written = FormatTimecode(time, inCase.format);
        UTF16String text = inCase.format.mForm == TimecodeForm::kTimecode
                               ? PeerSpelling(written, inCase.format.IsDropFrame())
                               : written;
        inputs.narrowTexts.emplace_back(text.begin(), text.end());
        inputs.texts.push_back(std::move(text));
        inputs.written.push_back(std::move(written));
    }
    return inputs;
}

std::string BenchmarkName(const char* inDirection, const TimecodeCase& inCase, const char* inContender) {
    return std::string(inDirection) + "/" + inCase.name + "/" + inContender;
}

#if VEMTARI_BENCH_FFMPEG
AVTimecode FFmpegTimecode(const TimecodeCase& inCase) {
    AVTimecode timecode{};
    av_timecode_init(&timecode, AVRational{inCase.rateNumerator, inCase.rateDenominator},
                     inCase.format.IsDropFrame() ? AV_TIMECODE_FLAG_DROPFRAME : 0, 0, nullptr);
    return timecode;
}

UTF16String FFmpegWrite(const AVTimecode& inTimecode, std::int64_t inFrame) {
    char buffer[AV_TIMECODE_STR_SIZE];
    return orlisk::utility::AsciiToUTF16(av_timecode_make_string(&inTimecode, buffer, static_cast<int>(inFrame)));
}

std::int64_t FFmpegRead(const TimecodeCase& inCase, const std::string& inText) {
    AVTimecode timecode{};
    if (av_timecode_init_from_string(&timecode, AVRational{inCase.rateNumerator, inCase.rateDenominator},
                                     inText.c_str(), nullptr) < 0)
        return -1;
    return timecode.start;
}
#endif

#if VEMTARI_BENCH_GSTREAMER
GstVideoTimeCodeFlags GStreamerFlags(const TimecodeCase& inCase) {
    return inCase.format.IsDropFrame() ? GST_VIDEO_TIME_CODE_FLAGS_DROP_FRAME : GST_VIDEO_TIME_CODE_FLAGS_NONE;
}

UTF16String GStreamerWrite(const TimecodeCase& inCase, std::int64_t inFrame) {
    GstVideoTimeCode timecode;
    gst_video_time_code_init(&timecode, static_cast<guint>(inCase.rateNumerator),
                             static_cast<guint>(inCase.rateDenominator), nullptr, GStreamerFlags(inCase), 0, 0, 0, 0,
                             0);
    gst_video_time_code_add_frames(&timecode, inFrame);
    gchar* text = gst_video_time_code_to_string(&timecode);
    UTF16String result = orlisk::utility::AsciiToUTF16(text);
    g_free(text);
    gst_video_time_code_clear(&timecode);
    return result;
}

std::int64_t GStreamerRead(const TimecodeCase& inCase, const std::string& inText) {
    GstVideoTimeCode* timecode = gst_video_time_code_new_from_string(inText.c_str());
    if (timecode == nullptr) return -1;
    timecode->config.fps_n = static_cast<guint>(inCase.rateNumerator);
    timecode->config.fps_d = static_cast<guint>(inCase.rateDenominator);
    const auto frames = static_cast<std::int64_t>(gst_video_time_code_frames_since_daily_jam(timecode));
    gst_video_time_code_free(timecode);
    return frames;
}
#endif

// The first disagreement of a contender with vemtari's format API at one input, or empty.
std::string Disagreement(const TimecodeCase& inCase, const CaseInputs& inInputs, std::size_t inIndex) {
    const std::int64_t frame = inInputs.frames[inIndex];
    const TickTime time = inInputs.times[inIndex];
    const UTF16String& written = inInputs.written[inIndex];
    const UTF16String& text = inInputs.texts[inIndex];
    const TimecodeFormat& format = inCase.format;

    orlisk::UTF16Char buffer[kTimecodeTextCapacity];
    const TimecodeWriteResult result = WriteTimecode(time, format, 0, buffer, std::size(buffer));
    if (!result || UTF16String(buffer, result.mSize) != written) return "WriteTimecode differs from FormatTimecode";
    const TimecodeReadResult read = ReadTimecode(text, format);
    if (!read || read.mFrame != frame) return "ReadTimecode does not read back vemtari's text";
    if (inCase.hasDisplayMode) {
        if (TimeToTimecode(time, inCase.callerRate, format.mTimeDisplay, 0) != written)
            return "TimeToTimecode differs from FormatTimecode";
        if (TimecodeToTime(text, inCase.callerRate, format.mTimeDisplay, 0) != time)
            return "TimecodeToTime does not read back vemtari's text";
    }
    if (inCase.floor != nullptr) {
        orlisk::UTF16Char floorText[kTimecodeTextCapacity];
        const TimecodeWriteResult floorWritten = inCase.floor->write(time, floorText, std::size(floorText));
        if (inCase.floor->format(time) != written || !floorWritten ||
            UTF16String(floorText, floorWritten.mSize) != written)
            return "the floor writes differently";
        const TimecodeReadResult floorRead = inCase.floor->readReporting(text);
        if (inCase.floor->read(text) != time || !floorRead || floorRead.mFrame != frame || floorRead.mTime != time)
            return "the floor reads differently";
    }
#if VEMTARI_BENCH_FFMPEG
    if (inCase.ffmpeg && (FFmpegWrite(FFmpegTimecode(inCase), frame) != text ||
                          FFmpegRead(inCase, inInputs.narrowTexts[inIndex]) != frame))
        return "FFmpeg disagrees";
#endif
#if VEMTARI_BENCH_GSTREAMER
    if (inCase.gstreamer &&
        (GStreamerWrite(inCase, frame) != text || GStreamerRead(inCase, inInputs.narrowTexts[inIndex]) != frame))
        return "GStreamer disagrees";
#endif
    return {};
}

// Fails the run when a contender writes or reads differently from vemtari's format API.
void CrossCheck(const TimecodeCase& inCase, const CaseInputs& inInputs) {
    for (std::size_t i = 0; i < kInputCount; ++i) {
        const std::string why = Disagreement(inCase, inInputs, i);
        if (why.empty()) continue;
        FailRun(why + " at " + inCase.name + ", frame " + std::to_string(inInputs.frames[i]) + " (\"" +
                inInputs.narrowTexts[i] + "\")");
        return;
    }
}

using Inputs = std::shared_ptr<const CaseInputs>;

// The peers' benchmarks of one direction, in PeerNames() order (empty names where a peer
// takes no part). Built without either peer, it registers nothing and uses none of its
// arguments but the direction.
std::vector<std::string> RegisterPeers(const char* inDirection, [[maybe_unused]] const TimecodeCase& inCase,
                                       [[maybe_unused]] const Inputs& inInputs) {
    std::vector<std::string> names(PeerNames().size());
    [[maybe_unused]] const bool writing = std::string_view(inDirection) == "Write";
#if VEMTARI_BENCH_FFMPEG
    if (inCase.ffmpeg) {
        names[0] = BenchmarkName(inDirection, inCase, "FFmpeg");
        if (writing)
            benchmark::RegisterBenchmark(names[0].c_str(), [inInputs, inCase](benchmark::State& ioState) {
                const AVTimecode timecode = FFmpegTimecode(inCase);
                std::size_t i = 0;
                for (auto _ : ioState) benchmark::DoNotOptimize(FFmpegWrite(timecode, inInputs->frames[Next(i)]));
            });
        else
            benchmark::RegisterBenchmark(names[0].c_str(), [inInputs, inCase](benchmark::State& ioState) {
                std::size_t i = 0;
                for (auto _ : ioState) benchmark::DoNotOptimize(FFmpegRead(inCase, inInputs->narrowTexts[Next(i)]));
            });
    }
#endif
#if VEMTARI_BENCH_GSTREAMER
    if (inCase.gstreamer) {
        names[1] = BenchmarkName(inDirection, inCase, "GStreamer");
        if (writing)
            benchmark::RegisterBenchmark(names[1].c_str(), [inInputs, inCase](benchmark::State& ioState) {
                std::size_t i = 0;
                for (auto _ : ioState) benchmark::DoNotOptimize(GStreamerWrite(inCase, inInputs->frames[Next(i)]));
            });
        else
            benchmark::RegisterBenchmark(names[1].c_str(), [inInputs, inCase](benchmark::State& ioState) {
                std::size_t i = 0;
                for (auto _ : ioState) benchmark::DoNotOptimize(GStreamerRead(inCase, inInputs->narrowTexts[Next(i)]));
            });
    }
#endif
    return names;
}

void RegisterCase(const TimecodeCase& inCase) {
    const Inputs inputs = std::make_shared<const CaseInputs>(MakeInputs(inCase));
    CrossCheck(inCase, *inputs);
    const bool hasPeers = inCase.ffmpeg || inCase.gstreamer;
    const std::vector<std::string> peerWriting =
        hasPeers ? RegisterPeers("Write", inCase, inputs) : std::vector<std::string>();
    const std::vector<std::string> peerReading =
        hasPeers ? RegisterPeers("Read", inCase, inputs) : std::vector<std::string>();
    const double writingTarget = hasPeers ? kPeerWritingTarget : 0.0;
    const double readingTarget = hasPeers ? kPeerReadingTarget : 0.0;

    std::string floorFormat, floorWrite, floorRead, floorReadReporting;
    if (const TimecodeFloor* floor = inCase.floor) {
        floorFormat = BenchmarkName("Write", inCase, "floor");
        benchmark::RegisterBenchmark(floorFormat.c_str(), [inputs, floor](benchmark::State& ioState) {
            std::size_t i = 0;
            for (auto _ : ioState) benchmark::DoNotOptimize(floor->format(inputs->times[Next(i)]));
        });
        floorWrite = BenchmarkName("Write", inCase, "floor into a buffer");
        benchmark::RegisterBenchmark(floorWrite.c_str(), [inputs, floor](benchmark::State& ioState) {
            orlisk::UTF16Char text[kTimecodeTextCapacity];
            std::size_t i = 0;
            for (auto _ : ioState) {
                benchmark::DoNotOptimize(floor->write(inputs->times[Next(i)], text, std::size(text)));
                benchmark::ClobberMemory();
            }
        });
        floorRead = BenchmarkName("Read", inCase, "floor");
        benchmark::RegisterBenchmark(floorRead.c_str(), [inputs, floor](benchmark::State& ioState) {
            std::size_t i = 0;
            for (auto _ : ioState) benchmark::DoNotOptimize(floor->read(inputs->texts[Next(i)]));
        });
        floorReadReporting = BenchmarkName("Read", inCase, "floor that reports");
        benchmark::RegisterBenchmark(floorReadReporting.c_str(), [inputs, floor](benchmark::State& ioState) {
            std::size_t i = 0;
            for (auto _ : ioState)
                benchmark::DoNotOptimize(floor->readReporting(orlisk::UTF16StringView(inputs->texts[Next(i)])));
        });
    }
    const double floorWritingTarget = inCase.floor != nullptr ? kFloorWritingTarget : 0.0;
    const double floorReadingTarget = inCase.floor != nullptr ? kFloorReadingTarget : 0.0;

    if (inCase.hasDisplayMode) {
        Comparison writing{"TimeToTimecode " + inCase.name,
                           BenchmarkName("Write", inCase, "TimeToTimecode"),
                           peerWriting,
                           writingTarget,
                           floorFormat,
                           floorWritingTarget};
        benchmark::RegisterBenchmark(writing.vemtariBenchmark.c_str(), [inputs, inCase](benchmark::State& ioState) {
            std::size_t i = 0;
            for (auto _ : ioState)
                benchmark::DoNotOptimize(
                    TimeToTimecode(inputs->times[Next(i)], inCase.callerRate, inCase.format.mTimeDisplay, 0));
        });
        Comparison reading{"TimecodeToTime " + inCase.name,
                           BenchmarkName("Read", inCase, "TimecodeToTime"),
                           peerReading,
                           readingTarget,
                           floorRead,
                           floorReadingTarget};
        benchmark::RegisterBenchmark(reading.vemtariBenchmark.c_str(), [inputs, inCase](benchmark::State& ioState) {
            std::size_t i = 0;
            for (auto _ : ioState)
                benchmark::DoNotOptimize(
                    TimecodeToTime(inputs->texts[Next(i)], inCase.callerRate, inCase.format.mTimeDisplay, 0));
        });
        AddComparison(std::move(writing));
        AddComparison(std::move(reading));
    }

    Comparison formatting{"FormatTimecode " + inCase.name,
                          BenchmarkName("Write", inCase, "FormatTimecode"),
                          peerWriting,
                          writingTarget,
                          floorFormat,
                          floorWritingTarget};
    benchmark::RegisterBenchmark(formatting.vemtariBenchmark.c_str(), [inputs, inCase](benchmark::State& ioState) {
        std::size_t i = 0;
        for (auto _ : ioState) benchmark::DoNotOptimize(FormatTimecode(inputs->times[Next(i)], inCase.format));
    });
    Comparison writing{"WriteTimecode " + inCase.name + " (buffer)",
                       BenchmarkName("Write", inCase, "WriteTimecode"),
                       {},
                       0.0,
                       floorWrite,
                       floorWritingTarget};
    benchmark::RegisterBenchmark(writing.vemtariBenchmark.c_str(), [inputs, inCase](benchmark::State& ioState) {
        orlisk::UTF16Char text[kTimecodeTextCapacity];
        std::size_t i = 0;
        for (auto _ : ioState) {
            benchmark::DoNotOptimize(WriteTimecode(inputs->times[Next(i)], inCase.format, 0, text, std::size(text)));
            benchmark::ClobberMemory();
        }
    });
    Comparison reading{"ReadTimecode " + inCase.name,
                       BenchmarkName("Read", inCase, "ReadTimecode"),
                       peerReading,
                       readingTarget,
                       floorReadReporting,
                       floorReadingTarget};
    benchmark::RegisterBenchmark(reading.vemtariBenchmark.c_str(), [inputs, inCase](benchmark::State& ioState) {
        std::size_t i = 0;
        for (auto _ : ioState)
            benchmark::DoNotOptimize(ReadTimecode(orlisk::UTF16StringView(inputs->texts[Next(i)]), inCase.format));
    });
    AddComparison(std::move(formatting));
    AddComparison(std::move(writing));
    AddComparison(std::move(reading));
}

}  // namespace

void RegisterTimecodeBenchmarks() {
#if VEMTARI_BENCH_FFMPEG
    av_log_set_level(AV_LOG_QUIET);
#endif
    for (const TimecodeFormat& row : TimecodeFormats()) RegisterCase(MakeCase(row));
}

}  // namespace vemtari::bench
