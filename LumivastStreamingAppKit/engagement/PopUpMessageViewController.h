#pragma once

#include "LumivastStreamingAppKit/engagement/PopUpMessageModel.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;

namespace lumivast {

class CustomHiglightButton;
namespace platform {
class ImageLoader;
class UrlOpener;
} // namespace platform

// What a pop-up reaches outside itself; tests supply their own.
struct PopUpMessageEnvironment {
    // Opens the link; the desktop when none.
    std::shared_ptr<platform::UrlOpener> urlOpener;
    // Loads the image; when none, the shared session and image cache with the pop-up's limits.
    std::shared_ptr<const platform::ImageLoader> imageLoader;

    // The limits of the default image loader: a pop-up never waits long for its image, nor
    // takes a large one.
    static constexpr qint64 imageBodyBytes = 1024 * 1024;
    static constexpr int imageTimeoutMs = 10'000;
};

// The content of a pop-up message: image, title, message and link button, on a dark
// background, with a "×" close control when it is a sheet (a window of its own has its title
// bar's). Its widgets are made when it is first shown (or loadViewIfNeeded() is called): a view
// model set before fills them then, one set later refreshes them at once.
//
// The image shows "popUpMessageImage" at once and is replaced by the model's image when that
// arrives; only http and https images are loaded, off the main thread.
//
// Following the link (when it is http or https), closing (the "×", Escape, the title bar) each
// end in the view model's callback with the window; the callback runs once per view model. A
// window hidden, or a controller deleted, before that (its sheet's window went) calls it with
// no window.
// Main thread only.
class PopUpMessageViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int imageSide = 96;

    explicit PopUpMessageViewController(QWidget* parent = nullptr);
    ~PopUpMessageViewController() override;

    void setEnvironment(PopUpMessageEnvironment environment);

    bool isViewLoaded() const { return m_titleLabel != nullptr; }
    void loadViewIfNeeded();

    // None before the view is loaded.
    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    CustomHiglightButton* linkButton() const { return m_linkButton; }
    QAbstractButton* closeButton() const { return m_closeButton; }

    const std::optional<PopUpMessageViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::optional<PopUpMessageViewModel> viewModel);
    void setShowsCloseButton(bool shows);
    // Whether the model's image is still being loaded.
    bool isImageLoading() const { return m_isImageLoading; }
    // Whether the callback of the current view model has run.
    bool hasReported() const { return m_hasReported; }

    // Opens the link when it may be opened, then reports. Nothing without a view model.
    void linkButtonPressed();
    // Reports without opening anything. Nothing without a view model.
    void closeButtonPressed();
    // The window went out of sight before the user was done: reports with no window.
    void windowDidHide();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateContent();
    void report(QWidget* window);

    PopUpMessageEnvironment m_environment;
    std::optional<PopUpMessageViewModel> m_viewModel;
    bool m_hasReported = false;
    bool m_isImageLoading = false;
    bool m_showsCloseButton = false;
    QLabel* m_iconImageView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    CustomHiglightButton* m_linkButton = nullptr;
    QAbstractButton* m_closeButton = nullptr;
};

} // namespace lumivast
