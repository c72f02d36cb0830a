// LTC as sound: an hour of 29.97 drop-frame decoded from and encoded into 16-bit 48 kHz
// mono, per sample against an absolute target; the peer column is libltc's (its
// benchmarks, registered by the peer's own unit under the names in kLtcPeerBenchmarks,
// join the table when that peer is built).
#include "Bench.h"

#include <benchmark/benchmark.h>

#include <vemtari/media/Ltc.h>

#include <memory>
#include <string>
#include <vector>

namespace vemtari::bench {
namespace {

// An hour of samples at 48 kHz, and what decoding one may take: 0.2 s.
constexpr std::int64_t kHourSamples = 3600 * 48000;
constexpr double kDecodeTarget = 0.2e9 / kHourSamples;  // nanoseconds a sample
// The peers' benchmarks of the same work, by the column of PeerNames() they fill (libltc
// after FFmpeg and GStreamer); a name not registered leaves its cell empty.
const std::vector<std::string> kLtcDecodePeers = {"", "", "LtcDecodeHour/29.97df/libltc"};
const std::vector<std::string> kLtcEncodePeers = {"", "", "LtcEncodeHour/29.97df/libltc"};
constexpr double kLtcPeerRatio = 5;

// 3750 frames of 29.97 at 48 kHz are exactly 6006000 samples: the hour is the buffer over
// and over, the signal running on across each seam (frames start on the same level).
constexpr std::int64_t kBufferFrames = 3750;

void RegisterLtc() {
    const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
    media::LtcEncoderOptions options;
    const media::LtcEncoder encoder = *media::LtcEncoder::Make(df, 10 * 107892, options).mEncoder;
    auto buffer = std::make_shared<std::vector<std::int16_t>>(encoder.FrameStartSample(kBufferFrames));
    {
        media::LtcEncoder e = encoder;
        e.Write(buffer->data(), buffer->size());
    }
    media::LtcDecoderOptions decoderOptions;
    decoderOptions.mFormat = df;
    const media::LtcDecoder decoder = *media::LtcDecoder::Make(decoderOptions).mDecoder;
    auto out = std::make_shared<std::vector<media::LtcDecodedFrame>>(decoder.MaxFrames(buffer->size()));
    // One hour: the frames it holds, none dropped, or the figure means nothing.
    const auto decodeHour = [=](media::LtcDecoder& ioDecoder) {
        std::size_t frames = 0;
        for (std::int64_t at = 0; at < kHourSamples;) {
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(buffer->size()), kHourSamples - at));
            frames += ioDecoder.Decode(buffer->data(), n, out->data(), out->size());
            at += static_cast<std::int64_t>(n);
        }
        return frames;
    };
    {
        media::LtcDecoder d = decoder;
        const std::size_t frames = decodeHour(d);
        if (d.Dropped() != 0 || frames + 2 < 107892 || frames > 107892)
            FailRun("the LTC decoder reads an hour as " + std::to_string(frames) + " frames, " +
                    std::to_string(d.Dropped()) + " dropped");
    }
    const std::string decodeName = "LtcDecodeHour/29.97df/vemtari";
    benchmark::RegisterBenchmark(decodeName.c_str(), [=](benchmark::State& ioState) {
        for (auto _ : ioState) {
            media::LtcDecoder d = decoder;
            benchmark::DoNotOptimize(decodeHour(d));
        }
        ioState.SetItemsProcessed(ioState.iterations() * kHourSamples);
    })->Unit(benchmark::kMillisecond);
    const std::string encodeName = "LtcEncodeHour/29.97df/vemtari";
    benchmark::RegisterBenchmark(encodeName.c_str(), [=](benchmark::State& ioState) {
        std::vector<std::int16_t> chunk(48000);
        for (auto _ : ioState) {
            media::LtcEncoder e = encoder;
            for (std::int64_t at = 0; at < kHourSamples; at += static_cast<std::int64_t>(chunk.size())) {
                e.Write(chunk.data(), chunk.size());
                benchmark::ClobberMemory();
            }
        }
        ioState.SetItemsProcessed(ioState.iterations() * kHourSamples);
    })->Unit(benchmark::kMillisecond);

    Comparison decode;
    decode.work = "LTC decode, hour s16 48k";
    decode.vemtariBenchmark = decodeName;
    decode.peerBenchmarks = kLtcDecodePeers;
    decode.minRatio = kLtcPeerRatio;
    decode.maxNanoseconds = kDecodeTarget;
    decode.itemsPerCall = static_cast<double>(kHourSamples);
    AddComparison(decode);
    Comparison encode;
    encode.work = "LTC encode, hour s16 48k";
    encode.vemtariBenchmark = encodeName;
    encode.peerBenchmarks = kLtcEncodePeers;
    encode.minRatio = kLtcPeerRatio;
    AddComparison(encode);
}

}  // namespace

void RegisterLtcBenchmarks() { RegisterLtc(); }

}  // namespace vemtari::bench
