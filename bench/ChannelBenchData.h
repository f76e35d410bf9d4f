#pragma once

// Channels as the channel benchmarks store them, and a grid model owner that does nothing.
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

namespace lumivast::bench {

// A PNG of noise, so that the bytes are a real picture of about 8 KB that does not compress:
// decoding them wherever it happens shows in the figures.
inline QByteArray noiseIcon(quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(46, 46, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

inline QList<Channel> storedChannels(int count)
{
    QList<Channel> channels;
    for (int i = 0; i < count; ++i) {
        const auto url = *platform::Url::fromString(QString("https://site%1.example/").arg(i));
        channels.append({i, noiseIcon(quint32(i)), QUuid::createUuid(), QString("Channel %1").arg(i), ChannelURL::custom(url)});
    }
    return channels;
}

class NoOwner : public ChannelSelectorViewModelDelegate {
public:
    void loadChannels(std::function<void(const QList<Channel>&)>) override {}
    void openItem(const ChannelCollectionViewItem&) override {}
    void editItem(const ChannelCollectionViewItem&) override {}
    void moveItem(const ChannelCollectionViewItem&, int) override {}
    void deleteItem(const ChannelCollectionViewItem&) override {}
};

} // namespace lumivast::bench
