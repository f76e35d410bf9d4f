#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"

#include <QCheckBox>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace lumivast {

class ApplicationDockService;
class FeatureFlagsService;
class PreferencesService;
struct BoolPreferenceKey;

// The general pane of the preferences window: one checkbox per Boolean preference. It keeps no
// values of its own: every load and every show reads them all again (and whether the
// experimental features show), and a click writes the one preference through the preferences
// service (applied once the main queue runs it, even when the window closes first). The dock
// icon's checkbox also hands the wish to the dock service. The services are resolved from the
// main container at every use. Made from the "GlobalPreferences" storyboard; its window title
// is the tab's label.
class GeneralGlobalPreferencesViewController : public QWidget,
                                               public Storyboardable<GeneralGlobalPreferencesViewController> {
    Q_OBJECT
public:
    explicit GeneralGlobalPreferencesViewController(QWidget* parent = nullptr);

    QCheckBox* hideDockIconCheckbox() const { return m_hideDockIconCheckbox; }
    QCheckBox* windowLevelCheckbox() const { return m_windowLevelCheckbox; }
    QCheckBox* windowSpaceSwitchingLocation() const { return m_windowSpaceSwitchingLocation; }
    QCheckBox* savePipResizing() const { return m_savePipResizing; }
    QCheckBox* minimizedVideoPlayback() const { return m_minimizedVideoPlayback; }
    QCheckBox* showMiniBrowserCheckbox() const { return m_showMiniBrowserCheckbox; }
    QCheckBox* showMiniVideoPlayerCheckbox() const { return m_showMiniVideoPlayerCheckbox; }
    QCheckBox* hiddenVideoPlayback() const { return m_hiddenVideoPlayback; }
    QCheckBox* adBlockerYouTubeCheckbox() const { return m_adBlockerYouTubeCheckbox; }
    QCheckBox* adBlockerHuluCheckbox() const { return m_adBlockerHuluCheckbox; }
    QWidget* contentStackView() const { return m_contentStackView; }
    QFrame* experimentalFeaturesSeparator() const { return m_experimentalFeaturesSeparator; }
    QWidget* experimentalFeaturesStackView() const { return m_experimentalFeaturesStackView; }

    // The pane's fixed height: heightConstraintConstant with the experimental features, 98 less
    // without them.
    int heightConstraint() const { return m_heightConstraint; }
    static constexpr int heightConstraintConstant = 426;

    // Reads whether the experimental features show ("inProductionMode") and every preference.
    void refreshCheckboxes();
    void showExperimentalFeatures(bool show);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QCheckBox* checkbox;
        const BoolPreferenceKey* key;
    };

    QCheckBox* addCheckbox(QWidget* stack, const QString& text);
    void checkboxClicked(const Row& row);

    Requirement<PreferencesService> m_preferencesService;
    Requirement<FeatureFlagsService> m_featureFlagsService;
    Requirement<ApplicationDockService> m_applicationDockService;

    QPointer<QCheckBox> m_hideDockIconCheckbox;
    QPointer<QCheckBox> m_windowLevelCheckbox;
    QPointer<QCheckBox> m_windowSpaceSwitchingLocation;
    QPointer<QCheckBox> m_savePipResizing;
    QPointer<QCheckBox> m_minimizedVideoPlayback;
    QPointer<QWidget> m_contentStackView;
    QPointer<QCheckBox> m_showMiniBrowserCheckbox;
    QPointer<QCheckBox> m_showMiniVideoPlayerCheckbox;
    QPointer<QCheckBox> m_hiddenVideoPlayback;
    QPointer<QFrame> m_experimentalFeaturesSeparator;
    QPointer<QWidget> m_experimentalFeaturesStackView;
    QPointer<QCheckBox> m_adBlockerYouTubeCheckbox;
    QPointer<QCheckBox> m_adBlockerHuluCheckbox;
    int m_heightConstraint = heightConstraintConstant;
    // In the order the preferences are read.
    QList<Row> m_rows;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, GeneralGlobalPreferencesViewController)

} // namespace lumivast
