/*
 * Turns image bytes into a QImage of bounded size. decodeImage() lets bestPictureFor() choose
 * among several pictures, then has its own reader scale while decoding, which avoids holding the
 * full-size picture where the format supports it.
 */
#include "LumivastStreamingAppKit/platform/ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace lumivast::platform {

namespace {

// A caller can tighten the bound but not widen it: 5000x300 gives 4096x300, and an empty or
// invalid size leaves the default.
QSize boundOf(std::optional<QSize> maximumPixelSize)
{
    QSize bound(kLargestDecodedSide, kLargestDecodedSide);
    if (maximumPixelSize && maximumPixelSize->isValid() && !maximumPixelSize->isEmpty())
        bound = bound.boundedTo(*maximumPixelSize);
    return bound;
}

// The picture of a multi-picture file that suits `preferredSide` best; -1 when there is
// only one or the sizes cannot be read. Surveys with a reader of its own, which it moves.
int bestPictureFor(const QByteArray& bytes, int preferredSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const int count = reader.imageCount();
    if (count <= 1)
        return -1;
    int best = -1;
    int bestSide = 0;
    for (int index = 0; index < count; ++index) {
        if (!reader.jumpToImage(index))
            return -1;
        const QSize size = reader.size();
        if (!size.isValid())
            continue;
        const int side = std::max(size.width(), size.height());
        const bool reaches = side >= preferredSide;
        const bool bestReaches = bestSide >= preferredSide;
        // For sides 16, 48, 32 and 64 and a preferred side of 32, the choice goes from 16 to 48 to
        // 32 and stays there; for a preferred side of 128 it ends at 64.
        const bool better = best < 0 || (reaches && (!bestReaches || side < bestSide)) || (!reaches && !bestReaches && side > bestSide);
        if (better) {
            best = index;
            bestSide = side;
        }
    }
    return best;
}

} // namespace

std::optional<QImage> decodeImage(const QByteArray& bytes, std::optional<QSize> maximumPixelSize,
                                  std::optional<int> preferredSide)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;

    if (preferredSide && *preferredSide > 0) {
        const int best = bestPictureFor(bytes, *preferredSide);
        // For 0 or -1 the reader stays on the first picture, where it starts.
        if (best > 0 && !reader.jumpToImage(best))
            return std::nullopt;
    }

    const QSize size = reader.size();
    const QSize bound = boundOf(maximumPixelSize);
    // A very thin picture would round to nothing: 10000x1 scales to 4096x0, which expandedTo()
    // makes 4096x1.
    if (size.isValid() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));

    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // A reader that could not tell the size first decoded it whole: bound the result still.
    if (image.width() > bound.width() || image.height() > bound.height())
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace lumivast::platform
