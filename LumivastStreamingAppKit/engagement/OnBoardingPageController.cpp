/*
 * Keeps the selected page index and slides the pages sideways. A move changes the index first,
 * then moveTo() makes the page if needed and starts the slide; when the slide finishes,
 * finishSlide() settles the strip and pageControllerDidEndLiveTransition() animates the page in
 * and reports to the container. A new move or a resize cuts a running slide short through the same
 * finishSlide(). m_pages has one slot per identifier, so a page index is a position there and not
 * in the stacked widget.
 */
#include "LumivastStreamingAppKit/engagement/OnBoardingPageController.h"

#include "LumivastStreamingAppKit/engagement/OnboardingContentSettingsViewController.h"
#include "LumivastStreamingAppKit/engagement/PictureInPictureViewController.h"
#include "LumivastStreamingAppKit/engagement/StreamingSitesViewController.h"
#include "LumivastStreamingAppKit/engagement/TitleViewController.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace lumivast {

namespace {

const StoryboardScene<OnBoardingPageController> scene(QStringLiteral("OnBoarding"));

const QString storyboard = QStringLiteral("OnBoarding");

// Pairs an identifier with a function that makes the page; the lambda captures nothing, so it
// converts to a plain function pointer, and no page is built until it is called.
template <class Page>
std::pair<QString, std::unique_ptr<QWidget> (*)()> page()
{
    return {storyboardIdentifier<Page>(), [] { return std::unique_ptr<QWidget>(Page::instantiate(storyboard)); }};
}

} // namespace

OnBoardingPageController::OnBoardingPageController(QWidget* parent)
    : QWidget(parent),
      m_viewArray({storyboardIdentifier<TitleViewController>(), storyboardIdentifier<StreamingSitesViewController>(),
                   storyboardIdentifier<OnboardingContentSettingsViewController>(),
                   storyboardIdentifier<PictureInPictureViewController>()}),
      m_strip(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("OnBoardingPageController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_strip);
    for (int index = 0; index < m_viewArray.size(); ++index)
        m_pages.append(nullptr);
}

OnBoardingPageController::~OnBoardingPageController() = default;

std::unique_ptr<QWidget> OnBoardingPageController::viewControllerForIdentifier(const QString& identifier)
{
    static const std::pair<QString, std::unique_ptr<QWidget> (*)()> pages[] = {
        page<TitleViewController>(),
        page<StreamingSitesViewController>(),
        page<OnboardingContentSettingsViewController>(),
        page<PictureInPictureViewController>(),
    };
    for (const auto& [pageIdentifier, make] : pages) {
        if (pageIdentifier == identifier)
            return make();
    }
    return std::make_unique<QWidget>();
}

void OnBoardingPageController::setContainerControllerDelegate(platform::WeakReference<ContainerControllerDelegate> delegate)
{
    m_containerControllerDelegate = std::move(delegate);
    if (ContainerControllerDelegate* container = m_containerControllerDelegate.get())
        container->updateNumberOfPageControllers(int(m_viewArray.size()));
    updateNavigation();
}

QWidget* OnBoardingPageController::viewController(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

bool OnBoardingPageController::isTransitioning() const
{
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

// Expects an index inside m_viewArray, which its callers ensure. The slots are weak pointers, so a
// page destroyed elsewhere reads as null and is made again. The strip takes ownership in
// addWidget().
QWidget* OnBoardingPageController::makeViewControllerIfNeeded(int index)
{
    if (QWidget* made = viewController(index))
        return made;
    std::unique_ptr<QWidget> made = viewControllerForIdentifier(m_viewArray.at(index));
    if (auto* animated = dynamic_cast<PageControllerAnimationDelagate*>(made.get()))
        m_pageControllerAnimationDelegate = animated->weakReference();
    m_pages[index] = made.get();
    m_strip->addWidget(made.release());
    return m_pages.at(index);
}

void OnBoardingPageController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows keep the page already reached.
    if (m_appeared)
        return;
    m_appeared = true;
    // Nothing slides to the first page; its selection still ends a transition, or the page
    // would never animate in.
    m_selectedIndex = 0;
    m_strip->setCurrentWidget(makeViewControllerIfNeeded(0));
    pageControllerDidEndLiveTransition();
}

// The slide's start and end points were computed from the old width, so it is ended rather than
// continued.
void OnBoardingPageController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A slide cut short by a new size still ends where it was going.
    if (finishSlide())
        pageControllerDidEndLiveTransition();
}

// The new index is reported at once, before the slide has ended, so the dots follow without delay;
// on the last page the same index is reported again. With 4 pages, index 2 still moves on (2 < 3)
// and index 3 does not.
void OnBoardingPageController::navigateToNextPage()
{
    if (m_selectedIndex < m_viewArray.size() - 1)
        navigateForward();
    if (ContainerControllerDelegate* container = m_containerControllerDelegate.get())
        container->updateSelectedPageControllerIndex(m_selectedIndex);
}

void OnBoardingPageController::navigateToPreviousPage()
{
    if (m_selectedIndex - 1 >= 0)
        navigateBack();
    if (ContainerControllerDelegate* container = m_containerControllerDelegate.get())
        container->updateSelectedPageControllerIndex(m_selectedIndex);
}

void OnBoardingPageController::takeSelectedIndexFrom(int index)
{
    if (index < 0 || index >= m_viewArray.size() || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    moveTo(index);
}

void OnBoardingPageController::navigateForward()
{
    ++m_selectedIndex;
    moveTo(m_selectedIndex);
}

void OnBoardingPageController::navigateBack()
{
    --m_selectedIndex;
    moveTo(m_selectedIndex);
}

void OnBoardingPageController::moveTo(int index)
{
    // Ends a running slide first, so that currentWidget() is the page it was heading for. That end
    // is not reported, so a page passed through this way is not told to animate in.
    finishSlide();
    QWidget* leaving = m_strip->currentWidget();
    QWidget* arriving = makeViewControllerIfNeeded(index);
    if (!m_appeared || !leaving || leaving == arriving) {
        m_strip->setCurrentWidget(arriving);
        return;
    }
    const int width = m_strip->width();
    // Compares positions in m_pages, since the strip holds pages in the order they were made. From
    // page 0 to 2 at width 800 the direction is 1: the new page starts at x = 800 and the old one
    // ends at -800.
    const int direction = index > m_pages.indexOf(leaving) ? 1 : -1;
    arriving->setGeometry(m_strip->rect().translated(direction * width, 0));
    // The strip shows just its current page, so the arriving one is shown and raised by hand for
    // the slide.
    arriving->show();
    arriving->raise();

    auto* slide = new QParallelAnimationGroup(this);
    const auto move = [&](QWidget* page, QPoint from, QPoint to) {
        auto* animation = new QPropertyAnimation(page, "pos", slide);
        animation->setStartValue(from);
        animation->setEndValue(to);
        animation->setDuration(slideMilliseconds);
        animation->setEasingCurve(platform::TimingFunction::easeInEaseOut());
    };
    move(leaving, QPoint(0, 0), QPoint(-direction * width, 0));
    move(arriving, QPoint(direction * width, 0), QPoint(0, 0));
    m_slide = slide;
    m_slideArriving = arriving;
    connect(slide, &QAbstractAnimation::finished, this, [this] {
        finishSlide();
        pageControllerDidEndLiveTransition();
    });
    slide->start();
}

bool OnBoardingPageController::finishSlide()
{
    if (!m_slide)
        return false;
    QParallelAnimationGroup* slide = m_slide;
    m_slide = nullptr;
    // Disconnected before stop(), so that the finished handler cannot run from here; the caller
    // decides whether to report the end.
    slide->disconnect(this);
    slide->stop();
    const QPointer<QWidget> arriving = std::exchange(m_slideArriving, nullptr);
    // Deleted later because this may be running inside the slide's own finished signal.
    slide->deleteLater();
    // The leaving page was moved aside and would still be there when next selected, so the pages
    // made so far go back to the origin.
    for (const QPointer<QWidget>& page : m_pages) {
        if (page)
            page->move(0, 0);
    }
    if (arriving)
        m_strip->setCurrentWidget(arriving);
    return true;
}

// Asks the selected page, not the last one made; a page that is missing or has no entrance
// animation is skipped.
void OnBoardingPageController::pageControllerDidEndLiveTransition()
{
    if (auto* animated = dynamic_cast<PageControllerAnimationDelagate*>(selectedViewController()))
        animated->animateIn();
    updateNavigation();
    emit transitionEnded(m_selectedIndex);
}

void OnBoardingPageController::updateNavigation()
{
    ContainerControllerDelegate* container = m_containerControllerDelegate.get();
    if (!container)
        return;
    // With 4 pages, index 0 gives (true, false) and index 3 gives (false, true).
    container->updatePageControllerButtons(m_selectedIndex == 0, m_selectedIndex + 1 == m_viewArray.size());
    container->updateSelectedPageControllerIndex(m_selectedIndex);
}

} // namespace lumivast
