#include "app/project/ProjectLookups.h"

#include "app/project/Project.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"

ui::COperationContext& CProjectLookups::Context() { return m_project.Context(); }

CMotor* CProjectLookups::Find(shell::MotorRef ref)
{
    CCommPort* port = m_project.Port(ref.port);
    return port ? port->GetMotor(ref.address) : nullptr;
}

int CProjectLookups::IndexOf(const CCommPort* port) { return m_project.IndexOf(port); }

shell::MotorRef CProjectLookups::RefOf(const CMotor& motor) { return {IndexOf(motor.GetPort()), motor.Address}; }

std::unique_ptr<CMotor> CProjectLookups::StandIn(shell::MotorRef ref)
{
    CCommPort* port = m_project.Port(ref.port);
    if (!port)
        return nullptr;
    auto motor = std::make_unique<CMotor>();
    motor->SetListIndex(-1);
    motor->Address = ref.address;
    motor->SetPort(port);
    motor->Name = shell::StandInName(ref.address, port->Name);
    return motor;
}
