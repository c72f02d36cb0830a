// WAV's start timecode: the bext time reference (see include/vemtari/media/FileTimecode.h).
//
// The file is a RIFF form: "RIFF" (or "RF64", "BW64"), a 32-bit little-endian size, "WAVE",
// then chunks of a four-character id, a 32-bit little-endian size and the data, padded
// to an even length. The reader walks the chunk headers from the front, reading the
// 'fmt ' chunk's first 16 bytes (sample rate, block size), the 'bext' chunk's first 346
// (description, originator and the 64-bit time reference at 338) and the 'data' chunk's
// size, and stops once it holds the three, so a file whose chunks come in the usual order
// costs one read of its first 4 KiB. RF64 gives the form's and the data's sizes in the
// 'ds64' chunk that must come first (its 32-bit fields then hold 0xFFFFFFFF), and other
// chunks' sizes in that chunk's table.
//
// Checked: the form's size against the file (a size past the end refuses the file, so a
// file cut short is refused whatever its chunks), every chunk against the form, the
// chunks' sizes against the fields read, a sample rate of 0, a time reference whose frame
// or time leaves 64 bits.
//
// The label: the time reference is t = samples / rate seconds, the frame the caller's
// format labels is floor(t x fps), computed exactly as floor(samples x kTicksPerSecond /
// (rate x ticks per frame)) in 128 bits, and on a frame boundary when that division leaves
// nothing.
#include <vemtari/media/FileTimecode.h>

#include "FileReading.h"

namespace vemtari::media {

using media_internal::AddRange;
using media_internal::Bytes;
using media_internal::FourCC;
using media_internal::Reader;

namespace {

constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFFu;  // a 32-bit RF64 size that 'ds64' gives
constexpr std::size_t kBextTimeReference = 338;     // offset of the time reference in 'bext'
constexpr std::size_t kBextRead = 346;              // bytes of 'bext' read: through the time reference
constexpr std::size_t kBextDescription = 256, kBextOriginator = 32;

struct WaveChunks {
    bool mFmt = false, mBext = false, mData = false;
    std::uint64_t mFmtOffset = 0, mBextOffset = 0;
    std::uint16_t mFormatTag = 0, mBlockAlign = 0;
    std::uint32_t mSampleRate = 0;
    std::uint64_t mDataSize = 0;
    std::uint64_t mTimeReference = 0;
};

bool IsSampleData(std::uint16_t inTag) noexcept { return inTag == 1 || inTag == 3; }  // PCM, IEEE float

// The 64-bit size of chunk inId from the 'ds64' table (inTable: its first entry's offset,
// inEntries of 12 bytes: id, 64-bit size); false with a fault when it is not listed.
bool SizeFromTable(Reader& ioReader, std::uint64_t inTable, std::uint32_t inEntries, std::uint32_t inId,
                   std::uint64_t inChunkOffset, std::uint64_t& outSize) noexcept {
    for (std::uint32_t i = 0; i < inEntries; ++i) {
        const Bytes entry = ioReader.Get(inTable + 12ull * i, 12, "ds64 chunk");
        if (entry.mData == nullptr) return false;
        if (entry.U32BE(0) == inId) {
            outSize = entry.U64LE(4);
            return true;
        }
    }
    return ioReader.Fail(FileTimecodeError::kMissing, inChunkOffset + 4, "ds64 chunk");
}

}  // namespace

FileTimecodeResult ReadWaveTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    FileTimecodeResult result;
    result.mContainer = FileContainer::kWav;
    Reader reader(inSource);
    if (reader.Size() < 12) {
        return media_internal::Refused(FileContainer::kUnknown, FileTimecodeError::kWrongContainer, 0, "RIFF header");
    }
    const Bytes head = reader.Get(0, 12, "RIFF header");
    if (head.mData == nullptr) return media_internal::Finish(result, reader);
    const std::uint32_t form = head.U32BE(0);
    const bool rf64 = form == FourCC("RF64") || form == FourCC("BW64");
    if ((form != FourCC("RIFF") && !rf64) || head.U32BE(8) != FourCC("WAVE")) {
        result.mContainer = FileContainer::kUnknown;
        reader.Fail(FileTimecodeError::kWrongContainer, 0, "RIFF header");
        return media_internal::Finish(result, reader);
    }
    if (rf64) result.mContainer = FileContainer::kRf64;

    // The form's end, and for RF64 the 'ds64' sizes.
    std::uint64_t formSize = head.U32LE(4);
    std::uint64_t ds64DataSize = 0, ds64Table = 0;
    std::uint32_t ds64Entries = 0;
    std::uint64_t chunk = 12;
    if (rf64) {
        // The form's header with its 'ds64' chunk's fields: 48 bytes, read as one.
        const Bytes ds64 = reader.Get(0, 48, "RF64 header");
        if (ds64.mData == nullptr) return media_internal::Finish(result, reader);
        if (ds64.U32BE(12) != FourCC("ds64")) reader.Fail(FileTimecodeError::kMissing, 12, "ds64 chunk");
        const std::uint32_t size = ds64.U32LE(16);
        std::uint64_t end = 0;
        if (size < 28) reader.Fail(FileTimecodeError::kBadSize, 16, "ds64 chunk");
        if (!AddRange(20, size, reader.Size(), end)) reader.Fail(FileTimecodeError::kPastEnd, 16, "ds64 chunk");
        if (formSize == kSizeInDs64) formSize = ds64.U64LE(20);
        ds64DataSize = ds64.U64LE(28);
        ds64Entries = ds64.U32LE(44);
        ds64Table = 48;
        if (ds64Entries > (size - 28) / 12) reader.Fail(FileTimecodeError::kPastEnd, 44, "ds64 chunk");
        chunk = end + (size & 1);
    }
    std::uint64_t formEnd = 0;
    if (formSize < 4) reader.Fail(FileTimecodeError::kBadSize, 4, "RIFF header");
    if (!AddRange(8, formSize, reader.Size(), formEnd)) reader.Fail(FileTimecodeError::kPastEnd, 4, "RIFF header");

    WaveChunks found;
    while (!reader.Failed() && chunk < formEnd && formEnd - chunk >= 8 && !(found.mFmt && found.mBext && found.mData)) {
        if (!reader.Visit(chunk, "chunk")) break;
        const Bytes header = reader.Get(chunk, 8, "chunk");
        if (header.mData == nullptr) break;
        const std::uint32_t id = header.U32BE(0);
        const char* context = id == FourCC("fmt ")   ? "fmt chunk"
                              : id == FourCC("bext") ? "bext chunk"
                              : id == FourCC("data") ? "data chunk"
                                                     : "chunk";
        std::uint64_t size = header.U32LE(4);
        if (rf64 && size == kSizeInDs64) {
            if (id == FourCC("data")) {
                size = ds64DataSize;
            } else if (!SizeFromTable(reader, ds64Table, ds64Entries, id, chunk, size)) {
                break;
            }
        }
        const std::uint64_t data = chunk + 8;
        std::uint64_t end = 0;
        if (!AddRange(data, size, formEnd, end)) {
            reader.Fail(FileTimecodeError::kPastEnd, chunk + 4, context);
            break;
        }
        if (id == FourCC("fmt ") && !found.mFmt) {
            if (size < 16) {
                reader.Fail(FileTimecodeError::kBadSize, chunk + 4, context);
                break;
            }
            const Bytes fmt = reader.Get(data, size >= 26 ? 26 : 16, context);
            if (fmt.mData == nullptr) break;
            found.mFmt = true;
            found.mFmtOffset = data;
            found.mFormatTag = fmt.U16LE(0);
            found.mSampleRate = fmt.U32LE(4);
            found.mBlockAlign = fmt.U16LE(12);
            // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes are the tag.
            if (found.mFormatTag == 0xFFFE && size >= 26) found.mFormatTag = fmt.U16LE(24);
        } else if (id == FourCC("bext") && !found.mBext) {
            if (size < kBextRead) {
                reader.Fail(FileTimecodeError::kBadSize, chunk + 4, context);
                break;
            }
            const Bytes bext = reader.Get(data, kBextRead, context);
            if (bext.mData == nullptr) break;
            found.mBext = true;
            found.mBextOffset = data;
            found.mTimeReference = bext.U64LE(kBextTimeReference);
            FileTimecode* timecode = media_internal::AddTimecode(result);
            if (timecode != nullptr) {
                media_internal::SetName(timecode->mName, bext.mData, kBextDescription);
                timecode->mTimeReference.emplace();
                media_internal::SetName(timecode->mTimeReference->mOriginator, bext.mData + kBextDescription,
                                        kBextOriginator);
            }
        } else if (id == FourCC("data") && !found.mData) {
            found.mData = true;
            found.mDataSize = size;
        }
        chunk = end + (size & 1);
    }
    if (reader.Failed() || !found.mBext) return media_internal::Finish(result, reader);

    // The time reference, at the 'fmt ' chunk's rate, in the caller's format.
    if (!rf64) result.mContainer = FileContainer::kBwf;
    if (!found.mFmt) {
        reader.Fail(FileTimecodeError::kMissing, 12, "fmt chunk");
        return media_internal::Finish(result, reader);
    }
    if (found.mSampleRate == 0) {
        reader.Fail(FileTimecodeError::kBadValue, found.mFmtOffset + 4, "fmt chunk");
        return media_internal::Finish(result, reader);
    }
    const TimecodeFormat* format = media_internal::OptionsFormat(inOptions);
    if (format == nullptr) {
        return media_internal::BadOption(result.mContainer);
    }
    using detail::UInt128;
    const UInt128 scaled = static_cast<UInt128>(found.mTimeReference) * static_cast<std::uint64_t>(kTicksPerSecond);
    const UInt128 perFrame =
        static_cast<UInt128>(found.mSampleRate) * static_cast<std::uint64_t>(format->mTicksPerFrame);
    const UInt128 frame = scaled / perFrame;
    const UInt128 ticks = scaled / found.mSampleRate;
    FileTimecode& timecode = result.mTimecodes[0];
    if (frame > static_cast<UInt128>(INT64_MAX) || ticks > static_cast<UInt128>(INT64_MAX) ||
        !media_internal::SetStart(timecode, *format, static_cast<std::int64_t>(frame))) {
        reader.Fail(FileTimecodeError::kBadValue, found.mBextOffset + kBextTimeReference, "bext chunk");
        return media_internal::Finish(result, reader);
    }
    timecode.mSource = FileTimecodeSource::kTimeReference;
    timecode.mTime = TickTime::TicksToTime(static_cast<std::int64_t>(ticks));
    FileTimeReference& reference = *timecode.mTimeReference;
    reference.mSamples = found.mTimeReference;
    reference.mSampleRate = found.mSampleRate;
    reference.mExact = scaled % found.mSampleRate == 0;
    reference.mOnFrameBoundary = scaled % perFrame == 0;
    if (found.mData && found.mBlockAlign != 0 && IsSampleData(found.mFormatTag)) {
        const std::uint64_t samples = found.mDataSize / found.mBlockAlign;
        reference.mDurationSamples = samples;
        const UInt128 frames = static_cast<UInt128>(samples) * static_cast<std::uint64_t>(kTicksPerSecond) / perFrame;
        if (frames <= static_cast<UInt128>(INT64_MAX)) timecode.mDurationFrames = static_cast<std::int64_t>(frames);
    }
    return result;
}

}  // namespace vemtari::media
