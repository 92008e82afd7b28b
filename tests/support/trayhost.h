/*
 * Claims the X11 system-tray selection for the screen that xcb_connect reports, through a 1×1
 * input-only window on that screen's root. It then broadcasts a MANAGER client message on the
 * root, naming the selection and the owner window, so tray clients already waiting learn of the
 * new owner. All of this happens in the constructor. m_running records whether setup got past the
 * connection, and the destructor destroys the window only then but disconnects in every case.
 */
#pragma once

#include "xcbclient.h"

// A notification area for tests under Xvfb: owns the system-tray selection
// (_NET_SYSTEM_TRAY_S<screen>) of the display in DISPLAY and announces it, so
// QSystemTrayIcon::isSystemTrayAvailable() turns true. It embeds no icon.
// Destroying it gives the selection up again.
class TrayHost
{
public:
    TrayHost()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        // xcb_connect sets screenNumber from DISPLAY (":0.1" gives 1), while the roots iterator
        // starts at screen 0, so it is stepped that many times to reach the matching root.
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        const xcb_window_t root = screens.data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The selection name carries the screen number: screen 0 gives _NET_SYSTEM_TRAY_S0.
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber));
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);

        xcb_client_message_event_t manager = {};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(m_connection, false, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&manager));
        xcb_flush(m_connection);
        m_running = true;
    }
    ~TrayHost()
    {
        if (m_running) {
            xcb_destroy_window(m_connection, m_window);
            xcb_flush(m_connection);
        }
        xcb_disconnect(m_connection);
    }
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    bool isRunning() const { return m_running; }

private:
    xcb_atom_t atom(const QByteArray &name) { return xcbAtom(m_connection, name); }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_running = false;
};
