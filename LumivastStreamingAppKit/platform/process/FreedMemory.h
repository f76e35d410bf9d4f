#pragma once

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

} // namespace lumivast::platform
