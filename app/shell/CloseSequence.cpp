#include "app/shell/CloseSequence.h"

#include "core/ui/Questions.h"

namespace shell {

bool LeaveProject(IShellProject& project, bool saveWorkspace, ui::IQuestions& questions)
{
    if (!saveWorkspace) {
        if (!project.IsModified() || project.IsDefault())
            return true;
        const int answer = ui::OptionMessageBox(questions, kSaveProjectQuestion, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        if (answer != ui::IDYES)
            return answer == ui::IDNO;
    }
    std::string why;
    if (project.Save(&why))
        return true;
    return ui::OptionMessageBox(questions, why + "\n\n" + kCloseUnsavedQuestion,
                                ui::MB_YESNO | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2) == ui::IDYES;
}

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

    if (!LeaveProject(project, p.SaveWorkspaceSetting(), p.Questions()))
        return false;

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
