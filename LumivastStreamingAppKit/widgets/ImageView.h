#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace lumivast {

// Shows one image centred in its bounds, its aspect ratio kept. Transparent for the pointer.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class Scaling {
        // Shrunk to fit when larger than the view, never enlarged.
        proportionallyDown,
        // Shrunk or enlarged to fit.
        proportionallyUpOrDown,
    };

    explicit ImageView(QWidget* parent = nullptr);

    // The image's device pixel ratio says how large it is drawn.
    const std::optional<QImage>& image() const { return m_image; }
    void setImage(std::optional<QImage> image);

    Scaling imageScaling() const { return m_scaling; }
    void setImageScaling(Scaling scaling);

    // Where the image is drawn, in the view.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QImage> m_image;
    Scaling m_scaling = Scaling::proportionallyDown;
};

} // namespace lumivast
