/*
 * Shows the stored visits as a grid with a header for each section, and passes clicks, deletions
 * and "Clear All" to the view model. The constructor builds the grid, and setViewModel() then
 * binds the data: the grid's callbacks read the model's sections afresh, its refresh callback
 * leads to reload(), and its history state switches between the grid and the empty message.
 * Without a view model the grid has no sections. The screen does not close itself but asks its
 * delegate, which it holds weakly and may find gone.
 */
#include "LumivastStreamingAppKit/library/RecentsViewController.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/library/RecentsViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/keys/EscapeClaim.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;

namespace {

const StoryboardScene<RecentsViewController> scene(QStringLiteral("SiteSelector"));

} // namespace

// ---- RecentsCollectionViewItem

RecentsCollectionViewItem::RecentsCollectionViewItem(QWidget* parent) : HistoryRowItem(parent)
{
    // Connected once for the life of the view. The lambda reads m_viewModel at the time of the
    // click, so a reused row deletes the entry it shows now, not the one it was first made for.
    connect(this, &HistoryRowItem::deleteClicked, this, [this] {
        if (m_viewModel)
            m_viewModel->removeFromHistory();
    });
}

RecentsCollectionViewItem::~RecentsCollectionViewItem() = default;

void RecentsCollectionViewItem::configure(std::shared_ptr<RecentsCollectionViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    if (!m_viewModel)
        return;
    setTexts(m_viewModel->historyEntry().navigation.displayName(), m_viewModel->detailText());
    const QPointer<RecentsCollectionViewItem> self(this);
    // Holding the old model strongly makes the comparison below reliable: while the callback
    // exists, no new model can be allocated at the same address and be taken for this one.
    const std::shared_ptr<RecentsCollectionViewModel> shown = m_viewModel;
    m_viewModel->loadIcon([self, shown](const QImage& image) {
        // A reused row shows another entry by now.
        if (self && self->m_viewModel == shown)
            self->setIcon(image);
    });
}

void RecentsCollectionViewItem::prepareForReuse()
{
    HistoryRowItem::prepareForReuse();
    // Without this, an icon still loading for the old entry would pass the check in configure()
    // and land on the row after it was cleared.
    m_viewModel.reset();
}

// ---- RecentsCollectionViewHeader

RecentsCollectionViewHeader::RecentsCollectionViewHeader(QWidget* parent)
    : platform::CollectionReusableView(parent), m_titleLabel(new QLabel(this))
{
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    style::apply(*m_titleLabel, style::recents().header);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 8, 24, 4);
    layout->addWidget(m_titleLabel, 0, Qt::AlignBottom | Qt::AlignLeft);
}

void RecentsCollectionViewHeader::setTitle(const QString& title)
{
    // A left-to-right isolate: the text's own order inside, the label's alignment outside.
    constexpr QChar leftToRightIsolate(0x2066);
    constexpr QChar popDirectionalIsolate(0x2069);
    m_titleLabel->setText(leftToRightIsolate + title + popDirectionalIsolate);
}

// ---- RecentsViewController

RecentsViewController::RecentsViewController(QWidget* parent)
    : GridScreen(parent), m_recentsCollectionView(new CustomKeyEventColletionView(this)), m_emptyRecentSitesView(new QWidget(this))
{
    setObjectName(QStringLiteral("RecentsViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_recentsCollectionView);
    // Both views share one layout. The state handler in bindViewModel() shows one and hides the
    // other, and the visible one takes the whole screen.
    layout->addWidget(m_emptyRecentSitesView);

    auto* emptyLayout = new QVBoxLayout(m_emptyRecentSitesView);
    auto* emptyLabel = new QLabel(QStringLiteral("No recent history"), m_emptyRecentSitesView);
    emptyLabel->setObjectName(QStringLiteral("emptyRecentSitesLabel"));
    style::apply(*emptyLabel, style::recents().empty);
    emptyLayout->addWidget(emptyLabel, 0, Qt::AlignCenter);
    m_emptyRecentSitesView->hide();

    CustomKeyEventColletionView* grid = m_recentsCollectionView;
    grid->setObjectName(QStringLiteral("recentsCollectionView"));
    grid->setAccessibleName(QStringLiteral("History"));
    // itemForIndexPath() and viewForSupplementaryElement() ask the pool for views by these
    // identifiers, so a view must be registered here before the grid first loads.
    grid->reusePool().registerItem(RecentsCollectionViewItem::identifier, [] { return new RecentsCollectionViewItem; });
    grid->reusePool().registerSupplementaryView(platform::SupplementaryElementKind::sectionHeader, RecentsCollectionViewHeader::identifier,
                                                [] { return new RecentsCollectionViewHeader; });
    auto flow = std::make_unique<platform::CollectionViewFlowLayout>();
    flow->setSectionInset(sectionInsets);
    flow->setMinimumLineSpacing(lineSpacing);
    flow->setMinimumInteritemSpacing(0);
    // The grid takes the layout over and `flow` is null afterwards, so its spacing and insets have
    // to be set above.
    grid->setCollectionViewLayout(std::move(flow));
    grid->setSelectable(true);
    setHeaderHeight(headerHeight);
    serve(*grid);
    grid->useDarkPageLook();
    giveKeyboardOnShow(grid);
    // Escape closes this screen only, not the selector under it.
    cancelOnEscape([this] { closeButtonClicked(); });
}

RecentsViewController::~RecentsViewController() = default;

void RecentsViewController::setViewModel(std::shared_ptr<RecentsViewControllerViewModel> viewModel)
{
    // Comes before the new model is bound, so that the old history's state no longer switches the
    // views of a screen that shows another.
    m_disposeBag.dispose();
    m_viewModel = std::move(viewModel);
    bindViewModel();
}

void RecentsViewController::bindViewModel()
{
    if (!m_viewModel)
        return;
    // Both callbacks are handed to the view model, which is shared and may outlive the screen.
    // They hold a QPointer and check it instead of capturing `this`.
    const QPointer<RecentsViewController> self(this);
    m_viewModel->refresh = [self] {
        if (self)
            self->reload();
    };
    m_disposeBag.add(m_viewModel->recentHistoryState().observe([self](const RecentHistoryState& state) {
        if (!self)
            return;
        // Every state other than loaded counts as empty: the message shows, the grid hides and
        // "Clear All" is disabled.
        const bool loaded = state == RecentHistoryState::loaded;
        self->m_emptyRecentSitesView->setVisible(!loaded);
        self->m_recentsCollectionView->setVisible(loaded);
        // This may be the call that creates the button, so its enabled state is right before a
        // toolbar asks for it.
        self->clearAllButton()->setEnabled(loaded);
    }));
    // Draws the rows the model already holds, without waiting for its first refresh.
    m_recentsCollectionView->reloadData();
}

void RecentsViewController::reload()
{
    if (!m_viewModel)
        return;
    // No value, or a section past those the grid has, leads to the full reload below.
    const std::optional<int> section = m_viewModel->sectionToReload();
    // A single deletion reloads its day alone: the rows of that day are made anew, the others
    // keep their views (and their icons).
    if (section && *section < m_recentsCollectionView->numberOfSections()) {
        // The old paths are counted by the grid and the fresh ones by the view model. If a day of
        // three visits lost one, items 0 to 2 are deleted and items 0 and 1 inserted.
        QList<IndexPath> old;
        for (int item = 0; item < m_recentsCollectionView->numberOfItemsInSection(*section); ++item)
            old.append({*section, item});
        QList<IndexPath> fresh;
        // value() gives an empty section for an index past the end, so nothing is inserted then.
        for (int item = 0; item < m_viewModel->sections().value(*section).entries.size(); ++item)
            fresh.append({*section, item});
        // One batch swaps the day's rows as a single change, rather than emptying the day first
        // and filling it after.
        m_recentsCollectionView->performBatchUpdates([&] {
            m_recentsCollectionView->deleteItems(old);
            m_recentsCollectionView->insertItems(fresh);
        });
    } else {
        m_recentsCollectionView->reloadData();
    }
}

CustomHiglightButton* RecentsViewController::closeButton() const
{
    // Made on first use and then kept, so each call gives the same button with a single
    // connection. The member is mutable because the const items() gets here, and the const_cast
    // below is needed because the slot is not const.
    if (!m_closeButton.get()) {
        auto* button = new CustomHiglightButton;
        button->setObjectName(QStringLiteral("recentsCloseButton"));
        button->setText(QStringLiteral("Close"));
        button->setFixedSize(80, 30);
        auto* self = const_cast<RecentsViewController*>(this);
        connect(button, &QAbstractButton::clicked, self, &RecentsViewController::closeButtonClicked);
        m_closeButton.reset(button);
    }
    return m_closeButton.get();
}

CustomHiglightButton* RecentsViewController::clearAllButton() const
{
    // Made on demand and kept in the same way as the close button.
    if (!m_clearAllButton.get()) {
        auto* button = new CustomHiglightButton;
        button->setObjectName(QStringLiteral("clearAllButton"));
        button->setText(QStringLiteral("Clear All"));
        button->setFixedSize(80, 30);
        auto* self = const_cast<RecentsViewController*>(this);
        connect(button, &QAbstractButton::clicked, self, &RecentsViewController::clearAllButtonClicked);
        m_clearAllButton.reset(button);
    }
    return m_clearAllButton.get();
}

QList<QAbstractButton*> RecentsViewController::items() const
{
    return {closeButton()};
}

QList<QAbstractButton*> RecentsViewController::rightBarButtonItems() const
{
    return {clearAllButton()};
}

void RecentsViewController::clearAllButtonClicked()
{
    // Nothing is redrawn here. The screen relies on the model's refresh callback and history state
    // to follow the change.
    if (m_viewModel)
        m_viewModel->clearAllHistory();
}

void RecentsViewController::closeButtonClicked()
{
    // The Close button and Escape both end here. If the delegate is gone, the screen stays as it
    // is.
    if (RecentsViewControllerDelegate* delegate = m_delegate.get())
        delegate->recentsViewControllerDidRequestClose();
}

bool RecentsViewController::event(QEvent* event)
{
    // Escape is this screen's before it is the selector's (whose window closes on it as a shortcut).
    if (platform::claimEscapeBeforeShortcuts(event))
        return true;
    // The base class dispatches the rest, including the calls to paintEvent() and hideEvent()
    // below, so unclaimed events must be passed on.
    return GridScreen::event(event);
}

void RecentsViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), style::recents().background);
}

void RecentsViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window hides nothing the user closed.
    if (event->spontaneous())
        return;
    // Reached whenever the program hides the screen or a parent of it. A delegate that hides the
    // screen on a close request therefore gets this call as well, while handling that request.
    if (RecentsViewControllerDelegate* delegate = m_delegate.get())
        delegate->recentsViewControllerWillDisappear();
}

int RecentsViewController::numberOfSections(const CollectionView&) const
{
    return m_viewModel ? int(m_viewModel->sections().size()) : 0;
}

int RecentsViewController::numberOfItemsInSection(const CollectionView&, int section) const
{
    // value() returns an empty section for an index past the end, so an outdated section counts 0
    // rows instead of reading outside the list.
    return m_viewModel ? int(m_viewModel->sections().value(section).entries.size()) : 0;
}

platform::CollectionViewItem* RecentsViewController::itemForIndexPath(CollectionView& collectionView, const IndexPath& indexPath)
{
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(RecentsCollectionViewItem::identifier);
    auto* row = qobject_cast<RecentsCollectionViewItem*>(item);
    // The grid is still handed the pooled view, only without an entry in it.
    if (!row || !m_viewModel)
        return item;
    const QList<RecentHistorySection>& sections = m_viewModel->sections();
    // Guards against a path the model no longer has. An index equal to the size is already
    // outside: three entries allow items 0 to 2.
    if (indexPath.section >= sections.size() || indexPath.item >= sections[indexPath.section].entries.size())
        return item;
    auto rowModel = std::make_shared<RecentsCollectionViewModel>(sections[indexPath.section].entries[indexPath.item], m_viewModel->resolver());
    // Set before configure(), so the row never holds a model whose delegate is missing. The
    // reference is weak, so rows do not keep the screen's model alive.
    rowModel->setDelegate(m_viewModel->weakReference());
    row->configure(std::move(rowModel));
    return item;
}

platform::CollectionReusableView* RecentsViewController::viewForSupplementaryElement(CollectionView& collectionView,
                                                                                   platform::SupplementaryElementKind kind,
                                                                                   const IndexPath& indexPath)
{
    // Section headers are the only supplementary views registered, so any other kind gets none.
    if (kind != platform::SupplementaryElementKind::sectionHeader || !m_viewModel)
        return nullptr;
    platform::CollectionReusableView* view = collectionView.reusePool().makeSupplementaryView(kind, RecentsCollectionViewHeader::identifier);
    // A section past the end gives a default one, whose title is used as it is.
    if (auto* header = qobject_cast<RecentsCollectionViewHeader*>(view))
        header->setTitle(m_viewModel->sections().value(indexPath.section).title);
    return view;
}

void RecentsViewController::didSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    // Only the first path is opened, even when several are reported.
    if (m_viewModel)
        m_viewModel->openEntry(indexPaths.first().section, indexPaths.first().item);
    // A click here is an action, not a lasting choice, so the selection is cleared and the same
    // visit can be picked again.
    collectionView.deselectAll();
    // Told last, because the delegate may close the screen in response; nothing after this touches
    // the grid.
    if (RecentsViewControllerDelegate* delegate = m_delegate.get())
        delegate->recentsViewControllerDidOpenHistoryEntry();
}

// The 72 taken off the width is the sum of the side insets, 48 and 24, so each row fills its line:
// a viewport 600 wide gives rows of 528 by 28. Under 72 the width stops at 0 instead of turning
// negative. A change to the left or right of sectionInsets needs the same change in rowWidthInset.
std::optional<QSizeF> RecentsViewController::sizeForItem(CollectionView& collectionView, const IndexPath&)
{
    return QSizeF(std::max<qreal>(0, collectionView.viewport()->width() - rowWidthInset), rowHeight);
}

} // namespace lumivast
