// The pixel format catalogue as constant expressions, for the library's own tables.
//
// One row per format, in catalogue order: the FourCC as its four characters, the
// properties word as published, and the fields the word is made of. The build checks
// that the fields give the word, that no two rows share a FourCC or a word, and that
// every row is one specific format. PixelFormat.cpp defines the exported constants and
// the lookups from these rows; PixelFormatSize.cpp checks its DV table against them.
#pragma once

#include <vemtari/PixelFormat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vemtari::detail {

// Short names of the field values, so that a row reads like one line of a table. The
// fields come in word order: space, depth, integer/float, colorimetry, alpha,
// subsampling, channel order, linear light, compression.
namespace catalogue_fields {
inline constexpr std::uint32_t kRGB = kColorSpace_RGB, kYUV = kColorSpace_YUV;
inline constexpr std::uint32_t k8 = kChannelBitDepth_8, k10 = kChannelBitDepth_10, k15 = kChannelBitDepth_15,
                               k32 = kChannelBitDepth_32;
inline constexpr std::uint32_t kInt = 0, kFloat = 1;
inline constexpr std::uint32_t k601 = kColorimetry_601, k709 = kColorimetry_709;
inline constexpr std::uint32_t kNoAlpha = kAlpha_None, kStraight = kAlpha_Straight,
                               kPremultiplied = kAlpha_Premultiplied, kIgnored = kAlpha_Ignored;
inline constexpr std::uint32_t k4444 = kSubsampling_4444, k422 = kSubsampling_422,
                               kCompressed = kSubsampling_Compressed, k420 = kSubsampling_420;
inline constexpr std::uint32_t kBGRA = kChannelOrder_BGRA, kARGB = kChannelOrder_ARGB;
inline constexpr std::uint32_t kNonLinear = 0, kLinear = 1;
inline constexpr std::uint32_t kNone = kCompression_None, kNTSCDV25 = kCompression_NTSCDV25,
                               kPALDV25 = kCompression_PALDV25, kNTSC_DV100_720p = kCompression_NTSC_DV100_720p,
                               kPAL_DV100_720p = kCompression_PAL_DV100_720p,
                               kNTSC_DV100_1080i = kCompression_NTSC_DV100_1080i,
                               kPAL_DV100_1080i = kCompression_PAL_DV100_1080i, kNTSCDV50 = kCompression_NTSCDV50,
                               kPALDV50 = kCompression_PALDV50,
                               kMPEG2FieldPicturePlanar = kCompression_MPEG2FieldPicturePlanar,
                               kMPEG2FramePicturePlanar = kCompression_MPEG2FramePicturePlanar;
}  // namespace catalogue_fields

struct CatalogueFields {
    std::uint32_t colorSpace, channelBitDepth, isFloat, colorimetry, alpha, subsampling, channelOrder, isLinear,
        compression;
};

struct CatalogueRow {
    char code[5];  // the FourCC's characters, first character first
    std::uint32_t word;
    CatalogueFields fields;

    constexpr PixelFormatProperties Properties() const noexcept {
        return PixelFormatProperties(fields.colorSpace, fields.channelBitDepth, fields.isFloat, fields.colorimetry,
                                     fields.alpha, fields.subsampling, fields.channelOrder, fields.isLinear,
                                     fields.compression, kKind_Specific);
    }
    constexpr PixelFormat Format() const noexcept { return PixelFormat(MakeFourCC(code), Properties()); }
};

namespace catalogue_fields {
using Row = CatalogueRow;
inline constexpr std::array kCatalogueRows{
    Row{"vuya", 0x20041, {kYUV, k8, kInt, k601, kStraight, k4444, kBGRA, kNonLinear, kNone}},       // 1 VUYA_4444_8u
    Row{"vuyp", 0x20081, {kYUV, k8, kInt, k601, kPremultiplied, k4444, kBGRA, kNonLinear, kNone}},  // 2 VUYP_4444_8u
    Row{"vuyx", 0x200C1, {kYUV, k8, kInt, k601, kIgnored, k4444, kBGRA, kNonLinear, kNone}},        // 3 VUYX_4444_8u
    Row{"VUYA", 0x20061, {kYUV, k8, kInt, k709, kStraight, k4444, kBGRA, kNonLinear, kNone}},  // 4 VUYA_4444_8u_709
    Row{"vup7",
        0x200A1,
        {kYUV, k8, kInt, k709, kPremultiplied, k4444, kBGRA, kNonLinear, kNone}},               // 5 VUYP_4444_8u_709
    Row{"vux7", 0x200E1, {kYUV, k8, kInt, k709, kIgnored, k4444, kBGRA, kNonLinear, kNone}},    // 6 VUYX_4444_8u_709
    Row{"Vuya", 0x20045, {kYUV, k15, kInt, k601, kStraight, k4444, kBGRA, kNonLinear, kNone}},  // 7 VUYA_4444_15u
    Row{"Vuyp", 0x20085, {kYUV, k15, kInt, k601, kPremultiplied, k4444, kBGRA, kNonLinear, kNone}},  // 8 VUYP_4444_15u
    Row{"Vuyx", 0x200C5, {kYUV, k15, kInt, k601, kIgnored, k4444, kBGRA, kNonLinear, kNone}},        // 9 VUYX_4444_15u
    Row{"VUya", 0x2005B, {kYUV, k32, kFloat, k601, kStraight, k4444, kBGRA, kNonLinear, kNone}},     // 10 VUYA_4444_32f
    Row{"VUyp",
        0x2009B,
        {kYUV, k32, kFloat, k601, kPremultiplied, k4444, kBGRA, kNonLinear, kNone}},             // 11 VUYP_4444_32f
    Row{"VUyx", 0x200DB, {kYUV, k32, kFloat, k601, kIgnored, k4444, kBGRA, kNonLinear, kNone}},  // 12 VUYX_4444_32f
    Row{"vUYa",
        0x2007B,
        {kYUV, k32, kFloat, k709, kStraight, k4444, kBGRA, kNonLinear, kNone}},  // 13 VUYA_4444_32f_709
    Row{"VUp7",
        0x200BB,
        {kYUV, k32, kFloat, k709, kPremultiplied, k4444, kBGRA, kNonLinear, kNone}},             // 14 VUYP_4444_32f_709
    Row{"VUx7", 0x200FB, {kYUV, k32, kFloat, k709, kIgnored, k4444, kBGRA, kNonLinear, kNone}},  // 15 VUYX_4444_32f_709
    Row{"bgra", 0x20040, {kRGB, k8, kInt, k601, kStraight, k4444, kBGRA, kNonLinear, kNone}},    // 16 BGRA_4444_8u
    Row{"bgrp", 0x20080, {kRGB, k8, kInt, k601, kPremultiplied, k4444, kBGRA, kNonLinear, kNone}},   // 17 BGRP_4444_8u
    Row{"bgrx", 0x200C0, {kRGB, k8, kInt, k601, kIgnored, k4444, kBGRA, kNonLinear, kNone}},         // 18 BGRX_4444_8u
    Row{"Bgra", 0x20044, {kRGB, k15, kInt, k601, kStraight, k4444, kBGRA, kNonLinear, kNone}},       // 19 BGRA_4444_15u
    Row{"Bgrp", 0x20084, {kRGB, k15, kInt, k601, kPremultiplied, k4444, kBGRA, kNonLinear, kNone}},  // 20 BGRP_4444_15u
    Row{"Bgrx", 0x200C4, {kRGB, k15, kInt, k601, kIgnored, k4444, kBGRA, kNonLinear, kNone}},        // 21 BGRX_4444_15u
    Row{"BGra", 0x2005A, {kRGB, k32, kFloat, k601, kStraight, k4444, kBGRA, kNonLinear, kNone}},     // 22 BGRA_4444_32f
    Row{"BGrp",
        0x2009A,
        {kRGB, k32, kFloat, k601, kPremultiplied, k4444, kBGRA, kNonLinear, kNone}},             // 23 BGRP_4444_32f
    Row{"BGrx", 0x200DA, {kRGB, k32, kFloat, k601, kIgnored, k4444, kBGRA, kNonLinear, kNone}},  // 24 BGRX_4444_32f
    Row{"BGaL",
        0x2105A,
        {kRGB, k32, kFloat, k601, kStraight, k4444, kBGRA, kLinear, kNone}},  // 25 BGRA_4444_32f_Linear
    Row{"BGpL",
        0x2109A,
        {kRGB, k32, kFloat, k601, kPremultiplied, k4444, kBGRA, kLinear, kNone}},             // 26 BGRP_4444_32f_Linear
    Row{"BGxL", 0x210DA, {kRGB, k32, kFloat, k601, kIgnored, k4444, kBGRA, kLinear, kNone}},  // 27 BGRX_4444_32f_Linear
    Row{"argb", 0x20840, {kRGB, k8, kInt, k601, kStraight, k4444, kARGB, kNonLinear, kNone}},        // 28 ARGB_4444_8u
    Row{"prgb", 0x20880, {kRGB, k8, kInt, k601, kPremultiplied, k4444, kARGB, kNonLinear, kNone}},   // 29 PRGB_4444_8u
    Row{"xrgb", 0x208C0, {kRGB, k8, kInt, k601, kIgnored, k4444, kARGB, kNonLinear, kNone}},         // 30 XRGB_4444_8u
    Row{"Argb", 0x20844, {kRGB, k15, kInt, k601, kStraight, k4444, kARGB, kNonLinear, kNone}},       // 31 ARGB_4444_15u
    Row{"Prgb", 0x20884, {kRGB, k15, kInt, k601, kPremultiplied, k4444, kARGB, kNonLinear, kNone}},  // 32 PRGB_4444_15u
    Row{"Xrgb", 0x208C4, {kRGB, k15, kInt, k601, kIgnored, k4444, kARGB, kNonLinear, kNone}},        // 33 XRGB_4444_15u
    Row{"ARgb", 0x2085A, {kRGB, k32, kFloat, k601, kStraight, k4444, kARGB, kNonLinear, kNone}},     // 34 ARGB_4444_32f
    Row{"PRgb",
        0x2089A,
        {kRGB, k32, kFloat, k601, kPremultiplied, k4444, kARGB, kNonLinear, kNone}},             // 35 PRGB_4444_32f
    Row{"XRgb", 0x208DA, {kRGB, k32, kFloat, k601, kIgnored, k4444, kARGB, kNonLinear, kNone}},  // 36 XRGB_4444_32f
    Row{"ARgL",
        0x2185A,
        {kRGB, k32, kFloat, k601, kStraight, k4444, kARGB, kLinear, kNone}},  // 37 ARGB_4444_32f_Linear
    Row{"PRgL",
        0x2189A,
        {kRGB, k32, kFloat, k601, kPremultiplied, k4444, kARGB, kLinear, kNone}},             // 38 PRGB_4444_32f_Linear
    Row{"XRgL", 0x218DA, {kRGB, k32, kFloat, k601, kIgnored, k4444, kARGB, kLinear, kNone}},  // 39 XRGB_4444_32f_Linear
    Row{"uyvy", 0x20201, {kYUV, k8, kInt, k601, kNoAlpha, k422, kBGRA, kNonLinear, kNone}},   // 40 UYVY_422_8u
    Row{"uyv7", 0x20221, {kYUV, k8, kInt, k709, kNoAlpha, k422, kBGRA, kNonLinear, kNone}},   // 41 UYVY_422_8u_709
    Row{"yuy2", 0x20A01, {kYUV, k8, kInt, k601, kNoAlpha, k422, kARGB, kNonLinear, kNone}},   // 42 YUYV_422_8u
    Row{"yuy3", 0x20A21, {kYUV, k8, kInt, k709, kNoAlpha, k422, kARGB, kNonLinear, kNone}},   // 43 YUYV_422_8u_709
    Row{"UYvy", 0x2021B, {kYUV, k32, kFloat, k601, kNoAlpha, k422, kBGRA, kNonLinear, kNone}},  // 44 UYVY_422_32f
    Row{"UYv7", 0x2023B, {kYUV, k32, kFloat, k709, kNoAlpha, k422, kBGRA, kNonLinear, kNone}},  // 45 UYVY_422_32f_709
    Row{"YUy2", 0x20A1B, {kYUV, k32, kFloat, k601, kNoAlpha, k422, kARGB, kNonLinear, kNone}},  // 46 YUYV_422_32f
    Row{"YUy3", 0x20A3B, {kYUV, k32, kFloat, k709, kNoAlpha, k422, kARGB, kNonLinear, kNone}},  // 47 YUYV_422_32f_709
    Row{"v210", 0x20203, {kYUV, k10, kInt, k601, kNoAlpha, k422, kBGRA, kNonLinear, kNone}},    // 48 V210_422_10u
    Row{"v211", 0x20223, {kYUV, k10, kInt, k709, kNoAlpha, k422, kBGRA, kNonLinear, kNone}},    // 49 V210_422_10u_709
    Row{"dvn2", 0x22401, {kYUV, k8, kInt, k601, kNoAlpha, kCompressed, kBGRA, kNonLinear, kNTSCDV25}},  // 50 NTSCDV25
    Row{"dvp2", 0x24401, {kYUV, k8, kInt, k601, kNoAlpha, kCompressed, kBGRA, kNonLinear, kPALDV25}},   // 51 PALDV25
    Row{"dvn5", 0x2E401, {kYUV, k8, kInt, k601, kNoAlpha, kCompressed, kBGRA, kNonLinear, kNTSCDV50}},  // 52 NTSCDV50
    Row{"dvp5", 0x30401, {kYUV, k8, kInt, k601, kNoAlpha, kCompressed, kBGRA, kNonLinear, kPALDV50}},   // 53 PALDV50
    Row{"dvn7",
        0x26421,
        {kYUV, k8, kInt, k709, kNoAlpha, kCompressed, kBGRA, kNonLinear, kNTSC_DV100_720p}},  // 54 NTSC_DV100_720p
    Row{"dvp7",
        0x28421,
        {kYUV, k8, kInt, k709, kNoAlpha, kCompressed, kBGRA, kNonLinear, kPAL_DV100_720p}},  // 55 PAL_DV100_720p
    Row{"dvn1",
        0x2A421,
        {kYUV, k8, kInt, k709, kNoAlpha, kCompressed, kBGRA, kNonLinear, kNTSC_DV100_1080i}},  // 56 NTSC_DV100_1080i
    Row{"dvp1",
        0x2C421,
        {kYUV, k8, kInt, k709, kNoAlpha, kCompressed, kBGRA, kNonLinear, kPAL_DV100_1080i}},  // 57 PAL_DV100_1080i
    Row{"yvi2",
        0x32601,
        {kYUV, k8, kInt, k601, kNoAlpha, k420, kBGRA, kNonLinear,
         kMPEG2FieldPicturePlanar}},  // 58 YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601
    Row{"yv12",
        0x34601,
        {kYUV, k8, kInt, k601, kNoAlpha, k420, kBGRA, kNonLinear,
         kMPEG2FramePicturePlanar}},  // 59 YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601
    Row{"yvi7",
        0x32621,
        {kYUV, k8, kInt, k709, kNoAlpha, k420, kBGRA, kNonLinear,
         kMPEG2FieldPicturePlanar}},  // 60 YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709
    Row{"yv17",
        0x34621,
        {kYUV, k8, kInt, k709, kNoAlpha, k420, kBGRA, kNonLinear,
         kMPEG2FramePicturePlanar}},  // 61 YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709
};
}  // namespace catalogue_fields

using catalogue_fields::kCatalogueRows;
static_assert(kCatalogueRows.size() == 61, "the catalogue holds 61 formats");

template <std::size_t... I>
constexpr std::array<PixelFormat, sizeof...(I)> MakeCatalogue(std::index_sequence<I...>) noexcept {
    return {kCatalogueRows[I].Format()...};
}

// The catalogue formats in catalogue order.
inline constexpr std::array kCatalogue = MakeCatalogue(std::make_index_sequence<kCatalogueRows.size()>());

// The catalogue entry with the code inCode. Evaluated at compile time, a code that no row
// has is not a constant expression, so a misspelt code fails the build.
constexpr PixelFormat CatalogueEntry(const char (&inCode)[5]) {
    for (const PixelFormat& format : kCatalogue)
        if (format.mFourCC == MakeFourCC(inCode)) return format;
    throw "no catalogue row has this code";
}

}  // namespace vemtari::detail
