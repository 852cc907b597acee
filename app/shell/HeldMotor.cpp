#include "app/shell/HeldMotor.h"

#include "core/motor/Motor.h"

namespace shell {

CHeldMotor::CHeldMotor(ISession& session, CMotor& motor)
    : m_session(session), m_ref(session.RefOf(motor)), m_motor(&motor), m_port(motor.GetPort()),
      m_own(session.Find(m_ref) != &motor)
{
}

CMotor* CHeldMotor::Get() const
{
    if (m_own)
        return m_ref.port >= 0 && m_session.IndexOf(m_port) == m_ref.port ? m_motor : nullptr;
    return m_session.Find(m_ref) == m_motor ? m_motor : nullptr;
}

} // namespace shell
