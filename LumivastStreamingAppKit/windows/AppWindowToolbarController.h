#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationToken.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QAbstractButton>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class QAction;
class QMainWindow;
class QToolBar;
class QWidget;

namespace lumivast {

class AppWindowToolbarController;
class ProgressIndicatorView;
class SiteService;
class WebNavigationHandler;
class WindowToolbarButton;
namespace platform {
class WindowController;
}

// What the main window shows, which decides the toolbar's items.
class ToolbarMode {
public:
    enum class Kind {
        browser,     // the browser tab
        videoPlayer, // the native video player tab
        homePage,    // neither (the blank page, or no content yet): no toolbar
        chromeless,  // no toolbar, as homePage
    };

    // showingAddressBar is false while the channel-selector window covers the main window.
    static ToolbarMode browser(bool showingAddressBar) { return {Kind::browser, showingAddressBar}; }
    static ToolbarMode videoPlayer(bool showingAddressBar) { return {Kind::videoPlayer, showingAddressBar}; }
    static ToolbarMode homePage() { return {Kind::homePage, false}; }
    static ToolbarMode chromeless() { return {Kind::chromeless, false}; }

    Kind kind() const { return m_kind; }
    bool showingAddressBar() const { return m_showingAddressBar; }
    // homePage and chromeless take the toolbar away.
    bool hasToolbar() const { return m_kind == Kind::browser || m_kind == Kind::videoPlayer; }

    bool operator==(const ToolbarMode&) const = default;

private:
    ToolbarMode(Kind kind, bool showingAddressBar) : m_kind(kind), m_showingAddressBar(showingAddressBar) {}
    Kind m_kind;
    bool m_showingAddressBar;
};

// Whether the user hid the toolbar with the window's "Hide Toolbar" command.
enum class ToolbarStatus { shown, hidden };

// A click on a toolbar item. The kinds' values are the tags of the items' buttons; the kinds
// that open a popover or a menu carry the clicked button as its anchor.
class AppWindowToolbarAction {
public:
    enum class Kind {
        back = 0,
        forward = 1,
        siteSelector = 2,
        addressField = 3,
        openFile = 4,
        contentSettings = 5,
        pip = 6,
        moreActions = 7,
        save = 9,
        reload = 10,
        chromeMedia = 11,
        browserContentMode = 12,
    };

    // The action of a button's tag; none for a tag outside the table. Only siteSelector,
    // addressField, contentSettings, pip, moreActions and chromeMedia keep the sender.
    static std::optional<AppWindowToolbarAction> fromTag(int tag, QAbstractButton* sender);

    Kind kind() const { return m_kind; }
    // The anchor button of the kinds that carry one; nullptr otherwise.
    QAbstractButton* sender() const { return m_sender; }

private:
    AppWindowToolbarAction(Kind kind, QAbstractButton* sender) : m_kind(kind), m_sender(sender) {}
    Kind m_kind;
    QPointer<QAbstractButton> m_sender;
};

// The main window controller, as its toolbar sees it.
class AppWindowToolbarControllerDelegate : public platform::WeaklyReferenced<AppWindowToolbarControllerDelegate> {
public:
    virtual ~AppWindowToolbarControllerDelegate() = default;

    virtual void toolbarControllerDidSelect(AppWindowToolbarController& controller,
                                            const AppWindowToolbarAction& action) = 0;
    // The site service of the window's view model: its selected navigation names the address
    // field when the field is made. Nullptr leaves the field empty.
    virtual SiteService* toolbarSiteService() const = 0;
    // What names a new address field instead of that selection (a file in the player that
    // the selection does not name); none leaves it to the selection.
    virtual std::optional<QString> toolbarAddressFieldTitle() const { return std::nullopt; }
    // The window content's page commands, bound to its page in front, which say whether back
    // and forward are possible; nullptr while the window has no content.
    virtual WebNavigationHandler* toolbarNavigationHandler() const = 0;
};

// Builds and keeps the toolbar of one main window (a QMainWindow). The window has one QToolBar
// while its mode has a toolbar; every change of mode, and every change of a field that shapes
// the item list, brings that bar's items up to date in place: items that stay are the same
// widgets, the others are added or taken out, and the bar is laid out at once. A press that
// changes the mode on its way (closing the channel selector) so still reaches the item under
// the pointer. homePage and chromeless remove the bar. Clicks on the items become
// AppWindowToolbarActions for the delegate. It also owns the progress bar of the address field.
//
// Item identifiers: "backButton", "forwardButton", "siteSelectorButton", "addressField",
// "openFileButton", "pipButton", "contentSettingsButton", "moreActionsButton", "doubleSpace",
// "customSpace", "saveButton", "reloadButton", "chromeMediaButton",
// "browserContentModeButton", and the spaces flexibleSpaceIdentifier and spaceIdentifier.
// Each installed item's QAction and widget carry the identifier as object name; the image
// items are WindowToolbarButtons with an int property "tag" (AppWindowToolbarAction::Kind).
//
// Main thread only.
class AppWindowToolbarController : public QObject {
    Q_OBJECT
public:
    static const QString flexibleSpaceIdentifier; // "flexibleSpace": stretches
    static const QString spaceIdentifier;         // "space": a fixed gap
    // The tint of every icon without a colour of its own: white 0.8.
    static QColor defaultTintColor();

    // The window controller owns this controller (it makes it when its window loads), so the
    // reference stays good; its window must be a QMainWindow to carry a toolbar. The
    // feature-flag service is looked up in `resolver` at every read; this controller follows
    // its changes while it lives.
    AppWindowToolbarController(platform::WindowController& windowController,
                               platform::WeakReference<AppWindowToolbarControllerDelegate> delegate,
                               std::shared_ptr<di::Resolver> resolver = sharedMainContainer());
    ~AppWindowToolbarController() override;

    const ToolbarMode& mode() const { return m_mode; }
    // Applies the mode: while the status is hidden, nothing at all (the mode is not even
    // stored). Otherwise the mode is stored, and when the window is there the bar's items are
    // brought up to date in place (or the bar removed for homePage and chromeless), the
    // navigation buttons refreshed and "inProductionMode" read again; a changed flag applies
    // the mode once more.
    void update(const ToolbarMode& mode);

    ToolbarStatus toolbarStatus() const { return m_toolbarStatus; }
    void setToolbarStatus(ToolbarStatus status) { m_toolbarStatus = status; }

    // Setting one of these to a new value applies the mode again;
    // setting the value it has does nothing.
    BrowserVideoState browserVideoState() const { return m_browserVideoState; }
    void setBrowserVideoState(BrowserVideoState state);
    bool shouldShowChromeMediaButton() const { return m_shouldShowChromeMediaButton; }
    void setShouldShowChromeMediaButton(bool show);
    bool shouldShowContentModeButton() const { return m_shouldShowContentModeButton; }
    void setShouldShowContentModeButton(bool show);
    bool isMediaPlaying() const { return m_isMediaPlaying; }
    void setIsMediaPlaying(bool playing);
    // Mirrors the feature flag "inProductionMode"; the site selector exists only while it is on.
    bool inProductionMode() const { return m_inProductionMode; }

    // The tint of the media buttons; none until a video reported its state.
    std::optional<QColor> mediaButtonTintColor() const { return m_mediaButtonTintColor; }

    // noVideo hides the media button. playing and paused tint the media buttons with the
    // palette's playing and paused colours, set isMediaPlaying and show the media button; each changed field applies the mode.
    void updateMediaState(const ContentViewerVideoState& state);

    // Enables the back and forward items by the delegate's navigation handler; without one
    // they stay as they are.
    void updateNavigationButtons();
    // The address field's title, when the toolbar has one.
    void setAddressFieldTitle(const QString& title);
    // The picture-in-picture item's image becomes "pip_icon_tintable" in the default tint
    // (none when the asset is missing), when the toolbar has that item.
    void resetPIPButtonImage();
    // A percentage: shows the progress bar and animates it to percentage x 0.01.
    void setProgress(double percentage);

    // The identifiers for the current mode and flags, in order. The site selector is listed
    // even while no such item can be made.
    QStringList toolbarDefaultItemIdentifiers() const;
    static const QStringList& toolbarAllowedItemIdentifiers();
    // A new item for the identifier, parentless; nullptr for an unknown identifier, for the
    // site selector outside production mode, and for the toolbar's own two spaces.
    QWidget* makeItem(const QString& identifier);

    // The installed toolbar and its items; nullptr when there is none.
    QToolBar* toolbar() const;
    QWidget* item(const QString& identifier) const;
    // The identifiers of the installed toolbar's items, in order, spaces included.
    QStringList itemIdentifiers() const;

    ProgressIndicatorView* progressIndicator();

public slots:
    // The action of every item: the sender's "tag" becomes an action for the delegate; a tag
    // outside the table does nothing.
    void itemSelected(QAbstractButton* sender);

private:
    QMainWindow* mainWindow() const;
    void setInProductionMode(bool enabled);
    void fieldChanged();
    // Brings the window's one bar to the items of the mode and fields, keeping the items it has.
    void syncToolbar(QMainWindow& window);
    QWidget* makeBarItem(const QString& identifier);
    void discardItem(QAction* action);
    // The progress indicator goes back to its holder when `leaving`, about to go, holds it.
    void keepProgressIndicatorFrom(QWidget* leaving);
    void removeToolbar(QMainWindow& window);
    // The tint, image and state of the media and zoom buttons, which follow the fields.
    void styleMediaItem(WindowToolbarButton& button) const;
    QWidget* makeImageItem(const QString& identifier, int size, const QString& imageName, const QString& toolTip,
                           AppWindowToolbarAction::Kind action, const std::optional<QColor>& tint);
    QWidget* makeAddressField();
    bool readInProductionMode() const;

    platform::WindowController& m_windowController;
    platform::WeakReference<AppWindowToolbarControllerDelegate> m_delegate;
    std::shared_ptr<di::Resolver> m_resolver;
    ToolbarMode m_mode = ToolbarMode::homePage();
    ToolbarStatus m_toolbarStatus = ToolbarStatus::shown;
    std::optional<QColor> m_mediaButtonTintColor;
    bool m_isMediaPlaying = false;
    BrowserVideoState m_browserVideoState = BrowserVideoState::normal;
    bool m_shouldShowChromeMediaButton = false;
    bool m_shouldShowContentModeButton = false;
    bool m_inProductionMode = false;
    QPointer<ProgressIndicatorView> m_progressIndicator;
    // Keeps the indicator, never shown, while no address field holds it.
    QPointer<QWidget> m_progressIndicatorHolder;
    QPointer<QToolBar> m_toolbar;
    ObservationToken m_featureFlagsObservation;
};

} // namespace lumivast
