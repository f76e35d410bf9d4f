/*
 * Keeps one QToolBar at the top of a QMainWindow in step with a toolbar mode and a few flags. The
 * flag and media setters call update() when their value changes; update() either removes the bar
 * or has syncToolbar() work out the wanted identifiers, keep the items already there, discard the
 * rest and insert what is missing. Buttons carry their action as a number in a property, and a
 * click passes through itemSelected() and fromTag() to the delegate. One progress indicator serves
 * successive address fields, so it is taken out of an item or a bar before that is destroyed.
 */
#include "LumivastStreamingAppKit/windows/AppWindowToolbarController.h"

#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagDescriptions.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"
#include "LumivastStreamingAppKit/widgets/AddressFieldButton.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/ProgressIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/WindowToolbarButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QAction>
#include <QHash>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QSet>
#include <QToolBar>

namespace lumivast {

namespace {

// These identifiers name the toolbar's QAction as well as the widget made for it. item() and the
// comparison in syncToolbar() go by the action's name, so an identifier has to be spelled the same
// wherever it is used.
const QString backButton = QStringLiteral("backButton");
const QString forwardButton = QStringLiteral("forwardButton");
const QString siteSelectorButton = QStringLiteral("siteSelectorButton");
const QString addressField = QStringLiteral("addressField");
const QString openFileButton = QStringLiteral("openFileButton");
const QString pipButton = QStringLiteral("pipButton");
const QString contentSettingsButton = QStringLiteral("contentSettingsButton");
const QString moreActionsButton = QStringLiteral("moreActionsButton");
const QString doubleSpace = QStringLiteral("doubleSpace");
const QString customSpace = QStringLiteral("customSpace");
const QString saveButton = QStringLiteral("saveButton");
const QString reloadButton = QStringLiteral("reloadButton");
const QString chromeMediaButton = QStringLiteral("chromeMediaButton");
const QString browserContentModeButton = QStringLiteral("browserContentModeButton");

// Dynamic property holding int(AppWindowToolbarAction::Kind); makeImageItem() and
// makeAddressField() write it and itemSelected() reads it back.
const char* const tagProperty = "tag";
constexpr int itemHeight = 24;
constexpr int fixedSpaceWidth = 8;
const QString inProductionModeFlag = QStringLiteral("inProductionMode");

// The icon's drawn size inside an item of the given width: a little air around it.
QSize iconSizeFor(int itemWidth)
{
    // Items up to 20 wide get a 16 pixel icon, wider ones 18: the back button (20) draws at 16,
    // the reload button (24) at 18.
    const int side = itemWidth <= 20 ? 16 : 18;
    return QSize(side, side);
}

// Makes an empty widget that only takes up room. With `stretches` the width is ignored and the
// space shares the bar's spare width; otherwise it is exactly `width` by itemHeight. It has no
// parent until the toolbar takes it in.
QWidget* makeSpace(const QString& identifier, int width, bool stretches)
{
    auto* space = new QWidget;
    space->setObjectName(identifier);
    // Mouse events pass through the gap to the widget beneath it, so the space never takes a press
    // itself.
    space->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (stretches)
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        space->setFixedSize(width, itemHeight);
    return space;
}

// What a screen reader calls each button: a word or two; the tooltip stays its description.
QString accessibleNameOf(const QString& identifier)
{
    static const QHash<QString, QString> names{
        {backButton, QStringLiteral("Back")},
        {forwardButton, QStringLiteral("Forward")},
        {reloadButton, QStringLiteral("Reload")},
        {siteSelectorButton, QStringLiteral("Channels")},
        {contentSettingsButton, QStringLiteral("Filters")},
        {pipButton, QStringLiteral("Picture in Picture")},
        {openFileButton, QStringLiteral("Open File")},
        {moreActionsButton, QStringLiteral("More Actions")},
        {saveButton, QStringLiteral("Save")},
        {chromeMediaButton, QStringLiteral("Media Controls")},
    };
    // An identifier that is not in the table gives an empty name. The address field and the
    // content mode button are such cases: makeAddressField() and styleMediaItem() set their names
    // themselves.
    return names.value(identifier);
}

// The narrower Wayland case is tested first, since the second test would also match it. The text
// is fixed when the button is made.
QString pipToolTip()
{
    // Wayland keeps no program's window above the others: said before the user counts on it.
    if (platform::isNativeWayland() && platform::waylandAskedFor())
        return QStringLiteral("Enter PiP (on Wayland other windows can cover it; started without LUMIVAST_WAYLAND=1 "
                              "it stays on top)");
    if (platform::isNativeWayland())
        return QStringLiteral("Enter PiP (on Wayland other windows can cover it)");
    return QStringLiteral("Enter PiP");
}

} // namespace

// These two are handled by makeBarItem(), which turns them into spaces before makeItem() is asked.
const QString AppWindowToolbarController::flexibleSpaceIdentifier = QStringLiteral("flexibleSpace");
const QString AppWindowToolbarController::spaceIdentifier = QStringLiteral("space");

QColor AppWindowToolbarController::defaultTintColor()
{
    return style::windowToolBar::standard().tint;
}

// Turns a button's stored number back into an action. The switch lists each accepted value, so the
// cast to Kind is made only for a number that is a real enumerator; anything else gives nullopt,
// which itemSelected() ignores. Six kinds carry the pressed button along with them, the other six
// carry a null sender.
std::optional<AppWindowToolbarAction> AppWindowToolbarAction::fromTag(int tag, QAbstractButton* sender)
{
    switch (tag) {
    case int(Kind::back):
    case int(Kind::forward):
    case int(Kind::openFile):
    case int(Kind::save):
    case int(Kind::reload):
    case int(Kind::browserContentMode):
        return AppWindowToolbarAction(Kind(tag), nullptr);
    case int(Kind::siteSelector):
    case int(Kind::addressField):
    case int(Kind::contentSettings):
    case int(Kind::pip):
    case int(Kind::moreActions):
    case int(Kind::chromeMedia):
        return AppWindowToolbarAction(Kind(tag), sender);
    default:
        return std::nullopt;
    }
}

AppWindowToolbarController::AppWindowToolbarController(platform::WindowController& windowController,
                                                       platform::WeakReference<AppWindowToolbarControllerDelegate> delegate,
                                                       std::shared_ptr<di::Resolver> resolver)
    : m_windowController(windowController), m_delegate(std::move(delegate)), m_resolver(std::move(resolver))
{
    // Makes the holder and the indicator up front, hidden and outside any toolbar, ready for the
    // first address field.
    progressIndicator();
    // The flags service is optional. Without it nothing is observed and readInProductionMode()
    // answers false, so the channel selector stays out of the bar.
    if (const std::shared_ptr<FeatureFlagsService> flags = OptionalRequirement<FeatureFlagsService>(m_resolver).get()) {
        m_featureFlagsObservation = flags->onChange(
            this, [](AppWindowToolbarController& self, FeatureFlagsService* service, const FeatureFlagsChange& changes) {
                const bool enabled = service->isEnabled(inProductionModeFlag);
                // A change that comes without a set of identifiers is logged as "nil", one with a
                // set as "Optional(...)".
                const QString changed = changes ? QStringLiteral("Optional(%1)")
                                                      .arg(describeIdentifiers(QSet<QString>(changes->cbegin(), changes->cend())))
                                                : QStringLiteral("nil");
                platform::standardOutput(QStringLiteral("[FeatureFlagsService] changes: %1 %2")
                                             .arg(changed, enabled ? QStringLiteral("true") : QStringLiteral("false")));
                // Rebuilds the bar only if the flag's value really differs, so changes to other
                // flags end here after the log line.
                self.setInProductionMode(enabled);
            });
    }
}

AppWindowToolbarController::~AppWindowToolbarController()
{
    // Cancelled first, so that no flag change reaches this object while it is being taken apart.
    m_featureFlagsObservation.cancel();
    delete m_progressIndicatorHolder; // with the indicator when no toolbar holds it
}

// Returns the shared indicator, making whichever of the holder and the indicator is missing. A new
// indicator starts hidden, as a child of the holder; setProgress() is what shows it.
ProgressIndicatorView* AppWindowToolbarController::progressIndicator()
{
    // Made again when a window closed with the toolbar that held it.
    if (!m_progressIndicatorHolder)
        m_progressIndicatorHolder = new QWidget;
    if (!m_progressIndicator) {
        m_progressIndicator = new ProgressIndicatorView(m_progressIndicatorHolder);
        m_progressIndicator->hide();
    }
    return m_progressIndicator;
}

// Null when the controller has no window or when its window is not a QMainWindow; update() then
// leaves the toolbar alone.
QMainWindow* AppWindowToolbarController::mainWindow() const
{
    return qobject_cast<QMainWindow*>(m_windowController.window());
}

void AppWindowToolbarController::update(const ToolbarMode& mode)
{
    // While the status is hidden the call ends before the mode is stored, so m_mode keeps the last
    // mode that was accepted.
    if (m_toolbarStatus == ToolbarStatus::hidden)
        return;
    // Stored before the window is looked up: without a window the mode is still remembered, and
    // the next fieldChanged() applies it.
    m_mode = mode;
    QMainWindow* window = mainWindow();
    if (!window)
        return;
    if (mode.hasToolbar()) {
        syncToolbar(*window);
        // Has to follow syncToolbar(), because a back or forward button made just now does not yet
        // have its enabled state.
        updateNavigationButtons();
    } else {
        removeToolbar(*window);
    }
    // If the flag differs from the stored value, this calls update() once more with the same mode,
    // and the second pass adds or removes the channel selector. That pass reads the same flag
    // again, finds it equal and stops, so the recursion is one level deep as long as the flag
    // holds still.
    setInProductionMode(readInProductionMode());
}

bool AppWindowToolbarController::readInProductionMode() const
{
    const std::shared_ptr<FeatureFlagsService> flags = OptionalRequirement<FeatureFlagsService>(m_resolver).get();
    return flags && flags->isEnabled(inProductionModeFlag);
}

void AppWindowToolbarController::setInProductionMode(bool enabled)
{
    if (m_inProductionMode == enabled)
        return;
    // Must be stored before fieldChanged(): update() compares the flag with this member again, and
    // would call back here without end if it still held the old value.
    m_inProductionMode = enabled;
    fieldChanged();
}

void AppWindowToolbarController::fieldChanged()
{
    update(m_mode);
}

void AppWindowToolbarController::setBrowserVideoState(BrowserVideoState state)
{
    // std::exchange stores the new state before the comparison with the old one, so the rebuild
    // already sees it, and an unchanged value costs no rebuild. The three setters below work the
    // same way.
    if (std::exchange(m_browserVideoState, state) != state)
        fieldChanged();
}

void AppWindowToolbarController::setShouldShowChromeMediaButton(bool show)
{
    if (std::exchange(m_shouldShowChromeMediaButton, show) != show)
        fieldChanged();
}

void AppWindowToolbarController::setShouldShowContentModeButton(bool show)
{
    if (std::exchange(m_shouldShowContentModeButton, show) != show)
        fieldChanged();
}

void AppWindowToolbarController::setIsMediaPlaying(bool playing)
{
    if (std::exchange(m_isMediaPlaying, playing) != playing)
        fieldChanged();
}

// Without a video only the visibility flag changes; the tint and the playing state keep their last
// values until a video is reported again.
void AppWindowToolbarController::updateMediaState(const ContentViewerVideoState& state)
{
    if (!state.hasVideo()) {
        setShouldShowChromeMediaButton(false);
        return;
    }
    // The tint is set before the two setters because either of them may rebuild the bar, and
    // styleMediaItem() reads the tint during that rebuild. Set afterwards, it would not show until
    // the next change.
    m_mediaButtonTintColor = state.isPlaying() ? style::palette::playing() : style::palette::paused();
    setIsMediaPlaying(state.isPlaying());
    setShouldShowChromeMediaButton(true);
}

// Lists the items from left to right for the current mode. A browser with an address bar and no
// video gives back, forward, reload, flexible space, channel selector, address, more actions,
// flexible space, filters, picture in picture: ten identifiers, from which syncToolbar() takes the
// channel selector outside production mode. The order of the groups must stay fixed, since
// syncToolbar() relies on kept items never having to change places.
QStringList AppWindowToolbarController::toolbarDefaultItemIdentifiers() const
{
    if (!m_mode.hasToolbar())
        return {};
    const QStringList rightGroup{contentSettingsButton, pipButton};
    QStringList centreGroup{siteSelectorButton, addressField, moreActionsButton};
    if (m_shouldShowChromeMediaButton)
        centreGroup.append(chromeMediaButton);
    // The content mode button appears only beside the media button, so losing the video hides both
    // even while its own flag stays set.
    if (m_shouldShowContentModeButton && m_shouldShowChromeMediaButton)
        centreGroup.append(browserContentModeButton);

    QStringList identifiers;
    if (m_mode.kind() == ToolbarMode::Kind::browser)
        identifiers << backButton << forwardButton << reloadButton;
    // The player's way back to the page it came in front of.
    else if (m_mode.kind() == ToolbarMode::Kind::videoPlayer)
        identifiers << backButton;
    identifiers << flexibleSpaceIdentifier;
    // The media buttons belong to the centre group, so a mode without an address bar shows neither
    // of them, whatever their flags say.
    if (m_mode.showingAddressBar())
        identifiers << centreGroup << flexibleSpaceIdentifier;
    identifiers << rightGroup;
    return identifiers;
}

const QStringList& AppWindowToolbarController::toolbarAllowedItemIdentifiers()
{
    static const QStringList allowed{backButton,         forwardButton,    flexibleSpaceIdentifier, siteSelectorButton,
                                     addressField,       openFileButton,   contentSettingsButton,   pipButton,
                                     moreActionsButton,  spaceIdentifier,  doubleSpace,             customSpace,
                                     saveButton,         reloadButton};
    return allowed;
}

// Makes the widget for one identifier, or returns null for one that is unknown or not wanted now;
// syncToolbar() skips a null. The caller takes over the widget, which has no parent yet.
QWidget* AppWindowToolbarController::makeItem(const QString& identifier)
{
    using Kind = AppWindowToolbarAction::Kind;
    if (identifier == backButton)
        return makeImageItem(identifier, 20, QStringLiteral("back_chevron_button"), QStringLiteral("Show Previous Page"), Kind::back, {});
    if (identifier == forwardButton)
        return makeImageItem(identifier, 20, QStringLiteral("forward_chevron_button"), QStringLiteral("Show Next Page"), Kind::forward, {});
    if (identifier == siteSelectorButton) {
        if (!m_inProductionMode)
            return nullptr;
        return makeImageItem(identifier, 24, QStringLiteral("site_selector_icon"), QStringLiteral("Channel Selector"), Kind::siteSelector, {});
    }
    if (identifier == contentSettingsButton)
        return makeImageItem(identifier, 34, QStringLiteral("slider_icon"), QStringLiteral("Filters"), Kind::contentSettings, {});
    if (identifier == pipButton)
        return makeImageItem(identifier, 34, QStringLiteral("pip_enter"), pipToolTip(), Kind::pip, {});
    if (identifier == addressField)
        return makeAddressField();
    if (identifier == openFileButton)
        return makeImageItem(identifier, 34, QStringLiteral("folder_icon_tintable"), QStringLiteral("Open Local File"), Kind::openFile, {});
    if (identifier == moreActionsButton)
        return makeImageItem(identifier, 24, QStringLiteral("vertical_dots"), QStringLiteral("Additional Actions"), Kind::moreActions, {});
    if (identifier == saveButton)
        return makeImageItem(identifier, 34, QStringLiteral("bookmark_button"), QString(), Kind::save, {});
    if (identifier == reloadButton)
        return makeImageItem(identifier, 24, QStringLiteral("reload_button"), QStringLiteral("Reload this Page"), Kind::reload, {});
    if (identifier == chromeMediaButton || identifier == browserContentModeButton) {
        // The cast holds because makeImageItem() always creates a WindowToolbarButton. The image
        // name and tooltip are left empty here since styleMediaItem() chooses them from the
        // current video state, as it does again whenever the button is kept.
        auto* button = static_cast<WindowToolbarButton*>(
            makeImageItem(identifier, identifier == chromeMediaButton ? 32 : 34, QString(), QString(),
                          identifier == chromeMediaButton ? Kind::chromeMedia : Kind::browserContentMode, {}));
        styleMediaItem(*button);
        return button;
    }
    if (identifier == doubleSpace || identifier == customSpace) {
        // Both carry "doubleSpace", as they always have; only the width tells them apart.
        return makeSpace(doubleSpace, identifier == doubleSpace ? 48 : 64, false);
    }
    return nullptr;
}

namespace {

// Gives the button a tinted icon and a 30 % opaque copy for its disabled state. The button's icon
// size must be set beforehand, because the image is drawn for it. If the image cannot be had, the
// button keeps the icon it has.
void setTintedImage(QAbstractButton& button, const QString& imageName, const QColor& tint)
{
    const QSize iconSize = button.iconSize();
    if (const std::optional<QPixmap> image = platform::vectorImage(imageName, iconSize, button.devicePixelRatioF())) {
        const QPixmap shown = tinted(*image, tint);
        // A light icon on the dark bar: the style's own disabled look of it is no dimmer.
        QPixmap faded(shown.size());
        // size() counts device pixels, so the copy needs the same ratio for the drawing to fill
        // it: a 36 pixel image with ratio 2 is drawn 18 units wide.
        faded.setDevicePixelRatio(shown.devicePixelRatio());
        // A new pixmap's contents are undefined, so it is cleared before the half-transparent
        // drawing goes on top.
        faded.fill(style::palette::clear());
        QPainter painter(&faded);
        painter.setOpacity(0.3);
        painter.drawPixmap(QPointF(0, 0), shown);
        // The drawing has to be finished before the pixmap is handed to the icon.
        painter.end();
        QIcon icon(shown);
        icon.addPixmap(faded, QIcon::Disabled);
        button.setIcon(icon);
    }
}

} // namespace

QWidget* AppWindowToolbarController::makeImageItem(const QString& identifier, int size, const QString& imageName,
                                                   const QString& toolTip, AppWindowToolbarAction::Kind action,
                                                   const std::optional<QColor>& tint)
{
    auto* button = new WindowToolbarButton;
    button->setObjectName(identifier);
    // Comes before setTintedImage(), which reads the icon size back from the button.
    button->setIconSize(iconSizeFor(size));
    if (!imageName.isEmpty())
        setTintedImage(*button, imageName, tint.value_or(defaultTintColor()));
    button->setProperty(tagProperty, int(action));
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    button->setAccessibleName(accessibleNameOf(identifier));
    button->setFixedSize(size, itemHeight);
    // A click on the bar leaves the keyboard focus where it was, in the window's content.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QAbstractButton::clicked, this, [this, button] { itemSelected(button); });
    return button;
}

// Brings a media button's icon, tint and texts up to date. It runs on a new button and on one that
// syncToolbar() keeps, so anything that depends on the video state belongs here and not in
// makeItem().
void AppWindowToolbarController::styleMediaItem(WindowToolbarButton& button) const
{
    const QColor tint = m_mediaButtonTintColor.value_or(defaultTintColor());
    if (button.objectName() == chromeMediaButton) {
        button.setToolTip(QStringLiteral("Media Controls"));
        setTintedImage(button, QStringLiteral("chrome_video_button"), tint);
        return;
    }
    const bool zoomed = m_browserVideoState == BrowserVideoState::zoomed;
    setTintedImage(button, zoomed ? QStringLiteral("video_zoom_out_toolbar_button_icon") : QStringLiteral("video_zoom_in_toolbar_button_icon"),
                   tint);
    button.setMediaState(m_isMediaPlaying ? WindowToolbarButtonMediaState::playing : WindowToolbarButtonMediaState::paused);
    button.setButtonState(zoomed ? WindowToolbarButtonState::toggled : WindowToolbarButtonState::normal);
    button.setToolTip(zoomed ? QStringLiteral("Exit Zoom Video") : QStringLiteral("Zoom Video"));
    // The name follows the tooltip, so that a screen reader hears what the next press will do,
    // "Zoom Video" or "Exit Zoom Video".
    button.setAccessibleName(button.toolTip());
    button.updateAppearance();
}

QWidget* AppWindowToolbarController::makeAddressField()
{
    auto* field = new AddressFieldButton;
    field->setObjectName(addressField);
    field->setProgressIndicator(progressIndicator());
    QString title;
    if (AppWindowToolbarControllerDelegate* delegate = m_delegate.get()) {
        // The delegate's own title comes first, even an empty one; only when it gives none is the
        // selected navigation's display name used. With neither, the field starts blank.
        if (const std::optional<QString> shown = delegate->toolbarAddressFieldTitle()) {
            title = *shown;
        } else if (const SiteService* siteService = delegate->toolbarSiteService()) {
            if (const std::optional<Navigation> navigation = siteService->selectedNavigation())
                title = navigation->displayName();
        }
    }
    field->setText(title);
    // Named for what it is, as the field it opens; the site it shows is its description.
    field->setAccessibleName(QStringLiteral("Address"));
    field->setAccessibleDescription(title);
    field->setProperty(tagProperty, int(AppWindowToolbarAction::Kind::addressField));
    field->setFocusPolicy(Qt::NoFocus);
    connect(field, &QAbstractButton::clicked, this, [this, field] { itemSelected(field); });
    return field;
}

namespace {

// An item's place in the bar: its identifier, and which of the items of that identifier it is
// (the bar has two flexible spaces).
QStringList itemKeys(const QStringList& identifiers)
{
    QStringList keys;
    QHash<QString, int> seen;
    // A first occurrence counts from 0, so the two flexible spaces become "flexibleSpace#0" and
    // "flexibleSpace#1" and can be kept or discarded separately.
    for (const QString& identifier : identifiers)
        keys.append(identifier + u'#' + QString::number(seen[identifier]++));
    return keys;
}

} // namespace

QWidget* AppWindowToolbarController::makeBarItem(const QString& identifier)
{
    if (identifier == flexibleSpaceIdentifier)
        return makeSpace(identifier, 0, true);
    if (identifier == spaceIdentifier)
        return makeSpace(identifier, fixedSpaceWidth, false);
    return makeItem(identifier);
}

void AppWindowToolbarController::syncToolbar(QMainWindow& window)
{
    if (!m_toolbar) {
        auto* toolbar = new QToolBar;
        toolbar->setObjectName(QStringLiteral("appWindowToolbar"));
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
        toolbar->toggleViewAction()->setVisible(false); // no customisation through the window's menu
        toolbar->setIconSize(QSize(18, 18));
        // The sheet is bound to the object name set above; the two must stay the same for the
        // style to apply.
        style::apply(*toolbar, style::windowToolBar::standard().sheet, QStringLiteral("QToolBar#appWindowToolbar"));
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        m_toolbar = toolbar;
    }
    QToolBar& bar = *m_toolbar;

    // The items that stay are kept, not made again: a change often comes from a press on the
    // window (the channel selector closing), and the press still has to reach the item under
    // the pointer.
    QStringList wanted = toolbarDefaultItemIdentifiers();
    // Taking the identifier off the list also discards a channel selector already in the bar,
    // since its key is no longer wanted.
    if (!m_inProductionMode)
        wanted.removeAll(siteSelectorButton);
    const QStringList wantedKeys = itemKeys(wanted);
    QHash<QString, QAction*> kept;
    const QList<QAction*> actions = bar.actions();
    // Read before anything is discarded, so that each key stands at the same index as its action
    // in `actions`.
    const QStringList presentKeys = itemKeys(itemIdentifiers());
    for (int index = 0; index < actions.size(); ++index) {
        if (wantedKeys.contains(presentKeys.at(index)))
            kept.insert(presentKeys.at(index), actions.at(index));
        else
            discardItem(actions.at(index));
    }
    // Every list is a subsequence of one fixed order, so the kept items are in order already.
    QAction* next = nullptr;
    // Goes from right to left, so the item to the right of a new one is already in place and can
    // serve as the insertion point; a null `next` appends at the end. Going from the player to the
    // browser, the first flexible space is kept, reload goes in before it, forward before reload,
    // and the kept back button stays in front.
    for (qsizetype index = wanted.size() - 1; index >= 0; --index) {
        if (QAction* action = kept.value(wantedKeys.at(index))) {
            // A kept media button still shows the state it was last styled for, so it is styled
            // again here.
            if (auto* button = qobject_cast<WindowToolbarButton*>(bar.widgetForAction(action));
                button && (wanted.at(index) == chromeMediaButton || wanted.at(index) == browserContentModeButton))
                styleMediaItem(*button);
            next = action;
            continue;
        }
        QWidget* item = makeBarItem(wanted.at(index));
        if (!item)
            continue;
        next = bar.insertWidget(next, item);
        // item() and the next sync recognise an item by its action's name, not its widget's; an
        // unnamed action would be discarded and made anew on each update.
        next->setObjectName(wanted.at(index));
    }
    // Laid out now, so that the press that caused the change finds the item now under the pointer.
    if (bar.isVisible())
        bar.layout()->activate();
}

void AppWindowToolbarController::discardItem(QAction* action)
{
    QToolBar* bar = m_toolbar;
    // The indicator has to leave first: the action owns the widget inserted with it, and
    // destroying the action later would destroy the indicator inside the address field too.
    keepProgressIndicatorFrom(bar ? bar->widgetForAction(action) : nullptr);
    if (bar)
        bar->removeAction(action);
    // Later: the item may be the sender of the click that is changing the bar.
    action->deleteLater();
}

// Moves the indicator back to its holder if it sits anywhere inside `leaving`, and does nothing
// otherwise.
void AppWindowToolbarController::keepProgressIndicatorFrom(QWidget* leaving)
{
    if (!leaving || !m_progressIndicator || !leaving->isAncestorOf(m_progressIndicator))
        return;
    // Changing the parent hides a widget, so the flag is read before and put back after. An
    // indicator that was showing progress then appears again in the next address field.
    const bool wasHidden = m_progressIndicator->isHidden();
    m_progressIndicator->setParent(m_progressIndicatorHolder);
    m_progressIndicator->setHidden(wasHidden);
}

void AppWindowToolbarController::removeToolbar(QMainWindow& window)
{
    QToolBar* old = m_toolbar;
    // Cleared before the bar is deleted, so that toolbar(), item() and itemIdentifiers() report no
    // bar from here on.
    m_toolbar = nullptr;
    if (!old)
        return;
    // Deleting the bar deletes its items as well, and with them an indicator left inside the
    // address field.
    keepProgressIndicatorFrom(old);
    window.removeToolBar(old);
    delete old;
}

QToolBar* AppWindowToolbarController::toolbar() const
{
    return m_toolbar;
}

// Finds the first item with this identifier, so asking for the flexible space gives the left one.
// Null when there is no bar or no such item; callers have to check.
QWidget* AppWindowToolbarController::item(const QString& identifier) const
{
    if (!m_toolbar)
        return nullptr;
    for (QAction* action : m_toolbar->actions()) {
        if (action->objectName() == identifier)
            return m_toolbar->widgetForAction(action);
    }
    return nullptr;
}

QStringList AppWindowToolbarController::itemIdentifiers() const
{
    QStringList identifiers;
    if (!m_toolbar)
        return identifiers;
    for (const QAction* action : m_toolbar->actions())
        identifiers.append(action->objectName());
    return identifiers;
}

void AppWindowToolbarController::updateNavigationButtons()
{
    AppWindowToolbarControllerDelegate* delegate = m_delegate.get();
    const WebNavigationHandler* handler = delegate ? delegate->toolbarNavigationHandler() : nullptr;
    // Without a delegate or a navigation handler the buttons keep the enabled state they have. A
    // button the mode does not show, such as forward in the player, is skipped.
    if (!handler)
        return;
    if (QWidget* back = item(backButton))
        back->setEnabled(handler->canHandleNavigation(WebNavigationAction::back));
    if (QWidget* forward = item(forwardButton))
        forward->setEnabled(handler->canHandleNavigation(WebNavigationAction::forward));
}

// Changes the existing field in place. syncToolbar() keeps the field across updates and does not
// ask for its title again, so a new title has to come through here.
void AppWindowToolbarController::setAddressFieldTitle(const QString& title)
{
    if (auto* field = qobject_cast<QAbstractButton*>(item(addressField))) {
        field->setText(title);
        field->setAccessibleDescription(title);
    }
}

void AppWindowToolbarController::resetPIPButtonImage()
{
    auto* button = qobject_cast<QAbstractButton*>(item(pipButton));
    if (!button)
        return;
    const QSize iconSize = button->iconSize();
    const std::optional<QPixmap> image = platform::vectorImage(QStringLiteral("pip_icon_tintable"), iconSize,
                                                               button->devicePixelRatioF());
    // Unlike setTintedImage(), this clears the icon when there is no image and adds no faded copy
    // for the disabled state. The button is kept across updates, so the icon stays until the bar
    // is removed and built again.
    button->setIcon(image ? QIcon(tinted(*image, defaultTintColor())) : QIcon());
}

// Takes a percentage and passes on a fraction: 45 becomes 0.45. The value is not clamped here.
void AppWindowToolbarController::setProgress(double percentage)
{
    ProgressIndicatorView* indicator = progressIndicator();
    if (indicator->isHidden())
        indicator->show();
    indicator->setProgress(percentage * 0.01);
    indicator->animateProgress();
}

void AppWindowToolbarController::itemSelected(QAbstractButton* sender)
{
    if (!sender)
        return;
    // A button without the property gives an invalid variant, which does not convert to a number,
    // so its click is dropped.
    bool isNumber = false;
    const int tag = sender->property(tagProperty).toInt(&isNumber);
    if (!isNumber)
        return;
    const std::optional<AppWindowToolbarAction> action = AppWindowToolbarAction::fromTag(tag, sender);
    if (!action)
        return;
    // The delegate is held weakly and looked up at each click; once it is gone, clicks have no
    // effect.
    if (AppWindowToolbarControllerDelegate* delegate = m_delegate.get())
        delegate->toolbarControllerDidSelect(*this, *action);
}

} // namespace lumivast
