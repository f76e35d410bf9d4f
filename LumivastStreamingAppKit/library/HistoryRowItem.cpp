/*
 * Draws a row with icon, name, second text and delete button side by side. Positions and elision
 * are computed by hand from the row's size, so setTexts(), setIconShown() and a resize all end in
 * layOut(). Pointer state takes a separate path: hoverChanged() records it, and updateHighlight()
 * derives background and button from it, subject to the subclass's highlights() and deletable().
 */
#include "LumivastStreamingAppKit/library/HistoryRowItem.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/widgets/ElidedText.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/PlainText.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace lumivast {

namespace {

const style::HighlightStyle& kRow = style::historyRow().row;

} // namespace

// Sibling widgets stack in the order they are created, so the highlight view has to come first to
// lie behind the icon, the texts and the button.
HistoryRowItem::HistoryRowItem(QWidget* parent)
    : platform::CollectionViewItem(parent),
      m_highlightView(new LayerView(this)),
      m_iconImageView(new QLabel(this)),
      m_primaryLabel(new QLabel(this)),
      m_secondaryLabel(new QLabel(this)),
      m_deleteButton(new QPushButton(this))
{
    m_highlightView->setObjectName(QStringLiteral("highlightView"));
    m_highlightView->setCornerRadius(4);
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_iconImageView->setFixedSize(iconSize, iconSize);
    m_iconImageView->setAlignment(Qt::AlignCenter);
    m_primaryLabel->setObjectName(QStringLiteral("primaryLabel"));
    const style::HistoryRowStyle& look = style::historyRow();
    style::apply(*m_primaryLabel, look.primary);
    m_secondaryLabel->setObjectName(QStringLiteral("secondaryLabel"));
    style::apply(*m_secondaryLabel, look.secondary);
    // Plain text keeps a name that contains markup from being rendered as rich text.
    for (QLabel* label : {m_primaryLabel, m_secondaryLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_iconImageView->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setToolTip(QStringLiteral("Delete"));
    m_deleteButton->setFixedSize(20, 20);
    m_deleteButton->setCursor(Qt::PointingHandCursor);
    style::apply(*m_deleteButton, look.deleteButton);
    if (const std::optional<QImage> close = ImageAssets::main().image(QStringLiteral("close"), 32))
        m_deleteButton->setIcon(QIcon(QPixmap::fromImage(*close)));
    m_deleteButton->setIconSize(QSize(10, 10));
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, &HistoryRowItem::deleteClicked);
}

HistoryRowItem::~HistoryRowItem() = default;

void HistoryRowItem::setTexts(const QString& primary, const std::optional<QString>& secondary)
{
    m_primaryText = primary;
    m_secondaryText = secondary.value_or(QString());
    // The labels let the pointer through to the row, so the row holds the tool tip: both texts
    // whole, one to a line.
    setToolTip(plainToolTip(m_secondaryText.isEmpty() ? m_primaryText : m_primaryText + u'\n' + m_secondaryText));
    // An empty second text, unlike an absent one, leaves the label visible, but layOut() then
    // gives the name the whole room and this label a width of 0.
    m_secondaryLabel->setVisible(secondary.has_value());
    layOut();
}

void HistoryRowItem::setIcon(const QImage& image)
{
    if (image.isNull()) {
        m_iconImageView->clear();
        return;
    }
    // Scaled in device pixels and then tagged with the ratio: at ratio 2 the image becomes at most
    // 32 pixels a side and is still drawn at 16, sharp on a dense screen.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(image.scaled(QSize(iconSize, iconSize) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_iconImageView->setPixmap(pixmap);
}

void HistoryRowItem::setIconShown(bool shown)
{
    m_iconImageView->setVisible(shown);
    layOut();
}

void HistoryRowItem::prepareForReuse()
{
    m_primaryText.clear();
    m_secondaryText.clear();
    setToolTip({});
    showElidedText(*m_primaryLabel, {}, nullptr);
    showElidedText(*m_secondaryLabel, {}, nullptr);
    // Undoes the hiding that setTexts() does for a row without a second text.
    m_secondaryLabel->show();
    m_iconImageView->clear();
}

void HistoryRowItem::hoverChanged(bool hovered)
{
    m_mouseInTrackingArea = hovered;
    updateHighlight();
}

// Safe to repeat, as it works from the recorded pointer state; a subclass calls it when its
// highlights() or deletable() answer changes. A row that does not highlight goes to the resting
// colour at once, without a fade.
void HistoryRowItem::updateHighlight()
{
    if (!highlights()) {
        m_deleteButton->hide();
        m_highlightView->setBackgroundColor(kRow.resting);
        return;
    }
    m_deleteButton->setVisible(m_mouseInTrackingArea && deletable());
    m_highlightView->animateBackgroundColor(m_mouseInTrackingArea ? kRow.hover : kRow.resting, hoverMilliseconds);
}

void HistoryRowItem::mousePressEvent(QMouseEvent* event)
{
    platform::CollectionViewItem::mousePressEvent(event);
    if (highlights())
        m_highlightView->animateBackgroundColor(kRow.pressed, pressMilliseconds);
}

void HistoryRowItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    layOut();
}

// Example: a row 300 wide with an icon has buttonLeft 274, textLeft 34 and room 232. A name
// measuring 60 gets 62, and the second text starts at 108 with 158 left; a long name stops at 116.
// Alone, the name gets all 232.
void HistoryRowItem::layOut()
{
    const int h = height();
    m_highlightView->setGeometry(rect());
    m_iconImageView->move(8, (h - iconSize) / 2);
    const int buttonLeft = width() - m_deleteButton->width() - 6;
    m_deleteButton->move(buttonLeft, (h - m_deleteButton->height()) / 2);
    // isVisibleTo() is used because isVisible() is false for every child until the row itself is
    // on screen, which would give a wrong layout before that.
    const int textLeft = m_iconImageView->isVisibleTo(this) ? 8 + iconSize + 10 : 10;
    // The button's space is kept free even while it is hidden, so the texts do not shift when the
    // pointer enters the row.
    const int room = std::max(0, buttonLeft - 8 - textLeft);
    // The name takes what it needs up to half the row when a second line shares it.
    const bool twoTexts = m_secondaryLabel->isVisibleTo(this) && !m_secondaryText.isEmpty();
    // Measured in the style sheet's font, which a label has only once polished.
    m_primaryLabel->ensurePolished();
    const int nameWidth =
        twoTexts ? std::min(m_primaryLabel->fontMetrics().horizontalAdvance(m_primaryText) + 2, room / 2) : room;
    m_primaryLabel->setGeometry(textLeft, 0, nameWidth, h);
    showElidedText(*m_primaryLabel, m_primaryText, nullptr);
    const int secondLeft = textLeft + nameWidth + 12;
    // With a single text secondLeft lies 12 past the room's end, and the clamp turns the negative
    // width into 0.
    const int secondWidth = std::max(0, buttonLeft - 8 - secondLeft);
    m_secondaryLabel->setGeometry(secondLeft, 0, secondWidth, h);
    showElidedText(*m_secondaryLabel, m_secondaryText, nullptr);
}

} // namespace lumivast
