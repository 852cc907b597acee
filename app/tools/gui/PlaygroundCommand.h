#pragma once
// The Playground command of the main window (menu, toolbar) and of the configuration tree: opens
// the one playground window over the main window, or brings it forward and shows the tree's
// motor. The composition root gives what the window needs; nothing is taken from a global.
#include "app/tools/PlaygroundForm.h"

#include <functional>
#include <memory>

class QWidget;
namespace shell {
class IFrameSite;
class ISession;
}
namespace commerror { class ICommErrorHandler; }

namespace tools::gui {

// The handler for the frame's command table: true for the ids it handled. The window goes in the
// frame's playground slot, shows the terminal's or the tree's motor and lists the ports of
// `ports`. Once `alive` has expired (the session is gone) the handler takes nothing.
std::function<bool(int id)> SessionPlaygroundHandler(QWidget* mainWindow, shell::IFrameSite& frame,
                                                     shell::ISession& session, std::weak_ptr<int> alive,
                                                     commerror::ICommErrorHandler* commError,
                                                     std::weak_ptr<IPlaygroundPorts> ports);

} // namespace tools::gui
