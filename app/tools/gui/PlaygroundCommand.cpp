#include "app/tools/gui/PlaygroundCommand.h"

#include "app/shell/CommandIds.h"
#include "app/shell/FrameCommandTable.h"
#include "app/shell/Session.h"
#include "app/shell/gui/FrameSite.h"
#include "app/tools/gui/PlaygroundDlg.h"

namespace tools::gui {

std::function<bool(int id)> SessionPlaygroundHandler(QWidget* mainWindow, shell::IFrameSite& frame,
                                                     shell::ISession& session, std::weak_ptr<int> alive,
                                                     commerror::ICommErrorHandler* commError,
                                                     std::weak_ptr<IPlaygroundPorts> ports)
{
    shell::IFrameSite* site = &frame;
    shell::ISession* s = &session;
    return [=](int id) {
        if (alive.expired() || (id != cmd::ID_PLAYGROUND && id != shell::ids::kTreePlayground))
            return false;
        // The terminal's current port and its target motor (no guess when there is none), or the
        // tree's motor: looked up when it is handed over.
        const auto target = [s, id] { return id == cmd::ID_PLAYGROUND ? s->Find(s->TerminalTarget()) : s->TreeMotor(); };
        if (auto* open = dynamic_cast<CPlaygroundDlg*>(site->Playground())) {
            if (CMotor* motor = target(); id == shell::ids::kTreePlayground && motor)
                open->SelectMotor(motor);
            open->showNormal();
            open->raise();
            open->activateWindow();
            return true;
        }
        auto* dlg = new CPlaygroundDlg(*site, *s, ports, mainWindow);
        // A tool window of the main window: minimised on its own (fw::KeepOwnerOnScreen).
        dlg->setWindowFlag(Qt::WindowMinimizeButtonHint);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->commError = commError;
        site->SetPlayground(dlg);
        dlg->Show(target(), 0);
        return true;
    };
}

} // namespace tools::gui
