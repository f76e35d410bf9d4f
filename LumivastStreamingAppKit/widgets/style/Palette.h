#pragma once

#include <QColor>

namespace lumivast::style {

// The named colours every screen shares, by the role they play. A screen asks for a role
// ("the sheet's background"), never for a level of grey, so a role is changed in one place.

// The building blocks the roles are made of.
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
inline QColor black()
{
    return QColor(0, 0, 0);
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

// Text on the dark surfaces.
inline QColor text()
{
    return white();
}
inline QColor bodyText()
{
    return grey(225);
}
inline QColor secondaryText()
{
    return grey(150);
}

// Surfaces, from the window down to what floats over it.
inline QColor pageBackground()
{
    return grey(33); // white 0.13
}
inline QColor sheetBackground()
{
    return QColor(0x28, 0x28, 0x28);
}
inline QColor popoverBackground()
{
    return QColor(0x27, 0x25, 0x24);
}
inline QColor tileBackground()
{
    return QColor(0x3a, 0x39, 0x3a);
}
inline QColor controlBarBackground()
{
    return QColor(0x26, 0x25, 0x24);
}
inline QColor toolbarBackground()
{
    return QColor(0x23, 0x23, 0x23);
}
inline QColor toolbarSeparator()
{
    return QColor(0x0f, 0x0f, 0x0f);
}
inline QColor onboardingBackground()
{
    return QColor(0x23, 0x25, 0x26);
}
// Behind a picture or a video, where the frame does not cover.
inline QColor videoBackground()
{
    return black();
}
// A control's fill while the pointer is over it.
inline QColor hoverFill()
{
    return grey(51);
}
inline QColor scrollerHandle()
{
    return QColor(0x4c, 0x4c, 0x4c);
}

// Accents.
inline QColor accent()
{
    return QColor(10, 132, 255);
}
inline QColor savedAccent()
{
    return QColor(0x1e, 0x6a, 0xdc);
}
inline QColor playing()
{
    return QColor(0x65, 0xd3, 0x6e);
}
inline QColor paused()
{
    return QColor(0xf5, 0xc1, 0x59);
}
inline QColor warning()
{
    return QColor(0xfc, 0x60, 0x5c);
}

} // namespace lumivast::style
