// Number texts, marker replacement and rational approximation.

#include <orlisk/NumberFormat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orlisk::utility {
namespace {

// Fixed notation for the largest double needs 309 integer digits.
constexpr int kMaxFractionDigits = 40;
constexpr int kMaxIntegerDigits = 40;
constexpr std::size_t kBufferSize = 400;

// Drops trailing zeros of the fraction in [begin, end) and then a trailing "."; returns
// the new end.
char* TrimFraction(char* inBegin, char* inEnd) {
    char* point = std::find(inBegin, inEnd, '.');
    if (point == inEnd) return inEnd;
    while (inEnd > point + 1 && inEnd[-1] == '0') --inEnd;
    if (inEnd == point + 1) --inEnd;
    return inEnd;
}

}  // namespace

UTF16String NumberToString(double inValue, int inMinIntegerDigits, int inFractionDigits, Flags<unsigned short> inFlags,
                           int inMaxLength) {
    const int fraction = std::clamp(inFractionDigits, 0, kMaxFractionDigits);
    const int minInteger = std::clamp(inMinIntegerDigits, 0, kMaxIntegerDigits);
    const bool trim = inFlags.IsSet(kNumberFlag_TrimTrailingZeros);

    // A NaN with its sign bit set (0.0 / 0.0 on x86) would otherwise read "-nan".
    if (std::isnan(inValue)) return AsciiToUTF16("nan");

    char text[kBufferSize + kMaxIntegerDigits];
    char* end = std::to_chars(text, text + kBufferSize, inValue, std::chars_format::fixed, fraction).ptr;
    if (std::isfinite(inValue)) {
        if (trim) end = TrimFraction(text, end);
        // Zero-fill the integer part to the minimum width, after any sign.
        char* digits = text[0] == '-' ? text + 1 : text;
        const auto integerDigits = static_cast<int>(std::find(digits, end, '.') - digits);
        if (integerDigits < minInteger) {
            const int fill = minInteger - integerDigits;
            std::copy_backward(digits, end, end + fill);
            std::fill(digits, digits + fill, '0');
            end += fill;
        }
        if (end - text > inMaxLength) {
            end = std::to_chars(text, text + kBufferSize, inValue, std::chars_format::scientific, fraction).ptr;
            if (trim) {
                char* exponent = std::find(text, end, 'e');
                char* mantissaEnd = TrimFraction(text, exponent);
                end = std::copy(exponent, end, mantissaEnd);
            }
        }
    }
    return AsciiToUTF16(std::string_view(text, static_cast<std::size_t>(end - text)));
}

UTF16String ReplaceInString(const UTF16String& inFormat, const UTF16String& in0, const UTF16String& in1,
                            const UTF16String& in2, const UTF16String& in3, const UTF16String& in4,
                            const UTF16String& in5, const UTF16String& in6, const UTF16String& in7,
                            const UTF16String& in8, const UTF16String& in9) {
    const UTF16String* const replacements[] = {&in0, &in1, &in2, &in3, &in4, &in5, &in6, &in7, &in8, &in9};
    const std::size_t n = inFormat.size();
    const auto isMarker = [&](std::size_t i) {
        return inFormat[i] == '@' && i + 1 < n && inFormat[i + 1] >= '0' && inFormat[i + 1] <= '9';
    };
    // Size the result exactly first, so that it is allocated once.
    std::size_t length = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (isMarker(i)) {
            length += replacements[inFormat[i + 1] - '0']->size();
            ++i;
        } else {
            ++length;
        }
    }
    UTF16String result;
    result.reserve(length);
    for (std::size_t i = 0; i < n; ++i) {
        if (isMarker(i)) {
            result += *replacements[inFormat[i + 1] - '0'];
            ++i;
        } else {
            result.push_back(inFormat[i]);
        }
    }
    return result;
}

boost::rational<std::int32_t> RationalApproximation(double inValue) {
    constexpr std::int64_t kLimit = 2147483646;
    if (std::isnan(inValue)) return boost::rational<std::int32_t>(0);
    const bool negative = inValue < 0.0;
    const double magnitude = std::fabs(inValue);
    if (magnitude > static_cast<double>(kLimit))
        return boost::rational<std::int32_t>(negative ? -static_cast<std::int32_t>(kLimit)
                                                      : static_cast<std::int32_t>(kLimit));

    // Convergents h/k of the continued fraction of the magnitude. Each new one is kept
    // while both terms fit; at the first that does not, the best semiconvergent is tried.
    std::int64_t h1 = 1, h2 = 0, k1 = 0, k2 = 1;
    double x = magnitude;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(x);
        const auto term = static_cast<std::int64_t>(std::min(a, static_cast<double>(kLimit) + 1.0));
        const std::int64_t h = term * h1 + h2;
        const std::int64_t k = term * k1 + k2;
        if (h > kLimit || k > kLimit) {
            // Largest n < term with both terms in range; it beats h1/k1 only if closer.
            std::int64_t n = term - 1;
            if (h1 != 0) n = std::min(n, (kLimit - h2) / h1);
            if (k1 != 0) n = std::min(n, (kLimit - k2) / k1);
            if (n > 0) {
                const std::int64_t hs = n * h1 + h2;
                const std::int64_t ks = n * k1 + k2;
                const double errorSemi = std::fabs(magnitude - static_cast<double>(hs) / static_cast<double>(ks));
                const double errorLast = std::fabs(magnitude - static_cast<double>(h1) / static_cast<double>(k1));
                if (errorSemi < errorLast) {
                    h1 = hs;
                    k1 = ks;
                }
            }
            break;
        }
        h2 = h1;
        h1 = h;
        k2 = k1;
        k1 = k;
        const double rest = x - a;
        if (rest <= 0.0 || static_cast<double>(h1) / static_cast<double>(k1) == magnitude) break;
        x = 1.0 / rest;
    }
    if (k1 == 0) return boost::rational<std::int32_t>(0);
    const auto numerator = static_cast<std::int32_t>(negative ? -h1 : h1);
    return boost::rational<std::int32_t>(numerator, static_cast<std::int32_t>(k1));
}

}  // namespace orlisk::utility
