// What the encoder writes, the decoder reads back: every LTC format, sample rate and
// sample format; an hour; the positions of a day; any chunking.
#include "LtcTestSupport.h"

#include <algorithm>
#include <random>
#include <set>

namespace {

using namespace ltctest;

__extension__ typedef unsigned __int128 U128;

constexpr SampleFormat kSampleFormats[] = {SampleFormat::kUInt8, SampleFormat::kInt16, SampleFormat::kInt24,
                                           SampleFormat::kInt32, SampleFormat::kFloat32};
constexpr std::uint32_t kSampleRates[] = {8000, 44100, 48000, 96000, 384000};

// Checks that inFrames are LTC frames inFirstIndex, inFirstIndex + 1, ... of an encoder
// started at inStart with inOptions: labels, frame numbers and the positions of each
// frame's first and last sample where the encoder put them, to the sample (8-bit samples:
// within one, their rounding can hide an edge a hundredth of a sample past a whole sample).
void ExpectFrames(const std::vector<LtcDecodedFrame>& inFrames, const LtcEncoder& inEncoder, std::int64_t inStart,
                  std::int64_t inFirstIndex, std::uint64_t inOffset = 0) {
    const TimecodeFormat& format = inEncoder.Format();
    const std::int64_t day = format.LabelsPerDay();
    for (std::size_t i = 0; i < inFrames.size(); ++i) {
        const std::int64_t k = inFirstIndex + static_cast<std::int64_t>(i);
        const std::int64_t frame = (inStart + k) % day;
        const LtcDecodedFrame& got = inFrames[i];
        SCOPED_TRACE(::testing::Message() << format.mName << " frame index " << k);
        ASSERT_EQ(got.mFrame, frame);
        ASSERT_EQ(LabelText(got.mLabel), LabelText(ExpectedLabel(format, frame, inEncoder.Options())));
        ASSERT_FALSE(got.mReverse);
        const auto first = static_cast<std::int64_t>(inEncoder.FrameStartSample(k) - inOffset);
        const auto last = static_cast<std::int64_t>(inEncoder.FrameStartSample(k + 1) - inOffset) - 1;
        const std::int64_t slack = inEncoder.Options().mLayout.mFormat == SampleFormat::kUInt8 ? 1 : 0;
        ASSERT_LE(std::abs(static_cast<std::int64_t>(got.mFirstSample) - first), slack);
        ASSERT_LE(std::abs(static_cast<std::int64_t>(got.mLastSample) - last), slack);
    }
}

TEST(LtcRoundTrip, EveryFormatSampleRateAndSampleFormat) {
    std::set<std::string_view> accepted;
    for (const TimecodeFormat& format : TimecodeFormats()) {
        if (LtcEncoder::Make(format, 0, {}).mError == LtcError::kFormatNotHeld) continue;
        accepted.insert(format.mName);
        // From three labels before midnight: the day wraps, and drop-frame's first minute starts.
        BinaryTimecodeLabel before{23, 59, 59, static_cast<std::uint8_t>(format.mLabelsPerSecond - 3)};
        before.mDropFrame = format.IsDropFrame();
        const std::int64_t start = BinaryTimecodeLabelFrame(before, format).mFrame;
        int variant = 0;
        for (const std::uint32_t rate : kSampleRates) {
            for (const SampleFormat sampleFormat : kSampleFormats) {
                ++variant;
                LtcEncoderOptions options;
                options.mSampleRate = rate;
                // Two channels every other time, LTC in the second.
                options.mLayout.mFormat = sampleFormat;
                options.mLayout.mChannels = static_cast<std::uint16_t>(1 + variant % 2);
                options.mLayout.mChannel = static_cast<std::uint16_t>(variant % 2);
                options.mColorFrame = variant % 3 == 0;
                options.mUserBits = 0x87654321u ^ static_cast<std::uint32_t>(variant * 0x01010101);
                options.mBinaryGroupFlags = static_cast<std::uint8_t>(variant % 8);
                SCOPED_TRACE(::testing::Message()
                             << format.mName << " at " << rate << " in " << SampleFormatName(sampleFormat));
                LtcEncoder encoder = MakeEncoder(format, start, options);
                const std::size_t samples = static_cast<std::size_t>(encoder.SamplesForFrames(6)) + kTail;
                std::vector<unsigned char> bytes(samples * options.mLayout.FrameBytes(), 0xA5);
                encoder.Write(bytes.data(), samples);
                if (options.mLayout.mChannels == 2) {
                    const std::size_t size = SampleBytes(sampleFormat);
                    for (std::size_t i = 0; i < samples; ++i)
                        for (std::size_t b = 0; b < size; ++b) ASSERT_EQ(bytes[i * 2 * size + b], 0xA5) << i;
                }
                LtcDecoder decoder = MakeDecoder(format, rate, options.mLayout);
                const std::vector<LtcDecodedFrame> frames = DecodeAll(decoder, bytes.data(), samples);
                ASSERT_EQ(frames.size(), 6u);
                ExpectFrames(frames, encoder, start, 0);
                EXPECT_EQ(decoder.Dropped(), 0u);
            }
        }
    }
    for (const char* name : {"23.976", "24", "25", "29.97ndf", "29.97df", "30"})
        EXPECT_TRUE(accepted.count(name)) << name;
}

// A signal of whole frames and nothing after: Decode returns all but the last, whose sync
// word no next edge closes; Finish returns that one, ending at the signal's last sample.
// Cut before the last bit's middle transition, Finish adds nothing; with the next frame
// begun, Decode has returned the last one already.
TEST(LtcRoundTrip, FinishReturnsTheFrameTheSignalEndsWith) {
    constexpr std::int64_t kFrames = 5;
    for (const char* name : {"23.976", "25", "29.97df", "30"}) {
        const TimecodeFormat& format = Format(name);
        for (const std::uint32_t rate : kSampleRates) {
            for (const SampleFormat sampleFormat : kSampleFormats) {
                SCOPED_TRACE(::testing::Message()
                             << name << " at " << rate << " in " << SampleFormatName(sampleFormat));
                LtcEncoderOptions options;
                options.mSampleRate = rate;
                options.mLayout.mFormat = sampleFormat;
                LtcEncoder encoder = MakeEncoder(format, 1000, options);
                const std::vector<unsigned char> bytes = EncodeFrames(encoder, kFrames);  // and kTail samples
                const std::size_t whole = static_cast<std::size_t>(encoder.FrameStartSample(kFrames));
                // Cut at the end of the last frame, a few samples into the next, and within
                // the last frame's last bit before its middle.
                const auto lastBitMiddle =
                    static_cast<std::size_t>(static_cast<double>(whole) -
                                             static_cast<double>(whole - encoder.FrameStartSample(kFrames - 1)) / 160);
                for (const std::size_t cut : {whole, whole + kTail, lastBitMiddle - 1}) {
                    LtcDecoder decoder = MakeDecoder(format, rate, options.mLayout);
                    std::vector<LtcDecodedFrame> frames = DecodeAll(decoder, bytes.data(), cut, {777});
                    ASSERT_EQ(frames.size(), static_cast<std::size_t>(cut == whole + kTail ? kFrames : kFrames - 1));
                    LtcDecodedFrame last[2];
                    const std::size_t more = decoder.Finish(last, 2);
                    frames.insert(frames.end(), last, last + more);
                    ASSERT_EQ(frames.size(), static_cast<std::size_t>(cut == lastBitMiddle - 1 ? kFrames - 1 : kFrames))
                        << cut;
                    ExpectFrames(frames, encoder, 1000, 0);
                    EXPECT_EQ(decoder.Dropped(), 0u);
                }
            }
        }
    }
}

// Whole frames and then silence: the silence ends the signal as Finish does, its last
// frame's last bit closed where the bit clock puts the transition the silence left out.
// Decode alone returns every frame; Finish has nothing more.
TEST(LtcRoundTrip, SilenceAfterTheLastFrameEndsIt) {
    constexpr std::int64_t kFrames = 4;
    for (const char* name : {"23.976", "25", "29.97df"}) {
        const TimecodeFormat& format = Format(name);
        for (const std::uint32_t rate : {8000u, 48000u, 96000u}) {
            for (const SampleFormat sampleFormat :
                 {SampleFormat::kUInt8, SampleFormat::kInt16, SampleFormat::kFloat32}) {
                SCOPED_TRACE(::testing::Message()
                             << name << " at " << rate << " in " << SampleFormatName(sampleFormat));
                LtcEncoderOptions options;
                options.mSampleRate = rate;
                options.mLayout.mFormat = sampleFormat;
                LtcEncoder encoder = MakeEncoder(format, 1000, options);
                std::vector<unsigned char> bytes = EncodeFrames(encoder, kFrames);
                const auto whole = static_cast<std::size_t>(encoder.FrameStartSample(kFrames));
                const std::size_t sampleBytes = SampleBytes(sampleFormat);
                bytes.resize(whole * sampleBytes);
                // A tenth of a second of silence: the format's centre.
                const unsigned char centre = sampleFormat == SampleFormat::kUInt8 ? 128 : 0;
                bytes.resize(bytes.size() + rate / 10 * sampleBytes, centre);
                LtcDecoder decoder = MakeDecoder(format, rate, options.mLayout);
                const std::vector<LtcDecodedFrame> frames =
                    DecodeAll(decoder, bytes.data(), bytes.size() / sampleBytes, {777});
                ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
                ExpectFrames(std::vector<LtcDecodedFrame>(frames.begin(), frames.end() - 1), encoder, 1000, 0);
                const LtcDecodedFrame& last = frames.back();
                EXPECT_EQ(last.mFrame, 1000 + kFrames - 1);
                EXPECT_LE(std::abs(static_cast<std::int64_t>(last.mLastSample) - static_cast<std::int64_t>(whole - 1)),
                          1);
                LtcDecodedFrame more[2];
                EXPECT_EQ(decoder.Finish(more, 2), 0u);
                EXPECT_EQ(decoder.Dropped(), 0u);
            }
        }
    }
}

// The same signal played backwards: its frames are read bit 79 first, so each ends, as
// read, with its bit 0, a 0 for an even frame units digit, and the last one read (the
// encoder's first frame) ends at the signal's last sample, with its opening edge, which no
// sample after closes. Finish completes it whichever its bit 0 is: every frame comes back,
// in any chunking, where the reversed signal has it. Reversed, frame k runs from the
// first sample at or after its closing edge (at exact time e(k + 1) = (k + 1) x rate /
// frame rate, now at S - 1 - e(k + 1) for a signal of S samples) to the sample before the
// next one's, the last read to the last sample.
TEST(LtcRoundTrip, FinishReturnsAReversedSignalsLastFrame) {
    constexpr std::int64_t kFrames = 4;
    bool seen[2] = {false, false};  // a last frame read whose bit 0 is 0, and one whose bit 0 is 1
    for (const char* name : {"25", "29.97df", "30"}) {
        const TimecodeFormat& format = Format(name);
        for (const std::uint32_t rate : {8000u, 48000u, 96000u}) {
            for (const SampleFormat sampleFormat : {SampleFormat::kInt16, SampleFormat::kFloat32}) {
                for (const std::int64_t start : {std::int64_t{1000}, std::int64_t{1001}}) {
                    SCOPED_TRACE(::testing::Message() << name << " at " << rate << " in "
                                                      << SampleFormatName(sampleFormat) << " from " << start);
                    LtcEncoderOptions options;
                    options.mSampleRate = rate;
                    options.mLayout.mFormat = sampleFormat;
                    LtcEncoder encoder = MakeEncoder(format, start, options);
                    std::vector<unsigned char> bytes = EncodeFrames(encoder, kFrames);
                    const std::size_t size = SampleBytes(sampleFormat);
                    const std::size_t samples = bytes.size() / size;
                    for (std::size_t i = 0; i < samples / 2; ++i)
                        std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(i * size),
                                         bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * size),
                                         bytes.end() - static_cast<std::ptrdiff_t>((i + 1) * size));
                    const LtcFrame first = PackLtcFrame(ExpectedLabel(format, start, options), format).mFrame;
                    seen[first.mBytes[0] & 1] = true;
                    // floor(e(k)): the first sample at or after e(k), less one unless e(k) is on a sample.
                    const auto floorEdge = [&](std::int64_t inIndex) {
                        const std::uint64_t at = encoder.FrameStartSample(inIndex);
                        const U128 exact = U128(static_cast<std::uint64_t>(inIndex)) *
                                           static_cast<std::uint64_t>(format.mTicksPerFrame) * rate;
                        return exact == U128(at) * static_cast<std::uint64_t>(kTicksPerSecond) ? at : at - 1;
                    };
                    for (const std::vector<std::size_t>& chunks :
                         {std::vector<std::size_t>{}, std::vector<std::size_t>{1}, std::vector<std::size_t>{7, 1000}}) {
                        LtcDecoder decoder = MakeDecoder(format, rate, options.mLayout);
                        std::vector<LtcDecodedFrame> frames = DecodeAll(decoder, bytes.data(), samples, chunks);
                        ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames - 1));
                        LtcDecodedFrame last[2];
                        const std::size_t more = decoder.Finish(last, 2);
                        frames.insert(frames.end(), last, last + more);
                        ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames)) << chunks.size() << " chunk sizes";
                        for (std::size_t i = 0; i < frames.size(); ++i) {
                            const std::int64_t k = kFrames - 1 - static_cast<std::int64_t>(i);
                            const LtcDecodedFrame& got = frames[i];
                            ASSERT_EQ(got.mFrame, start + k);
                            ASSERT_EQ(LabelText(got.mLabel), LabelText(ExpectedLabel(format, start + k, options)));
                            ASSERT_TRUE(got.mReverse);
                            EXPECT_EQ(got.mFirstSample, samples - 1 - floorEdge(k + 1)) << k;
                            EXPECT_EQ(got.mLastSample, k == 0 ? samples - 1 : samples - 2 - floorEdge(k)) << k;
                        }
                        EXPECT_EQ(decoder.Dropped(), 0u);
                    }
                }
            }
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

// The samples of a signal from inFrom on, upside down when inInverted (16-bit or float).
std::vector<unsigned char> Cut(const std::vector<unsigned char>& inBytes, SampleFormat inFormat, std::size_t inFrom,
                               bool inInverted) {
    const std::size_t size = SampleBytes(inFormat);
    std::vector<unsigned char> out(inBytes.begin() + static_cast<std::ptrdiff_t>(inFrom * size), inBytes.end());
    if (!inInverted) return out;
    for (std::size_t i = 0; i < out.size(); i += size) {
        if (inFormat == SampleFormat::kInt16) {
            std::int16_t v;
            std::memcpy(&v, out.data() + i, 2);
            v = static_cast<std::int16_t>(v == -32768 ? 32767 : -v);
            std::memcpy(out.data() + i, &v, 2);
        } else {
            float v;
            std::memcpy(&v, out.data() + i, 4);
            v = -v;
            std::memcpy(out.data() + i, &v, 4);
        }
    }
    return out;
}

// A signal that starts at a frame's start: its opening transition is at or just before the
// first sample, which is already at the frame's first level (high, or low upside down), so
// that no crossing is seen. The stream's start stands for it: the first frame comes, from
// the first sample, whatever its bit 0 (a whole bit without a transition, or two halves).
TEST(LtcRoundTrip, AStreamStartingAtAFramesStartHasThatFrame) {
    constexpr std::int64_t kFrames = 4;
    bool seen[2] = {false, false};  // the first frame's bit 0 is 0, and is 1
    for (const char* name : {"23.976", "25", "29.97df", "30"}) {
        const TimecodeFormat& format = Format(name);
        for (const std::uint32_t rate : {8000u, 44100u, 48000u, 96000u}) {
            for (const SampleFormat sampleFormat : {SampleFormat::kInt16, SampleFormat::kFloat32}) {
                for (const double riseTime : {40e-6, 100e-6}) {
                    for (const std::int64_t start : {std::int64_t{2000}, std::int64_t{2001}}) {
                        LtcEncoderOptions options;
                        options.mSampleRate = rate;
                        options.mLayout.mFormat = sampleFormat;
                        options.mRiseTimeSeconds = riseTime;
                        LtcEncoder encoder = MakeEncoder(format, start, options);
                        const std::vector<unsigned char> bytes = EncodeFrames(encoder, kFrames + 1);
                        const auto cut = static_cast<std::size_t>(encoder.FrameStartSample(1));
                        seen[PackLtcFrame(ExpectedLabel(format, start + 1, options), format).mFrame.mBytes[0] & 1] =
                            true;
                        for (const bool inverted : {false, true}) {
                            const std::vector<unsigned char> signal = Cut(bytes, sampleFormat, cut, inverted);
                            const std::size_t samples = signal.size() / SampleBytes(sampleFormat);
                            for (const std::vector<std::size_t>& chunks :
                                 {std::vector<std::size_t>{}, std::vector<std::size_t>{1},
                                  std::vector<std::size_t>{3, 500}}) {
                                SCOPED_TRACE(::testing::Message()
                                             << name << " at " << rate << " in " << SampleFormatName(sampleFormat)
                                             << ", rise time " << riseTime << ", from frame " << start + 1
                                             << (inverted ? ", upside down" : "") << ", " << chunks.size()
                                             << " chunk sizes");
                                LtcDecoder decoder = MakeDecoder(format, rate, options.mLayout);
                                std::vector<LtcDecodedFrame> frames =
                                    DecodeAll(decoder, signal.data(), samples, chunks);
                                ASSERT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
                                ASSERT_EQ(frames[0].mFirstSample, 0u);
                                ExpectFrames(frames, encoder, start, 1, cut);
                                if (HasFatalFailure()) return;
                                EXPECT_EQ(decoder.Dropped(), 0u);
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

// Wherever a signal starts, the stream's start taken for a transition makes no frame that
// is not the encoder's and takes none away: every frame returned is one the encoder wrote,
// where it wrote it (a frame begun before the first sample from the first sample), frames
// come in order, every frame from the second that starts in the stream comes, and the
// first one when the stream starts at its start.
TEST(LtcRoundTrip, AStreamStartingAnywhereHasOnlyTheEncodersFrames) {
    constexpr std::int64_t kFrames = 5;
    struct Case {
        const char* mFormat;
        std::uint32_t mRate;
        double mRiseTime;
    };
    for (const Case& c : {Case{"29.97df", 48000, 40e-6}, Case{"25", 8000, 40e-6}, Case{"30", 44100, 100e-6},
                          Case{"24", 16000, 40e-6}}) {
        const TimecodeFormat& format = Format(c.mFormat);
        LtcEncoderOptions options;
        options.mSampleRate = c.mRate;
        options.mRiseTimeSeconds = c.mRiseTime;
        options.mUserBits = 0xF0F0A5A5;
        LtcEncoder encoder = MakeEncoder(format, 3001, options);
        const std::vector<unsigned char> bytes = EncodeFrames(encoder, kFrames);
        const std::size_t frame = static_cast<std::size_t>(encoder.FrameStartSample(1));
        // Every cut over the first two frames, both ways up.
        for (std::size_t cut = 0; cut < 2 * frame; ++cut) {
            for (const bool inverted : {false, true}) {
                SCOPED_TRACE(::testing::Message() << c.mFormat << " at " << c.mRate << " from sample " << cut
                                                  << (inverted ? ", upside down" : ""));
                const std::vector<unsigned char> signal = Cut(bytes, SampleFormat::kInt16, cut, inverted);
                LtcDecoder decoder = MakeDecoder(format, c.mRate);
                const std::vector<LtcDecodedFrame> frames = DecodeAll(decoder, signal.data(), signal.size() / 2);
                std::int64_t firstInStream = 0;  // the first frame that starts at or after the cut
                while (encoder.FrameStartSample(firstInStream) < cut) ++firstInStream;
                const bool atStart = encoder.FrameStartSample(firstInStream) == cut;
                std::int64_t next = -1;
                for (const LtcDecodedFrame& got : frames) {
                    const std::int64_t k = got.mFrame - 3001;
                    ASSERT_TRUE(k >= 0 && k < kFrames) << got.mFrame;
                    ASSERT_GT(k, next);
                    next = k;
                    ASSERT_EQ(LabelText(got.mLabel), LabelText(ExpectedLabel(format, got.mFrame, options)));
                    const std::uint64_t first = encoder.FrameStartSample(k);
                    ASSERT_EQ(got.mFirstSample, first < cut ? 0 : first - cut) << k;
                    ASSERT_EQ(got.mLastSample, encoder.FrameStartSample(k + 1) - 1 - cut) << k;
                }
                std::vector<std::int64_t> indices;
                for (const LtcDecodedFrame& got : frames) indices.push_back(got.mFrame - 3001);
                for (std::int64_t k = firstInStream + (atStart ? 0 : 1); k < kFrames; ++k)
                    ASSERT_NE(std::find(indices.begin(), indices.end(), k), indices.end())
                        << "frame " << k << " missing";
            }
        }
    }
}

TEST(LtcRoundTrip, AnHourOfDropFrameAt48k) {
    const TimecodeFormat& df = Format("29.97df");
    LtcEncoderOptions options;
    options.mUserBits = 0xCAFE1234;
    options.mBinaryGroupFlags = kBinaryGroupFlag1;
    options.mColorFrame = true;
    const std::int64_t start = 10 * 107892;  // 10;00;00;00
    LtcEncoder encoder = MakeEncoder(df, start, options);
    LtcDecoder decoder = MakeDecoder(df, 48000);
    std::vector<std::int16_t> chunk(48000);
    std::vector<LtcDecodedFrame> out(decoder.MaxFrames(chunk.size()));
    std::int64_t next = 0;
    const std::uint64_t hour = encoder.FrameStartSample(107892) + kTail;
    while (encoder.Position() < hour) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), hour - encoder.Position()));
        encoder.Write(chunk.data(), n);
        const std::size_t got = decoder.Decode(chunk.data(), n, out.data(), out.size());
        ExpectFrames({out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got)}, encoder, start, next);
        if (HasFatalFailure()) return;
        next += static_cast<std::int64_t>(got);
    }
    EXPECT_EQ(next, 107892);
    EXPECT_EQ(decoder.Dropped(), 0u);
    // An hour of drop-frame labels is 107892 x 1001 / 30000 seconds, 3.6 ms short of an hour.
    EXPECT_EQ(encoder.Position(), (107892ull * 48000 * 1001 + 29999) / 30000 + kTail);
}

// ceil(k x inRate x inDen / inNum): the first sample of frame k at inNum / inDen frames a second.
std::uint64_t Oracle(std::uint64_t inFrame, std::uint64_t inRate, std::uint64_t inNum, std::uint64_t inDen) {
    const U128 x = U128(inFrame) * inRate * inDen;
    return static_cast<std::uint64_t>((x + inNum - 1) / inNum);
}

TEST(LtcRoundTrip, PositionsAreExactAfterADay) {
    struct Case {
        const char* mFormat;
        std::uint64_t mNum, mDen;
    };
    for (const Case& c :
         {Case{"29.97df", 30000, 1001}, Case{"23.976", 24000, 1001}, Case{"25", 25, 1}, Case{"30", 30, 1}}) {
        for (const std::uint32_t rate : kSampleRates) {
            LtcEncoderOptions options;
            options.mSampleRate = rate;
            const LtcEncoder encoder = MakeEncoder(Format(c.mFormat), 0, options);
            for (const std::uint64_t k : {1ull, 5ull, 1001ull, 107892ull, 2589408ull, 7 * 2589408ull, 1ull << 40})
                EXPECT_EQ(encoder.FrameStartSample(static_cast<std::int64_t>(k)), Oracle(k, rate, c.mNum, c.mDen))
                    << c.mFormat << " at " << rate << ", frame " << k;
        }
    }
    // A whole day written at 8 kHz in 8 bits, then the first frames of the next day, read
    // by a decoder that starts a little before the day's end (a decoder sees a transition
    // only where it sees the signal cross): the edges are where the day's count puts them.
    const TimecodeFormat& df = Format("29.97df");
    LtcEncoderOptions options;
    options.mSampleRate = 8000;
    options.mLayout.mFormat = SampleFormat::kUInt8;
    LtcEncoder encoder = MakeEncoder(df, 0, options);
    const std::uint64_t day = Oracle(2589408, 8000, 30000, 1001);
    const std::uint64_t from = day - 200;
    std::vector<unsigned char> chunk(1 << 20);
    while (encoder.Position() < from)
        encoder.Write(chunk.data(),
                      static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), from - encoder.Position())));
    EXPECT_EQ(encoder.FrameIndex(), 2589407);
    const std::vector<unsigned char> next = EncodeFrames(encoder, 5);
    EXPECT_EQ(encoder.FrameIndex(), 2589412);
    EXPECT_EQ(encoder.Frame(), 4);
    EXPECT_EQ(LabelText(encoder.Label()), LabelText(BinaryTimecodeLabelAtFrame(4, df).mLabel));
    LtcDecoder decoder = MakeDecoder(df, 8000, options.mLayout);
    const std::vector<LtcDecodedFrame> frames = DecodeAll(decoder, next.data(), next.size());
    ASSERT_EQ(frames.size(), 4u);  // the day's last frame began before the decoder
    ExpectFrames(frames, encoder, 0, 2589408, from);
}

TEST(LtcRoundTrip, SamplesForFramesEndsFramesExactly) {
    LtcEncoderOptions options;
    options.mSampleRate = 44100;
    LtcEncoder encoder = MakeEncoder(Format("29.97df"), 17, options);
    std::vector<std::int16_t> buffer(4000);
    std::mt19937 random(7);
    for (int step = 0; step < 200; ++step) {
        const std::int64_t index = encoder.FrameIndex();
        const std::uint64_t position = encoder.Position();
        ASSERT_LE(encoder.FrameStartSample(index), position);
        ASSERT_GT(encoder.FrameStartSample(index + 1), position);
        ASSERT_EQ(encoder.SamplesForFrames(2), encoder.FrameStartSample(index + 2) - position);
        ASSERT_EQ(encoder.Frame(), (17 + index) % Format("29.97df").LabelsPerDay());
        // Every other step to a frame's start, else an arbitrary distance.
        const std::size_t n = step % 2 == 0 ? static_cast<std::size_t>(encoder.SamplesForFrames(1))
                                            : std::uniform_int_distribution<std::size_t>(0, 3000)(random);
        encoder.Write(buffer.data(), n);
    }
    EXPECT_EQ(encoder.SamplesForFrames(0), 0u);
}

// The encoder's output through a small degradation, so that the decoder's every branch runs.
std::vector<std::int16_t> NoisyVarispeed(std::int64_t inFrames) {
    LtcEncoderOptions options;
    options.mSampleRate = 44100;
    options.mLayout.mFormat = SampleFormat::kFloat32;
    LtcEncoder encoder = MakeEncoder(Format("25"), 1234, options);
    const std::vector<unsigned char> bytes = EncodeFrames(encoder, inFrames);
    std::vector<float> clean(bytes.size() / 4);
    std::memcpy(clean.data(), bytes.data(), bytes.size());
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 0.012);
    std::vector<std::int16_t> out;
    double at = 0;
    for (std::size_t i = 0; at + 1 < static_cast<double>(clean.size()); ++i) {
        const auto k = static_cast<std::size_t>(at);
        const double x = clean[k] + (clean[k + 1] - clean[k]) * (at - static_cast<double>(k)) + noise(random);
        out.push_back(static_cast<std::int16_t>(std::clamp(x * 32767, -32768.0, 32767.0)));
        at += 0.9 + 0.2 * static_cast<double>(i) / static_cast<double>(clean.size());
    }
    return out;
}

void ExpectSameFrames(const std::vector<LtcDecodedFrame>& inA, const std::vector<LtcDecodedFrame>& inB) {
    ASSERT_EQ(inA.size(), inB.size());
    for (std::size_t i = 0; i < inA.size(); ++i) {
        EXPECT_EQ(inA[i].mBits, inB[i].mBits) << i;
        EXPECT_EQ(inA[i].mFrame, inB[i].mFrame) << i;
        EXPECT_EQ(inA[i].mFirstSample, inB[i].mFirstSample) << i;
        EXPECT_EQ(inA[i].mLastSample, inB[i].mLastSample) << i;
        EXPECT_EQ(inA[i].mSamplesPerFrame, inB[i].mSamplesPerFrame) << i;
        EXPECT_EQ(inA[i].mReverse, inB[i].mReverse) << i;
    }
}

TEST(LtcRoundTrip, AnyChunkingReadsAsOneCall) {
    const std::vector<std::int16_t> signal = NoisyVarispeed(60);
    LtcDecoder whole = MakeDecoder(Format("25"), 44100);
    const std::vector<LtcDecodedFrame> expected = DecodeAll(whole, signal.data(), signal.size());
    ASSERT_GE(expected.size(), 55u);
    std::mt19937 random(3);
    for (int round = 0; round < 4; ++round) {
        std::vector<std::size_t> chunks;
        for (int i = 0; i < 500; ++i)
            chunks.push_back(
                i % 5 == 0 ? 1 : std::uniform_int_distribution<std::size_t>(1, std::size_t{2500} << round)(random));
        LtcDecoder chunked = MakeDecoder(Format("25"), 44100);
        ExpectSameFrames(DecodeAll(chunked, signal.data(), signal.size(), chunks), expected);
        EXPECT_EQ(chunked.Dropped(), whole.Dropped());
    }
    // One sample a call, every frame through the queue and Take.
    LtcDecoder single = MakeDecoder(Format("25"), 44100);
    std::vector<LtcDecodedFrame> taken;
    for (const std::int16_t& sample : signal) {
        ASSERT_EQ(single.Decode(&sample, 1, nullptr, 0), 0u);
        LtcDecodedFrame frame;
        while (single.Take(&frame, 1) == 1) taken.push_back(frame);
    }
    ExpectSameFrames(taken, expected);
    EXPECT_EQ(single.Overflowed(), 0u);
}

TEST(LtcRoundTrip, QueueKeepsTheNewestFramesAndCountsTheRest) {
    const std::vector<std::int16_t> signal = NoisyVarispeed(12);
    LtcDecoder reference = MakeDecoder(Format("25"), 44100);
    const std::vector<LtcDecodedFrame> expected = DecodeAll(reference, signal.data(), signal.size());
    ASSERT_GT(expected.size(), kLtcDecoderQueue + 2);
    LtcDecoder decoder = MakeDecoder(Format("25"), 44100);
    LtcDecodedFrame out[2 * kLtcDecoderQueue];
    EXPECT_EQ(decoder.Decode(signal.data(), signal.size(), out, 0), 0u);
    EXPECT_EQ(decoder.Pending(), kLtcDecoderQueue);
    EXPECT_EQ(decoder.Overflowed(), expected.size() - kLtcDecoderQueue);
    // The held frames come first in the next call, at most its capacity, the rest stay held.
    EXPECT_EQ(decoder.Decode(nullptr, 0, out, 1), 1u);
    EXPECT_EQ(decoder.Take(out + 1, 2 * kLtcDecoderQueue), kLtcDecoderQueue - 1);
    ExpectSameFrames({out, out + kLtcDecoderQueue},
                     {expected.end() - static_cast<std::ptrdiff_t>(kLtcDecoderQueue), expected.end()});
    decoder.Reset();
    EXPECT_EQ(decoder.Pending(), 0u);
    EXPECT_EQ(decoder.Overflowed(), 0u);
    EXPECT_EQ(decoder.Position(), 0u);
    ExpectSameFrames(DecodeAll(decoder, signal.data(), signal.size()), expected);
}

}  // namespace
