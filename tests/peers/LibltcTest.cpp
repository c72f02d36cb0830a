// LTC audio beside libltc, both ways, over an hour of frames (VEMTARI_LTC_PEER_SECONDS of
// them: a few minutes in sanitized and unoptimised builds) at 24, 25, 29.97 drop-frame and
// 30 frames a second, each at 44.1, 48 and 96 kHz, from 23:30:00:00 on so that the day
// wraps. Every frame carries its own colour flag, binary-group flags and user bits.
//
// Our signal read by libltc: the media library's encoder writes 16-bit mono (its default
// -18 dBFS, 40 us edges), ltc_decoder_write_s16 reads it in chunks, and every frame libltc
// returns, the first included, holds the label, the flags, the user bits and the 80 bits
// our packing gives. libltc's positions are an estimate, not an edge: off_start is the
// sample at which its hysteresis saw the frame's first transition (the first sample past
// half of its decaying peak), moved by the last interval it measured minus its smoothed
// bit period and truncated to a whole sample; off_end is the next frame's off_start - 1.
// So they are within a few samples of the edge, and libltc is as far from its own
// encoder's frames (-2 to +1 samples, depending on the rates). The test holds libltc to
// what it promises: frames that abut, off_start within kLibltcSlack of FrameStartSample(k),
// and, at a whole number of samples a frame, one constant offset over the hour (the first
// frame aside, whose estimate starts from nothing). The offsets met are in the test's
// off_start_minus_frame_start property.
//
// libltc's signal read by us: libltc's encoder writes unsigned 8-bit samples (the only kind
// it writes; its default -3 dBFS, 40 us edges), a frame at a time; its frame k starts at
// the sum of the sample counts it returned for the frames before. Our decoder reads the
// bytes as they are and, widened to 16 bits ((v - 128) x 256), as 16-bit samples; both give
// every frame, the first included (libltc's signal opens at its high level, the first
// frame's opening transition before its first sample: the decoder takes the stream's start
// for it), the label, the flags, the user bits and the 80 bits libltc sent, the first and
// last sample within one sample of libltc's.
//
// Neither side holds the hour in memory: signals go through in chunks.
#include <vemtari/BinaryTimecode.h>
#include <vemtari/TimecodeFormat.h>
#include <vemtari/media/Ltc.h>

#include <gtest/gtest.h>

#include <ltc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef VEMTARI_LTC_PEER_SECONDS
#define VEMTARI_LTC_PEER_SECONDS 3600
#endif

namespace vemtari::media {
namespace {

constexpr std::int64_t kSeconds = VEMTARI_LTC_PEER_SECONDS;
constexpr std::size_t kChunk = 1 << 16;  // samples per call to either decoder
constexpr std::size_t kTail = 64;        // samples past the last frame's closing edge
// How far libltc's off_start may be from the frame's first transition, in samples: libltc
// reads its own encoder's frames -2 to +1 samples from where it wrote them.
constexpr ltc_off_t kLibltcSlack = 3;

struct Case {
    const char* format;
    std::uint32_t sampleRate;
};
void PrintTo(const Case& inCase, std::ostream* outStream) {
    *outStream << inCase.format << " at " << inCase.sampleRate;
}

std::string CaseName(const testing::TestParamInfo<Case>& inInfo) {
    std::string name = std::string(inInfo.param.format) + "_at_" + std::to_string(inInfo.param.sampleRate);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* format : {"24", "25", "29.97df", "30"})
        for (const std::uint32_t rate : {44100u, 48000u, 96000u}) cases.push_back({format, rate});
    return cases;
}

const TimecodeFormat& FormatOf(const Case& inCase) {
    const TimecodeFormat* format = FindTimecodeFormat(inCase.format);
    if (format == nullptr) std::abort();
    return *format;
}

// libltc's frames a second and the television standard that places its flags and its
// polarity bit: 25 frames a second put them where 625-line television does.
double LibltcFps(const TimecodeFormat& inFormat) {
    return static_cast<double>(kTicksPerSecond) / static_cast<double>(inFormat.mTicksPerFrame);
}
LTC_TV_STANDARD LibltcStandard(const TimecodeFormat& inFormat) {
    if (inFormat.mLabelsPerSecond == 25) return LTC_TV_625_50;
    return inFormat.mLabelsPerSecond == 24 ? LTC_TV_FILM_24 : LTC_TV_525_60;
}

// What frame n carries beside its time: the binary-group flags cycle through all eight
// values, the colour flag is their parity (so it differs from each of them) and the user
// bits are a mix of n whose eight groups differ from one another.
struct Extras {
    bool colorFrame;
    std::uint8_t binaryGroupFlags;
    std::uint32_t userBits;
};
Extras ExtrasOf(std::uint64_t inN) {
    std::uint64_t z = inN * 0x9E3779B97F4A7C15ULL + 0x5EEDULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z ^= z >> 27;
    const auto flags = static_cast<std::uint8_t>(inN % 8);
    return {((flags ^ (flags >> 1) ^ (flags >> 2)) & 1) != 0, flags, static_cast<std::uint32_t>(z >> 32)};
}

// The first frame: 23:30:00:00 in the format.
std::int64_t StartFrame(const TimecodeFormat& inFormat) {
    BinaryTimecodeLabel label{23, 30, 0, 0};
    label.mDropFrame = inFormat.IsDropFrame();
    return BinaryTimecodeLabelFrame(label, inFormat).mFrame;
}

// LTC frames in kSeconds at the format's rate.
std::int64_t FramesToRun(const TimecodeFormat& inFormat) {
    return kSeconds * kTicksPerSecond / inFormat.mTicksPerFrame;
}

// The label of LTC frame inIndex from inStart, with frame inN's extras, its polarity bit
// computed as LTC sends it; and its 80 bits.
struct Expected {
    BinaryTimecodeLabel label;
    LtcFrame bits;
};
Expected ExpectedFrame(const TimecodeFormat& inFormat, std::int64_t inFrame, const Extras& inExtras) {
    BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(inFrame, inFormat.WithDays(TimecodeDays::kWrap)).mLabel;
    label.mColorFrame = inExtras.colorFrame;
    label.mBinaryGroupFlags = inExtras.binaryGroupFlags;
    label.mUserBits = inExtras.userBits;
    const LtcFrame bits = PackLtcFrame(label, inFormat).mFrame;
    return {UnpackLtcFrame(bits, inFormat).mLabel, bits};
}

std::string Hex(const std::uint8_t* inBytes) {
    std::string text;
    char byte[4];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", inBytes[i]);
        text += byte;
    }
    return text;
}

std::string LabelText(const BinaryTimecodeLabel& inLabel) {
    char text[80];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u df%d cf%d pol%d bgf%u ub%08x", inLabel.mHours,
                  inLabel.mMinutes, inLabel.mSeconds, inLabel.mFrames, inLabel.mDropFrame, inLabel.mColorFrame,
                  inLabel.mField, inLabel.mBinaryGroupFlags, inLabel.mUserBits);
    return text;
}

// libltc's frame read through libltc's own accessors, as our label's text.
std::string LibltcLabelText(LTCFrame inFrame, LTC_TV_STANDARD inStandard) {
    SMPTETimecode time{};
    ltc_frame_to_time(&time, &inFrame, 0);
    BinaryTimecodeLabel label{time.hours, time.mins, time.secs, time.frame};
    label.mDropFrame = inFrame.dfbit != 0;
    label.mColorFrame = inFrame.col_frame != 0;
    label.mField =
        (inStandard == LTC_TV_625_50 ? inFrame.binary_group_flag_bit2 : inFrame.biphase_mark_phase_correction) != 0;
    label.mBinaryGroupFlags = static_cast<std::uint8_t>(ltc_frame_parse_bcg_flags(&inFrame, inStandard));
    label.mUserBits = static_cast<std::uint32_t>(ltc_frame_get_user_bits(&inFrame));
    return LabelText(label);
}

static_assert(sizeof(LTCFrame) >= 10, "libltc's frame holds the 80 bits in its first 10 bytes");
std::array<std::uint8_t, 10> LibltcBytes(const LTCFrame& inFrame) {
    std::array<std::uint8_t, 10> bytes{};
    std::memcpy(bytes.data(), &inFrame, bytes.size());
    return bytes;
}

struct DecoderDeleter {
    void operator()(LTCDecoder* inDecoder) const noexcept { ltc_decoder_free(inDecoder); }
};
struct EncoderDeleter {
    void operator()(LTCEncoder* inEncoder) const noexcept { ltc_encoder_free(inEncoder); }
};

class LibltcTest : public testing::TestWithParam<Case> {};

// Our encoder writes; libltc reads. Our encoder takes one set of extras for all its frames,
// so eight encoders run side by side, one for each extras of ExtrasOf(0..7), and frame k of
// the signal is taken from encoder k mod 8: every frame starts on the same level with a
// rising edge at its exact time in every encoder, so the spliced signal is the one an
// encoder changing its extras at each frame would write.
TEST_P(LibltcTest, OurSignalReadByLibltc) {
    const Case c = GetParam();
    const TimecodeFormat& format = FormatOf(c);
    const LTC_TV_STANDARD standard = LibltcStandard(format);
    const std::int64_t start = StartFrame(format);
    const std::int64_t frames = FramesToRun(format);
    const std::int64_t day = format.LabelsPerDay();
    constexpr std::size_t kVariants = 8;

    std::vector<LtcEncoder> encoders;
    for (std::size_t v = 0; v < kVariants; ++v) {
        const Extras extras = ExtrasOf(v);
        LtcEncoderOptions options;
        options.mSampleRate = c.sampleRate;
        options.mColorFrame = extras.colorFrame;
        options.mBinaryGroupFlags = extras.binaryGroupFlags;
        options.mUserBits = extras.userBits;
        LtcEncoderResult made = LtcEncoder::Make(format, start, options);
        ASSERT_TRUE(made) << LtcErrorText(made.mError);
        encoders.push_back(*made.mEncoder);
    }
    const LtcEncoder& timeline = encoders[0];
    const auto samplesPerFrame = static_cast<int>(static_cast<double>(c.sampleRate) / LibltcFps(format));
    std::unique_ptr<LTCDecoder, DecoderDeleter> decoder(ltc_decoder_create(samplesPerFrame, 256));
    ASSERT_NE(decoder, nullptr);

    std::vector<std::vector<std::int16_t>> parts(kVariants, std::vector<std::int16_t>(kChunk));
    std::vector<std::int16_t> signal(kChunk);
    const std::uint64_t total = timeline.FrameStartSample(frames) + kTail;
    std::int64_t spliced = 0;  // the frame the next sample spliced belongs to
    std::int64_t next = 0;     // the index the next frame libltc returns must have
    ltc_off_t previousEnd = 0, steadyOffset = 0;
    std::map<ltc_off_t, std::uint64_t> offsets;  // off_start - FrameStartSample: frames
    // A whole number of samples a frame: every frame's signal is the same to the sample
    // but for its bits, and libltc's estimate settles on one offset.
    const bool wholeSamples =
        timeline.FrameStartSample(1) * static_cast<std::uint64_t>(frames) == timeline.FrameStartSample(frames);
    for (std::uint64_t at = 0; at < total;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, total - at));
        for (std::size_t v = 0; v < kVariants; ++v) encoders[v].Write(parts[v].data(), n);
        for (std::uint64_t i = at; i < at + n;) {
            while (timeline.FrameStartSample(spliced + 1) <= i) ++spliced;
            const std::uint64_t end = std::min<std::uint64_t>(timeline.FrameStartSample(spliced + 1), at + n);
            const std::vector<std::int16_t>& part = parts[static_cast<std::size_t>(spliced) % kVariants];
            std::copy(part.begin() + static_cast<std::ptrdiff_t>(i - at),
                      part.begin() + static_cast<std::ptrdiff_t>(end - at),
                      signal.begin() + static_cast<std::ptrdiff_t>(i - at));
            i = end;
        }
        ltc_decoder_write_s16(decoder.get(), signal.data(), n, static_cast<ltc_off_t>(at));
        at += n;

        LTCFrameExt got{};
        while (ltc_decoder_read(decoder.get(), &got) == 1) {
            const std::int64_t k = next++;
            ASSERT_LT(k, frames);
            SCOPED_TRACE(testing::Message() << format.mName << " at " << c.sampleRate << ", frame index " << k);
            const Expected expected =
                ExpectedFrame(format, (start + k) % day, ExtrasOf(static_cast<std::uint64_t>(k) % kVariants));
            ASSERT_EQ(LibltcLabelText(got.ltc, standard), LabelText(expected.label));
            ASSERT_EQ(Hex(LibltcBytes(got.ltc).data()), Hex(expected.bits.mBytes));
            ASSERT_EQ(got.reverse, 0);
            // Where libltc puts the frame against where our encoder put it.
            const auto first = static_cast<ltc_off_t>(timeline.FrameStartSample(k));
            const ltc_off_t offset = got.off_start - first;
            ASSERT_LE(std::abs(offset), kLibltcSlack) << "off_start " << got.off_start << " for " << first;
            if (k > 0) {
                ASSERT_EQ(got.off_start, previousEnd + 1) << "libltc's frames do not abut";
            }
            if (k == 1) steadyOffset = offset;
            if (k > 1 && wholeSamples) {
                ASSERT_EQ(offset, steadyOffset) << "off_start " << got.off_start;
            }
            previousEnd = got.off_end;
            ++offsets[offset];
        }
    }
    EXPECT_EQ(next, frames) << "libltc returned " << next << " of " << frames << " frames";
    std::string histogram;
    for (const auto& [offset, count] : offsets) histogram += " " + std::to_string(offset) + ":" + std::to_string(count);
    RecordProperty("off_start_minus_frame_start", histogram);
}

// libltc encodes; we read, its bytes as they are and widened to 16 bits.
TEST_P(LibltcTest, LibltcSignalReadByUs) {
    const Case c = GetParam();
    const TimecodeFormat& format = FormatOf(c);
    const LTC_TV_STANDARD standard = LibltcStandard(format);
    const std::int64_t start = StartFrame(format);
    const std::int64_t frames = FramesToRun(format);
    const std::int64_t day = format.LabelsPerDay();

    std::unique_ptr<LTCEncoder, EncoderDeleter> encoder(
        ltc_encoder_create(c.sampleRate, LibltcFps(format), standard, 0));
    ASSERT_NE(encoder, nullptr);
    const BinaryTimecodeLabel first = BinaryTimecodeLabelAtFrame(start, format).mLabel;
    SMPTETimecode time{};
    std::memcpy(time.timezone, "+0000", 6);
    time.hours = first.mHours;
    time.mins = first.mMinutes;
    time.secs = first.mSeconds;
    time.frame = first.mFrames;
    ltc_encoder_set_timecode(encoder.get(), &time);

    LtcDecoderOptions options;
    options.mSampleRate = c.sampleRate;
    options.mFormat = format;
    options.mLayout.mFormat = SampleFormat::kUInt8;
    LtcDecoderResult madeBytes = LtcDecoder::Make(options);
    options.mLayout.mFormat = SampleFormat::kInt16;
    LtcDecoderResult madeWide = LtcDecoder::Make(options);
    ASSERT_TRUE(madeBytes && madeWide);
    LtcDecoder& bytesDecoder = *madeBytes.mDecoder;
    LtcDecoder& wideDecoder = *madeWide.mDecoder;

    std::vector<std::uint64_t> starts;               // libltc's frame k starts at starts[k]
    std::vector<std::array<std::uint8_t, 10>> sent;  // and sends these 80 bits
    starts.reserve(static_cast<std::size_t>(frames) + 1);
    sent.reserve(static_cast<std::size_t>(frames));
    std::vector<ltcsnd_sample_t> bytes;
    std::vector<std::int16_t> wide;
    std::vector<LtcDecodedFrame> out;
    std::uint64_t position = 0;

    // Every frame in turn, from the first, which opens before the signal's first sample.
    std::int64_t nextBytes = 0, nextWide = 0;
    const auto check = [&](const LtcDecodedFrame& inGot, std::int64_t& ioNext, const char* inWhich) {
        const std::int64_t k = ioNext++;
        SCOPED_TRACE(testing::Message() << format.mName << " at " << c.sampleRate << " read as " << inWhich
                                        << ", frame index " << k);
        ASSERT_LT(k, frames);
        const Expected expected = ExpectedFrame(format, (start + k) % day, ExtrasOf(static_cast<std::uint64_t>(k)));
        ASSERT_EQ(inGot.mFrame, (start + k) % day);
        ASSERT_EQ(LabelText(inGot.mLabel), LabelText(expected.label));
        ASSERT_EQ(Hex(inGot.mBits.mBytes), Hex(sent[static_cast<std::size_t>(k)].data()));
        ASSERT_FALSE(inGot.mReverse);
        const auto firstSample = static_cast<std::int64_t>(starts[static_cast<std::size_t>(k)]);
        const auto lastSample = static_cast<std::int64_t>(starts[static_cast<std::size_t>(k) + 1]) - 1;
        ASSERT_LE(std::abs(static_cast<std::int64_t>(inGot.mFirstSample) - firstSample), 1) << inGot.mFirstSample;
        ASSERT_LE(std::abs(static_cast<std::int64_t>(inGot.mLastSample) - lastSample), 1) << inGot.mLastSample;
    };
    const auto decode = [&] {
        wide.resize(bytes.size());
        std::transform(bytes.begin(), bytes.end(), wide.begin(),
                       [](ltcsnd_sample_t inByte) { return static_cast<std::int16_t>((inByte - 128) * 256); });
        out.resize(bytesDecoder.MaxFrames(bytes.size()));
        std::size_t got = bytesDecoder.Decode(bytes.data(), bytes.size(), out.data(), out.size());
        for (std::size_t i = 0; i < got && !HasFatalFailure(); ++i) check(out[i], nextBytes, "u8");
        got = wideDecoder.Decode(wide.data(), wide.size(), out.data(), out.size());
        for (std::size_t i = 0; i < got && !HasFatalFailure(); ++i) check(out[i], nextWide, "s16");
        bytes.clear();
    };

    for (std::int64_t k = 0; k < frames && !HasFatalFailure(); ++k) {
        const Extras extras = ExtrasOf(static_cast<std::uint64_t>(k));
        ltc_encoder_set_user_bits(encoder.get(), extras.userBits);
        LTCFrame frame{};
        ltc_encoder_get_frame(encoder.get(), &frame);
        frame.col_frame = extras.colorFrame;
        // The flags' bits as libltc's table places them (bits 43, 58 and 59; at 25 frames a
        // second bits 27, 58 and 43).
        const bool bgf0 = (extras.binaryGroupFlags & kBinaryGroupFlag0) != 0;
        const bool bgf1 = (extras.binaryGroupFlags & kBinaryGroupFlag1) != 0;
        const bool bgf2 = (extras.binaryGroupFlags & kBinaryGroupFlag2) != 0;
        frame.binary_group_flag_bit1 = bgf1;
        if (standard == LTC_TV_625_50) {
            frame.biphase_mark_phase_correction = bgf0;
            frame.binary_group_flag_bit0 = bgf2;
        } else {
            frame.binary_group_flag_bit0 = bgf0;
            frame.binary_group_flag_bit2 = bgf2;
        }
        ltc_frame_set_parity(&frame, standard);
        ltc_encoder_set_frame(encoder.get(), &frame);
        ASSERT_EQ(LibltcLabelText(frame, standard).substr(0, 11),
                  LabelText(ExpectedFrame(format, (start + k) % day, extras).label).substr(0, 11))
            << "libltc's encoder counts differently at frame index " << k;
        sent.push_back(LibltcBytes(frame));

        ltc_encoder_encode_frame(encoder.get());
        ltcsnd_sample_t* samples = nullptr;
        const int n = ltc_encoder_get_bufferptr(encoder.get(), &samples, 1);
        ASSERT_GT(n, 0);
        starts.push_back(position);
        position += static_cast<std::uint64_t>(n);
        bytes.insert(bytes.end(), samples, samples + n);
        if (bytes.size() >= kChunk) decode();
        ltc_encoder_inc_timecode(encoder.get());
    }
    starts.push_back(position);
    decode();
    EXPECT_EQ(nextBytes, frames - 1) << "all but the last frame, which the next frame's first edge closes";
    EXPECT_EQ(nextWide, frames - 1);
    EXPECT_EQ(bytesDecoder.Dropped() + wideDecoder.Dropped(), 0u);
    EXPECT_EQ(bytesDecoder.Overflowed() + wideDecoder.Overflowed(), 0u);
    // libltc's closing transition, then its level held for a frame: the last frame comes,
    // and the frame that would have followed it is counted missing (once, by each decoder).
    ASSERT_EQ(ltc_encoder_end_encode(encoder.get()), 0);
    ltcsnd_sample_t* samples = nullptr;
    const int n = ltc_encoder_get_bufferptr(encoder.get(), &samples, 1);
    bytes.assign(samples, samples + n);
    decode();
    EXPECT_EQ(nextBytes, frames);
    EXPECT_EQ(nextWide, frames);
    EXPECT_EQ(bytesDecoder.Dropped(), 1u);
    EXPECT_EQ(wideDecoder.Dropped(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryRatePair, LibltcTest, testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace vemtari::media
