#include "app/tools/gui/SessionMotors.h"

#include "app/framework/gui/ModalDialog.h"
#include "app/project/Project.h"
#include "app/project/gui/SelectMotorDlg.h"
#include "app/shell/Session.h"
#include "app/shell/gui/Help.h"
#include "core/port/CommPort.h"

#include <QApplication>
#include <QWidget>

namespace tools {

std::pair<int, int> TerminalMotor(shell::ISession& session)
{
    const shell::MotorRef target = session.TerminalTarget();
    const CMotor* motor = session.Find(target);
    return motor ? std::make_pair(target.port, motor->Address) : std::make_pair(-1, -1);
}

WatchDlgServices WatchDialogServices(QWidget& parent, shell::ISession& session, const shell::CAppContext& app)
{
    shell::ISession* s = &session;
    QWidget* f = &parent;
    WatchDlgServices items;
    items.target = [s](int portIndex, int address) { return TargetOf(s->Find({portIndex, address})); };
    items.questions = &session.Context().Questions();
    items.chooseMotor = [s, f](uint32_t key) -> std::optional<WatchTarget> {
        uint32_t selection = key;
        // Over the item dialog that asks, which may go with its window while this one waits.
        fw::ModalDialog<CSelectMotorDlg> dlg(QApplication::activeWindow() ? QApplication::activeWindow() : f,
                                             s->Project(), &selection, 2);
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return TargetOf(s->Find(shell::MotorRef::FromKey(selection)));
    };
    items.help = [&app](const std::string& topic) { help::ShowHelpTopic(app, topic); };
    return items;
}

} // namespace tools
