#pragma once
// A motor held across a return to the event loop (a box, a chooser, the busy pump): its place and
// its address, compared only. Afterwards Get() gives the motor while it is still the one the
// caller held, else null; the caller then stops quietly.

#include "app/shell/Session.h"

namespace shell {

class CHeldMotor {
public:
    // `motor`: a motor of the session's project, or a record the caller made for an address the
    // project holds no motor at (a stand-in), which stays valid while its port is the project's.
    CHeldMotor(ISession& session, CMotor& motor);
    CMotor* Get() const;
    MotorRef Ref() const { return m_ref; }

private:
    ISession& m_session;
    MotorRef m_ref;
    CMotor* m_motor;
    const CCommPort* m_port; // compared only
    bool m_own;
};

} // namespace shell
