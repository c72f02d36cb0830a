// Binary timecode forms: names, hexadecimal text both ways, and the decoding that
// `vemtari show` prints. The bits are the library's (BinaryTimecode.h); this file only
// spells them.
#include "BinaryForms.h"

#include <array>
#include <cstdio>
#include <string>

#include "Diagnostics.h"
#include "Json.h"
#include "Table.h"
#include "Text.h"
#include "TimeValues.h"

namespace vemtari::cli {
namespace {

// Turns binary timecode values from hexadecimal text into a label and a time, and back. One table
// of rows ties each form's prefix to its layout, digit count and title. ParseBinaryForm picks a
// row and produces the BinaryForm that the other functions take. ReadBinary and WriteBinary carry
// a value as a low 64-bit half and a high 16-bit part, switch on the layout to call the library,
// and report failures in their result without throwing. ReadBinaryTime and WriteBinaryTime turn
// those failures into ValueError, while ShowBinary prints them and returns an exit status.
struct FormRow {
    std::string_view mPrefix;  // before ':'
    BinaryLayout mLayout;
    std::size_t mDigits;
    std::string_view mTitle;
};

// A new layout needs a row here as well as a case in the switches of ReadBinary and WriteBinary.
// The digit count is exact when reading and fixed when writing, so a gop value is seven digits
// even when it begins with zeros.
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
    // Each BinaryLayout enumerator has a row, so this line is reached only by a value outside the
    // enumeration. It lets the noexcept callers Digits and Title get a valid reference in that
    // case too.
    return kForms[0];
}

// Decides whether --user-bits is accepted. WriteBinary does not ask again: it copies the user bits
// into the label whatever the layout.
bool HasUserBits(BinaryLayout inLayout) { return inLayout == BinaryLayout::kSt12 || inLayout == BinaryLayout::kLtc; }

// Up to 20 hexadecimal digits as an 80-bit value (high 16 bits apart); false for any
// other character.
bool ReadHex(std::string_view inText, std::uint64_t& outLow, std::uint32_t& outHigh) {
    // The outputs are cleared first and then built up digit by digit, so after a false return they
    // hold the digits before the bad character and must not be used.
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
        // The top four bits of outLow move into outHigh before outLow is shifted, or they would be
        // lost. With "abcd" followed by sixteen zeros, outLow holds abcd000000000000 after 16
        // digits, and the last four steps carry a, b, c and d over, leaving outHigh at 0xabcd. The
        // mask keeps 16 bits, so a 21st digit would push the first one out unnoticed; callers
        // check the length themselves.
        outHigh = (outHigh << 4 | static_cast<std::uint32_t>(outLow >> 60)) & 0xFFFFu;
        outLow = outLow << 4 | digit;
    }
    // Empty text also gets here, with both outputs zero, so a caller that needs at least one digit
    // has to test for that.
    return true;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// inDigits lowercase hexadecimal digits of inValue into outText.
void WriteHex(std::uint64_t inValue, std::size_t inDigits, char* outText) noexcept {
    // Works from the last digit back to the first, which pads with zeros on the left: 0x1a2 in
    // four digits is "01a2". Bits above inDigits digits are dropped, no terminator is written, and
    // a count of 0 writes nothing, which WriteBinary relies on for forms of 16 digits or fewer.
    for (std::size_t i = inDigits; i-- > 0; inValue >>= 4) outText[i] = kHexDigits[inValue & 0xF];
}

std::string Hex(std::uint64_t inValue, std::size_t inDigits) {
    std::string text(inDigits, '0');
    WriteHex(inValue, inDigits, text.data());
    return text;
}

std::string ErrorMessage(std::string_view inText, const BinaryForm& inForm, BinaryTimecodeError inError) {
    return Quote(inText) + " is not " + inForm.mName + ": " + BinaryTimecodeErrorText(inError);
}

}  // namespace

std::size_t BinaryForm::Digits() const noexcept { return RowOf(mLayout).mDigits; }

std::string_view BinaryForm::Title() const noexcept { return RowOf(mLayout).mTitle; }

std::optional<BinaryForm> BinaryFormOption(const Arguments& inArguments, std::string_view inOption,
                                           std::string_view inCommand) {
    const std::string* text = inArguments.Value(inOption);
    return text != nullptr ? ParseBinaryForm(*text, inOption, inCommand) : std::nullopt;
}

std::optional<BinaryForm> ParseBinaryForm(std::string_view inText, std::string_view inOption,
                                          std::string_view inCommand) {
    const std::size_t colon = inText.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Only the first colon splits the text. The prefix is compared in lowercase, so "S12M:25"
    // names the same form as "s12m:25".
    const std::string prefix = ToLowerAscii(inText.substr(0, colon));
    for (const FormRow& row : kForms) {
        // An unknown prefix ends in nullopt, but once a prefix matches, the text is taken to be a
        // binary form and a bad mode throws.
        if (prefix != row.mPrefix) continue;
        const std::string mode = ToLowerAscii(inText.substr(colon + 1));
        const TimecodeFormat* format = FindTimecodeFormat(mode);
        // Asking for the label of frame 0 tests whether the mode labels frames at all. The null
        // check has to come first because the format is dereferenced for that question.
        if (format == nullptr || !BinaryTimecodeLabelAtFrame(0, *format)) {
            throw UsageError("bad binary form for " + std::string(inOption) + ": " + Quote(inText) + ": " +
                                 std::string(row.mPrefix) +
                                 " takes a timecode mode with frames, such as 25, 29.97df or 59.94df",
                             std::string(inCommand));
        }
        // The name is rebuilt from the table's prefix and the lowercase mode, so messages and JSON
        // show one spelling however the option was typed: "LTC:29.97DF" is reported as
        // "ltc:29.97df". The format is copied into the form.
        return BinaryForm{row.mLayout, *format, std::string(row.mPrefix) + ":" + mode, mode};
    }
    return std::nullopt;
}

BinaryWriting BinaryWritingOf(const Arguments& inArguments, const std::optional<BinaryForm>& inTo,
                              std::string_view inCommand) {
    BinaryWriting writing;
    const std::string* user = inArguments.Value("--user-bits");
    writing.mColorFrame = inArguments.Has("--color-frame");
    // Past this check, a non-null user means that inTo holds a form, which the dereferences below
    // depend on. When both options are given without a binary DST, the message names --user-bits.
    if ((user != nullptr || writing.mColorFrame) && !inTo) {
        throw UsageError(
            std::string(user != nullptr ? "--user-bits" : "--color-frame") +
                " sets a flag of a binary value: DST must be a binary form (s12m:, st12:, ltc:, dpx:, gop:)",
            std::string(inCommand));
    }
    if (user == nullptr) return writing;
    if (!HasUserBits(inTo->mLayout)) {
        throw UsageError("--user-bits: " + inTo->mName + " has no user bits (st12: and ltc: do)",
                         std::string(inCommand));
    }
    std::uint64_t value = 0;
    std::uint32_t high = 0;
    // At most 8 digits means at most 32 bits, so high stays 0 and the cast below loses nothing.
    // The empty test is needed because ReadHex accepts empty text. Shorter values are aligned to
    // the right: "1f" gives 0x0000001f.
    if (user->empty() || user->size() > 8 || !ReadHex(*user, value, high)) {
        throw UsageError("bad value for --user-bits: " + Quote(*user) + ": 1 to 8 hexadecimal digits expected",
                         std::string(inCommand));
    }
    writing.mUserBits = static_cast<std::uint32_t>(value);
    return writing;
}

// Works in two stages, bits to label and then label to time, and either can refuse the value.
// mLabel and mTime are stored only when both succeed, so callers must test the result before using
// them.
BinaryReadResult ReadBinary(std::string_view inText, const BinaryForm& inForm) noexcept {
    BinaryReadResult result;
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    // The exact length makes the narrowing casts below lossless: 8 digits fill 32 bits and the 7
    // of gop fill 28. It also keeps out the empty and overlong texts that ReadHex would accept.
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
            // Byte 0 comes from the last two digits of the text and byte 9 from the first two, so
            // the text reads from the highest byte down. A value that begins with "3ffd" gives
            // high = 0x3ffd, hence byte 8 = 0xfd and byte 9 = 0x3f. WriteBinary joins the bytes in
            // the same order, and the two must stay in step.
            for (int i = 0; i < 8; ++i) frame.mBytes[i] = static_cast<std::uint8_t>(low >> (8 * i));
            frame.mBytes[8] = static_cast<std::uint8_t>(high);
            frame.mBytes[9] = static_cast<std::uint8_t>(high >> 8);
            label = UnpackLtcFrame(frame, format);
            break;
        }
        case BinaryLayout::kDpx:
            // The packing is derived from the mode's format, and WriteBinary makes the same call.
            // Both must choose alike for a written word to read back as the same label.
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

// Looks at mBadDigits first, because ReadBinary returns in that case before any library call, with
// mError still kNone.
std::string ReadBinaryErrorText(std::string_view inText, const BinaryForm& inForm, const BinaryReadResult& inResult) {
    if (inResult.mBadDigits) {
        return Quote(inText) + " is not " + inForm.mName + ": " + IntText(static_cast<std::int64_t>(inForm.Digits())) +
               " hexadecimal digits expected";
    }
    return ErrorMessage(inText, inForm, inResult.mError);
}

// Finds the label of the frame, adds the caller's flags, packs it and only then writes digits. On
// an error outText is left untouched and the size is 0. On success the text has no terminator, so
// callers must use mSize.
BinaryWriteResult WriteBinary(TickTime inTime, const BinaryForm& inForm, const BinaryWriting& inWriting,
                              char* outText) noexcept {
    const TimecodeFormat& format = inForm.mFormat;
    BinaryTimecodeLabelResult label = BinaryTimecodeLabelAtTime(inTime, format);
    if (!label) return {0, label.mError};
    // The time alone determines neither the colour frame flag nor the user bits, so both are put
    // into the label before it is packed. BinaryWritingOf leaves the user bits at 0 for layouts
    // that have none.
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
            // Each byte is widened to 64 bits before the shift, since the last one moves by 56
            // places, beyond the width of an int. Bytes 8 and 9 do not fit in low and go to high.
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
    // One test after the switch serves all layouts and keeps the bits of a failed packing from
    // being written out.
    if (error != BinaryTimecodeError::kNone) return {0, error};
    const std::size_t digits = inForm.Digits();
    // Splits the digits between the two parts: 20 digits are 4 from high and then 16 from low,
    // while 7 digits are none from high and 7 from low.
    const std::size_t lowDigits = digits > 16 ? 16 : digits;
    WriteHex(high, digits - lowDigits, outText);
    WriteHex(low, lowDigits, outText + (digits - lowDigits));
    return {digits, BinaryTimecodeError::kNone};
}

std::string WriteBinaryErrorText(TickTime inTime, const BinaryForm& inForm, const BinaryWriteResult& inResult) {
    return "the time " + SecondsText(inTime) + " s has no " + inForm.mName +
           " value: " + BinaryTimecodeErrorText(inResult.mError);
}

TickTime ReadBinaryTime(std::string_view inText, const BinaryForm& inForm) {
    const BinaryReadResult result = ReadBinary(inText, inForm);
    if (!result) throw ValueError(ReadBinaryErrorText(inText, inForm, result));
    return result.mTime;
}

std::string WriteBinaryTime(TickTime inTime, const BinaryForm& inForm, const BinaryWriting& inWriting) {
    char text[kBinaryTextCapacity];
    const BinaryWriteResult result = WriteBinary(inTime, inForm, inWriting, text);
    if (!result) throw ValueError(WriteBinaryErrorText(inTime, inForm, result));
    // The length is passed because the buffer is not terminated.
    return std::string(text, result.mSize);
}

// A wrong number of values throws UsageError, while a value that cannot be read is printed as an
// error and gives the value-failed status. Everything shown is worked out before the choice
// between JSON and list, so both report the same decoded label.
int ShowBinary(const Arguments& inArguments, const BinaryForm& inForm, std::string_view inCommand) {
    const auto& texts = inArguments.Positionals();
    if (texts.size() != 1) {
        throw UsageError("'vemtari show' takes one value, not " + IntText(static_cast<std::int64_t>(texts.size())),
                         std::string(inCommand));
    }
    const std::string_view inText = Trim(texts[0]);
    const bool inJson = inArguments.Json();
    const ValueScope scope("argument 1");
    const BinaryReadResult read = ReadBinary(inText, inForm);
    if (!read) {
        PrintError(ReadBinaryErrorText(inText, inForm, read));
        return kExitStatus_ValueFailed;
    }
    const BinaryTimecodeLabel& label = read.mLabel;
    const TickTime time = read.mTime;
    // ReadBinary has already turned this label into a time with the same format, so the frame
    // number is taken without testing for an error.
    const std::int64_t frame = BinaryTimecodeLabelFrame(label, inForm.mFormat).mFrame;
    char text[kTimecodeTextCapacity];
    const TimecodeWriteResult written = WriteTimecode(time, inForm.mFormat, 0, text, sizeof text);
    const std::string timecode(text, written.mSize);
    const auto flag = [](bool inSet) { return std::string(inSet ? "yes" : "no"); };
    const std::string groups = [&label] {
        std::string list;
        for (unsigned group = 1; group <= 8; ++group) {
            if (group > 1) list.push_back(' ');
            // BinaryGroup's result indexes the digit table directly, so it has to lie between 0
            // and 15.
            list.push_back(kHexDigits[label.BinaryGroup(group)]);
        }
        return list;
    }();
    // Above 30 labels a second the list adds a note on halved frame numbers: by that scheme frame
    // 31 is stored as 15 with the field bit set. A mode of exactly 30 gets no note, and the JSON
    // output never carries it.
    const bool pairs = inForm.mFormat.mLabelsPerSecond > 30;
    // The label keeps this bit in mField for every layout, but an LTC frame uses it as polarity
    // correction. The JSON key changes with it, so a script has to look for "polarity" with ltc
    // and "field" with the others.
    const std::string fieldName = inForm.mLayout == BinaryLayout::kLtc ? "polarity" : "field";
    if (inJson) {
        JsonWriter json(stdout);
        json.BeginObject();
        json.Field("input", inText).Field("form", inForm.mName).Field("layout", inForm.Title());
        json.Field("hours", int{label.mHours}).Field("minutes", int{label.mMinutes});
        json.Field("seconds", int{label.mSeconds}).Field("frames", int{label.mFrames});
        json.Key("drop_frame").Bool(label.mDropFrame);
        json.Key("color_frame").Bool(label.mColorFrame);
        json.Key(fieldName).Bool(label.mField);
        json.Key("bgf0").Bool((label.mBinaryGroupFlags & kBinaryGroupFlag0) != 0);
        json.Key("bgf1").Bool((label.mBinaryGroupFlags & kBinaryGroupFlag1) != 0);
        json.Key("bgf2").Bool((label.mBinaryGroupFlags & kBinaryGroupFlag2) != 0);
        // Written as a string of eight digits, which keeps the leading zeros that a JSON number
        // would lose.
        json.Field("user_bits", Hex(label.mUserBits, 8));
        json.Field("timecode", timecode).Field("frame", static_cast<long>(frame));
        json.Field("ticks", static_cast<long>(time.GetTicks()));
        json.EndObject();
        json.Finish();
        return kExitStatus_Success;
    }
    PrintFields(stdout, {
                            {"value", std::string(inText) + " in " + inForm.mName + ", " + std::string(inForm.Title())},
                            {"hours", IntText(label.mHours)},
                            {"minutes", IntText(label.mMinutes)},
                            {"seconds", IntText(label.mSeconds)},
                            {"frames", IntText(label.mFrames) +
                                           (pairs ? " (stored halved, the field bit marking odd frames)" : "")},
                            {"drop frame", flag(label.mDropFrame)},
                            {"color frame", flag(label.mColorFrame)},
                            {fieldName, flag(label.mField)},
                            {"BGF0 BGF1 BGF2", IntText((label.mBinaryGroupFlags & kBinaryGroupFlag0) != 0) + " " +
                                                   IntText((label.mBinaryGroupFlags & kBinaryGroupFlag1) != 0) + " " +
                                                   IntText((label.mBinaryGroupFlags & kBinaryGroupFlag2) != 0)},
                            {"user bits", Hex(label.mUserBits, 8) + " (groups 1 to 8: " + groups + ")"},
                            {"timecode", timecode},
                            {"frame", IntText(frame) + " at " + inForm.mModeName},
                        });
    return kExitStatus_Success;
}

}  // namespace vemtari::cli
