#pragma once

#include <QColor>

namespace lumivast::style {

// The program's colours, each named by the role it plays. A look asks for a role ("the raised
// ground", "secondary text"), never for a number, so a role is changed in one place and a
// screen cannot drift a few levels away from its neighbours. These are all the colours of the
// interface; a look that needs one more shade takes a role with an alpha (withAlpha) instead.
// A few roles serve one place only: their colour is that place's own, and folding it into a
// general role a few levels or a hue away changes what the user sees there.
namespace palette {

// ---- Grounds, from the darkest up

// Behind a video or a picture where the frame does not cover, and the window's own ground
// while its content loads.
QColor mediaBackground();
// Below the page: the catalogue's home page, the toolbar's bottom line, the deepest veils.
QColor deepBackground();
// A window's page, a field's inside, the channel selector's panes, the player's bars.
QColor pageBackground();
// What floats over the page: sheets, popovers, dialogs, the media control bar.
QColor raisedBackground();
// A filled control or tile resting on a ground: a button, an icon's place, a poster's place.
QColor controlFill();
// A filled control under the pointer, pressed or chosen; a sheet's filled button.
QColor hoverFill();
// A line between rows, tabs or sections.
QColor separator();
// A web page's own ground before it paints, and a light fill a dark title reads on.
QColor lightBackground();
// Nothing: a control that draws no fill.
QColor clear();
// Under what is lifted, slides or lies behind a veil; taken with an alpha.
QColor shadow();

// ---- Edges and marks

// The edge of a control (a box, a field, a button, a groove, a scroll bar's handle): at least 3:1
// against each dark ground (the page, the raised ground, the deep ground), or the user cannot
// tell that the control is there.
QColor controlEdge();
// A light control part: a pressed light fill, a slider's track, a scroll handle under the pointer.
QColor lightFill();
// What is disabled or held down: a disabled control's edges and texts, a pressed title.
QColor dimmed();
// A bordered button's edge and title while it is disabled: the desktop's mid grey, lighter than
// dimmed so a disabled choice still reads as a button on the raised ground.
QColor disabledBorder();
// A light mark on a dark tile or picture: a channel tile's edit and delete icons at rest, the
// knobs of the onboarding's drawn sliders.
QColor lightMark();
// An outlined button under the pointer, a dark title on it: a touch short of white, so the
// button does not flash.
QColor lightHoverFill();

// ---- Text on the dark grounds

QColor text();
// Running text: bodies, titles of tiles, notes.
QColor bodyText();
// Text a step back: descriptions, sites' names, section titles, tints of icons. Reads at 4.5:1.
QColor softText();
// Details and placeholders; still 4.5:1 on the raised ground and on the deep one.
QColor secondaryText();
// Text on a light fill.
QColor textOnLight();

// ---- Accents

// Links, an active slider's part, the edit-icon button, the default button's edge.
QColor accent();
// What is chosen or has the keyboard, and a filled button with a white title: selected text and
// menu entries (white on it reads at 4.7:1), the focus ring (3.1:1 on the raised ground).
QColor selection();
// A film's badge beside a series'.
QColor secondaryAccent();
// A series' badge, small bold text on the suggestion list: a softer blue than the accent, light
// enough to read at 4.5:1 on the list and on its highlighted row.
QColor seriesAccent();
// The chosen span of a range slider.
QColor rangeSelection();
// A form's confirming button (the channel editor's Save), a white title on it; darker under the
// pointer.
QColor confirmFill();
QColor confirmHoverFill();
// A deleting button under the pointer, a white title on it: the danger red darkened.
QColor dangerHoverFill();
// What a user keeps of a title: a saved title's bookmark button and the title page's watch
// buttons, a white mark on it.
QColor titleAction();
// A tool that holds a choice of the user's (Discover's filter button while a filter is stored).
QColor toolInUse();
// A row whose own menu is open, its white text on it.
QColor rowWithMenu();
// A toolbar button toggled by the media's state: deep shades of playing and paused, the
// toolbar's light icon on them.
QColor playingToggle();
QColor pausedToggle();
// Media playing; the green of a window's full-screen button.
QColor playing();
// Media paused, a score's tag, the yellow of a window's minimise button.
QColor paused();
// Close, delete, a failure: the red of a window's close button.
QColor danger();
// Work not stored yet: a store that cannot keep what the user did, said short of a failure's red.
QColor warning();

} // namespace palette

// A role at the given opacity (0 to 1).
QColor withAlpha(QColor color, qreal alpha);

} // namespace lumivast::style
