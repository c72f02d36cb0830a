// String allocation, UTF-8/UTF-16 conversion and 16-bit stream insertion.

#include <orlisk/String.h>

#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace orlisk::utility {

void* SmallBlockAllocator::Allocate(std::size_t inBytes) { return ::operator new(inBytes); }

void SmallBlockAllocator::Free(void* inBlock, std::size_t /*inBytes*/) noexcept { ::operator delete(inBlock); }

UTF16String AsciiToUTF16(const char* inText) {
    return inText == nullptr ? UTF16String() : AsciiToUTF16(std::string_view(inText));
}

UTF16String AsciiToUTF16(std::string_view inText) {
    UTF16String result;
    result.resize(inText.size());
    for (std::size_t i = 0; i < inText.size(); ++i) result[i] = static_cast<unsigned char>(inText[i]);
    return result;
}

UTF16String UTF8to16(const char* inText) {
    return inText == nullptr ? UTF16String() : UTF8to16(std::string_view(inText));
}

UTF16String UTF8to16(std::string_view inText) {
    constexpr UTF16Char kReplacement = 0xFFFD;
    UTF16String result;
    result.reserve(inText.size());
    const auto* p = reinterpret_cast<const unsigned char*>(inText.data());
    const auto* const end = p + inText.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            result.push_back(lead);
            ++p;
            continue;
        }
        // The length of the sequence and the range its second byte must fall in, which
        // rules out overlong forms, encoded surrogates and values past U+10FFFF.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        std::uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            result.push_back(kReplacement);  // a stray continuation byte or an invalid lead
            ++p;
            continue;
        }
        ++p;
        bool complete = true;
        for (int i = 1; i < length; ++i) {
            const unsigned char lo = (i == 1) ? low : 0x80;
            const unsigned char hi = (i == 1) ? high : 0xBF;
            if (p == end || *p < lo || *p > hi) {
                complete = false;  // the maximal valid prefix becomes one replacement
                break;
            }
            code = (code << 6) | (*p & 0x3Fu);
            ++p;
        }
        if (!complete) {
            result.push_back(kReplacement);
        } else if (code >= 0x10000) {
            code -= 0x10000;
            result.push_back(static_cast<UTF16Char>(0xD800 + (code >> 10)));
            result.push_back(static_cast<UTF16Char>(0xDC00 + (code & 0x3FFu)));
        } else {
            result.push_back(static_cast<UTF16Char>(code));
        }
    }
    return result;
}

UTF8String UTF16to8(UTF16StringView inText) {
    UTF8String result;
    result.reserve(inText.size());
    const std::size_t n = inText.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t code = inText[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < n && inText[i + 1] >= 0xDC00 && inText[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (inText[i + 1] - 0xDC00u);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;  // a lone surrogate
        }
        if (code < 0x80) {
            result.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (code >> 6)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (code >> 12)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (code >> 18)));
            result.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return result;
}

UTF16OStream& InsertString(UTF16OStream& ioStream, UTF16StringView inText) {
    const UTF16OStream::sentry sentry(ioStream);
    if (!sentry) return ioStream;
    const std::streamsize width = ioStream.width();
    const std::size_t padding =
        width > 0 && static_cast<std::size_t>(width) > inText.size() ? static_cast<std::size_t>(width) - inText.size() : 0;
    // A stream whose fill was never set widens ' ' through its locale, which in the
    // standard locales has no facet for 16-bit characters and throws std::bad_cast.
    UTF16Char fill = 0x20;
    if (padding != 0) {
        try {
            fill = ioStream.fill();
        } catch (const std::bad_cast&) {
            fill = 0x20;
        }
    }
    auto* buffer = ioStream.rdbuf();
    bool ok = true;
    const auto pad = [&] {
        for (std::size_t i = 0; i < padding && ok; ++i)
            ok = !std::char_traits<UTF16Char>::eq_int_type(buffer->sputc(fill), std::char_traits<UTF16Char>::eof());
    };
    const bool left = (ioStream.flags() & std::ios_base::adjustfield) == std::ios_base::left;
    if (!left) pad();
    if (ok) ok = buffer->sputn(inText.data(), static_cast<std::streamsize>(inText.size())) ==
                 static_cast<std::streamsize>(inText.size());
    if (ok && left) pad();
    ioStream.width(0);
    if (!ok) ioStream.setstate(std::ios_base::badbit);
    return ioStream;
}

}  // namespace orlisk::utility
