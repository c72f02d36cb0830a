// The string allocator: blocks of every size, reuse within a size class, caches turned off
// while blocks are out, and (under AddressSanitizer) cached blocks that stay poisoned.
#include <orlisk/String.h>

#include <gtest/gtest.h>

#include <cstring>
#include <malloc.h>
#include <vector>

namespace orlisk::utility {
namespace {

// Caches on for the test, whatever the process had.
class SmallBlocks : public ::testing::Test {
protected:
    void SetUp() override { mWasCaching = SmallBlockAllocator::SetCaching(true); }
    void TearDown() override { SmallBlockAllocator::SetCaching(mWasCaching); }

private:
    bool mWasCaching = true;
};

TEST_F(SmallBlocks, EverySizeHoldsItsBytesAndIsReusedWithinItsClass) {
    for (std::size_t bytes = 1; bytes <= 300; ++bytes) {
        auto* block = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(bytes));
        std::memset(block, 0xA5, bytes);
        SmallBlockAllocator::Free(block, bytes);
        // The next block of the same class on this thread is the one just freed; the
        // classes are 16 bytes wide up to 256, larger blocks come from the heap.
        const std::size_t sameClass = bytes <= 256 ? (bytes - 1) / 16 * 16 + 1 : bytes;
        void* again = SmallBlockAllocator::Allocate(sameClass);
        if (bytes <= 256) {
            EXPECT_EQ(again, block) << bytes << " bytes";
        }
        std::memset(again, 0x5A, sameClass);
        SmallBlockAllocator::Free(again, sameClass);
    }
}

TEST_F(SmallBlocks, ManyBlocksOutAtOnceStayApart) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 500; ++i) {
        auto* block = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(40));
        std::memset(block, i & 0xFF, 40);
        blocks.push_back(block);
    }
    for (int i = 0; i < 500; ++i)
        for (int b = 0; b < 40; ++b) ASSERT_EQ(blocks[static_cast<std::size_t>(i)][b], i & 0xFF) << i;
    for (unsigned char* block : blocks) SmallBlockAllocator::Free(block, 40);
}

TEST_F(SmallBlocks, CachingTurnedOffWhileBlocksAreOut) {
    void* cachedThenFreed = SmallBlockAllocator::Allocate(24);
    EXPECT_TRUE(SmallBlockAllocator::SetCaching(false));
    SmallBlockAllocator::Free(cachedThenFreed, 24);  // straight back to the heap
    void* uncached = SmallBlockAllocator::Allocate(24);
    EXPECT_FALSE(SmallBlockAllocator::SetCaching(true));
    SmallBlockAllocator::Free(uncached, 24);  // into the cache
    const UTF16String text = AsciiToUTF16("a string that outgrows its own buffer");
    EXPECT_EQ(UTF16to8(text), UTF8String("a string that outgrows its own buffer"));
}

// A block handed out while caching is off may be freed after it is turned back on and
// then serve any request of its class, so it must hold the whole class size.
TEST_F(SmallBlocks, BlocksFromUncachedTimesHoldTheirWholeClass) {
    SmallBlockAllocator::SetCaching(false);
    void* block = SmallBlockAllocator::Allocate(17);
    SmallBlockAllocator::SetCaching(true);
    SmallBlockAllocator::Free(block, 17);
    void* again = SmallBlockAllocator::Allocate(32);
    EXPECT_EQ(again, block);
    EXPECT_GE(malloc_usable_size(again), 32u);
    std::memset(again, 0x5A, 32);
    SmallBlockAllocator::Free(again, 32);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(SmallBlocks, TouchingACachedBlockIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* block = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(64));
            SmallBlockAllocator::Free(block, 64);
            block[32] = 1;  // the block sits in this thread's cache
        },
        "use-after-poison");
}
#endif

}  // namespace
}  // namespace orlisk::utility
