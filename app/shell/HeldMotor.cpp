#include "app/shell/HeldMotor.h"

#include "core/motor/Motor.h"

namespace shell {

CHeldMotor::CHeldMotor(IMotorPlaces& places, CMotor& motor, bool own)
    : m_places(&places), m_ref(places.RefOf(motor)), m_motor(&motor), m_port(places, motor.GetPort()),
      m_own(own || places.Find(m_ref) != &motor)
{
}

CMotor* CHeldMotor::Get() const
{
    if (!m_port.Get())
        return nullptr;
    return m_own || m_places->Find(m_ref) == m_motor ? m_motor : nullptr;
}

} // namespace shell
