// Media files' start timecode (see include/vemtari/media/FileTimecode.h): the byte
// sources, the names and texts, the sniffing of containers and the dispatch to readers.
#include <vemtari/media/FileTimecode.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileReading.h"

namespace vemtari::media {

using media_internal::FourCC;
using media_internal::LoadU32BE;

// ---------------------------------------------------------------------------------------
// Byte sources
// ---------------------------------------------------------------------------------------

ByteSourceRead MemorySource::Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept {
    // An offset at or past the end and a request for no bytes both give an empty result without an
    // error. An empty source ends here too, so its data pointer is not used.
    if (inOffset >= mSize || inSize == 0) return {};
    // The subtraction cannot wrap after the check above, and the smaller value is picked in 64
    // bits before the cast, so the cast loses nothing. At offset 90 of 100 bytes, a request for 16
    // gives 10.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(inSize, mSize - inOffset));
    std::memcpy(outBuffer, mData + inOffset, n);
    return ByteSourceRead{n, 0};
}

// The descriptor has one owner at a time. The moved-from source is left with -1 and size 0, so its
// destructor closes nothing and its reads come back empty.
FileSource::FileSource(FileSource&& ioOther) noexcept : mDescriptor(ioOther.mDescriptor), mSize(ioOther.mSize) {
    ioOther.mDescriptor = -1;
    ioOther.mSize = 0;
}

FileSource& FileSource::operator=(FileSource&& ioOther) noexcept {
    // Without this check a self-move would close the descriptor and then mark it as gone.
    if (this != &ioOther) {
        // The descriptor held so far has to be closed before it is overwritten, or it would leak.
        if (mDescriptor >= 0) ::close(mDescriptor);
        mDescriptor = ioOther.mDescriptor;
        mSize = ioOther.mSize;
        ioOther.mDescriptor = -1;
        ioOther.mSize = 0;
    }
    return *this;
}

FileSource::~FileSource() {
    // A negative value means no descriptor. 0 is a valid one, hence the comparison with >= 0.
    if (mDescriptor >= 0) ::close(mDescriptor);
}

// Opens, checks the kind of file and takes its size. Until the last lines the descriptor is a
// plain local number that no object owns, so each failure after the open has to close it by hand.
FileSourceResult FileSource::Open(const char* inPath) noexcept {
    FileSourceResult result;
    if (inPath == nullptr) {
        result.mError = FileTimecodeError::kOpen;
        // No system call has failed here, so the error number is set by hand; it gives the message
        // a cause, "invalid argument".
        result.mSystemError = EINVAL;
        return result;
    }
    int descriptor = -1;
    // A signal can interrupt an open that waits; that is no failure of the file, so the call is
    // repeated.
    do {
        // O_CLOEXEC keeps the descriptor out of programs started by exec. O_NOCTTY matters because
        // the kind of file is checked after the open: a path to a terminal must not make it the
        // controlling one.
        descriptor = ::open(inPath, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        result.mError = FileTimecodeError::kOpen;
        result.mSystemError = errno;
        return result;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        result.mError = FileTimecodeError::kOpen;
        // errno is saved before the close, which may change it.
        result.mSystemError = errno;
        ::close(descriptor);
        return result;
    }
    // Reads go to any offset through pread, which pipes, sockets and terminals do not offer;
    // directories are turned away here as well. No system error is set, as no call failed.
    if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)) {
        result.mError = FileTimecodeError::kNotAFile;
        ::close(descriptor);
        return result;
    }
    std::uint64_t size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    // fstat does not give a block device's capacity in st_size, so the size comes from seeking to
    // the end. The file position this leaves behind does not matter, since Read passes its own
    // offsets. A failed seek gives -1 and so a size of 0.
    if (S_ISBLK(status.st_mode)) {
        const off_t end = ::lseek(descriptor, 0, SEEK_END);
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    // From here the returned source owns the descriptor and closes it in its destructor.
    result.mSource.mDescriptor = descriptor;
    result.mSource.mSize = size;
    return result;
}

// Reads until the request is met, the file ends or an error comes. A result can hold both bytes
// and an error: mSize counts what arrived before the failure.
ByteSourceRead FileSource::Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept {
    ByteSourceRead result;
    if (mDescriptor < 0 || inOffset >= mSize) return result;
    // The request is cut to the size taken at the open, so bytes added to the file since then are
    // not read.
    if (inSize > mSize - inOffset) inSize = static_cast<std::size_t>(mSize - inOffset);
    auto* out = static_cast<unsigned char*>(outBuffer);
    // pread may return fewer bytes than asked for without an error, so the rest is asked for
    // again, behind what has arrived.
    while (result.mSize < inSize) {
        const std::uint64_t at = inOffset + result.mSize;
        if (at > static_cast<std::uint64_t>(INT64_MAX)) break;
        const ssize_t got = ::pread(mDescriptor, out + result.mSize, inSize - result.mSize, static_cast<off_t>(at));
        if (got < 0) {
            // Nothing was added to mSize, so the next round repeats the same offset and length.
            if (errno == EINTR) continue;
            result.mSystemError = errno;
            break;
        }
        if (got == 0) break;  // the file shrank
        result.mSize += static_cast<std::size_t>(got);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Names and texts
// ---------------------------------------------------------------------------------------

namespace {

struct ContainerName {
    FileContainer mContainer;
    std::string_view mName;
};
// One table serves both directions, name from container and container from name. kUnknown has no
// row.
constexpr ContainerName kContainerNames[] = {
    {FileContainer::kMov, "mov"},         {FileContainer::kMp4, "mp4"},          {FileContainer::kMxf, "mxf"},
    {FileContainer::kWav, "wav"},         {FileContainer::kBwf, "bwf"},          {FileContainer::kRf64, "rf64"},
    {FileContainer::kDpx, "dpx"},         {FileContainer::kExr, "exr"},          {FileContainer::kMpegVideo, "m2v"},
    {FileContainer::kMpegProgram, "mpg"}, {FileContainer::kMpegTransport, "ts"},
};

}  // namespace

const char* FileContainerName(FileContainer inContainer) noexcept {
    for (const ContainerName& entry : kContainerNames) {
        // The view's data works as a C string because each name in the table is a whole literal
        // with its closing zero; a view cut from a longer text would break this.
        if (entry.mContainer == inContainer) return entry.mName.data();
    }
    return "";
}

// The match is exact, case included: "mov" is found, "MOV" and an empty name are not.
std::optional<FileContainer> FindFileContainer(std::string_view inName) noexcept {
    for (const ContainerName& entry : kContainerNames) {
        if (entry.mName == inName) return entry.mContainer;
    }
    return std::nullopt;
}

// The switch has no default, so a compiler that checks enum switches can point out a new error
// without a text. A value outside the enum reaches the return at the end.
const char* FileTimecodeErrorText(FileTimecodeError inError) noexcept {
    switch (inError) {
        case FileTimecodeError::kNone: return "no error";
        case FileTimecodeError::kOpen: return "the file did not open";
        case FileTimecodeError::kNotAFile: return "the path names no regular file";
        case FileTimecodeError::kRead: return "a read failed";
        case FileTimecodeError::kUnknownContainer: return "the first bytes announce no container read here";
        case FileTimecodeError::kWrongContainer: return "the file is of another container";
        case FileTimecodeError::kTruncated: return "the file ends inside a structure that is read";
        case FileTimecodeError::kPastEnd:
            return "a size, count or offset points past the end of the file or of what holds it";
        case FileTimecodeError::kBadSize: return "a size too small for the structure's own fields";
        case FileTimecodeError::kTooDeep: return "structures nested too deep";
        case FileTimecodeError::kTooMany: return "too many structures or table entries";
        case FileTimecodeError::kMissing: return "a structure the container needs is missing";
        case FileTimecodeError::kBadValue: return "a field holds a value the container does not allow";
        case FileTimecodeError::kUnsupportedRate: return "a timecode rate no timecode format counts";
        case FileTimecodeError::kDropFrameUnavailable: return "drop-frame counting at a rate without it";
        case FileTimecodeError::kUnsupported: return "a form of the container not read here";
        case FileTimecodeError::kBadOption: return "the format asked for cannot label a time";
    }
    return "an unknown error";
}

// The texts are constants: the pointer stays valid, and threads share no buffer as they may with
// strerror.
const char* SystemErrorText(int inSystemError) noexcept {
    switch (inSystemError) {
        case 0: return "no error";
        case ENOENT: return "no such file or directory";
        case EACCES: return "permission denied";
        case EPERM: return "operation not permitted";
        case EISDIR: return "is a directory";
        case ENOTDIR: return "a component of the path is not a directory";
        case ENAMETOOLONG: return "file name too long";
        case ELOOP: return "too many levels of symbolic links";
        case EMFILE: return "too many open files in the process";
        case ENFILE: return "too many open files in the system";
        case ENOMEM: return "out of memory";
        case EIO: return "input/output error";
        case ENXIO: return "no such device or address";
        case ENODEV: return "no such device";
        case EINVAL: return "invalid argument";
        case EOVERFLOW: return "value too large for its type";
        case EFBIG: return "file too large";
        case EBADF: return "bad file descriptor";
        case EFAULT: return "bad address";
        case EAGAIN: return "resource temporarily unavailable";
        case ETIMEDOUT: return "timed out";
        case ESTALE: return "stale file handle";
        case EROFS: return "read-only file system";
        case ETXTBSY: return "text file busy";
        case ENOSPC: return "no space left on device";
        default: return "system error";
    }
}

const char* FileTimecodeSourceName(FileTimecodeSource inSource) noexcept {
    switch (inSource) {
        case FileTimecodeSource::kTimecodeTrack: return "tmcd track";
        case FileTimecodeSource::kMaterialPackage: return "material package";
        case FileTimecodeSource::kFileSourcePackage: return "file source package";
        case FileTimecodeSource::kTimeReference: return "bext";
        case FileTimecodeSource::kTelevisionHeader: return "television header";
        case FileTimecodeSource::kTimeCodeAttribute: return "timeCode attribute";
        case FileTimecodeSource::kGopHeader: return "GOP header";
    }
    return "";
}

namespace {

// Text appended to a caller's buffer, cut to fit.
struct TextOut {
    // The caller's buffer, with room for at least mCapacity characters. No closing zero is
    // written; the length in mSize marks the end.
    char* mText;
    std::size_t mCapacity;
    // Never above mCapacity, which keeps the subtraction in Append from wrapping.
    std::size_t mSize = 0;

    void Append(std::string_view inText) noexcept {
        // With 8 of 10 characters used, a text of 5 adds its first 2; once the buffer is full,
        // further text adds nothing.
        const std::size_t n = std::min(inText.size(), mCapacity - mSize);
        if (n != 0) std::memcpy(mText + mSize, inText.data(), n);
        mSize += n;
    }
    void AppendNumber(std::uint64_t inValue) noexcept {
        // Room for the longest 64-bit number, 18446744073709551615, which has 20 digits.
        char digits[20];
        std::size_t n = 0;
        // The body runs at least once, so 0 is written as "0".
        do {
            // Digits come out lowest first and are stored from the back: 305 puts 5 at index 19, 0
            // at 18 and 3 at 17, and the view then starts at 17.
            digits[sizeof digits - ++n] = static_cast<char>('0' + inValue % 10);
            inValue /= 10;
        } while (inValue != 0);
        Append(std::string_view(digits + sizeof digits - n, n));
    }
};

}  // namespace

// Returns the number of characters written, without a closing zero, and 0 when there is no error
// or no buffer. A text that does not fit is cut without a sign of it. A read error EIO at offset
// 4096 gives "a read failed: input/output error at byte 4096".
std::size_t WriteFileTimecodeMessage(const FileTimecodeResult& inResult, char* outText,
                                     std::size_t inCapacity) noexcept {
    if (inResult.mError == FileTimecodeError::kNone || outText == nullptr) return 0;
    TextOut out{outText, inCapacity};
    // A null context counts as an empty one, so the test of its first character below has
    // something to read.
    const char* context = inResult.mErrorContext != nullptr ? inResult.mErrorContext : "";
    switch (inResult.mError) {
        case FileTimecodeError::kOpen:
        case FileTimecodeError::kRead:
            out.Append(FileTimecodeErrorText(inResult.mError));
            out.Append(": ");
            out.Append(SystemErrorText(inResult.mSystemError));
            // A failed open has no position in the file to report.
            if (inResult.mError == FileTimecodeError::kRead) {
                out.Append(" at byte ");
                out.AppendNumber(inResult.mErrorOffset);
            }
            break;
        // These concern the path, the file as a whole or the options, so no offset is given.
        case FileTimecodeError::kNotAFile:
        case FileTimecodeError::kUnknownContainer:
        case FileTimecodeError::kBadOption: out.Append(FileTimecodeErrorText(inResult.mError)); break;
        default:
            // With the context "header", offset 48 and kTruncated the text is "header at byte 48:
            // the file ends inside a structure that is read"; with an empty context it starts with
            // "structure".
            out.Append(*context != '\0' ? context : "structure");
            out.Append(" at byte ");
            out.AppendNumber(inResult.mErrorOffset);
            out.Append(": ");
            out.Append(FileTimecodeErrorText(inResult.mError));
            break;
    }
    return out.mSize;
}

std::size_t WriteFileTimecodeSource(const FileTimecode& inTimecode, char* outText, std::size_t inCapacity) noexcept {
    if (outText == nullptr) return 0;
    TextOut out{outText, inCapacity};
    out.Append(FileTimecodeSourceName(inTimecode.mSource));
    // A timecode track is told apart by its number, as in "tmcd track 3"; the other sources are
    // given by name alone.
    if (inTimecode.mSource == FileTimecodeSource::kTimecodeTrack) {
        out.Append(" ");
        out.AppendNumber(inTimecode.mTrackId);
    }
    return out.mSize;
}

// ---------------------------------------------------------------------------------------
// Sniffing and dispatch
// ---------------------------------------------------------------------------------------

}  // namespace vemtari::media

namespace vemtari::media_internal {

// Tries both packet sizes and accepts one when each packet start within the bytes holds 0x47.
// Packets of 188 are checked at 0, 188, 376 and so on, packets of 192 at 4, 196, 388.
std::size_t TransportPacketSize(const unsigned char* inBytes, std::size_t inSize) noexcept {
    if (inBytes == nullptr) return 0;
    for (const std::size_t packet : {std::size_t{188}, std::size_t{192}}) {
        const std::size_t first = packet - 188;  // the time stamp before each packet
        // At least 189 bytes are needed for packets of 188 and 197 for packets of 192. One
        // matching byte alone would prove little, as 0x47 is a common value.
        if (inSize <= first + packet) continue;  // fewer than two packet starts
        bool synced = true;
        for (std::size_t at = first; at < inSize && synced; at += packet) synced = inBytes[at] == 0x47;
        if (synced) return packet;
    }
    return 0;
}

}  // namespace vemtari::media_internal

namespace vemtari::media {

// The first match wins, so the order counts: signatures at fixed places come first, then the
// repeated sync byte, and last the search for a key at any offset. kBwf is not returned; such a
// file comes out as kWav, which goes to the same reader.
FileContainer SniffFileContainer(const void* inBytes, std::size_t inSize) noexcept {
    const auto* b = static_cast<const unsigned char*>(inBytes);
    if (b == nullptr) return FileContainer::kUnknown;
    // Four bytes that do not all lie in the buffer read as 0, which equals none of the codes
    // compared below, so short input simply fails to match.
    const auto at = [&](std::size_t inAt) -> std::uint32_t { return inAt + 4 <= inSize ? LoadU32BE(b + inAt) : 0; };
    // RIFF holds other kinds of content too, so the form name at byte 8 has to match as well.
    if (inSize >= 12 && at(8) == FourCC("WAVE")) {
        if (at(0) == FourCC("RIFF")) return FileContainer::kWav;
        if (at(0) == FourCC("RF64") || at(0) == FourCC("BW64")) return FileContainer::kRf64;
    }
    // Without the size check a cut-off brand would read as 0 and the file would pass for an MP4.
    if (at(4) == FourCC("ftyp") && inSize >= 12) {
        // The major brand alone decides, trailing spaces included; the compatible brands after it
        // are not looked at.
        return at(8) == FourCC("qt  ") ? FileContainer::kMov : FileContainer::kMp4;
    }
    // QuickTime files may lack an ftyp box. Then the type of the first box, behind its 4-byte
    // size, has to tell.
    for (const std::uint32_t box :
         {FourCC("moov"), FourCC("mdat"), FourCC("free"), FourCC("skip"), FourCC("wide"), FourCC("pnot")}) {
        if (at(4) == box) return FileContainer::kMov;
    }
    // The same signature in the two byte orders a DPX file may be written in.
    if (at(0) == FourCC("SDPX") || at(0) == FourCC("XPDS")) return FileContainer::kDpx;
    // The file holds the bytes 76 2F 31 01 in this order; the constant is their big-endian
    // reading.
    if (at(0) == 0x762F3101u) return FileContainer::kExr;
    if (at(0) == 0x000001B3u) return FileContainer::kMpegVideo;
    if (at(0) == 0x000001BAu) return FileContainer::kMpegProgram;
    // Cut to the sniffing length, so that a caller with a longer buffer gets the same answer as
    // ReadFileTimecode with its short one.
    if (media_internal::TransportPacketSize(b, std::min(inSize, kFileSniffBytes)) != 0) {
        return FileContainer::kMpegTransport;
    }
    // MXF: a header partition pack's key, after a run-in of up to the bytes looked at.
    using media_internal::kMxfHeaderPartitionKey;
    const std::size_t limit = std::min(inSize, kFileSniffBytes);
    // The whole key must lie within the limit. With the key's size added on the left, a buffer
    // shorter than the key ends the loop at once instead of wrapping a subtraction.
    for (std::size_t i = 0; i + sizeof kMxfHeaderPartitionKey <= limit; ++i) {
        if (std::memcmp(b + i, kMxfHeaderPartitionKey, sizeof kMxfHeaderPartitionKey) == 0) return FileContainer::kMxf;
    }
    return FileContainer::kUnknown;
}

// Takes the caller's word for the container: the bytes are not sniffed here, and the chosen reader
// gets the source as it is.
FileTimecodeResult ReadFileTimecodeAs(ByteSource& inSource, FileContainer inContainer,
                                      const FileTimecodeOptions& inOptions) noexcept {
    switch (inContainer) {
        case FileContainer::kMov:
        case FileContainer::kMp4: return ReadQuickTimeTimecode(inSource, inOptions);
        case FileContainer::kMxf: return ReadMxfTimecode(inSource, inOptions);
        case FileContainer::kWav:
        case FileContainer::kBwf:
        case FileContainer::kRf64: return ReadWaveTimecode(inSource, inOptions);
        case FileContainer::kDpx: return ReadDpxTimecode(inSource, inOptions);
        case FileContainer::kExr: return ReadExrTimecode(inSource, inOptions);
        case FileContainer::kMpegVideo:
        case FileContainer::kMpegProgram:
        case FileContainer::kMpegTransport: return ReadMpegTimecode(inSource, inOptions);
        // Leaves the switch for the same refusal that a value outside the enum meets.
        case FileContainer::kUnknown: break;
    }
    return media_internal::Refused(FileContainer::kUnknown, FileTimecodeError::kUnknownContainer, 0, "");
}

FileTimecodeResult ReadFileTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    // Not initialised; the sniffing is told how many bytes were read and looks at no others.
    unsigned char first[kFileSniffBytes];
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kFileSniffBytes, inSource.Size()));
    const ByteSourceRead read = inSource.Read(0, first, want);
    // An error counts even when some bytes arrived before it, so no container is guessed from part
    // of the start.
    if (read.mSystemError != 0) {
        FileTimecodeResult result =
            media_internal::Refused(FileContainer::kUnknown, FileTimecodeError::kRead, 0, "the first bytes");
        result.mSystemError = read.mSystemError;
        return result;
    }
    // The min keeps the sniffing inside the buffer even if a source reports more bytes than it was
    // asked for. An empty source sniffs as kUnknown and is refused as an unknown container.
    return ReadFileTimecodeAs(inSource, SniffFileContainer(first, std::min(read.mSize, want)), inOptions);
}

// The opened source lives in this function, so the file is closed on return, after the reader is
// done.
FileTimecodeResult ReadFileTimecode(const char* inPath, const FileTimecodeOptions& inOptions) noexcept {
    FileSourceResult opened = FileSource::Open(inPath);
    if (!opened) {
        FileTimecodeResult result = media_internal::Refused(FileContainer::kUnknown, opened.mError, 0, "");
        // Carried over so that WriteFileTimecodeMessage can give the cause of a failed open.
        result.mSystemError = opened.mSystemError;
        return result;
    }
    return ReadFileTimecode(opened.mSource, inOptions);
}

}  // namespace vemtari::media
