#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewController.h"

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCollectionViewItem.h"
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionCollectionViewItem.h"
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/keys/AccessibleRole.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace lumivast {

AutoSuggestionCollectionViewFooterView::AutoSuggestionCollectionViewFooterView(QWidget* parent)
    : QWidget(parent), m_separatorView(new LayerView(this))
{
    setObjectName(QStringLiteral("AutoSuggestionCollectionViewFooterView"));
    m_separatorView->setObjectName(QStringLiteral("separatorView"));
    setFixedHeight(footerHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addStretch();
    layout->addWidget(m_separatorView);
    layout->addStretch();
    m_separatorView->setFixedHeight(1);
    updateSeparator();
}

void AutoSuggestionCollectionViewFooterView::updateSeparator()
{
    m_separatorView->setHidden(m_isSeperatorHidden);
    if (m_isSeperatorHidden)
        return;
    m_separatorView->setBackgroundColor(style::suggestionList().separator);
}

SuggestionCollectionViewHeaderView::SuggestionCollectionViewHeaderView(QWidget* parent)
    : platform::CollectionReusableView(parent), m_headerTitle(new QLabel(this))
{
    m_headerTitle->setObjectName(QStringLiteral("headerTitle"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_headerTitle);
}

QColor AutoSuggestionViewController::backgroundColor()
{
    return style::suggestionList().background;
}

AutoSuggestionViewController::AutoSuggestionViewController(std::shared_ptr<AutoSuggestionViewControllerViewModel> viewModel,
                                                           QWidget* parent)
    : QScrollArea(parent), m_viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("AutoSuggestionViewController"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The address field keeps the keyboard while the list is up.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backgroundColor());
    palette.setColor(QPalette::WindowText, style::suggestionList().text);
    setPalette(palette);
    setAutoFillBackground(true);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    setUpColumn();
    showColumn();

    const QPointer<AutoSuggestionViewController> self(this);
    m_disposeBag.add(m_viewModel->didChange().observe([self](const platform::Void&) {
        if (self)
            self->reloadData();
    }));
    reloadData();
}

AutoSuggestionViewController::~AutoSuggestionViewController() = default;

void AutoSuggestionViewController::setUpColumn()
{
    // Filled while hidden and shown whole by showColumn(): each row shown on its own in a shown
    // column would be laid out at a size of its own first, and moved and repainted with every
    // row added above it.
    m_content = new QWidget(viewport());
    m_content->hide();
    m_content->setObjectName(QStringLiteral("autoSuggestionCollectionView"));
    platform::setAccessibleRole(*m_content, QAccessible::List);
    m_content->setAccessibleName(QStringLiteral("Address suggestions"));
    m_content->setFocusPolicy(Qt::NoFocus);
    m_content->setPalette(palette());
    m_content->installEventFilter(this);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void AutoSuggestionViewController::showColumn()
{
    setWidget(m_content);
}

AutoSuggestionItem* AutoSuggestionViewController::makeRow(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel)
{
    AutoSuggestionItem* row = nullptr;
    int height = webRowHeight;
    switch (viewModel->cellType()) {
    case AutoSuggestionCellType::channel:
        row = new AutoSuggestionChannelCollectionViewItem(m_content);
        height = channelRowHeight;
        break;
    case AutoSuggestionCellType::web:
        row = new WebAutoCompleteCollectionViewItem(m_content);
        break;
    case AutoSuggestionCellType::movie:
        row = new MovieSuggestionCollectionViewItem(m_content);
        height = movieRowHeight;
        break;
    }
    row->setViewModel(viewModel);
    row->setFixedHeight(height);
    row->setFocusPolicy(Qt::NoFocus);
    row->setMouseTracking(true);
    row->installEventFilter(this);
    connect(row, &AutoSuggestionItem::openRequested, this, [this, row] {
        if (const std::optional<SuggestionIndexPath> path = pathOf(row))
            m_viewModel->openItem(*path);
    });
    return row;
}

void AutoSuggestionViewController::reloadData()
{
    const QList<AutoSuggestionViewControllerViewModel::Section>& sections = m_viewModel->cellViewModels();
    // A highlight change only repaints: the rows follow their view models' flags.
    if (sections == m_shown)
        return;
    QList<AutoSuggestionViewControllerViewModel::Section> earlierModels = std::exchange(m_shown, sections);
    ++m_reloads;

    // The earlier text's rows go with their column, hidden at once and deleted in a later turn,
    // and so do the view models of its rows never made: taking hundreds of rows apart one by
    // one would keep the key waiting.
    if (QWidget* earlier = takeWidget()) {
        earlier->hide();
        connect(earlier, &QObject::destroyed, [earlierModels = std::move(earlierModels)] {});
        earlier->deleteLater();
    }
    setUpColumn();
    m_rows.clear();
    m_footers.clear();

    for (qsizetype s = 0; s < sections.size(); ++s) {
        m_column->addSpacing(sectionTopInset);
        m_rows.emplace_back();
        m_column->addSpacing(sectionBottomInset);
        auto* footer = new AutoSuggestionCollectionViewFooterView(m_content);
        footer->setSeperatorHidden(s == sections.size() - 1);
        m_footers.push_back(footer);
        m_column->addWidget(footer);
    }
    m_column->addStretch();

    m_rowsWaitForShow = false;
    m_rowsWaitForPaint = false;
    const bool more = makeRemainingRows(rowsMadeAtOnce);
    showColumn();
    // The rest once the first rows are on the screen: a turn of the event loop may come before
    // the window's paint, and rows made then would hold the first rows back.
    if (more)
        m_rowsWaitForPaint = true;
}

bool AutoSuggestionViewController::isColumnShown() const
{
    return widget() == m_content && m_content->isVisible();
}

void AutoSuggestionViewController::makeRemainingRowsLater(quint64 reload)
{
    QTimer::singleShot(rowsTurnDelayMs, this, [this, reload] {
        if (m_reloads != reload)
            return;
        if (!isVisible()) {
            m_rowsWaitForShow = true;
            return;
        }
        if (makeRemainingRows(rowsMadePerTurn))
            makeRemainingRowsLater(reload);
    });
}

void AutoSuggestionViewController::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // After the paint that shows the rows made already.
    if (std::exchange(m_rowsWaitForShow, false))
        m_rowsWaitForPaint = true;
}

bool AutoSuggestionViewController::makeRemainingRows(int count)
{
    for (std::size_t s = 0; s < m_rows.size(); ++s) {
        std::vector<AutoSuggestionItem*>& rows = m_rows[s];
        const QList<std::shared_ptr<AutoSuggestionCellViewModel>>& models = m_shown[qsizetype(s)];
        while (rows.size() < std::size_t(models.size())) {
            if (count-- == 0)
                return true;
            AutoSuggestionItem* row = makeRow(models[qsizetype(rows.size())]);
            // Before the section's bottom inset and footer.
            m_column->insertWidget(m_column->indexOf(m_footers[s]) - 1, row);
            rows.push_back(row);
            // In a shown column at once, not when the layout's queued show comes: the pointer
            // and a picture find it. A hidden column shows its rows with itself.
            if (isColumnShown())
                row->show();
        }
    }
    return false;
}

bool AutoSuggestionViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Paint) {
        if (std::exchange(m_rowsWaitForPaint, false))
            makeRemainingRowsLater(m_reloads);
        return false;
    }
    // The pointer over a row only shows it (the row paints that itself): a list that opens
    // under a resting pointer must not put a row into the bar the user is typing in.
    if (event->type() != QEvent::MouseButtonRelease)
        return QScrollArea::eventFilter(watched, event);
    if (const std::optional<SuggestionIndexPath> path = pathOf(watched)) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton && static_cast<QWidget*>(watched)->rect().contains(click->position().toPoint()))
            m_viewModel->openItem(*path);
        return false;
    }
    return QScrollArea::eventFilter(watched, event);
}

std::optional<SuggestionIndexPath> AutoSuggestionViewController::pathOf(const QObject* row) const
{
    for (std::size_t s = 0; s < m_rows.size(); ++s) {
        for (std::size_t i = 0; i < m_rows[s].size(); ++i) {
            if (m_rows[s][i] == row)
                return SuggestionIndexPath{int(s), int(i)};
        }
    }
    return std::nullopt;
}

void AutoSuggestionViewController::openHighlighted()
{
    if (const std::optional<SuggestionIndexPath> path = m_viewModel->currentHighlightedIndexPath())
        m_viewModel->openItem(*path);
}

void AutoSuggestionViewController::handleKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openHighlighted();
        break;
    case Qt::Key_Up:
        if (!m_viewModel->moveHighlightUp()) {
            m_viewModel->clearHighlight();
            if (AutoSuggestionViewControllerDelegate* delegate = m_delegate.get())
                delegate->returnFocusToAddressBar();
        }
        break;
    case Qt::Key_Down:
        m_viewModel->moveHighlightDown();
        break;
    default:
        break;
    }
}

void AutoSuggestionViewController::handleAddressBarCommand(SuggestionListCommand command)
{
    switch (command) {
    case SuggestionListCommand::moveDown:
        m_viewModel->moveHighlightDown();
        break;
    case SuggestionListCommand::moveUp:
        m_viewModel->moveHighlightUp();
        break;
    case SuggestionListCommand::openHighlighted:
        openHighlighted();
        break;
    }
}

} // namespace lumivast
