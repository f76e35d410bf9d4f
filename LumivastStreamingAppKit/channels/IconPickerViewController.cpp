/*
 * Shows a sheet of icons in titled sections, above a bar with a black and white check box, a
 * progress indicator and Cancel. The view model supplies the sections and receives the chosen
 * icon, the filter state and the cancel request; the grid reloads whenever the model reports a
 * change. Setup has two stages: the constructor builds the widgets, and the first load connects
 * them to the model. That load happens once, so the model has to be set before it for its changes
 * to be observed.
 */
#include "LumivastStreamingAppKit/channels/IconPickerViewController.h"

#include "LumivastStreamingAppKit/channels/HeaderView.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;

namespace {

const StoryboardScene<IconPickerViewController> scene(QStringLiteral("SiteSelector"));

constexpr int kHighlightMilliseconds = 250;

} // namespace

// ---- IconPickerCollectionViewItem

IconPickerCollectionViewItem::IconPickerCollectionViewItem(QWidget* parent)
    : HoverTile(parent),
      m_backgroundView(new LayerView(this)),
      m_iconImageView(new ImageView(this)),
      m_highlightView(new LayerView(this))
{
    m_backgroundView->setCornerRadius(6);
    m_backgroundView->setBackgroundColor(style::channelTile::iconPicker().iconFill);
    m_highlightView->setCornerRadius(6);
    m_iconImageView->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    resize(itemSize);
}

void IconPickerCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
    // Leaves a margin of 10 on each side, so a tile of 64 x 64 would give the icon 44 x 44.
    m_iconImageView->setGeometry(rect().adjusted(10, 10, -10, -10));
    m_highlightView->setGeometry(rect());
}

void IconPickerCollectionViewItem::setViewModel(std::optional<IconPickerCollectionViewItemViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    // An empty model clears the image, which is how prepareForReuse() removes the old icon.
    m_iconImageView->setImage(m_viewModel ? std::optional<QImage>(m_viewModel->iconImage) : std::nullopt);
}

void IconPickerCollectionViewItem::prepareForReuse()
{
    setViewModel(std::nullopt);
    // A tile can be recycled while the mouse is over it. The flag is reset and the resting colour
    // set at once, without a fade, so that the next icon does not start out highlighted.
    m_mouseInTrackingArea = false;
    m_highlightView->setBackgroundColor(style::channelTile::iconPicker().fill.resting);
}

void IconPickerCollectionViewItem::updateHighlight()
{
    // Entering and leaving both fade, over the same 250 ms; only the target colour depends on the
    // hover flag.
    m_highlightView->animateBackgroundColor(m_mouseInTrackingArea ? highlightColor() : style::channelTile::iconPicker().fill.resting,
                                            kHighlightMilliseconds);
}

// ---- IconPickerViewController

IconPickerViewController::IconPickerViewController(QWidget* parent)
    : GridScreen(parent),
      m_collectionView(new CustomKeyEventColletionView(this)),
      m_cancelButton(new CustomButton(this)),
      m_progressIndicator(new CircularIndicatorView(this)),
      m_grayScaleFilterButton(new QCheckBox(this))
{
    setObjectName(QStringLiteral("IconPickerViewController"));
    resize(sheetSize);
    setMinimumSize(sheetSize);

    // Tiles and headers are made on demand from these registrations, under the same identifiers
    // the data source methods below ask for, so the two must match.
    m_collectionView->reusePool().registerItem(IconPickerCollectionViewItem::identifier, [] { return new IconPickerCollectionViewItem; });
    m_collectionView->reusePool().registerSupplementaryView(platform::SupplementaryElementKind::sectionHeader, HeaderView::identifier, [] {
        // This sheet uses only the header's title, so its edit button and icon are hidden once,
        // when the header is created.
        auto* header = new HeaderView;
        header->editButton()->hide();
        header->headerIconImageView()->hide();
        return header;
    });
    auto flow = std::make_unique<platform::CollectionViewFlowLayout>();
    flow->setItemSize(IconPickerCollectionViewItem::itemSize);
    flow->setMinimumInteritemSpacing(8);
    flow->setMinimumLineSpacing(8);
    flow->setSectionInset(QMarginsF(16, 8, 16, 16));
    m_collectionView->setCollectionViewLayout(std::move(flow));
    // Selection is how an icon gets chosen: it leads to didSelectItems().
    m_collectionView->setSelectable(true);
    m_collectionView->setAccessibleName(QStringLiteral("Icons"));
    m_collectionView->setFrameShape(QFrame::NoFrame);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the background painted by paintEvent() show behind the tiles.
    m_collectionView->viewport()->setAutoFillBackground(false);
    setHeaderHeight(headerHeight);
    giveKeyboardOnShow(m_collectionView);
    // Escape anywhere in the sheet is its Cancel.
    cancelOnEscape([this] { cancelButtonClicked(); });

    m_cancelButton->setText(QStringLiteral("Cancel"));
    m_cancelButton->setFixedSize(90, 28);
    m_progressIndicator->setBackgroundIsHidden(true);
    m_progressIndicator->setFixedSize(48, 48);
    // "&&": a single "&" would mark a shortcut letter and vanish from the title.
    m_grayScaleFilterButton->setText(QStringLiteral("Black && White"));
    // A starting state only; viewDidLoad() replaces it with the model's filter state when there is
    // a model.
    m_grayScaleFilterButton->setChecked(true);
    QPalette palette = m_grayScaleFilterButton->palette();
    palette.setColor(QPalette::WindowText, style::channelSheet().text);
    m_grayScaleFilterButton->setPalette(palette);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 0, 16, 0);
    bar->addWidget(m_grayScaleFilterButton);
    // The stretch keeps the check box at the left and pushes the indicator and Cancel to the
    // right.
    bar->addStretch();
    bar->addWidget(m_progressIndicator);
    bar->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 12);
    // The stretch factor gives the grid all the height the bar does not need.
    layout->addWidget(m_collectionView, 1);
    layout->addLayout(bar);

    connect(m_cancelButton, &QAbstractButton::clicked, this, &IconPickerViewController::cancelButtonClicked);
}

IconPickerViewController::~IconPickerViewController() = default;

void IconPickerViewController::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), backgroundColor());
}

void IconPickerViewController::showEvent(QShowEvent* event)
{
    // Comes before the base class handles the event, so the grid already has its data source and
    // content by then.
    loadViewIfNeeded();
    GridScreen::showEvent(event);
}

void IconPickerViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before the call, so that a nested call during viewDidLoad() returns at once and no
    // observer is added twice.
    m_viewLoaded = true;
    viewDidLoad();
}

void IconPickerViewController::viewDidLoad()
{
    // Done even without a model; the grid then has 0 sections and stays empty.
    serve(*m_collectionView);
    m_collectionView->reloadData();
    if (!m_viewModel)
        return;
    const QPointer<IconPickerViewController> self(this);
    m_disposeBag.add(m_viewModel->didChange().observe([self](platform::Void) {
        if (self)
            self->m_collectionView->reloadData();
    }));
    m_disposeBag.add(m_viewModel->processingIcons().observe([self](bool processing) {
        if (!self)
            return;
        // Visibility and animation change together, so the indicator does not go on animating
        // while hidden.
        self->m_progressIndicator->setVisible(processing);
        if (processing)
            self->m_progressIndicator->startAnimating();
        else
            self->m_progressIndicator->stopAnimating();
    }));
    platform::Property<GrayScaleFilterState> filter = m_viewModel->grayScaleFilterState();
    // The check box takes the model's state before the handler is connected, so setting it here
    // does not write the value straight back to the model.
    m_grayScaleFilterButton->setChecked(filter.value() == GrayScaleFilterState::on);
    // The handler works on its own copy of the property and needs neither the controller nor the
    // model pointer; "mutable" allows setValue() on that captured copy. A partly checked state is
    // ignored.
    connect(m_grayScaleFilterButton, &QCheckBox::stateChanged, this, [filter](int state) mutable {
        if (state == Qt::Checked)
            filter.setValue(GrayScaleFilterState::on);
        else if (state == Qt::Unchecked)
            filter.setValue(GrayScaleFilterState::off);
    });
}

// Reached from the button and from Escape alike. It only tells the model; nothing here closes the
// sheet, and without a model nothing happens.
void IconPickerViewController::cancelButtonClicked()
{
    if (m_viewModel)
        m_viewModel->cancel();
}

int IconPickerViewController::numberOfSections(const CollectionView&) const
{
    return m_viewModel ? int(m_viewModel->iconImageSections().size()) : 0;
}

int IconPickerViewController::numberOfItemsInSection(const CollectionView&, int section) const
{
    // Answers 0 for a missing model or a section out of range. itemForIndexPath() relies on this
    // for its own bounds check.
    if (!m_viewModel || section < 0 || section >= m_viewModel->iconImageSections().size())
        return 0;
    return int(m_viewModel->iconImageSections()[section].images.size());
}

platform::CollectionViewItem* IconPickerViewController::itemForIndexPath(CollectionView& collectionView, const IndexPath& indexPath)
{
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(IconPickerCollectionViewItem::identifier);
    if (auto* tile = qobject_cast<IconPickerCollectionViewItem*>(item)) {
        std::optional<IconPickerCollectionViewItemViewModel> model;
        // This one comparison also covers the model pointer and the section: in either bad case
        // the count is 0, so even item 0 fails and nothing is dereferenced.
        if (indexPath.item < numberOfItemsInSection(collectionView, indexPath.section))
            model = IconPickerCollectionViewItemViewModel{m_viewModel->iconImageSections()[indexPath.section].images[indexPath.item]};
        // An index path beyond the current sections gives a blank tile, not the icon a recycled
        // tile showed before.
        tile->setViewModel(std::move(model));
    }
    return item;
}

platform::CollectionReusableView* IconPickerViewController::viewForSupplementaryElement(CollectionView& collectionView,
                                                                                       platform::SupplementaryElementKind kind,
                                                                                       const IndexPath& indexPath)
{
    // The order matters: the model is checked before its sections are read. Other kinds of element
    // and sections past the end get no view.
    if (kind != platform::SupplementaryElementKind::sectionHeader || !m_viewModel
        || indexPath.section >= m_viewModel->iconImageSections().size())
        return nullptr;
    platform::CollectionReusableView* view = collectionView.reusePool().makeSupplementaryView(kind, HeaderView::identifier);
    // The title is set on every request, because a recycled header still carries the text of its
    // previous section.
    if (auto* header = qobject_cast<HeaderView*>(view))
        header->headerTitleLabel()->setText(m_viewModel->iconImageSections()[indexPath.section].headerTitle);
    return view;
}

void IconPickerViewController::didSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty() || !m_viewModel)
        return;
    const QPointer<IconPickerViewController> self(this);
    // Only the first path counts, so a selection of several tiles still chooses one icon.
    m_viewModel->selectIcon(indexPaths.front().section, indexPaths.front().item);
    // Handling the choice may destroy this sheet, and the grid is its child, so the grid is
    // touched only if the sheet still exists. Clearing the selection leaves no icon marked
    // afterwards.
    if (self)
        collectionView.deselectAll();
}

} // namespace lumivast
