/*
 * Gives a web page the current position through one asynchronous call: the handler registered in
 * the constructor looks up the position service through the held resolver, asks it for the
 * position and answers with a nested dictionary of coordinates and timestamp.
 */
#include "LumivastStreamingAppKit/web/GeolocationWebPlugin.h"

#include "LumivastStreamingAppKit/core/GeolocationService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"

namespace lumivast {

GeolocationWebPlugin::GeolocationWebPlugin(std::shared_ptr<di::Resolver> resolver)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
    declareAsync(QStringLiteral("asyncGetCurrentPosition:"), [this](const Arguments&, const Completion& completion) {
        const std::shared_ptr<GeolocationService> service = OptionalRequirement<GeolocationService>(m_resolver).get();
        if (!service)
            return;
        // The callback copies the completion because the answer can arrive after this handler has
        // returned, and it captures nothing of the plug-in.
        service->getCurrentPosition([completion](const Position& position) {
            completion(quillet::AnyCodable::dictionary({
                {QStringLiteral("coords"), quillet::AnyCodable::dictionary({
                     {QStringLiteral("longitude"), position.coords.longitude},
                     {QStringLiteral("latitude"), position.coords.latitude},
                 })},
                {QStringLiteral("timestamp"), position.timestamp},
            }).value());
        });
    });
}

} // namespace lumivast
