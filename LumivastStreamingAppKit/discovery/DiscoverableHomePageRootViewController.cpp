/*
 * Lays out the home page as a column of search field, edit button, channel selector and media
 * strip, and keeps the button and the strip in step with observed state. The constructor builds
 * the widgets and gives the three containers empty layouts. The subscriptions wait for the first
 * show and are made once, so m_editMode and m_discoverableMediasState have to be set before then.
 * Clicks on the button go out through the delegate.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableHomePageRootViewController.h"

#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace lumivast {

namespace {

const StoryboardScene<DiscoverableHomePageRootViewController> scene(QStringLiteral("DiscoverableHomePageRootViewController"));

// A child widget does not paint its own background by default, so the palette colour would not
// show without the auto fill. The palette is copied and put back, which leaves its other colours
// as they were.
void fill(QWidget* widget, const QColor& color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace

DiscoverableHomePageRootViewController::DiscoverableHomePageRootViewController(QWidget* parent)
    : QWidget(parent),
      m_searchTextFieldContainerView(new QWidget(this)),
      m_channelSelectorContainerView(new QWidget(this)),
      m_tavrinContainerView(new QWidget(this)),
      m_editButton(new EditButton(this))
{
    setObjectName(QStringLiteral("homePage"));
    fill(this, style::catalogueHome().page);

    m_searchTextFieldContainerView->setObjectName(QStringLiteral("searchTextFieldContainerView"));
    m_searchTextFieldContainerView->setFixedHeight(searchFieldHeight);
    auto* searchLayout = new QVBoxLayout(m_searchTextFieldContainerView);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(0);
    searchLayout->setAlignment(Qt::AlignCenter);

    m_channelSelectorContainerView->setObjectName(QStringLiteral("channelSelectorContainerView"));
    m_channelSelectorContainerView->setFixedHeight(channelSelectorHeight);
    auto* channelLayout = new QVBoxLayout(m_channelSelectorContainerView);
    channelLayout->setContentsMargins(0, 0, 0, 0);
    channelLayout->setSpacing(0);
    fill(m_channelSelectorContainerView, style::catalogueHome().channelStrip);


    // Unlike the two containers above it gets no fixed height, so its content decides how tall it
    // is.
    m_tavrinContainerView->setObjectName(QStringLiteral("tavrinContainerView"));
    auto* tavrinLayout = new QVBoxLayout(m_tavrinContainerView);
    tavrinLayout->setContentsMargins(0, 0, 0, 0);
    tavrinLayout->setSpacing(0);

    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_editButton->setText(QStringLiteral("Edit"));
    m_editButton->setFixedSize(66, 30);
    // With `this` as the context, Qt drops the connection when the page is destroyed.
    connect(m_editButton, &QAbstractButton::clicked, this, [this] { editButtonClicked(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topMargin, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_searchTextFieldContainerView);
    auto* editRow = new QHBoxLayout;
    editRow->setContentsMargins(0, 0, 20, 0);
    // The stretch before the button pushes it to the right edge, 20 pixels in.
    editRow->addStretch();
    editRow->addWidget(m_editButton);
    layout->addLayout(editRow);
    layout->addWidget(m_channelSelectorContainerView);
    layout->addWidget(m_tavrinContainerView);
    // Takes up the spare height, so that the rows stay together at the top of a tall window.
    layout->addStretch(1);
}

DiscoverableHomePageRootViewController::~DiscoverableHomePageRootViewController()
{
    // The body of the destructor runs before the members and child widgets go, so the
    // subscriptions are disposed of while the widgets they touch still exist.
    m_disposeBag.dispose();
}

void DiscoverableHomePageRootViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes each time the page is shown; the flag in loadViewIfNeeded lets only the
    // first one subscribe.
    loadViewIfNeeded();
}

void DiscoverableHomePageRootViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before subscribing, so that a call made again in the meantime adds nothing twice.
    m_viewLoaded = true;
    // Turns null once the page is destroyed, so a handler called late returns without touching it.
    const QPointer<DiscoverableHomePageRootViewController> self(this);
    // Without an edit mode the page still works, and the button keeps the look it was made with.
    if (m_editMode) {
        m_disposeBag.add(m_editMode->observe([self](const EditMode& mode) {
            if (!self)
                return;
            self->m_editButton->setEditModeOn(mode == EditMode::on);
            self->m_editButton->updateAppearance();
        }));
    }
    if (m_discoverableMediasState) {
        m_disposeBag.add(m_discoverableMediasState->observe([self](const DiscoverableMediasState& state) {
            if (!self)
                return;
            // Opacity only: the strip keeps its place, so the page does not jump when it comes.
            platform::setViewAlpha(self->m_tavrinContainerView, state == DiscoverableMediasState::visible ? 1.0 : 0.0);
            // A widget at zero opacity still receives the mouse, so while hidden the strip lets
            // clicks through.
            self->m_tavrinContainerView->setAttribute(Qt::WA_TransparentForMouseEvents, state == DiscoverableMediasState::hidden);
        }));
    }
}

void DiscoverableHomePageRootViewController::editButtonClicked()
{
    // The delegate is looked up at each click, and without one the click does nothing.
    if (DiscoverableHomePageRootViewControllerDelegate* delegate = m_delegate.get())
        delegate->didClickEditButton();
}

} // namespace lumivast
