// MPEG-1 and MPEG-2 video's start timecode: the first GOP header's time code (see
// include/vemtari/media/FileTimecode.h).
//
// The video. An elementary stream is a sequence of start codes (00 00 01 and a value byte)
// each followed by its fields. The reader scans for them and reads three: the sequence
// header (B3: 12-bit width and height, 4-bit aspect ratio, then the 4-bit frame_rate_code
// of the rates 24000/1001, 24, 25, 30000/1001, 30, 50, 60000/1001 and 60), the sequence
// extension of MPEG-2 (B5 with identifier 1, the first start code after the sequence
// header: its sixth byte holds frame_rate_extension_n in bits 6-5 and
// frame_rate_extension_d in bits 4-0, the rate being the code's times (n + 1) / (d + 1);
// MPEG-1 has none), and the GOP header (B8: drop_frame_flag, 5-bit hours, 6-bit minutes, a
// marker bit, 6-bit seconds, 6-bit pictures). The first GOP header after a sequence header
// gives the timecode at that header's rate; a GOP header before any sequence header (a
// stream cut in the middle) is passed over, and a sequence end code (B7) asks for a new
// sequence header. The marker bit is not checked: some encoders leave it clear, and
// FFmpeg reads the time code without it.
//
// The containers. An elementary stream ("m2v") opens with its sequence header. A program
// stream ("mpg") is a sequence of packs (BA: 12 bytes in MPEG-1, 14 and up to 7 stuffing
// bytes in MPEG-2) and packets (a start code of BB or more and a 16-bit length), closed by
// end codes (B9); the video is the payload of the PES packets of the first video stream
// (E0 to EF) met, whose headers have either syntax: MPEG-2's (flags and a header length)
// or MPEG-1's (stuffing, buffer size, time stamps). Program stream maps are not read, so a
// video stream is taken to be MPEG video. A transport stream ("ts") is a sequence of
// 188-byte packets (or 192, each after a 4-byte time stamp): the program association
// table (PID 0) names each program's program map table, which names its streams; the
// first stream of type 1 or 2 (MPEG-1 or MPEG-2 video) that a map read in the file's
// order names is the video, its PES packets reassembled across transport packets.
// Tables are read from their bytes as they come, across packets, without a buffer;
// their CRCs are not checked. The first section of the association table and of each
// program's map is read, at most kMaxPrograms programs (more are passed over).
// Duplicated packets are dropped; a continuity gap abandons the table section being put
// together and a PES packet whose header is being read, and no start code or field is put
// together across it (the scan goes on after it); packets marked in error are passed over.
//
// Every start code, field and header may straddle the reader's window, PES packets and
// transport packets: the scanner is fed the stream's bytes in pieces and keeps what it
// needs between them, with each byte's offset in the file for faults.
//
// The bound. The scan reads the file from its start, through the reader's window, up to
// kFileTimecodeMpegScanBytes (the last packet begun there read to its end). It ends with
// the timecode at the first GOP header; with no timecode at the end of the scan without
// one, or when a transport stream's programs name no MPEG video stream, or a program
// stream has no video stream; with kMissing when the video stream's bytes showed no
// sequence header, or when a transport stream's association table or a program's map was
// not found; with kTruncated when the file ends inside fields being read. Structures are
// not counted by Reader::Visit, apart from the tables: the bytes bound every loop, each
// turn of which moves on.
#include <vemtari/media/FileTimecode.h>

#include <algorithm>
#include <numeric>

#include "FileReading.h"

namespace vemtari::media {

using media_internal::AddRange;
using media_internal::Bytes;
using media_internal::Reader;

namespace {

constexpr std::uint8_t kSequenceHeaderCode = 0xB3, kExtensionCode = 0xB5, kSequenceEndCode = 0xB7, kGopCode = 0xB8,
                       kProgramEndCode = 0xB9, kPackCode = 0xBA, kSystemHeaderCode = 0xBB, kFirstVideoStream = 0xE0,
                       kLastVideoStream = 0xEF;
constexpr std::uint8_t kSequenceExtensionId = 1;
constexpr std::size_t kSequenceHeaderFields = 8, kSequenceExtensionFields = 6, kGopFields = 4;

// frame_rate_code's rates; 0 and 9 to 15 are not allowed.
struct CodedRate {
    std::uint32_t mNumerator, mDenominator;
};
constexpr CodedRate kCodedRates[] = {{0, 0},  {24000, 1001}, {24, 1},       {25, 1}, {30000, 1001},
                                     {30, 1}, {50, 1},       {60000, 1001}, {60, 1}};
constexpr std::size_t kCodedRateCount = sizeof kCodedRates / sizeof kCodedRates[0];

constexpr std::uint16_t kPatPid = 0x0000, kNullPid = 0x1FFF;
constexpr std::size_t kTransportPacket = 188;
constexpr std::uint8_t kPatTableId = 0x00, kPmtTableId = 0x02, kStuffingTableId = 0xFF;
constexpr std::uint8_t kMpeg1VideoType = 0x01, kMpeg2VideoType = 0x02;
// Programs of the association table whose maps are read.
constexpr std::size_t kMaxPrograms = 16;
// A table section's length, at most, for these two tables.
constexpr std::uint32_t kMaxSectionLength = 1021;

// ---------------------------------------------------------------------------------------
// The video stream
// ---------------------------------------------------------------------------------------

// The video elementary stream, fed in pieces as its container gives them: finds the start
// codes wherever the pieces split them, collects the fields of the sequence header, its
// extension and the first GOP header after them.
class VideoScanner {
public:
    explicit VideoScanner(Reader& ioReader) noexcept : mReader(ioReader) {}

    // inSize bytes of the stream, the first at file offset inOffset and the rest after it.
    // False when the scan is over: the GOP header read (Found) or a fault.
    bool Feed(const unsigned char* inBytes, std::size_t inSize, std::uint64_t inOffset) noexcept {
        for (std::size_t i = 0; i < inSize; ++i) {
            const unsigned char byte = inBytes[i];
            const std::uint64_t offset = inOffset + i;
            if (mNeed != 0) {
                mFields[mHave] = byte;
                mFieldOffsets[mHave] = offset;
                if (++mHave == mNeed) {
                    mNeed = 0;
                    mShift = kNoCode;  // no start code begins inside the fields
                    if (!Fields()) return false;
                }
                continue;
            }
            mShift = (mShift << 8) | byte;
            mOffsets[mPushed++ & 3] = offset;
            // The four bytes pushed last are 00 00 01 and the value (mShift starts with no zeros).
            if ((mShift & 0xFFFFFF00u) == 0x00000100u) Code(byte, mOffsets[(mPushed - 4) & 3]);
        }
        return true;
    }

    // A gap in the stream (lost transport packets): no start code or fields run across it.
    void Break() noexcept {
        mShift = kNoCode;
        mNeed = 0;
    }

    bool Found() const noexcept { return mFound; }
    bool SawSequenceHeader() const noexcept { return mSawSequence; }
    // Fields being collected (the stream ended inside them), their start code's offset and name.
    bool InFields() const noexcept { return mNeed != 0; }
    std::uint64_t FieldsOffset() const noexcept { return mCodeOffset; }
    const char* FieldsContext() const noexcept { return CodeContext(mCode); }

    // The timecode of the GOP header found, at its sequence's rate; false with a fault.
    bool MakeTimecode(FileTimecode& outTimecode) noexcept {
        const CodedRate coded = kCodedRates[mRateCode];
        std::uint32_t numerator = coded.mNumerator * (mRateN + 1u), denominator = coded.mDenominator * (mRateD + 1u);
        const std::uint32_t divisor = std::gcd(numerator, denominator);
        numerator /= divisor;
        denominator /= divisor;
        const bool drop = (mGop[0] & 0x80) != 0;
        const media_internal::RateFormat format =
            media_internal::FormatForRate(numerator, denominator, 0, drop, TimecodeDays::kWrap);
        if (format.mError == FileTimecodeError::kDropFrameUnavailable) {
            return mReader.Fail(format.mError, mGopOffset, "GOP header");
        }
        if (format.mError != FileTimecodeError::kNone) {
            const bool extended = mRateN != 0 || mRateD != 0;
            return mReader.Fail(format.mError, extended ? mExtensionRateOffset : mRateOffset,
                                extended ? "sequence extension" : "sequence header");
        }
        TimecodeLabel label{};
        label.mHours = (mGop[0] >> 2) & 0x1F;
        label.mMinutes = ((mGop[0] & 0x03u) << 4) | (mGop[1] >> 4);
        label.mSeconds = ((mGop[1] & 0x07u) << 3) | (mGop[2] >> 5);
        label.mFrames = ((mGop[2] & 0x1Fu) << 1) | (mGop[3] >> 7);
        // A label the format never shows: minutes or seconds past 59, hours past 23, pictures
        // past the rate's labels a second, a label drop-frame counting leaves out.
        const TimecodeFrameResult frame = TimecodeLabelToFrame(label, format.mFormat);
        if (!frame || !media_internal::SetStart(outTimecode, format.mFormat, frame.mFrame)) {
            return mReader.Fail(FileTimecodeError::kBadValue, mGopOffset, "GOP header");
        }
        outTimecode.mSource = FileTimecodeSource::kGopHeader;
        outTimecode.mRateNumerator = numerator;
        outTimecode.mRateDenominator = denominator;
        return true;
    }

private:
    static constexpr std::uint32_t kNoCode = 0xFFFFFFFFu;

    static const char* CodeContext(std::uint8_t inCode) noexcept {
        switch (inCode) {
            case kSequenceHeaderCode: return "sequence header";
            case kExtensionCode: return "sequence extension";
            default: return "GOP header";
        }
    }

    void Collect(std::uint8_t inCode, std::uint64_t inOffset, std::size_t inFields) noexcept {
        mCode = inCode;
        mCodeOffset = inOffset;
        mHave = 0;
        mNeed = inFields;
    }

    // A start code's value byte read; inOffset: its first byte's.
    void Code(std::uint8_t inCode, std::uint64_t inOffset) noexcept {
        const bool afterSequence = mAfterSequence;
        mAfterSequence = false;
        switch (inCode) {
            case kSequenceHeaderCode: Collect(inCode, inOffset, kSequenceHeaderFields); break;
            case kExtensionCode:
                if (afterSequence) Collect(inCode, inOffset, kSequenceExtensionFields);
                break;
            case kGopCode:
                if (mSequence) Collect(inCode, inOffset, kGopFields);
                break;
            case kSequenceEndCode: mSequence = false; break;
            default: break;
        }
    }

    // The fields of mCode collected.
    bool Fields() noexcept {
        switch (mCode) {
            case kSequenceHeaderCode: {
                const std::uint8_t code = mFields[3] & 0x0F;
                if (code == 0 || code >= kCodedRateCount) {
                    return mReader.Fail(FileTimecodeError::kBadValue, mFieldOffsets[3], "sequence header");
                }
                mSawSequence = mSequence = mAfterSequence = true;
                mRateCode = code;
                mRateOffset = mFieldOffsets[3];
                mRateN = mRateD = 0;
                return true;
            }
            case kExtensionCode:
                if ((mFields[0] >> 4) == kSequenceExtensionId) {
                    mRateN = static_cast<std::uint8_t>((mFields[5] >> 5) & 0x03);
                    mRateD = static_cast<std::uint8_t>(mFields[5] & 0x1F);
                    mExtensionRateOffset = mFieldOffsets[5];
                }
                return true;
            default:
                std::copy(mFields, mFields + kGopFields, mGop);
                mGopOffset = mCodeOffset;
                mFound = true;
                return false;
        }
    }

    Reader& mReader;
    // The last four bytes scanned and their offsets (mOffsets by mPushed modulo 4).
    std::uint32_t mShift = kNoCode;
    std::uint64_t mOffsets[4] = {};
    std::uint32_t mPushed = 0;
    // The fields being collected after start code mCode at mCodeOffset.
    std::uint8_t mCode = 0;
    std::uint64_t mCodeOffset = 0;
    std::size_t mNeed = 0, mHave = 0;
    unsigned char mFields[kSequenceHeaderFields] = {};
    std::uint64_t mFieldOffsets[kSequenceHeaderFields] = {};
    // The sequence: its rate, where it was read.
    bool mSawSequence = false, mSequence = false, mAfterSequence = false;
    std::uint8_t mRateCode = 0, mRateN = 0, mRateD = 0;
    std::uint64_t mRateOffset = 0, mExtensionRateOffset = 0;
    // The GOP header found.
    bool mFound = false;
    unsigned char mGop[kGopFields] = {};
    std::uint64_t mGopOffset = 0;
};

// ---------------------------------------------------------------------------------------
// PES packets
// ---------------------------------------------------------------------------------------

// One PES packet's bytes, fed from its start code on as they come: the header is checked
// and passed over, the payload given to the scanner. In a program stream the packet's
// length is its extent and either header syntax is read; in a transport stream the length
// may be 0 (to the next packet) and the header must have MPEG-2's syntax. Bytes past the
// length are not the packet's and are passed over.
class PesReader {
public:
    void Start(std::uint64_t inOffset, bool inProgramStream) noexcept {
        *this = PesReader{};
        mActive = true;
        mOffset = inOffset;
        mProgramStream = inProgramStream;
    }
    // Lost bytes: a packet whose header was being read is abandoned; its payload goes on.
    void Gap() noexcept {
        if (mPhase != kPayload) mActive = false;
    }
    bool Active() const noexcept { return mActive; }

    // False when the scan is over (the scanner's GOP header or a fault).
    bool Feed(Reader& ioReader, VideoScanner& ioScanner, const unsigned char* inBytes, std::size_t inSize,
              std::uint64_t inOffset) noexcept {
        for (std::size_t i = 0; i < inSize && mActive;) {
            if (mPhase == kPayload) {
                std::size_t take = inSize - i;
                if (mBounded) take = static_cast<std::size_t>(std::min<std::uint64_t>(take, mRemaining));
                if (!ioScanner.Feed(inBytes + i, take, inOffset + i)) return false;
                i += take;
                if (mBounded) {
                    mRemaining -= static_cast<std::uint32_t>(take);  // at most mRemaining
                    if (mRemaining == 0) mActive = false;
                }
                continue;
            }
            if (mPhase != kPrefix && mBounded) --mRemaining;
            if (!Header(ioReader, inBytes[i], inOffset + i)) return false;
            ++i;
            if (mBounded && mRemaining == 0) {
                if (mPhase != kPayload) return ioReader.Fail(FileTimecodeError::kBadSize, mOffset, "PES packet");
                mActive = false;
            }
        }
        return true;
    }

private:
    enum Phase : std::uint8_t { kPrefix, kFirst, kFlags, kHeaderLength, kMpeg1, kMpeg1Time, kSkip, kPayload };

    bool Header(Reader& ioReader, std::uint8_t inByte, std::uint64_t inOffset) noexcept {
        switch (mPhase) {
            case kPrefix:
                mPrefix[mHave++] = inByte;
                if (mHave < 6) return true;
                if (mPrefix[0] != 0 || mPrefix[1] != 0 || mPrefix[2] != 1) {
                    return ioReader.Fail(FileTimecodeError::kBadValue, mOffset, "PES packet");
                }
                mRemaining = media_internal::LoadU16BE(mPrefix + 4);
                mBounded = mRemaining != 0 || mProgramStream;
                if (mBounded && mRemaining == 0) {
                    return ioReader.Fail(FileTimecodeError::kBadSize, mOffset, "PES packet");
                }
                mPhase = kFirst;
                return true;
            case kFirst:
                if ((inByte & 0xC0) == 0x80) {
                    mPhase = kFlags;
                    return true;
                }
                if (!mProgramStream) return ioReader.Fail(FileTimecodeError::kBadValue, inOffset, "PES packet header");
                mPhase = kMpeg1;
                return Header(ioReader, inByte, inOffset);
            case kFlags: mPhase = kHeaderLength; return true;
            case kHeaderLength: return Skip(inByte, kPayload);
            case kMpeg1:
                if (inByte == 0xFF) {  // stuffing, at most 16 bytes
                    if (++mStuffing > 16) {
                        return ioReader.Fail(FileTimecodeError::kBadValue, inOffset, "PES packet header");
                    }
                    return true;
                }
                if ((inByte & 0xC0) == 0x40) return Skip(1, kMpeg1Time);  // the buffer size's 2 bytes
                [[fallthrough]];
            case kMpeg1Time:
                if ((inByte & 0xF0) == 0x20) return Skip(4, kPayload);  // PTS
                if ((inByte & 0xF0) == 0x30) return Skip(9, kPayload);  // PTS and DTS
                if (inByte == 0x0F) return Skip(0, kPayload);           // none
                return ioReader.Fail(FileTimecodeError::kBadValue, inOffset, "PES packet header");
            case kSkip:
                if (--mSkip == 0) mPhase = mAfter;
                return true;
            case kPayload: break;
        }
        return true;
    }

    // Passes over inCount bytes, then reads as inAfter says.
    bool Skip(std::uint32_t inCount, Phase inAfter) noexcept {
        mSkip = inCount;
        mAfter = inAfter;
        mPhase = inCount != 0 ? kSkip : inAfter;
        return true;
    }

    bool mActive = false;
    bool mProgramStream = false;
    bool mBounded = false;
    Phase mPhase = kPrefix, mAfter = kPayload;
    std::uint8_t mHave = 0, mStuffing = 0;
    unsigned char mPrefix[6] = {};
    std::uint32_t mRemaining = 0;  // bytes of the packet after its length field, when bounded
    std::uint32_t mSkip = 0;
    std::uint64_t mOffset = 0;  // the packet's start code
};

// ---------------------------------------------------------------------------------------
// The three forms
// ---------------------------------------------------------------------------------------

// How a scan ended, besides the reader's fault and the scanner's GOP header.
struct ScanEnd {
    bool mEndOfFile = false;     // the file ended (else the bound was reached, or nothing more to read)
    bool mVideo = false;         // a video stream was found
    std::uint64_t mVideoAt = 0;  // where: the PES packet or the map entry naming it
};

bool ScanElementary(Reader& ioReader, VideoScanner& ioScanner, ScanEnd& outEnd) noexcept {
    outEnd.mVideo = true;
    const std::uint64_t end = std::min(ioReader.Size(), kFileTimecodeMpegScanBytes);
    for (std::uint64_t at = 0; at < end;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(Reader::kWindowBytes, end - at));
        const Bytes bytes = ioReader.Get(at, n, "MPEG stream");
        if (bytes.mData == nullptr || !ioScanner.Feed(bytes.mData, n, at)) return false;
        at += n;
    }
    outEnd.mEndOfFile = end == ioReader.Size();
    return true;
}

bool ScanProgram(Reader& ioReader, VideoScanner& ioScanner, ScanEnd& outEnd) noexcept {
    const std::uint64_t size = ioReader.Size();
    std::uint8_t video = 0;
    PesReader pes;
    std::uint64_t at = 0;
    for (; at < size && at < kFileTimecodeMpegScanBytes;) {
        const char* context = "program stream packet";
        if (size - at < 4) return ioReader.Fail(FileTimecodeError::kTruncated, at, context);
        const Bytes code = ioReader.Get(at, 4, context);
        if (code.mData == nullptr) return false;
        if (code.U16BE(0) != 0 || code.U8(2) != 1) return ioReader.Fail(FileTimecodeError::kBadValue, at, context);
        const std::uint8_t id = code.U8(3);
        std::uint64_t next = 0;
        if (id == kProgramEndCode) {
            at += 4;
            continue;
        }
        if (id == kPackCode) {
            context = "pack header";
            const Bytes mark = ioReader.Get(at, 5, context);
            if (mark.mData == nullptr) return false;
            std::uint64_t length = 0;
            if ((mark.U8(4) & 0xC0) == 0x40) {  // MPEG-2: 14 bytes and stuffing
                const Bytes pack = ioReader.Get(at, 14, context);
                if (pack.mData == nullptr) return false;
                length = 14u + (pack.U8(13) & 0x07u);
            } else if ((mark.U8(4) & 0xF0) == 0x20) {  // MPEG-1
                length = 12;
            } else {
                return ioReader.Fail(FileTimecodeError::kBadValue, at + 4, context);
            }
            if (!AddRange(at, length, size, next)) return ioReader.Fail(FileTimecodeError::kTruncated, at, context);
            at = next;
            continue;
        }
        if (id < kSystemHeaderCode) return ioReader.Fail(FileTimecodeError::kBadValue, at, context);
        context = id == kSystemHeaderCode ? "system header" : "PES packet";
        const Bytes head = ioReader.Get(at, 6, context);
        if (head.mData == nullptr) return false;
        if (!AddRange(at, 6u + head.U16BE(4), size, next)) {
            return ioReader.Fail(FileTimecodeError::kPastEnd, at, context);
        }
        if (id >= kFirstVideoStream && id <= kLastVideoStream && (video == 0 || id == video)) {
            if (video == 0) {
                video = id;
                outEnd.mVideo = true;
                outEnd.mVideoAt = at;
            }
            pes.Start(at, true);
            for (std::uint64_t piece = at; piece < next;) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(Reader::kWindowBytes, next - piece));
                const Bytes bytes = ioReader.Get(piece, n, context);
                if (bytes.mData == nullptr || !pes.Feed(ioReader, ioScanner, bytes.mData, n, piece)) return false;
                piece += n;
            }
        }
        at = next;
    }
    outEnd.mEndOfFile = at >= size;
    return true;
}

// A program of the association table and the reading of its map.
struct Program {
    std::uint16_t mNumber = 0;
    std::uint16_t mPid = 0;
    std::uint64_t mEntryAt = 0;  // its entry in the association table
    bool mRead = false;          // its map was read
};

// The programs of the association table whose maps are read (the rest are passed over).
struct ProgramList {
    Program mPrograms[kMaxPrograms];
    std::size_t mCount = 0;
};

// One table's sections on one PID, read from their bytes as the packets give them: the
// association table's first section (its programs, into a list), or one program's first
// map section (its first MPEG video stream). Sections of other tables or programs are
// passed over.
class TableReader {
public:
    void StartAssociation(ProgramList& outPrograms) noexcept {
        *this = TableReader{};
        mPrograms = &outPrograms;
    }
    void StartMap(std::uint16_t inProgram) noexcept {
        *this = TableReader{};
        mMap = true;
        mProgram = inProgram;
    }
    bool Done() const noexcept { return mDone; }
    // Within a section when the scan ended: the file ended inside it.
    bool InSection() const noexcept { return mPhase != kIdle; }
    std::uint64_t SectionOffset() const noexcept { return mSectionAt; }
    const char* Context() const noexcept { return mMap ? "program map table" : "program association table"; }

    // What a map gave.
    bool mVideo = false;
    std::uint16_t mVideoPid = 0;
    std::uint64_t mVideoAt = 0;

    // A packet's payload; inStart: it starts a section (a pointer field leads). False on a fault.
    bool Packet(Reader& ioReader, const unsigned char* inBytes, std::size_t inSize, std::uint64_t inOffset,
                bool inStart) noexcept {
        std::size_t at = 0;
        if (inStart) {
            const std::size_t pointer = inBytes[0];
            if (pointer > inSize - 1) return ioReader.Fail(FileTimecodeError::kPastEnd, inOffset, "pointer field");
            // The bytes before the pointed section end the one being read, if any.
            if (mPhase != kIdle) {
                if (!Feed(ioReader, inBytes + 1, pointer, inOffset + 1)) return false;
                if (mPhase != kIdle && !mDone) {
                    return ioReader.Fail(FileTimecodeError::kPastEnd, mSectionAt, Context());
                }
            }
            at = 1 + pointer;
            mPassing = false;
            if (!mDone) Need(kHead, 3);
        }
        if (mPhase == kIdle || mDone) return true;
        return Feed(ioReader, inBytes + at, inSize - at, inOffset + at);
    }

    // A gap in the PID's packets: the section being read is abandoned.
    void Break() noexcept {
        if (!mDone) mPhase = kIdle;
    }

private:
    enum Phase : std::uint8_t { kIdle, kHead, kFixed, kSkip, kEntry, kPassSection };

    bool Feed(Reader& ioReader, const unsigned char* inBytes, std::size_t inSize, std::uint64_t inOffset) noexcept {
        for (std::size_t i = 0; i < inSize && mPhase != kIdle && !mDone; ++i) {
            if (!Byte(ioReader, inBytes[i], inOffset + i)) return false;
        }
        return true;
    }

    void Need(Phase inPhase, std::size_t inCount) noexcept {
        mPhase = inPhase;
        mNeed = inCount;
        mHave = 0;
    }

    bool Byte(Reader& ioReader, std::uint8_t inByte, std::uint64_t inOffset) noexcept {
        if (mPhase != kHead) --mLeft;  // the head ends with the length of what follows it
        if (mPhase == kSkip || mPhase == kPassSection) {
            if (--mSkip == 0) return Next(ioReader);
            return true;
        }
        mField[mHave] = inByte;
        mFieldAt[mHave] = inOffset;
        if (mHave == 0 && mPhase == kHead) {
            mSectionAt = inOffset;
            if (inByte == kStuffingTableId) {  // the rest of the packet is stuffing
                mPhase = kIdle;
                return true;
            }
        }
        if (++mHave < mNeed) return true;
        return Fields(ioReader);
    }

    // The head, fixed fields or an entry collected.
    bool Fields(Reader& ioReader) noexcept {
        const char* context = Context();
        switch (mPhase) {
            case kHead: {
                const std::uint8_t table = mField[0];
                mLeft = ((mField[1] & 0x0Fu) << 8) | mField[2];
                if (table != (mMap ? kPmtTableId : kPatTableId)) return Pass(ioReader, mLeft);
                const std::size_t fixed = mMap ? 9 : 5;
                if (mLeft > kMaxSectionLength || mLeft < fixed + 4) {
                    return ioReader.Fail(FileTimecodeError::kBadSize, mSectionAt, context);
                }
                Need(kFixed, fixed);
                return true;
            }
            case kFixed: {
                const bool current = (mField[2] & 0x01) != 0;
                if (!current || (mMap && media_internal::LoadU16BE(mField) != mProgram)) {
                    return Pass(ioReader, mLeft);
                }
                if (!mMap) return Next(ioReader);
                const std::uint32_t info = ((mField[7] & 0x0Fu) << 8) | mField[8];
                if (info > mLeft - 4) return ioReader.Fail(FileTimecodeError::kPastEnd, mFieldAt[7], context);
                if (info != 0) {
                    mSkip = info;
                    mPhase = kSkip;
                    return true;
                }
                return Next(ioReader);
            }
            case kEntry: {
                if (!mMap) return ProgramEntry(ioReader);
                const std::uint8_t type = mField[0];
                const std::uint16_t pid = media_internal::LoadU16BE(mField + 1) & 0x1FFF;
                const std::uint32_t info = ((mField[3] & 0x0Fu) << 8) | mField[4];
                if (info > mLeft - 4) return ioReader.Fail(FileTimecodeError::kPastEnd, mFieldAt[3], context);
                if ((type == kMpeg1VideoType || type == kMpeg2VideoType) && !mVideo) {
                    if (pid < 0x10 || pid == kNullPid) {
                        return ioReader.Fail(FileTimecodeError::kBadValue, mFieldAt[1], context);
                    }
                    mVideo = true;
                    mVideoPid = pid;
                    mVideoAt = mFieldAt[0];
                }
                if (info != 0) {
                    mSkip = info;
                    mPhase = kSkip;
                    return true;
                }
                return Next(ioReader);
            }
            default: return true;
        }
    }

    bool ProgramEntry(Reader& ioReader) noexcept {
        const std::uint16_t number = media_internal::LoadU16BE(mField);
        const std::uint16_t pid = media_internal::LoadU16BE(mField + 2) & 0x1FFF;
        if (number != 0) {  // 0 names the network information table
            if (pid == kPatPid || pid == kNullPid) {
                return ioReader.Fail(FileTimecodeError::kBadValue, mFieldAt[2], Context());
            }
            if (mPrograms != nullptr && mPrograms->mCount < kMaxPrograms) {
                mPrograms->mPrograms[mPrograms->mCount++] = Program{number, pid, mFieldAt[0], false};
            }
        }
        return Next(ioReader);
    }

    // Passes over a section of another table or program: inCount bytes after its head.
    bool Pass(Reader& ioReader, std::uint32_t inCount) noexcept {
        mPassing = true;
        if (inCount == 0) return Next(ioReader);
        mSkip = inCount;
        mPhase = kPassSection;
        return true;
    }

    // After a field or a skip: the next entry, or the section's end.
    bool Next(Reader& ioReader) noexcept {
        if (mPassing) {  // the passed section ended: another may follow
            mPassing = false;
            Need(kHead, 3);
            return true;
        }
        if (mLeft <= 4) {  // the CRC is all that is left
            mDone = true;
            mPhase = kIdle;
            return true;
        }
        const std::size_t entry = mMap ? 5 : 4;
        if (mLeft - 4 < entry) return ioReader.Fail(FileTimecodeError::kBadSize, mSectionAt, Context());
        Need(kEntry, entry);
        return true;
    }

    bool mMap = false;
    std::uint16_t mProgram = 0;        // a map's program
    ProgramList* mPrograms = nullptr;  // the association table's programs
    bool mDone = false;
    bool mPassing = false;
    Phase mPhase = kIdle;
    // The fields being collected and each byte's offset.
    unsigned char mField[9] = {};
    std::uint64_t mFieldAt[9] = {};
    std::size_t mNeed = 3, mHave = 0;
    std::uint32_t mLeft = 0;  // bytes of the section after its head still to come
    std::uint32_t mSkip = 0;
    std::uint64_t mSectionAt = 0;
};

// The continuity of one PID's packets: 4-bit counters that step by one on each packet with
// a payload.
struct Continuity {
    int mLast = -1;
    // The packet's counter: false for a duplicate, to be dropped; ioGap set on a gap.
    bool Step(std::uint8_t inCounter, bool inDiscontinuity, bool& outGap) noexcept {
        outGap = false;
        if (mLast >= 0 && !inDiscontinuity) {
            if (inCounter == mLast) return false;
            outGap = inCounter != ((mLast + 1) & 0x0F);
        }
        mLast = inCounter;
        return true;
    }
};

// A transport stream's tables as read.
struct TransportTables {
    ProgramList mPrograms;
    TableReader mAssociation;
    TableReader mMaps[kMaxPrograms];  // of mPrograms, in its order
};

bool ScanTransport(Reader& ioReader, VideoScanner& ioScanner, std::size_t inPacket, ScanEnd& outEnd,
                   TransportTables& outTables) noexcept {
    const std::uint64_t size = ioReader.Size();
    const std::size_t prefix = inPacket - kTransportPacket;
    ProgramList& programs = outTables.mPrograms;
    TableReader& association = outTables.mAssociation;
    association.StartAssociation(programs);
    Continuity associationContinuity, videoContinuity, mapContinuity[kMaxPrograms];
    bool videoKnown = false;
    std::uint16_t videoPid = 0;
    PesReader pes;
    std::uint64_t at = 0;
    for (; at < kFileTimecodeMpegScanBytes && size - at >= inPacket; at += inPacket) {
        const Bytes bytes = ioReader.Get(at, inPacket, "transport packet");
        if (bytes.mData == nullptr) return false;
        const unsigned char* packet = bytes.mData + prefix;
        const std::uint64_t packetAt = at + prefix;
        if (packet[0] != 0x47) return ioReader.Fail(FileTimecodeError::kBadValue, packetAt, "transport packet");
        const bool error = (packet[1] & 0x80) != 0, start = (packet[1] & 0x40) != 0;
        const std::uint16_t pid = media_internal::LoadU16BE(packet + 1) & 0x1FFF;
        const std::uint8_t scrambling = packet[3] >> 6, control = (packet[3] >> 4) & 0x03, counter = packet[3] & 0x0F;
        const bool isAssociation = pid == kPatPid && !association.Done();
        const bool isVideo = videoKnown && pid == videoPid;
        bool isMap = false;
        if (association.Done() && !videoKnown) {
            for (std::size_t i = 0; i < programs.mCount; ++i) isMap |= programs.mPrograms[i].mPid == pid;
        }
        if ((!isAssociation && !isVideo && !isMap) || error) continue;
        if ((control & 0x01) == 0) continue;  // no payload
        if (scrambling != 0) return ioReader.Fail(FileTimecodeError::kUnsupported, packetAt, "transport packet");
        std::size_t payload = 4;
        bool discontinuity = false;
        if ((control & 0x02) != 0) {  // an adaptation field first
            const std::size_t length = packet[4];
            if (length > kTransportPacket - 6) {  // a payload byte at least must follow it
                return ioReader.Fail(FileTimecodeError::kPastEnd, packetAt + 4, "adaptation field");
            }
            discontinuity = length != 0 && (packet[5] & 0x80) != 0;
            payload = 5 + length;
        }
        const unsigned char* data = packet + payload;
        const std::size_t dataSize = kTransportPacket - payload;
        const std::uint64_t dataAt = packetAt + payload;
        bool gap = false;
        if (isAssociation) {
            if (!associationContinuity.Step(counter, discontinuity, gap)) continue;
            if (gap) association.Break();
            if (!association.Packet(ioReader, data, dataSize, dataAt, start)) return false;
            if (association.Done()) {
                if (!ioReader.Visit(association.SectionOffset(), association.Context())) return false;
                for (std::size_t i = 0; i < programs.mCount; ++i) {
                    outTables.mMaps[i].StartMap(programs.mPrograms[i].mNumber);
                }
                if (programs.mCount == 0) break;  // no programs: no video
            }
            continue;
        }
        if (isVideo) {
            if (!videoContinuity.Step(counter, discontinuity, gap)) continue;
            if (gap) {
                pes.Gap();
                ioScanner.Break();
            }
            if (start) pes.Start(dataAt, false);
            if (pes.Active() && !pes.Feed(ioReader, ioScanner, data, dataSize, dataAt)) return false;
            continue;
        }
        bool allRead = true;
        for (std::size_t i = 0; i < programs.mCount; ++i) {
            Program& program = programs.mPrograms[i];
            TableReader& map = outTables.mMaps[i];
            if (program.mPid == pid && !program.mRead) {
                if (!mapContinuity[i].Step(counter, discontinuity, gap)) continue;
                if (gap) map.Break();
                if (!map.Packet(ioReader, data, dataSize, dataAt, start)) return false;
                if (map.Done()) {
                    program.mRead = true;
                    if (!ioReader.Visit(map.SectionOffset(), map.Context())) return false;
                    if (map.mVideo && !videoKnown) {
                        videoKnown = true;
                        videoPid = map.mVideoPid;
                        outEnd.mVideo = true;
                        outEnd.mVideoAt = map.mVideoAt;
                    }
                }
            }
            allRead &= program.mRead;
        }
        if (allRead && !videoKnown) break;  // every map read: no MPEG video
    }
    outEnd.mEndOfFile = size - at < inPacket;
    return true;
}

}  // namespace

FileTimecodeResult ReadMpegTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    static_cast<void>(inOptions);  // the stream says its rate
    FileTimecodeResult result;
    Reader reader(inSource);
    const std::size_t sniff = static_cast<std::size_t>(std::min<std::uint64_t>(reader.Size(), kFileSniffBytes));
    const Bytes first = reader.Get(0, sniff, "MPEG stream");
    if (reader.Failed()) return media_internal::Finish(result, reader);
    const FileContainer container =
        first.mData != nullptr ? SniffFileContainer(first.mData, first.mSize) : FileContainer::kUnknown;
    if (container != FileContainer::kMpegVideo && container != FileContainer::kMpegProgram &&
        container != FileContainer::kMpegTransport) {
        return media_internal::Refused(FileContainer::kUnknown, FileTimecodeError::kWrongContainer, 0, "MPEG stream");
    }
    result.mContainer = container;
    const std::size_t packet =
        container == FileContainer::kMpegTransport ? media_internal::TransportPacketSize(first.mData, first.mSize) : 0;

    VideoScanner scanner(reader);
    ScanEnd end;
    TransportTables tables;
    // Each scan returns false for a fault or the GOP header found, told apart here.
    switch (container) {
        case FileContainer::kMpegVideo: ScanElementary(reader, scanner, end); break;
        case FileContainer::kMpegProgram: ScanProgram(reader, scanner, end); break;
        default: ScanTransport(reader, scanner, packet, end, tables); break;
    }
    if (reader.Failed()) return media_internal::Finish(result, reader);
    if (scanner.Found()) {
        FileTimecode timecode;
        if (scanner.MakeTimecode(timecode)) {
            FileTimecode* slot = media_internal::AddTimecode(result);
            if (slot != nullptr) *slot = timecode;
        }
        return media_internal::Finish(result, reader);
    }
    if (end.mEndOfFile && scanner.InFields()) {
        reader.Fail(FileTimecodeError::kTruncated, scanner.FieldsOffset(), scanner.FieldsContext());
    } else if (end.mVideo) {
        if (!scanner.SawSequenceHeader()) reader.Fail(FileTimecodeError::kMissing, end.mVideoAt, "sequence header");
    } else if (container == FileContainer::kMpegTransport) {
        // No video named: a table not found is missing, or was cut by the file's end.
        const auto missing = [&](const TableReader& inTable, std::uint64_t inAt) {
            if (end.mEndOfFile && inTable.InSection()) {
                reader.Fail(FileTimecodeError::kTruncated, inTable.SectionOffset(), inTable.Context());
            } else {
                reader.Fail(FileTimecodeError::kMissing, inAt, inTable.Context());
            }
        };
        if (!tables.mAssociation.Done()) {
            missing(tables.mAssociation, 0);
        } else {
            for (std::size_t i = 0; i < tables.mPrograms.mCount && !reader.Failed(); ++i) {
                const Program& program = tables.mPrograms.mPrograms[i];
                if (!program.mRead) missing(tables.mMaps[i], program.mEntryAt);
            }
        }
    }
    return media_internal::Finish(result, reader);
}

}  // namespace vemtari::media
