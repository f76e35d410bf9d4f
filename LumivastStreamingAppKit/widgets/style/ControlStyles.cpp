/*
 * Fills in the look structs that widgets draw from, pairing palette roles with radii, sizes and
 * opacities. A look function builds a function-local static on its first call and hands out a
 * const reference to it, so the reference stays good while the program runs and no caller owns or
 * frees it. The roles are read during that first call, so a palette value that changed later would
 * not reach a look already built. Fields a designated initialiser leaves out keep the struct's
 * defaults, and those named must follow the order of declaration. The dark palette at
 * vibrantDarkAppearance() differs: it is built anew and returned by value.
 */
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "LumivastStreamingAppKit/widgets/style/ApplicationLook.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast::style {

using namespace palette;

namespace mediaButton {
const MediaButton& standard()
{
    // pressedAlpha thins hoverBackground, not background, so a new hover colour also changes how
    // the button looks while down.
    static const MediaButton look{
        .background = controlFill(),
        .hoverBackground = hoverFill(),
        .pressedAlpha = 0.8,
        .title = bodyText(),
        .pressedTitle = dimmed(),
    };
    return look;
}
} // namespace mediaButton

namespace highlightButton {
const HighlightButton& standard()
{
    // hoverAlpha matters to a button that was given its own fill; an outlined one goes from
    // hoverFill to pressedFill instead. Without the value here the struct's 1.0 would leave a
    // given fill unchanged under the pointer.
    static const HighlightButton look{
        .tint = bodyText(),
        .hoverTint = text(),
        .hoverFill = controlFill(),
        .pressedFill = raisedBackground(),
        .hoverAlpha = 0.8,
        .borderWidth = 1,
        .cornerRadius = 6,
    };
    return look;
}
} // namespace highlightButton

namespace editButton {
const EditButton& standard()
{
    // The two states trade fills: editing rests on hoverFill() and moves to controlFill() under
    // the pointer, which is also the hover fill outside editing. A change to one of the three
    // fills should keep rest and hover distinct in both states.
    static const EditButton look{
        .tint = softText(),
        .hoverTint = text(),
        .hoverFill = controlFill(),
        .editingTitle = text(),
        .editingFill = hoverFill(),
        .editingHoverFill = controlFill(),
        .borderWidth = 1,
        .cornerRadius = 6,
        .fontPixelSize = 13,
    };
    return look;
}
} // namespace editButton

namespace fieldButton {
const FieldButton& address()
{
    // The ground is the text's own colour at 0.3, so title and ground shift together when that
    // role changes.
    static const FieldButton look{
        .background = withAlpha(text(), 0.3),
        .title = text(),
        .cornerRadius = 4,
        .fontPixelSize = 13,
    };
    return look;
}
} // namespace fieldButton

namespace outlinedButton {
const OutlinedButton& standard()
{
    // hoverFill and hoverTitle belong together: the fill turns light, so the title has to leave
    // text() for textOnLight() at the same moment to stay readable.
    static const OutlinedButton look{
        .border = controlEdge(),
        .title = text(),
        .hoverFill = lightHoverFill(),
        .hoverTitle = textOnLight(),
        .borderWidth = 1,
        .cornerRadius = 4,
        .fontPixelSize = 15,
        .fontWeight = QFont::Medium,
    };
    return look;
}
} // namespace outlinedButton

namespace toolbarButton {
const ToolbarButton& standard()
{
    // The hover fill is slightly see-through at 0.85, while the two media state fills are taken
    // from their roles as they stand.
    static const ToolbarButton look{
        .playingFill = playingToggle(),
        .pausedFill = pausedToggle(),
        .hoverFill = withAlpha(hoverFill(), 0.85),
        .cornerRadius = 6,
    };
    return look;
}
} // namespace toolbarButton

namespace bar {
const Bar& channelSelector()
{
    // Both colours carry an alpha, so what lies behind the bar shows through faintly, and the top
    // line at 0.08 is a hint of the text colour rather than a full rule.
    static const Bar look{
        .background = withAlpha(pageBackground(), 0.96),
        .topLine = withAlpha(text(), 0.08),
    };
    return look;
}
} // namespace bar

namespace windowVeil {
const WindowVeil& standard()
{
    static const WindowVeil look{
        .regular = withAlpha(shadow(), 0.7),
        .dark = withAlpha(deepBackground(), 0.8),
    };
    return look;
}
} // namespace windowVeil

namespace busyIndicator {
const BusyIndicator& standard()
{
    // The dark fields and the light ones are alternatives: the gradient runs from pageBackground()
    // at the bottom to raisedBackground() at the top, and lightPanelRadius goes with lightPanel.
    // arc and message serve both, so they must read on either panel.
    static const BusyIndicator look{
        .dimming = withAlpha(deepBackground(), 0.5),
        .darkPanelBottom = pageBackground(),
        .darkPanelTop = raisedBackground(),
        .lightPanel = dimmed(),
        .lightPanelRadius = 6,
        .arc = text(),
        .message = text(),
    };
    return look;
}
} // namespace busyIndicator

namespace rangeSlider {
const RangeSlider& standard()
{
    static const RangeSlider look{
        .line = softText(),
        .selection = rangeSelection(),
    };
    return look;
}
} // namespace rangeSlider

namespace navigationBar {
const NavigationBar& standard()
{
    static const NavigationBar look{
        .background = mediaBackground(),
        .tint = text(),
    };
    return look;
}
} // namespace navigationBar

// Starts from a copy of the program's palette and replaces the Window role, so text, buttons and
// the other roles stay as applicationPalette() gives them. The result belongs to the caller, who
// may change it freely.
QPalette vibrantDarkAppearance()
{
    // The program's palette over a translucent window ground.
    QPalette palette = applicationPalette();
    // The divisor must stay a floating-point number: 235 / 255.0 is about 0.92, while 235 / 255 in
    // integers would be 0 and leave the ground fully transparent.
    const QColor background = withAlpha(raisedBackground(), 235 / 255.0);
    // Qt keeps a separate colour for each group, so setting one alone would make the ground change
    // when the window loses focus or is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, background);
    return palette;
}

namespace overlayPanel {
const OverlayPanel& volume()
{
    static const OverlayPanel look{
        .background = controlFill(),
        .cornerRadius = 6,
    };
    return look;
}
const OverlayPanel& pipControls()
{
    // Thinned to 0.6 so that the video stays visible behind the controls; the volume panel takes
    // its role unthinned.
    static const OverlayPanel look{
        .background = withAlpha(deepBackground(), 0.6),
        .cornerRadius = 6,
    };
    return look;
}
} // namespace overlayPanel

namespace levelSlider {
const LevelSlider& standard()
{
    static const LevelSlider look{
        .track = controlEdge(),
        .fill = accent(),
    };
    return look;
}
} // namespace levelSlider

namespace cleanerPanel {
const CleanerPanel& standard()
{
    // The check mark lies on a circle in the text's light colour, hence textOnLight(); changing
    // one of the pair means looking at the other.
    static const CleanerPanel look{
        .gradientBottom = pageBackground(),
        .gradientTop = raisedBackground(),
        .text = text(),
        .checkCircle = text(),
        .checkMark = textOnLight(),
    };
    return look;
}
} // namespace cleanerPanel

namespace button {
const ButtonSheet& pipClose()
{
    // A radius of 14 gives a full circle on a button 28 pixels square, so the radius has to follow
    // if the button's size changes. The hover rule names just a background, which deepens from
    // 0.55 to 0.8.
    static const ButtonSheet look{
        .kind = ButtonSheet::Kind::toolButton,
        .normal = {.text = text(), .background = withAlpha(shadow(), 0.55), .cornerRadius = 14, .fontPixelSize = 14},
        .hover = SheetRule{.background = withAlpha(shadow(), 0.8)},
    };
    return look;
}
} // namespace button

namespace windowToolBar {
const WindowToolBar& standard()
{
    // QMargins counts left, top, right, bottom: 10 pixels at the sides, 5 above and below.
    static const WindowToolBar look{
        .sheet = {.background = pageBackground(), .bottomLine = deepBackground(), .spacing = 4, .padding = QMargins(10, 5, 10, 5)},
        .tint = softText(),
    };
    return look;
}
} // namespace windowToolBar

namespace onboardingPage {
// The texts sit on clear grounds so the page's own colours show behind them, and their rank comes
// from thinning one role: title full, setting label 0.78, subtitle 0.67, terms link 0.59 until the
// pointer brings it to full. The get-started button turns the scheme round, with the page's ground
// as its text colour on a light fill. streamingSitesBackgroundSecond matches backgroundSecond but
// is a field of its own, so that page can change alone.
const OnboardingPage& standard()
{
    // The drawn window's buttons take the red, yellow and green a desktop's title bar shows.
    static const OnboardingPage look{
        .windowBackground = pageBackground(),
        .backgroundFirst = pageBackground(),
        .backgroundSecond = raisedBackground(),
        .streamingSitesBackgroundSecond = raisedBackground(),
        .sliderTrack = lightFill(),
        .sliderKnob = lightMark(),
        .mockMenuBar = raisedBackground(),
        .windowClose = danger(),
        .windowMinimize = paused(),
        .windowFullscreen = playing(),
        .brightnessVeil = withAlpha(shadow(), 0.7),
        .title = {.text = text(), .background = clear()},
        .subtitle = {.text = withAlpha(text(), 0.67), .background = clear()},
        .settingLabel = {.text = withAlpha(text(), 0.78), .background = clear()},
        .arrowButton = {.kind = ButtonSheet::Kind::toolButton, .normal = {.background = clear()}},
        .getStartedButton = {
            .normal = {.text = pageBackground(), .background = lightBackground(), .cornerRadius = 8, .fontPixelSize = 13, .fontWeight = 600},
            .pressed = SheetRule{.background = bodyText()},
        },
        .termsLink = {
            .normal = {.text = withAlpha(text(), 0.59), .background = clear(), .fontPixelSize = 11, .underline = true},
            .hover = SheetRule{.text = text()},
        },
    };
    return look;
}
} // namespace onboardingPage

namespace messageSheet {
const MessageSheet& standard()
{
    // Two units meet here: LabelText sizes are in points, sheet sizes in pixels. At 96 dots per
    // inch the 12-point body comes to 16 pixels, so numbers can't be moved between the two kinds
    // unchanged.
    static const MessageSheet look{
        .background = raisedBackground(),
        .pageTitle = {.color = text(), .pointSize = 20, .bold = true},
        .title = {.color = text(), .pointSize = 17, .bold = true},
        .body = {.color = bodyText(), .pointSize = 12},
        .buttonFill = hoverFill(),
        .closeButton = {
            .kind = ButtonSheet::Kind::toolButton,
            .normal = {.text = bodyText(), .fontPixelSize = 18},
            .hover = SheetRule{.text = text()},
        },
        .notes = {.text = bodyText(), .scrollBar = {.width = 10, .handle = hoverFill(), .handleRadius = 4, .handleMinHeight = 24}},
        .notesDocument = {.body = bodyText(), .link = text()},
    };
    return look;
}
} // namespace messageSheet

namespace scrollBar {
const ScrollBarSheet& light()
{
    // The margins leave a gap of 2 above, right and below but none at the left. handleMinHeight
    // keeps the handle large enough to grab when a long grid would shrink it to a sliver.
    static const ScrollBarSheet look{
        .width = 10,
        .margin = QMargins(0, 2, 2, 2),
        .handle = withAlpha(text(), 0.47),
        .handleRadius = 3,
        .handleMinHeight = 24,
        .page = clear(),
    };
    return look;
}
} // namespace scrollBar

namespace mediaControlBar {
const MediaControlBar& standard()
{
    static const MediaControlBar look{
        .background = raisedBackground(),
        .playButton = playing(),
        .closeButton = danger(),
        .title = {.color = text(), .pointSize = 12, .bold = true},
        .siteName = {.color = withAlpha(text(), 0.6), .pointSize = 10},
        .separator = withAlpha(controlEdge(), 0.8),
    };
    return look;
}
} // namespace mediaControlBar

namespace player {
const Player& standard()
{
    // controlsPanel is thinned to 0.4 because it lies over the video; controlsWindow takes its
    // place as the ground when the controls have their own window.
    static const Player look{
        .background = mediaBackground(),
        .message = text(),
        .controlsPanel = withAlpha(hoverFill(), 0.4),
        .controlsPanelRadius = 6,
        .controlsWindow = raisedBackground(),
        .controlButton = clear(),
        .time = text(),
    };
    return look;
}
} // namespace player

namespace webPageView {
const WebPageView& standard()
{
    // loadingPage has to be clear, or the container's colour would not show through while the page
    // loads.
    static const WebPageView look{
        .container = raisedBackground(),
        .loadingPage = clear(),
        .loadedPage = lightBackground(),
    };
    return look;
}
} // namespace webPageView

} // namespace lumivast::style
