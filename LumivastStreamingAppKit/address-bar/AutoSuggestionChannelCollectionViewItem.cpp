/*
 * Builds the widgets of a channel row once, in the constructor, and refills them in configure()
 * for each view model the base class hands over. The add button's click goes through the base's
 * current view model instead of a pointer kept here, so on a reused row it acts on the channel now
 * shown.
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCollectionViewItem.h"

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/SuggestionRowLayout.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace lumivast {

namespace {

// The grey tile the address bar puts behind a channel's icon, painted by the view itself: a style
// sheet would have Qt set up a style of its own for each of the rows a key makes.
class ChannelIconView : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before QLabel::paintEvent() starts its own, as a
            // widget can have only one active painter at a time. The label's content then lands on
            // top of the tile.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(style::suggestionList().iconFill);
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        QLabel::paintEvent(event);
    }
};

const QSize addIconSize(16, 16);

} // namespace

AutoSuggestionChannelCollectionViewItem::AutoSuggestionChannelCollectionViewItem(QWidget* parent)
    : AutoSuggestionItem(parent)
    , m_iconImageView(new ChannelIconView(this))
    , m_channelName(new QLabel(this))
    , m_addButton(new CustomClickButton(this))
{
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_channelName->setObjectName(QStringLiteral("channelName"));
    m_addButton->setObjectName(QStringLiteral("addButton"));

    m_addButton->setAccessibleName(tr("Add channel"));
    m_addButton->setToolTip(tr("Add channel"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setIconSize(addIconSize);
    // Leaves 4 pixels around the 16-pixel icon on each side: (24 - 16) / 2.
    m_addButton->setFixedSize(24, 24);
    m_addButton->hide();
    connect(m_addButton, &QAbstractButton::clicked, this, &AutoSuggestionChannelCollectionViewItem::addButtonClicked);

    QHBoxLayout* row = layOutSuggestionRow(this, m_iconImageView, m_channelName);
    // Appended after the shared layout is built, so the button follows the name.
    row->addWidget(m_addButton);
}

bool AutoSuggestionChannelCollectionViewItem::configure(const std::shared_ptr<AutoSuggestionCellViewModel>& viewModel)
{
    // A view model of another kind, or null, casts to null and is turned away before any widget
    // changes.
    const auto channel = std::dynamic_pointer_cast<AutoSuggestionChannelCellViewModel>(viewModel);
    if (!channel)
        return false;
    showSuggestionRowIcon(m_iconImageView, channel->iconImage());
    m_channelName->setText(channel->name());
    m_addButton->setVisible(channel->canAddChannel());
    // Drawn only for a row that shows it: a key makes hundreds of saved channels' rows, which
    // have none.
    if (channel->canAddChannel() && m_addButton->icon().isNull() && m_addButton->text().isEmpty()) {
        // Either outcome, icon or plus sign, makes the condition above false from then on, so a
        // reused row does not draw the image again.
        if (const std::optional<QPixmap> plus = platform::vectorImage(QStringLiteral("add_channel_button"), addIconSize, 2.0))
            m_addButton->setIcon(QIcon(*plus));
        else
            m_addButton->setText(QStringLiteral("+"));
    }
    // setViewModel() has already dropped the previous subscriptions, so the row follows this flag
    // alone.
    followHighlight(channel->mouseInside);
    return true;
}

void AutoSuggestionChannelCollectionViewItem::addButtonClicked()
{
    if (const auto channel = std::dynamic_pointer_cast<AutoSuggestionChannelCellViewModel>(viewModel()))
        channel->addChannel();
}

} // namespace lumivast
