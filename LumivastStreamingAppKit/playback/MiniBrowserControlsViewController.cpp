#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace lumivast {

MiniBrowserControlsViewController::MiniBrowserControlsViewController(MiniBrowserControlsViewControllerViewModel viewModel,
                                                                     QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel)), m_rootStackView(new QWidget(this))
{
    setObjectName(QStringLiteral("MiniBrowserControlsViewController"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_rootStackView);
    auto* row = new QHBoxLayout(m_rootStackView);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);

    QAbstractButton* back = addButton(QStringLiteral("backButton"), QStringLiteral("\u2039"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (auto* delegate = m_delegate.get())
            delegate->handleNavigation(WebNavigationAction::back);
    });
    QAbstractButton* forward = addButton(QStringLiteral("forwardButton"), QStringLiteral("\u203a"));
    connect(forward, &QAbstractButton::clicked, this, [this] {
        if (auto* delegate = m_delegate.get())
            delegate->handleNavigation(WebNavigationAction::forward);
    });
    QAbstractButton* volume = addButton(QStringLiteral("volumeButton"), QStringLiteral("\u266a"));
    connect(volume, &QAbstractButton::clicked, this, [this, volume] {
        if (auto* delegate = m_delegate.get())
            delegate->toggleVolumeAccessory(volume, false);
    });
    QAbstractButton* settings = addButton(QStringLiteral("contentSettingsButton"), QStringLiteral("\u2261"));
    connect(settings, &QAbstractButton::clicked, this, [this, settings] {
        if (auto* delegate = m_delegate.get())
            delegate->showContentSettings(window(), settings, true);
    });
    QAbstractButton* more = addButton(QStringLiteral("moreActionsButton"), QStringLiteral("\u22ee"));
    connect(more, &QAbstractButton::clicked, this, [this, more] {
        if (auto* delegate = m_delegate.get())
            delegate->showMoreActionsMenu(more, false);
    });
}

QAbstractButton* MiniBrowserControlsViewController::addButton(const QString& name, const QString& text)
{
    auto* button = new QToolButton(m_rootStackView);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    m_rootStackView->layout()->addWidget(button);
    return button;
}

QAbstractButton* MiniBrowserControlsViewController::button(const QString& name) const
{
    return m_rootStackView->findChild<QAbstractButton*>(name);
}

void MiniBrowserControlsViewController::setDelegate(platform::WeakReference<MiniBrowserControlsViewControllerDelegate> delegate)
{
    m_delegate = std::move(delegate);
    updateNavigationButtons();
}

void MiniBrowserControlsViewController::setNavigationStateChange(const platform::PassthroughSubject<platform::Void>& subject)
{
    const QPointer<MiniBrowserControlsViewController> weakSelf(this);
    m_disposeBag.add(subject.observe([weakSelf](const platform::Void&) {
        if (weakSelf)
            weakSelf->updateNavigationButtons();
    }));
}

void MiniBrowserControlsViewController::updateNavigationButtons()
{
    MiniBrowserControlsViewControllerDelegate* delegate = m_delegate.get();
    button(QStringLiteral("backButton"))->setEnabled(delegate && delegate->canHandleNavigation(WebNavigationAction::back));
    button(QStringLiteral("forwardButton"))->setEnabled(delegate && delegate->canHandleNavigation(WebNavigationAction::forward));
}

} // namespace lumivast
