/*
 * Shows one pop-up message and tells its owner once when it is over. A view model may arrive
 * before or after the widgets are made; both setViewModel() and loadViewIfNeeded() end in
 * updateContent(), which does nothing until both are there, then fills the texts, fits their
 * height and starts the image load. The buttons, a hidden window and the destructor are the ways
 * to the end, and m_hasReported lets just the first of them reach the callback.
 */
#include "LumivastStreamingAppKit/engagement/PopUpMessageViewController.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lumivast {

namespace {

constexpr int kWidth = 420;

// Made on first use, shared by the pop-ups that bring no loader of their own, and deliberately not
// deleted, so no destructor runs for it while the process exits.
const platform::ImageLoader& defaultImageLoader()
{
    static const platform::ImageLoader* const loader = new platform::ImageLoader(
        api::UrlSession::shared(), platform::ImageCache::shared(),
        platform::ImageLoader::Limits{PopUpMessageEnvironment::imageBodyBytes,
                                      std::chrono::milliseconds(PopUpMessageEnvironment::imageTimeoutMs)});
    return *loader;
}

QImage scaledPlaceholder()
{
    const QImage image = PopUpMessageViewModel::placeholderImage();
    // A missing placeholder stays a null image, as there is nothing to scale.
    if (image.isNull())
        return image;
    const int side = PopUpMessageViewController::imageSide;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QLabel* makeTextLabel(const style::LabelText& look, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Downloaded text: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    style::apply(*label, look);
    return label;
}

} // namespace

// Sets up the shell alone. A QWidget subclass paints a style sheet background only with
// WA_StyledBackground, and the object name must equal the name in the selector, which keeps the
// rule off the child widgets.
PopUpMessageViewController::PopUpMessageViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PopUpMessageViewController"));
    setAttribute(Qt::WA_StyledBackground);
    style::apply(*this, style::SheetRule{.background = style::messageSheet::standard().background}, QStringLiteral("#PopUpMessageViewController"));
    setFixedWidth(kWidth);
}

// Stays silent when there is no view model or callback, when the end was already reported, or when
// the application is going away and no event loop would run the call.
PopUpMessageViewController::~PopUpMessageViewController()
{
    // Gone before the user was done with it (its sheet's window closed): the caller still hears
    // the end, later, out of the deletion under way.
    if (!m_viewModel || m_hasReported || !m_viewModel->callback || QCoreApplication::closingDown() || !QCoreApplication::instance())
        return;
    // The callback is copied into the queued call because the view model is destroyed together
    // with this object.
    platform::MainQueue::async([callback = m_viewModel->callback] { callback(nullptr); });
}

// The image loader is read each time updateContent() runs and the opener when the link is pressed,
// so a loader set after the content was filled serves only the next view model.
void PopUpMessageViewController::setEnvironment(PopUpMessageEnvironment environment)
{
    m_environment = std::move(environment);
}

void PopUpMessageViewController::showEvent(QShowEvent* event)
{
    loadViewIfNeeded();
    QWidget::showEvent(event);
}

// Runs its body once, with m_titleLabel serving as the mark that it has. The setters called
// earlier have merely stored their values, and these are applied here.
void PopUpMessageViewController::loadViewIfNeeded()
{
    if (isViewLoaded())
        return;

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setText(QStringLiteral("×"));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    static_cast<QToolButton*>(m_closeButton)->setAutoRaise(true);
    style::apply(*m_closeButton, style::messageSheet::standard().closeButton);
    m_closeButton->setVisible(m_showsCloseButton);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { closeButtonPressed(); });

    m_iconImageView = new QLabel(this);
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_iconImageView->setFixedSize(imageSide, imageSide);
    m_iconImageView->setAlignment(Qt::AlignCenter);

    // Made without a parent; the scroll area takes ownership in setWidget() below.
    m_textColumn = new QWidget;
    m_textColumn->setObjectName(QStringLiteral("textColumn"));
    m_titleLabel = makeTextLabel(style::messageSheet::standard().title, m_textColumn);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_messageLabel = makeTextLabel(style::messageSheet::standard().body, m_textColumn);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    auto* texts = new QVBoxLayout(m_textColumn);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(12);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_messageLabel);
    // Takes up spare height, so short texts stay at the top of the column.
    texts->addStretch();
    m_textScrollArea = new QScrollArea(this);
    m_textScrollArea->setObjectName(QStringLiteral("textScrollArea"));
    m_textScrollArea->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the viewport's width, so the labels wrap instead of needing the
    // horizontal bar that is switched off next.
    m_textScrollArea->setWidgetResizable(true);
    m_textScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area, the column and the viewport would each paint over the pop-up's own
    // background, so all three are cleared.
    style::clearBackground(*m_textScrollArea, QStringLiteral("#textScrollArea, #textColumn"));
    m_textScrollArea->viewport()->setAutoFillBackground(false);
    m_textScrollArea->setWidget(m_textColumn);

    m_linkButton = new CustomHiglightButton(this);
    m_linkButton->setObjectName(QStringLiteral("linkButton"));
    m_linkButton->configure(style::messageSheet::standard().buttonFill, QIcon(), true);
    m_linkButton->setMinimumSize(200, 34);
    connect(m_linkButton, &QAbstractButton::clicked, this, [this] { linkButtonPressed(); });

    auto* closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(0, 0, 0, 0);
    closeRow->addStretch();
    closeRow->addWidget(m_closeButton);

    auto* layout = new QVBoxLayout(this);
    // fitText() reads the side margins back to work out the width of the texts: 420 - 32 - 32 =
    // 356.
    layout->setContentsMargins(32, 8, 32, 28);
    layout->setSpacing(12);
    layout->addLayout(closeRow);
    layout->addWidget(m_iconImageView, 0, Qt::AlignHCenter);
    layout->addWidget(m_textScrollArea);
    layout->addSpacing(6);
    layout->addWidget(m_linkButton, 0, Qt::AlignHCenter);

    // Comes last because it writes to the labels, the button and the layout made above.
    updateContent();
}

// Before the widgets exist only the flag is kept. Afterwards the button's row changes the height
// the other parts need, so the texts are fitted again.
void PopUpMessageViewController::setShowsCloseButton(bool shows)
{
    m_showsCloseButton = shows;
    if (m_closeButton)
        m_closeButton->setVisible(shows);
    fitText();
}

// Each new view model may report once, hence the reset. With none, button presses and a hidden
// window have no effect.
void PopUpMessageViewController::setViewModel(std::optional<PopUpMessageViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    m_hasReported = false;
    updateContent();
}

// Takes the nearer of two cuts: the character cap, and the line break that ends the last allowed
// line. "a\nb\nc" with 2 lines has breaks at 1 and 3, so the cut is at 3 and the result is
// "a\nb…". A text within both limits comes back unchanged; the "…" is added on top of the cap.
QString PopUpMessageViewController::shownText(const QString& text, qsizetype characters, int lines)
{
    qsizetype end = std::min(text.size(), characters);
    qsizetype lineBreak = -1;
    for (int line = 0; line < lines; ++line) {
        lineBreak = text.indexOf(u'\n', lineBreak + 1);
        // No further break, or one beyond the character cap: the cap alone decides. Leaving here
        // also keeps the search from starting over at the front after a -1.
        if (lineBreak < 0 || lineBreak >= end)
            break;
        if (line == lines - 1)
            end = lineBreak;
    }
    if (end == text.size())
        return text;
    // Never half of a character that takes two.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("…");
}

void PopUpMessageViewController::setMaximumContentHeight(int height)
{
    m_maximumContentHeight = height;
    fitText();
}

// Gives the texts their full height if it fits, else what the other parts leave, and they scroll.
// With a limit of 500 and 250 taken by the rest, a text of 400 gets 250 and one of 100 gets 100.
// With a limit of 280 the remaining 30 is raised to minimumTextHeight, 60.
void PopUpMessageViewController::fitText()
{
    if (!isViewLoaded())
        return;
    const QMargins margins = layout()->contentsMargins();
    const int textHeight = m_textColumn->heightForWidth(kWidth - margins.left() - margins.right());
    // What the image, the button and the margins take: the layout without the texts.
    m_textScrollArea->setFixedHeight(0);
    // Drops the layout's cached size, so the hint read next counts the scroll area as 0 high.
    layout()->invalidate();
    const int others = layout()->sizeHint().height();
    const int room = std::max(minimumTextHeight, m_maximumContentHeight - others);
    // heightForWidth() is -1 for a widget without such a height, which must not become a fixed
    // height.
    m_textScrollArea->setFixedHeight(std::min(std::max(textHeight, 0), room));
    updateGeometry();
}

// The texts are set before fitText(), which measures them, and the button's shortcut is cleared
// after its setText(), which would create one from an "&".
void PopUpMessageViewController::updateContent()
{
    if (!isViewLoaded() || !m_viewModel)
        return;
    const PopUpMessageModel& model = m_viewModel->model;
    m_titleLabel->setText(shownText(model.title, maximumTitleCharacters, maximumTitleLines));
    m_messageLabel->setText(shownText(model.message, maximumMessageCharacters, maximumMessageLines));
    m_linkButton->setText(shownText(model.cta, maximumCallToActionCharacters, 1));
    fitText();
    // The label is drawn as it is: an "&" in it is no mnemonic, and makes no shortcut.
    m_linkButton->setShortcut(QKeySequence());

    platform::ImageViewOptions options;
    options.placeholder = scaledPlaceholder();
    options.thumbnailPixelSize = QSize(imageSide, imageSide);
    const std::optional<QUrl> imageUrl = m_viewModel->imageRequestUrl();
    // Set before the load starts, so that a completion running straight away is not overwritten.
    m_isImageLoading = imageUrl.has_value();
    // The load may finish after the pop-up has been deleted; the completion then does nothing.
    const QPointer<PopUpMessageViewController> self(this);
    platform::loadImage(
        m_iconImageView, imageUrl, options,
        [self](const std::optional<QImage>&) {
            if (self)
                self->m_isImageLoading = false;
        },
        m_environment.imageLoader ? *m_environment.imageLoader : defaultImageLoader());
}

void PopUpMessageViewController::linkButtonPressed()
{
    if (!m_viewModel || m_hasReported)
        return;
    // A link that may not be opened is skipped, yet the press still ends the pop-up and is
    // reported.
    if (const std::optional<platform::Url> link = m_viewModel->openableLinkUrl()) {
        if (!m_environment.urlOpener)
            m_environment.urlOpener = std::make_shared<platform::DesktopUrlOpener>();
        m_environment.urlOpener->openUrl(*link);
    }
    report(window());
}

void PopUpMessageViewController::closeButtonPressed()
{
    if (!m_viewModel || m_hasReported)
        return;
    report(window());
}

// Hiding that follows a button press stops at this check, so the callback is not called a second
// time.
void PopUpMessageViewController::windowDidHide()
{
    if (!m_viewModel || m_hasReported)
        return;
    report(nullptr);
}

// The flag is set first because the callback may close the window and so come back through
// windowDidHide() or the destructor. The callback is copied because it may also replace the view
// model or delete this object while it runs; nothing here is touched after it.
void PopUpMessageViewController::report(QWidget* window)
{
    m_hasReported = true;
    if (const PopUpMessageViewModel::Callback callback = m_viewModel->callback)
        callback(window);
}

} // namespace lumivast
