#pragma once

#include "LumivastStreamingAppKit/widgets/ApplicationStyle.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

namespace lumivast::test {

// A desktop theme's light look: a light palette and another style on the application, as a
// platform theme (qt6ct with a light scheme, say) sets them before the program's first window.
inline QPalette lightDesktopPalette()
{
    return QPalette(QColor(239, 239, 239), QColor(246, 245, 244));
}

// The program's look over a light desktop for the scope, as the program applies it at its start;
// the test process's own style and palette afterwards.
class ScopedApplicationLook {
public:
    ScopedApplicationLook() : m_style(QApplication::style()->name()), m_palette(QApplication::palette())
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        QApplication::setPalette(lightDesktopPalette());
        applyApplicationLook();
    }
    ~ScopedApplicationLook()
    {
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(m_palette);
    }
    ScopedApplicationLook(const ScopedApplicationLook&) = delete;
    ScopedApplicationLook& operator=(const ScopedApplicationLook&) = delete;

private:
    QString m_style;
    QPalette m_palette;
};

// The relative luminance of a colour and the contrast of two, as the accessibility guidelines
// (WCAG 2) define them: 1:1 for equal colours, 21:1 for black on white.
inline double relativeLuminance(const QColor& colour)
{
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

inline double contrast(const QColor& one, const QColor& other)
{
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The strongest contrast against `ground` of the pixels of a part of a picture: what the eye
// finds of a line or a letter drawn there.
inline double strongestContrast(const QImage& picture, const QRect& area, const QColor& ground)
{
    double strongest = 1;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, contrast(picture.pixelColor(x, y), ground));
    return strongest;
}

// The mean brightness (0 to 255) of a picture.
inline double meanBrightness(const QImage& picture)
{
    if (picture.isNull())
        return 0;
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += qGray(picture.pixel(x, y));
    return sum / (double(picture.width()) * picture.height());
}

} // namespace lumivast::test
