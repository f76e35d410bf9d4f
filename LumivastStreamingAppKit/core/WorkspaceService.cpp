/*
 * Hands URLs to the desktop, and asks the user first when openAppURL finds that one belongs to
 * another application. There the URL is filtered by appURLTarget, its scheme is looked up among
 * the desktop's applications, askToOpen words the question and showSheet puts it on the window.
 * The completion travels along these steps, and the step where the request ends calls it. Lookups
 * and sheets can outlast the service, so their callbacks hold a weak pointer to m_self and check
 * it before they use the service.
 */
#include "LumivastStreamingAppKit/core/WorkspaceService.h"

#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace lumivast {

using platform::Url;

// The parts of the question that differ between a known and an unknown application; showSheet
// supplies the rest.
struct BaseWorkSpaceService::Sheet {
    QString message;
    QString openTitle;
    QString otherTitle;
    QIcon icon;
};

std::optional<Url> appURLTarget(const Url& url, bool shouldTranslateItunesURL)
{
    const QString scheme = url.scheme();
    if (!platform::isValidUrlScheme(scheme))
        return std::nullopt;
    // Tested before the web schemes: an "https" address on such a host would otherwise count as
    // web content and be offered to no application.
    if (shouldTranslateItunesURL) {
        const std::optional<BaseDomain> domain = BaseDomain::fromHost(url.host());
        if (domain && domain->subdomains.contains(QLatin1String("itunes"))
            && domain->subdomains.contains(QLatin1String("apple"))) {
            std::optional<platform::UrlComponents> components = platform::UrlComponents::fromUrl(url);
            if (!components)
                return std::nullopt;
            // Only the scheme is replaced, so the application receives the same host, path and
            // query.
            components->scheme = QStringLiteral("itmss");
            return components->url();
        }
    }
    static const QStringList webContentSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                               QStringLiteral("about"), QStringLiteral("data")};
    if (webContentSchemes.contains(scheme, Qt::CaseSensitive))
        return std::nullopt;
    return url;
}

BaseWorkSpaceService::BaseWorkSpaceService(std::shared_ptr<platform::WindowController> rootWindowController,
                                           std::shared_ptr<platform::UrlOpener> opener,
                                           platform::DefaultApplications applications)
    : m_rootWindowController(std::move(rootWindowController))
    , m_opener(std::move(opener))
    , m_applications(std::move(applications))
    , m_self(std::make_shared<BaseWorkSpaceService*>(this))
{
}

// Destroying m_self expires the weak pointers held by lookups and sheets still under way, which is
// how they learn that the service is gone.
BaseWorkSpaceService::~BaseWorkSpaceService() = default;

bool BaseWorkSpaceService::open(const Url& url)
{
    return m_opener && m_opener->openUrl(url);
}

void BaseWorkSpaceService::open(const Url& url, std::function<void(bool taken)> answered)
{
    // Without an opener the answer comes before this returns, so the caller is not left waiting.
    if (m_opener)
        m_opener->openUrl(url, std::move(answered));
    else if (answered)
        answered(false);
}

void BaseWorkSpaceService::openAppURL(const std::optional<Url>& url, bool shouldTranslateItunesURL,
                                      Completion completion)
{
    // Calling an empty std::function throws, so a missing completion is replaced once here and the
    // later steps call it unchecked.
    if (!completion)
        completion = [](OpenAppResult) {};
    const std::optional<Url> target = url ? appURLTarget(*url, shouldTranslateItunesURL) : std::nullopt;
    if (!target || !m_rootWindowController || !m_rootWindowController->window()) {
        completion(OpenAppResult::fail);
        return;
    }

    // The desktop's files are read off the main thread: this runs inside a page's navigation
    // decision, which must not wait for the disk.
    m_applications.findDefaultApplication(
        target->scheme(), [service = std::weak_ptr<BaseWorkSpaceService*>(m_self), target = *target,
                           completion = std::move(completion)](const std::optional<platform::DesktopEntry>& application) {
            // The service or its window may have gone while the files were read, so what was
            // checked before the lookup is checked again before a sheet is attached.
            const std::shared_ptr<BaseWorkSpaceService*> alive = service.lock();
            if (!alive || !(*alive)->m_rootWindowController || !(*alive)->m_rootWindowController->window()) {
                completion(OpenAppResult::fail);
                return;
            }
            (*alive)->askToOpen(application, target, completion);
        });
}

void BaseWorkSpaceService::askToOpen(const std::optional<platform::DesktopEntry>& application, const Url& target,
                                     Completion completion)
{
    if (application) {
        // Without a name neither the message nor the button could say what would open, so the
        // request fails without a sheet.
        if (application->name.isEmpty()) {
            completion(OpenAppResult::fail);
            return;
        }
        showSheet({QStringLiteral("This page is trying to open ") + application->name + QStringLiteral(" app"),
                   QStringLiteral("Open ") + application->name, QStringLiteral("Cancel"), application->loadIcon()},
                  target, std::move(completion));
        return;
    }

    // Stays null when the package has no such image; showSheet then keeps the standard warning
    // icon.
    QIcon questionMark;
    if (const std::optional<QString> path = platform::Bundle::main().pathForResource(QStringLiteral("question_mark_icon"), QStringLiteral("png")))
        questionMark = QIcon(*path);
    showSheet({QStringLiteral("This page is trying to open an unknown app \n\n") + target.absoluteString(),
               QStringLiteral("Open"), QStringLiteral("Close"), questionMark},
              target, std::move(completion));
}

void BaseWorkSpaceService::showSheet(const Sheet& sheet, const Url& target, Completion completion)
{
    // The window is the box's parent and the box deletes itself on closing, so no pointer to it is
    // kept or freed here.
    auto* box = new QMessageBox(m_rootWindowController->window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    if (!sheet.icon.isNull())
        box->setIconPixmap(sheet.icon.pixmap(64, 64));
    // Names come from desktop entries and URLs from pages: never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(sheet.message);
    QPushButton* openButton = box->addButton(sheet.openTitle, QMessageBox::AcceptRole);
    QPushButton* otherButton = box->addButton(sheet.otherTitle, QMessageBox::RejectRole);
    box->setDefaultButton(openButton);
    // Escape or closing the box counts as this button, so leaving without a choice reports
    // `cancel`, not `success`.
    box->setEscapeButton(otherButton);

    const std::weak_ptr<BaseWorkSpaceService*> service = m_self;
    QObject::connect(box, &QMessageBox::finished, box, [box, openButton, service, target, completion] {
        // Read now and passed on as a plain value, because the box is deleted by the time the
        // delayed step runs.
        const bool openChosen = box->clickedButton() == openButton;
        // With the service gone the result is `fail`, even when the user declined.
        if (service.expired()) {
            completion(OpenAppResult::fail);
            return;
        }
        platform::MainQueue::asyncAfter(0.3, [openChosen, service, target, completion] {
            if (!openChosen) {
                completion(OpenAppResult::cancel);
                return;
            }
            // The service can also go during the delay, so it is locked again before it opens the
            // URL. A refusal needs no service and was already answered above.
            const std::shared_ptr<BaseWorkSpaceService*> alive = service.lock();
            completion(alive && (*alive)->open(target) ? OpenAppResult::success : OpenAppResult::fail);
        });
    });
    // Returns at once, unlike exec(); the answer arrives through the `finished` handler, which
    // must therefore be connected before.
    box->open();
}

} // namespace lumivast
