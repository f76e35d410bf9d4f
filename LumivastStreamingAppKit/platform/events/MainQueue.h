#pragma once

#include <functional>

namespace lumivast::platform {

// The Qt main thread is the main queue. Work runs first in, first out, once the event loop
// gets to it; a QCoreApplication must exist.
namespace MainQueue {

void async(std::function<void()> work);
// Runs on the main queue after `seconds`; 0 still waits for the event loop.
void asyncAfter(double seconds, std::function<void()> work);
bool isCurrent();

} // namespace MainQueue

// A pool of threads for work the code sends off the main thread.
namespace BackgroundQueue {

void async(std::function<void()> work);

} // namespace BackgroundQueue

} // namespace lumivast::platform
