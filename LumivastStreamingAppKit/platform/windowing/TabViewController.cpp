/*
 * Keeps a list of pages inside one container widget and shows the selected one. A new selection is
 * recorded first; it is then laid out directly or, once the view is loaded, handed to
 * transition(), whose completion lays out the pages and emits the signal. A flag and a counter let
 * that completion recognise that it is out of date. Pages are held by guarded pointers, so a page
 * deleted elsewhere drops out.
 */
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"

#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <QEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace lumivast::platform {

TabViewController::TabViewController(QWidget* parent) : QWidget(parent), m_tabView(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabView);
    m_tabView->installEventFilter(this);
}

TabViewController::~TabViewController()
{
    // The tab view is deleted with the other children in the base destructor, after this class's
    // members are gone, so its events must stop coming here first.
    m_tabView->removeEventFilter(this);
}

QList<QWidget*> TabViewController::tabViewItems() const
{
    QList<QWidget*> pages;
    for (const QPointer<QWidget>& page : m_items) {
        if (page)
            pages << page.data();
    }
    return pages;
}

QWidget* TabViewController::tabViewItemViewController(int index) const
{
    const QList<QWidget*> pages = tabViewItems();
    return index >= 0 && index < pages.size() ? pages.at(index) : nullptr;
}

void TabViewController::setTabViewItems(const QList<QWidget*>& viewControllers)
{
    // The running transition ends before the list changes, while the pages it works on are still
    // in place.
    if (m_transitioning)
        finishTransition();
    QWidget* selected = selectedViewController();
    for (QWidget* page : tabViewItems()) {
        if (viewControllers.contains(page))
            continue;
        page->hide();
        releaseReplacedPage(page);
    }
    m_items.clear();
    for (QWidget* page : viewControllers) {
        if (!page || m_items.contains(page))
            continue;
        // setParent() hides a widget, so a page already in the tab view is left alone;
        // layOutPages() shows the selected one.
        if (page->parentWidget() != m_tabView)
            page->setParent(m_tabView);
        m_items << page;
    }
    if (!selected || !m_items.contains(selected))
        m_selected = m_items.isEmpty() ? nullptr : m_items.front().data();
    layOutPages();
}

int TabViewController::selectedTabViewItemIndex() const
{
    // The index counts living pages: when the first of three is deleted, the third has index 1.
    return m_selected ? int(tabViewItems().indexOf(m_selected.data())) : -1;
}

void TabViewController::setSelectedTabViewItemIndex(int index)
{
    if (index < 0 || index >= tabViewItemCount() || index == selectedTabViewItemIndex())
        return;
    if (m_transitioning)
        finishTransition();
    QWidget* from = selectedViewController();
    QWidget* to = tabViewItemViewController(index);
    m_selected = to;
    if (!m_viewLoaded || !from || from == to) {
        layOutPages();
        return;
    }
    m_transitioning = true;
    // Each transition captures its own number. A completion numbered 1 that arrives when the
    // counter is at 2 returns without touching the pages.
    const quint64 transition = ++m_transition;
    QPointer<TabViewController> self(this);
    this->transition(from, to, m_transitionOptions, [self, transition] {
        if (!self || self->m_transition != transition || !self->m_transitioning)
            return;
        // Cleared before the signal, so that a slot may select another page without
        // finishTransition() being called for this one.
        self->m_transitioning = false;
        self->layOutPages();
        emit self->tabTransitionFinished();
    });
}

void TabViewController::transition(QWidget* from, QWidget* to, TransitionOptions, std::function<void()> completion)
{
    from->hide();
    to->setGeometry(m_tabView->rect());
    to->show();
    if (completion)
        completion();
}

void TabViewController::releaseReplacedPage(QWidget* page)
{
    deleteWidgetLater(page);
}

void TabViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad(), so that a call of loadViewIfNeeded() from there does not recurse.
    m_viewLoaded = true;
    viewDidLoad();
    layOutPages();
}

void TabViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    loadViewIfNeeded();
    viewDidAppear();
}

bool TabViewController::eventFilter(QObject* watched, QEvent* event)
{
    // A running transition places the pages itself; they settle when it completes.
    if (watched == m_tabView && event->type() == QEvent::Resize && !m_transitioning)
        layOutPages();
    return QWidget::eventFilter(watched, event);
}

void TabViewController::layOutPages()
{
    for (QWidget* page : tabViewItems()) {
        if (page != m_selected) {
            page->hide();
            continue;
        }
        page->setGeometry(m_tabView->rect());
        page->show();
    }
}

} // namespace lumivast::platform
