// String allocation, UTF-8/UTF-16 conversion and 16-bit stream insertion.

#include <orlisk/String.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <typeinfo>

#if defined(__SANITIZE_ADDRESS__)
#define ORLISK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORLISK_ASAN 1
#endif
#endif
#if defined(ORLISK_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace orlisk::utility {

// ---------------------------------------------------------------------------------------
// The small-block allocator
//
// A freed block of up to kLargestSmallBlock bytes joins its size class's free list in
// the freeing thread's cache: a plain singly linked list through the blocks' first
// bytes, touched by that thread only, so Allocate and Free of a warm thread are a few
// loads and stores. A list longer than kCacheLimit hands kBatchSize blocks over to the
// shared depot; an empty one takes a batch from there before it calls ::operator new.
//
// The depot holds, per class, kDepotSlots slots, each empty or owning one batch (a null-
// terminated list). A batch is put down by a compare-exchange from empty and picked up by
// an exchange to empty, so the thread that gets a slot's content owns the whole batch:
// nothing reads a block's link that another thread may be reusing, and no ABA counter is
// needed. When every slot is taken the batch goes back to the heap.
//
// Because each block is an ordinary ::operator new block of its class size, blocks move
// freely between threads, a thread's cache can be turned off at any time, and a block
// can always be given back with ::operator delete. A thread's cache goes to the depot
// when the thread ends; a block freed after that (by a static destructor, say) goes to
// the heap, and the depot goes back to the heap when the library is unloaded. Under
// AddressSanitizer cached blocks are poisoned past their link, so a use after free is
// still caught.
// ---------------------------------------------------------------------------------------
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClassCount = 16;
constexpr std::size_t kLargestSmallBlock = kGranule * kClassCount;  // 256 bytes
constexpr std::uint32_t kCacheLimit = 32;
constexpr std::uint32_t kBatchSize = 16;
constexpr std::size_t kDepotSlots = 8;

struct FreeBlock {
    FreeBlock* next;
};

constexpr std::size_t ClassOf(std::size_t inBytes) noexcept { return inBytes == 0 ? 0 : (inBytes - 1) / kGranule; }
constexpr std::size_t ClassBytes(std::size_t inClass) noexcept { return (inClass + 1) * kGranule; }
static_assert(ClassOf(1) == 0 && ClassOf(16) == 0 && ClassOf(17) == 1 &&
              ClassOf(kLargestSmallBlock) == kClassCount - 1);

// The link stays readable: LeakSanitizer does not follow pointers held in poisoned
// memory, and would report every block behind the first of a list as leaked.
void Poison(FreeBlock* inBlock, std::size_t inClass) noexcept {
#if defined(ORLISK_ASAN)
    ASAN_POISON_MEMORY_REGION(inBlock + 1, ClassBytes(inClass) - sizeof(FreeBlock));
#else
    (void)inBlock;
    (void)inClass;
#endif
}

void Unpoison(FreeBlock* inBlock, std::size_t inClass) noexcept {
#if defined(ORLISK_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(inBlock, ClassBytes(inClass));
#else
    (void)inBlock;
    (void)inClass;
#endif
}

// Links inBlock in front of inNext, leaving the block poisoned.
void Link(FreeBlock* inBlock, FreeBlock* inNext, std::size_t inClass) noexcept {
    inBlock->next = inNext;
    Poison(inBlock, inClass);
}

// The block after inBlock, leaving inBlock unpoisoned.
FreeBlock* Unlink(FreeBlock* inBlock, std::size_t inClass) noexcept {
    Unpoison(inBlock, inClass);
    return inBlock->next;
}

void DeleteList(FreeBlock* inList, std::size_t inClass) noexcept {
    while (inList != nullptr) {
        FreeBlock* const next = Unlink(inList, inClass);
        ::operator delete(inList);
        inList = next;
    }
}

std::atomic<bool> sCaching{true};

std::array<std::array<std::atomic<FreeBlock*>, kDepotSlots>, kClassCount> sDepot{};

// Puts a batch into an empty slot, or gives it back to the heap when there is none.
void DepositBatch(FreeBlock* inBatch, std::size_t inClass) noexcept {
    for (std::atomic<FreeBlock*>& slot : sDepot[inClass]) {
        FreeBlock* expected = nullptr;
        if (slot.load(std::memory_order_relaxed) == nullptr &&
            slot.compare_exchange_strong(expected, inBatch, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
    DeleteList(inBatch, inClass);
}

// A whole batch from the depot, or nullptr.
FreeBlock* WithdrawBatch(std::size_t inClass) noexcept {
    for (std::atomic<FreeBlock*>& slot : sDepot[inClass]) {
        if (slot.load(std::memory_order_relaxed) == nullptr) continue;
        if (FreeBlock* batch = slot.exchange(nullptr, std::memory_order_acquire); batch != nullptr) return batch;
    }
    return nullptr;
}

// One thread's free lists.
struct CacheLists {
    std::array<FreeBlock*, kClassCount> lists{};
    std::array<std::uint32_t, kClassCount> lengths{};
};

// The thread storage that holds them, whose destructor runs when the thread ends.
struct ThreadCache : CacheLists {
    ~ThreadCache();
};

// Marks a thread whose cache is gone: it allocates and frees through the heap. Plain
// lists, so that no destructor of it runs at exit or unload.
constinit CacheLists sEndedMark;

// The calling thread's cache, nullptr before its first use, &sEndedMark after its end.
// Only this pointer is initial-exec TLS (the cache itself is ordinary thread storage):
// reading it is one load, where the general model is a call in a shared library, and it
// takes only 8 bytes of the static TLS reserve when a host loads the library late.
thread_local CacheLists* tCache __attribute__((tls_model("initial-exec"))) = nullptr;

ThreadCache::~ThreadCache() {
    tCache = &sEndedMark;
    for (std::size_t c = 0; c < kClassCount; ++c) {
        if (lists[c] != nullptr) DepositBatch(lists[c], c);
        lists[c] = nullptr;
        lengths[c] = 0;
    }
}

// Gives the depot's blocks back to the heap when the library is unloaded, where they
// would otherwise be lost with it: a host that loads and unloads the library again and
// again leaks nothing. No thread cache is alive then (a thread holding one keeps the
// library loaded until it ends), and each batch is taken by exchange, so a thread still
// running at process exit never meets a block given back here. A function in the
// library's fini array rather than a static object: nothing is destroyed at exit.
__attribute__((destructor)) void DrainDepotAtUnload() noexcept {
    for (std::size_t c = 0; c < kClassCount; ++c)
        for (std::atomic<FreeBlock*>& slot : sDepot[c])
            DeleteList(slot.exchange(nullptr, std::memory_order_acquire), c);
}

// The calling thread's cache, or nullptr once the thread is ending.
CacheLists* CacheOfThisThread() noexcept {
    CacheLists* const cache = tCache;
    if (cache != nullptr && cache != &sEndedMark) [[likely]]
        return cache;
    if (cache == &sEndedMark) return nullptr;
    static thread_local ThreadCache sCache;
    tCache = &sCache;
    return &sCache;
}

}  // namespace

void* SmallBlockAllocator::Allocate(std::size_t inBytes) {
    if (inBytes > kLargestSmallBlock) return ::operator new(inBytes);
    // A small block always has its whole class size, also with caching off: it may be
    // freed after caching is turned back on, and then serve a request of that size.
    const std::size_t c = ClassOf(inBytes);
    CacheLists* const cache = sCaching.load(std::memory_order_relaxed) ? CacheOfThisThread() : nullptr;
    if (cache == nullptr) return ::operator new(ClassBytes(c));
    FreeBlock* block = cache->lists[c];
    if (block == nullptr) [[unlikely]] {
        block = WithdrawBatch(c);
        if (block == nullptr) return ::operator new(ClassBytes(c));
        std::uint32_t length = 0;  // a batch's length: walked once per kBatchSize blocks
        for (FreeBlock* b = block; b != nullptr;) {
            FreeBlock* const next = Unlink(b, c);
            Poison(b, c);
            ++length;
            b = next;
        }
        cache->lengths[c] = length;
    }
    cache->lists[c] = Unlink(block, c);
    --cache->lengths[c];
    return block;
}

void SmallBlockAllocator::Free(void* inBlock, std::size_t inBytes) noexcept {
    if (inBlock == nullptr) return;
    if (inBytes > kLargestSmallBlock || !sCaching.load(std::memory_order_relaxed)) {
        ::operator delete(inBlock);
        return;
    }
    const std::size_t c = ClassOf(inBytes);
    CacheLists* const cache = CacheOfThisThread();
    if (cache == nullptr) {
        ::operator delete(inBlock);
        return;
    }
    if (cache->lengths[c] >= kCacheLimit) [[unlikely]] {
        // Hand the first kBatchSize blocks over to the depot.
        FreeBlock* const batch = cache->lists[c];
        FreeBlock* last = batch;
        for (std::uint32_t i = 1; i < kBatchSize; ++i) {
            FreeBlock* const next = Unlink(last, c);
            Poison(last, c);
            last = next;
        }
        cache->lists[c] = Unlink(last, c);
        Link(last, nullptr, c);
        cache->lengths[c] -= kBatchSize;
        DepositBatch(batch, c);
    }
    Link(static_cast<FreeBlock*>(inBlock), cache->lists[c], c);
    cache->lists[c] = static_cast<FreeBlock*>(inBlock);
    ++cache->lengths[c];
}

bool SmallBlockAllocator::SetCaching(bool inEnabled) noexcept {
    return sCaching.exchange(inEnabled, std::memory_order_relaxed);
}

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

namespace {

// The UTF-8 sequence at inBegin (before inEnd, which it is not): its code point and length
// when it is well formed; else mValid is false and mLength counts the maximal valid
// prefix of a sequence (at least one byte), which becomes one replacement character.
struct Decoded {
    std::uint32_t mCode;
    std::size_t mLength;
    bool mValid;
};

inline Decoded DecodeUTF8(const unsigned char* inBegin, const unsigned char* inEnd) noexcept {
    const unsigned char lead = *inBegin;
    if (lead < 0x80) return {lead, 1, true};
    // The length of the sequence and the range its second byte must fall in, which
    // rules out overlong forms, encoded surrogates and values past U+10FFFF.
    std::size_t length = 0;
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
        return {0, 1, false};  // a stray continuation byte or an invalid lead
    }
    const unsigned char* p = inBegin + 1;
    for (std::size_t i = 1; i < length; ++i, ++p) {
        const unsigned char lo = (i == 1) ? low : 0x80;
        const unsigned char hi = (i == 1) ? high : 0xBF;
        if (p == inEnd || *p < lo || *p > hi) return {0, i, false};
        code = (code << 6) | (*p & 0x3Fu);
    }
    return {code, length, true};
}

}  // namespace

UTF16String UTF8to16(std::string_view inText) {
    constexpr UTF16Char kReplacement = 0xFFFD;
    UTF16String result;
    result.reserve(inText.size());
    const auto* p = reinterpret_cast<const unsigned char*>(inText.data());
    const auto* const end = p + inText.size();
    while (p < end) {
        if (*p < 0x80) {
            result.push_back(*p);
            ++p;
            continue;
        }
        const Decoded decoded = DecodeUTF8(p, end);
        p += decoded.mLength;
        if (!decoded.mValid) {
            result.push_back(kReplacement);
        } else if (decoded.mCode >= 0x10000) {
            const std::uint32_t code = decoded.mCode - 0x10000;
            result.push_back(static_cast<UTF16Char>(0xD800 + (code >> 10)));
            result.push_back(static_cast<UTF16Char>(0xDC00 + (code & 0x3FFu)));
        } else {
            result.push_back(static_cast<UTF16Char>(decoded.mCode));
        }
    }
    return result;
}

std::size_t UTF8SequenceLength(std::string_view inText) noexcept {
    if (inText.empty()) return 0;
    const auto* const p = reinterpret_cast<const unsigned char*>(inText.data());
    const Decoded decoded = DecodeUTF8(p, p + inText.size());
    return decoded.mValid ? decoded.mLength : 0;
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
    const std::size_t padding = width > 0 && static_cast<std::size_t>(width) > inText.size()
                                    ? static_cast<std::size_t>(width) - inText.size()
                                    : 0;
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
    if (ok)
        ok = buffer->sputn(inText.data(), static_cast<std::streamsize>(inText.size())) ==
             static_cast<std::streamsize>(inText.size());
    if (ok && left) pad();
    ioStream.width(0);
    if (!ok) ioStream.setstate(std::ios_base::badbit);
    return ioStream;
}

}  // namespace orlisk::utility
