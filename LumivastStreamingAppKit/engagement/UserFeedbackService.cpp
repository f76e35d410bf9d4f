/*
 * Asks for an opinion in a message box and turns the clicked button into entries in the usage
 * trace. askForOpinion() opens the box and returns at once; when the box finishes, opinionAnswer()
 * reads the button, handleOpinionAnswer() stores the result, and the caller's completion runs
 * last. If the service is gone by then, the answer is dropped but the completion still runs.
 */
#include "LumivastStreamingAppKit/engagement/UserFeedbackService.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"

#include <QMessageBox>
#include <QPushButton>

namespace lumivast {

namespace {

// Written by makeOpinionAlert() and read by opinionAnswer(); with two different keys every answer
// would read as askLater.
const char* const answerProperty = "lumivastOpinionAnswer";

// Null without a coordinator, a current window coordinator or a window controller; the message box
// then gets no parent.
QWidget* currentMainWindow(AppCoordinator* coordinator)
{
    const std::shared_ptr<AppWindowControllerCoordinator> main = coordinator ? coordinator->currentAppWindowCoordinator() : nullptr;
    return main && main->windowController ? main->windowController->window() : nullptr;
}

} // namespace

const QString BaseUserFeedbackService::informativeText =
    QStringLiteral("Your feedback is important to us. Feel free to reach out to the team anytime, via the «Help» menu.\n");

BaseUserFeedbackService::BaseUserFeedbackService(std::shared_ptr<AppTraceService> appTraceService,
                                                 std::shared_ptr<AppProperties> appProperties,
                                                 std::shared_ptr<AppCoordinator> appCoordinator)
    : m_appTraceService(std::move(appTraceService)),
      m_appProperties(std::move(appProperties)),
      m_appCoordinator(std::move(appCoordinator))
{
}

QString BaseUserFeedbackService::bundleName()
{
    return platform::Bundle::main().name();
}

QMessageBox* BaseUserFeedbackService::makeOpinionAlert() const
{
    auto* box = new QMessageBox(currentMainWindow(m_appCoordinator.get()));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    // As plain text, a character such as < or & in the bundle name shows as it is.
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Are you happy with ") + bundleName() + QStringLiteral("?"));
    box->setInformativeText(informativeText);
    // One role for all three keeps them in the order they are added.
    const struct {
        QString title;
        OpinionAnswer answer;
    } buttons[] = {
        {QStringLiteral("\U0001F917 I'm Happy"), OpinionAnswer::happy},
        {QStringLiteral("\U0001F914 Report and Issue"), OpinionAnswer::reportIssue},
        {QStringLiteral("Ask me Later"), OpinionAnswer::askLater},
    };
    for (const auto& button : buttons) {
        QPushButton* added = box->addButton(button.title, QMessageBox::ActionRole);
        // Kept as an int that opinionAnswer() casts back: happy is the third enumerator, so its
        // button carries 2.
        added->setProperty(answerProperty, int(button.answer));
    }
    // Both picks go by position, so reordering the list above also changes what Return and Escape
    // answer.
    box->setDefaultButton(qobject_cast<QPushButton*>(box->buttons().front()));
    box->setEscapeButton(box->buttons().back());
    return box;
}

// Reads the clicked button because Qt leaves the dialog's result code opaque for custom buttons.
// No button, or one without the property, counts as askLater, which stores no opinion.
OpinionAnswer BaseUserFeedbackService::opinionAnswer(const QMessageBox& box)
{
    const QAbstractButton* clicked = box.clickedButton();
    const QVariant answer = clicked ? clicked->property(answerProperty) : QVariant();
    return answer.isValid() ? OpinionAnswer(answer.toInt()) : OpinionAnswer::askLater;
}

void BaseUserFeedbackService::askForOpinion(std::function<void()> completion)
{
    QMessageBox* box = makeOpinionAlert();
    const std::weak_ptr<BaseUserFeedbackService*> weakSelf = m_self;
    // Deletion on close is deferred until control is back in the event loop, so the box can still
    // be read in this handler.
    QObject::connect(
        box, &QMessageBox::finished, box,
        [box, weakSelf, completion = std::move(completion)] {
            if (const std::shared_ptr<BaseUserFeedbackService*> self = weakSelf.lock())
                (*self)->handleOpinionAnswer(opinionAnswer(*box));
            if (completion)
                completion();
        },
        Qt::SingleShotConnection);
    box->open();
}

void BaseUserFeedbackService::handleOpinionAnswer(OpinionAnswer answer)
{
    // Without a trace even the issue mail is skipped.
    if (!m_appTraceService)
        return;
    switch (answer) {
    case OpinionAnswer::askLater:
        m_appTraceService->postponeOpinionRequestForAWeek();
        return;
    case OpinionAnswer::happy:
        m_appTraceService->setTraceValue(userOpinionText(UserOpinion::isHappy), QStringLiteral("opinionOnCurrentVersion"));
        m_appTraceService->postponeOpinionRequestForAYear();
        return;
    case OpinionAnswer::reportIssue:
        m_appTraceService->setTraceValue(userOpinionText(UserOpinion::hasSomeProblem), QStringLiteral("opinionOnCurrentVersion"));
        // The opinion is already stored here. Without properties, a mail address or a main window
        // no mail opens, yet the request is still postponed for a year.
        if (const std::optional<platform::Url> mail = m_appProperties ? m_appProperties->issueReportMailURL(QStringLiteral("O")) : std::nullopt) {
            const std::shared_ptr<AppWindowControllerCoordinator> main =
                m_appCoordinator ? m_appCoordinator->currentAppWindowCoordinator() : nullptr;
            if (main)
                main->openMail(*mail);
        }
        m_appTraceService->postponeOpinionRequestForAYear();
        return;
    }
}

} // namespace lumivast
