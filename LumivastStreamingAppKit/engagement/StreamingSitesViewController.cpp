/*
 * Lays out the onboarding page of site tiles and staggers their appearance. The constructor loads
 * the images, which from then on decide both the number of items and which tile is last.
 * animateIn() sets a flag and reloads the grid; the grid then asks for its items, and each request
 * schedules that tile's fade on the main queue. The last tile also schedules the icon's fade, so
 * the whole sequence hangs on the items being requested.
 */
#include "LumivastStreamingAppKit/engagement/StreamingSitesViewController.h"

#include "LumivastStreamingAppKit/channels/StreamingSiteCollectionViewItem.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingPageDrawing.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"
#include "LumivastStreamingAppKit/widgets/style/StyleSheet.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace lumivast {

namespace {

const StoryboardScene<StreamingSitesViewController> scene(QStringLiteral("OnBoarding"));

constexpr double kSiteFadeStep = 0.08;
constexpr double kSitesFadedIn = 1.0;
constexpr double kIconFadeDuration = 0.5;
constexpr int kIconContainerSize = 40;
constexpr int kTileSize = 52;
constexpr int kTileSpacing = 10;
constexpr int kColumns = 3;

} // namespace

StreamingSitesViewController::Fade StreamingSitesViewController::siteFade(int index)
{
    // Each tile starts 0.08 s after the one before and gets what is left of the second. Index 0
    // starts at once and takes 1.0 s; index 8 starts at 0.64 s and takes 0.36 s. From index 13 on
    // the delay exceeds 1 s, and the clamp keeps the duration from going negative.
    const double delay = index * kSiteFadeStep;
    return {delay, std::max(0.0, kSitesFadedIn - delay)};
}

StreamingSitesViewController::Fade StreamingSitesViewController::iconFade(int siteCount)
{
    // Needs at least one site, as a count of 0 would give a negative delay. For nine sites the
    // icon starts with the last tile at 0.64 s and ends at 1.14 s, shortly after the tiles.
    return {siteFade(siteCount - 1).delay, kIconFadeDuration};
}

const QStringList& StreamingSitesViewController::siteImageNames()
{
    // The order here is the order of the tiles. Nine names fill the three rows that layoutPage()
    // makes room for, so a longer list needs a larger grid as well.
    static const QStringList names = {"netflix", "hulu", "amazon", "HBOmax", "anytime", "showtime", "twitch", "youtube", "starz"};
    return names;
}

StreamingSitesViewController::StreamingSitesViewController(QWidget* parent)
    : QWidget(parent),
      m_backgroundView(
          new onboarding::GradientView(onboarding::backgroundFirstColor(), onboarding::streamingSitesBackgroundSecondColor(), this)),
      m_siteSelectorIconContainerView(new LayerView(this)),
      m_descriptionLabel(onboarding::makeTitleLabel(QStringLiteral("All your channels"), this)),
      m_subtitleLabel(onboarding::makeSubtitleLabel(
          QStringLiteral("Open the streaming services you use, or add any site as a channel."), this)),
      m_siteCollectionView(new platform::CollectionView(this))
{
    setObjectName(QStringLiteral("StreamingSitesViewController"));

    m_siteSelectorIconContainerView->setCornerRadius(6);
    m_siteSelectorIconContainerView->setBackgroundColor(style::palette::hoverFill());
    auto* icon = new ImageView(m_siteSelectorIconContainerView);
    icon->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    // Images are requested at twice their layout size, here 80 for a container of 40, which leaves
    // detail for dense screens.
    icon->setImage(ImageAssets::main().image(QStringLiteral("site_selector_icon"), 2 * kIconContainerSize));
    icon->setGeometry(8, 8, kIconContainerSize - 16, kIconContainerSize - 16);
    // Seen only once the tiles have come.
    platform::setViewAlpha(m_siteSelectorIconContainerView, 0);

    for (const QString& name : siteImageNames()) {
        std::optional<QImage> image = ImageAssets::main().image(name, 2 * kTileSize);
        if (!image) {
            platform::systemLog(QStringLiteral("The onboarding's site image \"%1\" is missing").arg(name));
            // A missing picture stops the program instead of being skipped, since a gap would
            // shift the tiles after it against siteImageNames().
            std::abort();
        }
        m_siteImages.append(*image);
    }

    platform::CollectionView* grid = m_siteCollectionView;
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setAccessibleName(QStringLiteral("Streaming sites"));
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page shows the whole grid at once, so neither scroll bar is wanted.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    style::clearBackground(*grid);
    grid->viewport()->setAutoFillBackground(false);
    auto layout = std::make_unique<platform::CollectionViewFlowLayout>();
    layout->setItemSize(QSizeF(kTileSize, kTileSize));
    layout->setMinimumInteritemSpacing(kTileSpacing);
    layout->setMinimumLineSpacing(kTileSpacing);
    grid->setCollectionViewLayout(std::move(layout));
    grid->reusePool().registerItem(StreamingSiteCollectionViewItem::identifier, [] { return new StreamingSiteCollectionViewItem; });
    // The images are loaded by now, so the count the grid gets from this source is complete.
    grid->setDataSource(static_cast<platform::CollectionViewDataSource*>(this)->weakReference());
    layoutPage();
}

StreamingSitesViewController::~StreamingSitesViewController() = default;

QWidget* StreamingSitesViewController::backgroundView() const
{
    return m_backgroundView;
}

void StreamingSitesViewController::animateIn()
{
    // Set before the reload, because itemForIndexPath() reads it to decide whether to schedule the
    // fades.
    m_shouldAnimateIn = true;
    m_siteCollectionView->reloadData();
}

int StreamingSitesViewController::numberOfItemsInSection(const platform::CollectionView&, int) const
{
    return int(m_siteImages.size());
}

platform::CollectionViewItem* StreamingSitesViewController::itemForIndexPath(platform::CollectionView& collectionView,
                                                                             const platform::IndexPath& indexPath)
{
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(StreamingSiteCollectionViewItem::identifier);
    auto* site = qobject_cast<StreamingSiteCollectionViewItem*>(item);
    // An item of another class is handed back as it came, without picture or fade.
    if (!site)
        return item;
    const int index = indexPath.item;
    site->siteImageView()->setImage(m_siteImages.value(index));
    site->setAccessibleName(QStringLiteral("Streaming site %1").arg(index + 1));
    // The item comes from a reuse pool and may have been faded in before, so its background is
    // made invisible again each time.
    platform::setViewAlpha(site->backgroundView(), 0);
    if (!m_shouldAnimateIn)
        return item;

    const Fade fade = siteFade(index);
    // The fade starts later, and the tile may be destroyed by then; the guarded pointer turns that
    // case into a no-op.
    const QPointer<QWidget> tile = site->backgroundView();
    platform::MainQueue::asyncAfter(fade.delay, [tile, fade] {
        if (tile)
            platform::animateViewAlpha(tile, 1.0, onboarding::milliseconds(fade.duration), platform::TimingFunction::easeInEaseOut());
    });
    // Only the last tile schedules the icon, so it is scheduled once per pass over the items: with
    // nine images, at index 8.
    if (index + 1 == m_siteImages.size()) {
        const Fade icon = iconFade(int(m_siteImages.size()));
        const QPointer<StreamingSitesViewController> page(this);
        platform::MainQueue::asyncAfter(icon.delay, [page, icon] {
            if (page)
                platform::animateViewAlpha(page->m_siteSelectorIconContainerView, 1.0, onboarding::milliseconds(icon.duration));
        });
    }
    return item;
}

void StreamingSitesViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPage();
}

void StreamingSitesViewController::layoutPage()
{
    m_backgroundView->setGeometry(rect());
    m_siteSelectorIconContainerView->setGeometry((width() - kIconContainerSize) / 2, 22, kIconContainerSize, kIconContainerSize);
    // The texts start 12 below the icon, at 22 + 40 + 12 = 74, and the grid follows 16 below
    // wherever they end.
    const int textsBottom = onboarding::placeTexts(m_descriptionLabel, m_subtitleLabel, width(), 22 + kIconContainerSize + 12);
    // Three tiles of 52 and two gaps of 10 make 176. On a page 500 wide the grid then starts at x
    // = 162.
    const int gridSide = kColumns * kTileSize + (kColumns - 1) * kTileSpacing;
    m_siteCollectionView->setGeometry((width() - gridSide) / 2, textsBottom + 16, gridSide, gridSide);
}

} // namespace lumivast
