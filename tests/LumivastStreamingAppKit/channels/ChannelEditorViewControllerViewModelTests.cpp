/*
 * Drives the channel editor's view model by setting its observable fields and subjects, then
 * checks the values it publishes and the calls its delegate receives. EditorModel builds one model
 * around shared properties, so a test can play the part of the icon picker, the suggestion filter
 * or the surrounding screen and read the result back from the same objects. The first tests check
 * the static helpers for addresses and names, and the next ones the model without a server. The
 * last group looks up favicons on a local HTTP server and has to run the main queue, because
 * debounce, answers and timeout arrive there. Those waits carry upper limits, and absence is shown
 * by waiting longer than the event would take.
 */
#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerViewModel.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"

#include "support/CapturedOutput.h"
#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace lumivast;
using namespace lumivast::test;
using platform::Url;

namespace {

// Logs callbacks as short strings in the order they arrive, so comparing the whole list also
// catches a callback that should not have come. `data` holds the payload of the latest update or
// add and stays empty until one of them arrives; cancel, delete, picker and filter leave it alone.
class RecordingEditorDelegate : public ChannelEditorControllerViewModelDelegate {
public:
    QStringList calls;
    std::optional<CustomChannelData> data;

    void didCancel() override { calls << "cancel"; }
    void didDelete(const Channel& channel) override { calls << "delete " + channel.name; }
    void didUpdate(const Channel& channel, const CustomChannelData& given) override
    {
        calls << "update " + channel.name;
        data = given;
    }
    void didAdd(const CustomChannelData& given) override
    {
        calls << "add";
        data = given;
    }
    void showIconPicker(const Url& iconURL) override { calls << "picker " + iconURL.absoluteString(); }
    void didChangeNameFilter(const QString& text) override { calls << "filter " + text; }
};

// The text must parse, because the optional is dereferenced without a check. Typed text that may
// fail goes through normalizedURL in the tests instead.
Url url(const QString& text)
{
    return *Url::fromString(text);
}

// 64 x 64 is large enough to be accepted when served as a favicon, unlike the 16 x 16 picture used
// in the favicon test.
QByteArray pngData(QColor colour)
{
    return pngBytes({64, 64}, colour);
}

// Leaving out the icon gives a channel without a picture, for which the editor draws a letter. The
// id is new on each call, so two channels of the same name are still different channels.
Channel storedChannel(const QString& name, std::optional<QByteArray> icon = std::nullopt)
{
    return {3, std::move(icon), QUuid::createUuid(), name, ChannelURL::custom(url("https://stored.com/watch"))};
}

ChannelSuggestion suggestion()
{
    return {"Hulu", url("https://www.hulu.com"), ChannelSuggestionImageType::local("hulu"), {"hulu"}};
}

// A missing image gives 0, which has alpha 0. QColor::rgb() gives alpha 255, so a comparison with
// an opaque colour fails for a missing image instead of passing by chance.
QRgb middle(const std::optional<QImage>& image)
{
    return image ? image->pixel(image->width() / 2, image->height() / 2) : 0;
}

// One editor's model with the values its factory shares, over a favicon service that reads
// the test server.
struct EditorModel {
    // The delegate is attached after the model is built, so nothing that happens during
    // construction is recorded in its calls. What the context has set up by then is checked
    // through the properties.
    explicit EditorModel(ChannelEditorContext context, EditMode editMode = EditMode::off, bool suggestions = true)
        : editorContext(std::move(context))
    {
        model = std::make_shared<ChannelEditorViewControllerViewModel>(
            editorContext, std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral())),
            editMode, channelSuggestion, suggestions, state, suggestionsEmpty, customIcon);
        model->setDelegate(delegate.weakReference());
    }

    // Setting this after construction refills the editor, just as the first value did when the
    // model was built.
    platform::Property<ChannelEditorContext> editorContext;
    platform::Property<std::optional<ChannelSuggestion>> channelSuggestion{std::nullopt};
    platform::Property<ChannelEditorState> state{ChannelEditorState::newEntry};
    // Stands for the filter's answer: true means that no suggestion matched the text.
    platform::PassthroughSubject<bool> suggestionsEmpty;
    // An image sent here counts as picked by the user and replaces the letter or the default icon.
    platform::PassthroughSubject<QImage> customIcon;
    RecordingEditorDelegate delegate;
    // Declared last, so this reference is released first, while the properties and the delegate
    // handed to the model still exist.
    std::shared_ptr<ChannelEditorViewControllerViewModel> model;

    IconState::Kind iconKind() const { return model->iconState().value().kind; }
    // The name is set before the address, as two separate changes, so the model sees the new name
    // together with the old address for a moment.
    void type(const QString& name, const QString& address)
    {
        model->customName().setValue(name);
        model->customURL().setValue(address);
    }
};

// A site whose page names one icon; the icon answers after `delayMs`.
void serveSite(TestHttpServer& server, const QByteArray& path, const QByteArray& icon, int delayMs = 0)
{
    // The page itself answers at once and names its icon by a path from the server's root: "/big"
    // leads to "/big.png". A delay therefore holds up the second request of a lookup, not the
    // first.
    server.setResponse(path, {200, {}, "<link rel=\"icon\" href=\"" + path + ".png\">"});
    CannedResponse iconResponse{200, {{"Content-Type", "image/png"}}, icon};
    iconResponse.delayMs = delayMs;
    server.setResponse(path + ".png", iconResponse);
}

} // namespace

TEST(ChannelEditorURL, aSchemeIsAddedUnlessTheTextStartsWithOne)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"example.com", "https://example.com"},
        {"example.com/watch?v=1", "https://example.com/watch?v=1"},
        {"https://example.com", "https://example.com"},
        {"http://example.com", "http://example.com"},
        {"HTTP://Example.com/Path", "HTTP://Example.com/Path"},
        {"HttpS://example.com", "HttpS://example.com"},
        // "http" inside a host name is no scheme.
        {"myhttpsite.com", "https://myhttpsite.com"},
        {"httpbin.org", "https://httpbin.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<Url> result = ChannelEditorViewControllerViewModel::normalizedURL(c.typed);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->absoluteString(), c.stored);
    }
    // Another scheme with "http" further on is never taken as typed.
    const std::optional<Url> script = ChannelEditorViewControllerViewModel::normalizedURL("javascript://http://x.com");
    EXPECT_TRUE(!script || script->absoluteString().startsWith("https://"));
}

// An address with letters beyond ASCII made no URL: Save looked enabled and did nothing.
TEST(ChannelEditorURL, lettersBeyondASCIIAreWrittenAsABrowserSendsThem)
{
    struct Case {
        QString typed;
        QString stored;
    };
    // Host and path are encoded in different ways. Host letters turn into Punycode, so "bücher"
    // becomes "xn--bcher-kva", while path and query letters become percent-encoded UTF-8, so "ü"
    // with its bytes C3 BC becomes "%C3%BC". A percent sign that already starts an escape must not
    // be encoded again, or "%C3" would turn into "%25C3".
    const Case cases[] = {
        {"http://127.0.0.1:8706/über/straße", "http://127.0.0.1:8706/%C3%BCber/stra%C3%9Fe"},
        // Already encoded: as typed.
        {"http://127.0.0.1:8706/%C3%BCber/stra%C3%9Fe", "http://127.0.0.1:8706/%C3%BCber/stra%C3%9Fe"},
        {"bücher.example/été?q=ça", "https://xn--bcher-kva.example/%C3%A9t%C3%A9?q=%C3%A7a"},
        {"HTTP://München.de", "HTTP://xn--mnchen-3ya.de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::optional<Url> result = ChannelEditorViewControllerViewModel::normalizedURL(c.typed);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->absoluteString(), c.stored);
    }
}

// A carriage return followed by a line feed counts as one break and gives one blank, while two
// line feeds give two. Nothing is trimmed or joined: "\t\n" becomes a tab and a blank. The Unicode
// line and paragraph separators count as breaks too.
TEST(ChannelEditorName, aNameIsStoredAsTypedWithEveryLineBreakABlank)
{
    struct Case {
        QString typed;
        QString stored;
        // Judged apart from the stored text: a name of nothing but white space, including no-break
        // and ideographic spaces, is unusable even though storedName returns its blanks untrimmed.
        bool usable;
    };
    const Case cases[] = {
        {"Kestrel", "Kestrel", true},
        {"  Kestrel  Nest ", "  Kestrel  Nest ", true},
        {"Kestrel\nNest", "Kestrel Nest", true},
        {"Kestrel\r\nNest\r\n", "Kestrel Nest ", true},
        {"Kestrel\n\nNest", "Kestrel  Nest", true},
        {"Kestrel\u2028Nest\u2029", "Kestrel Nest ", true},
        {"<b>Bold</b> & x", "<b>Bold</b> & x", true},
        {"", "", false},
        {"   ", "   ", false},
        {"\t\n \u00A0\u3000", "\t  \u00A0\u3000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(ChannelEditorViewControllerViewModel::storedName(c.typed), c.stored);
        EXPECT_EQ(ChannelEditorViewControllerViewModel::isUsableName(c.typed), c.usable);
    }
}

TEST(ChannelEditorViewModel, startsBlankWithTheDefaultIcon)
{
    EditorModel editor(ChannelEditorContext::empty());
    const auto& model = *editor.model;
    EXPECT_EQ(model.customName().value(), "");
    EXPECT_EQ(model.customURL().value(), "");
    EXPECT_EQ(model.siteName().value(), "") << "\"Custom Site\" lasts only until the name is followed";
    EXPECT_TRUE(model.isDeleteButtonHidden().value());
    EXPECT_FALSE(model.isValidUrl().value());
    EXPECT_FALSE(model.isSearching().value());
    EXPECT_EQ(editor.iconKind(), IconState::Kind::defaultIcon);
    // The value works opposite to the property's name: false means the suggestions are on screen
    // and true means they are hidden. The other tests read it the same way.
    EXPECT_FALSE(model.shouldDisplaySuggestionStackView().value()) << "a blank channel shows its suggestions";
    EXPECT_EQ(editor.state.value(), ChannelEditorState::newEntry);
    // The image is filled in even for the default kind, so a view can draw it without looking at
    // the kind first.
    ASSERT_TRUE(model.customIcon().value());
    EXPECT_EQ(model.customIcon().value(), std::optional<QImage>(DefaultChannelProvider::defaultIcon())) << "the application's icon, white";
}

// A context decides state, fields, icon and buttons together while the model is being built. The
// values are read straight after construction, without running the main queue.
TEST(ChannelEditorViewModel, aContextFillsTheEditor)
{
    const QByteArray icon = pngData(Qt::green);
    struct Case {
        const char* name;
        ChannelEditorContext context;
        EditMode editMode;
        ChannelEditorState state;
        QString customName;
        QString customURL;
        // The delete button shows for a stored channel even with edit mode off, and for a
        // suggestion once edit mode is on.
        bool deleteHidden;
        // A suggestion's own picture counts as a channel icon. A stored channel without a picture
        // falls back to its letter, and an opened address has no name to take a letter from, so it
        // gets the default icon.
        IconState::Kind icon;
        bool suggestionsHidden;
    };
    const Case cases[] = {
        {"stored channel with an icon", ChannelEditorContext::channel(storedChannel("Kestrel", icon)), EditMode::off,
         ChannelEditorState::editMode, "Kestrel", "https://stored.com/watch", false, IconState::Kind::channelIcon, true},
        {"stored channel without an icon", ChannelEditorContext::channel(storedChannel("Kestrel")), EditMode::off,
         ChannelEditorState::editMode, "Kestrel", "https://stored.com/watch", false, IconState::Kind::textIcon, true},
        {"suggestion", ChannelEditorContext::channelSuggestion(suggestion()), EditMode::off, ChannelEditorState::channelSuggestion,
         "Hulu", "https://www.hulu.com", true, IconState::Kind::channelIcon, true},
        {"suggestion in edit mode", ChannelEditorContext::channelSuggestion(suggestion()), EditMode::on,
         ChannelEditorState::channelSuggestion, "Hulu", "https://www.hulu.com", false, IconState::Kind::channelIcon, true},
        {"address", ChannelEditorContext::url(url("https://typed.com/")), EditMode::off, ChannelEditorState::addNewURL, "",
         "https://typed.com/", true, IconState::Kind::defaultIcon, true},
        {"empty", ChannelEditorContext::empty(), EditMode::off, ChannelEditorState::newEntry, "", "", true,
         IconState::Kind::defaultIcon, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel editor(c.context, c.editMode);
        const auto& model = *editor.model;
        EXPECT_EQ(editor.state.value(), c.state);
        EXPECT_EQ(model.customName().value(), c.customName);
        EXPECT_EQ(model.siteName().value(), c.customName);
        EXPECT_EQ(model.customURL().value(), c.customURL);
        EXPECT_EQ(model.isValidUrl().value(), !c.customURL.isEmpty());
        EXPECT_EQ(model.isDeleteButtonHidden().value(), c.deleteHidden);
        EXPECT_EQ(editor.iconKind(), c.icon);
        EXPECT_EQ(model.shouldDisplaySuggestionStackView().value(), c.suggestionsHidden);
    }
}

TEST(ChannelEditorViewModel, aStoredIconWinsOverTheLetterAndIsWhatIsSaved)
{
    EditorModel editor(ChannelEditorContext::channel(storedChannel("Kestrel", pngData(Qt::green))));
    EXPECT_EQ(middle(editor.model->customIcon().value()), QColor(Qt::green).rgb());
    editor.model->customName().setValue("Osprey");
    EXPECT_EQ(editor.iconKind(), IconState::Kind::channelIcon) << "a name edit never replaces a channel icon";

    editor.model->save();
    // The delegate is given the channel as it was stored, hence the old name in the call. The
    // edited name travels in the data beside it.
    EXPECT_EQ(editor.delegate.calls, QStringList({"update Kestrel"}));
    ASSERT_TRUE(editor.delegate.data);
    EXPECT_EQ(editor.delegate.data->name, "Osprey");
    EXPECT_EQ(editor.delegate.data->url.absoluteString(), "https://stored.com/watch");
    EXPECT_EQ(middle(editor.delegate.data->iconImage), QColor(Qt::green).rgb());
}

TEST(ChannelEditorViewModel, aStoredIconThatDrawsAFileOfThisMachineLeavesTheLetter)
{
    const LocalPicture local;
    EditorModel editor(ChannelEditorContext::channel(storedChannel("Kestrel", local.svgDrawingIt(64))));
    const std::optional<QImage> shown = editor.model->customIcon().value();
    ASSERT_TRUE(shown);
    // The local picture's colour is the marker: finding it in the shown image would mean that the
    // stored icon had pulled in the file.
    EXPECT_FALSE(showsColour(*shown, LocalPicture::colour()));
    EXPECT_EQ(editor.model->textIconLetter(), "K");
}

TEST(ChannelEditorViewModel, iconStatesFollowTheNameTheURLAndPicks)
{
    EditorModel editor(ChannelEditorContext::empty());
    auto& model = *editor.model;

    model.customName().setValue("kestrel");
    EXPECT_EQ(editor.iconKind(), IconState::Kind::textIcon);
    EXPECT_EQ(model.textIconLetter(), "K");

    editor.customIcon.send(solidImage({60, 60}, Qt::blue));
    EXPECT_EQ(editor.iconKind(), IconState::Kind::channelIcon);
    model.customName().setValue("kestrels");
    EXPECT_EQ(editor.iconKind(), IconState::Kind::channelIcon) << "name edits keep a picked icon";
    EXPECT_EQ(middle(model.customIcon().value()), QColor(Qt::blue).rgb());

    // The address goes from valid to invalid with a picked icon in place. The invalid address
    // drops the picked icon, and as the name is still there the letter takes over rather than the
    // default icon.
    model.customURL().setValue("kestrel.com");
    model.customURL().setValue("not a link");
    EXPECT_EQ(editor.iconKind(), IconState::Kind::textIcon) << "an invalid address resets the icon of a new channel";

    model.customName().setValue("");
    model.customURL().setValue("");
    EXPECT_EQ(editor.iconKind(), IconState::Kind::defaultIcon) << "both fields cleared";
}

TEST(ChannelEditorViewModel, theLetterIsTheWholeFirstCharacterUpperCased)
{
    struct Case {
        QString name;
        QString letter;
    };
    // A character here is what a reader sees as one, not one code unit. "e" with a combining
    // accent keeps the accent, and the eight UTF-8 bytes before " tv" come back whole; taking the
    // first QChar would cut both. "7" has no upper case and stays as it is.
    const Case cases[] = {
        {"kestrel", "K"},
        {"e\u0301clair", "E\u0301"},
        {QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 tv"), QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7")},
        {"7 Seas", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EditorModel editor(ChannelEditorContext::empty());
        editor.model->customName().setValue(c.name);
        EXPECT_EQ(editor.model->textIconLetter(), c.letter);
        const std::optional<QImage> icon = editor.model->iconState().value().image;
        ASSERT_TRUE(icon);
        // The size is measured without the device pixel ratio, so the check also holds where the
        // icon is drawn with more pixels for a dense screen.
        EXPECT_EQ(icon->deviceIndependentSize(), QSizeF(70, 70));
    }
    // An empty name has no first character, so there is no image at all rather than a blank one.
    EXPECT_FALSE(ChannelEditorViewControllerViewModel::letterIcon(""));
}

// The link has to span the whole text: "see kestrel.com" contains one and is still refused.
// Outside a stored channel a save is an add, whether the editor began blank, from a suggestion or
// from an address.
TEST(ChannelEditorViewModel, saveNeedsAWholeLinkAndAddsOutsideAStoredChannel)
{
    struct Case {
        const char* name;
        ChannelEditorContext context;
        QString typedURL;
        QStringList calls;
    };
    const Case cases[] = {
        {"blank, bare host", ChannelEditorContext::empty(), "kestrel.com", {"add"}},
        {"blank, not a link", ChannelEditorContext::empty(), "kestrel example", {}},
        {"blank, link within text", ChannelEditorContext::empty(), "see kestrel.com", {}},
        {"suggestion", ChannelEditorContext::channelSuggestion(suggestion()), "kestrel.com", {"add"}},
        {"address", ChannelEditorContext::url(url("https://typed.com/")), "kestrel.com", {"add"}},
        {"stored channel", ChannelEditorContext::channel(storedChannel("Kestrel")), "kestrel.com", {"update Kestrel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel editor(c.context);
        editor.type("Kestrel", c.typedURL);
        // Typing may call the delegate as well, so the log is emptied to leave just what save()
        // causes.
        editor.delegate.calls.clear();
        editor.model->save();
        EXPECT_EQ(editor.delegate.calls, c.calls);
        if (!c.calls.isEmpty()) {
            ASSERT_TRUE(editor.delegate.data);
            EXPECT_EQ(editor.delegate.data->url.absoluteString(), "https://kestrel.com");
            EXPECT_EQ(editor.delegate.data->name, "Kestrel");
        }
    }
}

// Save with a name of blanks handed the delegate a channel without a name; a pasted name of
// several lines was stored with its line breaks.
TEST(ChannelEditorViewModel, saveRefusesANameOfBlanksAndStoresSeveralLinesAsOne)
{
    EditorModel editor(ChannelEditorContext::empty());
    editor.type("   ", "kestrel.com");
    EXPECT_FALSE(editor.model->canSave().value());
    // save() is called although canSave is false, to show that it checks the name itself and does
    // not depend on a disabled button.
    editor.model->save();
    EXPECT_TRUE(editor.delegate.calls.isEmpty());
    EXPECT_EQ(editor.iconKind(), IconState::Kind::defaultIcon) << "no letter to draw";

    editor.model->customName().setValue("Kestrel\nNest");
    EXPECT_TRUE(editor.model->canSave().value());
    editor.model->save();
    ASSERT_TRUE(editor.delegate.data);
    EXPECT_EQ(editor.delegate.data->name, "Kestrel Nest");

    editor.model->customName().setValue(" kestrel");
    EXPECT_EQ(editor.model->textIconLetter(), "K") << "the letter of the name, not of the blank before it";
}

// The letter icon was stored as the channel's picture: a renamed channel kept the letter of its
// old name in the grid, the menus and the address bar.
TEST(ChannelEditorViewModel, aLetterIconIsNotHandedOverButAPictureIs)
{
    struct Case {
        const char* name;
        ChannelEditorContext context;
        // Runs after the name and address are typed and before the save, so a picked icon is the
        // last change the model sees.
        std::function<void(EditorModel&)> act;
        std::optional<QRgb> handed; // the middle of the handed icon, none for no icon
    };
    const Case cases[] = {
        {"new channel with its letter", ChannelEditorContext::empty(), [](EditorModel&) {}, std::nullopt},
        {"new channel with a picked icon", ChannelEditorContext::empty(),
         [](EditorModel& editor) { editor.customIcon.send(solidImage({60, 60}, Qt::blue)); }, QColor(Qt::blue).rgb()},
        {"stored channel without a picture, renamed", ChannelEditorContext::channel(storedChannel("Kestrel")),
         [](EditorModel& editor) { editor.model->customName().setValue("Zed"); }, std::nullopt},
        {"stored channel with a picture, renamed", ChannelEditorContext::channel(storedChannel("Kestrel", pngData(Qt::green))),
         [](EditorModel& editor) { editor.model->customName().setValue("Zed"); }, QColor(Qt::green).rgb()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorModel editor(c.context);
        // This changes the stored channels' address too, from stored.com to kestrel.com. Their
        // picture must survive that, as an edited address does not drop the icon of a stored
        // channel.
        editor.type("Zed", "kestrel.com");
        c.act(editor);
        editor.model->save();
        ASSERT_TRUE(editor.delegate.data);
        EXPECT_EQ(editor.delegate.data->name, "Zed");
        // Presence is compared before colour, so a letter handed over as a picture fails here, in
        // the cases that expect no icon.
        EXPECT_EQ(editor.delegate.data->iconImage.has_value(), c.handed.has_value());
        if (c.handed)
            EXPECT_EQ(middle(editor.delegate.data->iconImage), *c.handed);
    }
}

// A link whose host has no name the network knows was dropped without a word.
TEST(ChannelEditorViewModel, anAddressThatMakesNoURLIsNotSavedAndTheEditorSaysWhy)
{
    // "⒈" (one with a full stop) is a character no host name may hold.
    const QString noASCIIForm = QString("http://kestrel\u2488.com/");
    // These two checks secure the case under test: the text passes as a link, which enables Save,
    // yet yields no URL. If either changed, the save below would no longer reach the failure
    // message.
    ASSERT_TRUE(platform::isValidURL(noASCIIForm));
    ASSERT_FALSE(ChannelEditorViewControllerViewModel::normalizedURL(noASCIIForm));
    EditorModel editor(ChannelEditorContext::empty());
    editor.type("Kestrel", noASCIIForm);
    ASSERT_TRUE(editor.model->canSave().value());
    editor.model->save();
    EXPECT_TRUE(editor.delegate.calls.isEmpty());
    EXPECT_EQ(editor.model->storeFailure().value(), ChannelEditorViewControllerViewModel::unusableAddressMessage);

    editor.model->customURL().setValue("kestrel.com");
    EXPECT_EQ(editor.model->storeFailure().value(), "") << "gone with the address it was about";
    editor.model->save();
    EXPECT_EQ(editor.delegate.calls, QStringList({"add"}));
}

// Edit mode is on so that it cannot be the reason for the refusal. A suggestion even shows its
// delete button then, but deleteChannel() still reports nothing, because no stored channel stands
// behind it.
TEST(ChannelEditorViewModel, deleteOnlyForAStoredChannelAndCancelAlways)
{
    const ChannelEditorContext contexts[] = {ChannelEditorContext::empty(), ChannelEditorContext::url(url("https://a.com")),
                                             ChannelEditorContext::channelSuggestion(suggestion())};
    for (const ChannelEditorContext& context : contexts) {
        EditorModel editor(context, EditMode::on);
        editor.model->deleteChannel();
        EXPECT_TRUE(editor.delegate.calls.isEmpty());
    }
    EditorModel stored(ChannelEditorContext::channel(storedChannel("Kestrel")));
    stored.model->deleteChannel();
    stored.model->cancel();
    stored.model->showIconPicker();
    EXPECT_EQ(stored.delegate.calls, QStringList({"delete Kestrel", "cancel", "picker https://stored.com/watch"}));
}

TEST(ChannelEditorViewModel, aPickedSuggestionRefillsTheEditor)
{
    EditorModel editor(ChannelEditorContext::empty());
    editor.type("Kestrel", "kestrel.com");
    // The new context replaces the typed name and address instead of filling only empty fields.
    editor.editorContext.setValue(ChannelEditorContext::channelSuggestion(suggestion()));
    EXPECT_EQ(editor.state.value(), ChannelEditorState::channelSuggestion);
    EXPECT_EQ(editor.model->customName().value(), "Hulu");
    EXPECT_EQ(editor.model->customURL().value(), "https://www.hulu.com");
    EXPECT_EQ(editor.iconKind(), IconState::Kind::channelIcon);
    // The suggestion's local image name is looked up with "_color" added, so the editor shows the
    // coloured variant.
    EXPECT_EQ(editor.model->customIcon().value(), ImageAssets::main().image("hulu_color"));
}

TEST(ChannelEditorViewModel, nameEditsFeedTheFilterAndAStoredChannelShowsMatchesOnly)
{
    EditorModel editor(ChannelEditorContext::channel(storedChannel("Kestrel")));
    auto& model = *editor.model;
    editor.delegate.calls.clear();
    // This is the text while it is being edited, a property apart from customName, and it is what
    // the delegate gets as the filter.
    model.channelNameTextFieldEditingString().setValue("hu");
    EXPECT_EQ(editor.delegate.calls, QStringList({"filter hu"}));
    editor.suggestionsEmpty.send(false);
    EXPECT_FALSE(model.shouldDisplaySuggestionStackView().value()) << "matches: shown";
    editor.suggestionsEmpty.send(true);
    EXPECT_TRUE(model.shouldDisplaySuggestionStackView().value()) << "no matches: hidden";

    // A blank editor keeps its list whatever the filter answers.
    EditorModel blank(ChannelEditorContext::empty());
    blank.suggestionsEmpty.send(true);
    EXPECT_FALSE(blank.model->shouldDisplaySuggestionStackView().value());
}

// ---- favicons, against a local site

struct ChannelEditorFaviconTest : testing::Test {
    // Server and captured output belong to the fixture, so they exist before the editors in the
    // test bodies and outlast them.
    TestHttpServer server;
    CapturedOutput output;
};

TEST_F(ChannelEditorFaviconTest, aLargeEnoughFaviconOfTheTypedSiteBecomesTheIcon)
{
    serveSite(server, "/big", pngData(Qt::red));
    serveSite(server, "/small", pngBytes({16, 16}, Qt::blue));
    EditorModel editor(ChannelEditorContext::empty());
    editor.type("Kestrel", server.url("/small"));
    // An ignored favicon leaves the letter in place, so no property tells when the lookup is over.
    // The logged line is the sign to wait for.
    ASSERT_TRUE(runMainQueueUntil([&] { return output.lines().contains("Favicon Completed"); }, 8000));
    EXPECT_EQ(editor.iconKind(), IconState::Kind::textIcon) << "a 16 x 16 favicon is ignored";
    EXPECT_FALSE(editor.model->isSearching().value());

    // Without this the second wait for "Favicon Completed" would be met at once by the line from
    // the first lookup.
    output.clear();
    // Watched, not polled: a local site can answer before a poll would see the search running.
    bool searched = false;
    // The flag keeps its true after the search has ended, so even a very short search is noticed.
    const platform::Disposable watching = editor.model->isSearching().observe([&](bool searching) { searched |= searching; });
    editor.model->customURL().setValue(server.url("/big"));
    ASSERT_TRUE(runMainQueueUntil([&] { return searched; }, 3000)) << "after the debounce";
    ASSERT_TRUE(runMainQueueUntil([&] { return output.lines().contains("Favicon Completed"); }, 8000));
    EXPECT_EQ(editor.iconKind(), IconState::Kind::channelIcon);
    EXPECT_EQ(middle(editor.model->customIcon().value()), QColor(Qt::red).rgb());
    EXPECT_FALSE(editor.model->isSearching().value());
}

TEST_F(ChannelEditorFaviconTest, noLookupForAStoredChannelOrInEditMode)
{
    serveSite(server, "/big", pngData(Qt::red));
    EditorModel stored(ChannelEditorContext::channel(storedChannel("Kestrel")));
    stored.model->customURL().setValue(server.url("/big"));
    EditorModel editing(ChannelEditorContext::empty(), EditMode::on);
    editing.type("Kestrel", server.url("/big"));
    // Absence can only be shown by waiting: 1200 ms is well past the half-second debounce. One
    // wait serves both editors, and the count of 0 covers the page as well as its icon.
    runMainQueueFor(1200);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(stored.iconKind(), IconState::Kind::textIcon);
}

TEST_F(ChannelEditorFaviconTest, anOpenedAddressIsLookedUpAfterTheDebounce)
{
    serveSite(server, "/big", pngData(Qt::red));
    EditorModel editor(ChannelEditorContext::url(url(server.url("/big"))));
    // The main queue has not run yet, so this shows that building the model sends no request by
    // itself.
    EXPECT_EQ(server.requestCount(), 0) << "not before half a second";
    ASSERT_TRUE(runMainQueueUntil([&] { return editor.iconKind() == IconState::Kind::channelIcon; }, 8000));
    EXPECT_EQ(editor.model->customName().value(), "") << "the name is left to the user";
}

TEST_F(ChannelEditorFaviconTest, aSiteThatNeverAnswersGivesUpAfterFiveSecondsWithTheLetter)
{
    // The icon's 9000 ms delay is longer than the 8000 ms wait below, so a search that ends in
    // time was ended by the timeout and not by the answer.
    serveSite(server, "/slow", pngData(Qt::red), 9000);
    EditorModel editor(ChannelEditorContext::empty());
    editor.customIcon.send(solidImage({60, 60}, Qt::blue));
    editor.type("Kestrel", server.url("/slow"));
    ASSERT_TRUE(runMainQueueUntil([&] { return editor.model->isSearching().value(); }, 3000));
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(runMainQueueUntil([&] { return !editor.model->isSearching().value(); }, 8000));
    // The clock starts once the test notices the search, a little after it began, so slightly less
    // than five seconds can be measured. 4500 ms leaves room for that.
    EXPECT_GE(waited.elapsed(), 4500);
    EXPECT_EQ(editor.iconKind(), IconState::Kind::textIcon) << "forced, over the picked icon";
    EXPECT_EQ(output.linesStartingWith("[Fetch Icon] Error getting Favicon: "),
              QStringList({"[Fetch Icon] Error getting Favicon: The operation couldn\u2019t be completed. (Fetch Request Timeout error 0.)"}));
}

TEST_F(ChannelEditorFaviconTest, anAnswerForAnEarlierAddressIsDropped)
{
    serveSite(server, "/old", pngData(Qt::red), 2000);
    serveSite(server, "/new", pngData(Qt::green));
    EditorModel editor(ChannelEditorContext::empty());
    editor.type("Kestrel", server.url("/old"));
    // Waiting until the server has the request for the old icon makes sure that lookup is past its
    // debounce and its page. An earlier change of address could merely replace a lookup that had
    // not started.
    ASSERT_TRUE(runMainQueueUntil([&] {
        for (const RecordedRequest& request : server.requests())
            if (request.path == "/old.png")
                return true;
        return false;
    }, 5000));
    editor.model->customURL().setValue(server.url("/new"));
    ASSERT_TRUE(runMainQueueUntil([&] { return editor.iconKind() == IconState::Kind::channelIcon; }, 8000));
    EXPECT_EQ(middle(editor.model->customIcon().value()), QColor(Qt::green).rgb());
    // Well past the old icon's answer.
    runMainQueueFor(2500);
    // The old icon is due 2000 ms after its request and 2500 ms have now passed, so a late red
    // answer would have replaced the green one by this point.
    EXPECT_EQ(middle(editor.model->customIcon().value()), QColor(Qt::green).rgb());
    // An outdated answer is dropped silently: it is not reported as a failed fetch.
    EXPECT_TRUE(output.linesStartingWith("[Fetch Icon]").isEmpty());
}
