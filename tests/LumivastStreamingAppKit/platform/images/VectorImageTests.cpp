/*
 * Checks what vector icons look like once drawn, from two sources: a bundle in a folder, whose
 * file is read at every call, and the program's own bundle, which is used when none is passed. The
 * folder route is the reference for the other. The second test copies each built-in SVG to a
 * temporary folder, draws it there, and expects the same pixels from the built-in bundle on six
 * threads, on a later call and through the pixmap function. A picture that cannot be made is
 * expected as nullopt.
 */
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"

#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using namespace lumivast;
using platform::Bundle;

namespace {

QByteArray square(const char* colour)
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10' fill='") +
           colour + "'/></svg>";
}

} // namespace

// A bundle in a folder can change while the program runs: what is drawn follows the file.
TEST(VectorImage, aFolderBundleIsDrawnFromItsFileAsItIsNow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("images"));
    // The file closes when the lambda returns, so the bytes are on disk before the next drawing
    // reads them. ASSERT_TRUE leaves only the lambda: a failed open is recorded, but the test
    // carries on.
    const auto write = [&](const QByteArray& bytes) {
        QFile file(dir.filePath("images/dot.svg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const Bundle bundle(dir.path());

    write(square("#ff0000"));
    const std::optional<QImage> red = platform::vectorImagePixels("dot", QSize(8, 8), bundle);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->pixelColor(4, 4), QColor(Qt::red));

    // Name, size and bundle are the same as before, so a picture kept from the first call would
    // still be red here.
    write(square("#0000ff"));
    const std::optional<QImage> blue = platform::vectorImagePixels("dot", QSize(8, 8), bundle);
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->pixelColor(4, 4), QColor(Qt::blue));

    QFile::remove(dir.filePath("images/dot.svg"));
    EXPECT_EQ(platform::vectorImagePixels("dot", QSize(8, 8), bundle), std::nullopt);
}

// The program's own icons are drawn once per size and kept: whichever thread asks, first or
// again, gets the picture of that icon at that size, never one of another size or icon.
TEST(VectorImage, theProgramsIconsAreTheirOwnDrawingAtEachSizeFromEveryThread)
{
    struct Case {
        const char* name;
        QSize pixelSize;
    };
    // Some cases differ only in size (back_chevron_button at 14, 16 and 32), others only in name
    // (both chevrons at 16), so a store that ignored either part would hand back a wrong picture.
    const std::vector<Case> cases = {
        {"back_chevron_button", QSize(14, 14)}, {"back_chevron_button", QSize(16, 16)},
        {"back_chevron_button", QSize(32, 32)}, {"forward_chevron_button", QSize(16, 16)},
        {"vlc_play_button", QSize(24, 24)},     {"slider_icon", QSize(18, 18)},
        {"slider_icon", QSize(36, 36)},         {"pip_enter", QSize(18, 18)},
    };
    // The same files in a folder are drawn afresh at every call.
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    ASSERT_TRUE(QDir(copy.path()).mkpath("images"));
    std::vector<QImage> expected;
    for (const Case& c : cases) {
        const std::optional<QByteArray> svg = Bundle::main().resourceData(c.name, "svg", "images");
        ASSERT_TRUE(svg) << c.name;
        QFile file(copy.filePath(QStringLiteral("images/%1.svg").arg(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*svg);
        // The write is buffered, and the drawing opens the file by its name, so it has to be
        // closed first.
        file.close();
        const std::optional<QImage> fresh = platform::vectorImagePixels(c.name, c.pixelSize, Bundle(copy.path()));
        ASSERT_TRUE(fresh) << c.name;
        expected.push_back(*fresh);
    }

    // Every thread asks for every case, each from its own starting point, all at once.
    constexpr int threadCount = 6;
    // Sized in full before the threads start. Each thread writes only to its own row, so no lock
    // is needed and nothing is reallocated while they run.
    std::vector<std::vector<std::optional<QImage>>> drawn(threadCount, std::vector<std::optional<QImage>>(cases.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < cases.size(); ++i) {
                // With eight cases, thread 5 asks in the order 5, 6, 7, 0, 1, 2, 3, 4.
                const std::size_t at = (i + std::size_t(t)) % cases.size();
                drawn[t][at] = platform::vectorImagePixels(cases[at].name, cases[at].pixelSize);
            }
        });
    }
    // Joined before the first ASSERT below, which may return early: destroying a thread that is
    // still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();

    QImage sheet(40 * int(cases.size()), 40, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x23, 0x23, 0x23));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (int t = 0; t < threadCount; ++t) {
            ASSERT_TRUE(drawn[t][i]) << cases[i].name;
            EXPECT_EQ(*drawn[t][i], expected[i]) << cases[i].name << " at " << cases[i].pixelSize.width() << " on thread " << t;
        }
        const std::optional<QImage> again = platform::vectorImagePixels(cases[i].name, cases[i].pixelSize);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, expected[i]) << cases[i].name << " asked again";
        // For the 36 pixel case this asks for 18 at a density of 2.0, which is 36 device pixels
        // again. The sizes in the table are even, so halving loses nothing.
        const std::optional<QPixmap> pixmap = platform::vectorImage(cases[i].name, cases[i].pixelSize / 2, 2.0);
        ASSERT_TRUE(pixmap);
        // Comparing two QImages also compares their formats, and a pixmap may come back in another
        // one, hence the conversion.
        EXPECT_EQ(pixmap->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected[i])
            << cases[i].name << " at half the size and twice the density";
        painter.drawImage(QPoint(40 * int(i) + 2, 2), *again);
    }
    painter.end();
    sheet.save(QDir(test::testArtifactsFolder("vector-image")).filePath("icons-at-each-size.png"));

    EXPECT_EQ(platform::vectorImagePixels("no_such_icon", QSize(18, 18)), std::nullopt);
    // This icon exists, so only the invalid size can be the reason for the refusal.
    EXPECT_EQ(platform::vectorImagePixels("pip_enter", QSize()), std::nullopt);
}
