/*
 * Renders the buttons and background views to picture files and pins a few of their pixels.
 * controls() describes the buttons by name, size and factory; the first test puts a fresh one on a
 * Stage for each state, drives it with pointer events or its toggle, grabs it through save() and
 * gathers the pictures into one sheet. The second test does the same for overlays, spinner,
 * progress bar and backgrounds, and waits for a fade or a running bar to reach its end before the
 * grab. Pixel positions follow from the geometry set here, so moving a control means recomputing
 * them.
 */
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomAppearanceButton.h"
#include "LumivastStreamingAppKit/widgets/CustomBorderedButton.h"
#include "LumivastStreamingAppKit/widgets/CustomButton.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"
#include "LumivastStreamingAppKit/widgets/PopOverContenView.h"
#include "LumivastStreamingAppKit/widgets/ProgressIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/RoundedCornersView.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/widgets/WindowToolbarButton.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include "ControlEvents.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace lumivast;
using lumivast::test::colorNear;
using lumivast::test::runMainQueueUntil;

namespace {

// The stage, the grid of the sheet and the pixel positions checked for buttons are all derived
// from this size, so they stay in step when it changes.
constexpr QSize cellSize(150, 64);

// A play triangle, drawn as a mask (template) icon.
QIcon playIcon(const QColor& color = QColor(204, 204, 204))
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(4, 2);
    triangle.lineTo(14, 8);
    triangle.lineTo(4, 14);
    triangle.closeSubpath();
    painter.fillPath(triangle, color);
    // The painter has to let go of the pixmap before the icon takes its copy.
    painter.end();
    QIcon icon(pixmap);
    icon.setIsMask(true);
    return icon;
}

// A dark backdrop the size of one gallery cell, the control in its middle.
class Stage : public QWidget {
public:
    explicit Stage(const QColor& backdrop = QColor(0x27, 0x25, 0x24))
    {
        setAutoFillBackground(true);
        // Changes the window colour in a copy of the current palette, so the other roles stay as a
        // control would inherit them.
        QPalette stagePalette = palette();
        stagePalette.setColor(QPalette::Window, backdrop);
        setPalette(stagePalette);
        resize(cellSize);
    }

    void place(QWidget* control, QSize size)
    {
        // The stage becomes the parent first, because the geometry is in its coordinates, and it
        // deletes the control later. A 34 by 28 button lands at ((150 - 34) / 2, (64 - 28) / 2) =
        // (58, 18).
        control->setParent(this);
        control->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }
};

struct Control {
    QString name;
    QSize size;
    // Makes a new button without a parent on each call, so no state carries over from one picture
    // to the next. The caller has to give it an owner.
    std::function<QAbstractButton*()> make;
    // Turns the control into its "on" variant; empty when it has none.
    std::function<void(QAbstractButton*)> toggle;
};

std::vector<Control> controls()
{
    // The factory that uses this captures it by value, since the returned functions outlive this
    // call.
    const QColor accent(30, 106, 220);
    return {
        {"WindowToolbarButton", {34, 28},
         [] {
             auto* button = new WindowToolbarButton;
             button->setIcon(playIcon());
             button->updateAppearance();
             return button;
         },
         [](QAbstractButton* button) {
             // The cast relies on the factory in the same entry making this very type. The other
             // toggles that cast do so too, so a factory and its toggle have to be changed
             // together.
             auto* toolbarButton = static_cast<WindowToolbarButton*>(button);
             toolbarButton->setButtonState(WindowToolbarButtonState::toggled);
             // The green checked after the gallery loop belongs to the toggled and playing states
             // together, so both are set before the appearance is updated.
             toolbarButton->setMediaState(WindowToolbarButtonMediaState::playing);
             toolbarButton->updateAppearance();
         }},
        {"EditButton", {70, 26},
         [] {
             auto* button = new EditButton;
             button->setText("Edit");
             return button;
         },
         [](QAbstractButton* button) {
             auto* editButton = static_cast<EditButton*>(button);
             editButton->setEditModeOn(true);
             editButton->updateAppearance();
         }},
        {"ToolBarButton", {110, 30},
         [accent] {
             auto* button = new ToolBarButton;
             button->setText("Watch Now");
             button->setLayerBackgroundColor(accent);
             return button;
         },
         [](QAbstractButton* button) {
             static_cast<ToolBarButton*>(button)->setAlphaType(ToolBarButton::BackgroundAlphaType::low);
         }},
        {"CustomHiglightButton", {120, 30},
         [] {
             auto* button = new CustomHiglightButton;
             button->setText("Trailer");
             button->configure(std::nullopt, playIcon(), true);
             return button;
         },
         [](QAbstractButton* button) {
             static_cast<CustomHiglightButton*>(button)->configure(QColor(0x37, 0x54, 0x3a), playIcon(), true);
         }},
        {"ChromeMediaButton", {36, 36},
         [] {
             auto* button = new ChromeMediaButton;
             button->setIcon(playIcon(QColor(0xe6, 0xe6, 0xe6)));
             button->setHorizontalImagePadding(4);
             button->setVerticalImagePadding(4);
             return button;
         },
         {}},
        {"CustomButton", {110, 30},
         [] {
             auto* button = new CustomButton;
             button->setText("Clear Data");
             return button;
         },
         {}},
        {"CustomAppearanceButton", {100, 26},
         [] {
             auto* button = new CustomAppearanceButton;
             button->setText("Choose");
             return button;
         },
         {}},
        {"CustomBorderedButton", {100, 26},
         [] {
             auto* button = new CustomBorderedButton;
             button->setText("Select All");
             // This control has no on state of its own, so its fourth picture shows it disabled.
             return button;
         },
         [](QAbstractButton* button) { button->setEnabled(false); }},
        {"CustomClickButton", {24, 24},
         [] {
             auto* button = new CustomClickButton;
             button->setIcon(playIcon(Qt::black));
             return button;
         },
         {}},
    };
}

QString artifactPath(const QString& name)
{
    return QDir(test::testArtifactsFolder(QStringLiteral("controls"))).filePath(name + QStringLiteral(".png"));
}

QImage save(QWidget& widget, const QString& name)
{
    // grab() paints the widget and its children without needing a shown window. A failed write is
    // reported, but the picture is still returned and the pixel checks go on.
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(image.save(artifactPath(name))) << name.toStdString();
    return image;
}

// One picture of every button in every state, rows by control, for a person to look at.
void saveSheet(const std::vector<std::pair<QString, std::vector<QImage>>>& rows)
{
    const int labelWidth = 180;
    // Four columns, one for each state, follow the label: 180 + 4 * 150 = 780 wide. Nine controls
    // give 9 * 64 = 576 in height.
    QImage sheet(labelWidth + 4 * cellSize.width(), int(rows.size()) * cellSize.height(), QImage::Format_ARGB32);
    sheet.fill(QColor(60, 60, 60));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    for (size_t row = 0; row < rows.size(); ++row) {
        const int y = int(row) * cellSize.height();
        painter.drawText(QRect(6, y, labelWidth - 6, cellSize.height()), Qt::AlignVCenter, rows[row].first);
        for (size_t column = 0; column < rows[row].second.size(); ++column) {
            // A null picture marks a state the control lacks; its cell stays in the sheet's grey.
            if (!rows[row].second[column].isNull())
                painter.drawImage(QPoint(labelWidth + int(column) * cellSize.width(), y), rows[row].second[column]);
        }
    }
    painter.end();
    EXPECT_TRUE(sheet.save(artifactPath(QStringLiteral("buttons"))));
}

} // namespace

TEST(ControlsGallery, grabsEveryButtonNormalHoveredPressedAndToggled)
{
    std::vector<std::pair<QString, std::vector<QImage>>> rows;
    // Keeps the toggled pictures by control name for the checks after the loop. The names looked
    // up there must match those in controls(), because at() throws on a missing one.
    std::map<QString, QImage> toggled;
    for (const Control& control : controls()) {
        SCOPED_TRACE(control.name.toStdString());
        std::vector<QImage> row;
        for (const QString state : {"normal", "hovered", "pressed", "toggled"}) {
            if (state == "toggled" && !control.toggle) {
                // An empty picture holds the place, so the row still has four columns.
                row.emplace_back();
                continue;
            }
            // A new stage for each state, which deletes its button at the end of the round.
            Stage stage;
            QAbstractButton* button = control.make();
            stage.place(button, control.size);
            // The pointer enters before a press as well, so the pressed picture is that of a
            // button under the pointer.
            if (state == "hovered" || state == "pressed")
                test::enter(button);
            if (state == "pressed")
                test::press(button);
            if (state == "toggled")
                control.toggle(button);
            row.push_back(save(stage, control.name + "-" + state));
            if (state == "toggled")
                toggled[control.name] = row.back();
            // Released after the grab, so that the picture catches the button while it is down.
            if (state == "pressed")
                test::release(button);
        }
        rows.emplace_back(control.name, row);
    }
    saveSheet(rows);

    // A toggled toolbar button while the media plays, left of its icon: its deep green.
    const QPoint toolbarButtonEdge((cellSize.width() - 34) / 2 + 3, cellSize.height() / 2);
    EXPECT_TRUE(colorNear(test::pixel(toggled.at("WindowToolbarButton"), toolbarButtonEdge.x(), toolbarButtonEdge.y()),
                          QColor(0x37, 0x54, 0x3a)));
    // The disabled bordered button draws its border in the desktop's mid grey.
    EXPECT_TRUE(colorNear(test::pixel(toggled.at("CustomBorderedButton"), cellSize.width() / 2, (cellSize.height() - 26) / 2),
                          QColor(128, 128, 128), 8));
}

TEST(ControlsGallery, grabsTheViewsAndPinsTheirColours)
{
    const QColor white(255, 255, 255);

    // Each veil over white content, faded in.
    for (const auto& [type, name, expected] :
         {std::tuple{WindowOverlayType::regular, "WindowOverlayView-regular", QColor(77, 77, 77)},
          std::tuple{WindowOverlayType::pip, "WindowOverlayView-pip", QColor(67, 67, 67)}}) {
        SCOPED_TRACE(name);
        Stage stage(white);
        stage.resize(240, 140);
        auto* label = new QLabel(QStringLiteral("Content"), &stage);
        label->move(90, 60);
        auto* overlay = new WindowOverlayView(stage.rect(), type, &stage);
        overlay->setupAppearance();
        overlay->installClickHandling();
        // A grab during the fade would give a lighter colour than the full veil.
        ASSERT_TRUE(runMainQueueUntil([&] { return overlay->alpha() == 1.0; }));
        const QImage image = save(stage, QString::fromLatin1(name));
        // The corner is well away from the label at (90, 60), so nothing but white lies under the
        // veil. The pip veil leaves it darker than the regular one, 67 against 77.
        EXPECT_TRUE(colorNear(image.pixelColor(5, 5), expected));
    }

    // The spinner in both styles, over white content.
    for (const IndicatorStyle style : {IndicatorStyle::dark, IndicatorStyle::light}) {
        const char* name = style == IndicatorStyle::dark ? "CircularIndicatorView-dark" : "CircularIndicatorView-light";
        SCOPED_TRACE(name);
        Stage stage(white);
        stage.resize(320, 220);
        auto* indicator = new CircularIndicatorView(&stage);
        indicator->setGeometry(stage.rect());
        indicator->setMessage(QStringLiteral("Clearing Data..."));
        indicator->setStyle(style);
        const QImage image = save(stage, QString::fromLatin1(name));
        // The deep ground at alpha 0.5 over white.
        EXPECT_TRUE(colorNear(image.pixelColor(5, 5), QColor(137, 137, 137)));
    }

    // The progress bar at half of 300 points.
    {
        Stage stage;
        stage.resize(320, 20);
        auto* bar = new ProgressIndicatorView(&stage);
        bar->setGeometry(10, 8, 300, 4);
        stage.show();
        bar->setProgress(0.5);
        bar->animateProgress();
        // The bar gets there by animation, so its filled width is polled until it is 0.5 * 300 =
        // 150.
        ASSERT_TRUE(runMainQueueUntil([&] { return bar->progressRect().width() == 150; }));
        const QImage image = save(stage, QStringLiteral("ProgressIndicatorView-half"));
        const QColor accent = bar->palette().color(QPalette::Highlight);
        EXPECT_TRUE(colorNear(image.pixelColor(10, 10), accent));
        // The filled part covers x = 10 to 159, so this is its last column. The next check, at
        // 161, leaves one pixel of slack and finds the stage's own colour, since the unfilled part
        // lets it through.
        EXPECT_TRUE(colorNear(image.pixelColor(159, 10), accent));
        EXPECT_TRUE(colorNear(image.pixelColor(161, 10), QColor(0x27, 0x25, 0x24)));
    }

    // The two backgrounds.
    {
        // Red occurs in neither background, so any spot they leave unpainted stands out.
        Stage stage(QColor(255, 0, 0));
        stage.resize(320, 220);
        auto* popover = new PopOverContenView(&stage);
        popover->setGeometry(10, 10, 140, 200);
        new QLabel(QStringLiteral("Popover"), popover);
        auto* rounded = new RoundedCornersView(&stage);
        rounded->setGeometry(170, 10, 140, 200);
        QPalette windowPalette = rounded->palette();
        windowPalette.setColor(QPalette::Window, QColor(236, 236, 236));
        rounded->setPalette(windowPalette);
        const QImage image = save(stage, QStringLiteral("Backgrounds"));
        // Ten pixels inside the lower right of the popover, which ends at (149, 209), and far from
        // its label.
        EXPECT_TRUE(colorNear(image.pixelColor(140, 200), style::palette::raisedBackground(), 0));
        // The outermost corner pixel of the rounded view must show the red stage, which proves
        // that the corner is cut away. Its centre, (170 + 70, 10 + 100), must have the window
        // colour set above. Neither check allows any tolerance.
        EXPECT_TRUE(colorNear(image.pixelColor(170, 10), QColor(255, 0, 0), 0));
        EXPECT_TRUE(colorNear(image.pixelColor(240, 110), QColor(236, 236, 236), 0));
    }
}
