// DPX start timecode: files built here in both byte orders, their television header's time
// code packed by the value library's writer of the DPX time word at every rate the
// headers name, read back as the frame it labels; the rate from either header or the
// caller's format; the names; and every size, offset and field that is wrong refused with
// its reason and offset. With FFmpeg installed: the file it writes, and the labels its
// DPX decoder reads from the files written here.
#include <vemtari/BinaryTimecode.h>
#include <vemtari/media/FileTimecode.h>

#include "FileTimecodeTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

using namespace filetest;

constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
constexpr std::size_t kTelevision = 1920, kFilm = 1664;

std::uint32_t Bits(float inRate) { return std::bit_cast<std::uint32_t>(inRate); }

// Writes a 32-bit field in the file's byte order.
void Put(std::vector<std::uint8_t>& ioBytes, std::size_t inAt, std::uint32_t inValue, bool inBigEndian) {
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t shift = inBigEndian ? 24 - 8 * i : 8 * i;
        ioBytes[inAt + i] = static_cast<std::uint8_t>(inValue >> shift);
    }
}

// A DPX file's headers as the reader sees them; undefined fields are all ones, as writers leave them.
struct Dpx {
    bool mBigEndian = true;
    std::uint32_t mTimeCode = kUnset, mUserBits = kUnset;
    std::uint32_t mTelevisionRate = kUnset, mFilmRate = kUnset;
    std::uint32_t mImageOffset = 2048, mGenericSize = 1664, mIndustrySize = 384;
    std::string mSourceName, mDeviceName;
    std::size_t mImageBytes = 64;
    bool mPicture = false;  // an image element FFmpeg decodes: 4 x 4 pixels of 8-bit RGB at the image offset

    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> out(std::max<std::size_t>(mImageOffset, 2048) + mImageBytes, 0);
        std::fill(out.begin() + kFilm, out.begin() + 2048, 0xFF);
        const auto put = [&](std::size_t inAt, std::uint32_t inValue) { Put(out, inAt, inValue, mBigEndian); };
        std::memcpy(out.data(), mBigEndian ? "SDPX" : "XPDS", 4);
        put(4, mImageOffset);
        std::memcpy(out.data() + 8, "V2.0", 4);
        put(16, static_cast<std::uint32_t>(out.size()));
        put(20, 1);
        put(24, mGenericSize);
        put(28, mIndustrySize);
        put(32, 0);
        std::memcpy(out.data() + 1432, mSourceName.data(), std::min<std::size_t>(mSourceName.size(), 100));
        std::memcpy(out.data() + 1556, mDeviceName.data(), std::min<std::size_t>(mDeviceName.size(), 32));
        if (mPicture) {
            out[768] = out[769] = 0;        // orientation
            out[770] = mBigEndian ? 0 : 1;  // one element
            out[771] = mBigEndian ? 1 : 0;
            put(772, 4);    // pixels a line
            put(776, 4);    // lines
            out[800] = 50;  // RGB
            out[801] = out[802] = 2;
            out[803] = 8;  // bits a component
            put(808, mImageOffset);
        }
        put(kFilm + 60, mFilmRate);
        put(kTelevision, mTimeCode);
        put(kTelevision + 4, mUserBits);
        put(kTelevision + 20, mTelevisionRate);
        return out;
    }
};

// The time word of frame inFrame of inFormat with user bits inUser and, where the format's
// packing has a place for it, the color-frame flag: the value library's writer.
std::uint32_t TimeWord(std::int64_t inFrame, const TimecodeFormat& inFormat, bool inColorFrame = false) {
    BinaryTimecodeLabel label = BinaryTimecodeLabelAtFrame(inFrame, inFormat).mLabel;
    const BinaryTimecodeFit fit = FindBinaryTimecodeLayout("dpx")->Fit(inFormat);
    label.mColorFrame = inColorFrame && (fit.mParts & kBinaryTimecodePart_ColorFrame) != 0;
    const BinaryTimecodeWordResult word = PackTimeWord(label, inFormat, TimeWordPackingForFormat(inFormat));
    EXPECT_TRUE(word) << inFormat.mName << " frame " << inFrame;
    return word.mWord;
}

// ---------------------------------------------------------------------------------------
// Rates and labels
// ---------------------------------------------------------------------------------------

struct RateCase {
    const char* mFormat;  // the format the file's labels count in
    float mRate;          // the header's frame rate
};

// The case in gtest's messages.
void PrintTo(const RateCase& inCase, std::ostream* outStream) { *outStream << inCase.mFormat; }

class DpxRates : public testing::TestWithParam<RateCase> {};

// Labels across the day, user bits and the color-frame flag, in both byte orders: each
// reads back as the frame it labels, at the rate the header names and the drop-frame
// counting the word's flag says.
TEST_P(DpxRates, EveryWrittenLabelReadsBack) {
    const TimecodeFormat& format = Format(GetParam().mFormat);
    Generator random{static_cast<std::uint64_t>(format.mTicksPerFrame)};
    for (bool bigEndian : {true, false}) {
        for (int i = 0; i < 200; ++i) {
            const std::int64_t frame = i == 0 ? 0 : i == 1 ? format.LabelsPerDay() - 1 : random.Frame(format);
            Dpx dpx;
            dpx.mBigEndian = bigEndian;
            dpx.mUserBits = random.Next() * 2u + static_cast<std::uint32_t>(i & 1);
            dpx.mTimeCode = TimeWord(frame, format, (i & 2) != 0);
            dpx.mTelevisionRate = Bits(GetParam().mRate);
            const FileTimecodeResult r = ReadAs(FileContainer::kDpx, dpx.Bytes());
            ASSERT_TRUE(r) << Message(r) << " at " << GetParam().mFormat << " frame " << frame;
            ASSERT_EQ(r.mCount, 1);
            const FileTimecode& tc = r.mTimecodes[0];
            EXPECT_EQ(tc.mSource, FileTimecodeSource::kTelevisionHeader);
            EXPECT_EQ(tc.mFormat.mName, format.mName);
            ExpectStart(tc, format, frame);
            EXPECT_EQ(tc.mUserBits, std::optional<std::uint32_t>(dpx.mUserBits));
            EXPECT_EQ(r.mContainer, FileContainer::kDpx);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DpxRates,
                         testing::Values(RateCase{"23.976", 23.976f}, RateCase{"24", 24.0f}, RateCase{"25", 25.0f},
                                         RateCase{"29.97ndf", 29.97f}, RateCase{"29.97df", 29.97f},
                                         RateCase{"30", 30.0f}, RateCase{"50", 50.0f}, RateCase{"59.94ndf", 59.94f},
                                         RateCase{"59.94df", 59.94f}, RateCase{"60", 60.0f}, RateCase{"23.976", 23.98f},
                                         RateCase{"29.97df", 29.970029f}),
                         [](const testing::TestParamInfo<RateCase>& inInfo) {
                             std::string name = inInfo.param.mFormat;
                             for (char& c : name) c = c == '.' ? '_' : c;
                             return name + "_" + std::to_string(inInfo.index);
                         });

// A whole rate outside the production rates counts in its own format.
TEST(DpxTimecode, WholeRateOutsideTheTableCountsInItsOwnFormat) {
    const TimecodeFormatResult twelve = TimecodeFormatForRate(FrameRate::Create(kTicksPerSecond / 12), false);
    ASSERT_TRUE(twelve);
    Dpx dpx;
    dpx.mTimeCode = TimeWord(12 * 3600 + 11, twelve.mFormat);
    dpx.mTelevisionRate = Bits(12.0f);
    const FileTimecodeResult r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    ASSERT_TRUE(r) << Message(r);
    ASSERT_EQ(r.mCount, 1);
    ExpectStart(r.mTimecodes[0], twelve.mFormat, 12 * 3600 + 11);
}

// The television header's rate first, the film header's when it is unset, the caller's
// format when both are (the word's drop-frame flag choosing the counting of its rate).
TEST(DpxTimecode, RateFromEitherHeaderOrTheCallersFormat) {
    const TimecodeFormat& film = Format("24");
    const TimecodeFormat& tv = Format("25");
    Dpx dpx;
    dpx.mTimeCode = TimeWord(1000, tv);
    dpx.mTelevisionRate = Bits(25.0f);
    dpx.mFilmRate = Bits(24.0f);
    FileTimecodeResult r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    ASSERT_TRUE(r) << Message(r);
    ExpectStart(r.mTimecodes[0], tv, 1000);

    for (std::uint32_t unset : {kUnset, Bits(0.0f), Bits(std::numeric_limits<float>::quiet_NaN())}) {
        dpx.mTelevisionRate = unset;
        dpx.mTimeCode = TimeWord(1000, film);
        r = ReadAs(FileContainer::kDpx, dpx.Bytes());
        ASSERT_TRUE(r) << Message(r);
        ExpectStart(r.mTimecodes[0], film, 1000);
    }

    // No rate: the "25" row by default, else the caller's format or its other counting.
    dpx.mFilmRate = kUnset;
    dpx.mTimeCode = TimeWord(1000, tv);
    r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    ASSERT_TRUE(r) << Message(r);
    ExpectStart(r.mTimecodes[0], tv, 1000);
    const TimecodeFormat& df = Format("29.97df");
    const TimecodeFormat& ndf = Format("29.97ndf");
    for (const TimecodeFormat* given : {&df, &ndf}) {
        FileTimecodeOptions options;
        options.mFormat = given;
        dpx.mTimeCode = TimeWord(107892, df);
        r = ReadAs(FileContainer::kDpx, dpx.Bytes(), options);
        ASSERT_TRUE(r) << Message(r);
        ExpectStart(r.mTimecodes[0], df, 107892);
        dpx.mTimeCode = TimeWord(107892, ndf);
        r = ReadAs(FileContainer::kDpx, dpx.Bytes(), options);
        ASSERT_TRUE(r) << Message(r);
        ExpectStart(r.mTimecodes[0], ndf, 107892);
    }
    FileTimecodeOptions frames;
    frames.mFormat = &Format("frames");
    r = ReadAs(FileContainer::kDpx, dpx.Bytes(), frames);
    EXPECT_EQ(r.mError, FileTimecodeError::kBadOption);
    // A caller's format the time word cannot hold: more labels a second than its digits.
    FileTimecodeOptions fast;
    fast.mFormat = &Format("119.88ndf");
    r = ReadAs(FileContainer::kDpx, dpx.Bytes(), fast);
    EXPECT_EQ(r.mError, FileTimecodeError::kBadOption);
}

// No time code, or no television header: no timecode, and no error.
TEST(DpxTimecode, UnsetTimeCodeOrNoIndustryHeaderIsNoTimecode) {
    Dpx dpx;
    dpx.mTelevisionRate = Bits(25.0f);
    FileTimecodeResult r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    EXPECT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mCount, 0);
    EXPECT_EQ(r.mContainer, FileContainer::kDpx);

    // Without industry headers the image data starts where they would be: a word there is
    // pixels, never read as a time code.
    dpx.mTimeCode = TimeWord(90000, Format("25"));
    dpx.mIndustrySize = 0;
    dpx.mImageOffset = 1664;
    r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    EXPECT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mCount, 0);

    // Unset user bits are none.
    dpx.mIndustrySize = 384;
    dpx.mImageOffset = 2048;
    r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mTimecodes[0].mUserBits, std::nullopt);
}

// The source file name names the timecode, the input device name when it is empty; 8-bit
// text that is not UTF-8 is read as ISO 8859-1; a field without a NUL is whole.
TEST(DpxTimecode, Names) {
    Dpx dpx;
    dpx.mTimeCode = TimeWord(0, Format("25"));
    dpx.mSourceName = "A001C003_190101.mov";
    dpx.mDeviceName = "scanner";
    FileTimecodeResult r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mTimecodes[0].mName.View(), "A001C003_190101.mov");
    dpx.mSourceName.clear();
    r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    EXPECT_EQ(r.mTimecodes[0].mName.View(), "scanner");
    dpx.mDeviceName = "Bob\xe9";
    r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    EXPECT_EQ(r.mTimecodes[0].mName.View(), "Bob\xc3\xa9");
    dpx.mSourceName = std::string(100, 'n');
    r = ReadAs(FileContainer::kDpx, dpx.Bytes());
    EXPECT_EQ(r.mTimecodes[0].mName.View(), std::string(100, 'n'));
}

// ---------------------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------------------

// A word the format does not show, at the time code's offset.
TEST(DpxTimecode, WordsTheFormatDoesNotShowAreRefused) {
    struct Case {
        std::uint32_t mWord;
        float mRate;
        FileTimecodeError mError;
    };
    const Case cases[] = {
        {0x0A000000u, 25.0f, FileTimecodeError::kBadValue},              // hour units above 9
        {0x00000025u, 25.0f, FileTimecodeError::kBadValue},              // frame 25 at 25 fps
        {0x24000000u, 25.0f, FileTimecodeError::kBadValue},              // hour 24
        {0x00600000u, 25.0f, FileTimecodeError::kBadValue},              // minute 60
        {0x00000040u, 25.0f, FileTimecodeError::kBadValue},              // drop-frame bit, unused at 25
        {0x00000080u, 24.0f, FileTimecodeError::kBadValue},              // color-frame bit, unused at 24
        {0x00010040u, 29.97f, FileTimecodeError::kBadValue},             // 00;01;00;00, never shown
        {0x00000040u, 30.0f, FileTimecodeError::kDropFrameUnavailable},  // drop-frame at 30 fps
        {0x0000003Au, 60.0f, FileTimecodeError::kBadValue},              // frame units above 9
    };
    for (const Case& c : cases) {
        for (bool bigEndian : {true, false}) {
            Dpx dpx;
            dpx.mBigEndian = bigEndian;
            dpx.mTimeCode = c.mWord;
            dpx.mTelevisionRate = Bits(c.mRate);
            SCOPED_TRACE(testing::Message() << std::hex << c.mWord << " at " << c.mRate);
            ExpectRefused(ReadAs(FileContainer::kDpx, dpx.Bytes()), c.mError, kTelevision, "DPX television header");
        }
    }
}

// A rate no timecode format counts, or one between two, at the rate field's offset.
TEST(DpxTimecode, RatesNoFormatCountsAreRefused) {
    for (float rate : {12.5f, 23.99f, 29.985f, -24.0f, std::numeric_limits<float>::infinity(), 1000.0f, 0.5f}) {
        SCOPED_TRACE(rate);
        Dpx dpx;
        dpx.mTimeCode = 0;
        dpx.mTelevisionRate = Bits(rate);
        ExpectRefused(ReadAs(FileContainer::kDpx, dpx.Bytes()), FileTimecodeError::kUnsupportedRate, kTelevision + 20,
                      "DPX television header");
        dpx.mTelevisionRate = kUnset;
        dpx.mFilmRate = Bits(rate);
        ExpectRefused(ReadAs(FileContainer::kDpx, dpx.Bytes()), FileTimecodeError::kUnsupportedRate, kFilm + 60,
                      "DPX film header");
    }
}

// Sizes and offsets that disagree with the file or each other: 4 GiB sizes in a 2 KiB
// file, headers smaller than their fields, headers running into the image data.
TEST(DpxTimecode, SizesAndOffsetsAreCheckedAgainstTheFile) {
    struct Case {
        const char* mWhat;
        std::uint32_t mImageOffset, mGenericSize, mIndustrySize;
        FileTimecodeError mError;
        std::uint64_t mOffset;
        const char* mContext;
    };
    const Case cases[] = {
        {"image data past the end", 4000, 1664, 384, FileTimecodeError::kPastEnd, 4, "DPX file header"},
        {"image offset of 4 GiB", kUnset, 1664, 384, FileTimecodeError::kPastEnd, 4, "DPX file header"},
        {"generic header too small", 2048, 1663, 384, FileTimecodeError::kBadSize, 24, "DPX generic header"},
        {"generic header of 0", 2048, 0, 384, FileTimecodeError::kBadSize, 24, "DPX generic header"},
        {"generic header of 4 GiB", 2048, kUnset, 384, FileTimecodeError::kPastEnd, 24, "DPX generic header"},
        {"industry header too small", 2048, 1664, 256, FileTimecodeError::kBadSize, 28, "DPX industry header"},
        {"industry header of 4 GiB", 2048, 1664, kUnset, FileTimecodeError::kPastEnd, 28, "DPX industry header"},
        {"headers into the image", 2000, 1664, 384, FileTimecodeError::kPastEnd, 28, "DPX industry header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        for (bool bigEndian : {true, false}) {
            Dpx dpx;
            dpx.mBigEndian = bigEndian;
            dpx.mTimeCode = TimeWord(0, Format("25"));
            std::vector<std::uint8_t> bytes = dpx.Bytes();
            Put(bytes, 4, c.mImageOffset, bigEndian);
            Put(bytes, 24, c.mGenericSize, bigEndian);
            Put(bytes, 28, c.mIndustrySize, bigEndian);
            ExpectRefused(ReadAs(FileContainer::kDpx, bytes), c.mError, c.mOffset, c.mContext);
        }
    }
    // A generic header larger than its fields moves the industry header after it.
    Dpx moved;
    moved.mImageOffset = 2048 + 256;
    moved.mGenericSize = 1664 + 256;
    std::vector<std::uint8_t> bytes = moved.Bytes();
    std::fill(bytes.begin() + kTelevision, bytes.begin() + kTelevision + 256 + 128, 0xFF);
    Put(bytes, kTelevision + 256, TimeWord(4321, Format("25")), true);
    const FileTimecodeResult r = ReadAs(FileContainer::kDpx, bytes);
    ASSERT_TRUE(r) << Message(r);
    ASSERT_EQ(r.mCount, 1);
    ExpectStart(r.mTimecodes[0], Format("25"), 4321);
}

// A file cut at every byte of its headers: refused, at an offset inside what is left.
TEST(DpxTimecode, TruncatedAtEveryByteIsRefused) {
    Dpx dpx;
    dpx.mTimeCode = TimeWord(77, Format("25"));
    dpx.mImageBytes = 0;
    const std::vector<std::uint8_t> whole = dpx.Bytes();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const FileTimecodeResult r = ReadAs(FileContainer::kDpx, cut);
        ASSERT_FALSE(r) << "cut at " << size;
        if (size < 4) {
            EXPECT_EQ(r.mError, FileTimecodeError::kWrongContainer) << size;
        } else if (size < 32) {
            EXPECT_EQ(r.mError, FileTimecodeError::kTruncated) << size;
            EXPECT_EQ(r.mErrorOffset, 0u) << size;
        } else {
            EXPECT_EQ(r.mError, FileTimecodeError::kPastEnd) << size;
            EXPECT_EQ(r.mErrorOffset, 4u) << size;  // the image data's offset points past the end
        }
    }
    EXPECT_TRUE(ReadAs(FileContainer::kDpx, whole));
}

TEST(DpxTimecode, OtherContainersAndFailedReads) {
    const std::vector<std::uint8_t> exr = {0x76, 0x2f, 0x31, 0x01, 2, 0, 0, 0};
    FileTimecodeResult r = ReadAs(FileContainer::kDpx, exr);
    EXPECT_EQ(r.mError, FileTimecodeError::kWrongContainer);
    EXPECT_EQ(r.mContainer, FileContainer::kUnknown);

    Dpx dpx;
    dpx.mTimeCode = TimeWord(77, Format("25"));
    FailingSource failing(dpx.Bytes(), 100);
    r = ReadDpxTimecode(failing);
    EXPECT_EQ(r.mError, FileTimecodeError::kRead);
    EXPECT_EQ(r.mSystemError, EIO);

    // Sniffed and read the same through the dispatch, with one read of the source.
    ExactSource source(dpx.Bytes());
    r = ReadFileTimecode(source);
    ASSERT_TRUE(r) << Message(r);
    EXPECT_EQ(r.mContainer, FileContainer::kDpx);
    ASSERT_EQ(r.mCount, 1);
    EXPECT_EQ(r.mTimecodes[0].mFrame, 77);
    ExactSource once(dpx.Bytes());
    ASSERT_TRUE(ReadDpxTimecode(once));
    EXPECT_EQ(once.Reads(), 1u);
}

// ---------------------------------------------------------------------------------------
// FFmpeg
// ---------------------------------------------------------------------------------------

// FFmpeg's DPX: when it writes a television header, its time code reads as the label
// given; when it writes none (its image data then starts where the header would be), the
// file has no timecode.
TEST(DpxTimecode, FFmpegFile) {
    if (!HavePrograms({"ffmpeg"})) GTEST_SKIP() << "ffmpeg is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vemtari-dpx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "tc.dpx";
    const std::vector<std::string> command = {"ffmpeg",      "-nostdin",   "-loglevel",
                                              "error",       "-y",         "-f",
                                              "lavfi",       "-i",         "testsrc=size=32x32:rate=30000/1001",
                                              "-frames:v",   "1",          "-timecode",
                                              "01:02:03;04", file.string()};
    const ProgramOutput made = RunProgram(command);
    ASSERT_EQ(made.mStatus, 0) << made.mError;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(dir);
    ASSERT_GE(bytes.size(), 32u);
    const bool bigEndian = bytes[0] == 'S';
    const auto u32 = [&](std::size_t inAt) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t b = bytes[inAt + static_cast<std::size_t>(bigEndian ? i : 3 - i)];
            v = (v << 8) | b;
        }
        return v;
    };
    const FileTimecodeResult r = ReadAs(FileContainer::kDpx, bytes);
    ASSERT_TRUE(r) << Message(r);
    if (u32(28) < 384 || u32(24) + 256 + 4 > bytes.size() || u32(u32(24) + 256) == kUnset) {
        EXPECT_EQ(r.mCount, 0) << "ffmpeg wrote no television header time code";
        return;
    }
    ASSERT_EQ(r.mCount, 1);
    const TimecodeLabel& label = r.mTimecodes[0].mLabel;
    EXPECT_EQ(label.mHours, 1u);
    EXPECT_EQ(label.mMinutes, 2u);
    EXPECT_EQ(label.mSeconds, 3u);
    EXPECT_EQ(label.mFrames, 4u);
}

// FFmpeg's DPX decoder reads the television header's time code too: the files written
// here give it the labels they give this reader, at every rate, drop-frame included.
TEST(DpxTimecode, FFprobeReadsTheSameLabels) {
    if (!HavePrograms({"ffprobe"})) GTEST_SKIP() << "ffprobe is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vemtari-dpx-probe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const RateCase rates[] = {{"23.976", 23.976f},  {"24", 24.0f},       {"25", 25.0f},
                              {"29.97ndf", 29.97f}, {"29.97df", 29.97f}, {"30", 30.0f},
                              {"50", 50.0f},        {"59.94df", 59.94f}, {"60", 60.0f}};
    for (const RateCase& rate : rates) {
        const TimecodeFormat& format = Format(rate.mFormat);
        Generator random{static_cast<std::uint64_t>(format.mTicksPerFrame) + 3};
        for (int i = 0; i < 3; ++i) {
            const std::int64_t frame = i == 0 ? format.LabelsPerDay() - 1 : random.Frame(format);
            Dpx dpx;
            dpx.mBigEndian = (i & 1) != 0;
            dpx.mPicture = true;
            dpx.mImageBytes = 4 * 4 * 3;
            dpx.mTimeCode = TimeWord(frame, format);
            dpx.mTelevisionRate = Bits(rate.mRate);
            const std::vector<std::uint8_t> bytes = dpx.Bytes();
            const FileTimecodeResult r = ReadAs(FileContainer::kDpx, bytes);
            ASSERT_TRUE(r) << Message(r);
            const TimecodeLabel& label = r.mTimecodes[0].mLabel;
            const std::string ours = FFmpegLabel(label, format.IsDropFrame());
            const std::filesystem::path file = dir / "frame.dpx";
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            const std::string theirs = RunProgram({"ffprobe", "-v", "error", "-show_entries", "frame_tags=timecode",
                                                   "-of", "default=noprint_wrappers=1:nokey=1", file.string()})
                                           .mOut;
            EXPECT_EQ(theirs, ours + "\n") << rate.mFormat << " frame " << frame;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
