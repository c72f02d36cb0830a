// Small text helpers of the tool.
#include <vemtari/conform/Strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace vemtari::conform {
namespace {

// The limit counts characters of the source text, not bytes of output: an escaped byte such as
// \x0A is one character towards the 60, though it adds four to the quoted text.
constexpr std::size_t kQuoteMaxCharacters = 60;

void AppendHexByte(std::string& ioText, unsigned char inByte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    ioText += "\\x";
    ioText += kDigits[inByte >> 4];
    ioText += kDigits[inByte & 0xF];
}

// The code point of a well-formed UTF-8 sequence of two to four bytes.
char32_t DecodeUtf8(std::string_view inSequence) {
    const auto lead = static_cast<unsigned char>(inSequence[0]);
    // The mask shrinks with the length to drop the lead byte's length bits: 0x1F for two bytes,
    // 0x0F for three, 0x07 for four. For C2 A0 the lead leaves 2, and the second byte makes it 2 x
    // 64 + 0x20 = 0xA0.
    char32_t code = lead & (0x7Fu >> inSequence.size());
    for (std::size_t i = 1; i < inSequence.size(); ++i)
        code = (code << 6) | (static_cast<unsigned char>(inSequence[i]) & 0x3Fu);
    return code;
}

// Characters that show as nothing or as a plain space: C1 controls, spaces other than
// U+0020, zero-width and direction marks, variation selectors, the byte order mark, tags.
bool IsInvisible(char32_t inCode) {
    struct Range {
        char32_t mFirst;
        char32_t mLast;
    };
    // Both ends of a range are included. No range holds 0, which Quote relies on when it passes 0
    // for a one-byte character.
    static constexpr Range kRanges[] = {
        {0x80, 0xA0},     {0xAD, 0xAD},     {0x34F, 0x34F},   {0x61C, 0x61C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F}, {0x3000, 0x3000},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const Range& range : kRanges) {
        if (inCode >= range.mFirst && inCode <= range.mLast) return true;
    }
    return false;
}

// "\u{FEFF}"
void AppendCodePoint(std::string& ioText, char32_t inCode) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    std::size_t count = 0;
    // Digits come out lowest first, are padded to four and then copied backwards: 0xA0 is stored
    // as 0, A, 0, 0 and appended as 00A0. Eight places hold any 32-bit value.
    do {
        digits[count++] = kDigits[inCode & 0xF];
        inCode >>= 4;
    } while (inCode != 0);
    while (count < 4) digits[count++] = '0';
    ioText += "\\u{";
    while (count != 0) ioText += digits[--count];
    ioText += '}';
}

}  // namespace

// Counts one column for each UTF-8 character and one for each malformed byte, so the loop advances
// on any input. Double-width characters and combining marks also count as one.
std::size_t DisplayWidth(std::string_view inText) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < inText.size(); ++width) {
        const std::size_t length = orlisk::utility::UTF8SequenceLength(inText.substr(i));
        i += length == 0 ? 1 : length;
    }
    return width;
}

// The result is a view into the caller's text and lives no longer than it. Text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view inText) {
    constexpr std::string_view kBlank = " \t\r\n";
    const std::size_t first = inText.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    const std::size_t last = inText.find_last_not_of(kBlank);
    return inText.substr(first, last - first + 1);
}

// Only the bytes A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through intact.
std::string ToLowerAscii(std::string_view inText) {
    std::string lower(inText);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view inA, std::string_view inB) noexcept {
    if (inA.size() != inB.size()) return false;
    const auto lower = [](char inByte) {
        return inByte >= 'A' && inByte <= 'Z' ? static_cast<char>(inByte - 'A' + 'a') : inByte;
    };
    for (std::size_t i = 0; i < inA.size(); ++i) {
        if (lower(inA[i]) != lower(inB[i])) return false;
    }
    return true;
}

std::string ToUtf8(const orlisk::UTF16String& inText) {
    const orlisk::UTF8String text = orlisk::utility::UTF16to8(inText);
    return std::string(text.data(), text.size());
}

orlisk::UTF16String ToUtf16(std::string_view inText) { return orlisk::utility::UTF8to16(inText); }

// The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
// of room. to_chars writes no terminator; the string ends at result.ptr.
std::string IntText(std::int64_t inValue) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, inValue);
    return std::string(buffer, result.ptr);
}

std::string UIntText(std::uint64_t inValue) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, inValue);
    return std::string(buffer, result.ptr);
}

// boost::rational keeps its value in lowest terms with a positive denominator, so 50/2 is written
// 25, and 60000/2002 is written 30000/1001.
std::string RationalText(boost::rational<std::int64_t> inValue) {
    if (inValue.denominator() == 1) return IntText(inValue.numerator());
    return IntText(inValue.numerator()) + "/" + IntText(inValue.denominator());
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, at
// most 24 characters. NaN is told from the infinities by being unequal to itself.
std::string DoubleText(double inValue) {
    if (!std::isfinite(inValue)) return inValue != inValue ? "nan" : (inValue < 0 ? "-inf" : "inf");
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, inValue);
    return std::string(buffer, result.ptr);
}

std::string Quote(std::string_view inText) {
    std::string quoted = "'";
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < inText.size()) {
        // Tested before a character is added, so text of exactly 60 characters is quoted whole and
        // only a 61st brings the dots.
        if (characters == kQuoteMaxCharacters) {
            quoted += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(inText[i]);
        const std::size_t length = orlisk::utility::UTF8SequenceLength(inText.substr(i));  // 0: malformed
        // Malformed bytes must be caught here: with a length of 0 the last branch would append
        // nothing and never advance.
        if (byte < 0x20 || byte == 0x7F || length == 0) {
            AppendHexByte(quoted, byte);
            ++i;
        } else if (byte == '\'' || byte == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(byte);
            ++i;
        } else if (const char32_t code = length > 1 ? DecodeUtf8(inText.substr(i, length)) : 0; IsInvisible(code)) {
            AppendCodePoint(quoted, code);
            i += length;
        } else {
            quoted += inText.substr(i, length);
            i += length;
        }
        ++characters;
    }
    quoted += '\'';
    return quoted;
}

// Levenshtein distance in bytes, kept in a single row. Before row[j] is overwritten it holds the
// distance for one byte less of inA; diagonal saves the old value to its left, which the
// substitution needs.
std::size_t EditDistance(std::string_view inA, std::string_view inB) {
    std::vector<std::size_t> row(inB.size() + 1);
    for (std::size_t j = 0; j <= inB.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= inA.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= inB.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t substitution = diagonal + (inA[i - 1] == inB[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[inB.size()];
}

// Accepts a distance of 2 at most, and only below half the candidate's length: a five-letter name
// may differ by 2, a four-letter one by 1, a two-letter one not at all. A tie keeps the earlier
// candidate. The result views the candidate's own characters, or is empty when none is close
// enough.
std::string_view ClosestMatch(std::string_view inText, ListView<std::string_view> inCandidates) {
    const std::string text = ToLowerAscii(inText);
    std::string_view best;
    std::size_t bestDistance = 3;
    for (const std::string_view candidate : inCandidates) {
        const std::size_t distance = EditDistance(text, ToLowerAscii(candidate));
        if (distance < bestDistance && 2 * distance < candidate.size()) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace vemtari::conform
