#pragma once
// The Playground command of the main window (menu, toolbar) and of the configuration tree: opens
// the one playground window over the main window, or brings it forward and shows the tree's
// motor. The composition root gives what the window needs; nothing is taken from a global.
#include "app/tools/gui/PlaygroundDlg.h"

#include <functional>
#include <memory>
#include <string>

class CScanner;
class QWidget;
namespace shell {
class IFrameSite;
class ISession;
}
namespace commerror { class ICommErrorHandler; }

namespace tools::gui {

// The handler for the frame's command table: true for the ids it handled. The window goes in the
// frame's playground slot, shows the terminal's or the tree's motor and lists the session's
// ports. Once `alive` has expired (the session is gone) the handler takes nothing and the window
// sees no ports.
std::function<bool(int id)> SessionPlaygroundHandler(QWidget* mainWindow, shell::IFrameSite& frame,
                                                     shell::ISession& session, CScanner& scanner,
                                                     std::weak_ptr<int> alive,
                                                     commerror::ICommErrorHandler* commError = nullptr,
                                                     CPlaygroundDlg::PortDialogs portDialogs = {},
                                                     std::function<void(const std::string&)> help = {});

} // namespace tools::gui
