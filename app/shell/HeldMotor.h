#pragma once
// A motor held across a return to the event loop (a box, a chooser, the busy pump): its place and
// its address, compared only. Afterwards Get() gives the motor while it is still the one the
// caller held, else null; the caller then stops quietly.

#include "app/shell/HeldPort.h"
#include "app/shell/Session.h"

namespace shell {

class CHeldMotor {
public:
    CHeldMotor() = default;
    // `motor`: a motor of the project, looked up in `places` (the session, or a tool's own list of
    // the project's ports), or a record the caller made for an address the
    // project holds no motor at (a stand-in; `own` says so even where the project has a motor
    // there), which stays valid while its port is the project's at its place.
    CHeldMotor(IMotorPlaces& places, CMotor& motor, bool own = false);
    CMotor* Get() const;
    MotorRef Ref() const { return m_ref; }
    // Whether it is a record of the caller's own (a stand-in), not the project's motor.
    bool Own() const { return m_own; }
    const CHeldPort& Port() const { return m_port; }

private:
    IMotorPlaces* m_places = nullptr;
    MotorRef m_ref;
    CMotor* m_motor = nullptr; // compared only, until found again
    CHeldPort m_port;
    bool m_own = false;
};

} // namespace shell
