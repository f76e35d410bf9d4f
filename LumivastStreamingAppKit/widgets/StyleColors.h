#pragma once

#include <QColor>

namespace lumivast::style {

// Fixed colours the styled controls share.
inline QColor grey(int level, qreal alpha = 1.0)
{
    QColor color(level, level, level);
    color.setAlphaF(float(alpha));
    return color;
}
inline QColor clear()
{
    return QColor(0, 0, 0, 0);
}
inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}
inline QColor white()
{
    return QColor(255, 255, 255);
}
// The desktop's named dark, mid and light greys (white 1/3, 0.5 and 2/3).
inline QColor darkGray()
{
    return grey(85);
}
inline QColor gray()
{
    return grey(128);
}
inline QColor lightGray()
{
    return grey(170);
}

} // namespace lumivast::style
