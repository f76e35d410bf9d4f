/*
 * Checks the hover view laid over picture-in-picture content: it reports the pointer's crossings
 * to a delegate, and its close button acts on the service of the window around it. The first test
 * moves the pointer through the window, so Qt itself decides when the view is entered or left. The
 * second clicks the same kind of button in a plain window, in a PIPWindow without a service and in
 * one with a service, reading the service's state after each click.
 */
#include "LumivastStreamingAppKit/playback/PIPViewController.h"

#include "../widgets/ControlEvents.h"

#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindow.h"

#include "support/EventLoop.h"
#include "support/RecordingWindowSystem.h"
#include "support/TestArtifacts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

// Keeps the calls in order, so a repeated report shows up as an extra entry.
class HoverRecorder : public PIPViewControllerDelegate {
public:
    void pipViewControllerMouseEntered() override { events << "entered"; }
    void pipViewControllerMouseExited() override { events << "exited"; }
    QStringList events;
};

TEST(PIPViewController, tellsItsDelegateOnceWhenThePointerEntersOrLeavesWhateverItsSize)
{
    QWidget window;
    window.resize(400, 300);
    auto* view = new PIPViewController(&window);
    view->setGeometry(0, 0, 200, 150);
    HoverRecorder recorder;
    view->setDelegate(recorder.weakReference());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The pointer as the window system reports it.
    const auto moveTo = [&](QPoint at) { QTest::mouseMove(window.windowHandle(), at); };
    // This point is outside the 200 by 150 view, which gives a known start before the list is
    // cleared.
    moveTo({350, 250});
    recorder.events.clear(); // wherever the pointer was when the window showed
    moveTo({100, 100});
    // A second move inside must not report again.
    moveTo({110, 110});
    EXPECT_EQ(recorder.events, QStringList{"entered"});
    moveTo({250, 200});
    EXPECT_EQ(recorder.events, (QStringList{"entered", "exited"}));

    // Grown, the view answers over its new area at once.
    view->setGeometry(0, 0, 400, 300);
    recorder.events.clear();
    // Outside the old 200 by 150 area and inside the new one, so an "entered" here proves that the
    // view answers over its grown bounds.
    moveTo({300, 250});
    moveTo({320, 260});
    EXPECT_EQ(recorder.events, QStringList{"entered"});

    // Without a delegate the events only pass.
    view->setDelegate({});
    // The recorder is still alive and would show these events if the view kept calling it.
    test::leave(view);
    test::enter(view);
    EXPECT_EQ(recorder.events, QStringList{"entered"});
}

TEST(PIPViewController, theCloseButtonEndsPictureInPictureOnlyInsideAPictureInPictureWindow)
{
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    Dispatcher dispatcher;
    auto preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    auto container = std::make_shared<di::Container>([](const std::string&) {});
    // Registered before the PIPWindow is built from this container.
    container->containerScope()->define<PreferencesService>([preferences](di::Resolver&) { return preferences; });
    auto pip = std::make_shared<BasePIPService>(container);
    pip->setPIPState(PIPState::on(PIPMode::theater));

    // Elsewhere: nothing.
    QWidget plain;
    auto* loose = new PIPViewController(&plain);
    loose->closeButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::theater));

    PIPWindow window(container, std::make_shared<test::RecordingWindowSystem>());
    auto* content = new QLabel(QStringLiteral("Now playing"));
    content->setAlignment(Qt::AlignCenter);
    content->setStyleSheet(QStringLiteral("background: #1d3b6e; color: white; font-size: 22px;"));
    content->resize(480, 270);
    window.setContentView(content);
    auto* view = new PIPViewController(content);
    view->setGeometry(content->rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The view is now inside a PIPWindow, but that window has not been given the service yet, so
    // the click has nothing to act on.
    view->closeButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::theater)) << "a window without a service";

    window.setPIPService(pip);
    view->closeButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::off()) << "off, whichever mode it was in";
    // The button toggles rather than only closing: from off, the same click turns
    // picture-in-picture on in browser mode.
    view->closeButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));

    EXPECT_TRUE(window.grab().save(QDir(test::testArtifactsFolder("playback")).filePath("pip-hover-view.png")));
    // The content is taken out before it is deleted, so the window, which is destroyed later, no
    // longer holds it. Deleting the content deletes the view with it.
    window.takeContentView();
    delete content;
}

} // namespace
