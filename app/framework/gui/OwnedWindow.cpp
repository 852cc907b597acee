#include "app/framework/gui/OwnedWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <utility>

#ifdef VQX_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace fw {

namespace {

// How long a minimise the program asked of a tool window waits for the window manager's answer.
constexpr int kAskedMs = 3000;

// A modeless window of the dialog type that offers to minimise (kOwnedWindowFlags, the tuner, the
// playground).
bool IsToolWindow(const QWidget* w)
{
    return w->isWindow() && w->windowType() == Qt::Dialog && (w->windowFlags() & Qt::WindowMinimizeButtonHint) &&
           !w->isModal();
}

// The window's owner for the window manager becomes its program's window group (WM_TRANSIENT_FOR
// the root window): above the group's windows, minimised on its own. Only on X11; Qt wrote the
// parent there when it mapped the window, so this follows each showing.
void OwnedByGroup(QWidget* window)
{
#ifdef VQX_HAVE_XCB
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->windowHandle())
        return;
    xcb_connection_t* c = x11->connection();
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!screens.data)
        return;
    const xcb_window_t root = screens.data->root;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &root);
    xcb_flush(c);
#else
    (void)window;
#endif
}

class OwnerOnScreen final : public QObject {
public:
    explicit OwnerOnScreen(QWidget* owner) : QObject(owner), m_owner(owner) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || !m_owner)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && window != m_owner && IsToolWindow(window) && Owns(window)) {
            // After the showing, once Qt has written the window's properties.
            QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
                if (w && w->isVisible())
                    OwnedByGroup(w);
            });
            return false;
        }
        if (event->type() != QEvent::WindowStateChange || !window->isWindow())
            return false;
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool minimised = window->windowState() & Qt::WindowMinimized;
        const bool wasMinimised = change->oldState() & Qt::WindowMinimized;
        if (window == m_owner && wasMinimised && !minimised) {
            // The owner is back: the tool windows it took along come back with it.
            const QList<QPointer<QWidget>> along = std::exchange(m_takenAlong, {});
            for (const QPointer<QWidget>& w : along)
                if (w && w->isMinimized())
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            return false;
        }
        if (!minimised || wasMinimised)
            return false;
        if (window != m_owner) {
            // The program itself minimised one of the owner's windows: the window manager's
            // answer is to come.
            if (!event->spontaneous() && !m_takingAlong && Owns(window))
                m_asked.start();
            return false;
        }
        // The owner minimised by the window manager. Its title bar, its menu or a key minimise the
        // window the user works in, the owner; a tool window's took the owner along.
        QWidget* active = QApplication::activeWindow();
        const bool asked = m_asked.isValid() && m_asked.elapsed() < kAskedMs;
        if (!asked && (!active || active == m_owner)) {
            TakeToolWindowsAlong();
            return false;
        }
        m_asked.invalidate();
        QTimer::singleShot(0, m_owner, [owner = m_owner] {
            if (owner && owner->isMinimized())
                owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        });
        return false;
    }

private:
    // The window is the owner's, or a window of one of its windows (isAncestorOf stops at windows).
    bool Owns(const QWidget* window) const
    {
        for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget())
            if (w == m_owner)
                return true;
        return false;
    }
    // The owner's minimise stands: its tool windows on the screen go with it.
    void TakeToolWindowsAlong()
    {
        m_takingAlong = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_owner && IsToolWindow(w) && Owns(w) && w->isVisible() && !w->isMinimized()) {
                m_takenAlong.append(w);
                w->setWindowState(w->windowState() | Qt::WindowMinimized);
            }
        m_takingAlong = false;
    }

    QPointer<QWidget> m_owner;
    QElapsedTimer m_asked;
    QList<QPointer<QWidget>> m_takenAlong;
    bool m_takingAlong = false;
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
