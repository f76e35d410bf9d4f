/*
 * Shows pop-up messages, either as a sheet on a browser window or as a window of its own, and
 * keeps each controller alive in one shared list while it is open. Both routes work in the same
 * order: put the controller in the list, give the content its environment and a view model with a
 * close handler, load the view, cap its height, size the window and only then show it. The close
 * handler is where a pop-up ends: it takes the window down, records the event, drops the
 * controller from the list and runs the completion.
 */
#include "LumivastStreamingAppKit/engagement/WireframePopUpMessage.h"

#include "LumivastStreamingAppKit/core/IOCContainer.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/engagement/AppTransferInstruction.h"
#include "LumivastStreamingAppKit/engagement/PopUpMessageViewController.h"
#include "LumivastStreamingAppKit/engagement/PopUpMessageWindowController.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/windows/BrowserWindowProviding.h"
#include "LumivastStreamingAppKit/windows/KeptOnTopWithMainWindows.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumivast {

namespace {

using PopUp = std::shared_ptr<PopUpMessageWindowController>;

// The pop-ups on screen. Each keeps its controller here until the user is done with it.
std::vector<PopUp>& openPopUps()
{
    // Created on first use. No lock guards the list, so opening and closing pop-ups must stay on
    // one thread.
    static std::vector<PopUp> popUps;
    return popUps;
}

void release(const std::weak_ptr<PopUpMessageWindowController>& popUp)
{
    // The local reference keeps the controller alive until the erase has finished, so it is not
    // destroyed while the vector is shifting its elements. If it is already gone, the pointer is
    // null and matches no entry.
    const PopUp held = popUp.lock();
    std::erase(openPopUps(), held);
}

QWidget* browserWindow()
{
    // The first provider decides; if its window is null, the caller treats that like having no
    // provider.
    const std::vector<std::shared_ptr<BrowserWindowProviding>> providers =
        IOCContainer::shared().pluginsThatConformTo<BrowserWindowProviding>();
    return providers.empty() ? nullptr : providers.front()->getWindow();
}

// The room a pop-up has on the screen `window` is on: its visible frame (without panels and
// docks) less what a title bar takes.
int roomOnScreen(const QWidget* window)
{
    constexpr int titleBarAllowance = 48;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // An available height of 1040 leaves 992. With no screen at all the result is Qt's largest
    // widget size, which amounts to no limit.
    return screen ? screen->availableGeometry().height() - titleBarAllowance : QWIDGETSIZE_MAX;
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // QWidget::move() places a window by its outer frame, so the centring has to use the decorated
    // size too.
    QRect frame = platform::decoratedGeometry(window);
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

void showPopupMessage(const PopUpMessageModel& model, AppTransferInstructionPresentationMode presentationMode,
                      const QString& context, std::function<void()> completion)
{
    showPopupMessage(model, presentationMode, context, std::move(completion), PopUpMessageEnvironment{});
}

void showPopupMessage(const PopUpMessageModel& model, AppTransferInstructionPresentationMode presentationMode,
                      const QString& context, std::function<void()> completion,
                      const PopUpMessageEnvironment& environment)
{
    const QString category = QStringLiteral("UI");
    const AnalyticsProperties metadata{{QStringLiteral("context"), context}};
    Wireframe::trackEvent(category, QStringLiteral("showPopupMessage"), metadata);

    const PopUp popUp = PopUpMessageWindowController::instantiate(QStringLiteral("PopUpMessage"));
    QWidget* window = popUp->window();
    PopUpMessageViewController* content = popUp->popUpMessageViewController();
    if (!window || !content)
        return;
    // From here the list is what keeps the pop-up alive: the local pointer ends with this
    // function, and the handlers hold only a weak one.
    openPopUps().push_back(popUp);
    content->setEnvironment(environment);
    const std::weak_ptr<PopUpMessageWindowController> weakPopUp = popUp;
    auto recordClose = [category, metadata] { Wireframe::trackEvent(category, QStringLiteral("closePopupMessage"), metadata); };

    // A null host, for whatever reason, leads to the separate window further down.
    QWidget* host = presentationMode == AppTransferInstructionPresentationMode::modal ? browserWindow() : nullptr;
    if (host) {
        content->setViewModel(PopUpMessageViewModel{
            model, [weakPopUp, recordClose, completion](QWidget* sheet) {
                // Without a sheet there is nothing to dismiss, and no close event is recorded; the
                // release and the completion still happen.
                if (sheet) {
                    platform::dismissSheet(sheet);
                    recordClose();
                }
                release(weakPopUp);
                if (completion)
                    completion();
            }});
        content->setShowsCloseButton(true);
        content->loadViewIfNeeded();
        // The smaller limit wins: a host 700 high on a screen with room for 992 caps the content
        // at 700. The cap must be set before adjustSize(), which sizes the window from it.
        content->setMaximumContentHeight(std::min(host->window()->height(), roomOnScreen(host->window())));
        window->adjustSize();
        platform::presentAsSheet(window, host);
        return;
    }

    content->setViewModel(PopUpMessageViewModel{model, [weakPopUp, recordClose, completion](QWidget* shown) {
                                                    if (shown)
                                                        shown->close();
                                                    recordClose();
                                                    release(weakPopUp);
                                                    if (completion)
                                                        completion();
                                                }});
    content->loadViewIfNeeded();
    content->setMaximumContentHeight(roomOnScreen(window));
    window->adjustSize();
    keepOnTopWithMainWindows(*window, OptionalRequirement<PreferencesService>().get());
    popUp->showWindow();
    // Centred after showing, because the size of the window's decoration is generally not known
    // before then.
    centreOnScreen(window);
}

} // namespace lumivast
