/*
 * Builds the panel's widgets once, then keeps them in step with the view model: each change event
 * runs refresh(), which reads the current media afresh, fills or hides the rows, picks one of two
 * heights and asks for a favicon. The rate button's text follows a subscription of its own, and
 * clicks go straight to the view model. Favicon answers may come late, so each is matched against
 * the newest request before it is shown. A panel that is itself a window tells its delegate when
 * it is hidden.
 */
#include "LumivastStreamingAppKit/playback/ChromeMediaControlsViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControlsControllerViewModel.h"
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

namespace lumivast {

namespace {

constexpr int horizontalMargin = 14;
constexpr int verticalMargin = 12;
constexpr int faviconSide = 20;
constexpr int detailSpacing = 10;
constexpr int maximumTitleLines = 2;
constexpr QSize mediaButtonSize{34, 34};
constexpr QSize mediaIconSize{20, 20};
constexpr QSize playPauseButtonSize{42, 42};
constexpr QSize playPauseIconSize{20, 20};
constexpr QSize rateButtonSize{52, 30};

// The text as it fits in `lines` lines of `width`, the last one ending in an ellipsis when the
// text goes on; the lines are joined by line breaks, so the label wraps where they end.
QString elidedToLines(const QString& text, const QFont& font, int width, int lines)
{
    QTextLayout layout(text, font);
    QStringList shown;
    layout.beginLayout();
    // With two lines allowed and text that needs three, index 0 adds the first line whole and
    // index 1 elides the rest. Text that fits on one line leaves the loop at index 1, where no
    // valid line is left.
    for (int index = 0; index < lines; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line takes its share of the text only once its width is set, so its start and length
        // are read after this.
        line.setLineWidth(width);
        const bool more = line.textStart() + line.textLength() < text.size();
        if (index == lines - 1 && more) {
            // The whole remainder is elided, not just this line's part: that part fits the width
            // and would get no ellipsis. simplified() turns line breaks in the remainder into
            // spaces, which keeps it on one line.
            shown << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown.join(QLatin1Char('\n'));
}

QLabel* makeLabel(QWidget* parent, const style::LabelText& look)
{
    auto* label = new QLabel(parent);
    style::apply(*label, look);
    // By default QLabel guesses the format and could render a title that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

ChromeMediaButton* makeMediaButton(QWidget* parent, const QString& name, const QString& imageName, QSize size)
{
    auto* button = new ChromeMediaButton(parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // An empty name gives a button without an icon, as the rate button needs, which shows text
    // instead. A name that yields no image also leaves the icon unset.
    if (!imageName.isEmpty()) {
        if (const std::optional<QPixmap> image = platform::vectorImage(imageName, mediaIconSize, button->devicePixelRatioF())) {
            button->setIcon(QIcon(*image));
            button->setIconSize(mediaIconSize);
        }
    }
    return button;
}

} // namespace

// All widgets and layouts must exist before refresh() runs, because it writes to the labels, rows
// and play button without null checks. Qt parents own the widgets; the panel owns the view model.
ChromeMediaControlsViewController::ChromeMediaControlsViewController(
    std::unique_ptr<ChromeMediaControlsControllerViewModel> viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("ChromeMediaControlsViewController"));
    setFixedWidth(panelWidth);

    m_mediaDetailStackView = new QWidget(this);
    m_faviconImageView = new QLabel(m_mediaDetailStackView);
    m_faviconImageView->setFixedSize(faviconSide, faviconSide);
    // Favicons come in any size and are scaled into the fixed square.
    m_faviconImageView->setScaledContents(true);
    m_mediaTitleLabel = makeLabel(m_mediaDetailStackView, style::mediaControlBar::standard().title);
    m_mediaTitleLabel->setWordWrap(true);
    m_descriptionStackView = new QWidget(m_mediaDetailStackView);
    m_mediaSiteDisplayNameLabel = makeLabel(m_descriptionStackView, style::mediaControlBar::standard().siteName);
    m_separatorView = new QWidget(m_mediaDetailStackView);
    m_separatorView->setFixedHeight(1);

    auto* description = new QHBoxLayout(m_descriptionStackView);
    description->setContentsMargins(0, 0, 0, 0);
    description->addWidget(m_mediaSiteDisplayNameLabel);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_mediaTitleLabel);
    texts->addWidget(m_descriptionStackView);
    texts->addStretch();
    auto* media = new QHBoxLayout;
    media->setSpacing(detailSpacing);
    media->addWidget(m_faviconImageView, 0, Qt::AlignTop);
    media->addLayout(texts, 1);
    auto* detail = new QVBoxLayout(m_mediaDetailStackView);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(detailSpacing);
    // The stretch goes to the texts, which keeps the separator at the bottom of the detail rows.
    detail->addLayout(media, 1);
    detail->addWidget(m_separatorView);

    m_skipBackButton = makeMediaButton(this, QStringLiteral("skipBackButton"), QStringLiteral("chrome_skip_back_button"), mediaButtonSize);
    m_playPauseButton = new ToolBarButton(this);
    m_playPauseButton->setObjectName(QStringLiteral("playPauseButton"));
    m_playPauseButton->setFixedSize(playPauseButtonSize);
    m_playPauseButton->setIconSize(playPauseIconSize);
    m_playPauseButton->setFocusPolicy(Qt::NoFocus);
    m_skipForwardButton =
        makeMediaButton(this, QStringLiteral("skipForwardButton"), QStringLiteral("chrome_skip_forward_button"), mediaButtonSize);
    m_playBackRateButton = makeMediaButton(this, QStringLiteral("playBackRateButton"), QString(), rateButtonSize);
    m_pipButton = makeMediaButton(this, QStringLiteral("pipButton"), QStringLiteral("pip_enter"), mediaButtonSize);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(m_skipBackButton);
    controls->addWidget(m_playPauseButton);
    controls->addWidget(m_skipForwardButton);
    // Pushes the rate and picture-in-picture buttons to the right edge.
    controls->addStretch();
    controls->addWidget(m_playBackRateButton);
    controls->addWidget(m_pipButton);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    root->setSpacing(detailSpacing);
    root->addWidget(m_mediaDetailStackView, 1);
    root->addLayout(controls);

    setUpLook();

    // The raw pointer holds as long as the panel does, since the panel owns the model and never
    // replaces it. Each connection has the panel as context and ends with it.
    ChromeMediaControlsControllerViewModel* model = m_viewModel.get();
    connect(m_playPauseButton, &QAbstractButton::clicked, this, [model] { model->togglePlayPause(); });
    connect(m_skipBackButton, &QAbstractButton::clicked, this, [model] { model->jumpBack(); });
    connect(m_skipForwardButton, &QAbstractButton::clicked, this, [model] { model->jumpForward(); });
    connect(m_playBackRateButton, &QAbstractButton::clicked, this, [this, model] { model->showPlaybackRateMenu(m_playBackRateButton); });
    connect(m_pipButton, &QAbstractButton::clicked, this, [model] { model->togglePIP(); });

    // Needed because the model's first change event was sent in its own constructor, before this
    // panel could subscribe.
    refresh();
    m_disposeBag.add(m_viewModel->didChange().observe([this](const platform::Void&) { refresh(); }));
    // Only this subscription sets the rate text; refresh() leaves it alone.
    m_disposeBag.add(m_viewModel->playbackRate().observe(
        [this](const PlaybackRate& rate) { m_playBackRateButton->setText(rate.buttonTitle()); }));
}

// Defined here because the header only forward-declares the view model, and unique_ptr needs the
// complete type to delete it.
ChromeMediaControlsViewController::~ChromeMediaControlsViewController() = default;

void ChromeMediaControlsViewController::setUpLook()
{
    m_playPauseButton->setLayerBackgroundColor(style::mediaControlBar::standard().playButton);
    // A plain child QWidget paints no background by itself. With this on, Qt fills it with the
    // palette's Window colour, which is what makes the one-pixel line visible.
    m_separatorView->setAutoFillBackground(true);
    QPalette separator = m_separatorView->palette();
    separator.setColor(QPalette::Window, style::mediaControlBar::standard().separator);
    m_separatorView->setPalette(separator);
    m_playBackRateButton->setToolTip(QStringLiteral("Playback Speed"));
    m_playPauseButton->setToolTip(QStringLiteral("Play Pause"));
}

void ChromeMediaControlsViewController::setTitle(const QString& title)
{
    // 320 - 2 * 14 - 20 - 10 leaves 262 pixels beside the favicon. The favicon's share is taken
    // off even while it is hidden, so the line breaks do not shift when one arrives.
    const int width = panelWidth - 2 * horizontalMargin - faviconSide - detailSpacing;
    m_mediaTitleLabel->setText(elidedToLines(title, m_mediaTitleLabel->font(), width, maximumTitleLines));
}

void ChromeMediaControlsViewController::refresh()
{
    const std::optional<ContentViewerCurrentMedia>& media = m_viewModel->contentViewerService()->currentContentMedia();
    const QString title = media ? media->title : QString();
    const QString site = media ? media->displayName : QString();
    setTitle(title);
    m_mediaSiteDisplayNameLabel->setText(site);
    m_mediaTitleLabel->setHidden(title.isEmpty());
    m_mediaSiteDisplayNameLabel->setHidden(site.isEmpty());
    // isHidden() reads the flag just set on the label itself. isVisible() would be false for every
    // row until the panel is on screen, and the first refresh would wrongly choose the compact
    // height.
    m_descriptionStackView->setHidden(m_mediaSiteDisplayNameLabel->isHidden());
    m_mediaDetailStackView->setHidden(m_mediaTitleLabel->isHidden() && m_mediaSiteDisplayNameLabel->isHidden());
    m_compactMode = m_mediaDetailStackView->isHidden();
    // One text is enough for the normal height. Without the margins (24), the 42-pixel play button
    // and the spacing (10), 132 leaves 56 for the detail rows; compact, 68 - 24 leaves 44 for the
    // buttons.
    setFixedHeight(m_compactMode ? compactModeHeight : normalModeHeight);

    const std::optional<QPixmap> image = m_viewModel->playPauseImage(playPauseIconSize, devicePixelRatioF());
    m_playPauseButton->setIcon(image ? QIcon(*image) : QIcon());

    // Raised before the request, since the answer may come at once. If refresh 5 asks for one icon
    // and refresh 6 for another, a late answer to 5 no longer matches and is dropped. The QPointer
    // covers an answer that comes after the panel is deleted.
    const int request = ++m_faviconRequest;
    const QPointer<ChromeMediaControlsViewController> self(this);
    m_viewModel->loadFavicon([self, request](const std::optional<QImage>& favicon) {
        if (self && request == self->m_faviconRequest)
            self->applyFavicon(favicon);
    });
}

void ChromeMediaControlsViewController::applyFavicon(const std::optional<QImage>& image)
{
    // Hiding the label gives its space to the texts; the empty pixmap drops the previous icon.
    m_faviconImageView->setHidden(!image);
    m_faviconImageView->setPixmap(image ? QPixmap::fromImage(*image) : QPixmap());
}

void ChromeMediaControlsViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), style::mediaControlBar::standard().background);
}

void ChromeMediaControlsViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // An embedded panel gets hide events too, for instance with its parent, and must not report
    // them as a closing window.
    if (!isWindow())
        return;
    // The delegate is held weakly and may be gone. The call comes last because it can lead to the
    // panel's coordinator being dropped.
    if (ChromeMediaControlsDelagate* delegate = m_delegate.get())
        delegate->mediaControlsWillDisappear();
}

} // namespace lumivast
