/*
 * Hosts the onboarding's pages and turns clicks and keys into page moves. Arrow clicks, arrow keys
 * and dot clicks go to the page controller through a weak reference, and it calls back with the
 * page count, the selected index and which arrows to hide. The stored count and index drive the
 * dots and decide whether "Get Started" replaces them. The constructor builds the controls first
 * and links the page controller near its end, because linking calls straight back into this
 * object.
 */
#include "LumivastStreamingAppKit/engagement/OnBoardingContainerController.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/engagement/IndicatorCollectionViewItem.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingPageController.h"
#include "LumivastStreamingAppKit/platform/keys/AccessibleRole.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace lumivast {

namespace {

const StoryboardScene<OnBoardingContainerController> scene(QStringLiteral("OnBoarding"));

constexpr int kArrowSize = 36;
constexpr int kArrowInset = 10;
constexpr QSize kGetStartedSize(168, 34);
// Measured up from the bottom edge, the button spans 22 to 56 and the dots 30 to 47, so the two
// overlap on nearly the same centre line; one hides as the other shows.
constexpr int kGetStartedBottom = 22;
constexpr int kIndicatorsBottom = 30;

// The image is asked for at twice the button's side, 72 for a side of 36, and drawn in a 28
// square. If none is found, the button keeps its accessible name and has no icon.
QAbstractButton* makeArrowButton(const QString& imageName, const QString& name, const QString& spoken, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(spoken);
    // A click must not take the focus: the arrow keys are read in the container's keyPressEvent().
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    style::apply(*button, style::onboardingPage::standard().arrowButton);
    if (const std::optional<QImage> image = ImageAssets::main().image(imageName, 2 * kArrowSize))
        button->setIcon(QIcon(QPixmap::fromImage(*image)));
    button->setIconSize(QSize(kArrowSize - 8, kArrowSize - 8));
    button->resize(kArrowSize, kArrowSize);
    return button;
}

} // namespace

// Depends on its two arguments alone. With getStartedShown false, Return and Enter give none, so
// they cannot finish the onboarding before the button is up.
OnBoardingKeyAction onBoardingKeyAction(int key, bool getStartedShown)
{
    switch (key) {
    case Qt::Key_Left:
        return OnBoardingKeyAction::back;
    case Qt::Key_Right:
        return OnBoardingKeyAction::forward;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return getStartedShown ? OnBoardingKeyAction::getStarted : OnBoardingKeyAction::none;
    default:
        return OnBoardingKeyAction::none;
    }
}

OnBoardingContainerController::OnBoardingContainerController(QWidget* parent)
    : QWidget(parent),
      m_pageControllerBackButton(makeArrowButton(QStringLiteral("back_chevron_button"), QStringLiteral("backButton"), QStringLiteral("Previous"), this)),
      m_pageControllerForwardButton(makeArrowButton(QStringLiteral("forward_chevron_button"), QStringLiteral("forwardButton"), QStringLiteral("Next"), this)),
      m_pageControllerIndicatorCollectionView(new platform::CollectionView(this)),
      m_getStartedButton(new QPushButton(QStringLiteral("Get Started"), this))
{
    setObjectName(QStringLiteral("OnBoardingContainerController"));
    // The window's keys come here: nothing else in the window takes the focus.
    setFocusPolicy(Qt::StrongFocus);
    // It has the keyboard to leaf through the pages with the arrow keys, as a tab list does.
    setAccessibleName(QStringLiteral("Welcome"));
    platform::setAccessibleRole(*this, QAccessible::PageTabList);

    // Both arrows start transparent, and the page controller's first report decides which one
    // fades in: at index 0 back stays hidden and forward appears.
    platform::setViewAlpha(m_pageControllerForwardButton, 0);
    platform::setViewAlpha(m_pageControllerBackButton, 0);
    connect(m_pageControllerBackButton, &QAbstractButton::clicked, this, &OnBoardingContainerController::backButtonClicked);
    connect(m_pageControllerForwardButton, &QAbstractButton::clicked, this, &OnBoardingContainerController::forwardButtonClicked);

    platform::CollectionView* dots = m_pageControllerIndicatorCollectionView;
    dots->setObjectName(QStringLiteral("pageControllerIndicatorCollectionView"));
    dots->setAccessibleName(QStringLiteral("Pages"));
    dots->setFocusPolicy(Qt::NoFocus);
    dots->setFrameShape(QFrame::NoFrame);
    dots->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dots->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dots->setAttribute(Qt::WA_TranslucentBackground);
    style::clearBackground(*dots);
    dots->viewport()->setAutoFillBackground(false);
    auto layout = std::make_unique<CenteringCollectionViewFlowLayout>();
    layout->setItemSize(QSizeF(indicatorSize));
    layout->setMinimumInteritemSpacing(indicatorSpacing);
    layout->setMinimumLineSpacing(0);
    dots->setCollectionViewLayout(std::move(layout));
    dots->reusePool().registerItem(IndicatorCollectionViewItem::identifier, [] { return new IndicatorCollectionViewItem; });
    dots->setSelectable(true);
    // Several base classes provide a weakReference(), so the cast names the one wanted; a plain
    // call would be ambiguous.
    dots->setDataSource(static_cast<platform::CollectionViewDataSource*>(this)->weakReference());
    dots->setDelegate(static_cast<platform::CollectionViewDelegate*>(this)->weakReference());

    m_getStartedButton->setObjectName(QStringLiteral("getStartedButton"));
    m_getStartedButton->setFocusPolicy(Qt::NoFocus);
    m_getStartedButton->setCursor(Qt::PointingHandCursor);
    m_getStartedButton->setFixedSize(kGetStartedSize);
    style::apply(*m_getStartedButton, style::onboardingPage::standard().getStartedButton);
    m_getStartedButton->hide();
    connect(m_getStartedButton, &QAbstractButton::clicked, this, &OnBoardingContainerController::getStartedButtonClicked);

    // The page controller is embedded under the controls, as the storyboard's embedding did.
    std::unique_ptr<OnBoardingPageController> pageController = OnBoardingPageController::instantiate(QStringLiteral("OnBoarding"));
    // The parent is set before lower(), which orders a widget among its siblings, and before
    // release(), so that this widget already owns the page controller when the unique_ptr lets go.
    pageController->setParent(this);
    pageController->lower();
    prepareForSegue(pageController.release());
    placeControls();
}

OnBoardingContainerController::~OnBoardingContainerController() = default;

// The link back is made last: setContainerControllerDelegate() calls this object at once with the
// count 4, then the arrow state, then index 0. The dots must exist by then, since the count
// reloads them.
void OnBoardingContainerController::prepareForSegue(QWidget* destination)
{
    auto* pageController = qobject_cast<OnBoardingPageController*>(destination);
    if (!pageController)
        return;
    m_pageController = pageController;
    m_pageControllerDelegate = static_cast<PageControllerDelegate*>(pageController)->weakReference();
    pageController->setContainerControllerDelegate(static_cast<ContainerControllerDelegate*>(this)->weakReference());
}

void OnBoardingContainerController::placeControls()
{
    const QRect bounds = rect();
    if (m_pageController)
        m_pageController->setGeometry(bounds);
    const int arrowTop = (bounds.height() - kArrowSize) / 2;
    m_pageControllerBackButton->move(kArrowInset, arrowTop);
    m_pageControllerForwardButton->move(bounds.width() - kArrowInset - kArrowSize, arrowTop);
    // Room for eight dots with their spacing, 8 * (17 + 4) = 168. Four pages take 4 * 17 + 3 * 4 =
    // 80 of it; a ninth dot would no longer fit in the row.
    const int dotsWidth = 8 * (indicatorSize.width() + int(indicatorSpacing));
    m_pageControllerIndicatorCollectionView->setGeometry((bounds.width() - dotsWidth) / 2,
                                                         bounds.height() - kIndicatorsBottom - indicatorSize.height(), dotsWidth,
                                                         indicatorSize.height());
    m_getStartedButton->move((bounds.width() - kGetStartedSize.width()) / 2,
                             bounds.height() - kGetStartedBottom - kGetStartedSize.height());
    m_pageControllerBackButton->raise();
    m_pageControllerForwardButton->raise();
    m_pageControllerIndicatorCollectionView->raise();
    m_getStartedButton->raise();
}

void OnBoardingContainerController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void OnBoardingContainerController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void OnBoardingContainerController::keyPressEvent(QKeyEvent* event)
{
    // isHidden() is the button's own flag and, unlike isVisible(), does not depend on whether the
    // window is on screen.
    switch (onBoardingKeyAction(event->key(), !m_getStartedButton->isHidden())) {
    case OnBoardingKeyAction::back:
        backButtonClicked();
        break;
    case OnBoardingKeyAction::forward:
        forwardButtonClicked();
        break;
    case OnBoardingKeyAction::getStarted:
        getStartedButtonClicked();
        break;
    case OnBoardingKeyAction::none:
        // Taken all the same: a key of the onboarding goes nowhere else.
        break;
    }
    event->accept();
}

// The index is not changed here: the page controller stops at the first page and reports the
// result through updateSelectedPageControllerIndex(). Once the page controller is gone, a press
// does nothing.
void OnBoardingContainerController::backButtonClicked()
{
    if (PageControllerDelegate* pages = m_pageControllerDelegate.get())
        pages->navigateToPreviousPage();
}

void OnBoardingContainerController::forwardButtonClicked()
{
    if (PageControllerDelegate* pages = m_pageControllerDelegate.get())
        pages->navigateToNextPage();
}

void OnBoardingContainerController::getStartedButtonClicked()
{
    // A copy: whoever hears may release this controller, and its subject with it.
    platform::PassthroughSubject<platform::Void> completed = m_onBoardingCompleteObserver;
    // Must stay the last statement: this object may be gone by the time send() returns.
    completed.send();
}

// The arrows take the flags as given, while the dots and the button go by the stored values. With
// 4 pages, index 3 equals 4 - 1, so the dots hide and the button shows; index 2 does the reverse.
// During linking the count is known but the index is not yet, so the call stops after the arrows.
// Later calls come when a transition ends, so the button waits for the last page to arrive.
void OnBoardingContainerController::updatePageControllerButtons(bool backHidden, bool forwardHidden)
{
    platform::animateViewAlpha(m_pageControllerBackButton, backHidden ? 0.0 : 1.0, buttonsFadeMilliseconds);
    platform::animateViewAlpha(m_pageControllerForwardButton, forwardHidden ? 0.0 : 1.0, buttonsFadeMilliseconds);
    if (!m_numberOfPageControllers || !m_selectedPageControllerIndex)
        return;
    const bool onLastPage = *m_selectedPageControllerIndex == *m_numberOfPageControllers - 1;
    platform::animateViewHidden(m_pageControllerIndicatorCollectionView, onLastPage, getStartedFadeMilliseconds,
                                platform::TimingFunction::easeInEaseOut());
    platform::animateViewHidden(m_getStartedButton, !onLastPage, getStartedFadeMilliseconds,
                                platform::TimingFunction::easeInEaseOut());
}

void OnBoardingContainerController::updateNumberOfPageControllers(int count)
{
    m_numberOfPageControllers = count;
    m_pageControllerIndicatorCollectionView->reloadData();
}

// Refills the dots at once but leaves "Get Started" alone; that change waits for the next
// updatePageControllerButtons(), which reads the index stored here.
void OnBoardingContainerController::updateSelectedPageControllerIndex(int index)
{
    m_selectedPageControllerIndex = index;
    m_pageControllerIndicatorCollectionView->reloadData();
}

int OnBoardingContainerController::numberOfItemsInSection(const platform::CollectionView&, int) const
{
    return m_numberOfPageControllers.value_or(0);
}

// Items come from a reuse pool, so the image and the name are both set on each call, or a reused
// dot could keep those of another page.
platform::CollectionViewItem* OnBoardingContainerController::itemForIndexPath(platform::CollectionView& collectionView,
                                                                              const platform::IndexPath& indexPath)
{
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(IndicatorCollectionViewItem::identifier);
    if (auto* indicator = qobject_cast<IndicatorCollectionViewItem*>(item)) {
        // An empty optional equals no int, so no dot is filled before an index is known.
        const bool filled = m_selectedPageControllerIndex == indexPath.item;
        indicator->indicatorImageView()->setImage(ImageAssets::main().image(
            filled ? QStringLiteral("filled_indicator") : QStringLiteral("empty_indicator"), 2 * indicatorSize.width()));
        indicator->setAccessibleName(QStringLiteral("Page %1").arg(indexPath.item + 1));
    }
    return item;
}

// The index is stored and the dots are refilled here because takeSelectedIndexFrom() makes no
// report before its slide ends, and none at all for the page already selected. A click on the
// third dot stores 2, fills that dot and then starts the slide to page 2.
void OnBoardingContainerController::didSelectItems(platform::CollectionView& collectionView,
                                                   const QList<platform::IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    const int index = indexPaths.first().item;
    m_selectedPageControllerIndex = index;
    collectionView.reloadData();
    if (PageControllerDelegate* pages = m_pageControllerDelegate.get())
        pages->takeSelectedIndexFrom(index);
}

} // namespace lumivast
