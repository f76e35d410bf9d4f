#pragma once

#include "LumivastStreamingAppKit/discovery/MediaClipAddresses.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"

#include <QWidget>

class QWebEngineView;

namespace lumivast {

class CustomHiglightButton;

// The detail coordinator, as the clip player reaches it.
class MediaClipPlayerViewControllerDelegate : public platform::WeaklyReferenced<MediaClipPlayerViewControllerDelegate> {
public:
    virtual ~MediaClipPlayerViewControllerDelegate() = default;

    // The player asks to be closed: the coordinator dismisses it.
    virtual void closeMediaClipPlayer() = 0;
};

// Plays one clip in the video service's embedded player, in a plain web view of the
// application's web profile: no bridge, no scripts of ours, no plug-ins. The player starts
// loading when it is made and plays from there; each time it is hidden (dismissed, or its
// window closed) it loads "about:blank", so no sound outlives it. A clip whose id forms no
// address leaves the view blank. Its toolbar item is a "Close" button (80 x 30); Escape closes it
// too. One player per clip: a closed player is not shown again. Main thread only.
class MediaClipPlayerViewController : public QWidget, public ToolbarItemProvider, public EscapeDismissable {
    Q_OBJECT
public:
    explicit MediaClipPlayerViewController(tavrin::MediaClip mediaClip,
                                           const MediaClipAddresses& addresses = MediaClipAddresses::standard(),
                                           QWidget* parent = nullptr);
    ~MediaClipPlayerViewController() override;

    const tavrin::MediaClip& mediaClip() const { return m_mediaClip; }
    QWebEngineView* webView() const { return m_webView; }
    // Made on first use; the player owns it wherever the toolbar puts it.
    CustomHiglightButton* closeButton() const;

    MediaClipPlayerViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<MediaClipPlayerViewControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // [closeButton]; nothing at the ends.
    QList<QAbstractButton*> items() const override;

    // Asks the delegate to close the player; nothing without one.
    void closeButtonClicked();
    // Close, when there is a delegate to ask.
    bool dismissOnEscape() override;

    static constexpr int cornerRadius = 4;

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    tavrin::MediaClip m_mediaClip;
    QWebEngineView* m_webView = nullptr;
    mutable platform::OwnedWidget<CustomHiglightButton> m_closeButton;
    platform::WeakReference<MediaClipPlayerViewControllerDelegate> m_delegate;
};

} // namespace lumivast
