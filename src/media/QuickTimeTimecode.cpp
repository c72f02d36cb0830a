// QuickTime's and MP4's start timecode: the tmcd tracks (see
// include/vemtari/media/FileTimecode.h).
//
// A movie is a sequence of boxes: a 32-bit big-endian size (1: a 64-bit size follows the
// type; 0: to the end of what holds it), a four-character type, the payload. The reader
// walks the top level to the 'moov' box wherever it is (after a large 'mdat' that is one
// header read and a seek), and in it the 'mvhd' (the movie's time scale) and each 'trak':
// 'tkhd' (track ID), 'edts'/'elst' (the edit list), 'mdia' with 'mdhd' (media time scale
// and duration) and 'hdlr' (the handler: 'tmcd'). Only a timecode track's 'minf'/'stbl'
// is entered, so a video track costs the few boxes before its media handler.
//
// A timecode track's start: the first edit that is not empty gives the media time t the
// track starts at (0 without an edit list); 'stts' gives the sample holding t and its
// start s, 'stsc' the chunk holding that sample and its sample description, 'stco' or
// 'co64' the chunk's offset and 'stsz' the sizes of the samples before it in the chunk,
// so that the sample's 32-bit big-endian frame counter is read in one 4-byte read. The
// start frame is that counter (signed when the description allows negative times) plus
// floor((t - s) x description time scale / (media time scale x frame duration)).
//
// The 'tmcd' sample description: the 16-byte sample entry header, 4 reserved bytes, the
// 32-bit flags (1 drop frame, 2 24-hour max, 4 negative times, 8 counter), the time scale,
// the frame duration, the number of frames (labels a second) and a reserved byte, then
// boxes, of which 'name' holds the reel name: a 16-bit length, a 16-bit language code, the
// text. The rate time scale / frame duration maps to a timecode format as FormatForRate
// says (a time scale of 2997 at a duration of 100 is 30000/1001 fps), its labels a second
// must be the number of frames, and its days wrap when the 24-hour-max flag is set.
//
// Tracks past kFileTimecodeMaxTimecodes are counted, not read. A track that has no samples
// gives no timecode.
#include <vemtari/media/FileTimecode.h>

#include <algorithm>

#include "FileReading.h"

namespace vemtari::media {

using detail::UInt128;
using media_internal::AddRange;
using media_internal::Bytes;
using media_internal::FourCC;
using media_internal::Reader;

namespace {

constexpr std::uint32_t kFlagDropFrame = 0x1, kFlag24HourMax = 0x2, kFlagNegativeTimes = 0x4;
constexpr std::size_t kTmcdEntryBytes = 34;  // the description's fields, before its boxes

// The static name of a box type for fault contexts.
const char* BoxContext(std::uint32_t inType) noexcept {
    struct Name {
        std::uint32_t mType;
        const char* mName;
    };
    static constexpr Name kNames[] = {
        {FourCC("ftyp"), "ftyp box"}, {FourCC("moov"), "moov box"},
        {FourCC("mvhd"), "mvhd box"}, {FourCC("trak"), "trak box"},
        {FourCC("tkhd"), "tkhd box"}, {FourCC("edts"), "edts box"},
        {FourCC("elst"), "elst box"}, {FourCC("mdia"), "mdia box"},
        {FourCC("mdhd"), "mdhd box"}, {FourCC("hdlr"), "hdlr box"},
        {FourCC("minf"), "minf box"}, {FourCC("stbl"), "stbl box"},
        {FourCC("stsd"), "stsd box"}, {FourCC("stts"), "stts box"},
        {FourCC("stsc"), "stsc box"}, {FourCC("stsz"), "stsz box"},
        {FourCC("stz2"), "stz2 box"}, {FourCC("stco"), "stco box"},
        {FourCC("co64"), "co64 box"}, {FourCC("cmov"), "cmov box"},
        {FourCC("mdat"), "mdat box"}, {FourCC("tmcd"), "tmcd sample description"},
        {FourCC("name"), "name box"},
    };
    for (const Name& name : kNames) {
        if (name.mType == inType) return name.mName;
    }
    return "box";
}

struct Box {
    std::uint64_t mOffset = 0;   // the header's first byte
    std::uint64_t mPayload = 0;  // the payload's first byte
    std::uint64_t mEnd = 0;      // the first byte after the box
    std::uint32_t mType = 0;
    std::uint64_t PayloadSize() const noexcept { return mEnd - mPayload; }
};

// The box whose header is at inOffset inside [.., inLimit); false with a fault for a size
// below its header, past inLimit, or a header cut by it.
bool ReadBox(Reader& ioReader, std::uint64_t inOffset, std::uint64_t inLimit, Box& outBox) noexcept {
    if (!ioReader.Visit(inOffset, "box")) return false;
    if (inLimit - inOffset < 8) return ioReader.Fail(FileTimecodeError::kTruncated, inOffset, "box");
    const Bytes header = ioReader.Get(inOffset, 8, "box");
    if (header.mData == nullptr) return false;
    outBox.mOffset = inOffset;
    outBox.mType = header.U32BE(4);
    const char* context = BoxContext(outBox.mType);
    std::uint64_t size = header.U32BE(0);
    outBox.mPayload = inOffset + 8;
    if (size == 1) {
        if (inLimit - inOffset < 16) return ioReader.Fail(FileTimecodeError::kTruncated, inOffset, context);
        const Bytes large = ioReader.Get(inOffset + 8, 8, context);
        if (large.mData == nullptr) return false;
        size = large.U64BE(0);
        outBox.mPayload = inOffset + 16;
        if (size < 16) return ioReader.Fail(FileTimecodeError::kBadSize, inOffset, context);
    } else if (size == 0) {
        size = inLimit - inOffset;
    } else if (size < 8) {
        return ioReader.Fail(FileTimecodeError::kBadSize, inOffset, context);
    }
    if (!AddRange(inOffset, size, inLimit, outBox.mEnd)) {
        return ioReader.Fail(FileTimecodeError::kPastEnd, inOffset, context);
    }
    return true;
}

// Calls inVisit(box) for each box in [inStart, inEnd) until it returns false or a fault;
// a tail of fewer than 8 bytes (a 32-bit terminator, padding) is left alone. False after
// a fault.
template <typename Visit>
bool ForEachBox(Reader& ioReader, std::uint64_t inStart, std::uint64_t inEnd, std::uint32_t inDepth,
                Visit&& inVisit) noexcept {
    if (inDepth > kFileTimecodeMaxDepth) return ioReader.Fail(FileTimecodeError::kTooDeep, inStart, "box");
    for (std::uint64_t at = inStart; at < inEnd && inEnd - at >= 8;) {
        Box box;
        if (!ReadBox(ioReader, at, inEnd, box)) return false;
        if (!inVisit(box)) break;
        if (ioReader.Failed()) return false;
        at = box.mEnd;
    }
    return !ioReader.Failed();
}

// A full box's payload after its version and flags: the first inSize bytes, checked to be
// inside it (kBadSize when the box is smaller).
Bytes FullBoxFields(Reader& ioReader, const Box& inBox, std::size_t inSize) noexcept {
    const char* context = BoxContext(inBox.mType);
    if (inBox.PayloadSize() < inSize) {
        ioReader.Fail(FileTimecodeError::kBadSize, inBox.mOffset, context);
        return {};
    }
    return ioReader.Get(inBox.mPayload, inSize, context);
}

// A table of a full box: the entry count at payload byte inCountAt, the entries of inEntry
// bytes after it, all inside the box.
struct Table {
    std::uint64_t mFirst = 0;  // the first entry's offset
    std::uint32_t mCount = 0;
    std::uint32_t mEntry = 0;
    std::uint32_t mType = 0;
    std::uint64_t mCountOffset = 0;
};
bool ReadTable(Reader& ioReader, const Box& inBox, std::size_t inCountAt, std::uint32_t inEntry,
               Table& outTable) noexcept {
    const Bytes fields = FullBoxFields(ioReader, inBox, inCountAt + 4);
    if (fields.mData == nullptr) return false;
    outTable.mCount = fields.U32BE(inCountAt);
    outTable.mFirst = inBox.mPayload + inCountAt + 4;
    outTable.mEntry = inEntry;
    outTable.mType = inBox.mType;
    outTable.mCountOffset = inBox.mPayload + inCountAt;
    if (outTable.mCount > (inBox.mEnd - outTable.mFirst) / inEntry) {
        return ioReader.Fail(FileTimecodeError::kPastEnd, outTable.mCountOffset, BoxContext(inBox.mType));
    }
    return true;
}
Bytes TableEntry(Reader& ioReader, const Table& inTable, std::uint64_t inIndex) noexcept {
    return ioReader.Get(inTable.mFirst + inIndex * inTable.mEntry, inTable.mEntry, BoxContext(inTable.mType));
}
// Scanning more than the bound refuses the file.
bool ScanBound(Reader& ioReader, const Table& inTable, std::uint64_t inScanned) noexcept {
    if (inScanned < kFileTimecodeMaxTableEntries) return true;
    return ioReader.Fail(FileTimecodeError::kTooMany, inTable.mCountOffset, BoxContext(inTable.mType));
}

// What a track's boxes hold, before its start is worked out.
struct Track {
    std::uint32_t mId = 0;
    bool mTimecode = false;  // the media handler is 'tmcd'
    std::uint32_t mMediaScale = 0;
    std::uint64_t mMediaOffset = 0;  // the mdhd box, for faults
    std::uint64_t mMediaDuration = 0;
    bool mEdit = false;           // an edit that is not empty was found
    std::uint64_t mEditTime = 0;  // its media time, in the media time scale
    std::uint64_t mEditDuration = 0;
    std::uint64_t mEditOffset = 0;  // the entry's media time field, for faults
    Box mMinf;
    bool mHasMinf = false;
    Box mStsd, mStts, mStsc, mStsz, mStco;
    bool mHasStsd = false, mHasStts = false, mHasStsc = false, mHasStsz = false, mHasStco = false;
};

bool ReadEditList(Reader& ioReader, const Box& inBox, Track& ioTrack) noexcept {
    const Bytes head = FullBoxFields(ioReader, inBox, 4);
    if (head.mData == nullptr) return false;
    const bool wide = head.U8(0) == 1;
    Table table;
    if (!ReadTable(ioReader, inBox, 4, wide ? 20 : 12, table)) return false;
    for (std::uint32_t i = 0; i < table.mCount; ++i) {
        if (!ScanBound(ioReader, table, i)) return false;
        const Bytes entry = TableEntry(ioReader, table, i);
        if (entry.mData == nullptr) return false;
        const std::uint64_t duration = wide ? entry.U64BE(0) : entry.U32BE(0);
        const std::int64_t time =
            wide ? static_cast<std::int64_t>(entry.U64BE(8)) : static_cast<std::int32_t>(entry.U32BE(4));
        const std::uint64_t timeOffset = entry.mOffset + (wide ? 8 : 4);
        if (time == -1) continue;  // an empty edit
        if (time < 0) return ioReader.Fail(FileTimecodeError::kBadValue, timeOffset, "elst box");
        ioTrack.mEdit = true;
        ioTrack.mEditTime = static_cast<std::uint64_t>(time);
        ioTrack.mEditDuration = duration;
        ioTrack.mEditOffset = timeOffset;
        break;
    }
    return true;
}

bool ReadSampleTable(Reader& ioReader, const Box& inStbl, std::uint32_t inDepth, Track& ioTrack) noexcept {
    return ForEachBox(ioReader, inStbl.mPayload, inStbl.mEnd, inDepth, [&](const Box& inBox) {
        const auto keep = [&](bool& outHas, Box& outBox) {
            if (outHas) return;
            outHas = true;
            outBox = inBox;
        };
        switch (inBox.mType) {
            case FourCC("stsd"): keep(ioTrack.mHasStsd, ioTrack.mStsd); break;
            case FourCC("stts"): keep(ioTrack.mHasStts, ioTrack.mStts); break;
            case FourCC("stsc"): keep(ioTrack.mHasStsc, ioTrack.mStsc); break;
            case FourCC("stsz"): keep(ioTrack.mHasStsz, ioTrack.mStsz); break;
            case FourCC("stco"):
            case FourCC("co64"): keep(ioTrack.mHasStco, ioTrack.mStco); break;
            case FourCC("stz2"): return ioReader.Fail(FileTimecodeError::kUnsupported, inBox.mOffset, "stz2 box");
            default: break;
        }
        return true;
    });
}

bool ReadMedia(Reader& ioReader, const Box& inMdia, std::uint32_t inDepth, Track& ioTrack) noexcept {
    bool handler = false;
    const bool walked = ForEachBox(ioReader, inMdia.mPayload, inMdia.mEnd, inDepth, [&](const Box& inBox) {
        if (inBox.mType == FourCC("mdhd") && ioTrack.mMediaOffset == 0) {
            const Bytes head = FullBoxFields(ioReader, inBox, 4);
            if (head.mData == nullptr) return false;
            const bool wide = head.U8(0) == 1;
            const Bytes fields = FullBoxFields(ioReader, inBox, wide ? 32 : 20);
            if (fields.mData == nullptr) return false;
            ioTrack.mMediaOffset = inBox.mOffset;
            ioTrack.mMediaScale = fields.U32BE(wide ? 20 : 12);
            ioTrack.mMediaDuration = wide ? fields.U64BE(24) : fields.U32BE(16);
        } else if (inBox.mType == FourCC("hdlr") && !handler) {
            const Bytes fields = FullBoxFields(ioReader, inBox, 12);
            if (fields.mData == nullptr) return false;
            handler = true;
            ioTrack.mTimecode = fields.U32BE(8) == FourCC("tmcd");
            // Another media's track: nothing more of it is read.
            if (!ioTrack.mTimecode) return false;
            if (ioTrack.mHasMinf) return false;
        } else if (inBox.mType == FourCC("minf") && !ioTrack.mHasMinf) {
            ioTrack.mHasMinf = true;
            ioTrack.mMinf = inBox;
            if (handler) return false;
        }
        return true;
    });
    if (!walked || !ioTrack.mTimecode || !ioTrack.mHasMinf) return walked;
    return ForEachBox(ioReader, ioTrack.mMinf.mPayload, ioTrack.mMinf.mEnd, inDepth + 1, [&](const Box& inBox) {
        if (inBox.mType != FourCC("stbl")) return true;
        ReadSampleTable(ioReader, inBox, inDepth + 2, ioTrack);
        return false;
    });
}

bool ReadTrack(Reader& ioReader, const Box& inTrak, std::uint32_t inDepth, Track& outTrack) noexcept {
    outTrack = Track{};
    bool header = false, edits = false, media = false;
    return ForEachBox(ioReader, inTrak.mPayload, inTrak.mEnd, inDepth, [&](const Box& inBox) {
        if (inBox.mType == FourCC("tkhd") && !header) {
            header = true;
            const Bytes head = FullBoxFields(ioReader, inBox, 4);
            if (head.mData == nullptr) return false;
            const bool wide = head.U8(0) == 1;
            const Bytes fields = FullBoxFields(ioReader, inBox, wide ? 24 : 16);
            if (fields.mData == nullptr) return false;
            outTrack.mId = fields.U32BE(wide ? 20 : 12);
        } else if (inBox.mType == FourCC("edts") && !edits) {
            edits = true;
            ForEachBox(ioReader, inBox.mPayload, inBox.mEnd, inDepth + 1, [&](const Box& inChild) {
                if (inChild.mType != FourCC("elst")) return true;
                ReadEditList(ioReader, inChild, outTrack);
                return false;
            });
        } else if (inBox.mType == FourCC("mdia") && !media) {
            media = true;
            ReadMedia(ioReader, inBox, inDepth + 1, outTrack);
        }
        return true;
    });
}

// The 'tmcd' description number inIndex (from 1) of the track's 'stsd'.
bool FindDescription(Reader& ioReader, const Track& inTrack, std::uint32_t inIndex, Box& outEntry) noexcept {
    Table table;
    if (!ReadTable(ioReader, inTrack.mStsd, 4, 8, table)) return false;
    if (inIndex == 0 || inIndex > table.mCount) {
        return ioReader.Fail(FileTimecodeError::kBadValue, table.mCountOffset, "stsd box");
    }
    std::uint32_t index = 0;
    bool found = false;
    ForEachBox(ioReader, table.mFirst, inTrack.mStsd.mEnd, 0, [&](const Box& inBox) {
        if (++index < inIndex) return true;
        found = true;
        outEntry = inBox;
        return false;
    });
    if (ioReader.Failed()) return false;
    if (!found) return ioReader.Fail(FileTimecodeError::kPastEnd, table.mCountOffset, "stsd box");
    if (outEntry.mType != FourCC("tmcd")) {
        return ioReader.Fail(FileTimecodeError::kBadValue, outEntry.mOffset, "tmcd sample description");
    }
    return true;
}

// Where a timecode track's first presented sample is.
struct SampleAt {
    std::uint64_t mOffset = 0;       // its bytes in the file
    std::uint64_t mOffsetField = 0;  // the chunk offset entry, for faults
    std::uint64_t mStart = 0;        // its media time
    std::uint32_t mDescription = 0;  // its sample description, from 1
};

// False without a fault when the track has no sample at the media time (a track without samples).
bool FindSample(Reader& ioReader, const Track& inTrack, std::uint64_t inTime, SampleAt& outSample) noexcept {
    // Time to sample.
    Table stts;
    if (!ReadTable(ioReader, inTrack.mStts, 4, 8, stts)) return false;
    std::uint64_t start = 0, sample = 0;  // sample: from 0
    bool found = false;
    for (std::uint32_t i = 0; i < stts.mCount && !found; ++i) {
        if (!ScanBound(ioReader, stts, i)) return false;
        const Bytes entry = TableEntry(ioReader, stts, i);
        if (entry.mData == nullptr) return false;
        const std::uint64_t count = entry.U32BE(0), delta = entry.U32BE(4);
        const std::uint64_t span = count * delta;  // both 32-bit: no overflow
        if (inTime >= start && inTime - start < span) {
            const std::uint64_t within = (inTime - start) / delta;
            sample += within;
            start += within * delta;
            found = true;
        } else {
            if (__builtin_add_overflow(start, span, &start) || __builtin_add_overflow(sample, count, &sample)) {
                return ioReader.Fail(FileTimecodeError::kBadValue, entry.mOffset, "stts box");
            }
        }
    }
    if (!found) {
        if (sample == 0) return false;  // no samples
        return ioReader.Fail(FileTimecodeError::kBadValue, inTrack.mEdit ? inTrack.mEditOffset : stts.mCountOffset,
                             inTrack.mEdit ? "elst box" : "stts box");
    }
    outSample.mStart = start;

    // Sample to chunk.
    Table stsc;
    if (!ReadTable(ioReader, inTrack.mStsc, 4, 12, stsc)) return false;
    if (stsc.mCount == 0) return ioReader.Fail(FileTimecodeError::kBadValue, stsc.mCountOffset, "stsc box");
    std::uint64_t firstSample = 0, chunk = 0, inChunk = 0;
    found = false;
    for (std::uint32_t i = 0; i < stsc.mCount && !found; ++i) {
        if (!ScanBound(ioReader, stsc, i)) return false;
        const Bytes entry = TableEntry(ioReader, stsc, i);
        if (entry.mData == nullptr) return false;
        const std::uint64_t first = entry.U32BE(0), perChunk = entry.U32BE(4);
        const std::uint32_t description = entry.U32BE(8);
        std::uint64_t next = UINT64_MAX;  // the next run's first chunk: none after the last run
        if (i + 1 < stsc.mCount) {
            const Bytes after = TableEntry(ioReader, stsc, i + 1);
            if (after.mData == nullptr) return false;
            next = after.U32BE(0);
        }
        if (first == 0 || perChunk == 0 || next <= first) {
            return ioReader.Fail(FileTimecodeError::kBadValue, entry.mOffset, "stsc box");
        }
        const UInt128 run = static_cast<UInt128>(next - first) * perChunk;
        if (sample - firstSample < run) {
            chunk = first + (sample - firstSample) / perChunk;  // from 1
            inChunk = (sample - firstSample) % perChunk;
            outSample.mDescription = description;
            found = true;
        } else {
            firstSample += static_cast<std::uint64_t>(run);  // below sample: fits
        }
    }
    if (!found) return ioReader.Fail(FileTimecodeError::kBadValue, stsc.mCountOffset, "stsc box");

    // The chunk's offset.
    const bool wide = inTrack.mStco.mType == FourCC("co64");
    Table stco;
    if (!ReadTable(ioReader, inTrack.mStco, 4, wide ? 8 : 4, stco)) return false;
    if (chunk > stco.mCount)
        return ioReader.Fail(FileTimecodeError::kBadValue, stco.mCountOffset, BoxContext(stco.mType));
    const Bytes chunkEntry = TableEntry(ioReader, stco, chunk - 1);
    if (chunkEntry.mData == nullptr) return false;
    std::uint64_t offset = wide ? chunkEntry.U64BE(0) : chunkEntry.U32BE(0);
    outSample.mOffsetField = chunkEntry.mOffset;

    // The sizes of the samples before it in the chunk, and its own.
    const Bytes sizes = FullBoxFields(ioReader, inTrack.mStsz, 12);
    if (sizes.mData == nullptr) return false;
    const std::uint32_t uniform = sizes.U32BE(4), samples = sizes.U32BE(8);
    const std::uint64_t sizeField = inTrack.mStsz.mPayload + 4;
    if (sample >= samples) return ioReader.Fail(FileTimecodeError::kBadValue, sizeField + 4, "stsz box");
    Table stsz;  // one size a sample unless they are all uniform
    if (uniform == 0 && !ReadTable(ioReader, inTrack.mStsz, 8, 4, stsz)) return false;
    std::uint64_t size = uniform, sizeAt = sizeField;  // the sample's size and where the file gives it
    if (uniform != 0) {
        if (__builtin_add_overflow(offset, inChunk * uniform, &offset)) {
            return ioReader.Fail(FileTimecodeError::kPastEnd, sizeField, "stsz box");
        }
    } else {
        for (std::uint64_t k = sample - inChunk; k <= sample; ++k) {
            if (!ScanBound(ioReader, stsz, k - (sample - inChunk))) return false;
            const Bytes entry = TableEntry(ioReader, stsz, k);
            if (entry.mData == nullptr) return false;
            size = entry.U32BE(0);
            sizeAt = entry.mOffset;
            if (k < sample && __builtin_add_overflow(offset, size, &offset)) {
                return ioReader.Fail(FileTimecodeError::kPastEnd, entry.mOffset, "stsz box");
            }
        }
    }
    if (size < 4) return ioReader.Fail(FileTimecodeError::kBadSize, sizeAt, "stsz box");
    std::uint64_t end = 0;
    if (!AddRange(offset, 4, ioReader.Size(), end)) {
        return ioReader.Fail(FileTimecodeError::kPastEnd, outSample.mOffsetField, BoxContext(stco.mType));
    }
    outSample.mOffset = offset;
    return true;
}

// floor(inTime x inScale / (inMediaScale x inDuration)) when it fits 63 bits; -1 when not.
std::int64_t FramesOf(std::uint64_t inTime, std::uint32_t inScale, std::uint32_t inMediaScale,
                      std::uint32_t inDuration) noexcept {
    const UInt128 frames = static_cast<UInt128>(inTime) * inScale / (static_cast<UInt128>(inMediaScale) * inDuration);
    return frames <= static_cast<UInt128>(INT64_MAX) ? static_cast<std::int64_t>(frames) : -1;
}

// A timecode track's start into outTimecode; false with a fault, or without one for a
// track that has no samples.
bool ReadStart(Reader& ioReader, const Track& inTrack, std::uint32_t inMovieScale, FileTimecode& outTimecode) noexcept {
    if (!inTrack.mHasStsd || !inTrack.mHasStts || !inTrack.mHasStsc || !inTrack.mHasStsz || !inTrack.mHasStco) {
        const char* missing = !inTrack.mHasStsd   ? "stsd box"
                              : !inTrack.mHasStts ? "stts box"
                              : !inTrack.mHasStsc ? "stsc box"
                              : !inTrack.mHasStsz ? "stsz box"
                                                  : "stco box";
        return ioReader.Fail(FileTimecodeError::kMissing, inTrack.mHasMinf ? inTrack.mMinf.mOffset : 0, missing);
    }
    if (inTrack.mMediaOffset == 0) return ioReader.Fail(FileTimecodeError::kMissing, 0, "mdhd box");
    if (inTrack.mMediaScale == 0) {
        return ioReader.Fail(FileTimecodeError::kBadValue, inTrack.mMediaOffset, "mdhd box");
    }
    const std::uint64_t time = inTrack.mEdit ? inTrack.mEditTime : 0;
    SampleAt sample;
    if (!FindSample(ioReader, inTrack, time, sample)) return false;

    // The sample's description.
    Box entry;
    if (!FindDescription(ioReader, inTrack, sample.mDescription, entry)) return false;
    const char* context = "tmcd sample description";
    if (entry.mEnd - entry.mOffset < kTmcdEntryBytes) {
        return ioReader.Fail(FileTimecodeError::kBadSize, entry.mOffset, context);
    }
    const Bytes fields = ioReader.Get(entry.mOffset, kTmcdEntryBytes, context);
    if (fields.mData == nullptr) return false;
    const std::uint32_t flags = fields.U32BE(20), scale = fields.U32BE(24), duration = fields.U32BE(28);
    const std::uint8_t framesPerSecond = fields.U8(32);
    if (scale == 0 || duration == 0) {
        return ioReader.Fail(FileTimecodeError::kBadValue, entry.mOffset + (scale == 0 ? 24 : 28), context);
    }
    const bool drop = (flags & kFlagDropFrame) != 0;
    const TimecodeDays days = (flags & kFlag24HourMax) != 0 ? TimecodeDays::kWrap : TimecodeDays::kLinear;
    const media_internal::RateFormat format = media_internal::FormatForRate(scale, duration, 0, drop, days);
    if (format.mError != FileTimecodeError::kNone) {
        const bool flag = format.mError == FileTimecodeError::kDropFrameUnavailable;
        return ioReader.Fail(format.mError, entry.mOffset + (flag ? 20 : 24), context);
    }
    if (format.mFormat.mLabelsPerSecond != framesPerSecond) {
        return ioReader.Fail(FileTimecodeError::kUnsupportedRate, entry.mOffset + 32, context);
    }
    // The reel name.
    ForEachBox(ioReader, entry.mOffset + kTmcdEntryBytes, entry.mEnd, 0, [&](const Box& inBox) {
        if (inBox.mType != FourCC("name")) return true;
        if (inBox.PayloadSize() < 4) return ioReader.Fail(FileTimecodeError::kBadSize, inBox.mOffset, "name box");
        const Bytes head = ioReader.Get(inBox.mPayload, 4, "name box");
        if (head.mData == nullptr) return false;
        const std::uint16_t length = head.U16BE(0);
        if (length > inBox.PayloadSize() - 4) {
            return ioReader.Fail(FileTimecodeError::kPastEnd, inBox.mPayload, "name box");
        }
        // Names past the capacity are cut: read no more than the most it can keep.
        const bool cut = length > kFileTimecodeNameCapacity;
        const std::size_t keep = cut ? kFileTimecodeNameCapacity : length;
        const Bytes text = ioReader.Get(inBox.mPayload + 4, keep, "name box");
        if (text.mData == nullptr) return false;
        media_internal::SetName(outTimecode.mName, text.mData, keep);
        if (cut) outTimecode.mName.mTruncated = true;
        return false;
    });
    if (ioReader.Failed()) return false;

    // The counter, and the frames the edit starts past the sample's start.
    const Bytes counter = ioReader.Get(sample.mOffset, 4, "tmcd sample");
    if (counter.mData == nullptr) return false;
    const std::uint32_t raw = counter.U32BE(0);
    const std::int64_t first =
        (flags & kFlagNegativeTimes) != 0 ? std::int64_t{static_cast<std::int32_t>(raw)} : std::int64_t{raw};
    const std::int64_t edit = FramesOf(time - sample.mStart, scale, inTrack.mMediaScale, duration);
    std::int64_t frame = 0;
    if (edit < 0 || __builtin_add_overflow(first, edit, &frame) ||
        !media_internal::SetStart(outTimecode, format.mFormat, frame)) {
        return ioReader.Fail(FileTimecodeError::kBadValue, sample.mOffset, "tmcd sample");
    }
    outTimecode.mSource = FileTimecodeSource::kTimecodeTrack;
    outTimecode.mTrackId = inTrack.mId;
    outTimecode.mEditFrames = edit;
    outTimecode.mMax24Hours = (flags & kFlag24HourMax) != 0;
    outTimecode.mNegativeTimes = (flags & kFlagNegativeTimes) != 0;
    outTimecode.mRateNumerator = scale;
    outTimecode.mRateDenominator = duration;
    outTimecode.mFramesPerSecond = framesPerSecond;
    std::int64_t length = -1;
    if (inTrack.mEdit && inMovieScale != 0) {
        length = FramesOf(inTrack.mEditDuration, scale, inMovieScale, duration);
    } else if (!inTrack.mEdit && inTrack.mMediaDuration >= time) {
        length = FramesOf(inTrack.mMediaDuration - time, scale, inTrack.mMediaScale, duration);
    }
    if (length >= 0) outTimecode.mDurationFrames = length;
    return true;
}

}  // namespace

FileTimecodeResult ReadQuickTimeTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    static_cast<void>(inOptions);  // the tracks say their own formats
    FileTimecodeResult result;
    Reader reader(inSource);
    const std::size_t sniff = static_cast<std::size_t>(std::min<std::uint64_t>(reader.Size(), 16));
    const Bytes first = reader.Get(0, sniff, "box");
    if (reader.Failed()) return media_internal::Finish(result, reader);
    const FileContainer container =
        first.mData != nullptr ? SniffFileContainer(first.mData, first.mSize) : FileContainer::kUnknown;
    if (container != FileContainer::kMov && container != FileContainer::kMp4) {
        return media_internal::Refused(FileContainer::kUnknown, FileTimecodeError::kWrongContainer, 0, "box");
    }
    result.mContainer = container;

    bool moov = false;
    std::uint32_t movieScale = 0;
    Track tracks[kFileTimecodeMaxTimecodes];
    std::size_t trackCount = 0;
    ForEachBox(reader, 0, reader.Size(), 0, [&](const Box& inTop) {
        if (inTop.mType != FourCC("moov")) return true;
        moov = true;
        ForEachBox(reader, inTop.mPayload, inTop.mEnd, 1, [&](const Box& inBox) {
            if (inBox.mType == FourCC("cmov")) {
                return reader.Fail(FileTimecodeError::kUnsupported, inBox.mOffset, "cmov box");
            }
            if (inBox.mType == FourCC("mvhd") && movieScale == 0) {
                const Bytes head = FullBoxFields(reader, inBox, 4);
                if (head.mData == nullptr) return false;
                const bool wide = head.U8(0) == 1;
                const Bytes fields = FullBoxFields(reader, inBox, wide ? 24 : 16);
                if (fields.mData == nullptr) return false;
                movieScale = fields.U32BE(wide ? 20 : 12);
            } else if (inBox.mType == FourCC("trak")) {
                Track track;
                if (!ReadTrack(reader, inBox, 2, track)) return false;
                if (track.mTimecode) {
                    if (trackCount < kFileTimecodeMaxTimecodes) {
                        tracks[trackCount++] = track;
                    } else if (result.mOmitted < UINT32_MAX) {
                        ++result.mOmitted;
                    }
                }
            }
            return true;
        });
        return false;  // the first movie box is the movie
    });
    if (reader.Failed()) return media_internal::Finish(result, reader);
    if (!moov) {
        reader.Fail(FileTimecodeError::kMissing, 0, "moov box");
        return media_internal::Finish(result, reader);
    }
    for (std::size_t i = 0; i < trackCount; ++i) {
        FileTimecode timecode;
        if (ReadStart(reader, tracks[i], movieScale, timecode)) {
            FileTimecode* slot = media_internal::AddTimecode(result);
            if (slot != nullptr) *slot = timecode;
        }
        if (reader.Failed()) break;
    }
    return media_internal::Finish(result, reader);
}

}  // namespace vemtari::media
