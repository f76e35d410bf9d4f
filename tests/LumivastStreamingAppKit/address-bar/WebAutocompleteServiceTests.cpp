#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

TEST(GoogleChromeWebAutocompleteService, theEndpointIsOnTheHostOfItsSetting)
{
    const QString path = QStringLiteral("/complete/search?client=chrome&q=%@");
    const struct {
        QByteArray setting;
        QString urlFormat;
    } cases[] = {
        {"", "https://" + GoogleChromeWebAutocompleteService::defaultHost + path},
        {"  ", "https://" + GoogleChromeWebAutocompleteService::defaultHost + path},
        {"suggest.test", "https://suggest.test" + path},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080" + path},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.setting.toStdString());
        const test::ScopedEnvironment setting("LUMIVAST_SEARCH_SUGGESTION_HOST", row.setting);
        EXPECT_EQ(GoogleChromeWebAutocompleteService::standardUrlFormat(), row.urlFormat);
    }
}

} // namespace
