/*
 * Shows file rows in a list view and turns mouse, keyboard and screen reader input into selections
 * and deletions on the view model. reloadData() copies the view model's entries into
 * FileListModel, and row numbers refer to that copy until the next reload. An event filter on the
 * list view and its viewport handles clicks, hovering and Return, with rowRect() as the common
 * geometry for hit tests, repaints and accessibility. Row tints are kept per row in a map that
 * short animations write to. The accessible classes mirror the rows and act through openRow() and
 * deleteRow().
 */
#include "LumivastStreamingAppKit/library/ModernFilesBrowserViewController.h"

#include "LumivastStreamingAppKit/library/FileCollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <mutex>
#include <utility>

namespace lumivast {

// The rows the list shows: the view model's, as they were at the last reload.
class FileListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const QList<FileListingEntry>& rows() const { return m_rows; }
    // The swap has to happen between the two reset calls: they make attached views drop their
    // indexes and layout, which would otherwise refer to the old rows.
    void setRows(QList<FileListingEntry> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    // No role returns anything; the content of a row is read through rows() instead.
    QVariant data(const QModelIndex&, int) const override { return {}; }

private:
    QList<FileListingEntry> m_rows;
};

namespace {

// One drawn row as a screen reader meets it: an item of the list, read by its title, whose
// actions are what a click on it (and on its delete button, in edit mode) does.
class FileRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps a row number and not an entry, so after a reload the same object speaks for whatever
    // is then in that row.
    FileRowAccessible(ModernFilesBrowserViewController* list, int row) : m_list(list), m_row(row) {}

    // The list pointer turns null when the widget is destroyed, and a shorter listing can leave
    // this row past the end; a screen reader may still hold the object in both cases.
    bool isValid() const override { return m_list && m_row < m_list->model()->rowCount(); }
    // A row is drawn and not a widget, so there is no object to return. Its window and parent are
    // found through the list.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list->collectionView()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        const std::shared_ptr<FileCollectionViewItemViewModel> cell = cellViewModel();
        if (!cell)
            return {};
        switch (kind) {
        case QAccessible::Name:
            return cell->title();
        case QAccessible::Description:
            return cell->detail();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        QWidget* viewport = m_list->collectionView()->viewport();
        const QRect body = m_list->rowRect(m_row);
        // rowRect() is in viewport coordinates, while accessibility wants screen coordinates.
        return QRect(viewport->mapToGlobal(body.topLeft()), body.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        QListView* view = m_list->collectionView();
        state.focusable = true;
        // Both conditions are needed: the list keeps its current row while another widget has the
        // focus.
        state.focused = view->hasFocus() && view->currentIndex().row() == m_row;
        state.offscreen = !view->viewport()->rect().intersects(m_list->rowRect(m_row));
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result is a void pointer: the action interface is the
        // second base class, and its address within the object differs from that of the object
        // itself.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        // Pressing is offered for each row, deleting only while the row shows its delete button.
        QStringList names{pressAction()};
        const std::shared_ptr<FileCollectionViewItemViewModel> cell = cellViewModel();
        if (cell && cell->showsDeleteButton())
            names << FileCollectionViewItem::deleteButtonTitle;
        return names;
    }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        // A delete request may arrive after edit mode has ended; deleteRow() checks the button
        // again and then does nothing.
        if (name == pressAction())
            m_list->openRow(m_row);
        else if (name == FileCollectionViewItem::deleteButtonTitle)
            m_list->deleteRow(m_row);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        return name == pressAction() ? QStringList{QStringLiteral("Return")} : QStringList();
    }

private:
    std::shared_ptr<FileCollectionViewItemViewModel> cellViewModel() const
    {
        return isValid() ? m_list->cellViewModel(m_row) : nullptr;
    }

    QPointer<ModernFilesBrowserViewController> m_list;
    int m_row;
};

// The list as a screen reader meets it: its drawn rows are its items, in order. The keys'
// focus moving from row to row is told with the row's index, which is its child here too.
class FileListAccessible : public QAccessibleWidget {
public:
    FileListAccessible(QListView* view, ModernFilesBrowserViewController* list)
        : QAccessibleWidget(view, QAccessible::List), m_list(list)
    {
    }
    ~FileListAccessible() override
    {
        // The rows have no QObject whose destruction would end their registration, so the list has
        // to remove the ones it registered.
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return m_list ? m_list->model()->rowCount() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A row asked for again gets the same interface back, which lets indexOfChild() recognize
        // it by its address.
        if (const auto known = m_rows.constFind(index); known != m_rows.cend())
            return QAccessible::accessibleInterface(*known);
        auto* row = new FileRowAccessible(m_list, index);
        // Registering hands the new object over to QAccessible; just its id is kept here, and the
        // destructor gives it back.
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
            // A row made for a longer listing stays in the map after the list gets shorter; with 3
            // rows left, the object for row 5 is reported as no child.
            if (QAccessible::accessibleInterface(row.value()) == child)
                return row.key() < childCount() ? row.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!m_list)
            return nullptr;
        QWidget* viewport = m_list->collectionView()->viewport();
        const QPoint point = viewport->mapFromGlobal(QPoint(x, y));
        // Tests the drawn bodies, so a point between two rows finds nothing.
        for (int row = 0; row < childCount(); ++row) {
            if (m_list->rowRect(row).contains(point))
                return child(row);
        }
        return nullptr;
    }
    QString text(QAccessible::Text kind) const override
    {
        const QString usual = QAccessibleWidget::text(kind);
        // A list without a name of its own is announced by the title of its window.
        if (kind == QAccessible::Name && usual.isEmpty())
            return m_list ? m_list->window()->windowTitle() : QString();
        return usual;
    }

private:
    QPointer<ModernFilesBrowserViewController> m_list;
    // Made as a screen reader asks for them; each stays valid while its row is listed.
    mutable QHash<int, QAccessible::Id> m_rows;
};

QAccessibleInterface* accessibleFileListFactory(const QString& className, QObject* object)
{
    // Returning null passes the object on to the next factory. Qt asks again for each base class
    // name, so a subclass of QListView gets here too.
    if (className != QLatin1String(QListView::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<QListView*>(object);
    auto* list = view ? qobject_cast<ModernFilesBrowserViewController*>(view->parentWidget()) : nullptr;
    // Other list views in the application fail this test and keep their usual interface.
    return list && list->collectionView() == view ? new FileListAccessible(view, list) : nullptr;
}

} // namespace

QColor ModernFilesBrowserViewController::hoverColor()
{
    return style::files().hover;
}

QColor ModernFilesBrowserViewController::pressedColor()
{
    return style::files().pressed;
}

ModernFilesBrowserViewController::ModernFilesBrowserViewController(QWidget* parent)
    : QWidget(parent), m_collectionView(new QListView(this)), m_model(new FileListModel(this)), m_itemDelegate(new FileCollectionViewItem(*this, *this))
{
    // Factories installed later are asked first, so this one comes before the list view's own.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleFileListFactory); });
    setObjectName(QStringLiteral("ModernFilesBrowserViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_collectionView);

    m_collectionView->setFrameShape(QFrame::NoFrame);
    // Nothing is ever selected in Qt's sense; the current index alone marks the row the keys act
    // on.
    m_collectionView->setSelectionMode(QAbstractItemView::NoSelection);
    m_collectionView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_collectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collectionView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_collectionView->setResizeMode(QListView::Adjust);
    // Without tracking, move events come only while a button is held, and the hover tint could not
    // follow the pointer.
    m_collectionView->setMouseTracking(true);
    QPalette clear = m_collectionView->palette();
    clear.setColor(QPalette::Base, style::palette::clear());
    m_collectionView->setPalette(clear);
    m_collectionView->viewport()->setAutoFillBackground(false);
    m_collectionView->setModel(m_model);
    m_collectionView->setItemDelegate(m_itemDelegate);
    // Mouse events arrive at the viewport and key events at the list view itself, so the filter is
    // needed on both.
    m_collectionView->viewport()->installEventFilter(this);
    m_collectionView->installEventFilter(this);
    // Its rows show which of them the keys act on.
    platform::FocusRing::setDrawnByWidget(m_collectionView);
}

ModernFilesBrowserViewController::~ModernFilesBrowserViewController() = default;

void ModernFilesBrowserViewController::setViewModel(std::shared_ptr<FilesBrowserViewModel> viewModel)
{
    // The old observation ends before the view model is replaced, so the former one no longer
    // repaints this list. The rows stay as they are until reloadData() is called.
    m_disposeBag.dispose();
    m_viewModel = std::move(viewModel);
    if (!m_viewModel)
        return;
    // A guarded pointer, captured by value, makes the callback harmless once the viewport is gone.
    QPointer<QWidget> viewport = m_collectionView->viewport();
    m_disposeBag.add(m_viewModel->editMode().observe([viewport](EditMode) {
        if (viewport)
            viewport->update();
    }));
}

void ModernFilesBrowserViewController::reloadData()
{
    // Without a view model the list becomes empty.
    m_model->setRows(m_viewModel ? m_viewModel->items() : QList<FileListingEntry>());
    // The keys go on from the top of the new listing.
    if (m_model->rowCount() > 0)
        m_collectionView->setCurrentIndex(m_model->index(0));
    // Tints and the pressed and hovered rows are stored by number, and the numbers now mean other
    // entries. A button pressed before the reload and released after it therefore selects nothing.
    clearRowBackgrounds();
    m_pressedRow = -1;
    m_hoveredRow = -1;
    QWidget* viewport = m_collectionView->viewport();
    const QPoint pointer = viewport->mapFromGlobal(QCursor::pos());
    // A pointer at rest sends no move event, so the row now under it is looked up here.
    if (viewport->isVisible() && viewport->rect().contains(pointer)) {
        // The reset leaves the layout for later; it has to be done now, since rowAt() depends on
        // where the rows lie.
        m_collectionView->doItemsLayout();
        setHoveredRow(rowAt(pointer));
    }
}

QAbstractListModel* ModernFilesBrowserViewController::model() const
{
    return m_model;
}

std::shared_ptr<FileCollectionViewItemViewModel> ModernFilesBrowserViewController::cellViewModel(int row) const
{
    // Null without a view model or for a row outside the listing, so callers test the result. Each
    // call makes a new object from the entry copied at the last reload, with the edit mode taken
    // from the view model.
    if (!m_viewModel || row < 0 || row >= m_model->rowCount())
        return nullptr;
    return std::make_shared<FileCollectionViewItemViewModel>(m_model->rows().at(row), m_viewModel->editMode(),
                                                             m_viewModel->FileCollectionViewItemViewModelDelegate::weakReference());
}

QRect ModernFilesBrowserViewController::rowRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    // visualRect() moves with scrolling, so the result holds only for the present scroll position.
    // The item is first stretched over the full viewport width and then cut down to its body by
    // the delegate class.
    QRect extent = m_collectionView->visualRect(m_model->index(row));
    extent.setLeft(0);
    extent.setWidth(m_collectionView->viewport()->width());
    return FileCollectionViewItem::rowBody(extent, row);
}

QRect ModernFilesBrowserViewController::deleteButtonRect(int row) const
{
    const QRect body = rowRect(row);
    // An invalid row gives an empty rectangle, which contains no point.
    return body.isEmpty() ? QRect() : FileCollectionViewItem::deleteButtonRect(body);
}

QColor ModernFilesBrowserViewController::rowBackground(int row) const
{
    // A row missing from the map is clear, so just the tinted rows need an entry.
    return m_rowBackgrounds.value(row, style::palette::clear());
}

int ModernFilesBrowserViewController::rowAt(const QPoint& point) const
{
    const QModelIndex index = m_collectionView->indexAt(point);
    // indexAt() goes by the whole item, while the body may be smaller; a point in the margin
    // counts as no row.
    if (!index.isValid() || !rowRect(index.row()).contains(point))
        return -1;
    return index.row();
}

void ModernFilesBrowserViewController::setHoveredRow(int row)
{
    // Moves within one row end here; otherwise each of them would restart the animation.
    if (row == m_hoveredRow)
        return;
    const int left = m_hoveredRow;
    m_hoveredRow = row;
    // Going from row 2 to row 5 fades 2 out and 5 in. Leaving the list passes -1, and then just
    // the old row fades.
    if (left >= 0)
        animateRowBackground(left, style::palette::clear(), hoverAnimationMs);
    if (row >= 0)
        animateRowBackground(row, hoverColor(), hoverAnimationMs);
}

void ModernFilesBrowserViewController::animateRowBackground(int row, const QColor& target, int milliseconds)
{
    // One animation per row: two running at once would write different colours in turn. An
    // animation stopped before its end does not emit finished, so the old one cannot remove the
    // entry of its successor.
    if (QPointer<QVariantAnimation> running = m_rowAnimations.take(row))
        running->stop();
    auto* animation = new QVariantAnimation(this);
    // Starts from the colour the row has at this moment, so an interrupted fade goes on without a
    // jump.
    animation->setStartValue(rowBackground(row));
    animation->setEndValue(target);
    animation->setDuration(milliseconds);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, row](const QVariant& value) {
        m_rowBackgrounds.insert(row, value.value<QColor>());
        m_collectionView->viewport()->update(rowRect(row));
    });
    connect(animation, &QVariantAnimation::finished, this, [this, row, target] {
        m_rowAnimations.remove(row);
        // A clear row needs no entry; dropping it keeps the map down to the tinted rows.
        if (target.alpha() == 0)
            m_rowBackgrounds.remove(row);
    });
    // Entered before the start, because an animation with a duration of 0 finishes inside start(),
    // and its handler must find the entry to remove.
    m_rowAnimations.insert(row, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModernFilesBrowserViewController::clearRowBackgrounds()
{
    // The map is emptied first, so a handler that runs while an animation stops cannot change the
    // container being looped over. The animations delete themselves, hence the check for null.
    const QHash<int, QPointer<QVariantAnimation>> running = std::exchange(m_rowAnimations, {});
    for (const QPointer<QVariantAnimation>& animation : running) {
        if (animation)
            animation->stop();
    }
    m_rowBackgrounds.clear();
}

// Returning true keeps an event from the list view; what goes to the base class still reaches it,
// as the Up and Down keys and the mouse moves do.
bool ModernFilesBrowserViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_collectionView) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // With no current row, as in an empty list, row() is -1 and select() ignores it.
                select(m_collectionView->currentIndex().row());
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_collectionView->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        setHoveredRow(rowAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        break;
    case QEvent::Leave:
        // No move event follows once the pointer is outside, so the tint is taken off here.
        setHoveredRow(-1);
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses of the other buttons are swallowed as well, so they do not change the current
        // row.
        if (mouse->button() != Qt::LeftButton)
            return true;
        m_collectionView->setFocus(Qt::MouseFocusReason);
        // The list view does not see this press, so the current row is set here. A press beside
        // the rows stores -1 and leaves the current row alone.
        m_pressedRow = rowAt(mouse->position().toPoint());
        if (m_pressedRow >= 0) {
            m_collectionView->setCurrentIndex(m_model->index(m_pressedRow));
            animateRowBackground(m_pressedRow, pressedColor(), pressAnimationMs);
        }
        return true;
    }
    // The second click of a double click selects nothing more: the first one already moved on.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            release(mouse->position().toPoint());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ModernFilesBrowserViewController::release(const QPoint& point)
{
    // The pressed row is cleared before anything is selected or deleted, since either may lead to
    // a reload, and each press counts for one release.
    const int pressed = std::exchange(m_pressedRow, -1);
    const int row = rowAt(point);
    // A click needs both ends on the same row: pressed on 3 and released on 4 does nothing. The
    // test for a negative row is needed too, because a press and release both beside the rows
    // would compare equal as -1.
    if (row < 0 || row != pressed)
        return;
    const std::shared_ptr<FileCollectionViewItemViewModel> cell = cellViewModel(row);
    // The button lies within the row, so it is tested first and returns; a click elsewhere on the
    // row selects it even while the button is shown.
    if (cell && cell->showsDeleteButton() && deleteButtonRect(row).contains(point)) {
        cell->deleteButtonClicked();
        return;
    }
    select(row);
}

// The way in for a screen reader's press action, ending in the same select() as a click or Return.
void ModernFilesBrowserViewController::openRow(int row)
{
    select(row);
}

void ModernFilesBrowserViewController::deleteRow(int row)
{
    const std::shared_ptr<FileCollectionViewItemViewModel> cell = cellViewModel(row);
    // Checks the button's presence itself, as the caller may act on an earlier state of the row.
    if (cell && cell->showsDeleteButton())
        cell->deleteButtonClicked();
}

void ModernFilesBrowserViewController::select(int row)
{
    if (m_viewModel && row >= 0)
        m_viewModel->didSelectItem(row);
}

} // namespace lumivast
