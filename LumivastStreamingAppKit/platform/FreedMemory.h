#pragma once

namespace lumivast::platform {

// Hands the memory the allocator holds free back to the system. The C library keeps what a
// closed window freed for later allocations, so the program stays as large as it was with the
// window open; this returns the free pages. It takes a few milliseconds on the calling thread.
void releaseFreedMemory();

} // namespace lumivast::platform
