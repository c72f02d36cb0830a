// Linear timecode as sound: an encoder that writes the 80-bit LTC frames of
// BinaryTimecode.h into PCM samples as a biphase-mark signal, and a decoder that reads
// them back from any recording of one (any level, a DC offset, inverted, noisy, played
// backwards, at 0.5 to 2 times the speed and ramping between, with dropouts).
//
//   using namespace vemtari;
//   const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
//   media::LtcEncoderOptions eo;                               // 48 kHz 16-bit mono, -18 dBFS
//   media::LtcEncoderResult e = media::LtcEncoder::Make(df, 107892, eo);  // from 01;00;00;00
//   std::vector<std::int16_t> pcm(e.mEncoder->SamplesForFrames(30));      // 48048 samples
//   e.mEncoder->Write(pcm.data(), pcm.size());
//
//   media::LtcDecoderOptions dopt;
//   dopt.mFormat = df;                                         // 48 kHz 16-bit mono
//   media::LtcDecoderResult d = media::LtcDecoder::Make(dopt);
//   media::LtcDecodedFrame frames[32];
//   std::size_t n = d.mDecoder->Decode(pcm.data(), pcm.size(), frames, 32);  // 29: the
//   // 30th frame ends with its sync word, which only the next frame's first edge closes,
//   n += d.mDecoder->Finish(frames + n, 32 - n);               // or the end of the signal
//   frames[0].mFrame;                                          // 107892
//
// Samples are interleaved frames of SampleLayout::mChannels samples; the encoder writes
// one channel of them and the decoder reads one. Neither allocates after its factory,
// neither throws, and neither shares state: one encoder or decoder per thread.
//
// Time is exact where it is defined: LTC frame k of an encoder starts at sample
// FrameStartSample(k) = ceil(k x sample rate / frame rate), computed from the rate's ticks
// in 128-bit integers, and every bit edge sits at its exact rational position, so that a
// day of 29.97 at 48 kHz (1601.6 samples a frame) ends where the rate says, to the sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include <vemtari/BinaryTimecode.h>
#include <vemtari/TimecodeFormat.h>

namespace vemtari::media {

// ---------------------------------------------------------------------------------------
// Samples
// ---------------------------------------------------------------------------------------

// One sample's encoding. Integers are signed two's complement but kUInt8, which is
// unsigned centred on 128; int16, int32 and float are in the machine's byte order, int24
// is 3 bytes little-endian (packed); float is full scale at +-1.0.
enum class SampleFormat : std::uint8_t {
    kUInt8,
    kInt16,
    kInt24,
    kInt32,
    kFloat32,
};

// Bytes of one sample: 1, 2, 3, 4, 4; 0 for a value outside the enumeration.
constexpr std::size_t SampleBytes(SampleFormat inFormat) noexcept;

// The format's short name ("u8", "s16", "s24", "s32", "f32"), never null ("" for a value
// outside the enumeration).
const char* SampleFormatName(SampleFormat inFormat) noexcept;
// The format of a short name as SampleFormatName writes it (exact, lowercase), or nothing.
std::optional<SampleFormat> FindSampleFormat(std::string_view inName) noexcept;

// Where one channel's samples are in a buffer: interleaved sample frames of mChannels
// samples each (mono: 1), the channel of interest at mChannel (from 0). A small value.
struct SampleLayout {
    SampleFormat mFormat = SampleFormat::kInt16;
    std::uint16_t mChannels = 1;  // 1 to 65535
    std::uint16_t mChannel = 0;   // below mChannels

    // Bytes of one sample frame (all channels); 0 for a format outside the enumeration.
    constexpr std::size_t FrameBytes() const noexcept { return SampleBytes(mFormat) * mChannels; }
};

// ---------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------

// Why a factory refused its arguments.
enum class LtcError : std::uint8_t {
    kNone = 0,
    kFormatNotHeld,     // the format has no LTC: the "ltc" layout's Fit refuses it, or it has
                        // more than 30 labels a second (LTC frames run at 30 a second at most)
    kSampleRate,        // a sample rate outside 8000 to 384000 a second
    kRiseTime,          // a rise time outside 0 to kLtcMaxRiseTimeSeconds, or not finite
    kLevel,             // a level above 0 dBFS, below kLtcMinLevelDbfs, or not finite
    kLayout,            // a sample format outside the enumeration, no channels, or mChannel
                        // not below mChannels
    kBinaryGroupFlags,  // binary-group flags above kBinaryGroupFlags_All
};

// The English text of an error ("a sample rate outside 8000 to 384000 a second"), never null.
const char* LtcErrorText(LtcError inError) noexcept;

// Sample rates the encoder and the decoder take, in samples a second (inclusive).
inline constexpr std::uint32_t kLtcMinSampleRate = 8000;
inline constexpr std::uint32_t kLtcMaxSampleRate = 384000;
// The longest 10-90 % rise time the encoder takes: its edges stay apart at 30 frames a second.
inline constexpr double kLtcMaxRiseTimeSeconds = 100e-6;
// The quietest level the encoder writes.
inline constexpr double kLtcMinLevelDbfs = -96.0;

// ---------------------------------------------------------------------------------------
// The encoder
// ---------------------------------------------------------------------------------------
//
// The signal is biphase mark: a transition at every bit boundary and one more in the
// middle of a 1 bit, bit 0 of each frame first, 80 bits to the frame, the polarity bit
// computed by PackLtcFrame so that every frame holds an even number of transitions and so
// starts on the same level (low: each frame opens with a rising edge, the first at sample 0).
// Bit b of LTC frame k starts at the exact position (80k + b) x rate / (80 fps) samples.
//
// Each transition is a smoothstep ramp, 3u^2 - 2u^3 for u from 0 to 1, over D = rise time /
// 0.6084 seconds centred on the exact edge time (0.6084 D is the curve's 10-90 % time),
// evaluated at each sample inside the ramp; a rise time of 0 gives hard edges, the new
// level from the first sample at or after the edge. The levels are +-A about the format's
// centre, A the peak level: 10^(dBFS/20) of full scale (32767 in 16 bits, 127 about 128 in
// 8 bits, 1.0 in float), samples rounded to nearest.

struct LtcEncoderOptions {
    std::uint32_t mSampleRate = 48000;   // samples a second, kLtcMinSampleRate to kLtcMaxSampleRate
    double mRiseTimeSeconds = 40e-6;     // 10-90 % time of each edge, 0 to kLtcMaxRiseTimeSeconds
    double mLevelDbfs = -18.0;           // peak level, kLtcMinLevelDbfs to 0
    SampleLayout mLayout;                // Write writes mChannel and leaves the other channels untouched
    bool mColorFrame = false;            // every label's color-frame flag
    std::uint32_t mUserBits = 0;         // every label's user bits (binary group 1 in bits 0-3)
    std::uint8_t mBinaryGroupFlags = 0;  // every label's kBinaryGroupFlag* bits
};

struct LtcEncoderResult;

// Writes LTC from a start frame on, continuing the signal across calls. A value of about
// 270 bytes, copied freely without allocating (a copy continues from the same place); the
// copies share one immutable table of samples that Make builds (up to 128 KiB).
class LtcEncoder {
public:
    // An encoder whose LTC frame 0 is frame inStartFrame of inFormat (brought into one day
    // of labels: LTC labels wrap at 24 hours whatever the format's days), each following
    // frame the next. Refuses what LtcError lists.
    static LtcEncoderResult Make(const TimecodeFormat& inFormat, std::int64_t inStartFrame,
                                 const LtcEncoderOptions& inOptions) noexcept;

    // Writes the next inSampleFrames sample frames of the signal into outSamples (a buffer
    // of inSampleFrames x Options().mLayout.FrameBytes() bytes), the layout's channel only.
    // Allocates nothing; any chunking writes the same samples as one call.
    void Write(void* outSamples, std::size_t inSampleFrames) noexcept;

    // Sample frames written so far.
    std::uint64_t Position() const noexcept { return mPosition; }
    // The first sample of LTC frame inIndex (0: the start frame): ceil(inIndex x sample rate
    // / frame rate), exact. REQUIRES: 0 <= inIndex < 2^62 (others give 0).
    std::uint64_t FrameStartSample(std::int64_t inIndex) const noexcept;
    // The LTC frame the next sample written belongs to, counted from 0 at the start frame.
    std::int64_t FrameIndex() const noexcept;
    // Samples from Position() to the start of LTC frame FrameIndex() + inFrames: writing
    // them ends the current frame and inFrames - 1 more (one whole frame at a frame start).
    // 0 for inFrames <= 0.
    std::uint64_t SamplesForFrames(std::int64_t inFrames) const noexcept;
    // The frame number in the format (within one day) of LTC frame FrameIndex(), and its label.
    std::int64_t Frame() const noexcept;
    BinaryTimecodeLabel Label() const noexcept;

    const LtcEncoderOptions& Options() const noexcept { return mOptions; }
    const TimecodeFormat& Format() const noexcept { return mFormat; }

private:
    struct BitTable;  // the samples of whole bits by their start's phase (Ltc.cpp)

    LtcEncoder() = default;
    BinaryTimecodeLabel LabelOf(std::int64_t inFrame) const noexcept;
    void StartFrame() noexcept;
    void NextEdge() noexcept;
    std::shared_ptr<const BitTable> MakeBitTable() const noexcept;
    template <SampleFormat F>
    void WriteAs(unsigned char* outSamples, std::size_t inSampleFrames) noexcept;
    template <typename Put>
    std::int64_t WriteBits(Put inPut) noexcept;

    LtcEncoderOptions mOptions;
    TimecodeFormat mFormat{};  // the format with labels wrapping at a day
    std::int64_t mLabelsPerDay = 0;
    std::int64_t mStartFrame = 0;  // within the day
    std::uint64_t mPosition = 0;   // next sample frame to write
    // Half-bit slots: slot n (160 a frame) is at n x mStepNum / mStepDen samples, kept as
    // the whole part and the remainder of the fraction.
    std::uint64_t mStepWhole = 0, mStepRem = 0, mStepDen = 1;
    std::uint64_t mTicksTimesRate = 0;  // the frame's ticks x sample rate (a frame is this / kTicksPerSecond samples)
    std::int64_t mEdgeFrame = 0;        // LTC frame of the slot being written
    std::uint32_t mEdgeSlot = 0;        // its slot in the frame, 0 to 159
    std::uint64_t mEdgeWhole = 0, mEdgeRem = 0;  // its position
    std::uint64_t mBits[2] = {0, 0};             // the frame's 80 bits, bit 0 first
    bool mHigh = false;                          // the level before the slot's edge
    double mRampSamples = 0;                     // D in samples
    double mCentre = 0, mAmplitude = 0;          // in the format's units
    std::shared_ptr<const BitTable> mTable;      // null: every sample computed
};

struct LtcEncoderResult {
    std::optional<LtcEncoder> mEncoder;  // set when mError is kNone
    LtcError mError = LtcError::kNone;
    explicit operator bool() const noexcept { return mError == LtcError::kNone; }
};

// ---------------------------------------------------------------------------------------
// The decoder
// ---------------------------------------------------------------------------------------
//
// The decoder takes the signal apart as the encoder builds it. It follows the two levels
// (each run of samples above or below the centre moves its level a quarter of the way to
// the run's extreme), so that DC offsets and levels from 0 down to -60 dBFS read (above
// the sample format's own resolution), and finds the transitions with a hysteresis of half
// the distance from the centre to the levels; each transition is placed where the signal
// crossed the centre, interpolated between samples. The intervals between transitions are
// half or whole bits of a bit clock whose half bit follows the speed (0.5 to 2 times the
// format's rate, and ramps between, within 0.4 to 2.5 times). The bits go into an 80-bit
// register searched for the sync word both ways: forwards at its end, backwards (reverse
// playback) at its start; locked to one direction, it keeps to it.
//
// Four bits without a transition are a dropout: the levels start again from what the run
// held (a signal whose swings were missed, or silence) and the bits start afresh. No frame
// is made of bits from both sides of a dropout or of a slip of the bit clock (a lone half
// bit). A transition is seen where the signal is seen to cross; the first sample sets the
// side the signal starts on. A signal that starts at a level may start with a frame whose
// opening transition is just before it: a second bit clock takes the stream's start (half
// a sample before the first sample) for a transition and reads on from it, for the first
// frame only, ending at its first slip or break. Its frame is returned (from the first
// sample) when its 80 bits make one; else it changes nothing, so that wherever a signal
// starts no frame is lost or made up by it.
//
// A frame is returned only when its sync word matches and UnpackLtcFrame accepts its bits
// in the decoder's format. Counted in Dropped(), never returned: a frame whose sync word
// matches and whose bits are refused (or fail the polarity check when asked for), and a
// locked stream's next frame when it does not arrive where the one before said it would
// end (damaged bits, a dropout: once, and the lock ends). After a dropout the decoder reads
// again within two frames of the signal's return.

struct LtcDecoderOptions {
    std::uint32_t mSampleRate = 48000;  // kLtcMinSampleRate to kLtcMaxSampleRate
    SampleLayout mLayout;               // Decode reads mChannel
    // The format to read labels in; its rate also seeds the expected bit length (any speed
    // from 0.5 to 2 times it decodes). Must be set: a format the "ltc" layout does not hold
    // (the default, an empty format, included) is refused.
    TimecodeFormat mFormat{};
    // Drop frames whose polarity bit leaves an odd number of zeros (a bit error; some
    // encoders leave the polarity bit clear, so it is off by default).
    bool mCheckPolarity = false;
};

// One frame read from the signal.
struct LtcDecodedFrame {
    BinaryTimecodeLabel mLabel;      // as UnpackLtcFrame gives it (mField: the polarity bit)
    std::int64_t mFrame = 0;         // the label's frame number in the format (within one day)
    LtcFrame mBits{};                // the 80 bits as sent, bit 0 first, whatever the direction
    std::uint64_t mFirstSample = 0;  // stream positions (from 0 at the first sample decoded) of
    std::uint64_t mLastSample = 0;   // the frame's first and last sample, in stream order
    double mSamplesPerFrame = 0;     // the frame's measured length in samples (mLastSample -
                                     // mFirstSample + 1, to a fraction of a sample)
    bool mReverse = false;           // played backwards: bit 79 first
};

struct LtcDecoderResult;

// Frames the decoder holds when a call completes more than its capacity.
inline constexpr std::size_t kLtcDecoderQueue = 4;

// Reads LTC from samples given in chunks of any size (1 sample included): the frames
// found are the same however the stream is cut. A value of 1248 bytes on 64-bit machines,
// half of them the start times of the last 80 bits, kept as measured (8 bytes each: a
// frame's first sample and its length in samples are read from them); copied freely; no
// allocation.
class LtcDecoder {
public:
    // Refuses what LtcError lists (kFormatNotHeld, kSampleRate, kLayout).
    static LtcDecoderResult Make(const LtcDecoderOptions& inOptions) noexcept;

    // Reads inSampleFrames sample frames (inSampleFrames x Options().mLayout.FrameBytes()
    // bytes; every byte pattern is a valid input) and writes the frames completed into
    // outFrames, oldest first, up to inCapacity; returns how many it wrote. Frames held
    // from earlier calls come first. Frames beyond inCapacity are held, up to
    // kLtcDecoderQueue (Pending(), Take()); beyond that the oldest held frame is discarded
    // and counted in Overflowed(). MaxFrames(inSampleFrames) is a capacity that holds
    // every frame of a call up to twice the format's speed. outFrames may be null when
    // inCapacity is 0.
    std::size_t Decode(const void* inSamples, std::size_t inSampleFrames, LtcDecodedFrame* outFrames,
                       std::size_t inCapacity) noexcept;

    // Ends the stream: the frame whose last bit the signal ends in is completed, the end of
    // the signal standing for that bit's closing transition (the next frame's first edge,
    // which is not there): a 1 bit whose middle transition was seen (a forward frame's sync
    // word ends in one), or a 0 bit a whole bit long (a reversed frame's last bit read, its
    // bit 0, can be one). Its mLastSample is the last sample read. Writes frames as Decode
    // does, held ones first; returns how many. What follows is a new stretch of signal, as
    // after a dropout (positions go on).
    std::size_t Finish(LtcDecodedFrame* outFrames, std::size_t inCapacity) noexcept;

    // Frames held, and taking them (oldest first, up to inCapacity; returns how many).
    std::size_t Pending() const noexcept { return mQueueSize; }
    std::size_t Take(LtcDecodedFrame* outFrames, std::size_t inCapacity) noexcept;

    // The most frames inSampleFrames samples can complete at up to twice the format's speed.
    std::size_t MaxFrames(std::size_t inSampleFrames) const noexcept;

    // Frames refused or missing (see "The decoder" above) since Make or Reset.
    std::uint64_t Dropped() const noexcept { return mDropped; }
    // Frames discarded from a full queue since Make or Reset.
    std::uint64_t Overflowed() const noexcept { return mOverflowed; }
    // Sample frames read since Make or Reset (the next sample's stream position).
    std::uint64_t Position() const noexcept { return mPosition; }

    // Forgets the signal, the held frames and the counts: the next sample is position 0.
    void Reset() noexcept;

    const LtcDecoderOptions& Options() const noexcept { return mOptions; }

private:
    LtcDecoder() = default;
    struct Clock;
    template <SampleFormat F>
    void DecodeAs(const unsigned char* inSamples, std::size_t inSampleFrames) noexcept;
    std::size_t RunsInt16(const unsigned char* inSamples, std::size_t inFrom, std::size_t inSampleFrames) noexcept;
    template <SampleFormat F>
    double CrossingTime(const unsigned char* inBase, std::size_t inStride, std::size_t inAt,
                        bool inHigh) const noexcept;
    template <SampleFormat F>
    double CrossingBefore(const unsigned char* inBase, std::size_t inStride, std::size_t inAt, std::int64_t inFrom,
                          double inLater, bool inHigh) const noexcept;
    void MoveLevel(bool inHigh, double inExtreme) noexcept;
    template <bool Start>
    void OnEdge(Clock& ioClock, double inTime) noexcept;
    void OnLongEdge(double inTime, double inInterval) noexcept;
    void OnTimeout() noexcept;
    template <bool Start>
    void PushBit(Clock& ioClock, unsigned inBit, double inStart, double inEnd) noexcept;
    template <bool Start>
    void EndBit(Clock& ioClock, double inEnd) noexcept;
    bool RegisterFrame(const Clock& inClock, double inStart, double inEnd, bool inProvisional) noexcept;
    void OnFrame(const LtcFrame& inBits, bool inReverse, double inStart, double inEnd, bool inProvisional) noexcept;
    void Emit(const LtcDecodedFrame& inFrame) noexcept;
    void SetThresholds() noexcept;

    static constexpr unsigned kHistory = 16;  // samples kept from the previous call

    LtcDecoderOptions mOptions;
    double mNominalBit = 0;                   // samples a bit at the format's rate
    double mFrameSlack = 0;                   // how far past a whole sample a frame's start counts as on it
    double mMinSpread = 0;                    // the least distance from the centre to a level
    double mCentreValue = 0;                  // the format's centre (128 in 8 bits, else 0)
    double mMinHalfBit = 0, mMaxHalfBit = 0;  // the range the half bit is kept in (0.4 to 2.5 times)
    std::uint64_t mTimeout = 0;               // samples without a transition after which the signal is lost

    // Levels and thresholds, in the format's units.
    double mHighLevel = 0, mLowLevel = 0;
    double mThresholdHigh = 0, mThresholdLow = 0, mCentre = 0;
    double mRunMin = 0, mRunMax = 0;  // the run's least and greatest samples so far
    std::uint64_t mRunStart = 0;      // the sample the run started at (for the timeout)

    // The bit clock and the register: one value, which the 16-bit loop keeps in registers.
    struct Clock {
        double mLastEdge = 0;              // stream time of the last transition, as the bit clock has it
        double mLastSeen = 0;              // and as it was seen (the interpolated crossing)
        double mHalfBit = 0;               // tracked half-bit length in samples
        double mBitStart = 0;              // stream time the bit being read started (its transition as seen)
        double mLongRunMin = 0;            // the shortest interval of the long run
        std::uint64_t mBitsLow = 0;        // the register: the newest bit at 79 (bit 15 of mBitsHigh)
        std::uint64_t mBitCount = 0;       // bits read
        std::uint16_t mBitsHigh = 0;       // the register's bits 64 to 79
        std::uint8_t mLongRun = 0;         // intervals in a row with no half bit (below kRescueRun, 100)
        std::uint8_t mLongRunTooLong = 0;  // intervals among them longer than a bit can be (up to 3)
        std::uint8_t mFreshBits = 0;       // bits since the last break in the signal, up to 80
        std::uint8_t mRingAt = 0;          // the oldest of mBitStarts
        bool mHaveEdge = false;            // mLastEdge holds one (not after a timeout)
        bool mHalfPending = false;         // one half bit seen, its pair awaited
    };
    Clock mClock;
    // The same from a transition at the stream's start, for its first frame only: while it
    // runs (mHaveEdge), a stream that starts at a level with a frame has it too.
    Clock mStartClock;
    // Start times of the last 80 bits, a ring (exact as measured: a frame's first sample and
    // its length in samples are read from them).
    double mBitStarts[80] = {};
    std::uint64_t mExpectFrameEnd = ~std::uint64_t{0};  // bit count at which a locked stream's next sync is due
                                                        // (none: all ones)
    // Samples kept from the end of the previous call, for interpolation, as the format's
    // values (float samples as their bits).
    std::int32_t mHistory[kHistory] = {};
    std::uint8_t mHistorySize = 0;
    bool mHigh = false;  // the side of the hysteresis the signal is on
    bool mLockedReverse = false;

    std::uint64_t mPosition = 0;
    std::uint64_t mDropped = 0, mOverflowed = 0;
    // The frames held (as their bits: label and frame number are read from them again).
    struct Held {
        double mSamplesPerFrame = 0;
        std::uint64_t mFirstSample = 0;
        std::uint32_t mLength = 0;  // mLastSample - mFirstSample
        LtcFrame mBits{};
        bool mReverse = false;
    };
    Held mQueue[kLtcDecoderQueue] = {};
    std::uint8_t mQueueHead = 0, mQueueSize = 0;
    LtcDecodedFrame* mOut = nullptr;  // during Decode: where frames go
    std::size_t mOutSize = 0, mOutCapacity = 0;
};

struct LtcDecoderResult {
    std::optional<LtcDecoder> mDecoder;  // set when mError is kNone
    LtcError mError = LtcError::kNone;
    explicit operator bool() const noexcept { return mError == LtcError::kNone; }
};

// =======================================================================================
// Implementation details below.
// =======================================================================================

constexpr std::size_t SampleBytes(SampleFormat inFormat) noexcept {
    switch (inFormat) {
        case SampleFormat::kUInt8: return 1;
        case SampleFormat::kInt16: return 2;
        case SampleFormat::kInt24: return 3;
        case SampleFormat::kInt32:
        case SampleFormat::kFloat32: return 4;
    }
    return 0;
}

}  // namespace vemtari::media
