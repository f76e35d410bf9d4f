#pragma once

#include "LumivastStreamingAppKit/library/FileCollectionViewItem.h"
#include "LumivastStreamingAppKit/library/FilesBrowserViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractListModel;
class QListView;
class QVariantAnimation;

namespace lumivast {

class FileListModel;

// The list of the local files page: one column of rows (FileCollectionViewItem) over a copy of
// the view model's rows, taken at each reloadData().
//
// Pointer: the row under the pointer turns grey 35 over 0.25 s and back to clear when left;
// pressing a row turns it grey 58 over 0.2 s, until the next hover change. Releasing the button
// over the row it went down on selects the row (the view model decides what that does), or,
// over a shown delete button, deletes the row's folder. Return selects the current row. The
// delete buttons follow the edit mode at once. Main thread only.
class ModernFilesBrowserViewController : public QWidget, public FilesBrowserList, public FileRowSource {
    Q_OBJECT
public:
    static constexpr int hoverAnimationMs = 250;
    static constexpr int pressAnimationMs = 200;
    static QColor hoverColor();
    static QColor pressedColor();

    explicit ModernFilesBrowserViewController(QWidget* parent = nullptr);
    ~ModernFilesBrowserViewController() override;

    const std::shared_ptr<FilesBrowserViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<FilesBrowserViewModel> viewModel);

    QListView* collectionView() const { return m_collectionView; }
    // The rows the list shows, as taken at the last reloadData().
    QAbstractListModel* model() const;
    // Takes the view model's rows and draws them.
    void reloadData() override;

    // A new view model for a shown row; none past the end.
    std::shared_ptr<FileCollectionViewItemViewModel> cellViewModel(int row) const override;
    // Where the row is drawn, in the list's viewport; empty past the end.
    QRect rowRect(int row) const;
    // Where the row's delete button is, shown or not; empty past the end.
    QRect deleteButtonRect(int row) const;
    // The row's background now (clear unless hovered or pressed).
    QColor rowBackground(int row) const override;
    // What a click on the row does: the view model's selection of it.
    void openRow(int row);
    // What a click on the row's shown delete button does; nothing while none shows.
    void deleteRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row whose drawn area holds the point; -1 for none.
    int rowAt(const QPoint& point) const;
    void setHoveredRow(int row);
    void animateRowBackground(int row, const QColor& target, int milliseconds);
    void clearRowBackgrounds();
    void release(const QPoint& point);
    void select(int row);

    std::shared_ptr<FilesBrowserViewModel> m_viewModel;
    QListView* m_collectionView;
    FileListModel* m_model;
    FileCollectionViewItem* m_itemDelegate;
    int m_hoveredRow = -1;
    int m_pressedRow = -1;
    QHash<int, QColor> m_rowBackgrounds;
    QHash<int, QPointer<QVariantAnimation>> m_rowAnimations;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
