#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace lumivast::platform {

// Launch work that nothing on the first screen needs waits until that screen is up: while the
// web engine asks for the first page, its work runs on the main thread, and whatever else runs
// there holds the page back.
//
// Posted on the default notification center whenever a page has finished loading, whether it
// loaded or failed: the first one is the first screen.
inline const QString pageDidFinishLoadingNotification = QStringLiteral("LVPageDidFinishLoading");

// Runs `work` once, on the main thread: at the next pageDidFinishLoadingNotification, or once
// `fallback` has passed, for a first screen without a page or a page that keeps loading;
// nothing once `context` is gone. runFirstScreenWorkNow() runs what waits at once.
void afterFirstScreen(QObject* context, std::function<void()> work,
                      std::chrono::milliseconds fallback = std::chrono::milliseconds(1500));
// What a user reached before the first screen was up (a menu opened early) needs the work done.
void runFirstScreenWorkNow();

} // namespace lumivast::platform
