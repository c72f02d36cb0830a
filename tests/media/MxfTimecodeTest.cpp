// MXF's start timecode: hand-built files from a small KLV writer, one rule each (which
// packages are reported, the primer's tags, the partition the metadata is read from, the
// format of a timecode component), files FFmpeg writes at every production rate beside
// what ffprobe reads from them, and malformed files: truncated at every byte, sizes past
// the end, references in loops, counts past the bounds.
#include <vemtari/media/FileTimecode.h>
#include <vemtari/TimecodeFormat.h>

#include "FileTimecodeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vemtari;
using namespace vemtari::media;

using ByteVector = std::vector<unsigned char>;
using Label = std::array<unsigned char, 16>;
using Uid = std::array<unsigned char, 16>;
using Umid = std::array<unsigned char, 32>;

// ---------------------------------------------------------------------------------------
// A small KLV writer: MXF's keys and labels as a writer needs them
// ---------------------------------------------------------------------------------------

void PutBE(ByteVector& ioOut, std::uint64_t inValue, std::size_t inBytes) {
    // The index starts at inBytes and is lowered before the body runs, so the highest byte goes
    // out first: 0x1234 in 2 bytes gives 0x12, then 0x34. Bits above the asked width are dropped.
    // inBytes must not exceed 8, since a shift by 64 or more is undefined for a 64-bit value.
    for (std::size_t i = inBytes; i-- > 0;) ioOut.push_back(static_cast<unsigned char>(inValue >> (8 * i)));
}
void PutBytes(ByteVector& ioOut, const unsigned char* inBytes, std::size_t inSize) {
    // The source range must not lie inside ioOut itself, because the insertion may move the
    // vector's storage while it is being read.
    ioOut.insert(ioOut.end(), inBytes, inBytes + inSize);
}
template <std::size_t N>
void PutBytes(ByteVector& ioOut, const std::array<unsigned char, N>& inBytes) {
    PutBytes(ioOut, inBytes.data(), N);
}

// A BER length: the short form when inLongBytes is 0 and the length is below 128, else the
// long form of inLongBytes bytes (at least those the length needs).
void PutBer(ByteVector& ioOut, std::uint64_t inLength, std::size_t inLongBytes) {
    // The top bit of the first byte marks the long form, so 127 is the largest length one byte can
    // hold; 128 already goes out as 0x81 0x80.
    if (inLongBytes == 0 && inLength < 0x80) {
        ioOut.push_back(static_cast<unsigned char>(inLength));
        return;
    }
    // Counts the bytes the length needs, with at least one even for 0. For 300, 300 >> 8 is 1, so
    // a second byte is taken; 300 >> 16 is 0, which ends the loop. The test against 8 comes first
    // so that the shift stays below 64.
    std::size_t bytes = 1;
    while (bytes < 8 && (inLength >> (8 * bytes)) != 0) ++bytes;
    // The larger of the two counts is used, so a forced width pads with zero bytes but cannot cut
    // a length short: 300 with inLongBytes 4 becomes 0x84 00 00 01 2C, and with inLongBytes 1 it
    // still takes two bytes.
    bytes = std::max(bytes, inLongBytes);
    ioOut.push_back(static_cast<unsigned char>(0x80 | bytes));
    PutBE(ioOut, inLength, bytes);
}

// The kind stands at byte 13 and the status at byte 14. Tests rely on these positions: turning
// byte 13 into another value is how one of them makes the primer disappear while leaving a
// readable KLV in its place.
constexpr Label PackKey(unsigned char inKind, unsigned char inStatus) {
    return {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, inKind, inStatus, 0x00};
}
constexpr unsigned char kHeader = 0x02, kBody = 0x03, kFooter = 0x04, kPrimer = 0x05, kRip = 0x11;
// Statuses of a partition pack. The partition tests expect an open header to give way to a footer
// with metadata, while both closed forms are read from the header even when a footer has metadata
// too.
constexpr unsigned char kOpenIncomplete = 0x01, kClosedIncomplete = 0x02, kClosedComplete = 0x04;
// Besides PutFill, one of the refusal cases copies this key over the primer's place, to build a
// file that is fill up to its end.
constexpr Label kFillKey = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x02,
                            0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
// Written before the body partition's essence bytes, and also stamped over a set's key to check
// that essence inside the header metadata is refused.
constexpr Label kEssenceKey = {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x02, 0x01, 0x01,
                               0x0D, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x00};
constexpr Label SetKey(unsigned char inKind) {
    return {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0D, 0x01, 0x01, 0x01, 0x01, 0x01, inKind, 0x00};
}
// Byte 14 of the sets' keys.
constexpr unsigned char kPreface = 0x2F, kIdentification = 0x30, kContentStorage = 0x18, kEssenceData = 0x23,
                        kMaterialPackage = 0x36, kSourcePackage = 0x37, kTrack = 0x3B, kStaticTrack = 0x3A,
                        kSequence = 0x0F, kSourceClip = 0x11, kTimecodeComponent = 0x14, kFiller = 0x09,
                        kPictureDescriptor = 0x28;

// The properties written, by their usual local tags, with their labels.
struct Property {
    // The usual tag also identifies the property inside this test: mTags and mPrimerOmits of
    // FileModel are looked up by it, even when another tag is written to the file.
    std::uint16_t mTag;
    Label mLabel;
};
// The eight arguments fill bytes 8 to 15 of the label and the version goes to byte 7, which is the
// byte the test of label versions overwrites in every primer entry.
constexpr Label Ul(unsigned char a, unsigned char b, unsigned char c, unsigned char d, unsigned char e, unsigned char f,
                   unsigned char g, unsigned char h, unsigned char inVersion = 0x02) {
    return {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, inVersion, a, b, c, d, e, f, g, h};
}
// BuildMetadata copies this table into the primer in this order, whether or not a set uses the
// property. A property added to the sets also needs a line here, or its tag reaches the file
// without a primer entry.
const Property kProperties[] = {
    {0x3C0A, Ul(0x01, 0x01, 0x15, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01)},  // instance UID
    {0x3B03, Ul(0x06, 0x01, 0x01, 0x04, 0x02, 0x01, 0x00, 0x00)},        // content storage
    {0x1901, Ul(0x06, 0x01, 0x01, 0x04, 0x05, 0x01, 0x00, 0x00)},        // packages
    {0x1902, Ul(0x06, 0x01, 0x01, 0x04, 0x05, 0x02, 0x00, 0x00)},        // essence container data
    {0x2701, Ul(0x06, 0x01, 0x01, 0x06, 0x01, 0x00, 0x00, 0x00)},        // linked package UID
    {0x4401, Ul(0x01, 0x01, 0x15, 0x10, 0x00, 0x00, 0x00, 0x00, 0x01)},  // package UID
    {0x4402, Ul(0x01, 0x03, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x01)},  // package name
    {0x4403, Ul(0x06, 0x01, 0x01, 0x04, 0x06, 0x05, 0x00, 0x00)},        // tracks
    {0x4701, Ul(0x06, 0x01, 0x01, 0x04, 0x02, 0x03, 0x00, 0x00)},        // descriptor
    {0x4801, Ul(0x01, 0x07, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00)},        // track ID
    {0x4B01, Ul(0x05, 0x30, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00)},        // edit rate
    {0x4803, Ul(0x06, 0x01, 0x01, 0x04, 0x02, 0x04, 0x00, 0x00)},        // sequence
    {0x0202, Ul(0x07, 0x02, 0x02, 0x01, 0x01, 0x03, 0x00, 0x00)},        // duration
    {0x1001, Ul(0x06, 0x01, 0x01, 0x04, 0x06, 0x09, 0x00, 0x00)},        // structural components
    {0x1101, Ul(0x06, 0x01, 0x01, 0x03, 0x01, 0x00, 0x00, 0x00)},        // source package ID
    {0x1102, Ul(0x06, 0x01, 0x01, 0x03, 0x02, 0x00, 0x00, 0x00)},        // source track ID
    {0x1501, Ul(0x07, 0x02, 0x01, 0x03, 0x01, 0x05, 0x00, 0x00)},        // start timecode
    {0x1502, Ul(0x04, 0x04, 0x01, 0x01, 0x02, 0x06, 0x00, 0x00, 0x01)},  // rounded timecode base
    {0x1503, Ul(0x04, 0x04, 0x01, 0x01, 0x05, 0x00, 0x00, 0x00, 0x01)},  // drop frame
};
// These names must keep the same values as the tags in kProperties, since BuildMetadata passes
// them through the tag map that is keyed by those tags.
constexpr std::uint16_t kInstanceUidTag = 0x3C0A, kContentStorageTag = 0x3B03, kPackagesTag = 0x1901,
                        kEssenceDataTag = 0x1902, kLinkedPackageTag = 0x2701, kPackageUidTag = 0x4401,
                        kPackageNameTag = 0x4402, kTracksTag = 0x4403, kDescriptorTag = 0x4701, kTrackIdTag = 0x4801,
                        kEditRateTag = 0x4B01, kSegmentTag = 0x4803, kDurationTag = 0x0202, kComponentsTag = 0x1001,
                        kSourcePackageTag = 0x1101, kSourceTrackTag = 0x1102, kStartTag = 0x1501, kBaseTag = 0x1502,
                        kDropFrameTag = 0x1503;

// One property of a set as it will be written. The constructor takes the tag and the value, so
// that an item can be made from two braced values while the false size stays unset.
struct Item {
    Item(std::uint16_t inTag, ByteVector inValue) : mTag(inTag), mValue(std::move(inValue)) {}
    std::uint16_t mTag;
    ByteVector mValue;
    // Only the two size bytes change and the value is written whole: a base item with mSize 0x4000
    // claims 16384 bytes but is still followed by its 2, which is how an item is made to run past
    // its set.
    std::optional<std::uint16_t> mSize;  // a size written in place of the value's
};

// A set in the order its items are written. The sets BuildMetadata makes start with their instance
// UID, the value by which other sets refer to them.
struct Set {
    Set(unsigned char inKind, std::vector<Item> inItems) : mKind(inKind), mItems(std::move(inItems)) {}
    unsigned char mKind;
    std::vector<Item> mItems;
    // The value bytes are written unchanged behind the false length. With 1 << 32 the length needs
    // five bytes, so PutBer writes 0x85 and then the five bytes.
    std::optional<std::uint64_t> mLength;  // a length written in place of the value's

    // Finds the first item with the tag as written, so on a model with remapped tags the
    // replacement tag must be given. Returns null when there is none. The pointer ends with the
    // next change to the number of items, so callers use it at once.
    Item* Find(std::uint16_t inTag) {
        for (Item& item : mItems)
            if (item.mTag == inTag) return &item;
        return nullptr;
    }
};

// The primer and the sets of a file's header metadata.
struct Metadata {
    // Tag and label pairs in the order they are written. The list may be empty, which gives a
    // primer value of just its 8-byte head.
    std::vector<std::pair<std::uint16_t, Label>> mPrimer;
    // The order here is the order in the file, and File::mSets uses the same indices. It matters
    // to the tests too: of two sets with one instance UID, the first in the file is expected to
    // count.
    std::vector<Set> mSets;
    std::size_t mBerBytes = 0;  // long-form BER bytes of every KLV (0: the shortest form)

    // Finds the set of a kind by its place among sets of that kind. The reference is lost when a
    // set is added to mSets, so copy the set before appending.
    Set& Nth(unsigned char inKind, std::size_t inIndex = 0) {
        // The index is lowered only for sets of the right kind, because && stops early. For index
        // 1 in a list of track, sequence, track, the first track lowers it to 0 and the second
        // track is returned.
        for (Set& set : mSets)
            if (set.mKind == inKind && inIndex-- == 0) return set;
        // Marks the test as failed but lets it go on. The first set is returned just to have a
        // valid reference, so mSets must not be empty.
        ADD_FAILURE() << "no such set";
        return mSets.front();
    }
};

// The KLVs of header metadata, and the offset of each set's key in them.
ByteVector WriteMetadata(const Metadata& inMetadata, std::vector<std::size_t>* outSetOffsets = nullptr) {
    ByteVector out;
    // The primer comes before the sets because their tags get their meaning from it.
    PutBytes(out, PackKey(kPrimer, 0x01));
    // The value is a 4-byte count, a 4-byte entry size and entries of 2 tag bytes plus 16 label
    // bytes. The 19 properties of the table give 8 + 18 * 19 = 350 bytes, so the shortest length
    // form is 0x82 0x01 0x5E.
    PutBer(out, 8 + 18 * inMetadata.mPrimer.size(), inMetadata.mBerBytes);
    PutBE(out, inMetadata.mPrimer.size(), 4);
    PutBE(out, 18, 4);
    for (const auto& [tag, label] : inMetadata.mPrimer) {
        PutBE(out, tag, 2);
        PutBytes(out, label);
    }
    for (const Set& set : inMetadata.mSets) {
        // Taken before the key is written, so the offset names the key's first byte and the length
        // starts 16 bytes further on. It counts from the start of this buffer; WriteFile turns it
        // into an offset in the file.
        if (outSetOffsets != nullptr) outSetOffsets->push_back(out.size());
        // The value is gathered apart first, because its length has to be written in front of it.
        ByteVector value;
        for (const Item& item : set.mItems) {
            PutBE(value, item.mTag, 2);
            // The size field has 16 bits, so a value must stay below 65536 bytes. The largest one
            // built here, a batch of 4000 references, takes 8 + 4000 * 16 = 64008.
            PutBE(value, item.mSize.value_or(static_cast<std::uint16_t>(item.mValue.size())), 2);
            value.insert(value.end(), item.mValue.begin(), item.mValue.end());
        }
        PutBytes(out, SetKey(set.mKind));
        PutBer(out, set.mLength.value_or(value.size()), inMetadata.mBerBytes);
        out.insert(out.end(), value.begin(), value.end());
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// A file model: packages, tracks, timecode components
// ---------------------------------------------------------------------------------------

struct TimecodeModel {
    // Written as it stands. A base of 0 is a case of its own: the tests expect the reader to take
    // the counting from the edit rate then.
    std::uint16_t mBase = 25;
    bool mDropFrame = false;
    // Written as 8 bytes of two's complement, so a negative start would appear as a very large
    // unsigned number in the file.
    std::int64_t mStart = 0;
    // Without a value the duration item is left out of the set. That differs from -1, which is
    // written as eight 0xFF bytes; the tests expect both to be read as an unknown duration.
    std::optional<std::int64_t> mDuration = 10;
};

// One track of a package. mTimecode decides its shape: with it BuildMetadata writes timecode
// components, without it a single source clip. The other switches vary how the segment is laid out
// or which items are present.
struct TrackModel {
    std::uint32_t mId = 1;
    std::int32_t mRateNumerator = 25;
    std::int32_t mRateDenominator = 1;
    bool mHasRate = true;
    // Changes the kind in the track set's key and nothing else. The edit rate is still written
    // unless mHasRate is cleared as well, which the test of static tracks does.
    bool mStatic = false;
    std::optional<TimecodeModel> mTimecode;  // a timecode track; else a picture track of one clip
    Umid mClipPackage{};                     // a picture track's clip names this package (zero: none)
    // Takes effect only when the track has exactly one component. With a filler in front or
    // several timecode components BuildMetadata writes a sequence all the same, as one reference
    // cannot name them all.
    bool mSegmentIsComponent = false;        // the track's segment is its timecode component, no sequence
    bool mFillerFirst = false;               // a filler before the timecode component
    // The spacing tells which component was read: with a start of 111582 the next ones hold 112582
    // and 113582.
    int mComponents = 1;                     // timecode components in the sequence, starts 1000 apart
};

// A track of that ID and edit rate.
TrackModel RatedTrack(std::uint32_t inId, std::int32_t inNumerator, std::int32_t inDenominator) {
    TrackModel track;
    track.mId = inId;
    track.mRateNumerator = inNumerator;
    track.mRateDenominator = inDenominator;
    return track;
}
TrackModel TimecodeTrack(std::uint32_t inId, std::int32_t inNumerator, std::int32_t inDenominator,
                         const TimecodeModel& inTimecode) {
    TrackModel track = RatedTrack(inId, inNumerator, inDenominator);
    // A numerator of 0 means a track without an edit rate item, which is how the 0/0 rows of the
    // format table are built.
    track.mHasRate = inNumerator != 0;
    track.mTimecode = inTimecode;
    return track;
}
TrackModel PictureTrack(std::uint32_t inId, std::int32_t inNumerator, std::int32_t inDenominator,
                        const Umid& inClipPackage) {
    TrackModel track = RatedTrack(inId, inNumerator, inDenominator);
    // mTimecode stays empty, and this is what makes BuildMetadata write a source clip with this
    // package's UMID.
    track.mClipPackage = inClipPackage;
    return track;
}

// One package and its tracks. The tests fill it by position as {material, UMID, name, tracks,
// linked}, so the order of the fields must be kept.
struct PackageModel {
    // Chooses between the key of a material package and that of a source package. A source package
    // also gets a picture descriptor.
    bool mMaterial = false;
    Umid mUmid{};
    std::u16string mName;  // none when empty
    std::vector<TrackModel> mTracks;
    bool mLinked = false;  // an essence container data links it
};

// What BuildMetadata turns into sets, with switches for the primer. A model without these switches
// gives a primer that lists the usual tags of kProperties with their own labels.
struct FileModel {
    std::vector<PackageModel> mPackages;
    // From usual tag to written tag. The replacement goes both into the primer entry and into the
    // items, so the file stays consistent and merely uses other numbers.
    std::map<std::uint16_t, std::uint16_t> mTags;  // a tag written in place of a usual one
    // Only the primer entry is dropped; the items are still written with their tag. This lets a
    // test check what a tag means when the primer says nothing about it.
    std::vector<std::uint16_t> mPrimerOmits;       // usual tags the primer leaves out
    // Appended after the entries from the table exactly as given, without passing through mTags.
    // That allows a usual tag to be bound to a foreign label.
    std::vector<std::pair<std::uint16_t, Label>> mPrimerExtra;
};

// Gives a UMID that depends on the serial alone, so packages and clips can name the same package
// by number. The last 16 bytes start at 23, 30 and 37 for serials 1, 2 and 3. The fixed first half
// keeps the result from being the zero UMID, which stands for no package.
Umid MakeUmid(unsigned char inSerial) {
    Umid umid{0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01, 0x0D, 0x13, 0x13, 0x00, 0x00, 0x00};
    for (std::size_t i = 16; i < 32; ++i) umid[i] = static_cast<unsigned char>(inSerial * 7 + i);
    return umid;
}

// The zero UMID ends a chain of source clips, and BuildMetadata then writes source track 0 as
// well.
bool IsZeroUmid(const Umid& inUmid) {
    return std::all_of(inUmid.begin(), inUmid.end(), [](unsigned char inByte) { return inByte == 0; });
}

// A batch is a 4-byte count, a 4-byte element size and the references. Tests depend on this head:
// they patch offset 0 for the count and offset 4 for the element size, and skip 8 bytes to reach
// the first reference. An empty list still gives the 8 bytes.
ByteVector Batch(const std::vector<Uid>& inUids) {
    ByteVector out;
    PutBE(out, inUids.size(), 4);
    PutBE(out, 16, 4);
    for (const Uid& uid : inUids) PutBytes(out, uid);
    return out;
}
ByteVector Be(std::uint64_t inValue, std::size_t inBytes) {
    ByteVector out;
    PutBE(out, inValue, inBytes);
    return out;
}
// Writes the code units as they are, without a terminator, so a lone surrogate can be put in a
// name. A character beyond U+FFFF takes two units: U+1F3AC becomes D83C DFAC, 4 bytes.
ByteVector Utf16(const std::u16string& inText) {
    ByteVector out;
    for (char16_t unit : inText) PutBE(out, unit, 2);
    return out;
}
template <std::size_t N>
ByteVector Bytes(const std::array<unsigned char, N>& inBytes) {
    return ByteVector(inBytes.begin(), inBytes.end());
}

// Turns the model into a primer and a flat list of sets linked by instance UIDs. The order is
// preface, identification, content storage, then for each package the package, its tracks with
// their components, its descriptor and its essence data. Tests that pick a set with Nth count on
// this order, for instance on the first sequence being that of the first package's first track.
Metadata BuildMetadata(const FileModel& inModel) {
    Metadata md;
    // Maps a usual tag to the one to write. The primer and the items both go through it, so they
    // agree on the tag in use.
    const auto tag = [&](std::uint16_t inUsual) {
        const auto found = inModel.mTags.find(inUsual);
        return found != inModel.mTags.end() ? found->second : inUsual;
    };
    for (const Property& p : kProperties) {
        // The omitted tags are compared before mapping, so mPrimerOmits holds usual tags even in a
        // model that remaps them.
        if (std::find(inModel.mPrimerOmits.begin(), inModel.mPrimerOmits.end(), p.mTag) == inModel.mPrimerOmits.end())
            md.mPrimer.emplace_back(tag(p.mTag), p.mLabel);
    }
    md.mPrimer.insert(md.mPrimer.end(), inModel.mPrimerExtra.begin(), inModel.mPrimerExtra.end());
    std::uint16_t serial = 0;
    // Makes a fresh instance UID with the serial in its last two bytes. The serial is raised
    // first, so the first UID ends in 00 01, and 65535 UIDs can be made before they repeat.
    const auto newUid = [&] {
        ++serial;
        return Uid{0x5A,
                   0xE1,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   0x00,
                   static_cast<unsigned char>(serial >> 8),
                   static_cast<unsigned char>(serial)};
    };
    const auto item = [&](std::uint16_t inUsual, ByteVector inValue) { return Item{tag(inUsual), std::move(inValue)}; };
    // Appends a set that starts with its instance UID and returns its index, not a reference:
    // later sets may move the vector's storage, while an index stays right because sets are only
    // appended here.
    const auto set = [&](unsigned char inKind, const Uid& inUid) {
        md.mSets.push_back(Set{inKind, {item(kInstanceUidTag, Bytes(inUid))}});
        return md.mSets.size() - 1;
    };
    // The UID is drawn before the content storage exists, because the preface, written ahead of
    // it, has to name it.
    const Uid storage = newUid();
    const std::size_t preface = set(kPreface, newUid());
    md.mSets[preface].mItems.push_back(item(kContentStorageTag, Bytes(storage)));
    // The tag 0x3C01 is given directly, without the tag map, and has no entry in the primer. The
    // identification therefore also places an item in the file whose tag the primer does not
    // explain.
    md.mSets.push_back(Set{kIdentification, {item(kInstanceUidTag, Bytes(newUid())), {0x3C01, Utf16(u"writer")}}});
    const std::size_t contentStorage = set(kContentStorage, storage);
    std::vector<Uid> packages, essenceData;
    for (const PackageModel& package : inModel.mPackages) {
        packages.push_back(newUid());
        const std::size_t packageSet = set(package.mMaterial ? kMaterialPackage : kSourcePackage, packages.back());
        md.mSets[packageSet].mItems.push_back(item(kPackageUidTag, Bytes(package.mUmid)));
        // An empty name leaves the item out altogether instead of writing one of zero bytes.
        if (!package.mName.empty()) md.mSets[packageSet].mItems.push_back(item(kPackageNameTag, Utf16(package.mName)));
        std::vector<Uid> tracks;
        for (const TrackModel& track : package.mTracks) {
            tracks.push_back(newUid());
            const std::size_t trackSet = set(track.mStatic ? kStaticTrack : kTrack, tracks.back());
            md.mSets[trackSet].mItems.push_back(item(kTrackIdTag, Be(track.mId, 4)));
            if (track.mHasRate) {
                // The rate is two 4-byte numbers in one item of 8 bytes, numerator first:
                // 30000/1001 is written as 00 00 75 30 00 00 03 E9.
                ByteVector rate = Be(static_cast<std::uint32_t>(track.mRateNumerator), 4);
                PutBE(rate, static_cast<std::uint32_t>(track.mRateDenominator), 4);
                md.mSets[trackSet].mItems.push_back(item(kEditRateTag, rate));
            }
            std::vector<Uid> components;
            if (track.mTimecode) {
                // The filler's reference goes in front, so the timecode component is the second in
                // the sequence. Its length of 3 is there to show that the start is taken as
                // written: the test still expects 111582, not a start moved by the filler.
                if (track.mFillerFirst) {
                    components.push_back(newUid());
                    const std::size_t filler = set(kFiller, components.back());
                    md.mSets[filler].mItems.push_back(item(kDurationTag, Be(3, 8)));
                }
                for (int c = 0; c < track.mComponents; ++c) {
                    const TimecodeModel& tc = *track.mTimecode;
                    components.push_back(newUid());
                    const std::size_t component = set(kTimecodeComponent, components.back());
                    // This reference holds only until the next set is appended, and no set is
                    // added before the component is complete.
                    Set& s = md.mSets[component];
                    if (tc.mDuration)
                        s.mItems.push_back(item(kDurationTag, Be(static_cast<std::uint64_t>(*tc.mDuration), 8)));
                    // With several components the starts are 1000 apart, so the frame that is read
                    // shows which one was used.
                    s.mItems.push_back(item(kStartTag, Be(static_cast<std::uint64_t>(tc.mStart + 1000 * c), 8)));
                    s.mItems.push_back(item(kBaseTag, Be(tc.mBase, 2)));
                    s.mItems.push_back(item(kDropFrameTag, Be(tc.mDropFrame ? 1 : 0, 1)));
                }
            } else {
                components.push_back(newUid());
                const std::size_t clip = set(kSourceClip, components.back());
                md.mSets[clip].mItems.push_back(item(kDurationTag, Be(10, 8)));
                md.mSets[clip].mItems.push_back(item(kSourcePackageTag, Bytes(track.mClipPackage)));
                // Track 0 goes with the zero package, the end of the chain. Otherwise the number
                // is fixed at 2, whatever tracks the named package has, so the tests depend on the
                // package being matched by its UMID.
                md.mSets[clip].mItems.push_back(item(kSourceTrackTag, Be(IsZeroUmid(track.mClipPackage) ? 0 : 2, 4)));
            }
            // The segment may name the component directly only if there is one. In the other
            // branch a sequence holds the references, even for a single component.
            if (track.mSegmentIsComponent && components.size() == 1) {
                md.mSets[trackSet].mItems.push_back(item(kSegmentTag, Bytes(components.front())));
            } else {
                const Uid sequence = newUid();
                md.mSets[trackSet].mItems.push_back(item(kSegmentTag, Bytes(sequence)));
                // The sequence is appended after its components, so in the file a component comes
                // before the sequence that names it. One of the tests with doubled UIDs depends on
                // this order.
                const std::size_t sequenceSet = set(kSequence, sequence);
                md.mSets[sequenceSet].mItems.push_back(item(kDurationTag, Be(10, 8)));
                md.mSets[sequenceSet].mItems.push_back(item(kComponentsTag, Batch(components)));
            }
        }
        // The references can be written only now, when the tracks' UIDs are known. The package set
        // itself was appended before them, hence the access by index.
        md.mSets[packageSet].mItems.push_back(item(kTracksTag, Batch(tracks)));
        if (!package.mMaterial) {
            const Uid descriptor = newUid();
            md.mSets[packageSet].mItems.push_back(item(kDescriptorTag, Bytes(descriptor)));
            set(kPictureDescriptor, descriptor);
        }
        // An essence container data set names the package by its UMID and not by an instance UID.
        // It is one of the two ways in which the tests expect a source package to be recognized as
        // the file's.
        if (package.mLinked) {
            essenceData.push_back(newUid());
            const std::size_t data = set(kEssenceData, essenceData.back());
            md.mSets[data].mItems.push_back(item(kLinkedPackageTag, Bytes(package.mUmid)));
        }
    }
    // Both batches are filled at the end, once the packages and the essence data have their UIDs.
    // Without a linked package the second batch has a count of 0 but is still written.
    md.mSets[contentStorage].mItems.push_back(item(kPackagesTag, Batch(packages)));
    md.mSets[contentStorage].mItems.push_back(item(kEssenceDataTag, Batch(essenceData)));
    return md;
}

// A material package and a file source package, each with a timecode track and a picture
// track, and a tape's source package the file package's clip names, with a timecode of its
// own that is never reported.
FileModel StandardModel() {
    // The chain of clips runs from the material package (1) to the file package (2), then to the
    // tape (3), and ends there with the zero UMID. Only the file package is linked. The three
    // starts differ, so a frame number shows which package it was read from.
    FileModel model;
    PackageModel material{true, MakeUmid(1), u"Material \u00e9\U0001F3AC", {}, false};
    material.mTracks.push_back(TimecodeTrack(1, 30000, 1001, TimecodeModel{30, true, 111582, 6}));
    material.mTracks.push_back(PictureTrack(2, 30000, 1001, MakeUmid(2)));
    // Track IDs 7 and 8 differ from the material package's 1 and 2, so a reported track ID tells
    // the two packages apart.
    PackageModel file{false, MakeUmid(2), u"Camera A", {}, true};
    file.mTracks.push_back(TimecodeTrack(7, 30000, 1001, TimecodeModel{30, true, 107892, 6}));
    file.mTracks.push_back(PictureTrack(8, 30000, 1001, MakeUmid(3)));
    // The tape is named by a clip, but by one of the file package and not of the material package.
    // That is why its timecode must not be reported until a test links it.
    PackageModel tape{false, MakeUmid(3), u"Tape 7", {}, false};
    tape.mTracks.push_back(TimecodeTrack(1, 30000, 1001, TimecodeModel{30, true, 54000, 100}));
    tape.mTracks.push_back(PictureTrack(2, 30000, 1001, Umid{}));
    model.mPackages = {material, file, tape};
    return model;
}

// ---------------------------------------------------------------------------------------
// The partitions
// ---------------------------------------------------------------------------------------

struct Layout {
    // The run-in lies before the header partition, and the offsets written in the partition packs
    // and the index pack do not count it. The offsets in File do.
    std::size_t mRunIn = 0;
    unsigned char mHeaderStatus = kClosedComplete;
    bool mHeaderMetadata = true;
    bool mFooter = true;
    // Written with its own mBerBytes, not with the header metadata's, so a test that varies the
    // length form has to set both.
    std::optional<Metadata> mFooterMetadata;  // metadata in the footer partition
    // When false, the header pack's footer field is 0 and the footer can be found only through the
    // index pack, if there is one.
    bool mFooterOffset = true;                // the header partition says where the footer is
    bool mRip = true;
    std::size_t mFillAfterPack = 0;  // value bytes of a fill KLV after each partition pack (0: none)
    // With 300 bytes of fill and the shortest length form, the fill KLV takes 16 + 3 + 300 = 319
    // bytes, and this is what the count grows by. Without the flag the count covers the primer and
    // the sets alone.
    bool mCountFromPackEnd = false;  // the header byte count includes that fill
    std::size_t mEssenceBytes = 0;   // a body partition with one essence KLV of this many bytes
};

// A file and where its pieces are.
struct File {
    ByteVector mBytes;
    // Offsets from the start of the file, run-in included, one for each entry of Metadata::mSets
    // at the same index. When the header has no metadata they point into the footer's.
    std::vector<std::size_t> mSets;    // the offsets of the header metadata's sets (the first copy)
    // Stays 0 when the metadata is in the footer alone, so it can be used as a limit only for
    // files with header metadata.
    std::size_t mMetadataEnd = 0;      // one past the header metadata's last set (the first copy)
    // The value is 88 bytes long, so this offset plus 88 is what follows the pack: the primer's
    // key in a file without fill. Many of the refusal cases find their place this way.
    std::size_t mHeaderPackValue = 0;  // the header partition pack's value
    std::size_t mEssence = 0;          // the essence KLV's value (0: none)
};

// Offsets in the pack's value. The fields before the footer offset take 2 + 2 + 4 + 8 + 8 = 24
// bytes, and the header byte count comes 8 bytes later. They must change together with
// PartitionPack.
constexpr std::size_t kFooterAt = 24, kHeaderBytesAt = 32;

ByteVector PartitionPack(unsigned char inKind, unsigned char inStatus, std::uint64_t inThis, std::uint64_t inFooter,
                         std::uint64_t inHeaderBytes, std::size_t inBerBytes) {
    ByteVector out;
    PutBytes(out, PackKey(inKind, inStatus));
    // The fields add up to 88: 8 for the versions and KAG, 40 for five 8-byte fields, 4 + 8 + 4
    // for the SIDs and the body offset, 16 for the label and 8 for an empty batch. WriteFile
    // subtracts the same number to find the value.
    PutBer(out, 88, inBerBytes);
    PutBE(out, 1, 2);
    PutBE(out, 3, 2);
    PutBE(out, 1, 4);  // KAG
    PutBE(out, inThis, 8);
    PutBE(out, 0, 8);  // previous partition
    PutBE(out, inFooter, 8);
    PutBE(out, inHeaderBytes, 8);
    PutBE(out, 0, 8);  // index byte count
    PutBE(out, 0, 4);  // index SID
    PutBE(out, 0, 8);  // body offset
    PutBE(out, 1, 4);  // body SID
    PutBytes(out,
             Label{0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x01, 0x09, 0x00});
    // The head of a batch of 16-byte elements with a count of 0, so the pack ends here.
    PutBE(out, 0, 4);
    PutBE(out, 16, 4);
    return out;
}

// A fill KLV of inBytes bytes of value; none for 0.
void PutFill(ByteVector& ioOut, std::size_t inBytes, std::size_t inBerBytes) {
    if (inBytes == 0) return;
    PutBytes(ioOut, kFillKey);
    PutBer(ioOut, inBytes, inBerBytes);
    ioOut.insert(ioOut.end(), inBytes, 0);
}

// Joins run-in, header partition, body, footer and index pack, and notes where the pieces land so
// that tests can damage an exact byte. The order of the steps matters, since the header pack in
// front has to hold the footer's offset behind it.
File WriteFile(const Metadata& inMetadata, const Layout& inLayout = {}) {
    File file;
    const std::size_t ber = inMetadata.mBerBytes;
    std::vector<std::size_t> setOffsets;
    const ByteVector metadata = WriteMetadata(inMetadata, &setOffsets);
    ByteVector fill;
    PutFill(fill, inLayout.mFillAfterPack, ber);
    // The header byte count a partition pack states, for the metadata in that same partition. The
    // header and the footer both use it, so the choice whether fill counts applies to both.
    const auto headerBytes = [&](const ByteVector& inMetadataBytes) -> std::uint64_t {
        return inMetadataBytes.size() + (inLayout.mCountFromPackEnd ? fill.size() : 0);
    };
    ByteVector footerMetadata;
    if (inLayout.mFooterMetadata) footerMetadata = WriteMetadata(*inLayout.mFooterMetadata);

    // The pieces, then the offsets they give, then the pieces again with those offsets.
    ByteVector essence;
    // The body pack is built with offset 0 for itself and corrected further down, when the header
    // partition's size is known. essence then holds the pack and the essence KLV together.
    if (inLayout.mEssenceBytes != 0) {
        ByteVector body = PartitionPack(kBody, kClosedComplete, 0, 0, 0, ber);
        essence = body;
        PutBytes(essence, kEssenceKey);
        // At least four length bytes are used whatever the size: 8 MiB is written as 0x84 00 80 00
        // 00.
        PutBer(essence, inLayout.mEssenceBytes, 4);
        essence.resize(essence.size() + inLayout.mEssenceBytes, 0xE5);
    }
    // A pack's size depends on the length form alone, since its fields have fixed widths. A pack
    // with zero values can therefore be measured before the real offsets exist.
    const std::size_t headerSize =
        PartitionPack(kHeader, 0, 0, 0, 0, ber).size() + fill.size() + (inLayout.mHeaderMetadata ? metadata.size() : 0);
    const std::size_t footerAt = headerSize + essence.size();  // from the header partition
    ByteVector& out = file.mBytes;
    // 0x55 differs from 0x06, the first byte of a key, so no byte of the run-in looks like the
    // start of one.
    out.assign(inLayout.mRunIn, 0x55);
    const ByteVector header =
        PartitionPack(kHeader, inLayout.mHeaderStatus, 0, inLayout.mFooter && inLayout.mFooterOffset ? footerAt : 0,
                      inLayout.mHeaderMetadata ? headerBytes(metadata) : 0, ber);
    // The pack ends with its 88-byte value, so counting back from its end works for any length
    // form. Without a run-in and with a one-byte length this gives 17.
    file.mHeaderPackValue = out.size() + header.size() - 88;
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), fill.begin(), fill.end());
    if (inLayout.mHeaderMetadata) {
        // WriteMetadata counted from the start of its own buffer. The size of the file so far,
        // with run-in, pack and fill, makes these offsets absolute.
        for (std::size_t offset : setOffsets) file.mSets.push_back(out.size() + offset);
        out.insert(out.end(), metadata.begin(), metadata.end());
        file.mMetadataEnd = out.size();
    }
    // The pack's own offset lies 8 bytes into its value, behind the key and the length. With the
    // shortest form it starts at byte 16 + 1 + 8 = 25 of the pack, with a long form of 4 bytes at
    // 16 + 5 + 8 = 29.
    if (!essence.empty()) {
        // The body partition's own offset.
        for (std::size_t i = 0; i < 8; ++i)
            essence[16 + (ber == 0 ? 1 : 1 + ber) + 8 + i] = static_cast<unsigned char>(headerSize >> (8 * (7 - i)));
        // The essence value is the tail of the piece, so its start is found by counting back from
        // the end. The piece must not have been appended yet, because out.size() is still taken as
        // its beginning.
        file.mEssence = out.size() + essence.size() - inLayout.mEssenceBytes;
        out.insert(out.end(), essence.begin(), essence.end());
    }
    // Pairs of a body SID and an offset from the header partition, in file order. The header and
    // the footer go in with SID 0, the body with the SID 1 that its pack states.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> partitions = {{0, 0}};
    if (!essence.empty()) partitions.emplace_back(1, headerSize);
    if (inLayout.mFooter) {
        partitions.emplace_back(0, footerAt);
        const ByteVector footer = PartitionPack(kFooter, kClosedComplete, footerAt, footerAt,
                                                inLayout.mFooterMetadata ? headerBytes(footerMetadata) : 0, ber);
        out.insert(out.end(), footer.begin(), footer.end());
        if (inLayout.mFooterMetadata) {
            // Fill follows the footer pack only when metadata comes after it; a footer without
            // metadata is a bare pack.
            out.insert(out.end(), fill.begin(), fill.end());
            // Only when the header has no metadata do the offsets come from the footer, so that
            // mSets describes the first copy in the file. The second call to WriteMetadata is made
            // for its offsets alone.
            if (!inLayout.mHeaderMetadata) {
                std::vector<std::size_t> offsets;
                WriteMetadata(*inLayout.mFooterMetadata, &offsets);
                for (std::size_t offset : offsets) file.mSets.push_back(out.size() + offset);
            }
            out.insert(out.end(), footerMetadata.begin(), footerMetadata.end());
        }
    }
    if (inLayout.mRip) {
        ByteVector rip;
        PutBytes(rip, PackKey(kRip, 0x01));
        // Each partition takes 4 bytes of SID and 8 of offset, and 4 bytes for the total follow.
        // Header and footer give 2 * 12 + 4 = 28.
        PutBer(rip, 12 * partitions.size() + 4, ber);
        for (const auto& [sid, offset] : partitions) {
            PutBE(rip, sid, 4);
            PutBE(rip, offset, 8);
        }
        // The last field is the size of the whole pack, key and length included, and the field
        // counts itself: 16 + 1 + 24 + 4 = 45 for two partitions. It lets a reader step back from
        // the end of the file to the pack's key.
        PutBE(rip, rip.size() + 4, 4);
        out.insert(out.end(), rip.begin(), rip.end());
    }
    return file;
}

File StandardFile(const Layout& inLayout = {}) { return WriteFile(BuildMetadata(StandardModel()), inLayout); }

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

using filetest::Format;
using filetest::Message;

// Reads bytes held in a block of exactly their size, so that a read past them is seen by
// the address sanitizer.
FileTimecodeResult Read(const ByteVector& inBytes, std::size_t inSize = SIZE_MAX) {
    filetest::ExactSource source(inBytes, inSize);
    // Calls the MXF reader directly and not through the sniffing, so that files with a long run-in
    // can be tested as well.
    return ReadMxfTimecode(source);
}

bool SameCounting(const TimecodeFormat& inA, const TimecodeFormat& inB) {
    // The treatment of days is left out on purpose: ExpectConsistent checks that the formats read
    // wrap at a day, while the formats they are compared with need not.
    return inA.mTicksPerFrame == inB.mTicksPerFrame && inA.mLabelsPerSecond == inB.mLabelsPerSecond &&
           inA.mDroppedLabels == inB.mDroppedLabels;
}

bool SameLabel(const TimecodeLabel& inA, const TimecodeLabel& inB) {
    return inA.mHours == inB.mHours && inA.mMinutes == inB.mMinutes && inA.mSeconds == inB.mSeconds &&
           inA.mFrames == inB.mFrames && inA.mNegative == inB.mNegative;
}

TimecodeLabel Label4(std::uint64_t inHours, std::uint32_t inMinutes, std::uint32_t inSeconds, std::uint64_t inFrames) {
    return TimecodeLabel{inHours, inMinutes, inSeconds, inFrames, false};
}

// What every timecode read must satisfy whatever the file: its label and time are those
// of its frame in its format.
void ExpectConsistent(const FileTimecode& inTimecode) {
    // The label must follow from the frame by the library's own conversion, so a reader that
    // filled in the label, the frame and the time from different values would be caught for any
    // file.
    EXPECT_TRUE(SameLabel(inTimecode.mLabel, FrameToTimecodeLabel(inTimecode.mFrame, inTimecode.mFormat)));
    EXPECT_EQ(inTimecode.mTime.GetTicks(), inTimecode.mFrame * inTimecode.mFormat.mTicksPerFrame);
    EXPECT_EQ(inTimecode.mFormat.mDays, TimecodeDays::kWrap);
}

// In C++20 a u8 literal has the type char8_t, which std::string does not take. Reading its bytes
// as char is allowed by the language.
std::string Utf8(const char8_t* inText) { return std::string(reinterpret_cast<const char*>(inText)); }

// ---------------------------------------------------------------------------------------
// What is reported
// ---------------------------------------------------------------------------------------

TEST(MxfTimecode, MaterialAndFileSourcePackages) {
    const File file = StandardFile();
    const FileTimecodeResult r = Read(file.mBytes);
    // An assertion is used here so that the test stops before it looks at timecodes that were not
    // read.
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mContainer, FileContainer::kMxf);
    ASSERT_EQ(r.mCount, 2);  // the tape's timecode is not the file's
    const FileTimecode& material = r.mTimecodes[0];
    const FileTimecode& source = r.mTimecodes[1];
    EXPECT_EQ(material.mSource, FileTimecodeSource::kMaterialPackage);
    EXPECT_EQ(source.mSource, FileTimecodeSource::kFileSourcePackage);
    EXPECT_EQ(material.mTrackId, 1u);
    EXPECT_EQ(source.mTrackId, 7u);
    for (const FileTimecode& tc : r.Timecodes()) {
        ExpectConsistent(tc);
        EXPECT_TRUE(SameCounting(tc.mFormat, Format("29.97df")));
        EXPECT_EQ(tc.mRateNumerator, 30000u);
        EXPECT_EQ(tc.mRateDenominator, 1001u);
        // This is the base as written, 30, and stands beside the exact rate of 30000/1001 checked
        // above.
        EXPECT_EQ(tc.mFramesPerSecond, 30u);
        EXPECT_EQ(tc.mDurationFrames, std::optional<std::int64_t>(6));
        EXPECT_EQ(tc.mEditFrames, 0);
        // Fields of the shared result type that are expected to stay empty for an MXF file.
        EXPECT_FALSE(tc.mUserBits.has_value() || tc.mMax24Hours.has_value() || tc.mTimeReference.has_value());
    }
    // 01:02:03;04 and 01:00:00;00 at 29.97 drop-frame.
    EXPECT_EQ(material.mFrame, 111582);
    // The label 01:02:03;04 is (3600 + 123) * 30 + 4 = 111694 by plain counting. Drop-frame leaves
    // out 2 labels in 56 of the 62 minutes, which is 112, so the frame is 111582.
    EXPECT_TRUE(SameLabel(material.mLabel, Label4(1, 2, 3, 4)));
    EXPECT_TRUE(SameLabel(source.mLabel, Label4(1, 0, 0, 0)));
    // The name was written as UTF-16 with a surrogate pair and is expected as UTF-8, so this also
    // covers a character that needs four bytes.
    EXPECT_EQ(material.mName.View(), Utf8(u8"Material \u00e9\U0001F3AC"));
    EXPECT_FALSE(material.mName.mTruncated);
    EXPECT_EQ(source.mName.View(), "Camera A");

    // The dispatch sniffs the same file, and reads it the same.
    MemorySource memory(file.mBytes.data(), file.mBytes.size());
    const FileTimecodeResult sniffed = ReadFileTimecode(memory);
    ASSERT_TRUE(sniffed) << Message(sniffed);
    ASSERT_EQ(sniffed.mCount, 2);
    EXPECT_EQ(sniffed.mTimecodes[1].mFrame, source.mFrame);
}

TEST(MxfTimecode, WhichSourcePackagesAreTheFiles) {
    struct Case {
        const char* mWhat;
        std::function<void(FileModel&)> mChange;
        std::vector<std::uint32_t> mTracks;  // the track IDs reported, material package first
        std::vector<FileTimecodeSource> mSources;
    };
    using S = FileTimecodeSource;
    // The rule the cases spell out: a source package counts as the file's if an essence container
    // data links it or a clip of the material package names it. Either is enough, and the order of
    // the packages in the content storage does not change that the material package is reported
    // first.
    const Case cases[] = {
        {"linked and named by a clip", [](FileModel&) {}, {1, 7}, {S::kMaterialPackage, S::kFileSourcePackage}},
        {"linked only",
         [](FileModel& m) { m.mPackages[0].mTracks[1].mClipPackage = Umid{}; },
         {1, 7},
         {S::kMaterialPackage, S::kFileSourcePackage}},
        {"named by a clip only",
         [](FileModel& m) { m.mPackages[1].mLinked = false; },
         {1, 7},
         {S::kMaterialPackage, S::kFileSourcePackage}},
        {"neither: no file source package",
         [](FileModel& m) {
             // Both ties to the file package are cut, so its timecode has to vanish although the
             // package is still listed in the content storage.
             m.mPackages[1].mLinked = false;
             m.mPackages[0].mTracks[1].mClipPackage = Umid{};
         },
         {1},
         {S::kMaterialPackage}},
        {"the tape linked too: two file source packages",
         [](FileModel& m) { m.mPackages[2].mLinked = true; },
         {1, 7, 1},
         {S::kMaterialPackage, S::kFileSourcePackage, S::kFileSourcePackage}},
        {"a material package without timecode",
         [](FileModel& m) { m.mPackages[0].mTracks.erase(m.mPackages[0].mTracks.begin()); },
         {7},
         {S::kFileSourcePackage}},
        {"two timecode tracks in the file source package",
         [](FileModel& m) {
             // Copies the timecode track with its start and changes just the ID, so the two tracks
             // of the package can only be told apart by that.
             TrackModel second = m.mPackages[1].mTracks[0];
             second.mId = 9;
             m.mPackages[1].mTracks.push_back(second);
         },
         {1, 7, 9},
         {S::kMaterialPackage, S::kFileSourcePackage, S::kFileSourcePackage}},
        {"no timecode anywhere",
         [](FileModel& m) {
             // The timecode track is the first track in the three standard packages, so erasing
             // the front one leaves the picture tracks.
             for (PackageModel& p : m.mPackages) p.mTracks.erase(p.mTracks.begin());
         },
         {},
         {}},
        {"the packages listed in another order",
         [](FileModel& m) { std::swap(m.mPackages[0], m.mPackages[1]); },
         {1, 7},
         {S::kMaterialPackage, S::kFileSourcePackage}},
    };
    for (const Case& c : cases) {
        FileModel model = StandardModel();
        c.mChange(model);
        const FileTimecodeResult r = Read(WriteFile(BuildMetadata(model)).mBytes);
        // A file without timecode must also pass here: finding none is a successful reading with a
        // count of 0, not an error.
        ASSERT_TRUE(r) << c.mWhat << ": " << Message(r);
        ASSERT_EQ(r.mCount, c.mTracks.size()) << c.mWhat;
        for (std::size_t i = 0; i < c.mTracks.size(); ++i) {
            EXPECT_EQ(r.mTimecodes[i].mTrackId, c.mTracks[i]) << c.mWhat << " " << i;
            EXPECT_EQ(r.mTimecodes[i].mSource, c.mSources[i]) << c.mWhat << " " << i;
        }
    }
}

TEST(MxfTimecode, TheFormatOfATimecodeComponent) {
    // The labels count as the base and the flag say; the edit rate tells 1000/1001 rates.
    struct Case {
        std::uint16_t mBase;
        bool mDropFrame;
        std::int32_t mNumerator, mDenominator;  // 0/0: no edit rate
        const char* mFormat;                    // nullptr: refused with mError
        FileTimecodeError mError;
        // The track's duration counts edit units, which need not be frames of the timecode. At
        // 60000/1001 with a base of 30, 12 units are 6 frames; with a base of 60 at 30000/1001
        // they are 24. Fractions are dropped: 12 units at 30 fps last 0.4 s, 11.988 frames at
        // 29.97, so 11.
        std::int64_t mDuration;  // frames of the format in 12 edit units
    };
    using E = FileTimecodeError;
    // Drop-frame is refused for the bases 24 and 25. Without a base, the edit rate has to supply
    // the counting, and the reading is refused if there is none or if no timecode format goes with
    // it.
    const Case cases[] = {
        {30, true, 30000, 1001, "29.97df", E::kNone, 12},
        {30, false, 30000, 1001, "29.97ndf", E::kNone, 12},
        {30, false, 30, 1, "30", E::kNone, 12},
        {30, true, 60000, 1001, "29.97df", E::kNone, 6},    // 59.94 material, 29.97 timecode
        {30, false, 60000, 1001, "29.97ndf", E::kNone, 6},  //
        {60, true, 30000, 1001, "59.94df", E::kNone, 24},
        {60, true, 60000, 1001, "59.94df", E::kNone, 12},
        {60, false, 60, 1, "60", E::kNone, 12},
        {24, false, 24000, 1001, "23.976", E::kNone, 12},
        {24, false, 24, 1, "24", E::kNone, 12},
        {25, false, 50, 1, "25", E::kNone, 6},
        {50, false, 50, 1, "50", E::kNone, 12},
        {30, true, 30, 1, "29.97df", E::kNone, 11},  // drop-frame counting is of 1000/1001 rates alone
        {30, false, 48000, 1, "30", E::kNone, 0},    // an audio edit rate tells nothing
        {30, true, 0, 0, "29.97df", E::kNone, 12},   // no edit rate: the duration taken as frames
        {25, false, 0, 0, "25", E::kNone, 12},       //
        {0, false, 25, 1, "25", E::kNone, 12},       // no base: the edit rate's labels
        {0, true, 30000, 1001, "29.97df", E::kNone, 12},
        {0, false, 2997, 100, "29.97ndf", E::kNone, 12},  // a legacy time scale read as 30000/1001
        {120, true, 120000, 1001, "119.88df", E::kNone, 12},
        {25, true, 25, 1, nullptr, E::kDropFrameUnavailable, 0},
        {24, true, 24000, 1001, nullptr, E::kDropFrameUnavailable, 0},
        {0, false, 0, 0, nullptr, E::kUnsupportedRate, 0},
        {0, false, 25, 2, nullptr, E::kUnsupportedRate, 0},  // 12.5 fps has no timecode
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.mBase) + (c.mDropFrame ? " df at " : " at ") +
                                 std::to_string(c.mNumerator) + "/" + std::to_string(c.mDenominator);
        FileModel model;
        PackageModel material{true, MakeUmid(1), u"", {}, false};
        // A single material package with one timecode track keeps the expected count at 1 and
        // leaves no second component that an error could come from.
        material.mTracks.push_back(
            TimecodeTrack(3, c.mNumerator, c.mDenominator, TimecodeModel{c.mBase, c.mDropFrame, 5000, 12}));
        model.mPackages.push_back(material);
        const File file = WriteFile(BuildMetadata(model));
        const FileTimecodeResult r = Read(file.mBytes);
        if (c.mFormat == nullptr) {
            EXPECT_EQ(r.mError, c.mError) << what << ": " << Message(r);
            EXPECT_EQ(r.mCount, 0) << what;
            EXPECT_STREQ(r.mErrorContext, "timecode component") << what;
            // The error must point somewhere into the sets, not at the partition pack or behind
            // the metadata.
            EXPECT_GE(r.mErrorOffset, file.mSets.front()) << what;
            EXPECT_LT(r.mErrorOffset, file.mMetadataEnd) << what;
            // The remaining checks look at a timecode, and a refused reading has none.
            continue;
        }
        ASSERT_TRUE(r) << what << ": " << Message(r);
        ASSERT_EQ(r.mCount, 1) << what;
        const FileTimecode& tc = r.mTimecodes[0];
        EXPECT_TRUE(SameCounting(tc.mFormat, Format(c.mFormat))) << what;
        EXPECT_EQ(tc.mFrame, 5000) << what;
        ExpectConsistent(tc);
        // The base is reported as written even when it is 0 and the counting was taken from the
        // edit rate.
        EXPECT_EQ(tc.mFramesPerSecond, c.mBase) << what;
        EXPECT_EQ(tc.mRateNumerator, static_cast<std::uint32_t>(c.mNumerator)) << what;
        EXPECT_EQ(tc.mRateDenominator, static_cast<std::uint32_t>(c.mDenominator)) << what;
        EXPECT_EQ(tc.mDurationFrames, std::optional<std::int64_t>(c.mDuration)) << what;
    }
}

TEST(MxfTimecode, TheStartAndDurationAsWritten) {
    struct Case {
        std::int64_t mStart;
        std::optional<std::int64_t> mDuration;
        // Differs from mDuration only for -1, which stands for an unknown duration and is expected
        // as no value. A duration of 0 is a known one and stays 0.
        std::optional<std::int64_t> mFrames;  // reported duration
        TimecodeLabel mLabel;
    };
    // At 25 fps a day has 25 * 86400 = 2160000 frames, so frame 2159999 is 23:59:59:24 and the
    // next one is labelled 00:00:00:00 again. The last row is a very large start that must still
    // be read; INT64_MAX itself is refused in another test.
    const Case cases[] = {
        {0, 10, 10, Label4(0, 0, 0, 0)},
        {25 * 86400 - 1, 1, 1, Label4(23, 59, 59, 24)},
        {25 * 86400, std::nullopt, std::nullopt, Label4(0, 0, 0, 0)},  // a start past a day wraps
        {90000, -1, std::nullopt, Label4(1, 0, 0, 0)},                 // -1: a duration not known
        {90000, 0, 0, Label4(1, 0, 0, 0)},
        {INT64_MAX / 10160640000, 5, 5,
         FrameToTimecodeLabel(INT64_MAX / 10160640000, Format("25").WithDays(TimecodeDays::kWrap))},
    };
    for (const Case& c : cases) {
        FileModel model;
        PackageModel material{true, MakeUmid(1), u"", {}, false};
        material.mTracks.push_back(TimecodeTrack(1, 25, 1, TimecodeModel{25, false, c.mStart, c.mDuration}));
        model.mPackages.push_back(material);
        const FileTimecodeResult r = Read(WriteFile(BuildMetadata(model)).mBytes);
        ASSERT_TRUE(r) << c.mStart << ": " << Message(r);
        ASSERT_EQ(r.mCount, 1);
        // The frame number is reported as written, even past a day. Only the label wraps.
        EXPECT_EQ(r.mTimecodes[0].mFrame, c.mStart);
        EXPECT_TRUE(SameLabel(r.mTimecodes[0].mLabel, c.mLabel)) << c.mStart;
        EXPECT_EQ(r.mTimecodes[0].mDurationFrames, c.mFrames) << c.mStart;
        ExpectConsistent(r.mTimecodes[0]);
    }
}

TEST(MxfTimecode, TrackForms) {
    struct Case {
        const char* mWhat;
        std::function<void(TrackModel&)> mChange;
        std::optional<std::int64_t> mFrame;  // the material package's timecode, if one
    };
    // The changes apply to the material package's timecode track, and each form must lead to the
    // same start. Three components hold 111582, 112582 and 113582, so this frame means the first
    // was taken; a static track has no edit rate, so its format has to come from the base and the
    // flag.
    const Case cases[] = {
        {"a sequence of one component", [](TrackModel&) {}, 111582},
        {"the segment is the component", [](TrackModel& t) { t.mSegmentIsComponent = true; }, 111582},
        {"a filler first", [](TrackModel& t) { t.mFillerFirst = true; }, 111582},
        {"three components: the first", [](TrackModel& t) { t.mComponents = 3; }, 111582},
        {"a static track", [](TrackModel& t) { t.mStatic = true, t.mHasRate = false; }, 111582},
    };
    for (const Case& c : cases) {
        FileModel model = StandardModel();
        c.mChange(model.mPackages[0].mTracks[0]);
        const FileTimecodeResult r = Read(WriteFile(BuildMetadata(model)).mBytes);
        ASSERT_TRUE(r) << c.mWhat << ": " << Message(r);
        // The file package is left alone, so its timecode must still be there whatever form the
        // material package's track takes.
        ASSERT_EQ(r.mCount, 2) << c.mWhat;
        EXPECT_EQ(r.mTimecodes[0].mSource, FileTimecodeSource::kMaterialPackage) << c.mWhat;
        EXPECT_EQ(r.mTimecodes[0].mFrame, c.mFrame) << c.mWhat;
    }
    // A sequence with no timecode component in it: no timecode from that track.
    Metadata md = BuildMetadata(StandardModel());
    // The first sequence in the file belongs to the material package's timecode track. Its batch
    // now has a count of 0; the component is still in the file, but nothing refers to it.
    md.Nth(kSequence).Find(kComponentsTag)->mValue = Batch({});
    const FileTimecodeResult r = Read(WriteFile(md).mBytes);
    ASSERT_TRUE(r) << Message(r);
    ASSERT_EQ(r.mCount, 1);
    EXPECT_EQ(r.mTimecodes[0].mSource, FileTimecodeSource::kFileSourcePackage);
}

TEST(MxfTimecode, MoreTimecodesThanKeptAreCounted) {
    FileModel model;
    PackageModel material{true, MakeUmid(1), u"", {}, false};
    // Three tracks more than the result holds. IDs run from 1 and starts from 0, so the timecodes
    // that are kept can be identified.
    for (std::uint32_t i = 0; i < kFileTimecodeMaxTimecodes + 3; ++i)
        material.mTracks.push_back(TimecodeTrack(i + 1, 25, 1, TimecodeModel{25, false, i, 1}));
    model.mPackages.push_back(material);
    const FileTimecodeResult r = Read(WriteFile(BuildMetadata(model)).mBytes);
    ASSERT_TRUE(r) << Message(r);
    ASSERT_EQ(r.mCount, kFileTimecodeMaxTimecodes);
    EXPECT_EQ(r.mOmitted, 3u);
    // Those kept are the first ones in the order of the tracks, and the surplus at the end is
    // merely counted.
    for (std::uint32_t i = 0; i < kFileTimecodeMaxTimecodes; ++i) EXPECT_EQ(r.mTimecodes[i].mTrackId, i + 1);
}

TEST(MxfTimecode, PackageNames) {
    struct Case {
        std::u16string mName;  // UTF-16, as written
        std::string mRead;
        bool mTruncated;
        // Here the value itself is cut to this many bytes and the written size agrees with it,
        // unlike Item::mSize, which states a false one.
        std::optional<std::uint16_t> mSize;  // bytes written in place of the name's
    };
    const std::u16string longName(300, u'x');
    // The second name needs an explicit length, as a plain literal would end at its NUL when made
    // into a string. The 300-character name is expected as 255 bytes and marked as cut. The three
    // units of the last name are cut from 6 bytes to 5, which leaves two whole units.
    const Case cases[] = {
        {u"Reel 1", "Reel 1", false, std::nullopt},
        {std::u16string(u"Reel\0junk", 9), "Reel", false, std::nullopt},  // up to the first NUL
        {u"\u00c5ngstr\u00f6m \u65e5\u672c", Utf8(u8"\u00c5ngstr\u00f6m \u65e5\u672c"), false, std::nullopt},
        {std::u16string(1, char16_t(0xD800)) + u"x", Utf8(u8"\uFFFDx"), false, std::nullopt},  // a lone surrogate
        {longName, std::string(255, 'x'), true, std::nullopt},
        {u"Odd", "Od", false, 5},  // an odd byte: the last unit is cut
    };
    for (const Case& c : cases) {
        FileModel model;
        PackageModel material{true, MakeUmid(1), c.mName, {}, false};
        material.mTracks.push_back(TimecodeTrack(1, 25, 1, TimecodeModel{}));
        model.mPackages.push_back(material);
        Metadata md = BuildMetadata(model);
        if (c.mSize) {
            Item* name = md.Nth(kMaterialPackage).Find(kPackageNameTag);
            name->mValue.resize(*c.mSize);
        }
        const FileTimecodeResult r = Read(WriteFile(md).mBytes);
        ASSERT_TRUE(r) << c.mRead << ": " << Message(r);
        ASSERT_EQ(r.mCount, 1);
        EXPECT_EQ(r.mTimecodes[0].mName.View(), c.mRead);
        EXPECT_EQ(r.mTimecodes[0].mName.mTruncated, c.mTruncated) << c.mRead;
    }
}

// ---------------------------------------------------------------------------------------
// Tags through the primer
// ---------------------------------------------------------------------------------------

// The fields of the timecodes read, for comparing two readings.
std::vector<std::string> Summary(const FileTimecodeResult& inResult) {
    // Builds one line of text for each timecode, so that two readings can be compared with a
    // single check and a difference shows in the test's output. Error offsets are left out, since
    // they would depend on the layout.
    std::vector<std::string> out;
    for (const FileTimecode& tc : inResult.Timecodes()) {
        out.push_back(std::string(FileTimecodeSourceName(tc.mSource)) + " " + std::to_string(tc.mTrackId) + " " +
                      std::to_string(tc.mFrame) + " " + std::to_string(tc.mFormat.mTicksPerFrame) + " " +
                      std::to_string(tc.mFormat.mDroppedLabels) + " " +
                      std::to_string(tc.mDurationFrames.value_or(-7)) + " " + std::to_string(tc.mRateNumerator) + "/" +
                      std::to_string(tc.mRateDenominator) + " " + std::to_string(tc.mFramesPerSecond) + " " +
                      std::string(tc.mName.View()));
    }
    return out;
}

TEST(MxfTimecode, TagsResolvedThroughThePrimer) {
    const FileTimecodeResult expected = Read(StandardFile().mBytes);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected.mCount, 2);

    // Every property at a dynamic tag, and every usual tag given to another label whose
    // items carry values that would read wrong: a start of -1, a base of 7, a track ID of 0.
    FileModel model = StandardModel();
    // The replacement tags run upwards from 0x8000, one for each property, so none of them meets a
    // usual tag.
    std::uint16_t dynamic = 0x8000;
    for (const Property& p : kProperties) {
        model.mTags[p.mTag] = dynamic++;
        // The label contains the tag's two bytes, so the foreign labels also differ from each
        // other. The usual tag is thereby bound to a property that the reader has no use for.
        model.mPrimerExtra.emplace_back(p.mTag, Ul(0x0E, 0x7F, 0x01, static_cast<unsigned char>(p.mTag >> 8),
                                                   static_cast<unsigned char>(p.mTag), 0x00, 0x00, 0x00));
    }
    Metadata md = BuildMetadata(model);
    for (Set& set : md.mSets) {
        if (set.mKind == kTimecodeComponent) {
            // The false start goes in front of the real item and the false base behind it. A
            // reader that goes by the usual tags would be misled whether it keeps the first or the
            // last item it meets.
            set.mItems.insert(set.mItems.begin(), Item{0x1501, Be(UINT64_MAX, 8)});
            set.mItems.push_back(Item{0x1502, Be(7, 2)});
        }
        if (set.mKind == kTrack) set.mItems.insert(set.mItems.begin(), Item{0x4801, Be(0, 4)});
        // A false instance UID, the same in each set. If it were taken for the real one, the
        // references between the sets would no longer resolve.
        set.mItems.push_back(Item{0x3C0A, ByteVector(16, 0xEE)});
    }
    const FileTimecodeResult remapped = Read(WriteFile(md).mBytes);
    ASSERT_TRUE(remapped) << Message(remapped);
    EXPECT_EQ(Summary(remapped), Summary(expected));

    // A primer that leaves the usual tags out: they stand for their own labels.
    FileModel omitted = StandardModel();
    // The primer now has no entries at all, while the items still carry their usual tags.
    for (const Property& p : kProperties) omitted.mPrimerOmits.push_back(p.mTag);
    const FileTimecodeResult fromUsual = Read(WriteFile(BuildMetadata(omitted)).mBytes);
    ASSERT_TRUE(fromUsual) << Message(fromUsual);
    EXPECT_EQ(Summary(fromUsual), Summary(expected));

    // A label of another version byte is the same property.
    FileModel versions = StandardModel();
    Metadata versioned = BuildMetadata(versions);
    // Byte 7 is the version. The table has labels with 0x01 and with 0x02 there, and after this
    // all of them have 0x05, so a comparison that includes this byte would find no property.
    for (auto& [tag, label] : versioned.mPrimer) label[7] = 0x05;
    const FileTimecodeResult fromVersions = Read(WriteFile(versioned).mBytes);
    ASSERT_TRUE(fromVersions) << Message(fromVersions);
    EXPECT_EQ(Summary(fromVersions), Summary(expected));

    // The start timecode's usual tag given to another label, and the start at no tag: the
    // component has no start, which is refused.
    FileModel lost = StandardModel();
    // Two steps are needed: the tag's own entry is left out and then the tag is bound to a foreign
    // label. Leaving it out alone would not do, since an unlisted usual tag stands for its own
    // label, as shown above.
    lost.mPrimerOmits.push_back(0x1501);
    lost.mPrimerExtra.emplace_back(0x1501, Ul(0x0E, 0x7F, 0x01, 0x15, 0x01, 0x00, 0x00, 0x00));
    const File lostFile = WriteFile(BuildMetadata(lost));
    const FileTimecodeResult noStart = Read(lostFile.mBytes);
    EXPECT_EQ(noStart.mError, FileTimecodeError::kMissing) << Message(noStart);
    EXPECT_STREQ(noStart.mErrorContext, "timecode component");
}

// ---------------------------------------------------------------------------------------
// Partitions
// ---------------------------------------------------------------------------------------

TEST(MxfTimecode, ThePartitionTheMetadataIsReadFrom) {
    // The header's metadata starts at frame 111582 in the material package, the footer's at
    // 222222: which one is read shows where the reading went.
    FileModel footerModel = StandardModel();
    // Only the material package's start is changed, so the first reported timecode shows which
    // copy of the metadata was read.
    footerModel.mPackages[0].mTracks[0].mTimecode->mStart = 222222;
    const Metadata footerMetadata = BuildMetadata(footerModel);
    struct Case {
        const char* mWhat;
        std::function<void(Layout&)> mChange;
        std::int64_t mFrame;  // 0: refused, kMissing
    };
    // The header's metadata is used if it is closed, or if it is open and no metadata can be
    // reached in a footer. A header without metadata sends the reading to the footer, directly or
    // through the index pack. The reading is refused only when neither place has metadata within
    // reach.
    const Case cases[] = {
        {"a closed header", [](Layout&) {}, 111582},
        {"a closed incomplete header", [](Layout& l) { l.mHeaderStatus = kClosedIncomplete; }, 111582},
        {"an open header and a footer's", [](Layout& l) { l.mHeaderStatus = kOpenIncomplete; }, 222222},
        {"an open header and a footer's found through the index pack",
         [](Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mFooterOffset = false; }, 222222},
        {"an open header, a footer without metadata",
         [](Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mFooterMetadata.reset(); }, 111582},
        {"an open header, no footer nor index pack",
         [](Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mFooter = false, l.mRip = false; }, 111582},
        {"an open header, an index pack without a footer",
         [](Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mFooter = false; }, 111582},
        {"an open header, no footer offset nor index pack",
         [](Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mFooterOffset = false, l.mRip = false; }, 111582},
        {"a closed header without metadata", [](Layout& l) { l.mHeaderMetadata = false; }, 222222},
        {"an open header without metadata, the footer through the index pack",
         [](Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mHeaderMetadata = false, l.mFooterOffset = false; },
         222222},
        {"no metadata anywhere", [](Layout& l) { l.mHeaderMetadata = false, l.mFooterMetadata.reset(); }, 0},
        {"no metadata in the header, no footer", [](Layout& l) { l.mHeaderMetadata = false, l.mFooter = false; }, 0},
    };
    // Run once without and once with a body partition, which moves the footer further back and
    // adds an entry to the index pack.
    for (std::size_t essence : {std::size_t{0}, std::size_t{3000}}) {
        for (const Case& c : cases) {
            Layout layout;
            // Set before the case's change is applied, so that a case can take the footer's
            // metadata away again.
            layout.mFooterMetadata = footerMetadata;
            layout.mEssenceBytes = essence;
            c.mChange(layout);
            const File file = StandardFile(layout);
            const FileTimecodeResult r = Read(file.mBytes);
            if (c.mFrame == 0) {
                EXPECT_EQ(r.mError, FileTimecodeError::kMissing) << c.mWhat << ": " << Message(r);
                // Nothing in the file can be blamed for metadata that is absent, so the error is
                // reported at its beginning.
                EXPECT_EQ(r.mErrorOffset, 0u) << c.mWhat;
                continue;
            }
            ASSERT_TRUE(r) << c.mWhat << ": " << Message(r);
            ASSERT_EQ(r.mCount, 2) << c.mWhat;
            EXPECT_EQ(r.mTimecodes[0].mFrame, c.mFrame) << c.mWhat;
        }
    }
}

TEST(MxfTimecode, LayoutsThatReadTheSame) {
    const FileTimecodeResult expected = Read(StandardFile().mBytes);
    ASSERT_TRUE(expected);
    struct Case {
        const char* mWhat;
        std::size_t mBerBytes;
        std::function<void(Layout&)> mChange;
    };
    // None of these layouts may change what is read. They vary the width of the lengths, shift the
    // file behind a run-in, and count the fill after the pack or not. For the last, the reader has
    // to cope with a byte count that starts at the pack's end or at the primer.
    const Case cases[] = {
        {"BER lengths of 1 byte", 1, [](Layout&) {}},
        {"BER lengths of 3 bytes", 3, [](Layout&) {}},
        {"BER lengths of 8 bytes", 8, [](Layout&) {}},
        {"a run-in of 1 byte", 0, [](Layout& l) { l.mRunIn = 1; }},
        {"a run-in of 1000 bytes", 0, [](Layout& l) { l.mRunIn = 1000; }},
        {"a run-in of 9000 bytes", 0, [](Layout& l) { l.mRunIn = 9000; }},
        {"a run-in and the footer's metadata", 0,
         [](Layout& l) {
             l.mRunIn = 700, l.mHeaderStatus = kOpenIncomplete, l.mFooterMetadata = BuildMetadata(StandardModel());
         }},
        {"a run-in and the footer through the index pack", 0,
         [](Layout& l) {
             l.mRunIn = 700, l.mHeaderMetadata = false, l.mFooterOffset = false;
             l.mFooterMetadata = BuildMetadata(StandardModel());
         }},
        {"fill after the pack, counted from the primer", 0, [](Layout& l) { l.mFillAfterPack = 300; }},
        {"fill after the pack, counted from the pack's end", 0,
         [](Layout& l) { l.mFillAfterPack = 300, l.mCountFromPackEnd = true; }},
        {"counted from the pack's end, essence after", 0,
         [](Layout& l) { l.mFillAfterPack = 300, l.mCountFromPackEnd = true, l.mEssenceBytes = 5000; }},
        {"counted from the pack's end, nothing after", 0,
         [](Layout& l) { l.mFillAfterPack = 300, l.mCountFromPackEnd = true, l.mFooter = false, l.mRip = false; }},
        {"counted from the pack's end, the footer's", 4,
         [](Layout& l) {
             l.mFillAfterPack = 200, l.mCountFromPackEnd = true, l.mHeaderMetadata = false;
             l.mFooterMetadata = BuildMetadata(StandardModel());
         }},
    };
    for (const Case& c : cases) {
        Metadata md = BuildMetadata(StandardModel());
        md.mBerBytes = c.mBerBytes;
        Layout layout;
        c.mChange(layout);
        // The footer's metadata is a separate object with its own length form. Without this line a
        // case for wide lengths would still write short ones there.
        if (layout.mFooterMetadata) layout.mFooterMetadata->mBerBytes = c.mBerBytes;
        const File file = WriteFile(md, layout);
        const FileTimecodeResult r = Read(file.mBytes);
        ASSERT_TRUE(r) << c.mWhat << ": " << Message(r);
        EXPECT_EQ(Summary(r), Summary(expected)) << c.mWhat;
        // Sniffing looks at the first KiB: a longer run-in is read by the reader alone.
        MemorySource memory(file.mBytes.data(), file.mBytes.size());
        // The sniffing needs the first 14 bytes of the key, up to the one that tells a header
        // partition, inside the bytes it looks at. A run-in of 1000 needs 1014 of 1024 and is
        // recognized; one of 9000 is not.
        EXPECT_EQ(ReadFileTimecode(memory).mError, layout.mRunIn + 14 <= kFileSniffBytes
                                                       ? FileTimecodeError::kNone
                                                       : FileTimecodeError::kUnknownContainer)
            << c.mWhat;
    }
}

// A source that counts what is read.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(const ByteVector& inBytes) : mMemory(inBytes.data(), inBytes.size()) {}
    std::uint64_t Size() const noexcept override { return mMemory.Size(); }
    ByteSourceRead Read(std::uint64_t inOffset, void* outBuffer, std::size_t inSize) noexcept override {
        ++mReads;
        // Counts the bytes asked for, also when fewer are delivered at the end of the file.
        mBytes += inSize;
        mRanges.emplace_back(inOffset, inOffset + inSize);
        return mMemory.Read(inOffset, outBuffer, inSize);
    }
    // Ranges exclude their end, so a read of bytes 0 to 9 does not touch a range that begins at
    // 10.
    bool Touches(std::uint64_t inBegin, std::uint64_t inEnd) const {
        for (const auto& [begin, end] : mRanges)
            if (begin < inEnd && inBegin < end) return true;
        return false;
    }
    std::uint32_t mReads = 0;
    std::uint64_t mBytes = 0;

private:
    MemorySource mMemory;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> mRanges;
};

TEST(MxfTimecode, ReadsNoEssence) {
    // 8 MiB, far more than the 32 KiB the reader may ask for, so a reader that scanned the essence
    // could not stay within the limit.
    const std::size_t essence = 8 << 20;
    for (const bool footer : {false, true}) {
        Layout layout;
        layout.mEssenceBytes = essence;
        // The harder way: the header is open and does not say where the footer is, so the reader
        // has to go through the index pack at the end of the file and from there to the footer.
        if (footer) {
            layout.mHeaderStatus = kOpenIncomplete;
            layout.mFooterOffset = false;
            layout.mFooterMetadata = BuildMetadata(StandardModel());
        }
        const File file = StandardFile(layout);
        CountingSource source(file.mBytes);
        const FileTimecodeResult r = ReadMxfTimecode(source);
        ASSERT_TRUE(r) << Message(r);
        EXPECT_EQ(r.mCount, 2);
        EXPECT_LE(source.mBytes, 32u << 10) << footer;
        EXPECT_LE(source.mReads, 8u) << footer;
        // The essence's first bytes may share a window with the metadata before it; none past.
        EXPECT_FALSE(source.Touches(file.mEssence + 4096, file.mEssence + essence - 4096)) << footer;
    }
}

// ---------------------------------------------------------------------------------------
// Malformed files
// ---------------------------------------------------------------------------------------

// A refusal: no timecodes, an error with its context and an offset inside the file.
void ExpectRefused(const FileTimecodeResult& inResult, std::size_t inSize, const std::string& inWhat) {
    EXPECT_FALSE(inResult) << inWhat;
    EXPECT_EQ(inResult.mCount, 0) << inWhat;
    // The container is expected to be named even when the reading fails, so these files must at
    // least be recognized as MXF.
    EXPECT_EQ(inResult.mContainer, FileContainer::kMxf) << inWhat;
    EXPECT_NE(inResult.mErrorContext, nullptr);
    EXPECT_NE(std::string(inResult.mErrorContext), "") << inWhat;
    // In an empty file no offset lies inside, so the limit is raised to 1 and offset 0 is
    // accepted.
    EXPECT_LT(inResult.mErrorOffset, std::max<std::size_t>(inSize, 1)) << inWhat << ": " << Message(inResult);
}

TEST(MxfTimecode, TruncatedAtEveryByte) {
    struct Case {
        const char* mWhat;
        Layout mLayout;
    };
    Layout footer;
    // Here the metadata can be reached only through the index pack, whose last bytes are the last
    // of the file. Every cut therefore has to be refused, and the limit below is the size of the
    // whole file.
    footer.mHeaderStatus = kOpenIncomplete;
    footer.mHeaderMetadata = false;
    footer.mFooterOffset = false;
    footer.mFooterMetadata = BuildMetadata(StandardModel());
    Layout fill;
    fill.mFillAfterPack = 100;
    fill.mCountFromPackEnd = true;
    const Case cases[] = {{"the header's metadata", Layout{}}, {"the footer's", footer}, {"fill counted", fill}};
    for (const Case& c : cases) {
        const File file = StandardFile(c.mLayout);
        // The uncut file must be readable, otherwise the refusals that follow would prove nothing.
        ASSERT_TRUE(Read(file.mBytes)) << c.mWhat;
        // A file cut in its metadata is refused; one cut after it (in the footer, the index
        // pack) reads on, as a file written without seeking still being written does.
        const std::size_t needed = c.mLayout.mHeaderMetadata ? file.mMetadataEnd : file.mBytes.size();
        // The cuts start with an empty file and end one byte short of the whole.
        for (std::size_t n = 0; n < file.mBytes.size(); ++n) {
            const FileTimecodeResult r = Read(file.mBytes, n);
            const std::string what = std::string(c.mWhat) + " cut at " + std::to_string(n);
            if (n < needed) {
                ExpectRefused(r, n, what);
            } else {
                EXPECT_TRUE(r) << what << ": " << Message(r);
                EXPECT_EQ(r.mCount, 2) << what;
            }
        }
    }
}

std::size_t SetIndex(const Metadata& inMetadata, unsigned char inKind, std::size_t inIndex = 0) {
    // Does the same search as Metadata::Nth but gives an index, which can also be used in
    // File::mSets or to erase the set. After a failure the index 0 lets the test run on.
    for (std::size_t i = 0; i < inMetadata.mSets.size(); ++i)
        if (inMetadata.mSets[i].mKind == inKind && inIndex-- == 0) return i;
    ADD_FAILURE() << "no such set";
    return 0;
}

// The offset of the value of the KLV at inAt.
std::size_t ValueAt(const ByteVector& inBytes, std::size_t inAt) {
    // Steps over the 16-byte key and the length. A first byte below 0x80 is the length itself;
    // otherwise its low seven bits say how many bytes follow. For the 350-byte primer with 0x82
    // the value starts at 16 + 3 = 19.
    const unsigned char first = inBytes[inAt + 16];
    return inAt + 16 + (first < 0x80 ? 1 : 1 + (first & 0x7F));
}

// Overwrites bytes in place, highest byte first, and does not change the size. The bytes from inAt
// to inAt + inBytes must exist.
void Patch(ByteVector& ioBytes, std::size_t inAt, std::uint64_t inValue, std::size_t inBytes) {
    for (std::size_t i = 0; i < inBytes; ++i)
        ioBytes[inAt + i] = static_cast<unsigned char>(inValue >> (8 * (inBytes - 1 - i)));
}

TEST(MxfTimecode, SizesAndValuesRefused) {
    using E = FileTimecodeError;
    struct Case {
        const char* mWhat;
        // Changes the metadata before it is written, or the file after; gives the range the
        // fault must be reported in, as offsets into the file.
        std::function<void(Metadata&, Layout&)> mBefore;
        // Runs on the finished file and may damage it further. The range it returns excludes its
        // end and checks that the error points at the cause, not just that there is one.
        std::function<std::pair<std::size_t, std::size_t>(File&, const Metadata&)> mAfter;
        E mError;
    };
    const auto none = [](Metadata&, Layout&) {};
    // The range of a set runs from its key to the key of the next set, or to the end of the
    // metadata for the last one. It covers the first set of that kind, the same one Nth changes.
    const auto setRange = [](unsigned char inKind) {
        return [inKind](File& f, const Metadata& md) {
            const std::size_t i = SetIndex(md, inKind);
            const std::size_t end = i + 1 < f.mSets.size() ? f.mSets[i + 1] : f.mMetadataEnd;
            return std::pair<std::size_t, std::size_t>(f.mSets[i], end);
        };
    };
    const auto whole = [](File& f, const Metadata&) { return std::pair<std::size_t, std::size_t>(0, f.mBytes.size()); };
    // The sequence's length, its first byte inByte: the fault is at that byte.
    const auto sequenceLength = [](unsigned char inByte) {
        // The length follows the 16-byte key. 0x89 announces nine length bytes, more than fit in
        // 64 bits, and 0x80 gives no length at all.
        return [inByte](File& f, const Metadata& md) {
            const std::size_t at = f.mSets[SetIndex(md, kSequence)] + 16;
            f.mBytes[at] = inByte;
            return std::pair<std::size_t, std::size_t>(at, at + 1);
        };
    };
    // Each row breaks one thing in an otherwise good file. The offset range is as tight as the
    // fault allows: a single byte for a wrong key or length, a field for a wrong number, a whole
    // set for a bad item.
    const Case cases[] = {
        {"a set of 4 GiB in a small file", [](Metadata& md, Layout&) { md.Nth(kTrack).mLength = 1ull << 32; },
         setRange(kTrack), E::kPastEnd},
        {"a set past the header byte count", [](Metadata& md, Layout&) { md.mSets.back().mLength = 4000; },
         [](File& f, const Metadata&) { return std::pair<std::size_t, std::size_t>(f.mSets.back(), f.mMetadataEnd); },
         E::kPastEnd},
        {"a set's BER length of 9 bytes", none, sequenceLength(0x89), E::kBadValue},
        {"a set's indefinite BER length", none, sequenceLength(0x80), E::kBadValue},
        {"an item past its set",
         [](Metadata& md, Layout&) { md.Nth(kTimecodeComponent).Find(kBaseTag)->mSize = 0x4000; },
         setRange(kTimecodeComponent), E::kPastEnd},
        {"a start of 7 bytes",
         [](Metadata& md, Layout&) { md.Nth(kTimecodeComponent).Find(kStartTag)->mValue.resize(7); },
         setRange(kTimecodeComponent), E::kBadSize},
        {"an instance UID of 15 bytes",
         [](Metadata& md, Layout&) { md.Nth(kSequence).Find(kInstanceUidTag)->mValue.resize(15); }, setRange(kSequence),
         E::kBadSize},
        {"a negative start",
         [](Metadata& md, Layout&) { md.Nth(kTimecodeComponent).Find(kStartTag)->mValue = Be(UINT64_MAX, 8); },
         setRange(kTimecodeComponent), E::kBadValue},
        {"a start whose time leaves 64-bit ticks",
         [](Metadata& md, Layout&) { md.Nth(kTimecodeComponent).Find(kStartTag)->mValue = Be(INT64_MAX, 8); },
         setRange(kTimecodeComponent), E::kBadValue},
        {"no start",
         [](Metadata& md, Layout&) {
             // The item is removed completely, which is different from one of a wrong size: the
             // first must be reported as missing, the second as a bad size.
             auto& items = md.Nth(kTimecodeComponent).mItems;
             items.erase(std::find_if(items.begin(), items.end(), [](const Item& i) { return i.mTag == kStartTag; }));
         },
         setRange(kTimecodeComponent), E::kMissing},
        {"a batch of 2^32 - 1 references",
         [](Metadata& md, Layout&) { Patch(md.Nth(kMaterialPackage).Find(kTracksTag)->mValue, 0, UINT32_MAX, 4); },
         setRange(kMaterialPackage), E::kPastEnd},
        {"a batch one reference past its item",
         [](Metadata& md, Layout&) { Patch(md.Nth(kSequence).Find(kComponentsTag)->mValue, 0, 2, 4); },
         setRange(kSequence), E::kPastEnd},
        {"a batch of elements of 15 bytes",
         [](Metadata& md, Layout&) { Patch(md.Nth(kContentStorage).Find(kPackagesTag)->mValue, 4, 15, 4); },
         setRange(kContentStorage), E::kBadValue},
        {"a batch of 7 bytes",
         [](Metadata& md, Layout&) { md.Nth(kContentStorage).Find(kPackagesTag)->mValue.resize(7); },
         setRange(kContentStorage), E::kBadSize},
        {"a primer of 2^32 - 1 entries", none,
         [](File& f, const Metadata&) {
             // The layout of this case has no fill, so the primer's key follows the pack at once.
             // The range goes from that key to the end of the 8-byte head with count and entry
             // size.
             const std::size_t at = ValueAt(f.mBytes, f.mHeaderPackValue + 88);
             Patch(f.mBytes, at, UINT32_MAX, 4);
             return std::pair<std::size_t, std::size_t>(f.mHeaderPackValue + 88, at + 8);
         },
         E::kTooMany},
        {"a primer of more entries than it holds", none,
         [](File& f, const Metadata& md) {
             const std::size_t at = ValueAt(f.mBytes, f.mHeaderPackValue + 88);
             // One more than the 19 entries needs 20 * 18 = 360 bytes, but 342 are there. Unlike
             // the row above, the count itself is small, so this tests the comparison with the
             // primer's length.
             Patch(f.mBytes, at, md.mPrimer.size() + 1, 4);
             return std::pair<std::size_t, std::size_t>(f.mHeaderPackValue + 88, at + 8);
         },
         E::kPastEnd},
        {"primer entries of 17 bytes", none,
         [](File& f, const Metadata&) {
             const std::size_t at = ValueAt(f.mBytes, f.mHeaderPackValue + 88);
             Patch(f.mBytes, at + 4, 17, 4);
             return std::pair<std::size_t, std::size_t>(f.mHeaderPackValue + 88, at + 8);
         },
         E::kBadValue},
        {"no primer", none,
         [](File& f, const Metadata&) {
             const std::size_t at = f.mHeaderPackValue + 88;
             // The length behind the key stays valid, so the KLV can still be stepped over. What
             // is missing is a primer where one has to be.
             f.mBytes[at + 13] = 0x7E;  // the primer's key turned into another pack's
             return std::pair<std::size_t, std::size_t>(at, at + 1);
         },
         E::kMissing},
        {"the header byte count past the end", none,
         [](File& f, const Metadata&) {
             const std::size_t at = f.mHeaderPackValue + kHeaderBytesAt;
             // The count starts after the pack, so a count equal to the whole file's size must
             // reach past the end.
             Patch(f.mBytes, at, f.mBytes.size(), 8);
             return std::pair<std::size_t, std::size_t>(at, at + 8);
         },
         E::kPastEnd},
        {"a header byte count of 4 GiB", none,
         [](File& f, const Metadata&) {
             const std::size_t at = f.mHeaderPackValue + kHeaderBytesAt;
             Patch(f.mBytes, at, 1ull << 32, 8);
             return std::pair<std::size_t, std::size_t>(at, at + 8);
         },
         E::kPastEnd},
        {"a partition pack too small", none,
         [](File& f, const Metadata&) {
             const std::size_t at = f.mHeaderPackValue - 1;
             // The byte before the value is the one-byte length, which is 88 in a good pack.
             f.mBytes[at] = 87;
             return std::pair<std::size_t, std::size_t>(at, at + 1);
         },
         E::kBadSize},
        {"a footer offset past the end", [](Metadata&, Layout& l) { l.mHeaderStatus = kOpenIncomplete; },
         [](File& f, const Metadata&) {
             const std::size_t at = f.mHeaderPackValue + kFooterAt;
             Patch(f.mBytes, at, f.mBytes.size(), 8);
             return std::pair<std::size_t, std::size_t>(at, at + 8);
         },
         E::kPastEnd},
        {"a footer offset of 2^64 - 1", [](Metadata&, Layout& l) { l.mHeaderStatus = kOpenIncomplete; },
         [](File& f, const Metadata&) {
             const std::size_t at = f.mHeaderPackValue + kFooterAt;
             // The largest offset that can be written, so adding anything to it overflows 64 bits.
             // It has to be refused like any other offset past the end.
             Patch(f.mBytes, at, UINT64_MAX, 8);
             return std::pair<std::size_t, std::size_t>(at, at + 8);
         },
         E::kPastEnd},
        {"a footer offset at the primer", [](Metadata&, Layout& l) { l.mHeaderStatus = kOpenIncomplete; },
         [](File& f, const Metadata&) {
             const std::size_t primer = f.mHeaderPackValue + 88;
             // The offset lies inside the file, so the fault shows only when a footer's key is
             // looked for there. The error is expected at the primer and not at the field. No
             // run-in is written, so offsets in the file and from the header partition are the
             // same.
             Patch(f.mBytes, f.mHeaderPackValue + kFooterAt, primer, 8);
             return std::pair<std::size_t, std::size_t>(primer, primer + 1);
         },
         E::kBadValue},
        {"a footer offset at a body partition",
         [](Metadata&, Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mEssenceBytes = 100; },
         [](File& f, const Metadata&) {
             const std::size_t at = f.mHeaderPackValue + kFooterAt;
             // The body partition follows directly after the header's metadata. It has a valid
             // pack, but one of the wrong kind for a footer.
             const std::size_t body = f.mMetadataEnd;
             Patch(f.mBytes, at, body, 8);
             return std::pair<std::size_t, std::size_t>(body, body + 1);
         },
         E::kBadValue},
        {"an index pack whose length leaves bytes after it",
         [](Metadata&, Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mFooterOffset = false; },
         [](File& f, const Metadata&) {
             // The pack is the last 45 bytes of the file: key, one length byte, two partitions and
             // the total. The check in the next line guards this arithmetic against a change in
             // the layout.
             const std::size_t rip = f.mBytes.size() - (16 + 1 + 2 * 12 + 4);  // the header and the footer
             EXPECT_EQ(f.mBytes[rip + 16], 2 * 12 + 4);
             f.mBytes[rip + 16] = 2 * 12 + 3;
             return std::pair<std::size_t, std::size_t>(rip, f.mBytes.size());
         },
         E::kBadSize},
        {"an index pack naming a partition past the end",
         [](Metadata&, Layout& l) { l.mHeaderStatus = kOpenIncomplete, l.mFooterOffset = false; },
         [](File& f, const Metadata&) {
             // Counting back from the end, 4 bytes of total and 8 bytes of offset: this is the
             // offset of the last entry, the footer's.
             const std::size_t at = f.mBytes.size() - 4 - 8;
             Patch(f.mBytes, at, 1ull << 40, 8);
             return std::pair<std::size_t, std::size_t>(at, at + 8);
         },
         E::kPastEnd},
        {"an essence element inside the header metadata", none,
         [](File& f, const Metadata& md) {
             const std::size_t at = f.mSets[SetIndex(md, kSequence)];
             // The two keys have the same length, so the set's length and value stay as they are
             // and only the meaning of the KLV changes.
             std::memcpy(f.mBytes.data() + at, kEssenceKey.data(), 16);
             return std::pair<std::size_t, std::size_t>(at, at + 1);
         },
         E::kBadValue},
        {"a preface naming no content storage",
         [](Metadata& md, Layout&) { md.Nth(kPreface).Find(kContentStorageTag)->mValue = ByteVector(16, 0x77); },
         setRange(kPreface), E::kMissing},
        {"no preface", [](Metadata& md, Layout&) { md.mSets.erase(md.mSets.begin()); }, whole, E::kMissing},
        {"a header partition pack's key and a length cut short", none,
         [](File& f, const Metadata&) {
             f.mBytes.resize(17);
             // The file now ends with this byte, which announces three more length bytes that are
             // not there.
             f.mBytes[16] = 0x83;
             return std::pair<std::size_t, std::size_t>(16, 17);
         },
         E::kTruncated},
        {"fill up to the end where the primer was to be", none,
         [](File& f, const Metadata&) {
             // The header partition pack, then a fill KLV to the end of the file.
             const std::size_t at = f.mHeaderPackValue + 88;
             f.mBytes.resize(at + 1000);
             std::memcpy(f.mBytes.data() + at, kFillKey.data(), 16);
             f.mBytes[at + 16] = 0x82;
             // The fill KLV takes 1000 bytes: 16 for the key, 3 for the length and 981 for the
             // value, so it ends exactly at the end of the file.
             Patch(f.mBytes, at + 17, 1000 - 19, 2);
             // The old count would no longer fit the shortened file and would be refused first.
             // With 500 it passes, and the search for the primer is what fails.
             Patch(f.mBytes, f.mHeaderPackValue + kHeaderBytesAt, 500, 8);
             return std::pair<std::size_t, std::size_t>(f.mBytes.size() - 1, f.mBytes.size());
         },
         E::kTruncated},
        {"a header partition key and nothing more", none,
         [](File& f, const Metadata&) {
             // The 14 bytes reach up to the one that tells a header partition, enough to recognize
             // MXF but not to hold a whole key.
             f.mBytes.resize(14);
             return std::pair<std::size_t, std::size_t>(0, 14);
         },
         E::kTruncated},
    };
    for (const Case& c : cases) {
        Metadata md = BuildMetadata(StandardModel());
        Layout layout;
        // The order is fixed: the metadata is changed, the file is written, and then the file is
        // damaged. The second step uses the changed metadata, so the set indices still match the
        // offsets in the file.
        c.mBefore(md, layout);
        File file = WriteFile(md, layout);
        const auto [begin, end] = c.mAfter(file, md);
        const FileTimecodeResult r = Read(file.mBytes);
        ExpectRefused(r, file.mBytes.size(), c.mWhat);
        EXPECT_EQ(r.mError, c.mError) << c.mWhat << ": " << Message(r);
        EXPECT_GE(r.mErrorOffset, begin) << c.mWhat << ": " << Message(r);
        EXPECT_LT(r.mErrorOffset, end) << c.mWhat << ": " << Message(r);
    }
}

TEST(MxfTimecode, NotMxf) {
    const ByteVector wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Each byte equals the first byte of a key, so a search for the header partition finds a
    // possible start at every position and has to reject them all.
    ByteVector noise(70000, 0x06);
    // A body partition's key is no header partition's.
    ByteVector body;
    PutBytes(body, PackKey(kBody, kClosedComplete));
    const ByteVector* const files[] = {&wave, &noise, &body};
    for (const ByteVector* bytes : files) {
        const FileTimecodeResult r = Read(*bytes);
        EXPECT_EQ(r.mError, FileTimecodeError::kWrongContainer) << Message(r);
        EXPECT_EQ(r.mErrorOffset, 0u);
    }
    // A run-in past 64 KiB.
    Layout farLayout;
    // Longer than the 65536 bytes a run-in may have, so the valid file behind it must not be
    // found.
    farLayout.mRunIn = 70000;
    const File far = StandardFile(farLayout);
    EXPECT_EQ(Read(far.mBytes).mError, FileTimecodeError::kWrongContainer);
    EXPECT_EQ(Read(ByteVector{}).mError, FileTimecodeError::kWrongContainer);
}

TEST(MxfTimecode, ReferenceLoops) {
    // Each loop is passed over: the reading ends, the timecodes the loop does not touch are
    // read, the track the loop is in gives none.
    struct Case {
        const char* mWhat;
        std::function<void(Metadata&)> mChange;
        std::vector<FileTimecodeSource> mSources;
    };
    // Returns a copy of the value, so it can be assigned to an item of another set, or of the same
    // one, without reading what is being overwritten.
    const auto uidOf = [](Set& inSet) { return inSet.Find(kInstanceUidTag)->mValue; };
    const auto uid16 = [](const ByteVector& inBytes) {
        Uid uid{};
        std::copy(inBytes.begin(), inBytes.begin() + 16, uid.begin());
        return uid;
    };
    // A batch of references: inFirst, then what it held, twice.
    const auto firstAndTwice = [](Item* ioBatch, const std::vector<Uid>& inFirst) {
        ByteVector value = Batch(inFirst);
        // The first 8 bytes, count and element size, are skipped so that only references are
        // appended. ioBatch is changed afterwards, which keeps the old references available for
        // both rounds.
        for (int i = 0; i < 2; ++i) value.insert(value.end(), ioBatch->mValue.begin() + 8, ioBatch->mValue.end());
        // The count is worked out from the new size. For the three packages and two references in
        // front it is 2 + 2 * 3 = 8.
        Patch(value, 0, (value.size() - 8) / 16, 4);
        ioBatch->mValue = value;
    };
    using S = FileTimecodeSource;
    // A duplicate reference must not report a timecode twice, and a reference that leads to no
    // set, to a wrong kind or back into the loop is passed over. Only the track concerned loses
    // its timecode; the file as a whole is still read.
    const Case cases[] = {
        {"a track whose segment is itself",
         [&](Metadata& md) { md.Nth(kTrack).Find(kSegmentTag)->mValue = uidOf(md.Nth(kTrack)); },
         {S::kFileSourcePackage}},
        {"a sequence of itself, its track and its package",
         [&](Metadata& md) {
             md.Nth(kSequence).Find(kComponentsTag)->mValue =
                 Batch({uid16(uidOf(md.Nth(kSequence))), uid16(uidOf(md.Nth(kTrack))),
                        uid16(uidOf(md.Nth(kMaterialPackage)))});
         },
         {S::kFileSourcePackage}},
        {"a package among its own tracks, twice, and the content storage",
         [&](Metadata& md) {
             // The wrong references are put in front of the real ones, so the tracks are found
             // only if the reader goes on after them.
             firstAndTwice(md.Nth(kMaterialPackage).Find(kTracksTag),
                           {uid16(uidOf(md.Nth(kMaterialPackage))), uid16(uidOf(md.Nth(kContentStorage)))});
         },
         {S::kMaterialPackage, S::kFileSourcePackage}},
        {"the content storage among its packages, the preface too, every package twice",
         [&](Metadata& md) {
             firstAndTwice(md.Nth(kContentStorage).Find(kPackagesTag),
                           {uid16(uidOf(md.Nth(kContentStorage))), uid16(uidOf(md.Nth(kPreface)))});
         },
         {S::kMaterialPackage, S::kFileSourcePackage}},
        {"a material package's clip naming the material package",
         [&](Metadata& md) {
             md.Nth(kSourceClip).Find(kSourcePackageTag)->mValue =
                 md.Nth(kMaterialPackage).Find(kPackageUidTag)->mValue;
             // Removes the link to the file package. As the material package's clip no longer
             // names it either, it is not the file's package any more, and the material package's
             // own timecode is all that is left.
             md.mSets.erase(md.mSets.begin() + static_cast<std::ptrdiff_t>(SetIndex(md, kEssenceData)));
         },
         {S::kMaterialPackage}},
        {"two sets of one instance UID: the first in the file is the one",
         [&](Metadata& md) {
             // The material package's sequence takes its timecode component's UID: the
             // component, before it in the file, is the track's segment then.
             md.Nth(kSequence).Find(kInstanceUidTag)->mValue = uidOf(md.Nth(kTimecodeComponent));
             // The track now names the shared UID. The component precedes the sequence in the
             // file, so it is found first and serves as the segment itself.
             md.Nth(kTrack).Find(kSegmentTag)->mValue = uidOf(md.Nth(kTimecodeComponent));
         },
         {S::kMaterialPackage, S::kFileSourcePackage}},
        {"a track whose sequence took another set's UID",
         [&](Metadata& md) {
             // The first timecode track's sequence takes the UID of that track's component,
             // and its track names it by its old UID: a reference to no set.
             md.Nth(kSequence).Find(kInstanceUidTag)->mValue = uidOf(md.Nth(kTimecodeComponent));
         },
         {S::kFileSourcePackage}},
        {"a reference to a set of a kind that cannot stand there",
         [&](Metadata& md) { md.Nth(kTrack).Find(kSegmentTag)->mValue = uidOf(md.Nth(kContentStorage)); },
         {S::kFileSourcePackage}},
        {"a reference to a set that is not kept",
         [&](Metadata& md) { md.Nth(kTrack).Find(kSegmentTag)->mValue = uidOf(md.Nth(kIdentification)); },
         {S::kFileSourcePackage}},
    };
    for (const Case& c : cases) {
        Metadata md = BuildMetadata(StandardModel());
        c.mChange(md);
        const FileTimecodeResult r = Read(WriteFile(md).mBytes);
        ASSERT_TRUE(r) << c.mWhat << ": " << Message(r);
        ASSERT_EQ(r.mCount, c.mSources.size()) << c.mWhat;
        for (std::size_t i = 0; i < c.mSources.size(); ++i)
            EXPECT_EQ(r.mTimecodes[i].mSource, c.mSources[i]) << c.mWhat;
    }
    // The preface's content storage naming the preface.
    Metadata md = BuildMetadata(StandardModel());
    // Here passing over the reference is not enough: without a content storage no package can be
    // reached, so the reading is refused.
    md.Nth(kPreface).Find(kContentStorageTag)->mValue = uidOf(md.Nth(kPreface));
    const FileTimecodeResult r = Read(WriteFile(md).mBytes);
    EXPECT_EQ(r.mError, FileTimecodeError::kMissing) << Message(r);
    EXPECT_STREQ(r.mErrorContext, "content storage");
}

TEST(MxfTimecode, CountsPastTheBounds) {
    // More sets kept than the table holds: refused, not read from part of the metadata.
    {
        Metadata md = BuildMetadata(StandardModel());
        // A copy, because appending to mSets may move the sets and would leave a reference
        // dangling.
        const Set sequence = md.Nth(kSequence);
        // 512 copies on top of the model's own sets. They are complete, valid sequences that no
        // track needs, so the refusal comes from their number and not from a fault in them.
        for (std::size_t i = 0; i < 512; ++i) md.mSets.push_back(sequence);
        const FileTimecodeResult r = Read(WriteFile(md).mBytes);
        EXPECT_EQ(r.mError, FileTimecodeError::kTooMany) << Message(r);
        EXPECT_STREQ(r.mErrorContext, "sequence");
    }
    // Sets the table does not keep are not counted in it.
    {
        Metadata md = BuildMetadata(StandardModel());
        const Set identification = md.Nth(kIdentification);
        // Twice as many extra sets as above, but of a kind that the reader passes over, so the
        // reading must succeed.
        for (int i = 0; i < 1000; ++i) md.mSets.push_back(identification);
        const FileTimecodeResult r = Read(WriteFile(md).mBytes);
        ASSERT_TRUE(r) << Message(r);
        EXPECT_EQ(r.mCount, 2);
    }
    // More KLVs than the structures a reading visits.
    {
        Metadata md = BuildMetadata(StandardModel());
        // Sets of an unused kind without items, 17 bytes each. They cost nothing to hold, so only
        // a limit on the number of KLVs visited can stop the reading.
        for (std::uint32_t i = 0; i < kFileTimecodeMaxStructures; ++i) md.mSets.push_back(Set{0x7F, {}});
        const FileTimecodeResult r = Read(WriteFile(md).mBytes);
        EXPECT_EQ(r.mError, FileTimecodeError::kTooMany) << Message(r);
    }
    // A sequence's batch of thousands of references to one component, in 30 tracks: more
    // references than a reading resolves.
    {
        FileModel model;
        PackageModel material{true, MakeUmid(1), u"", {}, false};
        for (std::uint32_t i = 0; i < 30; ++i) material.mTracks.push_back(TimecodeTrack(i + 1, 25, 1, TimecodeModel{}));
        model.mPackages.push_back(material);
        Metadata md = BuildMetadata(model);
        for (Set& set : md.mSets) {
            if (set.mKind != kSequence) continue;
            Item* components = set.Find(kComponentsTag);
            // The single reference the batch holds, without the 8-byte head.
            const ByteVector one(components->mValue.begin() + 8, components->mValue.end());
            // 4000 references make an item of 64008 bytes, just within the 65535 its size field
            // can state. Over the 30 tracks that adds up to 120000 references, so the limit has to
            // hold for the whole reading and not for one batch.
            ByteVector value = Be(4000, 4);
            PutBE(value, 16, 4);
            for (int i = 0; i < 4000; ++i) value.insert(value.end(), one.begin(), one.end());
            components->mValue = value;
        }
        const FileTimecodeResult r = Read(WriteFile(md).mBytes);
        EXPECT_EQ(r.mError, FileTimecodeError::kTooMany) << Message(r);
        EXPECT_STREQ(r.mErrorContext, "strong reference");
    }
}

// ---------------------------------------------------------------------------------------
// Files FFmpeg writes, beside ffprobe
// ---------------------------------------------------------------------------------------

// ffprobe's text of a label read back as its fields; the zero label for text of another shape.
TimecodeLabel ParseLabel(const std::string& inText) {
    unsigned long long h = 0, f = 0;
    unsigned m = 0, s = 0;
    char a = 0, b = 0, c = 0;
    // The separators are read as any character, so both 01:02:03:04 and the drop-frame 01:02:03;04
    // are accepted. All seven parts must be present, otherwise the zero label is returned.
    if (std::sscanf(inText.c_str(), "%llu%c%u%c%u%c%llu", &h, &a, &m, &b, &s, &c, &f) != 7) return TimecodeLabel{};
    return Label4(h, m, s, f);
}

class MxfFFmpegTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip ends the setup before the directory is made. The teardown runs all the same,
        // which is why it checks for an empty directory name.
        if (!filetest::HavePrograms({"ffmpeg", "ffprobe"})) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
        mDirectory = ::testing::TempDir() + "vemtari-mxf-XXXXXX";
        // mkdtemp replaces the six X in the string itself, so mDirectory holds the real name
        // afterwards.
        ASSERT_NE(mkdtemp(mDirectory.data()), nullptr);
    }
    void TearDown() override {
        // The files go first, because rmdir removes only an empty directory.
        for (const std::string& path : mPaths) std::remove(path.c_str());
        if (!mDirectory.empty()) rmdir(mDirectory.c_str());
    }
    std::string Path(const std::string& inName) {
        // The path is noted before the file exists, so it is cleaned up even if the test stops
        // halfway. Removing a file that was not written does no harm.
        mPaths.push_back(mDirectory + "/" + inName);
        return mPaths.back();
    }
    std::string mDirectory;
    std::vector<std::string> mPaths;
};

TEST_F(MxfFFmpegTest, EveryRateBesideFFprobe) {
    struct Case {
        const char* mRate;  // as ffmpeg takes it
        std::int32_t mNumerator, mDenominator;
        const char* mFormat;
    };
    const Case cases[] = {
        {"24000/1001", 24000, 1001, "23.976"},
        {"24", 24, 1, "24"},
        {"25", 25, 1, "25"},
        {"30000/1001", 30000, 1001, "29.97df"},
        {"30000/1001", 30000, 1001, "29.97ndf"},
        {"30", 30, 1, "30"},
        {"50", 50, 1, "50"},
        {"60000/1001", 60000, 1001, "59.94df"},
        {"60000/1001", 60000, 1001, "59.94ndf"},
        {"60", 60, 1, "60"},
    };
    // OP1a with MPEG-2 video; OP-Atom with DNxHR at a size it takes.
    struct Wrapping {
        const char* mWhat;
        std::vector<std::string> mArguments;
    };
    const Wrapping wrappings[] = {
        {"OP1a", {"-c:v", "mpeg2video", "-f", "mxf"}},
        {"OP-Atom", {"-c:v", "dnxhd", "-profile:v", "dnxhr_lb", "-pix_fmt", "yuv422p", "-f", "mxf_opatom"}},
    };
    // The fixed seed gives the same sequence of start labels in every run, so a failure can be
    // repeated.
    std::mt19937_64 random(0x3A7F1C5Du);
    int n = 0;
    for (const Wrapping& wrapping : wrappings) {
        for (const Case& c : cases) {
            const TimecodeFormat& format = Format(c.mFormat);
            // The remainder keeps the frame within one day of the format. The label therefore does
            // not wrap, and the frame read back can be compared directly.
            const std::int64_t frame =
                static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(format.LabelsPerDay()));
            const TimecodeLabel label = FrameToTimecodeLabel(frame, format);
            // The drop-frame flag has to go into the text, because 29.97df and 29.97ndf use the
            // same rate and ffmpeg can tell them apart by the label alone.
            const std::string text = filetest::FFmpegLabel(label, format.IsDropFrame());
            const std::string what = std::string(wrapping.mWhat) + " " + c.mFormat + " " + text;
            const std::string path = Path("file" + std::to_string(n++) + ".mxf");
            std::vector<std::string> arguments = {"ffmpeg",
                                                  "-nostdin",
                                                  "-y",
                                                  "-f",
                                                  "lavfi",
                                                  "-i",
                                                  std::string("testsrc=size=256x120:duration=0.2:rate=") + c.mRate,
                                                  "-timecode",
                                                  text};
            arguments.insert(arguments.end(), wrapping.mArguments.begin(), wrapping.mArguments.end());
            arguments.push_back(path);
            ASSERT_EQ(filetest::RunProgram(arguments).mStatus, 0) << what;
            // ffprobe counts the frames by reading them, so the expected duration comes from the
            // picture and not from a duration stored in the file.
            const filetest::ProgramOutput probed =
                filetest::RunProgram({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                      "format_tags=timecode:stream=nb_read_frames", "-of", "default=nw=1", path});
            ASSERT_EQ(probed.mStatus, 0) << probed.mError;
            const std::string& probe = probed.mOut;
            const std::size_t tagAt = probe.find("TAG:timecode=");
            const std::size_t framesAt = probe.find("nb_read_frames=");
            ASSERT_NE(tagAt, std::string::npos) << what << ": " << probe;
            ASSERT_NE(framesAt, std::string::npos) << what << ": " << probe;
            // 13 is the length of "TAG:timecode=", and 15 in the next line that of
            // "nb_read_frames=". Both numbers are followed by a line end, where the parsing stops.
            const TimecodeLabel theirs = ParseLabel(probe.substr(tagAt + 13));
            const std::int64_t frames = std::stoll(probe.substr(framesAt + 15));

            const FileTimecodeResult r = ReadFileTimecode(path.c_str());
            ASSERT_TRUE(r) << what << ": " << Message(r);
            EXPECT_EQ(r.mContainer, FileContainer::kMxf);
            ASSERT_EQ(r.mCount, 2) << what;
            EXPECT_EQ(r.mTimecodes[0].mSource, FileTimecodeSource::kMaterialPackage) << what;
            EXPECT_EQ(r.mTimecodes[1].mSource, FileTimecodeSource::kFileSourcePackage) << what;
            for (const FileTimecode& tc : r.Timecodes()) {
                // Compared with what ffprobe reads and, in the next line, with the label given to
                // ffmpeg, so a failure shows whether the writing or the reading differs.
                EXPECT_TRUE(SameLabel(tc.mLabel, theirs)) << what << ": ffprobe " << probe.substr(tagAt);
                EXPECT_TRUE(SameLabel(tc.mLabel, label)) << what;
                EXPECT_EQ(tc.mFrame, frame) << what;
                EXPECT_TRUE(SameCounting(tc.mFormat, format)) << what;
                EXPECT_EQ(tc.mRateNumerator, static_cast<std::uint32_t>(c.mNumerator)) << what;
                EXPECT_EQ(tc.mRateDenominator, static_cast<std::uint32_t>(c.mDenominator)) << what;
                EXPECT_EQ(tc.mFramesPerSecond, format.mLabelsPerSecond) << what;
                EXPECT_EQ(tc.mDurationFrames, std::optional<std::int64_t>(frames)) << what;
                ExpectConsistent(tc);
            }
        }
    }
}

}  // namespace

TEST_F(MxfFFmpegTest, PackageNamesAndAReelBesideFFprobe) {
    // Picture and sound, named packages and a reel: FFmpeg writes the reel as a third
    // package, a source package the file source package's clips name, with a timecode of
    // its own that is not the file's.
    const std::string path = Path("named.mxf");
    ASSERT_EQ(filetest::RunProgram({"ffmpeg",
                                    "-nostdin",
                                    "-y",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=64x64:rate=25:duration=0.2",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=duration=0.2:sample_rate=48000",
                                    "-metadata",
                                    "material_package_name=M\xC3\xA4t 1",
                                    "-metadata",
                                    "file_package_name=Cam \xC3\x84",
                                    "-metadata",
                                    "reel_name=R7",
                                    "-timecode",
                                    "12:34:56:07",
                                    "-c:v",
                                    "mpeg2video",
                                    "-c:a",
                                    "pcm_s16le",
                                    "-ac",
                                    "2",
                                    path})
                  .mStatus,
              0);
    const filetest::ProgramOutput probed = filetest::RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "format_tags=material_package_name:stream_tags=file_package_name",
         "-of", "default=nw=1", path});
    ASSERT_EQ(probed.mStatus, 0) << probed.mError;
    const std::string& probe = probed.mOut;
    // Returns the rest of the line after a tag's name. The 5 stands for "TAG:" and "=". A tag that
    // is absent gives "(none)", which makes the comparison with the name read fail visibly.
    const auto tag = [&](const std::string& inName) {
        const std::size_t at = probe.find("TAG:" + inName + "=");
        if (at == std::string::npos) return std::string("(none)");
        const std::size_t begin = at + inName.size() + 5;
        return probe.substr(begin, probe.find('\n', begin) - begin);
    };
    const FileTimecodeResult r = ReadFileTimecode(path.c_str());
    ASSERT_TRUE(r) << Message(r);
    // Two and not three: the reel's package is named by the file package's clips, not by the
    // material package's, so its timecode must be left out.
    ASSERT_EQ(r.mCount, 2);
    EXPECT_EQ(r.mTimecodes[0].mName.View(), tag("material_package_name"));
    EXPECT_EQ(r.mTimecodes[1].mName.View(), tag("file_package_name"));
    for (const FileTimecode& tc : r.Timecodes()) {
        EXPECT_TRUE(SameLabel(tc.mLabel, Label4(12, 34, 56, 7)));
        EXPECT_TRUE(SameCounting(tc.mFormat, Format("25")));
    }
}
