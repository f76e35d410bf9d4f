/*
 * Checks how controllers are built by storyboard name and class identifier. Scene objects defined
 * at namespace scope register their factories before the tests run, and instantiate() later finds
 * an entry, calls its factory and returns the result as the requested class. A lookup that finds
 * nothing, or finds a controller of another class, ends the process, so those cases run as death
 * tests. The registry is shared by the whole program, which is why the tests use storyboard names
 * of their own.
 */
#include "LumivastStreamingAppKit/core/Storyboardable.h"

#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace lumivast;

namespace lumivast::storyboard_test {

class RecentsViewController : public QWidget, public Storyboardable<RecentsViewController> {};
class ChannelEditorViewController : public QWidget, public Storyboardable<ChannelEditorViewController> {
public:
    // Without a default constructor this class can't be built from its type alone, so its scene
    // has to supply a factory.
    explicit ChannelEditorViewController(int tag) : tag(tag) {}
    int tag;
};
class PopupWindowController : public platform::WindowController, public Storyboardable<PopupWindowController> {};
// Has no scene on purpose: the death test needs a class that no storyboard holds.
class MissingViewController : public QWidget, public Storyboardable<MissingViewController> {};

// Gives this one class a module-qualified container name; ChannelEditorViewController goes
// without, so both sources of a name get tested.
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, RecentsViewController)

const StoryboardScene<RecentsViewController> recents(QStringLiteral("TestSiteSelector"));
// The tag 7 comes from this factory alone, so reading it back proves that the factory ran.
const StoryboardScene<ChannelEditorViewController> editor(QStringLiteral("TestSiteSelector"),
                                                          [] { return std::make_unique<ChannelEditorViewController>(7); });
// Storyboard and class share one name here, which is what instantiate() without an argument relies
// on.
const StoryboardScene<PopupWindowController> popup(QStringLiteral("PopupWindowController"));

} // namespace lumivast::storyboard_test

using namespace lumivast::storyboard_test;

TEST(Storyboardable, theIdentifierIsTheLastPieceOfTheQualifiedName)
{
    struct Case {
        const char* qualified;
        const char* identifier;
    };
    const Case cases[] = {
        {"LumivastStreamingAppKit.RecentsViewController", "RecentsViewController"},
        {"RecentsViewController", "RecentsViewController"},
        {"a.b.c", "c"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qualified);
        EXPECT_EQ(storyboardIdentifier(QString::fromLatin1(c.qualified)), QString::fromLatin1(c.identifier));
    }
    // Named for the container, and by the compiler's name (a namespace, no module).
    EXPECT_EQ(storyboardIdentifier<RecentsViewController>(), QStringLiteral("RecentsViewController"));
    EXPECT_EQ(storyboardIdentifier<ChannelEditorViewController>(), QStringLiteral("ChannelEditorViewController"));
}

TEST(Storyboardable, everyCallBuildsANewController)
{
    const std::unique_ptr<RecentsViewController> first = RecentsViewController::instantiate(QStringLiteral("TestSiteSelector"));
    const std::unique_ptr<RecentsViewController> second = RecentsViewController::instantiate(QStringLiteral("TestSiteSelector"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());

    EXPECT_EQ(ChannelEditorViewController::instantiate(QStringLiteral("TestSiteSelector"))->tag, 7) << "its own factory";

    // Without a name, from the storyboard named after the class.
    const std::shared_ptr<platform::WindowController> window = PopupWindowController::instantiate();
    EXPECT_NE(window, nullptr);
}

TEST(StoryboardableDeathTest, aMissingEntryStopsWithALineNamingIt)
{
    // The threadsafe style starts the test binary afresh for the dying child instead of only
    // forking, which matters once other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(MissingViewController::instantiate(QStringLiteral("TestSiteSelector")),
                 "Storyboard \"TestSiteSelector\" has no controller \"MissingViewController\"");
    EXPECT_DEATH(RecentsViewController::instantiate(QStringLiteral("Elsewhere")),
                 "Storyboard \"Elsewhere\" has no controller \"RecentsViewController\"");
}

TEST(StoryboardableDeathTest, anEntryOfAnotherClassStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Registers a ChannelEditorViewController under the identifier of RecentsViewController, so
    // the lookup succeeds and the class check has to stop it.
    StoryboardRegistry::shared().add<ChannelEditorViewController>(QStringLiteral("TestMismatch"), QStringLiteral("RecentsViewController"),
                                                                  [] { return std::make_unique<ChannelEditorViewController>(1); });
    EXPECT_DEATH(RecentsViewController::instantiate(QStringLiteral("TestMismatch")),
                 "Storyboard \"TestMismatch\" holds \"RecentsViewController\" as a controller of another class");
}
