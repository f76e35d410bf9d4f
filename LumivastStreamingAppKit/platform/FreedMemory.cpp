#include "LumivastStreamingAppKit/platform/FreedMemory.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumivast::platform {

namespace {

constexpr int fewHeaps = 2;
const char* const heapLimitName = "MALLOC_ARENA_MAX";

} // namespace

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepFreedMemoryReturnable()
{
#if defined(__GLIBC__)
    // The C library's own starting value; setting it stops the library from raising it.
    constexpr int trimThreshold = 128 * 1024;
    mallopt(M_TRIM_THRESHOLD, trimThreshold);
    // A limit the user set stands.
    if (!qEnvironmentVariableIsSet(heapLimitName))
        mallopt(M_ARENA_MAX, fewHeaps);
#endif
}

void startWithFewHeaps(const std::function<void()>& start)
{
    // The C library of a new process reads the limit from its environment.
    const bool set = qEnvironmentVariableIsSet(heapLimitName);
    if (!set)
        qputenv(heapLimitName, QByteArray::number(fewHeaps));
    start();
    if (!set)
        qunsetenv(heapLimitName);
}

} // namespace lumivast::platform
