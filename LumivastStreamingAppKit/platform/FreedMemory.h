#pragma once

#include <functional>

namespace lumivast::platform {

// Hands the memory the allocator holds free back to the system. The C library keeps what a
// closed window freed for later allocations, so the program stays as large as it was with the
// window open; this returns the free pages. It takes a few milliseconds on the calling thread.
void releaseFreedMemory();

// Called once, first thing in the program: keeps the free end of every thread's heap returnable.
// The C library otherwise raises the size below which it keeps that end to twice the largest
// block it ever freed (a settings or history file read whole), and releaseFreedMemory() never
// trims other threads' heaps at their end; each thread that read or wrote a large file then kept
// megabytes of free memory for good.
void keepFreedMemoryReturnable();

// The C library gives threads that allocate at the same moment heaps of their own, up to eight
// per core, and each keeps what it once held. A few heaps serve this program's own threads as
// well. keepFreedMemoryReturnable() sets that for this process; this runs `start` so that the
// processes it starts (the web engine's) do the same, and programs started later (a browser
// opened for a link) do not.
void startWithFewHeaps(const std::function<void()>& start);

} // namespace lumivast::platform
