// Pixel aspect ratios: the shape of one pixel, its width divided by its height.
//
// A ratio is held as the two unsigned 32-bit integers it was given (648/720 stays
// 648/720) and compared by its decimal value with an absolute tolerance of 0.001, so
// ratios written with different integers but the same shape are equal:
//
//   vemtari::PixelAspectRatio(1920, 1440) == vemtari::PixelAspectRatio(4, 3);   // true
//   vemtari::CorrectLegacyPixelAspectRatio(vemtari::PixelAspectRatio(648, 720)); // 10/11
//   vemtari::AdjustPixelAspectDimensionToSquarePixelDimension({720, 480},
//                                                             vemtari::kPixelAspectRatio_DVNTSC);  // {655, 480}
//
// A numerator of 0 marks a placeholder (kPixelAspectRatio_Unknown, kPixelAspectRatio_Any);
// all such ratios are equal to one another. PixelAspectRatio is a small value: pass it by
// value or const reference, copy it freely.
#pragma once

#include <cstdint>
#include <ostream>

#include <orlisk/Geometry.h>
#include <orlisk/String.h>
#include <vemtari/Export.h>

namespace vemtari {

using orlisk::UTF16String;

// ---------------------------------------------------------------------------------------
// PixelAspectRatio
// ---------------------------------------------------------------------------------------

// The relative width and height of one pixel, stored unreduced and unvalidated (a
// denominator of 0 can be stored).
class PixelAspectRatio {
public:
    // Square pixels, 1/1.
    constexpr PixelAspectRatio() noexcept = default;
    // inNumerator/inDenominator exactly as given.
    constexpr PixelAspectRatio(std::uint32_t inNumerator, std::uint32_t inDenominator) noexcept
        : mNumerator(inNumerator), mDenominator(inDenominator) {}

    // Stores both integers exactly as given.
    constexpr void SetValue(std::uint32_t inNumerator, std::uint32_t inDenominator) noexcept {
        mNumerator = inNumerator;
        mDenominator = inDenominator;
    }
    // The stored integers, not reduced (648/720 gives 648 and 720).
    constexpr void GetValue(std::uint32_t& outNumerator, std::uint32_t& outDenominator) const noexcept {
        outNumerator = mNumerator;
        outDenominator = mDenominator;
    }
    constexpr std::uint32_t GetNumerator() const noexcept { return mNumerator; }
    constexpr std::uint32_t GetDenominator() const noexcept { return mDenominator; }

    // The decimal value numerator / denominator. A numerator of 0 is reported as an
    // assertion ("mNumerator > 0") and gives 0.0; a denominator of 0 is reported
    // ("mDenominator > 0") and gives the largest finite double. 0/0 reports both, in that
    // order, and gives the largest double.
    VEMTARI_API double ToDouble() const noexcept;

    // The value as decimal text: 1 fraction digit for ratios equal to 1/1, 3/2 or 2/1,
    // 4 for all others, "." whatever the locale (square pixels read "1.0"). Same
    // characters as the stream operators write.
    VEMTARI_API UTF16String GetDisplayString() const;

private:
    std::uint32_t mNumerator = 1;
    std::uint32_t mDenominator = 1;
};

// Comparison ----------------------------------------------------------------------------
// Tolerant equality: the decimal values differ by less than 0.001 (in double). Reports
// nothing; the tolerance makes == intransitive.
//
// Example: 1000/1001 == 1/1, 10/11 != 9/10.
//
// Edge cases, tested first:
// - either numerator 0: equal when the numerators are (placeholders are equal, 0/1 != 1/1);
// - else either denominator 0: equal when the denominators are (3/0 == 5/0);
// - exactly 0.001 apart, binary rounding decides: 1001/1000 == 1/1, 999/1000 != 1/1.
constexpr bool operator==(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept;
constexpr bool operator!=(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept;

// Order by decimal value; ratios that are equal (above) are neither less nor greater.
// Unequal ratios are compared through ToDouble, so a placeholder or a zero denominator
// reports its ToDouble assertion and orders as 0.0 or the largest double.
inline bool operator<(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept;
inline bool operator>(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept;
inline bool operator<=(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept;
inline bool operator>=(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept;

// Text output ---------------------------------------------------------------------------
// Both write the display text (GetDisplayString) as one string, so the stream's width,
// fill and adjustment apply to the whole text; the narrow stream gets it as UTF-8. Any
// locale, precision or number flags of the stream are ignored.
VEMTARI_API std::ostream& operator<<(std::ostream& ioStream, const PixelAspectRatio& inRatio);
VEMTARI_API orlisk::UTF16OStream& operator<<(orlisk::UTF16OStream& ioStream, const PixelAspectRatio& inRatio);

// Named ratios --------------------------------------------------------------------------
// Constant data, in place before any initialisation code runs (usable from a host's
// own static initialisers).
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_Unknown;               // 0/2
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_Any;                   // 0/1
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_Square;                // 1/1
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVNTSC_Incorrect;      // 648/720, legacy
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVNTSCWide_Incorrect;  // 864/720, legacy
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVPAL_Incorrect;       // 768/720, legacy
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVPAL_TooPrecise;      // 59/54, legacy
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVPALWide_Incorrect;   // 1024/720, legacy
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVNTSC;                // 10/11
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVNTSCWide;            // 40/33
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVPAL;                 // 768/702
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVPALWide;             // 1024/702
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_Anamorphic;            // 2/1
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_HDAnamorphic1080;      // 1920/1440
VEMTARI_API extern const PixelAspectRatio kPixelAspectRatio_DVCProHD;              // 3/2

// ---------------------------------------------------------------------------------------
// Legacy ratios and square-pixel conversion
// ---------------------------------------------------------------------------------------

// Replaces an older DV/D1 ratio by the current one, comparing with == in this order:
// 648/720 -> 10/11, 864/720 -> 40/33, 768/720 -> 768/702, 59/54 -> 768/702,
// 1024/720 -> 1024/702 (ratios within 0.001 of these match too). Any other ratio comes
// back with its integers unchanged.
VEMTARI_API PixelAspectRatio CorrectLegacyPixelAspectRatio(PixelAspectRatio inRatio) noexcept;

// True when CorrectLegacyPixelAspectRatio gives a ratio != inRatio. 10933/10000 is within
// 0.001 of both 59/54 and 768/702: it is corrected to 768/702 yet not legacy.
VEMTARI_API bool IsLegacyPixelAspectRatio(PixelAspectRatio inRatio) noexcept;

// The four conversions change only the horizontal size (the point's x, the rectangle's
// width): to square pixels multiply it by inRatio.ToDouble(), from square pixels divide
// by it, then round to the nearest integer with halves up (add 0.5, round down: 2.5 gives
// 3, -2.5 gives -2, -2.9 gives -3, an exact -720 stays -720). A ratio with a zero
// numerator or denominator returns the input unchanged and reports nothing. Results
// beyond the signed 32-bit range saturate to its smallest or largest value.
VEMTARI_API orlisk::geom::PointT<std::int32_t> AdjustPixelAspectDimensionToSquarePixelDimension(
    const orlisk::geom::PointT<std::int32_t>& inDimension, const PixelAspectRatio& inRatio) noexcept;
VEMTARI_API orlisk::geom::PointT<std::int32_t> AdjustSquarePixelDimensionToPixelAspectDimension(
    const orlisk::geom::PointT<std::int32_t>& inDimension, const PixelAspectRatio& inRatio) noexcept;
VEMTARI_API orlisk::geom::RectT<std::int32_t> AdjustPixelAspectRectToSquarePixelRect(
    const orlisk::geom::RectT<std::int32_t>& inRect, const PixelAspectRatio& inRatio) noexcept;
VEMTARI_API orlisk::geom::RectT<std::int32_t> AdjustSquarePixelRectToPixelAspectRect(
    const orlisk::geom::RectT<std::int32_t>& inRect, const PixelAspectRatio& inRatio) noexcept;

// =======================================================================================
// Implementation details below.
// =======================================================================================

constexpr bool operator==(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept {
    if (inLHS.GetNumerator() == 0 || inRHS.GetNumerator() == 0) return inLHS.GetNumerator() == inRHS.GetNumerator();
    if (inLHS.GetDenominator() == 0 || inRHS.GetDenominator() == 0)
        return inLHS.GetDenominator() == inRHS.GetDenominator();
    // Both ratios are non-zero here, where ToDouble is the plain quotient.
    const double lhs = static_cast<double>(inLHS.GetNumerator()) / static_cast<double>(inLHS.GetDenominator());
    const double rhs = static_cast<double>(inRHS.GetNumerator()) / static_cast<double>(inRHS.GetDenominator());
    const double difference = lhs < rhs ? rhs - lhs : lhs - rhs;
    return difference < 0.001;
}

constexpr bool operator!=(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept {
    return !(inLHS == inRHS);
}

// The left value is taken first, so its reports come before those of the right one.
inline bool operator<(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept {
    if (inLHS == inRHS) return false;
    const double lhs = inLHS.ToDouble();
    return lhs < inRHS.ToDouble();
}
inline bool operator>(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept {
    if (inLHS == inRHS) return false;
    const double lhs = inLHS.ToDouble();
    return lhs > inRHS.ToDouble();
}
inline bool operator<=(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept {
    return inLHS == inRHS || inLHS < inRHS;
}
inline bool operator>=(const PixelAspectRatio& inLHS, const PixelAspectRatio& inRHS) noexcept {
    return inLHS == inRHS || inLHS > inRHS;
}

}  // namespace vemtari
