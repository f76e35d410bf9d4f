#pragma once

// Channels as the channel benchmarks store them, and a grid model owner that does nothing.
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSize>
#include <QThreadPool>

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

// Runs what the icon decoding handed back to the main queue.
inline void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A channel grid page (the selector's, the home page's strip) shown at the size, with a model of
// its own whose owner does nothing; no channels until the benchmark updates the model.
template <class Page>
struct ChannelGridHost {
    InMemoryPersistenceService persistence{[](const SiteIdentifier&) { return std::nullopt; }};
    platform::Property<EditMode> editMode{EditMode::off};
    NoOwner owner;
    Page page;
    std::shared_ptr<ChannelSelectorViewControllerViewModel> model =
        std::make_shared<ChannelSelectorViewControllerViewModel>(editMode, persistence);

    explicit ChannelGridHost(QSize size)
    {
        model->setDelegate(owner.weakReference());
        page.setViewModel(model);
        page.bindViewModel();
        page.resize(size);
        page.show();
    }
};

} // namespace lumivast::bench
