/*
 * Checks the view model behind the address bar: the icon, background, text and buttons it
 * publishes for a context, the typed text it passes on, and the address it derives from the text
 * shown. The tests build a service from the fixture, put a view model on top, and drive the pair
 * through the service's context and highlighted text or through the view model's own strings.
 * Order matters: what the service holds before the view model exists is what the bar starts with,
 * while later changes have to arrive through observation. The last test follows an address from
 * the bar to a delegate that is held only weakly.
 */
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerViewModel.h"

#include "AddressBarFixture.h"
#include "AddressBarPrinting.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "support/ImageFixtures.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumivast;
using lumivast::test::asset;
using lumivast::test::saved;
using lumivast::test::url;

namespace {

// Keeps the address of each request as a string, so a test can check both how often the editor was
// asked for and for which address.
struct RecordingDelegate : AddressBarViewControllerViewModelDelegate {
    void requestChannelEditor(const platform::Url& url) override { requested.push_back(url.absoluteString()); }
    std::vector<QString> requested;
};

struct AddressBarViewModelTest : test::AddressBarFixture {
    std::shared_ptr<BaseNavigationService> navigationService = std::make_shared<BaseNavigationService>();

    // Takes the service from the test instead of making it here, so that a test can prepare or
    // observe the service before the view model attaches to it.
    std::unique_ptr<AddressBarViewControllerViewModel> makeViewModel(const std::shared_ptr<AddressBarService>& service)
    {
        return std::make_unique<AddressBarViewControllerViewModel>(service, navigationService);
    }
};

// QColor stores 16 bits per channel, so 56 / 255.0 becomes 56 * 257 = 14392, exactly what an 8-bit
// grey of 56 gives; the comparisons below can therefore be exact.
const QColor grey = QColor::fromRgbF(56 / 255.0, 56 / 255.0, 56 / 255.0);
const QColor clear = QColor(Qt::transparent);

TEST_F(AddressBarViewModelTest, eachContextSetsTheIconItsBackgroundTheTextAndTheButtons)
{
    const QByteArray iconData = test::pngBytes(QSize(8, 8), Qt::green);
    persistence->save(Channel{0, iconData, QUuid::createUuid(), "Example TV", ChannelURL::custom(url("https://example.com"))});
    // Read back so that the context holds the channel as the store returns it. This has to come
    // before the next save, since the line relies on the newest channel being the last one.
    const Channel withIcon = persistence->getChannels().last();
    const Channel withoutIcon = save("Plain TV", ChannelURL::custom(url("https://plain.example")));
    const ChannelSuggestion suggested{"Suggested TV", url("https://suggested.example/"),
                                      ChannelSuggestionImageType::local("no_such_asset"), {"suggested", "tv"}};
    auto service = makeService();
    auto viewModel = makeViewModel(service);
    // The suggestion list sets the highlighted title before the context.
    service->highlightedText().setValue("Shown title");

    // The flags say hidden, not shown: share is visible for the three channel rows and for url,
    // add only for url, folder only for empty, and clear everywhere except empty.
    const struct {
        const char* name;
        AddressBarContext context;
        // std::nullopt means that no image is published at all, which is not the same as a null
        // QImage.
        std::optional<QImage> icon;
        QColor background;
        bool shareHidden, addHidden, folderHidden, clearHidden;
    } cases[] = {
        {"saved channel with an icon", saved(withIcon), QImage::fromData(iconData), grey, false, true, true, false},
        // The lettermark of its name, as large as the bar's assets.
        {"saved channel without an icon", saved(withoutIcon), channelLettermark("Plain TV", 64), grey, false, true, true, false},
        {"suggested channel without its asset",
         AddressBarContext::channel(AutoSuggestionChannel::suggestion(suggested)), std::nullopt, grey, false, true, true, false},
        {"link suggestion", AddressBarContext::suggestion(Suggestion::link("a.com", "A")), asset("link_icon"), clear,
         true, true, true, false},
        {"query suggestion", AddressBarContext::suggestion(Suggestion::query("a", "A")),
         asset("autocomplete_search_icon"), clear, true, true, true, false},
        {"other suggestion", AddressBarContext::suggestion(Suggestion::other()), std::nullopt, clear, true, true, true, false},
        {"empty", AddressBarContext::empty(), asset("autocomplete_search_icon"), clear, true, true, false, true},
        {"editing", AddressBarContext::editing(), asset("autocomplete_search_icon"), clear, true, true, true, false},
        {"url", AddressBarContext::url(), asset("link_icon"), clear, false, false, true, false},
        {"local file", AddressBarContext::localFile(), std::nullopt, clear, true, true, true, false},
        {"movie", AddressBarContext::movie(), std::nullopt, clear, true, true, true, false},
    };
    // One view model goes through all the contexts in turn, so each row also checks that nothing
    // of the row before is left over: "other suggestion" has to take away the search icon that
    // "query suggestion" put there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->context().setValue(c.context);
        EXPECT_EQ(viewModel->leadingImageIcon.value(), c.icon);
        EXPECT_EQ(viewModel->leadingImageViewBackgroundColor.value(), c.background);
        // Changing the context alone must leave the text as it is, so the title set once before
        // the loop is expected in each row.
        EXPECT_EQ(viewModel->addressBarString.value(), "Shown title");
        EXPECT_EQ(viewModel->isShareButtonHidden.value(), c.shareHidden);
        EXPECT_EQ(viewModel->isAddButtonHidden.value(), c.addHidden);
        EXPECT_EQ(viewModel->isFolderButtonHidden.value(), c.folderHidden);
        EXPECT_EQ(viewModel->isClearButtonHidden.value(), c.clearHidden);
    }
}

TEST_F(AddressBarViewModelTest, aBarOpenedOverASavedChannelsPageShowsTheChannel)
{
    const Channel custom = save("Example TV", ChannelURL::custom(url("https://example.com")));
    select(Navigation::site(url("https://www.example.com/")));
    auto service = makeService();
    // Leaves typed text in the service, so the test fails if the view model merely takes over the
    // state it finds instead of that of the selected page.
    service->editingString().send("typed before");
    auto viewModel = makeViewModel(service);

    // The view model brings the service up to date first.
    EXPECT_EQ(service->context().value(), saved(custom));
    EXPECT_EQ(viewModel->addressBarString.value(), "https://example.com");
    EXPECT_EQ(viewModel->leadingImageViewBackgroundColor.value(), grey);
    EXPECT_FALSE(viewModel->isShareButtonHidden.value());
    EXPECT_FALSE(viewModel->isClearButtonHidden.value());
    EXPECT_TRUE(viewModel->isAddButtonHidden.value());
    EXPECT_TRUE(viewModel->isFolderButtonHidden.value());
}

TEST_F(AddressBarViewModelTest, typedTextReachesTheServiceOnlyWhenItDiffersFromTheBar)
{
    // Gives "example.com" a saved channel to match, without which the check further down that
    // typing it stays in editing would prove little.
    save("Example TV", ChannelURL::custom(url("https://example.com")));
    auto service = makeService();
    // Observes before the view model exists, so that a value forwarded during its construction
    // would be recorded as well.
    std::vector<QString> forwarded;
    const platform::Disposable recording =
        service->editingString().observe([&](const QString& text) { forwarded.push_back(text); });
    auto viewModel = makeViewModel(service);
    EXPECT_TRUE(forwarded.empty()); // the field's first value is not typing

    // Setting editingString stands for a keystroke in the field: the text goes to the service,
    // which changes its context and text, and the bar's string follows from there.
    viewModel->editingString.setValue("a");
    EXPECT_EQ(forwarded, std::vector<QString>({"a"}));
    EXPECT_EQ(service->context().value(), AddressBarContext::editing());
    EXPECT_EQ(viewModel->addressBarString.value(), "a");
    EXPECT_TRUE(viewModel->isShareButtonHidden.value() && viewModel->isAddButtonHidden.value()
                && viewModel->isFolderButtonHidden.value());
    EXPECT_FALSE(viewModel->isClearButtonHidden.value());

    // The bar already shows "a", so nothing is sent and the count stays at 1.
    viewModel->editingString.setValue("a");
    EXPECT_EQ(forwarded.size(), 1u);

    // A channel's address still ends in `editing` while the user types it.
    viewModel->editingString.setValue("example.com");
    EXPECT_EQ(service->context().value(), AddressBarContext::editing());
    EXPECT_EQ(viewModel->addressBarString.value(), "example.com");

    // Emptying the field is a difference too, from "example.com" to "", so it is forwarded; the
    // context becomes empty, which brings the folder button back and hides the clear button.
    viewModel->editingString.setValue("");
    EXPECT_EQ(forwarded.back(), "");
    EXPECT_EQ(service->context().value(), AddressBarContext::empty());
    EXPECT_EQ(viewModel->addressBarString.value(), "");
    EXPECT_EQ(viewModel->leadingImageIcon.value(), asset("autocomplete_search_icon"));
    EXPECT_EQ(viewModel->leadingImageViewBackgroundColor.value(), clear);
    EXPECT_FALSE(viewModel->isFolderButtonHidden.value());
    EXPECT_TRUE(viewModel->isClearButtonHidden.value() && viewModel->isShareButtonHidden.value()
                && viewModel->isAddButtonHidden.value());
}

TEST_F(AddressBarViewModelTest, highlightedTitlesAfterTheFirstShowInTheBar)
{
    auto service = makeService();
    service->highlightedText().setValue("Before the bar");
    auto viewModel = makeViewModel(service);
    EXPECT_EQ(viewModel->addressBarString.value(), "Before the bar"); // the service's text

    // The typed text and the highlighted title are kept apart: the bar changes to "Star Wars",
    // while originalText() still gives the "sta" that was typed.
    viewModel->editingString.setValue("sta");
    service->highlightedText().setValue("Star Wars");
    EXPECT_EQ(viewModel->addressBarString.value(), "Star Wars");
    EXPECT_EQ(service->originalText(), "sta");
}

TEST_F(AddressBarViewModelTest, theCurrentURLPutsHttpsBeforeATextWithoutAScheme)
{
    auto service = makeService();
    auto viewModel = makeViewModel(service);
    const struct {
        const char* shown;
        // The address expected, or std::nullopt where the text gives none, as with the space in
        // "star wars".
        std::optional<QString> url;
    } cases[] = {
        {"example.com", "https://example.com"},
        {"example.com/watch?v=1", "https://example.com/watch?v=1"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://Example.com/", "HTTPS://Example.com/"},
        // A host or path that merely holds "http" is completed too.
        {"myhttpshows.com", "https://myhttpshows.com"},
        {"example.com/http-guide", "https://example.com/http-guide"},
        {"httpbin.org", "https://httpbin.org"},
        {"star wars", std::nullopt},
        // An empty bar shares and adds nothing.
        {"", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // currentURL() works on the string in the bar, so setting that string is enough and the
        // service's context does not matter here.
        viewModel->addressBarString.setValue(c.shown);
        const std::optional<platform::Url> current = viewModel->currentURL();
        EXPECT_EQ(current ? std::optional<QString>(current->absoluteString()) : std::nullopt, c.url);
    }
}

TEST_F(AddressBarViewModelTest, typedTextOpensWhileEditingAndAWholeLinkOpensUnlessARowOfTheListIsHighlighted)
{
    auto service = makeService();
    auto viewModel = makeViewModel(service);
    const struct {
        AddressBarContext context;
        const char* shown;
        bool canOpen;
    } cases[] = {
        {AddressBarContext::editing(), "star wars", true},
        {AddressBarContext::editing(), "https://example.com/a b", true},
        {AddressBarContext::suggestion(Suggestion::query("star wars", "")), "star wars", false},
        // A highlighted link shows without scheme, port or query: the row opens its own address.
        {AddressBarContext::suggestion(Suggestion::link("http://127.0.0.1:8080/z.html", "")), "127.0.0.1/z.html", false},
        {AddressBarContext::suggestion(Suggestion::link("https://example.com", "")), "example.com", false},
        {AddressBarContext::movie(), "Star Wars", false},
        {AddressBarContext::url(), "https://example.com/watch", true},
        {AddressBarContext::empty(), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The context goes first and the text second, so that the text of the row is certainly
        // what the bar holds when canOpenTypedText() is asked.
        service->context().setValue(c.context);
        viewModel->addressBarString.setValue(c.shown);
        EXPECT_EQ(viewModel->canOpenTypedText(), c.canOpen);
    }
}

TEST_F(AddressBarViewModelTest, theAddButtonAsksTheDelegateForTheChannelEditor)
{
    auto service = makeService();
    auto viewModel = makeViewModel(service);
    viewModel->addressBarString.setValue("example.com/live");
    viewModel->addCurrentURLAsChannel(); // no delegate yet: nothing happens

    // Held by a unique_ptr so that the test can destroy it further down while the view model still
    // has its weak reference.
    auto delegate = std::make_unique<RecordingDelegate>();
    viewModel->setDelegate(delegate->weakReference());
    viewModel->addCurrentURLAsChannel();
    EXPECT_EQ(delegate->requested, std::vector<QString>({"https://example.com/live"}));

    // The space keeps this text from giving an address, so the delegate is not asked and the count
    // stays at 1.
    viewModel->addressBarString.setValue("no address");
    viewModel->addCurrentURLAsChannel();
    EXPECT_EQ(delegate->requested.size(), 1u);

    // The text set next does give an address, so only the expired weak reference can stop the
    // request. There is nothing left to compare; the call just has to return without touching the
    // destroyed delegate.
    delegate.reset();
    viewModel->addressBarString.setValue("example.com");
    viewModel->addCurrentURLAsChannel(); // the delegate is gone: nothing happens
}

} // namespace
