// VQX: the Qt 6 program for chains and buses of Tessaraxon and Quintaloc motors.

#include "app/frame/gui/VQXApp.h"
#include "app/framework/gui/ClosedUnderBox.h"
#include "app/res/gui/Icons.h"
#include "platform/sanitize/SystemLeaks.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // No window of VQX dies inside its own call: closed while a box waits, it is only hidden, and
    // destroyed once the call has returned (docs/design/window-lifetimes.md).
    fw::InstallClosedUnderBox(qapp);
    QApplication::setApplicationName(QStringLiteral("VQX"));
    QApplication::setOrganizationName(QStringLiteral("Korvessan"));
    // Every window of the program, the editors' included, shows the program's icon.
    QApplication::setWindowIcon(res::AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("vqx"));
    CVQXApp app;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!app.InitInstance(arguments))
        return app.ExitInstance(0);
    return app.ExitInstance(QApplication::exec());
}
