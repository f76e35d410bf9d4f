#include "LumivastStreamingAppKit/platform/process/FreedMemory.h"

// Any C library header says which library this is: without one, __GLIBC__ is not yet defined.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumivast::platform {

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
#endif
}

} // namespace lumivast::platform
