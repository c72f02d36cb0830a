// LTC audio: decoding and encoding ten seconds of 29.97 drop-frame at 48 kHz, mono, beside
// libltc.
//
// Decoding: both decoders read the same buffer, our encoder's 16-bit signal (-18 dBFS,
// 40 us edges), libltc through ltc_decoder_write_s16 (which narrows to its 8 bits inside),
// both in chunks of kChunk samples with the frames taken after each. Targets: at least 5
// times libltc's samples a second, and an hour of the signal (172.8 million samples) in at
// most 0.2 s on one core, so at most 0.2e9 / 172.8e6 ns a sample. Before the benchmarks
// are registered both decoders read the buffer once and must give the same frames.
//
// Encoding: ten seconds from the same start, ours writing 16-bit samples, libltc its
// unsigned 8-bit ones a frame at a time (ltc_encoder_encode_frame, the buffer taken, the
// next label): at least 5 times libltc's speed, though ours writes twice the bytes.
#include "Bench.h"

#include <vemtari/BinaryTimecode.h>
#include <vemtari/media/Ltc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if VEMTARI_BENCH_LIBLTC
#include <ltc.h>
#endif

namespace vemtari::bench {
namespace {

using media::LtcDecodedFrame;
using media::LtcDecoder;
using media::LtcEncoder;

constexpr std::uint32_t kSampleRate = 48000;
constexpr std::int64_t kSeconds = 10;
constexpr std::size_t kChunk = 4096;  // samples a call to either decoder
constexpr double kHourSamples = 3600.0 * kSampleRate;

struct Signal {
    const TimecodeFormat* format = nullptr;
    std::int64_t start = 0;             // the first frame, 01;00;00;00
    std::int64_t frames = 0;            // whole LTC frames in the buffer
    std::optional<LtcEncoder> encoder;  // at the start, unwritten
    std::vector<std::int16_t> samples;
    std::vector<std::int64_t> decoded;  // our decoder's frame numbers
};

std::shared_ptr<const Signal> MakeSignal() {
    auto signal = std::make_shared<Signal>();
    signal->format = FindTimecodeFormat("29.97df");
    if (signal->format == nullptr) {
        FailRun("no timecode format 29.97df");
        return signal;
    }
    const TimecodeFormat& format = *signal->format;
    signal->start = BinaryTimecodeLabelFrame(BinaryTimecodeLabel{1, 0, 0, 0, true}, format).mFrame;
    signal->frames = kSeconds * kTicksPerSecond / format.mTicksPerFrame;
    media::LtcEncoderOptions options;
    options.mSampleRate = kSampleRate;
    options.mUserBits = 0x12345678;
    media::LtcEncoderResult made = LtcEncoder::Make(format, signal->start, options);
    if (!made) {
        FailRun(std::string("the LTC encoder refused its options: ") + media::LtcErrorText(made.mError));
        return signal;
    }
    signal->encoder = made.mEncoder;
    LtcEncoder encoder = *made.mEncoder;
    // The frames and the first edge of the next, which closes the last.
    signal->samples.resize(encoder.SamplesForFrames(signal->frames) + 8);
    encoder.Write(signal->samples.data(), signal->samples.size());
    return signal;
}

std::optional<LtcDecoder> MakeDecoder(const Signal& inSignal) {
    media::LtcDecoderOptions options;
    options.mSampleRate = kSampleRate;
    options.mFormat = *inSignal.format;
    media::LtcDecoderResult made = LtcDecoder::Make(options);
    if (!made) FailRun(std::string("the LTC decoder refused its options: ") + media::LtcErrorText(made.mError));
    return made.mDecoder;
}

// Our decoder over the whole buffer in chunks; the frame numbers it read into outFrames
// when given.
std::size_t DecodeOurs(LtcDecoder& ioDecoder, const Signal& inSignal, std::vector<std::int64_t>* outFrames) {
    LtcDecodedFrame frames[16];
    std::size_t count = 0;
    ioDecoder.Reset();
    for (std::size_t at = 0; at < inSignal.samples.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, inSignal.samples.size() - at);
        const std::size_t got = ioDecoder.Decode(inSignal.samples.data() + at, n, frames, 16);
        if (outFrames != nullptr)
            for (std::size_t i = 0; i < got; ++i) outFrames->push_back(frames[i].mFrame);
        count += got;
    }
    return count;
}

#if VEMTARI_BENCH_LIBLTC
struct LibltcDecoderDeleter {
    void operator()(LTCDecoder* inDecoder) const noexcept { ltc_decoder_free(inDecoder); }
};
struct LibltcEncoderDeleter {
    void operator()(LTCEncoder* inEncoder) const noexcept { ltc_encoder_free(inEncoder); }
};

double LibltcFps(const TimecodeFormat& inFormat) {
    return static_cast<double>(kTicksPerSecond) / static_cast<double>(inFormat.mTicksPerFrame);
}

// libltc over the whole buffer in the same chunks; the frames it read, as our frame
// numbers, into outFrames when given. ltc_decoder_write_s16 takes a pointer to non-const.
std::size_t DecodeLibltc(LTCDecoder* inDecoder, Signal& ioSignal, std::vector<std::int64_t>* outFrames) {
    std::size_t count = 0;
    LTCFrameExt frame;
    for (std::size_t at = 0; at < ioSignal.samples.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, ioSignal.samples.size() - at);
        ltc_decoder_write_s16(inDecoder, ioSignal.samples.data() + at, n, static_cast<ltc_off_t>(at));
        while (ltc_decoder_read(inDecoder, &frame) == 1) {
            if (outFrames != nullptr) {
                SMPTETimecode time{};
                ltc_frame_to_time(&time, &frame.ltc, 0);
                BinaryTimecodeLabel label{time.hours, time.mins, time.secs, time.frame, frame.ltc.dfbit != 0};
                outFrames->push_back(BinaryTimecodeLabelFrame(label, *ioSignal.format).mFrame);
            }
            ++count;
        }
    }
    return count;
}
#endif

std::string Name(const char* inWork, const char* inContender) {
    return std::string("Ltc/") + inWork + "/29.97df/48k/" + inContender;
}

}  // namespace

void RegisterLtcBenchmarks() {
    const std::shared_ptr<const Signal> signal = MakeSignal();
    if (!signal->encoder) return;
    std::optional<LtcDecoder> checker = MakeDecoder(*signal);
    if (!checker) return;
    std::vector<std::int64_t> ours;
    DecodeOurs(*checker, *signal, &ours);
    if (ours.size() != static_cast<std::size_t>(signal->frames)) {
        FailRun("our LTC decoder read " + std::to_string(ours.size()) + " of the bench signal's " +
                std::to_string(signal->frames) + " frames");
        return;
    }
    const auto samples = static_cast<double>(signal->samples.size());

    Comparison decode;
    decode.work = "LTC decode, 16-bit 48 kHz (10 s)";
    decode.vemtariBenchmark = Name("Decode", "vemtari");
    decode.minRatio = 5.0;
    decode.maxNanoseconds = 0.2e9 / kHourSamples;
    decode.itemsPerCall = samples;
    benchmark::RegisterBenchmark(decode.vemtariBenchmark.c_str(), [signal](benchmark::State& ioState) {
        LtcDecoder decoder = *MakeDecoder(*signal);
        for (auto _ : ioState) benchmark::DoNotOptimize(DecodeOurs(decoder, *signal, nullptr));
        ioState.SetItemsProcessed(ioState.iterations() * static_cast<std::int64_t>(signal->samples.size()));
    });

    Comparison encode;
    encode.work = "LTC encode, 48 kHz (10 s)";
    encode.vemtariBenchmark = Name("Encode", "vemtari");
    encode.minRatio = 5.0;
    benchmark::RegisterBenchmark(encode.vemtariBenchmark.c_str(), [signal](benchmark::State& ioState) {
        std::vector<std::int16_t> out(signal->samples.size());
        for (auto _ : ioState) {
            LtcEncoder encoder = *signal->encoder;  // each call from the same start
            encoder.Write(out.data(), out.size());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        ioState.SetItemsProcessed(ioState.iterations() * static_cast<std::int64_t>(out.size()));
    });

#if VEMTARI_BENCH_LIBLTC
    // The table's columns: FFmpeg and GStreamer have no LTC.
    decode.peerBenchmarks = {"", "", Name("Decode", "libltc")};
    encode.peerBenchmarks = {"", "", Name("Encode", "libltc")};
    {
        auto copy = std::make_shared<Signal>(*signal);
        const double fps = LibltcFps(*signal->format);
        std::unique_ptr<LTCDecoder, LibltcDecoderDeleter> decoder(
            ltc_decoder_create(static_cast<int>(kSampleRate / fps), 64));
        std::vector<std::int64_t> theirs;
        DecodeLibltc(decoder.get(), *copy, &theirs);
        // libltc reads every frame of the buffer, ours too: the same numbers, in order.
        if (theirs != ours) {
            FailRun("libltc read " + std::to_string(theirs.size()) + " frames of the bench signal, not ours " +
                    std::to_string(ours.size()) + " (or other labels)");
            return;
        }
        benchmark::RegisterBenchmark(decode.peerBenchmarks[2].c_str(), [copy, fps](benchmark::State& ioState) {
            std::unique_ptr<LTCDecoder, LibltcDecoderDeleter> d(
                ltc_decoder_create(static_cast<int>(kSampleRate / fps), 64));
            for (auto _ : ioState) benchmark::DoNotOptimize(DecodeLibltc(d.get(), *copy, nullptr));
            ioState.SetItemsProcessed(ioState.iterations() * static_cast<std::int64_t>(copy->samples.size()));
        });
        const std::int64_t frames = signal->frames;
        const BinaryTimecodeLabel first = BinaryTimecodeLabelAtFrame(signal->start, *signal->format).mLabel;
        benchmark::RegisterBenchmark(encode.peerBenchmarks[2].c_str(), [fps, frames, first](benchmark::State& ioState) {
            std::unique_ptr<LTCEncoder, LibltcEncoderDeleter> e(ltc_encoder_create(kSampleRate, fps, LTC_TV_525_60, 0));
            std::vector<ltcsnd_sample_t> out(static_cast<std::size_t>(kSampleRate * (kSeconds + 1)));
            for (auto _ : ioState) {
                SMPTETimecode time{};
                time.hours = first.mHours;
                ltc_encoder_set_timecode(e.get(), &time);
                ltc_encoder_reset(e.get());
                ltc_encoder_set_user_bits(e.get(), 0x12345678);
                std::size_t at = 0;
                for (std::int64_t k = 0; k < frames; ++k) {
                    ltc_encoder_encode_frame(e.get());
                    ltcsnd_sample_t* buffer = nullptr;
                    const int n = ltc_encoder_get_bufferptr(e.get(), &buffer, 1);
                    std::memcpy(out.data() + at, buffer, static_cast<std::size_t>(n));
                    at += static_cast<std::size_t>(n);
                    ltc_encoder_inc_timecode(e.get());
                }
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            }
            ioState.SetItemsProcessed(ioState.iterations() * static_cast<std::int64_t>(frames) * kSampleRate / 30);
        });
    }
#endif
    AddComparison(std::move(decode));
    AddComparison(std::move(encode));
}

}  // namespace vemtari::bench
