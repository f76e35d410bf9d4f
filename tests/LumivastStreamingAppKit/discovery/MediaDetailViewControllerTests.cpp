/*
 * Tests the title detail page as real widgets, from its loading state through content, failure and
 * retry to saving, sharing, the clip strip and accessibility. Tests of the whole path use
 * DetailScreenFixture, where a local HTTP server feeds the real catalogue client and the test
 * waits on the event loop for the load. Tests of a single layout or state use loadedPage, where
 * the fake client is answered by hand. In both, building the page starts the load, so server
 * answers and channels must be in place before that. Some tests also save pictures of the page to
 * an artifacts folder.
 */
#include "LumivastStreamingAppKit/discovery/MediaDetailViewController.h"

#include "LumivastStreamingAppKit/discovery/MediaClipCollectionViewItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"

#include "LumivastAPIKit/UrlSession.h"
#include "MediaDetailTestSupport.h"
#include "content-client/CatalogueTestSupport.h"
#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/RecordingSharingServices.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include "LumivastStreamingAppKit/widgets/ElidedText.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// The path the client asks for when it opens kSavedId. Both carry the title number 5005, so they
// have to change together.
const QByteArray kTitlePath = "/content/titles/movie/5005/locale/en_US";
// Used both to open the title and as the key under which persistence is asked whether it is saved.
const QString kSavedId = "justwatch:///?jw_entity_id=tm5005&identifier=5005&mediatype=movie";

// The page under the toolbar that the selector would give it: Close on the left, the page's
// other buttons on the right.
class ToolbarFrame : public QWidget {
public:
    // Adding the buttons and the page to these layouts makes them children of the bar and the
    // frame, which is why the destructor has to give the page back.
    explicit ToolbarFrame(MediaDetailViewController& page)
    {
        setObjectName("frame");
        setAttribute(Qt::WA_StyledBackground);
        // The #frame selector keeps the background to this widget; a rule without it would cascade
        // to the page and the buttons.
        setStyleSheet("#frame { background: #131314; }");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new QWidget(this);
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(12, 8, 12, 8);
        barLayout->setSpacing(8);
        for (QAbstractButton* button : page.leftBarButtonItems())
            barLayout->addWidget(button);
        barLayout->addStretch();
        for (QAbstractButton* button : page.rightBarButtonItems())
            barLayout->addWidget(button);
        layout->addWidget(bar);
        layout->addWidget(&page, 1);
    }
    ~ToolbarFrame() override
    {
        // The page belongs to the test; the buttons to the page.
        for (QObject* child : children()) {
            // A QWidget deletes its remaining children, and the page is also held by the test's
            // unique_ptr, so it is detached first. It is found by object name, so this string must
            // follow the name the page gives itself. The layout is a child too, and the cast
            // yields null for it.
            if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->objectName() == "MediaDetailViewController")
                widget->setParent(nullptr);
        }
    }
};

// The catalogue, posters and clip stills of one title, all served on 127.0.0.1, with the user's
// channels in a real persistence file.
struct DetailScreenFixture {
    // Stays ahead of clipAddresses, whose initialiser already reads the server's base URL.
    TestHttpServer server;
    ScopedProviderCatalogue providers;
    DetailModelFixture models;
    std::shared_ptr<tavrin::JustWatchDiscoveryClient> client;
    MediaClipAddresses clipAddresses{tavrin::ServiceRoot::fromString(server.baseUrl()),
                                     tavrin::ServiceRoot::fromString(server.baseUrl())};
    std::shared_ptr<RecordingSharingServices> sharing = std::make_shared<RecordingSharingServices>();

    DetailScreenFixture()
    {
        const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
        tavrin::JustWatchEndpoints endpoints{root, root, {root, tavrin::ServiceRoot::fromString("https://www.example.com"),
                                                          tavrin::ServiceRoot::fromString("https://ratings.example.com")}};
        server.setResponse("/content/providers/locale/en_US", CannedResponse::json(200, fixtureData("catalogue/providers.json")));
        serveTitle();
        server.setResponse("/poster/9001/s332", {200, {{"Content-Type", "image/png"}}, pngBytes({166, 249}, QColor("#7a4b2a"))});
        // The two stills differ in colour, so one pixel tells which of them reached a clip item.
        server.setResponse("/vi/clip-one_1/mqdefault.jpg", {200, {{"Content-Type", "image/png"}}, pngBytes({320, 180}, QColor("#2f6f5f"))});
        server.setResponse("/vi/clip-two_2/mqdefault.jpg", {200, {{"Content-Type", "image/png"}}, pngBytes({320, 180}, QColor("#5a3f7a"))});
        client = std::make_shared<tavrin::JustWatchDiscoveryClient>(
            endpoints, std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}}));
        models.addChannel("Streamflix", "https://www.streamflix.example.com");
    }

    // Kept apart from the constructor so that the failure test can replace the answer with an
    // error and then put the good one back before it retries.
    void serveTitle() { server.setResponse(kTitlePath, CannedResponse::json(200, fixtureData("catalogue/title-offers.json"))); }

    std::shared_ptr<MediasDetialViewControllerViewModel> savedTitleModel()
    {
        // A saved entry brings only its identifier and title here, so the description, score,
        // clips and offers have to come from the server.
        return std::make_shared<MediasDetialViewControllerViewModel>(
            MediaDetailItem::savedMedia(SavedMediaItem{kSavedId, "The Glass Orchard", std::nullopt}), client, models.persistence,
            SiteURLLocalization{"US", platform::Bundle::main()});
    }

    std::unique_ptr<MediaDetailViewController> page(std::shared_ptr<MediasDetialViewControllerViewModel> model)
    {
        // The sharing object stays reachable through the fixture, so a test can add services after
        // the page is built and read what was performed.
        return std::make_unique<MediaDetailViewController>(std::move(model), sharing, clipAddresses);
    }
};

bool loaded(const MediaDetailViewController& page)
{
    // False means the ten seconds ran out. True says only that fetching has ended, not that it
    // succeeded, so callers still check what the page shows.
    return runMainQueueUntil([&] { return !page.viewModel()->isFteching().value(); }, 10000);
}

// A page whose own load is answered with the title.
std::unique_ptr<MediaDetailViewController> loadedPage(DetailModelFixture& models, const MediaItemValues& values)
{
    std::shared_ptr model = models.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(DetailModelFixture::partial(values))));
    auto page = std::make_unique<MediaDetailViewController>(model, std::make_shared<RecordingSharingServices>(), MediaClipAddresses{});
    // Nothing here calls loadMediaDetail: the request being answered is the one the page's
    // construction caused, so this line cannot move above it. The callback runs inside the call,
    // and tests read the page's labels without waiting.
    models.client->answerLast(StubMediaItem::make(values));
    return page;
}

void savePicture(QWidget& widget, const QString& name)
{
    runMainQueueFor(400); // the fades
    // The result of save is not checked, so a picture that cannot be written does not fail the
    // test.
    widget.grab().save(QDir(testArtifactsFolder("discovery")).filePath(name));
}

} // namespace

TEST(MediaDetailViewController, showsTheLoadedTitleWithItsClipsPosterAndButtons)
{
    DetailScreenFixture fixture;
    auto model = fixture.savedTitleModel();
    auto page = fixture.page(model);
    // Declared after the page so that it is destroyed first and can detach the page while both
    // still exist.
    ToolbarFrame frame(*page);
    frame.resize(980, 620);
    frame.show();

    // Loading: only Close (and More, by the model) remain; the spinner turns.
    EXPECT_TRUE(page->contentStackView()->isHidden());
    EXPECT_TRUE(page->progressIndicator()->isVisible());
    EXPECT_TRUE(page->saveButton()->isHidden());
    EXPECT_TRUE(page->shareButton()->isHidden());
    EXPECT_TRUE(page->watchNowButton()->isHidden());
    EXPECT_TRUE(page->closeButton()->isVisible());
    EXPECT_TRUE(page->watchMoreButton()->isHidden());

    ASSERT_TRUE(loaded(*page));
    EXPECT_TRUE(page->contentStackView()->isVisible());
    EXPECT_FALSE(page->progressIndicator()->isVisible());
    EXPECT_FALSE(page->loadFailedView()->isVisible());
    EXPECT_EQ(page->mediaTitleLabel()->text(), "The Glass Orchard");
    EXPECT_TRUE(page->showSeasonLabel()->isHidden()); // a film
    EXPECT_EQ(page->mediaDescriptionLabel()->text(), model->mediaDescription().value());
    // Pins the year and rating at the start of the line; the comparison above ties the whole text
    // to the model.
    EXPECT_TRUE(page->mediaDescriptionLabel()->text().startsWith("2024 • R • "));
    EXPECT_EQ(page->mediaSypnosisLabel()->text(), "Two sisters inherit an orchard that grows in winter.");
    EXPECT_TRUE(page->imdbStackView()->isVisible());
    EXPECT_EQ(page->imdbScoreButton()->text(), "7.8");
    EXPECT_TRUE(page->watchMoreButton()->isVisible());

    // The channel on the offer's site names the main button, sized to its bold title.
    const QString title = "Watch on Streamflix";
    EXPECT_EQ(page->watchNowButton()->text(), title);
    QFont bold = page->watchNowButton()->font();
    bold.setBold(true);
    // The bold text's width plus 16, rounded up: an advance of 140.3 would give ceil(156.3) = 157.
    // Measuring with the button's regular font would usually come out too narrow.
    EXPECT_EQ(page->watchNowButton()->width(), int(std::ceil(QFontMetricsF(bold).horizontalAdvance(title) + 16)));
    EXPECT_TRUE(page->watchNowButton()->isVisible());
    EXPECT_TRUE(page->saveButton()->isVisible());
    // Both watch buttons in the title's own blue, "1E6ADC", as drawn.
    for (QWidget* watch : {static_cast<QWidget*>(page->watchNowButton()), static_cast<QWidget*>(page->watchMoreButton())}) {
        SCOPED_TRACE(watch->objectName().toStdString());
        // Taken from a grab of the drawn button, not from its style settings, so anything that
        // paints over the fill would show up.
        const QColor fill = test::fillColour(watch->grab().toImage());
        EXPECT_EQ(fill.rgb(), QColor(0x1e, 0x6a, 0xdc).rgb()) << fill.name().toStdString();
    }

    // Poster and stills come from the server.
    ASSERT_EQ(page->clipItems().size(), 2);
    // The pictures are fetched separately from the title, so the end of the load does not mean
    // that they are there. The size check above keeps the index 1 below in range.
    ASSERT_TRUE(runMainQueueUntil([&] {
        return !page->posterImageView()->pixmap().isNull() &&
               !page->clipItems()[0]->thumbnailImageView()->pixmap().isNull() &&
               !page->clipItems()[1]->thumbnailImageView()->pixmap().isNull();
    }, 10000));
    // The second still's own colour, which proves that the pictures were not swapped between the
    // clips.
    EXPECT_EQ(page->clipItems()[1]->thumbnailImageView()->pixmap().toImage().pixelColor(10, 10), QColor("#5a3f7a"));
    EXPECT_EQ(page->clipItems()[0]->size(), QSize(210, 118));
    // Both clips fit: no arrows.
    runMainQueueFor(MediaDetailViewController::reloadArrowDelayMs + 50);
    // The arrows are updated after a delay, so the wait above goes 50 ms past it; checked earlier,
    // they might be hidden only because the update had not run.
    EXPECT_TRUE(page->collectionViewScrollBackButton()->isHidden());
    EXPECT_TRUE(page->collectionViewScrollForwardButton()->isHidden());

    savePicture(frame, "media-detail-loaded.png");
}

// A synopsis longer than the page has room for, in a page narrower than its description line.
TEST(MediaDetailViewController, nothingIsCutMidLineAndTheMainButtonSaysWhereItGoes)
{
    DetailScreenFixture fixture;
    QJsonObject title = QJsonDocument::fromJson(fixtureData("catalogue/title-offers.json")).object();
    QStringList sentences;
    // Twelve sentences of 87 characters joined by 11 spaces make 1055 characters, too many for a
    // page 470 high.
    for (int n = 0; n < 12; ++n)
        sentences << "Two sisters inherit an orchard that grows in winter and keeps its fruit under the snow.";
    const QString synopsis = sentences.join(' ');
    title["short_description"] = synopsis;
    // Only the synopsis differs from the usual answer, so the clips and the channel's offer are
    // still there to compete for room. It must be set before the page is built, because that
    // starts the load.
    fixture.server.setResponse(kTitlePath, CannedResponse::json(200, QJsonDocument(title).toJson()));
    auto model = fixture.savedTitleModel();
    auto page = fixture.page(model);
    ToolbarFrame frame(*page);
    frame.resize(760, 470);
    frame.show();
    ASSERT_TRUE(loaded(*page));
    runMainQueueFor(200);

    QLabel* label = page->mediaSypnosisLabel();
    const QWidget* strip = page->mediaClipCollectionView()->parentWidget();
    ASSERT_TRUE(label->isVisible());
    ASSERT_TRUE(strip->isVisible());
    EXPECT_LE(label->geometry().bottom(), strip->geometry().top()) << "the synopsis runs under the clip strip";
    // What the label draws, wrapped to its width, fits its height: no line is cut.
    const QRect room = label->contentsRect();
    // The height of 100000 is there only so as not to limit the wrapped text; the rectangle
    // returned gives the height the text needs at the label's width.
    const QRect drawn = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
    EXPECT_LE(drawn.height(), room.height()) << qPrintable(label->text());
    // The label's text holds its own line breaks, so one '\n' means at least two lines are shown.
    EXPECT_GE(label->text().count('\n'), 1) << "whole lines, as many as fit";
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("…")));
    // The full text stays reachable when the label shows only part of it.
    EXPECT_EQ(label->toolTip(), synopsis);

    QLabel* description = page->mediaDescriptionLabel();
    // The label's text may be shortened, so the full line is read from the source kept with it,
    // and the next check makes sure that the drawn text fits.
    EXPECT_EQ(elidedTextSource(*description), model->mediaDescription().value());
    EXPECT_LE(description->fontMetrics().horizontalAdvance(description->text()), description->contentsRect().width());

    // A channel of the user's serves the title: the button names it.
    EXPECT_EQ(page->watchNowButton()->text(), "Watch on Streamflix");
    savePicture(frame, "media-detail-long-synopsis.png");

    // Taller, the synopsis shows whole.
    frame.resize(760, 900);
    runMainQueueFor(200);
    // simplified() turns the inserted line breaks back into single spaces, which are the only
    // spacing in the synopsis, so equality means that no word is missing.
    EXPECT_EQ(label->text().simplified(), synopsis);
}

TEST(MediaDetailViewController, withoutAChannelTheMainButtonOffersWhereToWatchOrIsNotThere)
{
    // An empty text means that the button is expected to be hidden.
    struct Row {
        const char* name;
        bool offers;
        std::optional<QString> text;
    };
    const Row rows[] = {{"offers", true, "Where to Watch"}, {"no offer", false, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row, and no channel is added to it, so the offer below has
        // nothing to match and the button cannot take a channel's name.
        DetailModelFixture models;
        MediaItemValues values;
        values.title = "Lone Title";
        if (row.offers)
            values.offerProviders = {tavrin::OfferProvider{3, "Store", *platform::Url::fromString("https://store.example.com/rent"),
                                                            tavrin::OfferType::rentBuy}};
        auto page = loadedPage(models, values);
        ToolbarFrame frame(*page);
        frame.resize(760, 470);
        frame.show();
        runMainQueueFor(100);
        EXPECT_EQ(page->watchNowButton()->isVisible(), row.text.has_value());
        if (row.text)
            EXPECT_EQ(page->watchNowButton()->text(), *row.text);
        savePicture(frame, QString("media-detail-main-button-%1.png").arg(row.offers ? "offers" : "none"));
    }
}

TEST(MediaDetailViewController, aFailedLoadOffersRetryWhichLoadsAgain)
{
    DetailScreenFixture fixture;
    // Set before the page exists, since the first load begins with its construction.
    fixture.server.setResponse(kTitlePath, {500, {{"Content-Type", "text/plain"}}, "busy"});
    auto page = fixture.page(fixture.savedTitleModel());
    ToolbarFrame frame(*page);
    frame.resize(980, 620);
    frame.show();

    // Waits for the failure view itself, because the end of fetching alone would not tell a
    // failure from a success.
    ASSERT_TRUE(runMainQueueUntil([&] { return page->loadFailedView()->isVisible(); }, 10000));
    EXPECT_EQ(page->loadFailedLabel()->text(), "This title could not be loaded.");
    EXPECT_EQ(page->retryButton()->text(), "Retry");
    EXPECT_FALSE(page->progressIndicator()->isVisible());
    EXPECT_TRUE(page->contentStackView()->isHidden());
    EXPECT_TRUE(page->watchNowButton()->isHidden());
    EXPECT_TRUE(page->saveButton()->isHidden());
    EXPECT_TRUE(page->closeButton()->isVisible());
    savePicture(frame, "media-detail-failed.png");

    // The good answer has to be in place before the click, which starts the new request.
    fixture.serveTitle();
    page->retryButton()->click();
    // Checked before the event loop runs again, so the switch from the failure view to the spinner
    // must happen within the click.
    EXPECT_TRUE(page->progressIndicator()->isVisible());
    EXPECT_FALSE(page->loadFailedView()->isVisible());
    ASSERT_TRUE(loaded(*page));
    EXPECT_FALSE(page->loadFailedView()->isVisible());
    EXPECT_EQ(page->mediaTitleLabel()->text(), "The Glass Orchard");
    EXPECT_TRUE(page->watchNowButton()->isVisible());
}

TEST(MediaDetailViewController, theSaveButtonFlipsWithTheSavedListAndBack)
{
    DetailScreenFixture fixture;
    auto page = fixture.page(fixture.savedTitleModel());
    // No toolbar frame is needed: click() asks for an enabled button, not one that is on screen.
    page->show();
    ASSERT_TRUE(loaded(*page));
    CustomHiglightButton* save = page->saveButton();
    // No background of its own marks the unsaved state, in which the border colour may still be
    // updated.
    EXPECT_EQ(save->buttonBackgroundColor(), std::nullopt);
    EXPECT_TRUE(save->shouldUpdateBorderColor());

    // Storage and button are both read straight after the click, so the change has to be complete
    // when click() returns.
    save->click();
    EXPECT_TRUE(fixture.models.persistence->isMediaItemSaved(kSavedId));
    EXPECT_EQ(save->buttonBackgroundColor(), style::titlePage().savedChip);
    EXPECT_FALSE(save->shouldUpdateBorderColor());

    save->click();
    EXPECT_FALSE(fixture.models.persistence->isMediaItemSaved(kSavedId));
    EXPECT_EQ(save->buttonBackgroundColor(), std::nullopt);
    EXPECT_TRUE(save->shouldUpdateBorderColor());
}

// The light pixels of the button as the user sees it in its window: the bookmark's white.
int lightPixels(QWidget& button)
{
    QWidget* window = button.window();
    // Grabs from the window and not from the button, so that the toolbar behind a transparent
    // button is in the picture. mapTo turns the button's corner into window coordinates.
    const QImage picture = window->grab(QRect(button.mapTo(window, QPoint()), button.size())).toImage();
    int light = 0;
    for (int y = 0; y < picture.height(); ++y) {
        // Lightness runs from 0 to 255. The frame's #131314 has 19 and is not counted, white has
        // 255 and is. A dense screen gives more pixels for the same button, so counts compare only
        // within one window.
        for (int x = 0; x < picture.width(); ++x)
            light += picture.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    }
    return light;
}

TEST(MediaDetailViewController, theSaveButtonShowsWhetherTheTitleIsSaved)
{
    DetailScreenFixture fixture;
    auto page = fixture.page(fixture.savedTitleModel());
    ToolbarFrame frame(*page);
    frame.resize(980, 620);
    frame.show();
    ASSERT_TRUE(loaded(*page));
    CustomHiglightButton* save = page->saveButton();
    const int unsaved = lightPixels(*save);
    savePicture(frame, "media-detail-not-saved.png");

    save->click();
    ASSERT_TRUE(fixture.models.persistence->isMediaItemSaved(kSavedId));
    const int saved = lightPixels(*save);
    // Integer arithmetic: with 41 light pixels unsaved the bound is 123 / 2 = 61, so the saved
    // button needs at least 62. The margin keeps small drawing differences from passing as a
    // filled bookmark.
    EXPECT_GT(saved, unsaved * 3 / 2) << "a saved title's bookmark is filled, an unsaved one's only outlined";
    savePicture(frame, "media-detail-saved.png");

    save->click();
    // An exact match, unlike the ratio above, so nothing of the saved look may stay behind.
    EXPECT_EQ(lightPixels(*save), unsaved) << "removed, the button looks as it did before";
}

TEST(MediaDetailViewController, buttonsReachTheCoordinatorAndShareOffersTheChannelsAddress)
{
    DetailScreenFixture fixture;
    auto model = fixture.savedTitleModel();
    RecordingDetailDelegate delegate;
    // The delegate is handed over as a weak reference, so the model does not keep it alive; it has
    // to stay in scope for as long as the buttons are clicked.
    model->setDelegate(delegate.weakReference());
    auto page = fixture.page(model);
    page->show();
    ASSERT_TRUE(loaded(*page));

    page->watchNowButton()->click();
    page->watchMoreButton()->click();
    page->imdbScoreButton()->click();
    // Emits the item's signal directly, which tests the page's connection to it but not the item's
    // own handling of a press.
    page->clipItems()[1]->clicked();
    page->closeButton()->click();
    // One comparison covers order as well as content. "links watchMoreButton" also shows that the
    // button itself is passed as the view.
    EXPECT_EQ(delegate.calls, (QStringList{"open https://streamflix.example.com/title/5005", "links watchMoreButton",
                                           "open https://ratings.example.com/title/tt0000501/", "clip clip-two_2", "close"}));

    // Added before the click that opens the menu, whose first action is then expected to be this
    // service.
    fixture.sharing->add("compose-email", "Email");
    page->shareButton()->click();
    ASSERT_TRUE(page->shareMenu());
    ASSERT_FALSE(page->shareMenu()->actions().isEmpty());
    page->shareMenu()->actions().first()->trigger();
    // What is shared is the address the main button opened above.
    EXPECT_EQ(fixture.sharing->performed(), QStringList{"compose-email: https://streamflix.example.com/title/5005"});
    page->shareMenu()->close();
}

TEST(MediaDetailViewController, hoveringTheScoreUnderlinesItOnADarkerBackground)
{
    DetailModelFixture models;
    MediaItemValues values;
    values.title = "Lanterns";
    values.scores = QList<tavrin::Scoring>{{"IMDB", 6.0}};
    auto page = loadedPage(models, values);
    page->show();
    QPushButton* score = page->imdbScoreButton();
    // A whole score keeps its decimal: "6.0", not "6".
    EXPECT_EQ(score->text(), "6.0");
    EXPECT_FALSE(score->font().underline());

    // The pointer is not really moved; sendEvent delivers the event before it returns, so the
    // style can be checked on the next line.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(score, &enter);
    EXPECT_TRUE(score->font().underline());
    EXPECT_TRUE(score->styleSheet().contains(style::cssColor(style::titlePage().scoreHover)));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(score, &leave);
    EXPECT_FALSE(score->font().underline());
    EXPECT_TRUE(score->styleSheet().contains("transparent"));
}

TEST(MediaDetailViewController, theStripsArrowsFollowTheFullyVisibleClipsAndScrollByThem)
{
    DetailModelFixture models;
    MediaItemValues values;
    values.title = "Eight Trailers";
    // Clips are 210 wide and start 214 apart, so eight take 8 * 214 - 4 = 1708 pixels and cannot
    // fit in the page's 1000.
    for (int index = 0; index < 8; ++index)
        values.mediaClips.append({"trailer", "videos", QStringLiteral("clip%1").arg(index)});
    auto loaded = loadedPage(models, values);
    MediaDetailViewController& page = *loaded;
    page.resize(1000, 600);
    page.show();
    // Created before the first click so that no signal is missed. Arrow scrolling takes time, and
    // its final position is read only after this signal.
    QSignalSpy scrolled(&page, &MediaDetailViewController::clipStripScrollFinished);
    QScrollBar* scrollBar = page.mediaClipCollectionView()->horizontalScrollBar();

    ASSERT_EQ(page.clipItems().size(), 8);
    runMainQueueFor(MediaDetailViewController::reloadArrowDelayMs + 50);
    EXPECT_TRUE(page.collectionViewScrollBackButton()->isHidden());
    EXPECT_FALSE(page.collectionViewScrollForwardButton()->isHidden());
    ASSERT_EQ(page.firstVisibleIndex(), 0);
    // Has to be below 7, or there would be no further clip for the forward arrow to bring in.
    const int lastBefore = page.lastVisibleIndex().value();
    EXPECT_LT(lastBefore, 7);

    // Forward: the clip after the last whole one comes in beside the arrow.
    page.collectionViewScrollForwardButton()->click();
    ASSERT_TRUE(scrolled.wait(2000));
    // The clip after the last whole one has index lastBefore + 1, and it ends, gap included, at
    // 214 * (lastBefore + 2). Taking off the view's width puts that end at the right edge, and
    // adding the arrow's width moves it clear of the arrow. With lastBefore 3, an arrow of, say,
    // 30 and a view of 900, that is 30 + 1070 - 900 = 200.
    const int expected = int(std::lround(MediaDetailViewController::arrowWidth + 214.0 * (lastBefore + 2) - page.collectionViewWidth()));
    // A scroll bar clamps its value, so a target past the end becomes the maximum.
    EXPECT_EQ(scrollBar->value(), std::min(expected, scrollBar->maximum()));
    EXPECT_EQ(page.lastVisibleIndex(), lastBefore + 1);
    EXPECT_FALSE(page.collectionViewScrollBackButton()->isHidden()); // clip 0 is no longer whole
    savePicture(page, "media-detail-clip-strip.png");

    // To the end: the forward arrow goes.
    scrollBar->setValue(scrollBar->maximum());
    // setValue jumps without the arrows' animation, so the indices and arrows are checked without
    // waiting for the signal.
    EXPECT_EQ(page.lastVisibleIndex(), 7);
    EXPECT_TRUE(page.collectionViewScrollForwardButton()->isHidden());

    // Back: the clip before the first whole one comes in beside the back arrow.
    const int firstBefore = page.firstVisibleIndex().value();
    page.collectionViewScrollBackButton()->click();
    ASSERT_TRUE(scrolled.wait(2000));
    // The clip before the first whole one starts at 214 * (firstBefore - 1); the arrow's width and
    // a gap of 4 are left free before it. With firstBefore 4 and an arrow of, say, 30, that is 856
    // - 214 - 34 = 608, which shows the clip at 642 just beside the arrow.
    const int backTarget = 214 * firstBefore - 214 - (MediaDetailViewController::arrowWidth + 4);
    // Near the start the target can be negative, and the strip then stops at 0.
    EXPECT_EQ(scrollBar->value(), std::max(backTarget, 0));
    EXPECT_FALSE(page.collectionViewScrollForwardButton()->isHidden());
}

TEST(MediaDetailViewController, emptyTextsHideTheirLinesAndASeasonShowsItsLine)
{
    // One fixture serves both rows: requests pile up in its client, and loadedPage answers the
    // newest, which belongs to the page just built.
    DetailModelFixture models;
    struct Row {
        const char* name;
        std::optional<QString> showTitle;
        std::optional<QString> description;
        bool seasonShown;
        bool synopsisShown;
    };
    const Row rows[] = {
        {"film without synopsis", std::nullopt, std::nullopt, false, false},
        {"season with synopsis", QString("Harbour Lights"), QString("The second winter."), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MediaItemValues values;
        // Where this text appears depends on the show title: without one it is the title itself,
        // with one the show's name takes the heading and this moves to the season line as "•
        // Season 2".
        values.title = "Season 2";
        values.showTitle = row.showTitle;
        values.description = row.description;
        auto page = loadedPage(models, values);
        page->show();
        EXPECT_EQ(page->showSeasonLabel()->isVisible(), row.seasonShown);
        EXPECT_EQ(page->mediaSypnosisLabel()->isVisible(), row.synopsisShown);
        if (row.showTitle) {
            EXPECT_EQ(page->mediaTitleLabel()->text(), *row.showTitle);
            EXPECT_EQ(page->showSeasonLabel()->text(), "• Season 2");
        }
    }
}

// The title page's buttons show pictures, its clips stills: a screen reader reads each by what a
// press does, and the names that tell a state follow it.
TEST(MediaDetailViewController, aScreenReaderReadsEveryButtonAndClipOfTheTitlePage)
{
    DetailScreenFixture fixture;
    auto model = fixture.savedTitleModel();
    auto page = fixture.page(model);
    ToolbarFrame frame(*page);
    // The check below is given the frame, which is the test's own window, so the test has to name
    // it.
    frame.setAccessibleName(QStringLiteral("Title"));
    frame.resize(980, 620);
    frame.show();
    ASSERT_TRUE(loaded(*page));
    runMainQueueFor(MediaDetailViewController::reloadArrowDelayMs + 50);

    const test::AccessibilityFaults faults = test::accessibilityFaults(&frame);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();

    const struct {
        const char* name;
        QWidget* control;
    } rows[] = {
        {"Close", page->closeButton()},
        {"Save", page->saveButton()},
        {"Share", page->shareButton()},
        {"Watch on Streamflix", page->watchNowButton()},
        {"More places to watch", page->watchMoreButton()},
        {"IMDb rating 7.8", page->imdbScoreButton()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Looks up the name and role first and then compares the widget, so a right name on the
        // wrong button fails too.
        const auto node = test::findAccessible(&frame, QString::fromUtf8(row.name), QAccessible::PushButton);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->object, row.control);
    }
    ASSERT_EQ(page->clipItems().size(), 2);
    EXPECT_EQ(page->clipItems()[0]->accessibleName(), "Play trailer");
    EXPECT_EQ(page->clipItems()[1]->accessibleName(), "Play teaser");
    // With two clips that both fit, the arrows are hidden, so their names are read from the
    // widgets and not looked up in the accessible tree.
    EXPECT_EQ(page->collectionViewScrollBackButton()->accessibleName(), "Earlier clips");
    EXPECT_EQ(page->collectionViewScrollForwardButton()->accessibleName(), "Later clips");

    // Saved by a screen reader's press, the button says it takes the title out again.
    const auto save = test::findAccessible(&frame, QStringLiteral("Save"), QAccessible::PushButton);
    ASSERT_TRUE(save);
    ASSERT_TRUE(test::pressAccessible(*save));
    // Waits for the saved state instead of reading it at once, so the test does not depend on the
    // press taking effect immediately.
    ASSERT_TRUE(runMainQueueUntil([&] { return fixture.models.persistence->isMediaItemSaved(kSavedId); }));
    EXPECT_EQ(page->saveButton()->accessibleName(), "Remove from saved");

    // A clip's press plays it, as a click does.
    QSignalSpy played(page->clipItems()[1], &MediaClipCollectionViewItem::clicked);
    // Clips are looked up as list items, unlike the buttons above, and the container checked below
    // has to be the matching list.
    const auto teaser = test::findAccessible(&frame, QStringLiteral("Play teaser"), QAccessible::ListItem);
    ASSERT_TRUE(teaser);
    EXPECT_TRUE(test::pressAccessible(*teaser));
    // Exactly one signal, so a press must not play the clip twice.
    EXPECT_EQ(played.count(), 1);
    // Looked up by name alone, so that a wrong role fails in the comparison below, where its value
    // is reported.
    const auto clips = test::findAccessible(&frame, QStringLiteral("Clips"));
    ASSERT_TRUE(clips);
    EXPECT_EQ(clips->role, QAccessible::List);
}
