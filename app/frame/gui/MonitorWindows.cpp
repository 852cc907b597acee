#include "app/frame/gui/MonitorWindows.h"

#include "app/framework/LongOperation.h"
#include "app/project/Project.h"
#include "app/frame/gui/MainFrame.h"
#include "app/frame/gui/ProjectSession.h"
#include "app/tools/gui/MonitorDlg.h"
#include "app/tools/gui/SessionMotors.h"

namespace {

int FreeSlot(const CMainFrame& frame)
{
    for (int i = 0; i < shell::kToolSlots; ++i)
        if (!frame.MonitorWindow(i))
            return i;
    return -1;
}

} // namespace

CMonitorDlg* OpenMonitorWindow(CMainFrame& frame, CProjectSession& session, const std::string& path,
                               std::string* problem, bool show)
{
    const int slot = FreeSlot(frame);
    if (slot < 0) {
        if (problem)
            *problem = "Cannot open more than " + std::to_string(shell::kToolSlots) + " monitor windows.";
        return nullptr;
    }
    CProject* project = &session.Project();
    tools::MonitorServices services;
    services.find = [s = &session](int portIndex, int address) { return s->Find({portIndex, address}); };
    services.pollingAllowed = [project] { return project->pollingAllowed && !fw::LongOperation::Active(); };
    services.requestCommError = [s = &session](shell::MotorRef ref, int32_t code, std::function<void(uint32_t)> then) {
        s->RequestCommError(ref, code, std::move(then));
    };
    services.questions = &project->Context().Questions();
    services.currentMotor = [s = &session] { return tools::TerminalMotor(*s); };
    WatchDlgServices items = tools::WatchDialogServices(frame, session, frame.Context());
    CMainFrame* f = &frame;
    auto* dlg = new CMonitorDlg(&frame, slot, std::move(services), std::move(items),
                                [f](CMonitorDlg* closed) { f->ClearToolSlot(closed); });
    if (!path.empty()) {
        if (!dlg->OpenFile(path, problem)) {
            delete dlg;
            return nullptr;
        }
    } else {
        dlg->StartNew();
    }
    frame.SetMonitorWindow(slot, dlg);
    frame.PlaceOwnedWindow(dlg);
    if (show)
        dlg->show();
    return dlg;
}
