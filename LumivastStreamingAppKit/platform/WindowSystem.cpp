/*
 * Sets or clears the skip-taskbar hint of a top-level window over the XCB connection that Qt
 * holds. The window's map state chooses the route: a message to the root window, or a direct
 * rewrite of the property. The look-ups each wait for the X server's reply, while the final
 * request is only queued, so setSkipTaskbar() ends with a flush.
 */
#include "LumivastStreamingAppKit/platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace lumivast::platform {

namespace {

// XCB allocates replies with malloc, so they must be released with free() and not with delete.
struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create an atom that does not exist yet, so a null reply means the
    // request failed.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // A window whose ancestor is unmapped still counts as mapped. A failed query counts as
    // unmapped and leads to the property route.
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

void askWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state, xcb_atom_t hint, bool add)
{
    const xcb_window_t root = rootOf(connection, window);
    // The message has to go to the root of the window's own screen; without it there is nowhere to
    // send.
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = state;
    event.data.data32[0] = add ? 1 : 0; // _NET_WM_STATE_ADD / _NET_WM_STATE_REMOVE
    event.data.data32[1] = hint;
    event.data.data32[2] = 0;
    event.data.data32[3] = 1; // the request comes from an application
    // These two masks address the clients that watch the root's children, the window manager among
    // them.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void rewriteProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state, xcb_atom_t hint, bool add)
{
    // The other states in the property must survive, so it is read, filtered and written back.
    // With add, [A, hint] becomes [A, hint] with no duplicate; without it, [A].
    std::vector<xcb_atom_t> atoms;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 8 bytes hold two atoms.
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

} // namespace

void X11WindowSystem::setSkipTaskbar(QWidget* window, bool skip)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window || !window->isWindow())
        return;
    // winId() creates the native window if there is none yet, so a window never shown also has an
    // id here.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t hint = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || hint == XCB_ATOM_NONE)
        return;
    if (isMapped(connection, id))
        askWindowManager(connection, id, state, hint, skip);
    else
        rewriteProperty(connection, id, state, hint, skip);
    xcb_flush(connection);
}

} // namespace lumivast::platform
