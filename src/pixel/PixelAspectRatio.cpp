// Pixel aspect ratios: the named ratios, the decimal value, the display text, the
// correction of legacy ratios and the conversion of sizes to and from square pixels.
//
// A ratio keeps the integers it was given and is compared by value with an absolute
// tolerance of 0.001. The tolerance is what lets 1920/1440 equal 4/3 and 1000/1001 equal
// 1/1 (they differ by 0.000999), while the DV ratios of one standard stay apart: the
// closest pair the library must tell apart, 59/54 = 1.092593 and 768/702 = 1.094017,
// differs by 0.001425. Equality is not transitive: 10933/10000 = 1.0933 lies within the
// tolerance of both of those, so the legacy table below maps it to 768/702 while it also
// equals its own correction and so does not count as legacy.
//
// A numerator of 0 marks a placeholder. Placeholders equal each other and nothing else,
// and their decimal value is 0.0 (reported, since a caller asking for it usually meant a
// real ratio). A denominator of 0 is stored if given; its decimal value is the largest
// double.

#include <vemtari/PixelAspectRatio.h>

#include <orlisk/NumberFormat.h>
#include <vemtari/Arithmetic.h>

#include <array>
#include <cfloat>
#include <cmath>

#include "../common/Checks.h"
#include "NamedAspectRatios.h"

namespace vemtari {
namespace {

// The named ratios with the decimal values they are known by, so that a mistyped integer
// fails the build.
struct NamedRatio {
    PixelAspectRatio ratio;
    double value;
};

constexpr std::array kNamedRatios{
    NamedRatio{detail::kUnknownRatio, 0.0},
    NamedRatio{detail::kAnyRatio, 0.0},
    NamedRatio{detail::kSquareRatio, 1.0},
    NamedRatio{detail::kDVNTSCIncorrectRatio, 0.9},
    NamedRatio{detail::kDVNTSCWideIncorrectRatio, 1.2},
    NamedRatio{detail::kDVPALIncorrectRatio, 1.066667},
    NamedRatio{detail::kDVPALTooPreciseRatio, 1.092593},
    NamedRatio{detail::kDVPALWideIncorrectRatio, 1.422222},
    NamedRatio{detail::kDVNTSCRatio, 0.909091},
    NamedRatio{detail::kDVNTSCWideRatio, 1.212121},
    NamedRatio{detail::kDVPALRatio, 1.094017},
    NamedRatio{detail::kDVPALWideRatio, 1.458689},
    NamedRatio{detail::kAnamorphicRatio, 2.0},
    NamedRatio{detail::kHDAnamorphic1080Ratio, 1.333333},
    NamedRatio{detail::kDVCProHDRatio, 1.5},
};
static_assert(kNamedRatios.size() == 15, "fifteen named ratios");

constexpr bool NamedRatiosMatchTheirValues() {
    for (const NamedRatio& named : kNamedRatios) {
        const double numerator = named.ratio.GetNumerator();
        const double value = numerator == 0.0 ? 0.0 : numerator / named.ratio.GetDenominator();
        const double difference = value < named.value ? named.value - value : value - named.value;
        if (difference > 0.0000005) return false;
    }
    return true;
}
static_assert(NamedRatiosMatchTheirValues(), "a named ratio's integers do not give its decimal value");

// Older data wrote DV and D1 ratios from 720-pixel widths or too precisely. Tested in
// order; the first equal entry wins.
struct LegacyCorrection {
    PixelAspectRatio legacy;
    PixelAspectRatio corrected;
};

constexpr std::array kLegacyCorrections{
    LegacyCorrection{detail::kDVNTSCIncorrectRatio, detail::kDVNTSCRatio},
    LegacyCorrection{detail::kDVNTSCWideIncorrectRatio, detail::kDVNTSCWideRatio},
    LegacyCorrection{detail::kDVPALIncorrectRatio, detail::kDVPALRatio},
    LegacyCorrection{detail::kDVPALTooPreciseRatio, detail::kDVPALRatio},
    LegacyCorrection{detail::kDVPALWideIncorrectRatio, detail::kDVPALWideRatio},
};

// IsLegacyPixelAspectRatio tells a legacy ratio by its correction being unequal to it.
constexpr bool EveryCorrectionMovesItsRatio() {
    for (const LegacyCorrection& entry : kLegacyCorrections)
        if (entry.legacy == entry.corrected) return false;
    return true;
}
static_assert(EveryCorrectionMovesItsRatio(), "a legacy ratio lies within the tolerance of its correction");

UTF16String DisplayText(const PixelAspectRatio& inRatio) {
    const bool shortRatio = inRatio == kPixelAspectRatio_Square || inRatio == kPixelAspectRatio_DVCProHD ||
                            inRatio == kPixelAspectRatio_Anamorphic;
    return orlisk::utility::NumberToString(inRatio.ToDouble(), 1, shortRatio ? 1 : 4,
                                           orlisk::utility::Flags<unsigned short>(), 31);
}

bool HasZeroTerm(const PixelAspectRatio& inRatio) noexcept {
    return inRatio.GetNumerator() == 0 || inRatio.GetDenominator() == 0;
}

// inSize converted to or from square pixels, rounded to nearest with halves up.
// Adding 0.5 and truncating toward zero would round up every negative result, exact ones
// included (-720 at 1/1 would become -719), so the sum is rounded down instead; for
// results from -0.5 up the two agree. REQUIRES: no zero term in inRatio (so ToDouble
// reports nothing).
std::int32_t ScaleHorizontal(std::int32_t inSize, const PixelAspectRatio& inRatio, bool inToSquare) noexcept {
    const double size = static_cast<double>(inSize);
    const double scaled = inToSquare ? size * inRatio.ToDouble() : size / inRatio.ToDouble();
    return detail::SaturatingTrunc<std::int32_t>(std::floor(scaled + 0.5));
}

}  // namespace

constinit const PixelAspectRatio kPixelAspectRatio_Unknown = detail::kUnknownRatio;
constinit const PixelAspectRatio kPixelAspectRatio_Any = detail::kAnyRatio;
constinit const PixelAspectRatio kPixelAspectRatio_Square = detail::kSquareRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVNTSC_Incorrect = detail::kDVNTSCIncorrectRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVNTSCWide_Incorrect = detail::kDVNTSCWideIncorrectRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVPAL_Incorrect = detail::kDVPALIncorrectRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVPAL_TooPrecise = detail::kDVPALTooPreciseRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVPALWide_Incorrect = detail::kDVPALWideIncorrectRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVNTSC = detail::kDVNTSCRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVNTSCWide = detail::kDVNTSCWideRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVPAL = detail::kDVPALRatio;
constinit const PixelAspectRatio kPixelAspectRatio_DVPALWide = detail::kDVPALWideRatio;
constinit const PixelAspectRatio kPixelAspectRatio_Anamorphic = detail::kAnamorphicRatio;
constinit const PixelAspectRatio kPixelAspectRatio_HDAnamorphic1080 = detail::kHDAnamorphic1080Ratio;
constinit const PixelAspectRatio kPixelAspectRatio_DVCProHD = detail::kDVCProHDRatio;

double PixelAspectRatio::ToDouble() const noexcept {
    ORLISK_ASSERT_MSG(mNumerator > 0, "Okay to ignore.  PAR could be unknown or any.\r\n",
                      "vemtari::PixelAspectRatio::ToDouble");
    ORLISK_ASSERT(mDenominator > 0, "vemtari::PixelAspectRatio::ToDouble");
    if (mDenominator == 0) return DBL_MAX;
    return static_cast<double>(mNumerator) / static_cast<double>(mDenominator);
}

UTF16String PixelAspectRatio::GetDisplayString() const { return DisplayText(*this); }

std::ostream& operator<<(std::ostream& ioStream, const PixelAspectRatio& inRatio) {
    return ioStream << orlisk::utility::UTF16to8(DisplayText(inRatio));
}

orlisk::UTF16OStream& operator<<(orlisk::UTF16OStream& ioStream, const PixelAspectRatio& inRatio) {
    return orlisk::utility::InsertString(ioStream, DisplayText(inRatio));
}

PixelAspectRatio CorrectLegacyPixelAspectRatio(PixelAspectRatio inRatio) noexcept {
    for (const LegacyCorrection& entry : kLegacyCorrections)
        if (inRatio == entry.legacy) return entry.corrected;
    return inRatio;
}

bool IsLegacyPixelAspectRatio(PixelAspectRatio inRatio) noexcept {
    return CorrectLegacyPixelAspectRatio(inRatio) != inRatio;
}

orlisk::geom::PointT<std::int32_t> AdjustPixelAspectDimensionToSquarePixelDimension(
    const orlisk::geom::PointT<std::int32_t>& inDimension, const PixelAspectRatio& inRatio) noexcept {
    orlisk::geom::PointT<std::int32_t> result = inDimension;
    if (!HasZeroTerm(inRatio)) result.x = ScaleHorizontal(result.x, inRatio, true);
    return result;
}

orlisk::geom::PointT<std::int32_t> AdjustSquarePixelDimensionToPixelAspectDimension(
    const orlisk::geom::PointT<std::int32_t>& inDimension, const PixelAspectRatio& inRatio) noexcept {
    orlisk::geom::PointT<std::int32_t> result = inDimension;
    if (!HasZeroTerm(inRatio)) result.x = ScaleHorizontal(result.x, inRatio, false);
    return result;
}

orlisk::geom::RectT<std::int32_t> AdjustPixelAspectRectToSquarePixelRect(
    const orlisk::geom::RectT<std::int32_t>& inRect, const PixelAspectRatio& inRatio) noexcept {
    orlisk::geom::RectT<std::int32_t> result = inRect;
    if (!HasZeroTerm(inRatio)) result.width = ScaleHorizontal(result.width, inRatio, true);
    return result;
}

orlisk::geom::RectT<std::int32_t> AdjustSquarePixelRectToPixelAspectRect(
    const orlisk::geom::RectT<std::int32_t>& inRect, const PixelAspectRatio& inRatio) noexcept {
    orlisk::geom::RectT<std::int32_t> result = inRect;
    if (!HasZeroTerm(inRatio)) result.width = ScaleHorizontal(result.width, inRatio, false);
    return result;
}

}  // namespace vemtari
