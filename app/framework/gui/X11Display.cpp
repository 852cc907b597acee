#include "app/framework/gui/X11Display.h"

#ifdef VQX_HAVE_XCB
#include <QGuiApplication>
// After Qt's headers: the X library's macros (None, Bool, FocusIn, ...) would clash with them.
#include <X11/Xlib.h>
#endif

namespace fw {

std::string QtX11DisplayName()
{
#ifdef VQX_HAVE_XCB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (display && DisplayString(display))
        return DisplayString(display);
#endif
    return {};
}

} // namespace fw
