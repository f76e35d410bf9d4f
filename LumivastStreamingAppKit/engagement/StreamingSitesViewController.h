#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingDelegates.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace lumivast {

class LayerView;
namespace onboarding {
class GradientView;
}

// The onboarding's page of streaming sites: nine site tiles under the channel selector's icon.
// Until the first animateIn() the tiles' dark backgrounds stay invisible; from then on every
// reload fades them in one after the other, all ending together 1 s after the reload, and then
// the icon. Made from the "OnBoarding" storyboard; main thread only.
class StreamingSitesViewController : public QWidget,
                                     public PageControllerAnimationDelagate,
                                     public platform::CollectionViewDataSource,
                                     public Storyboardable<StreamingSitesViewController> {
    Q_OBJECT
public:
    // When the tile at an index starts to fade in after a reload, and for how long (seconds).
    struct Fade {
        double delay = 0;
        double duration = 0;
    };
    static Fade siteFade(int index);
    // The icon fades in after the last tile's delay.
    static Fade iconFade(int siteCount);
    // The image names of the tiles, in order.
    static const QStringList& siteImageNames();

    explicit StreamingSitesViewController(QWidget* parent = nullptr);
    ~StreamingSitesViewController() override;

    QWidget* backgroundView() const;
    platform::CollectionView* siteCollectionView() const { return m_siteCollectionView; }
    LayerView* siteSelectorIconContainerView() const { return m_siteSelectorIconContainerView; }
    const QList<QImage>& siteImages() const { return m_siteImages; }
    bool shouldAnimateIn() const { return m_shouldAnimateIn; }

    void animateIn() override;

    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPage();

    onboarding::GradientView* m_backgroundView;
    LayerView* m_siteSelectorIconContainerView;
    QLabel* m_descriptionLabel;
    QLabel* m_subtitleLabel;
    platform::CollectionView* m_siteCollectionView;
    QList<QImage> m_siteImages;
    bool m_shouldAnimateIn = false;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, StreamingSitesViewController)

} // namespace lumivast
