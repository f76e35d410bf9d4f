/*
 * Draws the rows of the files list and works out their geometry; the only state it builds up is a
 * cache of icon pixmaps. sizeHint() reserves a row's extent, gaps included, and rowBody() finds
 * the drawn part inside it, so the two must agree on the insets. Painting asks the row source for
 * a view model, then lays out from the right edge inwards, and the title gets whatever width is
 * left.
 */
#include "LumivastStreamingAppKit/library/FileCollectionViewItem.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QAbstractScrollArea>
#include <QIcon>
#include <QPainter>

#include <cmath>

namespace lumivast {

namespace {

constexpr int horizontalMargin = 12;
// Depends on the margin and icon size: 12 + 18 puts the icon's end at 30, leaving 10 before the
// title. Changing either one means changing this too.
constexpr int titleLeft = 40;
constexpr int disclosureSize = 10;
constexpr int deleteButtonWidth = 56;
constexpr int deleteButtonHeight = 20;
constexpr int gap = 8;
constexpr qreal dimmedOpacity = 0.35;

QRect disclosureRect(const QRect& body)
{
    // QRect::right() is the last pixel inside, hence the + 1. In a body 300 wide starting at 0,
    // right() is 299 and the arrow covers 278 to 287, leaving the 12 pixel margin.
    return QRect(body.right() - horizontalMargin - disclosureSize + 1, body.center().y() - disclosureSize / 2 + 1,
                 disclosureSize, disclosureSize);
}

QFont fontOfSize(const QFont& base, int pixelSize)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    return font;
}

int listWidth(const QStyleOptionViewItem& option)
{
    // The cast gives null for a missing widget as well as for another type; both fall back to the
    // option's own width.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(option.widget))
        return area->viewport()->width();
    return option.rect.width();
}

} // namespace

FileCollectionViewItem::FileCollectionViewItem(QWidget& list, const FileRowSource& rows) : QStyledItemDelegate(&list), m_rows(rows) {}

int FileCollectionViewItem::rowExtent(int row, int rowCount)
{
    // Three rows take 37, 33 and 32, together 102: three bodies of 28, two gaps of 5 and two
    // insets of 4. A single row is both first and last and takes 36.
    const int above = row == 0 ? sectionInset : 0;
    const int below = row == rowCount - 1 ? sectionInset : rowSpacing;
    return above + rowHeight + below;
}

QRect FileCollectionViewItem::rowBody(const QRect& extent, int row)
{
    return QRect(extent.left(), extent.top() + (row == 0 ? sectionInset : 0), extent.width(), rowHeight);
}

QRect FileCollectionViewItem::deleteButtonRect(const QRect& body)
{
    // Measured from the arrow's place whether or not an arrow is shown, so the button stays in the
    // same column. In a body 300 wide it covers 215 to 270.
    const int right = disclosureRect(body).left() - gap;
    return QRect(right - deleteButtonWidth + 1, body.center().y() - deleteButtonHeight / 2 + 1, deleteButtonWidth,
                 deleteButtonHeight);
}

QSize FileCollectionViewItem::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(listWidth(option), rowExtent(index.row(), index.model() ? index.model()->rowCount() : 0));
}

void FileCollectionViewItem::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const std::shared_ptr<FileCollectionViewItemViewModel> viewModel = m_rows.cellViewModel(row);
    if (!viewModel)
        return;
    // Stretched to the full list width from the left edge, matching the width sizeHint() reports.
    QRect extent = option.rect;
    extent.setLeft(0);
    extent.setWidth(listWidth(option));
    const QRect body = rowBody(extent, row);
    const style::FilesStyle& look = style::files();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(body, m_rows.rowBackground(row));

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const FileRowIcon icon = viewModel->icon();
    const QRect iconRect(body.left() + horizontalMargin, body.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    painter->drawPixmap(iconRect, iconPixmap(icon, ratio));

    // The last pixel text may use, moved left by each element drawn. In a body 300 wide it starts
    // at 287, drops to 270 after the arrow and 207 after the button; a detail 70 wide then leaves
    // 130, so the title gets 91.
    int textRight = body.right() - horizontalMargin;
    if (viewModel->showsDisclosureIndicator()) {
        const QRect arrow = disclosureRect(body);
        painter->setOpacity(0.6);
        painter->drawPixmap(arrow, iconPixmap({{}, {}, QStringLiteral("forward_chevron_button"), false}, ratio));
        // Restored at once, or everything drawn after the arrow would be faded too.
        painter->setOpacity(1.0);
        textRight = arrow.left() - gap;
    }
    if (viewModel->showsDeleteButton()) {
        const QRect button = deleteButtonRect(body);
        painter->setPen(Qt::NoPen);
        painter->setBrush(look.deleteFill);
        painter->drawRoundedRect(button, look.deleteCornerRadius, look.deleteCornerRadius);
        painter->setFont(fontOfSize(option.font, 11));
        painter->setPen(look.deleteTitle);
        painter->drawText(button, Qt::AlignCenter, deleteButtonTitle);
        textRight = button.left() - gap;
    }
    const QString detail = viewModel->detail();
    if (!detail.isEmpty()) {
        const QFont detailFont = fontOfSize(option.font, 11);
        const int detailWidth = QFontMetrics(detailFont).horizontalAdvance(detail);
        const QRect detailRect(textRight - detailWidth + 1, body.top(), detailWidth, body.height());
        painter->setFont(detailFont);
        painter->setPen(look.detail);
        painter->drawText(detailRect, Qt::AlignVCenter | Qt::AlignRight, detail);
        textRight = detailRect.left() - gap;
    }

    const QFont titleFont = fontOfSize(option.font, 13);
    // In a narrow list the elements on the right can use up all the room; the clamp keeps the
    // width from going negative.
    const QRect titleRect(body.left() + titleLeft, body.top(), std::max(0, textRight - body.left() - titleLeft + 1), body.height());
    painter->setFont(titleFont);
    painter->setPen(viewModel->isMissing() ? look.missingTitle : look.title);
    painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(titleFont).elidedText(viewModel->title(), Qt::ElideMiddle, titleRect.width()));
    // The list's focus ring: around the row the keys act on.
    if ((option.state & QStyle::State_HasFocus) && platform::FocusRing::isKeyboardDriven()) {
        const QColor ring = option.widget ? platform::FocusRing::color(option.widget) : option.palette.color(QPalette::Highlight);
        painter->setPen(QPen(ring, 2));
        painter->setBrush(Qt::NoBrush);
        // A 2 pixel pen is centred on its outline, so the inset of 1 keeps the whole stroke inside
        // the body.
        painter->drawRoundedRect(QRectF(body).adjusted(1, 1, -1, -1), 4, 4);
    }
    painter->restore();
}

QPixmap FileCollectionViewItem::iconPixmap(const FileRowIcon& icon, qreal devicePixelRatio) const
{
    // The scale is part of the key, so a screen with another pixel ratio gets its own pixmap.
    // Names a, b and c, dimmed at ratio 2, give "a|b|cd2".
    const QString key = icon.themeName + u'|' + icon.genericThemeName + u'|' + icon.assetName + (icon.isDimmed ? u'd' : u'-')
                        + QString::number(devicePixelRatio);
    const auto cached = m_icons.constFind(key);
    if (cached != m_icons.constEnd())
        return *cached;

    const QSize size(iconSize, iconSize);
    // Tried in order: the specific theme icon, the generic theme icon, then the bundled image.
    QIcon themed = icon.themeName.isEmpty() ? QIcon() : QIcon::fromTheme(icon.themeName);
    if (themed.isNull() && !icon.genericThemeName.isEmpty())
        themed = QIcon::fromTheme(icon.genericThemeName);
    QPixmap pixmap;
    if (!themed.isNull()) {
        pixmap = themed.pixmap(size, devicePixelRatio);
    } else if (const std::optional<QImage> image =
                   ImageAssets::main().image(icon.assetName, int(std::ceil(iconSize * devicePixelRatio)))) {
        // The image was requested in device pixels, rounded up: 18 at ratio 1.25 asks for 23.
        // Setting the ratio brings it back to its logical size when drawn.
        pixmap = QPixmap::fromImage(*image);
        pixmap.setDevicePixelRatio(devicePixelRatio);
    }
    if (icon.isDimmed && !pixmap.isNull()) {
        QPixmap dimmed(pixmap.size());
        // size() is in device pixels, so the copy needs the same ratio before painting, or the
        // icon would be drawn at the wrong scale.
        dimmed.setDevicePixelRatio(pixmap.devicePixelRatio());
        // A new QPixmap has undefined contents, so it must be cleared before anything translucent
        // is drawn on it.
        dimmed.fill(style::palette::clear());
        QPainter painter(&dimmed);
        painter.setOpacity(dimmedOpacity);
        painter.drawPixmap(0, 0, pixmap);
        // Painting has to end before the pixmap is copied.
        painter.end();
        pixmap = dimmed;
    }
    // An empty result is kept too, so an icon that cannot be found is not searched for on every
    // paint.
    m_icons.insert(key, pixmap);
    return pixmap;
}

} // namespace lumivast
