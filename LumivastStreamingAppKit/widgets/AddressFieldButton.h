#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

#include <QPointer>

namespace lumivast {

// The main window toolbar's address field: a button that looks like a text field - white at
// alpha 0.3 with corner radius 4, the current site's name centred in 13-pixel type - which
// opens the address bar when clicked. Its width stretches between 96 and 400 (320 preferred)
// at a fixed height of 24. A progress bar set with setProgressIndicator() lies along its
// bottom edge, 2 high and as wide as the field.
class AddressFieldButton : public LayerButton {
    Q_OBJECT
public:
    static constexpr int preferredWidth = 320;
    static constexpr int minimumFieldWidth = 96;
    static constexpr int maximumFieldWidth = 400;
    static constexpr int fieldHeight = 24;

    explicit AddressFieldButton(QWidget* parent = nullptr);

    // Becomes a child of the field; the field keeps it along its bottom.
    void setProgressIndicator(QWidget* indicator);
    QWidget* progressIndicator() const { return m_progressIndicator; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeProgressIndicator();

    QPointer<QWidget> m_progressIndicator;
};

} // namespace lumivast
