/*
 * Changes how a top-level window shows in the taskbar and on workspaces, and finds out who has the
 * keyboard, by talking to the X server over Qt's own connection. Both setters take the same path:
 * get the connection, look up atoms by name, test whether a window manager looks after the window,
 * then either send it a request through the root window or edit the property directly. The
 * keyboard query walks from the focused window up through its parents. No state is kept between
 * calls, so each call asks the server afresh and waits for its replies. Off X11 the connection is
 * null and the public functions return early.
 */
#include "LumivastStreamingAppKit/platform/windowing/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace lumivast::platform {

namespace {

// xcb allocates replies with malloc, so they must go back through free(), not delete. unique_ptr
// skips the deleter for null, which is what a failed request yields.
struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Waits for a round trip to the server. The 0 (only_if_exists) makes the server create a name it
// does not know yet, so XCB_ATOM_NONE comes back only when the request itself fails.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // A window that is mapped inside an unmapped parent is reported as unviewable, not unmapped,
    // and counts as mapped here.
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

// The geometry reply also names the root of the window's screen, which matters on a server with
// several screens. A window that no longer exists gives XCB_WINDOW_NONE.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Sends a client message about `window` to the root, not to the window itself: the window manager
// listens there. The meaning of the five data words depends on `type`.
void sendToWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data)
{
    const xcb_window_t root = rootOf(connection, window);
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    // The substructure masks choose who receives the event: clients that selected them on the
    // root, as a window manager does. With an empty mask it would go to the client that created
    // the root instead.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void askWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state, xcb_atom_t hint, bool add)
{
    // _NET_WM_STATE_ADD or _REMOVE, the hint, no second hint, a request from an application.
    sendToWindowManager(connection, window, state, {add ? 1u : 0u, hint, 0, 1, 0});
}

// Reads the whole state list, drops the hint wherever it occurs and appends it once when adding,
// so the other states survive and repeated calls leave no duplicates. With states A, hint, B,
// adding writes A, B, hint and removing writes A, B.
void rewriteProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state, xcb_atom_t hint, bool add)
{
    std::vector<xcb_atom_t> atoms;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A window without the property answers with type none and format 0, so the list starts empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes are 3 atoms of 4 bytes. The 1024 in the request counts
        // 32-bit units instead.
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) {
            if (values[i] != hint)
                atoms.push_back(values[i]);
        }
    }
    if (add)
        atoms.push_back(hint);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
}

// A window's CARDINAL property; none when it has none.
std::optional<uint32_t> cardinalProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    if (window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE)
        return std::nullopt;
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // The type, format and length are checked before the value is read, because a property of
    // another type comes back as a reply without a value.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) < int(sizeof(uint32_t)))
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

// The connection Qt holds; none off X11.
xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_connection_t* x11Connection(QWidget* window)
{
    // A null widget or one embedded in another gives null, so the setters leave it alone; the
    // states apply to top-level windows.
    return window && window->isWindow() ? x11Connection() : nullptr;
}

bool isOwnWindow(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    // handle() is tested first because winId() would create a native window for a QWindow that has
    // none yet.
    return std::any_of(windows.begin(), windows.end(),
                       [id](const QWindow* window) { return window->handle() && xcb_window_t(window->winId()) == id; });
}

// The window and those it is inside, up to the root: a focused native child (a video's) belongs
// to the program whose window holds it.
bool isInsideOwnWindow(xcb_connection_t* connection, xcb_window_t id)
{
    // Bounds the walk at 32 levels, each costing a round trip, so a deep or changing tree cannot
    // hold the caller for long.
    for (int depth = 0; depth < 32 && id != XCB_WINDOW_NONE; ++depth) {
        if (isOwnWindow(id))
            return true;
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
        // A parent equal to the root means that `id` was the outermost window and has already been
        // compared, so no window of this program holds the focus.
        if (!tree || tree->parent == tree->root)
            return false;
        id = tree->parent;
    }
    return false;
}

// A running EWMH window manager puts the id of a window of its own in this root property.
// XCB_WINDOW_NONE stands for no such manager, which isManaged() relies on.
xcb_window_t windowManagerWindow(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Whether a window manager looks after the window's states: the window is mapped and a window
// manager runs. Otherwise the window's properties are its states, and are written.
bool isManaged(xcb_connection_t* connection, xcb_window_t window)
{
    return isMapped(connection, window) && windowManagerWindow(connection, rootOf(connection, window)) != XCB_WINDOW_NONE;
}

// Sets or clears one _NET_WM_STATE hint: asked of the window manager for a managed window,
// written into the property of any other (Qt keeps it when it maps the window).
void setStateHint(xcb_connection_t* connection, xcb_window_t id, const char* hintName, bool add)
{
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t hint = atom(connection, hintName);
    if (state == XCB_ATOM_NONE || hint == XCB_ATOM_NONE)
        return;
    if (isManaged(connection, id))
        askWindowManager(connection, id, state, hint, add);
    else
        rewriteProperty(connection, id, state, hint, add);
}

} // namespace

// The order of the tests matters: no focus first, then this program's windows with their native
// children, then the root and the window manager's own window. What is left belongs to another
// program.
KeyboardHolder keyboardHolder()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return KeyboardHolder::unknown;
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus)
        return KeyboardHolder::unknown;
    // These two values are constants, not windows, so they must be sorted out before any query
    // uses the focus as a window id.
    if (focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return KeyboardHolder::nobody;
    if (isInsideOwnWindow(connection, focus->focus))
        return KeyboardHolder::thisProgram;
    const xcb_window_t root = rootOf(connection, focus->focus);
    if (focus->focus == root || focus->focus == windowManagerWindow(connection, root))
        return KeyboardHolder::nobody;
    return KeyboardHolder::anotherProgram;
}

void X11WindowSystem::setSkipTaskbar(QWidget* window, bool skip)
{
    xcb_connection_t* connection = x11Connection(window);
    if (!connection)
        return;
    setStateHint(connection, xcb_window_t(window->winId()), "_NET_WM_STATE_SKIP_TASKBAR", skip);
    // xcb buffers requests, and the last one sent here waits for no reply, so without the flush it
    // could stay in the buffer.
    xcb_flush(connection);
}

void X11WindowSystem::setOnAllWorkspaces(QWidget* window, bool onAll)
{
    xcb_connection_t* connection = x11Connection(window);
    if (!connection)
        return;
    // winId() creates the native window if there is none yet, so the hint can be written before
    // the window is first shown.
    const auto id = xcb_window_t(window->winId());
    setStateHint(connection, id, "_NET_WM_STATE_STICKY", onAll);
    // Window managers that keep desktops apart read the desktop, not the sticky state.
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE) {
        xcb_flush(connection);
        return;
    }
    constexpr uint32_t allDesktops = 0xFFFFFFFF;
    const bool managed = isManaged(connection, id);
    // The desktop takes the same two routes as the state: a message when managed, the property
    // otherwise. The second data word, 1, marks a request from an application.
    if (onAll) {
        if (managed)
            sendToWindowManager(connection, id, desktop, {allDesktops, 1, 0, 0, 0});
        else
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    } else if (cardinalProperty(connection, id, desktop) == allDesktops) {
        // Off for a window on every desktop: it stays on the one the user looks at.
        if (managed) {
            const xcb_window_t root = rootOf(connection, id);
            // Desktops are numbered from 0, so the first one is used when the root does not tell
            // the current desktop.
            const uint32_t current =
                cardinalProperty(connection, root, atom(connection, "_NET_CURRENT_DESKTOP")).value_or(0);
            sendToWindowManager(connection, id, desktop, {current, 1, 0, 0, 0});
        } else {
            xcb_delete_property(connection, id, desktop);
        }
    }
    xcb_flush(connection);
}

} // namespace lumivast::platform
