// The encoder's output does not depend on how the stream is cut into calls: one call, calls
// of one sample and calls of random sizes write the same bytes, in every sample format,
// at every LTC rate, at sample rates with few and with many edge phases, with every rise
// time, in mono and in one channel of three. Long calls write whole bits at a time where
// they can; a call of one sample never spans a bit, so it is written sample by sample, and
// the calls of one sample are the reference the others are held to. No call writes
// outside its buffer or into another channel.
#include "LtcTestSupport.h"

#include <algorithm>
#include <random>

namespace {

using namespace ltctest;

constexpr unsigned char kUntouched = 0x5A;
constexpr std::size_t kGuard = 64;  // sample frames after each buffer that no call may write

struct Cut {
    std::vector<unsigned char> mBytes;
    std::string mFault;  // the first write outside a call's channel, or empty
};

// The first 2 LTC frames and a few samples of the next, written by inEncoder in calls of
// inChunk(at) sample frames.
template <typename ChunkSize>
Cut Encode(LtcEncoder inEncoder, ChunkSize inChunk) {
    const SampleLayout layout = inEncoder.Options().mLayout;
    const std::size_t frameBytes = layout.FrameBytes(), sampleBytes = SampleBytes(layout.mFormat);
    const auto samples = static_cast<std::size_t>(inEncoder.SamplesForFrames(2)) + 7;
    Cut cut;
    cut.mBytes.assign(samples * frameBytes, kUntouched);
    std::vector<unsigned char> scratch;
    for (std::size_t at = 0; at < samples;) {
        const std::size_t n = std::min<std::size_t>(inChunk(at), samples - at);
        if (n == 1) {  // the reference: straight into place
            inEncoder.Write(cut.mBytes.data() + at * frameBytes, 1);
        } else {
            scratch.assign((n + kGuard) * frameBytes, kUntouched);
            inEncoder.Write(scratch.data(), n);
            for (std::size_t i = 0; i < scratch.size() && cut.mFault.empty(); ++i) {
                const bool ours = i < n * frameBytes && i % frameBytes / sampleBytes == layout.mChannel;
                if (!ours && scratch[i] != kUntouched)
                    cut.mFault = "byte " + std::to_string(i) + " of a call of " + std::to_string(n) + " at " +
                                 std::to_string(at);
            }
            std::copy(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(n * frameBytes),
                      cut.mBytes.begin() + static_cast<std::ptrdiff_t>(at * frameBytes));
        }
        at += n;
    }
    if (inEncoder.Position() != samples) cut.mFault = "position " + std::to_string(inEncoder.Position());
    return cut;
}

// The first sample frame at which two cuts differ, as text; empty when they are the same.
std::string FirstDifference(const Cut& inA, const Cut& inB, std::size_t inFrameBytes) {
    if (inA.mBytes.size() != inB.mBytes.size()) return "sizes differ";
    const auto at = std::mismatch(inA.mBytes.begin(), inA.mBytes.end(), inB.mBytes.begin()).first;
    if (at == inA.mBytes.end()) return "";
    return "sample frame " + std::to_string(static_cast<std::size_t>(at - inA.mBytes.begin()) / inFrameBytes);
}

TEST(LtcEncoderPaths, EveryCutWritesTheSameSamples) {
    constexpr SampleFormat kFormats[] = {SampleFormat::kUInt8, SampleFormat::kInt16, SampleFormat::kInt24,
                                         SampleFormat::kInt32, SampleFormat::kFloat32};
    // 44101 and 8001 Hz put the edges at many thousands of phases of a sample.
    constexpr std::uint32_t kRates[] = {8000, 8001, 44100, 44101, 48000, 96000, 192000, 384000};
    constexpr double kRiseTimes[] = {0, 25e-6, 40e-6, kLtcMaxRiseTimeSeconds};
    constexpr double kLevels[] = {0, -18, -6.02, kLtcMinLevelDbfs, -60.5};
    constexpr SampleLayout kLayouts[] = {{SampleFormat::kInt16, 1, 0}, {SampleFormat::kInt16, 3, 1}};
    std::mt19937 random(7);
    std::size_t variant = 0;
    for (const char* name : {"23.976", "24", "25", "29.97ndf", "29.97df", "30"}) {
        const TimecodeFormat& format = Format(name);
        for (const std::uint32_t rate : kRates) {
            for (const double rise : kRiseTimes) {
                for (const SampleFormat sampleFormat : kFormats) {
                    for (SampleLayout layout : kLayouts) {
                        LtcEncoderOptions options;
                        options.mSampleRate = rate;
                        options.mRiseTimeSeconds = rise;
                        options.mLevelDbfs = kLevels[variant++ % std::size(kLevels)];
                        options.mUserBits = static_cast<std::uint32_t>(random());
                        layout.mFormat = sampleFormat;
                        options.mLayout = layout;
                        // Frame 23;59;59;xx and the next, across the day's end.
                        const LtcEncoder encoder = MakeEncoder(format, format.LabelsPerDay() - 1, options);
                        SCOPED_TRACE(::testing::Message()
                                     << name << " " << rate << " Hz, rise " << rise << " s, " << options.mLevelDbfs
                                     << " dBFS, " << SampleFormatName(sampleFormat) << " x" << layout.mChannels);
                        const Cut reference = Encode(encoder, [](std::size_t) { return std::size_t{1}; });
                        const Cut whole = Encode(encoder, [](std::size_t) { return ~std::size_t{0}; });
                        // Chunks from 2 samples to a few bits, cutting bits anywhere.
                        const std::size_t bit = rate / 1900 + 2;
                        std::uniform_int_distribution<std::size_t> size(2, 5 * bit);
                        const Cut chunks = Encode(encoder, [&](std::size_t) { return size(random); });
                        ASSERT_EQ(whole.mFault, "");
                        ASSERT_EQ(chunks.mFault, "");
                        ASSERT_EQ(FirstDifference(reference, whole, layout.FrameBytes()), "");
                        ASSERT_EQ(FirstDifference(reference, chunks, layout.FrameBytes()), "");
                    }
                }
            }
        }
    }
}

}  // namespace
