#include "app/shell/HeldPort.h"

#include <utility>

namespace shell {

CHeldPort::CHeldPort(PlaceOf placeOf, CCommPort* port, int place)
    : m_placeOf(std::move(placeOf)), m_port(port), m_place(port ? place : -1)
{
}

CCommPort* CHeldPort::Get() const
{
    if (m_place < 0 || !m_placeOf)
        return nullptr;
    return m_placeOf(m_port) == m_place ? m_port : nullptr;
}

} // namespace shell
