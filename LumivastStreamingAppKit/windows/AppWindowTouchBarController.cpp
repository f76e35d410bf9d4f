/*
 * Builds the touch bar model on demand from the browser state and from what the host answers at
 * that moment. A state change drops the kept bar, and the next touchBar() call makes a new one,
 * item by item, from the identifier list for the state. Images and enabled flags are fixed when an
 * item is made, so a change in the host shows only after the bar has been dropped.
 */
#include "LumivastStreamingAppKit/windows/AppWindowTouchBarController.h"

#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"
#include "LumivastStreamingAppKit/widgets/TouchBarItemIdentifiers.h"
#include "LumivastStreamingAppKit/windows/AppWindow.h"

namespace lumivast {

namespace {

// A picture-in-picture image of the package: one per corner; anything else stored shows the
// default corner rather than a missing image.
QString pipCornerImage(const QVariant& stored)
{
    // The match is exact and for strings only: "topLeft" gives "pip_topLeft", while "TopLeft", a
    // number or a missing value gives "pip_bottomRight".
    static const QStringList corners{"topLeft", "topRight", "bottomLeft", "bottomRight"};
    const QString corner = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    return QStringLiteral("pip_") + (corners.contains(corner) ? corner : QStringLiteral("bottomRight"));
}

} // namespace

AppWindowTouchBarController::AppWindowTouchBarController(AppWindowTouchBarHost& host) : m_host(host) {}

void AppWindowTouchBarController::setBrowserState(BrowserViewState state)
{
    m_browserState = state;
    invalidateTouchBar();
}

void AppWindowTouchBarController::videoPlayingDidChange(bool isPlaying)
{
    // A stop leaves the state alone, so the video items stay in the bar after a pause; from
    // `browse`, a start moves to browseVideoPlaying.
    if (isPlaying && m_browserState != BrowserViewState::watch)
        m_browserState = BrowserViewState::browseVideoPlaying;
    // Needed even when the state stays the same, because the play and stop items hold the playing
    // flag read when they were made.
    invalidateTouchBar();
}

const platform::TouchBar& AppWindowTouchBarController::touchBar()
{
    if (!m_touchBar)
        m_touchBar = makeTouchBar();
    // The reference points into m_touchBar, so it must not be used after the next invalidation.
    return *m_touchBar;
}

platform::TouchBar AppWindowTouchBarController::makeTouchBar()
{
    namespace Id = TouchBarItemIdentifier;
    platform::TouchBar bar;
    if (m_browserState == BrowserViewState::browse)
        bar.defaultItemIdentifiers = {Id::backItem, Id::forwardItem};
    else
        bar.defaultItemIdentifiers = {Id::backItem, Id::forwardItem, Id::label, Id::pipItem,
                                      platform::TouchBar::fixedSpaceLargeIdentifier, Id::playItem, Id::stopItem};
    // An identifier without an item stays in the identifier list but adds nothing to `items`.
    // While the host has no window, `items` is therefore empty, and touchBar() keeps that bar
    // until it is dropped.
    for (const QString& identifier : bar.defaultItemIdentifiers) {
        if (std::optional<platform::TouchBarItem> item = makeTouchBarItem(identifier))
            bar.items << *item;
    }
    return bar;
}

std::optional<platform::TouchBarItem> AppWindowTouchBarController::makeTouchBarItem(const QString& identifier)
{
    namespace Id = TouchBarItemIdentifier;
    AppWindow* window = m_host.touchBarWindow();
    if (!window)
        return std::nullopt;
    const WebNavigationHandler* navigation = m_host.touchBarNavigation();
    // The actions capture the host and not this controller, so a copied item still works after the
    // controller is gone, but never after the host is.
    AppWindowTouchBarHost* host = &m_host;
    const bool isVideoPlaying = m_host.isVideoPlaying();
    const bool statusLevel = m_host.isAtStatusLevel();
    if (identifier == Id::backItem)
        return platform::TouchBarItem{identifier, QStringLiteral("NSTouchBarGoBackTemplate"), [host] { host->backButtonAction(); },
                                      navigation && navigation->canHandleNavigation(WebNavigationAction::back)};
    if (identifier == Id::forwardItem)
        return platform::TouchBarItem{identifier, QStringLiteral("NSTouchBarGoForwardTemplate"),
                                      [host] { host->forwardButtonAction(); },
                                      navigation && navigation->canHandleNavigation(WebNavigationAction::forward)};
    if (identifier == Id::label)
        return platform::TouchBarItem{identifier,
                                      window->isFullScreenByAction() ? QStringLiteral("NSTouchBarExitFullScreenTemplate")
                                                                     : QStringLiteral("NSTouchBarEnterFullScreenTemplate"),
                                      [host] { host->toggleFullScreen(); }, !statusLevel};
    if (identifier == Id::pipItem) {
        // The stored corner is read only when the window is not at status level; there the image
        // is "pip_off" whatever the corner.
        const QString image = statusLevel ? QStringLiteral("pip_off")
                                          : pipCornerImage(m_host.preferences()->store()->preferences().value(QStringLiteral("pipCorner")));
        return platform::TouchBarItem{identifier, image, [host] { host->pipButtonAction(); }, !window->isFullScreenByAction()};
    }
    // Play and stop run the same host action; their enabled flags are opposites, so just one of
    // them can be pressed at a time.
    if (identifier == Id::playItem)
        return platform::TouchBarItem{identifier, QStringLiteral("NSTouchBarPlayTemplate"), [host] { host->updateVideoPlayer(); },
                                      !isVideoPlaying};
    if (identifier == Id::stopItem)
        return platform::TouchBarItem{identifier, QStringLiteral("NSTouchBarPauseTemplate"), [host] { host->updateVideoPlayer(); },
                                      isVideoPlaying};
    return std::nullopt;
}

} // namespace lumivast
