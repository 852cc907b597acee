#pragma once
// What the project's ports tell the windows: the terminal bar's Open button and motor list follow
// a port that opens or closes (whoever opened or closed it), the configuration tree is rebuilt when
// a network or USB port learns its motors, a received byte may play the chosen sound, and the tool
// windows let go of a port or motor that goes.

#include "core/port/PortEvents.h"

#include <memory>

class CConfigBar;
class CProject;
class CTerminalBar;
class QProcess;
namespace shell {
class IFrameSite;
}

class CPortWindowsEvents final : public IPortEvents {
public:
    CPortWindowsEvents(CProject& project, CTerminalBar& bar, CConfigBar& tree, shell::IFrameSite& frame);
    ~CPortWindowsEvents() override;
    void PortStateChanged(const CCommPort& port) override;
    void RebuildConfigTree() override;
    void MotorRecordChanged(CMotor& motor) override;
    void PlayReceiveSound(const std::string& file) override;
    // Every window that shows the port or motor lets go of it.
    void PortGoing(CCommPort& port) override;
    void MotorGoing(CMotor& motor) override;

private:
    CProject& m_project;
    CTerminalBar& m_bar;
    CConfigBar& m_tree;
    shell::IFrameSite& m_frame;
    std::unique_ptr<QProcess> m_sound; // the sound playing (bytes arriving meanwhile play none)
};
