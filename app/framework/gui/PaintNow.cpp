#include "app/framework/gui/PaintNow.h"

#include "app/framework/LongOperation.h"
#include "app/framework/gui/BusyPump.h"

#include <QDeadlineTimer>
#include <QLayout>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace fw {

namespace {

bool OnScreen(const QWidget* window)
{
    if (!window)
        return false;
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && handle && handle->isExposed();
}

} // namespace

void ShowPainted(QWidget* window, int maxWaitMs)
{
    if (!window)
        return;
    // One raise for the whole wait: the tool timers do not start again between its pumps.
    LongOperation busy;
    window->show();
    const QDeadlineTimer deadline(maxWaitMs);
    PumpBusy(Pump::WindowSystem);
    while (!OnScreen(window) && !deadline.hasExpired()) {
        QThread::msleep(2);
        PumpBusy(Pump::WindowSystem);
    }
    PaintNow(window);
}

void PaintNow(QWidget* window)
{
    if (!OnScreen(window))
        return;
    // Texts changed just now: the window takes its new size before it is painted.
    if (QLayout* layout = window->layout())
        layout->activate();
    window->repaint();
    // What was painted goes out to the window system now, not with the next events.
    PumpBusy(Pump::WindowSystem);
}

} // namespace fw
