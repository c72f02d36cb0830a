// UTF-8 and UTF-16 conversion, 8-bit widening, number texts, marker replacement and
// 16-bit stream insertion on arbitrary input.
//
// Properties: UTF8to16 always gives well-formed UTF-16; well-formed UTF-16 survives
// UTF16to8 and back; UTF-8 that converts without a replacement character is given back
// byte for byte; lone surrogates become U+FFFD and nothing else changes; UTF8SequenceLength
// steps through exactly the well-formed text.
#include "FuzzSupport.h"

#include <orlisk/NumberFormat.h>
#include <orlisk/String.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using orlisk::UTF16Char;
using orlisk::UTF16String;

constexpr UTF16Char kReplacement = 0xFFFD;

bool IsHighSurrogate(UTF16Char inUnit) { return inUnit >= 0xD800 && inUnit <= 0xDBFF; }
bool IsLowSurrogate(UTF16Char inUnit) { return inUnit >= 0xDC00 && inUnit <= 0xDFFF; }

bool IsWellFormed(const UTF16String& inText) {
    for (std::size_t i = 0; i < inText.size(); ++i) {
        if (IsHighSurrogate(inText[i])) {
            if (i + 1 == inText.size() || !IsLowSurrogate(inText[i + 1])) return false;
            ++i;
        } else if (IsLowSurrogate(inText[i])) {
            return false;
        }
    }
    return true;
}

// inText with every unpaired surrogate replaced by U+FFFD.
UTF16String WithLoneSurrogatesReplaced(const UTF16String& inText) {
    UTF16String result;
    for (std::size_t i = 0; i < inText.size(); ++i) {
        if (IsHighSurrogate(inText[i]) && i + 1 < inText.size() && IsLowSurrogate(inText[i + 1])) {
            result.push_back(inText[i]);
            result.push_back(inText[++i]);
        } else {
            result.push_back(IsHighSurrogate(inText[i]) || IsLowSurrogate(inText[i]) ? kReplacement : inText[i]);
        }
    }
    return result;
}

void CheckUTF8(std::string_view inBytes) {
    const UTF16String wide = orlisk::utility::UTF8to16(inBytes);
    FUZZ_CHECK(IsWellFormed(wide));
    FUZZ_CHECK(wide.size() <= inBytes.size());
    const orlisk::UTF8String narrow = orlisk::utility::UTF16to8(wide);
    FUZZ_CHECK(orlisk::utility::UTF8to16(std::string_view(narrow.data(), narrow.size())) == wide);
    if (wide.find(kReplacement) == UTF16String::npos)
        FUZZ_CHECK(std::string_view(narrow.data(), narrow.size()) == inBytes);

    // UTF8SequenceLength walks the well-formed sequences: the text is well formed exactly
    // when the walk reaches its end, and each sequence converts on its own to no
    // replacement.
    std::size_t at = 0;
    while (at < inBytes.size()) {
        const std::size_t length = orlisk::utility::UTF8SequenceLength(inBytes.substr(at));
        if (length == 0) break;
        FUZZ_CHECK(length <= 4 && at + length <= inBytes.size());
        FUZZ_CHECK(orlisk::utility::UTF8to16(inBytes.substr(at, length)).find(kReplacement) == UTF16String::npos ||
                   inBytes.substr(at, length) == "\xEF\xBF\xBD");
        at += length;
    }
    FUZZ_CHECK((at == inBytes.size()) == (wide.find(kReplacement) == UTF16String::npos ||
                                          std::string_view(narrow.data(), narrow.size()) == inBytes));

    const UTF16String widened = orlisk::utility::AsciiToUTF16(inBytes);
    FUZZ_CHECK(widened.size() == inBytes.size());
    for (std::size_t i = 0; i < inBytes.size(); ++i) FUZZ_CHECK(widened[i] == static_cast<unsigned char>(inBytes[i]));
}

void CheckUTF16(const UTF16String& inUnits) {
    const orlisk::UTF8String narrow = orlisk::utility::UTF16to8(inUnits);
    FUZZ_CHECK(orlisk::utility::UTF8to16(std::string_view(narrow.data(), narrow.size())) ==
               WithLoneSurrogatesReplaced(inUnits));
}

void CheckTextHelpers(FuzzedDataProvider& ioInput) {
    const double value = vemtari::fuzz::ConsumeRawDouble(ioInput);
    const int minInteger = ioInput.ConsumeIntegral<int>();
    const int fraction = ioInput.ConsumeIntegral<int>();
    const auto flags = ioInput.ConsumeIntegral<unsigned short>();
    const int maxLength = ioInput.ConsumeIntegral<int>();
    const UTF16String number = orlisk::utility::NumberToString(value, minInteger, fraction, flags, maxLength);
    for (const UTF16Char unit : number) FUZZ_CHECK(unit < 0x80);

    std::vector<UTF16String> parts;
    for (int i = 0; i < 10; ++i) parts.push_back(orlisk::utility::UTF8to16(ioInput.ConsumeRandomLengthString(8)));
    const UTF16String format = orlisk::utility::UTF8to16(ioInput.ConsumeRandomLengthString(64));
    const UTF16String replaced =
        orlisk::utility::ReplaceInString(format, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6],
                                         parts[7], parts[8], parts[9]);
    if (format.find(static_cast<UTF16Char>('@')) == UTF16String::npos) FUZZ_CHECK(replaced == format);

    std::basic_ostringstream<UTF16Char> stream;
    stream.width(ioInput.ConsumeIntegralInRange<std::streamsize>(-4, 80));
    // (No fill is set: basic_ios::fill(c) reads the old fill first, which widens ' '
    // through a locale without 16-bit facets and throws before InsertString runs.)
    if (ioInput.ConsumeBool()) stream.setf(std::ios_base::left, std::ios_base::adjustfield);
    orlisk::utility::InsertString(stream, number);
    FUZZ_CHECK(stream.good());
    FUZZ_CHECK(stream.str().size() >= number.size());
    FUZZ_CHECK(stream.width() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    CheckUTF8(std::string_view(reinterpret_cast<const char*>(inData), inSize));

    UTF16String units;
    for (std::size_t i = 0; i + 1 < inSize; i += 2)
        units.push_back(static_cast<UTF16Char>(inData[i] | (inData[i + 1] << 8)));
    CheckUTF16(units);

    FuzzedDataProvider input(inData, inSize);
    CheckTextHelpers(input);
    return 0;
}
