#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

#include <QLabel>

class QAbstractButton;

namespace lumivast {

class ImageView;

class HeaderViewDelegate : public platform::WeaklyReferenced<HeaderViewDelegate> {
public:
    virtual ~HeaderViewDelegate() = default;

    virtual void headerViewEditButtonClicked() = 0;
};

// A grid's section header (the icon picker's): an icon, a title and an edit button on one line.
// Its owner fills the title and the icon; the edit button's click goes to the delegate.
class HeaderView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("HeaderView");

    explicit HeaderView(QWidget* parent = nullptr);

    QLabel* headerTitleLabel() const { return m_headerTitleLabel; }
    QAbstractButton* editButton() const { return m_editButton; }
    ImageView* headerIconImageView() const { return m_headerIconImageView; }

    // Held weakly; none at first.
    void setDelegate(platform::WeakReference<HeaderViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Tells the delegate; nothing without one.
    void editButtonClicked();

private:
    QLabel* m_headerTitleLabel;
    QAbstractButton* m_editButton;
    ImageView* m_headerIconImageView;
    platform::WeakReference<HeaderViewDelegate> m_delegate;
};

} // namespace lumivast
