/*
 * Finds controller factories by storyboard name and identifier, and logs and aborts on a missing
 * or mismatched entry, so callers have no failure result to handle.
 */
#include "LumivastStreamingAppKit/core/Storyboardable.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <cstdlib>

namespace lumivast {

QString storyboardIdentifier(const QString& qualifiedTypeName)
{
    return qualifiedTypeName.section(QLatin1Char('.'), -1);
}

StoryboardRegistry& StoryboardRegistry::shared()
{
    // Never destroyed: registrations run from static initialisers of any library.
    static auto* registry = new StoryboardRegistry;
    return *registry;
}

const std::any* StoryboardRegistry::entry(const QString& storyboard, const QString& identifier) const
{
    const auto found = m_factories.constFind({storyboard, identifier});
    if (found == m_factories.cend()) {
        platform::systemLog(QStringLiteral("Storyboard \"%1\" has no controller \"%2\"").arg(storyboard, identifier));
        std::abort();
    }
    // Points into the hash itself, so it is good only until the next add(), which may move or
    // replace entries; instantiate() uses it within one call.
    return &found.value();
}

void StoryboardRegistry::stopForClassMismatch(const QString& storyboard, const QString& identifier)
{
    platform::systemLog(
        QStringLiteral("Storyboard \"%1\" holds \"%2\" as a controller of another class").arg(storyboard, identifier));
    std::abort();
}

} // namespace lumivast
