#include "LumivastStreamingAppKit/platform/FreedMemory.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <malloc.h>

#include <cstdlib>
#include <optional>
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

// What a process started now finds as its heap limit ("" for none).
QByteArray heapLimitOfANewProcess()
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s \"$MALLOC_ARENA_MAX\"")});
    process.waitForFinished();
    return process.readAllStandardOutput();
}

TEST(FreedMemory, processesStartedWithFewHeapsHaveTheLimitAndLaterOnesDoNot)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> users; // the user's own limit, if any
        QByteArray during;
        QByteArray after;
    };
    const Case cases[] = {
        {"no limit of the user's", std::nullopt, "2", ""},
        {"a limit of the user's stands", QByteArray("8"), "8", "8"},
    };
    for (const Case& heapCase : cases) {
        SCOPED_TRACE(heapCase.name);
        std::optional<test::ScopedEnvironment> users;
        if (heapCase.users)
            users.emplace("MALLOC_ARENA_MAX", *heapCase.users);
        else
            qunsetenv("MALLOC_ARENA_MAX");
        QByteArray during;
        startWithFewHeaps([&] { during = heapLimitOfANewProcess(); });
        EXPECT_EQ(during, heapCase.during) << "the engine's processes, started then";
        EXPECT_EQ(heapLimitOfANewProcess(), heapCase.after) << "a program started later, as a browser for a link";
    }
}

} // namespace
} // namespace lumivast::platform
