// What every reader of FileTimecode.h shares: a bounded reader of a byte source through a
// small window, byte-order loads, the first fault and where it is, and the filling of a
// result (names, formats for rates, a label at a frame).
//
// The rules the readers keep through it:
//   - every range is checked against the file's length before it is read (Get refuses a
//     range outside the file, so a reader that forgot a check gets a fault, never a read
//     outside), and sizes and offsets are added with ranges checked in unsigned 64 bits
//     (AddRange);
//   - the first fault wins: a reader returns as soon as a call fails, and the result
//     carries that fault's error, offset and context;
//   - nothing allocates.
//
// Internal to the media library: its namespace is not exported.
#pragma once

#include <vemtari/BinaryTimecode.h>
#include <vemtari/media/FileTimecode.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vemtari::media_internal {

using media::ByteSource;
using media::FileTimecode;
using media::FileTimecodeError;
using media::FileTimecodeName;
using media::FileTimecodeResult;

// ---------------------------------------------------------------------------------------
// Byte-order loads from bytes known to be there
// ---------------------------------------------------------------------------------------

inline std::uint16_t LoadU16BE(const unsigned char* inBytes) noexcept {
    return static_cast<std::uint16_t>((inBytes[0] << 8) | inBytes[1]);
}
inline std::uint32_t LoadU32BE(const unsigned char* inBytes) noexcept {
    return (std::uint32_t{inBytes[0]} << 24) | (std::uint32_t{inBytes[1]} << 16) | (std::uint32_t{inBytes[2]} << 8) |
           std::uint32_t{inBytes[3]};
}
inline std::uint64_t LoadU64BE(const unsigned char* inBytes) noexcept {
    return (std::uint64_t{LoadU32BE(inBytes)} << 32) | LoadU32BE(inBytes + 4);
}
inline std::uint16_t LoadU16LE(const unsigned char* inBytes) noexcept {
    return static_cast<std::uint16_t>(inBytes[0] | (inBytes[1] << 8));
}
inline std::uint32_t LoadU32LE(const unsigned char* inBytes) noexcept {
    return std::uint32_t{inBytes[0]} | (std::uint32_t{inBytes[1]} << 8) | (std::uint32_t{inBytes[2]} << 16) |
           (std::uint32_t{inBytes[3]} << 24);
}
inline std::uint64_t LoadU64LE(const unsigned char* inBytes) noexcept {
    return std::uint64_t{LoadU32LE(inBytes)} | (std::uint64_t{LoadU32LE(inBytes + 4)} << 32);
}

// A four-character code as the 32-bit big-endian value of its bytes: FourCC("moov").
constexpr std::uint32_t FourCC(const char (&inCode)[5]) noexcept {
    return (std::uint32_t{static_cast<unsigned char>(inCode[0])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(inCode[1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(inCode[2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(inCode[3])};
}

// The first 14 bytes of an MXF header partition pack's key (its status follows): what the
// sniffing looks for and where the MXF reader starts.
inline constexpr unsigned char kMxfHeaderPartitionKey[14] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01,
                                                             0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02};

// Bytes read from the file at mOffset: the view Reader::Get gives. Loads past mSize give
// 0 (never a read outside); the readers check sizes before loading, so they never meet that.
struct Bytes {
    const unsigned char* mData = nullptr;
    std::size_t mSize = 0;
    std::uint64_t mOffset = 0;  // the file offset of mData[0]

    std::uint8_t U8(std::size_t inAt) const noexcept { return inAt < mSize ? mData[inAt] : 0; }
    std::uint16_t U16BE(std::size_t inAt) const noexcept { return Has(inAt, 2) ? LoadU16BE(mData + inAt) : 0; }
    std::uint32_t U32BE(std::size_t inAt) const noexcept { return Has(inAt, 4) ? LoadU32BE(mData + inAt) : 0; }
    std::uint64_t U64BE(std::size_t inAt) const noexcept { return Has(inAt, 8) ? LoadU64BE(mData + inAt) : 0; }
    std::uint16_t U16LE(std::size_t inAt) const noexcept { return Has(inAt, 2) ? LoadU16LE(mData + inAt) : 0; }
    std::uint32_t U32LE(std::size_t inAt) const noexcept { return Has(inAt, 4) ? LoadU32LE(mData + inAt) : 0; }
    std::uint64_t U64LE(std::size_t inAt) const noexcept { return Has(inAt, 8) ? LoadU64LE(mData + inAt) : 0; }
    bool Has(std::size_t inAt, std::size_t inSize) const noexcept { return inAt <= mSize && inSize <= mSize - inAt; }
};

// inStart + inSize in outEnd when it neither overflows nor passes inLimit.
inline bool AddRange(std::uint64_t inStart, std::uint64_t inSize, std::uint64_t inLimit,
                     std::uint64_t& outEnd) noexcept {
    return !__builtin_add_overflow(inStart, inSize, &outEnd) && outEnd <= inLimit;
}

// The packet size of a transport stream that opens with inBytes: 188 when a sync byte
// (0x47) opens every 188 bytes from the first, 192 when one opens every 192 bytes from the
// fifth (a 4-byte time stamp before each packet), over every packet start among the bytes
// given, of which there must be two; 0 when neither holds.
std::size_t TransportPacketSize(const unsigned char* inBytes, std::size_t inSize) noexcept;

// ---------------------------------------------------------------------------------------
// The reader
// ---------------------------------------------------------------------------------------

// Where a reading was refused.
struct Fault {
    FileTimecodeError mError = FileTimecodeError::kNone;
    std::uint64_t mOffset = 0;
    const char* mContext = "";
    int mSystemError = 0;
};

// Reads a source through one window of kWindowBytes, refilled from the first byte asked
// for whenever a range is not inside it, so that walking the headers of a file's index
// costs one read a few KiB, and a skip over media data one more. Keeps the first fault.
class Reader {
public:
    static constexpr std::size_t kWindowBytes = 4096;

    explicit Reader(ByteSource& inSource) noexcept : mSource(inSource), mSize(inSource.Size()) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::uint64_t Size() const noexcept { return mSize; }

    // inSize bytes (at most kWindowBytes) at inOffset, valid until the next Get; empty
    // (mData null) after a fault: kTruncated at inOffset when the range leaves the file
    // (or the source gives fewer bytes than it said it has), kRead when a read fails.
    Bytes Get(std::uint64_t inOffset, std::size_t inSize, const char* inContext) noexcept;

    // Records a fault unless one is recorded; returns false, for `return r.Fail(...)`.
    bool Fail(FileTimecodeError inError, std::uint64_t inOffset, const char* inContext, int inSystemError = 0) noexcept;
    bool Failed() const noexcept { return mFault.mError != FileTimecodeError::kNone; }
    const Fault& GetFault() const noexcept { return mFault; }

    // Counts the structures a reader visits: false (and kTooMany at inOffset) past
    // kFileTimecodeMaxStructures.
    bool Visit(std::uint64_t inOffset, const char* inContext) noexcept;

    // Reads done and bytes read so far.
    std::uint32_t Reads() const noexcept { return mReads; }
    std::uint64_t BytesRead() const noexcept { return mBytesRead; }

private:
    ByteSource& mSource;
    std::uint64_t mSize;
    std::uint64_t mWindowStart = 0;
    std::size_t mWindowSize = 0;
    std::uint32_t mReads = 0;
    std::uint32_t mVisits = 0;
    std::uint64_t mBytesRead = 0;
    Fault mFault;
    alignas(16) unsigned char mWindow[kWindowBytes];
};

// ---------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------

// A result for inContainer with the reader's fault, if any: then its timecodes are cleared.
FileTimecodeResult& Finish(FileTimecodeResult& ioResult, const Reader& inReader) noexcept;
// A refused result for inContainer without a reader (kWrongContainer, kBadOption).
FileTimecodeResult Refused(media::FileContainer inContainer, FileTimecodeError inError, std::uint64_t inOffset,
                           const char* inContext) noexcept;
// The refusal of a file read in the options' format when that cannot label a time
// (OptionsFormat gives nullptr, or a time word cannot count at its rate): kBadOption, the
// caller's fault, at no offset of the file.
FileTimecodeResult BadOption(media::FileContainer inContainer) noexcept;

// The next free entry of a result (value-initialised), or nullptr when it holds
// kFileTimecodeMaxTimecodes already: the timecode is then counted in mOmitted.
FileTimecode* AddTimecode(FileTimecodeResult& ioResult) noexcept;

// A name from 8-bit text: up to the first NUL; kept when valid UTF-8, else read as
// ISO 8859-1; cut at a character to kFileTimecodeNameCapacity bytes.
void SetName(FileTimecodeName& outName, const unsigned char* inText, std::size_t inSize) noexcept;
// A name from UTF-16 text of inUnits units, big-endian or not; up to the first NUL unit;
// unpaired surrogates become U+FFFD.
void SetNameUtf16(FileTimecodeName& outName, const unsigned char* inText, std::size_t inUnits,
                  bool inBigEndian) noexcept;

// The timecode format of a rate a file writes as inNumerator / inDenominator frames a
// second, labelled inLabelsPerSecond to the second (0: the rate's own), drop-frame or not.
// A rate whose frame is no whole number of ticks is first read at a legacy time scale
// (CorrectLegacyRatioTimeAtTimeScale: 2997 over 100 is 30000/1001). Refused:
// kUnsupportedRate for a zero term, a rate no timecode format counts or labels a second
// that disagree with the rate; kDropFrameUnavailable.
struct RateFormat {
    TimecodeFormat mFormat{};
    FileTimecodeError mError = FileTimecodeError::kNone;
};
RateFormat FormatForRate(std::uint64_t inNumerator, std::uint64_t inDenominator, std::uint32_t inLabelsPerSecond,
                         bool inDropFrame, TimecodeDays inDays) noexcept;

// The options' format, the "25" row for none; nullptr when it cannot label a time (not
// timecode, or without a rate or labels a second).
const TimecodeFormat* OptionsFormat(const media::FileTimecodeOptions& inOptions) noexcept;

// Sets mFormat, mFrame, mLabel and mTime of a timecode starting at frame inFrame of
// inFormat; false when the frame's start leaves 64-bit ticks.
bool SetStart(FileTimecode& outTimecode, const TimecodeFormat& inFormat, std::int64_t inFrame) noexcept;

// The start of a DPX or OpenEXR header's time word and user word (BinaryTimecode.h's
// "dpx" layout, UnpackTimeWord) at the rate of inFormat: sets outTimecode's start (SetStart)
// in inFormat labelling days kWrap, or in the same rate's other counting when the word's
// drop-frame flag says so (a 29.97 word with the flag counts in 29.97df, a 29.97df one
// without it in 29.97), and mUserBits to inUserWord (none: unset, unpacked as 0). The word
// is read in inPacking, or in the packing of the format's rate when none is given.
// Refused: kUnsupportedRate for a format whose labels the layout cannot hold (above 80
// labels a second, or none), kDropFrameUnavailable for the flag at a rate without
// drop-frame counting, kBadValue for any other word the format does not show (a digit
// above 9, a field out of range, a dropped label, a bit the packing keeps zero) or a start
// past 64-bit ticks.
FileTimecodeError SetTimeWordStart(FileTimecode& outTimecode, std::uint32_t inTimeWord,
                                   std::optional<std::uint32_t> inUserWord, const TimecodeFormat& inFormat,
                                   std::optional<TimeWordPacking> inPacking) noexcept;

}  // namespace vemtari::media_internal
