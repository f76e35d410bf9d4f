#pragma once

#include "AddressBarFixture.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerViewModel.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivast::test {


// Keeps every call in order. Entry i of keptHistory belongs to entry i of opened, as openURL
// appends to both.
struct RecordingDelegate : AutoSuggestionViewControllerViewModelDelegate {
    void openURL(const platform::Url& url, bool keepingHistory) override
    {
        opened.push_back(url.absoluteString());
        keptHistory.push_back(keepingHistory);
    }
    void showChannelEditor(const ChannelSuggestion& suggestion) override { edited.push_back(suggestion.title); }
    void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) override { details.push_back(mediaItem); }
    std::vector<QString> opened;
    std::vector<bool> keptHistory;
    std::vector<QString> edited;
    std::vector<std::shared_ptr<const tavrin::MediaItem>> details;
};

// Well-known sites: twelve beginning with "e", two with "pl", one with "st".
inline const QByteArray topDomains = "host\n"
                              "example.com\nexact.org\nextra.net\nexpress.co.uk\nexotic.io\neagle.com\n"
                              "earth.org\neast.net\neasy.io\necho.tv\nedge.dev\nelf.app\n"
                              "plain.com\nplus.tv\nstar.com\n";

// The channel suggestions of a small property list, as the package's is written.
inline const QByteArray appPropertyList = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>channelSuggestions</key>
    <array>
        <dict><key>title</key><string>Example TV</string><key>url</key><string>https://example.com/</string>
              <key>imageName</key><string>example</string></dict>
        <dict><key>title</key><string>Planet Kids</string><key>url</key><string>https://planet.example/</string>
              <key>imageName</key><string>planet</string></dict>
        <dict><key>title</key><string>Star Stories</string><key>url</key><string>https://stories.example/</string>
              <key>imageName</key><string>stories</string></dict>
    </array>
    <key>defaultChannelSuggestionIdentifiers</key>
    <array><string>https://example.com/</string><string>https://planet.example/</string><string>https://stories.example/</string></array>
</dict>
</plist>
)";

// One answer of the suggestion endpoint.
inline QByteArray answer(const QString& term, const std::vector<std::pair<QString, QString>>& items)
{
    // Every item adds one entry to each of the three arrays, because they are matched by position.
    // Texts are put in unescaped, so they must not hold quotes or backslashes. The term "pl" with
    // one item {"QUERY", "plus"} gives ["pl", ["plus"], [""], [], {"google:suggesttype":
    // ["QUERY"]}].
    QStringList texts;
    QStringList types;
    QStringList labels;
    for (const auto& [type, text] : items) {
        texts.append('"' + text + '"');
        labels.append("\"\"");
        types.append('"' + type + '"');
    }
    // One arg() call with all four values replaces the markers in a single pass, so a "%2" inside
    // a term or text is not taken for a marker.
    return QStringLiteral(R"(["%1", [%2], [%3], [], {"google:suggesttype": [%4]}])")
        .arg(term, texts.join(','), labels.join(','), types.join(','))
        .toUtf8();
}

// Where the catalogue's film search goes.
inline const QByteArray catalogueSearchPath = "/content/titles/en_US/popular";

// A catalogue client on the test's own server, posters included.
inline std::shared_ptr<tavrin::TavrinClient> catalogueClientAt(const QString& root)
{
    // The same root serves for every endpoint, so all the client's requests go to one test server.
    const std::optional<tavrin::ServiceRoot> serviceRoot = tavrin::ServiceRoot::fromString(root);
    return std::make_shared<tavrin::JustWatchDiscoveryClient>(
        tavrin::JustWatchEndpoints{serviceRoot, serviceRoot, tavrin::TitleAddressRoots{serviceRoot, serviceRoot, serviceRoot}},
        api::UrlSession::ephemeral());
}

// The servers are declared before the list and so outlive it. The delegate is declared after it
// and goes first, which the weak reference handed over in SetUp allows for.
struct SuggestionListTest : AddressBarFixture {
    TestHttpServer server;
    // The catalogue: no film for any text unless a test says otherwise.
    TestHttpServer catalogue;
    // A list that fails to parse becomes an empty map, so the mistake shows up as missing channel
    // suggestions and not as an error here.
    std::shared_ptr<AppProperties> appProperties =
        std::make_shared<BaseAppProperties>(platform::PropertyList::parse(appPropertyList).value_or(QVariant()).toMap());
    std::shared_ptr<BaseAddressBarService> addressBar = makeService();
    std::shared_ptr<AutoSuggestionViewControllerViewModel> list;
    RecordingDelegate delegate;

    void SetUp() override
    {
        save("Disney Plus", ChannelURL::custom(url("https://disney.example")));
        // The same site is also among the channel suggestions and in topDomains, so typing its
        // name can match in several sources.
        save("Example TV", ChannelURL::custom(url("https://example.com")));
        // An answer with no suggestions, so web rows appear only when a test sets them up.
        server.setDefaultResponse(CannedResponse::json(200, answer("", {})));
        // Any catalogue path not named below gets a 404. The two that follow answer with valid but
        // empty results, so a search for films succeeds and finds none.
        catalogue.setDefaultResponse(CannedResponse{404, {}, {}});
        catalogue.setResponse("/content/providers/locale/en_US", CannedResponse::json(200, "[]"));
        catalogue.setResponse(catalogueSearchPath, CannedResponse::json(200, R"({"page": 1, "page_size": 5, "total_pages": 1, "total_results": 0, "items": []})"));
        // The client is made only when the list calls the function. The root is copied into it, so
        // the function itself does not refer to the fixture.
        list = std::make_shared<AutoSuggestionViewControllerViewModel>(
            std::make_shared<GoogleChromeWebAutocompleteService>(server.baseUrl() + "/complete/search?client=chrome&q=%@",
                                                                 api::UrlSession::ephemeral()),
            std::make_shared<BaseTopDomainsService>(topDomains), persistence, appProperties, addressBar,
            [root = catalogue.baseUrl()] { return catalogueClientAt(root); });
        list->setDelegate(delegate.weakReference());
    }

    // A container with the services the list's factory resolves: these properties, the
    // suggestion endpoint on the test server and the well-known sites above.
    std::shared_ptr<di::Container> makeServices()
    {
        auto services = std::make_shared<di::Container>([](const std::string&) {});
        auto scope = services->containerScope();
        // A local copy, so that the factory shares ownership of the properties and does not
        // capture the fixture.
        auto properties = appProperties;
        scope->define<AppProperties>([properties](di::Resolver&) { return properties; });
        const QString endpoint = server.baseUrl() + "/complete/search?client=chrome&q=%@";
        // The return type is spelled out because make_shared gives a pointer to the concrete
        // class, while the container is asked for the interface.
        scope->define<WebAutocompleteService>([endpoint](di::Resolver&) -> std::shared_ptr<WebAutocompleteService> {
            return std::make_shared<GoogleChromeWebAutocompleteService>(endpoint, api::UrlSession::ephemeral());
        });
        scope->define<TopDomainsService>([](di::Resolver&) -> std::shared_ptr<TopDomainsService> {
            return std::make_shared<BaseTopDomainsService>(topDomains);
        });
        return services;
    }

    // Sends the whole text at once, as the new content of the field, not key by key. The rows
    // follow later, so wait before reading them.
    void type(const QString& text) { addressBar->editingString().send(text); }

    // Each section as "kind: title, title, ...".
    std::vector<QString> sections() const
    {
        std::vector<QString> shown;
        for (const auto& section : list->cellViewModels()) {
            QStringList titles;
            for (const auto& row : section)
                titles.append(row->title());
            // The first row stands for its whole section, so a section must not be empty. Any kind
            // other than channel and web is labelled as films.
            const AutoSuggestionCellType kind = section.front()->cellType();
            shown.push_back(QString(kind == AutoSuggestionCellType::channel ? "channels: "
                                    : kind == AutoSuggestionCellType::web   ? "web: "
                                                                            : "films: ")
                            + titles.join(", "));
        }
        return shown;
    }

    // Waits for the exact number of web suggestions and passes on whether it was reached, so the
    // caller has to check the result. Rows of an earlier answer with the same count satisfy it
    // too.
    bool waitForWebSection(qsizetype rows)
    {
        return runMainQueueUntil([&] { return list->suggestions().size() == rows; });
    }
};
} // namespace lumivast::test
