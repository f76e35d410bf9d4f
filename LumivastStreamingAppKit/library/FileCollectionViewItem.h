#pragma once

#include "LumivastStreamingAppKit/library/FileCollectionViewItemViewModel.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace lumivast {

// What the rows are drawn from: the list that shows them.
class FileRowSource {
public:
    virtual ~FileRowSource() = default;
    // A new view model for a shown row; none past the end.
    virtual std::shared_ptr<FileCollectionViewItemViewModel> cellViewModel(int row) const = 0;
    // The row's background now.
    virtual QColor rowBackground(int row) const = 0;
};

// Draws the rows of the local files list; no widget per row. A row is as wide as the list and
// 28 high, 5 apart, with 4 above the first and below the last. From the left: the icon, the
// title (a missing folder's greyed, with "Not available" at the right), then at the right edge
// the delete button (edit mode, removable folders) and the disclosure arrow (folders). The
// background is the list's hover or pressed colour of the row. Icons are made when a row is
// first drawn, once per name. Main thread only.
class FileCollectionViewItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 28;
    static constexpr int rowSpacing = 5;
    static constexpr int sectionInset = 4;
    static constexpr int iconSize = 18;
    static inline const QString deleteButtonTitle = QStringLiteral("Delete");

    // Both are the list (the rows' source is the list itself), which owns the delegate.
    FileCollectionViewItem(QWidget& list, const FileRowSource& rows);

    // The space a row takes in the list (its 28 with the gaps that belong to it), and where in
    // that space the row is drawn.
    static int rowExtent(int row, int rowCount);
    static QRect rowBody(const QRect& extent, int row);
    // Within a row's body.
    static QRect deleteButtonRect(const QRect& body);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap iconPixmap(const FileRowIcon& icon, qreal devicePixelRatio) const;

    const FileRowSource& m_rows;
    mutable QHash<QString, QPixmap> m_icons;
};

} // namespace lumivast
