#pragma once

#include <QByteArray>
#include <QRect>
#include <QVector>

#include <xcb/xcb.h>

#include <cstdlib>

// Small X11 requests that tests under Xvfb make as other clients of the
// display would (a notification area, a window manager).

// The atom named name on connection; XCB_ATOM_NONE when the server fails.
inline xcb_atom_t xcbAtom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, quint16(name.size()), name.constData()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// Asks the top-level window to close as a window manager does for Alt+F4 or
// a taskbar's close: a WM_DELETE_WINDOW message of the WM_PROTOCOLS
// protocol, sent from a connection of its own to the display in DISPLAY.
inline bool askToCloseAsWindowManager(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = !xcb_connection_has_error(connection);
    if (connected) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = xcbAtom(connection, "WM_PROTOCOLS");
        message.data.data32[0] = xcbAtom(connection, "WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        // A round trip: the server has handled the message before the
        // connection goes (it may drop what a closed connection left unread).
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    return connected;
}

// Where the top-level window lies in the display's stacking order: its
// index among the root window's children, bottom first (without a window
// manager every top-level window is one); -1 when it is none of them.
inline int stackingIndex(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    int index = -1;
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                if (children[i] == window)
                    index = i;
            }
            std::free(tree);
        }
    }
    xcb_disconnect(connection);
    return index;
}

// A top-level window as another client sees it.
struct TopLevelWindow
{
    quint32 id;
    QRect geometry; // on the root window (no window manager reparents it)
};

// The top-level windows of the display in DISPLAY that are viewable (mapped,
// as a shown window is), bottom first; empty when the server fails.
inline QVector<TopLevelWindow> viewableTopLevelWindows()
{
    QVector<TopLevelWindow> found;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
            const xcb_window_t *children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, children[i]), nullptr);
                xcb_get_geometry_reply_t *geometry =
                    xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
                if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    found.append({children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height)});
                std::free(attributes);
                std::free(geometry);
            }
            std::free(tree);
        }
    }
    xcb_disconnect(connection);
    return found;
}
