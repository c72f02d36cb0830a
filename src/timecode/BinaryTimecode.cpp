// Binary timecode labels and their layouts.
//
// Four of the five layouts are the same binary-coded decimal fields and flags at other
// bit positions, so each is one row of kBcdLayouts: where the units nibble and the tens
// bits of each field sit, which bit holds each flag (or none), and whether the odd
// nibbles carry the binary groups. One encoder and one decoder read the rows; a bit no
// row names must be zero, so whatever the decoder accepts the encoder writes back bit
// for bit. Worked value: 10:20:30:15 at 25 fps in the 64-bit row puts 5 in bits 0-3, 1 in
// bits 8-9, 0 and 3 in bits 16-19 and 24-26, 0 and 2 in bits 32-35 and 40-42, 0 and 1
// in bits 48-51 and 56-57; user bits 0x87654321 fill the odd nibbles: 0x8170625043302115.
//
// Above 30 labels a second the rows store frame pairs: half the frame number, with the
// field bit set on the second frame of the pair (50 fps frame 37: 18 and the field bit).
// LTC cannot do this, its field bit being the biphase polarity correction, so it carries
// the first frame of each pair only. The MPEG-2 time_code is plain binary and has its own
// small code at the end.
#include <vemtari/BinaryTimecode.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace vemtari {
namespace {

using Error = BinaryTimecodeError;

constexpr std::int8_t kNoBit = -1;

// Where one BCD layout puts each field and flag. Tens of frames and hours have 2 bits,
// tens of minutes and seconds 3.
struct BcdLayout {
    std::uint8_t mFrameUnits, mFrameTens;
    std::uint8_t mSecondUnits, mSecondTens;
    std::uint8_t mMinuteUnits, mMinuteTens;
    std::uint8_t mHourUnits, mHourTens;
    std::int8_t mDropFrame, mColorFrame, mField, mBgf0, mBgf1, mBgf2;
    bool mUserBits;  // binary group n in the nibble at bit 8(n-1)+4
};

enum LayoutRow : std::size_t { kS12M30, kS12M25, kSt12_30, kSt12_25, kTV60, kTV50, kFilm24, kLayoutCount };

constexpr std::array<BcdLayout, kLayoutCount> kBcdLayouts = {{
    // frames  seconds  minutes  hours    DF      CF      field   BGF0    BGF1  BGF2    user
    {24, 28, 16, 20, 8, 12, 0, 4, 30, 31, 23, 15, 6, 7, false},            // SMPTE word, 30
    {24, 28, 16, 20, 8, 12, 0, 4, 30, 31, 7, 23, 6, 15, false},            // SMPTE word, 25
    {0, 8, 16, 24, 32, 40, 48, 56, 10, 11, 27, 43, 58, 59, true},          // 64-bit, 30
    {0, 8, 16, 24, 32, 40, 48, 56, 10, 11, 59, 27, 58, 43, true},          // 64-bit, 25
    {0, 4, 8, 12, 16, 20, 24, 28, 6, 7, 15, 23, 30, 31, false},            // TV60
    {0, 4, 8, 12, 16, 20, 24, 28, kNoBit, 7, 31, 15, 30, 23, false},       // TV50
    {0, 4, 8, 12, 16, 20, 24, 28, kNoBit, kNoBit, 15, 23, 30, 31, false},  // FILM24
}};

constexpr std::uint64_t Bit(std::int8_t inBit) noexcept { return inBit == kNoBit ? 0 : std::uint64_t{1} << inBit; }

// Every bit a row names.
constexpr std::uint64_t UsedBits(const BcdLayout& inRow) noexcept {
    std::uint64_t bits = 0;
    bits |= std::uint64_t{0xF} << inRow.mFrameUnits | std::uint64_t{0x3} << inRow.mFrameTens;
    bits |= std::uint64_t{0xF} << inRow.mSecondUnits | std::uint64_t{0x7} << inRow.mSecondTens;
    bits |= std::uint64_t{0xF} << inRow.mMinuteUnits | std::uint64_t{0x7} << inRow.mMinuteTens;
    bits |= std::uint64_t{0xF} << inRow.mHourUnits | std::uint64_t{0x3} << inRow.mHourTens;
    bits |= Bit(inRow.mDropFrame) | Bit(inRow.mColorFrame) | Bit(inRow.mField);
    bits |= Bit(inRow.mBgf0) | Bit(inRow.mBgf1) | Bit(inRow.mBgf2);
    if (inRow.mUserBits) bits |= 0xF0F0F0F0F0F0F0F0ULL;
    return bits;
}

// Each row names every bit once, and the 32-bit rows stay in 32 bits.
constexpr bool RowsAreSound() noexcept {
    for (std::size_t i = 0; i < kLayoutCount; ++i) {
        const BcdLayout& row = kBcdLayouts[i];
        const int named = 4 * 4 + 2 + 3 + 3 + 2 + (row.mUserBits ? 32 : 0) + (row.mDropFrame != kNoBit) +
                          (row.mColorFrame != kNoBit) + 4;
        if (std::popcount(UsedBits(row)) != named) return false;
        if (!row.mUserBits && (UsedBits(row) >> 32) != 0) return false;
    }
    return true;
}
static_assert(RowsAreSound(), "a layout row names a bit twice");
static_assert(UsedBits(kBcdLayouts[kS12M30]) == 0xFFFFFFFFu && UsedBits(kBcdLayouts[kTV60]) == 0xFFFFFFFFu);
static_assert(UsedBits(kBcdLayouts[kSt12_30]) == ~std::uint64_t{0});

// Binary group n (1 to 8) of a 32-bit user word to the nibble at bit 8(n-1)+4 and back,
// by halves, bytes and nibbles.
constexpr std::uint64_t SpreadUserBits(std::uint32_t inUserBits) noexcept {
    std::uint64_t x = inUserBits;
    x = (x | x << 16) & 0x0000FFFF0000FFFFULL;
    x = (x | x << 8) & 0x00FF00FF00FF00FFULL;
    x = (x | x << 4) & 0x0F0F0F0F0F0F0F0FULL;
    return x << 4;
}
constexpr std::uint32_t GatherUserBits(std::uint64_t inBits) noexcept {
    std::uint64_t x = (inBits >> 4) & 0x0F0F0F0F0F0F0F0FULL;
    x = (x | x >> 4) & 0x00FF00FF00FF00FFULL;
    x = (x | x >> 8) & 0x0000FFFF0000FFFFULL;
    return static_cast<std::uint32_t>(x | x >> 16);
}
static_assert(SpreadUserBits(0x87654321u) == 0x8070605040302010ULL);
static_assert(GatherUserBits(SpreadUserBits(0x9ABCDEF1u)) == 0x9ABCDEF1u);
static_assert(GatherUserBits(0x0F0F0F0F0F0F0F0FULL) == 0);

// Binary-coded decimal of 0 to 99: a table lookup is cheaper than dividing.
constexpr std::array<std::uint8_t, 100> kBcd = [] {
    std::array<std::uint8_t, 100> bcd{};
    for (unsigned i = 0; i < 100; ++i) bcd[i] = static_cast<std::uint8_t>((i / 10) << 4 | i % 10);
    return bcd;
}();

constexpr std::uint64_t Bcd(unsigned inValue, std::uint8_t inUnits, std::uint8_t inTens) noexcept {
    const std::uint64_t bcd = kBcd[inValue < 100 ? inValue : 0];
    return (bcd & 0xF) << inUnits | (bcd >> 4) << inTens;
}

// A label while it is packed or unpacked: fields of whole registers, which the compiler
// keeps in registers. (A BinaryTimecodeLabel built byte by byte in memory and returned as
// two words stalls store-to-load forwarding for longer than the packing itself takes.)
struct Fields {
    unsigned mHours, mMinutes, mSeconds, mFrames;
    unsigned mDropFrame, mColorFrame, mField;  // 0 or 1
    unsigned mBinaryGroupFlags;
    std::uint32_t mUserBits;
};

constexpr Fields FieldsOf(const BinaryTimecodeLabel& inLabel) noexcept {
    return {inLabel.mHours,      inLabel.mMinutes, inLabel.mSeconds,          inLabel.mFrames,  inLabel.mDropFrame,
            inLabel.mColorFrame, inLabel.mField,   inLabel.mBinaryGroupFlags, inLabel.mUserBits};
}

// The result of an accepted label, assembled in registers.
struct ResultWords {
    std::uint64_t mHead;  // the label's first 8 bytes
    std::uint32_t mUserBits;
    Error mError;
    std::uint8_t mPadding[3];
};
static_assert(sizeof(ResultWords) == sizeof(BinaryTimecodeLabelResult) &&
              offsetof(BinaryTimecodeLabel, mBinaryGroupFlags) == 7 && offsetof(BinaryTimecodeLabel, mUserBits) == 8 &&
              offsetof(BinaryTimecodeLabelResult, mError) == 12);
static_assert(std::endian::native == std::endian::little, "the result's words are assembled little-endian");

// REQUIRES: every field in range (CheckFields), so that each fits its byte.
BinaryTimecodeLabelResult Accepted(const Fields& inFields) noexcept {
    const std::uint64_t head =
        std::uint64_t{inFields.mHours} | std::uint64_t{inFields.mMinutes} << 8 |
        std::uint64_t{inFields.mSeconds} << 16 | std::uint64_t{inFields.mFrames} << 24 |
        std::uint64_t{inFields.mDropFrame & 1} << 32 | std::uint64_t{inFields.mColorFrame & 1} << 40 |
        std::uint64_t{inFields.mField & 1} << 48 | std::uint64_t{inFields.mBinaryGroupFlags} << 56;
    return std::bit_cast<BinaryTimecodeLabelResult>(ResultWords{head, inFields.mUserBits, Error::kNone, {}});
}

struct Decoded {
    Fields mFields;
    Error mError;
};

struct Encoded {
    std::uint64_t mBits;
    Error mError;
};

// The flag bits of a row for each combination of flags, indexed by FlagIndex; kNotHeldFlags
// where the row has no bit for a flag that is set. One load instead of six selections.
constexpr unsigned FlagIndex(bool inDropFrame, bool inColorFrame, bool inField, unsigned inBinaryGroupFlags) noexcept {
    return static_cast<unsigned>(inDropFrame) | static_cast<unsigned>(inColorFrame) << 1 |
           static_cast<unsigned>(inField) << 2 | (inBinaryGroupFlags & kBinaryGroupFlags_All) << 3;
}
constexpr std::uint64_t kNotHeldFlags = ~std::uint64_t{0};
constexpr std::size_t kFlagCombinations = 64;

template <LayoutRow R>
constexpr std::array<std::uint64_t, kFlagCombinations> kFlagBits = [] {
    constexpr const BcdLayout& row = kBcdLayouts[R];
    std::array<std::uint64_t, kFlagCombinations> bits{};
    for (unsigned i = 0; i < kFlagCombinations; ++i) {
        const bool df = (i & 1) != 0, cf = (i & 2) != 0;
        if ((df && row.mDropFrame == kNoBit) || (cf && row.mColorFrame == kNoBit)) {
            bits[i] = kNotHeldFlags;
            continue;
        }
        bits[i] = (df ? Bit(row.mDropFrame) : 0) | (cf ? Bit(row.mColorFrame) : 0) |
                  ((i & 4) != 0 ? Bit(row.mField) : 0) | ((i & 8) != 0 ? Bit(row.mBgf0) : 0) |
                  ((i & 16) != 0 ? Bit(row.mBgf1) : 0) | ((i & 32) != 0 ? Bit(row.mBgf2) : 0);
    }
    return bits;
}();

// The label in a row: inFrames and inField as the row stores them (frames halved and
// the field bit marking pairs where they apply; ToStored). The label's fields are in
// range; frames may not fit 2 tens bits. inUserBits: the label's, or 0 where another word
// holds them.
template <LayoutRow R>
constexpr Encoded Encode(const BinaryTimecodeLabel& inLabel, unsigned inFrames, bool inField,
                         std::uint32_t inUserBits) noexcept {
    constexpr const BcdLayout& row = kBcdLayouts[R];
    const std::uint64_t flags =
        kFlagBits<R>[FlagIndex(inLabel.mDropFrame, inLabel.mColorFrame, inField, inLabel.mBinaryGroupFlags)];
    if (inFrames > 39 || flags == kNotHeldFlags || (!row.mUserBits && inUserBits != 0)) return {0, Error::kNotHeld};
    std::uint64_t bits = Bcd(inFrames, row.mFrameUnits, row.mFrameTens) |
                         Bcd(inLabel.mSeconds, row.mSecondUnits, row.mSecondTens) |
                         Bcd(inLabel.mMinutes, row.mMinuteUnits, row.mMinuteTens) |
                         Bcd(inLabel.mHours, row.mHourUnits, row.mHourTens) | flags;
    if constexpr (row.mUserBits) bits |= SpreadUserBits(inUserBits);
    return {bits, Error::kNone};
}

template <LayoutRow R>
constexpr Decoded Decode(std::uint64_t inBits) noexcept {
    constexpr const BcdLayout& row = kBcdLayouts[R];
    if ((inBits & ~UsedBits(row)) != 0) return {{}, Error::kReservedBit};
    const auto field = [inBits](std::uint8_t inShift, unsigned inMask) {
        return static_cast<unsigned>(inBits >> inShift) & inMask;
    };
    const unsigned frames = field(row.mFrameUnits, 0xF), seconds = field(row.mSecondUnits, 0xF);
    const unsigned minutes = field(row.mMinuteUnits, 0xF), hours = field(row.mHourUnits, 0xF);
    if (frames > 9 || seconds > 9 || minutes > 9 || hours > 9) return {{}, Error::kNotADigit};
    Decoded decoded{{}, Error::kNone};
    Fields& f = decoded.mFields;
    f.mFrames = 10 * field(row.mFrameTens, 0x3) + frames;
    f.mSeconds = 10 * field(row.mSecondTens, 0x7) + seconds;
    f.mMinutes = 10 * field(row.mMinuteTens, 0x7) + minutes;
    f.mHours = 10 * field(row.mHourTens, 0x3) + hours;
    f.mDropFrame = (inBits & Bit(row.mDropFrame)) != 0;
    f.mColorFrame = (inBits & Bit(row.mColorFrame)) != 0;
    f.mField = (inBits & Bit(row.mField)) != 0;
    f.mBinaryGroupFlags = ((inBits & Bit(row.mBgf0)) != 0 ? kBinaryGroupFlag0 : 0u) |
                          ((inBits & Bit(row.mBgf1)) != 0 ? kBinaryGroupFlag1 : 0u) |
                          ((inBits & Bit(row.mBgf2)) != 0 ? kBinaryGroupFlag2 : 0u);
    if constexpr (row.mUserBits) f.mUserBits = GatherUserBits(inBits);
    return decoded;
}

// --- The format's part -------------------------------------------------------------

constexpr std::uint32_t kMaxLabelsPerSecond = 120;

// A row whose frames a layout can label: timecode counting at a rate (not the zero rate,
// which holds the largest 64-bit length) of at most 120 labels a second.
constexpr bool LabelsFrames(const TimecodeFormat& inFormat) noexcept {
    return inFormat.mForm == TimecodeForm::kTimecode && inFormat.mTicksPerFrame > 0 &&
           inFormat.mTicksPerFrame != std::numeric_limits<std::int64_t>::max() &&
           inFormat.mLabelsPerSecond - 1 < kMaxLabelsPerSecond;
}

// 25-frame systems place some flags elsewhere.
constexpr bool Is25FrameSystem(const TimecodeFormat& inFormat) noexcept { return inFormat.mLabelsPerSecond % 25 == 0; }

// Above 30 labels a second the layouts store frame pairs.
constexpr bool UsesFramePairs(const TimecodeFormat& inFormat) noexcept { return inFormat.mLabelsPerSecond > 30; }

constexpr Error CheckFields(const Fields& inFields, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return Error::kNoFrameTimecode;
    if (inFields.mHours > 23 || inFields.mMinutes > 59 || inFields.mSeconds > 59 ||
        inFields.mFrames >= inFormat.mLabelsPerSecond || inFields.mBinaryGroupFlags > kBinaryGroupFlags_All)
        return Error::kFieldOutOfRange;
    if ((inFields.mDropFrame != 0) != inFormat.IsDropFrame()) return Error::kDropFrameMismatch;
    // The labels drop-frame leaves out: the first ones of each minute not divisible by ten.
    if (inFields.mDropFrame && inFields.mSeconds == 0 && inFields.mMinutes % 10 != 0 &&
        inFields.mFrames < inFormat.mDroppedLabels)
        return Error::kDroppedLabel;
    return Error::kNone;
}

// The frames and field bit of a label as a row stores them. inPairField: the field bit
// marks the second frame of a pair (else, LTC, the row holds the first frame only).
struct Stored {
    unsigned mFrames;
    bool mField;
    Error mError;
};

constexpr Stored ToStored(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                          bool inPairField) noexcept {
    if (const Error error = CheckFields(FieldsOf(inLabel), inFormat); error != Error::kNone) return {0, false, error};
    if (!UsesFramePairs(inFormat)) return {inLabel.mFrames, inLabel.mField, Error::kNone};
    const bool second = (inLabel.mFrames & 1) != 0;
    if (inPairField ? inLabel.mField : second) return {0, false, Error::kNotHeld};
    return {static_cast<unsigned>(inLabel.mFrames) >> 1u, inPairField ? second : inLabel.mField, Error::kNone};
}

inline BinaryTimecodeLabelResult FromStored(Decoded inDecoded, const TimecodeFormat& inFormat,
                                            bool inPairField) noexcept {
    if (inDecoded.mError != Error::kNone) return {{}, inDecoded.mError};
    Fields& f = inDecoded.mFields;
    if (UsesFramePairs(inFormat)) {
        f.mFrames = 2 * f.mFrames + (inPairField && f.mField ? 1 : 0);
        if (inPairField) f.mField = false;
    }
    if (const Error error = CheckFields(f, inFormat); error != Error::kNone) return {{}, error};
    return Accepted(f);
}

template <LayoutRow R30, LayoutRow R25>
BinaryTimecodeBitsResult PackRow(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    const Stored stored = ToStored(inLabel, inFormat, true);
    if (stored.mError != Error::kNone) return {0, stored.mError};
    const Encoded encoded = Is25FrameSystem(inFormat)
                                ? Encode<R25>(inLabel, stored.mFrames, stored.mField, inLabel.mUserBits)
                                : Encode<R30>(inLabel, stored.mFrames, stored.mField, inLabel.mUserBits);
    return {encoded.mBits, encoded.mError};
}

template <LayoutRow R30, LayoutRow R25>
BinaryTimecodeLabelResult UnpackRow(std::uint64_t inBits, const TimecodeFormat& inFormat,
                                    bool inPairField = true) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    return FromStored(Is25FrameSystem(inFormat) ? Decode<R25>(inBits) : Decode<R30>(inBits), inFormat, inPairField);
}

// --- LTC ---------------------------------------------------------------------------

constexpr std::uint8_t kLtcSync[2] = {0xFC, 0xBF};
constexpr int kLtcSyncOnes = std::popcount(unsigned{kLtcSync[0]}) + std::popcount(unsigned{kLtcSync[1]});
static_assert(kLtcSyncOnes == 13);

// --- MPEG-2 GOP time_code ------------------------------------------------------------

constexpr std::uint32_t kGopDropFrame = 1u << 24;
constexpr unsigned kGopHours = 19, kGopMinutes = 13, kGopSeconds = 6;
constexpr std::uint32_t kGopMarker = 1u << 12;
constexpr std::uint32_t kGopMaxPictures = 63;

}  // namespace

const char* BinaryTimecodeErrorText(BinaryTimecodeError inError) noexcept {
    switch (inError) {
        case Error::kNone: return "no error";
        case Error::kNotADigit: return "a units digit above 9";
        case Error::kFieldOutOfRange: return "a field out of range";
        case Error::kDroppedLabel: return "a label that drop-frame never shows";
        case Error::kDropFrameMismatch: return "a drop-frame flag that differs from the format's counting";
        case Error::kNotHeld: return "a label the layout cannot hold";
        case Error::kReservedBit: return "a bit the layout fixes has the other value";
        case Error::kNoFrameTimecode: return "a format that does not label frames";
    }
    return "an unknown error";
}

BinaryTimecodeError CheckBinaryTimecodeLabel(const BinaryTimecodeLabel& inLabel,
                                             const TimecodeFormat& inFormat) noexcept {
    return CheckFields(FieldsOf(inLabel), inFormat);
}

BinaryTimecodeLabelResult BinaryTimecodeLabelAtFrame(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    const TimecodeLabel text = FrameToTimecodeLabel(inFrame, inFormat);
    if (text.mNegative || text.mHours > 23 || text.mMinutes > 59 || text.mSeconds > 59 ||
        text.mFrames >= inFormat.mLabelsPerSecond)
        return {{}, Error::kFieldOutOfRange};
    const Fields fields{static_cast<unsigned>(text.mHours),
                        text.mMinutes,
                        text.mSeconds,
                        static_cast<unsigned>(text.mFrames),
                        inFormat.IsDropFrame(),
                        0,
                        0,
                        0,
                        0};
    if (const Error error = CheckFields(fields, inFormat); error != Error::kNone) return {{}, error};
    return Accepted(fields);
}

BinaryTimecodeLabelResult BinaryTimecodeLabelAtTime(TickTime inTime, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    return BinaryTimecodeLabelAtFrame(inTime.ToFrame64(inFormat.GetFrameRate()), inFormat);
}

BinaryTimecodeFrameResult BinaryTimecodeLabelFrame(const BinaryTimecodeLabel& inLabel,
                                                   const TimecodeFormat& inFormat) noexcept {
    if (const Error error = CheckFields(FieldsOf(inLabel), inFormat); error != Error::kNone) return {0, error};
    const TimecodeLabel text{inLabel.mHours, inLabel.mMinutes, inLabel.mSeconds, inLabel.mFrames, false};
    const TimecodeFrameResult frame = TimecodeLabelToFrame(text, inFormat);
    switch (frame.mError) {
        case TimecodeError::kNone: return {frame.mFrame, Error::kNone};
        case TimecodeError::kDroppedLabel: return {0, Error::kDroppedLabel};
        case TimecodeError::kNoRate:
        case TimecodeError::kNoTimecodeFormat: return {0, Error::kNoFrameTimecode};
        default: return {0, Error::kFieldOutOfRange};
    }
}

BinaryTimecodeTimeResult BinaryTimecodeLabelTime(const BinaryTimecodeLabel& inLabel,
                                                 const TimecodeFormat& inFormat) noexcept {
    const BinaryTimecodeFrameResult frame = BinaryTimecodeLabelFrame(inLabel, inFormat);
    if (!frame) return {kTime_Zero, frame.mError};
    return {TickTime(frame.mFrame, inFormat.GetFrameRate()), Error::kNone};
}

// --- SMPTE word ------------------------------------------------------------------------

BinaryTimecodeWordResult PackS12MWord(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    const BinaryTimecodeBitsResult bits = PackRow<kS12M30, kS12M25>(inLabel, inFormat);
    return {static_cast<std::uint32_t>(bits.mBits), bits.mError};
}

BinaryTimecodeLabelResult UnpackS12MWord(std::uint32_t inWord, const TimecodeFormat& inFormat) noexcept {
    return UnpackRow<kS12M30, kS12M25>(inWord, inFormat);
}

// --- 64-bit layout ---------------------------------------------------------------------

BinaryTimecodeBitsResult PackSt12Bits(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    return PackRow<kSt12_30, kSt12_25>(inLabel, inFormat);
}

BinaryTimecodeLabelResult UnpackSt12Bits(std::uint64_t inBits, const TimecodeFormat& inFormat) noexcept {
    return UnpackRow<kSt12_30, kSt12_25>(inBits, inFormat);
}

// --- LTC -------------------------------------------------------------------------------

LtcFrameResult PackLtcFrame(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                            LtcPolarity inPolarity) noexcept {
    const Stored stored = ToStored(inLabel, inFormat, false);
    if (stored.mError != Error::kNone) return {{}, stored.mError};
    const bool system25 = Is25FrameSystem(inFormat);
    const bool field = inPolarity == LtcPolarity::kAsGiven && stored.mField;
    const Encoded encoded = system25 ? Encode<kSt12_25>(inLabel, stored.mFrames, field, inLabel.mUserBits)
                                     : Encode<kSt12_30>(inLabel, stored.mFrames, field, inLabel.mUserBits);
    if (encoded.mError != Error::kNone) return {{}, encoded.mError};
    std::uint64_t bits = encoded.mBits;
    // An even number of zeros in the 80 bits is an even number of ones.
    if (inPolarity == LtcPolarity::kComputed && ((std::popcount(bits) + kLtcSyncOnes) & 1) != 0)
        bits |= Bit(kBcdLayouts[system25 ? kSt12_25 : kSt12_30].mField);
    LtcFrameResult result{{}, Error::kNone};
    for (unsigned i = 0; i < 8; ++i) result.mFrame.mBytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    result.mFrame.mBytes[8] = kLtcSync[0];
    result.mFrame.mBytes[9] = kLtcSync[1];
    return result;
}

BinaryTimecodeLabelResult UnpackLtcFrame(const LtcFrame& inFrame, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    if (inFrame.mBytes[8] != kLtcSync[0] || inFrame.mBytes[9] != kLtcSync[1]) return {{}, Error::kReservedBit};
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 8; ++i) bits |= std::uint64_t{inFrame.mBytes[i]} << (8 * i);
    return UnpackRow<kSt12_30, kSt12_25>(bits, inFormat, false);
}

// --- DPX and OpenEXR -------------------------------------------------------------------

TimeWordPacking TimeWordPackingForFormat(const TimecodeFormat& inFormat) noexcept {
    if (inFormat.mLabelsPerSecond != 0 && Is25FrameSystem(inFormat)) return TimeWordPacking::kTV50;
    if (inFormat.mLabelsPerSecond != 0 && inFormat.mLabelsPerSecond % 24 == 0) return TimeWordPacking::kFilm24;
    return TimeWordPacking::kTV60;
}

BinaryTimecodeWordResult PackTimeWord(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                                      TimeWordPacking inPacking) noexcept {
    const Stored stored = ToStored(inLabel, inFormat, true);
    if (stored.mError != Error::kNone) return {0, stored.mError};
    // The user bits are the user word's.
    Encoded encoded{0, Error::kNotHeld};
    switch (inPacking) {
        case TimeWordPacking::kTV60: encoded = Encode<kTV60>(inLabel, stored.mFrames, stored.mField, 0); break;
        case TimeWordPacking::kTV50: encoded = Encode<kTV50>(inLabel, stored.mFrames, stored.mField, 0); break;
        case TimeWordPacking::kFilm24: encoded = Encode<kFilm24>(inLabel, stored.mFrames, stored.mField, 0); break;
    }
    return {static_cast<std::uint32_t>(encoded.mBits), encoded.mError};
}

BinaryTimecodeLabelResult UnpackTimeWord(std::uint32_t inTimeWord, std::uint32_t inUserWord,
                                         const TimecodeFormat& inFormat, TimeWordPacking inPacking) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    Decoded decoded{{}, Error::kNotHeld};
    switch (inPacking) {
        case TimeWordPacking::kTV60: decoded = Decode<kTV60>(inTimeWord); break;
        case TimeWordPacking::kTV50: decoded = Decode<kTV50>(inTimeWord); break;
        case TimeWordPacking::kFilm24: decoded = Decode<kFilm24>(inTimeWord); break;
    }
    decoded.mFields.mUserBits = inUserWord;
    return FromStored(decoded, inFormat, true);
}

// --- MPEG-2 GOP time_code ----------------------------------------------------------------

BinaryTimecodeWordResult PackGopTimeCode(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    if (const Error error = CheckFields(FieldsOf(inLabel), inFormat); error != Error::kNone) return {0, error};
    if (inLabel.mColorFrame || inLabel.mField || inLabel.mBinaryGroupFlags != 0 || inLabel.mUserBits != 0 ||
        inLabel.mFrames > kGopMaxPictures)
        return {0, Error::kNotHeld};
    const std::uint32_t word = (inLabel.mDropFrame ? kGopDropFrame : 0) | std::uint32_t{inLabel.mHours} << kGopHours |
                               std::uint32_t{inLabel.mMinutes} << kGopMinutes | kGopMarker |
                               std::uint32_t{inLabel.mSeconds} << kGopSeconds | inLabel.mFrames;
    return {word, Error::kNone};
}

BinaryTimecodeLabelResult UnpackGopTimeCode(std::uint32_t inTimeCode, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    if ((inTimeCode >> 25) != 0 || (inTimeCode & kGopMarker) == 0) return {{}, Error::kReservedBit};
    const Fields fields{(inTimeCode >> kGopHours) & 0x1F,
                        (inTimeCode >> kGopMinutes) & 0x3F,
                        (inTimeCode >> kGopSeconds) & 0x3F,
                        inTimeCode & kGopMaxPictures,
                        (inTimeCode & kGopDropFrame) != 0,
                        0,
                        0,
                        0,
                        0};
    if (const Error error = CheckFields(fields, inFormat); error != Error::kNone) return {{}, error};
    return Accepted(fields);
}

}  // namespace vemtari
