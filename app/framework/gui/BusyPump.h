#pragma once
// The program's one nested event loop. A long operation (a download, a macro, the lock-up
// wizard's loop, a box painted before a blocking step) runs on the user-interface thread and lets
// events in only through here, always with the long-operation flag up: the user's Cancel, Stop or
// Ctrl+Break and the window system's repaints get through, while no timer, waiting question or
// close starts a second exchange with a motor meanwhile.

namespace fw {

enum class Pump {
    All,          // input too: the operation's own Cancel or Stop
    WindowSystem, // only the window system's events and posted ones: painting before a blocking step
};

void PumpBusy(Pump what = Pump::All);

} // namespace fw
