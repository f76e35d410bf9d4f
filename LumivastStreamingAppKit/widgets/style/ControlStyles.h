#pragma once

#include "LumivastStreamingAppKit/widgets/style/StyleSheet.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace lumivast::style {

// The looks of the buttons, bars, overlays, player and web panels and onboarding pages: one
// typed struct per kind of widget, and each of its variants a function named after it that
// returns the one instance, made when first asked for. A widget takes its struct by reference
// and draws from it; every colour in it is a role of the palette.

// A round media button of the player and mini-browser controls.
struct MediaButton {
    QColor background;
    QColor hoverBackground;
    qreal pressedAlpha = 1.0; // of the hover colour, while the button is down
    QColor title;
    QColor pressedTitle;
};
namespace mediaButton {
const MediaButton& standard();
}

// An outlined button that fills while the pointer is over it, or a filled one when given a colour.
struct HighlightButton {
    QColor tint; // border and title at rest
    QColor hoverTint;
    QColor hoverFill;
    QColor pressedFill;
    qreal hoverAlpha = 1.0; // of a given fill, while the pointer is over it
    int borderWidth = 0;
    int cornerRadius = 0;
};
namespace highlightButton {
const HighlightButton& standard();
}

// The toolbar's Edit/Done button: outlined at rest, filled while editing.
struct EditButton {
    QColor tint;
    QColor hoverTint;
    QColor hoverFill;
    QColor editingTitle;
    QColor editingFill;
    QColor editingHoverFill;
    int borderWidth = 0;
    int cornerRadius = 0;
    int fontPixelSize = 0;
};
namespace editButton {
const EditButton& standard();
}

// A filled button that reads as a text field.
struct FieldButton {
    QColor background;
    QColor title;
    int cornerRadius = 0;
    int fontPixelSize = 0;
};
namespace fieldButton {
const FieldButton& address();
}

// An outlined button whose colours turn over while the pointer is over it.
struct OutlinedButton {
    QColor border;
    QColor title;
    QColor hoverFill;
    QColor hoverTitle;
    int borderWidth = 0;
    int cornerRadius = 0;
    int fontPixelSize = 0;
    QFont::Weight fontWeight = QFont::Normal;
};
namespace outlinedButton {
const OutlinedButton& standard();
}

// A window toolbar's button: tinted by the media state when toggled, filled under the pointer.
struct ToolbarButton {
    QColor playingFill;
    QColor pausedFill;
    QColor hoverFill;
    int cornerRadius = 0;
};
namespace toolbarButton {
const ToolbarButton& standard();
}

// A bar's fill and the line along its top edge.
struct Bar {
    QColor background;
    QColor topLine;
};
namespace bar {
const Bar& channelSelector();
}

// The veil over a window while something is shown in front of it.
struct WindowVeil {
    QColor regular;
    QColor dark;
};
namespace windowVeil {
const WindowVeil& standard();
}

// A busy indicator: the dimmed view, its panel (a gradient when dark, a rounded fill when
// light), the turning arc and the message under it.
struct BusyIndicator {
    QColor dimming;
    QColor darkPanelBottom;
    QColor darkPanelTop;
    QColor lightPanel;
    int lightPanelRadius = 0;
    QColor arc;
    QColor message;
};
namespace busyIndicator {
const BusyIndicator& standard();
}

// A range slider's line and the part of it between the knobs.
struct RangeSlider {
    QColor line;
    QColor selection;
};
namespace rangeSlider {
const RangeSlider& standard();
}

// A navigation bar: its fill and the colour of its title and buttons.
struct NavigationBar {
    QColor background;
    QColor tint;
};
namespace navigationBar {
const NavigationBar& standard();
}

// The dark look of tool panels, pop-ups and their windows, as a palette.
QPalette vibrantDarkAppearance();

// A rounded panel floating over the player.
struct OverlayPanel {
    QColor background;
    int cornerRadius = 0;
};
namespace overlayPanel {
const OverlayPanel& volume();
const OverlayPanel& pipControls();
}

// A level slider drawn as a bar: the whole track and the filled part.
struct LevelSlider {
    QColor track;
    QColor fill;
};
namespace levelSlider {
const LevelSlider& standard();
}

// The cache cleaner's panel: its gradient, its text and the finished check mark.
struct CleanerPanel {
    QColor gradientBottom;
    QColor gradientTop;
    QColor text;
    QColor checkCircle;
    QColor checkMark;
};
namespace cleanerPanel {
const CleanerPanel& standard();
}

namespace button {
// The round close button over the picture-in-picture video.
const ButtonSheet& pipClose();
}

// The window's tool bar: its sheet and the tint of its icons.
struct WindowToolBar {
    ToolBarSheet sheet;
    QColor tint;
};
namespace windowToolBar {
const WindowToolBar& standard();
}

// The onboarding pages: their grounds, the drawn window and slider, the texts and buttons.
struct OnboardingPage {
    QColor windowBackground;
    QColor backgroundFirst;
    QColor backgroundSecond;
    QColor streamingSitesBackgroundSecond;
    QColor sliderTrack;
    QColor sliderKnob;
    QColor mockMenuBar;
    QColor windowClose;
    QColor windowMinimize;
    QColor windowFullscreen;
    QColor brightnessVeil;
    SheetRule title;
    SheetRule subtitle;
    SheetRule settingLabel;
    ButtonSheet arrowButton;
    ButtonSheet getStartedButton;
    ButtonSheet termsLink;
};
namespace onboardingPage {
const OnboardingPage& standard();
}

// A message sheet (what's new, a pop-up message): its ground, its texts and its buttons.
struct MessageSheet {
    QColor background;
    LabelText pageTitle; // what's new
    LabelText title;     // a pop-up message's
    LabelText body;
    QColor buttonFill;
    ButtonSheet closeButton;
    TextBrowserSheet notes;
    DocumentSheet notesDocument;
};
namespace messageSheet {
const MessageSheet& standard();
}

namespace scrollBar {
// A thin light handle for the dark grids.
const ScrollBarSheet& light();
}

// A bar of media controls over a web video or in the mini browser: its ground, the round play
// and close buttons, the title, the site's name and the line between them.
struct MediaControlBar {
    QColor background;
    QColor playButton;
    QColor closeButton;
    LabelText title;
    LabelText siteName;
    QColor separator;
};
namespace mediaControlBar {
const MediaControlBar& standard();
}

// The local player: its ground, its message text, and its controls' panel (drawn over the
// video, or the ground of a window of their own) with clear buttons and light times.
struct Player {
    QColor background;
    QColor message;
    QColor controlsPanel;
    int controlsPanelRadius = 0;
    QColor controlsWindow;
    QColor controlButton;
    QColor time;
};
namespace player {
const Player& standard();
}

// A web page's view: the grey that shows while a page loads transparent over it, and the
// page's own ground once it has loaded.
struct WebPageView {
    QColor container;
    QColor loadingPage;
    QColor loadedPage;
};
namespace webPageView {
const WebPageView& standard();
}

} // namespace lumivast::style
