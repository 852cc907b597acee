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
                                                CScanner& scanner, shell::IDesktopServices* desktop,
                                                commerror::ICommErrorHandler* commError, std::weak_ptr<int> alive,
                                                std::function<void(const std::string& topic)> help)
{
    auto current = std::make_shared<QPointer<CTunerDlg>>();
    shell::IFrameSite* site = &frame;
    shell::ISession* s = &session;
    CScanner* compiler = &scanner;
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
                open->closed = nullptr;
                open->RequestClose();
                site->ClearToolSlot(site->Tuner());
                *current = nullptr;
            }
        }
        CTunerDlg::Wiring wiring;
        wiring.session = s;
        wiring.scanner = compiler;
        wiring.desktop = desktop;
        wiring.commError = commError;
        wiring.help = help;
        auto* dlg = new CTunerDlg(std::move(wiring), key, mainWindow);
        // A tool window of the main window: minimised on its own (fw::KeepOwnerOnScreen).
        dlg->setWindowFlag(Qt::WindowMinimizeButtonHint);
        if (!dlg->Show()) {
            delete dlg;
            return true;
        }
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        *current = dlg;
        dlg->closed = [site] { site->ClearToolSlot(site->Tuner()); };
        site->SetTuner(dlg);
        return true;
    };
}

} // namespace tuning::gui
