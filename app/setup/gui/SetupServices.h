#pragma once
// What the set-up dialogs reach outside the project or port they edit, handed in by whoever opens
// them: the program's context (questions, file choosers, web pages), the firmware versions the
// main frame knows, the query that detects a port's motors, the serial devices to list, and the
// way out of the open project.

#include <functional>
#include <string>

namespace commerror {
class ICommErrorHandler;
}
namespace platform {
class ISerialPortProbe;
}
namespace shell {
class CAppContext;
}

namespace setup {

struct SetupServices {
    shell::CAppContext& app;
    // The known firmware versions, "name-" each and "name@" for the default one (empty: no list).
    std::string knownVersions;
    // Where Detect on a port's Motors page asks the main frame to detect them (null: Detect only
    // closes the port again).
    commerror::ICommErrorHandler* detect = nullptr;
    // The serial devices to list (null: the machine's).
    platform::ISerialPortProbe* probe = nullptr;
    // The way out of the open project before the wizard makes a new one in its place: saved, or
    // the user's choice; false: the user stays (null: nothing to save).
    std::function<bool()> leaveProject = nullptr;
};

} // namespace setup
