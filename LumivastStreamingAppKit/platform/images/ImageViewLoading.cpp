#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>

namespace lumivast::platform {

namespace {

// The view's running load, kept as a child of the view: it goes with the view, and a view
// never finds the load of another one at a reused address.
class ImageViewLoad : public QObject {
public:
    explicit ImageViewLoad(QWidget* view) : QObject(view) {}
    ~ImageViewLoad() override { cancel(); }

    // Without Q_OBJECT, findChild<ImageViewLoad*> would take any child for one.
    static ImageViewLoad* find(QWidget* view)
    {
        for (QObject* child : view->children()) {
            if (auto* load = dynamic_cast<ImageViewLoad*>(child))
                return load;
        }
        return nullptr;
    }

    static ImageViewLoad& of(QWidget* view)
    {
        if (ImageViewLoad* existing = find(view))
            return *existing;
        return *new ImageViewLoad(view);
    }

    void start(std::shared_ptr<ImageLoadTask> task) { m_task = std::move(task); }
    void cancel()
    {
        if (m_task)
            m_task->cancel();
        m_task.reset();
    }
    // A finished load has nothing left to cancel.
    void finished() { m_task.reset(); }

private:
    std::shared_ptr<ImageLoadTask> m_task;
};

using Show = std::function<void(QWidget* view, const std::optional<QImage>& image)>;

void fadeIn(QWidget* view)
{
    // A view with an effect of its own keeps it: no fade rather than a lost effect.
    if (view->graphicsEffect())
        return;
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0.0);
    view->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(int(kImageFadeSeconds * 1000));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QPropertyAnimation::finished, view, [view = QPointer<QWidget>(view), effect] {
        if (view && view->graphicsEffect() == effect)
            view->setGraphicsEffect(nullptr);
    });
    animation->start();
}

void load(QWidget* view, const std::optional<QUrl>& url, const ImageViewOptions& options,
          ImageViewCompletion completion, const ImageLoader& loader, const Show& show)
{
    ImageViewLoad& running = ImageViewLoad::of(view);
    running.cancel();
    if (!options.delayPlaceholder)
        show(view, options.placeholder);

    // A completion that comes before load() returns (a memory hit, no URL) is handled once
    // load() has returned, with the view's state settled.
    struct Early {
        bool returned = false;
        bool done = false;
        std::optional<QImage> image;
    };
    auto early = std::make_shared<Early>();
    QPointer<QWidget> guardedView(view);

    auto finish = [guardedView, options, completion, show](const std::optional<QImage>& image, bool animate) {
        if (!guardedView)
            return;
        if (image) {
            show(guardedView, image);
            if (animate && options.fade)
                fadeIn(guardedView);
        } else if (options.placeholder) {
            show(guardedView, options.placeholder);
        }
        if (completion)
            completion(image);
    };

    std::shared_ptr<ImageLoadTask> task = loader.load(
        url.value_or(QUrl()), ImageLoader::Options{options.thumbnailPixelSize},
        [early, guardedView, finish](const std::optional<QImage>& image, std::optional<ImageLoader::Source> source) {
            if (!early->returned) {
                early->done = true;
                early->image = image;
                return;
            }
            // A cancelled load never gets here: a newer load of the view cancelled this one.
            if (!guardedView)
                return;
            ImageViewLoad::of(guardedView).finished();
            finish(image, source != ImageLoader::Source::memory);
        });
    early->returned = true;
    if (early->done) {
        finish(early->image, false);
        return;
    }
    running.start(std::move(task));
}

} // namespace

void loadImage(QLabel* label, const std::optional<QUrl>& url, const ImageViewOptions& options,
               ImageViewCompletion completion, const ImageLoader& loader)
{
    if (!label)
        return;
    load(label, url, options, std::move(completion), loader, [](QWidget* view, const std::optional<QImage>& image) {
        auto* target = static_cast<QLabel*>(view);
        if (image)
            target->setPixmap(QPixmap::fromImage(*image));
        else
            target->clear();
    });
}

void loadImage(QAbstractButton* button, const std::optional<QUrl>& url, const ImageViewOptions& options,
               ImageViewCompletion completion, const ImageLoader& loader)
{
    if (!button)
        return;
    load(button, url, options, std::move(completion), loader, [](QWidget* view, const std::optional<QImage>& image) {
        auto* target = static_cast<QAbstractButton*>(view);
        target->setIcon(image ? QIcon(QPixmap::fromImage(*image)) : QIcon());
    });
}

void cancelImageLoad(QWidget* view)
{
    if (!view)
        return;
    if (ImageViewLoad* running = ImageViewLoad::find(view))
        running->cancel();
}

} // namespace lumivast::platform
