#include "app/framework/gui/BusyPump.h"

#include "app/framework/LongOperation.h"

#include <QCoreApplication>

namespace fw {

void PumpBusy(Pump what)
{
    LongOperation busy;
    QCoreApplication::processEvents(what == Pump::All ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents |
                                                            QEventLoop::ExcludeSocketNotifiers |
                                                            QEventLoop::X11ExcludeTimers);
}

} // namespace fw
