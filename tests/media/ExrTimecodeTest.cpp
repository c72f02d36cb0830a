// OpenEXR start timecode: files written here by OpenEXR's own library (Imf), their
// timeCode attribute built by Imf::TimeCode from a label's fields or, above 30 labels a
// second, from the value library's time word, at every rate framesPerSecond names, read
// back as the frame it labels; the caller's format without a rate; the first part only;
// and headers cut short, garbled, too large or holding attributes of the wrong types,
// each refused with its reason, never read outside the file.
#include <vemtari/BinaryTimecode.h>
#include <vemtari/media/FileTimecode.h>

#include "FileTimecodeTestSupport.h"

#include <gtest/gtest.h>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIntAttribute.h>
#include <ImfFloatAttribute.h>
#include <ImfMultiPartOutputFile.h>
#include <ImfOutputFile.h>
#include <ImfOutputPart.h>
#include <ImfPartType.h>
#include <ImfStandardAttributes.h>
#include <ImfStdIO.h>
#include <ImfStringAttribute.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace filetest;

// A one-pixel scanline file of inWidth x inHeight pixels (uncompressed) whose header the
// caller fills.
std::vector<std::uint8_t> WriteExr(const std::function<void(Imf::Header&)>& inFill, int inWidth = 1, int inHeight = 1) {
    Imf::StdOSStream stream;
    {
        Imf::Header header(inWidth, inHeight);
        header.compression() = Imf::NO_COMPRESSION;
        header.channels().insert("Y", Imf::Channel(Imf::FLOAT));
        inFill(header);
        Imf::OutputFile file(stream, header);
        std::vector<float> pixels(static_cast<std::size_t>(inWidth) * static_cast<std::size_t>(inHeight), 0.5f);
        Imf::FrameBuffer buffer;
        buffer.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(pixels.data()), sizeof(float),
                                      sizeof(float) * static_cast<std::size_t>(inWidth)));
        file.setFrameBuffer(buffer);
        file.writePixels(inHeight);
    }
    const std::string bytes = stream.str();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> WriteExr(std::optional<Imf::TimeCode> inTimeCode, std::optional<Imf::Rational> inRate) {
    return WriteExr([&](Imf::Header& ioHeader) {
        if (inTimeCode) Imf::addTimeCode(ioHeader, *inTimeCode);
        if (inRate) Imf::addFramesPerSecond(ioHeader, *inRate);
    });
}

// The Imf::TimeCode of frame inFrame of inFormat with user bits and flags from inBits:
// from the label's fields up to 30 labels a second, as OpenEXR's users build one; above,
// from the value library's time word, whose frame pairs Imf's fields cannot hold.
Imf::TimeCode TimeCodeOf(std::int64_t inFrame, const TimecodeFormat& inFormat, std::uint32_t inUser,
                         std::uint32_t inBits) {
    const BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(inFrame, inFormat).mLabel;
    if (inFormat.mLabelsPerSecond <= 30) {
        return Imf::TimeCode(label.mHours, label.mMinutes, label.mSeconds, label.mFrames, label.mDropFrame,
                             (inBits & 1) != 0, (inBits & 2) != 0, (inBits & 4) != 0, (inBits & 8) != 0,
                             (inBits & 16) != 0, static_cast<int>(inUser & 15), static_cast<int>((inUser >> 4) & 15),
                             static_cast<int>((inUser >> 8) & 15), static_cast<int>((inUser >> 12) & 15),
                             static_cast<int>((inUser >> 16) & 15), static_cast<int>((inUser >> 20) & 15),
                             static_cast<int>((inUser >> 24) & 15), static_cast<int>(inUser >> 28));
    }
    BinaryTimecodeLabel flagged = label;
    flagged.mColorFrame = (inBits & 1) != 0;
    flagged.mBinaryGroupFlags = static_cast<std::uint8_t>((inBits >> 2) & 7);
    const BinaryTimecodeWordResult word = PackTimeWord(flagged, inFormat, TimeWordPacking::kTV60);
    EXPECT_TRUE(word) << inFormat.mName << " frame " << inFrame;
    return Imf::TimeCode(word.mWord, inUser, Imf::TimeCode::TV60_PACKING);
}

// A refusal at offset 0 (where the reader puts the faults of attributes and options).
void ExpectRefused(const FileTimecodeResult& inResult, FileTimecodeError inError, std::string_view inContext) {
    filetest::ExpectRefused(inResult, inError, 0, inContext);
}

// ---------------------------------------------------------------------------------------
// Rates and labels
// ---------------------------------------------------------------------------------------

struct RateCase {
    const char* mFormat;
    int mNumerator;
    int mDenominator;
};

// The case in gtest's messages.
void PrintTo(const RateCase& inCase, std::ostream* outStream) { *outStream << inCase.mFormat; }

class ExrRates : public testing::TestWithParam<RateCase> {};

// Random labels, user bits and flags: each reads back as the frame it labels, at the exact
// rate framesPerSecond gives and the counting the drop-frame flag says.
TEST_P(ExrRates, EveryWrittenLabelReadsBack) {
    const RateCase& param = GetParam();
    const TimecodeFormat& format = Format(param.mFormat);
    Generator random{static_cast<std::uint64_t>(format.mTicksPerFrame) + 7};
    for (int i = 0; i < 40; ++i) {
        const std::int64_t frame = i == 0 ? format.LabelsPerDay() - 1 : random.Frame(format);
        const std::uint32_t user = random.Next() * 2u + static_cast<std::uint32_t>(i & 1);
        const std::vector<std::uint8_t> file = WriteExr(TimeCodeOf(frame, format, user, random.Next()),
                                                        Imf::Rational(param.mNumerator, param.mDenominator));
        const FileTimecodeResult r = ReadAs(FileContainer::kExr, file);
        ASSERT_TRUE(r) << Message(r) << " at " << param.mFormat << " frame " << frame;
        ASSERT_EQ(r.mCount, 1);
        const FileTimecode& tc = r.mTimecodes[0];
        EXPECT_EQ(r.mContainer, FileContainer::kExr);
        EXPECT_EQ(tc.mSource, FileTimecodeSource::kTimeCodeAttribute);
        EXPECT_EQ(tc.mFormat.mName, format.mName);
        ExpectStart(tc, format, frame);
        EXPECT_EQ(tc.mUserBits, std::optional<std::uint32_t>(user));
        EXPECT_EQ(tc.mRateNumerator, static_cast<std::uint32_t>(param.mNumerator));
        EXPECT_EQ(tc.mRateDenominator, static_cast<std::uint32_t>(param.mDenominator));
        EXPECT_TRUE(tc.mName.IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ExrRates,
                         testing::Values(RateCase{"23.976", 24000, 1001}, RateCase{"24", 24, 1}, RateCase{"25", 25, 1},
                                         RateCase{"29.97ndf", 30000, 1001}, RateCase{"29.97df", 30000, 1001},
                                         RateCase{"30", 30, 1}, RateCase{"50", 50, 1}, RateCase{"59.94df", 60000, 1001},
                                         RateCase{"60", 60, 1}, RateCase{"29.97df", 2997, 100}, RateCase{"48", 96, 2}),
                         [](const testing::TestParamInfo<RateCase>& inInfo) {
                             std::string name = inInfo.param.mFormat;
                             for (char& c : name) c = c == '.' ? '_' : c;
                             return name + "_" + std::to_string(inInfo.index);
                         });

// Without framesPerSecond the labels count in the caller's format ("25" by default), the
// drop-frame flag choosing its rate's counting; without timeCode the file has no timecode.
TEST(ExrTimecode, CallersFormatWithoutARateAndNoTimeCode) {
    const TimecodeFormat& pal = Format("25");
    FileTimecodeResult r = ReadAs(FileContainer::kExr, WriteExr(TimeCodeOf(90000, pal, 0x1234, 0), std::nullopt));
    ASSERT_TRUE(r) << Message(r);
    ExpectStart(r.mTimecodes[0], pal, 90000);
    EXPECT_EQ(r.mTimecodes[0].mRateNumerator, 0u);
    EXPECT_EQ(r.mTimecodes[0].mRateDenominator, 0u);

    const TimecodeFormat& df = Format("29.97df");
    FileTimecodeOptions options;
    options.mFormat = &Format("29.97ndf");
    r = ReadAs(FileContainer::kExr, WriteExr(TimeCodeOf(107892, df, 0, 0), std::nullopt), options);
    ASSERT_TRUE(r) << Message(r);
    ExpectStart(r.mTimecodes[0], df, 107892);

    options.mFormat = &Format("frames");
    r = ReadAs(FileContainer::kExr, WriteExr(TimeCodeOf(0, pal, 0, 0), std::nullopt), options);
    EXPECT_EQ(r.mError, FileTimecodeError::kBadOption);

    r = ReadAs(FileContainer::kExr, WriteExr(std::nullopt, Imf::Rational(24, 1)));
    EXPECT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mCount, 0);
}

// The timecode of the first part only.
TEST(ExrTimecode, FirstPartOnly) {
    const TimecodeFormat& film = Format("24");
    const auto multipart = [&](bool inFirst) {
        Imf::StdOSStream stream;
        {
            Imf::Header headers[2] = {Imf::Header(1, 1), Imf::Header(1, 1)};
            for (int i = 0; i < 2; ++i) {
                headers[i].setName(i == 0 ? "first" : "second");
                headers[i].setType(Imf::SCANLINEIMAGE);
                headers[i].compression() = Imf::NO_COMPRESSION;
                headers[i].channels().insert("Y", Imf::Channel(Imf::FLOAT));
            }
            Imf::addTimeCode(headers[inFirst ? 0 : 1], TimeCodeOf(4000, film, 0, 0));
            Imf::addFramesPerSecond(headers[inFirst ? 0 : 1], Imf::Rational(24, 1));
            Imf::MultiPartOutputFile file(stream, headers, 2);
            float pixel = 0;
            for (int i = 0; i < 2; ++i) {
                Imf::OutputPart part(file, i);
                Imf::FrameBuffer buffer;
                buffer.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(&pixel), sizeof pixel, sizeof pixel));
                part.setFrameBuffer(buffer);
                part.writePixels(1);
            }
        }
        const std::string bytes = stream.str();
        return ReadAs(FileContainer::kExr, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    };
    FileTimecodeResult r = multipart(true);
    ASSERT_TRUE(r) << Message(r);
    ASSERT_EQ(r.mCount, 1);
    ExpectStart(r.mTimecodes[0], film, 4000);
    r = multipart(false);
    EXPECT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mCount, 0);
}

// Only the header is read: a file of 256 KiB of pixels is read no further than its first
// few KiB, through the dispatch as through the reader.
TEST(ExrTimecode, ReadsTheHeaderOnly) {
    const std::vector<std::uint8_t> file =
        WriteExr([](Imf::Header& ioHeader) { Imf::addTimeCode(ioHeader, TimeCodeOf(5, Format("25"), 0, 0)); }, 256,
                 256);
    ASSERT_GT(file.size(), 256u * 1024u);
    ExactSource source(file);
    const FileTimecodeResult r = ReadFileTimecode(source);
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mContainer, FileContainer::kExr);
    ASSERT_EQ(r.mCount, 1);
    EXPECT_EQ(r.mTimecodes[0].mFrame, 5);
    EXPECT_LE(source.End(), 8192u);
}

// ---------------------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------------------

// Attribute values the reader does not take.
TEST(ExrTimecode, ValuesOfTheAttributesThatAreRefused) {
    const TimecodeFormat& pal = Format("25");
    for (const Imf::Rational rate : {Imf::Rational(0, 0), Imf::Rational(-25, 1), Imf::Rational(25, 0),
                                     Imf::Rational(25, 2), Imf::Rational(2400, 97)}) {
        SCOPED_TRACE(testing::Message() << rate.n << "/" << rate.d);
        ExpectRefused(ReadAs(FileContainer::kExr, WriteExr(TimeCodeOf(0, pal, 0, 0), rate)),
                      FileTimecodeError::kUnsupportedRate, "framesPerSecond attribute");
    }
    // A rate whose labels the time word cannot hold.
    ExpectRefused(ReadAs(FileContainer::kExr,
                         WriteExr(Imf::TimeCode(0, 0, Imf::TimeCode::TV60_PACKING), Imf::Rational(120, 1))),
                  FileTimecodeError::kUnsupportedRate, "framesPerSecond attribute");
    // Drop-frame at 25 fps; a digit above 9; frame 25 at 25 fps.
    ExpectRefused(ReadAs(FileContainer::kExr,
                         WriteExr(Imf::TimeCode(0x00000040u, 0, Imf::TimeCode::TV60_PACKING), Imf::Rational(25, 1))),
                  FileTimecodeError::kDropFrameUnavailable, "timeCode attribute");
    for (std::uint32_t word : {0x0000000Au, 0x00000025u, 0x24000000u}) {
        ExpectRefused(ReadAs(FileContainer::kExr,
                             WriteExr(Imf::TimeCode(word, 0, Imf::TimeCode::TV60_PACKING), Imf::Rational(25, 1))),
                      FileTimecodeError::kBadValue, "timeCode attribute");
    }
    // The names with values of other types.
    ExpectRefused(ReadAs(FileContainer::kExr,
                         WriteExr([](Imf::Header& ioHeader) { ioHeader.insert("timeCode", Imf::IntAttribute(7)); })),
                  FileTimecodeError::kBadValue, "timeCode attribute");
    ExpectRefused(ReadAs(FileContainer::kExr, WriteExr([&](Imf::Header& ioHeader) {
                             Imf::addTimeCode(ioHeader, TimeCodeOf(0, pal, 0, 0));
                             ioHeader.insert("framesPerSecond", Imf::FloatAttribute(25.0f));
                         })),
                  FileTimecodeError::kBadValue, "framesPerSecond attribute");
}

// The offset of the first byte of inText in inBytes (the test fails when it is missing).
std::size_t Find(const std::vector<std::uint8_t>& inBytes, std::string_view inText) {
    const auto at = std::search(inBytes.begin(), inBytes.end(), inText.begin(), inText.end());
    EXPECT_NE(at, inBytes.end()) << inText;
    return static_cast<std::size_t>(at - inBytes.begin());
}

// A file cut at every byte: refused until its header is whole (headers cut short, or an
// attribute's size past the end), at an offset inside what is left; read once the header
// is there, whatever follows it.
TEST(ExrTimecode, CutAtEveryByte) {
    const std::vector<std::uint8_t> file = WriteExr(TimeCodeOf(1234, Format("24"), 0x5555, 3), Imf::Rational(24, 1));
    std::size_t firstRead = file.size();
    int truncated = 0, pastEnd = 0;
    for (std::size_t size = 0; size < file.size(); ++size) {
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        const FileTimecodeResult r = ReadAs(FileContainer::kExr, cut);
        if (r) {
            firstRead = std::min(firstRead, size);
            ASSERT_EQ(r.mCount, 1) << size;
            EXPECT_EQ(r.mTimecodes[0].mFrame, 1234) << size;
            continue;
        }
        ASSERT_EQ(firstRead, file.size()) << "refused at " << size << " after reading at " << firstRead;
        if (size < 4) {
            EXPECT_EQ(r.mError, FileTimecodeError::kWrongContainer) << size;
        } else if (r.mError == FileTimecodeError::kBadSize) {
            // Cut inside an attribute's value: OpenEXR finds its size past the end, and says not where.
            EXPECT_EQ(r.mErrorOffset, 0u) << size;
            ++pastEnd;
        } else {
            EXPECT_EQ(r.mError, FileTimecodeError::kTruncated) << size << ": " << Message(r);
            EXPECT_EQ(r.mErrorOffset, size > 8 ? 8u : size > 4 ? 4u : 0u) << size;
            ++truncated;
        }
    }
    // The header ends before the offset table and the pixels.
    EXPECT_LT(firstRead, file.size() - 8 - 4);
    EXPECT_GT(firstRead, Find(file, "timeCode"));
    EXPECT_GT(truncated, 0);
    EXPECT_GT(pastEnd, 0);
}

// Every byte of the header changed in turn: read or refused with a reason and a context,
// never read outside the file (the source holds exactly its bytes).
TEST(ExrTimecode, GarbledHeaderBytes) {
    const std::vector<std::uint8_t> file = WriteExr(TimeCodeOf(1234, Format("25"), 0x5555, 3), Imf::Rational(25, 1));
    const std::size_t headerEnd = file.size() - 8 - 8 - 4;  // offset table, line number and size, one pixel
    for (std::size_t at = 0; at < headerEnd; ++at) {
        for (std::uint8_t flip : {std::uint8_t{0xFF}, std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            std::vector<std::uint8_t> garbled = file;
            garbled[at] ^= flip;
            const FileTimecodeResult r = ReadAs(FileContainer::kExr, garbled);
            if (r) {
                EXPECT_LE(r.mCount, 1) << at;
                continue;
            }
            EXPECT_NE(r.mError, FileTimecodeError::kNone) << at;
            EXPECT_LE(r.mErrorOffset, garbled.size()) << at;
            EXPECT_NE(std::string_view(r.mErrorContext), "") << at;
        }
    }
}

// Sizes the file gives that are wrong: attributes larger than the file (2 GiB, 4 GiB) or
// smaller than their type; the version.
TEST(ExrTimecode, SizesAndVersionsThatAreWrong) {
    const std::vector<std::uint8_t> file = WriteExr(TimeCodeOf(1234, Format("25"), 0, 0), Imf::Rational(25, 1));
    const std::size_t size = Find(file, "timecode") + 9;  // the timeCode attribute's size field
    for (std::uint32_t value : {0x7FFFFFFFu, 0xFFFFFFFFu, 4u, 0u, 9u}) {
        SCOPED_TRACE(value);
        std::vector<std::uint8_t> bytes = file;
        for (std::size_t i = 0; i < 4; ++i) bytes[size + i] = static_cast<std::uint8_t>(value >> (8 * i));
        const FileTimecodeResult r = ReadAs(FileContainer::kExr, bytes);
        EXPECT_EQ(r.mError, FileTimecodeError::kBadSize) << Message(r);
    }
    std::vector<std::uint8_t> version = file;
    version[4] = 3;
    EXPECT_EQ(ReadAs(FileContainer::kExr, version).mError, FileTimecodeError::kBadValue);
    // The required dataWindow renamed away.
    std::vector<std::uint8_t> missing = file;
    missing[Find(file, "dataWindow")] = 'X';
    EXPECT_EQ(ReadAs(FileContainer::kExr, missing).mError, FileTimecodeError::kMissing);
}

// inCount int attributes "a0", "a1", ... (names built in a buffer: gcc 12 warns of
// overlaps that are not there in a concatenation of strings).
void AddInts(Imf::Header& ioHeader, int inCount) {
    for (int i = 0; i < inCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "a%d", i);
        ioHeader.insert(name, Imf::IntAttribute(i));
    }
}

// The bounds of the reading: a header past 1 MiB, attributes past the count of structures.
TEST(ExrTimecode, HeadersPastTheBoundsAreRefused) {
    const TimecodeFormat& pal = Format("25");
    const std::vector<std::uint8_t> long_ = WriteExr([&](Imf::Header& ioHeader) {
        ioHeader.insert("comments", Imf::StringAttribute(std::string(1536 * 1024, 'x')));
        Imf::addTimeCode(ioHeader, TimeCodeOf(0, pal, 0, 0));
    });
    FileTimecodeResult r = ReadAs(FileContainer::kExr, long_);
    EXPECT_EQ(r.mError, FileTimecodeError::kUnsupported) << Message(r);

    const std::vector<std::uint8_t> many = WriteExr([&](Imf::Header& ioHeader) {
        AddInts(ioHeader, 5000);
        Imf::addTimeCode(ioHeader, TimeCodeOf(0, pal, 0, 0));
    });
    ASSERT_LT(many.size(), 1u << 20);
    r = ReadAs(FileContainer::kExr, many);
    EXPECT_EQ(r.mError, FileTimecodeError::kTooMany) << Message(r);

    // Within the bounds: a thousand attributes and a long comment are read.
    const std::vector<std::uint8_t> fine = WriteExr([&](Imf::Header& ioHeader) {
        AddInts(ioHeader, 1000);
        ioHeader.insert("comments", Imf::StringAttribute(std::string(256 * 1024, 'x')));
        Imf::addTimeCode(ioHeader, TimeCodeOf(77, pal, 0, 0));
    });
    r = ReadAs(FileContainer::kExr, fine);
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mTimecodes[0].mFrame, 77);
}

TEST(ExrTimecode, OtherContainersAndFailedReads) {
    const std::vector<std::uint8_t> dpx = {'S', 'D', 'P', 'X', 0, 0, 8, 0};
    FileTimecodeResult r = ReadAs(FileContainer::kExr, dpx);
    EXPECT_EQ(r.mError, FileTimecodeError::kWrongContainer);
    EXPECT_EQ(r.mContainer, FileContainer::kUnknown);

    const std::vector<std::uint8_t> file = WriteExr(TimeCodeOf(1, Format("25"), 0, 0), Imf::Rational(25, 1));
    FailingSource failing(file, 100);
    r = ReadExrTimecode(failing);
    EXPECT_EQ(r.mError, FileTimecodeError::kRead) << Message(r);
    EXPECT_EQ(r.mSystemError, EIO);
    EXPECT_LE(r.mErrorOffset, 100u);
}

}  // namespace
