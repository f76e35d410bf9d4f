#pragma once

#include "LumivastStreamingAppKit/discovery/MediasLoadingStatus.h"

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QRect;
class QWidget;

namespace lumivast {

class CircularIndicatorView;

// What a catalogue screen shows in place of its titles while they cannot be shown: the turning
// indicator while they load, a message when there are none, and when the catalogue could not be
// reached a message with Retry. show() puts up the view the loading status stands for, the
// titles included, above the others.
class MediasLoadingViews {
public:
    // Makes the views on `screen` (the message ones hidden); Retry calls `retry`.
    MediasLoadingViews(QWidget* screen, QWidget* titles, const QString& noResultsMessage, const QString& failureMessage,
                       std::function<void()> retry);

    CircularIndicatorView* progressIndicator() const { return m_progressIndicator; }
    QLabel* noResultsLabel() const { return m_noResultsLabel; }
    QWidget* failureView() const { return m_failureView; }
    QPushButton* retryButton() const { return m_retryButton; }

    void show(MediasLoadingStatus status) const;
    void setGeometry(const QRect& progressArea, const QRect& messageArea) const;

private:
    QWidget* m_titles;
    CircularIndicatorView* m_progressIndicator;
    QLabel* m_noResultsLabel;
    QWidget* m_failureView;
    QPushButton* m_retryButton;
};

} // namespace lumivast
