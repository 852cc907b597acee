#include "app/shell/CloseSequence.h"

#include "core/ui/Questions.h"

namespace shell {

bool RunCloseSequence(ICloseParticipant& p)
{
    if (!p.SaveModifiedDocuments())
        return false;
    if (!p.ToolWindowsCanClose())
        return false;

    IShellProject& project = p.Project();
    if (!project.IsDefault())
        p.WriteLastWorkspace(project.Path());
    else if (p.FrameVisible())
        p.WriteLastWorkspace("");

    // A save that fails has told the user why.
    if (p.SaveWorkspaceSetting()) {
        if (!project.Save())
            return false;
    } else if (project.IsModified() && !project.IsDefault()) {
        const int answer = p.AskSaveProject();
        if (answer == ui::IDCANCEL)
            return false;
        if (answer == ui::IDYES && !project.Save())
            return false;
    }

    p.CloseTunerAndPlayground();
    project.ClosePorts();
    p.CloseToolWindows();
    p.SaveWindowPos();
    p.StopPollTimer();
    p.DestroyFindDialog();
    p.CloseDocumentsAndDestroy();
    return true;
}

} // namespace shell
