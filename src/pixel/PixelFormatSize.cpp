// Buffer sizes of the pixel formats: bytes per row and per frame, and the fixed frames
// of the DV formats.
//
// Layouts, each a rule on the properties (PixelFormat.h):
//   packed 4:4:4:4   BytesPerPixel x width, rows aligned up to 64 bytes;
//   packed 4:2:2     the width rounded up to even x BytesPerPixel, rows not aligned;
//   v210             16 bytes for each started group of six pixels, rows aligned to 128;
//   planar MPEG-2    a luma plane of align128(width) x align32(height) plus two chroma
//                    planes of align128(width / 2) x align32(height) / 2, all 8-bit;
//   DV               a fixed compressed frame size, whatever the dimensions asked for.
// Row sizes are counts that must fit a signed 32-bit integer. The arithmetic runs in 64
// bits, so it is exact where 32-bit arithmetic would be and cannot overflow; a row (or an
// aligned MPEG-2 height) beyond the 32-bit range, or a negative width or height, gives
// 0 with the usual assertion, never a wrapped size that a host would allocate. A frame
// multiplies two such counts and always fits the 64-bit result.
//
// Worked values: BGRA 8-bit at width 17 is 68 bytes, aligned to 128; UYVY at width 721
// is 722 x 2 = 1444; v210 at width 1280 is 16 x 214 = 3424, aligned to 3456; MPEG-2 at
// 1920 x 1080 is (1024 + 1920) x 1088 = 3203072.

#include <vemtari/PixelFormat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "../common/Checks.h"
#include "NamedAspectRatios.h"
#include "PixelFormatCatalogue.h"

namespace vemtari {
namespace {

// The DV table ----------------------------------------------------------------------------

struct DVFrame {
    std::uint32_t compression;
    char code[5];  // the catalogue format of this compression
    std::int32_t width;
    std::int32_t height;
    std::uint64_t frameBytes;
    std::array<PixelAspectRatio, 2> ratios;  // the allowed ratios, the first ratioCount of them
    std::size_t ratioCount;
};

constexpr std::array kDVFrames{
    DVFrame{kCompression_NTSCDV25, "dvn2", 720, 480, 120000, {detail::kDVNTSCRatio, detail::kDVNTSCWideRatio}, 2},
    DVFrame{kCompression_PALDV25, "dvp2", 720, 576, 144000, {detail::kDVPALRatio, detail::kDVPALWideRatio}, 2},
    DVFrame{kCompression_NTSCDV50, "dvn5", 720, 480, 240000, {detail::kDVNTSCRatio, detail::kDVNTSCWideRatio}, 2},
    DVFrame{kCompression_PALDV50, "dvp5", 720, 576, 288000, {detail::kDVPALRatio, detail::kDVPALWideRatio}, 2},
    DVFrame{kCompression_NTSC_DV100_720p, "dvn7", 960, 720, 240000, {detail::kSquareRatio}, 1},
    DVFrame{kCompression_PAL_DV100_720p, "dvp7", 960, 720, 288000, {detail::kSquareRatio}, 1},
    DVFrame{kCompression_NTSC_DV100_1080i, "dvn1", 1280, 1080, 480000, {detail::kDVCProHDRatio}, 1},
    DVFrame{kCompression_PAL_DV100_1080i, "dvp1", 1440, 1080, 576000, {detail::kHDAnamorphic1080Ratio}, 1},
};

// Every DV compression code has exactly one row, and the row's format is the DV
// catalogue entry of that code.
constexpr bool DVFramesCoverTheDVFormats() {
    for (std::uint32_t code = kCompression_NTSCDV25; code <= kCompression_PALDV50; ++code) {
        int rows = 0;
        for (const DVFrame& frame : kDVFrames) rows += frame.compression == code ? 1 : 0;
        if (rows != 1) return false;
    }
    for (const DVFrame& frame : kDVFrames) {
        const PixelFormat format = detail::CatalogueEntry(frame.code);
        if (!IsDV(format) || format.mProperties.mCompression != frame.compression) return false;
        if (frame.ratioCount < 1 || frame.ratioCount > frame.ratios.size()) return false;
    }
    return true;
}
static_assert(DVFramesCoverTheDVFormats(), "the DV table and the DV catalogue formats disagree");

// The row of each compression code (a 4-bit field), or -1.
constexpr std::array<int, 16> MakeDVRowIndex() {
    std::array<int, 16> index{};
    for (int& row : index) row = -1;
    for (std::size_t i = 0; i < kDVFrames.size(); ++i) index[kDVFrames[i].compression] = static_cast<int>(i);
    return index;
}
constexpr std::array<int, 16> kDVRowOfCompression = MakeDVRowIndex();

// REQUIRES: IsDV(inPixelFormat).
const DVFrame& DVFrameOf(PixelFormat inPixelFormat) noexcept {
    return kDVFrames[static_cast<std::size_t>(
        kDVRowOfCompression[std::size_t{inPixelFormat.mProperties.mCompression}])];
}

// Row arithmetic --------------------------------------------------------------------------

constexpr std::int64_t kLargestCount = std::numeric_limits<std::int32_t>::max();

// The smallest multiple of inAlignment not below inValue. REQUIRES: inValue >= 0.
constexpr std::int64_t AlignUp(std::int64_t inValue, std::int64_t inAlignment) noexcept {
    return (inValue + inAlignment - 1) / inAlignment * inAlignment;
}

// The row bytes of the layout rules, or 0; beyond the signed 32-bit range also 0.
constexpr std::int64_t RowBytes(PixelFormat inPixelFormat, std::int32_t inWidth) noexcept {
    if (inWidth < 0) return 0;
    const std::int64_t width = inWidth;
    std::int64_t row = 0;
    if (IsV210(inPixelFormat)) {
        row = AlignUp(16 * ((width + 5) / 6), 128);
    } else if (Is422(inPixelFormat)) {
        row = ((width + 1) & ~std::int64_t{1}) * BytesPerPixel(inPixelFormat);
    } else if (IsUncompressed(inPixelFormat)) {
        row = AlignUp(BytesPerPixel(inPixelFormat) * width, 64);
    }
    return row > kLargestCount ? 0 : row;
}

// The bytes of a planar MPEG-2 4:2:0 frame, or 0.
constexpr std::int64_t MPEG2PlanarBytes(std::int32_t inWidth, std::int32_t inHeight) noexcept {
    if (inWidth < 0 || inHeight < 0) return 0;
    const std::int64_t rows = AlignUp(inWidth / 2, 128) + AlignUp(inWidth, 128);
    const std::int64_t height = AlignUp(inHeight, 32);
    if (rows > kLargestCount || height > kLargestCount) return 0;
    return rows * height;
}

static_assert(MPEG2PlanarBytes(720, 480) == 552960 && MPEG2PlanarBytes(1920, 1080) == 3203072);
static_assert(RowBytes(detail::CatalogueEntry("bgra"), 17) == 128);
static_assert(RowBytes(detail::CatalogueEntry("uyvy"), 721) == 1444);
static_assert(RowBytes(detail::CatalogueEntry("v210"), 1280) == 3456);

// The row bytes with their assertion: one site, whether the row is asked for on its own
// or for a frame.
std::uint64_t CheckedRowBytes(PixelFormat inPixelFormat, std::int32_t inWidth) noexcept {
    const auto rowBytes = static_cast<std::uint64_t>(RowBytes(inPixelFormat, inWidth));
    ORLISK_ASSERT(rowBytes != 0, "vemtari::UncompressedPixelFormatRowBytes");
    return rowBytes;
}

}  // namespace

std::uint64_t UncompressedPixelFormatRowBytes(PixelFormat inPixelFormat, std::int32_t inWidth) noexcept {
    return CheckedRowBytes(inPixelFormat, inWidth);
}

std::uint64_t PixelFormatSize(PixelFormat inPixelFormat, std::int32_t inWidth, std::int32_t inHeight) noexcept {
    std::uint64_t bufferSize = 0;
    if (IsDV(inPixelFormat)) {
        bufferSize = DVFrameOf(inPixelFormat).frameBytes;
    } else if (IsMPEG2Planar(inPixelFormat)) {
        bufferSize = static_cast<std::uint64_t>(MPEG2PlanarBytes(inWidth, inHeight));
    } else if (IsUncompressed(inPixelFormat)) {
        const std::uint64_t rowBytes = CheckedRowBytes(inPixelFormat, inWidth);
        bufferSize = inHeight < 0 ? 0 : rowBytes * static_cast<std::uint64_t>(inHeight);
    }
    ORLISK_ASSERT(bufferSize != 0, "vemtari::PixelFormatSize");
    return bufferSize;
}

void FixedSizedFormatDimensions(PixelFormat inPixelFormat, std::int32_t& outWidth, std::int32_t& outHeight) noexcept {
    ORLISK_ASSERT(IsDV(inPixelFormat), "vemtari::FixedSizedFormatDimensions");
    if (!IsDV(inPixelFormat)) return;
    const DVFrame& frame = DVFrameOf(inPixelFormat);
    outWidth = frame.width;
    outHeight = frame.height;
}

bool IsRectValidForFormat(PixelFormat inPixelFormat, std::int32_t inWidth, std::int32_t inHeight,
                          PixelAspectRatio inRatio) noexcept {
    if (!IsDV(inPixelFormat)) return true;
    const DVFrame& frame = DVFrameOf(inPixelFormat);
    if (inWidth != frame.width || inHeight != frame.height) return false;
    for (std::size_t i = 0; i < frame.ratioCount; ++i)
        if (inRatio == frame.ratios[i]) return true;
    return false;
}

}  // namespace vemtari
