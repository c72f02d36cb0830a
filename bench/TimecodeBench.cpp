// Timecode text in both directions, vemtari beside FFmpeg and GStreamer.
//
// Every contender gets the same frame numbers (UnitsWithinADay) and, for reading, the same
// texts. Writing ends in the same string type for all: the peers' narrow text is widened
// into an orlisk::UTF16String, as a host of this library would have to. Reading ends in
// each library's own form of a time: a TickTime, FFmpeg's frame number, and GStreamer's
// frame count since midnight (its time code object alone has no rate, so setting the rate
// and counting its frames are part of the work). Before the benchmarks are registered, the peers' texts and frame
// counts are compared with vemtari's, so the table compares equal work.
#include "Bench.h"

#include <vemtari/vemtari.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#if VEMTARI_BENCH_FFMPEG
extern "C" {
#include <libavutil/timecode.h>
}
#endif
#if VEMTARI_BENCH_GSTREAMER
#include <gst/video/video.h>
#endif

namespace vemtari::bench {
namespace {

// One piece of timecode work. The peers take part where they have the mode.
struct TimecodeCase {
    const char* name;
    TimeDisplay mode;
    const FrameRate* callerRate;    // passed to vemtari
    const FrameRate* countingRate;  // the unit of the inputs
    std::int64_t unitsPerDay;
    int rateNumerator;  // for the peers; 0 when they have no such mode
    int rateDenominator;
    bool dropFrame;
};

const TimecodeCase kTimecodeCases[] = {
    {"25", kTimeDisplay_25, &kFrameRate_VideoPAL, &kFrameRate_VideoPAL, 25 * 86400, 25, 1, false},
    {"29.97 drop-frame", kTimeDisplay_2997DF, &kFrameRate_VideoNTSC, &kFrameRate_VideoNTSC, 24 * 107892, 30000, 1001,
     true},
    {"59.94 drop-frame", kTimeDisplay_5994DF, &kFrameRate_VideoNTSC_HD, &kFrameRate_VideoNTSC_HD, 24 * 215784, 60000,
     1001, true},
    {"milliseconds", kTimeDisplay_Milliseconds, &kFrameRate_Audio48000, &kFrameRate_Video1000, 86400000, 0, 0, false},
    {"audio samples 48000", kTimeDisplay_AudioSamples, &kFrameRate_Audio48000, &kFrameRate_Audio48000, 48000LL * 86400,
     0, 0, false},
    {"frames", kTimeDisplay_Frames, &kFrameRate_VideoPAL, &kFrameRate_VideoPAL, 25 * 86400, 0, 0, false},
};

// The inputs of one case: frame numbers, their times, and their texts in the form every
// contender reads (drop-frame with ";" before the frames only, as the peers write it).
struct CaseInputs {
    std::vector<std::int64_t> frames;
    std::vector<TickTime> times;
    std::vector<UTF16String> texts;
    std::vector<std::string> narrowTexts;
};

CaseInputs MakeInputs(const TimecodeCase& inCase) {
    CaseInputs inputs;
    inputs.frames = UnitsWithinADay(inCase.unitsPerDay);
    for (const std::int64_t frame : inputs.frames) {
        const TickTime time(frame, *inCase.countingRate);
        inputs.times.push_back(time);
        UTF16String text = TimeToTimecode(time, *inCase.callerRate, inCase.mode, 0);
        for (std::size_t i = 0; i + 3 < text.size(); ++i)
            if (text[i] == ';') text[i] = ':';
        inputs.narrowTexts.emplace_back(text.begin(), text.end());
        inputs.texts.push_back(std::move(text));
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
                     inCase.dropFrame ? AV_TIMECODE_FLAG_DROPFRAME : 0, 0, nullptr);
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
    return inCase.dropFrame ? GST_VIDEO_TIME_CODE_FLAGS_DROP_FRAME : GST_VIDEO_TIME_CODE_FLAGS_NONE;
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

// Fails the run when a peer writes or reads differently from vemtari.
void CrossCheck(const TimecodeCase& inCase, const CaseInputs& inInputs) {
    for (std::size_t i = 0; i < kInputCount; ++i) {
        const std::int64_t frame = inInputs.frames[i];
        const UTF16String& text = inInputs.texts[i];
        const std::string where =
            std::string(inCase.name) + ", frame " + std::to_string(frame) + " (\"" + inInputs.narrowTexts[i] + "\")";
        if (TimecodeToTime(text, *inCase.callerRate, inCase.mode, 0).ToFrame64(*inCase.countingRate) != frame) {
            FailRun("vemtari does not read back its own text at " + where);
            return;
        }
        if (inCase.rateNumerator == 0) continue;
#if VEMTARI_BENCH_FFMPEG
        if (FFmpegWrite(FFmpegTimecode(inCase), frame) != text ||
            FFmpegRead(inCase, inInputs.narrowTexts[i]) != frame) {
            FailRun("FFmpeg disagrees at " + where);
            return;
        }
#endif
#if VEMTARI_BENCH_GSTREAMER
        if (GStreamerWrite(inCase, frame) != text || GStreamerRead(inCase, inInputs.narrowTexts[i]) != frame) {
            FailRun("GStreamer disagrees at " + where);
            return;
        }
#endif
    }
}

void RegisterCase(const TimecodeCase& inCase) {
    const auto inputs = std::make_shared<const CaseInputs>(MakeInputs(inCase));
    CrossCheck(inCase, *inputs);
    const bool hasPeers = inCase.rateNumerator != 0;

    Comparison writing{std::string("TimeToTimecode ") + inCase.name,
                       BenchmarkName("Write", inCase, "vemtari"),
                       {},
                       hasPeers ? 5.0 : 0.0};
    benchmark::RegisterBenchmark(writing.vemtariBenchmark.c_str(), [inputs, inCase](benchmark::State& ioState) {
        std::size_t i = 0;
        for (auto _ : ioState)
            benchmark::DoNotOptimize(TimeToTimecode(inputs->times[Next(i)], *inCase.callerRate, inCase.mode, 0));
    });
    Comparison reading{std::string("TimecodeToTime ") + inCase.name,
                       BenchmarkName("Read", inCase, "vemtari"),
                       {},
                       hasPeers ? 8.0 : 0.0};
    benchmark::RegisterBenchmark(reading.vemtariBenchmark.c_str(), [inputs, inCase](benchmark::State& ioState) {
        std::size_t i = 0;
        for (auto _ : ioState)
            benchmark::DoNotOptimize(TimecodeToTime(inputs->texts[Next(i)], *inCase.callerRate, inCase.mode, 0));
    });

    if (hasPeers) {
#if VEMTARI_BENCH_FFMPEG
        writing.peerBenchmarks.push_back(BenchmarkName("Write", inCase, "FFmpeg"));
        benchmark::RegisterBenchmark(writing.peerBenchmarks.back().c_str(),
                                     [inputs, inCase](benchmark::State& ioState) {
                                         const AVTimecode timecode = FFmpegTimecode(inCase);
                                         std::size_t i = 0;
                                         for (auto _ : ioState)
                                             benchmark::DoNotOptimize(FFmpegWrite(timecode, inputs->frames[Next(i)]));
                                     });
        reading.peerBenchmarks.push_back(BenchmarkName("Read", inCase, "FFmpeg"));
        benchmark::RegisterBenchmark(reading.peerBenchmarks.back().c_str(),
                                     [inputs, inCase](benchmark::State& ioState) {
                                         std::size_t i = 0;
                                         for (auto _ : ioState)
                                             benchmark::DoNotOptimize(FFmpegRead(inCase, inputs->narrowTexts[Next(i)]));
                                     });
#else
        writing.peerBenchmarks.emplace_back();
        reading.peerBenchmarks.emplace_back();
#endif
#if VEMTARI_BENCH_GSTREAMER
        writing.peerBenchmarks.push_back(BenchmarkName("Write", inCase, "GStreamer"));
        benchmark::RegisterBenchmark(writing.peerBenchmarks.back().c_str(),
                                     [inputs, inCase](benchmark::State& ioState) {
                                         std::size_t i = 0;
                                         for (auto _ : ioState)
                                             benchmark::DoNotOptimize(GStreamerWrite(inCase, inputs->frames[Next(i)]));
                                     });
        reading.peerBenchmarks.push_back(BenchmarkName("Read", inCase, "GStreamer"));
        benchmark::RegisterBenchmark(reading.peerBenchmarks.back().c_str(), [inputs,
                                                                             inCase](benchmark::State& ioState) {
            std::size_t i = 0;
            for (auto _ : ioState) benchmark::DoNotOptimize(GStreamerRead(inCase, inputs->narrowTexts[Next(i)]));
        });
#else
        writing.peerBenchmarks.emplace_back();
        reading.peerBenchmarks.emplace_back();
#endif
    }
    AddComparison(std::move(writing));
    AddComparison(std::move(reading));
}

}  // namespace

void RegisterTimecodeBenchmarks() {
    for (const TimecodeCase& timecodeCase : kTimecodeCases) RegisterCase(timecodeCase);
}

}  // namespace vemtari::bench
