// Small text helpers of the conform library and its hosts: display widths, trimming, ASCII case, number texts and the
// conversion to and from the library's UTF-16 strings. None depends on the global locale.
#pragma once

#include <cstdint>
#include <vemtari/conform/ListView.h>
#include <string>
#include <string_view>

#include <vemtari/vemtari.h>

namespace vemtari::conform {

// The number of characters (UTF-8 sequences; a malformed byte counts as one) in inText:
// the width of the text in a table of a fixed-width terminal.
std::size_t DisplayWidth(std::string_view inText);

// inText without the spaces, tabs, carriage returns and line feeds around it.
std::string_view Trim(std::string_view inText);

// ASCII lower case; other bytes unchanged.
std::string ToLowerAscii(std::string_view inText);

// Whether two texts are equal with ASCII letters compared without case.
bool EqualsIgnoringAsciiCase(std::string_view inA, std::string_view inB) noexcept;

// The library's UTF-16 text as UTF-8, and UTF-8 as the library's UTF-16 text (malformed
// sequences become U+FFFD).
std::string ToUtf8(const orlisk::UTF16String& inText);
orlisk::UTF16String ToUtf16(std::string_view inText);

// Decimal text of an integer.
std::string IntText(std::int64_t inValue);
std::string UIntText(std::uint64_t inValue);

// "N" for a whole number, else "N/D" in lowest terms with the sign on the numerator.
std::string RationalText(boost::rational<std::int64_t> inValue);

// The shortest decimal text that reads back as inValue ("29.97002997002997", "25").
std::string DoubleText(double inValue);

// inText in single quotes, fit for a one-line message: control characters and bytes that
// are not UTF-8 are written as \xNN, characters that show as nothing or as a plain space
// (a byte order mark, a no-break or zero-width space) as \u{FEFF}, a quote inside as \',
// and text beyond 60 characters is cut with "...".
std::string Quote(std::string_view inText);

// The edit distance of two ASCII texts, for "did you mean" hints.
std::size_t EditDistance(std::string_view inA, std::string_view inB);

// The candidate closest to inText (ASCII case ignored) when it is close enough to be what
// a typo meant: at most two edits, and fewer than half of its length. Else "".
std::string_view ClosestMatch(std::string_view inText, ListView<std::string_view> inCandidates);

}  // namespace vemtari::conform
