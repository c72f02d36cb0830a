// The start timecode media files carry, read from their headers and indexes alone: never
// their pictures or sound.
//
//   using namespace vemtari;
//   media::FileTimecodeResult r = media::ReadFileTimecode("/shots/A001C003.mov");
//   if (!r) {
//       char text[media::kFileTimecodeMessageCapacity];
//       std::size_t n = media::WriteFileTimecodeMessage(r, text, sizeof text);
//       // "stco box at byte 81920: a size, count or offset points past the end of the file or
//       // of what holds it"
//   }
//   for (const media::FileTimecode& tc : r.Timecodes()) {
//       tc.mFormat.mName;   // "29.97df"
//       tc.mLabel;          // 01;00;00;00
//       tc.mFrame;          // 107892
//       tc.mTime;           // 3599.9964 s since midnight (107892 x 1001/30000 s)
//   }
//
// What each container gives:
//   - QuickTime and MP4 ("mov", "mp4"): every timecode track (a 'tmcd' sample
//     description), its first presented frame: the frame counter of the sample the track's
//     edit list starts at, plus the frames of media time the edit starts past that
//     sample's start; the description's flags (drop frame, 24-hour max, negative times),
//     time scale, frame duration and frames a second; its 'name' box as the reel name.
//   - MXF ("mxf"): the timecode component of the material package and of the file source
//     package, each with its package's name.
//   - WAV, Broadcast WAV and RF64 ("wav", "bwf", "rf64"): the 'bext' chunk's time
//     reference (samples since midnight at the 'fmt ' chunk's sample rate) as an exact
//     time and as the label of the frame it falls in, in a format the caller names; the
//     description as the source name, the originator beside it. A file shorter than its
//     form's size says (a recording cut short) is refused.
//   - QuickTime tracks without samples, WAVE files without 'bext': no timecode.
//   - DPX ("dpx"): the television header's time code and frame rate (the film header's
//     rate when it has none), the source file or else the input device name; OpenEXR
//     ("exr"): the first part's timeCode and framesPerSecond attributes.
//   - MPEG-1 and MPEG-2 video ("m2v", "mpg", "ts": elementary, program and transport
//     streams): the first group of pictures' time code, at the sequence header's rate;
//     the stream is scanned from its start, up to kFileTimecodeMpegScanBytes.
//
// Bounds. A reader reads only the structures it needs, through one window of 4 KiB
// refilled where a structure lies outside it (one read in all for a WAVE file whose
// chunks come in the usual order, a few for a movie: its top level, each track's first
// boxes, the timecode sample), and allocates nothing: the result is a fixed-size value.
// (OpenEXR's headers are parsed by OpenEXR's library, into allocations of its own held to
// 4096 blocks and 2 MiB from at most 1 MiB of the file, all freed before the call
// returns.) It trusts no size, count or offset before checking it against the file's
// length and the structure holding it, in unsigned arithmetic that cannot overflow; it
// visits at most kFileTimecodeMaxStructures
// structures, nests at most kFileTimecodeMaxDepth deep and scans at most
// kFileTimecodeMaxTableEntries entries of a table. What breaks a rule is refused with a
// reason, the structure it was reading and the byte offset of the fault; never a crash, a
// read outside the source or an unbounded loop. The offset is that of the field holding
// the value refused, or of the structure whose size is wrong, which the file's end cuts or
// which is missing where it must be (0 when the file lacks it altogether).
//
// A file that carries no timecode is not an error: the result holds no timecodes. Every
// function here is noexcept and keeps no state; a source is read by one call at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <vemtari/Time.h>
#include <vemtari/TimecodeFormat.h>

namespace vemtari::media {

// ---------------------------------------------------------------------------------------
// Byte sources
// ---------------------------------------------------------------------------------------

// What one read gave.
struct ByteSourceRead {
    // Bytes written into the buffer: the size asked for, fewer only when the source ends
    // first (0 at or past its end) or a read fails.
    std::size_t mSize = 0;
    // A system error number (errno) when a read failed, mSize then counting the bytes read
    // before it; 0 when the read succeeded or only met the source's end.
    int mSystemError = 0;
};

// Bytes at offsets: what the readers read. Read is called with offsets and sizes inside
// [0, Size()) by the readers, but must answer any: bytes past the end are not read.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes in the source, fixed while it is read.
    virtual std::uint64_t Size() const noexcept = 0;
    // Reads up to inSize bytes from inOffset into outBuffer (inSize bytes of room).
    virtual ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept = 0;

protected:
    ByteSource() = default;
    ByteSource(const ByteSource&) = default;
    ByteSource& operator=(const ByteSource&) = default;
};

// A caller's bytes; they must outlive the source. A null pointer reads as no bytes.
class MemorySource final : public ByteSource {
public:
    MemorySource(const void* inData, std::size_t inSize) noexcept
        : mData(static_cast<const unsigned char*>(inData)), mSize(inData != nullptr ? inSize : 0) {}
    std::uint64_t Size() const noexcept override { return mSize; }
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override;

private:
    const unsigned char* mData;
    std::size_t mSize;
};

struct FileSourceResult;

// A file opened by path for reading at offsets (POSIX open, fstat and pread; closed when
// the source is destroyed). Movable, not copyable; a default or moved-from source is
// closed and reads as no bytes.
class FileSource final : public ByteSource {
public:
    FileSource() noexcept = default;
    FileSource(FileSource&& ioOther) noexcept;
    FileSource& operator=(FileSource&& ioOther) noexcept;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;

    // Opens inPath (a NUL-terminated path) read-only. Refused: a path that does not open
    // (FileTimecodeError::kOpen with the system's error number), one naming a directory,
    // a pipe or anything else that is neither a regular file nor a block device (kNotAFile).
    static FileSourceResult Open(const char* inPath) noexcept;

    // The file's size when it was opened.
    std::uint64_t Size() const noexcept override { return mSize; }
    // pread until inSize bytes, the end or an error (interrupted calls are retried).
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override;
    bool IsOpen() const noexcept { return mDescriptor >= 0; }

private:
    int mDescriptor = -1;
    std::uint64_t mSize = 0;
};

// ---------------------------------------------------------------------------------------
// Containers
// ---------------------------------------------------------------------------------------

enum class FileContainer : std::uint8_t {
    kUnknown = 0,
    kMov,            // QuickTime movie ("mov"): an 'ftyp' of brand 'qt  ', or none
    kMp4,            // ISO base media file of any other brand ("mp4": mp4, m4v, 3gp, ...)
    kMxf,            // MXF ("mxf"), OP1a, OP-Atom or any other pattern
    kWav,            // RIFF WAVE without a 'bext' chunk ("wav")
    kBwf,            // RIFF WAVE with one: Broadcast WAV ("bwf")
    kRf64,           // RF64 or BW64 WAVE, with or without 'bext' ("rf64")
    kDpx,            // DPX ("dpx"), either byte order
    kExr,            // OpenEXR ("exr")
    kMpegVideo,      // MPEG-1/2 video elementary stream ("m2v")
    kMpegProgram,    // MPEG-2 program stream or MPEG-1 system stream ("mpg")
    kMpegTransport,  // MPEG-2 transport stream ("ts"), 188-byte packets or 192 with a time stamp
};

// The container's short name as listed above, never null ("" for kUnknown and values
// outside the enumeration).
const char* FileContainerName(FileContainer inContainer) noexcept;
// The container of a short name as FileContainerName writes it (exact, lowercase), or nothing.
std::optional<FileContainer> FindFileContainer(std::string_view inName) noexcept;

// Bytes from the start of a file that SniffFileContainer looks at (fewer for a shorter file).
inline constexpr std::size_t kFileSniffBytes = 1024;

// The container the first bytes of a file announce (up to kFileSniffBytes of them; any
// number may be given): kWav for every RIFF WAVE file (a reader tells kBwf from it),
// kMov for an 'ftyp' of brand 'qt  ' and for a movie without 'ftyp' that opens with a
// 'moov', 'mdat', 'free', 'skip', 'wide' or 'pnot' box, kMp4 for any other 'ftyp';
// kUnknown when none matches.
FileContainer SniffFileContainer(const void* inBytes, std::size_t inSize) noexcept;

// ---------------------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------------------

enum class FileTimecodeError : std::uint8_t {
    kNone = 0,
    kOpen,                  // the file did not open (mSystemError says why)
    kNotAFile,              // the path names a directory, a pipe or another kind of node
    kRead,                  // a read failed (mSystemError says why)
    kUnknownContainer,      // the first bytes announce no container read here
    kWrongContainer,        // a reader given a file of another container
    kTruncated,             // the file ends inside a structure that is read
    kPastEnd,               // a size, count or offset points past the end of the file or of what holds it
    kBadSize,               // a size too small for the structure's own header or fields
    kTooDeep,               // structures nested deeper than kFileTimecodeMaxDepth
    kTooMany,               // more than kFileTimecodeMaxStructures structures, or a table scanned past
                            // kFileTimecodeMaxTableEntries entries
    kMissing,               // a structure the container needs is not there (no 'moov', no 'fmt ' chunk)
    kBadValue,              // a field holds a value the container does not allow (a time scale of 0,
                            // a label digit above 9, a start beyond 64-bit ticks)
    kUnsupportedRate,       // a timecode rate no timecode format counts, or frames a second that
                            // disagree with the rate
    kDropFrameUnavailable,  // drop-frame counting at a rate without it (25 fps)
    kUnsupported,           // a form of the container not read here (a compressed movie header)
    kBadOption,             // FileTimecodeOptions::mFormat cannot label a time (no timecode at a rate)
};

// The English text of an error ("the file ends inside a structure that is read"), never null.
const char* FileTimecodeErrorText(FileTimecodeError inError) noexcept;

// A short English text for a system error number ("no such file or directory"), the same
// whatever the locale; "system error" for a number it does not know, never null.
const char* SystemErrorText(int inSystemError) noexcept;

// ---------------------------------------------------------------------------------------
// The result
// ---------------------------------------------------------------------------------------

// Caps: timecodes kept in a result (more are counted in FileTimecodeResult::mOmitted), and
// bytes of a name (a longer one is cut at a character and marked mTruncated).
inline constexpr std::size_t kFileTimecodeMaxTimecodes = 8;
inline constexpr std::size_t kFileTimecodeNameCapacity = 255;
// Bounds of the reading (see "Bounds" above).
inline constexpr std::uint32_t kFileTimecodeMaxStructures = 4096;
inline constexpr std::uint32_t kFileTimecodeMaxDepth = 16;
inline constexpr std::uint32_t kFileTimecodeMaxTableEntries = 65536;

// A reel, source or package name as UTF-8. Text the file holds in UTF-16 (MXF) is
// converted; 8-bit text is kept when it is valid UTF-8 and otherwise read as ISO 8859-1.
// It ends at the first NUL; trailing spaces are kept.
struct FileTimecodeName {
    char mText[kFileTimecodeNameCapacity] = {};
    std::uint8_t mSize = 0;   // bytes of mText used
    bool mTruncated = false;  // the file's name was longer and was cut at a character boundary

    std::string_view View() const noexcept { return std::string_view(mText, mSize); }
    bool IsEmpty() const noexcept { return mSize == 0; }
};

// Where in the container a timecode was found.
enum class FileTimecodeSource : std::uint8_t {
    kTimecodeTrack,      // QuickTime and MP4: a 'tmcd' track (mTrackId: its track ID)
    kMaterialPackage,    // MXF: the material package's timecode track (mTrackId: its track ID)
    kFileSourcePackage,  // MXF: the file source package's timecode track (mTrackId: its track ID)
    kTimeReference,      // WAV: the 'bext' chunk's time reference
    kTelevisionHeader,   // DPX: the television header's time code
    kTimeCodeAttribute,  // OpenEXR: the timeCode attribute
    kGopHeader,          // MPEG-1/2 video: the first group of pictures' header
};

// The source's English name ("tmcd track", "material package", "file source package",
// "bext", "television header", "timeCode attribute", "GOP header"), never null ("" for a
// value outside the enumeration).
const char* FileTimecodeSourceName(FileTimecodeSource inSource) noexcept;

// A 'bext' time reference and what the file says beside it.
struct FileTimeReference {
    std::uint64_t mSamples = 0;     // samples since midnight, as the chunk holds them
    std::uint32_t mSampleRate = 0;  // the 'fmt ' chunk's samples a second
    // FileTimecode::mTime is the reference's exact time; false when the sample rate does
    // not divide a whole number of ticks, and mTime is the tick at or before it.
    bool mExact = true;
    // The reference is the start of frame FileTimecode::mFrame of the format: false when
    // it falls inside the frame (the label is then of the frame it falls in: the floor).
    bool mOnFrameBoundary = false;
    // Samples of the audio data (its bytes over the block size, RF64's from 'ds64') when
    // the data is PCM or float and a 'data' chunk is found.
    std::optional<std::uint64_t> mDurationSamples;
    FileTimecodeName mOriginator;  // the chunk's originator field
};

// One timecode found in a file: the label of its first frame, the format it counts in and
// what the container says about it.
struct FileTimecode {
    FileTimecodeSource mSource = FileTimecodeSource::kTimecodeTrack;
    std::uint32_t mTrackId = 0;  // see FileTimecodeSource; 0 where there are no tracks
    // The format the labels count in: its rate, its labels a second and drop-frame counting.
    // For QuickTime its days are kWrap when the 24-hour-max flag is set, else kLinear;
    // for MXF, DPX, OpenEXR and MPEG kWrap; for a time reference the caller's format's.
    TimecodeFormat mFormat{};
    // The first frame, counted from midnight in the format's rate (a QuickTime counter read
    // as signed when negative times are allowed, plus the edit list's frames; the frame a
    // time reference falls in, floored). Not brought into a day: a count past a day gives a
    // label that wraps or runs past 23 hours as mFormat.mDays says.
    std::int64_t mFrame = 0;
    TimecodeLabel mLabel{};  // FrameToTimecodeLabel(mFrame, mFormat)
    // The first frame's time since midnight: the start of frame mFrame at the format's
    // rate; for a time reference the reference's own time (see FileTimeReference::mExact).
    // A start whose time leaves 64-bit ticks (a counter of 2^32 - 1 read unsigned) is
    // refused with kBadValue.
    TickTime mTime;
    // Frames the edit list moved the start past the first sample's counter (QuickTime; 0
    // elsewhere).
    std::int64_t mEditFrames = 0;
    // The timecode's length in frames of the format where the container says it (a
    // QuickTime track's edit or media duration, an MXF component's, a WAV's data length,
    // floored).
    std::optional<std::int64_t> mDurationFrames;
    // QuickTime's flags: the label wraps at 24 hours; negative times are allowed.
    std::optional<bool> mMax24Hours;
    std::optional<bool> mNegativeTimes;
    // The rate as the file writes it, in frames a second: QuickTime's time scale over
    // frame duration, MXF's edit rate, OpenEXR's framesPerSecond; 0 over 0 where it has none.
    std::uint32_t mRateNumerator = 0;
    std::uint32_t mRateDenominator = 0;
    // Labels a second as the file writes them: QuickTime's number of frames, MXF's rounded
    // timecode base; 0 where it has none.
    std::uint16_t mFramesPerSecond = 0;
    // The label's user bits where the container keeps them (DPX, OpenEXR): binary group n
    // (1 to 8) in bits 4(n-1) to 4(n-1)+3, as BinaryTimecodeLabel::mUserBits.
    std::optional<std::uint32_t> mUserBits;
    // The reel name (QuickTime), the package name (MXF), the description (bext), the
    // source or input device name (DPX); empty when there is none.
    FileTimecodeName mName;
    std::optional<FileTimeReference> mTimeReference;  // WAV only
};

// What reading a file gave: its container and the timecodes found, or why it was refused.
struct FileTimecodeResult {
    FileContainer mContainer = FileContainer::kUnknown;
    FileTimecode mTimecodes[kFileTimecodeMaxTimecodes];
    std::uint8_t mCount = 0;     // timecodes in mTimecodes, in the order the file holds them
    std::uint32_t mOmitted = 0;  // timecodes found past kFileTimecodeMaxTimecodes, not kept

    // Set when the file was refused; the timecodes are then cleared (mCount 0) and
    // mContainer is the container sniffed, if any.
    FileTimecodeError mError = FileTimecodeError::kNone;
    std::uint64_t mErrorOffset = 0;  // the byte offset of the fault in the file
    // The structure being read at the fault ("stsz box", "bext chunk", "tmcd sample
    // description"): static text, never null ("" for none).
    const char* mErrorContext = "";
    int mSystemError = 0;  // kOpen, kRead: the system's error number

    explicit operator bool() const noexcept { return mError == FileTimecodeError::kNone; }
    bool HasTimecode() const noexcept { return mCount != 0; }

    // The timecodes kept, for range-for.
    struct List {
        const FileTimecode* mBegin;
        std::size_t mSize;
        const FileTimecode* begin() const noexcept { return mBegin; }
        const FileTimecode* end() const noexcept { return mBegin + mSize; }
        std::size_t size() const noexcept { return mSize; }
    };
    List Timecodes() const noexcept { return List{mTimecodes, mCount}; }
};

// Units enough for any message WriteFileTimecodeMessage writes.
inline constexpr std::size_t kFileTimecodeMessageCapacity = 192;

// The refusal as one English line, into a caller's buffer of inCapacity units, cut to fit
// (no terminator); returns the units written, 0 for a result without error. The forms:
//   "<context> at byte <offset>: <error text>"   a fault in the file
//   "<error text>: <system error text>"          kOpen, kRead
//   "<error text>"                               the rest
std::size_t WriteFileTimecodeMessage(const FileTimecodeResult& inResult, char* outText,
                                     std::size_t inCapacity) noexcept;

// Where a timecode came from as one short English phrase ("tmcd track 2", "material
// package", "bext"), into a caller's buffer, cut to fit (no terminator); returns the units
// written. 48 units hold any.
std::size_t WriteFileTimecodeSource(const FileTimecode& inTimecode, char* outText, std::size_t inCapacity) noexcept;

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

struct FileTimecodeOptions {
    // The format where the file gives a time but no frame rate: the labels of a 'bext'
    // time reference, a DPX or OpenEXR label whose frame rate is not set. It must count
    // timecode at a rate (a row of TimecodeFormats(), TimecodeFormatForRate's result, or
    // either WithDays), else kBadOption when it is needed. nullptr: the "25" row. The
    // format must outlive the call.
    const TimecodeFormat* mFormat = nullptr;
};

// Sniffs the container from the source's first bytes and reads it with its reader below;
// kUnknownContainer when it is none of them.
FileTimecodeResult ReadFileTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions = {}) noexcept;
// The same for the file at inPath (NUL-terminated): FileSource::Open's refusals come back
// as the result's error.
FileTimecodeResult ReadFileTimecode(const char* inPath, const FileTimecodeOptions& inOptions = {}) noexcept;
// The reader of one container, whatever the first bytes say (kMov and kMp4 read the same,
// and so do the three WAVE containers and the three MPEG ones); kUnknown is
// kUnknownContainer.
FileTimecodeResult ReadFileTimecodeAs(ByteSource& inSource, FileContainer inContainer,
                                      const FileTimecodeOptions& inOptions = {}) noexcept;

// One entry per reader: each refuses a file of another container with kWrongContainer.
// QuickTime and MP4: every 'tmcd' track.
FileTimecodeResult ReadQuickTimeTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions = {}) noexcept;
// MXF: the material package's and the file source package's timecode components.
FileTimecodeResult ReadMxfTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions = {}) noexcept;
// WAV, Broadcast WAV and RF64: the 'bext' time reference.
FileTimecodeResult ReadWaveTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions = {}) noexcept;
// DPX: the television header's time code.
FileTimecodeResult ReadDpxTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions = {}) noexcept;
// OpenEXR: the timeCode attribute of the first part's header.
FileTimecodeResult ReadExrTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions = {}) noexcept;
// Bytes from the start of an MPEG stream that ReadMpegTimecode scans for the first GOP
// header (a second and more of a 40 Mbit/s multiplex).
inline constexpr std::uint64_t kFileTimecodeMpegScanBytes = std::uint64_t{8} << 20;
// MPEG-1 and MPEG-2 video, elementary, program or transport stream: the time code of the
// first GOP header that follows a sequence header, at that header's rate (a transport
// stream's first MPEG video stream of its programs, a program stream's first video
// stream). No timecode when the scan ends, at the end of the file or after
// kFileTimecodeMpegScanBytes, without such a GOP header, or when the file holds no MPEG
// video stream; kMissing when it holds one whose bytes show no sequence header, or when a
// transport stream's tables are not found.
FileTimecodeResult ReadMpegTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions = {}) noexcept;

// The result a FileSource::Open gives.
struct FileSourceResult {
    FileSource mSource;                                   // open when mError is kNone
    FileTimecodeError mError = FileTimecodeError::kNone;  // kOpen or kNotAFile
    int mSystemError = 0;                                 // for kOpen
    explicit operator bool() const noexcept { return mError == FileTimecodeError::kNone; }
};

}  // namespace vemtari::media
