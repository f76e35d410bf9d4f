#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast::style {

namespace {

QColor grey(int level)
{
    return QColor(level, level, level);
}

} // namespace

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
QColor clear()
{
    return QColor(0, 0, 0, 0);
}
QColor shadow()
{
    return grey(0);
}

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
