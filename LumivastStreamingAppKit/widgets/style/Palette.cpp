/*
 * Builds the colour behind each role as a fresh QColor on every call, so nothing is shared and a
 * caller may alter its copy. Most grounds, texts and edges are opaque greys given by one level;
 * hued roles give their channels as 0 to 255 integers or 0 to 1 fractions. withAlpha turns a role
 * into a translucent shade of itself.
 */
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast::style {

namespace {

QColor grey(int level)
{
    return QColor(level, level, level);
}

} // namespace

// The colour comes by value, so the role stays as it was; the alpha replaces the old one and is
// not multiplied with it.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

namespace palette {

QColor mediaBackground()
{
    return grey(0);
}
QColor deepBackground()
{
    return grey(20);
}
QColor pageBackground()
{
    return grey(33);
}
QColor raisedBackground()
{
    return grey(40);
}
QColor controlFill()
{
    return grey(56);
}
QColor hoverFill()
{
    return grey(80);
}
QColor separator()
{
    return grey(88);
}
QColor lightBackground()
{
    return grey(255);
}
// Black with alpha 0, which cssColor writes as "transparent"; shadow() is the same black, but
// opaque.
QColor clear()
{
    return QColor(0, 0, 0, 0);
}
QColor shadow()
{
    return grey(0);
}

// The raised ground, at 40, is the lightest of the three it must stand out from; 140 gives about
// 4.4:1 there.
QColor controlEdge()
{
    return grey(140);
}
QColor lightFill()
{
    return grey(170);
}
QColor dimmed()
{
    return grey(110);
}
QColor disabledBorder()
{
    return grey(128);
}
// In 8-bit channels this is about 205, 205, 206.
QColor lightMark()
{
    return QColor::fromRgbF(0.804f, 0.804f, 0.808f);
}
QColor lightHoverFill()
{
    return QColor::fromRgbF(0.937f, 0.941f, 0.945f);
}

QColor text()
{
    return grey(255);
}
QColor bodyText()
{
    return grey(225);
}
QColor softText()
{
    return grey(188);
}
QColor secondaryText()
{
    return grey(150);
}
QColor textOnLight()
{
    return grey(0);
}

QColor accent()
{
    return QColor(10, 132, 255);
}
QColor selection()
{
    return QColor(0, 112, 230);
}
QColor secondaryAccent()
{
    return QColor(163, 61, 217);
}
QColor seriesAccent()
{
    return QColor(78, 148, 218);
}
QColor rangeSelection()
{
    return QColor::fromRgbF(0.231f, 0.6f, 0.988f);
}
QColor confirmFill()
{
    return QColor(0, 96, 223);
}
QColor confirmHoverFill()
{
    return QColor(0, 71, 165);
}
QColor dangerHoverFill()
{
    return QColor(178, 47, 41);
}
QColor titleAction()
{
    return QColor(0x1e, 0x6a, 0xdc);
}
QColor toolInUse()
{
    return QColor(0x34, 0x56, 0xd4);
}
QColor rowWithMenu()
{
    return QColor::fromRgbF(0.11f, 0.396f, 0.812f);
}
QColor playingToggle()
{
    return QColor(0x37, 0x54, 0x3a);
}
QColor pausedToggle()
{
    return QColor(0x54, 0x4a, 0x37);
}
QColor playing()
{
    return QColor(0x65, 0xd3, 0x6e);
}
QColor paused()
{
    return QColor(0xf5, 0xc1, 0x59);
}
QColor danger()
{
    return QColor(0xfc, 0x60, 0x5c);
}

QColor warning()
{
    return QColor(0xff, 0x9f, 0x0a);
}

} // namespace palette

} // namespace lumivast::style
