#include "app/tuning/gui/CalibrationCommands.h"

#include "app/framework/gui/DockMDI.h"
#include "app/project/CommandSurroundings.h"
#include "app/project/PollingHeld.h"
#include "app/project/ProgramTag.h"
#include "app/project/Project.h"
#include "app/shell/CommandIds.h"
#include "app/shell/FrameCommandTable.h"
#include "app/shell/Session.h"
#include "app/shell/gui/AppContext.h"
#include "app/tuning/gui/CalibrationPowerDlg.h"
#include "app/tuning/gui/CalibrationWizardDlg.h"
#include "app/tuning/gui/LockupWizardDlg.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Profile.h"

#include <vector>

namespace tuning::gui {

CCalibrationCommands::CCalibrationCommands(CalibrationWiring wiring) : m_w(std::move(wiring)) {}
CCalibrationCommands::~CCalibrationCommands() = default;

bool CCalibrationCommands::OnCommand(int id)
{
    using namespace shell::ids;
    switch (id) {
    case kTreeVerifyCalibration:
    case kTreeRecalibrate:
    case kTreeCalibrationPower: {
        CMotor* motor = m_w.session->TreeMotor();
        if (!motor)
            return true;
        if (id == kTreeCalibrationPower)
            SetCalibrationPower(*motor);
        else
            Calibrate(m_w.session->RefOf(*motor), id == kTreeVerifyCalibration);
        return true;
    }
    case cmd::ID_LOCKUP_WIZARD: {
        const int port = m_lockupPort;
        m_lockupPort = -1;
        RunLockupWizard(port);
        return true;
    }
    default: return false;
    }
}

void CCalibrationCommands::OnCalibrateMotorKey(uint32_t dataWord, bool verify)
{
    Calibrate(shell::MotorRef::FromKey(dataWord), verify);
}

void CCalibrationCommands::Calibrate(shell::MotorRef ref, bool verify)
{
    // The warnings' boxes let events through: the motor is found after them.
    if (!m_w.session->Find(ref) || !CalibrationWarningsAccepted(m_w.app->Questions(), verify))
        return;
    if (CMotor* motor = m_w.session->Find(ref))
        RunWizard(*motor, verify);
}

void CCalibrationCommands::RunChoice(int portIndex, CalibrationChoice choice)
{
    CCommPort* port = m_w.session->Project().Port(portIndex);
    CMotor* first = port ? port->motors.GetAt(0) : nullptr;
    if (first && choice != CalibrationChoice::None)
        RunWizard(*first, choice == CalibrationChoice::Verify);
}

void CCalibrationCommands::RunWizard(CMotor& motor, bool verify)
{
    PollingHeld held(m_w.session->Project());
    CCalibrationWizardDlg dlg(m_w.mainWindow, motor, verify ? calwizard::Mode::Verify : calwizard::Mode::Recalibrate,
                              platform::AppProfile(), *m_w.app, platform::AppFolder());
    dlg.DoModal();
    // The wizard's request to re-calibrate, for the motor it had, once its window has gone.
    if (const shell::MotorRef again = dlg.Recalibration(); again.port >= 0)
        m_w.session->WhenFree([this, alive = std::weak_ptr<int>(m_alive), again] {
            if (!alive.expired())
                Calibrate(again, false);
        });
}

void CCalibrationCommands::SetCalibrationPower(CMotor& motor)
{
    PollingHeld held(m_w.session->Project());
    CCalibrationPowerDlg dlg(m_w.mainWindow, motor, platform::AppProfile(), m_w.app->Questions());
    dlg.DoModal();
}

void CCalibrationCommands::RunLockupWizard(int portIndex)
{
    CProject& project = m_w.session->Project();
    std::vector<CCommPort*> ports = project.Ports();
    CCommPort* current = project.Port(portIndex >= 0 ? portIndex : m_w.session->TerminalTarget().port);
    // Every analyzer page carries the program's tag while the wizard runs.
    AllPagesTag tags(ports);
    PollingHeld held(project);
    CLockupWizardDlg dlg(m_w.mainWindow, std::move(ports), current, *m_w.app, *m_w.around);
    fw::CDockMDI::PlaceOverOwnersWorkArea(&dlg);
    dlg.exec();
}

} // namespace tuning::gui
