#include "app/tools/gui/SessionMotors.h"

#include "app/framework/LongOperation.h"
#include "app/project/Project.h"
#include "app/shell/Session.h"
#include "core/motor/Motor.h"
#include "core/ui/OperationContext.h"

namespace tools {

std::pair<int, int> TerminalMotor(shell::ISession& session)
{
    const shell::MotorRef target = session.TerminalTarget();
    const CMotor* motor = session.Find(target);
    return motor ? std::make_pair(target.port, motor->Address) : std::make_pair(-1, -1);
}

MonitorServices SessionMonitorServices(shell::ISession& session)
{
    shell::ISession* s = &session;
    MonitorServices services;
    services.find = [s](int portIndex, int address) { return s->Find({portIndex, address}); };
    services.pollingAllowed = [s] { return s->Project().pollingAllowed && !fw::LongOperation::Active(); };
    services.requestCommError = [s](shell::MotorRef ref, int32_t code, std::function<void(uint32_t)> then,
                                    std::weak_ptr<bool> owner) {
        s->RequestCommError(ref, code, std::move(then), std::move(owner));
    };
    services.questions = &session.Context().Questions();
    services.currentMotor = [s] { return TerminalMotor(*s); };
    return services;
}

} // namespace tools
