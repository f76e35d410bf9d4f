#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Position.h"

#include "LumivastAPIKit/UrlSession.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

// Answers web pages' geolocation requests from the coarse position the client-data service
// derives from the network address.
class GeolocationService {
public:
    using Callback = std::function<void(const Position& position)>;

    virtual ~GeolocationService() = default;

    // Returns at once; the callback runs later on the main queue, once per request.
    virtual void getCurrentPosition(Callback callback) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, GeolocationService)

class BaseGeolocationService : public GeolocationService {
public:
    struct Settings {
        QString endpoint;
        QString appKey;
        std::chrono::milliseconds timeout{60000};
        std::shared_ptr<api::UrlSession> session; // the shared session when empty
    };

    // $LUMIVAST_GEOLOCATION_ENDPOINT and $LUMIVAST_APP_KEY, else the built-in service and key.
    static Settings defaultSettings();

    // The position in a "latitude,longitude" text: the first and the last piece between commas,
    // each a whole finite decimal number; empty when either is not.
    static std::optional<Coords> coordsFromCityLatLong(const QString& text);

    BaseGeolocationService();
    explicit BaseGeolocationService(Settings settings);

    void getCurrentPosition(Callback callback) override;

    // The last position taken from an answer of the service.
    std::optional<Position> memoizedPosition() const;

private:
    struct Memo;

    Settings m_settings;
    std::shared_ptr<Memo> m_memo;
};

} // namespace lumivast
