#pragma once
// The X server as the window manager and the user see it, through a connection of its own: the
// window manager's stacking order, each window's owner (WM_TRANSIENT_FOR), whether it is mapped
// and modal, where it is; and real input (XTest): clicks and keys go through the server to
// whichever window is there, as a user's would. Kept apart from Qt's headers (Xlib's macros).

#include <QPoint>
#include <QRect>

#include <string>
#include <vector>

namespace desktop {

using XId = unsigned long;

class XServer {
public:
    // Connects to the display Qt runs on (which -display may have named, not $DISPLAY).
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Connected() const { return m_display != nullptr; }
    // The socket of this connection.
    int Socket() const;
    // The windows the window manager manages, bottom of the stack first.
    std::vector<XId> Stacking() const;
    // The window's owner as the window manager reads it (0: none).
    XId TransientFor(XId window) const;
    bool Viewable(XId window) const;
    // The window manager's modal state of the window (_NET_WM_STATE_MODAL).
    bool Modal(XId window) const;
    // The actions the window manager offers on the window (_NET_WM_ALLOWED_ACTIONS), by name
    // ("_NET_WM_ACTION_MINIMIZE", ...).
    std::vector<std::string> AllowedActions(XId window) const;
    // Asks the window manager to minimise the window, as a pager or a key binding does
    // (WM_CHANGE_STATE to IconicState).
    void Minimise(XId window) const;
    // The window's ICCCM state (WM_STATE): 1 normal, 3 iconic (minimised), 0 withdrawn or none.
    int State(XId window) const;
    // Asks the window manager to bring the window to the front, as a task list does
    // (_NET_ACTIVE_WINDOW from a pager): a minimised window comes back.
    void Activate(XId window) const;
    // The window the window manager gave the keyboard (_NET_ACTIVE_WINDOW; 0: none).
    XId Active() const;
    // The process that made the window (_NET_WM_PID; 0: not said).
    long Pid(XId window) const;
    // The window's client area in screen coordinates.
    QRect Geometry(XId window) const;
    // The window manager's frame around the window (title bar and borders).
    QRect Frame(XId window) const;
    // A click of `button` at a point of the screen; the pointer stays there.
    void Click(QPoint at, int button = 1) const;
    // A key by its X name ("F1", "Escape", "Return"), with modifier keys held ("Alt_L").
    void Key(const std::string& name, const std::vector<std::string>& modifiers = {}) const;

private:
    void* m_display = nullptr;
};

} // namespace desktop
