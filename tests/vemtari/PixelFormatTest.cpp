// The pixel format catalogue: the packed properties word, the exported constants, the
// catalogue's order, and the two lookups between FourCCs and properties.
#include <vemtari/PixelFormat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>

namespace vemtari {
namespace {

// The word packs ten fields plus unused bits into 32 bits, and a format is a 32-bit FourCC
// followed by that word, so 8 bytes leaves no room for padding. A new field has to come out of the
// unused bits, or this fails to compile.
static_assert(std::is_trivially_copyable_v<PixelFormatProperties> && sizeof(PixelFormatProperties) == 4);
static_assert(std::is_trivially_copyable_v<PixelFormat> && sizeof(PixelFormat) == 8);
// A raw word must go through FromWord. If a plain number converted implicitly, it would be taken
// as a kind and cut to two bits, so 0x20040 would silently become kind 0.
static_assert(!std::is_convertible_v<std::uint32_t, PixelFormatProperties>, "the kind constructor is explicit");
// The first character lands in the least significant byte: 'b' is 0x62, 'a' 0x61, 'd' 0x64 and 'f'
// 0x66, which reads as 0x66646162.
static_assert(MakeFourCC("badf") == kPixelFormatFourCC_Invalid && kPixelFormatFourCC_Invalid == 0x66646162);
static_assert(kPixelFormatFourCC_Any == 0);
// Both constructors work in constant expressions.
static_assert(PixelFormatProperties(kColorSpace_RGB, kChannelBitDepth_32, 1, kColorimetry_601, kAlpha_Straight,
                                    kSubsampling_4444, kChannelOrder_BGRA, 1, kCompression_None, kKind_Specific)
                  .GetWord() == 0x2105A);
// Kind any is 2, giving 0x40000 at bit 17. The kind constructor also fills the compression field
// with 15, which adds 0x1E000.
static_assert(PixelFormatProperties(kKind_Any).GetWord() == 0x5E000);

// Words are compared as hex text so that a failed check prints digits that can be read against the
// tables. The longest result, "0x" with eight digits and the terminator, takes 11 of the 16
// characters.
std::string Hex(std::uint32_t inValue) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(inValue));
    return text;
}

// The characters of a FourCC, first character (least significant byte) first.
std::string Code(std::uint32_t inFourCC) {
    std::string code;
    // Shifting by 8 * i walks up from the lowest byte, so 0x66646162 gives "badf". The result has
    // four characters even when some bytes are zero.
    for (int i = 0; i < 4; ++i) code += static_cast<char>((inFourCC >> (8 * i)) & 0xFFu);
    return code;
}

// The properties word --------------------------------------------------------------------

TEST(PixelFormatProperties, EachFieldHasItsBits) {
    struct FieldCase {
        const char* field;
        PixelFormatProperties properties;  // that field at its largest value, the rest 0
        std::uint32_t word;
    };
    // Each word is the field's largest value shifted to the field's lowest bit, for example 15 <<
    // 13 = 0x1E000 for the compression. The ten words share no bit and together fill 0x7FFFF, so a
    // field that moves or grows breaks at least one row.
    const FieldCase cases[] = {
        {"mColorSpace", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x1},
        {"mChannelBitDepth", {0, 7, 0, 0, 0, 0, 0, 0, 0, 0}, 0xE},
        {"mIsFloat", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 0x10},
        {"mColorimetry", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 0x20},
        {"mAlpha", {0, 0, 0, 0, 7, 0, 0, 0, 0, 0}, 0x1C0},
        {"mSubsampling", {0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, 0x600},
        {"mChannelOrder", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 0x800},
        {"mIsLinear", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, 0x1000},
        {"mCompression", {0, 0, 0, 0, 0, 0, 0, 0, 15, 0}, 0x1E000},
        {"mKind", {0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 0x60000},
    };
    for (const FieldCase& c : cases) {
        // The row is checked in both directions: the constructor packs the fields into the word,
        // then FromWord must unpack the word into equal properties.
        EXPECT_EQ(Hex(c.properties.GetWord()), Hex(c.word)) << c.field;
        EXPECT_EQ(PixelFormatProperties::FromWord(c.word), c.properties) << c.field;
    }
}

TEST(PixelFormatProperties, ConstructorsCutValuesToTheirFields) {
    const std::uint32_t all = 0xFFFFFFFF;
    // The ten fields take 19 bits, so the largest possible word is 0x7FFFF. Anything above that
    // would mean an oversized argument had reached the unused bits.
    EXPECT_EQ(Hex(PixelFormatProperties(all, all, all, all, all, all, all, all, all, all).GetWord()), "0x7FFFF");
    // 9 = 0b1001 in the 3-bit depth is 1; 17 in the 4-bit compression is 1; 6 in the kind is 2.
    const PixelFormatProperties cut(3, 9, 2, 2, 8, 4, 2, 2, 17, 6);
    // 3 is 0b11, and the one-bit field keeps the low 1.
    EXPECT_EQ(cut.mColorSpace, 1u);
    EXPECT_EQ(cut.mChannelBitDepth, 1u);
    // 2 is 0b10, so a one-bit field keeps 0: values are cut to their low bits, not clamped to the
    // largest value or turned into true.
    EXPECT_EQ(cut.mIsFloat, 0u);
    // 8 needs a fourth bit, so the three-bit alpha is left with 0. In the same way 4 leaves 0 in
    // the two-bit subsampling below.
    EXPECT_EQ(cut.mAlpha, 0u);
    EXPECT_EQ(cut.mSubsampling, 0u);
    EXPECT_EQ(cut.mCompression, 1u);
    EXPECT_EQ(cut.mKind, 2u);
    // 6 is 0b110 and keeps 0b10, which is kind any, so the word equals that of kKind_Any.
    EXPECT_EQ(Hex(PixelFormatProperties(6).GetWord()), "0x5E000") << "the kind constructor keeps the low two bits";
    // Kind invalid is 0, so just the compression value 15 shows in the word.
    EXPECT_EQ(Hex(PixelFormatProperties(kKind_Invalid).GetWord()), "0x1E000");
}

TEST(PixelFormatProperties, EveryWordRoundTrips) {
    // This runs through all 524288 values of the 19 used bits. The checks are ASSERTs so that a
    // broken layout stops at the first bad word instead of reporting each one.
    for (std::uint32_t word = 0; word < (1u << 19); ++word) {
        const PixelFormatProperties properties = PixelFormatProperties::FromWord(word);
        ASSERT_EQ(properties.GetWord(), word);
        ASSERT_EQ(properties.mUnused, 0u);
    }
    EXPECT_EQ(PixelFormatProperties::FromWord(0xFFF80000u).GetWord(), 0u) << "bits 19 to 31 are dropped";
}

TEST(PixelFormatProperties, EqualityComparesWholeWords) {
    const PixelFormatProperties bgra = kPixelFormat_BGRA_4444_8u.mProperties;
    PixelFormatProperties linear = bgra;
    // One changed bit, 0x20040 against 0x21040, must be enough to make two values differ.
    linear.mIsLinear = 1;
    EXPECT_TRUE(bgra == bgra);
    EXPECT_FALSE(bgra == linear);
    EXPECT_TRUE(bgra != linear);
}

// Constants ------------------------------------------------------------------------------

TEST(PixelFormat, SpecialConstants) {
    EXPECT_EQ(Hex(kPixelFormatProperties_Any.GetWord()), "0x5E000");
    EXPECT_EQ(Hex(kPixelFormatProperties_Invalid.GetWord()), "0x1E000");
    // Kind specific gives 0x20000, compression 15 gives 0x1E000 and subsampling 2 gives 0x400. The
    // kind is what separates this from the invalid word, which has the same compression value.
    EXPECT_EQ(Hex(kPixelFormatProperties_UnknownCompressed.GetWord()), "0x3E400");
    EXPECT_EQ(kPixelFormatProperties_UnknownCompressed.mSubsampling, kSubsampling_Compressed);
    EXPECT_EQ(kPixelFormatProperties_UnknownCompressed.mCompression, kCompression_Unknown);
    EXPECT_EQ(kPixelFormatProperties_UnknownCompressed.mKind, kKind_Specific);
    EXPECT_EQ(kPixelFormat_Any, PixelFormat(0, kPixelFormatProperties_Any));
    EXPECT_EQ(kPixelFormat_Invalid, PixelFormat(MakeFourCC("badf"), kPixelFormatProperties_Invalid));
}

// One expected row. The code array holds four characters and a terminator, so it can be passed to
// MakeFourCC and also compared as text. The name serves only as a label in failure messages, which
// is why the long MPEG2 constants can have shortened ones.
struct CatalogueEntry {
    const PixelFormat* format;
    const char* name;
    char code[5];
    std::uint32_t word;
};

// The whole catalogue in its order: the names, codes and words hosts rely on.
const CatalogueEntry kCatalogue[] = {
    {&kPixelFormat_VUYA_4444_8u, "VUYA_4444_8u", "vuya", 0x20041},
    {&kPixelFormat_VUYP_4444_8u, "VUYP_4444_8u", "vuyp", 0x20081},
    {&kPixelFormat_VUYX_4444_8u, "VUYX_4444_8u", "vuyx", 0x200C1},
    {&kPixelFormat_VUYA_4444_8u_709, "VUYA_4444_8u_709", "VUYA", 0x20061},
    {&kPixelFormat_VUYP_4444_8u_709, "VUYP_4444_8u_709", "vup7", 0x200A1},
    {&kPixelFormat_VUYX_4444_8u_709, "VUYX_4444_8u_709", "vux7", 0x200E1},
    {&kPixelFormat_VUYA_4444_15u, "VUYA_4444_15u", "Vuya", 0x20045},
    {&kPixelFormat_VUYP_4444_15u, "VUYP_4444_15u", "Vuyp", 0x20085},
    {&kPixelFormat_VUYX_4444_15u, "VUYX_4444_15u", "Vuyx", 0x200C5},
    {&kPixelFormat_VUYA_4444_32f, "VUYA_4444_32f", "VUya", 0x2005B},
    {&kPixelFormat_VUYP_4444_32f, "VUYP_4444_32f", "VUyp", 0x2009B},
    {&kPixelFormat_VUYX_4444_32f, "VUYX_4444_32f", "VUyx", 0x200DB},
    {&kPixelFormat_VUYA_4444_32f_709, "VUYA_4444_32f_709", "vUYa", 0x2007B},
    {&kPixelFormat_VUYP_4444_32f_709, "VUYP_4444_32f_709", "VUp7", 0x200BB},
    {&kPixelFormat_VUYX_4444_32f_709, "VUYX_4444_32f_709", "VUx7", 0x200FB},
    {&kPixelFormat_BGRA_4444_8u, "BGRA_4444_8u", "bgra", 0x20040},
    {&kPixelFormat_BGRP_4444_8u, "BGRP_4444_8u", "bgrp", 0x20080},
    {&kPixelFormat_BGRX_4444_8u, "BGRX_4444_8u", "bgrx", 0x200C0},
    {&kPixelFormat_BGRA_4444_15u, "BGRA_4444_15u", "Bgra", 0x20044},
    {&kPixelFormat_BGRP_4444_15u, "BGRP_4444_15u", "Bgrp", 0x20084},
    {&kPixelFormat_BGRX_4444_15u, "BGRX_4444_15u", "Bgrx", 0x200C4},
    {&kPixelFormat_BGRA_4444_32f, "BGRA_4444_32f", "BGra", 0x2005A},
    {&kPixelFormat_BGRP_4444_32f, "BGRP_4444_32f", "BGrp", 0x2009A},
    {&kPixelFormat_BGRX_4444_32f, "BGRX_4444_32f", "BGrx", 0x200DA},
    {&kPixelFormat_BGRA_4444_32f_Linear, "BGRA_4444_32f_Linear", "BGaL", 0x2105A},
    {&kPixelFormat_BGRP_4444_32f_Linear, "BGRP_4444_32f_Linear", "BGpL", 0x2109A},
    {&kPixelFormat_BGRX_4444_32f_Linear, "BGRX_4444_32f_Linear", "BGxL", 0x210DA},
    {&kPixelFormat_ARGB_4444_8u, "ARGB_4444_8u", "argb", 0x20840},
    {&kPixelFormat_PRGB_4444_8u, "PRGB_4444_8u", "prgb", 0x20880},
    {&kPixelFormat_XRGB_4444_8u, "XRGB_4444_8u", "xrgb", 0x208C0},
    {&kPixelFormat_ARGB_4444_15u, "ARGB_4444_15u", "Argb", 0x20844},
    {&kPixelFormat_PRGB_4444_15u, "PRGB_4444_15u", "Prgb", 0x20884},
    {&kPixelFormat_XRGB_4444_15u, "XRGB_4444_15u", "Xrgb", 0x208C4},
    {&kPixelFormat_ARGB_4444_32f, "ARGB_4444_32f", "ARgb", 0x2085A},
    {&kPixelFormat_PRGB_4444_32f, "PRGB_4444_32f", "PRgb", 0x2089A},
    {&kPixelFormat_XRGB_4444_32f, "XRGB_4444_32f", "XRgb", 0x208DA},
    {&kPixelFormat_ARGB_4444_32f_Linear, "ARGB_4444_32f_Linear", "ARgL", 0x2185A},
    {&kPixelFormat_PRGB_4444_32f_Linear, "PRGB_4444_32f_Linear", "PRgL", 0x2189A},
    {&kPixelFormat_XRGB_4444_32f_Linear, "XRGB_4444_32f_Linear", "XRgL", 0x218DA},
    {&kPixelFormat_UYVY_422_8u, "UYVY_422_8u", "uyvy", 0x20201},
    {&kPixelFormat_UYVY_422_8u_709, "UYVY_422_8u_709", "uyv7", 0x20221},
    {&kPixelFormat_YUYV_422_8u, "YUYV_422_8u", "yuy2", 0x20A01},
    {&kPixelFormat_YUYV_422_8u_709, "YUYV_422_8u_709", "yuy3", 0x20A21},
    {&kPixelFormat_UYVY_422_32f, "UYVY_422_32f", "UYvy", 0x2021B},
    {&kPixelFormat_UYVY_422_32f_709, "UYVY_422_32f_709", "UYv7", 0x2023B},
    {&kPixelFormat_YUYV_422_32f, "YUYV_422_32f", "YUy2", 0x20A1B},
    {&kPixelFormat_YUYV_422_32f_709, "YUYV_422_32f_709", "YUy3", 0x20A3B},
    {&kPixelFormat_V210_422_10u, "V210_422_10u", "v210", 0x20203},
    {&kPixelFormat_V210_422_10u_709, "V210_422_10u_709", "v211", 0x20223},
    {&kPixelFormat_NTSCDV25, "NTSCDV25", "dvn2", 0x22401},
    {&kPixelFormat_PALDV25, "PALDV25", "dvp2", 0x24401},
    {&kPixelFormat_NTSCDV50, "NTSCDV50", "dvn5", 0x2E401},
    {&kPixelFormat_PALDV50, "PALDV50", "dvp5", 0x30401},
    {&kPixelFormat_NTSC_DV100_720p, "NTSC_DV100_720p", "dvn7", 0x26421},
    {&kPixelFormat_PAL_DV100_720p, "PAL_DV100_720p", "dvp7", 0x28421},
    {&kPixelFormat_NTSC_DV100_1080i, "NTSC_DV100_1080i", "dvn1", 0x2A421},
    {&kPixelFormat_PAL_DV100_1080i, "PAL_DV100_1080i", "dvp1", 0x2C421},
    {&kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, "MPEG2_FIELD_601", "yvi2", 0x32601},
    {&kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, "MPEG2_FRAME_601", "yv12", 0x34601},
    {&kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, "MPEG2_FIELD_709", "yvi7", 0x32621},
    {&kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, "MPEG2_FRAME_709", "yv17", 0x34621},
};

TEST(PixelFormat, CatalogueArrayHoldsTheNamedConstantsInOrder) {
    const PixelFormat* begin = AllPixelFormatsBegin();
    // The sizes must match before the loop runs, since it indexes the library's array by positions
    // in this table. That is why this is an ASSERT: going on with a shorter array would read past
    // its end.
    ASSERT_EQ(AllPixelFormatsEnd() - begin, static_cast<std::ptrdiff_t>(std::size(kCatalogue)));
    // The literal count catches an entry removed from both the library and the table, which the
    // comparison above would accept. Adding a format means changing this number and the one at the
    // end of GuessFourCCOverEverySpecificWord.
    ASSERT_EQ(std::size(kCatalogue), 61u);
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
        const CatalogueEntry& entry = kCatalogue[i];
        // The code is checked by unpacking here and by packing on the next line, so a mistake in
        // the byte order of either helper shows up.
        EXPECT_EQ(Code(entry.format->mFourCC), entry.code) << entry.name;
        EXPECT_EQ(entry.format->mFourCC, MakeFourCC(entry.code)) << entry.name;
        EXPECT_EQ(Hex(entry.format->mProperties.GetWord()), Hex(entry.word)) << entry.name;
        // The checks above look at the named constant. This one ties it to its position in the
        // array, so swapping two entries fails even though both constants are right.
        EXPECT_EQ(begin[i], *entry.format) << "entry " << i << " is not " << entry.name;
    }
}

// Field by field, for a few entries where the decoding matters.
TEST(PixelFormat, CatalogueFieldsDecodeAsNamed) {
    // The word 0x20061 splits into 0x20000 for the kind, 0x40 for alpha 1, 0x20 for the 709
    // colorimetry and 0x1 for YUV.
    const PixelFormatProperties vuya709 = kPixelFormat_VUYA_4444_8u_709.mProperties;
    EXPECT_EQ(vuya709.mColorSpace, kColorSpace_YUV);
    EXPECT_EQ(vuya709.mColorimetry, kColorimetry_709);
    EXPECT_EQ(vuya709.mAlpha, kAlpha_Straight);
    // The word 0x218DA splits into 0x20000 for the kind, 0x1000 for linear, 0x800 for the channel
    // order, 0xC0 for alpha 3, 0x10 for float and 0xA for depth value 5.
    const PixelFormatProperties xrgbLinear = kPixelFormat_XRGB_4444_32f_Linear.mProperties;
    EXPECT_EQ(xrgbLinear.mChannelBitDepth, kChannelBitDepth_32);
    EXPECT_EQ(xrgbLinear.mIsFloat, 1u);
    EXPECT_EQ(xrgbLinear.mAlpha, kAlpha_Ignored);
    EXPECT_EQ(xrgbLinear.mChannelOrder, kChannelOrder_ARGB);
    EXPECT_EQ(xrgbLinear.mIsLinear, 1u);
    EXPECT_EQ(kPixelFormat_V210_422_10u.mProperties.mChannelBitDepth, kChannelBitDepth_10);
    // In 0x2E401 the compression bits are 0xE000, and 0xE000 >> 13 is 7.
    EXPECT_EQ(kPixelFormat_NTSCDV50.mProperties.mCompression, kCompression_NTSCDV50);
    EXPECT_EQ(kPixelFormat_PAL_DV100_1080i.mProperties.mCompression, kCompression_PAL_DV100_1080i);
    EXPECT_EQ(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709.mProperties.mSubsampling, kSubsampling_420);
}

// Lookups --------------------------------------------------------------------------------

// On the catalogue the two lookups are inverse, and every entry is one specific format
// with a FourCC and a word of its own.
TEST(PixelFormat, LookupsInvertEachOtherOnTheWholeCatalogue) {
    std::set<std::uint32_t> fourCCs;
    std::set<std::uint32_t> words;
    for (const PixelFormat* format = AllPixelFormatsBegin(); format != AllPixelFormatsEnd(); ++format) {
        const std::string code = Code(format->mFourCC);
        // GuessFourCCForProperties decides by kind first, so an entry of another kind could not
        // get its own code back.
        EXPECT_EQ(format->mProperties.mKind, kKind_Specific) << code;
        EXPECT_TRUE(fourCCs.insert(format->mFourCC).second) << code << " appears twice";
        // Two entries sharing a word could not both be recovered from it, because the way back
        // from properties has nothing but the word to go by.
        EXPECT_TRUE(words.insert(format->mProperties.GetWord()).second) << Hex(format->mProperties.GetWord());

        // The path goes from FourCC to properties and back to FourCC. The second step uses the
        // properties just found, not the entry's own, so both lookups have to agree.
        const PixelFormatProperties found = LookupPropertiesForFourCC(format->mFourCC);
        EXPECT_EQ(Hex(found.GetWord()), Hex(format->mProperties.GetWord())) << code;
        EXPECT_EQ(Code(GuessFourCCForProperties(found)), code);
    }
}

struct FourCCCase {
    std::uint32_t fourCC;
    std::uint32_t word;
};

// The first character is the lowest byte, so 0xFFFFFF40 starts with '@' and counts as compressed,
// while 0x4000 and 0x40000000 hold '@' in the second and fourth places and do not.
const FourCCCase kFourCCCases[] = {
    {0, 0x5E000},                   // any
    {MakeFourCC("badf"), 0x1E000},  // invalid
    {MakeFourCC("bgra"), 0x20040},
    {MakeFourCC("yuy2"), 0x20A01},
    {MakeFourCC("dvp1"), 0x2C421},
    {MakeFourCC("vuya"), 0x20041},  // codes are case-sensitive
    {MakeFourCC("VUYA"), 0x20061},
    {MakeFourCC("BGRA"), 0x1E000},  // not in the catalogue
    {MakeFourCC("Badf"), 0x1E000},
    {MakeFourCC("avc1"), 0x1E000},
    {0x00000001, 0x1E000},
    {0xFFFFFFFF, 0x1E000},
    // A first character '@' or '_' names a compressed format outside the catalogue,
    // whatever the other three.
    {0x40, 0x3E400},
    {0x5F, 0x3E400},
    {MakeFourCC("@abc"), 0x3E400},
    {MakeFourCC("_xyz"), 0x3E400},
    {MakeFourCC("@gra"), 0x3E400},
    {MakeFourCC("_uyv"), 0x3E400},
    {0xFFFFFF40, 0x3E400},
    {0x0000005F, 0x3E400},
    // '@' or '_' elsewhere is searched like any other code.
    {MakeFourCC("a@bc"), 0x1E000},
    {MakeFourCC("bgr_"), 0x1E000},
    {0x4000, 0x1E000},
    {0x40000000, 0x1E000},
    {0x60, 0x1E000},  // '`', next to '_'
    {0x41, 0x1E000},  // 'A', next to '@'
};

// A code that is not found gives the same word as "badf", so callers cannot tell the two apart
// from the properties.
TEST(PixelFormat, LookupPropertiesTestsSpecialCodesFirst) {
    for (const FourCCCase& c : kFourCCCases)
        EXPECT_EQ(Hex(LookupPropertiesForFourCC(c.fourCC).GetWord()), Hex(c.word)) << Hex(c.fourCC);
}

struct PropertiesCase {
    const char* what;
    std::uint32_t word;
    std::uint32_t fourCC;
};

// A catalogue match needs the whole word: adding the linear bit to bgra (0x20040 to 0x21040)
// already loses its code. The unknown compressed row shows that the lookups are not inverse
// outside the catalogue, since '@' codes lead to 0x3E400 but that word leads to "badf".
const PropertiesCase kPropertiesCases[] = {
    {"any", 0x5E000, 0},
    {"invalid", 0x1E000, 0x66646162},
    {"unknown compressed", 0x3E400, 0x66646162},
    {"bgra", 0x20040, MakeFourCC("bgra")},
    {"bgra with the linear bit", 0x21040, 0x66646162},
    {"bgra of kind 3", 0x60040, 0x66646162},
    {"bgra of kind any", 0x40040, 0},  // the kind decides before the fields
    {"bgra of kind invalid", 0x00040, 0x66646162},
    {"dvn2 with compression unknown", 0x3E401, 0x66646162},
    {"word 0", 0, 0x66646162},
};

TEST(PixelFormat, GuessFourCCTestsTheKindFirst) {
    for (const PropertiesCase& c : kPropertiesCases)
        EXPECT_EQ(Hex(GuessFourCCForProperties(PixelFormatProperties::FromWord(c.word))), Hex(c.fourCC)) << c.what;
}

// Every word of kind specific that the catalogue lacks gives "badf", and every one it
// has gives its own FourCC back.
TEST(PixelFormat, GuessFourCCOverEverySpecificWord) {
    // The expected words come from the library's own array, so this test follows the catalogue
    // without using the table above.
    std::set<std::uint32_t> catalogueWords;
    for (const PixelFormat* format = AllPixelFormatsBegin(); format != AllPixelFormatsEnd(); ++format)
        catalogueWords.insert(format->mProperties.GetWord());
    std::size_t found = 0;
    for (std::uint32_t low = 0; low < (1u << 17); ++low) {
        // The low 17 bits cover all fields below the kind, and the kind is fixed at 1 << 17 =
        // 0x20000. The loop therefore visits each of the 131072 specific words once.
        const std::uint32_t word = low | (std::uint32_t{kKind_Specific} << 17);
        const std::uint32_t fourCC = GuessFourCCForProperties(PixelFormatProperties::FromWord(word));
        if (catalogueWords.count(word) != 0) {
            ++found;
            // Looking the code up again must lead back to the same word. A wrong "badf" would also
            // fail here, because it gives 0x1E000, which has kind 0.
            ASSERT_EQ(Hex(LookupPropertiesForFourCC(fourCC).GetWord()), Hex(word));
        } else {
            ASSERT_EQ(fourCC, kPixelFormatFourCC_Invalid) << Hex(word);
        }
    }
    // Reaching the full count shows that the words in the catalogue are distinct and that the loop
    // really took the found branch for all of them.
    EXPECT_EQ(found, 61u);
}

}  // namespace
}  // namespace vemtari
