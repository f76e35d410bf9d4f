#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;

// Parts of a compact list of recent sites: a cell per visit with its host, a delete button and a
// right-click menu, the row that paints its highlights, and a tile with icon and name. No page of
// the selector shows such a list yet; whoever hosts one makes a cell view model per visit, each
// pointing at the list's view model, and reloads the list in that model's `refresh`.

namespace lumivast {

class LayerView;

class RecentSiteSelectorViewModel : public platform::WeaklyReferenced<RecentSiteSelectorViewModel> {
public:
    std::function<void()> refresh;
    platform::NotificationToken siteServiceObserver;
};

class RecentSiteCellViewModel {
public:
    // `resolver` gives the site service deletions go to (the main container by default).
    RecentSiteCellViewModel(HistoryEntry historyEntry, platform::WeakReference<RecentSiteSelectorViewModel> list,
                            std::shared_ptr<di::Resolver> resolver = nullptr);

    const HistoryEntry& historyEntry() const { return m_historyEntry; }
    // The host, else the whole address, else "----".
    QString urlText() const;
    // Takes the visit out of the stored history and refreshes the list; nothing once the list's
    // model is gone.
    void deleteEntry() const;

private:
    HistoryEntry m_historyEntry;
    platform::WeakReference<RecentSiteSelectorViewModel> m_list;
    std::shared_ptr<di::Resolver> m_resolver;
};

// Paints the hover and open-menu highlights behind its cell.
class RecentSiteCellTableRowView : public QWidget {
    Q_OBJECT
public:
    explicit RecentSiteCellTableRowView(QWidget* parent = nullptr);

    bool isShowingMenu() const { return m_showingMenu; }
    void setShowingMenu(bool showing);
    bool isHiglighted() const { return m_highlighted; }
    void setHiglighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // What the row paints over its whole bounds now; none when it paints nothing.
    std::optional<QColor> highlightColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_showingMenu = false;
    bool m_highlighted = false;
    bool m_selected = false;
};

// One visit's host, with a delete button shown while the pointer is over the cell and a
// right-click menu holding "Delete". Its row is its parent widget, when that is a
// RecentSiteCellTableRowView.
class RecentSiteCellView : public QWidget {
    Q_OBJECT
public:
    explicit RecentSiteCellView(QWidget* parent = nullptr);

    // None changes nothing.
    void setObjectValue(std::shared_ptr<RecentSiteCellViewModel> viewModel);
    const std::shared_ptr<RecentSiteCellViewModel>& viewModel() const { return m_viewModel; }

    QLabel* urlLabel() const { return m_urlLabel; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    // The right-click menu while it is open.
    QMenu* shownMenu() const;

    void handleRightClick();
    void deleteSiteIdentifer();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    RecentSiteCellTableRowView* row() const;
    void menuDidClose();

    QLabel* m_urlLabel;
    QPushButton* m_deleteButton;
    std::shared_ptr<RecentSiteCellViewModel> m_viewModel;
    QPointer<QMenu> m_shownMenu;
};

// A site tile: icon and name on a rounded dark grey square that lightens under the pointer and
// more while pressed.
class SiteSelectorCollectionViewItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("SiteSelectorCollectionViewItem");
    static constexpr int hoverMilliseconds = 250;
    static constexpr int pressMilliseconds = 200;

    explicit SiteSelectorCollectionViewItem(QWidget* parent = nullptr);

    LayerView* backgroundView() const { return m_backgroundView; }
    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }

    void prepareForReuse() override;

protected:
    void hoverChanged(bool hovered) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LayerView* m_backgroundView;
    QLabel* m_iconImageView;
    QLabel* m_nameLabel;
    bool m_mouseInTrackingArea = false;
};

} // namespace lumivast
