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
    return m_session.FindOn(m_ref, m_port, m_own ? m_motor : nullptr) == m_motor ? m_motor : nullptr;
}

} // namespace shell
