#include "app/frame/gui/MotorViewWindows.h"
#include "app/frame/gui/ShowWithFrame.h"

#include "app/frame/gui/MainFrame.h"
#include "app/frame/gui/ProjectSession.h"
#include "app/project/gui/SelectMotorDlg.h"
#include "app/tools/gui/MotorViewDlg.h"
#include "core/VQXException.h"
#include "core/archive/TagArchive.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "core/ui/InfoView.h"

#include <QPointer>

namespace {

constexpr const char* kMotorViewPrompt =
    "Please select the serial port and then a motor from lists, or enter the motor address. You can also double "
    "click on a motor in the Project View.";

std::string ViewGroup(int i) { return "MV" + std::to_string(i); }

} // namespace

CMotorViewWindows::CMotorViewWindows(Sources sources) : m_sources(std::move(sources))
{
    m_sources.session.Project().SetSectionOwner(kMotorViewsSection, this);
}

CMotorViewWindows::~CMotorViewWindows()
{
    m_sources.session.Project().SetSectionOwner(kMotorViewsSection, nullptr);
}

int CMotorViewWindows::FreeSlot() const
{
    for (int i = 0; i < shell::kToolSlots; ++i)
        if (!m_sources.frame.MotorView(i))
            return i;
    return -1;
}

int CMotorViewWindows::PortIndexOf(const CMotor* motor) const
{
    return motor ? m_sources.session.IndexOf(motor->GetPort()) : -1;
}

CMotorViewDlg* CMotorViewWindows::Create(int slot, CMotor* motor, std::unique_ptr<CMotor> owned)
{
    CMainFrame& frame = m_sources.frame;
    auto* view = new CMotorViewDlg(frame, m_sources.session, slot, motor, PortIndexOf(motor ? motor : owned.get()),
                                   std::move(owned));
    QPointer<tools::gui::CMotorInfoPage> page = view->InfoPage();
    QObject::connect(page, &tools::gui::CMotorInfoPage::editProperties, view,
                     [edit = m_sources.editProperties, page](CMotor* motor) {
                         if (edit(*motor) && page)
                             page->Refresh();
                     });
    frame.SetMotorView(slot, view);
    // A placement the project keeps for the view is applied over this one when it loads.
    frame.PlaceOwnedWindow(view);
    return view;
}

CMotorViewDlg* CMotorViewWindows::Open(CMotor* motor, std::unique_ptr<CMotor> owned, int tab)
{
    const int slot = FreeSlot();
    if (slot < 0 || !(motor || owned))
        return nullptr;
    CMotor* shown = motor ? motor : owned.get();
    CMotorViewDlg* view = Create(slot, shown, std::move(owned));
    view->ShowPage(tab);
    return view;
}

void CMotorViewWindows::OnMotorViewCommand()
{
    if (FreeSlot() < 0)
        return;
    CProject& project = m_sources.session.Project();
    uint32_t selection = m_sources.session.TerminalKey();
    CSelectMotorDlg dlg(&m_sources.frame, project, &selection, 0, kMotorViewPrompt);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const shell::MotorRef ref = shell::MotorRef::FromKey(selection);
    if (CMotor* motor = m_sources.session.Find(ref)) {
        Open(motor);
        return;
    }
    // No motor of the project answers to that address: one made for the view, identity read first.
    std::unique_ptr<CMotor> temporary = m_sources.session.StandIn(ref);
    if (!temporary)
        return;
    try {
        temporary->ReadVersion();
    } catch (const CVQXException& e) {
        ui::CInfoView& info = project.Context().Info();
        info.Show(false);
        info.AddException(e);
    }
    Open(nullptr, std::move(temporary));
}

CMotorViewDlg* CMotorViewWindows::OpenFromComparison(CMotor& motor, CCommPort& projectPort)
{
    if (FreeSlot() < 0)
        return nullptr;
    CMotorViewDlg* view = nullptr;
    if (motor.GetPort() == &projectPort) {
        view = Open(&motor);
    } else {
        std::unique_ptr<CMotor> copy = m_sources.session.StandIn({m_sources.session.IndexOf(&projectPort), motor.Address});
        if (!copy)
            return nullptr;
        *copy = motor;
        copy->SetListIndex(-1);
        copy->SetPort(&projectPort);
        view = Open(nullptr, std::move(copy));
    }
    m_sources.frame.activateWindow();
    return view;
}

void CMotorViewWindows::SerializeSection(const std::string&, CTagArchive& ar)
{
    CProject& project = m_sources.session.Project();
    CMainFrame& frame = m_sources.frame;
    if (ar.IsStoring()) {
        // Views of motors the project holds; a view of a motor made for it alone is not kept.
        std::vector<std::pair<CMotorViewDlg*, tools::MotorIndexes>> views;
        for (int slot = 0; slot < shell::kToolSlots; ++slot) {
            auto* view = dynamic_cast<CMotorViewDlg*>(frame.MotorView(slot));
            const CMotor* motor = view ? view->Motor() : nullptr;
            const int port = PortIndexOf(motor);
            if (motor && port >= 0 && motor->GetListIndex() >= 0)
                views.push_back({view, {port, motor->GetListIndex()}});
        }
        int32_t count = static_cast<int32_t>(views.size());
        ar.SerializeInt("NoOfMVs", count, 0);
        for (size_t i = 0; i < views.size(); ++i)
            views[i].first->SaveState(ViewGroup(static_cast<int>(i)), ar, views[i].second, {});
        return;
    }
    int32_t count = 0;
    ar.SerializeInt("NoOfMVs", count, 0);
    count = std::clamp<int32_t>(count, 0, shell::kToolSlots);
    auto find = [&project](int portIndex, int motorIndex) -> CMotor* {
        CCommPort* port = project.Port(portIndex);
        return port ? port->motors.GetAt(motorIndex) : nullptr;
    };
    std::vector<CMotorViewDlg*> restored;
    for (int i = 0; i < count; ++i) {
        const int slot = FreeSlot();
        if (slot < 0)
            break;
        CMotorViewDlg* view = Create(slot, nullptr, {});
        if (!view->SaveState(ViewGroup(i), ar, {}, find)) {
            // Its motor is no longer in the project: the view is dropped.
            frame.ClearToolSlot(view);
            delete view;
            continue;
        }
        restored.push_back(view);
    }
    // At start the views come with the main window.
    for (CMotorViewDlg* view : restored)
        ShowWithFrame(frame, *view, [view] { view->LoadState(); });
}
