/*
 * Drives the address bar with key presses, clicks and focus changes and checks what comes out:
 * calls to the delegate, requested navigations, the state of the service and the text of the
 * field. Typed text goes from the field to the service; in the other direction, a context or
 * highlighted text set on the service, or a page selected in the window, shows in the field. A
 * selected page arrives by way of the main queue, so the tests run that queue before they look.
 * The key table is checked first without any widget, and the coordinator tests at the end check
 * how typing switches the selector's context and how requests travel up to a delegate.
 */
#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerCoordinator.h"

#include "AddressBarFixture.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/WebSearchEngine.h"
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/RecordingSharingServices.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

using namespace lumivast;
using lumivast::test::saved;
using lumivast::test::url;

namespace {

// Plays the selector for the bar: it answers which context is showing and records what the bar
// asks for. Closes are counted rather than flagged, so a key that closes the selector twice fails
// a test.
struct RecordingBarDelegate : AddressBarViewControllerDelegate {
    ChannelSelectorViewContext viewContext() const override { return context; }
    void closeSelector() override { ++closes; }
    void forwardSuggestionCommand(SuggestionListCommand command) override { commands.push_back(command); }
    // Set by a test before it presses a key, since the same key means different things over the
    // list and over the pages.
    ChannelSelectorViewContext context = ChannelSelectorViewContext::channelSelector;
    int closes = 0;
    std::vector<SuggestionListCommand> commands;
};

// The selector's window around the bar: it sees the keys the bar passes on.
class KeyProbe : public QWidget {
public:
    // Qt hands a key press to the parent widget when the child ignores it, so a key recorded here
    // was accepted neither by the field nor by the bar. The base class is not called; the key ends
    // here.
    void keyPressEvent(QKeyEvent* event) override { reached.push_back(event->key()); }
    std::vector<int> reached;
};

// Members are destroyed in reverse order: the delegate goes first, then the window with the bar
// inside it, and the service and navigation that the bar's view model was given go last. The bar
// gets a weak reference to the delegate, not a pointer. The raw pointers own nothing, as the
// window is the parent of both widgets.
struct AddressBarViewTest : test::AddressBarFixture {
    std::shared_ptr<test::RecordingNavigationService> navigation = std::make_shared<test::RecordingNavigationService>();
    std::shared_ptr<BaseAddressBarService> service = makeService();
    KeyProbe window;
    AddressBarViewController* bar = nullptr;
    QLineEdit* next = nullptr;
    RecordingBarDelegate delegate;

    void SetUp() override
    {
        window.setFixedWidth(640);
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, QColor(32, 31, 32));
        window.setPalette(dark);
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(8, 8, 8, 8);
        // Created without a parent; adding it to the window's layout below makes the window its
        // parent and owner.
        bar = new AddressBarViewController(std::make_shared<AddressBarViewControllerViewModel>(service, navigation));
        bar->setDelegate(delegate.weakReference());
        column->addWidget(bar);
        next = new QLineEdit;
        next->setObjectName("nextField");
        // A place for the focus to go that takes no room in the pictures. It is not hidden,
        // because Qt skips hidden widgets when it moves the focus.
        next->setFixedHeight(0);
        column->addWidget(next);
        window.show();
        window.activateWindow();
        // A widget has the focus only in the active window, so the hasFocus() checks of the tests
        // depend on this wait, and the field gets the focus after it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        bar->addressBarTextField()->setFocus();
    }

    QLineEdit* field() const { return bar->addressBarTextField(); }

    void saveScreenshot(const QString& name)
    {
        // The window is drawn into an image and saved for a person to look at. The test fails if
        // the file cannot be written; the look itself is compared with nothing.
        const QImage picture = window.grab().toImage();
        EXPECT_TRUE(picture.save(QDir(test::testArtifactsFolder(QStringLiteral("address-bar"))).filePath(name)));
    }
};

TEST(AddressBarKeys, eachKeyByContextAndWhetherTheTypedTextMayOpen)
{
    using A = AddressBarKeyAction;
    const auto pages = ChannelSelectorViewContext::channelSelector;
    const auto list = ChannelSelectorViewContext::autoSuggestion;
    const auto detail = ChannelSelectorViewContext::detailSearch;
    // Escape gives the same action in both contexts tried. Down and Up move within the suggestion
    // list; elsewhere Down enters the page and Up is passed on. For Return, text that may open
    // comes before the context: over the list, true gives openTypedText and false openHighlighted,
    // while over the pages false gives passOn. Key_Enter is the key of the number pad, a code of
    // its own in Qt, and needs the same answers as Key_Return.
    const struct {
        int key;
        ChannelSelectorViewContext context;
        bool canOpen;
        AddressBarKeyAction action;
    } cases[] = {
        {Qt::Key_Escape, pages, false, A::closeSelectorAndPassOn},
        {Qt::Key_Escape, list, true, A::closeSelectorAndPassOn},
        {Qt::Key_Down, pages, true, A::enterPage},
        {Qt::Key_Down, detail, false, A::enterPage},
        {Qt::Key_Down, list, true, A::moveDown},
        {Qt::Key_Up, pages, false, A::passOn},
        {Qt::Key_Up, list, false, A::moveUp},
        {Qt::Key_Return, list, true, A::openTypedText},
        {Qt::Key_Return, pages, true, A::openTypedText},
        {Qt::Key_Return, list, false, A::openHighlighted},
        {Qt::Key_Return, pages, false, A::passOn},
        {Qt::Key_Enter, list, false, A::openHighlighted},
        {Qt::Key_Enter, detail, true, A::openTypedText},
        {Qt::Key_Tab, list, true, A::passOn},
        {Qt::Key_Left, list, true, A::passOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " context " + std::to_string(int(c.context))
                     + (c.canOpen ? " may open" : ""));
        EXPECT_EQ(addressBarKeyAction(c.key, c.context, c.canOpen), c.action);
    }
}

TEST_F(AddressBarViewTest, keysInTheFieldReachTheSelectorTheWindowOrTheField)
{
    using C = SuggestionListCommand;
    const auto pages = ChannelSelectorViewContext::channelSelector;
    const auto list = ChannelSelectorViewContext::autoSuggestion;
    enum class Shown { typed, highlighted, highlightedLink, link };
    const struct {
        const char* name;
        ChannelSelectorViewContext context;
        Shown shown;
        QString text;
        int key;
        int closes;
        std::vector<SuggestionListCommand> commands;
        std::vector<QString> navigations;
        bool passedOn;
    } cases[] = {
        {"Escape closes and passes on", pages, Shown::typed, "", Qt::Key_Escape, 1, {}, {}, true},
        {"Down on the pages steps into the page", pages, Shown::typed, "", Qt::Key_Down, 0, {}, {}, true},
        {"Down over the list", list, Shown::typed, "exa", Qt::Key_Down, 0, {C::moveDown}, {}, false},
        {"Up over the list", list, Shown::typed, "exa", Qt::Key_Up, 0, {C::moveUp}, {}, false},
        {"Return on a typed host", list, Shown::typed, "example.com", Qt::Key_Return, 1, {}, {"https://example.com"}, false},
        {"Enter on typed words searches", list, Shown::typed, "two words", Qt::Key_Enter, 1, {},
         {webSearchURL("two words", "https://www.search.test")->absoluteString()}, false},
        {"Return on a broken address searches for it", list, Shown::typed, "https://a b", Qt::Key_Return, 1, {},
         {webSearchURL("https://a b", "https://www.search.test")->absoluteString()}, false},
        {"Return on a highlighted title", list, Shown::highlighted, "Example TV", Qt::Key_Return, 0, {C::openHighlighted}, {},
         false},
        {"Return on a highlighted link opens the row", list, Shown::highlightedLink, "127.0.0.1/z.html", Qt::Key_Return, 0,
         {C::openHighlighted}, {}, false},
        {"Return on a highlighted title without the list", pages, Shown::highlighted, "Example TV", Qt::Key_Return, 0, {},
         {}, true},
        {"Return on a whole link", pages, Shown::link, "https://watch.example/live", Qt::Key_Return, 1, {},
         {"https://watch.example/live"}, false},
        {"Tab moves the focus", list, Shown::typed, "exa", Qt::Key_Tab, 0, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder clears the counts, commands and context of the row before, and the bar
        // is then given a reference taken from it.
        delegate = RecordingBarDelegate();
        bar->setDelegate(delegate.weakReference());
        navigation->requested->clear();
        window.reached.clear();
        // The row before may have moved the focus to the next field. Left there, it would count as
        // a passed-on key in the check below, whatever this row's key did.
        field()->setFocus();
        field()->clear();
        switch (c.shown) {
        case Shown::typed:
            if (!c.text.isEmpty())
                QTest::keyClicks(field(), c.text);
            break;
        case Shown::highlighted:
            service->highlightedText().setValue(c.text);
            service->context().setValue(AddressBarContext::suggestion(Suggestion::query(c.text, QString())));
            break;
        case Shown::highlightedLink:
            service->highlightedText().setValue(c.text);
            service->context().setValue(
                AddressBarContext::suggestion(Suggestion::link("http://127.0.0.1:8080/z.html?q=1", QString())));
            break;
        case Shown::link:
            service->context().setValue(AddressBarContext::url());
            service->highlightedText().setValue(c.text);
            break;
        }
        // The key means nothing unless the field holds the row's text, so a mismatch ends the
        // whole test here instead of causing misleading failures further down.
        ASSERT_EQ(field()->text(), c.text);
        // Set after the field is filled, so that the key under test meets the row's context while
        // the letters typed before it met the default one.
        delegate.context = c.context;
        // QLineEdit emits this signal when Return or Enter reaches it, which shows whether the bar
        // left the key to the field. The spy starts after the text is in place and counts nothing
        // but the key under test.
        QSignalSpy returns(field(), &QLineEdit::returnPressed);

        // The Enter key of a number pad arrives with the keypad modifier, so the row sends it that
        // way; the bar must not take the modifier for a shortcut.
        QTest::keyClick(field(), Qt::Key(c.key), c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        EXPECT_EQ(delegate.closes, c.closes);
        EXPECT_EQ(delegate.commands, c.commands);
        EXPECT_EQ(QStringList(navigation->requested->begin(), navigation->requested->end()),
                  QStringList(c.navigations.begin(), c.navigations.end()));
        // A key can get past the bar in three ways: up to the window, into the field as a Return,
        // or as a move of the focus. One of them is enough.
        const bool passedOn = !window.reached.empty() || returns.count() > 0 || next->hasFocus();
        EXPECT_EQ(passedOn, c.passedOn);
        // For these two keys it is not enough that the key got through somewhere; the focus must
        // have arrived in the next field.
        if (c.key == Qt::Key_Tab || (c.key == Qt::Key_Down && c.context == pages)) {
            EXPECT_TRUE(next->hasFocus());
        }
    }
}

TEST_F(AddressBarViewTest, aScreenReaderNamesTheFieldByWhatItHolds)
{
    // Checked while the field is still empty, so the name cannot come from its text.
    EXPECT_EQ(field()->accessibleName(), "Address");
}

TEST_F(AddressBarViewTest, onlyWhatTheUserTypesReachesTheServiceAndTheCaretStaysWhereTheUserTypes)
{
    // Declared before the subscription because the lambda refers to it, and locals are destroyed
    // in reverse order.
    std::vector<QString> edits;
    platform::Disposable watching = service->editingString().observe([&](const QString& text) { edits.push_back(text); });

    QTest::keyClicks(field(), "abd");
    // The service gets the whole text after each letter, not the letter alone.
    EXPECT_EQ(edits, std::vector<QString>({"a", "ab", "abd"}));

    // Two steps left take the caret from 3 to 1, so "x" lands behind "a" and the caret should
    // stand at 2. Writing the service's text back with QLineEdit::setText would put it at the end,
    // at 4, and the next letter would go to the wrong place.
    QTest::keyClick(field(), Qt::Key_Left);
    QTest::keyClick(field(), Qt::Key_Left);
    QTest::keyClicks(field(), "x");
    EXPECT_EQ(field()->text(), "axbd");
    EXPECT_EQ(field()->cursorPosition(), 2) << "the caret stays after the typed letter";
    EXPECT_EQ(edits.back(), "axbd");

    // The size is taken first because a highlighted title must change the field without adding an
    // entry; sent back as an edit, it would look like text the user typed.
    const std::size_t before = edits.size();
    service->highlightedText().setValue("Example TV");
    EXPECT_EQ(field()->text(), "Example TV");
    EXPECT_EQ(edits.size(), before) << "a highlighted title is no edit";
}

// Typed text holds the bar until the focus leaves the field or the field is emptied. The test goes
// through the hold first and then through both ways out of it.
TEST_F(AddressBarViewTest, typedTextHoldsTheBarAgainstPageLoadsUntilTheUserLeavesIt)
{
    select(Navigation::site(url("https://start.example/")));
    test::runMainQueue();
    ASSERT_EQ(field()->text(), "https://start.example/");
    // With the address selected, the typing replaces it; otherwise the letters would be added to
    // the address.
    field()->selectAll();
    QTest::keyClicks(field(), "lantern");

    // Pages that finish loading while the user types: in this window, and in another window
    // with a site service of its own; a channel saved meanwhile changes nothing either.
    BaseSiteService otherWindow(std::make_shared<BaseContentViewService>(), &defaults);
    // Both page loads and the saved channel are delivered by the one run of the queue below, so
    // the typed text has to withstand all three.
    select(Navigation::site(url("https://films.example/watch")));
    otherWindow.setSelectedNavigation(Navigation::site(url("https://other.example/")), std::nullopt, otherWindow.activeTab());
    save("Example TV", ChannelURL::custom(url("https://example.com")));
    test::runMainQueue();
    EXPECT_EQ(field()->text(), "lantern");
    // Field, service text and context are checked one by one, because the buttons follow the
    // context: if it went to url behind the typed text, the share and add buttons would appear.
    EXPECT_EQ(service->text(), "lantern");
    EXPECT_EQ(service->context().value(), AddressBarContext::editing());
    // One more letter gives "lanterns", which shows that the caret and the edit survived and not
    // just the visible text.
    QTest::keyClicks(field(), "s");
    EXPECT_EQ(field()->text(), "lanterns");

    // Once the user left the field, the window's next page shows.
    next->setFocus();
    select(Navigation::site(url("https://films.example/next")));
    test::runMainQueue();
    EXPECT_EQ(field()->text(), "https://films.example/next");
    EXPECT_EQ(service->context().value(), AddressBarContext::url());

    // An emptied field holds nothing.
    field()->setFocus();
    // The text is removed by a key, as a user would do it, and the focus stays in the field. The
    // next page shows all the same, so the focus alone does not hold the bar.
    field()->selectAll();
    QTest::keyClick(field(), Qt::Key_Backspace);
    select(Navigation::site(url("https://films.example/last")));
    test::runMainQueue();
    EXPECT_EQ(field()->text(), "https://films.example/last");
}

TEST_F(AddressBarViewTest, theSelectedAddressStaysSelectedWhenThePageMovesOnSoTypingReplacesIt)
{
    select(Navigation::site(url("http://127.0.0.1:8080/hop.html?n=1")));
    test::runMainQueue();
    field()->setFocus();
    field()->selectAll();

    // The page goes on to another page (a redirect, the site's own navigation) before the user
    // types.
    select(Navigation::site(url("http://127.0.0.1:8080/hop.html?n=4")));
    test::runMainQueue();
    EXPECT_EQ(field()->text(), "http://127.0.0.1:8080/hop.html?n=4");
    EXPECT_EQ(field()->selectedText(), field()->text());

    QTest::keyClicks(field(), "hello wor");
    EXPECT_EQ(field()->text(), "hello wor");
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(QStringList(navigation->requested->begin(), navigation->requested->end()),
              QStringList{webSearchURL("hello wor", "https://www.search.test")->absoluteString()});
    EXPECT_EQ(delegate.closes, 1);

    // Once the user moved the caret, the next address is no longer selected.
    next->setFocus();
    // The focus left the field just before, which ends the hold of the typed "hello wor";
    // otherwise the address with n=6 would not show at all.
    field()->setFocus();
    field()->selectAll();
    // End drops the selection by the user's own key. The bar must then leave the next address
    // unselected, so that it does not bring back a selection the user gave up.
    QTest::keyClick(field(), Qt::Key_End);
    select(Navigation::site(url("http://127.0.0.1:8080/hop.html?n=6")));
    test::runMainQueue();
    EXPECT_EQ(field()->text(), "http://127.0.0.1:8080/hop.html?n=6");
    EXPECT_FALSE(field()->hasSelectedText());
}

TEST_F(AddressBarViewTest, closedWhileTextIsBeingTypedLeavesItsViewModelAlone)
{
    // The focus leaves the field while the bar is torn down, after its view model is gone;
    // under the address sanitizer a late call into it aborts the test.
    QTest::keyClicks(field(), "fil");
    // Without the focus, deleting the bar would cause no loss of focus, and the test would pass
    // without having tried anything.
    ASSERT_TRUE(field()->hasFocus());
    const QPointer<AddressBarViewController> closing = bar;
    // Deleting a child takes it out of its parent, so the window does not delete the bar a second
    // time.
    delete bar;
    bar = nullptr;
    EXPECT_TRUE(closing.isNull());
}

TEST_F(AddressBarViewTest, buttonsFollowTheContext)
{
    const Channel channel = save("Example TV", ChannelURL::custom(url("https://example.com")));
    // The folder shows for an empty bar alone, and the clear button in the other four contexts. An
    // address can be shared and added; a saved channel can be shared but not added again; a local
    // file offers neither.
    const struct {
        const char* name;
        AddressBarContext context;
        bool clear, folder, share, add;
    } cases[] = {
        {"empty", AddressBarContext::empty(), false, true, false, false},
        {"editing", AddressBarContext::editing(), true, false, false, false},
        {"url", AddressBarContext::url(), true, false, true, true},
        {"channel", saved(channel), true, false, true, false},
        {"local file", AddressBarContext::localFile(), true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->context().setValue(c.context);
        // isVisibleTo() asks whether the button would show if the bar did, so the answer does not
        // depend on the state of the window on screen.
        EXPECT_EQ(bar->clearButton()->isVisibleTo(bar), c.clear);
        EXPECT_EQ(bar->folderButton()->isVisibleTo(bar), c.folder);
        EXPECT_EQ(bar->shareButton()->isVisibleTo(bar), c.share);
        EXPECT_EQ(bar->addButton()->isVisibleTo(bar), c.add);
    }
}

TEST_F(AddressBarViewTest, clearEmptiesTheBarAsTypedText)
{
    std::vector<QString> edits;
    platform::Disposable watching = service->editingString().observe([&](const QString& text) { edits.push_back(text); });
    QTest::keyClicks(field(), "abc");
    // The typing above put the bar into the editing context, in which the clear button shows.
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    // The empty text must reach the service as an edit, the way typed text does. Emptying the
    // field alone would leave "abc" as the last thing the service heard.
    EXPECT_EQ(edits.back(), "");
    EXPECT_EQ(field()->text(), "");
}

TEST_F(AddressBarViewTest, theFolderOpensTheChosenFileAndClosesTheSelector)
{
    QTemporaryDir files;
    // Nothing creates this file. Only its URL is passed on, so the bar must not require that the
    // file exists.
    const platform::Url film = platform::Url::fileUrl(files.filePath("film.mp4"));
    std::optional<platform::Url> chosen;
    int panels = 0;
    // Replaces the file dialog, which would wait for a user. The lambda refers to chosen, so the
    // test changes the answer between two clicks: nullopt stands for a cancelled dialog, a URL for
    // a chosen file.
    bar->setOpenPanel([&](QWidget*) {
        ++panels;
        return chosen;
    });
    ASSERT_TRUE(bar->folderButton()->isVisibleTo(bar));

    QTest::mouseClick(bar->folderButton(), Qt::LeftButton);
    EXPECT_EQ(panels, 1);
    EXPECT_TRUE(navigation->requested->empty()) << "cancelled";
    EXPECT_EQ(delegate.closes, 0);

    chosen = film;
    QTest::mouseClick(bar->folderButton(), Qt::LeftButton);
    EXPECT_EQ(*navigation->requested, std::vector<QString>({film.absoluteString()}));
    EXPECT_EQ(delegate.closes, 1);
}

TEST_F(AddressBarViewTest, theShareMenuListsCopyThenMessageAndMailThenTheOtherServices)
{
    // The services are added in another order than the menu shows them, with Email first and
    // Messages last, so a menu that simply kept their order would fail.
    auto services = std::make_shared<test::RecordingSharingServices>();
    services->add(platform::kSharingServiceNameComposeEmail, "Email");
    services->add(platform::kSharingServiceNameOpenInBrowser, "Open in Browser");
    services->add(platform::kSharingServiceNameComposeMessage, "Messages");
    bar->setSharingServices(services);

    service->context().setValue(AddressBarContext::empty());
    EXPECT_EQ(bar->makeShareMenu(), nullptr) << "no address";

    // A bare host is shared as the https address.
    service->context().setValue(AddressBarContext::url());
    service->highlightedText().setValue("example.com");
    std::unique_ptr<QMenu> menu = bar->makeShareMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Menu");
    QStringList titles;
    // Separators are actions too and count in the index: Copy URL is 0, Messages 1, Email 2, the
    // separator 3 and Open in Browser 4. The calls to trigger() below rely on these positions.
    for (QAction* item : menu->actions())
        titles.append(item->isSeparator() ? "—" : item->text());
    EXPECT_EQ(titles, QStringList({"Copy URL", "Messages", "Email", "—", "Open in Browser"}));

    menu->actions()[4]->trigger();
    EXPECT_EQ(services->performed(), QStringList({"open-in-browser: https://example.com"}));

    // Emptied first, so that an address left on the clipboard from before cannot make the checks
    // pass.
    QApplication::clipboard()->clear();
    menu->actions()[0]->trigger();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), "https://example.com");
    // The address is offered as text and as a link, for programs that paste the one or the other.
    EXPECT_EQ(copied->urls(), QList<QUrl>({QUrl("https://example.com")}));
}

TEST_F(AddressBarViewTest, picturesOfTheBar)
{
    const QByteArray iconData = test::pngBytes(QSize(64, 64), QColor(0xd9, 0x3a, 0x3a));
    persistence->save(Channel{0, iconData, QUuid::createUuid(), "Example TV", ChannelURL::custom(url("https://example.com"))});
    // The channel is read back from the store instead of reusing the value handed to save(), so
    // the bar is shown what the store returns.
    const Channel channel = persistence->getChannels().last();

    service->context().setValue(AddressBarContext::empty());
    saveScreenshot("address-bar-empty.png");
    EXPECT_EQ(field()->placeholderText(), "Search or type URL");

    QTest::keyClicks(field(), "exam");
    saveScreenshot("address-bar-typing.png");

    service->context().setValue(AddressBarContext::url());
    service->highlightedText().setValue("https://example.com/watch");
    saveScreenshot("address-bar-url.png");

    service->highlightedText().setValue("Example TV");
    service->context().setValue(saved(channel));
    saveScreenshot("address-bar-channel.png");
}

// The three kinds of request go into one list of strings, so a test can check their order across
// kinds as well as their number.
struct RecordingCoordinatorDelegate : AddressBarViewControllerCoordinatorDelegate {
    void addressBarDidRequestClose() override { calls.push_back("close"); }
    void addressBarDidRequestSuggestionCommand(SuggestionListCommand command) override
    {
        // Commands are written as the number of their enumerator: openHighlighted appears as
        // "command 2". Reordering the enum changes the expected strings.
        calls.push_back("command " + QString::number(int(command)));
    }
    void addressBarDidRequestChannelEditor(const platform::Url& url) override { calls.push_back("editor " + url.absoluteString()); }
    std::vector<QString> calls;
};

// The coordinator is declared after the root, the context and the service that its factory is
// given, so it is built after them and destroyed before them. The root is never shown as a window
// here.
struct AddressBarCoordinatorTest : test::AddressBarFixture {
    std::shared_ptr<test::RecordingNavigationService> navigation = std::make_shared<test::RecordingNavigationService>();
    std::shared_ptr<BaseAddressBarService> service = makeService();
    platform::Property<ChannelSelectorViewContext> context{ChannelSelectorViewContext::channelSelector};
    QWidget root;
    std::shared_ptr<AddressBarViewControllerCoordinator> coordinator = std::make_shared<AddressBarViewControllerCoordinator>(
        std::make_shared<LVAddressBarControllerFactory>(&root, &root, context, service, navigation));
    RecordingCoordinatorDelegate delegate;
};

TEST_F(AddressBarCoordinatorTest, typingSwitchesTheSelectorBetweenItsPagesAndTheList)
{
    // The rows build on one another: the context starts at the pages, and each row has to switch
    // it. A single blank counts as typed text and brings up the list, so the text must not be
    // trimmed before the check for empty.
    const struct {
        QString text;
        ChannelSelectorViewContext context;
    } cases[] = {
        {"a", ChannelSelectorViewContext::autoSuggestion},
        {"", ChannelSelectorViewContext::channelSelector},
        {" ", ChannelSelectorViewContext::autoSuggestion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Sent straight into the service, with no bar and no call to start(): the switching has to
        // work as soon as the coordinator is constructed.
        service->editingString().send(c.text);
        EXPECT_EQ(context.value(), c.context);
        EXPECT_EQ(coordinator->viewContext(), c.context);
    }
}

TEST_F(AddressBarCoordinatorTest, startFillsTheRootOnceAndRequestsGoUpWhileTheDelegateLives)
{
    root.resize(600, 48);
    coordinator->start();
    coordinator->start();
    ASSERT_NE(coordinator->addressBarViewController(), nullptr);
    // The second start() must find the bar already there; another bar would lie in the same root
    // beside the first.
    EXPECT_EQ(root.findChildren<AddressBarViewController*>().size(), 1);
    EXPECT_EQ(coordinator->addressBarViewController()->parentWidget(), &root);

    coordinator->setDelegate(delegate.weakReference());
    coordinator->closeSelector();
    coordinator->forwardSuggestionCommand(SuggestionListCommand::openHighlighted);
    // Moved to the list first, so that the return to the pages after the click on the add button
    // is a visible change.
    context.setValue(ChannelSelectorViewContext::autoSuggestion);

    // The add button on a bare host: the editor gets the https address, the root its pages.
    service->context().setValue(AddressBarContext::url());
    service->highlightedText().setValue("example.com");
    QTest::mouseClick(coordinator->addressBarViewController()->addButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.calls, std::vector<QString>({"close", "command 2", "editor https://example.com"}));
    EXPECT_EQ(context.value(), ChannelSelectorViewContext::channelSelector);

    // Without a delegate the requests end, and the root still shows its pages.
    {
        // Dies at the closing brace, so the weak reference leads nowhere by the time of the calls
        // below. They must then do nothing upward, and must not reach the destroyed object.
        RecordingCoordinatorDelegate shortLived;
        coordinator->setDelegate(shortLived.weakReference());
    }
    // The click before left the context at the pages; without this step the last check would pass
    // even if the request changed nothing.
    context.setValue(ChannelSelectorViewContext::autoSuggestion);
    coordinator->closeSelector();
    coordinator->requestChannelEditor(url("https://example.com"));
    EXPECT_EQ(context.value(), ChannelSelectorViewContext::channelSelector);
}

} // namespace
