#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCollectionViewItem.h"

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/SuggestionRowLayout.h"
#include "LumivastStreamingAppKit/platform/VectorImage.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"

#include <QHBoxLayout>
#include <QLabel>

namespace lumivast {

AutoSuggestionChannelCollectionViewItem::AutoSuggestionChannelCollectionViewItem(QWidget* parent)
    : AutoSuggestionItem(parent)
    , m_iconImageView(new QLabel(this))
    , m_channelName(new QLabel(this))
    , m_addButton(new CustomClickButton(this))
{
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_channelName->setObjectName(QStringLiteral("channelName"));
    m_addButton->setObjectName(QStringLiteral("addButton"));
    // The grey the address bar puts behind a channel's icon.
    m_iconImageView->setStyleSheet(
        QStringLiteral("QLabel#iconImageView { background-color: rgb(56, 56, 56); border-radius: 4px; }"));

    m_addButton->setAccessibleName(tr("Add channel"));
    m_addButton->setToolTip(tr("Add channel"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    const QSize iconSize(16, 16);
    m_addButton->setIconSize(iconSize);
    if (const std::optional<QPixmap> plus = platform::vectorImage(QStringLiteral("add_channel_button"), iconSize, 2.0))
        m_addButton->setIcon(QIcon(*plus));
    else
        m_addButton->setText(QStringLiteral("+"));
    m_addButton->setFixedSize(24, 24);
    m_addButton->hide();
    connect(m_addButton, &QAbstractButton::clicked, this, &AutoSuggestionChannelCollectionViewItem::addButtonClicked);

    QHBoxLayout* row = layOutSuggestionRow(this, m_iconImageView, m_channelName);
    row->addWidget(m_addButton);
}

bool AutoSuggestionChannelCollectionViewItem::configure(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel)
{
    const auto channel = std::dynamic_pointer_cast<AutoSuggestionChannelCellViewModel>(viewModel);
    if (!channel)
        return false;
    showSuggestionRowIcon(m_iconImageView, channel->iconImage());
    m_channelName->setText(channel->name());
    m_addButton->setVisible(channel->canAddChannel());
    followHighlight(channel->mouseInside);
    return true;
}

void AutoSuggestionChannelCollectionViewItem::addButtonClicked()
{
    if (const auto channel = std::dynamic_pointer_cast<AutoSuggestionChannelCellViewModel>(viewModel()))
        channel->addChannel();
}

} // namespace lumivast
