/*
 * Shows the model's tiles in a scrolling grid and hands the Edit button, drags and drops on to
 * that model. Control runs in a loop: a request changes the model or the edit mode, and the
 * callbacks installed by bindViewModel() bring the result back to the grid and the button. The
 * model therefore has to be set before bindViewModel() is called. The index paths stored when a
 * drag begins mark it as this grid's own until it ends, and a drop is refused without them.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewController.h"

#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItem.h"
#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"

#include <QMimeData>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;

namespace {

// LVChannelSelectorControllerFactory passes the same string to instantiate(), so the two have to
// be changed together.
const StoryboardScene<ChannelSelectorViewController> scene(QStringLiteral("SiteSelector"));

// A point as the console lines have always shown it: "(12.0, 40.5)".
QString pointText(const QPointF& point)
{
    const auto number = [](qreal value) {
        // The 'g' format drops trailing zeros, so 12 comes out as "12" and gets ".0" added, while
        // 40.5 stays as it is. Exponent forms such as "1e+20", infinities and NaN are left alone,
        // as a suffix would garble them.
        QString text = QString::number(value, 'g', 15);
        if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf") && !text.contains(u"nan"))
            text += QStringLiteral(".0");
        return text;
    };
    return QStringLiteral("(%1, %2)").arg(number(point.x()), number(point.y()));
}

} // namespace

ChannelSelectorViewController::ChannelSelectorViewController(QWidget* parent)
    : GridScreen(parent), m_channelSelectorCollectionView(new CustomKeyEventColletionView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_channelSelectorCollectionView);

    CustomKeyEventColletionView* grid = m_channelSelectorCollectionView;
    grid->setAccessibleName(QStringLiteral("Channels"));
    grid->reusePool().registerItem(ChannelSelectorCollectionViewItem::identifier, [] { return new ChannelSelectorCollectionViewItem; });
    auto flow = std::make_unique<CenteringCollectionViewFlowLayout>();
    flow->setItemSize(ChannelSelectorCollectionViewItem::itemSize);
    // The side room is part of the layout, while the room above and below is set on the scroller
    // at the end of the constructor. In a grid 700 wide, 700 - 120 = 580 is left, enough for five
    // tiles of 112.
    flow->setSectionInset(QMarginsF(sideInset, 0, sideInset, 0));
    flow->setMinimumInteritemSpacing(0);
    flow->setMinimumLineSpacing(0);
    grid->setCollectionViewLayout(std::move(flow));
    serve(*grid);
    // Clear all through: the selector's own background shows.
    grid->viewport()->setAutoFillBackground(false);
    grid->useLightScroller();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->scrolling().setContentInsets(QMarginsF(0, topContentInset, 0, bottomContentInset));
}

ChannelSelectorViewController::~ChannelSelectorViewController() = default;

EditButton* ChannelSelectorViewController::editButton() const
{
    // Made on demand even from const callers, which is why the member is mutable and the page is
    // cast to non-const for the click handler. With the page as the connection's context, Qt drops
    // the connection when the page is destroyed.
    if (!m_editButton.get()) {
        auto* button = new EditButton;
        button->setText(QStringLiteral("Edit"));
        button->setFixedSize(66, 30);
        auto* self = const_cast<ChannelSelectorViewController*>(this);
        connect(button, &QAbstractButton::clicked, self, [self] { self->editButtonClicked(); });
        m_editButton.reset(button);
    }
    return m_editButton.get();
}

QList<QAbstractButton*> ChannelSelectorViewController::items() const
{
    return {editButton()};
}

void ChannelSelectorViewController::bindViewModel()
{
    if (!m_viewModel)
        return;
    // The model is shared and may outlive the page, so its callbacks hold a QPointer and do
    // nothing once the page is gone.
    const QPointer<ChannelSelectorViewController> self(this);
    m_viewModel->refresh = [self] {
        if (self)
            self->reload();
    };
    m_disposeBag.add(m_viewModel->editMode().observe([self](const EditMode& mode) {
        if (!self)
            return;
        EditButton* button = self->editButton();
        button->setEditModeOn(mode == EditMode::on);
        button->updateAppearance();
    }));
    // Comes last so that a rebuild caused by the fetch already finds the refresh callback in
    // place.
    m_viewModel->fetchChannels();
}

void ChannelSelectorViewController::reload()
{
    m_channelSelectorCollectionView->reloadData();
    // The layout is brought up to date before the geometry is announced and the delegate called,
    // so that neither works from the sizes of the old tiles.
    m_channelSelectorCollectionView->layoutIfNeeded();
    m_channelSelectorCollectionView->updateGeometry();
    if (ChannelSelectorViewControllerDelegate* delegate = m_delegate.get())
        delegate->contentSizeDidChange();
}

void ChannelSelectorViewController::editButtonClicked()
{
    if (!m_viewModel)
        return;
    platform::Property<EditMode> editMode = m_viewModel->editMode();
    // Only the property changes here; the button's look follows through the observer set in
    // bindViewModel(), as it does when the mode is switched elsewhere.
    editMode.setValue(editMode.value() == EditMode::on ? EditMode::off : EditMode::on);
}

void ChannelSelectorViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_channelSelectorCollectionView->scrolling().scrollToItems({IndexPath{0, 0}}, CollectionView::ScrollPosition::top);
}

// ---- tiles -------------------------------------------------------------------------------------

int ChannelSelectorViewController::numberOfItemsInSection(const CollectionView&, int) const
{
    // The section is ignored, as the grid has just one. A count of 0 without a model also means
    // there is no tile to make, so itemForIndexPath() has no need to test for a null model.
    return m_viewModel ? int(m_viewModel->selectorChannels().size()) : 0;
}

platform::CollectionViewItem* ChannelSelectorViewController::itemForIndexPath(CollectionView& collectionView,
                                                                               const IndexPath& indexPath)
{
    return ChannelSelectorCollectionViewItem::make(collectionView, indexPath, m_viewModel.get());
}

// ---- dragging and dropping -----------------------------------------------------------------------

bool ChannelSelectorViewController::canDragItems(CollectionView&, const QList<IndexPath>& indexPaths)
{
    return m_viewModel && m_viewModel->canDragItems(indexPaths);
}

QMimeData* ChannelSelectorViewController::pasteboardWriterForItem(CollectionView&, const IndexPath& indexPath)
{
    if (!m_viewModel)
        return nullptr;
    const QList<ChannelCollectionViewItem>& tiles = m_viewModel->selectorChannels();
    if (indexPath.item < 0 || indexPath.item >= tiles.size())
        return nullptr;
    // A tile without a channel, such as the add tile, yields no data and so cannot be dragged.
    const Channel* channel = tiles[indexPath.item].asChannel();
    if (!channel)
        return nullptr;
    auto* data = new QMimeData;
    data->setText(uuidText(channel->id));
    return data;
}

void ChannelSelectorViewController::draggingSessionWillBegin(CollectionView&, const QPointF& screenPoint,
                                                             const QList<IndexPath>& indexPaths)
{
    // These paths, not the text on the pasteboard, tell acceptDrop() which tiles to move.
    m_dragginIndexPaths = indexPaths;
    platform::standardOutput(QStringLiteral("DRAG ") + pointText(screenPoint));
}

void ChannelSelectorViewController::draggingSessionEnded(CollectionView&, const QPointF&, Qt::DropAction)
{
    // Cleared whatever the outcome of the drag; paths left behind would let a later drag from
    // elsewhere pass as this grid's own.
    m_dragginIndexPaths.clear();
}

Qt::DropAction ChannelSelectorViewController::validateDrop(CollectionView&, const platform::CollectionViewDropInfo& info,
                                                           platform::CollectionViewDropTarget&)
{
    platform::standardOutput(QStringLiteral("DRAG ") + pointText(info.windowLocation));
    // Only this grid's own tiles are moved; anything else dragged in would be refused at the drop.
    if (!m_viewModel || m_dragginIndexPaths.isEmpty() || !info.mimeData || !info.mimeData->hasText())
        return Qt::IgnoreAction;
    // The proposed target is neither checked nor changed here. Whether a tile may go there is
    // decided by moveChannel() at the drop, which can still refuse it.
    return Qt::MoveAction;
}

bool ChannelSelectorViewController::acceptDrop(CollectionView&, const platform::CollectionViewDropInfo&,
                                               const platform::CollectionViewDropTarget& target)
{
    if (m_dragginIndexPaths.isEmpty() || !m_viewModel)
        return false;
    // The model pointer and the path list are both copied, so the loop keeps valid objects even if
    // a move leads to a reload, a new model or a cleared drag.
    const std::shared_ptr<ChannelSelectorViewControllerViewModel> model = m_viewModel;
    for (const IndexPath& source : QList<IndexPath>(m_dragginIndexPaths)) {
        // The first refusal ends the drop, and moves already made stay. With three sources and the
        // second refused, the first has moved, the third is not tried and the result is false.
        if (!model->moveChannel(source, target.indexPath))
            return false;
    }
    return true;
}

} // namespace lumivast
