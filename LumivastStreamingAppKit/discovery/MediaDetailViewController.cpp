/*
 * Shows one title's detail: poster, texts, IMDb score, a sideways strip of clips and the toolbar
 * buttons that act on the title. Values flow from the view model's observables into the widgets,
 * and presses go back as calls on the model or its delegate, so the page itself decides little.
 * Whether the content, the failure prompt or the progress indicator shows follows from flags that
 * several observers set and one method reads. The strip remembers its first and last visible clip,
 * refreshed on scrolling, resizing and reloading, and the arrows scroll from there. The toolbar
 * buttons are made on first use and may receive their state before a toolbar holds them.
 */
#include "LumivastStreamingAppKit/discovery/MediaDetailViewController.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/discovery/MediaClipCollectionViewItem.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailMenus.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/ElidedText.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace lumivast {

namespace {

// The accessibility factory recognises the strip by this object name, so the name given in
// buildPage and the one compared below have to stay the same.
const QString clipStripName = QStringLiteral("mediaClipCollectionView");

// The clip strip takes the keyboard to scroll: a screen reader meets it as the list of the clips.
QAccessibleInterface* accessibleClipStripFactory(const QString& className, QObject* object)
{
    // Qt offers the factory objects from all over the program, and a null answer leaves an object
    // to the other factories. Testing both the class and the name keeps every other scroll area in
    // its usual role.
    if (className != QLatin1String(QScrollArea::staticMetaObject.className()) || object->objectName() != clipStripName)
        return nullptr;
    auto* strip = qobject_cast<QScrollArea*>(object);
    return strip ? new QAccessibleWidget(strip, QAccessible::List) : nullptr;
}

constexpr int kToolbarButtonHeight = 30;
constexpr int kToolbarIconButtonWidth = 32;
// Holds until the first watch-now title arrives; setWatchNowTitle then measures the width from the
// text.
constexpr int kInitialWatchNowWidth = 100;
// Twice the 18 points at which the buttons show their icons, so the pictures stay sharp on a
// display with a scale factor of 2.
constexpr int kIconPixels = 36;
constexpr QSize kPosterSize{220, 330};

// A picture that cannot be found gives a null icon, so the button is still made, only without its
// picture.
QIcon assetIcon(const QString& name, std::optional<QColor> tint = std::nullopt)
{
    const std::optional<QImage> image = ImageAssets::main().image(name, kIconPixels);
    if (!image)
        return {};
    return QIcon(QPixmap::fromImage(tint ? tinted(*image, *tint) : *image));
}

// The program's picture in the middle of a poster-shaped tile, so that the poster area keeps its
// shape when a title has no poster.
QImage posterPlaceholder()
{
    // Drawn at twice the label's size, 440 by 660, and scaled down by the label. The picture is
    // fitted into a square of 220 with its shape kept: one of 100 by 50 becomes 220 by 110 and is
    // drawn at (110, 275).
    QImage poster(kPosterSize * 2, QImage::Format_ARGB32_Premultiplied);
    poster.fill(style::titlePage().posterPlaceholder);
    if (const std::optional<QImage> picture = ImageAssets::main().image(QStringLiteral("lumivastStreaming"))) {
        const QImage scaled = picture->scaled(poster.width() / 2, poster.width() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&poster);
        painter.drawImage((poster.width() - scaled.width()) / 2, (poster.height() - scaled.height()) / 2, scaled);
    }
    return poster;
}

QLabel* makeLabel(QWidget* parent, const QString& objectName, const style::LabelText& look)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Titles and descriptions come from the catalogue: text, never markup.
    label->setTextFormat(Qt::PlainText);
    style::apply(*label, look);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton* makeArrow(QWidget* parent, const QString& objectName, const QString& image, const QString& accessibleName,
                       qreal shadowX)
{
    auto* arrow = new QPushButton(parent);
    arrow->setObjectName(objectName);
    // A chevron alone: a screen reader reads this.
    arrow->setAccessibleName(accessibleName);
    arrow->setFixedSize(MediaDetailViewController::arrowWidth, int(kClipCellHeight));
    const style::TitlePageStyle& look = style::titlePage();
    arrow->setIcon(assetIcon(image, look.icon));
    arrow->setIconSize(QSize(18, 18));
    arrow->setFlat(true);
    arrow->setCursor(Qt::PointingHandCursor);
    style::apply(*arrow, style::ButtonSheet{.normal = {.background = look.arrowFill}});
    auto* shadow = new QGraphicsDropShadowEffect(arrow);
    shadow->setColor(look.arrowShadow);
    shadow->setBlurRadius(5);
    // The sign throws the shadow inwards, over the tiles: 2 for the back arrow at the left end, -2
    // for the forward arrow at the right end.
    shadow->setOffset(shadowX, 0);
    arrow->setGraphicsEffect(shadow);
    // Hidden until updateScrollArrows has tiles to judge by; an empty strip thus shows no arrows.
    arrow->hide();
    return arrow;
}

// The toolbar buttons have no parent until the toolbar takes them, and showing a widget without
// one makes it a window of its own: such a button is only cleared to show with the toolbar.
void setToolbarButtonHidden(QWidget* button, bool hidden)
{
    // Hiding never opens a window, so it is done at once, parent or not. For the opposite case, Qt
    // carries a hide over to a new parent only when it was explicit. Clearing that mark undoes a
    // hide from the loading phase, and the button appears with the toolbar that takes it.
    if (hidden || button->parentWidget())
        button->setHidden(hidden);
    else
        button->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

} // namespace

MediaDetailViewController::MediaDetailViewController(std::shared_ptr<MediasDetialViewControllerViewModel> viewModel,
                                                     std::shared_ptr<platform::SharingServices> sharingServices,
                                                     MediaClipAddresses clipAddresses, QWidget* parent)
    : QWidget(parent),
      m_viewModel(std::move(viewModel)),
      m_sharingServices(std::move(sharingServices)),
      m_clipAddresses(std::move(clipAddresses))
{
    // Accessibility factories are registered for the whole process, so one installation has to
    // serve every page made later.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleClipStripFactory); });
    buildPage();
    bindViewModel();
    // Started last, so that the observers follow the load from its beginning, even one that ends
    // before the call returns.
    if (m_viewModel)
        m_viewModel->loadMediaDetail();
}

MediaDetailViewController::~MediaDetailViewController()
{
    // The observers capture this page and write to its widgets, while the view model is shared and
    // can outlive both. They are cut off here, while members and child widgets still exist.
    m_disposeBag.dispose();
}

void MediaDetailViewController::buildPage()
{
    setObjectName(QStringLiteral("MediaDetailViewController"));
    // A subclass of QWidget does not paint its style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const style::TitlePageStyle& look = style::titlePage();
    // The name selector keeps the background on the page itself; a rule without one would pass
    // down to the child widgets.
    style::apply(*this, style::SheetRule{.background = look.background}, QStringLiteral("#MediaDetailViewController"));

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(28, 24, 28, 24);

    m_contentStackView = new QWidget(this);
    m_contentStackView->setObjectName(QStringLiteral("contentStackView"));
    auto* contentLayout = new QHBoxLayout(m_contentStackView);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(24);

    m_posterImageView = new QLabel(m_contentStackView);
    m_posterImageView->setObjectName(QStringLiteral("posterImageView"));
    m_posterImageView->setFixedSize(kPosterSize);
    // Stretches whatever picture arrives to the fixed 220 by 330, so posters of other sizes do not
    // move the text column.
    m_posterImageView->setScaledContents(true);
    style::apply(*m_posterImageView, style::SheetRule{.background = look.posterPlaceholder, .cornerRadius = look.posterCornerRadius});
    contentLayout->addWidget(m_posterImageView, 0, Qt::AlignTop);

    auto* textColumn = new QWidget(m_contentStackView);
    auto* textLayout = new QVBoxLayout(textColumn);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(6);
    m_mediaTitleLabel = makeLabel(textColumn, QStringLiteral("mediaTitleLabel"), look.title);
    m_mediaTitleLabel->setWordWrap(true);
    m_showSeasonLabel = makeLabel(textColumn, QStringLiteral("showSeasonLabel"), look.season);
    m_mediaDescriptionLabel = makeLabel(textColumn, QStringLiteral("mediaDescriptionLabel"), look.description);
    // Elided to the column's width, so the line never holds the column wider.
    m_mediaDescriptionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_mediaSypnosisLabel = makeLabel(textColumn, QStringLiteral("mediaSypnosisLabel"), look.synopsis);

    m_imdbStackView = new QWidget(textColumn);
    m_imdbStackView->setObjectName(QStringLiteral("imdbStackView"));
    auto* imdbLayout = new QHBoxLayout(m_imdbStackView);
    imdbLayout->setContentsMargins(0, 0, 0, 0);
    imdbLayout->setSpacing(6);
    // The site's name in plain text: no badge of the ratings site's own.
    QLabel* imdbTag = makeLabel(m_imdbStackView, QStringLiteral("imdbTag"), look.scoreSite);
    imdbTag->setText(QStringLiteral("IMDb"));
    m_imdbScoreButton = new QPushButton(m_imdbStackView);
    m_imdbScoreButton->setObjectName(QStringLiteral("imdbScoreButton"));
    m_imdbScoreButton->setFlat(true);
    m_imdbScoreButton->setCursor(Qt::PointingHandCursor);
    // Enter and Leave are delivered to the button, not to the page, so the hover look is driven
    // from eventFilter. The call below gives the button its resting look by the same path.
    m_imdbScoreButton->installEventFilter(this);
    setImdbHovered(false);
    connect(m_imdbScoreButton, &QPushButton::clicked, this, &MediaDetailViewController::imdbButtonClicked);
    imdbLayout->addWidget(imdbTag);
    imdbLayout->addWidget(m_imdbScoreButton);
    imdbLayout->addStretch();

    // The strip: tiles in a sideways scroll area without a scroll bar, the arrows over its ends.
    m_clipStrip = new QWidget(textColumn);
    m_clipStrip->setObjectName(QStringLiteral("clipStrip"));
    m_clipStrip->setFixedHeight(int(kClipCellHeight));
    m_mediaClipCollectionView = new QScrollArea(m_clipStrip);
    m_mediaClipCollectionView->setObjectName(clipStripName);
    m_mediaClipCollectionView->setAccessibleName(tr("Clips"));
    m_mediaClipCollectionView->setFrameShape(QFrame::NoFrame);
    m_mediaClipCollectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mediaClipCollectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The document keeps the size its layout gives it. If the scroll area resized it to the
    // viewport instead, there would be nothing left to scroll.
    m_mediaClipCollectionView->setWidgetResizable(false);
    style::clearBackground(*m_mediaClipCollectionView);
    // Made without a parent, as setWidget below hands it to the scroll area, which then owns it.
    m_clipDocument = new QWidget;
    m_clipDocument->setObjectName(QStringLiteral("clipDocument"));
    m_clipLayout = new QHBoxLayout(m_clipDocument);
    m_clipLayout->setContentsMargins(0, 0, 0, 0);
    m_clipLayout->setSpacing(int(kClipCellSpacing));
    // Holds the document at exactly the size its tiles need. The scroll bar's range, and with it
    // the limits in scrollStripTo, comes from that width.
    m_clipLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_mediaClipCollectionView->setWidget(m_clipDocument);
    // Only the scroll area goes into this layout. The arrows are children of the strip outside it,
    // so that they can overlap the tiles; eventFilter moves them when the strip is resized.
    auto* stripLayout = new QHBoxLayout(m_clipStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(m_mediaClipCollectionView);
    m_collectionViewScrollBackButton =
        makeArrow(m_clipStrip, QStringLiteral("collectionViewScrollBackButton"), QStringLiteral("back_chevron_button"),
                  tr("Earlier clips"), 2);
    m_collectionViewScrollForwardButton = makeArrow(m_clipStrip, QStringLiteral("collectionViewScrollForwardButton"),
                                                    QStringLiteral("forward_chevron_button"), tr("Later clips"), -2);
    connect(m_collectionViewScrollBackButton, &QPushButton::clicked, this,
            &MediaDetailViewController::collectionViewScrollBackButtonClicked);
    connect(m_collectionViewScrollForwardButton, &QPushButton::clicked, this,
            &MediaDetailViewController::collectionViewScrollForwardButtonClicked);
    m_clipStrip->installEventFilter(this);
    // The scroll bar is never seen, yet its value is the strip's position. Listening to it covers
    // every way of scrolling, the animation's steps included.
    connect(m_mediaClipCollectionView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &MediaDetailViewController::updateScrollArrows);
    m_scrollAnimation = new QPropertyAnimation(m_mediaClipCollectionView->horizontalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(scrollAnimationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    // A scroll to where the strip already stands changes no value, so the arrows are refreshed
    // once more here. That comes before the signal, so its listeners find the arrows and the
    // visible indexes settled.
    connect(m_scrollAnimation, &QPropertyAnimation::finished, this, [this] {
        updateScrollArrows();
        emit clipStripScrollFinished();
    });

    textLayout->addWidget(m_mediaTitleLabel);
    textLayout->addWidget(m_showSeasonLabel);
    textLayout->addWidget(m_mediaDescriptionLabel);
    textLayout->addSpacing(6);
    textLayout->addWidget(m_imdbStackView);
    textLayout->addSpacing(6);
    // The synopsis takes the room the other lines and the strip leave, in whole lines.
    textLayout->addWidget(m_mediaSypnosisLabel, 1);
    // Takes the free room when the synopsis is hidden, which keeps the clip strip at the bottom of
    // the column.
    textLayout->addStretch();
    textLayout->addWidget(m_clipStrip);
    contentLayout->addWidget(textColumn, 1);
    pageLayout->addWidget(m_contentStackView);

    m_loadFailedView = new QWidget(this);
    m_loadFailedView->setObjectName(QStringLiteral("loadFailedView"));
    auto* failedLayout = new QVBoxLayout(m_loadFailedView);
    failedLayout->addStretch();
    m_loadFailedLabel = makeLabel(m_loadFailedView, QStringLiteral("loadFailedLabel"), look.failure);
    m_loadFailedLabel->setText(QStringLiteral("This title could not be loaded."));
    m_loadFailedLabel->setAlignment(Qt::AlignCenter);
    m_retryButton = new CustomHiglightButton(m_loadFailedView);
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    m_retryButton->setText(QStringLiteral("Retry"));
    m_retryButton->setFixedSize(80, kToolbarButtonHeight);
    // Runs the same load as the constructor. The prompt is not hidden here: it goes when the
    // fetching flag comes back through its observer.
    connect(m_retryButton, &QAbstractButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->loadMediaDetail();
    });
    failedLayout->addWidget(m_loadFailedLabel);
    failedLayout->addSpacing(8);
    failedLayout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    failedLayout->addStretch();
    pageLayout->addWidget(m_loadFailedView);
    m_loadFailedView->hide();

    m_progressIndicator = new CircularIndicatorView(this);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->setBackgroundIsHidden(true);
    m_progressIndicator->hide();
    pageLayout->addWidget(m_progressIndicator);
}

void MediaDetailViewController::bindViewModel()
{
    // Without a view model the toolbar buttons still exist, and nothing loads.
    if (!m_viewModel)
        return;
    MediasDetialViewControllerViewModel& model = *m_viewModel;
    m_disposeBag.add(model.mediaTitle().observe([this](const QString& title) { m_mediaTitleLabel->setText(title); }));
    // One line, ended with "…" where it is wider than the column, never cut through a letter.
    m_disposeBag.add(model.mediaDescription().observe(
        [this](const QString& text) { showElidedText(*m_mediaDescriptionLabel, text, m_mediaDescriptionLabel); }));
    m_disposeBag.add(model.mediaSypnosis().observe([this](const QString& text) {
        showWholeLines(*m_mediaSypnosisLabel, text, m_mediaSypnosisLabel);
        // Hidden rather than left blank, so that an empty label does not claim the column's
        // stretch.
        m_mediaSypnosisLabel->setVisible(!text.isEmpty());
    }));
    // A title without a season hides the line as well as emptying it, so no gap stays under the
    // title.
    m_disposeBag.add(model.mediaShowSeason().observe([this](const std::optional<QString>& season) {
        m_showSeasonLabel->setText(season.value_or(QString()));
        m_showSeasonLabel->setVisible(season.has_value());
    }));
    // This observer and the next each store their flag and then recompute everything from both, so
    // the order in which the two values arrive does not change the final state.
    m_disposeBag.add(model.isFteching().observe([this](const bool& fetching) {
        m_isFetching = fetching;
        updateLoadingState();
    }));
    m_disposeBag.add(model.loadFailed().observe([this](const bool& failed) {
        m_loadFailed = failed;
        updateLoadingState();
    }));
    m_disposeBag.add(model.isImdbStackViewHidden().observe([this](const bool& hidden) { m_imdbStackView->setHidden(hidden); }));
    m_disposeBag.add(model.imdbScoreText().observe([this](const QString& text) {
        m_imdbScoreButton->setText(text);
        // The score alone would be read as a bare number: the press opens the site's page.
        m_imdbScoreButton->setAccessibleName(tr("IMDb rating %1").arg(text));
    }));
    // The getter makes the button when no toolbar has asked for it yet, so a state that arrives
    // early is kept on the button itself.
    m_disposeBag.add(model.isWatchMoreButtonHidden().observe(
        [this](const bool& hidden) { setToolbarButtonHidden(watchMoreButton(), hidden); }));
    // An absent address is handed on too, as an empty optional. Skipping it would leave an earlier
    // poster standing beside another title's text.
    m_disposeBag.add(model.posterUrl().observe([this](const std::optional<platform::Url>& url) {
        platform::ImageViewOptions options;
        options.placeholder = posterPlaceholder();
        options.delayPlaceholder = true;
        platform::loadImage(m_posterImageView, url ? std::optional<QUrl>(url->toQUrl()) : std::nullopt, options);
    }));
    m_disposeBag.add(model.watchNowButtonTitle().observe([this](const QString& title) { setWatchNowTitle(title); }));
    m_disposeBag.add(model.bookmarkPersistenceState().observe(
        [this](const BookmarkPersistenceState& state) { setBookmarkState(state); }));
    // The new tiles get their places from the layout, and the arrows are judged by those places,
    // so they are measured after a short delay. The timer is bound to this page and does not fire
    // once the page is gone.
    m_disposeBag.add(model.didChange().observe([this](const platform::Void&) {
        reloadClips();
        QTimer::singleShot(reloadArrowDelayMs, this, &MediaDetailViewController::updateScrollArrows);
    }));
}

// Exactly one of the content, the failure prompt and the indicator is visible. Fetching wins over
// a failure: with both flags set, as when a retry begins before the old failure is cleared, only
// the indicator shows.
void MediaDetailViewController::updateLoadingState()
{
    // A failed load shows the retry prompt in place of the content: the buttons that act on the
    // title stay hidden, as the title they would act on is not the one asked for.
    m_contentStackView->setHidden(m_isFetching || m_loadFailed);
    m_loadFailedView->setVisible(m_loadFailed && !m_isFetching);
    m_progressIndicator->setVisible(m_isFetching);
    if (m_isFetching)
        m_progressIndicator->startAnimating();
    // The watch-more button is not in this list, as its visibility comes from an observable of its
    // own.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(shareButton()), static_cast<QAbstractButton*>(saveButton())})
        setToolbarButtonHidden(button, m_isFetching || m_loadFailed);
    // The last flag keeps the end of a load from revealing a button that has no text and no
    // address to open.
    setToolbarButtonHidden(watchNowButton(), m_isFetching || m_loadFailed || m_watchNowHasNowhereToGo);
}

// The observed title only tells that something changed. The text shown is asked of the view model,
// and no text means that the button has nowhere to go; this is remembered for updateLoadingState.
void MediaDetailViewController::setWatchNowTitle(const QString&)
{
    ToolBarButton* button = watchNowButton();
    const std::optional<QString> text = m_viewModel ? m_viewModel->watchNowButtonText() : std::nullopt;
    m_watchNowHasNowhereToGo = !text;
    const QString title = text.value_or(QString());
    // The text is measured in a bold copy; the button's own font is left as it is.
    QFont bold = button->font();
    bold.setBold(true);
    const qreal width = watchNowButtonWidth(QFontMetricsF(bold).horizontalAdvance(title));
    // Rounded up, so that a fraction is never taken from the text: a width of 84.2 gives 85.
    button->setFixedWidth(int(std::ceil(width)));
    button->setText(title);
    // The title can change without any change in loading, so visibility is settled here as well.
    // The condition is the one in updateLoadingState, and the two have to be changed together.
    setToolbarButtonHidden(button, m_isFetching || m_loadFailed || m_watchNowHasNowhereToGo);
}

void MediaDetailViewController::setBookmarkState(BookmarkPersistenceState state)
{
    // Only the persisted state gets the saved look; any other value, including one added later,
    // falls to the unsaved one.
    if (state == BookmarkPersistenceState::persisted)
        saveButton()->configure(style::titlePage().savedChip, assetIcon(QStringLiteral("bookmark_button")), false);
    else
        saveButton()->configure(std::nullopt, assetIcon(QStringLiteral("bookmark_border_button")), true);
    // A press saves the title or takes it out of the saved ones, as the picture shows.
    saveButton()->setAccessibleName(state == BookmarkPersistenceState::persisted ? tr("Remove from saved") : tr("Save"));
}

void MediaDetailViewController::reloadClips()
{
    // Deleting a tile also takes it out of the layout. The list has to be emptied with it, since
    // updateScrollArrows and the back arrow read geometry through its pointers.
    qDeleteAll(m_clipItems);
    m_clipItems.clear();
    if (!m_viewModel)
        return;
    const QList<tavrin::MediaClip>& clips = m_viewModel->mediaClips();
    for (int index = 0; index < clips.size(); ++index) {
        auto* item = new MediaClipCollectionViewItem(m_clipDocument);
        item->setViewModel(MediaClipCollectionViewItemViewModel(clips[index], m_clipAddresses));
        // The index is captured by value and is the clip's place in the model's list, which the
        // tiles follow in order. It holds until the next reload, which replaces the tiles along
        // with their connections.
        connect(item, &MediaClipCollectionViewItem::clicked, this, [this, index] { selectClip(index); });
        m_clipLayout->addWidget(item);
        m_clipItems.append(item);
    }
    // The document is sized to the new tiles now, without waiting for the next layout pass.
    m_clipDocument->adjustSize();
    // The old position belonged to the former clips, so the strip begins again at its first tile.
    m_mediaClipCollectionView->horizontalScrollBar()->setValue(0);
    m_clipStrip->setVisible(!clips.isEmpty());
}

void MediaDetailViewController::updateScrollArrows()
{
    const QScrollBar* scrollBar = m_mediaClipCollectionView->horizontalScrollBar();
    // Tile geometry is in the document's coordinates, and the scroll value is the document's x at
    // the viewport's left edge, so the two can be compared directly.
    const qreal visibleX = scrollBar->value();
    const qreal visibleWidth = m_mediaClipCollectionView->viewport()->width();
    QList<ClipItemFrame> visibleItems;
    for (int index = 0; index < m_clipItems.size(); ++index) {
        const QRect frame = m_clipItems[index]->geometry();
        // Tiles that overlap the viewport only in part are passed on too. QRect::right() is x +
        // width - 1: a tile at 0 with a width of 200 ends at 199 and drops out once the strip is
        // scrolled to 200. With 600 visible from 0, a tile that starts at 600 is out.
        if (frame.right() >= visibleX && frame.left() < visibleX + visibleWidth)
            visibleItems.append({index, qreal(frame.x()), qreal(frame.width())});
    }
    const int clipCount = m_viewModel ? int(m_viewModel->mediaClips().size()) : 0;
    const std::optional<ClipStripArrowState> state = clipStripArrowState(visibleItems, visibleX, visibleWidth, clipCount);
    // Without a verdict the arrows and the remembered indexes stay as they were.
    if (!state)
        return;
    m_collectionViewScrollBackButton->setHidden(state->backArrowHidden);
    // The arrows' click handlers start from this index and the last visible one, so both are
    // stored together with the look they belong to.
    m_firstVisibleIndex = state->firstVisibleIndex;
    m_collectionViewScrollForwardButton->setHidden(state->forwardArrowHidden);
    m_lastVisibleIndex = state->lastVisibleIndex;
}

void MediaDetailViewController::collectionViewScrollBackButtonClicked()
{
    // The index dates from the last refresh of the arrows, and the tiles may have been replaced by
    // fewer since. It is checked before it is used on the list.
    if (!m_firstVisibleIndex || *m_firstVisibleIndex >= m_clipItems.size())
        return;
    const std::optional<qreal> target = backScrollTarget(m_firstVisibleIndex, m_clipItems[*m_firstVisibleIndex]->geometry(),
                                                         m_collectionViewScrollBackButton->width());
    if (target)
        scrollStripTo(*target);
}

void MediaDetailViewController::collectionViewScrollForwardButtonClicked()
{
    if (!m_viewModel)
        return;
    // Worked out from the last visible index and the clip count alone, so unlike the back arrow it
    // reads no tile's geometry.
    const std::optional<qreal> target =
        forwardScrollTarget(m_lastVisibleIndex, int(m_viewModel->mediaClips().size()),
                            m_collectionViewScrollForwardButton->width(), m_collectionViewWidth);
    if (target)
        scrollStripTo(*target);
}

void MediaDetailViewController::scrollStripTo(qreal x)
{
    QScrollBar* scrollBar = m_mediaClipCollectionView->horizontalScrollBar();
    // A press during a running scroll starts the new one from where the strip stands at that
    // moment. The scroll cut short reports no finish; clipStripScrollFinished comes from the one
    // that reaches its end.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(scrollBar->value());
    // Kept within the bar's range: with a range of 0 to 500, a target of 620.4 rounds to 620 and
    // becomes 500. Beyond the range the animation would run on while the strip stood still at its
    // end.
    m_scrollAnimation->setEndValue(std::clamp(int(std::lround(x)), scrollBar->minimum(), scrollBar->maximum()));
    m_scrollAnimation->start();
}

void MediaDetailViewController::selectClip(int index)
{
    // The index is checked against the model's list rather than the tiles, because the clip is
    // read from there.
    if (!m_viewModel || index < 0 || index >= m_viewModel->mediaClips().size())
        return;
    // The delegate is asked for at each press, and without one the press does nothing.
    if (MediasDetialViewControllerViewModelDelegate* delegate = m_viewModel->delegate().get())
        delegate->showMediaClip(m_viewModel->mediaClips()[index]);
}

void MediaDetailViewController::setImdbHovered(bool hovered)
{
    // The underline belongs to the font and the rest of the hover look to the style sheet, so both
    // are set on every change.
    QFont font = m_imdbScoreButton->font();
    font.setPointSize(13);
    font.setBold(true);
    font.setUnderline(hovered);
    m_imdbScoreButton->setFont(font);
    style::apply(*m_imdbScoreButton, style::titleScore(style::titlePage(), hovered));
}

bool MediaDetailViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_imdbScoreButton) {
        if (event->type() == QEvent::Enter)
            setImdbHovered(true);
        else if (event->type() == QEvent::Leave)
            setImdbHovered(false);
    } else if (watched == m_clipStrip && event->type() == QEvent::Resize) {
        // The arrows lie over the strip's ends, and what is wholly visible changes with its width.
        m_collectionViewScrollBackButton->move(0, 0);
        m_collectionViewScrollForwardButton->move(m_clipStrip->width() - arrowWidth, 0);
        // The scroll area is a sibling of the arrows, so they are raised to be drawn over the
        // tiles and to receive the presses there.
        m_collectionViewScrollBackButton->raise();
        m_collectionViewScrollForwardButton->raise();
        updateScrollArrows();
    }
    // The events are only watched. The base class returns false for them, so the button and the
    // strip still handle them themselves.
    return QWidget::eventFilter(watched, event);
}

void MediaDetailViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Stored for the forward arrow's target. It is read on showing because the layout has not yet
    // given the strip its width when the page is built.
    m_collectionViewWidth = m_mediaClipCollectionView->width();
}

// Takes the same way out as the Close button, and reports the key as used even when there is no
// view model to close.
bool MediaDetailViewController::dismissOnEscape()
{
    closeButtonClicked();
    return true;
}

void MediaDetailViewController::keyPressEvent(QKeyEvent* event)
{
    // Escape together with a modifier is not a request to close; it goes on to the base class like
    // any other key.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    event->accept();
    dismissOnEscape();
}

void MediaDetailViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden by a dismissal, or by its window going away: either way the detail is over.
    if (m_viewModel && !event->spontaneous())
        m_viewModel->close();
}

// Asking for either list makes the buttons that do not exist yet, while those made earlier keep
// the state the observers gave them.
QList<QAbstractButton*> MediaDetailViewController::leftBarButtonItems() const
{
    return {closeButton()};
}

QList<QAbstractButton*> MediaDetailViewController::rightBarButtonItems() const
{
    return {saveButton(), shareButton(), watchNowButton(), watchMoreButton()};
}

namespace {

CustomHiglightButton* makeHighlightButton(const QString& objectName, int width)
{
    // Made without a parent; the getter that asked stores it in its member, and the toolbar
    // becomes its parent later.
    auto* button = new CustomHiglightButton;
    button->setObjectName(objectName);
    button->setFixedSize(width, kToolbarButtonHeight);
    return button;
}

// A white picture alone in the middle, with a tooltip naming it.
CustomHiglightButton* makeImageButton(const QString& objectName, const QString& image, const QString& toolTip)
{
    CustomHiglightButton* button = makeHighlightButton(objectName, kToolbarIconButtonWidth);
    button->setToolTip(toolTip);
    // There is no text on the button, so the tooltip's words also serve a screen reader.
    button->setAccessibleName(toolTip);
    button->setButtonIsImageCentered(true);
    button->setIcon(assetIcon(image, style::titlePage().icon));
    button->setIconSize(QSize(18, 18));
    return button;
}

ToolBarButton* makeWatchButton(const QString& objectName, int width)
{
    auto* button = new ToolBarButton;
    button->setObjectName(objectName);
    const style::TitlePageStyle& look = style::titlePage();
    button->setLayerBackgroundColor(look.watchButton);
    button->setLayerCornerRadius(look.watchButtonCornerRadius);
    button->setFixedSize(width, kToolbarButtonHeight);
    return button;
}

} // namespace

CustomHiglightButton* MediaDetailViewController::closeButton() const
{
    // The button is made and connected on the first call only. Connecting on each call would run
    // the handler several times for one press. The other button getters follow the same pattern.
    if (!m_closeButton.get()) {
        CustomHiglightButton* button = makeHighlightButton(QStringLiteral("closeButton"), 80);
        button->setText(QStringLiteral("Close"));
        connect(button, &QAbstractButton::clicked, this, &MediaDetailViewController::closeButtonClicked);
        m_closeButton.reset(button);
    }
    return m_closeButton.get();
}

ToolBarButton* MediaDetailViewController::watchNowButton() const
{
    if (!m_watchNowButton.get()) {
        ToolBarButton* button = makeWatchButton(QStringLiteral("watchNowButton"), kInitialWatchNowWidth);
        connect(button, &QAbstractButton::clicked, this, &MediaDetailViewController::watchNowButtonClicked);
        m_watchNowButton.reset(button);
    }
    return m_watchNowButton.get();
}

ToolBarButton* MediaDetailViewController::watchMoreButton() const
{
    if (!m_watchMoreButton.get()) {
        ToolBarButton* button = makeWatchButton(QStringLiteral("watchMoreButton"), kToolbarIconButtonWidth);
        button->setIcon(assetIcon(QStringLiteral("horizontal_dots"), style::titlePage().icon));
        button->setAccessibleName(tr("More places to watch"));

        button->setIconSize(QSize(18, 18));
        connect(button, &QAbstractButton::clicked, this, &MediaDetailViewController::watchMoreButtonClicked);
        m_watchMoreButton.reset(button);
    }
    return m_watchMoreButton.get();
}

CustomHiglightButton* MediaDetailViewController::saveButton() const
{
    if (!m_saveButton.get()) {
        // The picture and the accessible name set here hold until the first bookmark state
        // arrives; setBookmarkState then replaces both.
        CustomHiglightButton* button =
            makeImageButton(QStringLiteral("saveButton"), QStringLiteral("bookmark_button"), QStringLiteral("Save"));
        connect(button, &QAbstractButton::clicked, this, &MediaDetailViewController::saveButtonClicked);
        m_saveButton.reset(button);
    }
    return m_saveButton.get();
}

CustomHiglightButton* MediaDetailViewController::shareButton() const
{
    if (!m_shareButton.get()) {
        CustomHiglightButton* button =
            makeImageButton(QStringLiteral("shareButton"), QStringLiteral("share_icon"), QStringLiteral("Share"));
        connect(button, &QAbstractButton::clicked, this, &MediaDetailViewController::shareButtonClicked);
        m_shareButton.reset(button);
    }
    return m_shareButton.get();
}

void MediaDetailViewController::closeButtonClicked()
{
    if (m_viewModel)
        m_viewModel->close();
}

void MediaDetailViewController::watchNowButtonClicked()
{
    // The button goes along as the control at which a menu can be placed when the press leads to a
    // choice of offers.
    if (m_viewModel)
        m_viewModel->watchNow(watchNowButton());
}

void MediaDetailViewController::watchMoreButtonClicked()
{
    if (!m_viewModel)
        return;
    // This goes straight to the delegate, which shows the links menu at the button passed; the
    // view model takes no part beyond naming the delegate.
    if (MediasDetialViewControllerViewModelDelegate* delegate = m_viewModel->delegate().get())
        delegate->showAdditionalLinks(watchMoreButton());
}

void MediaDetailViewController::saveButtonClicked()
{
    // The button's look is not touched here. It changes when the bookmark state comes back through
    // its observer, so it shows what the model holds and not what was pressed.
    if (m_viewModel)
        m_viewModel->toggleSaved();
}

void MediaDetailViewController::shareButtonClicked()
{
    // The address shared is the first streaming provider's, so without a provider there is nothing
    // to share and no menu opens.
    if (!m_viewModel || m_viewModel->mediaStreamingProviders().isEmpty())
        return;
    std::unique_ptr<QMenu> menu = makeShareMenu(m_sharingServices, m_viewModel->mediaStreamingProviders().first().mediaURL);
    m_shareMenu = menu.get();
    QWidget* anchor = shareButton();
    // popup() returns while the menu is still open, so the menu is set to delete itself on closing
    // before release() gives up this function's hold on it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Opens below the button, its left edge on the button's: a height of 30 gives the local point
    // (0, 30).
    menu.release()->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void MediaDetailViewController::imdbButtonClicked()
{
    if (m_viewModel)
        m_viewModel->openIMDbPage();
}

} // namespace lumivast
