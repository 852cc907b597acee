#include "app/frame/gui/MonitorWindows.h"

#include "app/frame/gui/MainFrame.h"
#include "app/frame/gui/ProjectSession.h"
#include "app/tools/gui/MonitorDlg.h"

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
    // A file is shown in one window only (a project reopened beside its monitor windows, which a
    // project's close leaves open): that window comes up instead.
    if (CMonitorDlg* open = path.empty() ? nullptr : MonitorShowingFile(frame, path)) {
        if (show)
            open->BringUp();
        return open;
    }
    const int slot = FreeSlot(frame);
    if (slot < 0) {
        if (problem)
            *problem = "Cannot open more than " + std::to_string(shell::kToolSlots) + " monitor windows.";
        return nullptr;
    }
    auto* dlg = new CMonitorDlg(frame, session, slot);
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
