/*
 * Lays out a section header as one row of icon, title and edit button, and turns the button's
 * click into a delegate call. The constructor only styles the widgets and leaves title and icon
 * unset.
 */
#include "LumivastStreamingAppKit/channels/HeaderView.h"

#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

#include <QHBoxLayout>

namespace lumivast {

HeaderView::HeaderView(QWidget* parent)
    : platform::CollectionReusableView(parent),
      m_headerTitleLabel(new QLabel(this)),
      m_editButton(new CustomClickButton(this)),
      m_headerIconImageView(new ImageView(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(8);
    m_headerIconImageView->setFixedSize(18, 18);
    m_headerIconImageView->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    layout->addWidget(m_headerIconImageView);
    // A title containing markup characters is shown literally; QLabel would otherwise guess
    // whether the text is rich.
    m_headerTitleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = m_headerTitleLabel->font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    m_headerTitleLabel->setFont(titleFont);
    QPalette palette = m_headerTitleLabel->palette();
    palette.setColor(QPalette::WindowText, style::palette::text());
    m_headerTitleLabel->setPalette(palette);
    // Inside a grid's viewport the label would take the text colour of a base background.
    m_headerTitleLabel->setForegroundRole(QPalette::WindowText);
    // The stretch of 1 gives the title all the spare width, which keeps the button at the right
    // edge.
    layout->addWidget(m_headerTitleLabel, 1);
    m_editButton->setText(QStringLiteral("Edit"));
    // Clicking the button leaves the keyboard focus where it was.
    m_editButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_editButton);
    // With this as the context object, the connection ends when the view is destroyed.
    connect(m_editButton, &QAbstractButton::clicked, this, [this] { editButtonClicked(); });
}

void HeaderView::editButtonClicked()
{
    if (HeaderViewDelegate* delegate = m_delegate.get())
        delegate->headerViewEditButtonClicked();
}

} // namespace lumivast
