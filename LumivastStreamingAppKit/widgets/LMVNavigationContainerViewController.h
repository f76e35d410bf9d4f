#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace lumivast {

class LMVNavigationContainerViewController;

// The navigation stack that holds a container.
class LMVNavigationContainerViewControllerDelegate : public platform::WeaklyReferenced<LMVNavigationContainerViewControllerDelegate> {
public:
    virtual ~LMVNavigationContainerViewControllerDelegate() = default;

    // The user asked to leave the container (its back or close button).
    virtual void containerDidRequestPop(LMVNavigationContainerViewController& container) = 0;
};

// One item of a navigation stack: a wrapped controller below a black navigation bar (back and
// close buttons, a title, a right button) with a black bar along its left edge. The root of a
// stack (position 0) shows neither: its bars sit outside its bounds and the wrapped controller
// fills it.
//
// Layout, from the two offsets: the left bar (leftBarWidth wide, full height) starts at
// leftBarLeadingSpace(); the navigation bar (navigationBarHeight high) starts at
// navigationBarTopSpace(), right of the left bar; the container view takes the rest, below the
// navigation bar and right of the left bar. Loading (the first show, or loadViewIfNeeded())
// sets the offsets and the buttons by the position and puts the wrapped controller into the
// container view, filling it. Main thread only.
class LMVNavigationContainerViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int leftBarWidth = 50;
    static constexpr int navigationBarHeight = 30;
    static constexpr int rootLeftBarLeadingSpace = -50;
    static constexpr int rootNavigationBarTopSpace = -30;

    // Takes the wrapped controller over as a child; none is allowed.
    LMVNavigationContainerViewController(QWidget* wrappedViewController, int positionInNavigation, QWidget* parent = nullptr);
    ~LMVNavigationContainerViewController() override;

    // Held weakly; none at first.
    LMVNavigationContainerViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<LMVNavigationContainerViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // None once Qt has deleted it.
    QWidget* wrappedViewController() const { return m_wrappedViewController; }
    // The index in the stack; 0 is the root.
    int positionInNavigation() const { return m_positionInNavigation; }

    bool isViewLoaded() const { return m_viewLoaded; }
    void loadViewIfNeeded();

    // The offsets of the two bars; 0 until loaded.
    int leftBarLeadingSpace() const { return m_leftBarLeadingSpace; }
    int navigationBarTopSpace() const { return m_navigationBarTopSpace; }

    QWidget* leftBarView() const { return m_leftBarView; }
    QWidget* navigationBarView() const { return m_navigationBarView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QToolButton* backButton() const { return m_backButton; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* rightButton() const { return m_rightButton; }
    QHBoxLayout* leftItemsStackView() const { return m_leftItemsStackView; }
    QHBoxLayout* rightItemsStackView() const { return m_rightItemsStackView; }
    QWidget* containerView() const { return m_containerView; }

    // Both ask the delegate to pop this container; nothing without one.
    void backButtonAction();
    void closeButtonAction();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidLoad();
    void layOutBars();

    platform::WeakReference<LMVNavigationContainerViewControllerDelegate> m_delegate;
    QPointer<QWidget> m_wrappedViewController;
    int m_positionInNavigation;
    bool m_viewLoaded = false;
    int m_leftBarLeadingSpace = 0;
    int m_navigationBarTopSpace = 0;
    QWidget* m_leftBarView;
    QWidget* m_navigationBarView;
    QLabel* m_titleLabel;
    QToolButton* m_backButton;
    QToolButton* m_closeButton;
    QToolButton* m_rightButton;
    QHBoxLayout* m_leftItemsStackView;
    QHBoxLayout* m_rightItemsStackView;
    QWidget* m_containerView;
};

} // namespace lumivast
