#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace lumivast {

class ChromeMediaButton;
class ChromeMediaControlsControllerViewModel;
class ToolBarButton;

// The media controls' coordinator, as the panel reaches it.
class ChromeMediaControlsDelagate : public platform::WeaklyReferenced<ChromeMediaControlsDelagate> {
public:
    virtual ~ChromeMediaControlsDelagate() = default;
    // The panel's window is going away (closed, or hidden with its main window).
    virtual void mediaControlsWillDisappear() = 0;
};

// The dark media panel of a main window: what is playing (the site's favicon, the title on at
// most two lines, the site's name) above skip back, play/pause, skip forward, the rate button
// and the theater button. The view model decides; the panel shows its state and forwards the
// clicks. It has two heights: the normal one with the detail rows, the compact one when the
// media has neither title nor site name. Main thread only.
class ChromeMediaControlsViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;
    static constexpr int normalModeHeight = 132;
    static constexpr int compactModeHeight = 68;

    explicit ChromeMediaControlsViewController(std::unique_ptr<ChromeMediaControlsControllerViewModel> viewModel,
                                               QWidget* parent = nullptr);
    ~ChromeMediaControlsViewController() override;

    ChromeMediaControlsControllerViewModel& viewModel() const { return *m_viewModel; }

    ChromeMediaControlsDelagate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<ChromeMediaControlsDelagate> delegate) { m_delegate = std::move(delegate); }

    QLabel* mediaTitleLabel() const { return m_mediaTitleLabel; }
    QLabel* mediaSiteDisplayNameLabel() const { return m_mediaSiteDisplayNameLabel; }
    ToolBarButton* playPauseButton() const { return m_playPauseButton; }
    ChromeMediaButton* pipButton() const { return m_pipButton; }
    ChromeMediaButton* playBackRateButton() const { return m_playBackRateButton; }
    ChromeMediaButton* skipBackButton() const { return m_skipBackButton; }
    ChromeMediaButton* skipForwardButton() const { return m_skipForwardButton; }
    QLabel* faviconImageView() const { return m_faviconImageView; }
    QWidget* descriptionStackView() const { return m_descriptionStackView; }
    QWidget* mediaDetailStackView() const { return m_mediaDetailStackView; }
    // True while the panel has its compact height (no detail rows).
    bool isCompactMode() const { return m_compactMode; }

    // Labels, rows, height, play/pause image and favicon from the view model's state now.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setUpLook();
    void setTitle(const QString& title);
    void applyFavicon(const std::optional<QImage>& image);

    std::unique_ptr<ChromeMediaControlsControllerViewModel> m_viewModel;
    platform::WeakReference<ChromeMediaControlsDelagate> m_delegate;
    QLabel* m_mediaTitleLabel;
    QLabel* m_mediaSiteDisplayNameLabel;
    ToolBarButton* m_playPauseButton;
    ChromeMediaButton* m_pipButton;
    ChromeMediaButton* m_playBackRateButton;
    ChromeMediaButton* m_skipBackButton;
    ChromeMediaButton* m_skipForwardButton;
    QWidget* m_separatorView;
    QLabel* m_faviconImageView;
    QWidget* m_descriptionStackView;
    QWidget* m_mediaDetailStackView;
    bool m_compactMode = true;
    // Favicon answers of an older refresh are dropped.
    int m_faviconRequest = 0;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
