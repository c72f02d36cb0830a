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
// small code.
//
// The public table of layouts (kLayoutTable, at the end) gives each layout a row: its
// names and words, what it holds, and entry points made from one set of templates over the
// layout's traits (S12MLayout and the others), so that every row checks the format's fit
// the same way. A row's value of a frame (WriteFrame) comes straight from the label split
// of TimecodeLabelSplit.h, whose divisions are multiplications, into the row's bits: no
// label is built, checked and taken apart again. 29.97 drop-frame, frame 107892: the split
// gives 01;00;00;00, the SMPTE word row places BCD 01 in bits 0-7 and the drop-frame bit
// 30: 0x40000001.
#include <vemtari/BinaryTimecode.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "../common/TimecodeFormatTable.h"
#include "TimecodeLabelSplit.h"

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

// BCD hours and minutes of each minute of a day, hours in the low byte: one load for two
// fields of a day's label.
constexpr std::array<std::uint16_t, 24 * 60> kHourMinuteBcd = [] {
    std::array<std::uint16_t, 24 * 60> bcd{};
    for (unsigned i = 0; i < bcd.size(); ++i) bcd[i] = static_cast<std::uint16_t>(kBcd[i / 60] | kBcd[i % 60] << 8);
    return bcd;
}();

// A BCD byte, its units nibble at bit kUnits and its tens at bit kTens.
template <std::uint8_t kUnits, std::uint8_t kTens>
[[gnu::always_inline]] constexpr std::uint64_t PlaceBcd(std::uint64_t inBcd) noexcept {
    if constexpr (kTens == kUnits + 4) {
        return inBcd << kUnits;
    } else {
        return (inBcd & 0xF) << kUnits | (inBcd >> 4) << kTens;
    }
}

// The time address in row R from BCD bytes, frames as the row stores them. REQUIRES: tens
// that fit the row's tens bits (frames and hours below 40, minutes and seconds below 80).
template <LayoutRow R>
[[gnu::always_inline]] constexpr std::uint64_t TimeBitsOfBcd(std::uint64_t inHours, std::uint64_t inMinutes,
                                                             std::uint64_t inSeconds, std::uint64_t inFrames) noexcept {
    constexpr const BcdLayout& row = kBcdLayouts[R];
    return PlaceBcd<row.mFrameUnits, row.mFrameTens>(inFrames) |
           PlaceBcd<row.mSecondUnits, row.mSecondTens>(inSeconds) |
           PlaceBcd<row.mMinuteUnits, row.mMinuteTens>(inMinutes) | PlaceBcd<row.mHourUnits, row.mHourTens>(inHours);
}

// The same from the fields. REQUIRES: every field below 100 and its tens within the row's
// bits; every caller passes fields it has checked.
template <LayoutRow R>
[[gnu::always_inline]] constexpr std::uint64_t TimeBits(unsigned inHours, unsigned inMinutes, unsigned inSeconds,
                                                        unsigned inFrames) noexcept {
    return TimeBitsOfBcd<R>(kBcd[inHours], kBcd[inMinutes], kBcd[inSeconds], kBcd[inFrames]);
}

// A flag at row bit kBit (0 where the row has none). REQUIRES: inSet false where it has none.
template <std::int8_t kBit>
[[gnu::always_inline]] constexpr std::uint64_t FlagBit(bool inSet) noexcept {
    if constexpr (kBit == kNoBit) {
        return 0;
    } else {
        return std::uint64_t{inSet} << kBit;
    }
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

// The result of an accepted label, assembled in registers as two 64-bit words: the
// label's first 8 bytes (its one-byte fields), then its user bits and its error; each
// word is copied into the result whole. (The compiler returns the result through memory:
// a result built field by field, or cast from other words, is stored in narrow pieces,
// which stall the wide loads that return it for longer than the packing itself takes,
// where a whole word forwards to its load.) Each word is assembled in the machine's byte
// order, so that its bytes in memory are the fields in their order on a big-endian
// machine as on a little-endian one.
using Label = BinaryTimecodeLabel;
using LabelResult = BinaryTimecodeLabelResult;
static_assert(sizeof(LabelResult) == 16 && sizeof(Label) == 12 && offsetof(LabelResult, mLabel) == 0 &&
                  offsetof(Label, mUserBits) == 8 && offsetof(LabelResult, mError) == 12,
              "a result is 8 bytes of one-byte fields, the user bits and the error");
static_assert(offsetof(Label, mHours) < 8 && offsetof(Label, mMinutes) < 8 && offsetof(Label, mSeconds) < 8 &&
                  offsetof(Label, mFrames) < 8 && offsetof(Label, mDropFrame) < 8 && offsetof(Label, mColorFrame) < 8 &&
                  offsetof(Label, mField) < 8 && offsetof(Label, mBinaryGroupFlags) < 8 && sizeof(bool) == 1,
              "the one-byte fields make up the label's first 8 bytes");
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a result's words are assembled in one of the two byte orders");

// The shift that puts a field of inSize bytes at byte inOffset of a word's memory.
constexpr unsigned WordShift(std::size_t inOffset, std::size_t inSize) noexcept {
    return static_cast<unsigned>(8 * (std::endian::native == std::endian::little ? inOffset : 8 - inOffset - inSize));
}

// REQUIRES: every field in range (CheckFields), so that each fits its byte.
BinaryTimecodeLabelResult Accepted(const Fields& inFields) noexcept {
    const auto byte = [](unsigned inValue, std::size_t inOffset) {
        return std::uint64_t{inValue} << WordShift(inOffset, 1);
    };
    const std::uint64_t head =
        byte(inFields.mHours, offsetof(Label, mHours)) | byte(inFields.mMinutes, offsetof(Label, mMinutes)) |
        byte(inFields.mSeconds, offsetof(Label, mSeconds)) | byte(inFields.mFrames, offsetof(Label, mFrames)) |
        byte(inFields.mDropFrame & 1, offsetof(Label, mDropFrame)) |
        byte(inFields.mColorFrame & 1, offsetof(Label, mColorFrame)) |
        byte(inFields.mField & 1, offsetof(Label, mField)) |
        byte(inFields.mBinaryGroupFlags, offsetof(Label, mBinaryGroupFlags));
    const std::uint64_t tail = std::uint64_t{inFields.mUserBits} << WordShift(offsetof(Label, mUserBits) - 8, 4) |
                               std::uint64_t{static_cast<std::uint8_t>(Error::kNone)}
                                   << WordShift(offsetof(LabelResult, mError) - 8, 1);
    static_assert(std::is_trivially_copyable_v<LabelResult>);
    LabelResult result{};
    auto* const bytes = static_cast<void*>(&result);
    std::memcpy(bytes, &head, sizeof head);
    std::memcpy(static_cast<unsigned char*>(bytes) + sizeof head, &tail, sizeof tail);
    return result;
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

// The most frames a row's two tens bits and units nibble store.
constexpr unsigned kMaxStoredFrames = 39;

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
    if (inFrames > kMaxStoredFrames || flags == kNotHeldFlags || (!row.mUserBits && inUserBits != 0))
        return {0, Error::kNotHeld};
    std::uint64_t bits = TimeBits<R>(inLabel.mHours, inLabel.mMinutes, inLabel.mSeconds, inFrames) | flags;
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

// Every layout holds one day of labels.
constexpr unsigned kMaxHours = 23;

// A row whose frames a layout can label: timecode counting at a rate (not the zero rate,
// which holds the largest 64-bit length) of at most 120 labels a second, in a format that
// does not contradict itself.
constexpr bool LabelsFrames(const TimecodeFormat& inFormat) noexcept {
    return inFormat.mForm == TimecodeForm::kTimecode && inFormat.mTicksPerFrame > 0 &&
           inFormat.mTicksPerFrame != std::numeric_limits<std::int64_t>::max() &&
           inFormat.mLabelsPerSecond - 1 < kMaxLabelsPerSecond && !timecode::IsMalformed(inFormat);
}
static_assert(kMaxLabelsPerSecond == timecode::kCountedLabels,
              "the multipliers cover every count of labels a second the layouts label");

// 25-frame systems place some flags elsewhere.
constexpr bool Is25FrameSystem(std::uint32_t inLabelsPerSecond) noexcept { return inLabelsPerSecond % 25 == 0; }
constexpr bool Is25FrameSystem(const TimecodeFormat& inFormat) noexcept {
    return Is25FrameSystem(inFormat.mLabelsPerSecond);
}

// Above 30 labels a second the layouts store frame pairs.
constexpr bool UsesFramePairs(std::uint32_t inLabelsPerSecond) noexcept { return inLabelsPerSecond > 30; }
constexpr bool UsesFramePairs(const TimecodeFormat& inFormat) noexcept {
    return UsesFramePairs(inFormat.mLabelsPerSecond);
}

constexpr Error CheckFields(const Fields& inFields, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return Error::kNoFrameTimecode;
    if (inFields.mHours > kMaxHours || inFields.mMinutes > 59 || inFields.mSeconds > 59 ||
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

// A refusal, as a call of its own: with every way out of a function that gives a label a
// call (Accepted among them), the compiler passes each result on in its registers instead
// of merging them in memory.
[[gnu::noinline]] BinaryTimecodeLabelResult RefusedLabel(Error inError) noexcept { return {{}, inError}; }

inline BinaryTimecodeLabelResult FromStored(Decoded inDecoded, const TimecodeFormat& inFormat,
                                            bool inPairField) noexcept {
    if (inDecoded.mError != Error::kNone) return RefusedLabel(inDecoded.mError);
    Fields& f = inDecoded.mFields;
    if (UsesFramePairs(inFormat)) {
        f.mFrames = 2 * f.mFrames + (inPairField && f.mField ? 1 : 0);
        if (inPairField) f.mField = false;
    }
    if (const Error error = CheckFields(f, inFormat); error != Error::kNone) return RefusedLabel(error);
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
    if (!LabelsFrames(inFormat)) return RefusedLabel(Error::kNoFrameTimecode);
    return FromStored(Is25FrameSystem(inFormat) ? Decode<R25>(inBits) : Decode<R30>(inBits), inFormat, inPairField);
}

// --- LTC ---------------------------------------------------------------------------

constexpr std::uint8_t kLtcSync[2] = {0xFC, 0xBF};
constexpr int kLtcSyncOnes = std::popcount(unsigned{kLtcSync[0]}) + std::popcount(unsigned{kLtcSync[1]});
static_assert(kLtcSyncOnes == 13);

// Whether 64 bits hold an odd number of ones, folded down to a nibble and looked up in a
// 16-bit table: without a population-count instruction, std::popcount takes a call.
constexpr bool OddOnes(std::uint64_t inBits) noexcept {
    inBits ^= inBits >> 32;
    inBits ^= inBits >> 16;
    inBits ^= inBits >> 8;
    inBits ^= inBits >> 4;
    return ((0x6996u >> (inBits & 0xF)) & 1) != 0;
}
static_assert(OddOnes(1) && !OddOnes(0x8000000000000001ULL) && OddOnes(0xFFFFFFFFFFFFFFFEULL) && !OddOnes(0));

// LTC bits 0-63 with the polarity bit (clear in inBits) set where the other 79 bits of
// the frame hold an odd number of ones: an even number of zeros in the 80 bits is an even
// number of ones.
constexpr std::uint64_t WithPolarity(std::uint64_t inBits, bool inSystem25) noexcept {
    const bool set = OddOnes(inBits) != ((kLtcSyncOnes & 1) != 0);
    return set ? inBits | Bit(kBcdLayouts[inSystem25 ? kSt12_25 : kSt12_30].mField) : inBits;
}

// --- MPEG-2 GOP time_code ------------------------------------------------------------

constexpr std::uint32_t kGopDropFrame = 1u << 24;
constexpr unsigned kGopHours = 19, kGopMinutes = 13, kGopSeconds = 6;
constexpr std::uint32_t kGopMarker = 1u << 12;
constexpr std::uint32_t kGopMaxPictures = 63;

// --- DPX and OpenEXR ---------------------------------------------------------------

// The packing of the time word at a format's rate (TimeWordPackingForFormat).
constexpr TimeWordPacking PackingOf(std::uint32_t inLabelsPerSecond) noexcept {
    if (inLabelsPerSecond != 0 && Is25FrameSystem(inLabelsPerSecond)) return TimeWordPacking::kTV50;
    if (inLabelsPerSecond != 0 && inLabelsPerSecond % 24 == 0) return TimeWordPacking::kFilm24;
    return TimeWordPacking::kTV60;
}
constexpr TimeWordPacking PackingOf(const TimecodeFormat& inFormat) noexcept {
    return PackingOf(inFormat.mLabelsPerSecond);
}

// --- Labels straight from the split ------------------------------------------------

// Whether a format labels time past a day by wrapping into it (every value but kLinear).
constexpr bool Wraps(const TimecodeFormat& inFormat) noexcept { return inFormat.mDays != TimecodeDays::kLinear; }

// The multipliers of a format's labels, or nullptr where it counts in 64-bit division.
[[gnu::always_inline]] inline const timecode::LabelCounts* CountsOf(const TimecodeFormat& inFormat) noexcept {
    return timecode::FindLabelCounts(inFormat.mLabelsPerSecond, inFormat.mDroppedLabels);
}

// The fields of a label of one day from the split: the format's drop-frame flag, the
// other flags and the user bits clear. Every field is in range and no label is one
// drop-frame leaves out, so CheckFields has nothing to refuse.
constexpr Fields FieldsOfDay(const timecode::DayLabel& inDay, bool inDropFrame) noexcept {
    return {inDay.Hours(), inDay.MinuteOfHour(), inDay.mSeconds, inDay.mFrames, inDropFrame, 0, 0, 0, 0};
}

// The label of a frame of the first day, non-drop and drop-frame apart, each a call of
// its own in few registers. REQUIRES: inFrame below a day of inCounts.
[[gnu::noinline]] BinaryTimecodeLabelResult NonDropLabelOfDay(std::uint32_t inFrame,
                                                              const timecode::LabelCounts& inCounts) noexcept {
    return Accepted(FieldsOfDay(timecode::SplitNonDrop(inFrame, inCounts), false));
}
[[gnu::noinline]] BinaryTimecodeLabelResult DropFrameLabelOfDay(std::uint32_t inFrame,
                                                                const timecode::LabelCounts& inCounts) noexcept {
    return Accepted(FieldsOfDay(timecode::Split(inFrame, inCounts), true));
}

// A day's label in row R, frames as the row stores them; the drop-frame and field flags
// as given, the others clear. REQUIRES: the row has the flags that are set.
template <LayoutRow R>
[[gnu::always_inline]] constexpr std::uint64_t DayBits(const timecode::DayLabel& inDay, unsigned inFrames,
                                                       bool inDropFrame, bool inField) noexcept {
    constexpr const BcdLayout& row = kBcdLayouts[R];
    const std::uint64_t hoursAndMinutes = kHourMinuteBcd[inDay.mMinutes];
    return TimeBitsOfBcd<R>(hoursAndMinutes & 0xFF, hoursAndMinutes >> 8, kBcd[inDay.mSeconds], kBcd[inFrames]) |
           FlagBit<row.mDropFrame>(inDropFrame) | FlagBit<row.mField>(inField);
}

// What a day's label is packed by: the format's labels a second and drop-frame flag.
struct DayShape {
    std::uint32_t mLabelsPerSecond;
    bool mDropFrame;
};

// A day's label in the row of the format's system, frame pairs marked by the field bit
// above 30 labels a second. REQUIRES: a format whose every label the rows hold.
template <LayoutRow R30, LayoutRow R25>
[[gnu::always_inline]] inline std::uint64_t PairedDayBits(const timecode::DayLabel& inDay, DayShape inShape) noexcept {
    unsigned frames = inDay.mFrames;
    bool second = false;
    if (UsesFramePairs(inShape.mLabelsPerSecond)) {
        second = (frames & 1) != 0;
        frames >>= 1;
    }
    const bool df = inShape.mDropFrame;
    return Is25FrameSystem(inShape.mLabelsPerSecond) ? DayBits<R25>(inDay, frames, df, second)
                                                     : DayBits<R30>(inDay, frames, df, second);
}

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
        case Error::kFormatNotHeld: return "a format with labels the layout cannot hold";
        case Error::kNotHexadecimal: return "not the layout's count of hexadecimal digits";
    }
    return "an unknown error";
}

BinaryTimecodeError CheckBinaryTimecodeLabel(const BinaryTimecodeLabel& inLabel,
                                             const TimecodeFormat& inFormat) noexcept {
    return CheckFields(FieldsOf(inLabel), inFormat);
}

namespace {

// The label of a frame through FrameToTimecodeLabel, for labels a second the multipliers
// do not cover (a format built by hand). A call of its own, so that the common path
// saves no registers for it.
[[gnu::noinline]] BinaryTimecodeLabelResult LabelOfFrameInFull(std::int64_t inFrame,
                                                               const TimecodeFormat& inFormat) noexcept {
    const TimecodeLabel text = FrameToTimecodeLabel(inFrame, inFormat);
    if (text.mNegative || text.mHours > kMaxHours || text.mMinutes > 59 || text.mSeconds > 59 ||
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

}  // namespace

BinaryTimecodeLabelResult BinaryTimecodeLabelAtFrame(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return RefusedLabel(Error::kNoFrameTimecode);
    const timecode::LabelCounts* counts = CountsOf(inFormat);
    if (counts == nullptr) [[unlikely]]
        return LabelOfFrameInFull(inFrame, inFormat);
    std::uint32_t frame = 0;
    if (!timecode::FrameOfDay(inFrame, Wraps(inFormat), *counts, frame)) return RefusedLabel(Error::kFieldOutOfRange);
    if (counts->mDropped != 0) return DropFrameLabelOfDay(frame, *counts);
    return NonDropLabelOfDay(frame, *counts);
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
    const std::uint64_t bits =
        inPolarity == LtcPolarity::kComputed ? WithPolarity(encoded.mBits, system25) : encoded.mBits;
    LtcFrameResult result{{}, Error::kNone};
    for (unsigned i = 0; i < 8; ++i) result.mFrame.mBytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    result.mFrame.mBytes[8] = kLtcSync[0];
    result.mFrame.mBytes[9] = kLtcSync[1];
    return result;
}

BinaryTimecodeLabelResult UnpackLtcFrame(const LtcFrame& inFrame, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return RefusedLabel(Error::kNoFrameTimecode);
    if (inFrame.mBytes[8] != kLtcSync[0] || inFrame.mBytes[9] != kLtcSync[1]) return RefusedLabel(Error::kReservedBit);
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 8; ++i) bits |= std::uint64_t{inFrame.mBytes[i]} << (8 * i);
    return UnpackRow<kSt12_30, kSt12_25>(bits, inFormat, false);
}

// --- DPX and OpenEXR -------------------------------------------------------------------

TimeWordPacking TimeWordPackingForFormat(const TimecodeFormat& inFormat) noexcept { return PackingOf(inFormat); }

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
    if (!LabelsFrames(inFormat)) return RefusedLabel(Error::kNoFrameTimecode);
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
    if (!LabelsFrames(inFormat)) return RefusedLabel(Error::kNoFrameTimecode);
    if ((inTimeCode >> 25) != 0 || (inTimeCode & kGopMarker) == 0) return RefusedLabel(Error::kReservedBit);
    const Fields fields{(inTimeCode >> kGopHours) & 0x1F,
                        (inTimeCode >> kGopMinutes) & 0x3F,
                        (inTimeCode >> kGopSeconds) & 0x3F,
                        inTimeCode & kGopMaxPictures,
                        (inTimeCode & kGopDropFrame) != 0,
                        0,
                        0,
                        0,
                        0};
    if (const Error error = CheckFields(fields, inFormat); error != Error::kNone) return RefusedLabel(error);
    return Accepted(fields);
}

// --- The layouts as a table -------------------------------------------------------------

namespace {

// Each row's entry points are the templates below over the layout's traits: its bits, how
// it stores frame pairs, the most frames it stores, what it holds at a format (PartsAt),
// and its code: Unpack and Pack (the public functions above) and PackDay, a day's label
// from the split straight into the value, flags and user bits clear. Every entry point
// checks the format's fit first, so Unpack, Pack and PackDay see only formats it fits.

// The parts a BCD row has bits for; the field bit is not the label's where it marks frame
// pairs or is LTC's polarity (inFieldHeld false).
constexpr BinaryTimecodeParts PartsOfRow(LayoutRow inRow, bool inFieldHeld) noexcept {
    const BcdLayout& row = kBcdLayouts[inRow];
    const bool groupFlags = row.mBgf0 != kNoBit && row.mBgf1 != kNoBit && row.mBgf2 != kNoBit;
    return static_cast<BinaryTimecodeParts>((row.mDropFrame != kNoBit ? kBinaryTimecodePart_DropFrame : 0) |
                                            (row.mColorFrame != kNoBit ? kBinaryTimecodePart_ColorFrame : 0) |
                                            (inFieldHeld && row.mField != kNoBit ? kBinaryTimecodePart_Field : 0) |
                                            (groupFlags ? kBinaryTimecodePart_BinaryGroupFlags : 0) |
                                            (row.mUserBits ? kBinaryTimecodePart_UserBits : 0));
}

// The same as a constant of each row, so that a choice among rows folds where they agree.
template <LayoutRow R>
constexpr BinaryTimecodeParts PartsOf(bool inFieldHeld) noexcept {
    constexpr BinaryTimecodeParts kHeld = PartsOfRow(R, true), kNotHeld = PartsOfRow(R, false);
    return inFieldHeld ? kHeld : kNotHeld;
}

// The most labels a second a layout holds, from the most frames it stores.
constexpr std::uint32_t MaxLabels(unsigned inMaxStored, BinaryTimecodeFramePairs inPairs) noexcept {
    return inPairs == BinaryTimecodeFramePairs::kNone ? inMaxStored + 1 : 2 * (inMaxStored + 1);
}

constexpr BinaryTimecodeValueResult ValueOf(std::uint64_t inBits, Error inError) noexcept {
    return inError == Error::kNone ? BinaryTimecodeValueResult{inBits, 0, Error::kNone}
                                   : BinaryTimecodeValueResult{0, 0, inError};
}

struct S12MLayout {
    static constexpr unsigned kBits = 32;
    static constexpr BinaryTimecodeFramePairs kPairs = BinaryTimecodeFramePairs::kFieldMarksSecond;
    static constexpr unsigned kMaxStored = kMaxStoredFrames;
    static constexpr BinaryTimecodeParts kParts = PartsOfRow(kS12M30, true) | PartsOfRow(kS12M25, true);
    static constexpr BinaryTimecodeParts PartsAt(const TimecodeFormat& inFormat) noexcept {
        const bool field = !UsesFramePairs(inFormat);
        return Is25FrameSystem(inFormat) ? PartsOf<kS12M25>(field) : PartsOf<kS12M30>(field);
    }
    static BinaryTimecodeLabelResult Unpack(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept {
        return UnpackS12MWord(static_cast<std::uint32_t>(inValue.mLow), inFormat);
    }
    static BinaryTimecodeValueResult Pack(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
        const BinaryTimecodeWordResult word = PackS12MWord(inLabel, inFormat);
        return ValueOf(word.mWord, word.mError);
    }
    static BinaryTimecodeValueResult PackDay(const timecode::DayLabel& inDay, DayShape inShape) noexcept {
        return {PairedDayBits<kS12M30, kS12M25>(inDay, inShape), 0, Error::kNone};
    }
};

struct St12Layout {
    static constexpr unsigned kBits = 64;
    static constexpr BinaryTimecodeFramePairs kPairs = BinaryTimecodeFramePairs::kFieldMarksSecond;
    static constexpr unsigned kMaxStored = kMaxStoredFrames;
    static constexpr BinaryTimecodeParts kParts = PartsOfRow(kSt12_30, true) | PartsOfRow(kSt12_25, true);
    static constexpr BinaryTimecodeParts PartsAt(const TimecodeFormat& inFormat) noexcept {
        const bool field = !UsesFramePairs(inFormat);
        return Is25FrameSystem(inFormat) ? PartsOf<kSt12_25>(field) : PartsOf<kSt12_30>(field);
    }
    static BinaryTimecodeLabelResult Unpack(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept {
        return UnpackSt12Bits(inValue.mLow, inFormat);
    }
    static BinaryTimecodeValueResult Pack(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
        const BinaryTimecodeBitsResult bits = PackSt12Bits(inLabel, inFormat);
        return ValueOf(bits.mBits, bits.mError);
    }
    static BinaryTimecodeValueResult PackDay(const timecode::DayLabel& inDay, DayShape inShape) noexcept {
        return {PairedDayBits<kSt12_30, kSt12_25>(inDay, inShape), 0, Error::kNone};
    }
};

// LTC's value: the frame's bytes 0 to 7 in mLow, bytes 8 and 9 (the sync word) in mHigh.
constexpr std::uint16_t kLtcSyncWord = static_cast<std::uint16_t>(kLtcSync[0] | kLtcSync[1] << 8);

struct LtcLayout {
    static constexpr unsigned kBits = 80;
    static constexpr BinaryTimecodeFramePairs kPairs = BinaryTimecodeFramePairs::kFirstOnly;
    static constexpr unsigned kMaxStored = kMaxStoredFrames;
    // The field bit is the polarity correction: computed on writing, read back as mField.
    static constexpr BinaryTimecodeParts kParts = PartsOfRow(kSt12_30, false) | PartsOfRow(kSt12_25, false);
    static constexpr BinaryTimecodeParts PartsAt(const TimecodeFormat& inFormat) noexcept {
        return Is25FrameSystem(inFormat) ? PartsOf<kSt12_25>(false) : PartsOf<kSt12_30>(false);
    }
    // UnpackLtcFrame of the value's bytes, read from the value's words as they are.
    static BinaryTimecodeLabelResult Unpack(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept {
        if (!LabelsFrames(inFormat)) return RefusedLabel(Error::kNoFrameTimecode);
        if (inValue.mHigh != kLtcSyncWord) return RefusedLabel(Error::kReservedBit);
        return UnpackRow<kSt12_30, kSt12_25>(inValue.mLow, inFormat, false);
    }
    static BinaryTimecodeValueResult Pack(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
        const LtcFrameResult frame = PackLtcFrame(inLabel, inFormat);
        if (!frame) return {0, 0, frame.mError};
        std::uint64_t low = 0;
        for (unsigned i = 0; i < 8; ++i) low |= std::uint64_t{frame.mFrame.mBytes[i]} << (8 * i);
        return {low, static_cast<std::uint16_t>(frame.mFrame.mBytes[8] | frame.mFrame.mBytes[9] << 8), Error::kNone};
    }
    static BinaryTimecodeValueResult PackDay(const timecode::DayLabel& inDay, DayShape inShape) noexcept {
        unsigned frames = inDay.mFrames;
        if (UsesFramePairs(inShape.mLabelsPerSecond)) {
            if ((frames & 1) != 0) return {0, 0, Error::kNotHeld};
            frames >>= 1;
        }
        const bool system25 = Is25FrameSystem(inShape.mLabelsPerSecond);
        const bool df = inShape.mDropFrame;
        const std::uint64_t bits =
            system25 ? DayBits<kSt12_25>(inDay, frames, df, false) : DayBits<kSt12_30>(inDay, frames, df, false);
        return {WithPolarity(bits, system25), kLtcSyncWord, Error::kNone};
    }
};

// The DPX and OpenEXR time word in the packing of the format's rate. The header's user
// word is a word of its own, outside the value: the row holds no user bits.
struct TimeWordLayout {
    static constexpr unsigned kBits = 32;
    static constexpr BinaryTimecodeFramePairs kPairs = BinaryTimecodeFramePairs::kFieldMarksSecond;
    static constexpr unsigned kMaxStored = kMaxStoredFrames;
    static constexpr BinaryTimecodeParts kParts =
        PartsOfRow(kTV60, true) | PartsOfRow(kTV50, true) | PartsOfRow(kFilm24, true);
    static constexpr BinaryTimecodeParts PartsAt(const TimecodeFormat& inFormat) noexcept {
        const bool field = !UsesFramePairs(inFormat);
        switch (PackingOf(inFormat)) {
            case TimeWordPacking::kTV50: return PartsOf<kTV50>(field);
            case TimeWordPacking::kFilm24: return PartsOf<kFilm24>(field);
            case TimeWordPacking::kTV60: break;
        }
        return PartsOf<kTV60>(field);
    }
    static BinaryTimecodeLabelResult Unpack(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept {
        return UnpackTimeWord(static_cast<std::uint32_t>(inValue.mLow), 0, inFormat, PackingOf(inFormat));
    }
    static BinaryTimecodeValueResult Pack(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
        if (inLabel.mUserBits != 0) return {0, 0, Error::kNotHeld};
        const BinaryTimecodeWordResult word = PackTimeWord(inLabel, inFormat, PackingOf(inFormat));
        return ValueOf(word.mWord, word.mError);
    }
    static BinaryTimecodeValueResult PackDay(const timecode::DayLabel& inDay, DayShape inShape) noexcept {
        unsigned frames = inDay.mFrames;
        bool second = false;
        if (UsesFramePairs(inShape.mLabelsPerSecond)) {
            second = (frames & 1) != 0;
            frames >>= 1;
        }
        const bool df = inShape.mDropFrame;
        std::uint64_t bits = 0;
        switch (PackingOf(inShape.mLabelsPerSecond)) {
            case TimeWordPacking::kTV60: bits = DayBits<kTV60>(inDay, frames, df, second); break;
            case TimeWordPacking::kTV50: bits = DayBits<kTV50>(inDay, frames, false, second); break;
            case TimeWordPacking::kFilm24: bits = DayBits<kFilm24>(inDay, frames, false, second); break;
        }
        return {bits, 0, Error::kNone};
    }
};

struct GopLayout {
    static constexpr unsigned kBits = 25;
    static constexpr BinaryTimecodeFramePairs kPairs = BinaryTimecodeFramePairs::kNone;
    static constexpr unsigned kMaxStored = kGopMaxPictures;
    static constexpr BinaryTimecodeParts kParts = kBinaryTimecodePart_DropFrame;
    static constexpr BinaryTimecodeParts PartsAt(const TimecodeFormat&) noexcept { return kParts; }
    static BinaryTimecodeLabelResult Unpack(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept {
        return UnpackGopTimeCode(static_cast<std::uint32_t>(inValue.mLow), inFormat);
    }
    static BinaryTimecodeValueResult Pack(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
        const BinaryTimecodeWordResult word = PackGopTimeCode(inLabel, inFormat);
        return ValueOf(word.mWord, word.mError);
    }
    static BinaryTimecodeValueResult PackDay(const timecode::DayLabel& inDay, DayShape inShape) noexcept {
        const std::uint32_t word = (inShape.mDropFrame ? kGopDropFrame : 0) | inDay.Hours() << kGopHours |
                                   inDay.MinuteOfHour() << kGopMinutes | kGopMarker | inDay.mSeconds << kGopSeconds |
                                   inDay.mFrames;
        return {word, 0, Error::kNone};
    }
};

template <typename Layout>
constexpr BinaryTimecodeMisfit MisfitOf(const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return BinaryTimecodeMisfit::kNoFrameTimecode;
    if (inFormat.mLabelsPerSecond > MaxLabels(Layout::kMaxStored, Layout::kPairs))
        return BinaryTimecodeMisfit::kTooManyLabels;
    if (inFormat.IsDropFrame() && (Layout::PartsAt(inFormat) & kBinaryTimecodePart_DropFrame) == 0)
        return BinaryTimecodeMisfit::kNoDropFrameFlag;
    return BinaryTimecodeMisfit::kNone;
}

// The error of every entry point for a format the row does not fit.
constexpr Error RefusalOf(BinaryTimecodeMisfit inMisfit) noexcept {
    switch (inMisfit) {
        case BinaryTimecodeMisfit::kNone: return Error::kNone;
        case BinaryTimecodeMisfit::kNoFrameTimecode: return Error::kNoFrameTimecode;
        case BinaryTimecodeMisfit::kTooManyLabels:
        case BinaryTimecodeMisfit::kNoDropFrameFlag:
        case BinaryTimecodeMisfit::kNoEntryPoints: return Error::kFormatNotHeld;
    }
    return Error::kFormatNotHeld;
}

template <typename Layout>
constexpr BinaryTimecodeFit FitOf(const TimecodeFormat& inFormat) noexcept {
    const BinaryTimecodeMisfit misfit = MisfitOf<Layout>(inFormat);
    return {misfit, misfit == BinaryTimecodeMisfit::kNone ? Layout::PartsAt(inFormat) : BinaryTimecodeParts{0}};
}

// Whether a value has bits at or above the layout's.
template <typename Layout>
constexpr bool HasBitsBeyond(BinaryTimecodeValue inValue) noexcept {
    return Layout::kBits < 64 ? (inValue.mLow >> (Layout::kBits % 64)) != 0 || inValue.mHigh != 0
                              : Layout::kBits == 64 && inValue.mHigh != 0;
}

template <typename Layout>
BinaryTimecodeLabelResult ReadOf(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept {
    if (const Error error = RefusalOf(MisfitOf<Layout>(inFormat)); error != Error::kNone) return RefusedLabel(error);
    if (HasBitsBeyond<Layout>(inValue)) return RefusedLabel(Error::kReservedBit);
    return Layout::Unpack(inValue, inFormat);
}

template <typename Layout>
BinaryTimecodeValueResult WriteOf(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    if (const Error error = RefusalOf(MisfitOf<Layout>(inFormat)); error != Error::kNone) return {0, 0, error};
    return Layout::Pack(inLabel, inFormat);
}

// WriteFrameOf's value through the frame's label, for the formats the split of a day does
// not reach (formats the row refuses, labels a second without multipliers). A call of its
// own, so that the common path keeps its values in registers.
template <typename Layout>
[[gnu::noinline]] BinaryTimecodeValueResult WriteFrameThroughLabel(std::int64_t inFrame,
                                                                   const TimecodeFormat& inFormat) noexcept {
    if (const Error error = RefusalOf(MisfitOf<Layout>(inFormat)); error != Error::kNone) return {0, 0, error};
    const BinaryTimecodeLabelResult label = BinaryTimecodeLabelAtFrame(inFrame, inFormat);
    if (!label) return {0, 0, label.mError};
    return Layout::Pack(label.mLabel, inFormat);
}

// The counts of a format's labels where a row fits it and they have multipliers: the
// format checks of MisfitOf folded into a few comparisons, the labels a second and the
// drop-frame counting checked by finding their multipliers (which exist only for D < S).
// nullptr for any other format, which the caller passes to the code that says why.
template <typename Layout>
[[gnu::always_inline]] inline const timecode::LabelCounts* FittingCounts(const TimecodeFormat& inFormat) noexcept {
    constexpr std::uint32_t kMaxLabels = MaxLabels(Layout::kMaxStored, Layout::kPairs);
    static_assert(kMaxLabels <= kMaxLabelsPerSecond);
    // A rate: 1 to 2^63 - 2 ticks a frame, the zero rate's 2^63 - 1 wrapping to below 2.
    const auto ticksAndOne = static_cast<std::int64_t>(static_cast<std::uint64_t>(inFormat.mTicksPerFrame) + 1);
    if (inFormat.mForm != TimecodeForm::kTimecode || ticksAndOne <= 1 || inFormat.mLabelsPerSecond - 1 >= kMaxLabels ||
        inFormat.mLastFieldWidth > 20)
        return nullptr;
    const timecode::LabelCounts* counts = CountsOf(inFormat);
    if (counts != nullptr && counts->mDropped != 0 && (Layout::PartsAt(inFormat) & kBinaryTimecodePart_DropFrame) == 0)
        return nullptr;
    return counts;
}

// The value of a frame of the first day, non-drop and drop-frame apart, each a call of
// its own in few registers, with the drop-frame flag a constant. REQUIRES: a format the
// row fits (FittingCounts), inFrame below a day.
template <typename Layout>
[[gnu::noinline]] BinaryTimecodeValueResult WriteNonDropFrameOfDay(std::uint32_t inFrame,
                                                                   const timecode::LabelCounts& inCounts) noexcept {
    return Layout::PackDay(timecode::SplitNonDrop(inFrame, inCounts), {inCounts.mPerSecond, false});
}
template <typename Layout>
[[gnu::noinline]] BinaryTimecodeValueResult WriteDropFrameOfDay(std::uint32_t inFrame,
                                                                const timecode::LabelCounts& inCounts) noexcept {
    return Layout::PackDay(timecode::Split(inFrame, inCounts), {inCounts.mPerSecond, true});
}

template <typename Layout>
BinaryTimecodeValueResult WriteFrameOf(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept {
    const timecode::LabelCounts* counts = FittingCounts<Layout>(inFormat);
    if (counts == nullptr) [[unlikely]]
        return WriteFrameThroughLabel<Layout>(inFrame, inFormat);
    std::uint32_t frame = 0;
    if (!timecode::FrameOfDay(inFrame, Wraps(inFormat), *counts, frame)) return {0, 0, Error::kFieldOutOfRange};
    if (counts->mDropped != 0) return WriteDropFrameOfDay<Layout>(frame, *counts);
    return WriteNonDropFrameOfDay<Layout>(frame, *counts);
}

// ReadFrameOf's frame through BinaryTimecodeLabelFrame, for the formats FittingCounts does
// not take. A call of its own, as WriteFrameThroughLabel is.
template <typename Layout>
[[gnu::noinline]] BinaryTimecodeFrameResult ReadFrameThroughLabel(BinaryTimecodeValue inValue,
                                                                  const TimecodeFormat& inFormat) noexcept {
    const BinaryTimecodeLabelResult label = ReadOf<Layout>(inValue, inFormat);
    if (!label) return {0, label.mError};
    return BinaryTimecodeLabelFrame(label.mLabel, inFormat);
}

// Layout::Unpack as a call of its own, whose result comes back in registers: inlined, its
// ways out would be merged in memory, where the fields read from it wait for the stores.
template <typename Layout>
[[gnu::noinline]] BinaryTimecodeLabelResult UnpackApart(BinaryTimecodeValue inValue,
                                                        const TimecodeFormat& inFormat) noexcept {
    return Layout::Unpack(inValue, inFormat);
}

// A label the layout accepts is one of the first day that the format shows, so where the
// row fits the format its frame is the join of its fields, without the checks of
// BinaryTimecodeLabelFrame and TimecodeLabelToFrame.
template <typename Layout>
BinaryTimecodeFrameResult ReadFrameOf(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept {
    const timecode::LabelCounts* counts = FittingCounts<Layout>(inFormat);
    if (counts == nullptr) [[unlikely]]
        return ReadFrameThroughLabel<Layout>(inValue, inFormat);
    if (HasBitsBeyond<Layout>(inValue)) return {0, Error::kReservedBit};
    const BinaryTimecodeLabelResult label = UnpackApart<Layout>(inValue, inFormat);
    if (!label) return {0, label.mError};
    const BinaryTimecodeLabel& l = label.mLabel;
    std::uint64_t frame = 0;
    if (!timecode::JoinLabel(l.mHours, l.mMinutes, l.mSeconds, l.mFrames, counts->mPerSecond, counts->mDropped, frame))
        return {0, Error::kFieldOutOfRange};
    return {static_cast<std::int64_t>(frame), Error::kNone};
}

template <typename Layout>
constexpr BinaryTimecodeLayout Row(std::string_view inName, std::string_view inOtherNames, std::string_view inTitle,
                                   std::string_view inFieldName) noexcept {
    return {inName,
            inOtherNames,
            inTitle,
            inFieldName,
            static_cast<std::uint8_t>(Layout::kBits),
            static_cast<std::uint8_t>((Layout::kBits + 3) / 4),
            MaxLabels(Layout::kMaxStored, Layout::kPairs),
            kMaxHours,
            Layout::kPairs,
            Layout::kParts,
            &FitOf<Layout>,
            &ReadOf<Layout>,
            &WriteOf<Layout>,
            &WriteFrameOf<Layout>,
            &ReadFrameOf<Layout>};
}

// clang-format off
constexpr std::array kLayoutTable{
    Row<S12MLayout>("s12m", "smpte", "FFmpeg's 32-bit SMPTE word", "field"),
    Row<St12Layout>("st12", "rfc5484", "the 64-bit ST 12 layout (SDI ancillary, RFC 5484, Matroska)", "field"),
    Row<LtcLayout>("ltc", "", "the 80-bit linear timecode frame", "polarity"),
    Row<TimeWordLayout>("dpx", "exr openexr", "the DPX/OpenEXR time word", "field"),
    Row<GopLayout>("gop", "mpeg2", "the MPEG-2 group-of-pictures time_code", ""),
};
// clang-format on

constexpr char LowerAscii(char inChar) noexcept {
    return inChar >= 'A' && inChar <= 'Z' ? static_cast<char>(inChar - 'A' + 'a') : inChar;
}

constexpr bool SameNameInAnyCase(std::string_view inA, std::string_view inB) noexcept {
    if (inA.size() != inB.size()) return false;
    for (std::size_t i = 0; i < inA.size(); ++i)
        if (LowerAscii(inA[i]) != LowerAscii(inB[i])) return false;
    return true;
}

// Calls inVisit with each of a row's names, its own first, until it returns true.
template <typename Visit>
constexpr bool AnyName(const BinaryTimecodeLayout& inRow, Visit inVisit) noexcept {
    if (inVisit(inRow.mName)) return true;
    std::string_view rest = inRow.mOtherNames;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        const std::string_view name = rest.substr(0, space);
        if (!name.empty() && inVisit(name)) return true;
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return false;
}

constexpr const BinaryTimecodeLayout* FindRow(std::string_view inName) noexcept {
    for (const BinaryTimecodeLayout& row : kLayoutTable)
        if (AnyName(row, [inName](std::string_view inRowName) { return SameNameInAnyCase(inRowName, inName); }))
            return &row;
    return nullptr;
}

// The build checks the table: names lowercase, without spaces or ':' and each naming one
// row; a text long enough for the bits and within kBinaryTimecodeTextCapacity; what a row
// holds at every format of the format table within what it says it holds.
constexpr bool LayoutTableIsConsistent() noexcept {
    for (std::size_t i = 0; i < kLayoutTable.size(); ++i) {
        const BinaryTimecodeLayout& row = kLayoutTable[i];
        const bool namesSound = AnyName(row, [&](std::string_view inName) {
            for (const char c : inName)
                if (c == ':' || c == ' ' || LowerAscii(c) != c) return true;
            return FindRow(inName) != &row;
        });
        if (namesSound || row.mName.empty() || row.mTitle.empty()) return false;
        if (row.mHexDigits * 4u < row.mBits || row.mHexDigits > kBinaryTimecodeTextCapacity) return false;
        for (const TimecodeFormat& format : timecode::kTimecodeFormatTable) {
            const BinaryTimecodeFit fit = row.mFit(format);
            if ((fit.mParts & ~row.mParts) != 0) return false;
        }
    }
    return true;
}
static_assert(LayoutTableIsConsistent(), "a binary timecode layout row breaks the rules of the table");
static_assert(kLayoutTable[0].mMaxLabelsPerSecond == 80 && kLayoutTable[4].mMaxLabelsPerSecond == 64,
              "frame pairs double the 40 frames of the BCD layouts' digits");

}  // namespace

BinaryTimecodeLayoutList BinaryTimecodeLayouts() noexcept { return {kLayoutTable.data(), kLayoutTable.size()}; }

const BinaryTimecodeLayout* FindBinaryTimecodeLayout(std::string_view inName) noexcept { return FindRow(inName); }

namespace {

std::string Number(std::uint64_t inValue) {
    char digits[20];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, inValue);
    return std::string(digits, end.ptr);
}

}  // namespace

std::string BinaryTimecodeFitText(const BinaryTimecodeLayout& inLayout, const TimecodeFormat& inFormat) {
    const BinaryTimecodeFit fit = inLayout.Fit(inFormat);
    const std::string layout(inLayout.mTitle.empty() ? inLayout.mName : inLayout.mTitle);
    const std::string format = inFormat.mName.empty() ? std::string("the format") : std::string(inFormat.mName);
    switch (fit.mMisfit) {
        case BinaryTimecodeMisfit::kNone: return {};
        case BinaryTimecodeMisfit::kNoFrameTimecode:
            return layout + " holds labels of frames, and " + format + " has none";
        case BinaryTimecodeMisfit::kTooManyLabels: {
            std::string text = layout + " holds at most " + Number(inLayout.mMaxLabelsPerSecond) + " labels a second";
            if (inLayout.mFramePairs == BinaryTimecodeFramePairs::kFieldMarksSecond)
                text += " (above 30 in frame pairs)";
            if (inLayout.mFramePairs == BinaryTimecodeFramePairs::kFirstOnly)
                text += " (above 30 the first frame of each pair)";
            return text + ", and " + format + " has " + Number(inFormat.mLabelsPerSecond);
        }
        case BinaryTimecodeMisfit::kNoDropFrameFlag:
            return layout + " has no drop-frame flag at " + Number(inFormat.mLabelsPerSecond) +
                   " labels a second, and " + format + " counts drop-frame";
        case BinaryTimecodeMisfit::kNoEntryPoints: return layout + " is a row without entry points";
    }
    return layout + " does not hold " + format;
}

BinaryTimecodeValueResult ReadBinaryTimecodeText(std::string_view inText,
                                                 const BinaryTimecodeLayout& inLayout) noexcept {
    if (inText.size() != inLayout.mHexDigits || inText.size() > kBinaryTimecodeTextCapacity)
        return {0, 0, Error::kNotHexadecimal};
    std::uint64_t low = 0;
    std::uint16_t high = 0;
    for (const char c : inText) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return {0, 0, Error::kNotHexadecimal};
        }
        high = static_cast<std::uint16_t>(std::uint64_t{high} << 4 | low >> 60);
        low = low << 4 | digit;
    }
    return {low, high, Error::kNone};
}

std::size_t WriteBinaryTimecodeText(BinaryTimecodeValue inValue, const BinaryTimecodeLayout& inLayout, char* outText,
                                    std::size_t inCapacity) noexcept {
    constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t digits = inLayout.mHexDigits;
    if (digits > inCapacity || digits > kBinaryTimecodeTextCapacity) return 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const std::size_t nibble = digits - 1 - i;  // of the value, from its least significant
        const std::uint64_t part =
            nibble < 16 ? inValue.mLow >> (4 * nibble) : std::uint64_t{inValue.mHigh} >> (4 * (nibble - 16));
        outText[i] = kDigits[part & 0xF];
    }
    return digits;
}

}  // namespace vemtari
