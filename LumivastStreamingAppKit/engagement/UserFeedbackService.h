#pragma once

#include "LumivastDIKit/TypeName.h"

#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QMessageBox;

namespace lumivast {

class AppCoordinator;
class AppProperties;
class AppTraceService;

// Asks the user's opinion of the running version and keeps the answer in the usage trace.
class UserFeedbackService {
public:
    virtual ~UserFeedbackService() = default;

    // Asks, stores the answer, then calls the completion once, on the main thread.
    virtual void askForOpinion(std::function<void()> completion) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, UserFeedbackService)

enum class OpinionAnswer { askLater, reportIssue, happy };

// The question is a warning message box, made anew each time, over the current main window
// (blocking that window only) or on its own without one:
//   "Are you happy with <bundle name>?"
//   "Your feedback is important to us. Feel free to reach out to the team anytime, via the
//   «Help» menu.\n"
//   [🤗 I'm Happy] [🤔 Report and Issue] [Ask me Later]
// Return answers the first, Escape and closing the box answer "Ask me Later". The program goes
// on while the box is up; the answer is handled when it comes:
//   happy        "opinionOnCurrentVersion" = "isHappy", asked again in a year;
//   reportIssue  "opinionOnCurrentVersion" = "hasSomeProblem", the issue mail (context "O")
//                opened through the current main window's workspace service (not at all
//                without one), asked again in a year;
//   askLater     asked again in a week, nothing else stored.
// Dates count from the moment of the answer. Main thread only.
class BaseUserFeedbackService : public UserFeedbackService {
public:
    static const QString informativeText;

    // The trace keeps the answer, the properties make the feedback mail, the coordinator finds
    // the main window.
    BaseUserFeedbackService(std::shared_ptr<AppTraceService> appTraceService, std::shared_ptr<AppProperties> appProperties,
                            std::shared_ptr<AppCoordinator> appCoordinator);

    const std::shared_ptr<AppTraceService>& appTraceService() const { return m_appTraceService; }
    const std::shared_ptr<AppProperties>& appProperties() const { return m_appProperties; }
    const std::shared_ptr<AppCoordinator>& appCoordinator() const { return m_appCoordinator; }

    void askForOpinion(std::function<void()> completion) override;

    // The question, not yet shown, its buttons in order; the box deletes itself once closed.
    QMessageBox* makeOpinionAlert() const;
    // The answer a closed box gave: which of its buttons was clicked.
    static OpinionAnswer opinionAnswer(const QMessageBox& box);
    void handleOpinionAnswer(OpinionAnswer answer);
    // The package's name; empty when it has none.
    static QString bundleName();

private:
    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<AppProperties> m_appProperties;
    std::shared_ptr<AppCoordinator> m_appCoordinator;
    // The answer may come after the service is gone.
    std::shared_ptr<BaseUserFeedbackService*> m_self = std::make_shared<BaseUserFeedbackService*>(this);
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseUserFeedbackService)

} // namespace lumivast
