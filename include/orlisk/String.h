// orlisk strings: UTF16String and UTF8String, their allocator, UTF conversion and the
// 16-bit output stream.
//
// All display text of the library is a UTF16String: a std::basic_string of 16-bit code
// units. Every returned string belongs to the caller.
//
//   orlisk::UTF16String text = orlisk::utility::UTF8to16("25 fps");
//   orlisk::UTF8String back = orlisk::utility::UTF16to8(text);
#pragma once

#include <cstddef>
#include <locale>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include <orlisk/Export.h>

namespace orlisk::utility {

// The allocator behind the library's strings. Allocate never returns null (it throws
// std::bad_alloc); Free takes the size that was allocated. Safe from any thread, and a
// block may be freed on another thread than the one that allocated it.
//
// Blocks of up to 256 bytes come in sixteen size classes; each thread keeps a few freed
// blocks of each class for its next strings, so a short string costs no heap call once a
// thread runs warm. A thread's surplus, and its whole cache when it ends, goes to a small
// lock-free store shared by all threads; what does not fit there goes back to the heap.
// Every block is an ordinary ::operator new block of its class size.
class ORLISK_API SmallBlockAllocator {
public:
    static void* Allocate(std::size_t inBytes);
    static void Free(void* inBlock, std::size_t inBytes) noexcept;

    // Turns the block caches on (the default) or off for every thread and returns the
    // previous setting. Off, Allocate and Free call the global ::operator new and
    // ::operator delete for every block, so a heap profiler, a leak checker or a host's
    // own operator new sees each string; blocks already cached stay usable.
    static bool SetCaching(bool inEnabled) noexcept;

    // A stateless standard allocator over Allocate and Free; all instances compare equal.
    // Not for types aligned beyond ::operator new's default alignment (a compile error).
    template <typename T>
    class STLAllocator {
    public:
        using value_type = T;
        using is_always_equal = std::true_type;
        using propagate_on_container_move_assignment = std::true_type;

        constexpr STLAllocator() noexcept = default;
        template <typename U>
        constexpr STLAllocator(const STLAllocator<U>&) noexcept {}  // NOLINT: rebinding

        T* allocate(std::size_t inCount) {
            // Blocks have the alignment of ::operator new(std::size_t), no more.
            static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                          "STLAllocator cannot hold over-aligned types");
            if (inCount > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
            return static_cast<T*>(SmallBlockAllocator::Allocate(inCount * sizeof(T)));
        }
        void deallocate(T* inBlock, std::size_t inCount) noexcept {
            SmallBlockAllocator::Free(inBlock, inCount * sizeof(T));
        }

        template <typename U>
        friend constexpr bool operator==(const STLAllocator&, const STLAllocator<U>&) noexcept {
            return true;
        }
        template <typename U>
        friend constexpr bool operator!=(const STLAllocator&, const STLAllocator<U>&) noexcept {
            return false;
        }
    };
};

}  // namespace orlisk::utility

namespace orlisk {

// One UTF-16 code unit.
using UTF16Char = unsigned short;

// Display text: UTF-16 code units.
using UTF16String =
    std::basic_string<UTF16Char, std::char_traits<UTF16Char>, utility::SmallBlockAllocator::STLAllocator<UTF16Char>>;
// The 8-bit twin of UTF16String, holding UTF-8.
using UTF8String = std::basic_string<char, std::char_traits<char>, utility::SmallBlockAllocator::STLAllocator<char>>;

// A read-only view of UTF-16 code units (a UTF16String converts to it).
using UTF16StringView = std::basic_string_view<UTF16Char>;

// An output stream of 16-bit units, as a host's 16-bit text stream.
using UTF16OStream = std::basic_ostream<UTF16Char>;

}  // namespace orlisk

namespace orlisk::utility {

// The locale of 16-bit text streams: the classic "C" locale plus the facets that streams of
// UTF16Char need and the standard locales lack (character classification and widening,
// number output). Numbers come out as a narrow stream in the same locale writes them,
// converted to 16-bit units; width, fill and adjustment count 16-bit units. "C"
// punctuation by default ("." and no grouping), so a display text never depends on the
// global locale. One shared locale: copying it allocates nothing.
ORLISK_API std::locale UTF16Locale();

// inBase with the 16-bit facets added: numbers then take inBase's narrow punctuation
// (numpunct<char>), for a host that wants its users' grouping. Imbue this, not inBase
// itself, into an oUTF16StringStream: a locale without the facets takes them away again.
ORLISK_API std::locale UTF16Locale(const std::locale& inBase);

}  // namespace orlisk::utility

namespace orlisk {

// An output stream of 16-bit units whose str() returns a UTF16String, imbued with
// utility::UTF16Locale(): fill, width, adjustment, characters, integers and doubles work
// as on a narrow stream, whatever the global locale is.
//
//   orlisk::oUTF16StringStream os;
//   os << std::setw(5) << std::setfill(UTF16Char{'0'}) << 42 << " " << 29.97;   // u"00042 29.97"
//
// Edge cases:
// - a single unit goes in with put() or as a string: to operator<<, a UTF16Char or a char
//   (widened to one) is an unsigned short and is written as its number;
// - units above U+007F have no character class and no case;
// - a host's own std::basic_ostream<UTF16Char> keeps the locale it has (the standard one
//   cannot write numbers: badbit); the library's stream operators work on it too.
//
// The members are out of line: a host module that defines them inline would hold the
// standard library's "unique" facet symbols, which keep it loaded after dlclose.
class ORLISK_API oUTF16StringStream
    : public std::basic_ostringstream<UTF16Char, std::char_traits<UTF16Char>,
                                      utility::SmallBlockAllocator::STLAllocator<UTF16Char>> {
public:
    using Base = std::basic_ostringstream<UTF16Char, std::char_traits<UTF16Char>,
                                          utility::SmallBlockAllocator::STLAllocator<UTF16Char>>;

    oUTF16StringStream();
    explicit oUTF16StringStream(std::ios_base::openmode inMode);
    // Starts with inText; with std::ios_base::ate, output goes after it.
    explicit oUTF16StringStream(const UTF16String& inText, std::ios_base::openmode inMode = std::ios_base::out);
    // Movable by construction (the standard stream's move assignment may throw, so this
    // one offers none).
    oUTF16StringStream(oUTF16StringStream&& ioOther) noexcept;
    ~oUTF16StringStream() override;
};

}  // namespace orlisk

namespace orlisk::utility {

// Each byte becomes the 16-bit unit of the same value (so bytes at or above 0x80 come
// out as U+0080..U+00FF). A null pointer gives an empty string.
ORLISK_API UTF16String AsciiToUTF16(const char* inText);
ORLISK_API UTF16String AsciiToUTF16(std::string_view inText);

// UTF-8 to UTF-16, surrogate pairs included. Every malformed sequence (a stray or
// missing continuation byte, an overlong form, an encoded surrogate, a value past
// U+10FFFF, a sequence cut off by the end) becomes one U+FFFD; nothing past the end of
// the input is read. A null pointer gives an empty string.
ORLISK_API UTF16String UTF8to16(const char* inText);
ORLISK_API UTF16String UTF8to16(std::string_view inText);

// The length in bytes (1 to 4) of the well-formed UTF-8 sequence that begins inText, by
// the rules UTF8to16 reads with; 0 when inText is empty or begins with a malformed
// sequence. Example: "\xC3\xA9x" gives 2, "\xC3" and "\xED\xA0\x80" (a surrogate) 0.
ORLISK_API std::size_t UTF8SequenceLength(std::string_view inText) noexcept;

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD (EF BF BD).
ORLISK_API UTF8String UTF16to8(UTF16StringView inText);

// Inserts inText into a 16-bit stream as one formatted string: the stream's width, fill
// and adjustment apply and the width is reset. Works with any locale, including a host
// stream's standard one that has no facets for 16-bit characters (the fill then defaults
// to a space).
ORLISK_API UTF16OStream& InsertString(UTF16OStream& ioStream, UTF16StringView inText);

}  // namespace orlisk::utility
