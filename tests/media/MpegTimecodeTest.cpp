// MPEG-1 and MPEG-2 video's GOP time code: the rates of the sequence header and its
// extension, the labels a GOP header may hold, the same video in an elementary stream, in
// program streams of both syntaxes and in transport streams of both packet sizes, split at
// every byte across PES packets, transport packets and the reader's window; the bound of
// the scan; what a stream without a GOP header, a video stream or a table gives; every
// malformed stream refused with its fault's offset; and files FFmpeg makes beside
// ffprobe's reading of them.
#include <vemtari/media/FileTimecode.h>

#include "FileTimecodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vemtari;
using namespace vemtari::media;

// ---------------------------------------------------------------------------------------
// Bytes and sources
// ---------------------------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& ioBytes, std::initializer_list<std::uint8_t> inValues) {
    ioBytes.insert(ioBytes.end(), inValues.begin(), inValues.end());
}
void Append(Bytes& ioBytes, const Bytes& inMore) { ioBytes.insert(ioBytes.end(), inMore.begin(), inMore.end()); }

// inBits, the low inCount bytes of it, big-endian.
void AppendBE(Bytes& ioBytes, std::uint64_t inBits, int inCount) {
    for (int i = inCount - 1; i >= 0; --i) ioBytes.push_back(static_cast<std::uint8_t>(inBits >> (8 * i)));
}

// The offset of the first inPattern at or after inFrom; npos for none.
std::size_t Find(const Bytes& inBytes, std::initializer_list<std::uint8_t> inPattern, std::size_t inFrom = 0) {
    const auto it = std::search(inBytes.begin() + static_cast<std::ptrdiff_t>(std::min(inFrom, inBytes.size())),
                                inBytes.end(), inPattern.begin(), inPattern.end());
    return it == inBytes.end() ? std::string::npos : static_cast<std::size_t>(it - inBytes.begin());
}

using filetest::ExpectRefused;
using filetest::Format;
using filetest::Message;
using filetest::SparseSource;

// The bytes in an allocation of their exact size, so that AddressSanitizer sees a read past them.
FileTimecodeResult Read(const Bytes& inBytes, std::size_t inSize = SIZE_MAX) {
    filetest::ExactSource source(inBytes, inSize);
    return ReadFileTimecode(source);
}

// ---------------------------------------------------------------------------------------
// Video
// ---------------------------------------------------------------------------------------

struct Label {
    std::uint32_t mHours, mMinutes, mSeconds, mPictures;
};

Bytes SequenceHeader(std::uint8_t inRateCode) {
    // 64 x 64, square pixels, the rate; bit rate, marker, buffer size, no matrices.
    return {0x00, 0x00, 0x01, 0xB3, 0x04, 0x00, 0x40, static_cast<std::uint8_t>(0x10 | inRateCode),
            0xFF, 0xFF, 0xE0, 0x18};
}

Bytes SequenceExtension(std::uint8_t inN, std::uint8_t inD, std::uint8_t inId = 1) {
    // main profile at main level, progressive 4:2:0, then the rate's extension.
    return {0x00, 0x00, 0x01, 0xB5, static_cast<std::uint8_t>((inId << 4) | 0x04),
            0x8A, 0x00, 0x01, 0x00, static_cast<std::uint8_t>((inN << 5) | inD)};
}

Bytes GopHeader(const Label& inLabel, bool inDrop, bool inMarker = true) {
    const std::uint32_t code = (std::uint32_t{inDrop} << 24) | (inLabel.mHours << 19) | (inLabel.mMinutes << 13) |
                               (std::uint32_t{inMarker} << 12) | (inLabel.mSeconds << 6) | inLabel.mPictures;
    const std::uint32_t bits = (code << 7) | (1u << 6);  // closed GOP, no broken link
    Bytes gop = {0x00, 0x00, 0x01, 0xB8};
    AppendBE(gop, bits, 4);
    return gop;
}

// A picture header and a slice of made-up bytes, with no start code in them.
Bytes Picture() {
    return {0x00, 0x00, 0x01, 0x00, 0x00, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x01, 0x01, 0x1B, 0xF8, 0x7D, 0x29, 0x48, 0x8B};
}

struct Video {
    std::uint8_t mRateCode = 3;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> mExtension = std::pair<std::uint8_t, std::uint8_t>{0, 0};
    Label mLabel{1, 2, 3, 4};
    bool mDrop = false;
    bool mMarker = true;
};

Bytes Elementary(const Video& inVideo) {
    Bytes es = SequenceHeader(inVideo.mRateCode);
    if (inVideo.mExtension) Append(es, SequenceExtension(inVideo.mExtension->first, inVideo.mExtension->second));
    Append(es, GopHeader(inVideo.mLabel, inVideo.mDrop, inVideo.mMarker));
    Append(es, Picture());
    return es;
}

std::size_t GopOffset(const Bytes& inEs) { return Find(inEs, {0x00, 0x00, 0x01, 0xB8}); }

// ---------------------------------------------------------------------------------------
// Containers: the video's bytes placed in packets, with the file offset of each
// ---------------------------------------------------------------------------------------

struct Placed {
    Bytes mFile;
    std::vector<std::uint64_t> mAt;  // the file offset of each byte of the video
};

// The PES header of a video packet in MPEG-2's syntax with a time stamp; inLength 0: unbounded.
Bytes Mpeg2PesHeader(std::size_t inPayload, bool inBounded = true) {
    Bytes header = {0x00, 0x00, 0x01, 0xE0};
    AppendBE(header, inBounded ? inPayload + 8 : 0, 2);
    Append(header, {0x81, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01});
    return header;
}
// The same in MPEG-1's syntax: stuffing, the buffer size, a time stamp.
Bytes Mpeg1PesHeader(std::size_t inPayload) {
    Bytes header = {0x00, 0x00, 0x01, 0xE0};
    AppendBE(header, inPayload + 9, 2);
    Append(header, {0xFF, 0xFF, 0x60, 0x2E, 0x21, 0x00, 0x01, 0x00, 0x01});
    return header;
}

struct ProgramLayout {
    bool mMpeg1 = false;
    std::size_t mPayload = 2000;  // video bytes a PES packet
    bool mAudio = true;           // an audio packet, holding what looks like a GOP header, before each video one
    bool mEndCode = true;
    bool mVideo = true;  // false: the audio packets alone
};

Placed ProgramStream(const Bytes& inEs, const ProgramLayout& inLayout) {
    Placed out;
    Bytes& file = out.mFile;
    for (std::size_t at = 0, pack = 0; at < inEs.size(); ++pack) {
        if (inLayout.mMpeg1) {
            Append(file, {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91});
        } else {
            // MPEG-2, with pack_stuffing_length 2.
            Append(file,
                   {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xFA, 0xFF, 0xFF});
        }
        if (pack == 0) Append(file, {0x00, 0x00, 0x01, 0xBB, 0x00, 0x06, 0x80, 0x1B, 0x91, 0x04, 0xE1, 0xFF});
        if (inLayout.mAudio)
            Append(file, {0x00, 0x00, 0x01, 0xC0, 0x00, 0x07, 0x0F, 0x00, 0x00, 0x01, 0xB8, 0x12, 0x34});
        const std::size_t n = std::min(inLayout.mPayload, inEs.size() - at);
        at += n;
        if (!inLayout.mVideo) continue;
        Append(file, inLayout.mMpeg1 ? Mpeg1PesHeader(n) : Mpeg2PesHeader(n));
        for (std::size_t i = 0; i < n; ++i) {
            out.mAt.push_back(file.size());
            file.push_back(inEs[at - n + i]);
        }
    }
    if (inLayout.mEndCode) Append(file, {0x00, 0x00, 0x01, 0xB9});
    return out;
}

constexpr std::uint16_t kPmtPid = 0x100, kVideoPid = 0x101;

// Transport packets, 188 bytes or 192 after a time stamp, with a counter for each PID.
class Transport {
public:
    explicit Transport(std::size_t inPacket = 188) : mPacket(inPacket) {}

    // One packet with inSize payload bytes (at most 184), the rest filled by the adaptation
    // field; returns the file offset of the first payload byte.
    std::uint64_t Packet(std::uint16_t inPid, bool inStart, const std::uint8_t* inPayload, std::size_t inSize,
                         std::uint8_t inHeaderFlags = 0, std::uint8_t inAdaptationFlags = 0) {
        if (mPacket == 192) Append(mFile, {0x12, 0x34, 0x56, 0x78});
        std::uint8_t& counter = mCounters[inPid];
        const bool adaptation = inSize < 184;
        Append(mFile, {static_cast<std::uint8_t>(0x47),
                       static_cast<std::uint8_t>(inHeaderFlags | (inStart ? 0x40 : 0) | (inPid >> 8)),
                       static_cast<std::uint8_t>(inPid),
                       static_cast<std::uint8_t>((adaptation ? 0x30 : 0x10) | (counter++ & 0x0F))});
        if (adaptation) {
            const std::size_t length = 183 - inSize;
            mFile.push_back(static_cast<std::uint8_t>(length));
            if (length != 0) mFile.push_back(inAdaptationFlags);
            for (std::size_t i = 1; i < length; ++i) mFile.push_back(0xFF);
        }
        const std::uint64_t at = mFile.size();
        mFile.insert(mFile.end(), inPayload, inPayload + inSize);
        return at;
    }

    // inData over packets of the PID, the first starting a unit; packet k carrying
    // inSizes(k) bytes (1 to 184). Returns each byte's file offset.
    std::vector<std::uint64_t> Payload(std::uint16_t inPid, const Bytes& inData,
                                       const std::function<std::size_t(std::size_t)>& inSizes) {
        std::vector<std::uint64_t> at;
        for (std::size_t done = 0, k = 0; done < inData.size(); ++k) {
            const std::size_t n = std::min(std::clamp<std::size_t>(inSizes(k), 1, 184), inData.size() - done);
            const std::uint64_t first = Packet(inPid, k == 0, inData.data() + done, n);
            for (std::size_t i = 0; i < n; ++i) at.push_back(first + i);
            done += n;
        }
        return at;
    }

    // A table section after a pointer field of 0, in one packet or more.
    std::vector<std::uint64_t> Section(std::uint16_t inPid, const Bytes& inSection, std::size_t inFirst = 184) {
        Bytes data = {0x00};
        Append(data, inSection);
        std::vector<std::uint64_t> at = Payload(inPid, data, [&](std::size_t k) { return k == 0 ? inFirst : 184; });
        at.erase(at.begin());  // the pointer field
        return at;
    }

    void Null() {
        const std::uint8_t fill[184] = {};
        Packet(0x1FFF, false, fill, sizeof fill);
    }

    std::size_t mPacket;
    Bytes mFile;
    std::map<std::uint16_t, std::uint8_t> mCounters;
};

// A section of the association table or a map: the table id, the section length, the
// fields, and a CRC (not checked by the reader, left zero).
Bytes Section(std::uint8_t inTable, const Bytes& inFields, std::optional<std::uint32_t> inLength = std::nullopt) {
    const std::uint32_t length = inLength.value_or(static_cast<std::uint32_t>(inFields.size() + 4));
    Bytes section = {inTable};
    AppendBE(section, 0xB000u | length, 2);
    Append(section, inFields);
    Append(section, {0x00, 0x00, 0x00, 0x00});
    return section;
}

struct Entry {
    std::uint16_t mProgram;
    std::uint16_t mPid;
};
Bytes Pat(const std::vector<Entry>& inPrograms) {
    Bytes fields = {0x00, 0x01, 0xC1, 0x00, 0x00};
    for (const Entry& e : inPrograms) {
        AppendBE(fields, e.mProgram, 2);
        AppendBE(fields, 0xE000u | e.mPid, 2);
    }
    return Section(0x00, fields);
}

struct Stream {
    std::uint8_t mType;
    std::uint16_t mPid;
    Bytes mInfo;
};
Bytes PmtFields(std::uint16_t inProgram, const std::vector<Stream>& inStreams, const Bytes& inProgramInfo = {}) {
    Bytes fields;
    AppendBE(fields, inProgram, 2);
    Append(fields, {0xC1, 0x00, 0x00});
    AppendBE(fields, 0xE000u | kVideoPid, 2);  // the clock's PID
    AppendBE(fields, 0xF000u | inProgramInfo.size(), 2);
    Append(fields, inProgramInfo);
    for (const Stream& s : inStreams) {
        fields.push_back(s.mType);
        AppendBE(fields, 0xE000u | s.mPid, 2);
        AppendBE(fields, 0xF000u | s.mInfo.size(), 2);
        Append(fields, s.mInfo);
    }
    return fields;
}
Bytes Pmt(std::uint16_t inProgram, const std::vector<Stream>& inStreams) {
    return Section(0x02, PmtFields(inProgram, inStreams));
}

// The usual tables: program 1's map on kPmtPid names an audio stream, then the video on
// kVideoPid with a descriptor.
void Tables(Transport& ioTs) {
    ioTs.Section(0, Pat({{1, kPmtPid}}));
    ioTs.Section(kPmtPid, Pmt(1, {{0x03, 0x102, {}}, {0x02, kVideoPid, {0x0A, 0x04, 'e', 'n', 'g', 0x00}}}));
}

struct TransportLayout {
    std::size_t mPacket = 188;
    std::function<std::size_t(std::size_t)> mSizes = [](std::size_t) { return std::size_t{184}; };
};

// The tables, then the video in one unbounded PES packet.
Placed TransportStream(const Bytes& inEs, const TransportLayout& inLayout = {}) {
    Transport ts(inLayout.mPacket);
    Tables(ts);
    Bytes pes = Mpeg2PesHeader(0, false);
    const std::size_t header = pes.size();
    Append(pes, inEs);
    std::vector<std::uint64_t> at = ts.Payload(kVideoPid, pes, inLayout.mSizes);
    at.erase(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(header));
    return Placed{ts.mFile, at};
}

Placed ElementaryStream(const Bytes& inEs) {
    Placed out{inEs, {}};
    for (std::size_t i = 0; i < inEs.size(); ++i) out.mAt.push_back(i);
    return out;
}

// Every form the tests put the same video in, with the pieces it is split into.
struct Form {
    std::string mName;
    FileContainer mContainer;
    std::function<Placed(const Bytes&)> mMake;
};
std::vector<Form> Forms() {
    std::vector<Form> forms = {
        {"elementary", FileContainer::kMpegVideo, ElementaryStream},
        {"program, MPEG-2", FileContainer::kMpegProgram, [](const Bytes& es) { return ProgramStream(es, {}); }},
        {"program, MPEG-1", FileContainer::kMpegProgram,
         [](const Bytes& es) { return ProgramStream(es, {.mMpeg1 = true}); }},
        {"transport 188", FileContainer::kMpegTransport, [](const Bytes& es) { return TransportStream(es); }},
        {"transport 192", FileContainer::kMpegTransport,
         [](const Bytes& es) { return TransportStream(es, {.mPacket = 192}); }},
    };
    // Every start code and field split at every byte: packets of 1 to 7 payload bytes.
    for (std::size_t n = 1; n <= 7; ++n) {
        forms.push_back({"program, MPEG-2, " + std::to_string(n) + "-byte packets", FileContainer::kMpegProgram,
                         [n](const Bytes& es) { return ProgramStream(es, {.mPayload = n}); }});
        forms.push_back({"program, MPEG-1, " + std::to_string(n) + "-byte packets", FileContainer::kMpegProgram,
                         [n](const Bytes& es) { return ProgramStream(es, {.mMpeg1 = true, .mPayload = n}); }});
        forms.push_back(
            {"transport, " + std::to_string(n) + "-byte payloads", FileContainer::kMpegTransport,
             [n](const Bytes& es) { return TransportStream(es, {.mSizes = [n](std::size_t) { return n; }}); }});
        forms.push_back(
            {"transport 192, sizes from " + std::to_string(n), FileContainer::kMpegTransport, [n](const Bytes& es) {
                 return TransportStream(es, {192, [n](std::size_t k) { return 1 + (n + 3 * k) % 11; }});
             }});
    }
    return forms;
}

const FileTimecode& Only(const FileTimecodeResult& inResult) {
    EXPECT_TRUE(inResult) << Message(inResult);
    EXPECT_EQ(inResult.mCount, 1);
    return inResult.mTimecodes[0];
}

// ---------------------------------------------------------------------------------------
// Rates and labels
// ---------------------------------------------------------------------------------------

TEST(MpegTimecode, SequenceRatesReadAsTheirFormats) {
    struct Case {
        const char* mFormat;
        std::uint8_t mCode;
        std::optional<std::pair<std::uint8_t, std::uint8_t>> mExtension;  // nothing: MPEG-1
        bool mDrop;
        std::uint32_t mNumerator, mDenominator;
    };
    using Ext = std::pair<std::uint8_t, std::uint8_t>;
    const Case cases[] = {
        {"23.976", 1, Ext{0, 0}, false, 24000, 1001},
        {"24", 2, Ext{0, 0}, false, 24, 1},
        {"25", 3, Ext{0, 0}, false, 25, 1},
        {"29.97ndf", 4, Ext{0, 0}, false, 30000, 1001},
        {"29.97df", 4, Ext{0, 0}, true, 30000, 1001},
        {"30", 5, Ext{0, 0}, false, 30, 1},
        {"50", 6, Ext{0, 0}, false, 50, 1},
        {"59.94ndf", 7, Ext{0, 0}, false, 60000, 1001},
        {"59.94df", 7, Ext{0, 0}, true, 60000, 1001},
        {"60", 8, Ext{0, 0}, false, 60, 1},
        {"25", 3, std::nullopt, false, 25, 1},            // MPEG-1
        {"29.97df", 4, std::nullopt, true, 30000, 1001},  // MPEG-1
        {"48", 2, Ext{1, 0}, false, 48, 1},               // 24 x 2
        {"59.94df", 4, Ext{1, 0}, true, 60000, 1001},     // 29.97 x 2
        {"119.88df", 7, Ext{1, 0}, true, 120000, 1001},
        {"120", 5, Ext{3, 0}, false, 120, 1},          // 30 x 4
        {"23.976", 1, Ext{1, 1}, false, 24000, 1001},  // x 2 / 2: the rate in lowest terms
        {"25", 6, Ext{0, 1}, false, 25, 1},            // 50 / 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mFormat) + " from code " + std::to_string(c.mCode));
        const TimecodeFormat& expected = Format(c.mFormat);
        // A label on the day's last second, its last picture where 6 bits hold it.
        const Label label{23, 59, 59, std::min<std::uint32_t>(expected.mLabelsPerSecond - 1, 63)};
        Video video;
        video.mRateCode = c.mCode;
        video.mExtension = c.mExtension;
        video.mLabel = label;
        video.mDrop = c.mDrop;
        const FileTimecodeResult result = Read(Elementary(video));
        const FileTimecode& tc = Only(result);
        EXPECT_EQ(result.mContainer, FileContainer::kMpegVideo);
        EXPECT_EQ(tc.mSource, FileTimecodeSource::kGopHeader);
        EXPECT_EQ(tc.mFormat.mName, expected.mName);
        EXPECT_EQ(tc.mFormat.mTicksPerFrame, expected.mTicksPerFrame);
        EXPECT_EQ(tc.mFormat.mDroppedLabels, expected.mDroppedLabels);
        EXPECT_EQ(tc.mFormat.mDays, TimecodeDays::kWrap);
        EXPECT_EQ(tc.mRateNumerator, c.mNumerator);
        EXPECT_EQ(tc.mRateDenominator, c.mDenominator);
        EXPECT_EQ(tc.mLabel.mHours, label.mHours);
        EXPECT_EQ(tc.mLabel.mMinutes, label.mMinutes);
        EXPECT_EQ(tc.mLabel.mSeconds, label.mSeconds);
        EXPECT_EQ(tc.mLabel.mFrames, label.mPictures);
        const TimecodeFrameResult frame = TimecodeLabelToFrame(tc.mLabel, expected);
        ASSERT_TRUE(frame);
        EXPECT_EQ(tc.mFrame, frame.mFrame);
        EXPECT_EQ(tc.mTime.GetTicks(), frame.mFrame * expected.mTicksPerFrame);
        EXPECT_EQ(tc.mFramesPerSecond, 0);
        EXPECT_FALSE(tc.mDurationFrames);
        EXPECT_TRUE(tc.mName.IsEmpty());
    }
}

// What a GOP header may not hold, refused at the GOP header; a rate code the header may
// not hold and a rate no timecode counts, at the field that says it.
TEST(MpegTimecode, LabelsAndRatesRefused) {
    struct Case {
        const char* mWhat;
        Video mVideo;
        FileTimecodeError mError;
        const char* mContext;
    };
    const auto video = [](std::uint8_t inCode, Label inLabel, bool inDrop) {
        Video v;
        v.mRateCode = inCode;
        v.mLabel = inLabel;
        v.mDrop = inDrop;
        return v;
    };
    Video twelveAndAHalf = video(3, {1, 0, 0, 0}, false);
    twelveAndAHalf.mExtension = std::pair<std::uint8_t, std::uint8_t>{0, 1};
    const Case cases[] = {
        {"drop-frame at 25", video(3, {1, 0, 0, 0}, true), FileTimecodeError::kDropFrameUnavailable, "GOP header"},
        {"drop-frame at 23.976", video(1, {1, 0, 0, 0}, true), FileTimecodeError::kDropFrameUnavailable, "GOP header"},
        {"pictures 25 at 25", video(3, {1, 0, 0, 25}, false), FileTimecodeError::kBadValue, "GOP header"},
        {"pictures 30 at 29.97", video(4, {1, 0, 0, 30}, true), FileTimecodeError::kBadValue, "GOP header"},
        {"minutes 60", video(3, {1, 60, 0, 0}, false), FileTimecodeError::kBadValue, "GOP header"},
        {"seconds 63", video(3, {1, 0, 63, 0}, false), FileTimecodeError::kBadValue, "GOP header"},
        {"hours 24", video(3, {24, 0, 0, 0}, false), FileTimecodeError::kBadValue, "GOP header"},
        {"a dropped label", video(4, {0, 1, 0, 1}, true), FileTimecodeError::kBadValue, "GOP header"},
        {"a dropped label at 59.94", video(7, {0, 1, 0, 3}, true), FileTimecodeError::kBadValue, "GOP header"},
        {"rate code 0", video(0, {1, 0, 0, 0}, false), FileTimecodeError::kBadValue, "sequence header"},
        {"rate code 9", video(9, {1, 0, 0, 0}, false), FileTimecodeError::kBadValue, "sequence header"},
        {"rate code 15", video(15, {1, 0, 0, 0}, false), FileTimecodeError::kBadValue, "sequence header"},
        {"12.5 fps", twelveAndAHalf, FileTimecodeError::kUnsupportedRate, "sequence extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const Bytes es = Elementary(c.mVideo);
        std::uint64_t at = GopOffset(es);                               // the GOP header's start code
        if (std::string_view(c.mContext) == "sequence header") at = 7;  // the rate code's byte
        if (std::string_view(c.mContext) == "sequence extension") at = 12 + 9;
        // The same fault at the same bytes in every form.
        for (const Form& form : Forms()) {
            SCOPED_TRACE(form.mName);
            const Placed placed = form.mMake(es);
            const FileTimecodeResult result = Read(placed.mFile);
            ExpectRefused(result, c.mError, placed.mAt[at], c.mContext);
            EXPECT_EQ(result.mContainer, form.mContainer);
        }
    }
}

// The labels drop-frame counting keeps next to the ones it leaves out.
TEST(MpegTimecode, DropFrameLabelsAroundTheDroppedOnes) {
    const Label kept[] = {{0, 1, 0, 2}, {0, 10, 0, 0}, {0, 9, 59, 29}, {1, 0, 0, 0}};
    for (const Label& label : kept) {
        Video video;
        video.mRateCode = 4;
        video.mLabel = label;
        video.mDrop = true;
        const FileTimecode tc = Only(Read(Elementary(video)));
        const TimecodeFrameResult frame =
            TimecodeLabelToFrame(TimecodeLabel{label.mHours, label.mMinutes, label.mSeconds, label.mPictures, false},
                                 Format("29.97df"));
        ASSERT_TRUE(frame);
        EXPECT_EQ(tc.mFrame, frame.mFrame);
    }
}

// The marker bit between minutes and seconds is not checked: FFmpeg reads a GOP header
// whose marker is clear, and so does the reader, as the same label.
TEST(MpegTimecode, MarkerBitClearReadsTheSameLabel) {
    Video video;
    video.mLabel = {10, 20, 30, 24};
    const FileTimecode set = Only(Read(Elementary(video)));
    video.mMarker = false;
    const FileTimecode clear = Only(Read(Elementary(video)));
    EXPECT_EQ(clear.mFrame, set.mFrame);
    EXPECT_EQ(clear.mLabel.mMinutes, 20u);
    EXPECT_EQ(clear.mLabel.mSeconds, 30u);
}

// ---------------------------------------------------------------------------------------
// Forms and splits
// ---------------------------------------------------------------------------------------

// The same video in every form and split gives the same timecode as its elementary stream.
TEST(MpegTimecode, EveryFormAndSplitReadsTheSame) {
    const Video videos[] = {
        Video{},
        Video{4, std::pair<std::uint8_t, std::uint8_t>{0, 0}, {23, 59, 59, 29}, true, true},
        Video{2, std::nullopt, {0, 0, 0, 0}, false, true},
    };
    for (const Video& video : videos) {
        const Bytes es = Elementary(video);
        const FileTimecode expected = Only(Read(es));
        for (const Form& form : Forms()) {
            SCOPED_TRACE(form.mName);
            const Placed placed = form.mMake(es);
            const FileTimecodeResult result = Read(placed.mFile);
            const FileTimecode& tc = Only(result);
            EXPECT_EQ(result.mContainer, form.mContainer);
            EXPECT_EQ(tc.mFrame, expected.mFrame);
            EXPECT_EQ(tc.mFormat.mName, expected.mFormat.mName);
            EXPECT_EQ(tc.mRateNumerator, expected.mRateNumerator);
            EXPECT_EQ(tc.mRateDenominator, expected.mRateDenominator);
            // A form read as any MPEG container reads the same: the reader tells them apart.
            MemorySource source(placed.mFile.data(), placed.mFile.size());
            EXPECT_EQ(ReadFileTimecodeAs(source, FileContainer::kMpegVideo).mTimecodes[0].mFrame, expected.mFrame);
        }
    }
}

// Start codes and fields across the reader's window: the GOP header placed at every offset
// around the window's end, behind zero stuffing.
TEST(MpegTimecode, StartCodesAcrossTheWindow) {
    Video video;
    video.mLabel = {5, 6, 7, 8};
    const Bytes plain = Elementary(video);
    const FileTimecode expected = Only(Read(plain));
    const std::size_t gop = GopOffset(plain);
    for (std::size_t at = 4096 - 9; at <= 4096 + 1; ++at) {
        SCOPED_TRACE(at);
        Bytes es(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(gop));
        es.resize(at, 0x00);
        es.insert(es.end(), plain.begin() + static_cast<std::ptrdiff_t>(gop), plain.end());
        EXPECT_EQ(Only(Read(es)).mFrame, expected.mFrame);
        // And a bad label found there is refused at its own offset.
        es[at + 6] |= 0x1F;  // pictures 63
        es[at + 7] |= 0x80;
        ExpectRefused(Read(es), FileTimecodeError::kBadValue, at, "GOP header");
    }
}

// What the scanner passes over or follows: GOP headers before a sequence header or after
// its end, a later sequence header's rate, extensions that are no sequence extension.
TEST(MpegTimecode, TheGopHeaderAfterASequenceHeader) {
    const Label first{1, 0, 0, 0}, second{2, 0, 0, 0};
    struct Case {
        const char* mWhat;
        Bytes mEs;
        const char* mFormat;
        Label mLabel;
    };
    const auto join = [](std::initializer_list<Bytes> inPieces) {
        Bytes out;
        for (const Bytes& piece : inPieces) Append(out, piece);
        return out;
    };
    const Bytes userData = {0x00, 0x00, 0x01, 0xB2, 'u', 's', 'e', 'r'};
    const Bytes sequenceEnd = {0x00, 0x00, 0x01, 0xB7};
    const Case cases[] = {
        {"after the sequence end",
         join({SequenceHeader(3), sequenceEnd, GopHeader(first, false), Picture(), SequenceHeader(3),
               GopHeader(second, false)}),
         "25", second},
        {"the later sequence's rate", join({SequenceHeader(3), Picture(), SequenceHeader(2), GopHeader(first, false)}),
         "24", first},
        {"a display extension, not the sequence's",
         join({SequenceHeader(2), SequenceExtension(1, 0, 2), GopHeader(first, false)}), "24", first},
        {"an extension after user data",
         join({SequenceHeader(2), userData, SequenceExtension(1, 0), GopHeader(first, false)}), "24", first},
        {"pictures before the GOP",
         join({SequenceHeader(6), SequenceExtension(0, 0), Picture(), Picture(), GopHeader(second, false)}), "50",
         second},
        {"a new sequence drops the old extension",
         join({SequenceHeader(2), SequenceExtension(1, 0), Picture(), SequenceHeader(2), GopHeader(first, false)}),
         "24", first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const FileTimecode tc = Only(Read(c.mEs));
        EXPECT_EQ(tc.mFormat.mName, std::string_view(c.mFormat));
        EXPECT_EQ(tc.mLabel.mHours, c.mLabel.mHours);
    }
    // A program stream whose video opens with a GOP header before its sequence header.
    const Placed placed =
        ProgramStream(join({GopHeader(first, false), Picture(), SequenceHeader(3), GopHeader(second, false)}), {});
    EXPECT_EQ(Only(Read(placed.mFile)).mLabel.mHours, second.mHours);
}

// ---------------------------------------------------------------------------------------
// No timecode, missing structures, the bound
// ---------------------------------------------------------------------------------------

TEST(MpegTimecode, NoTimecodeOrMissing) {
    const Bytes noGop = [] {
        Bytes es = SequenceHeader(3);
        Append(es, SequenceExtension(0, 0));
        Append(es, Picture());
        return es;
    }();
    const Bytes notMpeg = {0x00, 0x00, 0x01, 0x65, 0x88, 0x84, 0x00, 0x21};  // no sequence header
    // A sequence header but no GOP header: no timecode, in every form.
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.mName);
        const FileTimecodeResult result = Read(form.mMake(noGop).mFile);
        EXPECT_TRUE(result) << Message(result);
        EXPECT_FALSE(result.HasTimecode());
        EXPECT_EQ(result.mContainer, form.mContainer);
    }
    // A program stream without video, a transport stream whose programs have no MPEG video:
    // no timecode.
    {
        const FileTimecodeResult result = Read(ProgramStream(noGop, {.mPayload = 10, .mVideo = false}).mFile);
        EXPECT_TRUE(result) << Message(result);
        EXPECT_FALSE(result.HasTimecode());
    }
    {
        Transport ts;
        ts.Section(0, Pat({{1, kPmtPid}, {2, 0x200}}));
        ts.Section(kPmtPid, Pmt(1, {{0x1B, kVideoPid, {}}}));  // H.264
        ts.Section(0x200, Pmt(2, {{0x0F, 0x201, {}}}));        // AAC
        Bytes pes = Mpeg2PesHeader(0, false);
        Append(pes, Elementary(Video{}));
        ts.Payload(kVideoPid, pes, [](std::size_t) { return 184; });
        const FileTimecodeResult result = Read(ts.mFile);
        EXPECT_TRUE(result) << Message(result);
        EXPECT_FALSE(result.HasTimecode());
    }
    // Video without a sequence header: missing, where the video stream was found.
    {
        const Placed program = ProgramStream(notMpeg, {});
        ExpectRefused(Read(program.mFile), FileTimecodeError::kMissing, Find(program.mFile, {0x00, 0x00, 0x01, 0xE0}),
                      "sequence header");
        Transport ts;
        ts.Section(0, Pat({{1, kPmtPid}}));
        const std::vector<std::uint64_t> map = ts.Section(kPmtPid, Pmt(1, {{0x02, kVideoPid, {}}}));
        Bytes pes = Mpeg2PesHeader(0, false);
        Append(pes, notMpeg);
        ts.Payload(kVideoPid, pes, [](std::size_t) { return 184; });
        ExpectRefused(Read(ts.mFile), FileTimecodeError::kMissing, map[12], "sequence header");  // its map entry
    }
    // Tables not found.
    {
        Transport ts;
        for (int i = 0; i < 3; ++i) ts.Null();
        ExpectRefused(Read(ts.mFile), FileTimecodeError::kMissing, 0, "program association table");
        const std::vector<std::uint64_t> pat = ts.Section(0, Pat({{1, kPmtPid}, {7, 0x300}}));
        ts.Section(kPmtPid, Pmt(1, {{0x03, 0x102, {}}}));  // program 7's map never comes
        ExpectRefused(Read(ts.mFile), FileTimecodeError::kMissing, pat[8 + 4], "program map table");
    }
}

TEST(MpegTimecode, TheScanStopsAtItsBound) {
    const std::uint64_t bound = kFileTimecodeMpegScanBytes;
    const Bytes head = [] {
        Bytes es = SequenceHeader(3);
        Append(es, SequenceExtension(0, 0));
        return es;
    }();
    const Bytes gop = GopHeader({3, 2, 1, 0}, false);
    // A GOP header whose fields end at the bound is read; one past it is not, and no more
    // than the bound and a window are read.
    for (const std::uint64_t end : {bound, bound + 1}) {
        SparseSource source(bound + (1u << 20));
        source.Place(0, head);
        source.Place(end - gop.size(), gop);
        const FileTimecodeResult result = ReadFileTimecode(source);
        EXPECT_TRUE(result) << Message(result);
        EXPECT_EQ(result.mCount, end == bound ? 1 : 0);
        EXPECT_LE(source.mBytesRead, bound + 2 * 4096);
    }
    // A transport stream of null packets past the bound, then the tables: not found, and
    // the bound read (in windows of whole packets) but not the file.
    {
        Transport null;
        null.Null();
        Transport tables;
        Tables(tables);
        const std::uint64_t packets = 2 * bound / 188;
        SparseSource source(packets * 188 + tables.mFile.size(), null.mFile);
        source.Place(packets * 188, tables.mFile);
        ExpectRefused(ReadFileTimecode(source), FileTimecodeError::kMissing, 0, "program association table");
        EXPECT_LE(source.mBytesRead, bound + bound / 16);
        // Tables first that name no MPEG video: the scan stops once they are read.
        SparseSource noVideo(2 * bound, null.mFile);
        Transport other;
        other.Section(0, Pat({{1, kPmtPid}}));
        other.Section(kPmtPid, Pmt(1, {{0x1B, kVideoPid, {}}}));
        noVideo.Place(0, other.mFile);
        const FileTimecodeResult result = ReadFileTimecode(noVideo);
        EXPECT_TRUE(result) << Message(result);
        EXPECT_FALSE(result.HasTimecode());
        EXPECT_LE(noVideo.mBytesRead, 4u * 4096);
        // Within the bound, the tables are read: they name a video stream not found.
        SparseSource near(bound, null.mFile);
        near.Place(bound / 188 * 188 - tables.mFile.size(), tables.mFile);
        const FileTimecodeResult named = ReadFileTimecode(near);
        EXPECT_EQ(named.mError, FileTimecodeError::kMissing) << Message(named);
        EXPECT_EQ(std::string_view(named.mErrorContext), "sequence header");
    }
}

// ---------------------------------------------------------------------------------------
// Packets and tables
// ---------------------------------------------------------------------------------------

TEST(MpegTimecode, TransportPacketsAndTables) {
    const Bytes es = Elementary(Video{});
    const std::int64_t expected = Only(Read(es)).mFrame;
    Bytes pes = Mpeg2PesHeader(0, false);
    Append(pes, es);
    const auto video = [&](Transport& ioTs, std::size_t inSize) {
        ioTs.Payload(kVideoPid, pes, [inSize](std::size_t) { return inSize; });
    };
    // Tables in pieces over packets, several programs, other tables and sections on the
    // PIDs read, stuffing after a section.
    {
        Transport ts;
        ts.Section(0, Pat({{0, 0x10}, {3, 0x300}, {1, kPmtPid}}), 3);  // a network PID, then two programs
        ts.Section(0x300, Pmt(3, {{0x1B, 0x301, {}}}), 5);
        Bytes other = Section(0xC0, {1, 2, 3, 4, 5});  // a table of another kind on the map's PID first
        Append(other, Pmt(2, {{0x02, 0x222, {}}}));    // and another program's map
        Append(other, Pmt(1, {{0x81, 0x103, {1, 2}}, {0x02, kVideoPid, Bytes(40, 0x11)}}));
        Append(other, Bytes(20, 0xFF));
        ts.Section(kPmtPid, other, 7);
        video(ts, 184);
        EXPECT_EQ(Only(Read(ts.mFile)).mFrame, expected);
    }
    // A map that spans packets, with program information.
    {
        Transport ts;
        ts.Section(0, Pat({{1, kPmtPid}}));
        std::vector<Stream> streams;
        for (std::uint16_t i = 0; i < 30; ++i)
            streams.push_back({0x06, static_cast<std::uint16_t>(0x400 + i), Bytes(6, 0x22)});
        streams.push_back({0x01, kVideoPid, {}});
        const Bytes map = Section(0x02, PmtFields(1, streams, Bytes(10, 0x33)));
        EXPECT_GT(map.size(), 184u);
        ts.Section(kPmtPid, map);
        video(ts, 100);
        EXPECT_EQ(Only(Read(ts.mFile)).mFrame, expected);
    }
    // A map whose second packet is lost: the section is abandoned, not finished with the
    // next one's bytes; its next sending is read.
    {
        Transport ts;
        ts.Section(0, Pat({{1, kPmtPid}}));
        std::vector<Stream> streams;
        for (std::uint16_t i = 0; i < 20; ++i) streams.push_back({0x06, static_cast<std::uint16_t>(0x400 + i), {}});
        streams.push_back({0x02, kVideoPid, {}});
        const Bytes map = Section(0x02, PmtFields(1, streams));
        Bytes first = {0x00};
        first.insert(first.end(), map.begin(), map.begin() + 100);
        ts.Packet(kPmtPid, true, first.data(), first.size());
        ++ts.mCounters[kPmtPid];  // the rest lost
        ts.Section(kPmtPid, map, 60);
        video(ts, 184);
        EXPECT_EQ(Only(Read(ts.mFile)).mFrame, expected);
    }
    // Packets the reader drops: duplicates (every video packet sent twice, of one byte
    // each, so that a kept duplicate breaks every start code), and packets marked in error.
    {
        Transport ts;
        Tables(ts);
        for (std::size_t i = 0; i < pes.size(); ++i) {
            ts.Packet(kVideoPid, i == 0, &pes[i], 1);
            --ts.mCounters[kVideoPid];
            ts.Packet(kVideoPid, i == 0, &pes[i], 1);
            const std::uint8_t junk[184] = {0x00, 0x00, 0x01, 0xB8, 0xFF, 0xFF, 0xFF, 0xFF};
            ts.Packet(kVideoPid, false, junk, sizeof junk, 0x80);  // transport error
            --ts.mCounters[kVideoPid];
        }
        EXPECT_EQ(Only(Read(ts.mFile)).mFrame, expected);
    }
    // A gap in the counters: no start code is put together across it, and the scan goes
    // on after it. The first GOP header's start code loses its last byte; the next GOP is
    // the one read.
    {
        Bytes two = es;
        const Label later{7, 0, 0, 0};
        Append(two, GopHeader(later, false));
        Append(two, Picture());
        Bytes data = Mpeg2PesHeader(0, false);
        const std::size_t gop = data.size() + GopOffset(two);
        Append(data, two);
        Transport ts;
        Tables(ts);
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (i == gop + 3) {
                ++ts.mCounters[kVideoPid];  // a packet lost
                continue;
            }
            ts.Packet(kVideoPid, i == 0, &data[i], 1);
        }
        EXPECT_EQ(Only(Read(ts.mFile)).mLabel.mHours, later.mHours);
    }
    // A jump in the counters that the adaptation field announces is no gap; unannounced,
    // the packet is abandoned and with it the video's only PES packet.
    for (const bool announced : {true, false}) {
        Transport ts;
        Tables(ts);
        for (std::size_t k = 0, done = 0; done < pes.size(); ++k) {
            const std::size_t n = std::min<std::size_t>(5, pes.size() - done);
            if (k == 3) ts.mCounters[kVideoPid] += 5;
            ts.Packet(kVideoPid, k == 0, &pes[done], n, 0, k == 3 && announced ? 0x80 : 0x00);
            done += n;
        }
        const FileTimecodeResult result = Read(ts.mFile);
        if (announced) {
            EXPECT_EQ(Only(result).mFrame, expected);
        } else {
            EXPECT_EQ(result.mError, FileTimecodeError::kMissing) << Message(result);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Malformed streams
// ---------------------------------------------------------------------------------------

// Each form cut at every byte: the timecode once the GOP header's fields are in, else no
// timecode or a refusal at an offset inside what is left; the fields of the sequence and
// GOP headers cut by the end are truncated where they start.
TEST(MpegTimecode, TruncatedAtEveryByte) {
    const Bytes es = Elementary(Video{});
    const std::int64_t expected = Only(Read(es)).mFrame;
    const std::size_t gop = GopOffset(es);
    for (const Form& form : Forms()) {
        if (form.mName.find("byte") != std::string::npos || form.mName.find("sizes") != std::string::npos) continue;
        SCOPED_TRACE(form.mName);
        const Placed placed = form.mMake(es);
        const std::uint64_t gopLast = placed.mAt[gop + 7];
        for (std::size_t n = 0; n <= placed.mFile.size(); ++n) {
            SCOPED_TRACE(n);
            const FileTimecodeResult result = Read(placed.mFile, n);
            if (result.HasTimecode()) {
                EXPECT_GT(n, gopLast);
                EXPECT_EQ(result.mTimecodes[0].mFrame, expected);
            } else if (result.mError == FileTimecodeError::kUnknownContainer) {
                // Too few bytes to tell: a start code, or two packet starts.
                const std::size_t packet = form.mName.find("192") != std::string::npos ? 192 : 188;
                EXPECT_LT(n, form.mContainer == FileContainer::kMpegTransport ? packet + 9 : 4);
            } else if (!result) {
                EXPECT_LT(result.mErrorOffset, std::max<std::size_t>(n, 1)) << Message(result);
                EXPECT_NE(*result.mErrorContext, '\0') << Message(result);
                const FileTimecodeError e = result.mError;
                EXPECT_TRUE(e == FileTimecodeError::kTruncated || e == FileTimecodeError::kPastEnd ||
                            e == FileTimecodeError::kMissing || e == FileTimecodeError::kWrongContainer)
                    << Message(result);
            }
            if (n == placed.mFile.size()) {
                EXPECT_TRUE(result.HasTimecode());
            }
            if (form.mContainer == FileContainer::kMpegVideo) {
                if (n > 4 && n < 12) {
                    ExpectRefused(result, FileTimecodeError::kTruncated, 0, "sequence header");
                }
                if (n > gop + 4 && n <= gopLast) {
                    ExpectRefused(result, FileTimecodeError::kTruncated, gop, "GOP header");
                }
            }
            if (form.mContainer == FileContainer::kMpegProgram && n > placed.mAt[gop] && n <= gopLast) {
                // Inside the video packet that holds the GOP header: its length runs past the end.
                const std::size_t packet = Find(placed.mFile, {0x00, 0x00, 0x01, 0xE0});
                ExpectRefused(result, FileTimecodeError::kPastEnd, packet, "PES packet");
            }
        }
    }
}

TEST(MpegTimecode, MalformedProgramStreams) {
    const Bytes es = Elementary(Video{});
    struct Case {
        const char* mWhat;
        bool mMpeg1;
        std::function<std::uint64_t(Bytes&)> mBreak;  // breaks the file, returns the fault's offset
        FileTimecodeError mError;
        const char* mContext;
    };
    const auto video = [](const Bytes& inFile) { return Find(inFile, {0x00, 0x00, 0x01, 0xE0}); };
    const auto audio = [](const Bytes& inFile) { return Find(inFile, {0x00, 0x00, 0x01, 0xC0}); };
    const auto length = [](Bytes& ioFile, std::size_t inPacket, std::uint16_t inLength) {
        ioFile[inPacket + 4] = static_cast<std::uint8_t>(inLength >> 8);
        ioFile[inPacket + 5] = static_cast<std::uint8_t>(inLength);
        return inPacket;
    };
    const Case cases[] = {
        {"a video packet's length past the end", false, [&](Bytes& f) { return length(f, video(f), 0xFFFF); },
         FileTimecodeError::kPastEnd, "PES packet"},
        {"an audio packet's length past the end", false, [&](Bytes& f) { return length(f, audio(f), 0xFFFF); },
         FileTimecodeError::kPastEnd, "PES packet"},
        {"a system header's length past the end", false,
         [&](Bytes& f) {
             return length(f, Find(f, {0x00, 0x00, 0x01, 0xBB}), 0xFFF0);
         },
         FileTimecodeError::kPastEnd, "system header"},
        {"a video packet of length 0", false,
         [&](Bytes& f) {
             const std::size_t at = video(f);
             length(f, at, 0);
             return at;
         },
         FileTimecodeError::kBadSize, "PES packet"},
        {"a packet shorter than its MPEG-2 header", false,
         [&](Bytes& f) {
             // Two bytes of header left, the rest read as the next packet's.
             const std::size_t at = video(f);
             length(f, at, 2);
             return at;
         },
         FileTimecodeError::kBadSize, "PES packet"},
        {"an MPEG-2 header longer than its packet", false,
         [&](Bytes& f) {
             const std::size_t at = video(f);
             f[at + 8] = 0xF0;
             return at;
         },
         FileTimecodeError::kBadSize, "PES packet"},
        {"MPEG-1 stuffing of 17 bytes", true,
         [&](Bytes& f) {
             const std::size_t at = video(f);
             f.insert(f.begin() + static_cast<std::ptrdiff_t>(at + 6), 15, 0xFF);  // 2 + 15
             length(f, at, static_cast<std::uint16_t>(((f[at + 4] << 8) | f[at + 5]) + 15));
             return at + 6 + 16;
         },
         FileTimecodeError::kBadValue, "PES packet header"},
        {"an MPEG-1 time stamp of no kind", true,
         [&](Bytes& f) {
             const std::size_t at = video(f) + 10;  // after stuffing and the buffer size
             f[at] = 0x11;
             return at;
         },
         FileTimecodeError::kBadValue, "PES packet header"},
        {"no start code after a packet", false,
         [&](Bytes& f) {
             const std::size_t at = audio(f) + 6 + 7;  // the video packet's start code
             f[at + 2] = 0x02;
             return at;
         },
         FileTimecodeError::kBadValue, "program stream packet"},
        {"a video start code in the program stream", false,
         [&](Bytes& f) {
             const std::size_t at = audio(f);
             f[at + 3] = 0xB3;
             return at;
         },
         FileTimecodeError::kBadValue, "program stream packet"},
        {"a pack of neither syntax", false,
         [&](Bytes& f) {
             f[4] = 0x00;
             return 4;
         },
         FileTimecodeError::kBadValue, "pack header"},
        {"stray bytes at the end", false,
         [&](Bytes& f) {
             // Stray bytes after the end code, the GOP header made user data so that the
             // scan reaches them.
             f[Find(f, {0x00, 0x00, 0x01, 0xB8}, video(f)) + 3] = 0xB2;
             Append(f, {0x00, 0x00});
             return f.size() - 2;
         },
         FileTimecodeError::kTruncated, "program stream packet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Bytes file = ProgramStream(es, {.mMpeg1 = c.mMpeg1}).mFile;
        const std::uint64_t at = c.mBreak(file);
        const FileTimecodeResult result = Read(file);
        ExpectRefused(result, c.mError, at, c.mContext);
        EXPECT_EQ(result.mContainer, FileContainer::kMpegProgram);
    }
}

TEST(MpegTimecode, MalformedTransportStreams) {
    const Bytes es = Elementary(Video{});
    Bytes pes = Mpeg2PesHeader(0, false);
    Append(pes, es);
    const auto pmt = [] { return Pmt(1, {{0x02, kVideoPid, {}}}); };
    struct Case {
        const char* mWhat;
        // Writes the stream into the packets, returns the fault's offset.
        std::function<std::uint64_t(Transport&)> mWrite;
        FileTimecodeError mError;
        const char* mContext;
    };
    const auto video = [&](Transport& ts) { return ts.Payload(kVideoPid, pes, [](std::size_t) { return 184; }); };
    const Case cases[] = {
        {"lost sync",
         [&](Transport& ts) {
             Tables(ts);
             for (int i = 0; i < 6; ++i) ts.Null();  // past the bytes sniffed
             const std::size_t at = ts.mFile.size() + (ts.mPacket - 188);
             video(ts);
             ts.mFile[at] = 0x46;
             return at;
         },
         FileTimecodeError::kBadValue, "transport packet"},
        {"an adaptation field past the packet",
         [&](Transport& ts) {
             Tables(ts);
             const std::uint64_t at = ts.mFile.size() + (ts.mPacket - 188) + 4;
             video(ts);
             ts.mFile[at] = 184;  // with a payload after it
             return at;
         },
         FileTimecodeError::kPastEnd, "adaptation field"},
        {"a pointer field past the payload",
         [&](Transport& ts) {
             const std::uint64_t at = ts.Section(0, Pat({{1, kPmtPid}}))[0] - 1;
             ts.mFile[at] = 184;
             return at;
         },
         FileTimecodeError::kPastEnd, "pointer field"},
        {"an association section too long",
         [&](Transport& ts) {
             return ts.Section(0, Section(0x00, {0x00, 0x01, 0xC1, 0x00, 0x00}, 1022))[0];
         },
         FileTimecodeError::kBadSize, "program association table"},
        {"an association section too short",
         [&](Transport& ts) {
             return ts.Section(0, Section(0x00, {0x00, 0x01, 0xC1, 0x00, 0x00}, 8))[0];
         },
         FileTimecodeError::kBadSize, "program association table"},
        {"an association loop ending inside an entry",
         [&](Transport& ts) {
             return ts.Section(0, Section(0x00, {0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01, 0xE1}))[0];
         },
         FileTimecodeError::kBadSize, "program association table"},
        {"a program whose map is the association table",
         [&](Transport& ts) {
             return ts.Section(0, Pat({{1, kPmtPid}, {2, 0x0000}}))[3 + 5 + 4 + 2];
         },
         FileTimecodeError::kBadValue, "program association table"},
        {"a program whose map is on the null PID",
         [&](Transport& ts) {
             return ts.Section(0, Pat({{2, 0x1FFF}}))[3 + 5 + 2];
         },
         FileTimecodeError::kBadValue, "program association table"},
        {"a map section past its packet",
         [&](Transport& ts) {
             ts.Section(0, Pat({{1, kPmtPid}}));
             Bytes map = pmt();
             const std::uint64_t at = ts.Section(kPmtPid, Bytes(map.begin(), map.begin() + 10))[0];
             ts.Section(kPmtPid, map);  // the next section starts before it ends
             video(ts);
             return at;
         },
         FileTimecodeError::kPastEnd, "program map table"},
        {"a map section past the file",
         [&](Transport& ts) {
             ts.Null();
             ts.Section(0, Pat({{1, kPmtPid}}));
             Bytes map = pmt();
             map[2] = 200;
             return ts.Section(kPmtPid, map)[0];
         },
         FileTimecodeError::kTruncated, "program map table"},
        {"program information past the map",
         [&](Transport& ts) {
             ts.Section(0, Pat({{1, kPmtPid}}));
             Bytes map = pmt();
             map[3 + 8] = 0x20;  // program_info_length 32 of 9 bytes left
             return ts.Section(kPmtPid, map)[3 + 7];
         },
         FileTimecodeError::kPastEnd, "program map table"},
        {"stream information past the map",
         [&](Transport& ts) {
             ts.Section(0, Pat({{1, kPmtPid}}));
             Bytes map = Pmt(1, {{0x03, 0x102, {}}, {0x02, kVideoPid, {}}});
             map[3 + 9 + 4] = 0x06;  // the first stream's ES_info_length: 6 of 9 bytes left
             return ts.Section(kPmtPid, map)[3 + 9 + 3];
         },
         FileTimecodeError::kPastEnd, "program map table"},
        {"a map loop ending inside an entry",
         [&](Transport& ts) {
             ts.Section(0, Pat({{1, kPmtPid}}));
             Bytes fields = PmtFields(1, {{0x02, kVideoPid, {}}});
             Append(fields, {0x02, 0xE1, 0x05});
             return ts.Section(kPmtPid, Section(0x02, fields))[0];
         },
         FileTimecodeError::kBadSize, "program map table"},
        {"video on a reserved PID",
         [&](Transport& ts) {
             ts.Section(0, Pat({{1, kPmtPid}}));
             return ts.Section(kPmtPid, Pmt(1, {{0x02, 0x0001, {}}}))[3 + 9 + 1];
         },
         FileTimecodeError::kBadValue, "program map table"},
        {"a video unit without a start code",
         [&](Transport& ts) {
             Tables(ts);
             Bytes bad = pes;
             bad[2] = 0x02;
             return ts.Payload(kVideoPid, bad, [](std::size_t) { return 184; })[0];
         },
         FileTimecodeError::kBadValue, "PES packet"},
        {"a video header of MPEG-1's syntax",
         [&](Transport& ts) {
             Tables(ts);
             Bytes bad = Mpeg1PesHeader(es.size());
             Append(bad, es);
             return ts.Payload(kVideoPid, bad, [](std::size_t) { return 184; })[6];
         },
         FileTimecodeError::kBadValue, "PES packet header"},
        {"a video packet shorter than its header",
         [&](Transport& ts) {
             Tables(ts);
             Bytes bad = pes;
             bad[5] = 2;
             return ts.Payload(kVideoPid, bad, [](std::size_t) { return 184; })[0];
         },
         FileTimecodeError::kBadSize, "PES packet"},
        {"scrambled video",
         [&](Transport& ts) {
             Tables(ts);
             const std::uint64_t at = ts.mFile.size() + (ts.mPacket - 188);
             video(ts);
             ts.mFile[at + 3] |= 0x80;
             return at;
         },
         FileTimecodeError::kUnsupported, "transport packet"},
    };
    for (const std::size_t packet : {std::size_t{188}, std::size_t{192}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.mWhat) + ", " + std::to_string(packet));
            Transport ts(packet);
            const std::uint64_t at = c.mWrite(ts);
            while (ts.mFile.size() < 3 * packet) ts.Null();  // sniffed as transport
            const FileTimecodeResult result = Read(ts.mFile);
            ExpectRefused(result, c.mError, at, c.mContext);
            EXPECT_EQ(result.mContainer, FileContainer::kMpegTransport);
        }
    }
}

TEST(MpegTimecode, SniffsTheThreeForms) {
    const Bytes es = Elementary(Video{});
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.mName);
        const Placed placed = form.mMake(es);
        EXPECT_EQ(SniffFileContainer(placed.mFile.data(), std::min<std::size_t>(placed.mFile.size(), kFileSniffBytes)),
                  form.mContainer);
    }
    // Sync bytes at the first two packet starts but not at the third: not a transport stream.
    Bytes fake(1024, 0x00);
    fake[0] = fake[188] = 0x47;
    EXPECT_EQ(SniffFileContainer(fake.data(), fake.size()), FileContainer::kUnknown);
    fake[376] = fake[564] = fake[752] = fake[940] = 0x47;
    EXPECT_EQ(SniffFileContainer(fake.data(), fake.size()), FileContainer::kMpegTransport);
    // Any other file is refused by the reader; an MPEG one read as any MPEG container is
    // read as what it is.
    MemorySource other(fake.data(), 100);
    EXPECT_EQ(ReadMpegTimecode(other).mError, FileTimecodeError::kWrongContainer);
    const Bytes mpeg1Pack = ProgramStream(es, {.mMpeg1 = true}).mFile;
    MemorySource program(mpeg1Pack.data(), mpeg1Pack.size());
    EXPECT_EQ(ReadFileTimecodeAs(program, FileContainer::kMpegTransport).mContainer, FileContainer::kMpegProgram);
}

// ---------------------------------------------------------------------------------------
// Files FFmpeg makes, beside ffprobe
// ---------------------------------------------------------------------------------------

// The value of ffprobe's first line "inKey=value", or nothing.
std::optional<std::string> Field(const std::string& inOutput, const std::string& inKey) {
    const std::string prefix = inKey + "=";
    for (std::size_t at = 0; at < inOutput.size();) {
        std::size_t end = inOutput.find('\n', at);
        if (end == std::string::npos) end = inOutput.size();
        if (inOutput.compare(at, prefix.size(), prefix) == 0)
            return inOutput.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return std::nullopt;
}

struct FfmpegRate {
    const char* mRate;    // as the lavfi source takes it
    const char* mFormat;  // the timecode format it reads as
};
void PrintTo(const FfmpegRate& inRate, std::ostream* outStream) { *outStream << inRate.mFormat; }

class MpegTimecodeFfmpeg : public testing::TestWithParam<FfmpegRate> {};

// Each rate in every form FFmpeg writes, from a start label drawn at random: the label
// ffprobe reads from the first GOP header, the rate it gives the stream.
TEST_P(MpegTimecodeFfmpeg, ReadsAsFfprobeReads) {
    if (!filetest::HavePrograms({"ffmpeg", "ffprobe"})) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    const FfmpegRate& param = GetParam();
    const TimecodeFormat& format = Format(param.mFormat);
    char dirTemplate[] = "/tmp/vemtari-mpeg-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir(dirTemplate);
    struct Remove {
        const std::filesystem::path& mDir;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove_all(mDir, ignored);
        }
    } remove{dir};
    const std::string_view name = param.mFormat;
    std::seed_seq seed(name.begin(), name.end());
    std::mt19937_64 random(seed);
    // 48 fps is 24 fps with MPEG-2's rate extension, and FFmpeg counts the time code at
    // 24: labels of 24 pictures or more would not come back as written.
    const bool extended = name == "48";
    struct Written {
        const char* mExtension;
        std::vector<std::string> mArguments;
        FileContainer mContainer;
        bool mMpeg1;  // MPEG-1 video: no rate extension
    };
    const Written outputs[] = {
        {"m2v", {"-c:v", "mpeg2video", "-f", "mpeg2video"}, FileContainer::kMpegVideo, false},
        {"m1v", {"-c:v", "mpeg1video", "-f", "mpeg1video"}, FileContainer::kMpegVideo, true},
        {"mpg", {"-c:v", "mpeg2video", "-f", "mpeg"}, FileContainer::kMpegProgram, false},  // MPEG-1 packs and headers
        {"vob", {"-c:v", "mpeg2video", "-f", "vob"}, FileContainer::kMpegProgram, false},
        {"ts", {"-c:v", "mpeg2video", "-f", "mpegts"}, FileContainer::kMpegTransport, false},
        {"m2ts",
         {"-c:v", "mpeg2video", "-f", "mpegts", "-mpegts_m2ts_mode", "1"},
         FileContainer::kMpegTransport,
         false},
    };
    for (const Written& output : outputs) {
        if (output.mMpeg1 && extended) continue;
        std::int64_t frame = 0;
        TimecodeLabel label{};
        do {
            frame = std::uniform_int_distribution<std::int64_t>(0, format.LabelsPerDay() - 1)(random);
            label = FrameToTimecodeLabel(frame, format);
        } while (extended && label.mFrames >= 24);
        const std::string asked = filetest::FFmpegLabel(label, format.IsDropFrame());
        const std::string path = (dir / (std::string("out.") + output.mExtension)).string();
        SCOPED_TRACE(path + " from " + asked);
        std::vector<std::string> make =
            {"ffmpeg",    "-nostdin", "-v",
             "error",     "-y",       "-f",
             "lavfi",     "-i",       std::string("testsrc=size=64x64:rate=") + param.mRate + ":duration=0.2",
             "-timecode", asked};
        make.insert(make.end(), output.mArguments.begin(), output.mArguments.end());
        make.push_back(path);
        const filetest::ProgramOutput made = filetest::RunProgram(make);
        ASSERT_EQ(made.mStatus, 0) << made.mError;
        ASSERT_EQ(made.mOut + made.mError, "");
        const std::string streams =
            filetest::RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_streams", path}).mOut;
        // ffprobe gives the GOP header's time code as the stream's, or (FFmpeg 5 and later)
        // as the side data of the frame it opens.
        std::optional<std::string> theirs = Field(streams, "timecode");
        if (!theirs || *theirs == "N/A") {
            theirs =
                Field(filetest::RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_frames", path})
                          .mOut,
                      "timecode");
        }
        ASSERT_TRUE(theirs) << "ffprobe read no time code";
        EXPECT_EQ(*theirs, asked);
        const FileTimecodeResult result = ReadFileTimecode(path.c_str());
        const FileTimecode& tc = Only(result);
        EXPECT_EQ(result.mContainer, output.mContainer);
        EXPECT_EQ(filetest::FFmpegLabel(tc.mLabel, tc.mFormat.IsDropFrame()), *theirs);
        EXPECT_EQ(tc.mFrame, frame);
        EXPECT_EQ(tc.mFormat.mName, format.mName);
        EXPECT_EQ(std::to_string(tc.mRateNumerator) + "/" + std::to_string(tc.mRateDenominator),
                  Field(streams, "r_frame_rate").value_or("none"));
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MpegTimecodeFfmpeg,
                         testing::Values(FfmpegRate{"24000/1001", "23.976"}, FfmpegRate{"24", "24"},
                                         FfmpegRate{"25", "25"}, FfmpegRate{"30000/1001", "29.97ndf"},
                                         FfmpegRate{"30000/1001", "29.97df"}, FfmpegRate{"30", "30"},
                                         FfmpegRate{"50", "50"}, FfmpegRate{"60000/1001", "59.94ndf"},
                                         FfmpegRate{"60000/1001", "59.94df"}, FfmpegRate{"60", "60"},
                                         FfmpegRate{"48", "48"}),
                         [](const testing::TestParamInfo<FfmpegRate>& inInfo) {
                             std::string name = inInfo.param.mFormat;
                             for (char& c : name) {
                                 if (c == '.') c = '_';
                             }
                             return "fps_" + name;
                         });

}  // namespace
