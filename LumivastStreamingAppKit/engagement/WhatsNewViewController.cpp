/*
 * Builds the release notes page and carries out its buttons and links. The constructor fills the
 * text view with a placeholder, lets loadReleaseNotes() replace it, then lays out the buttons.
 * Links in the notes go through openLink(), while the three feedback buttons meet in
 * sendFeedback(), which records an opinion and then opens a mail. Both paths share urlOpener(),
 * and what the environment leaves out is filled in with the application's own services.
 */
#include "LumivastStreamingAppKit/engagement/WhatsNewViewController.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/MailFallbackAlert.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QTextFrame>
#include <QVBoxLayout>

namespace lumivast {

namespace {

// Shared base of the four buttons. The object name identifies the button, and the parent owns it.
CustomHiglightButton* makeButton(const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new CustomHiglightButton(parent);
    button->setObjectName(name);
    button->setText(title);
    button->setMinimumHeight(32);
    return button;
}

// Feedback buttons read as links: no fill, no border.
CustomHiglightButton* makeFeedbackButton(const QString& title, const QString& name, QWidget* parent)
{
    CustomHiglightButton* button = makeButton(title, name, parent);
    button->configure(std::nullopt, QIcon(), false);
    button->setBorderWidth(0);
    // Measured after the title and border are set, because the size hint depends on them; a hint
    // of 100 gives a minimum width of 116, 8 spare on each side if the text is centred.
    button->setMinimumWidth(button->sizeHint().width() + 16);
    return button;
}

} // namespace

const QString WhatsNewViewController::placeholderText = QStringLiteral("The notes of this version are not available.");

WhatsNewViewController::WhatsNewViewController(Environment environment, QWidget* parent)
    : QWidget(parent), m_environment(std::move(environment))
{
    // Only the resolver is settled here; the URL opener is filled in on first use and the bundle
    // is chosen while loading the notes.
    if (!m_environment.resolver)
        m_environment.resolver = sharedMainContainer();
    setObjectName(QStringLiteral("WhatsNewViewController"));
    // A QWidget subclass doesn't paint a style sheet background by itself without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The selector is the object name set above, which keeps the background off the child widgets;
    // the two strings must stay the same.
    style::apply(*this, style::SheetRule{.background = style::messageSheet::standard().background}, QStringLiteral("#WhatsNewViewController"));

    m_titleLabel = new QLabel(QStringLiteral("What's New"), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    style::apply(*m_titleLabel, style::messageSheet::standard().pageTitle);

    m_textView = new QTextBrowser(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setAccessibleName(QStringLiteral("Release Notes"));
    m_textView->setReadOnly(true);
    // Keeps the browser from navigating away from the notes on a click. anchorClicked is still
    // emitted, and openLink() decides what happens.
    m_textView->setOpenLinks(false);
    m_textView->setOpenExternalLinks(false);
    m_textView->setFrameShape(QFrame::NoFrame);
    // The notes' own colours win; what they leave open (list bullets too) is light grey on the
    // dark ground, with a scroll bar that keeps to it.
    style::apply(*m_textView, style::messageSheet::standard().notes);
    m_textView->viewport()->setAutoFillBackground(false);
    style::apply(*m_textView->document(), style::messageSheet::standard().notesDocument);
    // Must come before loadReleaseNotes(), which leaves the text alone when the package has no
    // notes; the other way round, the placeholder would overwrite them.
    m_textView->setPlainText(placeholderText);
    connect(m_textView, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { openLink(url); });
    loadReleaseNotes();

    m_actionButtonStackView = new QWidget(this);
    m_actionButtonStackView->setObjectName(QStringLiteral("actionButtonStackView"));
    m_reportIssueButton = makeFeedbackButton(QStringLiteral("Report an Issue"), QStringLiteral("reportIssueButton"), m_actionButtonStackView);
    m_requestFeatureButton =
        makeFeedbackButton(QStringLiteral("Request a Feature"), QStringLiteral("requestFeatureButton"), m_actionButtonStackView);
    m_askQuestionButton = makeFeedbackButton(QStringLiteral("Ask a Question"), QStringLiteral("askQuestionButton"), m_actionButtonStackView);
    m_continueButton = makeButton(QStringLiteral("Continue"), QStringLiteral("continueButton"), m_actionButtonStackView);
    m_continueButton->configure(style::messageSheet::standard().buttonFill, QIcon(), true);
    m_continueButton->setMinimumWidth(120);

    auto* buttons = new QHBoxLayout(m_actionButtonStackView);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addWidget(m_reportIssueButton);
    buttons->addWidget(m_requestFeatureButton);
    buttons->addWidget(m_askQuestionButton);
    // Takes up the spare width, so the feedback buttons stay at the left and Continue at the right
    // edge.
    buttons->addStretch();
    buttons->addWidget(m_continueButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(m_titleLabel);
    // The only stretch factor in the column: extra height goes to the notes, not to the title or
    // the buttons.
    layout->addWidget(m_textView, 1);
    layout->addWidget(m_actionButtonStackView);

    connect(m_continueButton, &QAbstractButton::clicked, this, [this] { closeButtonAction(); });
    connect(m_reportIssueButton, &QAbstractButton::clicked, this, [this] { reportIssueButtonClicked(); });
    connect(m_requestFeatureButton, &QAbstractButton::clicked, this, [this] { requestFeatureButtonClicked(); });
    connect(m_askQuestionButton, &QAbstractButton::clicked, this, [this] { askQuestionButtonClicked(); });
}

WhatsNewViewController::~WhatsNewViewController() = default;

// Reads releaseNotes.html from the environment's bundle, or from the main one, and shows it as
// UTF-8. A missing resource leaves the placeholder in place.
void WhatsNewViewController::loadReleaseNotes()
{
    const platform::Bundle& bundle = m_environment.bundle ? *m_environment.bundle : platform::Bundle::main();
    const std::optional<QByteArray> notes = bundle.resourceData(QStringLiteral("releaseNotes"), QStringLiteral("html"));
    if (!notes)
        return;
    // Comes before the margins, because setHtml() rebuilds the document and would discard a root
    // frame format set earlier.
    m_textView->setHtml(QString::fromUtf8(*notes));
    // Room at the sides, and below the last line so that it can scroll clear of the buttons.
    QTextFrameFormat margins = m_textView->document()->rootFrame()->frameFormat();
    margins.setTopMargin(0);
    margins.setLeftMargin(9);
    margins.setBottomMargin(80);
    margins.setRightMargin(9);
    // frameFormat() gave a copy, so the changed margins take effect only once they are set back.
    m_textView->document()->rootFrame()->setFrameFormat(margins);
}

// Makes the desktop opener on the first call and keeps it in the environment, so later calls
// return the same object.
platform::UrlOpener& WhatsNewViewController::urlOpener()
{
    if (!m_environment.urlOpener)
        m_environment.urlOpener = std::make_shared<platform::DesktopUrlOpener>();
    return *m_environment.urlOpener;
}

void WhatsNewViewController::openLink(const QUrl& url)
{
    // An address that gives no Url, or one that isn't a web address, such as a mailto: link, is
    // ignored without a message.
    const std::optional<platform::Url> link = platform::Url::fromQUrl(url);
    if (link && link->isWebAddress())
        urlOpener().openUrl(*link);
}

void WhatsNewViewController::closeButtonAction()
{
    // The sheet is the enclosing top-level window, not this page, so that is what gets tested and
    // dismissed.
    if (QWidget* sheet = window(); platform::isPresentedAsSheet(sheet))
        platform::dismissSheet(sheet);
}

void WhatsNewViewController::reportIssueButtonClicked()
{
    sendFeedback(userOpinionText(UserOpinion::hasSomeProblem), Mail::issueReport);
}

void WhatsNewViewController::requestFeatureButtonClicked()
{
    sendFeedback(userOpinionText(UserOpinion::hasSomeFeatureRequest), Mail::featureRequest);
}

void WhatsNewViewController::askQuestionButtonClicked()
{
    sendFeedback(userOpinionText(UserOpinion::hasSomeProblem), Mail::question);
}

// Storing the opinion and opening the mail are independent: a missing trace doesn't stop the mail,
// and a missing mail address doesn't undo the stored opinion. Both services are looked up anew on
// each click.
void WhatsNewViewController::sendFeedback(const QString& opinion, Mail mail)
{
    if (const std::shared_ptr<AppTraceService> trace = OptionalRequirement<AppTraceService>(m_environment.resolver).get())
        trace->setTraceValue(opinion, QStringLiteral("opinionOnCurrentVersion"));
    const std::shared_ptr<AppProperties> properties = OptionalRequirement<AppProperties>(m_environment.resolver).get();
    if (!properties)
        return;
    const QString context = QStringLiteral("U");
    std::optional<platform::Url> url;
    switch (mail) {
    case Mail::issueReport:
        url = properties->issueReportMailURL(context);
        break;
    case Mail::featureRequest:
        url = properties->featureRequestMailURL(context);
        break;
    case Mail::question:
        url = properties->questionMailURL(context);
        break;
    }
    if (!url)
        return;
    // The callback holds its own copy of the address and a guarded window pointer, not this page,
    // so it can run after the window is destroyed; the pointer is then null. The fallback alert
    // appears only when the mail was not taken.
    urlOpener().openUrl(*url, [window = QPointer<QWidget>(window()), mail = *url](bool taken) {
        if (!taken)
            showMailFallbackAlert(window, mail);
    });
}

} // namespace lumivast
