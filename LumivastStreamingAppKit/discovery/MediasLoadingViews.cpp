/*
 * Builds the indicator, the empty message and the failure message as children of a screen, and
 * switches between them and the titles by loading status. The constructor makes the views once;
 * show() then only changes visibility, stacking and animation, and setGeometry() places them. The
 * screen owns the widgets through Qt parenting, so the pointers kept here must not be used after
 * it is gone. The indicator is not hidden at construction, so a first show() is needed to settle
 * what is visible.
 */
#include "LumivastStreamingAppKit/discovery/MediasLoadingViews.h"

#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivast {

namespace {

// The grey centred message of the discovery screens ("No results" and the like), 13 points.
QLabel* makeMediasMessageLabel(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* label = new QLabel(parent);
    // Plain text keeps characters such as "<" in a message from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(13);
    label->setFont(font);
    style::apply(*label, style::catalogueGrid().message);
    return label;
}

// A message with "Retry" under it, centred in `view` (named "failureView"); the button is
// "retryButton".
struct MediasFailureView {
    // Both widgets belong to the Qt parent; this struct only carries the pointers out of the
    // builder.
    QWidget* view;
    QPushButton* retryButton;
};

MediasFailureView makeMediasFailureView(QWidget* parent, const QString& message)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("failureView"));
    auto* retry = new QPushButton(QStringLiteral("Retry"), view);
    auto* layout = new QVBoxLayout(view);
    // This stretch and the one at the end share the spare height equally, which keeps the message
    // and button in the middle.
    layout->addStretch();
    layout->addWidget(makeMediasMessageLabel(view, QStringLiteral("failureLabel"), message));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch();
    return {view, retry};
}

} // namespace

MediasLoadingViews::MediasLoadingViews(QWidget* screen, QWidget* titles, const QString& noResultsMessage,
                                       const QString& failureMessage, std::function<void()> retry)
    : m_titles(titles),
      m_progressIndicator(new CircularIndicatorView(screen)),
      m_noResultsLabel(makeMediasMessageLabel(screen, QStringLiteral("noResultsLabel"), noResultsMessage))
{
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->setBackgroundIsHidden(true);
    m_noResultsLabel->hide();
    const MediasFailureView failure = makeMediasFailureView(screen, failureMessage);
    m_failureView = failure.view;
    m_retryButton = failure.retryButton;
    // The screen is the connection's context, so Retry stops calling the function once the screen
    // is destroyed.
    QObject::connect(m_retryButton, &QPushButton::clicked, screen, std::move(retry));
    m_failureView->hide();
}

void MediasLoadingViews::show(MediasLoadingStatus status) const
{
    // Each status makes exactly one of the four views visible. For `failed`, the indicator stops
    // and hides, the titles and the empty message hide, and the failure view appears.
    const bool loading = status == MediasLoadingStatus::loading;
    m_progressIndicator->setVisible(loading);
    if (loading) {
        m_progressIndicator->raise();
        m_progressIndicator->startAnimating();
    } else {
        m_progressIndicator->stopAnimating();
    }
    m_titles->setVisible(status == MediasLoadingStatus::populated);
    m_noResultsLabel->setVisible(status == MediasLoadingStatus::noResults);
    m_failureView->setVisible(status == MediasLoadingStatus::failed);
    // Sibling widgets stack in creation order, so the message is raised above whatever the screen
    // added later. The titles need no raise, as the other three are hidden while they show.
    if (status == MediasLoadingStatus::noResults)
        m_noResultsLabel->raise();
    if (status == MediasLoadingStatus::failed)
        m_failureView->raise();
}

void MediasLoadingViews::setGeometry(const QRect& progressArea, const QRect& messageArea) const
{
    // Rectangles are in the screen's coordinates. The two messages can share one area because they
    // are never shown together; the titles are placed by the screen itself.
    m_progressIndicator->setGeometry(progressArea);
    m_noResultsLabel->setGeometry(messageArea);
    m_failureView->setGeometry(messageArea);
}

} // namespace lumivast
