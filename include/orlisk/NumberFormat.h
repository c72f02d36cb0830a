// orlisk::utility: number texts, marker replacement and rational approximation.
#pragma once

#include <cstdint>

#include <boost/rational.hpp>

#include <orlisk/Flags.h>
#include <orlisk/String.h>
#include <orlisk/Export.h>

namespace orlisk::utility {

// Flag of NumberToString: drop trailing zeros of the fraction, then a trailing ".".
inline constexpr unsigned short kNumberFlag_TrimTrailingZeros = 4;

// inValue in fixed notation with inFractionDigits digits after ".", rounded as printf's
// "%.*f" rounds (correctly, halves to even on the exact binary value), at least
// inMinIntegerDigits integer digits, no grouping, "." whatever the locale. A text longer
// than inMaxLength is written in scientific notation with the same fraction digits.
// NaN gives "nan", infinities "inf" and "-inf". Examples: (29.97002997, 1, 2, 4, 31)
// gives "29.97"; (1.0, 1, 1, 0, 31) gives "1.0"; (25.0, 1, 2, 4, 31) gives "25".
ORLISK_API UTF16String NumberToString(double inValue, int inMinIntegerDigits, int inFractionDigits,
                                      Flags<unsigned short> inFlags, int inMaxLength);

// inFormat with each marker "@0" to "@9" replaced by the string of the same number; a
// marker's text is not scanned again. "@" not followed by a digit stays as it is.
ORLISK_API UTF16String ReplaceInString(const UTF16String& inFormat, const UTF16String& in0, const UTF16String& in1,
                                       const UTF16String& in2, const UTF16String& in3, const UTF16String& in4,
                                       const UTF16String& in5, const UTF16String& in6, const UTF16String& in7,
                                       const UTF16String& in8, const UTF16String& in9);

// A rational close to inValue whose numerator and denominator stay within +-2147483646:
// the convergents of its continued fraction, computed in double, up to the first that
// reads back as inValue, else the last that fits or a closer semiconvergent (so the best
// bounded rational up to double rounding). Magnitudes above the bound give
// +-2147483646/1; NaN gives 0/1.
ORLISK_API boost::rational<std::int32_t> RationalApproximation(double inValue);

}  // namespace orlisk::utility
