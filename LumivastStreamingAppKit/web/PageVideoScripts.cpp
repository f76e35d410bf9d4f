/*
 * Builds the JavaScript texts that PageVideoController sends to the page; nothing here runs them.
 * Numeric arguments go through number() and flags through boolean(), so that they come out as
 * JavaScript literals whatever the user's locale. Apart from these, autoSizeVideoWhenZoomed picks
 * a setting by the page's site, and its answer is what setAutoSizeVideoWhenZoomed writes into a
 * script.
 */
#include "LumivastStreamingAppKit/web/PageVideoScripts.h"

#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"

#include <QList>
#include <QLocale>

namespace lumivast {

namespace PageVideoScripts {

namespace {

QString withDecimalPoint(QString text)
{
    // "2" becomes "2.0", while "1.5" stays. Text with an exponent must stay too: "1e+20.0" would
    // not be a JavaScript number. "inf" and "nan" pass through unchanged.
    const bool plainInteger = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
                              && !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan"));
    if (plainInteger)
        text += QStringLiteral(".0");
    return text;
}

QString boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

const QString videoController = QStringLiteral("window.lumivast.videoController.");

} // namespace

QString number(double value)
{
    // The shortest digits that read back to the same double: 0.1 gives "0.1".
    return withDecimalPoint(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QString number(float value)
{
    // The fewest digits that read back to the same single-precision value.
    for (int precision = 1; precision < 9; ++precision) {
        // For 1.25f, one digit gives "1" and two give "1.2", which read back as other values;
        // three give "1.25", which matches. Shortest formatting of the widened double would
        // instead turn 0.1f into "0.10000000149011612".
        const QString text = QString::number(double(value), 'g', precision);
        if (text.toFloat() == value)
            return withDecimalPoint(text);
    }
    // Nine significant digits tell any two floats apart, so this needs no check. NaN also ends
    // here, since it equals nothing, itself included.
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

QString zoomOn()
{
    // Sets a flag for scripts and a class on the document's root element for styles; zoomOff has
    // to undo both under the same names.
    return QStringLiteral("window.lmv_PIP = true; document.children[0].classList.add('lmv_PIP')");
}

QString zoomOff(bool afterPictureInPicture)
{
    // The two texts differ by one space after the semicolon and have the same effect.
    return afterPictureInPicture ? QStringLiteral("window.lmv_PIP = false;document.children[0].classList.remove('lmv_PIP')")
                                 : QStringLiteral("window.lmv_PIP = false; document.children[0].classList.remove('lmv_PIP')");
}

QString setAutoSizeVideoWhenZoomed(bool autoSize)
{
    return QStringLiteral("__VideosWebPlugin__.setAutoSizeVideoWhenZoomed(") + boolean(autoSize) + QLatin1Char(')');
}

QString setFilter(double brightness, double saturation, double contrast, FilterMode mode)
{
    // The filter mode shrinks to a flag: true for videoOnly, false for any other mode. Values 1,
    // 1.5 and 0.8 with videoOnly give "lmv_videoSetting.setFilter(1.0,1.5, 0.8,true)".
    return QStringLiteral("lmv_videoSetting.setFilter(") + number(brightness) + QLatin1Char(',') + number(saturation)
           + QStringLiteral(", ") + number(contrast) + QLatin1Char(',') + boolean(mode == FilterMode::videoOnly)
           + QLatin1Char(')');
}

QString setVolume(double volume)
{
    return QStringLiteral("lmv_videoSetting.setVolume(") + number(volume) + QLatin1Char(')');
}

QString readPlayerVolume()
{
    return QStringLiteral("sessionStorage.getItem('yt-player-volume')");
}

QString willEnterFullScreen()
{
    return QStringLiteral("lmv_videoSetting.willEnterFullScreen()");
}

QString willExitFullScreen()
{
    return QStringLiteral("lmv_videoSetting.willExitFullScreen()");
}

} // namespace PageVideoScripts

std::optional<bool> autoSizeVideoWhenZoomed(const std::optional<platform::Url>& url)
{
    // Built once, on the first call. Each name gets ".*" appended, and the result is dereferenced
    // unchecked, so a new entry must form a pattern that fromHost accepts.
    static const QList<BaseDomain> selfSizing = [] {
        QList<BaseDomain> patterns;
        for (const char* site : {"amazon", "youtube", "hulu", "netflix", "showtimeanytime", "showtime", "apple",
                                 "disneyplus", "peacocktv", "paramountplus"})
            patterns << *BaseDomain::fromHost(QString::fromLatin1(site) + QStringLiteral(".*"));
        return patterns;
    }();
    // An address without a host, such as "about:blank", gives no answer, which is not the same as
    // false: the caller then sends nothing.
    if (!url || !url->host() || url->host()->isEmpty())
        return std::nullopt;
    // Negated: a site on the list gives false, and any other host gives true.
    return !matches(selfSizing, *url);
}

} // namespace lumivast
