#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/ToolbarState.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;

namespace lumivast {

// The strip under the channel selector's pages that shows the buttons of the page in front:
// its left, centre and right groups (stacks). A stack never loses a button: an update hides
// every button of the stacks and then shows the page's ones, adding those it does not hold yet
// at its end, so shown buttons keep the order in which they were first added. The buttons stay
// their page's (see ToolbarItemProvider).
//
// It also switches the selector's shared toolbar state: `hidden` while the page lists no
// button, `visible` while it lists some, sent only on a real change; with it the page's scroll
// area gets a bottom content inset of 60 (visible) or none (hidden), so that the end of the page
// can scroll clear of the strip. Loading the strip (with no buttons yet) turns `visible` into
// `hidden`. Main thread only.
class ChannelSelectorToolbarViewController : public QWidget, public Storyboardable<ChannelSelectorToolbarViewController> {
    Q_OBJECT
public:
    static constexpr qreal contentBottomInset = 60;

    explicit ChannelSelectorToolbarViewController(QWidget* parent = nullptr);

    QWidget* supplementalButtonItemStackView() const { return m_supplementalButtonItemStackView; }
    QWidget* leftButtonItemStackView() const { return m_leftButtonItemStackView; }
    QWidget* rightButtonItemStackView() const { return m_rightButtonItemStackView; }
    // The buttons a stack holds, shown or hidden, in their order.
    static QList<QAbstractButton*> arrangedSubviews(const QWidget* stack);

    // The selector's shared state; none until the coordinator sets it.
    const std::optional<platform::Property<ToolbarState>>& toolbarState() const { return m_toolbarState; }
    void setToolbarState(std::optional<platform::Property<ToolbarState>> state) { m_toolbarState = std::move(state); }

    // The page's lists; empty at first.
    QList<QAbstractButton*> items() const { return buttons(m_items); }
    void setItems(const QList<QAbstractButton*>& items) { m_items = pointers(items); }
    QList<QAbstractButton*> leftBarButtonItems() const { return buttons(m_leftBarButtonItems); }
    void setLeftBarButtonItems(const QList<QAbstractButton*>& items) { m_leftBarButtonItems = pointers(items); }
    QList<QAbstractButton*> rightBarButtonItems() const { return buttons(m_rightBarButtonItems); }
    void setRightBarButtonItems(const QList<QAbstractButton*>& items) { m_rightBarButtonItems = pointers(items); }
    // The page's scroll area; none at first. Its content insets follow the state when it is a
    // platform::CollectionView (every grid of the selector's pages is one).
    QAbstractScrollArea* contentScrollView() const { return m_contentScrollView; }
    void setContentScrollView(QAbstractScrollArea* scrollView) { m_contentScrollView = scrollView; }

    // Hides every button of the three stacks, then shows (or appends) `items` in the centre.
    void updateItems();
    void updateLeftBarButtonItems();
    void updateRightBarButtonItems();
    void updateToolbarState();

    // Runs viewDidLoad() once: the first time the strip is put on screen.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Return and Enter press the toolbar's button that has the keyboard, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    using ButtonList = QList<QPointer<QAbstractButton>>;
    static ButtonList pointers(const QList<QAbstractButton*>& buttons);
    static QList<QAbstractButton*> buttons(const ButtonList& pointers);
    static void hideArrangedSubviews(QWidget* stack);
    static void show(const ButtonList& buttons, QWidget* stack);

    void viewDidLoad();

    QWidget* m_leftButtonItemStackView;
    QWidget* m_supplementalButtonItemStackView;
    QWidget* m_rightButtonItemStackView;
    std::optional<platform::Property<ToolbarState>> m_toolbarState;
    ButtonList m_items;
    ButtonList m_leftBarButtonItems;
    ButtonList m_rightBarButtonItems;
    QPointer<QAbstractScrollArea> m_contentScrollView;
    bool m_viewLoaded = false;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, ChannelSelectorToolbarViewController)

// What the toolbar is made from.
class ChannelSelectorToolbarControllerFactory {
public:
    virtual ~ChannelSelectorToolbarControllerFactory() = default;

    // The selector root, whose child the toolbar becomes.
    virtual QWidget* parentController() const = 0;
    // The root's view that the toolbar fills.
    virtual QWidget* containerView() const = 0;
    virtual platform::Property<ToolbarState> toolbarState() const = 0;
    // A new toolbar from the "SiteSelector" scenes.
    virtual std::unique_ptr<ChannelSelectorToolbarViewController> makeToolbarViewController() const;
};

class LVChannelSelectorToolbarControllerFactory : public ChannelSelectorToolbarControllerFactory {
public:
    LVChannelSelectorToolbarControllerFactory(QWidget* parentController, QWidget* containerView,
                                              platform::Property<ToolbarState> toolbarState)
        : m_parentController(parentController), m_containerView(containerView), m_toolbarState(std::move(toolbarState))
    {
    }

    QWidget* parentController() const override { return m_parentController; }
    QWidget* containerView() const override { return m_containerView; }
    platform::Property<ToolbarState> toolbarState() const override { return m_toolbarState; }

private:
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_containerView;
    platform::Property<ToolbarState> m_toolbarState;
};

// Puts the toolbar into the selector root.
class ChannelSelectorToolbarViewControllerCoordinator : public ViewControllerCoordinator {
public:
    explicit ChannelSelectorToolbarViewControllerCoordinator(std::shared_ptr<ChannelSelectorToolbarControllerFactory> factory);

    const std::shared_ptr<ChannelSelectorToolbarControllerFactory>& factory() const { return m_factory; }
    QWidget* parentController() const { return m_parentController; }
    QWidget* containerView() const { return m_containerView; }

    // Makes the toolbar once (with the shared state), then adds it as a child of the parent
    // controller, filling the container view, and loads it.
    void start() override;

private:
    std::shared_ptr<ChannelSelectorToolbarControllerFactory> m_factory;
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_containerView;
};

} // namespace lumivast
