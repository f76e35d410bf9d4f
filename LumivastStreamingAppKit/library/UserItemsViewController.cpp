/*
 * Shows the user's recent pages, saved media and short messages as sections of one grid. The view
 * controller answers the grid's questions about counts, views, sizes and spacing from the view
 * model's sections, and passes selections back to that model. Until the first show it reports no
 * sections and skips batches; after that, a section change reloads the grid and a batch update is
 * applied item by item, followed by a new size report. Rows and tiles are reused, so
 * setViewModel() and prepareForReuse() must leave nothing of the former entry behind.
 */
#include "LumivastStreamingAppKit/library/UserItemsViewController.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/HoverLift.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/PlainText.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;
using platform::SupplementaryElementKind;

namespace {

// The header and footer heights reach the grid through referenceSizeForHeader() and
// referenceSizeForFooter(). The inset leaves 60 pixels free below the last section.
constexpr qreal kHeaderHeight = 40;
constexpr qreal kFooterHeight = 18;
constexpr int kBottomContentInset = 60;

// Null stands for both a missing model and an index out of range, so callers need one check only.
// The pointer leads into the model's own list and must not be kept across a change of its
// sections.
const UserItemsSection* sectionAt(const UserItemsViewControllerViewModel* model, int section)
{
    if (!model || section < 0 || section >= model->sections().size())
        return nullptr;
    return &model->sections()[section];
}

} // namespace

// ---- UserItemsRecentsCollectionViewItem

UserItemsRecentsCollectionViewItem::UserItemsRecentsCollectionViewItem(QWidget* parent) : HistoryRowItem(parent)
{
    style::apply(*iconImageView(), style::SheetRule{.cornerRadius = style::savedMedia().recentIconCornerRadius});
    // The handler looks up m_viewModel at the time of the click, so this one connection serves
    // whichever entry the reused row shows by then.
    connect(this, &HistoryRowItem::deleteClicked, this, [this] {
        if (m_viewModel)
            m_viewModel->deleteHistoryEntry();
    });
}

void UserItemsRecentsCollectionViewItem::setViewModel(std::optional<UserItemsRecentsCollectionViewItemViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    // Each call takes a new number, even one without a model. If the row was set up as 3 and is
    // then reused as 4, an icon that arrives late for 3 no longer matches and is dropped instead
    // of appearing beside the wrong entry.
    const int configuration = ++m_configuration;
    if (!m_viewModel)
        return;
    setTexts(m_viewModel->primaryText(), m_viewModel->secondaryText());
    // A reused row could still have the button visible from its former entry.
    deleteButton()->hide();
    setIconShown(m_viewModel->isHistory());
    // The icon may come after the row is destroyed; the QPointer is null by then and the image is
    // ignored.
    const QPointer<UserItemsRecentsCollectionViewItem> self(this);
    m_viewModel->loadIcon([self, configuration](const QImage& image) {
        if (self && self->m_configuration == configuration)
            self->setIcon(image);
    });
    updateHighlight();
}

void UserItemsRecentsCollectionViewItem::prepareForReuse()
{
    HistoryRowItem::prepareForReuse();
    // m_viewModel is not reset here, so the icon's place follows the model the row still holds. A
    // row without a model shows it.
    setIconShown(!m_viewModel || m_viewModel->isHistory());
}

bool UserItemsRecentsCollectionViewItem::highlights() const
{
    // The row that stands in for an empty list reacts to no highlight, as there is nothing in it
    // to open.
    return m_viewModel && m_viewModel->collectionViewItemType().kind != RecentsCollectionViewItemType::Kind::empty;
}

bool UserItemsRecentsCollectionViewItem::deletable() const
{
    return m_viewModel && m_viewModel->isHistory();
}

// ---- SavedMediaItemCollectionViewItem

SavedMediaItemCollectionViewItem::SavedMediaItemCollectionViewItem(QWidget* parent)
    : platform::CollectionViewItem(parent),
      m_posterImageView(new QLabel(this)),
      m_posterDimView(new LayerView(this)),
      m_mediaTitleLabel(new QLabel(this)),
      m_deleteButton(new QPushButton(this)),
      m_hoverLift(new HoverLift(this, {.milliseconds = hoverMilliseconds,
                                       .restingAlpha = restingPosterAlpha,
                                       .hoveredAlpha = 1.0,
                                       .scale = zoom,
                                       .shadowRadius = shadowRadius,
                                       .raisesAboveNeighbours = true}))
{
    m_posterImageView->setObjectName(QStringLiteral("posterImageView"));
    m_posterImageView->setAutoFillBackground(true);
    QPalette palette = m_posterImageView->palette();
    palette.setColor(QPalette::Window, style::palette::controlFill());
    m_posterImageView->setPalette(palette);
    m_posterImageView->setScaledContents(true);
    m_posterImageView->setAlignment(Qt::AlignCenter);
    // Mouse events pass through the picture to the tile, which handles hovering and selection as a
    // whole.
    m_posterImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The poster is dimmed by a veil rather than its own opacity: an effect on it would not be
    // drawn inside the tile's lift.
    m_posterDimView->setObjectName(QStringLiteral("posterDimView"));
    // The veil's opacity is the complement of the poster's: a poster alpha of 0.75 gives a veil of
    // 0.25, and a fully visible poster has a fully transparent veil. posterAlpha() reverses this
    // sum.
    auto dim = [this](qreal alpha) { m_posterDimView->setBackgroundColor(style::withAlpha(style::palette::shadow(), 1 - (alpha))); };
    // The lift has its resting alpha before the signal is connected, so the veil's first colour
    // has to be set by hand.
    dim(m_hoverLift->alpha());
    connect(m_hoverLift, &HoverLift::alphaChanged, this, dim);

    m_mediaTitleLabel->setObjectName(QStringLiteral("mediaTitleLabel"));
    m_mediaTitleLabel->setTextFormat(Qt::PlainText);
    const style::SavedMediaStyle& look = style::savedMedia();
    style::apply(*m_mediaTitleLabel, look.tileTitle);
    m_mediaTitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_mediaTitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setToolTip(QStringLiteral("Delete"));
    m_deleteButton->setFixedSize(22, 22);
    m_deleteButton->setCursor(Qt::PointingHandCursor);
    style::apply(*m_deleteButton, look.deleteButton);
    // Without the image the button stays usable, only with no icon on it.
    if (const std::optional<QImage> close = ImageAssets::main().image(QStringLiteral("close"), 32))
        m_deleteButton->setIcon(QIcon(QPixmap::fromImage(*close)));
    m_deleteButton->setIconSize(QSize(10, 10));
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->deleteItem();
    });
}

void SavedMediaItemCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    // The bottom 30 pixels belong to the title and the rest to the poster. A tile 162 high gets a
    // poster of 132 and a title that starts at 136 and is 26 high. The std::max() keeps the
    // poster's height from going negative in a very low tile.
    constexpr int titleHeight = 30;
    m_posterImageView->setGeometry(0, 0, width(), std::max(0, height() - titleHeight));
    m_posterDimView->setGeometry(m_posterImageView->geometry());
    m_mediaTitleLabel->setGeometry(0, height() - titleHeight + 4, width(), titleHeight - 4);
    // The text is cut anew from the tooltip, because the label's own text may already be shortened
    // and could not grow back when the tile gets wider.
    m_mediaTitleLabel->setText(m_mediaTitleLabel->fontMetrics().elidedText(m_mediaTitleLabel->toolTip(), Qt::ElideRight, width()));
    m_deleteButton->move(width() - m_deleteButton->width() - 4, 4);
}

void SavedMediaItemCollectionViewItem::setViewModel(std::optional<SavedMediaItemCollectionViewItemViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    if (!m_viewModel)
        return;
    const QString& title = m_viewModel->savedMediaItem.title;
    m_mediaTitleLabel->setToolTip(plainToolTip(title));
    m_mediaTitleLabel->setText(m_mediaTitleLabel->fontMetrics().elidedText(title, Qt::ElideRight, width()));

    // The address stays empty when the item has no poster or the poster is not a web address.
    // loadImage() is called in either case.
    std::optional<QUrl> url;
    // Stored addresses came from the catalogue: only web images are fetched.
    if (const std::optional<platform::Url>& poster = m_viewModel->savedMediaItem.posterURL; poster && poster->isWebAddress())
        url = poster->toQUrl();
    platform::ImageViewOptions options;
    options.delayPlaceholder = true;
    options.fade = true;
    options.thumbnailPixelSize = thumbnailPixelSize;
    const QPointer<SavedMediaItemCollectionViewItem> self(this);
    // Only a load that ends without an image needs work here. The tile may be gone by then, which
    // the QPointer tells.
    platform::loadImage(m_posterImageView, url, options, [self](const std::optional<QImage>& image) {
        if (self && !image)
            self->showPlaceholder();
    });
}

void SavedMediaItemCollectionViewItem::showPlaceholder()
{
    m_showsPlaceholder = true;
    // Scaled down to fit, never stretched to the poster's shape.
    m_posterImageView->setScaledContents(false);
    const std::optional<QImage> placeholder = ImageAssets::main().image(QStringLiteral("lumivastStreaming"));
    if (!placeholder)
        return;
    // The room is counted in device pixels so the picture stays sharp on dense displays. A poster
    // view of 180 x 132 at ratio 2 has room for 360 x 264; a 528 x 528 image is scaled to 264 x
    // 264 and appears as 132 x 132. An image that already fits keeps its size.
    const QSize room = m_posterImageView->size() * devicePixelRatioF();
    QImage shown = *placeholder;
    if (shown.width() > room.width() || shown.height() > room.height())
        shown = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(shown);
    // Without the ratio the label would take device pixels for logical ones and draw the picture
    // twice as large at ratio 2.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_posterImageView->setPixmap(pixmap);
}

void SavedMediaItemCollectionViewItem::prepareForReuse()
{
    m_showsPlaceholder = false;
    // Undoes what showPlaceholder() switched off; otherwise the next poster would be drawn at its
    // own size instead of filling the view.
    m_posterImageView->setScaledContents(true);
    // The pending load is stopped before the picture is cleared, so that a poster requested for
    // the former item does not turn up in a tile reused for another.
    platform::cancelImageLoad(m_posterImageView);
    m_posterImageView->clear();
    m_mediaTitleLabel->clear();
    m_mediaTitleLabel->setToolTip({});
    // With no model the delete button's handler does nothing until the tile is set up again.
    m_viewModel.reset();
}

void SavedMediaItemCollectionViewItem::hoverChanged(bool hovered)
{
    m_mouseInTrackingArea = hovered;
    m_deleteButton->setVisible(hovered);
    // The veil is not touched here: it follows through the lift's alphaChanged signal, so dimming
    // and lifting stay in step.
    m_hoverLift->setHovered(hovered);
}

qreal SavedMediaItemCollectionViewItem::posterAlpha() const
{
    // Read back from the veil, so it gives the value on screen at this moment, also halfway
    // through a hover animation.
    return 1 - m_posterDimView->backgroundColor().alphaF();
}

// ---- UserItemsMessageCollectionViewItem

UserItemsMessageCollectionViewItem::UserItemsMessageCollectionViewItem(QWidget* parent)
    : platform::CollectionViewItem(parent), m_messageLabel(new QLabel(this))
{
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    // Plain text keeps Qt from reading markup characters in a message as formatting.
    m_messageLabel->setTextFormat(Qt::PlainText);
    style::apply(*m_messageLabel, style::savedMedia().message);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(m_messageLabel);
}

// ---- UserItemsCollectionViewSectionHeader

UserItemsCollectionViewSectionHeader::UserItemsCollectionViewSectionHeader(QWidget* parent)
    : platform::CollectionReusableView(parent), m_headerIconImageView(new QLabel(this)), m_headerTitleLabel(new QLabel(this))
{
    m_headerIconImageView->setObjectName(QStringLiteral("headerIconImageView"));
    m_headerIconImageView->setFixedSize(16, 16);
    m_headerTitleLabel->setObjectName(QStringLiteral("headerTitleLabel"));
    m_headerTitleLabel->setTextFormat(Qt::PlainText);
    style::apply(*m_headerTitleLabel, style::savedMedia().sectionTitle);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 10, 24, 6);
    layout->setSpacing(8);
    layout->addWidget(m_headerIconImageView, 0, Qt::AlignVCenter);
    layout->addWidget(m_headerTitleLabel, 1, Qt::AlignVCenter);
}

void UserItemsCollectionViewSectionHeader::setSection(const std::optional<UserItemsSection>& section)
{
    // Without a section the header keeps its present title and icon.
    if (!section)
        return;
    m_headerTitleLabel->setText(section->title);
    const qreal ratio = devicePixelRatioF();
    // The icon is requested in device pixels, 32 for a ratio of 2, and the pixmap's ratio brings
    // it back to 16 logical pixels to match the fixed label size.
    if (const std::optional<QImage> icon = ImageAssets::main().image(section->iconImageName, int(16 * ratio))) {
        QPixmap pixmap = QPixmap::fromImage(*icon);
        pixmap.setDevicePixelRatio(ratio);
        m_headerIconImageView->setPixmap(pixmap);
    } else {
        // A reused header must not go on showing the icon of its former section.
        m_headerIconImageView->clear();
    }
}

// ---- UserItemsCollectionFooterView

UserItemsCollectionFooterView::UserItemsCollectionFooterView(QWidget* parent)
    : platform::CollectionReusableView(parent), m_dividerView(new LayerView(this))
{
    m_dividerView->setObjectName(QStringLiteral("dividerView"));
    // The initialiser made this view as a LayerView, so the static cast holds as long as that line
    // does.
    static_cast<LayerView*>(m_dividerView)->setBackgroundColor(style::savedMedia().divider);
}

void UserItemsCollectionFooterView::resizeEvent(QResizeEvent* event)
{
    platform::CollectionReusableView::resizeEvent(event);
    // The line keeps 24 pixels free on both sides: in a footer 600 wide and 18 high it starts at
    // 24, is 552 wide and lies at height 9.
    m_dividerView->setGeometry(24, height() / 2, std::max(0, width() - 48), 1);
}

// ---- UserItemsViewController

UserItemsViewController::UserItemsViewController(std::shared_ptr<UserItemsViewControllerViewModel> viewModel, QWidget* parent)
    : GridScreen(parent), m_viewModel(std::move(viewModel)), m_userItemsCollectionView(new CustomKeyEventColletionView(this))
{
    setObjectName(QStringLiteral("UserItemsViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_userItemsCollectionView);

    CustomKeyEventColletionView* grid = m_userItemsCollectionView;
    grid->setObjectName(QStringLiteral("userItemsCollectionView"));
    grid->setAccessibleName(QStringLiteral("My Streaming"));
    // itemForIndexPath() and viewForSupplementaryElement() ask the pool for views by these
    // identifiers, so a new kind of item or header has to be registered here before the grid first
    // loads.
    grid->reusePool().registerItem(UserItemsRecentsCollectionViewItem::identifier, [] { return new UserItemsRecentsCollectionViewItem; });
    grid->reusePool().registerItem(SavedMediaItemCollectionViewItem::identifier, [] { return new SavedMediaItemCollectionViewItem; });
    grid->reusePool().registerItem(UserItemsMessageCollectionViewItem::identifier, [] { return new UserItemsMessageCollectionViewItem; });
    grid->reusePool().registerSupplementaryView(SupplementaryElementKind::sectionHeader, UserItemsCollectionViewSectionHeader::identifier,
                                                [] { return new UserItemsCollectionViewSectionHeader; });
    grid->reusePool().registerSupplementaryView(SupplementaryElementKind::sectionFooter, UserItemsCollectionFooterView::identifier,
                                                [] { return new UserItemsCollectionFooterView; });
    grid->setCollectionViewLayout(std::make_unique<platform::CollectionViewFlowLayout>());
    grid->setSelectable(true);
    serve(*grid);
    grid->scrolling().setContentInsets(QMarginsF(0, 0, 0, kBottomContentInset));
    grid->useDarkPageLook();
    connect(grid, &CollectionView::contentSizeChanged, this, [this] { resizeToContent(); });

    if (!m_viewModel)
        return;
    // The observers capture the page weakly and check it on each call, so they never rely on the
    // page outliving the model's signals.
    const QPointer<UserItemsViewController> self(this);
    m_disposeBag.add(m_viewModel->sectionDidChange().observe([self](const QList<int>&) {
        // A reload of a few sections costs the grid no more than one of all: both make only the
        // views in sight.
        if (self)
            self->m_userItemsCollectionView->reloadData();
    }));
    m_disposeBag.add(m_viewModel->batchUpdates().observe([self](const UserItemsBatchUpdate& batch) {
        if (self)
            self->applyBatch(batch);
    }));
}

void UserItemsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show gets past this line. m_shown must be true before reloadData(), because
    // numberOfSections() answers 0 until then and the grid would stay empty.
    if (std::exchange(m_shown, true))
        return;
    m_userItemsCollectionView->reloadData();
    resizeToContent();
}

UserItemsViewController::~UserItemsViewController() = default;

QAbstractScrollArea* UserItemsViewController::contentScrollView() const
{
    return m_userItemsCollectionView;
}

QSize UserItemsViewController::sizeHint() const
{
    return m_userItemsCollectionView->sizeHint();
}

void UserItemsViewController::applyBatch(const UserItemsBatchUpdate& batch)
{
    // Not shown yet: the first show counts everything anew.
    if (!m_shown)
        return;
    const int section = batch.section;
    const QPointer<UserItemsViewController> self(this);
    // The first function captures `batch` and `section` by reference, so it may run only during
    // this call. The completion can come later and therefore holds nothing but the weak pointer to
    // the page.
    m_userItemsCollectionView->performBatchUpdates(
        [&] {
            QList<IndexPath> deletions;
            for (int item : batch.difference.deletions)
                deletions.append({section, item});
            QList<IndexPath> insertions;
            for (int item : batch.difference.insertions)
                insertions.append({section, item});
            m_userItemsCollectionView->deleteItems(deletions);
            m_userItemsCollectionView->insertItems(insertions);
            // Moves, like the deletions and insertions above, stay within the batch's one section:
            // a pair (3, 0) in section 1 moves item 3 of that section to its front.
            for (const auto& [from, to] : batch.difference.moves)
                m_userItemsCollectionView->moveItem({section, from}, {section, to});
        },
        [self](bool) {
            if (self)
                platform::MainQueue::async([self] {
                    if (self)
                        self->resizeToContent();
                });
        });
}

void UserItemsViewController::resizeToContent()
{
    // updateGeometry() makes an enclosing layout ask for sizeHint() again, which is the grid's own
    // hint; the signal serves listeners that are not layouts.
    updateGeometry();
    emit contentSizeChanged();
}

QSizeF UserItemsViewController::itemSize(const UserItemsSection& section, qreal gridWidth)
{
    // Saved media is laid out five to a row: a grid 720 wide gives (720 - 20) / 5 - 12 = 128 per
    // tile. Five tiles with four gaps of 3 take 652 of the 672 pixels between the side insets, so
    // a sixth does not fit.
    if (section.content.savedMedia())
        return {std::max<qreal>(0, (gridWidth - 20) / 5 - 12), 162};
    // The 76 is the sum of the left and right insets from sectionInset(), 52 + 24, so each row
    // fills the full width. Change them together, or rows will no longer fit their section. The
    // std::max() guards against a grid narrower than the insets.
    return {std::max<qreal>(0, gridWidth - 76), 28};
}

QMarginsF UserItemsViewController::sectionInset(const UserItemsSection& section)
{
    // left, top, right, bottom
    if (section.content.savedMedia())
        return {24, 8, 24, 16};
    return {52, 0, 24, 10};
}

int UserItemsViewController::numberOfSections(const CollectionView&) const
{
    // Before the first show the answer is 0 whatever the model holds, which spares the grid from
    // building views for a page nobody sees yet.
    return m_viewModel && m_shown ? int(m_viewModel->sections().size()) : 0;
}

int UserItemsViewController::numberOfItemsInSection(const CollectionView&, int section) const
{
    const UserItemsSection* shown = sectionAt(m_viewModel.get(), section);
    return shown ? shown->content.rowCount() : 0;
}

platform::CollectionViewItem* UserItemsViewController::itemForIndexPath(CollectionView& collectionView, const IndexPath& indexPath)
{
    const UserItemsSection* section = sectionAt(m_viewModel.get(), indexPath.section);
    // A section found means that there is a model, so m_viewModel can be used below without
    // another check.
    if (section && section->content.recents()) {
        platform::CollectionViewItem* item = collectionView.reusePool().makeItem(UserItemsRecentsCollectionViewItem::identifier);
        if (auto* row = qobject_cast<UserItemsRecentsCollectionViewItem*>(item))
            row->setViewModel(m_viewModel->recentsItemViewModel(indexPath));
        return item;
    }
    if (section && section->content.savedMedia()) {
        platform::CollectionViewItem* item = collectionView.reusePool().makeItem(SavedMediaItemCollectionViewItem::identifier);
        if (auto* tile = qobject_cast<SavedMediaItemCollectionViewItem*>(item))
            tile->setViewModel(m_viewModel->savedMediaItemViewModel(indexPath));
        return item;
    }
    // Whatever is neither recents nor saved media ends here, including an index without a section.
    // The grid still gets an item, with an empty text if there is no message.
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(UserItemsMessageCollectionViewItem::identifier);
    if (auto* message = qobject_cast<UserItemsMessageCollectionViewItem*>(item))
        message->messageLabel()->setText(section && section->content.message() ? section->content.message()->text : QString());
    return item;
}

platform::CollectionReusableView* UserItemsViewController::viewForSupplementaryElement(CollectionView& collectionView,
                                                                                     SupplementaryElementKind kind,
                                                                                     const IndexPath& indexPath)
{
    const UserItemsSection* section = sectionAt(m_viewModel.get(), indexPath.section);
    if (!section)
        return nullptr;
    if (kind == SupplementaryElementKind::sectionHeader) {
        platform::CollectionReusableView* view =
            collectionView.reusePool().makeSupplementaryView(kind, UserItemsCollectionViewSectionHeader::identifier);
        if (auto* header = qobject_cast<UserItemsCollectionViewSectionHeader*>(view))
            header->setSection(*section);
        return view;
    }
    // No footer view for saved media, in line with the zero size that referenceSizeForFooter()
    // gives it.
    if (section->type == UserItemsSectionType::savedMedia)
        return nullptr;
    return collectionView.reusePool().makeSupplementaryView(kind, UserItemsCollectionFooterView::identifier);
}

void UserItemsViewController::didSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    // The model's answer may close the selector and this page with it.
    const QPointer<CollectionView> grid(&collectionView);
    // The local copy keeps the model alive while it handles the selection, even if the page that
    // owns it is destroyed in the call. After the call only the locals may be used, not the
    // members.
    const std::shared_ptr<UserItemsViewControllerViewModel> model = m_viewModel;
    if (model)
        model->didSelectItem(indexPaths.first());
    // Clearing the selection leaves no item marked after it has been opened. If the grid went away
    // with the page, there is nothing to clear.
    if (grid)
        grid->deselectAll();
}

std::optional<QSizeF> UserItemsViewController::sizeForItem(CollectionView& collectionView, const IndexPath& indexPath)
{
    const UserItemsSection* section = sectionAt(m_viewModel.get(), indexPath.section);
    if (!section)
        return std::nullopt;
    // The viewport's width leaves out a scroll bar that takes up room beside it, so the tiles and
    // rows are measured against the space they really have.
    return itemSize(*section, collectionView.viewport()->width());
}

std::optional<QMarginsF> UserItemsViewController::insetForSection(CollectionView&, int section)
{
    const UserItemsSection* shown = sectionAt(m_viewModel.get(), section);
    if (!shown)
        return std::nullopt;
    return sectionInset(*shown);
}

std::optional<qreal> UserItemsViewController::minimumLineSpacingForSection(CollectionView&, int section)
{
    const UserItemsSection* shown = sectionAt(m_viewModel.get(), section);
    if (!shown)
        return std::nullopt;
    // These are the gaps between lines: tiles stand well apart, text rows close together.
    return shown->type == UserItemsSectionType::savedMedia ? 28 : 4;
}

std::optional<qreal> UserItemsViewController::minimumInteritemSpacingForSection(CollectionView&, int section)
{
    const UserItemsSection* shown = sectionAt(m_viewModel.get(), section);
    if (!shown)
        return std::nullopt;
    // The 3 is the least gap between tiles in a row and is part of the sum that lets five fit, see
    // itemSize(). Rows fill their line alone and need none.
    return shown->type == UserItemsSectionType::savedMedia ? 3 : 0;
}

std::optional<QSizeF> UserItemsViewController::referenceSizeForHeader(CollectionView& collectionView, int)
{
    // The section index is ignored, as the header has the same height in each section.
    return QSizeF(collectionView.width(), kHeaderHeight);
}

std::optional<QSizeF> UserItemsViewController::referenceSizeForFooter(CollectionView& collectionView, int section)
{
    const UserItemsSection* shown = sectionAt(m_viewModel.get(), section);
    if (shown && shown->type == UserItemsSectionType::recents)
        return QSizeF(collectionView.width(), kFooterHeight);
    // A zero size leaves no room for a footer where the section is not recents or no longer
    // exists.
    return QSizeF(0, 0);
}

} // namespace lumivast
