#pragma once
// The Tuner command of the main window (menu, toolbar) and "Tune this motor" of the
// configuration tree: the one tuner window over the main window. The menu command brings an open
// tuner forward, else opens one for the terminal's current port and motor address; the tree's
// command closes an open tuner and opens one for the tree's motor. The window is kept only when
// its motor's gains could be read. The composition root gives what it needs.
#include <functional>
#include <memory>

class QWidget;
namespace commerror { class ICommErrorHandler; }
namespace shell {
class CAppContext;
class IFrameSite;
class ISession;
} // namespace shell

namespace tuning::gui {

// The handler for the frame's command table: true for the ids it handled. The window goes in the
// frame's tuner slot; nothing is taken once `alive` has expired (the session is gone).
std::function<bool(int id)> SessionTunerHandler(QWidget* mainWindow, shell::IFrameSite& frame, shell::ISession& session,
                                                const shell::CAppContext& app, commerror::ICommErrorHandler* commError,
                                                std::weak_ptr<int> alive);

} // namespace tuning::gui
