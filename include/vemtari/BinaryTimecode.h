// Binary timecode: one SMPTE ST 12-1 label (time address, flags, binary-group flags and
// 32 user bits) and the bit layouts that files and streams store it in.
//
// Each layout packs the same label as binary-coded decimal (the MPEG-2 group-of-pictures
// time code in plain binary) in its own bit order; the time address and flags are checked
// against a timecode format from TimecodeFormat.h, which also gives the flag positions
// (25-frame systems, labels a second a multiple of 25, place some flags elsewhere than
// 30-frame and 24-frame systems) and, above 30 labels a second, the frame pairs: the
// layout holds half the frame number and the field bit marks the second frame of a pair.
//
//   using namespace vemtari;
//   const TimecodeFormat& df = *FindTimecodeFormat("29.97df");
//   BinaryTimecodeLabelResult l = BinaryTimecodeLabelAtFrame(107892, df);  // 01;00;00;00
//   PackS12MWord(l.mLabel, df).mWord;                                     // 0x40000001
//   UnpackS12MWord(0x40000001, df).mLabel.mHours;                         // 1
//   UnpackS12MWord(0x40000101, df).mError;   // kDroppedLabel: 01;01;00;00 is never shown
//
// The layouts are also the rows of one table, BinaryTimecodeLayouts(), each with its name
// ("s12m", as the command-line tool spells it in "s12m:29.97df"), what it holds, and entry
// points that read and write any layout's value by its row (see "The layouts as a table").
//
// Every function here is pure, allocates nothing (but BinaryTimecodeFitText, which returns
// a string), never reads or writes out of bounds for any input, and may be called from any
// thread. A label the layout or the format cannot hold gives an error, never a different
// label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vemtari/Export.h>
#include <vemtari/Time.h>
#include <vemtari/TimecodeFormat.h>

namespace vemtari {

// ---------------------------------------------------------------------------------------
// The label
// ---------------------------------------------------------------------------------------

// Bits of BinaryTimecodeLabel::mBinaryGroupFlags.
inline constexpr std::uint8_t kBinaryGroupFlag0 = 1;  // BGF0: with BGF2, what the user bits hold
inline constexpr std::uint8_t kBinaryGroupFlag1 = 2;  // BGF1
inline constexpr std::uint8_t kBinaryGroupFlag2 = 4;  // BGF2
inline constexpr std::uint8_t kBinaryGroupFlags_All = 7;

// One ST 12-1 label. A small value, copied freely; {} is 00:00:00:00 with every flag and
// user bit clear.
struct BinaryTimecodeLabel {
    std::uint8_t mHours = 0;             // 0 to 23
    std::uint8_t mMinutes = 0;           // 0 to 59
    std::uint8_t mSeconds = 0;           // 0 to 59
    std::uint8_t mFrames = 0;            // the label's frame, below the format's labels a second
                                         // (0 to 59 at 60 fps: never the halved number a layout stores)
    bool mDropFrame = false;             // must match the format's drop-frame counting
    bool mColorFrame = false;            // color-frame flag: the label is locked to the color sequence
    bool mField = false;                 // field mark (polarity correction in LTC, phase in film);
                                         // above 30 labels a second the layouts use its bit for frame pairs
    std::uint8_t mBinaryGroupFlags = 0;  // kBinaryGroupFlag* bits
    std::uint32_t mUserBits = 0;         // binary group n (1 to 8) in bits 4(n-1) to 4(n-1)+3

    // Binary group inGroup (1 to 8) as 0 to 15; 0 for any other group number.
    constexpr std::uint32_t BinaryGroup(unsigned inGroup) const noexcept;
    // Sets binary group inGroup (1 to 8) to the low 4 bits of inValue; other group numbers change nothing.
    constexpr void SetBinaryGroup(unsigned inGroup, std::uint32_t inValue) noexcept;
};

constexpr bool operator==(const BinaryTimecodeLabel& inA, const BinaryTimecodeLabel& inB) noexcept;
constexpr bool operator!=(const BinaryTimecodeLabel& inA, const BinaryTimecodeLabel& inB) noexcept;

// ---------------------------------------------------------------------------------------
// Errors and results
// ---------------------------------------------------------------------------------------

enum class BinaryTimecodeError : std::uint8_t {
    kNone = 0,
    kNotADigit,          // a units nibble above 9
    kFieldOutOfRange,    // hours above 23, minutes or seconds above 59, frames at or above the
                         // format's labels a second, binary-group flags above 7
    kDroppedLabel,       // a label that drop-frame never shows
    kDropFrameMismatch,  // the drop-frame flag differs from the format's counting
    kNotHeld,            // the layout cannot hold the label: frames above its bits, a flag or
                         // user bits it has no place for, the second frame of a pair in LTC
    kReservedBit,        // a bit the layout fixes has the other value: an unused bit set, a
                         // wrong LTC sync word, a clear GOP marker bit, bits above the 25th
    kNoFrameTimecode,    // the format does not label frames (frame counts, feet and frames,
                         // samples, milliseconds, a row without a rate, above 120 labels a
                         // second, a format built by hand that contradicts itself)
    kFormatNotHeld,      // a layout's row refuses a format some of whose labels it cannot hold,
                         // whatever the label (BinaryTimecodeFitText says why)
    kNotHexadecimal,     // a value's text is not the layout's count of hexadecimal digits
};

// The English text of an error ("a label that drop-frame never shows"), never null.
VEMTARI_API const char* BinaryTimecodeErrorText(BinaryTimecodeError inError) noexcept;

struct BinaryTimecodeLabelResult {
    BinaryTimecodeLabel mLabel;  // the label when mError is kNone, else {}
    BinaryTimecodeError mError;
    constexpr explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

struct BinaryTimecodeWordResult {
    std::uint32_t mWord;  // 0 on failure
    BinaryTimecodeError mError;
    constexpr explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

struct BinaryTimecodeBitsResult {
    std::uint64_t mBits;  // 0 on failure
    BinaryTimecodeError mError;
    constexpr explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

struct BinaryTimecodeFrameResult {
    std::int64_t mFrame;  // 0 on failure
    BinaryTimecodeError mError;
    constexpr explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

struct BinaryTimecodeTimeResult {
    TickTime mTime;  // kTime_Zero on failure
    BinaryTimecodeError mError;
    constexpr explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

// ---------------------------------------------------------------------------------------
// Labels, frames and times
// ---------------------------------------------------------------------------------------

// kNone when inLabel is a label inFormat shows and every layout field is in range; else
// the first fault (kNoFrameTimecode, kFieldOutOfRange, kDropFrameMismatch, kDroppedLabel).
VEMTARI_API BinaryTimecodeError CheckBinaryTimecodeLabel(const BinaryTimecodeLabel& inLabel,
                                                         const TimecodeFormat& inFormat) noexcept;

// The label of frame inFrame counted in inFormat's rate from zero, the one
// FrameToTimecodeLabel gives (a wrapping format brings the frame into one day first);
// drop-frame flag from the format, other flags and user bits clear. kFieldOutOfRange for
// labels past a day or before zero in a linear format.
VEMTARI_API BinaryTimecodeLabelResult BinaryTimecodeLabelAtFrame(std::int64_t inFrame,
                                                                 const TimecodeFormat& inFormat) noexcept;
// The same for the frame inTime falls in (truncated toward zero, as WriteTimecode does).
VEMTARI_API BinaryTimecodeLabelResult BinaryTimecodeLabelAtTime(TickTime inTime,
                                                                const TimecodeFormat& inFormat) noexcept;

// The frame number of a label in inFormat (through TimecodeLabelToFrame), from zero at
// 00:00:00:00; flags and user bits play no part. The errors of CheckBinaryTimecodeLabel.
VEMTARI_API BinaryTimecodeFrameResult BinaryTimecodeLabelFrame(const BinaryTimecodeLabel& inLabel,
                                                               const TimecodeFormat& inFormat) noexcept;
// The start of that frame as a time in inFormat's rate.
VEMTARI_API BinaryTimecodeTimeResult BinaryTimecodeLabelTime(const BinaryTimecodeLabel& inLabel,
                                                             const TimecodeFormat& inFormat) noexcept;

// ---------------------------------------------------------------------------------------
// FFmpeg's 32-bit SMPTE word (av_timecode_get_smpte, AV_FRAME_DATA_S12M_TIMECODE)
// ---------------------------------------------------------------------------------------
//
// The four time bytes of ST 12-1 with hours in the low byte (the DV time code pack):
//   bits  0-3  hour units          bits 16-19  second units
//   bits  4-5  hour tens           bits 20-22  second tens
//   bit   6    BGF1                bit  23     field (30) / BGF0 (25)
//   bit   7    BGF2 (30) / field (25)
//   bits  8-11 minute units        bits 24-27  frame units
//   bits 12-14 minute tens         bits 28-29  frame tens
//   bit  15    BGF0 (30) / BGF2 (25)  bit 30   drop frame   bit 31  color frame
// "(30)" is the 30- and 24-frame systems, "(25)" the 25-frame ones. Above 30 labels a
// second the frame bits hold half the frame and the field bit is set on odd frames
// (50 fps: 00:00:00:37 is frames 18 with bit 7 set). It has no user bits.
// Example: 01;00;00;00 at 29.97 drop-frame is 0x40000001.

// The word of a label: the errors of CheckBinaryTimecodeLabel, and kNotHeld for user
// bits, frames past 39 (79 in pairs), the field flag above 30 labels a second.
VEMTARI_API BinaryTimecodeWordResult PackS12MWord(const BinaryTimecodeLabel& inLabel,
                                                  const TimecodeFormat& inFormat) noexcept;
// The label of a word: kNotADigit, or a label CheckBinaryTimecodeLabel refuses. Every
// word it accepts packs back to itself; so do the other layouts' (LTC with the polarity
// bit as given).
VEMTARI_API BinaryTimecodeLabelResult UnpackS12MWord(std::uint32_t inWord, const TimecodeFormat& inFormat) noexcept;

// ---------------------------------------------------------------------------------------
// The 64-bit layout: SDI ancillary timecode, RFC 5484, Matroska's block additions
// ---------------------------------------------------------------------------------------
//
// Bit n of the value is bit n of the ST 12-1 frame (bit 0 sent first):
//   bits  0-3  frame units         bits 32-35  minute units
//   bits  4-7  binary group 1      bits 36-39  binary group 5
//   bits  8-9  frame tens          bits 40-42  minute tens
//   bit  10    drop frame          bit  43     BGF0 (30) / BGF2 (25)
//   bit  11    color frame         bits 44-47  binary group 6
//   bits 12-15 binary group 2      bits 48-51  hour units
//   bits 16-19 second units        bits 52-55  binary group 7
//   bits 20-23 binary group 3      bits 56-57  hour tens
//   bits 24-26 second tens         bit  58     BGF1
//   bit  27    field mark (30) / BGF0 (25)   bit 59  BGF2 (30) / field mark (25)
//   bits 28-31 binary group 4      bits 60-63  binary group 8
// Above 30 labels a second, frame pairs as in the SMPTE word. Stored as bytes, byte k
// holds bits 8k to 8k+7 (little-endian order of the value).
// Example: 10:20:30:15 at 25 fps with user bits 0x87654321 is 0x8170625043302115.

// As the SMPTE word, user bits included.
VEMTARI_API BinaryTimecodeBitsResult PackSt12Bits(const BinaryTimecodeLabel& inLabel,
                                                  const TimecodeFormat& inFormat) noexcept;
VEMTARI_API BinaryTimecodeLabelResult UnpackSt12Bits(std::uint64_t inBits, const TimecodeFormat& inFormat) noexcept;

// ---------------------------------------------------------------------------------------
// The 80-bit linear timecode frame (LTC)
// ---------------------------------------------------------------------------------------
//
// Bits 0-63 as in the 64-bit layout, the field mark's bit being the biphase polarity
// correction (bit 27 in 30- and 24-frame systems, bit 59 in 25-frame ones), then the sync
// word 0011 1111 1111 1101 in bits 64-79 (bytes 0xfc 0xbf). LTC runs at up to 30 frames
// a second: above that it carries the first frame of each pair (frames halved) and cannot
// hold the second.

struct LtcFrame {
    std::uint8_t mBytes[10];  // byte k holds bits 8k (least significant) to 8k+7; byte 0 is sent first
};
constexpr bool operator==(const LtcFrame& inA, const LtcFrame& inB) noexcept;

struct LtcFrameResult {
    LtcFrame mFrame;  // all zero on failure
    BinaryTimecodeError mError;
    constexpr explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

enum class LtcPolarity : std::uint8_t {
    kComputed,  // the polarity bit is set so that the frame holds an even number of zeros
    kAsGiven,   // the polarity bit is the label's mField
};

// kNotHeld for odd frames above 30 labels a second.
VEMTARI_API LtcFrameResult PackLtcFrame(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                                        LtcPolarity inPolarity = LtcPolarity::kComputed) noexcept;
// The polarity bit comes back as mField, whatever its parity; kReservedBit for a wrong sync word.
VEMTARI_API BinaryTimecodeLabelResult UnpackLtcFrame(const LtcFrame& inFrame, const TimecodeFormat& inFormat) noexcept;

// ---------------------------------------------------------------------------------------
// The 32-bit time and user words of DPX and OpenEXR headers
// ---------------------------------------------------------------------------------------
//
// The time word reads as the hexadecimal digits HHMMSSFF; the user word is mUserBits
// (binary group 1 in bits 0-3). The flags sit in three packings:
//   bits       TV60 (60-field)   TV50 (50-field)   FILM24
//    0-3       frame units
//    4-5       frame tens
//    6         drop frame        unused, 0         unused, 0
//    7         color frame       color frame       unused, 0
//    8-11      second units
//   12-14      second tens
//   15         field/phase       BGF0              phase
//   16-19      minute units
//   20-22      minute tens
//   23         BGF0              BGF2              BGF0
//   24-27      hour units
//   28-29      hour tens
//   30         BGF1              BGF1              BGF1
//   31         BGF2              field/phase       BGF2
// Above 30 labels a second, frame pairs as in the SMPTE word (the field/phase bit marks
// the second frame). The time word of TV60 and TV50 is the byte-swapped SMPTE word.
// Example: 23:59:59:29 at 29.97 drop-frame, color frame, TV60: 0x235959e9.

enum class TimeWordPacking : std::uint8_t { kTV60, kTV50, kFilm24 };

// The packing of a format: TV50 where the labels a second are a multiple of 25, FILM24
// where they are a multiple of 24, else TV60.
VEMTARI_API TimeWordPacking TimeWordPackingForFormat(const TimecodeFormat& inFormat) noexcept;

// The time word; the user word is inLabel.mUserBits. kNotHeld for a flag the packing has
// no bit for (drop frame in TV50 and FILM24, color frame in FILM24), and for a value of
// inPacking outside the enumeration.
VEMTARI_API BinaryTimecodeWordResult PackTimeWord(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat,
                                                  TimeWordPacking inPacking) noexcept;
// The label of a time word, with inUserWord as its user bits; kReservedBit for a bit the
// packing keeps zero.
VEMTARI_API BinaryTimecodeLabelResult UnpackTimeWord(std::uint32_t inTimeWord, std::uint32_t inUserWord,
                                                     const TimecodeFormat& inFormat,
                                                     TimeWordPacking inPacking) noexcept;

// ---------------------------------------------------------------------------------------
// The 25-bit time_code of an MPEG-2 group-of-pictures header
// ---------------------------------------------------------------------------------------
//
// In plain binary, most significant bit first as the header sends it:
//   bit  24     drop_frame_flag     bit  12    marker_bit, always 1
//   bits 19-23  hours (0-23)        bits 6-11  seconds (0-59)
//   bits 13-18  minutes (0-59)      bits 0-5   pictures (frames, 0-59)
// Frames are not halved. No color-frame, field or binary-group flag, no user bits.
// Example: 01:00:00:00 at 25 fps is 0x0081000.

// kNotHeld for any flag but drop frame, for user bits and for frames above 63.
VEMTARI_API BinaryTimecodeWordResult PackGopTimeCode(const BinaryTimecodeLabel& inLabel,
                                                     const TimecodeFormat& inFormat) noexcept;
// kReservedBit for a clear marker bit or bits above the 25th; kFieldOutOfRange for hours,
// minutes or seconds beyond their range (the fields are binary, so no kNotADigit).
VEMTARI_API BinaryTimecodeLabelResult UnpackGopTimeCode(std::uint32_t inTimeCode,
                                                        const TimecodeFormat& inFormat) noexcept;

// ---------------------------------------------------------------------------------------
// The layouts as a table
// ---------------------------------------------------------------------------------------
//
// Each layout above is one row of BinaryTimecodeLayouts(): its name as the command-line
// tool spells it (the part before ':' in "s12m:29.97df"), other names it takes, its size,
// words for messages, what it can hold, and entry points that read and write its value
// (up to 80 bits, BinaryTimecodeValue), so that a caller handles any layout by its row.
// A row first asks whether the format fits (Fit): a format with a label the layout cannot
// hold is refused whatever the label, with kFormatNotHeld (or kNoFrameTimecode), and
// BinaryTimecodeFitText says why.
//
//   const BinaryTimecodeLayout& gop = *FindBinaryTimecodeLayout("GOP");
//   const TimecodeFormat& pal = *FindTimecodeFormat("25");
//   BinaryTimecodeValueResult v = gop.WriteFrame(90000, pal);      // 01:00:00:00: mLow 0x0081000
//   char text[kBinaryTimecodeTextCapacity];
//   WriteBinaryTimecodeText(v.Value(), gop, text, sizeof text);   // 7: "0081000"
//   gop.ReadText("0081000", pal).mLabel.mHours;                    // 1
//   gop.ReadFrame(v.Value(), pal).mFrame;                          // 90000
//   FindBinaryTimecodeLayout("s12m")->Fit(*FindTimecodeFormat("119.88df")).mMisfit;  // kTooManyLabels
//
// The rows, in order, with the functions above that they call:
//   s12m  (also "smpte")  the SMPTE word, PackS12MWord: 8 hexadecimal digits
//   st12  (also "rfc5484")  the 64-bit layout, PackSt12Bits: 16
//   ltc   the LTC frame, PackLtcFrame with the polarity bit computed (reading gives it
//         back as mField): 20, the sync word first
//   dpx   (also "exr", "openexr")  the time word in the packing of the format's rate,
//         PackTimeWord: 8; the header's user word is not part of the value
//   gop   (also "mpeg2")  the MPEG-2 time_code, PackGopTimeCode: 7

// What a layout holds beside the time address (bits of BinaryTimecodeParts).
using BinaryTimecodeParts = std::uint8_t;
inline constexpr BinaryTimecodeParts kBinaryTimecodePart_DropFrame = 1;         // mDropFrame
inline constexpr BinaryTimecodeParts kBinaryTimecodePart_ColorFrame = 2;        // mColorFrame
inline constexpr BinaryTimecodeParts kBinaryTimecodePart_Field = 4;             // mField
inline constexpr BinaryTimecodeParts kBinaryTimecodePart_BinaryGroupFlags = 8;  // mBinaryGroupFlags
inline constexpr BinaryTimecodeParts kBinaryTimecodePart_UserBits = 16;         // mUserBits

// How a layout stores the frames of a format above 30 labels a second.
enum class BinaryTimecodeFramePairs : std::uint8_t {
    kNone,              // the frame number whole, at any rate (the MPEG-2 time_code)
    kFieldMarksSecond,  // half the frame number; the field bit marks the second frame of a pair
    kFirstOnly,         // half the frame number of the first frame of each pair; the second is not held (LTC)
};

// Why a layout does not hold a format.
enum class BinaryTimecodeMisfit : std::uint8_t {
    kNone = 0,
    kNoFrameTimecode,  // the format labels no frames (see BinaryTimecodeError::kNoFrameTimecode)
    kTooManyLabels,    // more labels a second than the layout's frame digits hold (mMaxLabelsPerSecond)
    kNoDropFrameFlag,  // drop-frame counting, and no drop-frame bit in the layout at the format's rate
    kNoEntryPoints,    // a row built by hand without entry points
};

// Whether a layout holds every label of a day of a format, and what else it holds there.
struct BinaryTimecodeFit {
    BinaryTimecodeMisfit mMisfit;
    BinaryTimecodeParts mParts;  // kBinaryTimecodePart_* bits at this format; 0 when it does not fit
    constexpr explicit operator bool() const noexcept { return mMisfit == BinaryTimecodeMisfit::kNone; }
};

// A value of any layout, up to 80 bits. A small value, copied freely.
struct BinaryTimecodeValue {
    std::uint64_t mLow = 0;   // bits 0 to 63 (LTC: byte k of the frame in bits 8k to 8k+7)
    std::uint16_t mHigh = 0;  // bits 64 to 79: LTC's sync word, 0xbffc; 0 in the other layouts
};
constexpr bool operator==(BinaryTimecodeValue inA, BinaryTimecodeValue inB) noexcept;
constexpr bool operator!=(BinaryTimecodeValue inA, BinaryTimecodeValue inB) noexcept;

// A value or why not, in 16 bytes, so that it comes back from a call in two registers.
struct BinaryTimecodeValueResult {
    std::uint64_t mLow;   // the value's bits 0 to 63; 0 on failure
    std::uint16_t mHigh;  // its bits 64 to 79; 0 on failure
    BinaryTimecodeError mError;
    constexpr BinaryTimecodeValue Value() const noexcept { return {mLow, mHigh}; }
    constexpr explicit operator bool() const noexcept { return mError == BinaryTimecodeError::kNone; }
};

// Enough digits for a value of any row.
inline constexpr std::size_t kBinaryTimecodeTextCapacity = 20;

// One layout. The rows of the table are constants; a row built by hand whose entry points
// are null refuses every format (kNoEntryPoints, kFormatNotHeld).
struct BinaryTimecodeLayout {
    std::string_view mName;        // "s12m": the tool's spelling before ':'
    std::string_view mOtherNames;  // further names FindBinaryTimecodeLayout takes, separated by spaces; may be empty
    std::string_view mTitle;       // "FFmpeg's 32-bit SMPTE word": the layout in a message
    std::string_view mFieldName;   // what mField is in this layout ("field", LTC's "polarity"); empty where it has none
    std::uint8_t mBits;            // significant bits of a value (32, 64, 80, 32, 25); the others must be 0
    std::uint8_t mHexDigits;       // digits of a value's text (8, 16, 20, 8, 7)
    std::uint32_t mMaxLabelsPerSecond;  // the most labels a second of a format it holds (80; the MPEG-2 time_code 64)
    std::uint8_t mMaxHours;             // the largest hours it holds: 23 in every layout, a day of labels
    BinaryTimecodeFramePairs mFramePairs;
    BinaryTimecodeParts mParts;  // what it holds at some rate (Fit says what at a format's)

    // Whether the layout holds every label of a day of inFormat; a linear format's labels
    // past the first day are refused label by label (kFieldOutOfRange).
    BinaryTimecodeFit (*mFit)(const TimecodeFormat& inFormat) noexcept;
    // The label of a value: the errors of the layout's Unpack function, and kReservedBit for
    // bits at or above mBits.
    BinaryTimecodeLabelResult (*mRead)(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept;
    // The value of a label: the errors of the layout's Pack function, and kNotHeld for any
    // part of the label the value has no place for (but LTC's mField, its polarity bit,
    // which writing computes).
    BinaryTimecodeValueResult (*mWrite)(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) noexcept;
    // The value of frame inFrame counted in the format's rate, as mWrite writes
    // BinaryTimecodeLabelAtFrame's label (flags and user bits clear), without building it.
    BinaryTimecodeValueResult (*mWriteFrame)(std::int64_t inFrame, const TimecodeFormat& inFormat) noexcept;
    // The frame number of a value's label, as BinaryTimecodeLabelFrame gives it for mRead's
    // label (mRead's errors for a value it refuses), without building the label.
    BinaryTimecodeFrameResult (*mReadFrame)(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) noexcept;

    // The entry points, refusing where one is null. Every format the row refuses is refused
    // whatever the value, label or frame: kNoFrameTimecode or kFormatNotHeld.
    BinaryTimecodeFit Fit(const TimecodeFormat& inFormat) const noexcept;
    BinaryTimecodeLabelResult Read(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) const noexcept;
    BinaryTimecodeValueResult Write(const BinaryTimecodeLabel& inLabel, const TimecodeFormat& inFormat) const noexcept;
    BinaryTimecodeValueResult WriteFrame(std::int64_t inFrame, const TimecodeFormat& inFormat) const noexcept;
    BinaryTimecodeFrameResult ReadFrame(BinaryTimecodeValue inValue, const TimecodeFormat& inFormat) const noexcept;
    // The same for the frame inTime falls in (truncated toward zero, as WriteTimecode does).
    BinaryTimecodeValueResult WriteTime(TickTime inTime, const TimecodeFormat& inFormat) const noexcept;
    // The label of a value's text (ReadBinaryTimecodeText, then Read).
    BinaryTimecodeLabelResult ReadText(std::string_view inText, const TimecodeFormat& inFormat) const noexcept;
};

// The rows of the table, in order. Iterate with range-for.
struct BinaryTimecodeLayoutList {
    const BinaryTimecodeLayout* mBegin;
    std::size_t mSize;
    constexpr const BinaryTimecodeLayout* begin() const noexcept { return mBegin; }
    constexpr const BinaryTimecodeLayout* end() const noexcept { return mBegin + mSize; }
    constexpr std::size_t size() const noexcept { return mSize; }
};
VEMTARI_API BinaryTimecodeLayoutList BinaryTimecodeLayouts() noexcept;

// The row named inName or one of its other names, in any ASCII case ("s12m", "GOP",
// "OpenEXR"), or nullptr.
VEMTARI_API const BinaryTimecodeLayout* FindBinaryTimecodeLayout(std::string_view inName) noexcept;

// Why inLayout does not hold inFormat, as one English clause for a message ("FFmpeg's
// 32-bit SMPTE word holds at most 80 labels a second (above 30 in frame pairs), and
// 119.88df has 120"); empty when it does. Allocates the string.
VEMTARI_API std::string BinaryTimecodeFitText(const BinaryTimecodeLayout& inLayout, const TimecodeFormat& inFormat);

// A value's text: exactly inLayout.mHexDigits hexadecimal digits (either case), most
// significant first, no prefix. kNotHexadecimal for any other text (and for a row of more
// than kBinaryTimecodeTextCapacity digits); bits above mBits are left to Read to refuse.
VEMTARI_API BinaryTimecodeValueResult ReadBinaryTimecodeText(std::string_view inText,
                                                             const BinaryTimecodeLayout& inLayout) noexcept;
// Writes inLayout.mHexDigits lowercase hexadecimal digits of inValue into outText (not
// terminated) and returns their count; 0, with nothing written, when inCapacity is less
// (kBinaryTimecodeTextCapacity always suffices).
VEMTARI_API std::size_t WriteBinaryTimecodeText(BinaryTimecodeValue inValue, const BinaryTimecodeLayout& inLayout,
                                                char* outText, std::size_t inCapacity) noexcept;

// =======================================================================================
// Implementation details below.
// =======================================================================================

constexpr std::uint32_t BinaryTimecodeLabel::BinaryGroup(unsigned inGroup) const noexcept {
    if (inGroup < 1 || inGroup > 8) return 0;
    return (mUserBits >> (4 * (inGroup - 1))) & 0xFu;
}

constexpr void BinaryTimecodeLabel::SetBinaryGroup(unsigned inGroup, std::uint32_t inValue) noexcept {
    if (inGroup < 1 || inGroup > 8) return;
    const unsigned shift = 4 * (inGroup - 1);
    mUserBits = (mUserBits & ~(0xFu << shift)) | ((inValue & 0xFu) << shift);
}

constexpr bool operator==(const BinaryTimecodeLabel& inA, const BinaryTimecodeLabel& inB) noexcept {
    return inA.mHours == inB.mHours && inA.mMinutes == inB.mMinutes && inA.mSeconds == inB.mSeconds &&
           inA.mFrames == inB.mFrames && inA.mDropFrame == inB.mDropFrame && inA.mColorFrame == inB.mColorFrame &&
           inA.mField == inB.mField && inA.mBinaryGroupFlags == inB.mBinaryGroupFlags && inA.mUserBits == inB.mUserBits;
}

constexpr bool operator!=(const BinaryTimecodeLabel& inA, const BinaryTimecodeLabel& inB) noexcept {
    return !(inA == inB);
}

constexpr bool operator==(const LtcFrame& inA, const LtcFrame& inB) noexcept {
    for (int i = 0; i < 10; ++i)
        if (inA.mBytes[i] != inB.mBytes[i]) return false;
    return true;
}

constexpr bool operator==(BinaryTimecodeValue inA, BinaryTimecodeValue inB) noexcept {
    return inA.mLow == inB.mLow && inA.mHigh == inB.mHigh;
}

constexpr bool operator!=(BinaryTimecodeValue inA, BinaryTimecodeValue inB) noexcept { return !(inA == inB); }

inline BinaryTimecodeFit BinaryTimecodeLayout::Fit(const TimecodeFormat& inFormat) const noexcept {
    return mFit != nullptr ? mFit(inFormat) : BinaryTimecodeFit{BinaryTimecodeMisfit::kNoEntryPoints, 0};
}

inline BinaryTimecodeLabelResult BinaryTimecodeLayout::Read(BinaryTimecodeValue inValue,
                                                            const TimecodeFormat& inFormat) const noexcept {
    if (mRead == nullptr) return {{}, BinaryTimecodeError::kFormatNotHeld};
    return mRead(inValue, inFormat);
}

inline BinaryTimecodeValueResult BinaryTimecodeLayout::Write(const BinaryTimecodeLabel& inLabel,
                                                             const TimecodeFormat& inFormat) const noexcept {
    if (mWrite == nullptr) return {0, 0, BinaryTimecodeError::kFormatNotHeld};
    return mWrite(inLabel, inFormat);
}

inline BinaryTimecodeValueResult BinaryTimecodeLayout::WriteFrame(std::int64_t inFrame,
                                                                  const TimecodeFormat& inFormat) const noexcept {
    if (mWriteFrame == nullptr) return {0, 0, BinaryTimecodeError::kFormatNotHeld};
    return mWriteFrame(inFrame, inFormat);
}

inline BinaryTimecodeFrameResult BinaryTimecodeLayout::ReadFrame(BinaryTimecodeValue inValue,
                                                                 const TimecodeFormat& inFormat) const noexcept {
    if (mReadFrame == nullptr) return {0, BinaryTimecodeError::kFormatNotHeld};
    return mReadFrame(inValue, inFormat);
}

inline BinaryTimecodeValueResult BinaryTimecodeLayout::WriteTime(TickTime inTime,
                                                                 const TimecodeFormat& inFormat) const noexcept {
    // A format the row refuses has no frames to count (or no rate): WriteFrame refuses it.
    if (!Fit(inFormat)) return WriteFrame(0, inFormat);
    return WriteFrame(inTime.ToFrame64(inFormat.GetFrameRate()), inFormat);
}

inline BinaryTimecodeLabelResult BinaryTimecodeLayout::ReadText(std::string_view inText,
                                                                const TimecodeFormat& inFormat) const noexcept {
    const BinaryTimecodeValueResult value = ReadBinaryTimecodeText(inText, *this);
    if (!value) return {{}, value.mError};
    return Read(value.Value(), inFormat);
}

}  // namespace vemtari
