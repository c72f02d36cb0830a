// Pixel formats: the FourCC catalogue, its packed properties, and buffer sizes.
//
// A pixel format is a FourCC code plus one packed 32-bit word of ten fields that says
// what the pixels hold (colour space, depth, alpha, subsampling, order, colorimetry,
// linear light, compression, kind). The library knows 61 formats; the two lookups go
// between a FourCC and its properties, and the size functions give the bytes of one row
// and of one frame:
//
//   vemtari::PixelFormatProperties p = vemtari::LookupPropertiesForFourCC(vemtari::MakeFourCC("bgra"));
//   p.GetWord();                                                          // 0x20040
//   vemtari::GuessFourCCForProperties(p) == vemtari::MakeFourCC("bgra");  // true
//   vemtari::PixelFormatSize(vemtari::kPixelFormat_BGRA_4444_8u, 720, 480);  // 1382400
//
// PixelFormatProperties and PixelFormat are small values: pass them by value.
#pragma once

#include <cstdint>

#include <vemtari/Export.h>
#include <vemtari/PixelAspectRatio.h>

namespace vemtari {

// ---------------------------------------------------------------------------------------
// FourCC
// ---------------------------------------------------------------------------------------

// A FourCC holds four 8-bit characters with the first in the least significant byte, so
// that its bytes in little-endian memory order spell the code. Codes are case-sensitive.
// MakeFourCC("badf") is 0x66646162.
constexpr std::uint32_t MakeFourCC(const char (&inCode)[5]) noexcept;

// The two special codes are plain integer constants, usable in constant expressions
// (case labels, static_assert); the constants of class type below are exported objects.
//
// The code that stands for any format: 0.
inline constexpr std::uint32_t kPixelFormatFourCC_Any = 0;
// The code of no valid format: "badf".
inline constexpr std::uint32_t kPixelFormatFourCC_Invalid = 0x66646162;

// ---------------------------------------------------------------------------------------
// Property fields
// ---------------------------------------------------------------------------------------
// Each enumeration names the values of one field of PixelFormatProperties. Values that
// no enumerator names can still be stored; the lookups, sizes and descriptions treat
// them as documented there.

// mColorSpace, 1 bit.
enum PixelFormatColorSpace : std::uint32_t { kColorSpace_RGB = 0, kColorSpace_YUV = 1 };

// mChannelBitDepth, 3 bits: bits of precision per channel (6 and 7 are unnamed).
enum PixelFormatChannelBitDepth : std::uint32_t {
    kChannelBitDepth_8 = 0,
    kChannelBitDepth_10 = 1,
    kChannelBitDepth_15 = 2,  // held in 16-bit units
    kChannelBitDepth_16 = 3,
    kChannelBitDepth_24 = 4,
    kChannelBitDepth_32 = 5,
};

// mColorimetry, 1 bit (always 601 for RGB formats).
enum PixelFormatColorimetry : std::uint32_t { kColorimetry_601 = 0, kColorimetry_709 = 1 };

// mAlpha, 3 bits (4 to 7 are unnamed).
enum PixelFormatAlpha : std::uint32_t {
    kAlpha_None = 0,           // no alpha slot
    kAlpha_Straight = 1,       // letter A
    kAlpha_Premultiplied = 2,  // letter P
    kAlpha_Ignored = 3,        // a slot whose value is ignored, letter X
};

// mSubsampling, 2 bits.
enum PixelFormatSubsampling : std::uint32_t {
    kSubsampling_4444 = 0,        // every pixel has all channels
    kSubsampling_422 = 1,         // packed 4:2:2
    kSubsampling_Compressed = 2,  // chroma layout given by the compression (DV, unknown compressed)
    kSubsampling_420 = 3,         // the planar MPEG-2 layouts
};

// mChannelOrder, 1 bit: the order of the channels in memory.
enum PixelFormatChannelOrder : std::uint32_t {
    kChannelOrder_BGRA = 0,  // B,G,R,alpha / V,U,Y,alpha / U,Y,V,Y for 4:2:2
    kChannelOrder_ARGB = 1,  // alpha,R,G,B / alpha,Y,U,V / Y,U,Y,V for 4:2:2
};

// mCompression, 4 bits (11 to 14 are unnamed). Not in catalogue order: the DV50 codes
// follow the DV100 codes.
enum PixelFormatCompression : std::uint32_t {
    kCompression_None = 0,
    kCompression_NTSCDV25 = 1,
    kCompression_PALDV25 = 2,
    kCompression_NTSC_DV100_720p = 3,
    kCompression_PAL_DV100_720p = 4,
    kCompression_NTSC_DV100_1080i = 5,
    kCompression_PAL_DV100_1080i = 6,
    kCompression_NTSCDV50 = 7,
    kCompression_PALDV50 = 8,
    kCompression_MPEG2FieldPicturePlanar = 9,
    kCompression_MPEG2FramePicturePlanar = 10,
    kCompression_Unknown = 15,
};

// mKind, 2 bits (3 is unnamed).
enum PixelFormatKind : std::uint32_t {
    kKind_Invalid = 0,   // no valid format
    kKind_Specific = 1,  // one real format
    kKind_Any = 2,       // stands for every format
};

// ---------------------------------------------------------------------------------------
// PixelFormatProperties
// ---------------------------------------------------------------------------------------

// One packed 32-bit word of ten fields, from the least significant bit up: mColorSpace
// (bit 0), mChannelBitDepth (1-3), mIsFloat (4), mColorimetry (5), mAlpha (6-8),
// mSubsampling (9-10), mChannelOrder (11), mIsLinear (12), mCompression (13-16), mKind
// (17-18); bits 19 to 31 are 0. The word is the identity: == compares whole words.
struct PixelFormatProperties {
    // The ten fields in word order; each value is cut to its field's width (only its low
    // bits count).
    constexpr PixelFormatProperties(std::uint32_t inColorSpace, std::uint32_t inChannelBitDepth,
                                    std::uint32_t inIsFloat, std::uint32_t inColorimetry, std::uint32_t inAlpha,
                                    std::uint32_t inSubsampling, std::uint32_t inChannelOrder, std::uint32_t inIsLinear,
                                    std::uint32_t inCompression, std::uint32_t inKind) noexcept;

    // A placeholder of kind inKind (its low two bits): mCompression kCompression_Unknown,
    // every other field 0. kKind_Any gives 0x5E000, kKind_Invalid 0x1E000.
    explicit constexpr PixelFormatProperties(std::uint32_t inKind) noexcept;

    // The properties of a packed word; bits 19 to 31 are dropped.
    static constexpr PixelFormatProperties FromWord(std::uint32_t inWord) noexcept;

    // The packed word.
    constexpr std::uint32_t GetWord() const noexcept;

    friend constexpr bool operator==(PixelFormatProperties inLHS, PixelFormatProperties inRHS) noexcept {
        return inLHS.GetWord() == inRHS.GetWord();
    }
    friend constexpr bool operator!=(PixelFormatProperties inLHS, PixelFormatProperties inRHS) noexcept {
        return inLHS.GetWord() != inRHS.GetWord();
    }

    std::uint32_t mColorSpace : 1;       // PixelFormatColorSpace
    std::uint32_t mChannelBitDepth : 3;  // PixelFormatChannelBitDepth
    std::uint32_t mIsFloat : 1;          // 1 for floating-point channels
    std::uint32_t mColorimetry : 1;      // PixelFormatColorimetry
    std::uint32_t mAlpha : 3;            // PixelFormatAlpha
    std::uint32_t mSubsampling : 2;      // PixelFormatSubsampling
    std::uint32_t mChannelOrder : 1;     // PixelFormatChannelOrder
    std::uint32_t mIsLinear : 1;         // 1 for linear-light values
    std::uint32_t mCompression : 4;      // PixelFormatCompression
    std::uint32_t mKind : 2;             // PixelFormatKind
    std::uint32_t mUnused : 13;          // 0 from every constructor; ignored by GetWord and ==
};

VEMTARI_API extern const PixelFormatProperties kPixelFormatProperties_Any;      // 0x5E000
VEMTARI_API extern const PixelFormatProperties kPixelFormatProperties_Invalid;  // 0x1E000
// A compressed format the catalogue does not describe (FourCCs starting with '@' or '_').
VEMTARI_API extern const PixelFormatProperties kPixelFormatProperties_UnknownCompressed;  // 0x3E400

// ---------------------------------------------------------------------------------------
// PixelFormat and the catalogue
// ---------------------------------------------------------------------------------------

// A FourCC and its properties.
struct PixelFormat {
    constexpr PixelFormat(std::uint32_t inFourCC, PixelFormatProperties inProperties) noexcept
        : mFourCC(inFourCC), mProperties(inProperties) {}

    // Same FourCC and same properties word.
    friend constexpr bool operator==(PixelFormat inLHS, PixelFormat inRHS) noexcept {
        return inLHS.mFourCC == inRHS.mFourCC && inLHS.mProperties == inRHS.mProperties;
    }
    friend constexpr bool operator!=(PixelFormat inLHS, PixelFormat inRHS) noexcept { return !(inLHS == inRHS); }

    std::uint32_t mFourCC;
    PixelFormatProperties mProperties;
};

// FourCC 0 with kPixelFormatProperties_Any, and "badf" with kPixelFormatProperties_Invalid.
// Not in the catalogue.
VEMTARI_API extern const PixelFormat kPixelFormat_Any;
VEMTARI_API extern const PixelFormat kPixelFormat_Invalid;

// The catalogue, in iteration order. Each comment gives the FourCC and the word. All
// constants here and above are constant data, in place before any initialisation code
// runs.
VEMTARI_API extern const PixelFormat kPixelFormat_VUYA_4444_8u;                               // "vuya" 0x20041
VEMTARI_API extern const PixelFormat kPixelFormat_VUYP_4444_8u;                               // "vuyp" 0x20081
VEMTARI_API extern const PixelFormat kPixelFormat_VUYX_4444_8u;                               // "vuyx" 0x200C1
VEMTARI_API extern const PixelFormat kPixelFormat_VUYA_4444_8u_709;                           // "VUYA" 0x20061
VEMTARI_API extern const PixelFormat kPixelFormat_VUYP_4444_8u_709;                           // "vup7" 0x200A1
VEMTARI_API extern const PixelFormat kPixelFormat_VUYX_4444_8u_709;                           // "vux7" 0x200E1
VEMTARI_API extern const PixelFormat kPixelFormat_VUYA_4444_15u;                              // "Vuya" 0x20045
VEMTARI_API extern const PixelFormat kPixelFormat_VUYP_4444_15u;                              // "Vuyp" 0x20085
VEMTARI_API extern const PixelFormat kPixelFormat_VUYX_4444_15u;                              // "Vuyx" 0x200C5
VEMTARI_API extern const PixelFormat kPixelFormat_VUYA_4444_32f;                              // "VUya" 0x2005B
VEMTARI_API extern const PixelFormat kPixelFormat_VUYP_4444_32f;                              // "VUyp" 0x2009B
VEMTARI_API extern const PixelFormat kPixelFormat_VUYX_4444_32f;                              // "VUyx" 0x200DB
VEMTARI_API extern const PixelFormat kPixelFormat_VUYA_4444_32f_709;                          // "vUYa" 0x2007B
VEMTARI_API extern const PixelFormat kPixelFormat_VUYP_4444_32f_709;                          // "VUp7" 0x200BB
VEMTARI_API extern const PixelFormat kPixelFormat_VUYX_4444_32f_709;                          // "VUx7" 0x200FB
VEMTARI_API extern const PixelFormat kPixelFormat_BGRA_4444_8u;                               // "bgra" 0x20040
VEMTARI_API extern const PixelFormat kPixelFormat_BGRP_4444_8u;                               // "bgrp" 0x20080
VEMTARI_API extern const PixelFormat kPixelFormat_BGRX_4444_8u;                               // "bgrx" 0x200C0
VEMTARI_API extern const PixelFormat kPixelFormat_BGRA_4444_15u;                              // "Bgra" 0x20044
VEMTARI_API extern const PixelFormat kPixelFormat_BGRP_4444_15u;                              // "Bgrp" 0x20084
VEMTARI_API extern const PixelFormat kPixelFormat_BGRX_4444_15u;                              // "Bgrx" 0x200C4
VEMTARI_API extern const PixelFormat kPixelFormat_BGRA_4444_32f;                              // "BGra" 0x2005A
VEMTARI_API extern const PixelFormat kPixelFormat_BGRP_4444_32f;                              // "BGrp" 0x2009A
VEMTARI_API extern const PixelFormat kPixelFormat_BGRX_4444_32f;                              // "BGrx" 0x200DA
VEMTARI_API extern const PixelFormat kPixelFormat_BGRA_4444_32f_Linear;                       // "BGaL" 0x2105A
VEMTARI_API extern const PixelFormat kPixelFormat_BGRP_4444_32f_Linear;                       // "BGpL" 0x2109A
VEMTARI_API extern const PixelFormat kPixelFormat_BGRX_4444_32f_Linear;                       // "BGxL" 0x210DA
VEMTARI_API extern const PixelFormat kPixelFormat_ARGB_4444_8u;                               // "argb" 0x20840
VEMTARI_API extern const PixelFormat kPixelFormat_PRGB_4444_8u;                               // "prgb" 0x20880
VEMTARI_API extern const PixelFormat kPixelFormat_XRGB_4444_8u;                               // "xrgb" 0x208C0
VEMTARI_API extern const PixelFormat kPixelFormat_ARGB_4444_15u;                              // "Argb" 0x20844
VEMTARI_API extern const PixelFormat kPixelFormat_PRGB_4444_15u;                              // "Prgb" 0x20884
VEMTARI_API extern const PixelFormat kPixelFormat_XRGB_4444_15u;                              // "Xrgb" 0x208C4
VEMTARI_API extern const PixelFormat kPixelFormat_ARGB_4444_32f;                              // "ARgb" 0x2085A
VEMTARI_API extern const PixelFormat kPixelFormat_PRGB_4444_32f;                              // "PRgb" 0x2089A
VEMTARI_API extern const PixelFormat kPixelFormat_XRGB_4444_32f;                              // "XRgb" 0x208DA
VEMTARI_API extern const PixelFormat kPixelFormat_ARGB_4444_32f_Linear;                       // "ARgL" 0x2185A
VEMTARI_API extern const PixelFormat kPixelFormat_PRGB_4444_32f_Linear;                       // "PRgL" 0x2189A
VEMTARI_API extern const PixelFormat kPixelFormat_XRGB_4444_32f_Linear;                       // "XRgL" 0x218DA
VEMTARI_API extern const PixelFormat kPixelFormat_UYVY_422_8u;                                // "uyvy" 0x20201
VEMTARI_API extern const PixelFormat kPixelFormat_UYVY_422_8u_709;                            // "uyv7" 0x20221
VEMTARI_API extern const PixelFormat kPixelFormat_YUYV_422_8u;                                // "yuy2" 0x20A01
VEMTARI_API extern const PixelFormat kPixelFormat_YUYV_422_8u_709;                            // "yuy3" 0x20A21
VEMTARI_API extern const PixelFormat kPixelFormat_UYVY_422_32f;                               // "UYvy" 0x2021B
VEMTARI_API extern const PixelFormat kPixelFormat_UYVY_422_32f_709;                           // "UYv7" 0x2023B
VEMTARI_API extern const PixelFormat kPixelFormat_YUYV_422_32f;                               // "YUy2" 0x20A1B
VEMTARI_API extern const PixelFormat kPixelFormat_YUYV_422_32f_709;                           // "YUy3" 0x20A3B
VEMTARI_API extern const PixelFormat kPixelFormat_V210_422_10u;                               // "v210" 0x20203
VEMTARI_API extern const PixelFormat kPixelFormat_V210_422_10u_709;                           // "v211" 0x20223
VEMTARI_API extern const PixelFormat kPixelFormat_NTSCDV25;                                   // "dvn2" 0x22401
VEMTARI_API extern const PixelFormat kPixelFormat_PALDV25;                                    // "dvp2" 0x24401
VEMTARI_API extern const PixelFormat kPixelFormat_NTSCDV50;                                   // "dvn5" 0x2E401
VEMTARI_API extern const PixelFormat kPixelFormat_PALDV50;                                    // "dvp5" 0x30401
VEMTARI_API extern const PixelFormat kPixelFormat_NTSC_DV100_720p;                            // "dvn7" 0x26421
VEMTARI_API extern const PixelFormat kPixelFormat_PAL_DV100_720p;                             // "dvp7" 0x28421
VEMTARI_API extern const PixelFormat kPixelFormat_NTSC_DV100_1080i;                           // "dvn1" 0x2A421
VEMTARI_API extern const PixelFormat kPixelFormat_PAL_DV100_1080i;                            // "dvp1" 0x2C421
VEMTARI_API extern const PixelFormat kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601;  // "yvi2" 0x32601
VEMTARI_API extern const PixelFormat kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601;  // "yv12" 0x34601
VEMTARI_API extern const PixelFormat kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709;  // "yvi7" 0x32621
VEMTARI_API extern const PixelFormat kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709;  // "yv17" 0x34621

// The catalogue as one contiguous array of the 61 formats above, in the order above:
// [AllPixelFormatsBegin(), AllPixelFormatsEnd()). Never null.
VEMTARI_API const PixelFormat* AllPixelFormatsBegin() noexcept;
VEMTARI_API const PixelFormat* AllPixelFormatsEnd() noexcept;

// The properties of a FourCC, tested in this order: 0 gives kPixelFormatProperties_Any;
// "badf" gives kPixelFormatProperties_Invalid; a first character '@' or '_' (custom
// compressed formats) gives kPixelFormatProperties_UnknownCompressed whatever the other
// three; a catalogue FourCC gives its entry's properties; any other code gives
// kPixelFormatProperties_Invalid. Allocates nothing.
VEMTARI_API PixelFormatProperties LookupPropertiesForFourCC(std::uint32_t inFourCC) noexcept;

// The FourCC of a properties word, tested in this order: kind kKind_Any gives 0; kind
// kKind_Invalid or compression kCompression_Unknown gives "badf"; a catalogue entry's word
// gives its FourCC; any other word gives "badf". On the catalogue this inverts
// LookupPropertiesForFourCC. Allocates nothing.
VEMTARI_API std::uint32_t GuessFourCCForProperties(PixelFormatProperties inProperties) noexcept;

// ---------------------------------------------------------------------------------------
// Layouts and buffer sizes
// ---------------------------------------------------------------------------------------
// Each predicate reads only the format's properties.

// mCompression is one of the eight DV codes (1 to 8).
constexpr bool IsDV(PixelFormat inPixelFormat) noexcept;
// mCompression is kCompression_None.
constexpr bool IsUncompressed(PixelFormat inPixelFormat) noexcept;
// mSubsampling is kSubsampling_422.
constexpr bool Is422(PixelFormat inPixelFormat) noexcept;
// Uncompressed 10-bit integer YUV 4:2:2 (the v210 packing); order, alpha, colorimetry and
// linearity do not matter.
constexpr bool IsV210(PixelFormat inPixelFormat) noexcept;
// YUV, compression kCompression_MPEG2FieldPicturePlanar or ...FramePicturePlanar, and
// subsampling kSubsampling_420.
constexpr bool IsMPEG2Planar(PixelFormat inPixelFormat) noexcept;

// Bytes per pixel of a packed format, from its depth and subsampling: 8 bits 4 (2 when
// subsampled), 15 bits 8, 32 bits 16 (8 when subsampled); every other depth 0.
constexpr std::int32_t BytesPerPixel(PixelFormat inPixelFormat) noexcept;

// Bytes of one row of inWidth pixels, first matching layout: v210 16 bytes per started
// group of six pixels, aligned up to 128; 4:2:2 the width rounded up to even times
// BytesPerPixel, unaligned; other uncompressed formats BytesPerPixel x width aligned up
// to 64; everything else (compressed, any, invalid) 0. A negative width, or a row that
// does not fit a signed 32-bit count, gives 0. A result of 0 is reported as the
// assertion "rowBytes != 0".
VEMTARI_API std::uint64_t UncompressedPixelFormatRowBytes(PixelFormat inPixelFormat, std::int32_t inWidth) noexcept;

// Bytes of one frame, first matching layout: DV the fixed frame size whatever the
// dimensions (NTSC DV25 120000 ... PAL DV100 1080i 576000); planar MPEG-2 4:2:0
// (align128(inWidth / 2) + align128(inWidth)) x align32(inHeight); uncompressed the row
// bytes (with their assertion) times inHeight; everything else 0. A negative height (or
// width), or a row or aligned height that does not fit a signed 32-bit count, gives 0.
// A result of 0 is reported as the assertion "bufferSize != 0".
VEMTARI_API std::uint64_t PixelFormatSize(PixelFormat inPixelFormat, std::int32_t inWidth,
                                          std::int32_t inHeight) noexcept;

// Writes the fixed frame size of a DV format (720 x 480 for NTSC DV25 and DV50, 720 x 576
// for PAL, 960 x 720 for DV100 720p, 1280 x 1080 and 1440 x 1080 for NTSC and PAL DV100
// 1080i). Any other format is reported as the assertion "IsDV(inPixelFormat)" and
// leaves both outputs unwritten.
VEMTARI_API void FixedSizedFormatDimensions(PixelFormat inPixelFormat, std::int32_t& outWidth,
                                            std::int32_t& outHeight) noexcept;

// For a DV format: whether inWidth x inHeight is its fixed frame size and inRatio equals
// (tolerantly) one of its ratios: DV25/DV50 NTSC 10/11 or 40/33, PAL 768/702 or
// 1024/702, DV100 720p 1/1, NTSC 1080i 3/2, PAL 1080i 1920/1440. Every other format
// gives true whatever the size and ratio. Reports nothing.
VEMTARI_API bool IsRectValidForFormat(PixelFormat inPixelFormat, std::int32_t inWidth, std::int32_t inHeight,
                                      PixelAspectRatio inRatio) noexcept;

// =======================================================================================
// Implementation details below.
// =======================================================================================

constexpr std::uint32_t MakeFourCC(const char (&inCode)[5]) noexcept {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(inCode[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(inCode[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(inCode[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(inCode[3])) << 24;
}

constexpr PixelFormatProperties::PixelFormatProperties(std::uint32_t inColorSpace, std::uint32_t inChannelBitDepth,
                                                       std::uint32_t inIsFloat, std::uint32_t inColorimetry,
                                                       std::uint32_t inAlpha, std::uint32_t inSubsampling,
                                                       std::uint32_t inChannelOrder, std::uint32_t inIsLinear,
                                                       std::uint32_t inCompression, std::uint32_t inKind) noexcept
    : mColorSpace(inColorSpace & 0x1u),
      mChannelBitDepth(inChannelBitDepth & 0x7u),
      mIsFloat(inIsFloat & 0x1u),
      mColorimetry(inColorimetry & 0x1u),
      mAlpha(inAlpha & 0x7u),
      mSubsampling(inSubsampling & 0x3u),
      mChannelOrder(inChannelOrder & 0x1u),
      mIsLinear(inIsLinear & 0x1u),
      mCompression(inCompression & 0xFu),
      mKind(inKind & 0x3u),
      mUnused(0) {}

constexpr PixelFormatProperties::PixelFormatProperties(std::uint32_t inKind) noexcept
    : PixelFormatProperties(0, 0, 0, 0, 0, 0, 0, 0, kCompression_Unknown, inKind) {}

constexpr PixelFormatProperties PixelFormatProperties::FromWord(std::uint32_t inWord) noexcept {
    return PixelFormatProperties(inWord, inWord >> 1, inWord >> 4, inWord >> 5, inWord >> 6, inWord >> 9, inWord >> 11,
                                 inWord >> 12, inWord >> 13, inWord >> 17);
}

constexpr std::uint32_t PixelFormatProperties::GetWord() const noexcept {
    return std::uint32_t{mColorSpace} | std::uint32_t{mChannelBitDepth} << 1 | std::uint32_t{mIsFloat} << 4 |
           std::uint32_t{mColorimetry} << 5 | std::uint32_t{mAlpha} << 6 | std::uint32_t{mSubsampling} << 9 |
           std::uint32_t{mChannelOrder} << 11 | std::uint32_t{mIsLinear} << 12 | std::uint32_t{mCompression} << 13 |
           std::uint32_t{mKind} << 17;
}

constexpr bool IsDV(PixelFormat inPixelFormat) noexcept {
    return inPixelFormat.mProperties.mCompression >= kCompression_NTSCDV25 &&
           inPixelFormat.mProperties.mCompression <= kCompression_PALDV50;
}

constexpr bool IsUncompressed(PixelFormat inPixelFormat) noexcept {
    return inPixelFormat.mProperties.mCompression == kCompression_None;
}

constexpr bool Is422(PixelFormat inPixelFormat) noexcept {
    return inPixelFormat.mProperties.mSubsampling == kSubsampling_422;
}

constexpr bool IsV210(PixelFormat inPixelFormat) noexcept {
    const PixelFormatProperties& p = inPixelFormat.mProperties;
    return p.mCompression == kCompression_None && p.mColorSpace == kColorSpace_YUV &&
           p.mChannelBitDepth == kChannelBitDepth_10 && p.mIsFloat == 0 && p.mSubsampling == kSubsampling_422;
}

constexpr bool IsMPEG2Planar(PixelFormat inPixelFormat) noexcept {
    const PixelFormatProperties& p = inPixelFormat.mProperties;
    return p.mColorSpace == kColorSpace_YUV &&
           (p.mCompression == kCompression_MPEG2FieldPicturePlanar ||
            p.mCompression == kCompression_MPEG2FramePicturePlanar) &&
           p.mSubsampling == kSubsampling_420;
}

constexpr std::int32_t BytesPerPixel(PixelFormat inPixelFormat) noexcept {
    const bool subsampled = inPixelFormat.mProperties.mSubsampling != kSubsampling_4444;
    switch (inPixelFormat.mProperties.mChannelBitDepth) {
        case kChannelBitDepth_8: return subsampled ? 2 : 4;
        case kChannelBitDepth_15: return 8;
        case kChannelBitDepth_32: return subsampled ? 8 : 16;
        default: return 0;
    }
}

}  // namespace vemtari
