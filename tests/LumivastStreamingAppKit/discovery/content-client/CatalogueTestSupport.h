#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JWMediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchProvider.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QStringList>

#include <functional>

namespace lumivast::test {

// A catalogue fixture as a JSON tree, for tests that edit one member of it.
inline nlohmann::json catalogueFixture(const QString& name)
{
    const QByteArray bytes = fixtureData(QStringLiteral("catalogue/") + name);
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    return nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
}

inline QByteArray jsonBytes(const nlohmann::json& value)
{
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The fixture with one member changed: `edit` gets the tree and changes it in place.
inline QByteArray editedFixture(const QString& name, const std::function<void(nlohmann::json&)>& edit)
{
    nlohmann::json tree = catalogueFixture(name);
    edit(tree);
    return jsonBytes(tree);
}

// The provider catalogue of the fixture while it lives; empty before and after, as the process
// starts, so no test sees another's catalogue.
class ScopedProviderCatalogue {
public:
    ScopedProviderCatalogue()
    {
        const auto providers = tavrin::JustWatchProvider::decodeCatalogue(fixtureData(QStringLiteral("catalogue/providers.json")));
        EXPECT_TRUE(providers) << (providers ? std::string() : providers.error().description().toStdString());
        if (providers)
            tavrin::setJustWatchProviders(providers.value());
    }
    ~ScopedProviderCatalogue() { tavrin::setJustWatchProviders({}); }
    ScopedProviderCatalogue(const ScopedProviderCatalogue&) = delete;
    ScopedProviderCatalogue& operator=(const ScopedProviderCatalogue&) = delete;
};

// Roots of the test's own: nothing the environment says.
inline tavrin::TitleAddressRoots exampleRoots()
{
    return tavrin::TitleAddressRoots{
        tavrin::ServiceRoot::fromString(QStringLiteral("https://images.example.com")),
        tavrin::ServiceRoot::fromString(QStringLiteral("https://www.example.com")),
        tavrin::ServiceRoot::fromString(QStringLiteral("http://ratings.example.com:8080")),
    };
}

inline QStringList urlTexts(const QList<platform::Url>& urls)
{
    QStringList texts;
    for (const platform::Url& url : urls)
        texts << url.absoluteString();
    return texts;
}

} // namespace lumivast::test
