#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/web/ContentViewer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace lumivast {

class ContentSettingService;
class ContentViewerService;
class NavigationService;
class SiteService;

// The window's services the native player works with.
struct VLCPlayerViewModel {
    std::shared_ptr<ContentViewerService> contentViewerService;
    std::shared_ptr<ContentSettingService> contentSettingService;
    std::shared_ptr<NavigationService> navigationService;
    std::shared_ptr<SiteService> siteService;
};

// The native player tab of a main window. Until it plays media it is an empty black screen
// with its controls overlay: no video, and play, pause and togglePlayPause find nothing to
// act on. Each time it is about to show it becomes the window's current content viewer.
// Main thread only.
class VLCPlayerViewController : public QWidget,
                                public ContentViewer,
                                public Storyboardable<VLCPlayerViewController> {
    Q_OBJECT
public:
    static constexpr int mediaControlsFadeMs = 500;

    explicit VLCPlayerViewController(QWidget* parent = nullptr);
    ~VLCPlayerViewController() override;

    const std::shared_ptr<VLCPlayerViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<VLCPlayerViewModel> viewModel) { m_viewModel = std::move(viewModel); }

    // The controls overlay along the bottom edge.
    QWidget* mediaControlsHud() const { return m_mediaControlsHud; }
    // Fades the overlay's alpha to 0 or 1 over 0.5 s; its hidden state follows when done.
    void setMediaControlsHudHidden(bool hidden);
    // Fades a hidden overlay in and restarts the automatic hiding.
    void showMediaControlsHud();
    // The single-shot timer of the automatic hiding (4 s unless whoever arms it says
    // otherwise); it runs autoHideMediaControlsHud().
    QTimer& mediaHudAutoHideTimer() { return m_mediaHudAutoHideTimer; }
    void autoHideMediaControlsHud();

    // ---- ContentViewer
    ContentViewerVideoState videoContentState() const override;
    void onContentViewerStateChange(StateChangeCallback callback) override { m_stateChange = std::move(callback); }
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override { return std::nullopt; }
    std::optional<ContentViewerType> contentViewerKind() const override { return ContentViewerType::local; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutMediaControlsHud();

    std::shared_ptr<VLCPlayerViewModel> m_viewModel;
    QWidget* m_mediaControlsHud;
    QTimer m_mediaHudAutoHideTimer;
    StateChangeCallback m_stateChange;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, VLCPlayerViewController)

} // namespace lumivast
