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
    {24, 28, 16, 20, 8, 12, 0, 4, 30, 31, 23, 15, 6, 7, false},                 // SMPTE word, 30
    {24, 28, 16, 20, 8, 12, 0, 4, 30, 31, 7, 23, 6, 15, false},                 // SMPTE word, 25
    {0, 8, 16, 24, 32, 40, 48, 56, 10, 11, 27, 43, 58, 59, true},               // 64-bit, 30
    {0, 8, 16, 24, 32, 40, 48, 56, 10, 11, 59, 27, 58, 43, true},               // 64-bit, 25
    {0, 4, 8, 12, 16, 20, 24, 28, 6, 7, 15, 23, 30, 31, false},                 // TV60
    {0, 4, 8, 12, 16, 20, 24, 28, kNoBit, 7, 31, 15, 30, 23, false},            // TV50
    {0, 4, 8, 12, 16, 20, 24, 28, kNoBit, kNoBit, 15, 23, 30, 31, false},       // FILM24
}};

constexpr std::uint64_t Bit(std::int8_t inBit) noexcept {
    return inBit == kNoBit ? 0 : std::uint64_t{1} << inBit;
}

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

// Binary group n (1 to 8) of a 32-bit user word to the nibble at bit 8(n-1)+4 and back.
constexpr std::uint64_t SpreadUserBits(std::uint32_t inUserBits) noexcept {
    std::uint64_t spread = 0;
    for (unsigned group = 0; group < 8; ++group)
        spread |= std::uint64_t{(inUserBits >> (4 * group)) & 0xFu} << (8 * group + 4);
    return spread;
}
constexpr std::uint32_t GatherUserBits(std::uint64_t inBits) noexcept {
    std::uint32_t user = 0;
    for (unsigned group = 0; group < 8; ++group)
        user |= static_cast<std::uint32_t>((inBits >> (8 * group + 4)) & 0xFu) << (4 * group);
    return user;
}
static_assert(SpreadUserBits(0x87654321u) == 0x8070605040302010ULL);
static_assert(GatherUserBits(SpreadUserBits(0x9ABCDEF1u)) == 0x9ABCDEF1u);

constexpr std::uint64_t Bcd(std::uint32_t inValue, std::uint8_t inUnits, std::uint8_t inTens) noexcept {
    return std::uint64_t{inValue % 10} << inUnits | std::uint64_t{inValue / 10} << inTens;
}

// The label as the row stores it: frames already halved where pairs apply, mField the
// field bit's value.
struct Encoded {
    std::uint64_t mBits;
    Error mError;
};

constexpr Encoded Encode(const BinaryTimecodeLabel& inLabel, const BcdLayout& inRow) noexcept {
    // The fields are in range (CheckBinaryTimecodeLabel); frames may not fit 2 tens bits.
    if (inLabel.mFrames > 39) return {0, Error::kNotHeld};
    if ((inLabel.mDropFrame && inRow.mDropFrame == kNoBit) || (inLabel.mColorFrame && inRow.mColorFrame == kNoBit) ||
        (inLabel.mUserBits != 0 && !inRow.mUserBits))
        return {0, Error::kNotHeld};
    std::uint64_t bits = Bcd(inLabel.mFrames, inRow.mFrameUnits, inRow.mFrameTens) |
                         Bcd(inLabel.mSeconds, inRow.mSecondUnits, inRow.mSecondTens) |
                         Bcd(inLabel.mMinutes, inRow.mMinuteUnits, inRow.mMinuteTens) |
                         Bcd(inLabel.mHours, inRow.mHourUnits, inRow.mHourTens);
    if (inLabel.mDropFrame) bits |= Bit(inRow.mDropFrame);
    if (inLabel.mColorFrame) bits |= Bit(inRow.mColorFrame);
    if (inLabel.mField) bits |= Bit(inRow.mField);
    if (inLabel.mBinaryGroupFlags & kBinaryGroupFlag0) bits |= Bit(inRow.mBgf0);
    if (inLabel.mBinaryGroupFlags & kBinaryGroupFlag1) bits |= Bit(inRow.mBgf1);
    if (inLabel.mBinaryGroupFlags & kBinaryGroupFlag2) bits |= Bit(inRow.mBgf2);
    if (inRow.mUserBits) bits |= SpreadUserBits(inLabel.mUserBits);
    return {bits, Error::kNone};
}

// Reads one BCD field; false when the units nibble is not a decimal digit.
constexpr bool ReadBcd(std::uint64_t inBits, std::uint8_t inUnits, std::uint8_t inTens, std::uint64_t inTensMask,
                       std::uint8_t& outValue) noexcept {
    const auto units = static_cast<std::uint8_t>((inBits >> inUnits) & 0xF);
    const auto tens = static_cast<std::uint8_t>((inBits >> inTens) & inTensMask);
    outValue = static_cast<std::uint8_t>(10 * tens + units);
    return units <= 9;
}

constexpr BinaryTimecodeLabelResult Decode(std::uint64_t inBits, const BcdLayout& inRow) noexcept {
    BinaryTimecodeLabelResult result{{}, Error::kNone};
    if ((inBits & ~UsedBits(inRow)) != 0) return {{}, Error::kReservedBit};
    BinaryTimecodeLabel& label = result.mLabel;
    const bool digits = ReadBcd(inBits, inRow.mFrameUnits, inRow.mFrameTens, 0x3, label.mFrames) &&
                        ReadBcd(inBits, inRow.mSecondUnits, inRow.mSecondTens, 0x7, label.mSeconds) &&
                        ReadBcd(inBits, inRow.mMinuteUnits, inRow.mMinuteTens, 0x7, label.mMinutes) &&
                        ReadBcd(inBits, inRow.mHourUnits, inRow.mHourTens, 0x3, label.mHours);
    if (!digits) return {{}, Error::kNotADigit};
    label.mDropFrame = (inBits & Bit(inRow.mDropFrame)) != 0;
    label.mColorFrame = (inBits & Bit(inRow.mColorFrame)) != 0;
    label.mField = (inBits & Bit(inRow.mField)) != 0;
    label.mBinaryGroupFlags = static_cast<std::uint8_t>(((inBits & Bit(inRow.mBgf0)) != 0 ? kBinaryGroupFlag0 : 0) |
                                                        ((inBits & Bit(inRow.mBgf1)) != 0 ? kBinaryGroupFlag1 : 0) |
                                                        ((inBits & Bit(inRow.mBgf2)) != 0 ? kBinaryGroupFlag2 : 0));
    if (inRow.mUserBits) label.mUserBits = GatherUserBits(inBits);
    return result;
}

// --- The format's part -------------------------------------------------------------

constexpr std::uint32_t kMaxLabelsPerSecond = 120;

constexpr bool LabelsFrames(const TimecodeFormat& inFormat) noexcept {
    return inFormat.mForm == TimecodeForm::kTimecode && inFormat.mTicksPerFrame > 0 &&
           inFormat.mTicksPerFrame != kFrameRate_Zero.GetTicksPerFrame() && inFormat.mLabelsPerSecond >= 1 &&
           inFormat.mLabelsPerSecond <= kMaxLabelsPerSecond;
}

// 25-frame systems place some flags elsewhere.
constexpr bool Is25FrameSystem(const TimecodeFormat& inFormat) noexcept { return inFormat.mLabelsPerSecond % 25 == 0; }

// Above 30 labels a second the layouts store frame pairs.
constexpr bool UsesFramePairs(const TimecodeFormat& inFormat) noexcept { return inFormat.mLabelsPerSecond > 30; }

constexpr Error CheckLabel(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return Error::kNoFrameTimecode;
    if (inLabel.mHours > 23 || inLabel.mMinutes > 59 || inLabel.mSeconds > 59 ||
        inLabel.mFrames >= inFormat.mLabelsPerSecond || inLabel.mBinaryGroupFlags > kBinaryGroupFlags_All)
        return Error::kFieldOutOfRange;
    if (inLabel.mDropFrame != inFormat.IsDropFrame()) return Error::kDropFrameMismatch;
    // The labels drop-frame leaves out: the first ones of each minute not divisible by ten.
    if (inLabel.mDropFrame && inLabel.mSeconds == 0 && inLabel.mMinutes % 10 != 0 &&
        inLabel.mFrames < inFormat.mDroppedLabels)
        return Error::kDroppedLabel;
    return Error::kNone;
}

// The label as a row stores it. inPairField: the field bit marks the second frame of a pair.
constexpr BinaryTimecodeLabelResult ToStored(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                                             bool inPairField) noexcept {
    if (const Error error = CheckLabel(inLabel, inFormat); error != Error::kNone) return {{}, error};
    BinaryTimecodeLabel stored = inLabel;
    if (UsesFramePairs(inFormat)) {
        const bool second = (inLabel.mFrames & 1) != 0;
        if (inPairField) {
            if (inLabel.mField) return {{}, Error::kNotHeld};
            stored.mField = second;
        } else if (second) {
            return {{}, Error::kNotHeld};
        }
        stored.mFrames = static_cast<std::uint8_t>(inLabel.mFrames >> 1);
    }
    return {stored, Error::kNone};
}

constexpr BinaryTimecodeLabelResult FromStored(BinaryTimecodeLabelResult inDecoded, const TimecodeFormat& inFormat,
                                               bool inPairField) noexcept {
    if (!inDecoded) return inDecoded;
    BinaryTimecodeLabel label = inDecoded.mLabel;
    if (UsesFramePairs(inFormat)) {
        label.mFrames = static_cast<std::uint8_t>(2 * label.mFrames + (inPairField && label.mField ? 1 : 0));
        if (inPairField) label.mField = false;
    }
    if (const Error error = CheckLabel(label, inFormat); error != Error::kNone) return {{}, error};
    return {label, Error::kNone};
}

BinaryTimecodeBitsResult PackRow(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                                 LayoutRow inRow30, LayoutRow inRow25) noexcept {
    const BinaryTimecodeLabelResult stored = ToStored(inLabel, inFormat, true);
    if (!stored) return {0, stored.mError};
    const Encoded encoded =
        Encode(stored.mLabel, kBcdLayouts[Is25FrameSystem(inFormat) ? inRow25 : inRow30]);
    return {encoded.mBits, encoded.mError};
}

BinaryTimecodeLabelResult UnpackRow(std::uint64_t inBits, const TimecodeFormat& inFormat, LayoutRow inRow30,
                                    LayoutRow inRow25) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    return FromStored(Decode(inBits, kBcdLayouts[Is25FrameSystem(inFormat) ? inRow25 : inRow30]), inFormat, true);
}

LayoutRow TimeWordRow(TimeWordPacking inPacking) noexcept {
    switch (inPacking) {
        case TimeWordPacking::kTV60: return kTV60;
        case TimeWordPacking::kTV50: return kTV50;
        case TimeWordPacking::kFilm24: return kFilm24;
    }
    return kLayoutCount;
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
    return CheckLabel(inLabel, inFormat);
}

BinaryTimecodeLabelResult BinaryTimecodeLabelAtFrame(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    const TimecodeLabel text = FrameToTimecodeLabel(inFrame, inFormat);
    if (text.mNegative || text.mHours > 23 || text.mMinutes > 59 || text.mSeconds > 59 ||
        text.mFrames >= inFormat.mLabelsPerSecond)
        return {{}, Error::kFieldOutOfRange};
    BinaryTimecodeLabel label;
    label.mHours = static_cast<std::uint8_t>(text.mHours);
    label.mMinutes = static_cast<std::uint8_t>(text.mMinutes);
    label.mSeconds = static_cast<std::uint8_t>(text.mSeconds);
    label.mFrames = static_cast<std::uint8_t>(text.mFrames);
    label.mDropFrame = inFormat.IsDropFrame();
    if (const Error error = CheckLabel(label, inFormat); error != Error::kNone) return {{}, error};
    return {label, Error::kNone};
}

BinaryTimecodeLabelResult BinaryTimecodeLabelAtTime(TickTime inTime, const TimecodeFormat& inFormat) noexcept {
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    return BinaryTimecodeLabelAtFrame(inTime.ToFrame64(inFormat.GetFrameRate()), inFormat);
}

BinaryTimecodeFrameResult BinaryTimecodeLabelFrame(const BinaryTimecodeLabel& inLabel,
                                                   const TimecodeFormat& inFormat) noexcept {
    if (const Error error = CheckLabel(inLabel, inFormat); error != Error::kNone) return {0, error};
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
    const BinaryTimecodeBitsResult bits = PackRow(inLabel, inFormat, kS12M30, kS12M25);
    return {static_cast<std::uint32_t>(bits.mBits), bits.mError};
}

BinaryTimecodeLabelResult UnpackS12MWord(std::uint32_t inWord, const TimecodeFormat& inFormat) noexcept {
    return UnpackRow(inWord, inFormat, kS12M30, kS12M25);
}

// --- 64-bit layout ---------------------------------------------------------------------

BinaryTimecodeBitsResult PackSt12Bits(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    return PackRow(inLabel, inFormat, kSt12_30, kSt12_25);
}

BinaryTimecodeLabelResult UnpackSt12Bits(std::uint64_t inBits, const TimecodeFormat& inFormat) noexcept {
    return UnpackRow(inBits, inFormat, kSt12_30, kSt12_25);
}

// --- LTC -------------------------------------------------------------------------------

LtcFrameResult PackLtcFrame(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                            LtcPolarity inPolarity) noexcept {
    BinaryTimecodeLabelResult stored = ToStored(inLabel, inFormat, false);
    if (!stored) return {{}, stored.mError};
    const BcdLayout& row = kBcdLayouts[Is25FrameSystem(inFormat) ? kSt12_25 : kSt12_30];
    if (inPolarity == LtcPolarity::kComputed) stored.mLabel.mField = false;
    const Encoded encoded = Encode(stored.mLabel, row);
    if (encoded.mError != Error::kNone) return {{}, encoded.mError};
    std::uint64_t bits = encoded.mBits;
    // An even number of zeros in the 80 bits is an even number of ones.
    if (inPolarity == LtcPolarity::kComputed && ((std::popcount(bits) + kLtcSyncOnes) & 1) != 0)
        bits |= Bit(row.mField);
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
    return FromStored(Decode(bits, kBcdLayouts[Is25FrameSystem(inFormat) ? kSt12_25 : kSt12_30]), inFormat, false);
}

// --- DPX and OpenEXR -------------------------------------------------------------------

TimeWordPacking TimeWordPackingForFormat(const TimecodeFormat& inFormat) noexcept {
    if (inFormat.mLabelsPerSecond != 0 && Is25FrameSystem(inFormat)) return TimeWordPacking::kTV50;
    if (inFormat.mLabelsPerSecond != 0 && inFormat.mLabelsPerSecond % 24 == 0) return TimeWordPacking::kFilm24;
    return TimeWordPacking::kTV60;
}

BinaryTimecodeWordResult PackTimeWord(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                                      TimeWordPacking inPacking) noexcept {
    const LayoutRow row = TimeWordRow(inPacking);
    if (row == kLayoutCount) return {0, Error::kNotHeld};
    BinaryTimecodeLabelResult stored = ToStored(inLabel, inFormat, true);
    if (!stored) return {0, stored.mError};
    stored.mLabel.mUserBits = 0;  // the user word's
    const Encoded encoded = Encode(stored.mLabel, kBcdLayouts[row]);
    return {static_cast<std::uint32_t>(encoded.mBits), encoded.mError};
}

BinaryTimecodeLabelResult UnpackTimeWord(std::uint32_t inTimeWord, std::uint32_t inUserWord,
                                         const TimecodeFormat& inFormat, TimeWordPacking inPacking) noexcept {
    const LayoutRow row = TimeWordRow(inPacking);
    if (row == kLayoutCount) return {{}, Error::kNotHeld};
    if (!LabelsFrames(inFormat)) return {{}, Error::kNoFrameTimecode};
    BinaryTimecodeLabelResult result = FromStored(Decode(inTimeWord, kBcdLayouts[row]), inFormat, true);
    if (result) result.mLabel.mUserBits = inUserWord;
    return result;
}

// --- MPEG-2 GOP time_code ----------------------------------------------------------------

BinaryTimecodeWordResult PackGopTimeCode(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept {
    if (const Error error = CheckLabel(inLabel, inFormat); error != Error::kNone) return {0, error};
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
    BinaryTimecodeLabel label;
    label.mDropFrame = (inTimeCode & kGopDropFrame) != 0;
    label.mHours = static_cast<std::uint8_t>((inTimeCode >> kGopHours) & 0x1F);
    label.mMinutes = static_cast<std::uint8_t>((inTimeCode >> kGopMinutes) & 0x3F);
    label.mSeconds = static_cast<std::uint8_t>((inTimeCode >> kGopSeconds) & 0x3F);
    label.mFrames = static_cast<std::uint8_t>(inTimeCode & kGopMaxPictures);
    if (const Error error = CheckLabel(label, inFormat); error != Error::kNone) return {{}, error};
    return {label, Error::kNone};
}

}  // namespace vemtari
