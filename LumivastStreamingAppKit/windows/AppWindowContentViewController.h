#pragma once

#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/widgets/DraggingOperationView.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QWindow;

namespace lumivast {

// The window content coordinator, as the content view controller sees it.
class AppWindowContentViewControllerDelegate : public platform::WeaklyReferenced<AppWindowContentViewControllerDelegate> {
public:
    virtual ~AppWindowContentViewControllerDelegate() = default;

    // The pointer entered, left or moved over the content area.
    virtual void contentMouseEntered() = 0;
    virtual void contentMouseExited() = 0;
    virtual void contentMouseMoved() = 0;
    virtual void openDroppedURL(const platform::Url& url) = 0;
    // A new control bar for the tool window, parentless: the mini-browser controls made by
    // the content factory, wired to the coordinator's navigation-state signal and delegate.
    virtual QWidget* makeToolContentViewController() = 0;
};

// The content widget of every main window: a stack of the window's content screens without
// a tab bar (blank page, browser, native player; the content coordinator adds and selects
// them), the pointer's comings and goings over the content area for its delegate, the state
// of the window's tool window and its accessory windows, and the drop overlay shown while
// something is dragged over the window.
//
// The pointer: entering and leaving come from the widget's own enter and leave events; moves
// from its window, which sees every move over the content before the widgets inside (a web
// view) take it. installMouseTrackingArea() arms both; showing the widget re-arms them, so the
// content keeps reporting after it moved to another window.
class AppWindowContentViewController : public QWidget,
                                      public WindowToolProvider,
                                      public DraggingOperationViewDelegate,
                                      public Storyboardable<AppWindowContentViewController> {
    Q_OBJECT
public:
    static constexpr int dropOverlayFadeInMs = 100;
    static constexpr int dropOverlayFadeOutMs = 250;

    explicit AppWindowContentViewController(QWidget* parent = nullptr);
    ~AppWindowContentViewController() override;

    // Held weakly; none at first. Without one, pointer events only reach QWidget's handlers
    // and the tool window shows an empty widget.
    AppWindowContentViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<AppWindowContentViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The content screens, one page each.
    QStackedWidget* contentTabView() const { return m_contentTabView; }

    void installMouseTrackingArea();

    // A new control bar at every call (see WindowToolProvider); an empty widget without delegate.
    QWidget* toolContentViewController() override;

    // A drag entered the window or its page: the overlay, made once per drag, fades in from
    // alpha 0 over 0.1 s. A second call before the drag ends reuses it and starts again at 0.
    void showDropOverlay();
    DraggingOperationView* dragOperationView() const { return m_dragOperationView; }

    // The overlay fades out over 0.25 s, then goes; nothing without an overlay.
    void dismissDragOperationView() override;
    // Passed to the delegate.
    void openDroppedURL(const platform::Url& url) override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::WeakReference<AppWindowContentViewControllerDelegate> m_delegate;
    QStackedWidget* m_contentTabView;
    QPointer<DraggingOperationView> m_dragOperationView;
    QPointer<QWindow> m_trackedWindow;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AppWindowContentViewController)

} // namespace lumivast
