#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "LumivastStreamingAppKit/widgets/style/ApplicationLook.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast::style {

namespace mediaButton {
const MediaButton standard{
    .background = QColor(0x3b, 0x3a, 0x39),
    .hoverBackground = QColor(0x4f, 0x4e, 0x4d),
    .pressedAlpha = 0.8,
    .title = QColor(0xe6, 0xe6, 0xe6),
    .pressedTitle = QColor(0x66, 0x66, 0x66),
};
}

namespace highlightButton {
const HighlightButton standard{
    .tint = bodyText(),
    .hoverTint = white(),
    .hoverFill = hoverFill(),
    .pressedFill = QColor(0x2b, 0x2b, 0x2b),
    .hoverAlpha = 0.8,
    .borderWidth = 1,
    .cornerRadius = 6,
};
}

namespace editButton {
const EditButton standard{
    .tint = grey(188),
    .hoverTint = white(),
    .hoverFill = hoverFill(),
    .editingTitle = white(),
    .editingFill = grey(76),
    .editingHoverFill = grey(60),
    .borderWidth = 1,
    .cornerRadius = 6,
    .fontPixelSize = 13,
};
}

namespace fieldButton {
const FieldButton address{
    .background = grey(255, 0.3),
    .title = grey(245),
    .cornerRadius = 4,
    .fontPixelSize = 13,
};
}

namespace outlinedButton {
const OutlinedButton standard{
    .border = gray(),
    .title = white(),
    .hoverFill = QColor::fromRgbF(0.937f, 0.941f, 0.945f),
    .hoverTitle = black(),
    .borderWidth = 1,
    .cornerRadius = 4,
    .fontPixelSize = 15,
    .fontWeight = QFont::Medium,
};
}

namespace toolbarButton {
const ToolbarButton standard{
    .playingFill = QColor(0x37, 0x54, 0x3a),
    .pausedFill = QColor(0x54, 0x4a, 0x37),
    .hoverFill = QColor::fromRgbF(0.27f, 0.27f, 0.27f, 0.85f),
    .cornerRadius = 6,
};
}

namespace bar {
const Bar channelSelector{
    .background = grey(30, 0.96),
    .topLine = grey(255, 0.08),
};
}

namespace windowVeil {
const WindowVeil standard{
    .regular = QColor::fromRgbF(0, 0, 0, 0.7f),
    .dark = QColor(30, 30, 30, 204),
};
}

namespace busyIndicator {
const BusyIndicator standard{
    .dimming = dimming(),
    .darkPanelBottom = panelShade(),
    .darkPanelTop = panelLight(),
    .lightPanel = QColor(107, 107, 107),
    .lightPanelRadius = 6,
    .arc = white(),
    .message = white(),
};
}

namespace rangeSlider {
const RangeSlider standard{
    .line = QColor::fromRgbF(0.78f, 0.78f, 0.78f),
    .selection = QColor::fromRgbF(0.231f, 0.6f, 0.988f),
};
}

namespace navigationBar {
const NavigationBar standard{
    .background = black(),
    .tint = white(),
};
}

QPalette vibrantDarkAppearance()
{
    // The program's palette over a translucent window ground.
    QPalette palette = applicationPalette();
    const QColor background = withAlpha(sheetBackground(), 235 / 255.0);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, background);
    return palette;
}

QColor presentationDimming()
{
    return QColor::fromRgbF(0, 0, 0, 0.6f);
}

namespace overlayPanel {
const OverlayPanel volume{
    .background = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f),
    .cornerRadius = 6,
};
const OverlayPanel pipControls{
    .background = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.6f),
    .cornerRadius = 6,
};
}

namespace levelSlider {
const LevelSlider standard{
    .track = controlEdge(),
    .fill = accent(),
};
}

namespace cleanerPanel {
const CleanerPanel standard{
    .gradientBottom = panelShade(),
    .gradientTop = panelLight(),
    .text = white(),
    .checkCircle = white(),
    .checkMark = black(),
};
}

namespace button {
const ButtonSheet pipClose{
    .kind = ButtonSheet::Kind::toolButton,
    .normal = {.text = white(), .background = QColor(0, 0, 0, 140), .cornerRadius = 14, .fontPixelSize = 14},
    .hover = SheetRule{.background = QColor(0, 0, 0, 200)},
};
}

namespace windowToolBar {
const WindowToolBar standard{
    .sheet = {.background = toolbarBackground(), .bottomLine = toolbarSeparator(), .spacing = 4, .padding = QMargins(10, 5, 10, 5)},
    .tint = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f),
};
}

namespace onboardingPage {
const OnboardingPage standard{
    .windowBackground = onboardingBackground(),
    .backgroundFirst = panelShade(),
    .backgroundSecond = QColor::fromRgbF(0.18f, 0.184f, 0.192f),
    .streamingSitesBackgroundSecond = panelLight(),
    .sliderTrack = lightGray(),
    .sliderKnob = QColor::fromRgbF(0.804f, 0.804f, 0.808f),
    .mockMenuBar = QColor::fromRgbF(0.184f, 0.169f, 0.169f),
    .windowClose = QColor(255, 69, 58),
    .windowMinimize = QColor(255, 204, 0),
    .windowFullscreen = QColor(40, 205, 65),
    .brightnessVeil = withAlpha(black(), 0.7),
    .title = {.text = white(), .background = clear()},
    .subtitle = {.text = QColor(255, 255, 255, 170), .background = clear()},
    .settingLabel = {.text = QColor(255, 255, 255, 200), .background = clear()},
    .arrowButton = {.kind = ButtonSheet::Kind::toolButton, .normal = {.background = clear()}},
    .getStartedButton = {
        .normal = {.text = onboardingBackground(), .background = white(), .cornerRadius = 8, .fontPixelSize = 13, .fontWeight = 600},
        .pressed = SheetRule{.background = QColor(0xd6, 0xd6, 0xd6)},
    },
    .termsLink = {
        .normal = {.text = QColor(255, 255, 255, 150), .background = clear(), .fontPixelSize = 11, .underline = true},
        .hover = SheetRule{.text = white()},
    },
    .skyTop = QColor(255, 140, 90),
    .skyMiddle = QColor(250, 205, 120),
    .sun = QColor(255, 236, 170),
    .farHills = QColor(70, 110, 150),
    .nearHills = QColor(40, 80, 90),
};
}

namespace messageSheet {
const MessageSheet standard{
    .background = sheetBackground(),
    .title = white(),
    .body = bodyText(),
    .buttonFill = sheetButtonFill(),
    .closeButton = {
        .kind = ButtonSheet::Kind::toolButton,
        .normal = {.text = bodyText(), .fontPixelSize = 18},
        .hover = SheetRule{.text = white()},
    },
    .notes = {.text = bodyText(), .scrollBar = {.width = 10, .handle = scrollerHandle(), .handleRadius = 4, .handleMinHeight = 24}},
    .notesDocument = {.body = bodyText(), .link = white()},
};
}

namespace scrollBar {
const ScrollBarSheet light{
    .width = 10,
    .margin = QMargins(0, 2, 2, 2),
    .handle = QColor(255, 255, 255, 120),
    .handleRadius = 3,
    .handleMinHeight = 24,
    .page = clear(),
};
}

namespace mediaControlBar {
const MediaControlBar standard{
    .background = controlBarBackground(),
    .playButton = playing(),
    .closeButton = warning(),
    .title = white(),
    .siteName = grey(255, 0.6),
    .separator = grey(128, 0.8),
};
}

namespace player {
const Player standard{
    .background = videoBackground(),
    .message = text(),
    .controlsPanel = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.4f),
    .controlsPanelRadius = 6,
    .controlsWindow = QColor(38, 38, 38),
    .controlButton = clear(),
    .time = text(),
};
}

namespace webPageView {
const WebPageView standard{
    .container = QColor::fromRgbF(0.15f, 0.15f, 0.15f, 1.0f),
    .loadingPage = clear(),
    .loadedPage = webPageBackground(),
};
}

} // namespace lumivast::style
