// Linear timecode as sound (see include/vemtari/media/Ltc.h).
//
// Positions. A frame of a rate of T ticks lasts T x R / S samples at R samples a second,
// S = kTicksPerSecond = 254016000000; at 29.97 (T = 8475667200) and 48 kHz that is
// 8475667200 x 48000 / 254016000000 = 1601.6 samples. The encoder places the 160
// half-bit slots of each frame (a bit boundary, then a bit's middle) at n x T x R / (160 S)
// samples for slot n of the stream, kept as a whole number of samples and the remainder of
// a fraction reduced by their greatest common divisor (at 29.97 and 48 kHz, 1001 / 100
// samples a slot: the remainder runs 0, 1, 2, ... hundredths), stepped by adding the step's
// whole part and remainder: exact, without a division per slot, and equal to
// floor(n x T x R / (160 S)) for every n. FrameStartSample computes ceil(k x T x R / S)
// directly in 128 bits: slot 160k is the same position.
//
// Edges. A transition at exact time t (in samples) is the smoothstep 3u^2 - 2u^3 of
// u = (i - t) / D + 1/2 for the samples i with 0 < u < 1, D = rise time / kSmoothstep1090.
// Samples before the ramp hold the old level, after it the new one; with D = 0 the new
// level starts at ceil(t). A rise time of at most 100 us keeps D below 0.82 of the half
// bit at 30 fps (208 us), so the samples of two ramps never meet.
//
// Bits. The samples of an edge depend only on its phase, the remainder of its position
// (mEdgeRem of mStepDen), and its direction, and a bit's edges (its start and, for a 1,
// its middle) follow from the start's phase. So when the denominator is at most 4096 and
// the table at most 128 KiB, Make writes every bit once for each start phase, level
// before and value, with the sample-by-sample path itself (which stays the definition),
// from the first sample of its opening ramp to the last before the next bit's, padded to
// a multiple of 16 bytes: 20.8 KB for 29.97 at 48 kHz in 16 bits (100 phases, each a
// 16-byte head and 4 blocks of 48 bytes); hard edges too. Write then writes each whole
// bit of mono as one block copy (unrolled up to 128 bytes), its padding overwritten by
// the next bit's block or by the samples after it, and each whole bit of a channel of
// several sample by sample from its block, without the padding; never past the end of
// the call. A call's partial bits at its start and end (a call of one sample is never a
// whole bit), and rates whose table would be larger (29.97 at 44.1 kHz: 16000 phases), go
// sample by sample. The encoder's copies share the table.
//
// Decoding. The decoder is a loop over the runs of samples on one side of the hysteresis:
// the inner loop of each run is a load, a compare and a running extreme, in the sample's
// own type (SampleTraits); all else happens once a transition, some 2400 to 4800 times a
// second. 16-bit mono, the common case, has its own loop (RunsInt16): a run in one window
// of compares, the bit clock in registers, no work for a level that does not move, below
// a nanosecond a sample.
#include <vemtari/media/Ltc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vemtari::media {

namespace {

__extension__ typedef unsigned __int128 U128;

// floor and ceil of values well inside 64 bits, inline (std::floor is a library call
// without SSE 4.1).
constexpr std::int64_t Floor(double inValue) noexcept {
    const auto i = static_cast<std::int64_t>(inValue);
    return static_cast<double>(i) > inValue ? i - 1 : i;
}
constexpr std::int64_t Ceil(double inValue) noexcept {
    const auto i = static_cast<std::int64_t>(inValue);
    return static_cast<double>(i) < inValue ? i + 1 : i;
}
// To nearest, halves away from zero, without a branch.
inline std::int64_t Round(double inValue) noexcept {
    return static_cast<std::int64_t>(inValue + std::copysign(0.5, inValue));
}
static_assert(Floor(-0.5) == -1 && Floor(2.0) == 2 && Ceil(-0.5) == 0 && Ceil(2.25) == 3 && Ceil(2.0) == 2);

// The smoothstep's 10-90 % time as a fraction of its length: 1 - 2u for the u at which
// 3u^2 - 2u^3 = 0.1, found by Newton's method at compile time.
constexpr double Smoothstep1090() noexcept {
    double u = 0.2;
    for (int i = 0; i < 20; ++i) u -= (3 * u * u - 2 * u * u * u - 0.1) / (6 * u - 6 * u * u);
    return 1 - 2 * u;
}
constexpr double kSmoothstep1090 = Smoothstep1090();
static_assert(kSmoothstep1090 > 0.6083 && kSmoothstep1090 < 0.6085);

constexpr std::uint32_t kSlotsPerFrame = 160;
constexpr std::uint32_t kBitsPerFrame = 80;
constexpr std::uint32_t kMaxLtcLabelsPerSecond = 30;
constexpr std::uint16_t kSyncForward = 0xBFFC;   // bits 64-79 as the register holds them, bit 64 lowest
constexpr std::uint16_t kSyncBackward = 0x3FFD;  // the same 16 bits in the other order
static_assert(std::uint16_t(std::uint16_t(kSyncForward << 8) | (kSyncForward >> 8)) == 0xFCBF);

// One sample format's type, loading and full scale.
template <SampleFormat F>
struct SampleTraits;

template <>
struct SampleTraits<SampleFormat::kUInt8> {
    using T = int;
    static constexpr double kFull = 127, kCentre = 128, kMin = 0, kMax = 255;
    static T Load(const unsigned char* inAt) noexcept { return *inAt; }
    static void Store(unsigned char* outAt, double inValue) noexcept {
        *outAt = static_cast<unsigned char>(Round(std::clamp(inValue, kMin, kMax)));
    }
};

template <>
struct SampleTraits<SampleFormat::kInt16> {
    using T = int;
    static constexpr double kFull = 32767, kCentre = 0, kMin = -32768, kMax = 32767;
    static T Load(const unsigned char* inAt) noexcept {
        std::int16_t v;
        std::memcpy(&v, inAt, sizeof v);
        return v;
    }
    static void Store(unsigned char* outAt, double inValue) noexcept {
        const auto v = static_cast<std::int16_t>(Round(std::clamp(inValue, kMin, kMax)));
        std::memcpy(outAt, &v, sizeof v);
    }
};

template <>
struct SampleTraits<SampleFormat::kInt24> {
    using T = int;
    static constexpr double kFull = 8388607, kCentre = 0, kMin = -8388608, kMax = 8388607;
    static T Load(const unsigned char* inAt) noexcept {
        const std::uint32_t u = std::uint32_t{inAt[0]} | std::uint32_t{inAt[1]} << 8 | std::uint32_t{inAt[2]} << 16;
        return static_cast<int>(u) - static_cast<int>((u & 0x800000u) << 1);
    }
    static void Store(unsigned char* outAt, double inValue) noexcept {
        const auto v = static_cast<std::int32_t>(Round(std::clamp(inValue, kMin, kMax)));
        const auto u = static_cast<std::uint32_t>(v);
        outAt[0] = static_cast<unsigned char>(u);
        outAt[1] = static_cast<unsigned char>(u >> 8);
        outAt[2] = static_cast<unsigned char>(u >> 16);
    }
};

template <>
struct SampleTraits<SampleFormat::kInt32> {
    using T = std::int64_t;  // wide enough for a threshold just outside the samples' range
    static constexpr double kFull = 2147483647.0, kCentre = 0, kMin = -2147483648.0, kMax = 2147483647.0;
    static T Load(const unsigned char* inAt) noexcept {
        std::int32_t v;
        std::memcpy(&v, inAt, sizeof v);
        return v;
    }
    static void Store(unsigned char* outAt, double inValue) noexcept {
        const auto v = static_cast<std::int32_t>(Round(std::clamp(inValue, kMin, kMax)));
        std::memcpy(outAt, &v, sizeof v);
    }
};

template <>
struct SampleTraits<SampleFormat::kFloat32> {
    using T = float;
    // Any bytes are a sample: NaN reads as the floor, infinities and huge values clamp, so
    // that every level and time the decoder derives stays finite.
    static constexpr double kFull = 1.0, kCentre = 0, kMin = -16.0, kMax = 16.0;
    static T Load(const unsigned char* inAt) noexcept {
        float v;
        std::memcpy(&v, inAt, sizeof v);
        return std::fmin(std::fmax(v, -16.0f), 16.0f);
    }
    static void Store(unsigned char* outAt, double inValue) noexcept {
        const auto v = static_cast<float>(inValue);
        std::memcpy(outAt, &v, sizeof v);
    }
};

// The sample formats by name; SampleBytes in the header is the other column.
struct SampleFormatRow {
    SampleFormat mFormat;
    const char* mName;
};
constexpr std::array kSampleFormats{
    SampleFormatRow{SampleFormat::kUInt8, "u8"},    SampleFormatRow{SampleFormat::kInt16, "s16"},
    SampleFormatRow{SampleFormat::kInt24, "s24"},   SampleFormatRow{SampleFormat::kInt32, "s32"},
    SampleFormatRow{SampleFormat::kFloat32, "f32"},
};
static_assert(kSampleFormats.size() == std::size_t(SampleFormat::kFloat32) + 1);

double FullScale(SampleFormat inFormat) noexcept {
    switch (inFormat) {
        case SampleFormat::kUInt8: return SampleTraits<SampleFormat::kUInt8>::kFull;
        case SampleFormat::kInt16: return SampleTraits<SampleFormat::kInt16>::kFull;
        case SampleFormat::kInt24: return SampleTraits<SampleFormat::kInt24>::kFull;
        case SampleFormat::kInt32: return SampleTraits<SampleFormat::kInt32>::kFull;
        case SampleFormat::kFloat32: return SampleTraits<SampleFormat::kFloat32>::kFull;
    }
    return 1;
}

double CentreOf(SampleFormat inFormat) noexcept {
    switch (inFormat) {
        case SampleFormat::kUInt8: return SampleTraits<SampleFormat::kUInt8>::kCentre;
        case SampleFormat::kInt16: return SampleTraits<SampleFormat::kInt16>::kCentre;
        case SampleFormat::kInt24: return SampleTraits<SampleFormat::kInt24>::kCentre;
        case SampleFormat::kInt32: return SampleTraits<SampleFormat::kInt32>::kCentre;
        case SampleFormat::kFloat32: return SampleTraits<SampleFormat::kFloat32>::kCentre;
    }
    return 0;
}

// What the encoder and the decoder both refuse.
LtcError CheckCommon(const TimecodeFormat& inFormat, std::uint32_t inSampleRate,
                     const SampleLayout& inLayout) noexcept {
    const BinaryTimecodeLayout* ltc = FindBinaryTimecodeLayout("ltc");
    if (ltc == nullptr || !ltc->Fit(inFormat) || inFormat.mLabelsPerSecond > kMaxLtcLabelsPerSecond ||
        inFormat.mTicksPerFrame <= 0)
        return LtcError::kFormatNotHeld;
    if (inSampleRate < kLtcMinSampleRate || inSampleRate > kLtcMaxSampleRate) return LtcError::kSampleRate;
    if (SampleBytes(inLayout.mFormat) == 0 || inLayout.mChannels == 0 || inLayout.mChannel >= inLayout.mChannels)
        return LtcError::kLayout;
    return LtcError::kNone;
}

// The frame brought into one day of labels.
std::int64_t InDay(std::int64_t inFrame, std::int64_t inLabelsPerDay) noexcept {
    const std::int64_t r = inFrame % inLabelsPerDay;
    return r < 0 ? r + inLabelsPerDay : r;
}

std::uint64_t CeilDiv(U128 inNum, U128 inDen) noexcept {
    const U128 q = inNum / inDen + (inNum % inDen != 0 ? 1 : 0);
    return q > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                         : static_cast<std::uint64_t>(q);
}

// A stream time in samples as the sample at or after it, times up to inSlack past a whole
// sample counting as on it; never negative.
std::uint64_t SampleAtOrAfter(double inTime, double inSlack) noexcept {
    const double c = std::ceil(inTime - inSlack);
    if (!(c > 0)) return 0;
    if (c >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(c);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Names and errors
// ---------------------------------------------------------------------------------------

const char* SampleFormatName(SampleFormat inFormat) noexcept {
    for (const SampleFormatRow& row : kSampleFormats)
        if (row.mFormat == inFormat) return row.mName;
    return "";
}

std::optional<SampleFormat> FindSampleFormat(std::string_view inName) noexcept {
    for (const SampleFormatRow& row : kSampleFormats)
        if (inName == row.mName) return row.mFormat;
    return std::nullopt;
}

const char* LtcErrorText(LtcError inError) noexcept {
    switch (inError) {
        case LtcError::kNone: return "no error";
        case LtcError::kFormatNotHeld: return "a timecode format that linear timecode does not carry";
        case LtcError::kSampleRate: return "a sample rate outside 8000 to 384000 a second";
        case LtcError::kRiseTime: return "a rise time outside 0 to 100 microseconds";
        case LtcError::kLevel: return "a level above 0 dBFS or below -96 dBFS";
        case LtcError::kLayout: return "a sample layout without the channel it names";
        case LtcError::kBinaryGroupFlags: return "binary-group flags above 7";
    }
    return "unknown error";
}

// ---------------------------------------------------------------------------------------
// The encoder
// ---------------------------------------------------------------------------------------

namespace {

// The samples inside the ramp of an edge at whole + inFrac samples (inFrac the remainder
// inRem over the step's denominator), as offsets from whole: mFirst to mLast, none when
// mLast < mFirst (hard edges: the new level from mFirst on).
struct RampSpan {
    std::int64_t mFirst, mLast;
};
inline RampSpan RampOf(double inRampSamples, std::uint64_t inRem, double inFrac) noexcept {
    if (inRampSamples == 0) {
        const std::int64_t first = inRem != 0 ? 1 : 0;
        return {first, first - 1};
    }
    const double half = inRampSamples / 2;
    return {Floor(inFrac - half) + 1, Ceil(inFrac + half) - 1};
}

// The bit table's bounds: the phases an edge can have (the step's denominator) and its bytes.
constexpr std::uint64_t kBitTableMaxPhases = 4096;
constexpr std::size_t kBitTableMaxBytes = 128 * 1024;
constexpr std::size_t kBlockAlign = 16;  // a block's bytes are a multiple of this

// The head of a phase's record in the bit table (kBlockAlign bytes, then the 4 blocks).
struct BitRecordHead {
    std::uint32_t mLength;       // the bit's samples, from its first to the next bit's (at least 2)
    std::uint32_t mLengthBytes;  // the same in bytes of mono samples
    std::int64_t mFirst;         // its first sample's offset from the whole sample of its start
};
static_assert(sizeof(BitRecordHead) <= kBlockAlign);

inline BitRecordHead RecordHead(const unsigned char* inRecord) noexcept {
    BitRecordHead head;
    std::memcpy(&head, inRecord, sizeof head);
    return head;
}

// 16 bytes from inFrom to outTo.
inline void Copy16(unsigned char* outTo, const unsigned char* inFrom) noexcept {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outTo), _mm_loadu_si128(reinterpret_cast<const __m128i*>(inFrom)));
#else
    std::memcpy(outTo, inFrom, kBlockAlign);
#endif
}

// Writing whole bits of the table into a buffer. BlockPut copies whole blocks of Chunks x
// 16 bytes (0: of any size) into contiguous mono samples, each block overwriting the
// previous one's padding; StridedPut copies a bit's samples alone into one channel of
// several. Each refuses a bit that does not fit in the room left.
template <unsigned Chunks>
struct BlockPut {
    unsigned char* mAt;
    std::size_t mRoom;   // bytes
    std::size_t mBlock;  // bytes of a block, Chunks x 16 when Chunks is not 0

    std::size_t Block() const noexcept { return Chunks != 0 ? Chunks * kBlockAlign : mBlock; }
    bool operator()(const unsigned char* inBlock, const BitRecordHead& inHead) noexcept {
        if (Block() > mRoom) return false;
        if constexpr (Chunks != 0) {
            for (unsigned i = 0; i < Chunks; ++i) Copy16(mAt + i * kBlockAlign, inBlock + i * kBlockAlign);
        } else {
            for (std::size_t i = 0; i < mBlock; i += kBlockAlign) Copy16(mAt + i, inBlock + i);
        }
        mAt += inHead.mLengthBytes;
        mRoom -= inHead.mLengthBytes;
        return true;
    }
};

template <std::size_t Bytes>
struct StridedPut {
    unsigned char* mBase;  // the first sample's place
    std::size_t mRoom;     // sample frames
    std::size_t mStride;
    std::size_t mBlock;
    std::size_t mDone = 0;  // sample frames written

    std::size_t Block() const noexcept { return mBlock; }
    bool operator()(const unsigned char* inBlock, const BitRecordHead& inHead) noexcept {
        if (inHead.mLength > mRoom - mDone) return false;
        for (std::size_t i = 0; i < inHead.mLength; ++i)
            std::memcpy(mBase + (mDone + i) * mStride, inBlock + i * Bytes, Bytes);
        mDone += inHead.mLength;
        return true;
    }
};

}  // namespace

// The samples of one bit for every phase its start can have, the level before it and its
// value: from the first sample of its opening ramp to the last before the next bit's,
// padded to mBlockBytes with the signal as it goes on. One record a phase: its head
// (BitRecordHead, kBlockAlign bytes), then the blocks of level before low and high, each
// for a 0 and a 1 bit.
struct LtcEncoder::BitTable {
    std::size_t mBlockBytes = 0;
    std::size_t mRecordBytes = 0;         // kBlockAlign + 4 x mBlockBytes
    std::vector<unsigned char> mRecords;  // by phase
};

LtcEncoderResult LtcEncoder::Make(const TimecodeFormat& inFormat, std::int64_t inStartFrame,
                                  const LtcEncoderOptions& inOptions) noexcept {
    const LtcError common = CheckCommon(inFormat, inOptions.mSampleRate, inOptions.mLayout);
    if (common != LtcError::kNone) return {std::nullopt, common};
    if (!std::isfinite(inOptions.mRiseTimeSeconds) || inOptions.mRiseTimeSeconds < 0 ||
        inOptions.mRiseTimeSeconds > kLtcMaxRiseTimeSeconds)
        return {std::nullopt, LtcError::kRiseTime};
    if (!std::isfinite(inOptions.mLevelDbfs) || inOptions.mLevelDbfs > 0 || inOptions.mLevelDbfs < kLtcMinLevelDbfs)
        return {std::nullopt, LtcError::kLevel};
    if (inOptions.mBinaryGroupFlags > kBinaryGroupFlags_All) return {std::nullopt, LtcError::kBinaryGroupFlags};

    LtcEncoder e;
    e.mOptions = inOptions;
    e.mFormat = inFormat.WithDays(TimecodeDays::kWrap);
    e.mLabelsPerDay = e.mFormat.LabelsPerDay();
    if (e.mLabelsPerDay <= 0) return {std::nullopt, LtcError::kFormatNotHeld};
    e.mStartFrame = InDay(inStartFrame, e.mLabelsPerDay);
    // A frame's ticks times the sample rate: at most 2^38 x 384000, within 64 bits.
    const auto ticks = static_cast<std::uint64_t>(e.mFormat.mTicksPerFrame);
    e.mTicksTimesRate = ticks * inOptions.mSampleRate;
    if (e.mTicksTimesRate / inOptions.mSampleRate != ticks) return {std::nullopt, LtcError::kFormatNotHeld};
    std::uint64_t den = std::uint64_t{kSlotsPerFrame} * static_cast<std::uint64_t>(kTicksPerSecond);
    const std::uint64_t g = std::gcd(e.mTicksTimesRate, den);
    const std::uint64_t num = e.mTicksTimesRate / g;
    den /= g;
    e.mStepWhole = num / den;
    e.mStepRem = num % den;
    e.mStepDen = den;
    e.mRampSamples = inOptions.mRiseTimeSeconds / kSmoothstep1090 * inOptions.mSampleRate;
    e.mCentre = CentreOf(inOptions.mLayout.mFormat);
    e.mAmplitude = std::pow(10.0, inOptions.mLevelDbfs / 20) * FullScale(inOptions.mLayout.mFormat);
    e.StartFrame();
    // Every label of the day packs, the flags included, when the first one does.
    if (e.mBits[1] == 0) return {std::nullopt, LtcError::kFormatNotHeld};
    e.mTable = e.MakeBitTable();
    return {std::move(e), LtcError::kNone};
}

std::shared_ptr<const LtcEncoder::BitTable> LtcEncoder::MakeBitTable() const noexcept {
    const std::uint64_t den = mStepDen;
    const std::size_t bytes = SampleBytes(mOptions.mLayout.mFormat);
    if (den > kBitTableMaxPhases || bytes == 0) return nullptr;
    // Two slots, a bit, as a whole number of samples and a remainder.
    const std::uint64_t bitWhole = 2 * mStepWhole + 2 * mStepRem / den, bitRem = 2 * mStepRem % den;
    const double invDen = 1.0 / static_cast<double>(den);
    const auto rampOf = [&](std::uint64_t inRem) {
        return RampOf(mRampSamples, inRem, static_cast<double>(inRem) * invDen);
    };
    const auto firstOf = [&](std::uint64_t inRem) { return rampOf(inRem).mFirst; };
    std::uint64_t longest = 0;
    for (std::uint64_t r = 0; r < den; ++r) {
        const std::uint64_t next = r + bitRem, middle = r + mStepRem;
        const auto whole = static_cast<std::int64_t>(bitWhole + (next >= den ? 1 : 0));
        const auto middleWhole = static_cast<std::int64_t>(mStepWhole + (middle >= den ? 1 : 0));
        const std::int64_t length = whole + firstOf(next % den) - firstOf(r);
        // A bit's samples follow from its own edges alone: its ramps end before the next
        // edge's start (always, within the rise times taken), and it spans a call of one.
        if (rampOf(r).mLast >= middleWhole + firstOf(middle % den) ||
            middleWhole + rampOf(middle % den).mLast >= whole + firstOf(next % den) || length < 2)
            return nullptr;
        longest = std::max(longest, static_cast<std::uint64_t>(length));
    }
    const std::size_t block = (static_cast<std::size_t>(longest) * bytes + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
    const std::size_t record = kBlockAlign + 4 * block;
    if (record > kBitTableMaxBytes / den) return nullptr;
    try {
        auto table = std::make_shared<BitTable>();
        table->mBlockBytes = block;
        table->mRecordBytes = record;
        table->mRecords.resize(den * record);
        const std::size_t samples = (block + bytes - 1) / bytes;
        std::vector<unsigned char> scratch(samples * bytes);
        // The blocks are written by the encoder itself, sample by sample, in mono: a bit
        // from a start far enough from 0 for its ramp.
        LtcEncoder writer = *this;
        writer.mTable = nullptr;
        writer.mOptions.mLayout.mChannels = 1;
        writer.mOptions.mLayout.mChannel = 0;
        const auto start = static_cast<std::uint64_t>(mRampSamples) + 2;
        for (std::uint64_t r = 0; r < den; ++r) {
            unsigned char* const at = table->mRecords.data() + r * record;
            const std::uint64_t next = r + bitRem;
            BitRecordHead head{};
            head.mFirst = firstOf(r);
            head.mLength = static_cast<std::uint32_t>(static_cast<std::int64_t>(bitWhole) + (next >= den ? 1 : 0) +
                                                      firstOf(next % den) - head.mFirst);
            head.mLengthBytes = static_cast<std::uint32_t>(head.mLength * bytes);
            std::memcpy(at, &head, sizeof head);
            for (unsigned i = 0; i < 4; ++i) {
                writer.mEdgeSlot = 0;
                writer.mBits[0] = i & 1;
                writer.mBits[1] = 0;
                writer.mHigh = (i & 2) != 0;
                writer.mEdgeWhole = start;
                writer.mEdgeRem = r;
                writer.mPosition = static_cast<std::uint64_t>(static_cast<std::int64_t>(start) + head.mFirst);
                writer.Write(scratch.data(), samples);
                std::memcpy(at + kBlockAlign + i * block, scratch.data(), block);
            }
        }
        return table;
    } catch (const std::bad_alloc&) {
        return nullptr;  // every sample computed
    }
}

BinaryTimecodeLabel LtcEncoder::LabelOf(std::int64_t inFrame) const noexcept {
    BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(inFrame, mFormat).mLabel;
    label.mColorFrame = mOptions.mColorFrame;
    label.mUserBits = mOptions.mUserBits;
    label.mBinaryGroupFlags = mOptions.mBinaryGroupFlags;
    return label;
}

void LtcEncoder::StartFrame() noexcept {
    const std::int64_t frame = InDay(mStartFrame + mEdgeFrame % mLabelsPerDay, mLabelsPerDay);
    const LtcFrameResult packed = PackLtcFrame(LabelOf(frame), mFormat);
    std::uint64_t low = 0;
    for (unsigned i = 0; i < 8; ++i) low |= std::uint64_t{packed.mFrame.mBytes[i]} << (8 * i);
    mBits[0] = low;
    mBits[1] = std::uint64_t{packed.mFrame.mBytes[8]} | std::uint64_t{packed.mFrame.mBytes[9]} << 8;
}

void LtcEncoder::NextEdge() noexcept {
    mEdgeWhole += mStepWhole;
    mEdgeRem += mStepRem;
    if (mEdgeRem >= mStepDen) {
        mEdgeRem -= mStepDen;
        ++mEdgeWhole;
    }
    if (++mEdgeSlot == kSlotsPerFrame) {
        mEdgeSlot = 0;
        ++mEdgeFrame;
        StartFrame();
    }
}

template <SampleFormat F>
void LtcEncoder::WriteAs(unsigned char* outSamples, std::size_t inSampleFrames) noexcept {
    using S = SampleTraits<F>;
    const std::size_t stride = mOptions.mLayout.FrameBytes();
    unsigned char* const base = outSamples + std::size_t{mOptions.mLayout.mChannel} * SampleBytes(F);
    const auto start = static_cast<std::int64_t>(mPosition);
    const std::int64_t end = start + static_cast<std::int64_t>(inSampleFrames);
    // The two levels as the format stores them, for the runs between edges.
    unsigned char levels[2][4];
    S::Store(levels[0], mCentre - mAmplitude);
    S::Store(levels[1], mCentre + mAmplitude);
    const double invRamp = mRampSamples > 0 ? 1 / mRampSamples : 0;
    const double invDen = 1.0 / static_cast<double>(mStepDen);
    const bool table = mTable != nullptr;
    std::int64_t p = start;
    while (p < end) {
        // A slot in the middle of a 0 bit has no transition.
        while ((mEdgeSlot & 1) != 0) {
            const unsigned bit = mEdgeSlot >> 1;
            if (((mBits[bit >> 6] >> (bit & 63)) & 1) != 0) break;
            NextEdge();
        }
        const auto whole = static_cast<std::int64_t>(mEdgeWhole);
        const double frac = static_cast<double>(mEdgeRem) * invDen;
        const RampSpan ramp = RampOf(mRampSamples, mEdgeRem, frac);
        const std::int64_t first = whole + ramp.mFirst, last = whole + ramp.mLast;  // the samples inside the ramp
        if (first > p) {
            const std::int64_t stop = std::min(first, end);
            const unsigned char* level = levels[mHigh ? 1 : 0];
            for (std::int64_t i = p; i < stop; ++i)
                std::memcpy(base + static_cast<std::size_t>(i - start) * stride, level, SampleBytes(F));
            p = stop;
            if (p == end) break;
        }
        // At a bit's first sample: whole bits from the table while they fit.
        if (table && p == first && (mEdgeSlot & 1) == 0) {
            unsigned char* at = base + static_cast<std::size_t>(p - start) * stride;
            const auto room = static_cast<std::size_t>(end - p);
            const std::size_t block = mTable->mBlockBytes;
            const auto blocks = [&](auto inChunks) {
                BlockPut<decltype(inChunks)::value> put{at, room * SampleBytes(F), block};
                return WriteBits(put);
            };
            std::int64_t done = 0;
            if (stride != SampleBytes(F)) {
                StridedPut<SampleBytes(F)> put{at, room, stride, block};
                done = WriteBits(put);
            } else {
                // Blocks of up to 128 bytes (all formats to 48 kHz) unrolled.
                switch (block / kBlockAlign) {
                    case 1: done = blocks(std::integral_constant<unsigned, 1>{}); break;
                    case 2: done = blocks(std::integral_constant<unsigned, 2>{}); break;
                    case 3: done = blocks(std::integral_constant<unsigned, 3>{}); break;
                    case 4: done = blocks(std::integral_constant<unsigned, 4>{}); break;
                    case 5: done = blocks(std::integral_constant<unsigned, 5>{}); break;
                    case 6: done = blocks(std::integral_constant<unsigned, 6>{}); break;
                    case 7: done = blocks(std::integral_constant<unsigned, 7>{}); break;
                    case 8: done = blocks(std::integral_constant<unsigned, 8>{}); break;
                    default: done = blocks(std::integral_constant<unsigned, 0>{}); break;
                }
            }
            if (done > 0) {
                p += done;
                continue;
            }
        }
        const std::int64_t stop = std::min(last + 1, end);
        const double from = mHigh ? mCentre + mAmplitude : mCentre - mAmplitude;
        const double swing = mHigh ? -2 * mAmplitude : 2 * mAmplitude;
        for (std::int64_t i = p; i < stop; ++i) {
            const double u = (static_cast<double>(i - whole) - frac) * invRamp + 0.5;
            S::Store(base + static_cast<std::size_t>(i - start) * stride, from + swing * (u * u * (3 - 2 * u)));
        }
        if (stop > p) p = stop;
        if (last + 1 > end) break;  // the ramp goes on in the next call
        mHigh = !mHigh;
        NextEdge();
    }
    mPosition = static_cast<std::uint64_t>(end);
}

template <typename Put>
std::int64_t LtcEncoder::WriteBits(Put inPut) noexcept {
    const BitTable& table = *mTable;
    const unsigned char* const records = table.mRecords.data();
    const std::size_t record = table.mRecordBytes, all = table.mRecords.size();
    const std::size_t block = inPut.Block();
    // A bit moves the phase on by two slots' remainder: a record offset, wrapping at the end.
    const std::size_t step = static_cast<std::size_t>(2 * mStepRem % mStepDen) * record;
    std::size_t at = static_cast<std::size_t>(mEdgeRem) * record;
    const std::int64_t firstOffset = RecordHead(records + at).mFirst;
    std::int64_t done = 0;  // sample frames
    std::size_t high = mHigh ? 1 : 0;
    unsigned index = mEdgeSlot >> 1;  // the bit in the frame
    std::uint64_t bits[2] = {mBits[0], mBits[1]};
    for (;;) {
        const BitRecordHead head = RecordHead(records + at);
        const std::size_t bit = (bits[index >> 6] >> (index & 63)) & 1;
        if (!inPut(records + at + kBlockAlign + (high * 2 + bit) * block, head)) break;
        done += head.mLength;
        high ^= bit ^ 1;  // a 0 bit changes the level once, a 1 twice
        at += step;
        at -= at >= all ? all : 0;
        if (++index == kBitsPerFrame) {
            index = 0;
            ++mEdgeFrame;
            StartFrame();
            bits[0] = mBits[0];
            bits[1] = mBits[1];
        }
    }
    // The next bit's whole sample: its first sample (done past the first bit's) less its offset.
    mEdgeWhole = static_cast<std::uint64_t>(static_cast<std::int64_t>(mEdgeWhole) + firstOffset + done -
                                            RecordHead(records + at).mFirst);
    mEdgeRem = at / record;
    mEdgeSlot = 2 * index;
    mHigh = high != 0;
    return done;
}

void LtcEncoder::Write(void* outSamples, std::size_t inSampleFrames) noexcept {
    if (outSamples == nullptr || inSampleFrames == 0) return;
    auto* out = static_cast<unsigned char*>(outSamples);
    switch (mOptions.mLayout.mFormat) {
        case SampleFormat::kUInt8: WriteAs<SampleFormat::kUInt8>(out, inSampleFrames); break;
        case SampleFormat::kInt16: WriteAs<SampleFormat::kInt16>(out, inSampleFrames); break;
        case SampleFormat::kInt24: WriteAs<SampleFormat::kInt24>(out, inSampleFrames); break;
        case SampleFormat::kInt32: WriteAs<SampleFormat::kInt32>(out, inSampleFrames); break;
        case SampleFormat::kFloat32: WriteAs<SampleFormat::kFloat32>(out, inSampleFrames); break;
    }
}

std::uint64_t LtcEncoder::FrameStartSample(std::int64_t inIndex) const noexcept {
    if (inIndex < 0 || inIndex >= (std::int64_t{1} << 62)) return 0;
    return CeilDiv(U128(static_cast<std::uint64_t>(inIndex)) * mTicksTimesRate, U128(kTicksPerSecond));
}

std::int64_t LtcEncoder::FrameIndex() const noexcept {
    const U128 k = U128(mPosition) * static_cast<std::uint64_t>(kTicksPerSecond) / mTicksTimesRate;
    return static_cast<std::int64_t>(k);
}

std::uint64_t LtcEncoder::SamplesForFrames(std::int64_t inFrames) const noexcept {
    const std::int64_t index = FrameIndex();
    if (inFrames <= 0 || inFrames >= (std::int64_t{1} << 62) - index) return 0;
    return FrameStartSample(index + inFrames) - mPosition;
}

std::int64_t LtcEncoder::Frame() const noexcept {
    return InDay(mStartFrame + FrameIndex() % mLabelsPerDay, mLabelsPerDay);
}

BinaryTimecodeLabel LtcEncoder::Label() const noexcept { return LabelOf(Frame()); }

// ---------------------------------------------------------------------------------------
// The decoder
// ---------------------------------------------------------------------------------------

namespace {

constexpr double kShortBelow = 1.5;          // an interval under 1.5 half bits is a half bit
constexpr double kLongUpTo = 3.0;            // up to 3 a whole bit; longer breaks the bits
constexpr double kFastBelow = 0.75;          // a half bit this much shorter than the estimate ...
constexpr double kHalfDown = 0.25;           // ... pulls it this far
constexpr double kFreqTrack = 0.125;         // the bit clock's error steers the half bit this far
constexpr std::uint32_t kRescueRun = 100;    // intervals in a row without a half bit: the estimate is too short
constexpr std::uint32_t kRescueTooLong = 3;  // intervals among them longer than a bit can be: too short as well
constexpr double kSpeedRange = 2.5;          // the half bit is kept within this factor of the format's
constexpr double kPhaseTrack = 0.5;          // how far the bit clock moves to a transition seen off it
constexpr double kLevelTrack = 0.25;         // a run's extreme moves its level this far
constexpr double kHysteresis = 0.5;          // of the distance from the centre to the levels
constexpr double kMinSpreadOfFull = 0.0005;  // -66 dBFS: the least distance from the centre to a level
// The scan of one run: from inFrom, the samples before inLimit that are not past
// inThreshold (below it in a high run, above it in a low one), their least and greatest
// folded into ioLow and ioHigh. Returns the first sample past it, or inLimit. 16-bit mono,
// the common case, goes eight samples at a time with SSE2 where the machine has it.
template <SampleFormat F, bool High>
std::size_t ScanRun(const unsigned char* inBase, std::size_t inStride, std::size_t inFrom, std::size_t inLimit,
                    typename SampleTraits<F>::T inThreshold, typename SampleTraits<F>::T& ioLow,
                    typename SampleTraits<F>::T& ioHigh) noexcept {
    using S = SampleTraits<F>;
    using T = typename S::T;
    std::size_t j = inFrom;
    T lo = ioLow, hi = ioHigh;
#if defined(__SSE2__)
    // A threshold outside 16 bits: every sample is past it (the scalar loop stops at once)
    // or none is (the compare, clamped, never fires).
    if constexpr (F == SampleFormat::kInt16) {
        if (inStride == 2 && (High ? inThreshold <= 32767 : inThreshold >= -32768)) {
            const __m128i threshold = _mm_set1_epi16(static_cast<std::int16_t>(std::clamp(inThreshold, -32768, 32767)));
            __m128i vlo = _mm_set1_epi16(static_cast<std::int16_t>(lo));
            __m128i vhi = _mm_set1_epi16(static_cast<std::int16_t>(hi));
            for (; j + 8 <= inLimit; j += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inBase + 2 * j));
                const __m128i past = High ? _mm_cmplt_epi16(v, threshold) : _mm_cmpgt_epi16(v, threshold);
                if (_mm_movemask_epi8(past) != 0) break;
                vlo = _mm_min_epi16(vlo, v);
                vhi = _mm_max_epi16(vhi, v);
            }
            if (j != inFrom) {
                // Fold the eight lanes: halves, quarters, pairs.
                vlo = _mm_min_epi16(vlo, _mm_shuffle_epi32(vlo, _MM_SHUFFLE(1, 0, 3, 2)));
                vhi = _mm_max_epi16(vhi, _mm_shuffle_epi32(vhi, _MM_SHUFFLE(1, 0, 3, 2)));
                vlo = _mm_min_epi16(vlo, _mm_shuffle_epi32(vlo, _MM_SHUFFLE(2, 3, 0, 1)));
                vhi = _mm_max_epi16(vhi, _mm_shuffle_epi32(vhi, _MM_SHUFFLE(2, 3, 0, 1)));
                vlo = _mm_min_epi16(vlo, _mm_shufflelo_epi16(vlo, _MM_SHUFFLE(2, 3, 0, 1)));
                vhi = _mm_max_epi16(vhi, _mm_shufflelo_epi16(vhi, _MM_SHUFFLE(2, 3, 0, 1)));
                lo = static_cast<std::int16_t>(_mm_extract_epi16(vlo, 0));
                hi = static_cast<std::int16_t>(_mm_extract_epi16(vhi, 0));
            }
        }
    }
#endif
    const unsigned char* q = inBase + j * inStride;
    for (; j < inLimit; ++j, q += inStride) {
        const T x = S::Load(q);
        if (High ? x < inThreshold : x > inThreshold) break;
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
    }
    ioLow = lo;
    ioHigh = hi;
    return j;
}

constexpr double kTimeoutBits = 4;       // nominal bits without a transition: the signal is lost
constexpr double kMinFrameSlack = 1e-6;  // samples a frame's start may be past a whole sample and be on it
constexpr std::uint64_t kNoFrameDue = std::numeric_limits<std::uint64_t>::max();
// The stream's start as a transition: between the sample before the stream and its first,
// as where a crossing is not found.
constexpr double kStreamStart = -0.5;

// The threshold a run ends past, as the sample type compares it: a high run ends below
// inThreshold, a low one above it. For an integer x, x < t exactly when x < ceil(t), and
// x > t when x > floor(t); the clamps keep it one step outside the samples' range at most.
template <SampleFormat F, bool High>
typename SampleTraits<F>::T RunThreshold(double inThreshold) noexcept {
    using S = SampleTraits<F>;
    using T = typename S::T;
    if constexpr (High)
        return std::is_integral_v<T> ? static_cast<T>(Ceil(std::clamp(inThreshold, S::kMin, S::kMax + 1)))
                                     : static_cast<T>(inThreshold);
    else
        return std::is_integral_v<T> ? static_cast<T>(Floor(std::clamp(inThreshold, S::kMin - 1, S::kMax)))
                                     : static_cast<T>(inThreshold);
}

// A sample as the history keeps it (4 bytes: float samples as their bits), and back.
template <SampleFormat F>
std::int32_t ToHistory(typename SampleTraits<F>::T inSample) noexcept {
    if constexpr (F == SampleFormat::kFloat32)
        return std::bit_cast<std::int32_t>(inSample);
    else
        return static_cast<std::int32_t>(inSample);
}
template <SampleFormat F>
double FromHistory(std::int32_t inValue) noexcept {
    if constexpr (F == SampleFormat::kFloat32)
        return static_cast<double>(std::bit_cast<float>(inValue));
    else
        return static_cast<double>(inValue);
}

#if defined(__SSE2__)
// The window of the 16-bit scan: 32 samples, so that every run of a format at up to 48 kHz
// ends in the window that starts after its first sample.
constexpr std::size_t kWindow = 32;
// kKeepBelow[32 - k + m] is 32767 for m < k, else -32768: the minimum with it keeps the
// window's first k samples and drops the rest from a maximum; kKeepAbove the other way.
constexpr std::array<std::int16_t, 2 * kWindow> WindowCaps(std::int16_t inKeep, std::int16_t inDrop) noexcept {
    std::array<std::int16_t, 2 * kWindow> caps{};
    for (std::size_t m = 0; m < caps.size(); ++m) caps[m] = m < kWindow ? inKeep : inDrop;
    return caps;
}
constexpr std::array<std::int16_t, 2 * kWindow> kKeepBelow = WindowCaps(32767, -32768);
constexpr std::array<std::int16_t, 2 * kWindow> kKeepAbove = WindowCaps(-32768, 32767);

int HorizontalMax(__m128i inV) noexcept {
    inV = _mm_max_epi16(inV, _mm_shuffle_epi32(inV, _MM_SHUFFLE(1, 0, 3, 2)));
    inV = _mm_max_epi16(inV, _mm_shuffle_epi32(inV, _MM_SHUFFLE(2, 3, 0, 1)));
    inV = _mm_max_epi16(inV, _mm_shufflelo_epi16(inV, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::int16_t>(_mm_cvtsi128_si32(inV));
}
int HorizontalMin(__m128i inV) noexcept {
    inV = _mm_min_epi16(inV, _mm_shuffle_epi32(inV, _MM_SHUFFLE(1, 0, 3, 2)));
    inV = _mm_min_epi16(inV, _mm_shuffle_epi32(inV, _MM_SHUFFLE(2, 3, 0, 1)));
    inV = _mm_min_epi16(inV, _mm_shufflelo_epi16(inV, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::int16_t>(_mm_cvtsi128_si32(inV));
}
#endif

}  // namespace

LtcDecoderResult LtcDecoder::Make(const LtcDecoderOptions& inOptions) noexcept {
    const LtcError common = CheckCommon(inOptions.mFormat, inOptions.mSampleRate, inOptions.mLayout);
    if (common != LtcError::kNone) return {std::nullopt, common};
    LtcDecoder d;
    d.mOptions = inOptions;
    if (inOptions.mFormat.LabelsPerDay() <= 0) return {std::nullopt, LtcError::kFormatNotHeld};
    // Samples a bit: R x T / (80 S).
    d.mNominalBit = static_cast<double>(inOptions.mSampleRate) * static_cast<double>(inOptions.mFormat.mTicksPerFrame) /
                    (static_cast<double>(kTicksPerSecond) * kBitsPerFrame);
    d.mTimeout = static_cast<std::uint64_t>(std::ceil(d.mNominalBit * kTimeoutBits));
    // Frames at the format's rate start on a grid of 1/q of a sample from any whole sample,
    // q = S / gcd(T x R, S) (a frame is T x R / S samples): half a step of it is how far a
    // measured start may be past a whole sample and still be on it.
    const std::uint64_t ticksTimesRate =
        static_cast<std::uint64_t>(inOptions.mFormat.mTicksPerFrame) * inOptions.mSampleRate;
    const auto ticksPerSecond = static_cast<std::uint64_t>(kTicksPerSecond);
    const std::uint64_t q = ticksPerSecond / std::gcd(ticksTimesRate, ticksPerSecond);
    d.mFrameSlack = std::max(0.5 / static_cast<double>(q), kMinFrameSlack);
    d.mMinHalfBit = d.mNominalBit / 2 / kSpeedRange;
    d.mMaxHalfBit = d.mNominalBit / 2 * kSpeedRange;
    d.mCentreValue = CentreOf(inOptions.mLayout.mFormat);
    d.mMinSpread = FullScale(inOptions.mLayout.mFormat) * kMinSpreadOfFull;
    d.Reset();
    return {d, LtcError::kNone};
}

void LtcDecoder::Reset() noexcept {
    mHighLevel = mLowLevel = mCentreValue;
    SetThresholds();
    mRunMin = mRunMax = mCentreValue;
    mHigh = false;
    mRunStart = 0;
    mClock = Clock{};
    mClock.mHalfBit = mNominalBit / 2;
    mStartClock = mClock;
    mStartClock.mHaveEdge = true;
    mStartClock.mLastEdge = mStartClock.mLastSeen = mStartClock.mBitStart = kStreamStart;
    std::fill(std::begin(mBitStarts), std::end(mBitStarts), 0.0);
    mExpectFrameEnd = kNoFrameDue;
    mLockedReverse = false;
    mHistorySize = 0;
    mPosition = 0;
    mDropped = mOverflowed = 0;
    mQueueHead = mQueueSize = 0;
    mOut = nullptr;
    mOutSize = mOutCapacity = 0;
}

inline void LtcDecoder::SetThresholds() noexcept {
    mCentre = (mHighLevel + mLowLevel) / 2;
    const double spread = std::max(std::fabs(mHighLevel - mLowLevel) / 2, mMinSpread);
    mThresholdHigh = mCentre + spread * kHysteresis;
    mThresholdLow = mCentre - spread * kHysteresis;
}

// A run's extreme (its greatest sample in a high run, its least in a low one) moves its
// level part of the way.
inline void LtcDecoder::MoveLevel(bool inHigh, double inExtreme) noexcept {
    if (inHigh)
        mHighLevel += (inExtreme - mHighLevel) * kLevelTrack;
    else
        mLowLevel += (inExtreme - mLowLevel) * kLevelTrack;
    SetThresholds();
}

std::size_t LtcDecoder::MaxFrames(std::size_t inSampleFrames) const noexcept {
    // A frame at twice the speed: T x R / (2 S) samples.
    const U128 num = U128(inSampleFrames) * 2 * static_cast<std::uint64_t>(kTicksPerSecond);
    const U128 den = U128(static_cast<std::uint64_t>(mOptions.mFormat.mTicksPerFrame)) * mOptions.mSampleRate;
    const U128 frames = num / den + 1;
    return frames > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                            : static_cast<std::size_t>(frames);
}

std::size_t LtcDecoder::Take(LtcDecodedFrame* outFrames, std::size_t inCapacity) noexcept {
    if (outFrames == nullptr) return 0;
    std::size_t n = 0;
    while (n < inCapacity && mQueueSize > 0) {
        const Held& held = mQueue[mQueueHead];
        LtcDecodedFrame& out = outFrames[n++];
        // The bits were a label of the format when the frame was held; they are again.
        out.mLabel = UnpackLtcFrame(held.mBits, mOptions.mFormat).mLabel;
        out.mFrame = BinaryTimecodeLabelFrame(out.mLabel, mOptions.mFormat).mFrame;
        out.mBits = held.mBits;
        out.mFirstSample = held.mFirstSample;
        out.mLastSample = held.mFirstSample + held.mLength;
        out.mSamplesPerFrame = held.mSamplesPerFrame;
        out.mReverse = held.mReverse;
        mQueueHead = static_cast<std::uint8_t>((mQueueHead + 1) % kLtcDecoderQueue);
        --mQueueSize;
    }
    return n;
}

void LtcDecoder::Emit(const LtcDecodedFrame& inFrame) noexcept {
    if (mOutSize < mOutCapacity) {
        mOut[mOutSize++] = inFrame;
        return;
    }
    if (mQueueSize == kLtcDecoderQueue) {
        mQueueHead = static_cast<std::uint8_t>((mQueueHead + 1) % kLtcDecoderQueue);
        --mQueueSize;
        ++mOverflowed;
    }
    // A frame is 80 bits of at most three half bits each at the slowest speed (2.5 times the
    // nominal half bit): below 2^17 samples at 384 kHz, its length fits in 32 bits.
    Held& held = mQueue[(mQueueHead + mQueueSize) % kLtcDecoderQueue];
    held.mSamplesPerFrame = inFrame.mSamplesPerFrame;
    held.mFirstSample = inFrame.mFirstSample;
    held.mLength = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(inFrame.mLastSample - inFrame.mFirstSample, std::numeric_limits<std::uint32_t>::max()));
    held.mBits = inFrame.mBits;
    held.mReverse = inFrame.mReverse;
    ++mQueueSize;
}

void LtcDecoder::OnFrame(const LtcFrame& inBits, bool inReverse, double inStart, double inEnd,
                         bool inProvisional) noexcept {
    const BinaryTimecodeLabelResult label = UnpackLtcFrame(inBits, mOptions.mFormat);
    bool good = static_cast<bool>(label);
    if (good && mOptions.mCheckPolarity) {
        int ones = 0;
        for (const std::uint8_t byte : inBits.mBytes) ones += std::popcount(unsigned{byte});
        good = (ones & 1) == 0;
    }
    const BinaryTimecodeFrameResult frame =
        good ? BinaryTimecodeLabelFrame(label.mLabel, mOptions.mFormat) : BinaryTimecodeFrameResult{};
    if (!good || !frame) {
        if (!inProvisional) {
            ++mDropped;
            mExpectFrameEnd = kNoFrameDue;
        }
        return;
    }
    mExpectFrameEnd = mClock.mBitCount + kBitsPerFrame;
    mLockedReverse = inReverse;
    LtcDecodedFrame out;
    out.mLabel = label.mLabel;
    out.mFrame = frame.mFrame;
    out.mBits = inBits;
    out.mFirstSample = SampleAtOrAfter(inStart, mFrameSlack);
    const std::uint64_t next = SampleAtOrAfter(inEnd, mFrameSlack);
    out.mLastSample = next > out.mFirstSample ? next - 1 : out.mFirstSample;
    out.mSamplesPerFrame = inEnd - inStart;
    out.mReverse = inReverse;
    Emit(out);
}

// The register after a bit, and the frame it may end. The provisional clock (Start) keeps
// no bit starts: its one frame starts with the stream.
template <bool Start>
inline void LtcDecoder::PushBit(Clock& ioClock, unsigned inBit, double inStart, double inEnd) noexcept {
    Clock& c = ioClock;
    if constexpr (!Start) {
        mBitStarts[c.mRingAt] = inStart;  // over the oldest, now 81 bits back
        c.mRingAt = static_cast<std::uint8_t>(c.mRingAt + 1 == kBitsPerFrame ? 0 : c.mRingAt + 1);
    }
    ++c.mBitCount;
    if (c.mFreshBits < kBitsPerFrame) ++c.mFreshBits;
    c.mBitsLow = (c.mBitsLow >> 1) | (std::uint64_t{c.mBitsHigh} & 1) << 63;
    c.mBitsHigh = static_cast<std::uint16_t>((c.mBitsHigh >> 1) | (inBit << 15));
    if constexpr (Start) {
        // Its 80 bits are a frame from the stream's start, or there is none.
        if (c.mFreshBits == kBitsPerFrame) {
            if (mClock.mFreshBits < kBitsPerFrame || mClock.mBitsLow != c.mBitsLow || mClock.mBitsHigh != c.mBitsHigh)
                RegisterFrame(c, kStreamStart, inEnd, true);  // else the bit clock has this frame itself
            c.mHaveEdge = false;
        }
    } else if (c.mFreshBits >= kBitsPerFrame &&
               (c.mBitsHigh == kSyncForward || (c.mBitsLow & 0xFFFF) == kSyncBackward ||
                c.mBitCount >= mExpectFrameEnd)) [[unlikely]] {
        // Bits from before a break are not a frame's. A sync word is in the register only at
        // the bit that ends it (forwards: the register's newest 16 bits, backwards: its
        // oldest), and a locked stream's next frame is due at one bit count; all else needs
        // no look.
        mClock = c;
        if (!RegisterFrame(mClock, mBitStarts[mClock.mRingAt], inEnd, false) && mClock.mBitCount >= mExpectFrameEnd) {
            ++mDropped;  // a locked stream's next frame did not come
            mExpectFrameEnd = kNoFrameDue;
        }
        c = mClock;
    }
}

// The frame of a register whose sync word is where a frame has it: at its end forwards, at
// its start backwards (a stream locked to one direction keeps to it when both are); false
// for none.
bool LtcDecoder::RegisterFrame(const Clock& inClock, double inStart, double inEnd, bool inProvisional) noexcept {
    const Clock& c = inClock;
    const bool forward = c.mBitsHigh == kSyncForward;
    const bool backward = (c.mBitsLow & 0xFFFF) == kSyncBackward;
    if (forward && (!backward || !mLockedReverse)) {
        LtcFrame bits;
        for (unsigned i = 0; i < 8; ++i) bits.mBytes[i] = static_cast<std::uint8_t>(c.mBitsLow >> (8 * i));
        bits.mBytes[8] = static_cast<std::uint8_t>(c.mBitsHigh);
        bits.mBytes[9] = static_cast<std::uint8_t>(c.mBitsHigh >> 8);
        OnFrame(bits, false, inStart, inEnd, inProvisional);
        return true;
    }
    if (!backward) return false;
    // Register bit p holds the frame's bit 79 - p.
    LtcFrame bits{};
    for (unsigned b = 0; b < kBitsPerFrame; ++b) {
        const unsigned p = kBitsPerFrame - 1 - b;
        const unsigned bit = p < 64 ? unsigned(c.mBitsLow >> p) & 1 : unsigned(c.mBitsHigh >> (p - 64)) & 1;
        bits.mBytes[b >> 3] = static_cast<std::uint8_t>(bits.mBytes[b >> 3] | bit << (b & 7));
    }
    OnFrame(bits, true, inStart, inEnd, inProvisional);
    return true;
}

// A bit clock: intervals are measured from where the last transition should have been,
// moved part of the way (kPhaseTrack) to where it was seen, so that a transition seen late
// does not also make the next interval short (at a few samples a bit that would misread
// it); what is left of the error steers the half bit (kFreqTrack), so that the clock
// follows a change of speed without lagging behind it. Bits start and end where their
// transitions were seen, not where the clock put them: the clock's phase lags a fraction
// of a sample behind, the crossings do not. Intervals longer than a whole bit, and whole
// ones that show the estimate far too short, go to OnLongEdge. The provisional clock
// (Start) ends instead, as it ends at a slip: its bits from the stream's start are no frame.
template <bool Start>
inline void LtcDecoder::OnEdge(Clock& ioClock, double inTime) noexcept {
    Clock& c = ioClock;
    if (!Start && !c.mHaveEdge) [[unlikely]] {
        c.mHaveEdge = true;
        c.mLastEdge = c.mLastSeen = c.mBitStart = inTime;
        return;
    }
    const double d = inTime - c.mLastEdge;
    const double halfBit = c.mHalfBit;
    if (d < kShortBelow * halfBit) {
        c.mLongRun = 0;
        // Far shorter than the estimate: a faster signal being found.
        const double step = d < kFastBelow * halfBit ? (d - halfBit) * kHalfDown : (d - halfBit) * kFreqTrack;
        c.mHalfBit = std::clamp(halfBit + step, mMinHalfBit, mMaxHalfBit);
        const double expected = c.mLastEdge + c.mHalfBit;
        c.mLastEdge = expected + (inTime - expected) * kPhaseTrack;
        c.mLastSeen = inTime;
        if (c.mHalfPending) {
            c.mHalfPending = false;
            PushBit<Start>(c, 1, c.mBitStart, inTime);
            c.mBitStart = inTime;
        } else {
            c.mHalfPending = true;
        }
        return;
    }
    // No half bit: a whole one, or longer than a bit can be.
    const bool tooLong = d > kLongUpTo * halfBit;
    c.mLongRunMin = c.mLongRun == 0 ? d : std::min(c.mLongRunMin, d);
    c.mLongRunTooLong = static_cast<std::uint8_t>((c.mLongRun == 0 ? 0 : c.mLongRunTooLong) + (tooLong ? 1 : 0));
    if (tooLong || c.mLongRun + 1u >= kRescueRun || c.mLongRunTooLong >= kRescueTooLong) [[unlikely]] {
        if constexpr (Start) {
            c.mHaveEdge = false;
        } else {
            mClock = c;
            OnLongEdge(inTime, d);
            c = mClock;
        }
        return;
    }
    ++c.mLongRun;
    c.mHalfBit = std::clamp(halfBit + (d / 2 - halfBit) * kFreqTrack, mMinHalfBit, mMaxHalfBit);
    const double expected = c.mLastEdge + 2 * c.mHalfBit;
    c.mLastEdge = expected + (inTime - expected) * kPhaseTrack;
    if (c.mHalfPending) {
        // A lone half bit: the bit clock slipped (or the signal started in a bit's middle).
        // The previous transition was a bit boundary; the bits before it are not trusted.
        c.mHalfPending = false;
        c.mFreshBits = 0;
        if constexpr (Start) {
            c.mHaveEdge = false;
            return;
        }
    }
    PushBit<Start>(c, 0, c.mLastSeen, inTime);
    c.mLastSeen = c.mBitStart = inTime;
}

// A whole interval that is longer than a bit can be, or that shows the estimate far too
// short (its run's minimum and count of too long ones already taken in).
void LtcDecoder::OnLongEdge(double inTime, double inInterval) noexcept {
    Clock& c = mClock;
    const double previous = c.mLastEdge;
    const double previousSeen = c.mLastSeen;
    c.mLastSeen = inTime;
    if (++c.mLongRun >= kRescueRun || c.mLongRunTooLong >= kRescueTooLong) {
        // Nothing but long intervals for more than a frame, or intervals longer than a bit
        // can be: the estimate is far too short (a signal slower than it, or noise in a
        // dropout pulled it down); the shortest of them are the half bits.
        c.mHalfBit = std::clamp(c.mLongRunMin, mMinHalfBit, mMaxHalfBit);
        c.mLongRun = 0;
    }
    if (inInterval > kLongUpTo * c.mHalfBit) {
        c.mHalfPending = false;
        c.mFreshBits = 0;
        c.mLastEdge = c.mBitStart = inTime;
        return;
    }
    c.mHalfBit = std::clamp(c.mHalfBit + (inInterval / 2 - c.mHalfBit) * kFreqTrack, mMinHalfBit, mMaxHalfBit);
    const double expected = previous + 2 * c.mHalfBit;
    c.mLastEdge = expected + (inTime - expected) * kPhaseTrack;
    if (c.mHalfPending) {
        c.mHalfPending = false;
        c.mFreshBits = 0;
    }
    PushBit<false>(c, 0, previousSeen, inTime);
    c.mBitStart = inTime;
}

void LtcDecoder::OnTimeout() noexcept {
    // No transition for kTimeoutBits bits: the signal is gone, or its levels are not where
    // the decoder thinks (a DC offset beyond the hysteresis). The levels start again at the
    // run's least and greatest samples, which hold both levels of a signal whose swings
    // went unseen and collapse on a silence; the bits start afresh. A 1 bit whose middle
    // transition was the last one seen ends where the bit clock puts its closing one, as at
    // the end of the stream: a forward frame followed by silence keeps its last bit. (A
    // whole 0 bit is not made up: nothing tells it from the silence after the frame.)
    // The signal stopping at the end of a frame so completed is an end, not a dropout: no
    // frame is counted missing.
    if (mClock.mHaveEdge && mClock.mHalfPending) {
        EndBit<false>(mClock, mClock.mLastSeen + mClock.mHalfBit);
        if (mExpectFrameEnd == mClock.mBitCount + kBitsPerFrame) mExpectFrameEnd = kNoFrameDue;
    }
    mHighLevel = mRunMax;
    mLowLevel = mRunMin;
    SetThresholds();
    mRunMin = mRunMax = mHigh ? mRunMax : mRunMin;
    mClock.mHaveEdge = false;
    mClock.mHalfPending = false;
    mStartClock.mHaveEdge = false;
    mClock.mLongRun = 0;
    mClock.mFreshBits = 0;
    if (mExpectFrameEnd != kNoFrameDue) {
        ++mDropped;
        mExpectFrameEnd = kNoFrameDue;
    }
}

// Where the signal last crossed the centre before sample inAt, searching back from sample
// inFrom (below inAt; negative: the history), inLater the sample after it; inHigh the side
// it was on.
template <SampleFormat F>
double LtcDecoder::CrossingBefore(const unsigned char* inBase, std::size_t inStride, std::size_t inAt,
                                  std::int64_t inFrom, double inLater, bool inHigh) const noexcept {
    using S = SampleTraits<F>;
    const auto at = [&](std::int64_t inIndex) noexcept -> double {
        if (inIndex >= 0) return static_cast<double>(S::Load(inBase + static_cast<std::size_t>(inIndex) * inStride));
        return FromHistory<F>(mHistory[kHistory + inIndex]);  // inIndex >= -kHistory
    };
    const auto j = static_cast<std::int64_t>(inAt);
    const std::int64_t earliest = std::max(j - std::int64_t{kHistory}, -std::int64_t{mHistorySize});
    double later = inLater;
    for (std::int64_t k = inFrom; k >= earliest; --k) {
        const double x = at(k);
        if (inHigh ? x >= mCentre : x <= mCentre)
            return static_cast<double>(mPosition) + static_cast<double>(k) + (x - mCentre) / (x - later);
        later = x;
    }
    return static_cast<double>(mPosition + inAt) - 0.5;
}

// The time of a transition at sample inAt from side inHigh: where the signal last crossed
// the centre before it, interpolated. The crossing is most often between the last two
// samples, else between the two before.
template <SampleFormat F>
inline double LtcDecoder::CrossingTime(const unsigned char* inBase, std::size_t inStride, std::size_t inAt,
                                       bool inHigh) const noexcept {
    using S = SampleTraits<F>;
    using T = typename S::T;
    const T xj = S::Load(inBase + inAt * inStride);
    if (inAt < 2) [[unlikely]]
        return CrossingBefore<F>(inBase, inStride, inAt, static_cast<std::int64_t>(inAt) - 1, static_cast<double>(xj),
                                 inHigh);
    const T x1 = S::Load(inBase + (inAt - 1) * inStride);
    const T x2 = S::Load(inBase + (inAt - 2) * inStride);
    const double centre = mCentre;
    const bool at1 = inHigh ? static_cast<double>(x1) >= centre : static_cast<double>(x1) <= centre;
    const bool at2 = inHigh ? static_cast<double>(x2) >= centre : static_cast<double>(x2) <= centre;
    if (!(at1 || at2)) [[unlikely]]
        return CrossingBefore<F>(inBase, inStride, inAt, static_cast<std::int64_t>(inAt) - 3, static_cast<double>(x2),
                                 inHigh);
    const auto x = static_cast<double>(at1 ? x1 : x2);
    const auto later = static_cast<double>(at1 ? xj : x1);
    const auto k = static_cast<double>(inAt - 2 + (at1 ? 1 : 0));
    return static_cast<double>(mPosition) + k + (x - centre) / (x - later);
}

#if defined(__SSE2__)
// 16-bit mono: the runs from inFrom on, while a window of kWindow samples fits in the
// call, with the bit clock a local value (in registers) and each side's run its own code
// (run<true> for a high run, run<false> for a low one, in turn). A level that an extreme
// leaves where it is (a steady signal's, soon) is not moved again by the same extreme, and
// the thresholds stay as they were. While they do, each run is one window (longer runs
// more): its first sample past the threshold found from the compares' bit mask, its
// extreme from the samples before it. After a level moved, the run is scanned as in the
// general loop, whose branches, unlike the mask, need not wait for the new threshold.
// Returns where it stopped: at the call's last window, a threshold outside 16 bits or a
// timeout, which the general loop takes on.
std::size_t LtcDecoder::RunsInt16(const unsigned char* inSamples, std::size_t inFrom,
                                  std::size_t inSampleFrames) noexcept {
    constexpr SampleFormat F = SampleFormat::kInt16;
    constexpr int kNoExtreme = std::numeric_limits<int>::min();
    std::size_t i = inFrom;
    if (i + kWindow > inSampleFrames || mStartClock.mHaveEdge) return i;  // the general loop has the stream's start
    const auto load = [inSamples](std::size_t inIndex) noexcept {
        return static_cast<int>(SampleTraits<F>::Load(inSamples + 2 * inIndex));
    };
    const std::uint64_t timeout = mTimeout;
    const auto position = static_cast<double>(mPosition);
    int lo = static_cast<int>(mRunMin), hi = static_cast<int>(mRunMax);
    // The window's thresholds, built from the levels when it next runs after they moved: a
    // high run ends below below, a low one above above.
    int below = 0, above = 0;
    __m128i vBelow = _mm_setzero_si128(), vAbove = _mm_setzero_si128();
    bool built = false;
    int settledHigh = kNoExtreme, settledLow = kNoExtreme;  // extremes that leave their level as it is
    bool steady = false;                                    // no level moved at the last transition
    bool high = mHigh;
    // Where the run's scan stops: its timeout, or the call's end.
    std::uint64_t runStart = mRunStart;
    const std::uint64_t deadline = runStart + timeout;
    std::size_t stop = deadline <= mPosition                   ? 0
                       : deadline - mPosition < inSampleFrames ? static_cast<std::size_t>(deadline - mPosition)
                                                               : inSampleFrames;
    Clock clock = mClock;
    // One run from sample i and the transition that ends it; false where the loop stops.
    const auto run = [&]<bool High>() __attribute__((always_inline))->bool {
        std::size_t j;
        int extreme;
        if (steady) {
            if (!built) {
                below = RunThreshold<F, true>(mThresholdLow);
                above = RunThreshold<F, false>(mThresholdHigh);
                vBelow = _mm_set1_epi16(static_cast<std::int16_t>(std::clamp(below, -32768, 32767)));
                vAbove = _mm_set1_epi16(static_cast<std::int16_t>(std::clamp(above, -32768, 32767)));
                built = true;
            }
            if (High ? below > 32767 : above < -32768) return false;  // every sample past it
            __m128i v0, v1, v2, v3;
            std::uint32_t mask;
            for (;;) {
                if (i + kWindow > stop) return false;
                const auto* p = reinterpret_cast<const __m128i*>(inSamples + 2 * i);
                v0 = _mm_loadu_si128(p);
                v1 = _mm_loadu_si128(p + 1);
                v2 = _mm_loadu_si128(p + 2);
                v3 = _mm_loadu_si128(p + 3);
                __m128i c01, c23;
                if constexpr (High) {
                    c01 = _mm_packs_epi16(_mm_cmplt_epi16(v0, vBelow), _mm_cmplt_epi16(v1, vBelow));
                    c23 = _mm_packs_epi16(_mm_cmplt_epi16(v2, vBelow), _mm_cmplt_epi16(v3, vBelow));
                } else {
                    c01 = _mm_packs_epi16(_mm_cmpgt_epi16(v0, vAbove), _mm_cmpgt_epi16(v1, vAbove));
                    c23 = _mm_packs_epi16(_mm_cmpgt_epi16(v2, vAbove), _mm_cmpgt_epi16(v3, vAbove));
                }
                mask = static_cast<std::uint32_t>(_mm_movemask_epi8(c01)) |
                       static_cast<std::uint32_t>(_mm_movemask_epi8(c23)) << 16;
                if (mask != 0) break;
                lo = std::min(lo, HorizontalMin(_mm_min_epi16(_mm_min_epi16(v0, v1), _mm_min_epi16(v2, v3))));
                hi = std::max(hi, HorizontalMax(_mm_max_epi16(_mm_max_epi16(v0, v1), _mm_max_epi16(v2, v3))));
                i += kWindow;
            }
            const auto k = static_cast<std::size_t>(std::countr_zero(mask));
            j = i + k;
            // The run's extreme: of its samples before the window, and of the window's first k
            // (of its first two vectors when k is at most 16).
            const auto* cap = reinterpret_cast<const __m128i*>((High ? kKeepBelow : kKeepAbove).data() + (kWindow - k));
            const auto fold = [&](__m128i inV, const __m128i* inCap) noexcept {
                return High ? _mm_min_epi16(inV, _mm_loadu_si128(inCap)) : _mm_max_epi16(inV, _mm_loadu_si128(inCap));
            };
            const auto join = [](__m128i inA, __m128i inB) noexcept {
                return High ? _mm_max_epi16(inA, inB) : _mm_min_epi16(inA, inB);
            };
            __m128i m = join(fold(v0, cap), fold(v1, cap + 1));
            if (k > 16) m = join(m, join(fold(v2, cap + 2), fold(v3, cap + 3)));
            extreme = High ? std::max(hi, HorizontalMax(m)) : std::min(lo, HorizontalMin(m));
        } else {
            const int threshold = RunThreshold<F, High>(High ? mThresholdLow : mThresholdHigh);
            if (i >= stop || (High ? threshold > 32767 : threshold < -32768)) return false;
            j = ScanRun<F, High>(inSamples, 2, i, stop, threshold, lo, hi);
            if (j == stop) {
                i = j;
                return false;
            }
            extreme = High ? hi : lo;
        }
        // The transition's time: where the signal crossed the centre before sample j, most
        // often between the last two samples, else between the two before.
        const int xj = load(j);
        double time;
        if (j >= 2) [[likely]] {
            const int x1 = load(j - 1), x2 = load(j - 2);
            const double centre = mCentre;
            const bool at1 = High ? x1 >= centre : x1 <= centre;
            const bool at2 = High ? x2 >= centre : x2 <= centre;
            if (at1 || at2) [[likely]] {
                const auto x = static_cast<double>(at1 ? x1 : x2);
                const auto later = static_cast<double>(at1 ? xj : x1);
                const auto k = static_cast<double>(static_cast<std::int64_t>(j) - (at1 ? 1 : 2));
                time = position + k + (x - centre) / (x - later);
            } else {
                time = CrossingBefore<F>(inSamples, 2, j, static_cast<std::int64_t>(j) - 3, x2, High);
            }
        } else {
            time = CrossingBefore<F>(inSamples, 2, j, static_cast<std::int64_t>(j) - 1, xj, High);
        }
        int& settled = High ? settledHigh : settledLow;
        steady = extreme == settled;
        if (!steady) {
            const double level = High ? mHighLevel : mLowLevel;
            const double moved = level + (static_cast<double>(extreme) - level) * kLevelTrack;
            if (std::bit_cast<std::uint64_t>(moved) == std::bit_cast<std::uint64_t>(level)) {
                settled = extreme;
                steady = true;
            } else {
                MoveLevel(High, static_cast<double>(extreme));
                settled = kNoExtreme;
                built = false;
            }
        }
        high = !High;
        lo = hi = xj;
        runStart = mPosition + j;
        stop = timeout < inSampleFrames - j ? j + static_cast<std::size_t>(timeout) : inSampleFrames;
        OnEdge<false>(clock, time);
        i = j + 1;
        return true;
    };
    if (high || run.template operator()<false>())
        while (run.template operator()<true>() && run.template operator()<false>()) {
        }
    mClock = clock;
    mHigh = high;
    mRunStart = runStart;
    mRunMin = lo;
    mRunMax = hi;
    return i;
}
#endif

template <SampleFormat F>
void LtcDecoder::DecodeAs(const unsigned char* inSamples, std::size_t inSampleFrames) noexcept {
    using S = SampleTraits<F>;
    using T = typename S::T;
    const std::size_t stride = mOptions.mLayout.FrameBytes();
    const unsigned char* const base = inSamples + std::size_t{mOptions.mLayout.mChannel} * SampleBytes(F);
    const std::uint64_t timeout = mTimeout;
    const auto load = [&](std::size_t inIndex) noexcept { return S::Load(base + inIndex * stride); };
    // The first sample of the stream sets the side the signal starts on (the stream's start
    // a transition to the provisional clock only).
    if (mPosition == 0) mHigh = static_cast<double>(load(0)) > mCentre;
    std::size_t i = 0;
    while (i < inSampleFrames) {
#if defined(__SSE2__)
        if constexpr (F == SampleFormat::kInt16) {
            if (stride == 2) {
                i = RunsInt16(base, i, inSampleFrames);
                if (i == inSampleFrames) break;
            }
        }
#endif
        const std::uint64_t now = mPosition + i;
        const std::uint64_t deadline = mRunStart + timeout;
        if (deadline <= now) {
            OnTimeout();
            mRunStart = now;
            continue;
        }
        const std::size_t limit =
            deadline - now < inSampleFrames - i ? i + static_cast<std::size_t>(deadline - now) : inSampleFrames;
        T lo = static_cast<T>(mRunMin), hi = static_cast<T>(mRunMax);
        const bool high = mHigh;
        const std::size_t j =
            high ? ScanRun<F, true>(base, stride, i, limit, RunThreshold<F, true>(mThresholdLow), lo, hi)
                 : ScanRun<F, false>(base, stride, i, limit, RunThreshold<F, false>(mThresholdHigh), lo, hi);
        i = j;
        if (j == limit) {  // the end of the call, or the timeout
            mRunMin = static_cast<double>(lo);
            mRunMax = static_cast<double>(hi);
            continue;
        }
        // A transition at sample j.
        const double time = CrossingTime<F>(base, stride, j, high);
        MoveLevel(high, static_cast<double>(high ? hi : lo));
        mHigh = !high;
        mRunMin = mRunMax = static_cast<double>(load(j));
        mRunStart = mPosition + j;
        OnEdge<false>(mClock, time);
        if (mStartClock.mHaveEdge) [[unlikely]]
            OnEdge<true>(mStartClock, time);
        ++i;
    }
    // Keep the call's last samples for the next call's interpolation.
    if (inSampleFrames >= kHistory) {
        for (unsigned k = 0; k < kHistory; ++k) mHistory[k] = ToHistory<F>(load(inSampleFrames - kHistory + k));
        mHistorySize = kHistory;
    } else {
        const auto n = static_cast<unsigned>(inSampleFrames);
        std::memmove(mHistory, mHistory + n, (kHistory - n) * sizeof mHistory[0]);
        for (unsigned k = 0; k < n; ++k) mHistory[kHistory - n + k] = ToHistory<F>(load(k));
        mHistorySize = static_cast<std::uint8_t>(std::min<unsigned>(kHistory, mHistorySize + n));
    }
    mPosition += inSampleFrames;
}

// The bit the signal ends in, at inEnd, the end standing for its closing transition (up to
// a sample after where that would be): a 1 bit whose middle transition was the last one
// seen, a half bit before (the last bit of a forward frame, whose sync word ends with a 1),
// or a 0 bit a whole bit long (a reversed frame's last bit read, its bit 0).
template <bool Start>
void LtcDecoder::EndBit(Clock& ioClock, double inEnd) noexcept {
    Clock& c = ioClock;
    const double sinceLast = inEnd - c.mLastSeen;
    if (!c.mHaveEdge || !(sinceLast > 0)) return;
    if (c.mHalfPending) {
        if (sinceLast < kShortBelow * c.mHalfBit + 1) PushBit<Start>(c, 1, c.mBitStart, inEnd);
    } else if (sinceLast >= kShortBelow * c.mHalfBit && sinceLast <= kLongUpTo * c.mHalfBit + 1) {
        PushBit<Start>(c, 0, c.mLastSeen, inEnd);
    }
}

std::size_t LtcDecoder::Finish(LtcDecodedFrame* outFrames, std::size_t inCapacity) noexcept {
    mOut = outFrames;
    mOutCapacity = outFrames != nullptr ? inCapacity : 0;
    mOutSize = Take(outFrames, mOutCapacity);
    const double end = static_cast<double>(mPosition);
    EndBit<false>(mClock, end);
    if (mStartClock.mHaveEdge) EndBit<true>(mStartClock, end);
    mStartClock.mHaveEdge = false;
    Clock& c = mClock;
    c.mHaveEdge = false;
    c.mHalfPending = false;
    c.mLongRun = 0;
    c.mFreshBits = 0;
    mExpectFrameEnd = kNoFrameDue;
    const std::size_t n = mOutSize;
    mOut = nullptr;
    mOutSize = mOutCapacity = 0;
    return n;
}

std::size_t LtcDecoder::Decode(const void* inSamples, std::size_t inSampleFrames, LtcDecodedFrame* outFrames,
                               std::size_t inCapacity) noexcept {
    mOut = outFrames;
    mOutCapacity = outFrames != nullptr ? inCapacity : 0;
    mOutSize = Take(outFrames, mOutCapacity);
    if (inSamples != nullptr && inSampleFrames > 0) {
        const auto* in = static_cast<const unsigned char*>(inSamples);
        switch (mOptions.mLayout.mFormat) {
            case SampleFormat::kUInt8: DecodeAs<SampleFormat::kUInt8>(in, inSampleFrames); break;
            case SampleFormat::kInt16: DecodeAs<SampleFormat::kInt16>(in, inSampleFrames); break;
            case SampleFormat::kInt24: DecodeAs<SampleFormat::kInt24>(in, inSampleFrames); break;
            case SampleFormat::kInt32: DecodeAs<SampleFormat::kInt32>(in, inSampleFrames); break;
            case SampleFormat::kFloat32: DecodeAs<SampleFormat::kFloat32>(in, inSampleFrames); break;
        }
    }
    const std::size_t n = mOutSize;
    mOut = nullptr;
    mOutSize = mOutCapacity = 0;
    return n;
}

}  // namespace vemtari::media
