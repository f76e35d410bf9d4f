#include "LumivastStreamingAppKit/discovery/MediaClipCollectionViewItem.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/discovery/MediaClipStrip.h"
#include "LumivastStreamingAppKit/platform/ImageViewLoading.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace lumivast {

MediaClipCollectionViewItem::MediaClipCollectionViewItem(QWidget* parent)
    : QWidget(parent), m_thumbnailImageView(new QLabel(this)), m_playButtonImageView(new QLabel(this))
{
    setObjectName(QStringLiteral("MediaClipCollectionViewItem"));
    setFixedSize(int(kClipCellWidth), int(kClipCellHeight));
    setCursor(Qt::PointingHandCursor);

    m_thumbnailImageView->setObjectName(QStringLiteral("thumbnailImageView"));
    m_thumbnailImageView->setScaledContents(true);
    const style::ClipTileStyle& look = style::clipTile();
    style::apply(*m_thumbnailImageView, style::SheetRule{.background = look.stillPlaceholder});

    m_playButtonImageView->setObjectName(QStringLiteral("playButtonImageView"));
    m_playButtonImageView->setFixedSize(playMarkSize, playMarkSize);
    m_playButtonImageView->setAlignment(Qt::AlignCenter);
    style::apply(*m_playButtonImageView, style::playMark(look, playMarkSize));

    if (const std::optional<QImage> mark = ImageAssets::main().image(QStringLiteral("clip_play_mark"), 28))
        m_playButtonImageView->setPixmap(QPixmap::fromImage(*mark));
}

void MediaClipCollectionViewItem::setViewModel(std::optional<MediaClipCollectionViewItemViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    if (!m_viewModel)
        return;
    platform::ImageViewOptions options;
    options.fade = true;
    const std::optional<platform::Url> url = m_viewModel->thumbnailURL();
    platform::loadImage(m_thumbnailImageView, url ? std::optional<QUrl>(url->toQUrl()) : std::nullopt, options);
}

void MediaClipCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_thumbnailImageView->setGeometry(rect());
    m_playButtonImageView->move((width() - playMarkSize) / 2, (height() - playMarkSize) / 2);
}

void MediaClipCollectionViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace lumivast
