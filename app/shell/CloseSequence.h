#pragma once
// The order in which the main frame closes the program, and where it may be refused. Every step
// is asked of a participant (the frame), so that the order and the refusals are tested without a
// window:
//   1. modified documents are saved (may be refused);
//   2. every monitor window, then every motor view, may refuse (the first refusal stops);
//   3. "Workspace"\"LastWSP": the project's path, "" for the default project with the frame
//      visible, unchanged with the frame hidden (play mode);
//   4. the project is saved on the way out, or the user chooses (LeaveProject; stays: stops);
//   5. tuner and playground closed; 6. ports closed; 7. monitor windows and motor views closed;
//   8. the placement saved; 9. the poll timer stopped; 10. the find dialog destroyed;
//   11. documents closed and the frame destroyed.
// A save that fails stops the close, unless the user chooses to close without saving.

#include "app/shell/ShellProject.h"

#include <string>

namespace ui {
class IQuestions;
}

namespace shell {

inline constexpr const char* kSaveProjectQuestion = "Do you want to save changes to the current project?";
inline constexpr const char* kCloseUnsavedQuestion = "Do you want to close the project without saving it? Its changes will be lost.";

// The way out of a project (Close Project, another project opened or made, Exit): with
// SaveWorkspace the project is saved; else a modified project other than the default one is
// asked about (Yes saves, No leaves it unsaved, Cancel stays). A save that fails says why and lets
// the user stay with the changes (the default) or close without saving, so that nobody is locked
// in. True: the way out goes on.
bool LeaveProject(IShellProject& project, bool saveWorkspace, ui::IQuestions& questions);

class ICloseParticipant {
public:
    virtual ~ICloseParticipant() = default;
    virtual bool SaveModifiedDocuments() = 0;
    virtual bool ToolWindowsCanClose() = 0;
    virtual IShellProject& Project() const = 0;
    virtual bool FrameVisible() = 0;
    virtual bool SaveWorkspaceSetting() = 0;
    virtual void WriteLastWorkspace(const std::string& path) = 0;
    // Where the questions of the way out go.
    virtual ui::IQuestions& Questions() = 0;
    virtual void CloseTunerAndPlayground() = 0;
    virtual void CloseToolWindows() = 0;
    virtual void SaveWindowPos() = 0;
    virtual void StopPollTimer() = 0;
    virtual void DestroyFindDialog() = 0;
    virtual void CloseDocumentsAndDestroy() = 0;
};

// Runs the close sequence; true when the program is closing.
bool RunCloseSequence(ICloseParticipant& p);

} // namespace shell
