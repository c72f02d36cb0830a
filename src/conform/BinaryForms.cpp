// Binary timecode forms: names and hexadecimal text both ways. The bits are the
// library's (BinaryTimecode.h); this file only spells them.
#include <vemtari/conform/BinaryForms.h>

#include <array>
#include <string>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/conform/TimeValues.h>

namespace vemtari::conform {
namespace {

struct FormRow {
    std::string_view mPrefix;  // before ':'
    BinaryLayout mLayout;
    std::size_t mDigits;
    std::string_view mTitle;
};

constexpr std::array<FormRow, 5> kForms = {{
    {"s12m", BinaryLayout::kS12M, 8, "FFmpeg's 32-bit SMPTE word"},
    {"st12", BinaryLayout::kSt12, 16, "the 64-bit ST 12 layout (SDI ancillary, RFC 5484, Matroska)"},
    {"ltc", BinaryLayout::kLtc, 20, "the 80-bit linear timecode frame"},
    {"dpx", BinaryLayout::kDpx, 8, "the DPX/OpenEXR time word"},
    {"gop", BinaryLayout::kGop, 7, "the MPEG-2 group-of-pictures time_code"},
}};

const FormRow& RowOf(BinaryLayout inLayout) {
    for (const FormRow& row : kForms)
        if (row.mLayout == inLayout) return row;
    return kForms[0];
}

// Up to 20 hexadecimal digits as an 80-bit value (high 16 bits apart); false for any
// other character.
bool ReadHex(std::string_view inText, std::uint64_t& outLow, std::uint32_t& outHigh) {
    outLow = 0;
    outHigh = 0;
    for (const char c : inText) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        outHigh = (outHigh << 4 | static_cast<std::uint32_t>(outLow >> 60)) & 0xFFFFu;
        outLow = outLow << 4 | digit;
    }
    return true;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// inDigits lowercase hexadecimal digits of inValue into outText.
void WriteHex(std::uint64_t inValue, std::size_t inDigits, char* outText) noexcept {
    for (std::size_t i = inDigits; i-- > 0; inValue >>= 4) outText[i] = kHexDigits[inValue & 0xF];
}

}  // namespace

std::size_t BinaryForm::Digits() const noexcept { return RowOf(mLayout).mDigits; }

std::string_view BinaryForm::Title() const noexcept { return RowOf(mLayout).mTitle; }

bool BinaryForm::HasUserBits() const noexcept {
    return mLayout == BinaryLayout::kSt12 || mLayout == BinaryLayout::kLtc;
}

std::optional<BinaryLayout> FindBinaryLayout(std::string_view inPrefix) noexcept {
    for (const FormRow& row : kForms) {
        if (EqualsIgnoringAsciiCase(inPrefix, row.mPrefix)) return row.mLayout;
    }
    return std::nullopt;
}

BinaryForm MakeBinaryForm(BinaryLayout inLayout, const TimecodeFormat* inFormat, std::string_view inModeName,
                          std::string_view inText, std::string_view inOption, std::string_view inCommand) {
    const FormRow& row = RowOf(inLayout);
    if (inFormat == nullptr || !BinaryTimecodeLabelAtFrame(0, *inFormat)) {
        throw UsageError("bad binary form for " + std::string(inOption) + ": " + Quote(inText) + ": " +
                             std::string(row.mPrefix) +
                             " takes a timecode mode with frames, such as 25, 29.97df or 59.94df",
                         std::string(inCommand));
    }
    return BinaryForm{row.mLayout, *inFormat, std::string(row.mPrefix) + ":" + std::string(inModeName),
                      std::string(inModeName)};
}

std::string BinaryFormNames() {
    std::string names;
    for (const FormRow& row : kForms) names += (names.empty() ? "" : ", ") + std::string(row.mPrefix) + ":";
    return names;
}

std::optional<std::uint32_t> ParseUserBits(std::string_view inText) {
    std::uint64_t value = 0;
    std::uint32_t high = 0;
    if (inText.empty() || inText.size() > 8 || !ReadHex(inText, value, high)) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

BinaryReadResult ReadBinary(std::string_view inText, const BinaryForm& inForm) noexcept {
    BinaryReadResult result;
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    if (inText.size() != inForm.Digits() || !ReadHex(inText, low, high)) {
        result.mBadDigits = true;
        return result;
    }
    const TimecodeFormat& format = inForm.mFormat;
    BinaryTimecodeLabelResult label{};
    switch (inForm.mLayout) {
        case BinaryLayout::kS12M: label = UnpackS12MWord(static_cast<std::uint32_t>(low), format); break;
        case BinaryLayout::kSt12: label = UnpackSt12Bits(low, format); break;
        case BinaryLayout::kLtc: {
            LtcFrame frame{};
            for (int i = 0; i < 8; ++i) frame.mBytes[i] = static_cast<std::uint8_t>(low >> (8 * i));
            frame.mBytes[8] = static_cast<std::uint8_t>(high);
            frame.mBytes[9] = static_cast<std::uint8_t>(high >> 8);
            label = UnpackLtcFrame(frame, format);
            break;
        }
        case BinaryLayout::kDpx:
            label = UnpackTimeWord(static_cast<std::uint32_t>(low), 0, format, TimeWordPackingForFormat(format));
            break;
        case BinaryLayout::kGop: label = UnpackGopTimeCode(static_cast<std::uint32_t>(low), format); break;
    }
    result.mError = label.mError;
    if (!label) return result;
    const BinaryTimecodeTimeResult time = BinaryTimecodeLabelTime(label.mLabel, format);
    result.mError = time.mError;
    if (time) {
        result.mLabel = label.mLabel;
        result.mTime = time.mTime;
    }
    return result;
}

std::string ReadBinaryErrorText(std::string_view inText, const BinaryForm& inForm, bool inBadDigits,
                                BinaryTimecodeError inError) {
    if (inBadDigits) {
        return Quote(inText) + " is not " + inForm.mName + ": " + IntText(static_cast<std::int64_t>(inForm.Digits())) +
               " hexadecimal digits expected";
    }
    return Quote(inText) + " is not " + inForm.mName + ": " + BinaryTimecodeErrorText(inError);
}

BinaryWriteResult WriteBinary(TickTime inTime, const BinaryForm& inForm, const BinaryWriting& inWriting,
                              char* outText) noexcept {
    const TimecodeFormat& format = inForm.mFormat;
    BinaryTimecodeLabelResult label = BinaryTimecodeLabelAtTime(inTime, format);
    if (!label) return {0, label.mError};
    label.mLabel.mColorFrame = inWriting.mColorFrame;
    label.mLabel.mUserBits = inWriting.mUserBits;
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    BinaryTimecodeError error = BinaryTimecodeError::kNone;
    switch (inForm.mLayout) {
        case BinaryLayout::kS12M: {
            const BinaryTimecodeWordResult word = PackS12MWord(label.mLabel, format);
            low = word.mWord;
            error = word.mError;
            break;
        }
        case BinaryLayout::kSt12: {
            const BinaryTimecodeBitsResult bits = PackSt12Bits(label.mLabel, format);
            low = bits.mBits;
            error = bits.mError;
            break;
        }
        case BinaryLayout::kLtc: {
            const LtcFrameResult frame = PackLtcFrame(label.mLabel, format);
            for (int i = 0; i < 8; ++i) low |= std::uint64_t{frame.mFrame.mBytes[i]} << (8 * i);
            high = static_cast<std::uint32_t>(frame.mFrame.mBytes[8] | frame.mFrame.mBytes[9] << 8);
            error = frame.mError;
            break;
        }
        case BinaryLayout::kDpx: {
            const BinaryTimecodeWordResult word = PackTimeWord(label.mLabel, format, TimeWordPackingForFormat(format));
            low = word.mWord;
            error = word.mError;
            break;
        }
        case BinaryLayout::kGop: {
            const BinaryTimecodeWordResult word = PackGopTimeCode(label.mLabel, format);
            low = word.mWord;
            error = word.mError;
            break;
        }
    }
    if (error != BinaryTimecodeError::kNone) return {0, error};
    const std::size_t digits = inForm.Digits();
    const std::size_t lowDigits = digits > 16 ? 16 : digits;
    WriteHex(high, digits - lowDigits, outText);
    WriteHex(low, lowDigits, outText + (digits - lowDigits));
    return {digits, BinaryTimecodeError::kNone};
}

std::string WriteBinaryErrorText(TickTime inTime, const BinaryForm& inForm, BinaryTimecodeError inError) {
    return "the time " + SecondsText(inTime) + " s has no " + inForm.mName +
           " value: " + BinaryTimecodeErrorText(inError);
}

std::string HexText(std::uint64_t inValue, std::size_t inDigits) {
    std::string text(inDigits, '0');
    WriteHex(inValue, inDigits, text.data());
    return text;
}

}  // namespace vemtari::conform
