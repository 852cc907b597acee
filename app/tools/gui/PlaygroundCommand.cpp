#include "app/tools/gui/PlaygroundCommand.h"

#include "app/project/Project.h"
#include "app/shell/CommandIds.h"
#include "app/shell/FrameCommandTable.h"
#include "app/shell/Session.h"
#include "app/shell/gui/FrameSite.h"
#include "app/tools/gui/PlaygroundDlg.h"
#include "platform/registry/Profile.h"

#include <QPointer>

#include <memory>

namespace tools::gui {

std::function<bool(int id)> SessionPlaygroundHandler(QWidget* mainWindow, shell::IFrameSite& frame,
                                                     shell::ISession& session, CScanner& scanner,
                                                     std::weak_ptr<int> alive,
                                                     commerror::ICommErrorHandler* commError,
                                                     CPlaygroundDlg::PortDialogs portDialogs,
                                                     std::function<void(const std::string&)> help)
{
    auto current = std::make_shared<QPointer<CPlaygroundDlg>>();
    shell::IFrameSite* site = &frame;
    shell::ISession* s = &session;
    CScanner* compiler = &scanner;
    return [=](int id) {
        if (alive.expired() || (id != cmd::ID_PLAYGROUND && id != shell::ids::kTreePlayground))
            return false;
        // The terminal's current port and its target motor (no guess when there is none), or the
        // tree's motor.
        CMotor* motor = id == cmd::ID_PLAYGROUND ? s->Find(s->TerminalTarget()) : s->TreeMotor();
        if (CPlaygroundDlg* open = current->data()) {
            if (id == shell::ids::kTreePlayground && motor)
                open->SelectMotor(motor);
            open->showNormal();
            open->raise();
            open->activateWindow();
            return true;
        }
        PlaygroundSettings settings;
        settings.downloadPollProgram = platform::AppProfile().GetInt("OptionBoxes", "DownloadPollProgram", 0) != 0;
        settings.showAtStartup = platform::AppProfile().GetInt("OptionBoxes", "ShowPlayground", 1) != 0;
        auto ports = [s, alive] { return alive.expired() ? std::vector<CCommPort*>{} : s->Project().Ports(); };
        auto* dlg = new CPlaygroundDlg(*s, *compiler, ports, settings, mainWindow);
        // A tool window of the main window: minimised on its own (fw::KeepOwnerOnScreen).
        dlg->setWindowFlag(Qt::WindowMinimizeButtonHint);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->commError = commError;
        dlg->help = help;
        dlg->SetPortDialogs(portDialogs);
        *current = dlg;
        dlg->closed = [site] { site->ClearToolSlot(site->Playground()); };
        site->SetPlayground(dlg);
        dlg->Show(motor, 0);
        return true;
    };
}

} // namespace tools::gui
