/*
 * Shows one clip as a fixed-size tile made of two labels, the still image below and the play mark
 * above it. The constructor sets up what is the same for every clip, and setViewModel() then
 * supplies the still and the spoken name. A left-button release inside the tile and a screen
 * reader's press both end in clicked(), so whoever listens need not tell them apart.
 */
#include "LumivastStreamingAppKit/discovery/MediaClipCollectionViewItem.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/discovery/MediaClipStrip.h"
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <mutex>

namespace lumivast {

namespace {

// A clip as a screen reader meets it: an item of the strip whose press plays it, as a click does.
class MediaClipAccessible : public QAccessibleWidget {
public:
    // QAccessible::ListItem gives the role; the name read out is the one setViewModel() sets on
    // the widget.
    explicit MediaClipAccessible(MediaClipCollectionViewItem* item) : QAccessibleWidget(item, QAccessible::ListItem) {}

    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        // The enabled state is tested again here, as the tile may have been disabled since
        // actionNames() was asked. Other action names are ignored.
        if (name == pressAction() && widget()->isEnabled())
            emit static_cast<MediaClipCollectionViewItem*>(widget())->clicked();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt offers each installed factory the object's class names. Null for any other class leaves that
// object to other factories, and the cast guards against an object that does not match the name.
QAccessibleInterface* accessibleClipFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String(MediaClipCollectionViewItem::staticMetaObject.className()))
        return nullptr;
    auto* item = qobject_cast<MediaClipCollectionViewItem*>(object);
    return item ? new MediaClipAccessible(item) : nullptr;
}

} // namespace

MediaClipCollectionViewItem::MediaClipCollectionViewItem(QWidget* parent)
    : QWidget(parent), m_thumbnailImageView(new QLabel(this)), m_playButtonImageView(new QLabel(this))
{
    // The factory serves the whole process, so the first tile installs it and later ones skip the
    // call.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleClipFactory); });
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

    // Without the image the label still shows the style applied above, only with no pixmap on it.
    if (const std::optional<QImage> mark = ImageAssets::main().image(QStringLiteral("clip_play_mark"), 28))
        m_playButtonImageView->setPixmap(QPixmap::fromImage(*mark));
}

void MediaClipCollectionViewItem::setViewModel(std::optional<MediaClipCollectionViewItemViewModel> viewModel)
{
    // The stored model is replaced even by none: viewModel() then answers none, while the still
    // and the accessible name stay as they were.
    m_viewModel = std::move(viewModel);
    if (!m_viewModel)
        return;
    // A still picture alone: the strip's reader reads what a press does.
    const QString kind = m_viewModel->mediaClip().type.trimmed();
    // A type of " Trailer " is read as "Play trailer"; an empty or blank one as "Play clip".
    setAccessibleName(kind.isEmpty() ? tr("Play clip") : tr("Play %1").arg(kind.toLower()));
    platform::ImageViewOptions options;
    options.fade = true;
    const std::optional<platform::Url> url = m_viewModel->thumbnailURL();
    // The call is made even when no address could be formed. Skipping it would leave the previous
    // clip's still in a reused tile.
    platform::loadImage(m_thumbnailImageView, url ? std::optional<QUrl>(url->toQUrl()) : std::nullopt, options);
}

void MediaClipCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_thumbnailImageView->setGeometry(rect());
    // Centres the mark: in a 210 x 118 tile it lies at (210 - 40) / 2 = 85 and (118 - 40) / 2 =
    // 39.
    m_playButtonImageView->move((width() - playMarkSize) / 2, (height() - playMarkSize) / 2);
}

void MediaClipCollectionViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Qt sends the release to the widget that took the press, wherever the pointer is by then. The
    // position test lets the user drag off the tile to call the click off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace lumivast
