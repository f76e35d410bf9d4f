#include "LumivastStreamingAppKit/platform/process/FreedMemory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace lumivast::platform {
namespace {

// What the heaps of all threads hold from the system, free or not.
std::size_t heapBytes()
{
    return mallinfo2().arena;
}

// As a thread that reads a file whole and parses it: one large block, then many small ones,
// all freed once the work is done.
void readALargeFileOnAThreadOfItsOwn()
{
    std::thread([] {
        constexpr std::size_t fileBytes = 3 * 1024 * 1024;
        void* file = std::malloc(fileBytes);
        static_cast<volatile char*>(file)[fileBytes - 1] = 1;
        std::free(file);

        std::vector<void*> parsed;
        for (int i = 0; i < 1000; ++i) {
            parsed.push_back(std::malloc(4096));
            static_cast<volatile char*>(parsed.back())[0] = 1;
        }
        for (auto block = parsed.rbegin(); block != parsed.rend(); ++block)
            std::free(*block);
    }).join();
}

TEST(FreedMemory, aThreadThatReadALargeFileGivesItsHeapBackOnceDone)
{
    keepFreedMemoryReturnable();
    releaseFreedMemory();
    const std::size_t before = heapBytes();

    readALargeFileOnAThreadOfItsOwn();
    readALargeFileOnAThreadOfItsOwn();

    // Without the fixed threshold, each thread's heap keeps its 4 MB of free parsing work.
    EXPECT_LT(heapBytes(), before + 1024 * 1024);
}

} // namespace
} // namespace lumivast::platform
