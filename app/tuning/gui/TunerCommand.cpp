#include "app/tuning/gui/TunerCommand.h"

#include "app/shell/CommandIds.h"
#include "app/shell/FrameCommandTable.h"
#include "app/shell/Session.h"
#include "app/shell/gui/FrameSite.h"
#include "app/tuning/gui/TunerDlg.h"
#include "core/motor/Motor.h"

#include <QPointer>

namespace tuning::gui {

std::function<bool(int id)> SessionTunerHandler(QWidget* mainWindow, shell::IFrameSite& frame, shell::ISession& session,
                                                const shell::CAppContext& app, commerror::ICommErrorHandler* commError,
                                                std::weak_ptr<int> alive)
{
    auto current = std::make_shared<QPointer<CTunerDlg>>();
    shell::IFrameSite* site = &frame;
    shell::ISession* s = &session;
    const shell::CAppContext* a = &app;
    return [=](int id) {
        if (alive.expired() || (id != cmd::ID_TUNER && id != shell::ids::kTreeTuneMotor))
            return false;
        uint32_t key = 0;
        if (id == cmd::ID_TUNER) {
            if (CTunerDlg* open = current->data()) {
                open->showNormal();
                open->raise();
                open->activateWindow();
                return true;
            }
            key = s->TerminalKey();
        } else {
            CMotor* motor = s->TreeMotor();
            if (!motor || s->IndexOf(motor->GetPort()) < 0)
                return true;
            key = s->RefOf(*motor).Key();
            if (CTunerDlg* open = current->data()) {
                // Its programs go back now; the window itself goes after this event.
                open->RequestClose();
                site->ClearToolSlot(site->Tuner());
                *current = nullptr;
            }
        }
        auto* dlg = new CTunerDlg(*s, *a, commError, key, mainWindow);
        // A tool window of the main window: minimised on its own (fw::KeepOwnerOnScreen).
        dlg->setWindowFlag(Qt::WindowMinimizeButtonHint);
        if (!dlg->Show()) {
            delete dlg;
            return true;
        }
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        *current = dlg;
        // The slot empties itself once the window has gone.
        site->SetTuner(dlg);
        return true;
    };
}

} // namespace tuning::gui
