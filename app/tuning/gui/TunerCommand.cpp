#include "app/tuning/gui/TunerCommand.h"

#include "app/shell/CommandIds.h"
#include "app/shell/FrameCommandTable.h"
#include "app/shell/Session.h"
#include "app/shell/gui/FrameSite.h"
#include "app/tuning/gui/TunerDlg.h"
#include "core/motor/Motor.h"


namespace tuning::gui {

std::function<bool(int id)> SessionTunerHandler(QWidget* mainWindow, shell::IFrameSite& frame, shell::ISession& session,
                                                const shell::CAppContext& app, commerror::ICommErrorHandler* commError,
                                                std::weak_ptr<int> alive)
{
    return [&frame, &session, &app, mainWindow, commError, alive](int id) {
        if (alive.expired() || (id != cmd::ID_TUNER && id != shell::ids::kTreeTuneMotor))
            return false;
        uint32_t key = 0;
        // The frame's slot holds the open tuner until it has gone.
        CTunerDlg* open = dynamic_cast<CTunerDlg*>(frame.Tuner());
        if (id == cmd::ID_TUNER) {
            if (open) {
                open->showNormal();
                open->raise();
                open->activateWindow();
                return true;
            }
            key = session.TerminalKey();
        } else {
            CMotor* motor = session.TreeMotor();
            if (!motor || session.IndexOf(motor->GetPort()) < 0)
                return true;
            key = session.RefOf(*motor).Key();
            if (open) {
                // Its programs go back now; the window itself goes after this event.
                open->RequestClose();
                frame.ClearToolSlot(open);
            }
        }
        auto* dlg = new CTunerDlg(session, app, commError, key, mainWindow);
        // A tool window of the main window: minimised on its own (fw::KeepOwnerOnScreen).
        dlg->setWindowFlag(Qt::WindowMinimizeButtonHint);
        if (!dlg->Show()) {
            delete dlg;
            return true;
        }
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        frame.SetTuner(dlg);
        return true;
    };
}

} // namespace tuning::gui
