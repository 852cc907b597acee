#include "app/shell/HeldMotor.h"

#include "core/motor/Motor.h"

namespace shell {

CHeldMotor::CHeldMotor(ISession& session, CMotor& motor, bool own)
    : m_session(&session), m_ref(session.RefOf(motor)), m_motor(&motor), m_port(session, motor.GetPort()),
      m_own(own || session.Find(m_ref) != &motor)
{
}

CMotor* CHeldMotor::Get() const
{
    if (!m_port.Get())
        return nullptr;
    return m_own || m_session->Find(m_ref) == m_motor ? m_motor : nullptr;
}

} // namespace shell
