// Binary timecode forms: names and hexadecimal text both ways. The bits are the
// library's (BinaryTimecode.h); this file only spells them.
#include <vemtari/conform/BinaryForms.h>

#include <vector>
#include <string>

#include <vemtari/conform/Errors.h>
#include <vemtari/conform/Strings.h>
#include <vemtari/TimeText.h>

namespace vemtari::conform {
namespace {

// Up to 8 hexadecimal digits as a number; false for any other character.
bool ReadHex(std::string_view inText, std::uint32_t& outValue) {
    outValue = 0;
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
        // Each digit moves the value up four bits: "1a" gives 1, then 1 x 16 + 10 = 26. A ninth
        // digit would push the first one out, so the length is the caller's to check.
        outValue = outValue << 4 | digit;
    }
    // Empty text also ends here, with the value 0; ParseUserBits turns it away beforehand.
    return true;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// inDigits lowercase hexadecimal digits of inValue into outText.
void WriteHex(std::uint64_t inValue, std::size_t inDigits, char* outText) noexcept {
    // Filled from the last digit back, so short values get leading zeros and bits above inDigits
    // digits are dropped: 0x1a in 4 digits is "001a". No terminating zero is written.
    for (std::size_t i = inDigits; i-- > 0; inValue >>= 4) outText[i] = kHexDigits[inValue & 0xF];
}

}  // namespace

// Asks for the parts left once the layout is fitted to this form's format, while UserBitsFormNames
// looks at the layout alone.
bool BinaryForm::HasUserBits() const noexcept {
    return (mLayout->Fit(mFormat).mParts & kBinaryTimecodePart_UserBits) != 0;
}

// The form keeps the address of inLayout, so the layout must outlive it. Both failures throw
// UsageError, with inCommand passed along.
BinaryForm MakeBinaryForm(const BinaryTimecodeLayout& inLayout, const TimecodeFormat* inFormat,
                          std::string_view inModeName, std::string_view inText, std::string_view inOption,
                          std::string_view inCommand) {
    const std::string head = "bad binary form for " + std::string(inOption) + ": " + Quote(inText) + ": ";
    // The null test has to come first, since Fit needs a format. Both cases share one message
    // because the remedy is the same: choose a mode with frames.
    if (inFormat == nullptr || inLayout.Fit(*inFormat).mMisfit == BinaryTimecodeMisfit::kNoFrameTimecode) {
        const std::string why = inFormat != nullptr ? BinaryTimecodeFitText(inLayout, *inFormat) : std::string();
        throw UsageError(head + std::string(inLayout.mName) +
                             " takes a timecode mode with frames, such as 25, 29.97df or 59.94df" +
                             (why.empty() ? std::string() : " (" + why + ")"),
                         std::string(inCommand));
    }
    // Any other misfit is explained by the library's text alone.
    if (!inLayout.Fit(*inFormat))
        throw UsageError(head + BinaryTimecodeFitText(inLayout, *inFormat), std::string(inCommand));
    return BinaryForm{&inLayout, *inFormat, std::string(inLayout.mName) + ":" + std::string(inModeName),
                      std::string(inModeName)};
}

std::string BinaryFormNames() {
    std::string names;
    for (const BinaryTimecodeLayout& layout : BinaryTimecodeLayouts())
        names += (names.empty() ? "" : ", ") + std::string(layout.mName) + ":";
    return names;
}

std::string UserBitsFormNames() {
    std::vector<std::string> names;
    for (const BinaryTimecodeLayout& layout : BinaryTimecodeLayouts()) {
        // Names are collected first because the joining word depends on which one is last.
        if ((layout.mParts & kBinaryTimecodePart_UserBits) != 0) names.push_back(std::string(layout.mName) + ":");
    }
    std::string text;
    // Two names read "a: and b:", three read "a:, b: and c:".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

std::optional<std::uint32_t> ParseUserBits(std::string_view inText) {
    std::uint32_t value = 0;
    // Eight digits of four bits fill the 32 bits exactly, so the size test must precede ReadHex.
    if (inText.empty() || inText.size() > 8 || !ReadHex(inText, value)) return std::nullopt;
    return value;
}

// Goes from text to value, value to label and label to time, stopping at the first step that
// fails. The label and time are stored only when the last step succeeds, so a failed result never
// carries a label without its time.
BinaryReadResult ReadBinary(std::string_view inText, const BinaryForm& inForm) noexcept {
    BinaryReadResult result;
    const BinaryTimecodeValueResult value = ReadBinaryTimecodeText(inText, *inForm.mLayout);
    if (!value) {
        // Unreadable text has a flag of its own, which ReadBinaryErrorText tests before it looks
        // at the error.
        result.mBadDigits = true;
        return result;
    }
    const TimecodeFormat& format = inForm.mFormat;
    const BinaryTimecodeLabelResult label = inForm.mLayout->Read(value.Value(), format);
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
    const BinaryTimecodeLayout& layout = *inForm.mLayout;
    BinaryTimecodeValueResult value{};
    // With neither user bits nor colour frame to add, the layout writes straight from the time.
    // Otherwise the label is made first, because those two are fields of the label.
    if (inWriting.mUserBits == 0 && !inWriting.mColorFrame) {
        value = layout.WriteTime(inTime, format);
    } else {
        BinaryTimecodeLabelResult label = BinaryTimecodeLabelAtTime(inTime, format);
        if (!label) return {0, label.mError};
        label.mLabel.mColorFrame = inWriting.mColorFrame;
        label.mLabel.mUserBits = inWriting.mUserBits;
        value = layout.Write(label.mLabel, format);
    }
    if (!value) return {0, value.mError};
    // That capacity is passed on as the room in outText, so callers must provide at least
    // kBinaryTextCapacity characters.
    return {WriteBinaryTimecodeText(value.Value(), layout, outText, kBinaryTextCapacity), BinaryTimecodeError::kNone};
}

std::string WriteBinaryErrorText(TickTime inTime, const BinaryForm& inForm, BinaryTimecodeError inError) {
    return "the time " + SecondsText(inTime) + " s has no " + inForm.mName +
           " value: " + BinaryTimecodeErrorText(inError);
}

std::string HexText(std::uint64_t inValue, std::size_t inDigits) {
    // The string gets its full length first, as WriteHex writes in place and cannot grow it.
    std::string text(inDigits, '0');
    WriteHex(inValue, inDigits, text.data());
    return text;
}

}  // namespace vemtari::conform
