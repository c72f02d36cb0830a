// Binary timecode forms of the conversions: names, and values as hexadecimal text in both
// directions, for `vemtari convert`, `vemtari show` and Python's vemtari.convert.
//
// A binary form is named FORM:MODE, MODE being a timecode mode with frames ("29.97df",
// "25") and FORM the name of a row of the value library's table of binary layouts
// (BinaryTimecodeLayouts(): s12m, st12, ltc, dpx, gop and their other names). A layout that
// cannot hold every label of MODE is refused when the name is read, with the reason
// ("s12m:119.88df": the SMPTE word holds at most 80 labels a second). Values are written in
// lowercase hexadecimal without a prefix, as many digits as the layout's value has, and read
// in either case:
//
//   const BinaryForm form = *ParseTimeMode("s12m:29.97df", "--to", "convert").mBinary;
//   char text[kBinaryTextCapacity];
//   WriteBinary(time, form, {}, text);          // "40000001" for 01;00;00;00
//   ReadBinary("40000101", form).mError;        // kDroppedLabel
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vemtari/BinaryTimecode.h>

namespace vemtari::conform {

// A layout of the value library's table with the format of its values. A value, copied
// freely; mLayout points into the library's constant table.
struct BinaryForm {
    const BinaryTimecodeLayout* mLayout;  // the row of BinaryTimecodeLayouts()
    TimecodeFormat mFormat;               // MODE's format
    std::string mName;                    // "s12m:29.97df"
    std::string mModeName;                // "29.97df"

    // Hexadecimal digits of a value: 8, 16, 20, 8 or 7.
    std::size_t Digits() const noexcept { return mLayout->mHexDigits; }
    // "FFmpeg's 32-bit SMPTE word", "the 64-bit ST 12 layout"...
    std::string_view Title() const noexcept { return mLayout->mTitle; }
    // Whether values of the form hold user bits at its format (st12 and ltc).
    bool HasUserBits() const noexcept;
};

// The form of inLayout for a timecode format, named inLayout.mName + ":" + inModeName.
// Throws UsageError naming inText, inOption and inCommand when the layout does not hold
// every label of the format (the reason from BinaryTimecodeFitText), or inFormat is nullptr
// (a mode that is no timecode with frames: frame counts, milliseconds, samples).
BinaryForm MakeBinaryForm(const BinaryTimecodeLayout& inLayout, const TimecodeFormat* inFormat,
                          std::string_view inModeName, std::string_view inText, std::string_view inOption,
                          std::string_view inCommand);

// The forms' names for a message, from the layout table: "s12m:, st12:, ltc:, dpx:, gop:".
std::string BinaryFormNames();
// The names of the forms whose values hold user bits at some rate: "st12: and ltc:".
std::string UserBitsFormNames();

// The flags and user bits written into binary values (--user-bits HEX, --color-frame).
struct BinaryWriting {
    std::uint32_t mUserBits = 0;
    bool mColorFrame = false;
};

// Up to 8 hexadecimal digits as user bits; nullopt for anything else.
std::optional<std::uint32_t> ParseUserBits(std::string_view inText);

// One value read: its label and the start of the frame it labels, or why not.
struct BinaryReadResult {
    BinaryTimecodeLabel mLabel;
    TickTime mTime;
    bool mBadDigits = false;  // not the form's count of hexadecimal digits
    BinaryTimecodeError mError = BinaryTimecodeError::kNone;
    explicit operator bool() const noexcept { return !mBadDigits && mError == BinaryTimecodeError::kNone; }
};

// Reads one value's hexadecimal digits (either case); allocates nothing, throws nothing.
BinaryReadResult ReadBinary(std::string_view inText, const BinaryForm& inForm) noexcept;
// The one-line message about a value ReadBinary refused: "'40000101' is not s12m:29.97df: ...";
// inBadDigits: it is not the form's count of hexadecimal digits.
std::string ReadBinaryErrorText(std::string_view inText, const BinaryForm& inForm, bool inBadDigits,
                                BinaryTimecodeError inError);

// Enough bytes for a value of any form.
inline constexpr std::size_t kBinaryTextCapacity = kBinaryTimecodeTextCapacity;

struct BinaryWriteResult {
    std::size_t mSize = 0;  // bytes written, not terminated
    BinaryTimecodeError mError = BinaryTimecodeError::kNone;
    explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

// The value of the frame inTime falls in, with inWriting's flags and user bits, as lowercase
// hexadecimal into outText (kBinaryTextCapacity bytes); allocates nothing, throws nothing.
BinaryWriteResult WriteBinary(TickTime inTime, const BinaryForm& inForm, const BinaryWriting& inWriting,
                              char* outText) noexcept;
// The one-line message about a time WriteBinary refused with inError.
std::string WriteBinaryErrorText(TickTime inTime, const BinaryForm& inForm, BinaryTimecodeError inError);

// inDigits lowercase hexadecimal digits of inValue.
std::string HexText(std::uint64_t inValue, std::size_t inDigits);

}  // namespace vemtari::conform
