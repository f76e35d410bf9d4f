/*
 * Wraps a web view that loads one clip's player page as soon as the widget is built. The close
 * button and Escape both go through closeButtonClicked() to a weakly held delegate; the widget
 * never closes itself. Being hidden replaces the page, which ends playback, and each resize cuts
 * the rounded outline anew.
 */
#include "LumivastStreamingAppKit/discovery/MediaClipPlayerViewController.h"

#include "LumivastStreamingAppKit/web/WebProfile.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace lumivast {

MediaClipPlayerViewController::MediaClipPlayerViewController(tavrin::MediaClip mediaClip, const MediaClipAddresses& addresses,
                                                             QWidget* parent)
    : QWidget(parent), m_mediaClip(std::move(mediaClip))
{
    setObjectName(QStringLiteral("MediaClipPlayerViewController"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The id
    // selector below keeps the rule from reaching child widgets.
    setAttribute(Qt::WA_StyledBackground);
    style::apply(*this, style::SheetRule{.background = style::palette::mediaBackground()}, QStringLiteral("#MediaClipPlayerViewController"));


    m_webView = new QWebEngineView(this);
    m_webView->setObjectName(QStringLiteral("clipWebView"));
    // The application's profile rather than the engine's bare default, whose storage paths would
    // otherwise be fixed by whichever page starts first.
    auto* page = new QWebEnginePage(applicationWebProfile(), m_webView);
    // Set before the page goes into the view and anything loads, so the clip's page starts with
    // plug-ins off.
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_webView->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);

    if (const std::optional<platform::Url> url = mediaClipPlayerURL(m_mediaClip, addresses))
        m_webView->load(url->toQUrl());
}

// Defined here, where CustomHiglightButton is a complete type; the header only declares it by
// name.
MediaClipPlayerViewController::~MediaClipPlayerViewController() = default;

CustomHiglightButton* MediaClipPlayerViewController::closeButton() const
{
    // The button is created by the first call, which may well come through items(). Later calls
    // return the same one, so its click is connected once.
    if (!m_closeButton.get()) {
        auto* button = new CustomHiglightButton;
        button->setObjectName(QStringLiteral("clipCloseButton"));
        button->setText(QStringLiteral("Close"));
        button->setFixedSize(80, 30);
        connect(button, &QAbstractButton::clicked, this, &MediaClipPlayerViewController::closeButtonClicked);
        m_closeButton.reset(button);
    }
    return m_closeButton.get();
}

QList<QAbstractButton*> MediaClipPlayerViewController::items() const
{
    return {closeButton()};
}

void MediaClipPlayerViewController::closeButtonClicked()
{
    // The reference is weak, so a delegate that has gone makes this a no-op.
    if (MediaClipPlayerViewControllerDelegate* delegate = m_delegate.get())
        delegate->closeMediaClipPlayer();
}

bool MediaClipPlayerViewController::dismissOnEscape()
{
    // False tells the caller that Escape was not used here, since no one could close the player.
    if (!m_delegate.get())
        return false;
    closeButtonClicked();
    return true;
}

void MediaClipPlayerViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_webView->load(QUrl(QStringLiteral("about:blank")));
}

void MediaClipPlayerViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath outline;
    outline.addRoundedRect(rect(), cornerRadius, cornerRadius);
    // A mask keeps its shape when the widget's size changes, so without a new one a larger player
    // would stay clipped to the old outline. It clips the web view along with the widget.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

} // namespace lumivast
