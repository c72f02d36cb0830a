// Helpers of the LTC tests: signals written by the encoder, decoded in chunks, and the
// labels the encoder's options give, computed through the value library's own packing.
#pragma once

#include <vemtari/media/Ltc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ltctest {

using namespace vemtari;
using namespace vemtari::media;

inline const TimecodeFormat& Format(const char* inName) {
    const TimecodeFormat* format = FindTimecodeFormat(std::string_view(inName));
    EXPECT_NE(format, nullptr) << inName;
    return *format;
}

inline LtcEncoder MakeEncoder(const TimecodeFormat& inFormat, std::int64_t inStart,
                              const LtcEncoderOptions& inOptions) {
    LtcEncoderResult e = LtcEncoder::Make(inFormat, inStart, inOptions);
    EXPECT_TRUE(e) << LtcErrorText(e.mError);
    return *e.mEncoder;
}

inline LtcDecoder MakeDecoder(const TimecodeFormat& inFormat, std::uint32_t inSampleRate, SampleLayout inLayout = {}) {
    LtcDecoderOptions options;
    options.mFormat = inFormat;
    options.mSampleRate = inSampleRate;
    options.mLayout = inLayout;
    LtcDecoderResult d = LtcDecoder::Make(options);
    EXPECT_TRUE(d) << LtcErrorText(d.mError);
    return *d.mDecoder;
}

// inFrames whole LTC frames and the first samples of the next, so that the last frame's
// closing edge is in the signal past the decoder's hysteresis (kTail samples).
inline constexpr std::size_t kTail = 8;
inline std::vector<unsigned char> EncodeFrames(LtcEncoder& ioEncoder, std::int64_t inFrames) {
    const std::size_t samples = static_cast<std::size_t>(ioEncoder.SamplesForFrames(inFrames)) + kTail;
    std::vector<unsigned char> bytes(samples * ioEncoder.Options().mLayout.FrameBytes());
    ioEncoder.Write(bytes.data(), samples);
    return bytes;
}

// Every frame the decoder finds in inBytes, fed in chunks of the sizes of inChunks in turn
// (one call when empty), with room for every frame of each call.
inline std::vector<LtcDecodedFrame> DecodeAll(LtcDecoder& ioDecoder, const void* inSamples, std::size_t inSampleFrames,
                                              const std::vector<std::size_t>& inChunks = {}) {
    std::vector<LtcDecodedFrame> frames;
    const auto* bytes = static_cast<const unsigned char*>(inSamples);
    const std::size_t frameBytes = ioDecoder.Options().mLayout.FrameBytes();
    std::size_t at = 0, chunk = 0;
    while (at < inSampleFrames) {
        const std::size_t n =
            inChunks.empty() ? inSampleFrames - at : std::min(inChunks[chunk++ % inChunks.size()], inSampleFrames - at);
        std::vector<LtcDecodedFrame> out(ioDecoder.MaxFrames(n));
        const std::size_t got = ioDecoder.Decode(bytes + at * frameBytes, n, out.data(), out.size());
        EXPECT_EQ(ioDecoder.Pending(), 0u);
        frames.insert(frames.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
        at += n;
    }
    return frames;
}

// The label LTC frame inIndex of an encoder carries, as a decoder reads it back: the
// encoder's label packed and unpacked (the polarity bit computed, returned as mField).
inline BinaryTimecodeLabel ExpectedLabel(const TimecodeFormat& inFormat, std::int64_t inFrame,
                                         const LtcEncoderOptions& inOptions) {
    BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(inFrame, inFormat.WithDays(TimecodeDays::kWrap)).mLabel;
    label.mColorFrame = inOptions.mColorFrame;
    label.mUserBits = inOptions.mUserBits;
    label.mBinaryGroupFlags = inOptions.mBinaryGroupFlags;
    return UnpackLtcFrame(PackLtcFrame(label, inFormat).mFrame, inFormat).mLabel;
}

inline std::string LabelText(const BinaryTimecodeLabel& inLabel) {
    char text[64];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u df%d cf%d f%d bgf%u ub%08x", inLabel.mHours, inLabel.mMinutes,
                  inLabel.mSeconds, inLabel.mFrames, inLabel.mDropFrame, inLabel.mColorFrame, inLabel.mField,
                  inLabel.mBinaryGroupFlags, inLabel.mUserBits);
    return text;
}

}  // namespace ltctest
