/*
 * Shared helpers for the tests of the channel store: they build channels and images, reduce lists
 * to names, indexes or ids that are easy to compare, and record what a service sends, prints or
 * posts. A recorder starts listening in its constructor and collects into its own members until it
 * is destroyed, so it has to exist before the action under test. runUntil serves conditions that
 * depend on the store's reports, because it takes those reports in itself while it waits.
 */
#pragma once

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QImage>
#include <QList>
#include <QStringList>

namespace persistence_test {

using namespace lumivast;

// The text must parse as a URL, since the result is unwrapped with no fallback. Tests of
// unreadable addresses insert their text with SQL instead.
inline platform::Url url(const QString& text)
{
    return platform::Url::fromString(text).value();
}

// Each call draws a new random id, so two channels of the same name are still different records,
// and one that was not saved matches nothing stored.
inline Channel customChannel(const QString& name, int index = 0, const QString& address = "https://example.com/")
{
    return {index, std::nullopt, QUuid::createUuid(), name, ChannelURL::custom(url(address))};
}

inline QStringList namesOf(const QList<Channel>& channels)
{
    QStringList names;
    for (const Channel& channel : channels)
        names << channel.name;
    return names;
}

inline QList<int> indexesOf(const QList<Channel>& channels)
{
    QList<int> indexes;
    for (const Channel& channel : channels)
        indexes << channel.index;
    return indexes;
}

inline QStringList idsOf(const QList<SavedMediaItem>& items)
{
    QStringList ids;
    for (const SavedMediaItem& item : items)
        ids << item.id;
    return ids;
}

// Every value a signal sends while the recorder lives.
template <class T>
class Recorder {
public:
    explicit Recorder(const platform::Signal<T>& signal)
        : m_subscription(signal.observe([this](const T& value) { values.append(value); }))
    {
    }
    // The callback holds this object's address, so a copy would not receive the values.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Declared before the subscription: members are destroyed in reverse order, so the list
    // outlives the callback that appends to it.
    QList<T> values;

private:
    platform::Disposable m_subscription;
};

struct CapturedOutput {
    // Must stay ahead of the sink, whose callback writes into it.
    QStringList lines;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput,
                                 [this](const QString& line) { lines << line; }};
};

// The StorageFailure notices posted while it lives: the problems shown, and whether one was
// said to be over.
class PostedStorageFailures {
public:
    PostedStorageFailures()
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
              platform::StorageFailure::notificationName(), nullptr,
              [this](const platform::Notification& notification) {
                  // A notice that ends the problem sets the flag only; its text, if it has one, is
                  // not added to the messages.
                  if (notification.userInfo.value("cleared").toBool())
                      m_cleared = true;
                  else
                      m_messages << notification.userInfo.value("message").toString();
              },
              platform::NotificationCenter::Delivery::synchronous))
    {
    }
    PostedStorageFailures(const PostedStorageFailures&) = delete;
    PostedStorageFailures& operator=(const PostedStorageFailures&) = delete;

    const QStringList& messages() const { return m_messages; }
    bool cleared() const { return m_cleared; }

private:
    QStringList m_messages;
    bool m_cleared = false;
    // Last, so that the observer goes before the members it writes to.
    platform::NotificationToken m_token;
};

// Takes in the store's reports (and runs the event loop) until the condition holds; false
// when it did not within ten seconds.
inline bool runUntil(const std::function<bool()>& condition, RealmPersistenceService& service, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents();
        service.takeStoreReport();
        // Tested before the time limit, so a condition that comes true in the last round still
        // counts.
        if (condition())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
}

// A coloured square with a transparent left half: painting it white must keep the hole.
inline QImage halfTransparentImage()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 60));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixelColor(x, y, Qt::transparent);
    return image;
}

// Whether decoded icon bytes are white where opaque and transparent where the source was.
inline bool isWhiteHalfTransparentIcon(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return false;
    const QImage image = QImage::fromData(*bytes).convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(8, 8))
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // In the 8 pixel wide image x 0 to 3 must have alpha 0, whatever their colour, and x 4
            // to 7 must be opaque white.
            const bool ok = x < image.width() / 2 ? pixel.alpha() == 0 : pixel == QColor(Qt::white);
            if (!ok)
                return false;
        }
    }
    return true;
}

} // namespace persistence_test
