#pragma once
// What the tool windows need of the running project besides the session itself, shared by the
// monitor windows, the motor views and the chart view: the terminal's current motor (the preset
// of a new item) and the monitor form's services.

#include "app/tools/MonitorForm.h"

#include <utility>

namespace shell {
class ISession;
}

namespace tools {

// The terminal's current port and its target motor's address; (-1, -1) when there is none.
std::pair<int, int> TerminalMotor(shell::ISession& session);
// The monitor form's services over the session: its motors, the program-wide polling switch (off
// while a long operation runs), the recovery question, its boxes and the terminal's motor.
MonitorServices SessionMonitorServices(shell::ISession& session);

} // namespace tools
