#include "app/framework/gui/OwnedWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace fw {

namespace {

// How long a minimise the program asked of a tool window waits for the window manager's answer.
constexpr int kAskedMs = 3000;

class OwnerOnScreen final : public QObject {
public:
    explicit OwnerOnScreen(QWidget* owner) : QObject(owner), m_owner(owner) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType() || !m_owner)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool minimised = window->windowState() & Qt::WindowMinimized;
        if (!window->isWindow() || !minimised || (change->oldState() & Qt::WindowMinimized))
            return false;
        if (window != m_owner) {
            // The program itself minimised one of the owner's windows: the window manager's
            // answer is to come.
            if (!event->spontaneous() && Owns(window))
                m_asked.start();
            return false;
        }
        // The owner minimised by the window manager. Its title bar, its menu or a key minimise the
        // window the user works in, the owner; a tool window's took the owner along.
        QWidget* active = QApplication::activeWindow();
        const bool asked = m_asked.isValid() && m_asked.elapsed() < kAskedMs;
        if (!asked && (!active || active == m_owner))
            return false;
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

    QPointer<QWidget> m_owner;
    QElapsedTimer m_asked;
};

} // namespace

void KeepOwnerOnScreen(QWidget* owner) { new OwnerOnScreen(owner); }

} // namespace fw
