#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

namespace lumivast {

class ImageView;

// One page dot of the onboarding: an image the container fills in, on a clear background.
class IndicatorCollectionViewItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("IndicatorCollectionViewItem");

    explicit IndicatorCollectionViewItem(QWidget* parent = nullptr);

    QWidget* backgroundView() const { return m_backgroundView; }
    ImageView* indicatorImageView() const { return m_indicatorImageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_backgroundView;
    ImageView* m_indicatorImageView;
};

} // namespace lumivast
