/*
 * Shows suggested channels as a grid of icon tiles under a section header and passes the user's
 * choice to the view model. The controller sets up the grid and its reuse pool in the constructor,
 * but waits until it is first shown, or until loadViewIfNeeded() is called, to subscribe to the
 * model and load results. Each change the model announces reloads the grid, which then asks for
 * counts, tiles and the header through the methods at the end. Tiles are recycled, so each one can
 * return to an empty, resting look before it is given another suggestion. Handlers that may
 * outlive their object check a QPointer first.
 */
#include "LumivastStreamingAppKit/channels/ChannelSuggestionViewController.h"

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewController.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;

namespace {

const StoryboardScene<ChannelSuggestionViewController> scene(QStringLiteral("SiteSelector"));

constexpr int kHighlightMilliseconds = 250;
constexpr int kPressMilliseconds = 200;
constexpr int kCornerRadius = 6;
// Height of the icon area at the top of a tile, which spans the tile's full width; the title takes
// the space below it.
constexpr int kIconSide = 86;

} // namespace

// ---- ChannelSuggestionCollectionViewItem

ChannelSuggestionCollectionViewItem::ChannelSuggestionCollectionViewItem(QWidget* parent)
    : HoverTile(parent),
      m_backgroundView(new LayerView(this)),
      m_iconBackground(new LayerView(this)),
      m_suggestionImageView(new ImageView(m_iconBackground)),
      m_suggestionTitle(new QLabel(this))
{
    m_backgroundView->setCornerRadius(kCornerRadius);
    m_iconBackground->setCornerRadius(kCornerRadius);
    m_iconBackground->setBackgroundColor(iconBackgroundColor());
    m_suggestionImageView->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    m_suggestionTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_suggestionTitle->setWordWrap(true);
    // QLabel otherwise guesses the format, and a title containing markup could be rendered as rich
    // text.
    m_suggestionTitle->setTextFormat(Qt::PlainText);
    QFont font = m_suggestionTitle->font();
    font.setPixelSize(12);
    m_suggestionTitle->setFont(font);
    QPalette palette = m_suggestionTitle->palette();
    palette.setColor(QPalette::WindowText, style::channelTile::suggestion().title);
    m_suggestionTitle->setPalette(palette);
    // Inside a grid's viewport a label takes the text colour of a base background.
    m_suggestionTitle->setForegroundRole(QPalette::WindowText);
    // Lets hover and clicks over the title reach the tile itself, which handles highlighting and
    // selection.
    m_suggestionTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(itemSize);
}

void ChannelSuggestionCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
    m_iconBackground->setGeometry(0, 0, width(), kIconSide);
    const int inset = 16;
    // The image view is a child of the icon background, so these coordinates are relative to that
    // view. The inset on both sides leaves 86 - 32 = 54 pixels of height for the image.
    m_suggestionImageView->setGeometry(inset, inset, width() - 2 * inset, kIconSide - 2 * inset);
    // The title starts at 86 + 4 = 90 and its height is the tile's height less 90, so it ends
    // exactly at the bottom edge.
    m_suggestionTitle->setGeometry(2, kIconSide + 4, width() - 4, height() - kIconSide - 4);
}

void ChannelSuggestionCollectionViewItem::setViewModel(std::optional<ChannelSuggestionCollectionViewItemViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    configure();
}

void ChannelSuggestionCollectionViewItem::configure()
{
    // Without a model the title and image are cleared, so a recycled tile does not keep showing
    // its former suggestion.
    if (!m_viewModel) {
        m_suggestionTitle->clear();
        m_suggestionImageView->setImage(std::nullopt);
        return;
    }
    const ChannelSuggestion& suggestion = m_viewModel->channelSuggestion;
    m_suggestionTitle->setText(suggestion.title);
    // An asset that is not found leaves the tile without an image; the title is still shown.
    const std::optional<QImage> asset = ImageAssets::main().image(suggestion.iconImage.localName);
    m_suggestionImageView->setImage(asset ? std::optional<QImage>(tinted(*asset, style::palette::text())) : std::nullopt);
}

void ChannelSuggestionCollectionViewItem::prepareForReuse()
{
    // Dropping the model and calling configure() empties the tile. The hover flag and fill are
    // reset as well, as they belong to the tile's previous place in the grid.
    m_viewModel.reset();
    configure();
    m_mouseInTrackingArea = false;
    // Set without animation, so a reused tile does not appear fading out of an old highlight.
    m_backgroundView->setBackgroundColor(style::channelTile::suggestion().fill.resting);
}

void ChannelSuggestionCollectionViewItem::updateHighlight()
{
    // Fades to the fill that matches the hover flag, so callers set the flag first.
    m_backgroundView->animateBackgroundColor(m_mouseInTrackingArea ? hoverColor() : style::channelTile::suggestion().fill.resting,
                                             kHighlightMilliseconds);
}

void ChannelSuggestionCollectionViewItem::mousePressEvent(QMouseEvent* event)
{
    platform::CollectionViewItem::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_backgroundView->animateBackgroundColor(style::channelTile::suggestion().fill.pressed, kPressMilliseconds);
}

void ChannelSuggestionCollectionViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler can lead to this tile being destroyed, so the guard is taken before the
    // call and no member is touched until it has been checked.
    const QPointer<ChannelSuggestionCollectionViewItem> self(this);
    platform::CollectionViewItem::mouseReleaseEvent(event);
    // The click may have replaced the grid's contents (and reused this tile).
    if (!self || event->button() != Qt::LeftButton)
        return;
    // The press left the pressed fill behind. Marking the pointer as inside makes
    // updateHighlight() fade to the hover colour instead of the resting one.
    m_mouseInTrackingArea = true;
    updateHighlight();
}

// ---- ChannelSuggestionViewController

ChannelSuggestionViewController::ChannelSuggestionViewController(QWidget* parent)
    : GridScreen(parent), m_collectionView(new CustomKeyEventColletionView(this))
{
    setObjectName(QStringLiteral("ChannelSuggestionViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_collectionView);

    // The identifier must match the one itemForIndexPath() passes to the pool.
    m_collectionView->reusePool().registerItem(ChannelSuggestionCollectionViewItem::identifier,
                                               [] { return new ChannelSuggestionCollectionViewItem; });
    m_collectionView->reusePool().registerSupplementaryView(
        platform::SupplementaryElementKind::sectionHeader, QStringLiteral("SuggestionCollectionViewHeaderView"), [] {
            // Margins, colour and font are set once when a header is made; its text is set each
            // time viewForSupplementaryElement() hands one out.
            auto* header = new SuggestionCollectionViewHeaderView;
            header->setContentsMargins(20, 8, 20, 0);
            QPalette palette = header->headerTitle()->palette();
            palette.setColor(QPalette::WindowText, style::channelSheet().sectionTitle);
            header->headerTitle()->setPalette(palette);
            // Inside a grid's viewport a label takes the text colour of a base background.
            header->headerTitle()->setForegroundRole(QPalette::WindowText);
            QFont font = header->headerTitle()->font();
            font.setPixelSize(13);
            font.setBold(true);
            header->headerTitle()->setFont(font);
            return header;
        });
    auto flow = std::make_unique<platform::CollectionViewFlowLayout>();
    flow->setItemSize(ChannelSuggestionCollectionViewItem::itemSize);
    flow->setMinimumInteritemSpacing(interitemSpacing);
    flow->setMinimumLineSpacing(interitemSpacing);
    // The order is left, top, right, bottom. The side insets equal the header's side margins of
    // 20, which lines its title up with the tiles.
    flow->setSectionInset(QMarginsF(20, 20, 20, 0));
    m_collectionView->setCollectionViewLayout(std::move(flow));
    m_collectionView->setSelectable(true);
    m_collectionView->setAccessibleName(QStringLiteral("Suggested Channels"));
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->viewport()->setAutoFillBackground(false);
    m_collectionView->setFrameShape(QFrame::NoFrame);
    setHeaderHeight(headerHeight);
}

ChannelSuggestionViewController::~ChannelSuggestionViewController() = default;

void ChannelSuggestionViewController::showEvent(QShowEvent* event)
{
    GridScreen::showEvent(event);
    // A widget can be shown many times; the flag in loadViewIfNeeded() limits loading to the
    // first.
    loadViewIfNeeded();
}

void ChannelSuggestionViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before viewDidLoad(), so a nested call made during loading returns instead of
    // subscribing twice.
    m_viewLoaded = true;
    viewDidLoad();
}

void ChannelSuggestionViewController::viewDidLoad()
{
    serve(*m_collectionView);
    // Without a model the grid is still reloaded once and reports zero items. A model set after
    // this point is not subscribed to here, since loading happens once.
    if (!m_viewModel) {
        m_collectionView->reloadData();
        return;
    }
    const QPointer<ChannelSuggestionViewController> self(this);
    // Subscribed before loadInitialResults(), so a change announced while loading already reaches
    // the grid.
    m_disposeBag.add(m_viewModel->didChange().observe([self](platform::Void) {
        if (self)
            self->m_collectionView->reloadData();
    }));
    m_viewModel->loadInitialResults();
    // Shows what the model holds now, even if loading announced no change.
    m_collectionView->reloadData();
}

int ChannelSuggestionViewController::numberOfItemsInSection(const CollectionView&, int) const
{
    // The section is ignored, so each section would report the full list.
    return m_viewModel ? int(m_viewModel->filteredSuggestions().size()) : 0;
}

platform::CollectionViewItem* ChannelSuggestionViewController::itemForIndexPath(CollectionView& collectionView,
                                                                                 const IndexPath& indexPath)
{
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(ChannelSuggestionCollectionViewItem::identifier);
    if (auto* tile = qobject_cast<ChannelSuggestionCollectionViewItem*>(item)) {
        std::optional<ChannelSuggestionCollectionViewItemViewModel> model;
        // An index past the end, as when the list has shrunk since the grid asked for its count,
        // leaves the model empty and yields a blank tile.
        if (m_viewModel && indexPath.item < m_viewModel->filteredSuggestions().size())
            model = ChannelSuggestionCollectionViewItemViewModel{m_viewModel->filteredSuggestions()[indexPath.item]};
        tile->setViewModel(std::move(model));
    }
    return item;
}

platform::CollectionReusableView* ChannelSuggestionViewController::viewForSupplementaryElement(
    CollectionView& collectionView, platform::SupplementaryElementKind kind, const IndexPath&)
{
    // Only section headers are supplied, and without a model there is no header either.
    if (kind != platform::SupplementaryElementKind::sectionHeader || !m_viewModel)
        return nullptr;
    platform::CollectionReusableView* view =
        collectionView.reusePool().makeSupplementaryView(kind, QStringLiteral("SuggestionCollectionViewHeaderView"));
    if (auto* header = qobject_cast<SuggestionCollectionViewHeaderView*>(view))
        header->headerTitle()->setText(headerTitle);
    return view;
}

void ChannelSuggestionViewController::didSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    // Copied before the model is called, and only the first path is used even if several are
    // selected.
    const IndexPath first = indexPaths.front();
    // Selecting a suggestion may close this screen and destroy the controller along with its child
    // grid, so the grid is touched again only if the controller still exists.
    const QPointer<ChannelSuggestionViewController> self(this);
    if (m_viewModel)
        m_viewModel->selectSuggestion(first.item);
    if (self)
        collectionView.deselectAll();
}

} // namespace lumivast
