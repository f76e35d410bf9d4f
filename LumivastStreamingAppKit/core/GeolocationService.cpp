/*
 * Turns the "latitude,longitude" text of the client-data service into the coordinates handed to
 * web pages. Each request builds its own API object from the settings. A readable answer replaces
 * the shared memo, and the reply is then taken from that memo, so a request that fails still gives
 * the last known coordinates. The memo sits behind a mutex, and the reply goes out through the
 * main queue.
 */
#include "LumivastStreamingAppKit/core/GeolocationService.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "LumivastAPIKit/EnvironmentSetting.h"
#include "LumivastAPIKit/LumivastAPI.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace lumivast {

namespace {

// The whole piece must be the number, no blanks around it. from_chars ignores the locale, which
// the application object sets from the user's environment (a decimal comma would break strtod).
std::optional<double> wholeDecimal(const QString& piece)
{
    std::string text = piece.toStdString();
    std::string_view digits = text;
    // from_chars takes no leading plus, so it is dropped here. A second sign is refused because
    // "+-5" would otherwise read as -5.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('+') || digits.starts_with('-'))
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use: "12.5x" yields 12.5 with `end` at the
    // x, and is refused as not whole.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    // A page cannot be given NaN or infinity as a coordinate.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// Shared, so that an answer arriving after the service is destroyed finds an expired weak pointer
// instead of a dangling one.
struct BaseGeolocationService::Memo {
    mutable QMutex mutex;
    std::optional<Position> position;
};

BaseGeolocationService::Settings BaseGeolocationService::defaultSettings()
{
    Settings settings;
    settings.endpoint = api::environmentSetting("LUMIVAST_GEOLOCATION_ENDPOINT", QStringLiteral("https://functions.lumivast.com/geolocation-detailed"));
    settings.appKey = api::environmentSetting("LUMIVAST_APP_KEY", QStringLiteral("00000000-0000-0000-0000-000000000000"));
    return settings;
}

std::optional<Coords> BaseGeolocationService::coordsFromCityLatLong(const QString& text)
{
    // Empty pieces stay, so ",2" has no latitude rather than taking 2 for both.
    const QStringList pieces = text.split(QLatin1Char(','));
    // split gives at least one piece even for an empty text, so first() and last() are valid here.
    const auto latitude = wholeDecimal(pieces.first());
    const auto longitude = wholeDecimal(pieces.last());
    if (!latitude || !longitude)
        return std::nullopt;
    // Coords takes the longitude first, the reverse of the text: "52.5,13.4" becomes {13.4, 52.5}.
    return Coords{*longitude, *latitude};
}

BaseGeolocationService::BaseGeolocationService() : BaseGeolocationService(defaultSettings()) {}

BaseGeolocationService::BaseGeolocationService(Settings settings)
    : m_settings(std::move(settings)), m_memo(std::make_shared<Memo>())
{
}

void BaseGeolocationService::getCurrentPosition(Callback callback)
{
    if (!callback)
        callback = [](const Position&) {};

    api::LumivastAPI::Options options;
    options.session = m_settings.session;
    options.writeLine = platform::standardOutput;
    options.timeout = m_settings.timeout;
    const api::LumivastAPI api(m_settings.endpoint, m_settings.appKey, std::move(options));

    api.clientData([weakMemo = std::weak_ptr<Memo>(m_memo), callback = std::move(callback)](std::optional<api::ClientData> data) {
        const qint64 answerTime = QDateTime::currentMSecsSinceEpoch();
        const auto memo = weakMemo.lock();
        // An answer without a readable position leaves the earlier one in place.
        if (memo && data && data->cityLatLong) {
            if (const auto coords = coordsFromCityLatLong(*data->cityLatLong)) {
                QMutexLocker lock(&memo->mutex);
                memo->position = Position{*coords, answerTime};
            }
        }

        // The reply carries the time it is made, even when its coordinates come from an older
        // answer; the memo keeps the time of that answer. With nothing memoized, both coordinates
        // stay -1.
        Position answer{{-1, -1}, QDateTime::currentMSecsSinceEpoch()};
        if (memo) {
            QMutexLocker lock(&memo->mutex);
            if (memo->position)
                answer.coords = memo->position->coords;
        }
        // Queued after the lock is released, so the callback may itself call memoizedPosition().
        platform::MainQueue::async([callback, answer] { callback(answer); });
    });
}

std::optional<Position> BaseGeolocationService::memoizedPosition() const
{
    QMutexLocker lock(&m_memo->mutex);
    return m_memo->position;
}

} // namespace lumivast
