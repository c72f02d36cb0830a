// The named pixel aspect ratios as constant expressions, for the library's own tables.
//
// The exported kPixelAspectRatio_* constants are defined from these values in
// PixelAspectRatio.cpp; tables in other source files (the DV frame table) use these so
// that they can be checked at compile time.
#pragma once

#include <vemtari/PixelAspectRatio.h>

namespace vemtari::detail {

inline constexpr PixelAspectRatio kUnknownRatio{0, 2};
inline constexpr PixelAspectRatio kAnyRatio{0, 1};
inline constexpr PixelAspectRatio kSquareRatio{1, 1};
inline constexpr PixelAspectRatio kDVNTSCIncorrectRatio{648, 720};
inline constexpr PixelAspectRatio kDVNTSCWideIncorrectRatio{864, 720};
inline constexpr PixelAspectRatio kDVPALIncorrectRatio{768, 720};
inline constexpr PixelAspectRatio kDVPALTooPreciseRatio{59, 54};
inline constexpr PixelAspectRatio kDVPALWideIncorrectRatio{1024, 720};
inline constexpr PixelAspectRatio kDVNTSCRatio{10, 11};
inline constexpr PixelAspectRatio kDVNTSCWideRatio{40, 33};
inline constexpr PixelAspectRatio kDVPALRatio{768, 702};
inline constexpr PixelAspectRatio kDVPALWideRatio{1024, 702};
inline constexpr PixelAspectRatio kAnamorphicRatio{2, 1};
inline constexpr PixelAspectRatio kHDAnamorphic1080Ratio{1920, 1440};
inline constexpr PixelAspectRatio kDVCProHDRatio{3, 2};

}  // namespace vemtari::detail
