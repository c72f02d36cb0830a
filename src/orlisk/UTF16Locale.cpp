// The locale of 16-bit text streams: character classification, widening and number output
// for streams of UTF16Char.
//
// The standard library ships the facets of char and wchar_t only. A stream of 16-bit units
// in the standard locales therefore throws std::bad_cast from fill() and widen() and sets
// badbit on `os << 42`. UTF16Locale() adds two facets to the classic "C" locale:
//
// - std::ctype<UTF16Char>: "C" classification of the ASCII range (everything above U+007F
//   is of no class and has no case), widening of a byte to the unit of the same value,
//   narrowing of ASCII units only.
// - UTF16NumPut: number output. Each number is written by the standard narrow num_put of
//   char, so flags, precision, showpos, bases and boolalpha behave exactly as on a narrow
//   stream, with the punctuation of the locale's numpunct<char> ("C": "." and no
//   grouping), and the resulting UTF-8 text is converted to 16-bit units; width, fill and
//   adjustment are then applied in 16-bit units, the fill being the stream's own.
//
// Example: `orlisk::oUTF16StringStream os; os << std::setw(6) << std::setfill(u'#') << 42;`
// gives u"####42"; `os << 29.97` gives u"29.97" whatever the global locale is.

#include <orlisk/String.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <utility>

// libstdc++ declares the members of the primary std::ctype template but defines them only
// for char and wchar_t, so no locale can hold a ctype of UTF16Char (use_facet needs an
// object of exactly that class) without these definitions. They give the primary template
// for UTF16Char the behaviour the standard describes for it, with "C" classification.
namespace {
constexpr char16_t kLastAscii = 0x7F;
const std::ctype_base::mask* ClassicTable() noexcept { return std::ctype<char>::classic_table(); }
}  // namespace

namespace std {

template <>
ctype<unsigned short>::~ctype() {}

template <>
bool ctype<unsigned short>::do_is(mask inMask, char_type inChar) const {
    return inChar <= kLastAscii && (ClassicTable()[inChar] & inMask) != 0;
}

template <>
const unsigned short* ctype<unsigned short>::do_is(const char_type* inLow, const char_type* inHigh,
                                                   mask* outMasks) const {
    for (; inLow < inHigh; ++inLow, ++outMasks) *outMasks = *inLow <= kLastAscii ? ClassicTable()[*inLow] : mask();
    return inHigh;
}

template <>
const unsigned short* ctype<unsigned short>::do_scan_is(mask inMask, const char_type* inLow,
                                                        const char_type* inHigh) const {
    while (inLow < inHigh && !do_is(inMask, *inLow)) ++inLow;
    return inLow;
}

template <>
const unsigned short* ctype<unsigned short>::do_scan_not(mask inMask, const char_type* inLow,
                                                         const char_type* inHigh) const {
    while (inLow < inHigh && do_is(inMask, *inLow)) ++inLow;
    return inLow;
}

template <>
unsigned short ctype<unsigned short>::do_toupper(char_type inChar) const {
    return inChar >= u'a' && inChar <= u'z' ? static_cast<char_type>(inChar - (u'a' - u'A')) : inChar;
}

template <>
const unsigned short* ctype<unsigned short>::do_toupper(char_type* ioLow, const char_type* inHigh) const {
    for (; ioLow < inHigh; ++ioLow) *ioLow = do_toupper(*ioLow);
    return inHigh;
}

template <>
unsigned short ctype<unsigned short>::do_tolower(char_type inChar) const {
    return inChar >= u'A' && inChar <= u'Z' ? static_cast<char_type>(inChar + (u'a' - u'A')) : inChar;
}

template <>
const unsigned short* ctype<unsigned short>::do_tolower(char_type* ioLow, const char_type* inHigh) const {
    for (; ioLow < inHigh; ++ioLow) *ioLow = do_tolower(*ioLow);
    return inHigh;
}

template <>
unsigned short ctype<unsigned short>::do_widen(char inChar) const {
    return static_cast<unsigned char>(inChar);
}

template <>
const char* ctype<unsigned short>::do_widen(const char* inLow, const char* inHigh, char_type* outUnits) const {
    for (; inLow < inHigh; ++inLow, ++outUnits) *outUnits = static_cast<unsigned char>(*inLow);
    return inHigh;
}

template <>
char ctype<unsigned short>::do_narrow(char_type inChar, char inDefault) const {
    return inChar <= kLastAscii ? static_cast<char>(inChar) : inDefault;
}

template <>
const unsigned short* ctype<unsigned short>::do_narrow(const char_type* inLow, const char_type* inHigh, char inDefault,
                                                       char* outChars) const {
    for (; inLow < inHigh; ++inLow, ++outChars) *outChars = do_narrow(*inLow, inDefault);
    return inHigh;
}

}  // namespace std

namespace orlisk::utility {
namespace {

using UnitIterator = std::ostreambuf_iterator<UTF16Char>;
using NarrowIterator = std::back_insert_iterator<std::string>;

// The standard narrow number writer, as a member object (facets' destructors are protected).
class NarrowNumPut final : public std::num_put<char, NarrowIterator> {
public:
    NarrowNumPut() : std::num_put<char, NarrowIterator>(1) {}
    ~NarrowNumPut() override = default;
};

class UTF16NumPut final : public std::num_put<UTF16Char, UnitIterator> {
public:
    explicit UTF16NumPut(std::size_t inRefs = 0) : std::num_put<UTF16Char, UnitIterator>(inRefs) {}

protected:
    iter_type do_put(iter_type inOut, std::ios_base& ioBase, char_type inFill, bool inValue) const override {
        return Put(inOut, ioBase, inFill, inValue);
    }
    iter_type do_put(iter_type inOut, std::ios_base& ioBase, char_type inFill, long inValue) const override {
        return Put(inOut, ioBase, inFill, inValue);
    }
    iter_type do_put(iter_type inOut, std::ios_base& ioBase, char_type inFill, unsigned long inValue) const override {
        return Put(inOut, ioBase, inFill, inValue);
    }
    iter_type do_put(iter_type inOut, std::ios_base& ioBase, char_type inFill, long long inValue) const override {
        return Put(inOut, ioBase, inFill, inValue);
    }
    iter_type do_put(iter_type inOut, std::ios_base& ioBase, char_type inFill,
                     unsigned long long inValue) const override {
        return Put(inOut, ioBase, inFill, inValue);
    }
    iter_type do_put(iter_type inOut, std::ios_base& ioBase, char_type inFill, double inValue) const override {
        return Put(inOut, ioBase, inFill, inValue);
    }
    iter_type do_put(iter_type inOut, std::ios_base& ioBase, char_type inFill, long double inValue) const override {
        return Put(inOut, ioBase, inFill, inValue);
    }
    iter_type do_put(iter_type inOut, std::ios_base& ioBase, char_type inFill, const void* inValue) const override {
        return Put(inOut, ioBase, inFill, inValue);
    }

private:
    // The narrow text of inValue without padding, then its units padded to the width as
    // the standard writer pads: "internal" fills after a sign or a "0x" prefix.
    template <typename T>
    iter_type Put(iter_type inOut, std::ios_base& ioBase, char_type inFill, T inValue) const {
        const std::streamsize width = ioBase.width(0);
        std::string narrow;
        mNarrow.put(NarrowIterator(narrow), ioBase, ' ', inValue);
        UTF16String units = UTF8to16(narrow);
        const std::size_t padding = width > 0 && static_cast<std::size_t>(width) > units.size()
                                        ? static_cast<std::size_t>(width) - units.size()
                                        : 0;
        std::size_t split = 0;  // where the padding goes
        switch (ioBase.flags() & std::ios_base::adjustfield) {
            case std::ios_base::left: split = units.size(); break;
            case std::ios_base::internal:
                if (!units.empty() && (units[0] == u'+' || units[0] == u'-'))
                    split = 1;
                else if (units.size() > 1 && units[0] == u'0' && (units[1] == u'x' || units[1] == u'X'))
                    split = 2;
                break;
            default: break;
        }
        for (std::size_t i = 0; i < split; ++i) *inOut++ = units[i];
        for (std::size_t i = 0; i < padding; ++i) *inOut++ = inFill;
        for (std::size_t i = split; i < units.size(); ++i) *inOut++ = units[i];
        return inOut;
    }

    NarrowNumPut mNarrow;
};

// The shared locale, made on first use; released when the library is unloaded (streams
// that still hold it keep their own reference).
std::atomic<std::locale*> sLocale{nullptr};

__attribute__((destructor)) void ReleaseLocaleAtUnload() noexcept { delete sLocale.exchange(nullptr); }

}  // namespace

std::locale UTF16Locale(const std::locale& inBase) {
    const std::locale withCType(inBase, new std::ctype<UTF16Char>());
    std::locale locale(withCType, new UTF16NumPut());
    // The standard number writer keeps its punctuation in a cache that it installs in the
    // locale on first use, without synchronising the cache's contents with later readers.
    // Writing one number here installs it before the locale reaches any other thread.
    std::string warm;
    std::ostringstream stream;
    stream.imbue(locale);
    NarrowNumPut().put(NarrowIterator(warm), stream, ' ', 0L);
    return locale;
}

std::locale UTF16Locale() {
    std::locale* current = sLocale.load(std::memory_order_acquire);
    if (current != nullptr) return *current;
    auto* made = new std::locale(UTF16Locale(std::locale::classic()));
    if (sLocale.compare_exchange_strong(current, made, std::memory_order_acq_rel)) return *made;
    delete made;  // another thread was first
    return *current;
}

}  // namespace orlisk::utility

namespace orlisk {

oUTF16StringStream::oUTF16StringStream() { imbue(utility::UTF16Locale()); }
oUTF16StringStream::oUTF16StringStream(std::ios_base::openmode inMode) : Base(inMode) { imbue(utility::UTF16Locale()); }
oUTF16StringStream::oUTF16StringStream(const UTF16String& inText, std::ios_base::openmode inMode)
    : Base(inText, inMode) {
    imbue(utility::UTF16Locale());
}
oUTF16StringStream::oUTF16StringStream(oUTF16StringStream&& ioOther) noexcept : Base(std::move(ioOther)) {}
oUTF16StringStream::~oUTF16StringStream() = default;

}  // namespace orlisk
