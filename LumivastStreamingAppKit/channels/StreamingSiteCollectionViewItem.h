#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

namespace lumivast {

class ImageView;
class LayerView;

// A site's logo tile (the onboarding screens'): a dark grey rounded square, transparent until the
// screen that uses the tile shows it, under the logo the screen fills in.
class StreamingSiteCollectionViewItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("StreamingSiteCollectionViewItem");

    explicit StreamingSiteCollectionViewItem(QWidget* parent = nullptr);

    LayerView* backgroundView() const { return m_backgroundView; }
    ImageView* siteImageView() const { return m_siteImageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LayerView* m_backgroundView;
    ImageView* m_siteImageView;
};

} // namespace lumivast
