#include "app/framework/gui/FrameOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace fw {
namespace {

PlacementRect RectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The screens' areas left to windows, the primary one first.
std::vector<PlacementRect> ScreenAreas()
{
    std::vector<PlacementRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(RectOf(primary->availableGeometry()));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(RectOf(screen->availableGeometry()));
    return areas;
}

FrameMargins MarginsOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (!handle)
        return {};
    const QMargins m = handle->frameMargins();
    return {m.left(), m.top(), m.right(), m.bottom()};
}

// Waits for the window's first exposure: the window manager has framed it by then.
class FrameWatch final : public QObject {
public:
    FrameWatch(QWidget* widget, QWindow* window) : QObject(window), m_widget(widget) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !window->isExposed())
            return false;
        if (m_widget && !(m_widget->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
            const PlacementRect now = RectOf(m_widget->geometry());
            const PlacementRect fitted = FitFrameOnScreensNow(*m_widget, now);
            if (fitted != now)
                m_widget->setGeometry(fitted.left, fitted.top, fitted.Width(), fitted.Height());
        }
        deleteLater();
        window->removeEventFilter(this);
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

} // namespace

PlacementRect FitFrameOnScreensNow(const QWidget& window, PlacementRect client)
{
    return FitFrameOnScreens(client, MarginsOf(window), ScreenAreas());
}

void KeepFrameOnScreenWhenShown(QWidget* window)
{
    window->winId(); // its native window, watched from its first showing
    if (QWindow* handle = window->windowHandle())
        new FrameWatch(window, handle);
}

void PlaceFrameOnScreens(QWidget& window, PlacementRect client)
{
    const PlacementRect rect = FitFrameOnScreensNow(window, client);
    window.setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    KeepFrameOnScreenWhenShown(&window);
}

} // namespace fw
