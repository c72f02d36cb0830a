// Binary timecode forms of `vemtari convert` and `vemtari show`.
//
// A binary form is named FORM:MODE, MODE being a timecode mode with frames ("29.97df",
// "25"): s12m (FFmpeg's 32-bit SMPTE word, 8 hexadecimal digits), st12 (the 64-bit
// layout, 16), ltc (the 80-bit LTC frame, 20, sync word first), dpx (the DPX/OpenEXR time
// word in the packing of MODE's rate, 8) and gop (the MPEG-2 time_code, 7). Values are
// written in lowercase hexadecimal without a prefix and read in either case:
//
//   const std::optional<BinaryForm> form = ParseBinaryForm("s12m:29.97df", "--to", "convert");
//   WriteBinaryTime(time, *form, {});             // "40000001" for 01;00;00;00
//   ReadBinaryLabel("40000101", *form);           // throws ValueError: a dropped label
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vemtari/BinaryTimecode.h>

#include "Arguments.h"

namespace vemtari::cli {

enum class BinaryLayout : std::uint8_t { kS12M, kSt12, kLtc, kDpx, kGop };

struct BinaryForm {
    BinaryLayout mLayout;
    TimecodeFormat mFormat;  // MODE's row of the library's table
    std::string mName;       // "s12m:29.97df"
    std::string mModeName;   // "29.97df"

    // Hexadecimal digits of a value: 8, 16, 20, 8 or 7.
    std::size_t Digits() const noexcept;
    // "FFmpeg's 32-bit SMPTE word", "the 64-bit ST 12 layout"...
    std::string_view Title() const noexcept;
};

// The form given to inOption ("--from", "--to"), or nullopt when the option is missing
// or names no binary form; throws as ParseBinaryForm does.
std::optional<BinaryForm> BinaryFormOption(const Arguments& inArguments, std::string_view inOption,
                                           std::string_view inCommand);

// The form named by inText, or nullopt when inText does not begin with a form's name and
// ':'. Throws UsageError naming inOption of inCommand when MODE is unknown or labels no
// frames (frame counts, milliseconds, samples).
std::optional<BinaryForm> ParseBinaryForm(std::string_view inText, std::string_view inOption,
                                          std::string_view inCommand);

// The flags and user bits written into binary values: --user-bits HEX and --color-frame.
struct BinaryWriting {
    std::uint32_t mUserBits = 0;
    bool mColorFrame = false;
};

// The options' values for writing to inTo (nullopt: DST is not binary). Throws UsageError
// when they are given without a binary DST, or --user-bits for a form that has no user
// bits (s12m, dpx, whose user word is apart, gop), or is not 1 to 8 hexadecimal digits.
BinaryWriting BinaryWritingOf(const Arguments& inArguments, const std::optional<BinaryForm>& inTo,
                              std::string_view inCommand);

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
// The one-line message about a value ReadBinary refused: "'40000101' is not s12m:29.97df: ...".
std::string ReadBinaryErrorText(std::string_view inText, const BinaryForm& inForm, const BinaryReadResult& inResult);

// Enough bytes for a value of any form.
inline constexpr std::size_t kBinaryTextCapacity = 20;

struct BinaryWriteResult {
    std::size_t mSize = 0;  // bytes written, not terminated
    BinaryTimecodeError mError = BinaryTimecodeError::kNone;
    explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

// The value of the frame inTime falls in, with inWriting's flags and user bits, as lowercase
// hexadecimal into outText (kBinaryTextCapacity bytes); allocates nothing, throws nothing.
BinaryWriteResult WriteBinary(TickTime inTime, const BinaryForm& inForm, const BinaryWriting& inWriting,
                              char* outText) noexcept;
// The one-line message about a time WriteBinary refused.
std::string WriteBinaryErrorText(TickTime inTime, const BinaryForm& inForm, const BinaryWriteResult& inResult);

// The same, throwing ValueError with those messages.
TickTime ReadBinaryTime(std::string_view inText, const BinaryForm& inForm);
std::string WriteBinaryTime(TickTime inTime, const BinaryForm& inForm, const BinaryWriting& inWriting);

// `vemtari show --from FORM:MODE HEX`: every field and flag of one value, as a list or
// as JSON (--json). Returns the exit status; throws UsageError unless there is one value.
int ShowBinary(const Arguments& inArguments, const BinaryForm& inForm, std::string_view inCommand);

}  // namespace vemtari::cli
