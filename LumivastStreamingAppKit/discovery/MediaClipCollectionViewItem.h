#pragma once

#include "LumivastStreamingAppKit/discovery/MediaClipCollectionViewItemViewModel.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace lumivast {

// One tile of the detail page's clip strip: the clip's still image (on the strip's placeholder grey
// while it loads or when it cannot be had) under a round play mark. A click asks to play the clip.

class MediaClipCollectionViewItem : public QWidget {
    Q_OBJECT
public:
    explicit MediaClipCollectionViewItem(QWidget* parent = nullptr);

    const std::optional<MediaClipCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    // Shows the clip: the still fades in once loaded, and a load for the clip shown before is
    // cancelled, so a reused tile never shows the previous clip's still. None changes nothing.
    void setViewModel(std::optional<MediaClipCollectionViewItemViewModel> viewModel);

    QLabel* thumbnailImageView() const { return m_thumbnailImageView; }
    QLabel* playButtonImageView() const { return m_playButtonImageView; }

    static constexpr int playMarkSize = 40;

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_thumbnailImageView;
    QLabel* m_playButtonImageView;
    std::optional<MediaClipCollectionViewItemViewModel> m_viewModel;
};

} // namespace lumivast
