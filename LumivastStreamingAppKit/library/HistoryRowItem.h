#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

#include <QImage>

#include <optional>

class QLabel;
class QPushButton;

namespace lumivast {

class LayerView;

// A row that shows one visit in the selector's dark pages: icon, name, a grey second line, and
// a delete button shown while the pointer is over the row. The row darkens under the pointer
// (grey 35 over 0.25 s) and more while pressed (grey 58 over 0.2 s). What the texts are and what
// the button deletes is the subclass's.
class HistoryRowItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static constexpr int hoverMilliseconds = 250;
    static constexpr int pressMilliseconds = 200;
    static constexpr int iconSize = 16;

    explicit HistoryRowItem(QWidget* parent = nullptr);
    ~HistoryRowItem() override;

    LayerView* highlightView() const { return m_highlightView; }
    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* primaryLabel() const { return m_primaryLabel; }
    QLabel* secondaryLabel() const { return m_secondaryLabel; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }

    // The texts in full; the labels show them cut with an ellipsis where the row is too narrow,
    // and the row's tool tip shows them whole.
    const QString& primaryText() const { return m_primaryText; }
    const QString& secondaryText() const { return m_secondaryText; }
    // No second line hides it.
    void setTexts(const QString& primary, const std::optional<QString>& secondary);
    // A null image clears the icon.
    void setIcon(const QImage& image);
    void setIconShown(bool shown);

    void prepareForReuse() override;

signals:
    void deleteClicked();

protected:
    // Whether the pointer highlights the row at all, and whether it shows the delete button.
    virtual bool highlights() const { return true; }
    virtual bool deletable() const { return true; }
    void updateHighlight();

    void hoverChanged(bool hovered) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    LayerView* m_highlightView;
    QLabel* m_iconImageView;
    QLabel* m_primaryLabel;
    QLabel* m_secondaryLabel;
    QPushButton* m_deleteButton;
    QString m_primaryText;
    QString m_secondaryText;
    bool m_mouseInTrackingArea = false;
};

} // namespace lumivast
