// A host that loads the library (through a plugin), uses its strings on a thread of its
// own and unloads it again gets every block back: nothing the allocator keeps for later
// is lost with the unloaded library. Heap blocks are counted by a replaced global
// operator new, which the library's allocator calls too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include <dlfcn.h>

namespace {

std::atomic<long> sLiveBlocks{0};

void* CountedAllocate(std::size_t inBytes) {
    void* block = std::malloc(inBytes == 0 ? 1 : inBytes);
    if (block == nullptr) throw std::bad_alloc();
    sLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void CountedFree(void* inBlock) noexcept {
    if (inBlock == nullptr) return;
    sLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(inBlock);
}

}  // namespace

void* operator new(std::size_t inBytes) { return CountedAllocate(inBytes); }
void operator delete(void* inBlock) noexcept { CountedFree(inBlock); }
void operator delete(void* inBlock, std::size_t) noexcept { CountedFree(inBlock); }

namespace {

// Whether the vemtari library is mapped into this process.
bool LibraryIsMapped() {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return false;
    char line[1024];
    bool mapped = false;
    while (!mapped && std::fgets(line, sizeof line, maps) != nullptr)
        mapped = std::strstr(line, "libvemtari") != nullptr;
    std::fclose(maps);
    return mapped;
}

TEST(Unload, EveryBlockComesBackWhenTheLibraryIsUnloaded) {
    ASSERT_FALSE(LibraryIsMapped());
    for (int cycle = 0; cycle < 3; ++cycle) {
        const long before = sLiveBlocks.load();
        void* plugin = dlopen(VEMTARI_UNLOAD_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(plugin, nullptr) << dlerror();
        auto* makeAndDrop = reinterpret_cast<int (*)()>(dlsym(plugin, "MakeAndDropStrings"));
        ASSERT_NE(makeAndDrop, nullptr) << dlerror();
        int units = 0;
        // The thread's cache goes to the allocator's shared store when the thread ends.
        std::thread worker([&] { units = makeAndDrop(); });
        worker.join();
        EXPECT_GT(units, 0);
        ASSERT_EQ(dlclose(plugin), 0) << dlerror();
        ASSERT_FALSE(LibraryIsMapped()) << "the library stays loaded after the last dlclose";
        EXPECT_EQ(sLiveBlocks.load(), before) << "blocks lost with the unloaded library, cycle " << cycle;
    }
}

}  // namespace
