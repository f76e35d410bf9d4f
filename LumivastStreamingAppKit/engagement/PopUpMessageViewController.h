#pragma once

#include "LumivastStreamingAppKit/engagement/PopUpMessageModel.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;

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
// The texts come from a document of up to 64 KiB, or from the settings: each is shown up to a
// cap (below; "…" marks a cut), and the title and message scroll once the content would be
// taller than setMaximumContentHeight() allows, so the pop-up fits on the screen and its
// layout takes a bounded time whatever the texts hold.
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
    // What of each text is laid out: characters, and lines for the message.
    static constexpr qsizetype maximumTitleCharacters = 300;
    static constexpr int maximumTitleLines = 5;
    static constexpr qsizetype maximumMessageCharacters = 10'000;
    static constexpr int maximumMessageLines = 300;
    static constexpr qsizetype maximumCallToActionCharacters = 80;
    // The title and message keep at least this height, however little room there is.
    static constexpr int minimumTextHeight = 60;

    // `text` cut to at most `characters` characters and `lines` lines, with "…" where it was cut.
    static QString shownText(const QString& text, qsizetype characters, int lines);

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
    // The tallest the pop-up may be (the room on its screen, or in the window it is a sheet
    // on); the title and message scroll within what the other parts leave. Unbounded at first.
    void setMaximumContentHeight(int height);
    // Holds the title and the message.
    QScrollArea* textScrollArea() const { return m_textScrollArea; }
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
    void fitText();
    void report(QWidget* window);

    PopUpMessageEnvironment m_environment;
    std::optional<PopUpMessageViewModel> m_viewModel;
    bool m_hasReported = false;
    bool m_isImageLoading = false;
    bool m_showsCloseButton = false;
    QLabel* m_iconImageView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QScrollArea* m_textScrollArea = nullptr;
    QWidget* m_textColumn = nullptr;
    int m_maximumContentHeight = QWIDGETSIZE_MAX;
    CustomHiglightButton* m_linkButton = nullptr;
    QAbstractButton* m_closeButton = nullptr;
};

} // namespace lumivast
