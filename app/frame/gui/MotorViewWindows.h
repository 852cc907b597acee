#pragma once
// The motor views of the main frame: opened from the configuration tree (double click, context
// menu), from "Different settings detected" (double click) and from Tools > Motor View in the
// first free of its ten slots, with what a view needs of
// the running project passed in; kept in the project file ("NoOfMVs", "MV%d") and reopened with
// it; closed when their motor goes.

#include "app/project/Project.h"

#include <functional>
#include <memory>
#include <string>

class CMainFrame;
class CMotor;
class CMotorViewDlg;
class CProjectSession;

class CMotorViewWindows final : public IProjectSection {
public:
    struct Sources {
        CMainFrame& frame;
        CProjectSession& session;
        std::function<bool(CMotor&)> editProperties; // the motor settings dialog; true on OK
    };
    explicit CMotorViewWindows(Sources sources);
    ~CMotorViewWindows() override;

    // A view of `motor` (a motor of the project, or one made for the view alone: `owned`) in the
    // first free slot, shown on `tab`. Null when all ten slots are taken.
    CMotorViewDlg* Open(CMotor* motor, std::unique_ptr<CMotor> owned = {}, int tab = 0);
    // Tools > Motor View: the Select Motor dialog, then a view of the chosen motor.
    void OnMotorViewCommand();
    // A motor double-clicked in "Different settings detected": a project motor's own view; a
    // detected one, which goes when the dialog's answer is carried out, is shown through a copy
    // on the project's port, owned by the view. The main window comes forward.
    CMotorViewDlg* OpenFromComparison(CMotor& motor, CCommPort& projectPort);

    // The project's motor views (IProjectSection).
    void SerializeSection(const std::string& group, CTagArchive& ar) override;

private:
    int FreeSlot() const;
    int PortIndexOf(const CMotor* motor) const;
    CMotorViewDlg* Create(int slot, CMotor* motor, std::unique_ptr<CMotor> owned);

    Sources m_sources;
};
