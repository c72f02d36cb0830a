// Buffer sizes: the layout predicates, bytes per row and per frame of every layout, the
// fixed DV frames, the DV frame checks, and the assertions with their order.
#include <vemtari/PixelFormat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ReportCapture.h"

namespace vemtari {
namespace {

// Checks how a pixel format and its dimensions become byte counts, using tables of worked sizes
// and a walk over the whole catalogue. A format falls into one of three layouts, uncompressed, DV
// or planar MPEG-2, and the layout decides the path: uncompressed frames go through the row size,
// DV frames are constants, planar frames have their own formula. A result of 0 means there is no
// size and comes with an assertion, so the tests with valid input demand an empty capture and the
// others an exact list of reports. The DV checks at the end cover the dimensions and ratios that
// the constant frame sizes ignore.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The properties of a packed word, for formats outside the catalogue.
PixelFormat Custom(std::uint32_t inWord) {
    // The four-character code is the same for each custom format, so a predicate that gives
    // different answers for two of them must be reading the property word.
    return PixelFormat(MakeFourCC("test"), PixelFormatProperties::FromWord(inWord));
}

// Labels a format in failure messages with its four characters, lowest byte first, and its
// property word in hex. The word is needed because custom formats share one code.
std::string Name(PixelFormat inFormat) {
    char text[48];
    std::snprintf(text, sizeof text, "%c%c%c%c (0x%X)", static_cast<char>(inFormat.mFourCC & 0xFF),
                  static_cast<char>((inFormat.mFourCC >> 8) & 0xFF), static_cast<char>((inFormat.mFourCC >> 16) & 0xFF),
                  static_cast<char>(inFormat.mFourCC >> 24), static_cast<unsigned>(inFormat.mProperties.GetWord()));
    return text;
}

using Conditions = std::vector<std::string>;

// Layouts --------------------------------------------------------------------------------

TEST(PixelFormatSize, CatalogueFallsIntoItsLayouts) {
    // The three layouts must not overlap and must leave nothing out: 8 + 49 + 4 makes 61 formats
    // in all. v210 and packed 4:2:2 are counted but kept out of the sum, since they are finer
    // divisions and not layouts of their own. A format added to the catalogue changes these
    // totals.
    int dv = 0, uncompressed = 0, v210 = 0, packed422 = 0, mpeg2 = 0;
    for (const PixelFormat* format = AllPixelFormatsBegin(); format != AllPixelFormatsEnd(); ++format) {
        dv += IsDV(*format) ? 1 : 0;
        uncompressed += IsUncompressed(*format) ? 1 : 0;
        v210 += IsV210(*format) ? 1 : 0;
        packed422 += Is422(*format) ? 1 : 0;
        mpeg2 += IsMPEG2Planar(*format) ? 1 : 0;
        // Exactly one, not at least one: with two matching layouts the size would depend on which
        // is tested first, and with none the format would have no size.
        const int layouts =
            (IsDV(*format) ? 1 : 0) + (IsUncompressed(*format) ? 1 : 0) + (IsMPEG2Planar(*format) ? 1 : 0);
        EXPECT_EQ(layouts, 1) << Name(*format);
    }
    EXPECT_EQ(dv, 8);
    EXPECT_EQ(uncompressed, 49);
    EXPECT_EQ(v210, 2);
    EXPECT_EQ(packed422, 10);
    EXPECT_EQ(mpeg2, 4);
}

TEST(PixelFormatSize, PredicatesReadOnlyTheirFields) {
    // v210 whatever its order, alpha, colorimetry and linearity.
    EXPECT_TRUE(IsV210(Custom(0x20203 | 0x800 | 0x1C0 | 0x20 | 0x1000)));
    // Each rejected word here differs from the accepted base 0x20203 in a single bit, so a failure
    // points to the one field that the predicate overlooked.
    EXPECT_FALSE(IsV210(Custom(0x20203 | 0x10))) << "floating point";
    EXPECT_FALSE(IsV210(Custom(0x20202))) << "RGB";
    EXPECT_FALSE(IsV210(Custom(0x22203))) << "compressed";
    // Planar MPEG-2 needs YUV, an MPEG-2 compression and 4:2:0.
    EXPECT_TRUE(IsMPEG2Planar(Custom(0x32601)));
    // The same method as for v210: one bit away from 0x32601 in each line. 0x32401 turns the
    // subsampling field from 3 into 2, which is no longer 4:2:0.
    EXPECT_FALSE(IsMPEG2Planar(Custom(0x32600))) << "RGB";
    EXPECT_FALSE(IsMPEG2Planar(Custom(0x32401))) << "not 4:2:0";
    EXPECT_FALSE(IsMPEG2Planar(Custom(0x30601))) << "DV50 compression";
    EXPECT_FALSE(IsDV(kPixelFormat_Any));
    EXPECT_FALSE(IsDV(Custom(0x32601)));
    EXPECT_FALSE(IsUncompressed(kPixelFormat_Invalid));
}

TEST(PixelFormatSize, BytesPerPixelByDepthAndSubsampling) {
    struct Case {
        // The value of the depth field in the property word, not a number of bits.
        std::uint32_t depth;
        std::int32_t full;        // 4:4:4:4
        std::int32_t subsampled;  // 4:2:2, compressed and 4:2:0 alike
    };
    // Field values without a whole number of bytes per pixel give 0. Value 1 is among them, and it
    // is the depth of v210, whose rows are therefore counted in groups of six pixels and not
    // through this function.
    const Case cases[] = {{0, 4, 2}, {1, 0, 0}, {2, 8, 8}, {3, 0, 0}, {4, 0, 0}, {5, 16, 8}, {6, 0, 0}, {7, 0, 0}};
    for (const Case& c : cases) {
        for (std::uint32_t subsampling = 0; subsampling < 4; ++subsampling) {
            // Depth sits at bit 1 and subsampling at bit 9. Depth 5 with subsampling 1 gives
            // 0x20000 + 0xA + 0x200 = 0x2020A, for which 8 bytes are expected.
            const PixelFormat format = Custom(0x20000 | (c.depth << 1) | (subsampling << 9));
            EXPECT_EQ(BytesPerPixel(format), subsampling == 0 ? c.full : c.subsampled)
                << "depth " << c.depth << " subsampling " << subsampling;
        }
    }
}

// Row bytes ------------------------------------------------------------------------------

struct RowCase {
    PixelFormat format;
    std::int32_t width;
    // Held in 64 bits like the function's result, although a valid row never exceeds the signed
    // 32-bit range.
    std::uint64_t rowBytes;
};

TEST(PixelFormatSize, RowBytesOfEachLayout) {
    // Traced examples: 17 BGRA pixels take 68 bytes and align to 128. 721 UYVY pixels round up to
    // 722 and take 1444. 49 v210 pixels start a ninth group, 144 bytes, and align to 256. 1280
    // v210 pixels need 214 groups, 3424 bytes, and align to 3456.
    const RowCase cases[] = {
        // 4:4:4:4: BytesPerPixel x width, aligned up to 64.
        {kPixelFormat_BGRA_4444_8u, 720, 2880},
        {kPixelFormat_BGRA_4444_8u, 17, 128},
        {kPixelFormat_BGRA_4444_8u, 16, 64},
        {kPixelFormat_BGRA_4444_8u, 1, 64},
        {kPixelFormat_VUYX_4444_8u_709, 1920, 7680},
        {kPixelFormat_BGRA_4444_32f, 720, 11520},
        {kPixelFormat_BGRA_4444_32f, 17, 320},
        {kPixelFormat_XRGB_4444_32f_Linear, 1, 64},
        {kPixelFormat_BGRA_4444_15u, 720, 5760},
        {kPixelFormat_ARGB_4444_15u, 9, 128},
        // 4:2:2: the width rounded up to even times BytesPerPixel, not aligned.
        {kPixelFormat_UYVY_422_8u, 720, 1440},
        {kPixelFormat_UYVY_422_8u, 721, 1444},
        {kPixelFormat_UYVY_422_8u, 1, 4},
        {kPixelFormat_YUYV_422_8u_709, 3, 8},
        {kPixelFormat_YUYV_422_32f, 720, 5760},
        {kPixelFormat_YUYV_422_32f, 721, 5776},
        {kPixelFormat_UYVY_422_32f_709, 1, 16},
        // v210: 16 bytes per started group of six pixels, aligned up to 128.
        {kPixelFormat_V210_422_10u, 1920, 5120},
        {kPixelFormat_V210_422_10u, 1280, 3456},
        {kPixelFormat_V210_422_10u, 720, 1920},
        {kPixelFormat_V210_422_10u, 48, 128},
        {kPixelFormat_V210_422_10u, 49, 256},
        {kPixelFormat_V210_422_10u, 1, 128},
        {kPixelFormat_V210_422_10u_709, 1920, 5120},
        {kPixelFormat_V210_422_10u_709, 49, 256},
        // The widest rows that still fit a signed 32-bit count.
        {kPixelFormat_BGRA_4444_8u, 536870896, 2147483584},
        {kPixelFormat_BGRA_4444_32f, 134217724, 2147483584},
        {kPixelFormat_UYVY_422_8u, 1073741822, 2147483644},
        {kPixelFormat_V210_422_10u, 805306320, 2147483520},
    };
    test::ReportCapture capture;
    for (const RowCase& c : cases)
        EXPECT_EQ(UncompressedPixelFormatRowBytes(c.format, c.width), c.rowBytes) << Name(c.format) << " " << c.width;
    EXPECT_EQ(capture.Count(), 0u);
}

// No row size: compressed formats, the special formats, an empty row, a negative width
// and a row beyond the signed 32-bit range each give 0 with one assertion.
TEST(PixelFormatSize, RowBytesWithoutASizeAreZeroAndReported) {
    // The limit applies after alignment. 536870897 BGRA pixels need 2147483588 bytes, which still
    // fits, but aligning to 64 gives 2^31 and so no size. For UYVY, rounding a width of 2^31 - 1
    // up to even already leaves the 32-bit range, so that step needs a wider type.
    std::vector<RowCase> cases = {
        {kPixelFormat_Any, 720, 0},
        {kPixelFormat_Invalid, 720, 0},
        {PixelFormat(MakeFourCC("@abc"), kPixelFormatProperties_UnknownCompressed), 720, 0},
        {Custom(0x20002), 720, 0},  // 10-bit RGB 4:4:4:4 has no packed size
        {kPixelFormat_BGRA_4444_8u, 0, 0},
        {kPixelFormat_UYVY_422_8u, 0, 0},
        {kPixelFormat_V210_422_10u, 0, 0},
        {kPixelFormat_BGRA_4444_8u, -1, 0},
        {kPixelFormat_V210_422_10u, kMin, 0},
        {kPixelFormat_BGRA_4444_8u, 536870897, 0},
        {kPixelFormat_BGRA_4444_32f, 134217725, 0},
        {kPixelFormat_BGRA_4444_32f, kMax, 0},
        {kPixelFormat_UYVY_422_8u, 1073741823, 0},
        {kPixelFormat_UYVY_422_8u, kMax, 0},
        {kPixelFormat_V210_422_10u, 805306321, 0},
        {kPixelFormat_V210_422_10u, kMax, 0},
    };
    // Adds the DV and planar MPEG-2 formats of the catalogue. Their frames have a size but their
    // rows do not, so asking for a row is an error even for a valid format.
    for (const PixelFormat* format = AllPixelFormatsBegin(); format != AllPixelFormatsEnd(); ++format)
        if (!IsUncompressed(*format)) cases.push_back({*format, 720, 0});

    test::ReportCapture capture;
    for (const RowCase& c : cases) {
        EXPECT_EQ(UncompressedPixelFormatRowBytes(c.format, c.width), 0u) << Name(c.format) << " " << c.width;
        // Taking the reports empties the capture, so each case is judged by its own call.
        const auto reports = capture.Take();
        // Fatal on purpose: the lines after it read the first element, which does not exist if
        // nothing was reported.
        ASSERT_EQ(reports.size(), 1u) << Name(c.format) << " " << c.width;
        EXPECT_EQ(reports[0].kind, orlisk::debug::Report::Kind::Assertion);
        EXPECT_EQ(reports[0].condition, "rowBytes != 0");
        EXPECT_EQ(reports[0].message, "");
        EXPECT_EQ(reports[0].function, "vemtari::UncompressedPixelFormatRowBytes");
    }
}

// Frame bytes ----------------------------------------------------------------------------

struct FrameCase {
    PixelFormat format;
    std::int32_t width;
    std::int32_t height;
    // Needs 64 bits: the widest BGRA row times the largest height is about 4.6 x 10^18, still
    // below the signed 64-bit limit.
    std::uint64_t frameBytes;
};

TEST(PixelFormatSize, FrameBytesOfEachLayout) {
    // Planar examples: at 720 wide the two terms are 384 and 768, so 1152 bytes times 480 rows is
    // 552960. At 1920 x 1080 they are 1024 and 1920, and 2944 times 1088 is 3203072. The DV rows
    // with zero or negative dimensions show that the size function does not validate them;
    // IsRectValidForFormat is the check for that.
    const FrameCase cases[] = {
        // Uncompressed: row bytes times height, in 64 bits.
        {kPixelFormat_BGRA_4444_8u, 720, 480, 1382400},
        {kPixelFormat_BGRA_4444_8u, 17, 3, 384},
        {kPixelFormat_UYVY_422_8u, 721, 486, 1444 * 486},
        {kPixelFormat_V210_422_10u, 1920, 1080, 5120 * 1080},
        {kPixelFormat_BGRA_4444_32f, 1, 1, 64},
        {kPixelFormat_BGRA_4444_8u, 100000, 100000, 40000000000},  // beyond 32 bits
        {kPixelFormat_BGRA_4444_8u, 536870896, kMax, 4611685878840950848},
        // DV: the fixed frame, whatever the dimensions.
        {kPixelFormat_NTSCDV25, 720, 480, 120000},
        {kPixelFormat_NTSCDV25, 1920, 1080, 120000},
        {kPixelFormat_NTSCDV25, 0, 0, 120000},
        {kPixelFormat_NTSCDV25, kMin, -1, 120000},
        {kPixelFormat_PALDV25, 720, 576, 144000},
        {kPixelFormat_NTSCDV50, 720, 480, 240000},
        {kPixelFormat_PALDV50, 720, 576, 288000},
        {kPixelFormat_NTSC_DV100_720p, 960, 720, 240000},
        {kPixelFormat_PAL_DV100_720p, 960, 720, 288000},
        {kPixelFormat_NTSC_DV100_1080i, 1280, 1080, 480000},
        {kPixelFormat_PAL_DV100_1080i, 1440, 1080, 576000},
        // Planar MPEG-2: (align128(w / 2) + align128(w)) x align32(h).
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 720, 480, 552960},
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 720, 576, 663552},
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 1920, 1080, 3203072},  // height 1088
        {kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, 1920, 1080, 3203072},
        {kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, 720, 480, 552960},
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 1, 1, 4096},  // 0 + 128 bytes, 32 rows
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, 256, 32, 12288},
    };
    test::ReportCapture capture;
    for (const FrameCase& c : cases)
        EXPECT_EQ(PixelFormatSize(c.format, c.width, c.height), c.frameBytes)
            << Name(c.format) << " " << c.width << " x " << c.height;
    EXPECT_EQ(capture.Count(), 0u);
}

// Every catalogue format has a frame size at a common frame size.
TEST(PixelFormatSize, EveryCatalogueFormatHasAFrameSize) {
    test::ReportCapture capture;
    for (const PixelFormat* format = AllPixelFormatsBegin(); format != AllPixelFormatsEnd(); ++format) {
        const std::uint64_t size = PixelFormatSize(*format, 720, 480);
        // 120000 bytes, the NTSC DV25 frame, is the smallest size in the catalogue at these
        // dimensions. A lower result would mean a lost plane or a wrong branch.
        EXPECT_GE(size, 120000u) << Name(*format);
        // Ties the two functions together: a frame is its aligned rows with nothing added between
        // or after them.
        if (IsUncompressed(*format)) {
            EXPECT_EQ(size, UncompressedPixelFormatRowBytes(*format, 720) * 480) << Name(*format);
        }
    }
    EXPECT_EQ(capture.Count(), 0u);
}

// Which assertions a frame without a size reports, in order: the row's first when a row
// was computed, then the frame's.
TEST(PixelFormatSize, FrameBytesWithoutASizeAreZeroAndReportedInOrder) {
    struct Case {
        FrameCase frame;
        // The full expected list, so a missing, extra or swapped report fails the case.
        Conditions reports;
    };
    // Used when no row was computed, or when the row was fine and the height was not: 720 x 0 BGRA
    // has a valid row of 2880 bytes and fails only as a frame.
    const Conditions frameOnly{"bufferSize != 0"};
    // A bad width of an uncompressed format fails twice, because the row function reports and
    // returns 0 and the frame function then reports its own zero. Planar formats never reach the
    // row function, so their bad widths give just the frame's report.
    const Conditions rowThenFrame{"rowBytes != 0", "bufferSize != 0"};
    const Case cases[] = {
        {{kPixelFormat_Invalid, 720, 480, 0}, frameOnly},
        {{kPixelFormat_Any, 720, 480, 0}, frameOnly},
        {{PixelFormat(MakeFourCC("@abc"), kPixelFormatProperties_UnknownCompressed), 720, 480, 0}, frameOnly},
        {{PixelFormat(MakeFourCC("avc1"), kPixelFormatProperties_UnknownCompressed), 720, 480, 0}, frameOnly},
        {{Custom(0x32600), 720, 480, 0}, frameOnly},  // RGB with an MPEG-2 compression
        {{kPixelFormat_BGRA_4444_8u, 0, 480, 0}, rowThenFrame},
        {{kPixelFormat_BGRA_4444_8u, -720, 480, 0}, rowThenFrame},
        {{kPixelFormat_BGRA_4444_32f, kMax, 480, 0}, rowThenFrame},
        {{kPixelFormat_BGRA_4444_8u, 720, 0, 0}, frameOnly},
        {{kPixelFormat_BGRA_4444_8u, 720, -480, 0}, frameOnly},
        {{kPixelFormat_UYVY_422_8u, 720, kMin, 0}, frameOnly},
        {{kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 0, 0, 0}, frameOnly},
        {{kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 720, 0, 0}, frameOnly},
        {{kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, -720, 480, 0}, frameOnly},
        {{kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 720, -480, 0}, frameOnly},
        {{kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 720, kMax, 0}, frameOnly},  // height 2^31
        {{kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, kMax, 480, 0}, frameOnly},  // rows 3 x 2^30
    };
    test::ReportCapture capture;
    for (const Case& c : cases) {
        const FrameCase& f = c.frame;
        EXPECT_EQ(PixelFormatSize(f.format, f.width, f.height), 0u)
            << Name(f.format) << " " << f.width << " x " << f.height;
        const auto reports = capture.Take();
        // Collects the conditions in the order they arrived. Comparing the whole list afterwards
        // checks count and order at once.
        Conditions conditions;
        for (const auto& report : reports) {
            conditions.push_back(report.condition);
            // Each condition belongs to one function, so the expected name follows from the
            // condition. It shows that the row's report comes from the row function and is not
            // repeated under the frame's name.
            EXPECT_EQ(report.function, report.condition == "rowBytes != 0" ? "vemtari::UncompressedPixelFormatRowBytes"
                                                                           : "vemtari::PixelFormatSize");
        }
        EXPECT_EQ(conditions, c.reports) << Name(f.format) << " " << f.width << " x " << f.height;
    }
}

// DV frames ------------------------------------------------------------------------------

TEST(PixelFormatSize, FixedSizedFormatDimensionsOfEachDVFormat) {
    struct Case {
        PixelFormat format;
        std::int32_t width;
        std::int32_t height;
    };
    // These are stored sizes, which can be narrower than the picture as shown: 1280 columns at a
    // ratio of 3/2 and 1440 columns at 4/3 both make 1920 square pixels.
    const Case cases[] = {
        {kPixelFormat_NTSCDV25, 720, 480},           {kPixelFormat_PALDV25, 720, 576},
        {kPixelFormat_NTSCDV50, 720, 480},           {kPixelFormat_PALDV50, 720, 576},
        {kPixelFormat_NTSC_DV100_720p, 960, 720},    {kPixelFormat_PAL_DV100_720p, 960, 720},
        {kPixelFormat_NTSC_DV100_1080i, 1280, 1080}, {kPixelFormat_PAL_DV100_1080i, 1440, 1080},
    };
    test::ReportCapture capture;
    for (const Case& c : cases) {
        // A start value that no case expects, so an output left unwritten cannot pass as a correct
        // result.
        std::int32_t width = -7;
        std::int32_t height = -7;
        FixedSizedFormatDimensions(c.format, width, height);
        EXPECT_EQ(width, c.width) << Name(c.format);
        EXPECT_EQ(height, c.height) << Name(c.format);
    }
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(PixelFormatSize, FixedSizedFormatDimensionsOfOtherFormatsReportsAndWritesNothing) {
    const PixelFormat others[] = {kPixelFormat_BGRA_4444_8u, kPixelFormat_Any, kPixelFormat_Invalid,
                                  kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
                                  PixelFormat(MakeFourCC("@abc"), kPixelFormatProperties_UnknownCompressed)};
    test::ReportCapture capture;
    for (const PixelFormat& format : others) {
        // For a format that is not DV the outputs keep the caller's values. A caller that does not
        // test IsDV first has to set them beforehand, or it reads whatever was there.
        std::int32_t width = 123;
        std::int32_t height = 456;
        FixedSizedFormatDimensions(format, width, height);
        EXPECT_EQ(width, 123) << Name(format);
        EXPECT_EQ(height, 456) << Name(format);
        // Runs inside the loop so that each format must give its own report; a total at the end
        // could hide one silent format and one that reports twice.
        test::ExpectOneAssertion(capture, "IsDV(inPixelFormat)", "vemtari::FixedSizedFormatDimensions");
    }
}

TEST(PixelFormatSize, IsRectValidForFormatChecksDVFramesAndRatios) {
    struct Case {
        PixelFormat format;
        std::int32_t width;
        std::int32_t height;
        PixelAspectRatio ratio;
        bool valid;
    };
    // For DV both the exact size and the ratio must match, and the ratio by tolerant equality:
    // 128/117 passes as 768/702 and 1000/1001 passes as square, while 59/54 is 0.001425 off and
    // fails. The 720-wide formats accept a normal and a wide ratio. For other formats the answer
    // is true even for a width of -1, so true does not mean that the dimensions are usable.
    const Case cases[] = {
        {kPixelFormat_NTSCDV25, 720, 480, kPixelAspectRatio_DVNTSC, true},
        {kPixelFormat_NTSCDV25, 720, 480, kPixelAspectRatio_DVNTSCWide, true},
        {kPixelFormat_NTSCDV25, 720, 480, {9, 10}, false},  // the legacy ratio is 0.009 off
        {kPixelFormat_NTSCDV25, 720, 480, kPixelAspectRatio_Square, false},
        {kPixelFormat_NTSCDV25, 720, 486, kPixelAspectRatio_DVNTSC, false},
        {kPixelFormat_NTSCDV25, 720, 576, kPixelAspectRatio_DVPAL, false},
        {kPixelFormat_NTSCDV50, 720, 480, kPixelAspectRatio_DVNTSCWide, true},
        {kPixelFormat_PALDV25, 720, 576, kPixelAspectRatio_DVPAL, true},
        {kPixelFormat_PALDV25, 720, 576, {128, 117}, true},  // 768/702 reduced
        {kPixelFormat_PALDV25, 720, 576, kPixelAspectRatio_DVPAL_TooPrecise, false},
        {kPixelFormat_PALDV50, 720, 576, kPixelAspectRatio_DVPALWide, true},
        {kPixelFormat_PALDV50, 720, 576, kPixelAspectRatio_DVNTSC, false},
        {kPixelFormat_NTSC_DV100_720p, 960, 720, kPixelAspectRatio_Square, true},
        {kPixelFormat_PAL_DV100_720p, 960, 720, {1000, 1001}, true},
        {kPixelFormat_PAL_DV100_720p, 1280, 720, kPixelAspectRatio_Square, false},
        {kPixelFormat_PAL_DV100_1080i, 1440, 1080, {4, 3}, true},
        {kPixelFormat_PAL_DV100_1080i, 1440, 1080, kPixelAspectRatio_DVCProHD, false},
        {kPixelFormat_NTSC_DV100_1080i, 1280, 1080, {3, 2}, true},
        {kPixelFormat_NTSC_DV100_1080i, 1440, 1080, {3, 2}, false},
        {kPixelFormat_NTSCDV25, 720, 480, kPixelAspectRatio_Unknown, false},
        {kPixelFormat_NTSCDV25, 720, 480, {5, 0}, false},
        // Any other format, whatever the size and ratio.
        {kPixelFormat_BGRA_4444_8u, -1, 0, kPixelAspectRatio_Unknown, true},
        {kPixelFormat_Invalid, 720, 480, {5, 0}, true},
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 1, 1, kPixelAspectRatio_Anamorphic, true},
    };
    test::ReportCapture capture;
    for (const Case& c : cases)
        EXPECT_EQ(IsRectValidForFormat(c.format, c.width, c.height, c.ratio), c.valid)
            << Name(c.format) << " " << c.width << " x " << c.height << " at " << c.ratio.GetNumerator() << "/"
            << c.ratio.GetDenominator();
    // The 0/2 and 5/0 rows make this meaningful. Equality settles them by their integers, whereas
    // a comparison of decimal values would have reported.
    EXPECT_EQ(capture.Count(), 0u);
}

// Each of the three sites has its own flag. Run in a child process, since a silenced
// site stays silent for the rest of the process.
TEST(PixelFormatSizeDeathTest, SitesAreSilencedSeparately) {
    // The child runs the test binary afresh, so it starts with its own set of site flags, and
    // silencing them there does not affect the tests that follow in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The order of calls matters. The first call silences the row site, so the zero width in the
    // second can report only as a frame, which in turn silences the frame site. The third call
    // must then be silent, and the last shows that the dimensions site still has its flag unset.
    // The exit code carries the combined result to the parent.
    EXPECT_EXIT(
        {
            test::ReportCapture capture;
            capture.SilenceSites(true);
            (void)UncompressedPixelFormatRowBytes(kPixelFormat_Any, 720);
            const bool rowFirst = capture.Take().size() == 1;
            (void)PixelFormatSize(kPixelFormat_BGRA_4444_8u, 0, 480);  // row silenced: only the frame reports
            const auto frame = capture.Take();
            const bool frameOnce = frame.size() == 1 && frame[0].condition == "bufferSize != 0";
            (void)PixelFormatSize(kPixelFormat_Any, 720, 480);
            const bool frameSilenced = capture.Take().empty();
            std::int32_t width = 0;
            std::int32_t height = 0;
            FixedSizedFormatDimensions(kPixelFormat_Any, width, height);
            const bool dvReports = capture.Take().size() == 1;
            std::exit(rowFirst && frameOnce && frameSilenced && dvReports ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vemtari
