#pragma once
// The X11 display Qt's connection was opened on, by name.

#include <string>

namespace fw {

// The name of the display Qt runs on (given by -display, else $DISPLAY), as the X library
// expanded it (":1.0"); empty when Qt does not run on X11. A second connection to the same
// server opens by this name, whatever the environment says.
std::string QtX11DisplayName();

} // namespace fw
