/*
 * Checks how loaded pictures reach labels and buttons: what a view shows before, during and after
 * a load, and what happens when it is reused, cancelled or destroyed meanwhile. A view has one
 * current load; starting another replaces the earlier one, whose completion then does not run.
 * Changes are observed in two steps, directly after loadImage() returns and again once the main
 * queue has delivered the completion. Delayed answers from the test server keep a load open long
 * enough to interfere with it.
 */
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace lumivast::platform;
using namespace lumivast::test;

namespace {

// Names the options a test cares about. With delayPlaceholder the view keeps its old picture until
// the load has ended without an image, and fade asks for the new picture to be faded in.
ImageViewOptions showing(std::optional<QImage> placeholder, bool delayPlaceholder = false, bool fade = false)
{
    ImageViewOptions options;
    options.placeholder = std::move(placeholder);
    options.delayPlaceholder = delayPlaceholder;
    options.fade = fade;
    return options;
}

// The loader is declared after temporary because its cache lives in that directory. One loader
// serves the whole test, so a picture loaded twice comes from memory the second time.
struct ImageViewFixture : ::testing::Test {
    QTemporaryDir temporary;
    TestHttpServer server;
    ImageLoader loader{lumivast::api::UrlSession::ephemeral(), std::make_shared<ImageCache>(temporary.filePath("images"))};
    QImage placeholder = solidImage({10, 10}, Qt::gray);

    QUrl url(const QString& path) { return QUrl(server.url(path)); }

    // What a load into the label ended with, once it has.
    std::optional<QImage> loadInto(QLabel& label, const std::optional<QUrl>& address, const ImageViewOptions& options)
    {
        bool finished = false;
        std::optional<QImage> result;
        loadImage(&label, address, options, [&](const std::optional<QImage>& image) {
            finished = true;
            result = image;
        }, loader);
        EXPECT_TRUE(runMainQueueUntil([&] { return finished; }));
        return result;
    }

    static QColor shownColour(const QLabel& label)
    {
        // An empty label gives an invalid QColor, which equals QColor(), so the tests can expect
        // "nothing shown" in the same way as a colour. One pixel is enough because the pictures
        // used are of a single colour.
        return label.pixmap().isNull() ? QColor() : label.pixmap().toImage().pixelColor(0, 0);
    }
};

} // namespace

TEST_F(ImageViewFixture, aLabelShowsThePlaceholderWhileLoadingThenTheImage)
{
    server.setResponse("/blue.png", {200, {}, pngBytes({16, 16}, Qt::blue), 100});
    QLabel label;
    bool finished = false;
    loadImage(&label, url("/blue.png"), showing(placeholder), [&](const std::optional<QImage>& image) {
        finished = true;
        EXPECT_TRUE(image);
    }, loader);
    // The main queue has not run since the call, so this is the state loadImage() itself left
    // behind.
    EXPECT_EQ(shownColour(label), QColor(Qt::gray));
    ASSERT_TRUE(runMainQueueUntil([&] { return finished; }));
    EXPECT_EQ(shownColour(label), QColor(Qt::blue));
}

TEST_F(ImageViewFixture, whatAFailedLoadLeavesDependsOnThePlaceholderOptions)
{
    server.setResponse("/green.png", {200, {}, pngBytes({16, 16}, Qt::green)});
    server.setResponse("/broken.png", {200, {}, "no image here"});
    const struct {
        const char* name;
        ImageViewOptions options;
        QColor whileLoading; // before the load ends; the label showed green
        QColor afterwards;
    } cases[] = {
        {"no placeholder: emptied", showing(std::nullopt), QColor(), QColor()},
        {"placeholder at once", showing(placeholder), Qt::gray, Qt::gray},
        {"delayed placeholder", showing(placeholder, true), Qt::green, Qt::gray},
        {"delayed without placeholder", showing(std::nullopt, true), Qt::green, Qt::green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel label;
        // Gives the label a known green picture first, so that keeping it and clearing it can be
        // told apart. From the second row on it comes from memory.
        ASSERT_TRUE(loadInto(label, url("/green.png"), {}));
        bool finished = false;
        loadImage(&label, url("/broken.png"), c.options, [&](const std::optional<QImage>& image) {
            finished = true;
            EXPECT_FALSE(image);
        }, loader);
        // Without the delay the old picture is replaced at once, by the placeholder or by nothing.
        // With it, green stays until the failure is known, and stays for good if there is no
        // placeholder.
        EXPECT_EQ(shownColour(label), c.whileLoading);
        ASSERT_TRUE(runMainQueueUntil([&] { return finished; }));
        EXPECT_EQ(shownColour(label), c.afterwards);
    }
}

TEST_F(ImageViewFixture, aRefusedPictureLeavesThePlaceholder)
{
    const LocalPicture local;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"svg drawing a file of this machine", local.svgDrawingIt()},
        {"picture over the size caps", monochromePngBytes({kLargestImageSide + 1, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = "/" + QByteArray(c.name).replace(' ', '-');
        server.setResponse(path, {200, {}, c.bytes});
        QLabel label;
        EXPECT_FALSE(loadInto(label, url(QString::fromLatin1(path)), showing(placeholder)));
        EXPECT_EQ(shownColour(label), QColor(Qt::gray));
        // The fixture's local picture has a colour of its own, so this would reveal any part of it
        // that reached the label.
        EXPECT_FALSE(showsColour(label.pixmap().toImage(), LocalPicture::colour()));
    }
}

TEST_F(ImageViewFixture, aReusedViewShowsOnlyItsLatestLoad)
{
    server.setResponse("/slow-red.png", {200, {}, pngBytes({16, 16}, Qt::red), 300});
    server.setResponse("/blue.png", {200, {}, pngBytes({16, 16}, Qt::blue)});
    QLabel label;
    bool firstFinished = false;
    loadImage(&label, url("/slow-red.png"), {}, [&](const std::optional<QImage>&) { firstFinished = true; }, loader);
    // The red load must already be waiting for its answer, otherwise the second load would not
    // overtake anything.
    ASSERT_TRUE(server.waitForRequests(1));

    EXPECT_TRUE(loadInto(label, url("/blue.png"), {}));
    runMainQueueFor(600); // the red answer arrives meanwhile
    // The replaced load is dropped altogether: it neither changes the label nor reports to its
    // caller.
    EXPECT_FALSE(firstFinished);
    EXPECT_EQ(shownColour(label), QColor(Qt::blue));

    // Cancelling keeps what the view shows.
    loadImage(&label, url("/slow-red.png"), showing(std::nullopt, true), {}, loader);
    // Delaying the placeholder kept blue on the label when the load started, so the check below
    // shows that the cancellation does not clear it either.
    cancelImageLoad(&label);
    runMainQueueFor(600);
    EXPECT_EQ(shownColour(label), QColor(Qt::blue));
}

TEST_F(ImageViewFixture, noUrlEndsAtOnce)
{
    QLabel label;
    label.setPixmap(QPixmap::fromImage(solidImage({4, 4}, Qt::red)));
    // With default options a missing address empties the label, so the earlier picture does not
    // stay behind for a row that has none.
    EXPECT_FALSE(loadInto(label, std::nullopt, {}));
    EXPECT_TRUE(label.pixmap().isNull());
    // The delay makes no difference here: the load is over at once without an image, which is the
    // moment a delayed placeholder appears.
    EXPECT_FALSE(loadInto(label, std::nullopt, showing(placeholder, true)));
    EXPECT_EQ(shownColour(label), QColor(Qt::gray));
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ImageViewFixture, aButtonGetsTheImageAsItsIcon)
{
    server.setResponse("/icon.png", {200, {}, pngBytes({20, 20}, Qt::blue)});
    QPushButton button;
    bool finished = false;
    loadImage(&button, url("/icon.png"), {}, [&](const std::optional<QImage>&) { finished = true; }, loader);
    ASSERT_TRUE(runMainQueueUntil([&] { return finished; }));
    ASSERT_FALSE(button.icon().isNull());
    // Icons are drawn on demand, so the pixmap is requested at the picture's own size and a pixel
    // inside it is compared.
    EXPECT_EQ(button.icon().pixmap(QSize(20, 20)).toImage().pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(ImageViewFixture, aViewDestroyedDuringItsLoadIsLeftAlone)
{
    server.setResponse("/slow.png", {200, {}, pngBytes({16, 16}), 200});
    bool finished = false;
    {
        QLabel label;
        loadImage(&label, url("/slow.png"), {}, [&](const std::optional<QImage>&) { finished = true; }, loader);
        // Leaving the block right after this destroys the label while the answer is still 200 ms
        // away.
        ASSERT_TRUE(server.waitForRequests(1));
    }
    runMainQueueFor(500);
    // The completion is dropped together with the view, so a caller must not rely on it for
    // cleanup.
    EXPECT_FALSE(finished);
}

TEST_F(ImageViewFixture, aDownloadedImageFadesInAndAMemoryHitDoesNot)
{
    server.setResponse("/fade.png", {200, {}, pngBytes({16, 16}, Qt::blue)});
    const ImageViewOptions fading = showing(std::nullopt, false, true);

    QLabel label;
    ASSERT_TRUE(loadInto(label, url("/fade.png"), fading));
    // The completion comes when the fade begins, not when it ends, so the effect is still on the
    // label here.
    EXPECT_TRUE(qobject_cast<QGraphicsOpacityEffect*>(label.graphicsEffect()));
    // The effect has to be taken off at the end, or the label would go on being drawn through it.
    EXPECT_TRUE(runMainQueueUntil([&] { return !label.graphicsEffect(); }, 3000)) << "the fade never ended";

    QLabel another;
    ASSERT_TRUE(loadInto(another, url("/fade.png"), fading));
    // The first label's load left the picture in memory, and such a hit is shown at full strength
    // immediately.
    EXPECT_FALSE(another.graphicsEffect());

    // A view's own effect is never replaced by the fade.
    loader.cache()->clearMemory();
    QLabel blurred;
    // A widget owns its graphics effect and deletes it when another is set. A fade installed here
    // would therefore destroy the blur, not just hide it.
    auto* blur = new QGraphicsBlurEffect(&blurred);
    blurred.setGraphicsEffect(blur);
    // Memory was emptied above because a memory hit does not fade, and then the blur would survive
    // without the rule being tested.
    ASSERT_TRUE(loadInto(blurred, url("/fade.png"), fading));
    EXPECT_EQ(blurred.graphicsEffect(), blur);
}
