// OpenEXR's start timecode: the timeCode attribute (see include/vemtari/media/FileTimecode.h).
//
// The header is read by OpenEXR's own C library (OpenEXRCore), through the byte source:
// the file's magic number is checked here, then exr_start_read parses the headers of
// every part (it reads no offset table and no pixels), and the first part's attributes
// give the timecode:
//   - "timeCode" (type timecode): the time word and user word of BinaryTimecode.h. OpenEXR
//     writes the word in its 60-field packing at every rate (Imf::TimeCodeAttribute stores
//     timeAndFlags() with its default packing), so it is read in that packing (drop frame
//     and color frame in the frame byte) whatever the rate; the drop-frame flag chooses
//     between a rate's two countings. No attribute: no timecode.
//   - "framesPerSecond" (type rational): the rate, exactly (24000/1001); written to
//     mRateNumerator and mRateDenominator. Without it the labels count in the caller's
//     format (FileTimecodeOptions).
// The file has no reel or source name: mName stays empty.
//
// Bounds. OpenEXR's parse allocates: a context, a 4 KiB buffer it reads the header
// through, one block per attribute and the data of strings, vectors, channel lists,
// previews and attributes of unknown types, each in proportion to a size the file gives
// (which OpenEXR checks against the file's length). Here its allocations go through a
// counter that refuses, for one call, more than kExrMaxAllocations blocks (kTooMany: the
// count also bounds the library's sorted insertion of attributes and channels, quadratic
// in their number) or more than kExrMaxAllocatedBytes live at once (kUnsupported), and its
// reads stop at kExrMaxHeaderBytes (kUnsupported: a header longer than that is not read
// here). Everything it allocated is freed before the call returns. The image and tile
// sizes it accepts are held to kExrMaxImageSize and kExrMaxTileSize a side.
//
// Refusals. What OpenEXR refuses maps to a reason: headers cut short to kTruncated at 8,
// where they start (4, the version field, in a file of 5 to 8 bytes; 0 in one of 4), a
// source's failed read to kRead at its offset, a required attribute missing to kMissing,
// an attribute whose size disagrees with its type or runs past the file's end to
// kBadSize, anything else it finds malformed to kBadValue. The parse is OpenEXR's strict one: an
// attribute it cannot read refuses the file (its lenient parse drops the attribute and
// goes on, so that a damaged timeCode would read as none). OpenEXR says which attribute
// it refused but not where: those faults, and those of the timeCode and framesPerSecond
// attributes, are at offset 0.
#include <vemtari/media/FileTimecode.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <openexr.h>

#include "FileReading.h"

namespace vemtari::media {

using media_internal::Bytes;
using media_internal::Fault;
using media_internal::Reader;

namespace {

constexpr std::uint32_t kExrMagic = 20000630;              // 76 2f 31 01, little-endian
constexpr std::uint64_t kExrVersion = 4, kExrHeaders = 8;  // the version field; the first part's attributes
constexpr std::uint64_t kExrMaxHeaderBytes = 1u << 20;
constexpr std::uint32_t kExrMaxAllocations = kFileTimecodeMaxStructures;
constexpr std::size_t kExrMaxAllocatedBytes = 2u << 20;
constexpr int kExrMaxImageSize = 1 << 20;
constexpr int kExrMaxTileSize = 1 << 16;

// What OpenEXR's allocations of one call may hold, and why one was refused.
struct ExrMemory {
    std::uint32_t mCount = 0;  // blocks allocated, freed or not
    std::size_t mLive = 0;     // bytes allocated and not freed
    FileTimecodeError mRefused = FileTimecodeError::kNone;
};

// OpenEXR's allocator takes no user data: the call's budget is the thread's while it runs.
thread_local ExrMemory* tMemory = nullptr;

// Each block carries its size in front, so that freeing it returns its bytes to the budget.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* Allocate(std::size_t inBytes) noexcept {
    ExrMemory* memory = tMemory;
    if (memory == nullptr) return nullptr;
    if (memory->mCount >= kExrMaxAllocations) {
        memory->mRefused = FileTimecodeError::kTooMany;
        return nullptr;
    }
    if (inBytes > kExrMaxAllocatedBytes - memory->mLive) {
        memory->mRefused = FileTimecodeError::kUnsupported;
        return nullptr;
    }
    void* block = std::malloc(kBlockHeader + inBytes);
    if (block == nullptr) return nullptr;
    std::memcpy(block, &inBytes, sizeof inBytes);
    ++memory->mCount;
    memory->mLive += inBytes;
    return static_cast<unsigned char*>(block) + kBlockHeader;
}

void Free(void* inPointer) noexcept {
    if (inPointer == nullptr) return;
    void* block = static_cast<unsigned char*>(inPointer) - kBlockHeader;
    std::size_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    if (tMemory != nullptr) tMemory->mLive -= bytes;
    std::free(block);
}

// Makes a call's budget the thread's for as long as it lives.
class MemoryScope {
public:
    explicit MemoryScope(ExrMemory& inMemory) noexcept : mPrevious(tMemory) { tMemory = &inMemory; }
    MemoryScope(const MemoryScope&) = delete;
    MemoryScope& operator=(const MemoryScope&) = delete;
    ~MemoryScope() { tMemory = mPrevious; }

private:
    ExrMemory* mPrevious;
};

// The byte source as OpenEXR reads it. OpenEXR fills its buffer a block at a time and
// takes a block cut short by the file's end; what tells of a header cut short is a read
// that starts at the end.
struct ExrStream {
    ByteSource& mSource;
    std::uint64_t mSize;
    Fault mFault;           // a read that failed, or one past the most read here
    bool mPastEnd = false;  // a read asked for bytes from the file's end on
    bool mCapped = false;   // a read was cut at the most read here
};

std::int64_t ReadStream(exr_const_context_t, void* inUser, void* outBuffer, std::uint64_t inSize,
                        std::uint64_t inOffset, exr_stream_error_func_ptr_t) noexcept {
    ExrStream& stream = *static_cast<ExrStream*>(inUser);
    if (stream.mFault.mError != FileTimecodeError::kNone) return -1;
    if (inOffset >= stream.mSize) {
        stream.mPastEnd = true;
        return 0;
    }
    if (inOffset >= kExrMaxHeaderBytes) {
        stream.mFault = Fault{FileTimecodeError::kUnsupported, inOffset, "OpenEXR header"};
        return -1;
    }
    // Up to the file's end and the most read here; OpenEXR fails a read it needed whole.
    std::uint64_t want = inSize < stream.mSize - inOffset ? inSize : stream.mSize - inOffset;
    if (want > kExrMaxHeaderBytes - inOffset) {
        want = kExrMaxHeaderBytes - inOffset;
        stream.mCapped = true;
    }
    const ByteSourceRead read = stream.mSource.Read(inOffset, outBuffer, static_cast<std::size_t>(want));
    if (read.mSystemError != 0) {
        stream.mFault = Fault{FileTimecodeError::kRead, inOffset, "OpenEXR header", read.mSystemError};
        return -1;
    }
    if (read.mSize < want) {  // the source ends before the size it gave
        stream.mFault = Fault{FileTimecodeError::kTruncated, inOffset + read.mSize, "OpenEXR header"};
        return -1;
    }
    return static_cast<std::int64_t>(want);
}

std::int64_t StreamSize(exr_const_context_t, void* inUser) noexcept {
    const std::uint64_t size = static_cast<const ExrStream*>(inUser)->mSize;
    return size <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::int64_t>(size) : INT64_MAX;
}

void Silent(exr_const_context_t, exr_result_t, const char*) noexcept {}

// Finishes a context when it goes (before the budget it allocated from does).
struct Context {
    exr_context_t mContext = nullptr;
    Context() noexcept = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() {
        if (mContext != nullptr) exr_finish(&mContext);
    }
};

// The reason for what exr_start_read refused.
FileTimecodeError ErrorOf(exr_result_t inResult) noexcept {
    switch (inResult) {
        case EXR_ERR_MISSING_REQ_ATTR: return FileTimecodeError::kMissing;
        case EXR_ERR_ATTR_SIZE_MISMATCH: return FileTimecodeError::kBadSize;
        case EXR_ERR_FEATURE_NOT_IMPLEMENTED: return FileTimecodeError::kUnsupported;
        default: return FileTimecodeError::kBadValue;
    }
}

}  // namespace

FileTimecodeResult ReadExrTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    FileTimecodeResult result;
    result.mContainer = FileContainer::kExr;
    Reader reader(inSource);
    const Bytes magic = reader.Size() >= 4 ? reader.Get(0, 4, "OpenEXR header") : Bytes{};
    if (magic.mData == nullptr || magic.U32LE(0) != kExrMagic) {
        if (reader.Failed()) return media_internal::Finish(result, reader);  // a read that failed
        return media_internal::Refused(FileContainer::kUnknown, FileTimecodeError::kWrongContainer, 0,
                                       "OpenEXR header");
    }

    ExrMemory memory;
    const MemoryScope scope(memory);
    ExrStream stream{inSource, reader.Size(), {}};
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = &Silent;
    init.alloc_fn = &Allocate;
    init.free_fn = &Free;
    init.user_data = &stream;
    init.read_fn = &ReadStream;
    init.size_fn = &StreamSize;
    init.max_image_width = kExrMaxImageSize;
    init.max_image_height = kExrMaxImageSize;
    init.max_tile_width = kExrMaxTileSize;
    init.max_tile_height = kExrMaxTileSize;
    init.flags = EXR_CONTEXT_FLAG_STRICT_HEADER | EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE |
                 EXR_CONTEXT_FLAG_DISABLE_CHUNK_RECONSTRUCTION;
    Context context;
    const exr_result_t started = exr_start_read(&context.mContext, "OpenEXR byte source", &init);
    // A read or an allocation refused here refuses the file, whatever OpenEXR then made
    // of the header without it.
    if (started != EXR_ERR_SUCCESS || stream.mFault.mError != FileTimecodeError::kNone ||
        memory.mRefused != FileTimecodeError::kNone) {
        if (stream.mFault.mError != FileTimecodeError::kNone) {
            const Fault& fault = stream.mFault;
            reader.Fail(fault.mError, fault.mOffset, fault.mContext, fault.mSystemError);
        } else if (memory.mRefused != FileTimecodeError::kNone) {
            reader.Fail(memory.mRefused, 0, "OpenEXR header");
        } else if (started == EXR_ERR_OUT_OF_MEMORY) {
            reader.Fail(FileTimecodeError::kRead, 0, "OpenEXR header", ENOMEM);
        } else if (started == EXR_ERR_READ_IO && stream.mCapped) {
            reader.Fail(FileTimecodeError::kUnsupported, kExrMaxHeaderBytes, "OpenEXR header");
        } else if (stream.mPastEnd || started == EXR_ERR_READ_IO) {
            // The headers run past the end: where their attributes start, or the version
            // field in a file that ends before them, or the magic number before that.
            const std::uint64_t at = stream.mSize > kExrHeaders   ? kExrHeaders
                                     : stream.mSize > kExrVersion ? kExrVersion
                                                                  : 0;
            reader.Fail(FileTimecodeError::kTruncated, at, "OpenEXR header");
        } else {
            reader.Fail(ErrorOf(started), 0, "OpenEXR header");
        }
        return media_internal::Finish(result, reader);
    }

    // The first part's attributes: no timeCode, no timecode; a framesPerSecond, the rate.
    exr_attr_timecode_t word{};
    const exr_result_t gotTime = exr_attr_get_timecode(context.mContext, 0, "timeCode", &word);
    if (gotTime == EXR_ERR_NO_ATTR_BY_NAME) return result;
    if (gotTime != EXR_ERR_SUCCESS) {
        reader.Fail(FileTimecodeError::kBadValue, 0, "timeCode attribute");
        return media_internal::Finish(result, reader);
    }
    exr_attr_rational_t fps{};
    const exr_result_t gotRate = exr_attr_get_rational(context.mContext, 0, "framesPerSecond", &fps);
    if (gotRate != EXR_ERR_SUCCESS && gotRate != EXR_ERR_NO_ATTR_BY_NAME) {
        reader.Fail(FileTimecodeError::kBadValue, 0, "framesPerSecond attribute");
        return media_internal::Finish(result, reader);
    }
    const bool hasRate = gotRate == EXR_ERR_SUCCESS;

    TimecodeFormat format{};
    std::uint32_t numerator = 0, denominator = 0;
    if (hasRate) {
        if (fps.num <= 0 || fps.denom == 0) {
            reader.Fail(FileTimecodeError::kUnsupportedRate, 0, "framesPerSecond attribute");
            return media_internal::Finish(result, reader);
        }
        numerator = static_cast<std::uint32_t>(fps.num);
        denominator = fps.denom;
        const media_internal::RateFormat ofRate =
            media_internal::FormatForRate(numerator, denominator, 0, false, TimecodeDays::kWrap);
        if (ofRate.mError != FileTimecodeError::kNone) {
            reader.Fail(ofRate.mError, 0, "framesPerSecond attribute");
            return media_internal::Finish(result, reader);
        }
        format = ofRate.mFormat;
    } else {
        const TimecodeFormat* options = media_internal::OptionsFormat(inOptions);
        if (options == nullptr) return media_internal::BadOption(result.mContainer);
        format = *options;
    }

    FileTimecode* timecode = media_internal::AddTimecode(result);
    if (timecode == nullptr) return result;
    timecode->mSource = FileTimecodeSource::kTimeCodeAttribute;
    timecode->mRateNumerator = numerator;
    timecode->mRateDenominator = denominator;
    const FileTimecodeError error = media_internal::SetTimeWordStart(*timecode, word.time_and_flags, word.user_data,
                                                                     format, TimeWordPacking::kTV60);
    if (error == FileTimecodeError::kUnsupportedRate && !hasRate) {
        return media_internal::BadOption(result.mContainer);
    }
    if (error != FileTimecodeError::kNone) {
        reader.Fail(error, 0,
                    error == FileTimecodeError::kUnsupportedRate ? "framesPerSecond attribute" : "timeCode attribute");
        return media_internal::Finish(result, reader);
    }
    return result;
}

}  // namespace vemtari::media
