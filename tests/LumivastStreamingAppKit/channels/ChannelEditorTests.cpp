/*
 * Checks the channel editor at two levels: the suggestion filter and its view model alone, then
 * the whole editor page with its store. The page fixture puts a tab controller in a plain host
 * widget, and open() has a coordinator add the editor as the second tab. Tests type and click,
 * then read the recorded owner calls, the channels held in memory and, for some, a new service
 * opened on the same file. A save shows in memory at once but reaches the owner only after the
 * file has it, so tests wait for the owner's call before they rely on the file. The fault tests
 * hold that write back to look at the time between.
 */
#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerCoordinator.h"

#include "../core/persistence/PersistenceTestSupport.h"
#include "../widgets/ControlEvents.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "support/EventLoop.h"
#include "support/FaultyFiles.h"
#include "support/ImageFixtures.h"
#include "support/Keyboard.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Loads the packaged property list, so the filter tests run on the real suggestions and depend on
// their titles and order.
std::shared_ptr<AppProperties> packagedProperties()
{
    return PListBasedAppProperties::make(QStringLiteral("AppProperties"));
}

// Reduces suggestions to their titles, in order, so that a failed comparison prints readable
// names.
QStringList titles(const QList<ChannelSuggestion>& suggestions)
{
    QStringList names;
    for (const ChannelSuggestion& suggestion : suggestions)
        names << suggestion.title;
    return names;
}

// Records what the view model reports. Each entry in updates is the flag of one update, true when
// nothing matched, so the list shows both how many updates came and what each said.
class RecordingSuggestionDelegate : public ChannelSuggestionViewControllerViewModelDelegate {
public:
    QList<bool> updates;
    QStringList picks;
    void channelSuggestionViewModel(const ChannelSuggestion& didSelect) override { picks << didSelect.title; }
    void channelSuggestionViewModelDidUpdate(bool withEmptyResults) override { updates << withEmptyResults; }
};

// Records the calls in the order they come, so a test can tell a finish from a cancel and notice
// one that comes twice. The editor is not closed by this owner, so a test can go on using it after
// either call.
class RecordingEditorOwner : public ChannelEditorControllerCoordinatorDelegate {
public:
    QStringList calls;
    // Runs inside the finish call, which lets a test look at the store at the very moment the
    // owner is told.
    std::function<void()> onFinish;
    void channelEditorDidCancel() override { calls << "cancel"; }
    void channelEditorDidFinish() override
    {
        calls << "finish";
        if (onFinish)
            onFinish();
    }
};

} // namespace

// ---- the suggestion filter

TEST(ChannelSuggestionFilter, keepsSuggestionsWithAWordContainingTheTextInListOrder)
{
    const QList<ChannelSuggestion> packaged = packagedProperties()->channelSuggestions();
    // Guards against a list that failed to load, on which the cases expecting no match would pass
    // without testing anything.
    ASSERT_GT(packaged.size(), 10);
    struct Case {
        QString text;
        QStringList expected;
    };
    // The expected titles stand in the order of the packaged list, not in alphabetical order.
    // "Showtime Anytime" holds "ime" in both words and is still expected once.
    const Case cases[] = {
        {"max", {"HBO Max"}},
        {"MAX", {"HBO Max"}},
        // Within a word, not only at its start.
        {"ime", {"Amazon Prime Video", "Showtime Anytime", "Showtime"}},
        {"tv", {"Tubi TV", "Pluto TV", "Acorn TV", "fuboTV"}},
        {"TV", {"Tubi TV", "Pluto TV", "Acorn TV", "fuboTV"}},
        // Words come from splitting at blanks: two words never match one.
        {"hbo max", {}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(titles(ChannelSuggestionViewControllerViewModel::filterSuggestions(packaged, c.text)), c.expected);
    }
}

TEST(ChannelSuggestionFilter, aSuggestionWithSeveralMatchingWordsComesOnce)
{
    // Both words, "show" and "showtime", contain the text "show", so a filter that added one entry
    // per matching word would return two.
    const ChannelSuggestion twice{"Show Show", *platform::Url::fromString("https://a.com"), ChannelSuggestionImageType::local("a"),
                                  {"show", "showtime"}};
    EXPECT_EQ(ChannelSuggestionViewControllerViewModel::filterSuggestions({twice}, "show").size(), 1);
}

TEST(ChannelSuggestionViewModel, appliesEveryNameAndTellsWhetherAnythingMatches)
{
    const QList<ChannelSuggestion> packaged = packagedProperties()->channelSuggestions();
    platform::Property<QString> filter{QString()};
    platform::Property<ChannelEditorState> state{ChannelEditorState::newEntry};
    // Built before the delegate is set, so filtering with the first name is not among the recorded
    // updates.
    ChannelSuggestionViewControllerViewModel model(packaged, filter, state);
    RecordingSuggestionDelegate delegate;
    model.setDelegate(delegate.weakReference());
    EXPECT_TRUE(model.canDisplayResults());
    EXPECT_EQ(model.filteredSuggestions(), packaged) << "an empty name shows everything";

    // Three changes follow, and each brings one update: "zzz" matches nothing and reports true,
    // "hulu" and the empty name report false.
    filter.setValue("zzz");
    filter.setValue("hulu");
    EXPECT_EQ(titles(model.filteredSuggestions()), QStringList({"Hulu"}));
    filter.setValue("");
    EXPECT_EQ(model.filteredSuggestions(), packaged);
    EXPECT_EQ(delegate.updates, QList<bool>({true, false, false}));

    model.selectSuggestion(0);
    // The size is one past the last valid index. Selecting it must be ignored, so only the first
    // pick is recorded.
    model.selectSuggestion(packaged.size());
    EXPECT_EQ(delegate.picks, QStringList({packaged.front().title}));
}

TEST(ChannelSuggestionViewModel, editingAStoredChannelShowsNothingUntilTheNameChanges)
{
    const QList<ChannelSuggestion> packaged = packagedProperties()->channelSuggestions();
    platform::Property<QString> filter{QString("Hulu")};
    // In this state the name is the stored one, not something just typed, so it must not filter
    // the list yet.
    platform::Property<ChannelEditorState> state{ChannelEditorState::editMode};
    ChannelSuggestionViewControllerViewModel model(packaged, filter, state);
    RecordingSuggestionDelegate delegate;
    model.setDelegate(delegate.weakReference());
    EXPECT_FALSE(model.canDisplayResults());
    // Even an explicit request for first results gives nothing while a stored channel's name is
    // unchanged, and the delegate is not told either.
    model.loadInitialResults();
    EXPECT_TRUE(model.filteredSuggestions().isEmpty());
    EXPECT_TRUE(delegate.updates.isEmpty());

    // The first change of the name starts the filtering; "Hul" is contained in "Hulu".
    filter.setValue("Hul");
    EXPECT_EQ(titles(model.filteredSuggestions()), QStringList({"Hulu"}));

    // Any other state applies the first name at once.
    platform::Property<ChannelEditorState> fresh{ChannelEditorState::newEntry};
    // The same name as at the start of this test, but in the state for a new entry, where it
    // filters from the constructor on.
    ChannelSuggestionViewControllerViewModel other(packaged, filter, fresh);
    EXPECT_EQ(titles(other.filteredSuggestions()), QStringList({"Hulu"}));
}

TEST(ChannelSuggestionViewModel, anEmptyListIsEmptyForEveryName)
{
    platform::Property<QString> filter{QString()};
    platform::Property<ChannelEditorState> state{ChannelEditorState::newEntry};
    // With no suggestions at all, the empty name reports no results too, though with a filled list
    // it shows everything.
    ChannelSuggestionViewControllerViewModel model({}, filter, state);
    RecordingSuggestionDelegate delegate;
    model.setDelegate(delegate.weakReference());
    filter.setValue("a");
    filter.setValue("");
    EXPECT_EQ(delegate.updates, QList<bool>({true, true}));
}

// ---- the editor page

class ChannelEditorPageTest : public testing::Test {
protected:
    // Prepares the services and the host but no editor; open() makes that, so each test chooses
    // its own context.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        auto scope = container->containerScope();
        scope->define<FavIconDownloadService>([](di::Resolver&) -> std::shared_ptr<FavIconDownloadService> {
            return std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral()));
        });
        // Loaded once here and captured by the factory, so every request to the container gets the
        // same object.
        auto properties = packagedProperties();
        scope->define<AppProperties>([properties](di::Resolver&) { return properties; });

        host->resize(820, 640);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tabs);
        // A dark window colour is painted behind the page, so the saved pictures show the editor
        // on a dark ground.
        QPalette dark = host->palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        host->setPalette(dark);
        host->setAutoFillBackground(true);
        // A plain widget takes tab 0, so the editor added by open() lands at tab 1. Tests that
        // open a second editor first put the tabs back to this single item.
        tabs->setTabViewItems({new QWidget});
    }

    void TearDown() override
    {
        // The coordinator is released before the widgets it controls. Deleting the host also
        // deletes the tab controller, its child, so the raw pointer to it must not be used after
        // this.
        coordinator.reset();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the editor for a blank or an existing channel and returns when it can be used.
    // Suggestions can be turned off to get the form without its grid. A failed ASSERT ends only
    // this helper, not the test.
    void open(ChannelEditorContext context, bool suggestions = true, EditMode mode = EditMode::off)
    {
        auto factory = std::make_shared<LVChannelEditorControllerFactory>(tabs, persistence, platform::Property<ChannelEditorContext>(context),
                                                                          mode, suggestions, container);
        // Replaces the coordinator of an earlier open(), but not the tab that one added; a caller
        // that opens twice has to reset the tabs itself.
        coordinator = std::make_shared<ChannelEditorViewControllerCoordinator>(factory);
        coordinator->setDelegate(owner.weakReference());
        coordinator->start();
        // The new tab is selected by hand, as these tests have no sheet coordinator to do it.
        tabs->setSelectedTabViewItemIndex(1);
        host->show();
        ASSERT_TRUE(runMainQueueUntil([&] { return editor() && editor()->isVisible() && editor()->isViewLoaded(); }));
        // Lets events posted while the page was being shown run before the test reads sizes or
        // focus.
        QCoreApplication::processEvents();
    }

    // Null before open() and after the coordinator is reset, so waits can poll it.
    ChannelEditorViewController* editor() const
    {
        return coordinator ? qobject_cast<ChannelEditorViewController*>(coordinator->viewController()) : nullptr;
    }
    // Searches below the editor, so it finds nothing when the page was opened without suggestions.
    // An editor must be open.
    ChannelSuggestionViewController* suggestionGrid() const
    {
        return editor()->findChild<ChannelSuggestionViewController*>();
    }

    // Replaces the whole text of a field with key presses, so the editor reacts as it does to a
    // user.
    void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        // Typing an empty string sends no keys and would leave the selected text in place, so
        // Backspace removes it.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
    }

    // Repaints first, so the picture shows the present state. It fails only if the file cannot be
    // written; the image itself is not compared.
    void savePicture(const QString& name)
    {
        host->repaint();
        EXPECT_TRUE(host->grab().save(QDir(testArtifactsFolder("channels")).filePath(name)));
    }

    QTemporaryDir folder;
    TestHttpServer server;
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    // Its path comes from the folder above, which is therefore declared first and destroyed later.
    // Tests of faults and locks put a service on another path in its place.
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("Lumivast Streaming/default.realm"));
    // Owns the tab controller on the next line, which takes it as parent and so has to be declared
    // after it.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    platform::TabViewController* tabs = new platform::TabViewController(host.get());
    RecordingEditorOwner owner;
    std::shared_ptr<ChannelEditorViewControllerCoordinator> coordinator;
};

TEST_F(ChannelEditorPageTest, saveIsEnabledForANameAndAWholeLink)
{
    open(ChannelEditorContext::empty());
    auto* page = editor();
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_FALSE(page->iconSelectorButton()->isEnabled());
    // The button is hidden by being made transparent rather than by leaving the layout.
    EXPECT_EQ(platform::viewAlpha(page->iconSelectorButton()), 0.0);

    struct Step {
        const char* name;
        QString siteName;
        QString siteURL;
        bool saveEnabled;
    };
    // Each step replaces both fields, so no text is carried over from the step before. "see
    // kestrel.com" contains a link but is not one as a whole, so Save stays off.
    const Step steps[] = {
        {"a name alone", "Kestrel", "", false},
        {"a link alone", "", "kestrel.com", false},
        {"both", "Kestrel", "kestrel.com", true},
        {"text that holds a link", "Kestrel", "see kestrel.com", false},
        {"both again", "Kestrel", "https://kestrel.com/watch", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        typeInto(page->siteNameTextField(), step.siteName);
        typeInto(page->siteUrlTextField(), step.siteURL);
        EXPECT_EQ(page->saveButton()->isEnabled(), step.saveEnabled);
        // The icon button follows the link alone. With "a link alone" the name is missing, so Save
        // is off, and this button still goes by whether the address is valid.
        EXPECT_EQ(page->iconSelectorButton()->isEnabled(), page->viewModel()->isValidUrl().value());
    }
    EXPECT_EQ(page->siteNameLabel()->text(), "Kestrel");
    EXPECT_EQ(platform::viewAlpha(page->iconSelectorButton()), 1.0);
    EXPECT_FALSE(page->deleteChannelButton()->isEnabled()) << "nothing stored to delete";
    EXPECT_EQ(platform::viewAlpha(page->deleteChannelButton()), 0.0);
}

TEST_F(ChannelEditorPageTest, buttonsChangeColourUnderThePointerOnlyWhileEnabledExceptCancel)
{
    open(ChannelEditorContext::channel(persistence_test::customChannel("Kestrel", 0, "https://kestrel.com/")));
    auto* page = editor();
    // The expected background of one button, with the pointer away from it and over it. Where both
    // colours are the same, the button must not react to the pointer.
    struct Case {
        const char* name;
        ChannelEditorButton* button;
        bool enabled;
        QColor resting;
        QColor hovered;
    };
    // Save's blue and its darker blue under the pointer, and the darker red of Delete under it.
    const QColor saveBlue(0, 96, 223);
    const QColor saveHovered(0, 71, 165);
    const QColor deleteHovered(178, 47, 41);
    // Save and Delete keep their resting colour when disabled, while Cancel takes its hover colour
    // in both states.
    const Case cases[] = {
        {"save enabled", page->saveButton(), true, saveBlue, saveHovered},
        {"save disabled", page->saveButton(), false, saveBlue, saveBlue},
        {"delete enabled", page->deleteChannelButton(), true, ChannelEditorButton::normalColor(ChannelEditorButton::Kind::deleteChannel),
         deleteHovered},
        {"delete disabled", page->deleteChannelButton(), false,
         ChannelEditorButton::normalColor(ChannelEditorButton::Kind::deleteChannel),
         ChannelEditorButton::normalColor(ChannelEditorButton::Kind::deleteChannel)},
        {"cancel", page->cancelButton(), true, QColor(0, 0, 0, 0), style::channelEditor().cancel.hover},
        {"cancel disabled", page->cancelButton(), false, QColor(0, 0, 0, 0), style::channelEditor().cancel.hover},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case sets the state itself, whatever the form would have chosen for these fields.
        c.button->setEnabled(c.enabled);
        EXPECT_EQ(c.button->look().background, c.resting);
        enter(c.button);
        EXPECT_EQ(c.button->look().background, c.hovered);
        // Only an opaque colour can be compared with the drawn pixels; a translucent one would be
        // mixed with what lies behind the button.
        if (c.hovered.alpha() == 255)
            EXPECT_TRUE(test::colorNear(test::fillColour(c.button->grab().toImage()), c.hovered)) << "as drawn";
        leave(c.button);
        if (c.resting.alpha() == 255)
            EXPECT_TRUE(test::colorNear(test::fillColour(c.button->grab().toImage()), c.resting)) << "as drawn";
        EXPECT_EQ(c.button->look().background, c.resting);
        // Several cases share a button, and the icon button is checked after them, so none is left
        // disabled.
        c.button->setEnabled(true);
    }

    // The icon button shows the pointer by underlining its text, not by a fill, so its font is
    // compared instead.
    QFont font = page->iconSelectorButton()->font();
    EXPECT_FALSE(font.underline());
    enter(page->iconSelectorButton());
    EXPECT_TRUE(page->iconSelectorButton()->font().underline());
    EXPECT_EQ(page->iconSelectorButton()->font().pixelSize(), 15);
    leave(page->iconSelectorButton());
    EXPECT_FALSE(page->iconSelectorButton()->font().underline());
}

TEST_F(ChannelEditorPageTest, aScreenReaderNamesEachFieldByWhatItHolds)
{
    open(ChannelEditorContext::empty());
    // Looked up by object name from the host, so the test covers the actual line edits and not a
    // container around them.
    QLineEdit* name = host->findChild<QLineEdit*>("siteNameTextField");
    QLineEdit* url = host->findChild<QLineEdit*>("siteUrlTextField");
    ASSERT_TRUE(name && url);
    EXPECT_EQ(name->accessibleName(), "Site Name");
    EXPECT_EQ(url->accessibleName(), "Site URL");
}

TEST_F(ChannelEditorPageTest, theNameFieldHasTheKeyboardAndTabWalksTheFormInReadingOrder)
{
    ScopedFocusRing focusRing;
    const Channel kestrel = persistence_test::customChannel("Kestrel", 0, "https://kestrel.com/");
    // The channel is stored as well as opened, so the editor shows a real entry and Delete can
    // take part in the tab order.
    persistence->save(kestrel);
    open(ChannelEditorContext::channel(kestrel));
    // The focus is only meaningful in an active window, so the host is activated first.
    ASSERT_TRUE(showActive(host.get()));
    EXPECT_EQ(focusName(), "siteNameTextField") << "typed text goes to the name";

    // A key, the widget that must have the focus after it, and the widget the focus ring must
    // surround. For the two text fields the ring is drawn round their container, so the two names
    // differ.
    struct Step {
        Qt::Key key;
        QString focus;
        QString ringed;
    };
    // Walks once round the form: the Tab after Save returns to the name field, and the Backtab
    // after it goes to Save again. Every step depends on the one before.
    const Step steps[] = {
        {Qt::Key_Tab, "siteUrlTextField", "siteUrlTextFieldContainerView"},
        {Qt::Key_Tab, "iconSelectorButton", "iconSelectorButton"},
        // The suggested sites are hidden until the name changes.
        {Qt::Key_Tab, "deleteChannelButton", "deleteChannelButton"},
        {Qt::Key_Tab, "cancelButton", "cancelButton"},
        {Qt::Key_Tab, "saveButton", "saveButton"},
        {Qt::Key_Tab, "siteNameTextField", "siteNameTextFieldContainerView"},
        {Qt::Key_Backtab, "saveButton", "saveButton"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.focus.toStdString());
        // Qt reports Shift and Tab together as a Backtab key with Shift held, so the modifier is
        // sent with it.
        pressKey(step.key, step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(focusName(), step.focus);
        const QWidget* ringed = platform::FocusRing::ringedWidget();
        EXPECT_EQ(ringed ? ringed->objectName() : QString("(none)"), step.ringed);
        if (step.focus == "cancelButton")
            savePicture("channel-editor-keyboard-on-cancel.png");
    }
    savePicture("channel-editor-keyboard-on-save.png");
    // Walking over Cancel and Save must not press them.
    EXPECT_TRUE(owner.calls.isEmpty());

    // A new name shows the suggested sites, which come between the form and its buttons.
    typeInto(editor()->siteNameTextField(), "tv");
    ASSERT_FALSE(editor()->channelSuggestionStackView()->isHidden());
    // Starts just before the grid, so one Tab has to enter it and the next has to leave it. The
    // grid is a single stop, whatever the number of its tiles.
    editor()->iconSelectorButton()->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), suggestionGrid()->channelSuggestionCollectionView());
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "deleteChannelButton");
}

TEST_F(ChannelEditorPageTest, returnSavesOnlyWhenSaveIsEnabledPressesAFocusedButtonAndEscapeCancels)
{
    // The page answers but names no icon, so the icon search ends by itself without reaching a
    // site outside the test.
    server.setResponse("/site", {200, {}, "<html><head></head><body>no icon</body></html>"});
    open(ChannelEditorContext::empty());
    ASSERT_TRUE(showActive(host.get()));
    ASSERT_EQ(focusName(), "siteNameTextField");

    QTest::keyClicks(QApplication::focusWidget(), "Kestrel");
    // The name is filled in and the address is not. Return must then do nothing at all, not even
    // move the focus.
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(owner.calls.isEmpty()) << "no address yet: Save is off";
    EXPECT_EQ(focusName(), "siteNameTextField");

    pressKey(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), server.url("/site"));
    // Both parts are needed: before the first request the search flag can still be false, so on
    // its own it would not show that a search has taken place.
    ASSERT_TRUE(runMainQueueUntil([&] { return server.requestCount() > 0 && !editor()->viewModel()->isSearching().value(); }, 8000));
    ASSERT_TRUE(editor()->saveButton()->isEnabled());
    pressKey(Qt::Key_Return);
    // The owner hears once the channel is in the file.
    ASSERT_TRUE(runMainQueueUntil([&] { return !owner.calls.isEmpty(); }));
    EXPECT_EQ(owner.calls, QStringList({"finish"}));
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Kestrel"}));

    struct Case {
        const char* what;
        std::function<void()> keys;
        QString call;
    };
    // The owner does not close the editor, so all cases run on the same page, after the save
    // above. Return and Space are tried on Cancel because a focused button must take them before
    // the form does.
    const Case cases[] = {
        {"Escape in the name field", [] { pressKey(Qt::Key_Escape); }, "cancel"},
        {"Escape in the address field", [] { pressKey(Qt::Key_Tab); pressKey(Qt::Key_Escape); }, "cancel"},
        {"Return on Cancel", [&] { editor()->cancelButton()->setFocus(Qt::TabFocusReason); pressKey(Qt::Key_Return); }, "cancel"},
        {"Space on Cancel", [&] { editor()->cancelButton()->setFocus(Qt::TabFocusReason); pressKey(Qt::Key_Space); }, "cancel"},
        {"Escape on a button", [&] { editor()->saveButton()->setFocus(Qt::TabFocusReason); pressKey(Qt::Key_Escape); }, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each time, so the comparison below shows exactly one call for this case.
        owner.calls.clear();
        // Every case starts from the name field; the second relies on this, as its Tab must reach
        // the address field.
        editor()->siteNameTextField()->setFocus(Qt::OtherFocusReason);
        c.keys();
        EXPECT_EQ(owner.calls, QStringList({c.call}));
    }
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Kestrel"})) << "nothing saved again";
}

TEST_F(ChannelEditorPageTest, savingANewChannelStoresItLastBeforeTheOwnerHears)
{
    // A stored channel at index 0 makes the place of the new one visible.
    persistence->save(persistence_test::customChannel("First", 0, "https://first.com/"));
    server.setResponse("/site", {200, {}, "<html><head></head><body>no icon</body></html>"});
    open(ChannelEditorContext::empty());
    QStringList storedWhenFinished;
    // Reads the store from inside the finish call. Reading it afterwards could not show that the
    // channel was there before the owner was told.
    owner.onFinish = [&] { storedWhenFinished = persistence_test::namesOf(persistence->getChannels()); };
    typeInto(editor()->siteNameTextField(), "Kestrel");
    typeInto(editor()->siteUrlTextField(), server.url("/site"));
    // The letter icon stays once the site is found to have no favicon.
    ASSERT_TRUE(runMainQueueUntil([&] { return server.requestCount() > 0 && !editor()->viewModel()->isSearching().value(); }, 8000));
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);

    // The owner hears once the channel is in the file.
    ASSERT_TRUE(runMainQueueUntil([&] { return !owner.calls.isEmpty(); }));
    EXPECT_EQ(owner.calls, QStringList({"finish"}));
    EXPECT_EQ(storedWhenFinished, QStringList({"First", "Kestrel"}));
    const QList<Channel> stored = persistence->getChannels();
    ASSERT_EQ(stored.size(), 2);
    // The address is stored as typed, with no change to its host or path.
    EXPECT_EQ(stored[1].channelURL.url()->absoluteString(), server.url("/site"));
    EXPECT_FALSE(stored[1].iconImage) << "the letter is drawn from the name wherever the channel shows";
}

// A channel added with its letter icon and renamed kept the letter of its old name on its tile,
// also after a new start: the letter was stored as the channel's picture.
TEST_F(ChannelEditorPageTest, aRenamedChannelShowsTheLetterOfItsNewNameAlsoAfterANewStart)
{
    // A site without an icon leaves the channel with the letter drawn from its name, which is the
    // case this test needs.
    server.setResponse("/site", {200, {}, "<html><head></head><body>no icon</body></html>"});
    open(ChannelEditorContext::empty(), false);
    typeInto(editor()->siteNameTextField(), "Kestrel");
    typeInto(editor()->siteUrlTextField(), server.url("/site"));
    ASSERT_TRUE(runMainQueueUntil([&] { return server.requestCount() > 0 && !editor()->viewModel()->isSearching().value(); }, 8000));
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(runMainQueueUntil([&] { return owner.calls == QStringList({"finish"}); }));
    ASSERT_EQ(persistence->getChannels().size(), 1);

    // The first editor and its tab are removed, so the next open() again adds its page at tab 1.
    // The recorded calls are cleared too, as the wait below looks for exactly one finish.
    coordinator.reset();
    tabs->setTabViewItems({new QWidget});
    owner.calls.clear();
    // Opens the channel as read back from the store, the way a later edit would find it.
    open(ChannelEditorContext::channel(persistence->getChannels().first()), false);
    typeInto(editor()->siteNameTextField(), "Zed");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(runMainQueueUntil([&] { return owner.calls == QStringList({"finish"}); }));

    // Draws what a tile would show: the stored image if there is one, or else the letter made from
    // the name.
    const auto shownFor = [](const Channel& channel) { return channelPicture(channel.iconImage, channel.name, 64); };
    const QImage zed = channelLettermark("Zed", 64);
    // If both names gave the same picture, the comparison below could not tell the old letter from
    // the new one.
    ASSERT_NE(zed, channelLettermark("Kestrel", 64));
    EXPECT_EQ(shownFor(persistence->getChannels().first()), zed);
    coordinator.reset();
    // The running service is released first, so the channels read next come from the file and not
    // from its memory.
    persistence.reset();
    const QList<Channel> afterRestart = RealmPersistenceService(folder.filePath("Lumivast Streaming/default.realm")).getChannels();
    ASSERT_EQ(afterRestart.size(), 1);
    EXPECT_EQ(afterRestart.first().name, "Zed");
    EXPECT_EQ(shownFor(afterRestart.first()), zed);
}

// An address with letters beyond ASCII left Save enabled, and Save and Return did nothing.
TEST_F(ChannelEditorPageTest, anAddressWithLettersBeyondASCIISavesInItsEncodedForm)
{
    struct Case {
        QString typed;
        QString stored;
    };
    // The path is percent-encoded from its UTF-8 bytes, so the letter U+00FC becomes %C3%BC and
    // U+00DF becomes %C3%9F. A host cannot be written that way and takes its ASCII "xn--" form
    // instead.
    const Case cases[] = {
        {"http://127.0.0.1:8706/\u00FCber/stra\u00DFe", "http://127.0.0.1:8706/%C3%BCber/stra%C3%9Fe"},
        {"http://b\u00FCcher.example/", "http://xn--bcher-kva.example/"},
    };
    open(ChannelEditorContext::empty(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Both cases use the same open editor, so the finish of the first must not satisfy the
        // wait of the second.
        owner.calls.clear();
        typeInto(editor()->siteNameTextField(), "Kestrel");
        // As an input method or a paste gives them: QTest types ASCII only.
        editor()->siteUrlTextField()->setFocus(Qt::OtherFocusReason);
        editor()->siteUrlTextField()->selectAll();
        // Inserting over a selection replaces it, so the address of the case before is gone.
        editor()->siteUrlTextField()->insert(c.typed);
        ASSERT_TRUE(editor()->saveButton()->isEnabled());
        QTest::keyClick(editor()->siteUrlTextField(), Qt::Key_Return);
        ASSERT_TRUE(runMainQueueUntil([&] { return !owner.calls.isEmpty(); }, 8000));
        // The newest save is read from the end of the list.
        EXPECT_EQ(persistence->getChannels().last().channelURL.url()->absoluteString(), c.stored);
        EXPECT_FALSE(editor()->storeFailureLabel()->isVisible());
    }
}

TEST_F(ChannelEditorPageTest, anAddressThatCannotBeStoredIsNotSavedAndTheEditorSaysWhy)
{
    open(ChannelEditorContext::empty(), false);
    typeInto(editor()->siteNameTextField(), "Kestrel");
    // U+2488 is one character that looks like "1." and is not allowed in a host name. The text
    // passes the check that enables Save, so the refusal has to come at the save itself.
    editor()->siteUrlTextField()->insert("http://kestrel\u2488.com/");
    ASSERT_TRUE(editor()->saveButton()->isEnabled());
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // Nothing is expected to happen, so there is no condition to wait for; a finish or a write
    // that came late would still show up in this time.
    runMainQueueFor(200);
    EXPECT_TRUE(owner.calls.isEmpty()) << "the editor stays open";
    EXPECT_TRUE(persistence->getChannels().isEmpty());
    EXPECT_TRUE(editor()->storeFailureLabel()->isVisible());
    EXPECT_EQ(editor()->storeFailureLabel()->text(), ChannelEditorViewControllerViewModel::unusableAddressMessage);
    savePicture("channel-editor-unusable-address.png");
}

// A name of blanks could be saved; a pasted name of several lines was stored with its breaks;
// a name that looked like markup was shown as rich text above the fields.
TEST_F(ChannelEditorPageTest, theNameIsOneLineOfTheUsersOwnWords)
{
    open(ChannelEditorContext::empty(), false);
    // The address is valid from the start, so only the name decides whether Save is enabled.
    typeInto(editor()->siteUrlTextField(), "kestrel.com");
    typeInto(editor()->siteNameTextField(), "   ");
    EXPECT_FALSE(editor()->saveButton()->isEnabled()) << "blanks are no name";
    // Return is tried too, since it is a second way to save and must obey the same rule.
    QTest::keyClick(editor()->siteNameTextField(), Qt::Key_Return);
    EXPECT_TRUE(owner.calls.isEmpty());

    QLineEdit* name = editor()->siteNameTextField();
    name->selectAll();
    // Holds two line ends of different kinds. The pair "\r\n" counts as one, so the result has one
    // blank after "Kestrel" and one after "Nest".
    QApplication::clipboard()->setText("Kestrel\nNest\r\n");
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), "Kestrel Nest ") << "a blank where each line ended";
    // The view model must hold the same cleaned text as the field, since the name is saved from
    // it.
    EXPECT_EQ(editor()->viewModel()->customName().value(), "Kestrel Nest ");

    typeInto(name, "<b>Bold</b> & x");
    // As plain text the label shows the tags as characters; with automatic detection Qt would take
    // them for rich text.
    EXPECT_EQ(editor()->siteNameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(editor()->siteNameLabel()->text(), "<b>Bold</b> & x");
    savePicture("channel-editor-markup-name.png");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(runMainQueueUntil([&] { return !owner.calls.isEmpty(); }));
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"<b>Bold</b> & x"}));
}

TEST_F(ChannelEditorPageTest, editingAndDeletingAStoredChannel)
{
    const Channel kestrel = persistence_test::customChannel("Kestrel", 0, "https://kestrel.com/");
    persistence->save(kestrel);
    open(ChannelEditorContext::channel(kestrel));
    EXPECT_TRUE(editor()->deleteChannelButton()->isEnabled());
    EXPECT_EQ(editor()->siteNameTextField()->text(), "Kestrel");
    EXPECT_EQ(editor()->siteUrlTextField()->text(), "https://kestrel.com/");
    EXPECT_TRUE(editor()->channelSuggestionStackView()->isHidden()) << "until the name changes";
    savePicture("channel-editor-stored.png");

    typeInto(editor()->siteNameTextField(), "Osprey");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // The service lists the new name as soon as the click returns. The owner's call is awaited
    // separately, because it follows the write.
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Osprey"}));

    ASSERT_TRUE(runMainQueueUntil([&] { return owner.calls.size() == 1; }));

    // The owner left the editor open after the save, so the same page can now delete the channel
    // it renamed.
    QTest::mouseClick(editor()->deleteChannelButton(), Qt::LeftButton);
    EXPECT_TRUE(persistence->getChannels().isEmpty());
    ASSERT_TRUE(runMainQueueUntil([&] { return owner.calls.size() == 2; }));
    // A deletion is reported as a finish, just like a save, so the owner cannot tell the two apart
    // by the call.
    EXPECT_EQ(owner.calls, QStringList({"finish", "finish"}));

    QTest::mouseClick(editor()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(owner.calls.last(), "cancel");
}

// One reason why the file cannot be written, with the message the editor must show for it. The
// name also becomes part of the test name and of the picture's file name.
struct StoreFaultCase {
    const char* name;
    FaultyFiles::Fault fault; // none: another connection holds the file locked
    QString message;
};

// Adds the parameter to the page fixture, so each fault runs with a new folder, store and host.
class ChannelEditorStoreFaultTest : public ChannelEditorPageTest, public testing::WithParamInterface<StoreFaultCase> {};

// Save while the file cannot take the channel: the editor stays open with what was typed and
// says why; a second Save adds no second channel; once the file takes it, it is stored (and
// survives a new start) and the editor closes.
TEST_P(ChannelEditorStoreFaultTest, aSaveTheFileCannotTakeYetKeepsTheEditorOpenAndClosesOnceStored)
{
    const StoreFaultCase& test = GetParam();
    const QString path = folder.filePath("faults/default.realm");
    // Covers only the folder given here, so the store is replaced by one whose file lies in it.
    FaultyFiles faults(folder.filePath("faults/"));
    persistence = std::make_shared<RealmPersistenceService>(path);
    server.setResponse("/site", {200, {}, "<html><head></head><body>no icon</body></html>"});
    open(ChannelEditorContext::empty(), false);
    typeInto(editor()->siteNameTextField(), "Kestrel");
    typeInto(editor()->siteUrlTextField(), server.url("/site"));
    ASSERT_TRUE(runMainQueueUntil([&] { return server.requestCount() > 0 && !editor()->viewModel()->isSearching().value(); }, 8000));
    // A second connection to the same file, used only in the case without a fault. It has to live
    // until the lock is given up below.
    std::optional<SqliteDatabase> holder;
    if (test.fault == FaultyFiles::Fault::none) {
        holder = SqliteDatabase::open(path);
        // In SQLite an exclusive transaction keeps other connections from writing until it ends.
        // The result of execute is empty on success, so ASSERT_FALSE means that the lock was
        // obtained.
        ASSERT_FALSE(holder->execute("BEGIN EXCLUSIVE"));
    }
    // Set only once the editor is open and its icon search is over, so the store could create its
    // file normally and the first write to fail is that of Save.
    faults.set(test.fault);

    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // The message appears after the write has failed, not during the click, so it is awaited.
    ASSERT_TRUE(runMainQueueUntil([&] { return editor()->storeFailureLabel()->isVisible(); }, 8000));
    EXPECT_EQ(editor()->storeFailureLabel()->text(), test.message);
    EXPECT_TRUE(owner.calls.isEmpty()) << "the editor stays open";
    EXPECT_EQ(editor()->siteNameTextField()->text(), "Kestrel");
    EXPECT_EQ(editor()->siteUrlTextField()->text(), server.url("/site"));
    savePicture(QString("channel-editor-not-stored-%1.png").arg(QString(test.name).replace(' ', '-').remove('/')));

    // Saved again, it stays one channel.
    typeInto(editor()->siteNameTextField(), "Kestrel TV");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // The second Save changes the entry that is still waiting to be written. The list has one
    // name, the latest, though neither save has reached the file.
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Kestrel TV"}));

    // Clears the injected fault, if there was one; a lock is ended by the commit below instead.
    // Nothing is clicked after this, so the store has to try again on its own.
    faults.set(FaultyFiles::Fault::none);
    if (holder) {
        ASSERT_FALSE(holder->execute("COMMIT"));
        holder.reset();
    }
    ASSERT_TRUE(runMainQueueUntil([&] { return !owner.calls.isEmpty(); }, 10000));
    // Two saves were made, but the owner hears of one finish.
    EXPECT_EQ(owner.calls, QStringList({"finish"}));
    // The editor and the service are released before the file is opened again, so the last check
    // reads only what was written.
    coordinator.reset();
    persistence.reset();
    EXPECT_EQ(persistence_test::namesOf(RealmPersistenceService(path).getChannels()), QStringList({"Kestrel TV"}))
        << "stored, and there after a new start";
}

// Runs the fault test once for each case. The last argument turns the case name into a test name,
// where gtest allows no blanks: "disk full" becomes "disk_full".
INSTANTIATE_TEST_SUITE_P(
    Faults, ChannelEditorStoreFaultTest,
    testing::Values(StoreFaultCase{"disk full", FaultyFiles::Fault::diskFull,
                                   "Not saved yet. The disk is full, so your changes to channels and saved titles cannot be "
                                   "stored. They are kept and will be stored once there is space."},
                    StoreFaultCase{"io error", FaultyFiles::Fault::ioError,
                                   "Not saved yet. The channel database could not be written (disk I/O error). Your changes "
                                   "are kept and will be stored once it can."},
                    StoreFaultCase{"locked", FaultyFiles::Fault::none,
                                   "Not saved yet. The channel database is locked by another program. Your changes are kept "
                                   "and will be stored as soon as it is free."}),
    [](const testing::TestParamInfo<StoreFaultCase>& info) { return QString(info.param.name).replace(' ', '_').toStdString(); });

// Cancel after a Save the file could not take (another program holds it locked): the change is
// taken back, in the window at once and in the file once it is free, and the channels are as
// they were before the editor opened, in their order.
TEST_F(ChannelEditorPageTest, cancelAfterASaveTheFileCouldNotTakeTakesTheChangeBack)
{
    const QString path = folder.filePath("locked/default.realm");
    // The changes are functions because the editor they act on does not exist yet; each calls
    // editor() only when it is run, after open().
    const struct {
        const char* what;
        std::function<void()> change; // in the open editor, ending with its button
        bool editsStored; // the editor opens on the second stored channel
    } rows[] = {
        {"an added channel",
         [this] {
             typeInto(editor()->siteNameTextField(), "Osprey");
             typeInto(editor()->siteUrlTextField(), "https://osprey.example/");
             QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
         },
         false},
        {"a changed channel",
         [this] {
             typeInto(editor()->siteNameTextField(), "Osprey");
             QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
         },
         true},
        {"a deleted channel", [this] { QTest::mouseClick(editor()->deleteChannelButton(), Qt::LeftButton); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts with an empty database. The service of the row before was released at
        // its end, so no one has the old file open.
        QDir(folder.filePath("locked")).removeRecursively();
        owner.calls.clear();
        persistence = std::make_shared<RealmPersistenceService>(path);
        persistence->save(persistence_test::customChannel("Kestrel", 0, "https://kestrel.example/"));
        persistence->save(persistence_test::customChannel("Heron", 1, "https://heron.example/"));
        persistence->save(persistence_test::customChannel("Wren", 2, "https://wren.example/"));
        // The three channels must be in the file before it is locked, or the failed write would
        // include them and not just the change under test.
        ASSERT_TRUE(persistence->waitUntilStored(std::chrono::milliseconds(5000)));
        // The reference for both later comparisons, which cover whole channels and their order.
        const QList<Channel> before = persistence->getChannels();
        std::optional<SqliteDatabase> holder = SqliteDatabase::open(path);
        ASSERT_TRUE(holder);
        // From here until the commit, nothing the editor does can reach the file.
        ASSERT_FALSE(holder->execute("BEGIN EXCLUSIVE"));

        // Keeps only the plain first tab, so the editor of this row is again at tab 1, where
        // open() selects it.
        tabs->setTabViewItems({tabs->tabViewItems().value(0)});
        // A changed or deleted channel is Heron, the middle one of three. Putting it back at
        // either end would change the order and fail the comparison.
        open(row.editsStored ? ChannelEditorContext::channel(before[1]) : ChannelEditorContext::empty(), false);
        row.change();
        // Cancel must come after the write has failed, as only then is there a change to take
        // back.
        ASSERT_TRUE(runMainQueueUntil([&] { return editor()->storeFailureLabel()->isVisible(); }, 8000));
        EXPECT_NE(persistence->getChannels(), before) << "the window holds the change meanwhile";
        QTest::mouseClick(editor()->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(owner.calls, QStringList({"cancel"}));
        // Checked while the file is still locked, so the change is undone in memory without
        // waiting for the file.
        EXPECT_EQ(persistence->getChannels(), before);

        ASSERT_FALSE(holder->execute("COMMIT"));
        holder.reset();
        // Waits for whatever is still to be written, so that a change which did get through would
        // be in the file when it is reopened.
        ASSERT_TRUE(persistence->waitUntilStored(std::chrono::milliseconds(10000)));
        coordinator.reset();
        persistence.reset();
        RealmPersistenceService reopened(path);
        // The result is ignored on purpose: if the channels do not match in time, the EXPECT below
        // fails and prints both lists.
        runMainQueueUntil([&] { return reopened.getChannels() == before; });
        EXPECT_EQ(reopened.getChannels(), before) << "the file was left as it was";
    }
}

TEST_F(ChannelEditorPageTest, aBlankEditorShowsEverySuggestionAndAClickFillsIt)
{
    open(ChannelEditorContext::empty());
    EXPECT_TRUE(editor()->contentConstraintsActive());
    ChannelSuggestionViewController* grid = suggestionGrid();
    ASSERT_TRUE(grid);
    EXPECT_FALSE(editor()->channelSuggestionStackView()->isHidden());
    auto* collection = grid->channelSuggestionCollectionView();
    // Counted from the packaged list, so the test holds when suggestions are added to it.
    const int all = int(packagedProperties()->channelSuggestions().size());
    EXPECT_EQ(collection->numberOfItemsInSection(0), all);
    savePicture("channel-editor-blank.png");

    typeInto(editor()->siteNameTextField(), "tv");
    // The four are Tubi TV, Pluto TV, Acorn TV and fuboTV, in list order, so item 1 below is Pluto
    // TV.
    EXPECT_EQ(collection->numberOfItemsInSection(0), 4);
    // The filter has just changed the items, so the grid has to place its tiles before one is
    // asked for.
    collection->layoutIfNeeded();
    auto* tile = qobject_cast<ChannelSuggestionCollectionViewItem*>(collection->itemAtIndexPath({0, 1}));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->suggestionTitle()->text(), "Pluto TV");
    EXPECT_EQ(tile->size(), QSize(86, 119));
    const QPoint at = tile->mapTo(host.get(), tile->rect().center());
    // Brings the pointer over the tile first, as it would be before a real click.
    mouse(host->window(), QEvent::MouseMove, at);
    QTest::mouseClick(tile, Qt::LeftButton);

    EXPECT_EQ(editor()->siteNameTextField()->text(), "Pluto TV");
    // Picking a suggestion is a state of its own, different from a name typed by the user, though
    // both fill the same fields.
    EXPECT_EQ(editor()->viewModel()->channelEditorState().value(), ChannelEditorState::channelSuggestion);
    // With the selection cleared, the same tile can be picked again later.
    EXPECT_TRUE(collection->selectionIndexPaths().isEmpty()) << "the pick is deselected";
    EXPECT_TRUE(editor()->saveButton()->isEnabled());
    EXPECT_EQ(editor()->viewModel()->iconState().value().kind, IconState::Kind::channelIcon);
    savePicture("channel-editor-from-suggestion.png");
}

TEST_F(ChannelEditorPageTest, withoutSuggestionsTheFormIsCentredAndNoGridIsMade)
{
    open(ChannelEditorContext::empty(), false);
    // The constraints checked here are active only when there is a grid to make room for; without
    // them the form stays in the middle.
    EXPECT_FALSE(editor()->contentConstraintsActive());
    EXPECT_FALSE(suggestionGrid());
    EXPECT_TRUE(editor()->channelSuggestionStackView()->isHidden());
}

TEST_F(ChannelEditorPageTest, aSecondStartKeepsOnePage)
{
    open(ChannelEditorContext::empty());
    // The editor is already open, so a repeated start must add neither a tab nor a grid. The two
    // tabs are the plain first one and the editor.
    coordinator->start();
    EXPECT_EQ(tabs->tabViewItemCount(), 2);
    EXPECT_EQ(coordinator->childCoordinators.size(), 1) << "one suggestion grid";
}

// The focus leaves the field while the selector's window is torn down, after the editor's view
// model is gone; under the address sanitizer a late call into it aborts the test.
class ChannelEditorClosingTest : public ChannelEditorPageTest,
                                 public testing::WithParamInterface<QLineEdit* (ChannelEditorViewController::*)() const> {};

TEST_P(ChannelEditorClosingTest, closedWhileAFieldIsBeingTypedInLeavesItsViewModelAlone)
{
    open(ChannelEditorContext::empty());
    // A field can only have the focus in an active window, and the test needs it to lose that
    // focus during the teardown.
    ASSERT_TRUE(runMainQueueUntil([&] { return host->isActiveWindow(); }));
    // The parameter is a pointer to an accessor of the editor, so one test body serves both text
    // fields.
    QLineEdit* field = (editor()->*GetParam())();
    typeInto(field, "Fil");
    ASSERT_TRUE(field->hasFocus());
    // A QPointer turns null when its object is destroyed, so it can be checked after the host is
    // gone without touching freed memory.
    const QPointer<ChannelEditorViewController> closing = editor();
    // Destroys the whole widget tree with the field still focused, while the coordinator is kept
    // until TearDown.
    host.reset();
    EXPECT_TRUE(closing.isNull());
}

// Runs the closing test twice, once for the name field and once for the address field.
INSTANTIATE_TEST_SUITE_P(EitherField, ChannelEditorClosingTest,
                         testing::Values(&ChannelEditorViewController::siteNameTextField,
                                         &ChannelEditorViewController::siteUrlTextField));
