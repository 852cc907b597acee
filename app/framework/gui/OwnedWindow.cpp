#include "app/framework/gui/OwnedWindow.h"

#include "app/framework/gui/X11Display.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#ifdef VQX_HAVE_XCB
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdlib>
#include <functional>
#include <xcb/xcb.h>
#endif

namespace fw {

namespace {

// A modeless window of the dialog type that offers to minimise (kOwnedWindowFlags, the tuner, the
// playground).
bool IsToolWindow(const QWidget* w)
{
    return w->isWindow() && w->windowType() == Qt::Dialog && (w->windowFlags() & Qt::WindowMinimizeButtonHint) &&
           !w->isModal();
}

#ifdef VQX_HAVE_XCB
// The program's client leader (WM_CLIENT_LEADER, a window Qt makes and never maps); 0 when none.
xcb_window_t ClientLeader(xcb_connection_t* c, xcb_window_t window)
{
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 16, "WM_CLIENT_LEADER"), nullptr);
    if (!atom)
        return 0;
    xcb_window_t leader = 0;
    if (xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            leader = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        free(reply);
    }
    free(atom);
    return leader;
}
#endif

// The window's owner as the window manager reads it (WM_TRANSIENT_FOR): `owner`, or with none the
// program's client leader, a window the window manager does not manage: the window is then owned by
// no window it minimises or restores with its own. Only on X11; elsewhere a window manager
// minimises a tool window alone, or there is none.
void SetWindowOwner(QWidget* window, QWidget* owner)
{
#ifdef VQX_HAVE_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->windowHandle())
        return;
    xcb_connection_t* c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    xcb_window_t to = owner ? xcb_window_t(owner->winId()) : ClientLeader(c, id);
    if (!to)
        to = id;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &to);
    xcb_flush(c);
#else
    (void)window;
    (void)owner;
#endif
}

#ifdef VQX_HAVE_XCB
// The minimise requests (WM_CHANGE_STATE to IconicState) that a task bar, a pager, a key binding
// or the program itself sends the window manager. They go to the root window, where only a client
// that listens to the changes of its children hears them: a connection of its own listens, so that
// Qt's own connection gets nothing it did not ask for. It is a connection to Qt's display (which
// -display may have named), not to $DISPLAY's; when it breaks, the listening ends.
class MinimiseRequests final {
public:
    // `asked` is called with the window each request names.
    MinimiseRequests(QObject* parent, std::function<void(WId)> asked) : m_asked(std::move(asked))
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        const std::string display = QtX11DisplayName();
        if (display.empty())
            return;
        int screenNumber = 0;
        m_c = xcb_connect(display.c_str(), &screenNumber);
        if (xcb_connection_has_error(m_c)) {
            xcb_disconnect(m_c);
            m_c = nullptr;
            return;
        }
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (; screen.rem && screenNumber > 0; --screenNumber)
            xcb_screen_next(&screen);
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, 15, "WM_CHANGE_STATE"), nullptr);
        if (!screen.rem || !atom) {
            free(atom);
            End();
            return;
        }
        m_changeState = atom->atom;
        free(atom);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, screen.data->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_c), QSocketNotifier::Read, parent);
        QObject::connect(m_notifier, &QSocketNotifier::activated, parent, [this] { Read(); });
    }
    ~MinimiseRequests() { End(); }
    MinimiseRequests(const MinimiseRequests&) = delete;
    MinimiseRequests& operator=(const MinimiseRequests&) = delete;

    // Takes in the requests that came (the rest of what the root's children do is dropped). The
    // server sends a request here before the window manager acts on it: read before the program
    // looks at a minimise, it is there.
    void Read()
    {
        if (!m_c)
            return;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                constexpr uint32_t kIconicState = 3;
                if (message->type == m_changeState && message->format == 32 && message->data.data32[0] == kIconicState)
                    m_asked(WId(message->window));
            }
            free(event);
        }
        // The server went, or dropped this connection while Qt's lives: its socket stays readable
        // (at its end) and would wake the program for ever.
        if (xcb_connection_has_error(m_c))
            End();
    }

private:
    void End()
    {
        if (m_notifier) {
            // Read() may run inside the notifier's own signal.
            m_notifier->setEnabled(false);
            m_notifier->deleteLater();
            m_notifier = nullptr;
        }
        if (m_c)
            xcb_disconnect(m_c);
        m_c = nullptr;
    }

    std::function<void(WId)> m_asked;
    xcb_connection_t* m_c = nullptr;
    xcb_atom_t m_changeState = 0;
    QSocketNotifier* m_notifier = nullptr;
};
#else
class MinimiseRequests final {
public:
    MinimiseRequests(QObject*, std::function<void(WId)>) {}
    void Read() {}
};
#endif

class OwnerOnScreen final : public QObject {
public:
    explicit OwnerOnScreen(QWidget* owner)
        : QObject(owner), m_owner(owner), m_requests(this, [this](WId id) { Heard(QWidget::find(id)); })
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType() || !m_owner)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool minimised = window->windowState() & Qt::WindowMinimized;
        const bool wasMinimised = change->oldState() & Qt::WindowMinimized;
        if (window != m_owner) {
            if (minimised && !wasMinimised && !event->spontaneous()) {
                if (window->isVisible()) {
                    // The program itself minimised one of the owner's windows: its request is on
                    // its way to the window manager.
                    Asked(window);
                } else if (IsToolWindow(window) && Owns(window) && window->windowHandle()) {
                    // A tool window to be shown minimised (a project's saved window) is shown
                    // owned by no window: the window manager minimises it alone and leaves the
                    // owner on the screen, however late it comes to it.
                    window->windowHandle()->setTransientParent(nullptr);
                    if (!m_alone.contains(window))
                        m_alone.append(window);
                }
            } else if (minimised && !wasMinimised && window == m_askedWindow) {
                // The window manager minimised the window asked for and left the owner: the
                // request is answered.
                m_askedWindow.clear();
            } else if (!minimised && wasMinimised && m_alone.removeAll(window) > 0) {
                // Back on the screen: owned by the owner again, above it.
                if (window->windowHandle() && m_owner->windowHandle())
                    window->windowHandle()->setTransientParent(m_owner->windowHandle());
                SetWindowOwner(window, m_owner);
            }
            return false;
        }
        if (!minimised) {
            // Back on the screen: a request heard while the program was minimised asked for
            // nothing (a window manager does not follow it), and must not count for the next
            // minimise.
            if (wasMinimised)
                m_askedWindow.clear();
            return false;
        }
        if (wasMinimised)
            return false;
        // The owner minimised by the window manager. A minimise the owner received (its title
        // bar, its menu, a key in it, a task bar's request) stands, and its tool windows go with
        // it. A tool window's took the owner along: that tool window alone stays minimised. A
        // request names its window, and this minimise is the answer to the request that waits (it
        // is used up here); a title bar's click names none, and is the active window's.
        m_requests.Read();
        QWidget* tool = m_askedWindow ? m_askedWindow.data() : QApplication::activeWindow();
        m_askedWindow.clear();
        if (!tool || tool == m_owner || !IsToolWindow(tool) || !Owns(tool))
            return false;
        // Owned by no window while minimised: bringing the owner back leaves it where it is.
        SetWindowOwner(tool, nullptr);
        if (!m_alone.contains(tool))
            m_alone.append(tool);
        QTimer::singleShot(0, m_owner, [owner = m_owner] {
            if (owner && owner->isMinimized())
                owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        });
        return false;
    }

private:
    // A minimise was asked of `window` (the owner or one of its windows): the window manager's
    // answer is the next minimise of the owner, or of that window alone.
    void Asked(QWidget* window)
    {
        if (!window || !m_owner || (window != m_owner && !Owns(window)))
            return;
        m_askedWindow = window;
    }
    // A request heard on the server. Only a window on the screen can be minimised by it: one that
    // is minimised already (on its own, or with the program) or hidden is left as it is by the
    // window manager, and the request waits for nothing.
    void Heard(QWidget* window)
    {
        if (window && window->isVisible() && !window->isMinimized())
            Asked(window);
    }

    // The window is the owner's, or a window of one of its windows (isAncestorOf stops at windows).
    bool Owns(const QWidget* window) const
    {
        for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget())
            if (w == m_owner)
                return true;
        return false;
    }

    QPointer<QWidget> m_owner;
    // The window the last request that waits for its answer named.
    QPointer<QWidget> m_askedWindow;
    // The tool windows minimised on their own.
    QList<QPointer<QWidget>> m_alone;
    MinimiseRequests m_requests;
};

} // namespace

void KeepOwnerOnScreen(QWidget* owner) { new OwnerOnScreen(owner); }

void ShowMinimisedToolWindows(QWidget* owner)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == owner || !IsToolWindow(w) || !w->isVisible() || !w->isMinimized())
            continue;
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p == owner) {
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                w->raise();
                break;
            }
    }
}

} // namespace fw
