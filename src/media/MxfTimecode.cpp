// MXF's start timecode: the timecode components of the material package and of the file
// source package (see include/vemtari/media/FileTimecode.h), read from the header
// metadata alone, never from the essence.
//
// The reading, step by step:
//   - The header partition pack: its key within the first 64 KiB (a run-in may come
//     first; the offsets the partitions hold count from the header partition's first
//     byte).
//   - The partition whose header metadata is read: the header partition's when it is
//     closed (its metadata final); else the footer partition's when the footer holds
//     metadata (found through the header partition's footer offset, or when that is 0
//     through the random index pack at the end of the file); else the open header
//     partition's own. A file written without seeking leaves its header partition open
//     and writes the final metadata into the footer, or none anywhere but the header.
//   - The header metadata: the KLVs after the partition pack, for its header byte count.
//     Writers count that from the primer pack or from the partition pack's end (before or
//     after the fill that follows it): the metadata is read from the primer to the
//     primer's offset plus the count, and ends earlier at the first KLV after the count
//     from the pack's end that is no metadata (the next partition, an index table, essence).
//   - The primer pack: the local tag of each property read, looked up by its label. A
//     property the primer does not list keeps its usual tag, unless the primer gives that
//     tag to another label.
//   - The sets: the preface, content storage, essence container data, packages, tracks
//     (timeline and static), sequences, source clips and timecode components are kept in a
//     table of kMaxSets entries (their instance UIDs, offsets and sizes); every other set is
//     passed over. A file with more such sets is refused (kTooMany): a timecode read from
//     part of the metadata could be the wrong one.
//   - The packages: the content storage's, in its order (the preface names the content
//     storage). A strong reference resolves to the first set of its instance UID; one that
//     resolves to no set, or to a set of a kind that cannot stand there, is passed over, so
//     that no reference leads in a loop.
//   - The timecode of a track: its segment when that is a timecode component, else the first
//     timecode component of its sequence.
//   - The file source packages: the source packages an essence container data links, or a
//     source clip of a material package names (physical source packages, tape and the
//     like, are neither, and are not reported).
//   - Reported, in this order: the timecode tracks of every material package, then those of
//     every file source package.
//
// The format of a timecode component. Its labels count as its rounded timecode base and
// drop-frame flag say (its start timecode is a count of those labels); its track's edit
// rate only tells 1000/1001 rates from whole ones, since the base is rounded: base 30 at an
// edit rate of 30000/1001 or 60000/1001 (59.94 material labelled in 29.97 timecode) is
// 29.97, at 30/1, 25/1 or 48000/1 it is 30. Drop-frame counting exists at 1000/1001 rates
// alone, so a drop-frame base of a multiple of 30 is such a rate whatever the edit rate
// says (30/1 with the flag is 29.97 drop-frame). A base of 0 takes the edit rate's own
// labels. The duration, in edit units of the track, is converted to frames of the format,
// floored; -1 (not known) is none. The track's origin is not applied: the start is the
// component's.
//
// Bounds, beyond the shared ones: a BER length of at most 8 bytes; the run-in up to 64 KiB;
// every KLV walked counts as a structure visited; kFileTimecodeMaxTableEntries entries of
// a primer, items of a set and strong references resolved in all; kMaxSets sets kept. A
// reading holds its table of sets (32 KiB) on the stack and allocates nothing.
//
// Refused: no header partition pack in the first 64 KiB (kWrongContainer); a KLV length
// past the end of the file or of the header metadata, a footer offset or a random index
// pack's partition past the end, a batch of more references than its item holds (kPastEnd);
// no header metadata in the partitions looked at, no primer pack first in it, no preface or
// content storage, a timecode component without a start (kMissing); an item of the wrong
// size, a kept set of 4 GiB or more (kBadSize); a BER length of more than 8 bytes, a negative start, a key in the
// header metadata that is neither a set nor fill, a footer offset at no footer partition
// (kBadValue); a base and edit rate no timecode format counts (kUnsupportedRate,
// kDropFrameUnavailable). The offset is that of the field at fault, else of the structure.
#include <vemtari/media/FileTimecode.h>

#include <cstring>

#include "FileReading.h"

namespace vemtari::media {

namespace {

using namespace media_internal;

// ---------------------------------------------------------------------------------------
// Keys and labels
// ---------------------------------------------------------------------------------------

constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kUmidBytes = 32;

// The header partition pack may come after a run-in of up to this many bytes.
constexpr std::uint64_t kMaxRunIn = 65536;

// Two keys or labels that agree in every byte but the version (byte 7).
bool SameLabel(const unsigned char* inA, const unsigned char* inB) noexcept {
    for (std::size_t i = 0; i < kKeyBytes; ++i)
        if (i != 7 && inA[i] != inB[i]) return false;
    return true;
}

// Partition packs, the primer pack and the random index pack: this prefix, then the kind
// (byte 13) and, for partitions, the status (byte 14).
constexpr unsigned char kPackPrefix[13] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01,
                                           0x01, 0x0D, 0x01, 0x02, 0x01, 0x01};
constexpr unsigned char kHeaderPartition = 0x02;
constexpr unsigned char kBodyPartition = 0x03;
constexpr unsigned char kFooterPartition = 0x04;
constexpr unsigned char kPrimerPack = 0x05;
constexpr unsigned char kRandomIndexPack = 0x11;

// The partition pack's fixed fields: bytes of them, and where those read are.
constexpr std::uint64_t kPartitionFixedBytes = 88;
constexpr std::size_t kPartitionFooterAt = 24;
constexpr std::size_t kPartitionHeaderBytesAt = 32;

bool IsPack(const unsigned char* inKey, unsigned char inKind) noexcept {
    return std::memcmp(inKey, kPackPrefix, sizeof kPackPrefix) == 0 && inKey[13] == inKind;
}
bool IsPartitionPack(const unsigned char* inKey) noexcept {
    return IsPack(inKey, kHeaderPartition) || IsPack(inKey, kBodyPartition) || IsPack(inKey, kFooterPartition);
}
// Closed partitions (status 2 and 4) hold final metadata.
bool IsClosed(const unsigned char* inKey) noexcept { return inKey[14] == 0x02 || inKey[14] == 0x04; }

constexpr unsigned char kFillKey[16] = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                        0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
bool IsFill(const unsigned char* inKey) noexcept { return SameLabel(inKey, kFillKey); }

// A local set of any kind, an index table segment (also a local set) aside: what header
// metadata is made of, with fill.
bool IsMetadataSet(const unsigned char* inKey) noexcept {
    static constexpr unsigned char kIndexSegment[] = {0x0D, 0x01, 0x02, 0x01, 0x01, 0x10};
    return std::memcmp(inKey, kPackPrefix, 4) == 0 && inKey[4] == 0x02 && (inKey[5] & 0x07) == 0x03 &&
           std::memcmp(inKey + 8, kIndexSegment, sizeof kIndexSegment) != 0;
}

// The sets kept, by byte 14 of their keys 06 0E 2B 34 02 53 01 vv 0D 01 01 01 01 01 kk 00.
enum class SetKind : std::uint8_t {
    kNone = 0,
    kPreface = 0x2F,
    kContentStorage = 0x18,
    kEssenceContainerData = 0x23,
    kMaterialPackage = 0x36,
    kSourcePackage = 0x37,
    kTrack = 0x3B,
    kStaticTrack = 0x3A,
    kSequence = 0x0F,
    kSourceClip = 0x11,
    kTimecodeComponent = 0x14,
};

SetKind KindOf(const unsigned char* inKey) noexcept {
    static constexpr unsigned char kPrefix[] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01};
    static constexpr unsigned char kStructural[] = {0x0D, 0x01, 0x01, 0x01, 0x01, 0x01};
    if (std::memcmp(inKey, kPrefix, sizeof kPrefix) != 0 ||
        std::memcmp(inKey + 8, kStructural, sizeof kStructural) != 0 || inKey[15] != 0x00) {
        return SetKind::kNone;
    }
    switch (static_cast<SetKind>(inKey[14])) {
        case SetKind::kPreface:
        case SetKind::kContentStorage:
        case SetKind::kEssenceContainerData:
        case SetKind::kMaterialPackage:
        case SetKind::kSourcePackage:
        case SetKind::kTrack:
        case SetKind::kStaticTrack:
        case SetKind::kSequence:
        case SetKind::kSourceClip:
        case SetKind::kTimecodeComponent: return static_cast<SetKind>(inKey[14]);
        case SetKind::kNone: break;
    }
    return SetKind::kNone;
}

const char* KindName(SetKind inKind) noexcept {
    switch (inKind) {
        case SetKind::kPreface: return "preface";
        case SetKind::kContentStorage: return "content storage";
        case SetKind::kEssenceContainerData: return "essence container data";
        case SetKind::kMaterialPackage: return "material package";
        case SetKind::kSourcePackage: return "source package";
        case SetKind::kTrack:
        case SetKind::kStaticTrack: return "track";
        case SetKind::kSequence: return "sequence";
        case SetKind::kSourceClip: return "source clip";
        case SetKind::kTimecodeComponent: return "timecode component";
        case SetKind::kNone: break;
    }
    return "header metadata set";
}

// The properties read, their labels and their usual local tags.
enum Property : std::uint8_t {
    kInstanceUid,
    kContentStorageRef,
    kPackagesRefs,
    kEssenceDataRefs,
    kLinkedPackageUid,
    kPackageUid,
    kPackageName,
    kTracksRefs,
    kTrackId,
    kEditRate,
    kSegmentRef,
    kDuration,
    kComponentsRefs,
    kSourcePackageId,
    kStartTimecode,
    kTimecodeBase,
    kDropFrame,
    kPropertyCount
};

struct PropertyLabel {
    std::uint16_t mTag;
    unsigned char mLabel[16];
};
#define VEMTARI_MXF_LABEL(a, b, c, d, e, f, g, h) \
    { 0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, a, b, c, d, e, f, g, h }
constexpr PropertyLabel kProperties[kPropertyCount] = {
    {0x3C0A, VEMTARI_MXF_LABEL(0x01, 0x01, 0x15, 0x02, 0x00, 0x00, 0x00, 0x00)},
    {0x3B03, VEMTARI_MXF_LABEL(0x06, 0x01, 0x01, 0x04, 0x02, 0x01, 0x00, 0x00)},
    {0x1901, VEMTARI_MXF_LABEL(0x06, 0x01, 0x01, 0x04, 0x05, 0x01, 0x00, 0x00)},
    {0x1902, VEMTARI_MXF_LABEL(0x06, 0x01, 0x01, 0x04, 0x05, 0x02, 0x00, 0x00)},
    {0x2701, VEMTARI_MXF_LABEL(0x06, 0x01, 0x01, 0x06, 0x01, 0x00, 0x00, 0x00)},
    {0x4401, VEMTARI_MXF_LABEL(0x01, 0x01, 0x15, 0x10, 0x00, 0x00, 0x00, 0x00)},
    {0x4402, VEMTARI_MXF_LABEL(0x01, 0x03, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00)},
    {0x4403, VEMTARI_MXF_LABEL(0x06, 0x01, 0x01, 0x04, 0x06, 0x05, 0x00, 0x00)},
    {0x4801, VEMTARI_MXF_LABEL(0x01, 0x07, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00)},
    {0x4B01, VEMTARI_MXF_LABEL(0x05, 0x30, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00)},
    {0x4803, VEMTARI_MXF_LABEL(0x06, 0x01, 0x01, 0x04, 0x02, 0x04, 0x00, 0x00)},
    {0x0202, VEMTARI_MXF_LABEL(0x07, 0x02, 0x02, 0x01, 0x01, 0x03, 0x00, 0x00)},
    {0x1001, VEMTARI_MXF_LABEL(0x06, 0x01, 0x01, 0x04, 0x06, 0x09, 0x00, 0x00)},
    {0x1101, VEMTARI_MXF_LABEL(0x06, 0x01, 0x01, 0x03, 0x01, 0x00, 0x00, 0x00)},
    {0x1501, VEMTARI_MXF_LABEL(0x07, 0x02, 0x01, 0x03, 0x01, 0x05, 0x00, 0x00)},
    {0x1502, VEMTARI_MXF_LABEL(0x04, 0x04, 0x01, 0x01, 0x02, 0x06, 0x00, 0x00)},
    {0x1503, VEMTARI_MXF_LABEL(0x04, 0x04, 0x01, 0x01, 0x05, 0x00, 0x00, 0x00)},
};
#undef VEMTARI_MXF_LABEL

// ---------------------------------------------------------------------------------------
// The reading
// ---------------------------------------------------------------------------------------

// Sets kept in the table of a reading (see the top of the file).
constexpr std::uint32_t kMaxSets = 512;

struct SetEntry {
    unsigned char mUid[kKeyBytes];  // the instance UID; all zero when the set has none
    // The package UID of a package, the source package ID of a source clip, the linked
    // package UID of an essence container data; all zero for other sets.
    unsigned char mLink[kUmidBytes];
    std::uint64_t mValue;  // the file offset of the set's value
    std::uint32_t mSize;   // bytes of the value (a kept set of 4 GiB or more is refused)
    SetKind mKind;
    bool mFile;  // a source package the file's essence is in
    bool mDone;  // a package or track read already
};
static_assert(sizeof(SetEntry) == 64, "the table of sets is 32 KiB");

// Where each property is in one set: its value's offset and bytes, when present.
struct Items {
    std::uint64_t mAt[kPropertyCount] = {};
    std::uint16_t mSize[kPropertyCount] = {};
    bool mHas[kPropertyCount] = {};
};

struct Klv {
    unsigned char mKey[kKeyBytes];
    std::uint64_t mOffset;  // the key's
    std::uint64_t mValue;   // the value's
    std::uint64_t mEnd;     // one past the value
};

struct Partition {
    unsigned char mKey[kKeyBytes];
    std::uint64_t mOffset;       // the pack's key
    std::uint64_t mValue;        // the pack's value
    std::uint64_t mEnd;          // one past the pack
    std::uint64_t mFooter;       // the footer partition's offset from the header partition; 0: not known
    std::uint64_t mHeaderBytes;  // the header byte count: 0 for no metadata
};

// One reading of a file: the reader, the tags the primer gives, the table of sets kept and
// the result filled.

class MxfReading {
public:
    explicit MxfReading(ByteSource& inSource) noexcept : mReader(inSource) {}

    FileTimecodeResult Read() noexcept;

private:
    bool FindHeaderPartition(std::uint64_t& outOffset) noexcept;
    bool ReadKlv(std::uint64_t inAt, std::uint64_t inLimit, const char* inContext, Klv& outKlv) noexcept;
    bool ReadPartition(std::uint64_t inAt, const char* inContext, Partition& outPartition) noexcept;
    bool FindFooter(const Partition& inHeader, Partition& outFooter, bool& outFound) noexcept;
    bool ReadMetadata(const Partition& inPartition) noexcept;
    bool ReadPrimer(const Klv& inPrimer) noexcept;
    bool KeepSet(const Klv& inSet, SetKind inKind) noexcept;
    bool ReadItems(std::uint64_t inValue, std::uint64_t inSize, Items& outItems) noexcept;
    bool ReadBatch(const Items& inItems, Property inProperty, std::uint32_t& outCount, std::uint64_t& outFirst,
                   const char* inContext) noexcept;
    bool ReadRef(std::uint64_t inAt, unsigned char (&outUid)[kKeyBytes]) noexcept;
    SetEntry* Resolve(const unsigned char (&inUid)[kKeyBytes], std::uint64_t inAt) noexcept;
    bool Fixed(const Items& inItems, Property inProperty, std::size_t inSize, const char* inContext) noexcept;
    void MarkFilePackages(const unsigned char* inUmid) noexcept;
    bool ReadPackages(bool inMaterial) noexcept;
    bool ReadPackage(SetEntry& ioPackage, FileTimecodeSource inSource) noexcept;
    bool ReadTrack(SetEntry& ioTrack, const SetEntry& inPackage, FileTimecodeSource inSource,
                   const Items& inPackageItems) noexcept;
    bool ReadTimecode(const SetEntry& inComponent, const Items& inTrackItems, const SetEntry& inPackage,
                      FileTimecodeSource inSource, const Items& inPackageItems) noexcept;

    Reader mReader;
    FileTimecodeResult mResult;
    std::uint64_t mRunIn = 0;
    std::uint16_t mTags[kPropertyCount] = {};
    SetEntry* mContentStorage = nullptr;
    std::uint32_t mReferences = 0;
    std::uint32_t mSetCount = 0;
    SetEntry mSets[kMaxSets];
};

bool IsZero(const unsigned char* inBytes, std::size_t inSize) noexcept {
    for (std::size_t i = 0; i < inSize; ++i)
        if (inBytes[i] != 0) return false;
    return true;
}

bool MxfReading::FindHeaderPartition(std::uint64_t& outOffset) noexcept {
    const std::uint64_t size = mReader.Size();
    const std::size_t keyBytes = sizeof kMxfHeaderPartitionKey;
    // Windows overlapping by a key less one byte, so that a key across two is seen.
    for (std::uint64_t at = 0; at < size && at <= kMaxRunIn; at += Reader::kWindowBytes - (keyBytes - 1)) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(Reader::kWindowBytes, size - at));
        if (want < keyBytes) break;
        const Bytes bytes = mReader.Get(at, want, "header partition pack");
        if (bytes.mData == nullptr) return false;
        for (std::size_t i = 0; i + keyBytes <= bytes.mSize && at + i <= kMaxRunIn; ++i) {
            if (std::memcmp(bytes.mData + i, kMxfHeaderPartitionKey, keyBytes) == 0) {
                outOffset = at + i;
                return true;
            }
        }
    }
    return mReader.Fail(FileTimecodeError::kWrongContainer, 0, "header partition pack");
}

bool MxfReading::ReadKlv(std::uint64_t inAt, std::uint64_t inLimit, const char* inContext, Klv& outKlv) noexcept {
    // A file that ends where a KLV was to start: the fault is at its last byte.
    const std::uint64_t size = mReader.Size();
    if (inAt >= size) return mReader.Fail(FileTimecodeError::kTruncated, size != 0 ? size - 1 : 0, inContext);
    Bytes bytes = mReader.Get(inAt, kKeyBytes + 1, inContext);
    if (bytes.mData == nullptr) return false;
    std::memcpy(outKlv.mKey, bytes.mData, kKeyBytes);
    outKlv.mOffset = inAt;
    const std::uint8_t first = bytes.U8(kKeyBytes);
    const std::uint64_t lengthAt = inAt + kKeyBytes;
    std::uint64_t length = first;
    std::size_t lengthBytes = 1;
    if (first >= 0x80) {
        // The long form: 1 to 8 bytes of length follow; the indefinite form (0x80) is no KLV's.
        const std::size_t n = first & 0x7Fu;
        if (n == 0 || n > 8) return mReader.Fail(FileTimecodeError::kBadValue, lengthAt, inContext);
        if (n > size - lengthAt - 1) return mReader.Fail(FileTimecodeError::kTruncated, lengthAt, inContext);
        bytes = mReader.Get(lengthAt + 1, n, inContext);
        if (bytes.mData == nullptr) return false;
        length = 0;
        for (std::size_t i = 0; i < n; ++i) length = (length << 8) | bytes.mData[i];
        lengthBytes += n;
    }
    outKlv.mValue = lengthAt + lengthBytes;
    if (!AddRange(outKlv.mValue, length, std::min(inLimit, size), outKlv.mEnd)) {
        return mReader.Fail(FileTimecodeError::kPastEnd, lengthAt, inContext);
    }
    return true;
}

bool MxfReading::ReadPartition(std::uint64_t inAt, const char* inContext, Partition& outPartition) noexcept {
    Klv klv;
    if (!ReadKlv(inAt, mReader.Size(), inContext, klv)) return false;
    if (!IsPartitionPack(klv.mKey)) return mReader.Fail(FileTimecodeError::kBadValue, inAt, inContext);
    if (klv.mEnd - klv.mValue < kPartitionFixedBytes) {
        return mReader.Fail(FileTimecodeError::kBadSize, inAt + kKeyBytes, inContext);
    }
    const Bytes fields = mReader.Get(klv.mValue, kPartitionHeaderBytesAt + 8, inContext);
    if (fields.mData == nullptr) return false;
    std::memcpy(outPartition.mKey, klv.mKey, kKeyBytes);
    outPartition.mOffset = inAt;
    outPartition.mEnd = klv.mEnd;
    outPartition.mValue = klv.mValue;
    outPartition.mFooter = fields.U64BE(kPartitionFooterAt);
    outPartition.mHeaderBytes = fields.U64BE(kPartitionHeaderBytesAt);
    return true;
}

// The footer partition, when the header partition or the random index pack says where it
// is; outFound false (and no fault) when neither does.
bool MxfReading::FindFooter(const Partition& inHeader, Partition& outFooter, bool& outFound) noexcept {
    outFound = false;
    const std::uint64_t size = mReader.Size();
    std::uint64_t footer = 0;
    std::uint64_t fieldAt = inHeader.mValue + kPartitionFooterAt;
    const char* context = "header partition pack";
    if (inHeader.mFooter != 0) {
        if (!AddRange(mRunIn, inHeader.mFooter, size, footer) || footer >= size) {
            return mReader.Fail(FileTimecodeError::kPastEnd, fieldAt, context);
        }
    } else {
        // The random index pack: its last 4 bytes are its length, key included; its value
        // pairs a body SID with a partition's offset, the footer's last.
        if (size - mRunIn < kKeyBytes + 1 + 4) return true;
        const Bytes tail = mReader.Get(size - 4, 4, "random index pack");
        if (tail.mData == nullptr) return false;
        const std::uint32_t length = tail.U32BE(0);
        if (length < kKeyBytes + 1 + 4 || length > size - mRunIn) return true;
        const std::uint64_t at = size - length;
        const Bytes key = mReader.Get(at, kKeyBytes, "random index pack");
        if (key.mData == nullptr) return false;
        if (!IsPack(key.mData, kRandomIndexPack)) return true;
        Klv rip;
        context = "random index pack";
        if (!ReadKlv(at, size, context, rip)) return false;
        const std::uint64_t entries = rip.mEnd - rip.mValue;
        if (rip.mEnd != size || entries < 4 + 12 || (entries - 4) % 12 != 0) {
            return mReader.Fail(FileTimecodeError::kBadSize, at + kKeyBytes, context);
        }
        fieldAt = rip.mEnd - 4 - 8;
        const Bytes last = mReader.Get(fieldAt, 8, context);
        if (last.mData == nullptr) return false;
        if (!AddRange(mRunIn, last.U64BE(0), size, footer) || footer >= size) {
            return mReader.Fail(FileTimecodeError::kPastEnd, fieldAt, context);
        }
    }
    if (!ReadPartition(footer, "footer partition pack", outFooter)) return false;
    // A random index pack whose last partition is no footer leaves the file without one.
    outFound = IsPack(outFooter.mKey, kFooterPartition);
    if (!outFound && inHeader.mFooter != 0) {
        return mReader.Fail(FileTimecodeError::kBadValue, footer, "footer partition pack");
    }
    return true;
}

bool MxfReading::ReadPrimer(const Klv& inPrimer) noexcept {
    const char* context = "primer pack";
    if (inPrimer.mEnd - inPrimer.mValue < 8)
        return mReader.Fail(FileTimecodeError::kBadSize, inPrimer.mOffset, context);
    const Bytes head = mReader.Get(inPrimer.mValue, 8, context);
    if (head.mData == nullptr) return false;
    const std::uint32_t count = head.U32BE(0);
    if (head.U32BE(4) != 2 + kKeyBytes) return mReader.Fail(FileTimecodeError::kBadValue, inPrimer.mValue + 4, context);
    if (count > kFileTimecodeMaxTableEntries)
        return mReader.Fail(FileTimecodeError::kTooMany, inPrimer.mValue, context);
    if (std::uint64_t{count} * (2 + kKeyBytes) > inPrimer.mEnd - inPrimer.mValue - 8) {
        return mReader.Fail(FileTimecodeError::kPastEnd, inPrimer.mValue, context);
    }
    bool listed[kPropertyCount] = {};
    for (std::size_t p = 0; p < kPropertyCount; ++p) mTags[p] = kProperties[p].mTag;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = inPrimer.mValue + 8 + std::uint64_t{i} * (2 + kKeyBytes);
        const Bytes entry = mReader.Get(at, 2 + kKeyBytes, context);
        if (entry.mData == nullptr) return false;
        const std::uint16_t tag = entry.U16BE(0);
        for (std::size_t p = 0; p < kPropertyCount; ++p) {
            if (SameLabel(entry.mData + 2, kProperties[p].mLabel)) {
                if (!listed[p]) mTags[p] = tag;
                listed[p] = true;
            } else if (!listed[p] && mTags[p] == tag) {
                mTags[p] = 0;  // the usual tag stands for another label here; tag 0 is no item's
            }
        }
    }
    return true;
}

bool MxfReading::ReadItems(std::uint64_t inValue, std::uint64_t inSize, Items& outItems) noexcept {
    outItems = Items{};
    const char* context = "header metadata set";
    const std::uint64_t end = inValue + inSize;
    std::uint32_t count = 0;
    for (std::uint64_t at = inValue; at < end;) {
        if (++count > kFileTimecodeMaxTableEntries) return mReader.Fail(FileTimecodeError::kTooMany, at, context);
        if (end - at < 4) return mReader.Fail(FileTimecodeError::kPastEnd, at, context);
        const Bytes item = mReader.Get(at, 4, context);
        if (item.mData == nullptr) return false;
        const std::uint16_t tag = item.U16BE(0);
        const std::uint16_t size = item.U16BE(2);
        if (size > end - at - 4) return mReader.Fail(FileTimecodeError::kPastEnd, at + 2, context);
        for (std::size_t p = 0; p < kPropertyCount; ++p) {
            if (tag != 0 && tag == mTags[p] && !outItems.mHas[p]) {
                outItems.mHas[p] = true;
                outItems.mAt[p] = at + 4;
                outItems.mSize[p] = size;
            }
        }
        at += 4 + std::uint64_t{size};
    }
    return true;
}

// A property of a fixed size, when present: false (a fault) when present in another size.
bool MxfReading::Fixed(const Items& inItems, Property inProperty, std::size_t inSize, const char* inContext) noexcept {
    if (!inItems.mHas[inProperty] || inItems.mSize[inProperty] == inSize) return true;
    return mReader.Fail(FileTimecodeError::kBadSize, inItems.mAt[inProperty] - 2, inContext);
}

bool MxfReading::KeepSet(const Klv& inSet, SetKind inKind) noexcept {
    if (mSetCount == kMaxSets) return mReader.Fail(FileTimecodeError::kTooMany, inSet.mOffset, KindName(inKind));
    SetEntry& entry = mSets[mSetCount];
    entry = SetEntry{};
    entry.mKind = inKind;
    entry.mValue = inSet.mValue;
    if (inSet.mEnd - inSet.mValue > UINT32_MAX) {
        return mReader.Fail(FileTimecodeError::kBadSize, inSet.mOffset + kKeyBytes, KindName(inKind));
    }
    entry.mSize = static_cast<std::uint32_t>(inSet.mEnd - inSet.mValue);
    Items items;
    if (!ReadItems(entry.mValue, entry.mSize, items)) return false;
    const char* context = KindName(inKind);
    if (!Fixed(items, kInstanceUid, kKeyBytes, context)) return false;
    if (items.mHas[kInstanceUid]) {
        const Bytes uid = mReader.Get(items.mAt[kInstanceUid], kKeyBytes, context);
        if (uid.mData == nullptr) return false;
        std::memcpy(entry.mUid, uid.mData, kKeyBytes);
    }
    Property link = kPropertyCount;
    if (inKind == SetKind::kMaterialPackage || inKind == SetKind::kSourcePackage) link = kPackageUid;
    if (inKind == SetKind::kSourceClip) link = kSourcePackageId;
    if (inKind == SetKind::kEssenceContainerData) link = kLinkedPackageUid;
    if (link != kPropertyCount && items.mHas[link]) {
        if (!Fixed(items, link, kUmidBytes, context)) return false;
        const Bytes umid = mReader.Get(items.mAt[link], kUmidBytes, context);
        if (umid.mData == nullptr) return false;
        std::memcpy(entry.mLink, umid.mData, kUmidBytes);
    }
    ++mSetCount;
    return true;
}

bool MxfReading::ReadMetadata(const Partition& inPartition) noexcept {
    const char* context = "header metadata";
    const std::uint64_t size = mReader.Size();
    std::uint64_t declaredEnd = 0;
    if (!AddRange(inPartition.mEnd, inPartition.mHeaderBytes, size, declaredEnd)) {
        return mReader.Fail(FileTimecodeError::kPastEnd, inPartition.mValue + kPartitionHeaderBytesAt,
                            IsPack(inPartition.mKey, kFooterPartition) ? "footer partition pack"
                                                                       : "header partition pack");
    }
    // Fill, then the primer pack.
    std::uint64_t at = inPartition.mEnd;
    Klv klv;
    for (;;) {
        if (!mReader.Visit(at, context) || !ReadKlv(at, size, context, klv)) return false;
        if (!IsFill(klv.mKey)) break;
        at = klv.mEnd;
    }
    if (!IsPack(klv.mKey, kPrimerPack)) return mReader.Fail(FileTimecodeError::kMissing, at, "primer pack");
    std::uint64_t end = 0;
    if (!AddRange(at, inPartition.mHeaderBytes, UINT64_MAX, end)) end = UINT64_MAX;
    end = std::min(end, size);
    if (klv.mEnd > end) return mReader.Fail(FileTimecodeError::kPastEnd, at + kKeyBytes, "primer pack");
    if (!ReadPrimer(klv)) return false;
    for (at = klv.mEnd; at < end; at = klv.mEnd) {
        if (!mReader.Visit(at, context)) return false;
        // Past the count from the pack's end the metadata may have ended already: what
        // follows (the next partition, an index table, essence) may even be cut short.
        if (at >= declaredEnd) {
            if (size - at < kKeyBytes) break;
            const Bytes key = mReader.Get(at, kKeyBytes, context);
            if (key.mData == nullptr) return false;
            if (!IsFill(key.mData) && !IsMetadataSet(key.mData)) break;
        }
        if (!ReadKlv(at, size, context, klv)) return false;
        if (!IsFill(klv.mKey) && !IsMetadataSet(klv.mKey))
            return mReader.Fail(FileTimecodeError::kBadValue, at, context);
        if (klv.mEnd > end) return mReader.Fail(FileTimecodeError::kPastEnd, at + kKeyBytes, context);
        const SetKind kind = KindOf(klv.mKey);
        if (kind != SetKind::kNone && !KeepSet(klv, kind)) return false;
    }
    return true;
}

bool MxfReading::ReadRef(std::uint64_t inAt, unsigned char (&outUid)[kKeyBytes]) noexcept {
    const Bytes uid = mReader.Get(inAt, kKeyBytes, "strong reference");
    if (uid.mData == nullptr) return false;
    std::memcpy(outUid, uid.mData, kKeyBytes);
    return true;
}

// The first set of an instance UID, nullptr for none (a zero UID included); false in
// mReader after too many references resolved.
SetEntry* MxfReading::Resolve(const unsigned char (&inUid)[kKeyBytes], std::uint64_t inAt) noexcept {
    if (++mReferences > kFileTimecodeMaxTableEntries) {
        mReader.Fail(FileTimecodeError::kTooMany, inAt, "strong reference");
        return nullptr;
    }
    if (IsZero(inUid, kKeyBytes)) return nullptr;
    for (std::uint32_t i = 0; i < mSetCount; ++i)
        if (std::memcmp(mSets[i].mUid, inUid, kKeyBytes) == 0) return &mSets[i];
    return nullptr;
}

// A batch of strong references: a count, an element size of 16, the UIDs. outCount 0 when
// the property is not there.
bool MxfReading::ReadBatch(const Items& inItems, Property inProperty, std::uint32_t& outCount, std::uint64_t& outFirst,
                           const char* inContext) noexcept {
    outCount = 0;
    if (!inItems.mHas[inProperty]) return true;
    const std::uint64_t at = inItems.mAt[inProperty];
    const std::uint16_t size = inItems.mSize[inProperty];
    if (size < 8) return mReader.Fail(FileTimecodeError::kBadSize, at - 2, inContext);
    const Bytes head = mReader.Get(at, 8, inContext);
    if (head.mData == nullptr) return false;
    const std::uint32_t count = head.U32BE(0);
    if (count != 0 && head.U32BE(4) != kKeyBytes) return mReader.Fail(FileTimecodeError::kBadValue, at + 4, inContext);
    if (std::uint64_t{count} * kKeyBytes > size - 8u) return mReader.Fail(FileTimecodeError::kPastEnd, at, inContext);
    outCount = count;
    outFirst = at + 8;
    return true;
}

// Marks the source packages of a package UID as the file's.
void MxfReading::MarkFilePackages(const unsigned char* inUmid) noexcept {
    if (IsZero(inUmid, kUmidBytes)) return;
    for (std::uint32_t i = 0; i < mSetCount; ++i) {
        SetEntry& set = mSets[i];
        if (set.mKind == SetKind::kSourcePackage && std::memcmp(set.mLink, inUmid, kUmidBytes) == 0) set.mFile = true;
    }
}

bool MxfReading::ReadTimecode(const SetEntry& inComponent, const Items& inTrackItems, const SetEntry& inPackage,
                              FileTimecodeSource inSource, const Items& inPackageItems) noexcept {
    const char* context = "timecode component";
    Items items;
    if (!ReadItems(inComponent.mValue, inComponent.mSize, items)) return false;
    if (!Fixed(items, kStartTimecode, 8, context) || !Fixed(items, kTimecodeBase, 2, context) ||
        !Fixed(items, kDropFrame, 1, context) || !Fixed(items, kDuration, 8, context)) {
        return false;
    }
    if (!items.mHas[kStartTimecode]) return mReader.Fail(FileTimecodeError::kMissing, inComponent.mValue, context);
    FileTimecode timecode;
    timecode.mSource = inSource;
    const auto load = [&](Property inProperty) -> Bytes {
        return items.mHas[inProperty] ? mReader.Get(items.mAt[inProperty], items.mSize[inProperty], context) : Bytes{};
    };
    // (Each view lasts until the next Get: its value is taken at once.)
    const std::uint64_t startBits = load(kStartTimecode).U64BE(0);
    const std::uint16_t base = load(kTimecodeBase).U16BE(0);
    const bool dropFrame = load(kDropFrame).U8(0) != 0;
    const auto duration = static_cast<std::int64_t>(load(kDuration).U64BE(0));
    if (mReader.Failed()) return false;
    const auto start = static_cast<std::int64_t>(startBits);
    if (start < 0) return mReader.Fail(FileTimecodeError::kBadValue, items.mAt[kStartTimecode], context);

    // The track: its ID and edit rate (a rate of a term of 0 or below is none).
    if (inTrackItems.mHas[kTrackId]) timecode.mTrackId = mReader.Get(inTrackItems.mAt[kTrackId], 4, "track").U32BE(0);
    if (inTrackItems.mHas[kEditRate]) {
        const Bytes rate = mReader.Get(inTrackItems.mAt[kEditRate], 8, "track");
        const auto numerator = static_cast<std::int32_t>(rate.U32BE(0));
        const auto denominator = static_cast<std::int32_t>(rate.U32BE(4));
        if (numerator > 0 && denominator > 0) {
            timecode.mRateNumerator = static_cast<std::uint32_t>(numerator);
            timecode.mRateDenominator = static_cast<std::uint32_t>(denominator);
        }
    }
    if (mReader.Failed()) return false;
    timecode.mFramesPerSecond = base;

    // The format: the base and the flag; the edit rate tells 1000/1001 (see the top of the file).
    const std::uint32_t editNumerator = timecode.mRateNumerator;
    const std::uint32_t editDenominator = timecode.mRateDenominator;
    std::uint64_t numerator = base;
    std::uint64_t denominator = 1;
    RateFormat format;
    if (base == 0) {
        numerator = editNumerator;
        denominator = editDenominator;
        format = FormatForRate(numerator, denominator, 0, dropFrame, TimecodeDays::kWrap);
    } else {
        bool fractional = dropFrame && base % 30 == 0;
        if (!fractional && editNumerator != 0) {
            const RateFormat edit = FormatForRate(editNumerator, editDenominator, 0, false, TimecodeDays::kWrap);
            std::int64_t second = 0;
            fractional = edit.mError == FileTimecodeError::kNone &&
                         (__builtin_mul_overflow(edit.mFormat.mTicksPerFrame,
                                                 static_cast<std::int64_t>(edit.mFormat.mLabelsPerSecond), &second) ||
                          second != kTicksPerSecond);
        }
        if (fractional) numerator *= 1000, denominator = 1001;
        format = FormatForRate(numerator, denominator, base, dropFrame, TimecodeDays::kWrap);
    }
    if (format.mError != FileTimecodeError::kNone) {
        return mReader.Fail(format.mError, items.mHas[kTimecodeBase] ? items.mAt[kTimecodeBase] : inComponent.mValue,
                            context);
    }
    if (!SetStart(timecode, format.mFormat, start)) {
        return mReader.Fail(FileTimecodeError::kBadValue, items.mAt[kStartTimecode], context);
    }

    // The duration in edit units, as frames of the format: duration x edit rate^-1 x rate.
    if (items.mHas[kDuration] && duration >= 0) {
        if (editNumerator == 0 || base == 0) {
            timecode.mDurationFrames = duration;
        } else {
            const detail::UInt128 frames = static_cast<detail::UInt128>(duration) * editDenominator * numerator /
                                           (static_cast<detail::UInt128>(editNumerator) * denominator);
            if (frames <= static_cast<detail::UInt128>(INT64_MAX)) {
                timecode.mDurationFrames = static_cast<std::int64_t>(frames);
            }
        }
    }

    // The package's name, UTF-16 big-endian: enough units for the name's capacity and one
    // more, so that a longer name is marked cut.
    if (inPackageItems.mHas[kPackageName]) {
        const std::size_t units =
            std::min<std::size_t>(inPackageItems.mSize[kPackageName] / 2, kFileTimecodeNameCapacity + 1);
        if (units != 0) {
            const Bytes name = mReader.Get(inPackageItems.mAt[kPackageName], 2 * units, KindName(inPackage.mKind));
            if (name.mData == nullptr) return false;
            SetNameUtf16(timecode.mName, name.mData, units, true);
        }
    }
    if (FileTimecode* kept = AddTimecode(mResult)) *kept = timecode;
    return true;
}

bool MxfReading::ReadTrack(SetEntry& ioTrack, const SetEntry& inPackage, FileTimecodeSource inSource,
                           const Items& inPackageItems) noexcept {
    const char* context = "track";
    Items items;
    if (!ReadItems(ioTrack.mValue, ioTrack.mSize, items)) return false;
    if (!Fixed(items, kTrackId, 4, context) || !Fixed(items, kEditRate, 8, context) ||
        !Fixed(items, kSegmentRef, kKeyBytes, context)) {
        return false;
    }
    if (!items.mHas[kSegmentRef]) return true;
    unsigned char uid[kKeyBytes];
    if (!ReadRef(items.mAt[kSegmentRef], uid)) return false;
    const SetEntry* segment = Resolve(uid, items.mAt[kSegmentRef]);
    if (segment == nullptr) return !mReader.Failed();
    if (segment->mKind == SetKind::kTimecodeComponent) {
        return ReadTimecode(*segment, items, inPackage, inSource, inPackageItems);
    }
    if (segment->mKind != SetKind::kSequence) return true;
    // The sequence: its first timecode component; a material package's source clips name
    // the file source packages.
    Items sequence;
    if (!ReadItems(segment->mValue, segment->mSize, sequence)) return false;
    std::uint32_t count = 0;
    std::uint64_t first = 0;
    if (!ReadBatch(sequence, kComponentsRefs, count, first, "sequence")) return false;
    const SetEntry* timecode = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = first + std::uint64_t{i} * kKeyBytes;
        if (!ReadRef(at, uid)) return false;
        const SetEntry* component = Resolve(uid, at);
        if (mReader.Failed()) return false;
        if (component == nullptr) continue;
        if (component->mKind == SetKind::kTimecodeComponent && timecode == nullptr) timecode = component;
        if (component->mKind == SetKind::kSourceClip && inSource == FileTimecodeSource::kMaterialPackage) {
            MarkFilePackages(component->mLink);
        }
    }
    return timecode == nullptr || ReadTimecode(*timecode, items, inPackage, inSource, inPackageItems);
}

bool MxfReading::ReadPackage(SetEntry& ioPackage, FileTimecodeSource inSource) noexcept {
    Items items;
    if (!ReadItems(ioPackage.mValue, ioPackage.mSize, items)) return false;
    std::uint32_t count = 0;
    std::uint64_t first = 0;
    if (!ReadBatch(items, kTracksRefs, count, first, KindName(ioPackage.mKind))) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = first + std::uint64_t{i} * kKeyBytes;
        unsigned char uid[kKeyBytes];
        if (!ReadRef(at, uid)) return false;
        SetEntry* track = Resolve(uid, at);
        if (mReader.Failed()) return false;
        if (track == nullptr || track->mDone ||
            (track->mKind != SetKind::kTrack && track->mKind != SetKind::kStaticTrack)) {
            continue;
        }
        track->mDone = true;
        if (!ReadTrack(*track, ioPackage, inSource, items)) return false;
    }
    return true;
}

// The content storage's material packages, or its file source packages.
bool MxfReading::ReadPackages(bool inMaterial) noexcept {
    Items items;
    if (!ReadItems(mContentStorage->mValue, mContentStorage->mSize, items)) return false;
    std::uint32_t count = 0;
    std::uint64_t first = 0;
    if (!ReadBatch(items, kPackagesRefs, count, first, "content storage")) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = first + std::uint64_t{i} * kKeyBytes;
        unsigned char uid[kKeyBytes];
        if (!ReadRef(at, uid)) return false;
        SetEntry* package = Resolve(uid, at);
        if (mReader.Failed()) return false;
        if (package == nullptr || package->mDone) continue;
        const bool wanted = inMaterial ? package->mKind == SetKind::kMaterialPackage
                                       : package->mKind == SetKind::kSourcePackage && package->mFile;
        if (!wanted) continue;
        package->mDone = true;
        if (!ReadPackage(*package,
                         inMaterial ? FileTimecodeSource::kMaterialPackage : FileTimecodeSource::kFileSourcePackage)) {
            return false;
        }
    }
    return true;
}

FileTimecodeResult MxfReading::Read() noexcept {
    mResult.mContainer = FileContainer::kMxf;
    Partition header;
    if (!FindHeaderPartition(mRunIn) || !ReadPartition(mRunIn, "header partition pack", header)) {
        return Finish(mResult, mReader);
    }
    // The partition whose metadata is read (see the top of the file).
    const Partition* metadata = &header;
    Partition footer;
    if (header.mHeaderBytes == 0 || !IsClosed(header.mKey)) {
        bool found = false;
        if (!FindFooter(header, footer, found)) return Finish(mResult, mReader);
        if (found && footer.mHeaderBytes != 0) metadata = &footer;
    }
    if (metadata->mHeaderBytes == 0) {
        mReader.Fail(FileTimecodeError::kMissing, header.mOffset, "header metadata");
        return Finish(mResult, mReader);
    }
    if (!ReadMetadata(*metadata)) return Finish(mResult, mReader);

    // The preface, its content storage, the essence container data's links.
    const SetEntry* preface = nullptr;
    for (std::uint32_t i = 0; i < mSetCount && preface == nullptr; ++i)
        if (mSets[i].mKind == SetKind::kPreface) preface = &mSets[i];
    if (preface == nullptr) {
        mReader.Fail(FileTimecodeError::kMissing, metadata->mEnd, "preface");
        return Finish(mResult, mReader);
    }
    Items items;
    if (!ReadItems(preface->mValue, preface->mSize, items) || !Fixed(items, kContentStorageRef, kKeyBytes, "preface")) {
        return Finish(mResult, mReader);
    }
    unsigned char uid[kKeyBytes] = {};
    if (items.mHas[kContentStorageRef] && !ReadRef(items.mAt[kContentStorageRef], uid)) {
        return Finish(mResult, mReader);
    }
    mContentStorage = Resolve(uid, preface->mValue);
    if (mReader.Failed()) return Finish(mResult, mReader);
    if (mContentStorage == nullptr || mContentStorage->mKind != SetKind::kContentStorage) {
        mReader.Fail(FileTimecodeError::kMissing, preface->mValue, "content storage");
        return Finish(mResult, mReader);
    }
    if (!ReadItems(mContentStorage->mValue, mContentStorage->mSize, items)) return Finish(mResult, mReader);
    std::uint32_t count = 0;
    std::uint64_t first = 0;
    if (!ReadBatch(items, kEssenceDataRefs, count, first, "content storage")) return Finish(mResult, mReader);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = first + std::uint64_t{i} * kKeyBytes;
        if (!ReadRef(at, uid)) return Finish(mResult, mReader);
        const SetEntry* data = Resolve(uid, at);
        if (mReader.Failed()) return Finish(mResult, mReader);
        if (data != nullptr && data->mKind == SetKind::kEssenceContainerData) MarkFilePackages(data->mLink);
    }
    if (ReadPackages(true)) ReadPackages(false);
    return Finish(mResult, mReader);
}

}  // namespace

FileTimecodeResult ReadMxfTimecode(ByteSource& inSource, const FileTimecodeOptions& inOptions) noexcept {
    static_cast<void>(inOptions);  // every timecode component has its own rate
    MxfReading reading(inSource);
    return reading.Read();
}

}  // namespace vemtari::media
