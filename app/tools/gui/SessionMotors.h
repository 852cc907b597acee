#pragma once
// What the tool windows need of the running project besides the session, shared by the monitor
// windows and the chart view: the terminal's current motor (the preset of a new item), and the
// watch item dialog's services (the motor as shown, the Select Motor dialog).

#include "app/tools/gui/WatchItemDlg.h"

#include <utility>

class QWidget;
namespace shell {
class CAppContext;
class ISession;
}

namespace tools {

// The terminal's current port and its target motor's address; (-1, -1) when there is none.
std::pair<int, int> TerminalMotor(shell::ISession& session);
// The item dialog's services without its add callback (the window supplies that); the Select
// Motor dialog opens over `parent` when no window is active; Help opens through `app`.
WatchDlgServices WatchDialogServices(QWidget& parent, shell::ISession& session, const shell::CAppContext& app);

} // namespace tools
