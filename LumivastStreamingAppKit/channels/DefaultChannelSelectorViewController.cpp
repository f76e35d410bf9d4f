/*
 * Shows ready-made channels and an "Other" tile in a grid, with a Cancel button. The screen pulls
 * its tiles from the list view model, which holds one cell view model per item in the same order.
 * A pick travels from the tile to its cell model, on to the list model and then to that model's
 * delegate; Cancel and Escape go to the screen's own delegate instead. The delegates are weak
 * references, so a pick or a cancel whose receiver is gone ends quietly. Tiles are recycled, and
 * setting a tile's model therefore rewrites everything it displays.
 */
#include "LumivastStreamingAppKit/channels/DefaultChannelSelectorViewController.h"

#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerButton.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;

namespace {

const StoryboardScene<DefaultChannelSelectorViewController> scene(QStringLiteral("SiteSelector"));

constexpr int kHighlightMilliseconds = 250;
constexpr int kPressMilliseconds = 200;

// Cancel: a white outline, grey 0.2 under the pointer.
class ChooserCancelButton : public LayerButton {
public:
    explicit ChooserCancelButton(QWidget* parent = nullptr) : LayerButton(parent)
    {
        setText(QStringLiteral("Cancel"));
        setFixedSize(96, 30);
        setCursor(Qt::PointingHandCursor);
        const style::ChannelSheetStyle& sheet = style::channelSheet();
        Look& look = mutableLook();
        look.border = sheet.cancelOutline;
        look.borderWidth = 1;
        look.cornerRadius = 6;
        setTitleColor(sheet.text);
        setBackground(sheet.cancelFill.resting);
    }
    // Read back by the screen's mouseInTrackingArea().
    bool hovered = false;

protected:
    void hoverChanged(bool inside) override
    {
        hovered = inside;
        const style::ButtonFill& fill = style::channelSheet().cancelFill;
        setBackground(inside ? fill.hover : fill.resting);
        update();
    }
};

} // namespace

// ---- view models

std::optional<QImage> DefaultChannelCollectionViewItemViewModel::iconImage() const
{
    // The "add" picture is returned untinted; only channel icons go through the white mask below.
    if (m_channel.asAction())
        return ImageAssets::main().image(QStringLiteral("add"));
    const Channel* channel = m_channel.asChannel();
    if (!channel || !channel->iconImage)
        return std::nullopt;
    // The stored bytes are decoded again on each call, and bytes that do not decode leave the tile
    // without an icon.
    const std::optional<QImage> image = platform::decodeImage(*channel->iconImage, platform::ImageOrigin::channelStore);
    if (!image)
        return std::nullopt;
    return tinted(*image, style::palette::text());
}

void DefaultChannelCollectionViewItemViewModel::select() const
{
    if (DefaultChannelCollectionViewItemViewModelDelegate* delegate = m_delegate.get())
        delegate->defaultChannelItemViewModelDidSelect(m_channel);
}

DefaultChannelSelectorViewModel::DefaultChannelSelectorViewModel(bool inProductionMode, QList<ChannelCollectionViewItem> channels)
    : m_inProductionMode(inProductionMode), m_channels(std::move(channels))
{
    // Reads the member, as the parameter has been moved from. Cell models stand at the same index
    // as their items, which itemForIndexPath() relies on. They refer back weakly, so a cell model
    // that outlives this object simply stops reporting.
    for (const ChannelCollectionViewItem& channel : std::as_const(m_channels)) {
        auto cell = std::make_shared<DefaultChannelCollectionViewItemViewModel>(channel);
        cell->setDelegate(DefaultChannelCollectionViewItemViewModelDelegate::weakReference());
        m_cellViewModels.append(std::move(cell));
    }
}

QList<ChannelCollectionViewItem> DefaultChannelSelectorViewModel::defaultTiles(bool inProductionMode)
{
    // A new provider means new channel identifiers, so tiles from two calls never share ids. With
    // the flag on the result has 8 + 1 = 9 tiles, with it off 4 + 1 = 5.
    const DefaultChannelProvider provider;
    QList<ChannelCollectionViewItem> tiles;
    for (const Channel& channel : inProductionMode ? provider.defaultChannels() : provider.reviewChannels())
        tiles.append(ChannelCollectionViewItem::channel(channel));
    tiles.append(ChannelCollectionViewItem::action(ChannelActionType::other));
    return tiles;
}

void DefaultChannelSelectorViewModel::defaultChannelItemViewModelDidSelect(const ChannelCollectionViewItem& item)
{
    // Passes the item on unchanged; telling a channel from the "Other" action is left to the
    // delegate.
    if (DefaultChannelSelectorViewModelDelegate* delegate = m_delegate.get())
        delegate->defaultChannelSelectorViewModelDidSelect(item);
}

// ---- DefaultChannelCollectionViewItem

DefaultChannelCollectionViewItem::DefaultChannelCollectionViewItem(QWidget* parent)
    : HoverTile(parent),
      m_backgroundView(new LayerView(this)),
      m_iconImagView(new ImageView(this)),
      m_nameLabel(new QLabel(this))
{
    m_backgroundView->setCornerRadius(6);
    m_iconImagView->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    // Keeps a channel name that contains markup from being rendered as rich text.
    m_nameLabel->setTextFormat(Qt::PlainText);
    QFont font = m_nameLabel->font();
    font.setPixelSize(11);
    m_nameLabel->setFont(font);
    QPalette palette = m_nameLabel->palette();
    palette.setColor(QPalette::WindowText, style::channelTile::defaultChannel().title);
    m_nameLabel->setPalette(palette);
    m_nameLabel->setForegroundRole(QPalette::WindowText);
    // Lets presses on the name reach the tile, which does the click handling itself.
    m_nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(itemSize);
}

void DefaultChannelCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
    // At 86 x 86 the icon gets 46 x 46 at (20, 10) and ends at y 56; the name starts at y 60 and
    // ends at 80, so the two do not overlap.
    m_iconImagView->setGeometry(20, 10, width() - 40, height() - 40);
    m_nameLabel->setGeometry(2, height() - 26, width() - 4, 20);
}

QColor DefaultChannelCollectionViewItem::restingColor() const
{
    return m_viewModel && m_viewModel->channel().asChannel() ? style::channelTile::defaultChannel().fill.resting : style::palette::clear();
}

void DefaultChannelCollectionViewItem::setViewModel(std::shared_ptr<DefaultChannelCollectionViewItemViewModel> viewModel)
{
    // Stored before the colour is chosen at the end, because restingColor() looks at the model.
    m_viewModel = std::move(viewModel);
    if (!m_viewModel) {
        m_iconImagView->setImage(std::nullopt);
        m_nameLabel->clear();
    } else {
        m_iconImagView->setImage(m_viewModel->iconImage());
        const Channel* channel = m_viewModel->channel().asChannel();
        m_nameLabel->setText(channel ? channel->name : QStringLiteral("Other"));
    }
    // Set at once, not animated, so that a recycled tile does not fade over from its previous
    // item's colour. The hover flag is respected, which keeps a tile lit when its model changes
    // under the pointer.
    m_backgroundView->setBackgroundColor(m_mouseInTrackingArea ? hoverColor() : restingColor());
}

void DefaultChannelCollectionViewItem::prepareForReuse()
{
    // Cleared first: setViewModel() picks the colour from this flag, and a tile waiting for reuse
    // would otherwise keep the hover grey.
    m_mouseInTrackingArea = false;
    setViewModel(nullptr);
}

void DefaultChannelCollectionViewItem::updateHighlight()
{
    m_backgroundView->animateBackgroundColor(m_mouseInTrackingArea ? hoverColor() : restingColor(), kHighlightMilliseconds);
}

void DefaultChannelCollectionViewItem::mousePressEvent(QMouseEvent* event)
{
    platform::CollectionViewItem::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_backgroundView->animateBackgroundColor(style::channelTile::defaultChannel().fill.pressed, kPressMilliseconds);
}

void DefaultChannelCollectionViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler and the pick can both run code that deletes this tile, so the pointer is
    // tested after each of them before any member is touched.
    const QPointer<DefaultChannelCollectionViewItem> self(this);
    platform::CollectionViewItem::mouseReleaseEvent(event);
    if (!self || event->button() != Qt::LeftButton)
        return;
    // A press that left the tile before its release picks nothing.
    const bool inside = m_mouseInTrackingArea && rect().contains(event->position().toPoint());
    // The local copy keeps the model alive through select(), even if the pick reloads the grid and
    // this tile drops its own reference.
    const std::shared_ptr<DefaultChannelCollectionViewItemViewModel> model = m_viewModel;
    if (inside && model)
        model->select();
    if (!self)
        return;
    // At rest after the click; the pointer's next move over the tile lights it again.
    m_mouseInTrackingArea = false;
    endHover();
    // Fades from the press colour back to rest; the hover flag has to be false by now, or the fade
    // would end in the hover grey.
    updateHighlight();
}

bool DefaultChannelCollectionViewItem::activateFromKeyboard()
{
    // Holds the model as the mouse path does. No member is used after select(), so the tile may be
    // gone by then. The key counts as handled even when there is no model.
    if (const std::shared_ptr<DefaultChannelCollectionViewItemViewModel> model = m_viewModel)
        model->select();
    return true;
}

// ---- DefaultChannelSelectorViewController

DefaultChannelSelectorViewController::DefaultChannelSelectorViewController(QWidget* parent)
    : GridScreen(parent),
      m_collectionViewBackgroundView(new LayerView(this)),
      m_collectionView(new CustomKeyEventColletionView(m_collectionViewBackgroundView)),
      m_cancelButton(new ChooserCancelButton(this))
{
    setObjectName(QStringLiteral("DefaultChannelSelectorViewController"));
    m_collectionViewBackgroundView->setCornerRadius(6);
    m_collectionViewBackgroundView->setBackgroundColor(style::channelSheet().panel);
    // With this attribute on, Qt would withhold mouse events from the panel's children as well,
    // and the tiles could not be clicked.
    m_collectionViewBackgroundView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // The grid is already a child of this panel. That depends on the panel being declared before
    // the grid in the class, since members are initialised in declaration order.
    auto* panel = new QVBoxLayout(m_collectionViewBackgroundView);
    panel->setContentsMargins(10, 10, 10, 10);
    panel->addWidget(m_collectionView);

    // Must precede the first reload: itemForIndexPath() asks the pool for tiles by this
    // identifier.
    m_collectionView->reusePool().registerItem(DefaultChannelCollectionViewItem::identifier, [] { return new DefaultChannelCollectionViewItem; });
    auto flow = std::make_unique<CenteringCollectionViewFlowLayout>();
    // With these sizes a row of four tiles needs 4 * 86 + 3 * 10 + 2 * 10 = 394 points.
    flow->setItemSize(DefaultChannelCollectionViewItem::itemSize);
    flow->setMinimumInteritemSpacing(10);
    flow->setMinimumLineSpacing(10);
    flow->setSectionInset(QMarginsF(10, 10, 10, 10));
    m_collectionView->setCollectionViewLayout(std::move(flow));
    m_collectionView->setFrameShape(QFrame::NoFrame);
    m_collectionView->setAccessibleName(QStringLiteral("Channels"));
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Leaves the viewport unpainted so that the panel's colour shows between the tiles.
    m_collectionView->viewport()->setAutoFillBackground(false);
    serve(*m_collectionView);
    giveKeyboardOnShow(m_collectionView);
    cancelOnEscape([this] { cancelButtonClicked(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    // The stretch of 1 gives the panel all spare height; the button keeps its fixed size at the
    // lower right.
    layout->addWidget(m_collectionViewBackgroundView, 1);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);

    connect(m_cancelButton, &QAbstractButton::clicked, this, &DefaultChannelSelectorViewController::cancelButtonClicked);
}

DefaultChannelSelectorViewController::~DefaultChannelSelectorViewController() = default;

void DefaultChannelSelectorViewController::setViewModel(std::shared_ptr<DefaultChannelSelectorViewModel> viewModel)
{
    // Replaced before the reload, which reads the count and the tiles from the new model. A null
    // model empties the grid.
    m_viewModel = std::move(viewModel);
    m_collectionView->reloadData();
}

bool DefaultChannelSelectorViewController::mouseInTrackingArea() const
{
    // The cast holds because the constructor makes m_cancelButton a ChooserCancelButton and
    // nothing here reassigns it.
    return static_cast<ChooserCancelButton*>(m_cancelButton)->hovered;
}

void DefaultChannelSelectorViewController::cancelButtonClicked()
{
    // Reached by the button and by Escape. It only reports; hiding or closing the screen is up to
    // the delegate.
    if (DefaultChannelSelectorControllerDelegate* delegate = m_delegate.get())
        delegate->defaultChannelSelectorControllerDidCancel();
}

int DefaultChannelSelectorViewController::numberOfItemsInSection(const CollectionView&, int) const
{
    // The section is ignored, as the model is one flat list; without a model the grid is empty.
    return m_viewModel ? int(m_viewModel->channels().size()) : 0;
}

platform::CollectionViewItem* DefaultChannelSelectorViewController::itemForIndexPath(CollectionView& collectionView,
                                                                                     const IndexPath& indexPath)
{
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(DefaultChannelCollectionViewItem::identifier);
    // value() yields a null model for an index outside the list, and the tile then shows up blank.
    if (auto* tile = qobject_cast<DefaultChannelCollectionViewItem*>(item))
        tile->setViewModel(m_viewModel ? m_viewModel->cellViewModels().value(indexPath.item) : nullptr);
    return item;
}

} // namespace lumivast
