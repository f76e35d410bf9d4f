#pragma once

#include "LumivastStreamingAppKit/platform/windowing/ParentWindows.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowGeometry.h"

#include <QList>
#include <QPalette>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <functional>
#include <optional>

class QScreen;
class QWidget;

namespace lumivast::platform {

// The rules of WindowGeometry.h applied to Qt windows. Every frame read or written here is
// in y-up coordinates and includes the window manager's decorations; the conversion to Qt's
// coordinates happens inside, through flippedFrame(). A "window" is a top-level widget; a
// "child window" is a top-level widget whose parent widget lies in another window (a tool
// window that belongs to it). Main thread only.

// The height of the primary screen: the line about which both coordinate systems mirror.
double primaryScreenHeight();

Rect screenFrame(const QScreen& screen);
// The part of the screen that windows may use (without panels and docks).
Rect visibleFrame(const QScreen& screen);
// The screen of the active window, else the primary screen; none without screens.
QScreen* mainScreen();
// The visible frame of every screen, in Qt's order (the primary first).
QList<Rect> visibleFrames();

// The window with the window manager's decorations, in Qt's coordinates: Qt's frameGeometry(),
// never smaller than the window itself. Qt measures the decorations once, against the window
// manager's frame around the window; measured while that frame is still being made (1 x 1),
// they come out negative, and Qt's frame of a 360 x 225 window is a point at its corner.
QRect decoratedGeometry(const QRect& frameGeometry, const QRect& geometry);
QRect decoratedGeometry(const QWidget* window);
Rect windowFrame(const QWidget* window);
// The window's frame without the window manager's decorations.
Rect contentFrame(const QWidget* window);
void setWindowFrame(QWidget* window, const Rect& frame);
// Where the window opens again at a frame stored in an earlier run: restorableFrame() on every
// screen, for the window's minimum size. None when the window should take its default frame
// instead (nothing stored, or a frame of no use).
std::optional<Rect> restorableFrame(const std::optional<Rect>& stored, const QWidget* window);
// Opens the window at the content frame stored in an earlier run (windowContentFrame()) when it
// can still be seen, and tells whether it did. The frame is fitted to the screen before the
// window manager adds its decorations; once they are known, the whole window is fitted again,
// so that a window as tall as a smaller screen (a larger scale) keeps its title bar on it.
bool restoreWindowContentFrame(QWidget* window, const std::optional<Rect>& stored);
// The window's frame without the window manager's decorations (Qt's geometry()), in y-up
// coordinates: what a window keeps in the preferences and is given back. Decorations are known
// only once the window is shown, and vary between desktops; a window restored from its frame with
// decorations would grow by them at every start.
Rect windowContentFrame(const QWidget* window);
void setWindowContentFrame(QWidget* window, const Rect& frame);
void setWindowOrigin(QWidget* window, const Point& origin);
// Centres the window, keeping its size, on the main screen's visible frame (a window's
// "center()"). Nothing without a screen.
void centreOnMainScreen(QWidget* window);

// Where a window goes: its frame (y-up, decorations included) and the control or view it opens
// from, which it must not cover (see placedFrame()).
struct WindowPlace {
    Rect frame;
    std::optional<Rect> anchor;
};
// Asked with the size of the window's frame, decorations included once they are known; none
// leaves the window where it is.
using WindowPlaceRule = std::function<std::optional<WindowPlace>(const Size& frameSize)>;

// Puts the window where the rule says, inside the visible frame of the screen that the place
// lies on (placedFrame()), and keeps it there while it shows: again whenever `owner` (the window
// or view it belongs to; may be none) moves or changes size, and once the window manager has put
// its decorations around the window, which may make it taller than it was placed. A later call
// replaces the rule and the owner. The one way secondary windows are placed.
void placeWindow(QWidget* window, QWidget* owner, WindowPlaceRule rule);
// Where a popup (a menu) of `size` opens that asks for its top-left corner at `wanted` (Qt's
// global coordinates) against `anchorView`: the same rule as placeWindow(), in Qt's coordinates.
QPoint popupPosition(const QWidget* anchorView, const QSize& size, const QPoint& wanted);
// The view's rectangle on the screen, y-up.
Rect viewFrameOnScreen(const QWidget* view);

// The first screen, in Qt's order (the primary first), whose frame wholly contains the
// window's frame; none for a window straddling two screens or lying off them.
QScreen* containingScreen(const QWidget* window);

// Gives the window, then each of its child windows, the palette.
void setAppearanceIncludingChildWindows(QWidget* window, const QPalette& appearance);

// Sizes the window relative to the main screen's visible frame (sizeRelativeToScreen), then
// centres it on its screen's visible frame. Nothing without a screen.
void resizeRelativeToMainScreen(QWidget* window, double width, double height);

// A window as accessory windows are placed against it (canBePlacedBelow(), originRelativeTo()):
// its frame, its parent window's (parentWindow(reference)) and the frame of the screen that
// wholly holds that parent.
ReferenceWindow referenceWindow(const QWidget* reference);

// Places a child window beside a view (originBesideView, through placeWindow()), measured
// against the view's window, and keeps it there as the view's window moves. Nothing when the
// view is in no window.
void positionRelativeTo(QWidget* child, QWidget* view);

// Makes `child` a popover of the view (a toolbar button): a frameless, untitled, dark pop-up
// window of the view's window, placed with positionRelativeTo() and shown with the keyboard. A
// click anywhere outside it closes it, a click on the view too (without opening it again), and
// Escape; keys with Control or Alt still reach the view's window (its menu shortcuts, then its
// own keys). The pop-up takes the appearance (the widget kit's dark panel palette). Nothing when
// the view is in no window.
void attachAsVibrantChild(QWidget* child, QWidget* view, const QPalette& appearance);

// One mouse-dragged event of the main window, at the pointer's global position in Qt
// coordinates (QMouseEvent::globalPosition()): see platform::dragFrame(). True when the event
// goes on to the default drag handling.
bool dragFrame(QWidget* window, WindowDragState& state, const QPointF& globalPosition);

// Slides the window to a new origin, keeping its size, within 0.25 s, the main window's resize
// time. A drag that starts meanwhile stops the slide, and so does the next slide.
void slideWindowOrigin(QWidget* window, const Point& origin);
// Slides the window into its screen's visible frame (constrainedFrame). Nothing when the window
// is on no screen.
void constrainFrameToScreen(QWidget* window);

// The edges of a window of this size that lie within `band` pixels of a point in it (Qt's
// coordinates of the window); none in the middle.
Qt::Edges edgesNear(const QSize& size, const QPointF& position, int band);

// Makes the view fill its parent widget with no margin, through a grid layout that this
// function puts on the parent; views pinned to the same parent overlap. False, and nothing
// changed, when the view has no parent or the parent already has a layout of another kind.
bool pinToSuperviewEdges(QWidget* view);

// Whether the field is its window's focus widget: the one that has, or gets when the window is
// activated, the keyboard focus.
bool hasKeyboardFocus(const QWidget* field);

} // namespace lumivast::platform
