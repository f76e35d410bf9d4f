#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace lumivast {

// The pages and page targets of the channel selector. The selector's tab bar shows `channels`,
// `userItems` and `tavrin`; the others name pages a context may ask for.
enum class ChannelSelectorTab { channels, files, popular, recents, tavrin, savedMedia, userItems };

// The title a tab's button shows: one space, then the name (" Channels").
QString channelSelectorTabTitle(ChannelSelectorTab tab);

class SelectorSegmentedControl;

// One button of the selector's tab bar: its tab's icon and white title; a grey background
// while the pointer is over it; the control paints the selected one.
class SegmentedControlButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SegmentedControlButton(ChannelSelectorTab tab, QWidget* parent = nullptr);

    ChannelSelectorTab channelSelectorTab() const { return m_tab; }
    bool isHovered() const { return m_hovered; }

signals:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ChannelSelectorTab m_tab;
    bool m_hovered = false;
};

// The selector's tab bar: a rounded box, 140 points per tab, centred in a strip 36 high, with
// separators between the buttons that hide beside the selected and the hovered button.
// Selecting through selectTab() always reports the selection (valueChanged), even unchanged;
// a click reports only a change. Tabs it does not hold are ignored.
//
// Keys: the bar is one stop of the Tab order (its buttons take no keyboard of their own); Left
// and Right select the tab before or after, as a click on it does, and Down steps on into the
// page. Main thread only.
class SelectorSegmentedControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int buttonWidth = 140;
    static constexpr int stripHeight = 36;

    explicit SelectorSegmentedControl(QWidget* parent = nullptr);

    const QList<ChannelSelectorTab>& tabs() const { return m_tabs; }
    void setTabs(const QList<ChannelSelectorTab>& tabs) { m_tabs = tabs; }
    // Builds the buttons and separators of tabs(), once; marks the selected button, silently.
    void setUpButtons();

    int selectedIndex() const { return m_selectedIndex; }
    QWidget* contronContainerView() const { return m_box; }
    const QList<SegmentedControlButton*>& segmentedButtons() const { return m_buttons; }
    const QList<QWidget*>& separatorViews() const { return m_separators; }

    void selectTab(ChannelSelectorTab tab);

    // The separators beside the button at `index` (with `count` buttons).
    static QList<int> separatorsBeside(int index, int count);

signals:
    void valueChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buttonClicked(ChannelSelectorTab tab);
    void buttonHovered(ChannelSelectorTab tab, bool hovered);
    void select(int index);
    void updateSelectedSeparators();

    QWidget* m_box;
    QList<ChannelSelectorTab> m_tabs;
    QList<SegmentedControlButton*> m_buttons;
    QList<QWidget*> m_separators;
    QList<int> m_selectedSeparatorIndexes;
    int m_selectedIndex = 0;
};

// Told of a tab picked in the tab bar.
class ChannelTabSelectorViewControllerDelegate : public platform::WeaklyReferenced<ChannelTabSelectorViewControllerDelegate> {
public:
    virtual ~ChannelTabSelectorViewControllerDelegate() = default;
    virtual void didSelectTab(ChannelSelectorTab tab) = 0;
};

// The strip holding the selector's tab bar. Main thread only.
class ChannelTabSelectorViewController : public QWidget {
    Q_OBJECT
public:
    explicit ChannelTabSelectorViewController(QWidget* parent = nullptr);

    SelectorSegmentedControl* segmentedControl() const { return m_segmentedControl; }

    void setDelegate(platform::WeakReference<ChannelTabSelectorViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    ChannelSelectorTab selectedTab() const { return m_selectedTab; }
    // A change goes up to the delegate; the same tab again does nothing.
    void setSelectedTab(ChannelSelectorTab tab);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void segmentedControlValueChanged();

    SelectorSegmentedControl* m_segmentedControl;
    ChannelSelectorTab m_selectedTab = ChannelSelectorTab::channels;
    platform::WeakReference<ChannelTabSelectorViewControllerDelegate> m_delegate;
};

// What the selector root is told of its tab bar.
class ChannelTabSelectorViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<ChannelTabSelectorViewControllerCoordinatorDelegate> {
public:
    virtual ~ChannelTabSelectorViewControllerCoordinatorDelegate() = default;
    virtual void didSelectTab(ChannelSelectorTab tab) = 0;
};

// Puts the tab bar into the selector root's strip and applies the selector's context to it.
class ChannelTabSelectorViewControllerCoordinator : public ViewControllerCoordinator,
                                                    public ChannelTabSelectorViewControllerDelegate {
public:
    ChannelTabSelectorViewControllerCoordinator(QWidget* containerView, ChannelSelectorContext context);

    void setDelegate(platform::WeakReference<ChannelTabSelectorViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    ChannelTabSelectorViewController* tabSelectorViewController() const;

    void start() override;
    // The tab of the context: the grid for `channelSelector`, the user items for a saved item,
    // the user items and the recents, discovery for `tavrin`.
    void applyContext();
    static ChannelSelectorTab tabFor(const ChannelSelectorContext& context);

    void didSelectTab(ChannelSelectorTab tab) override;

private:
    QPointer<QWidget> m_containerView;
    ChannelSelectorContext m_context;
    platform::WeakReference<ChannelTabSelectorViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
