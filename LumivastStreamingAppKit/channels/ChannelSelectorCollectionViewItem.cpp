/*
 * Shows one item of a channel grid as a tile and turns pointer and key input into calls on the
 * view model's delegate. A tile gets its view model first; configure() then fills in icon and name
 * and subscribes to edit mode and highlight state, and prepareForReuse() undoes this before
 * another item moves in. Input runs the other way: the handlers pass the view model's item to the
 * delegate and change no channel themselves. Icon decoding leaves the main thread and comes back
 * with a key, which decides whether the tile still wants the result. Late callbacks hold the tile
 * through a QPointer, as it may be deleted before they run.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItem.h"

#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerButton.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QCryptographicHash>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace lumivast {

namespace {

constexpr QRect kEditModeIconFrame(4, 4, 20, 20);   // in the badge
constexpr int kActionButtonIconSide = 14;
constexpr int kHighlightMilliseconds = 250;
constexpr int kPressMilliseconds = 200;

QColor buttonTint()
{
    return style::channelTile::selector().actionTint;
}

// Logical side to device pixels, rounded up so that a fractional ratio does not leave the picture
// a pixel short: 14 at ratio 1.25 is 17.5, so 18 are drawn.
int pixelsFor(const QWidget* widget, int side)
{
    return int(std::ceil(side * widget->devicePixelRatioF()));
}

// The action button's pictures, drawn once per asset, tint and size.
std::optional<QImage> buttonImage(const QString& asset, const std::optional<QColor>& tint, int pixelSize)
{
    // Shared by all tiles and not locked, so it must stay on the main thread. Entries are not
    // removed; their number is bounded by the assets, tints and pixel sizes in use.
    static QHash<QString, std::optional<QImage>> drawn;
    // Without a tint the middle part is empty, as in "pencil||40", which keeps an untinted picture
    // apart from each tinted one.
    const QString key = asset + u'|' + (tint ? tint->name(QColor::HexArgb) : QString()) + u'|' + QString::number(pixelSize);
    if (const auto cached = drawn.constFind(key); cached != drawn.cend())
        return *cached;
    std::optional<QImage> image = ImageAssets::main().image(asset, pixelSize);
    if (image && tint)
        image = tinted(*image, *tint);
    // A failed load is stored as well, so a missing asset is looked up once per key and not at
    // every hover.
    drawn.insert(key, image);
    return image;
}

// The name counts too: bytes that decode to nothing give the lettermark of the name, which a
// rename changes.
QString iconKey(const Channel& channel, int pixelSize)
{
    // The channel must have icon bytes here, since the optional is dereferenced unchecked;
    // showIcon() handles a channel without them before it asks for a key.
    QCryptographicHash hasher(QCryptographicHash::Sha1);
    hasher.addData(*channel.iconImage);
    // A zero byte marks where the bytes end and the name begins; without it, bytes "ab" with name
    // "c" would hash like "a" with "bc". The length is given because a plain literal would end at
    // the zero.
    hasher.addData(QByteArrayView("\0", 1));
    hasher.addData(channel.name.toUtf8());
    const QByteArray hash = hasher.result().toHex();
    return QStringLiteral("channel-icon:%1:%2@%3")
        .arg(channel.id.toString(QUuid::WithoutBraces), QString::fromLatin1(hash))
        .arg(pixelSize);
}

} // namespace

ChannelSelectorCollectionViewItem::Frames ChannelSelectorCollectionViewItem::frames(QSize size)
{
    // The square takes what the name below it and the margins leave: 88 in a 112 x 130 tile.
    const int side = std::max(0, std::min(size.width() - 24, size.height() - 42));
    Frames frames;
    // QRect::right() and bottom() name the last pixel inside, hence the + 1 below. A 112 x 130
    // tile has its square at (12, 6), right edge 100 and lower edge 94, so the badge starts at
    // (68, 68), the button at (78, 8) and the name at y 100.
    frames.background = QRect((size.width() - side) / 2, 6, side, side);
    // Insets are given for a square of 88 and scaled to the real one. In an 86 x 119 tile the side
    // is min(62, 77) = 62, so 14 becomes 10 and the channel icon is 42 wide; 24 becomes 17 and the
    // action icon 28.
    const auto inset = [side](int insetIn88) { return int(std::lround(side * insetIn88 / 88.0)); };
    const int channelInset = inset(14);
    frames.channelIcon = QRect(channelInset, channelInset, side - 2 * channelInset, side - 2 * channelInset);
    const int actionInset = inset(24);
    frames.actionIcon = QRect(actionInset, actionInset, side - 2 * actionInset, side - 2 * actionInset);
    frames.editModeBadge = QRect(frames.background.right() + 1 - 32, frames.background.bottom() + 1 - 26, 28, 28);
    frames.actionButton = QRect(frames.background.right() + 1 - 22, frames.background.top() + 2, 20, 20);
    frames.name = QRect(2, frames.background.bottom() + 1 + 6, size.width() - 4, 22);
    return frames;
}

// A borderless button showing one picture, that says when the pointer comes and goes.
class ChannelSelectorCollectionViewItem::ActionButton : public LayerButton {
public:
    explicit ActionButton(QWidget* parent) : LayerButton(parent)
    {
        // Taking no focus, the button leaves the keyboard with whatever had it when it is clicked.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    std::function<void(bool)> onHover;

protected:
    void hoverChanged(bool inside) override
    {
        if (onHover)
            onHover(inside);
    }
};

// Creation order is stacking order: the highlight lies under the square, the badge and name come
// later, and the action button, made last, is on top. The icon is a child of the square, which is
// why its frames are in the square's coordinates.
ChannelSelectorCollectionViewItem::ChannelSelectorCollectionViewItem(QWidget* parent)
    : HoverTile(parent),
      m_highlightView(new LayerView(this)),
      m_backgroundView(new LayerView(this)),
      m_iconImageView(new ImageView(m_backgroundView)),
      m_editModeView(new LayerView(this)),
      m_editModeIcon(new ImageView(m_editModeView)),
      m_nameLabel(new QLabel(this))
{
    auto* actionButton = new ActionButton(this);
    actionButton->onHover = [this](bool inside) { setActionButtonHovered(inside); };
    m_channelActionButton = actionButton;

    m_highlightView->setCornerRadius(6);
    m_backgroundView->setCornerRadius(6);
    m_editModeView->setCornerRadius(5);
    m_editModeView->setBackgroundColor(style::channelTile::selector().editModeVeil);
    m_editModeIcon->setGeometry(kEditModeIconFrame);
    m_editModeIcon->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    m_editModeView->hide();

    m_nameLabel->setAlignment(Qt::AlignCenter);
    // A name is the user's words, never markup.
    m_nameLabel->setTextFormat(Qt::PlainText);
    // Pointer events over the name go to the tile, so a press there counts as a press on the tile.
    m_nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont nameFont = m_nameLabel->font();
    nameFont.setPixelSize(12);
    m_nameLabel->setFont(nameFont);
    QPalette palette = m_nameLabel->palette();
    palette.setColor(QPalette::WindowText, style::palette::text());
    m_nameLabel->setPalette(palette);
    // Inside a grid's viewport the label would take the text colour of a base background.
    m_nameLabel->setForegroundRole(QPalette::WindowText);

    m_channelActionButton->setIconSize(QSize(kActionButtonIconSide, kActionButtonIconSide));
    m_channelActionButton->hide();
    connect(m_channelActionButton, &QAbstractButton::clicked, this, [this] { actionButtonClicked(); });
    resize(itemSize);
    // Qt holds back the resize event of a widget that is not shown yet, so the parts are placed
    // here directly.
    layoutParts();
}

ChannelSelectorCollectionViewItem::~ChannelSelectorCollectionViewItem() = default;

// The view model has to be set before configure(), which reads it at once. If the pool hands back
// another kind of item, it is returned untouched.
platform::CollectionViewItem* ChannelSelectorCollectionViewItem::make(platform::CollectionView& collectionView,
                                                                      const platform::IndexPath& indexPath,
                                                                      const ChannelSelectorViewControllerViewModel* gridModel)
{
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(identifier);
    if (auto* tile = qobject_cast<ChannelSelectorCollectionViewItem*>(item)) {
        tile->setViewModel(gridModel ? gridModel->channelCollecionViewModels().value(indexPath.item) : nullptr);
        tile->configure();
    }
    return item;
}

QColor ChannelSelectorCollectionViewItem::hoverColor()
{
    return style::channelTile::selector().fill.hover;
}

QColor ChannelSelectorCollectionViewItem::pressColor()
{
    return style::channelTile::selector().fill.pressed;
}

bool ChannelSelectorCollectionViewItem::showsChannel() const
{
    return m_viewModel && m_viewModel->channel().asChannel();
}

// Nothing happens without a view model, not even the end of earlier subscriptions;
// prepareForReuse() ends those in any case.
void ChannelSelectorCollectionViewItem::configure()
{
    if (!m_viewModel)
        return;
    // A tile shown again follows its new view model only.
    m_disposeBag.dispose();
    showIcon();
    showName();
    m_editModeView->setVisible(showsChannel() && m_viewModel->editMode().value() == EditMode::on);
    m_backgroundView->setBackgroundColor(m_viewModel->backgroundColor());

    const QPointer<ChannelSelectorCollectionViewItem> self(this);
    m_disposeBag.add(m_viewModel->editMode().observe([self](const EditMode& mode) {
        if (self)
            self->applyEditMode(mode);
    }));
    // A highlight state sent by the view model takes the same path as the pointer: it sets the
    // flag and lets updateHighlight() do the rest.
    m_disposeBag.add(m_viewModel->cellHighlightState().observe([self](const ChannelSelectorCellHighlightState& state) {
        if (!self)
            return;
        self->m_mouseInTrackingArea = state == ChannelSelectorCellHighlightState::highlighted;
        self->updateHighlight();
    }));
}

// Needs a view model; configure() checks for one. Action pictures and lettermarks for channels
// without bytes are made at once on the main thread, and only icon bytes go through the cache and
// the background queue.
void ChannelSelectorCollectionViewItem::showIcon()
{
    const Channel* channel = m_viewModel->channel().asChannel();
    const Frames parts = frames(size());
    // A reused tile may change from channel to action without a resize, so the frame is set again
    // here and not only in layoutParts().
    m_iconImageView->setGeometry(channel ? parts.channelIcon : parts.actionIcon);
    m_iconImageView->setImageScaling(channel ? ImageView::Scaling::proportionallyUpOrDown : ImageView::Scaling::proportionallyDown);
    // An empty key matches no pending decode, so an icon still on its way for the former channel
    // is dropped when it arrives.
    m_iconKey.clear();
    if (!channel) {
        std::optional<QImage> image = m_viewModel->image(pixelsFor(this, parts.actionIcon.width()));
        // The picture is drawn in device pixels; the ratio tells Qt its logical size, so 80 pixels
        // at ratio 2 cover 40.
        if (image)
            image->setDevicePixelRatio(devicePixelRatioF());
        m_iconImageView->setImage(image);
        return;
    }
    const int pixelSize = pixelsFor(this, parts.channelIcon.width());
    const qreal ratio = devicePixelRatioF();
    if (!channel->iconImage) {
        std::optional<QImage> lettermark = channelPicture(std::nullopt, channel->name, pixelSize);
        if (lettermark)
            lettermark->setDevicePixelRatio(ratio);
        m_iconImageView->setImage(std::move(lettermark));
        return;
    }
    const QString key = iconKey(*channel, pixelSize);
    // Set before the decode is queued, because the result is accepted only if this key is still
    // the same when it returns.
    m_iconKey = key;
    const std::shared_ptr<platform::ImageCache> cache = platform::ImageCache::shared();
    if (std::optional<QImage> cached = cache->imageFromMemory(key)) {
        cached->setDevicePixelRatio(ratio);
        m_iconImageView->setImage(cached);
        return;
    }
    // Clears the former item's picture, so that it does not stand above the new name while the
    // decode runs.
    m_iconImageView->setImage(std::nullopt);
    const QPointer<ChannelSelectorCollectionViewItem> self(this);
    // Bytes and name are captured as copies, so the worker needs neither tile nor view model. The
    // QPointer only travels through it and is tested on the main thread, where widgets live and
    // die.
    platform::BackgroundQueue::async([self, cache, key, ratio, pixelSize, bytes = channel->iconImage, name = channel->name] {
        std::optional<QImage> image = channelPicture(bytes, name, pixelSize);
        platform::MainQueue::async([self, cache, key, ratio, image = std::move(image)]() mutable {
            if (!image)
                return;
            // Stored even if this tile has moved on, so the work serves the next tile that asks
            // for the key. The ratio is set afterwards on the tile's own image, leaving the cached
            // one without it.
            cache->storeInMemory(*image, key);
            // The tile may show another channel by now.
            if (!self || self->m_iconKey != key)
                return;
            image->setDevicePixelRatio(ratio);
            self->m_iconImageView->setImage(std::move(image));
        });
    });
}

// The text is cut to the label's present width, so this must run again whenever that width
// changes.
void ChannelSelectorCollectionViewItem::showName()
{
    const QString name = m_viewModel ? m_viewModel->name() : QString();
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(name, Qt::ElideRight, m_nameLabel->width()));
    // The whole name, however short the label cuts it.
    setAccessibleName(name);
}

void ChannelSelectorCollectionViewItem::layoutParts()
{
    const Frames parts = frames(size());
    m_highlightView->setGeometry(rect());
    m_backgroundView->setGeometry(parts.background);
    m_iconImageView->setGeometry(showsChannel() || !m_viewModel ? parts.channelIcon : parts.actionIcon);
    m_editModeView->setGeometry(parts.editModeBadge);
    m_nameLabel->setGeometry(parts.name);
    m_channelActionButton->setGeometry(parts.actionButton);
}

void ChannelSelectorCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    // The parts come first, as showName() measures against the label's new width.
    layoutParts();
    if (m_viewModel)
        showName();
}

// Subscriptions end first, so no change of the old view model reaches a half-cleared tile. The
// view model itself stays until setViewModel() replaces it.
void ChannelSelectorCollectionViewItem::prepareForReuse()
{
    m_disposeBag.dispose();
    m_iconKey.clear();
    m_iconImageView->setImage(std::nullopt);
    m_nameLabel->clear();
    m_channelActionButton->hide();
    m_mouseInTrackingArea = false;
    // Set without animation, so the next item does not begin with the last one's highlight fading
    // out.
    m_highlightView->setBackgroundColor(style::palette::clear());
    updateHighlight();
}

void ChannelSelectorCollectionViewItem::updateHighlight()
{
    m_highlightView->animateBackgroundColor(m_mouseInTrackingArea ? hoverColor() : style::palette::clear(), kHighlightMilliseconds);
    if (!m_mouseInTrackingArea || !showsChannel()) {
        m_channelActionButton->hide();
        return;
    }
    const QPointer<ChannelSelectorCollectionViewItem> self(this);
    // The flag and the kind of tile are read again when the wait is over, since the pointer may
    // have left or the tile been reused. Dividing by 1000.0 gives 0.25 s; an integer division
    // would give 0.
    platform::MainQueue::asyncAfter(actionButtonDelayMilliseconds / 1000.0, [self] {
        if (self)
            self->m_channelActionButton->setVisible(self->m_mouseInTrackingArea && self->showsChannel());
    });
}

void ChannelSelectorCollectionViewItem::mousePressEvent(QMouseEvent* event)
{
    platform::CollectionViewItem::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_highlightView->animateBackgroundColor(pressColor(), kPressMilliseconds);
}

void ChannelSelectorCollectionViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    platform::CollectionViewItem::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The delegate may rebuild the grid and delete this tile during didSelect(), so members are
    // touched afterwards only if the pointer still holds.
    const QPointer<ChannelSelectorCollectionViewItem> self(this);
    // Qt sends the release to the pressed widget even when the pointer was dragged off it, so the
    // position is tested: letting go outside is no click.
    if (m_mouseInTrackingArea && rect().contains(event->position().toPoint()) && m_viewModel) {
        if (ChannelSelectorCollectionViewItemViewModelDelegate* delegate = m_viewModel->delegate().get())
            delegate->didSelect(m_viewModel->channel());
    }
    if (!self)
        return;
    m_mouseInTrackingArea = false;
    updateHighlight();
    endHover();
}

void ChannelSelectorCollectionViewItem::applyEditMode(EditMode mode)
{
    // Kept before the image update below, which picks its picture by this field;
    // actionButtonClicked() reads it too, so the click matches the picture shown.
    m_editMode = mode;
    m_editModeView->setVisible(showsChannel() && mode == EditMode::on);
    if (m_editModeView->isVisible() && !m_editModeIcon->image()) {
        std::optional<QImage> pencil = buttonImage(QStringLiteral("pencil"), std::nullopt, pixelsFor(this, kEditModeIconFrame.width()));
        if (pencil)
            pencil->setDevicePixelRatio(devicePixelRatioF());
        m_editModeIcon->setImage(pencil);
    }
    m_channelActionButton->setToolTip(mode == EditMode::on ? QStringLiteral("Delete Channel") : QStringLiteral("Edit Channel"));
    updateActionButtonImage();
}

void ChannelSelectorCollectionViewItem::setActionButtonHovered(bool hovered)
{
    m_mouseInActionButtonTrackingArea = hovered;
    updateActionButtonImage();
}

void ChannelSelectorCollectionViewItem::updateActionButtonImage()
{
    const bool editing = m_editMode == EditMode::on;
    const QString asset = editing ? QStringLiteral("close") : QStringLiteral("vertical_dots");
    std::optional<QColor> tint = buttonTint();
    // At rest both pictures have the button tint. Under the pointer "close" takes the text colour,
    // while "vertical_dots" loses its tint and shows the asset's own colours.
    if (m_mouseInActionButtonTrackingArea)
        tint = editing ? std::optional<QColor>(style::palette::text()) : std::nullopt;
    const std::optional<QImage> image = buttonImage(asset, tint, pixelsFor(this, kActionButtonIconSide));
    if (!image) {
        m_channelActionButton->setIcon(QIcon());
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(*image);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_channelActionButton->setIcon(QIcon(pixmap));
}

// Returns true even if there was nothing to open, so the key counts as handled either way.
bool ChannelSelectorCollectionViewItem::activateFromKeyboard()
{
    if (m_viewModel) {
        if (ChannelSelectorCollectionViewItemViewModelDelegate* delegate = m_viewModel->delegate().get())
            delegate->didSelect(m_viewModel->channel());
    }
    return true;
}

// False tells the caller that the tile had no use for the key. Which keys count, and in which
// mode, is left to the view model.
bool ChannelSelectorCollectionViewItem::keyPressedWhileCurrent(const QKeyEvent& event)
{
    if (!m_viewModel)
        return false;
    switch (m_viewModel->keyAction(event.key())) {
    case ChannelTileKeyAction::edit:
        handleEditAction();
        return true;
    case ChannelTileKeyAction::remove:
        handleDeleteAction();
        return true;
    case ChannelTileKeyAction::none:
        return false;
    }
    return false;
}

void ChannelSelectorCollectionViewItem::actionButtonClicked()
{
    if (!m_viewModel)
        return;
    ChannelSelectorCollectionViewItemViewModelDelegate* delegate = m_viewModel->delegate().get();
    if (!delegate)
        return;
    if (m_editMode == EditMode::on)
        delegate->didRequestDelete(m_viewModel->channel());
    else
        delegate->didRequestEdit(m_viewModel->channel());
}

// Edits whatever the mode is, so F2 still edits in edit mode, where the button would delete.
void ChannelSelectorCollectionViewItem::handleEditAction()
{
    if (!m_viewModel)
        return;
    if (ChannelSelectorCollectionViewItemViewModelDelegate* delegate = m_viewModel->delegate().get())
        delegate->didRequestEdit(m_viewModel->channel());
}

// Does not look at the edit mode; on the keyboard path keyAction() has already required it.
void ChannelSelectorCollectionViewItem::handleDeleteAction()
{
    if (!m_viewModel)
        return;
    if (ChannelSelectorCollectionViewItemViewModelDelegate* delegate = m_viewModel->delegate().get())
        delegate->didRequestDelete(m_viewModel->channel());
}

} // namespace lumivast
