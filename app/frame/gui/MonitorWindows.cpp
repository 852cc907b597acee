#include "app/frame/gui/MonitorWindows.h"

#include "app/frame/gui/MainFrame.h"
#include "app/frame/gui/ProjectSession.h"
#include "app/tools/gui/MonitorDlg.h"

#include <QFileInfo>

namespace {

int FreeSlot(const CMainFrame& frame)
{
    for (int i = 0; i < shell::kToolSlots; ++i)
        if (!frame.MonitorWindow(i))
            return i;
    return -1;
}

// The file a path names, for comparing: where links lead, else the absolute path.
QString FileKey(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The monitor window that shows the file already, or null.
CMonitorDlg* ShowingFile(const CMainFrame& frame, const std::string& path)
{
    const QString wanted = FileKey(path);
    for (int i = 0; i < shell::kToolSlots; ++i)
        if (auto* monitor = dynamic_cast<CMonitorDlg*>(frame.MonitorWindow(i)))
            if (!monitor->Form().FilePath().empty() && FileKey(monitor->Form().FilePath()) == wanted)
                return monitor;
    return nullptr;
}

} // namespace

CMonitorDlg* OpenMonitorWindow(CMainFrame& frame, CProjectSession& session, const std::string& path,
                               std::string* problem, bool show)
{
    // A file is shown in one window only (a project reopened beside its monitor windows, which a
    // project's close leaves open): that window comes up instead.
    if (CMonitorDlg* open = path.empty() ? nullptr : ShowingFile(frame, path)) {
        if (show)
            BringUpMonitorWindow(*open);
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

void BringUpMonitorWindow(CMonitorDlg& monitor)
{
    monitor.setWindowState(monitor.windowState() & ~Qt::WindowMinimized);
    monitor.show();
    monitor.raise();
}
