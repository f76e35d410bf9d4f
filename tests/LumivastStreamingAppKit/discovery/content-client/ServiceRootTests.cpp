/*
 * Checks the base address of a web service: how it is read from a setting, how request addresses
 * are built on it, and how free text is made fit for one path segment. Input that can't give a
 * proper address yields an empty optional, not a repaired guess.
 */
#include "LumivastStreamingAppKit/discovery/content-client/ServiceRoot.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using lumivast::platform::Url;
using lumivast::tavrin::ServiceRoot;

namespace {

TEST(ServiceRoot, keepsSchemeHostAndPortOfAWebAddressSetting)
{
    struct Case {
        QString setting;
        std::optional<QString> root;
    };
    // Only scheme, host and port survive; path, query and fragment are cut off. The scheme is
    // lower-cased, and a bare host gets https. Other schemes, an empty host or a space in the host
    // give no root.
    const Case cases[] = {
        {"https://images.example.com", "https://images.example.com"},
        {"https://images.example.com/base/path?q=1#f", "https://images.example.com"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"HTTP://[::1]:9", "http://[::1]:9"},
        {"titles.example.com", "https://titles.example.com"},
        {"ftp://files.example.com", std::nullopt},
        {"file:///tmp", std::nullopt},
        {"https://", std::nullopt},
        {"https://a b.example.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        const std::optional<ServiceRoot> root = ServiceRoot::fromString(c.setting);
        EXPECT_EQ(root ? std::optional(root->text()) : std::nullopt, c.root);
    }

    // Keeps the variable set until the end of the test, so it must be declared before the first
    // read below. The second name is not set here, which makes fromSetting fall back to its
    // default.
    const lumivast::test::ScopedEnvironment setting("LUMIVAST_CATALOGUE_IMAGE_URL", "http://127.0.0.1:7000");
    EXPECT_EQ(ServiceRoot::fromSetting("LUMIVAST_CATALOGUE_IMAGE_URL", "https://placeholder.example.com")->text(),
              "http://127.0.0.1:7000");
    EXPECT_EQ(ServiceRoot::fromSetting("LUMIVAST_UNSET_FOR_THIS_TEST", "https://placeholder.example.com")->text(),
              "https://placeholder.example.com");
}

TEST(ServiceRoot, buildsAddressesOnlyFromEncodedPaths)
{
    const ServiceRoot root = *ServiceRoot::fromString("http://127.0.0.1:8080");
    EXPECT_EQ(root.url("/content/providers/locale/en_US")->absoluteString(),
              "http://127.0.0.1:8080/content/providers/locale/en_US");
    EXPECT_EQ(root.url("")->absoluteString(), "http://127.0.0.1:8080");
    EXPECT_EQ(root.url("@other.example.net/x"), std::nullopt);
    EXPECT_EQ(root.url("/a b"), std::nullopt);

    struct Case {
        QString text;
        std::optional<QString> segment;
    };
    // Encoding leaves dots alone, so "." and ".." would still act as steps in the path; they are
    // refused, while "..." is an ordinary name. A percent sign is encoded too, so "%2F" becomes
    // "%252F" and decodes back to the original text. Letters beyond ASCII are encoded byte by byte
    // from UTF-8.
    const Case cases[] = {
        {"tt0000501", "tt0000501"},
        {"show_season-2", "show_season-2"},
        {"a/b?c#d", "a%2Fb%3Fc%23d"},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"...", "..."},
        {"", ""},
        {"%2F", "%252F"},
        {QString::fromUtf8("caf\xC3\xA9 1"), "caf%C3%A9%201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(lumivast::tavrin::percentEncodedPathSegment(c.text), c.segment);
    }
}

} // namespace
