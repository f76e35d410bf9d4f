#include "LumivastStreamingAppKit/web/PageVideoScripts.h"

#include <QLocale>

#include <cmath>

namespace lumivast::PageVideoScripts {

namespace {

QString withDecimalPoint(QString text)
{
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf"))
        && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

const QString videoController = QStringLiteral("window.lumivast.videoController.");

} // namespace

QString number(double value)
{
    return withDecimalPoint(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QString number(float value)
{
    // Shortest for single precision: the fewest digits that read back to the same float.
    for (int precision = 1; precision <= 9; ++precision) {
        const QString text = QString::number(double(value), 'g', precision);
        if (text.toFloat() == value)
            return withDecimalPoint(text);
    }
    return withDecimalPoint(QString::number(double(value), 'g', 9));
}

QString pause()
{
    return videoController + QStringLiteral("pause()");
}

QString play()
{
    return videoController + QStringLiteral("play()");
}

QString setPlaybackRate(float rate)
{
    return videoController + QStringLiteral("setPlaybackRate(") + number(rate) + QLatin1Char(')');
}

QString jump(double seconds)
{
    return videoController + QStringLiteral("jump(") + number(seconds) + QLatin1Char(')');
}

QString togglePlayPause()
{
    return QStringLiteral("lumivast.togglePlayPauseVideo();");
}

} // namespace lumivast::PageVideoScripts
