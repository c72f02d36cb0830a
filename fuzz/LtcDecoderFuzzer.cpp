// LTC decoding: arbitrary bytes as samples in every sample format, channel layout and LTC
// format, fed whole and in chunks of arbitrary sizes.
//
// Properties: every frame returned carries bits UnpackLtcFrame accepts in the decoder's
// format, and its label and frame number are those bits' (a frame is never made up);
// its samples lie in the stream, in order; chunked decoding returns the same frames and
// counts as one call; nothing reads outside the input.
//
// Input: six bytes of settings (format row, sample format, channels, sample rate, checks,
// chunking), then the samples.
#include "FuzzSupport.h"

#include <vemtari/BinaryTimecode.h>
#include <vemtari/media/Ltc.h>

#include <vector>

namespace {

using namespace vemtari;
using namespace vemtari::media;

constexpr std::uint32_t kSampleRates[] = {8000, 44100, 48000, 96000};

std::vector<LtcDecodedFrame> DecodeChunked(LtcDecoder& ioDecoder, const std::uint8_t* inSamples,
                                           std::size_t inSampleFrames, std::uint8_t inChunking) {
    std::vector<LtcDecodedFrame> frames;
    const std::size_t frameBytes = ioDecoder.Options().mLayout.FrameBytes();
    std::size_t at = 0;
    std::uint32_t state = inChunking | 1u;
    while (at < inSampleFrames) {
        // Chunk sizes from 1 to 300 sample frames, by a small generator seeded from the input;
        // a capacity of 0 to 2, the rest left to the queue and Take.
        state = state * 1103515245u + 12345u;
        const std::size_t n = std::min<std::size_t>(1 + (state >> 16) % 300, inSampleFrames - at);
        LtcDecodedFrame out[2];
        const std::size_t capacity = (state >> 8) % 3;
        const std::size_t got = ioDecoder.Decode(inSamples + at * frameBytes, n, out, capacity);
        FUZZ_CHECK(got <= capacity);
        frames.insert(frames.end(), out, out + got);
        LtcDecodedFrame held;
        while (ioDecoder.Take(&held, 1) == 1) frames.push_back(held);
        FUZZ_CHECK(ioDecoder.Pending() == 0);
        at += n;
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    if (inSize < 6) return 0;
    const TimecodeFormatList formats = TimecodeFormats();
    LtcDecoderOptions options;
    options.mFormat = formats.begin()[inData[0] % formats.size()];
    options.mLayout.mFormat = static_cast<SampleFormat>(inData[1] % 6);  // 5: outside the enumeration
    options.mLayout.mChannels = static_cast<std::uint16_t>(1 + inData[2] % 3);
    options.mLayout.mChannel = static_cast<std::uint16_t>((inData[2] >> 2) % 4);  // 3: past the last
    options.mSampleRate = kSampleRates[inData[3] % 4];
    options.mCheckPolarity = (inData[4] & 1) != 0;
    const LtcDecoderResult made = LtcDecoder::Make(options);
    if (!made) {
        FUZZ_CHECK(!made.mDecoder);
        return 0;
    }
    const std::uint8_t* samples = inData + 6;
    const std::size_t frameBytes = options.mLayout.FrameBytes();
    const std::size_t count = (inSize - 6) / frameBytes;

    LtcDecoder whole = *made.mDecoder;
    std::vector<LtcDecodedFrame> expected(whole.MaxFrames(count));
    expected.resize(whole.Decode(samples, count, expected.data(), expected.size()));
    FUZZ_CHECK(whole.Pending() == 0 && whole.Overflowed() == 0 && whole.Position() == count);
    std::uint64_t previousLast = 0;
    for (const LtcDecodedFrame& f : expected) {
        const BinaryTimecodeLabelResult label = UnpackLtcFrame(f.mBits, options.mFormat);
        FUZZ_CHECK(label && label.mLabel == f.mLabel);
        const BinaryTimecodeFrameResult frame = BinaryTimecodeLabelFrame(f.mLabel, options.mFormat);
        FUZZ_CHECK(frame && frame.mFrame == f.mFrame);
        FUZZ_CHECK(f.mFirstSample <= f.mLastSample && f.mLastSample < count);
        FUZZ_CHECK(f.mSamplesPerFrame > 0);
        FUZZ_CHECK(f.mLastSample >= previousLast);
        previousLast = f.mLastSample;
    }

    LtcDecoder chunked = *made.mDecoder;
    const std::vector<LtcDecodedFrame> got = DecodeChunked(chunked, samples, count, inData[5]);
    FUZZ_CHECK(got.size() == expected.size() && chunked.Dropped() == whole.Dropped());
    for (std::size_t i = 0; i < got.size(); ++i) {
        FUZZ_CHECK(got[i].mBits == expected[i].mBits && got[i].mFirstSample == expected[i].mFirstSample &&
                   got[i].mLastSample == expected[i].mLastSample && got[i].mReverse == expected[i].mReverse);
    }
    // Reset forgets the stream: the same samples read the same again.
    whole.Reset();
    std::vector<LtcDecodedFrame> again(whole.MaxFrames(count));
    FUZZ_CHECK(whole.Decode(samples, count, again.data(), again.size()) == expected.size());
    return 0;
}
