/*
 * Lays a close button over picture-in-picture content and reports the pointer's coming and going.
 * Enter and leave events go to the base class first, then to the delegate if there still is one. A
 * click on the button reaches the service through the window that the view sits in at that moment.
 */
#include "LumivastStreamingAppKit/playback/PIPViewController.h"

#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindow.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QToolButton>

namespace lumivast {

PIPViewController::PIPViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PIPViewController"));
    auto* closeButton = new QToolButton(this);
    m_closeButton = closeButton;
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setText(QStringLiteral("\u2715"));
    closeButton->setToolTip(QStringLiteral("Close"));
    closeButton->setAutoRaise(true);
    closeButton->setFixedSize(28, 28);
    style::apply(*closeButton, style::button::pipClose());
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(closeButton, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    connect(closeButton, &QAbstractButton::clicked, this, &PIPViewController::closeButtonClicked);
}

void PIPViewController::closeButtonClicked()
{
    // Looked up at each click, as the view may have moved; null when the top-level widget is of
    // another class.
    const auto* pipWindow = qobject_cast<const PIPWindow*>(window());
    // The mode counts only when the state is off; while on in either mode, the toggle ends it.
    if (pipWindow && pipWindow->pipService())
        pipWindow->pipService()->togglePIP(PIPMode::browser);
}

void PIPViewController::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (PIPViewControllerDelegate* delegate = m_delegate.get())
        delegate->pipViewControllerMouseEntered();
}

void PIPViewController::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (PIPViewControllerDelegate* delegate = m_delegate.get())
        delegate->pipViewControllerMouseExited();
}

} // namespace lumivast
