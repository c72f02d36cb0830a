// The decoder on signals as recordings deliver them: each made from the encoder's output
// by one small step of signal processing here (gain, offset, inversion, noise, reversal,
// resampling, a dropout), and on frames whose bits were damaged.
#include "LtcTestSupport.h"

#include <cmath>
#include <functional>
#include <random>

namespace {

using namespace ltctest;

constexpr double kLevel = 0.12589254117941673;  // -18 dBFS, the encoder's default level

// inFrames frames of LTC as doubles at full scale 1 (the encoder's float output), 48 kHz.
struct Clean {
    LtcEncoder mEncoder;
    std::vector<double> mSamples;
};
Clean Encode(const TimecodeFormat& inFormat, std::int64_t inStart, std::int64_t inFrames,
             LtcEncoderOptions inOptions = {}) {
    inOptions.mLayout.mFormat = SampleFormat::kFloat32;
    LtcEncoder encoder = MakeEncoder(inFormat, inStart, inOptions);
    const std::vector<unsigned char> bytes = EncodeFrames(encoder, inFrames);
    std::vector<double> samples(bytes.size() / sizeof(float));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float x;
        std::memcpy(&x, bytes.data() + i * sizeof x, sizeof x);
        samples[i] = x;
    }
    return {encoder, samples};
}

// Samples at full scale 1 into 16 bits, clipped.
std::vector<std::int16_t> ToInt16(const std::vector<double>& inSamples) {
    std::vector<std::int16_t> out(inSamples.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(inSamples[i] * 32767, -32768.0, 32767.0)));
    return out;
}

// The signal read at positions advancing by inSpeed(output index) input samples each,
// interpolated linearly.
std::vector<double> Resample(const std::vector<double>& inSamples, const std::function<double(double)>& inSpeed) {
    std::vector<double> out;
    double at = 0;
    while (at + 1 < static_cast<double>(inSamples.size())) {
        const auto k = static_cast<std::size_t>(at);
        out.push_back(inSamples[k] + (inSamples[k + 1] - inSamples[k]) * (at - static_cast<double>(k)));
        at += inSpeed(at / static_cast<double>(inSamples.size()));
    }
    return out;
}

std::vector<double> Gain(std::vector<double> inSamples, double inDb) {
    const double g = std::pow(10.0, inDb / 20);
    for (double& x : inSamples) x *= g;
    return inSamples;
}

std::vector<double> Noise(std::vector<double> inSamples, double inSignalPeak, double inSnrDb) {
    // The signal's power is its peak squared (a square wave); the noise's is sigma squared.
    std::mt19937 random(20240601);
    std::normal_distribution<double> noise(0, inSignalPeak / std::pow(10.0, inSnrDb / 20));
    for (double& x : inSamples) x += noise(random);
    return inSamples;
}

struct Degradation {
    const char* mName;
    std::function<std::vector<double>(std::vector<double>)> mApply;
    double mSpeed;    // the speed at the end of the signal (for the measured frame length); 0: not checked
    bool mPositions;  // the frames stay where the encoder put them (checked to the sample)
    bool mReverse;
};

const std::vector<Degradation>& Degradations() {
    static const std::vector<Degradation> sCases = {
        {"0 dBFS", [](std::vector<double> x) { return Gain(std::move(x), 18); }, 1, true, false},
        {"-40 dBFS", [](std::vector<double> x) { return Gain(std::move(x), -22); }, 1, true, false},
        {"DC offset of a third of full scale",
         [](std::vector<double> x) {
             for (double& v : x) v += 1.0 / 3;
             return x;
         },
         1, true, false},
        {"inverted",
         [](std::vector<double> x) {
             for (double& v : x) v = -v;
             return x;
         },
         1, true, false},
        {"noise at 20 dB SNR", [](std::vector<double> x) { return Noise(std::move(x), kLevel, 20); }, 1, true, false},
        {"reversed",
         [](std::vector<double> x) {
             std::reverse(x.begin(), x.end());
             return x;
         },
         1, true, true},
        {"half speed", [](std::vector<double> x) { return Resample(x, [](double) { return 0.5; }); }, 0.5, false,
         false},
        {"double speed", [](std::vector<double> x) { return Resample(x, [](double) { return 2.0; }); }, 2, false,
         false},
        {"ramp from 0.8 to 1.25 times",
         [](std::vector<double> x) { return Resample(x, [](double f) { return 0.8 + 0.45 * f; }); }, 1.25, false,
         false},
        {"-40 dBFS, offset, inverted, noisy, reversed and at 0.9 times",
         [](std::vector<double> x) {
             x = Noise(Gain(std::move(x), -22), kLevel * std::pow(10.0, -22.0 / 20), 20);
             for (double& v : x) v = 0.05 - v;
             std::reverse(x.begin(), x.end());
             return Resample(x, [](double) { return 0.9; });
         },
         0.9, false, true},
    };
    return sCases;
}

TEST(LtcSignal, DegradedSignalsDecode) {
    constexpr std::int64_t kFrames = 40;
    for (const char* formatName : {"25", "29.97df"}) {
        const TimecodeFormat& format = Format(formatName);
        const std::int64_t start = 1798;  // across 00:01:00 (drop-frame's first dropped labels)
        const Clean clean = Encode(format, start, kFrames);
        for (const Degradation& degradation : Degradations()) {
            SCOPED_TRACE(::testing::Message() << formatName << ", " << degradation.mName);
            const std::vector<std::int16_t> signal = ToInt16(degradation.mApply(clean.mSamples));
            LtcDecoder decoder = MakeDecoder(format, 48000);
            const std::vector<LtcDecodedFrame> frames = DecodeAll(decoder, signal.data(), signal.size());
            // At most a frame or two at the start while the decoder finds the speed, and the
            // reversed signal's last frame, whose closing edge is the stream's last sample.
            ASSERT_GE(frames.size(), static_cast<std::size_t>(kFrames - 3));
            EXPECT_EQ(decoder.Dropped(), 0u);
            const double nominal = static_cast<double>(clean.mEncoder.FrameStartSample(kFrames)) / kFrames;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                const LtcDecodedFrame& f = frames[i];
                const std::int64_t k = f.mFrame - start;
                ASSERT_TRUE(k >= 0 && k < kFrames) << f.mFrame;
                ASSERT_EQ(LabelText(f.mLabel), LabelText(ExpectedLabel(format, f.mFrame, clean.mEncoder.Options())));
                ASSERT_EQ(f.mReverse, degradation.mReverse);
                if (i > 0) {
                    ASSERT_EQ(f.mFrame, frames[i - 1].mFrame + (degradation.mReverse ? -1 : 1));
                }
                if (degradation.mPositions) {
                    auto first = static_cast<std::int64_t>(clean.mEncoder.FrameStartSample(k));
                    auto last = static_cast<std::int64_t>(clean.mEncoder.FrameStartSample(k + 1)) - 1;
                    if (degradation.mReverse) {
                        const auto end = static_cast<std::int64_t>(signal.size()) - 1;
                        std::tie(first, last) = std::pair(end - last, end - first);
                    }
                    ASSERT_LE(std::abs(static_cast<std::int64_t>(f.mFirstSample) - first), 1) << k;
                    ASSERT_LE(std::abs(static_cast<std::int64_t>(f.mLastSample) - last), 1) << k;
                }
            }
            const double measured = frames.back().mSamplesPerFrame;
            EXPECT_NEAR(measured, nominal / degradation.mSpeed, nominal / degradation.mSpeed * 0.02);
        }
    }
}

TEST(LtcSignal, ReadsAgainWithinTwoFramesOfADropout) {
    const TimecodeFormat& df = Format("29.97df");
    const Clean clean = Encode(df, 0, 60);
    // Digital silence for half a second from the middle of frame 20, then the signal again,
    // and the same with noise in the gap.
    const auto gapStart = static_cast<std::size_t>(clean.mEncoder.FrameStartSample(20) + 700);
    const std::size_t gapEnd = gapStart + 24000;
    for (const bool noisy : {false, true}) {
        SCOPED_TRACE(noisy ? "noise in the gap" : "silence in the gap");
        std::vector<double> samples = clean.mSamples;
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0, kLevel / 30);
        for (std::size_t i = gapStart; i < gapEnd; ++i) samples[i] = noisy ? noise(random) : 0;
        const std::vector<std::int16_t> signal = ToInt16(samples);
        LtcDecoder decoder = MakeDecoder(df, 48000);
        const std::vector<LtcDecodedFrame> frames = DecodeAll(decoder, signal.data(), signal.size());
        // The first frame that starts after the gap, and every one after the next.
        std::int64_t back = 0;
        while (clean.mEncoder.FrameStartSample(back) < gapEnd) ++back;
        std::vector<std::int64_t> got;
        for (const LtcDecodedFrame& f : frames) got.push_back(f.mFrame);
        for (std::int64_t k = 0; k < 60; ++k) {
            const bool before = clean.mEncoder.FrameStartSample(k + 1) <= gapStart;
            const bool after = k >= back + 1;
            const bool found = std::find(got.begin(), got.end(), k) != got.end();
            if (before || after) {
                EXPECT_TRUE(found) << "frame " << k << " (first after the gap " << back << ")";
            } else if (k < back) {
                EXPECT_FALSE(found) << "frame " << k << " was cut by the gap";
            }
        }
        // The frame cut by the dropout is missing where the one before said it would end.
        EXPECT_EQ(decoder.Dropped(), 1u);
    }
}

// Damaged bits: the signal inverted from the middle of a 0 bit on, which puts a
// transition there (a 1) and leaves every other bit as it was (biphase mark reads the same
// either way up).
void FlipZeroBit(std::vector<double>& ioSamples, const LtcEncoder& inEncoder, std::int64_t inFrame, unsigned inBit) {
    const double frame =
        static_cast<double>(inEncoder.FrameStartSample(inFrame + 1) - inEncoder.FrameStartSample(inFrame));
    const auto middle =
        static_cast<std::size_t>(static_cast<double>(inEncoder.FrameStartSample(inFrame)) + (inBit + 0.5) * frame / 80);
    for (std::size_t i = middle; i < ioSamples.size(); ++i) ioSamples[i] = -ioSamples[i];
}

TEST(LtcSignal, DamagedFramesAreDroppedAndCountedNeverReturned) {
    const TimecodeFormat& pal = Format("25");  // 1920 samples a frame at 48 kHz, 24 a bit
    constexpr std::int64_t kStart = 5;         // frame 3 is 00:00:00:08
    Clean clean = Encode(pal, kStart, 12);
    const auto bitOf = [&](std::int64_t inIndex, unsigned inBit) {
        const LtcFrame bits = PackLtcFrame(ExpectedLabel(pal, kStart + inIndex, {}), pal).mFrame;
        return (bits.mBytes[inBit / 8] >> (inBit % 8)) & 1;
    };
    struct Damage {
        std::int64_t mIndex;
        unsigned mBit;
        const char* mWhat;
    };
    // Frame units 8 (bits 0-3: 0001) with bit 1 set read 10: not a digit. Bit 64 opens the
    // sync word. Bit 4 is user bit 0: still a label, found only by the polarity bit.
    const Damage damages[] = {{3, 1, "frame units 10"}, {6, 64, "the sync word"}, {9, 4, "a user bit"}};
    for (const Damage& d : damages) {
        ASSERT_EQ(bitOf(d.mIndex, d.mBit), 0u) << d.mWhat;
        FlipZeroBit(clean.mSamples, clean.mEncoder, d.mIndex, d.mBit);
    }
    const std::vector<std::int16_t> signal = ToInt16(clean.mSamples);
    for (const bool checkPolarity : {false, true}) {
        SCOPED_TRACE(checkPolarity ? "polarity checked" : "polarity not checked");
        LtcDecoderOptions options;
        options.mFormat = pal;
        options.mCheckPolarity = checkPolarity;
        LtcDecoder decoder = *LtcDecoder::Make(options).mDecoder;
        const std::vector<LtcDecodedFrame> frames = DecodeAll(decoder, signal.data(), signal.size());
        std::vector<std::int64_t> indices;
        for (const LtcDecodedFrame& f : frames) {
            indices.push_back(f.mFrame - kStart);
            // Whatever comes back is a label UnpackLtcFrame accepts, from the bits returned.
            ASSERT_TRUE(UnpackLtcFrame(f.mBits, pal)) << f.mFrame;
            EXPECT_EQ(LabelText(UnpackLtcFrame(f.mBits, pal).mLabel), LabelText(f.mLabel));
        }
        std::vector<std::int64_t> expected = {0, 1, 2, 4, 5, 7, 8, 9, 10, 11};
        if (checkPolarity) expected.erase(std::find(expected.begin(), expected.end(), 9));
        EXPECT_EQ(indices, expected);
        EXPECT_EQ(decoder.Dropped(), checkPolarity ? 3u : 2u);
        if (!checkPolarity) {
            // LTC has no checksum: without the polarity check, a damaged user bit reads as a label.
            const auto it = std::find(indices.begin(), indices.end(), 9);
            ASSERT_NE(it, indices.end());
            EXPECT_EQ(frames[static_cast<std::size_t>(it - indices.begin())].mLabel.mUserBits, 1u);
        }
    }
}

}  // namespace
