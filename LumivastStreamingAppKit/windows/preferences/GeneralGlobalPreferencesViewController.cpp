/*
 * Builds the general preferences pane and keeps its checkboxes in step with the stored values.
 * Each entry of m_rows pairs a checkbox with its preference key, and both directions go through
 * it: refreshCheckboxes() reads the stores into the boxes, checkboxClicked() writes one box back.
 * The refresh runs at construction and again at every show, so changes made elsewhere appear when
 * the pane is reopened. It also decides whether the experimental section is visible, which sets
 * the pane's fixed height.
 */
#include "LumivastStreamingAppKit/windows/preferences/GeneralGlobalPreferencesViewController.h"

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/windows/ApplicationDockService.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace lumivast {

namespace {

const StoryboardScene<GeneralGlobalPreferencesViewController> scene(QStringLiteral("GlobalPreferences"));

constexpr int paneWidth = 440;
constexpr int experimentalFeaturesHeight = 98;

// Passing the stack to the layout's constructor installs it as the stack's layout. addCheckbox()
// relies on this, as it reaches the layout through stack->layout() and would dereference null on a
// stack not prepared here.
QVBoxLayout* stackLayout(QWidget* stack, int spacing)
{
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

GeneralGlobalPreferencesViewController::GeneralGlobalPreferencesViewController(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("General"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(16);

    m_contentStackView = new QWidget(this);
    stackLayout(m_contentStackView, 10);
    layout->addWidget(m_contentStackView);
    m_hideDockIconCheckbox = addCheckbox(m_contentStackView, QStringLiteral("Hide the taskbar icon"));
    m_windowLevelCheckbox = addCheckbox(m_contentStackView, QStringLiteral("Keep the window on top"));
    m_windowSpaceSwitchingLocation = addCheckbox(m_contentStackView, QStringLiteral("Picture-in-picture follows across workspaces"));
    m_savePipResizing =
        addCheckbox(m_contentStackView, QStringLiteral("Remember the picture-in-picture size"));
    m_minimizedVideoPlayback =
        addCheckbox(m_contentStackView, QStringLiteral("Keep playing when minimized"));
    m_hiddenVideoPlayback =
        addCheckbox(m_contentStackView, QStringLiteral("Keep playing when hidden"));
    m_showMiniBrowserCheckbox = addCheckbox(m_contentStackView, QStringLiteral("Show the mini browser"));
    m_showMiniVideoPlayerCheckbox =
        addCheckbox(m_contentStackView, QStringLiteral("Show the mini video player"));

    m_experimentalFeaturesSeparator = new QFrame(this);
    m_experimentalFeaturesSeparator->setFrameShape(QFrame::HLine);
    m_experimentalFeaturesSeparator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_experimentalFeaturesSeparator);

    m_experimentalFeaturesStackView = new QWidget(this);
    QVBoxLayout* experimental = stackLayout(m_experimentalFeaturesStackView, 10);
    auto* title = new QLabel(QStringLiteral("Experimental"), m_experimentalFeaturesStackView);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    experimental->addWidget(title);
    m_adBlockerYouTubeCheckbox =
        addCheckbox(m_experimentalFeaturesStackView, QStringLiteral("Block ads on YouTube"));
    m_adBlockerHuluCheckbox =
        addCheckbox(m_experimentalFeaturesStackView, QStringLiteral("Block ads on Hulu"));
    layout->addWidget(m_experimentalFeaturesStackView);
    layout->addStretch();

    // The order in which the preferences are read.
    const QList<std::pair<QCheckBox*, const BoolPreferenceKey*>> order = {
        {m_hideDockIconCheckbox, &preference::hideDockIcon},
        {m_windowLevelCheckbox, &preference::keepWindowOnTop},
        {m_windowSpaceSwitchingLocation, &preference::windowSpaceSwitchingLocation},
        {m_savePipResizing, &preference::savePipResizing},
        {m_minimizedVideoPlayback, &preference::playVideoWhenMinimized},
        {m_adBlockerYouTubeCheckbox, &preference::adBlockerForYoutube},
        {m_adBlockerHuluCheckbox, &preference::adBlockerForHulu},
        {m_showMiniBrowserCheckbox, &preference::showMiniBrowser},
        {m_showMiniVideoPlayerCheckbox, &preference::showMiniVideoPlayer},
        {m_hiddenVideoPlayback, &preference::playVideoWhenHidden},
    };
    // Must be filled before the connections and the first refresh below, which both walk it. A
    // checkbox left out of the list would be displayed but neither loaded nor saved.
    for (const auto& [checkbox, key] : order)
        m_rows.append({checkbox, key});
    // clicked is emitted for the user's clicks but not for setChecked(), so a refresh never writes
    // preferences back. The row is captured by copy, so the handler does not depend on the list's
    // storage.
    for (const Row& row : m_rows)
        connect(row.checkbox, &QCheckBox::clicked, this, [this, row] { checkboxClicked(row); });

    setFixedWidth(paneWidth);
    refreshCheckboxes();
}

QCheckBox* GeneralGlobalPreferencesViewController::addCheckbox(QWidget* stack, const QString& text)
{
    auto* checkbox = new QCheckBox(text, stack);
    stack->layout()->addWidget(checkbox);
    return checkbox;
}

void GeneralGlobalPreferencesViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshCheckboxes();
}

void GeneralGlobalPreferencesViewController::refreshCheckboxes()
{
    // Runs on each refresh, so a changed flag takes effect at the next show. The experimental
    // section is visible when the flag is enabled.
    showExperimentalFeatures(m_featureFlagsService->isEnabled(QStringLiteral("inProductionMode")));
    const std::shared_ptr<PreferencesService> preferences = m_preferencesService.get();
    for (const Row& row : m_rows)
        row.checkbox->setChecked(BoolPreference(preferences, *row.key).value());
    // A box that can be ticked and changes nothing would leave the user guessing; the stored
    // choice stays for a start where it works.
    const bool keepsAbove = platform::canKeepWindowAbove();
    m_windowLevelCheckbox->setEnabled(keepsAbove);
    m_windowLevelCheckbox->setToolTip(
        keepsAbove ? QString() : platform::waylandForbidsReason(QStringLiteral("keep its windows above other programs' windows")));
    // Comes after the loop, which has just ticked the box from the stored value. Only the display
    // changes: setChecked() does not trigger checkboxClicked(), and a disabled box cannot be
    // clicked.
    if (!keepsAbove)
        m_windowLevelCheckbox->setChecked(false);
}

void GeneralGlobalPreferencesViewController::showExperimentalFeatures(bool show)
{
    m_experimentalFeaturesStackView->setVisible(show);
    m_experimentalFeaturesSeparator->setVisible(show);
    // Computed from the constant each time rather than from the current height, so repeated calls
    // do not add up: hiding twice still leaves the pane 98 pixels shorter than the full height,
    // not 196.
    m_heightConstraint = show ? heightConstraintConstant : heightConstraintConstant - experimentalFeaturesHeight;
    setFixedHeight(m_heightConstraint);
    // Applies the new arrangement now instead of waiting for the event loop to process the layout
    // request.
    layout()->activate();
}

void GeneralGlobalPreferencesViewController::checkboxClicked(const Row& row)
{
    const bool value = row.checkbox->checkState() == Qt::Checked;
    BoolPreference(m_preferencesService.get(), *row.key).setValue(value);
    // Keys are compared by address, which works because the rows store pointers to the same key
    // objects. This preference is also passed to the dock service right after it is stored, so the
    // icon follows the click; the other rows are only stored here.
    if (row.key == &preference::hideDockIcon)
        m_applicationDockService->setDockIconHidden(value);
}

} // namespace lumivast
