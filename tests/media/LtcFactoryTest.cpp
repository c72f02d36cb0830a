// What the factories refuse, the names of the sample formats, and the promises of the types.
#include "LtcTestSupport.h"

#include <cmath>
#include <limits>
#include <set>
#include <type_traits>

namespace {

using namespace ltctest;

static_assert(std::is_trivially_copyable_v<LtcDecoder>, "decoders are values: no allocation to copy");
static_assert(std::is_nothrow_copy_constructible_v<LtcEncoder> && std::is_nothrow_copy_assignable_v<LtcEncoder>,
              "encoders are values whose copies share their table of samples: no allocation to copy");
static_assert(sizeof(LtcDecoder) <= 1248 || sizeof(void*) != 8,
              "a decoder is a small value: 1248 bytes on 64-bit machines");
static_assert(SampleBytes(SampleFormat::kUInt8) == 1 && SampleBytes(SampleFormat::kInt24) == 3 &&
              SampleBytes(static_cast<SampleFormat>(9)) == 0);
static_assert(SampleLayout{SampleFormat::kInt24, 6, 5}.FrameBytes() == 18);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(LtcFactory, EncoderRefusals) {
    struct Case {
        const char* mWhat;
        const char* mFormat;
        void (*mChange)(LtcEncoderOptions&);
        LtcError mError;
    };
    const Case cases[] = {
        {"the defaults", "25", [](LtcEncoderOptions&) {}, LtcError::kNone},
        {"50 frames a second", "50", [](LtcEncoderOptions&) {}, LtcError::kFormatNotHeld},
        {"59.94 drop-frame", "59.94df", [](LtcEncoderOptions&) {}, LtcError::kFormatNotHeld},
        {"frame counts", "frames", [](LtcEncoderOptions&) {}, LtcError::kFormatNotHeld},
        {"milliseconds", "ms", [](LtcEncoderOptions&) {}, LtcError::kFormatNotHeld},
        {"7999 Hz", "25", [](LtcEncoderOptions& o) { o.mSampleRate = 7999; }, LtcError::kSampleRate},
        {"8000 Hz", "25", [](LtcEncoderOptions& o) { o.mSampleRate = 8000; }, LtcError::kNone},
        {"384 kHz", "25", [](LtcEncoderOptions& o) { o.mSampleRate = 384000; }, LtcError::kNone},
        {"384001 Hz", "25", [](LtcEncoderOptions& o) { o.mSampleRate = 384001; }, LtcError::kSampleRate},
        {"hard edges", "30", [](LtcEncoderOptions& o) { o.mRiseTimeSeconds = 0; }, LtcError::kNone},
        {"the slowest edges", "30", [](LtcEncoderOptions& o) { o.mRiseTimeSeconds = kLtcMaxRiseTimeSeconds; },
         LtcError::kNone},
        {"slower edges", "30", [](LtcEncoderOptions& o) { o.mRiseTimeSeconds = 101e-6; }, LtcError::kRiseTime},
        {"a negative rise time", "30", [](LtcEncoderOptions& o) { o.mRiseTimeSeconds = -1e-9; }, LtcError::kRiseTime},
        {"a rise time of NaN", "30", [](LtcEncoderOptions& o) { o.mRiseTimeSeconds = kNaN; }, LtcError::kRiseTime},
        {"0 dBFS", "24", [](LtcEncoderOptions& o) { o.mLevelDbfs = 0; }, LtcError::kNone},
        {"above 0 dBFS", "24", [](LtcEncoderOptions& o) { o.mLevelDbfs = 0.01; }, LtcError::kLevel},
        {"below the quietest", "24", [](LtcEncoderOptions& o) { o.mLevelDbfs = kLtcMinLevelDbfs - 1; },
         LtcError::kLevel},
        {"an infinite level", "24", [](LtcEncoderOptions& o) { o.mLevelDbfs = -kInf; }, LtcError::kLevel},
        {"a level of NaN", "24", [](LtcEncoderOptions& o) { o.mLevelDbfs = kNaN; }, LtcError::kLevel},
        {"no channels", "29.97df", [](LtcEncoderOptions& o) { o.mLayout.mChannels = 0; }, LtcError::kLayout},
        {"a channel past the last", "29.97df", [](LtcEncoderOptions& o) { o.mLayout.mChannel = 1; }, LtcError::kLayout},
        {"a sample format outside the enumeration", "29.97df",
         [](LtcEncoderOptions& o) { o.mLayout.mFormat = static_cast<SampleFormat>(5); }, LtcError::kLayout},
        {"binary-group flags of 8", "23.976", [](LtcEncoderOptions& o) { o.mBinaryGroupFlags = 8; },
         LtcError::kBinaryGroupFlags},
    };
    for (const Case& c : cases) {
        LtcEncoderOptions options;
        c.mChange(options);
        const LtcEncoderResult e = LtcEncoder::Make(Format(c.mFormat), 0, options);
        EXPECT_EQ(e.mError, c.mError) << c.mWhat << ": " << LtcErrorText(e.mError);
        EXPECT_EQ(e.mEncoder.has_value(), c.mError == LtcError::kNone) << c.mWhat;
    }
    // A format built by hand that contradicts itself, and one without a rate.
    TimecodeFormat broken = Format("25");
    broken.mLabelsPerSecond = 0;
    EXPECT_EQ(LtcEncoder::Make(broken, 0, {}).mError, LtcError::kFormatNotHeld);
    EXPECT_EQ(LtcEncoder::Make(TimecodeFormat{}, 0, {}).mError, LtcError::kFormatNotHeld);
}

TEST(LtcFactory, DecoderRefusals) {
    LtcDecoderOptions options;
    EXPECT_EQ(LtcDecoder::Make(options).mError, LtcError::kFormatNotHeld);  // no format set
    options.mFormat = Format("29.97df");
    EXPECT_TRUE(LtcDecoder::Make(options));
    for (const char* refused : {"50", "60", "frames", "feet35"}) {
        const TimecodeFormat* format = FindTimecodeFormat(std::string_view(refused));
        if (format == nullptr) continue;
        LtcDecoderOptions o = options;
        o.mFormat = *format;
        EXPECT_EQ(LtcDecoder::Make(o).mError, LtcError::kFormatNotHeld) << refused;
    }
    for (const std::uint32_t rate : {0u, 7999u, 384001u}) {
        LtcDecoderOptions o = options;
        o.mSampleRate = rate;
        EXPECT_EQ(LtcDecoder::Make(o).mError, LtcError::kSampleRate) << rate;
    }
    LtcDecoderOptions o = options;
    o.mLayout = {SampleFormat::kFloat32, 2, 2};
    EXPECT_EQ(LtcDecoder::Make(o).mError, LtcError::kLayout);
}

TEST(LtcFactory, ErrorTextsAndSampleFormatNames) {
    std::set<std::string> texts;
    for (int e = 0; e <= static_cast<int>(LtcError::kBinaryGroupFlags); ++e)
        texts.insert(LtcErrorText(static_cast<LtcError>(e)));
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(LtcError::kBinaryGroupFlags) + 1);  // one text each
    std::set<std::string> names;
    for (int f = 0; f <= static_cast<int>(SampleFormat::kFloat32); ++f) {
        const auto format = static_cast<SampleFormat>(f);
        const std::string name = SampleFormatName(format);
        names.insert(name);
        EXPECT_EQ(FindSampleFormat(name), format) << name;
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_STREQ(SampleFormatName(static_cast<SampleFormat>(5)), "");
    EXPECT_FALSE(FindSampleFormat("S16"));
    EXPECT_FALSE(FindSampleFormat(""));
}

// A frame at the stream's end written in two calls that split a ramp reads as one call.
TEST(LtcFactory, EncoderChunkingWritesTheSameSamples) {
    for (const SampleFormat format : {SampleFormat::kUInt8, SampleFormat::kInt24, SampleFormat::kFloat32}) {
        LtcEncoderOptions options;
        options.mSampleRate = 96000;
        options.mRiseTimeSeconds = kLtcMaxRiseTimeSeconds;  // ramps of 15 samples, often split
        options.mLayout = {format, 3, 2};
        LtcEncoder whole = MakeEncoder(Format("30"), 99, options);
        LtcEncoder parts = whole;
        const std::size_t samples = static_cast<std::size_t>(whole.SamplesForFrames(8));
        const std::size_t bytes = samples * options.mLayout.FrameBytes();
        std::vector<unsigned char> a(bytes, 0x5A), b(bytes, 0x5A);
        whole.Write(a.data(), samples);
        std::size_t at = 0;
        for (std::size_t n = 1; at < samples; n = n * 3 % 17 + 1) {
            const std::size_t k = std::min(n, samples - at);
            parts.Write(b.data() + at * options.mLayout.FrameBytes(), k);
            at += k;
        }
        EXPECT_EQ(a, b) << SampleFormatName(format);
        EXPECT_EQ(whole.Position(), parts.Position());
    }
}

}  // namespace
