#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QTextBrowser;

namespace lumivast {

class CustomHiglightButton;
namespace di {
class Resolver;
}
namespace platform {
class UrlOpener;
}

// What the What's New screen reaches outside itself; tests supply their own.
struct WhatsNewEnvironment {
    // Where the usage trace and the app properties are found; the main container when none.
    std::shared_ptr<di::Resolver> resolver;
    // Opens the feedback mails; the desktop when none.
    std::shared_ptr<platform::UrlOpener> urlOpener;
    // Holds the notes, "releaseNotes.html"; the application package when none.
    std::optional<platform::Bundle> bundle;
};

// The release notes of this version (the package's "releaseNotes" HTML, or a line saying there
// are none) in a read-only text view with links opened by the desktop, http and https ones
// only; below them "Report an Issue", "Request a Feature", "Ask a Question" and "Continue".
//
// A feedback button stores its opinion under "opinionOnCurrentVersion" of the usage trace and
// opens its mail (context "U"); the screen stays:
//   Report an Issue    "hasSomeProblem"         the issue mail
//   Request a Feature  "hasSomeFeatureRequest"  the feature-request mail
//   Ask a Question     "hasSomeProblem"         the question mail
// A service that is not defined skips its half. "Continue" (and Escape) ends the sheet the
// screen's window is. Main thread only.
class WhatsNewViewController : public QWidget {
    Q_OBJECT
public:
    using Environment = WhatsNewEnvironment;

    static const QString placeholderText;

    explicit WhatsNewViewController(Environment environment = {}, QWidget* parent = nullptr);
    ~WhatsNewViewController() override;

    QTextBrowser* textView() const { return m_textView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* actionButtonStackView() const { return m_actionButtonStackView; }
    CustomHiglightButton* continueButton() const { return m_continueButton; }
    CustomHiglightButton* reportIssueButton() const { return m_reportIssueButton; }
    CustomHiglightButton* requestFeatureButton() const { return m_requestFeatureButton; }
    CustomHiglightButton* askQuestionButton() const { return m_askQuestionButton; }

    // Ends the sheet when the window is one; nothing otherwise.
    void closeButtonAction();
    void reportIssueButtonClicked();
    void requestFeatureButtonClicked();
    void askQuestionButtonClicked();

    // Opens a link of the notes: http and https ones only.
    void openLink(const QUrl& url);

private:
    enum class Mail { issueReport, featureRequest, question };
    void sendFeedback(const QString& opinion, Mail mail);
    void loadReleaseNotes();
    platform::UrlOpener& urlOpener();

    Environment m_environment;
    QTextBrowser* m_textView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QWidget* m_actionButtonStackView = nullptr;
    CustomHiglightButton* m_continueButton = nullptr;
    CustomHiglightButton* m_reportIssueButton = nullptr;
    CustomHiglightButton* m_requestFeatureButton = nullptr;
    CustomHiglightButton* m_askQuestionButton = nullptr;
};

} // namespace lumivast
