// Resetting a motor and waiting until it answers again.

#include "core/VQXException.h"
#include "core/analyzer/TrafficLog.h"
#include "core/motor/Motor.h"
#include "core/motor/MotorPortAccess.h"
#include "core/settings/Options.h"
#include "core/transfer/TransferSteps.h"
#include "core/ui/OperationContext.h"
#include "core/ui/Progress.h"
#include "platform/clock/Clock.h"

using namespace transfer;

namespace {

constexpr int kAttempts = 30;
constexpr int kPauseMs = 300;

// Keeps the analyzer quiet about the polling (unless the user wants to see it) and tags the
// port's page as the program's own traffic, for the length of a restart.
class CRestartScope {
public:
    CRestartScope(CCommPort& port, bool showProgress) : m_port(port), m_progress(showProgress)
    {
        ui::COperationContext& context = port.Context();
        if (m_progress) {
            context.Progress().Show("Restarting the motor", std::nullopt);
            context.Progress().SetCancelVisible(false);
            context.Progress().Notify(ui::kProgressTotal, kAttempts);
        }
        if (ITrafficLog* log = context.TrafficLog()) {
            m_wasLogging = log->IsLogging();
            if (!context.Options().IncludeVQX)
                log->EnableLogging(false);
            log->SetPageFlags(port.id, SDA_FROM_PROGRAM, true);
        }
    }
    ~CRestartScope()
    {
        ui::COperationContext& context = m_port.Context();
        if (m_progress)
            context.Progress().Close();
        if (ITrafficLog* log = context.TrafficLog()) {
            log->EnableLogging(m_wasLogging);
            log->SetPageFlags(m_port.id, SDA_FROM_PROGRAM, false);
        }
    }
    CRestartScope(const CRestartScope&) = delete;
    CRestartScope& operator=(const CRestartScope&) = delete;

private:
    CCommPort& m_port;
    bool m_progress;
    bool m_wasLogging = true;
};

// A motor that is still starting hears nothing, so that neither the echo of "RSP" nor its reply
// comes: either is a try that failed, not the end of the wait.
bool MissedTry(int code)
{
    return code == CVQXException::NoResponse || code == CVQXException::NoEcho || code == CVQXException::InvalidEcho;
}

// A motor may come up from its reset with its echo off, which on a daisy chain silences every
// motor behind it (and makes the port stop expecting echoes): when the motor did not come back,
// or the chain that echoed before lost its echo, the chain's echo is switched on again so that
// the motors answer as before. A motor that cannot be reached at all is left as it is.
void GiveChainBack(CCommPort& port)
{
    try {
        port.SetEchoMode(true);
    } catch (const CVQXException&) {
    }
}

} // namespace

bool CMotor::Restart(bool showProgress)
{
    CCommPort& port = PortOf(*this);
    CRestartScope scope(port, showProgress);
    motorport::EnsureOpen(port);
    const bool chainEchoed = port.CommType == COMM_RS232 && port.Echo;
    SendCommand("Z");
    LimitDownloadBaud(false);
    bool answered = false;
    try {
        for (int attempt = 1; attempt <= kAttempts && !answered; ++attempt) {
            try {
                // A motor still starting hears nothing, its address byte neither: each try
                // selects it anew.
                port.ForgetSelection();
                SendAndReceive("RSP");
                answered = true;
            } catch (const CVQXException& e) {
                if (!MissedTry(e.GetCode()))
                    throw;
            }
            platform::SleepMs(kPauseMs);
            if (answered)
                break;
            // What came late (an echo, a reply) is not taken for the next try's echo or reply.
            port.ClearBuffer();
            if (showProgress)
                Context().Progress().Notify(ui::kProgressCount, attempt);
        }
        if (chainEchoed && (!answered || !port.Echo))
            GiveChainBack(port);
    } catch (...) {
        try {
            LimitDownloadBaud(true);
        } catch (...) {
        }
        throw;
    }
    LimitDownloadBaud(true);
    return answered;
}
