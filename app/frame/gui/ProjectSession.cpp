#include "app/frame/gui/ProjectSession.h"

#include "app/framework/gui/AskWhenFree.h"
#include "app/framework/gui/CommandTable.h"
#include "app/framework/LongOperation.h"
#include "app/framework/gui/BusyPump.h"
#include "app/framework/RecentFileList.h"
#include "app/framework/WindowPlacement.h"
#include "app/framework/gui/DockDlg.h"
#include "app/framework/gui/FrameOnScreen.h"
#include "app/framework/gui/ModalDialog.h"
#include "app/framework/gui/DocTemplates.h"
#include "app/editor/gui/EditorEnvironment.h"
#include "app/framework/gui/Text8.h"
#include "app/project/ConfigTree.h"
#include "app/project/SelectMotor.h"
#include "app/project/TerminalMenu.h"
#include "app/project/gui/ConfigBar.h"
#include "app/project/gui/DifferentSettingsDlg.h"
#include "app/frame/gui/FrameCommands.h"
#include "app/project/gui/MacrosDlg.h"
#include "app/project/gui/PortWindowsEvents.h"
#include "app/project/gui/TerminalBar.h"
#include "app/project/gui/TermView.h"
#include "app/project/gui/TerminalView.h"
#include "app/setup/gui/AnalyzerWnd.h"
#include "app/setup/gui/PortPages.h"
#include "app/shell/CommandIds.h"
#include "app/shell/gui/AppContext.h"
#include "app/shell/gui/InfoBar.h"
#include "app/tuning/gui/CalibrationCommands.h"
#include "app/frame/gui/MainFrame.h"
#include "app/frame/gui/MonitorWindows.h"
#include "app/frame/gui/ShowWithFrame.h"
#include "app/tools/gui/MonitorDlg.h"
#include "core/archive/TagArchive.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "core/VQXException.h"
#include "core/settings/Options.h"
#include "core/shared/SharedFunctions.h"
#include "core/ui/InfoView.h"
#include "core/ui/Questions.h"
#include "platform/paths/Paths.h"
#include "platform/serial/SerialDevices.h"
#include "platform/serial/SerialProbe.h"
#include "scanner/Scanner.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <QLineEdit>


namespace {

// A part of the program that keeps its state in the project file through one routine.
class CSectionRoutine final : public IProjectSection {
public:
    explicit CSectionRoutine(std::function<void(const std::string&, CTagArchive&)> routine) : m_routine(std::move(routine)) {}
    void SerializeSection(const std::string& group, CTagArchive& ar) override { m_routine(group, ar); }

private:
    std::function<void(const std::string&, CTagArchive&)> m_routine;
};

} // namespace

CProjectSession::CProjectSession(CMainFrame& frame)
    : CProjectLookups(m_project), CProjectShell(m_project), m_frame(frame),
      m_bar(new CTerminalBar(frame.Context().Operation(), frame.Commands())), m_actions(m_project, *this),
      m_query(m_actions, frame.Context().Questions()), m_commErrors(*this, m_query)
{
    m_project.SetContext(&frame.Context().Operation());
    m_frame.TerminalBar()->setWidget(m_bar);
    // The analyzer records the traffic of the project's ports and shows it in its bar.
    m_analyzer = new CSerialDataAnalyzerWnd(frame.Context());
    m_frame.AnalyzerBar()->setWidget(m_analyzer);
    // A traffic log the context already has (a test's own) stays.
    if (!m_project.Context().TrafficLog())
        m_project.Context().SetTrafficLog(&m_analyzer->Analyzer());
    m_analyzer->ApplyOptions(m_project.Context().Options());
    m_project.SetSectionOwner("SDAView", m_analyzer);
    m_layoutSection = std::make_unique<CSectionRoutine>(
        [this](const std::string& group, CTagArchive& ar) { m_frame.SerializeDockDlgs(group.c_str(), ar); });
    m_scannerSection = std::make_unique<CSectionRoutine>(
        [this](const std::string& group, CTagArchive& ar) { m_frame.Context().Scanner().SerializeSettings(ar, group); });
    m_project.SetSectionOwner("MainFrame", m_layoutSection.get());
    m_project.SetSectionOwner("Scanner", m_scannerSection.get());
    m_bar->SetProject(&m_project);
    m_bar->SetCommErrorHandler(&m_commErrors);
    m_frame.SetProject(this);
    m_project.collectDocuments = [this] { return CollectDocuments(); };
    // Keys without a menu item live on the frame's window, so that they work wherever the focus is.
    for (int d = 0; d <= 9; ++d) {
        fw::CommandInfo key;
        key.id = cmd::ID_MACRO_KEY_FIRST + d;
        key.shortcut = "Ctrl+" + std::to_string(d);
        m_frame.addAction(m_frame.Commands().Add(key));
    }
    fw::CommandInfo stop;
    stop.id = cmd::ID_MACRO_STOP;
    stop.shortcut = "Ctrl+Pause"; // the Break key
    m_frame.addAction(m_frame.Commands().Add(stop));
    auto add = [this](int id, const char* text, const char* key = nullptr) {
        fw::CommandInfo info;
        info.id = id;
        info.menuText = text;
        info.shortcut = key ? key : "";
        m_frame.Commands().Add(info);
    };
    add(cmd::ID_MACRO, "&Macro...");
    add(terminalmenu::kClear, "Clear");
    add(terminalmenu::kSave, "Save");
    add(terminalmenu::kCopy, "Copy");
    m_frame.AddCommandHandler([this](int id) { return OnCommand(id); });
    // The configuration tree and the commands of the project.
    m_tree = new CConfigBar(m_frame.Commands());
    m_frame.ConfigBar()->setWidget(m_tree);
    m_tree->SetProject(&m_project);
    m_commands = std::make_unique<CFrameCommands>(m_frame, *this, *m_bar, *m_tree, m_commErrors);
    // The ports tell the windows when they open, close, learn their motors or go.
    m_portEvents = std::make_unique<CPortWindowsEvents>(m_project, *m_bar, *m_tree, m_frame);
    if (!m_project.Context().PortEvents())
        m_project.Context().SetPortEvents(m_portEvents.get());
    m_frame.SetSession(this);
}

CProjectSession::~CProjectSession()
{
    m_frame.SetSession(nullptr);
    if (m_editor) {
        m_editor->session = nullptr;
        m_editor->commError = nullptr;
    }
    // The bar outlives the session (the frame deletes it): it must not reach the project after.
    if (m_bar)
        m_bar->SetProject(nullptr);
    // The ports go while the windows that may still show them are told (a close refused by a
    // window leaves them open until the frame goes).
    m_project.RemoveAll();
    if (m_project.Context().PortEvents() == m_portEvents.get())
        m_project.Context().SetPortEvents(nullptr);
    m_commands.reset();
    if (m_tree)
        m_tree->SetProject(nullptr);
    m_project.SetSectionOwner("TerminalView", nullptr);
    m_project.SetSectionOwner("SDAView", nullptr);
    m_project.SetSectionOwner("MainFrame", nullptr);
    m_project.SetSectionOwner("Scanner", nullptr);
    if (m_project.Context().TrafficLog() == &m_analyzer->Analyzer())
        m_project.Context().SetTrafficLog(nullptr);
    m_analyzer->UpdatePortTabs(nullptr);
}

void CProjectSession::Start(const std::string& startupDevice)
{
    platform::SystemSerialProbe probe;
    const bool configured = DefaultProjectExists();
    m_project.LoadDefault(&probe);
    // Every run offers the start-up device in its port lists (from here on: the default project
    // just read does not take it as one of the machine's ports); it becomes the default
    // project's port only while none was ever saved.
    platform::AddKnownSerialDevice(startupDevice);
    if (!configured)
        AdoptStartupPort(m_project, startupDevice);
    ShowDefaultBars();
    m_project.ApplySections();
    m_bar->UpdatePortTabs();
    m_analyzer->UpdatePortTabs(&m_project);
    RestoreDocuments();
    m_bar->UpdatePortTabs();
    m_tree->RebuildTree(false);
    TellReadInPart();
}

void CProjectSession::TellReadInPart()
{
    const std::string message = m_project.ReadInPartMessage();
    if (!message.empty())
        ui::OptionMessageBox(m_project.Context().Questions(), message, ui::MB_OK | ui::MB_ICONWARNING);
}

void CProjectSession::SetTemplates(fw::DocTemplates* templates)
{
    m_templates = templates;
    m_commands->templates = templates;
}

bool CProjectSession::RunShortcutMacro(int digit)
{
    CMacro* macro = CMacroRunner::FindByShortcut(m_project.Macros(), digit);
    if (!macro || m_macros.Running() || m_bar->CurrentTab() < 0)
        return false;
    // The events are processed between the commands, so Ctrl+Break reaches the macro; no timer
    // and no close may start anything meanwhile.
    fw::LongOperation busy;
    return m_macros.Run(*macro, m_bar->Pane(m_bar->CurrentTab()), [] { fw::PumpBusy(); return true; });
}

void CProjectSession::RunMacro(CMacro& macro)
{
    if (m_bar->CurrentTab() < 0)
        return;
    fw::LongOperation busy;
    m_macros.Run(macro, m_bar->Pane(m_bar->CurrentTab()), [] { fw::PumpBusy(); return true; });
}

void CProjectSession::RequestCommError(shell::MotorRef ref, int32_t code, std::function<void(uint32_t answer)> then,
                                       std::weak_ptr<bool> owner)
{
    // At once, or from a poll step under a box once the user is free (CCommErrorRequests).
    m_commErrors.Request(ref, code, std::move(then), std::move(owner));
}

void CProjectSession::WhenFree(std::function<void()> run) { fw::AskWhenFree(&m_frame, std::move(run)); }

shell::MotorRef CProjectSession::TerminalTarget()
{
    const int tab = m_bar->CurrentTab();
    return {tab, tab >= 0 ? m_bar->GetTargetAddress(tab) : 0};
}

CMotor* CProjectSession::TreeMotor()
{
    const auto s = m_tree->Selected();
    return s ? MotorOf(m_project, *s) : nullptr;
}

void CProjectSession::ShowPortText(int portIndex, const std::string& text) { m_bar->ShowPortText(portIndex, text); }

void CProjectSession::ShowPortError(int portIndex, const std::string& text)
{
    if (portIndex >= 0 && portIndex < CTerminalBar::kPanes)
        m_bar->Pane(portIndex).ShowError(text);
}

void CProjectSession::MotorsChanging(CCommPort& port)
{
    // A question that waits for the port was about these motors: it is not asked.
    m_commErrors.Forget(m_project.IndexOf(&port));
    // First while the motors can still be used (the tuner puts the programs it saved back), then
    // the windows let go of them.
    m_frame.TellToolWindows({shell::SessionChange::MotorsChanging, nullptr, &port});
    for (int i = 0; i < port.MotorCount(); ++i)
        m_frame.RemoveMotorWindows(port.motors.GetAt(i));
}


void CProjectSession::PortsChanged()
{
    m_bar->UpdatePortTabs();
    m_tree->RebuildTree(false);
    m_analyzer->UpdatePortTabs(&m_project);
    m_frame.TellToolWindows({shell::SessionChange::PortsChanged});
}

int CProjectSession::TargetAddress(int portIndex)
{
    return portIndex >= 0 && portIndex < m_bar->Tabs()->count() ? m_bar->GetTargetAddress(portIndex) : -1;
}

bool CProjectSession::OnCommand(int id)
{
    if (id >= cmd::ID_MACRO_KEY_FIRST && id <= cmd::ID_MACRO_KEY_LAST) {
        RunShortcutMacro(id - cmd::ID_MACRO_KEY_FIRST);
        return true;
    }
    if (id == cmd::ID_MACRO_STOP) {
        m_macros.Stop();
        return true;
    }
    // The find commands of a terminal or analyzer file in front.
    if (QMdiSubWindow* active = m_frame.MdiArea()->activeSubWindow())
        if (auto* view = qobject_cast<CTermView*>(active->widget()); view && view->OnCommand(id))
            return true;
    const int tab = m_bar->CurrentTab();
    switch (id) {
    case cmd::ID_MACRO: {
        // On the heap as the frame's child: a macro it runs pumps events, and the frame may go.
        fw::ModalDialog<CMacrosDlg> dlg(&m_frame, m_project, m_macros, m_project.Context().Questions(), *m_bar,
                                        m_frame.Context());
        dlg.exec();
        return true;
    }
    case terminalmenu::kClear:
        if (tab >= 0) {
            m_bar->Pane(tab).Clear();
            m_bar->CommandEdit()->clear();
        }
        return true;
    case terminalmenu::kCopy:
        if (tab >= 0)
            m_bar->View(tab)->copy();
        return true;
    case terminalmenu::kSave: {
        if (tab < 0 || !m_project.Port(tab))
            return true;
        const QString suggested = fw::ToQt(m_project.Port(tab)->Name) + QStringLiteral(".trm");
        shell::FileChoice choice;
        choice.start = suggested;
        choice.filter = QStringLiteral("Terminal Files (*.trm);;All Files (*)");
        // A name typed without an extension is a terminal file all the same (the save dialog adds it).
        const QString path = m_frame.Context().Desktop().ChooseSaveFile(&m_frame, choice);
        if (path.isEmpty() || m_frame.Context().RefuseFileShownElsewhere(path, nullptr))
            return true;
        std::string error;
        if (!m_bar->SavePane(tab, path.toStdString(), &error))
            ui::OptionMessageBox(m_project.Context().Questions(), error, ui::MB_OK | ui::MB_ICONHAND);
        return true;
    }
    }
    return false;
}

int CProjectSession::AskDifferentSettings(CCommPort& port, CCommPort& detected)
{
    CDifferentSettingsDlg dlg(&m_frame, port, detected, m_project);
    return m_commands->RunDifferentSettings(dlg);
}

// ---- opening and closing projects ----

namespace {

// The eleven numbers stored for a window: flags 0, its show command, no minimised or maximised
// position, its normal rectangle, and `last` (the active document, a polling monitor).
std::vector<long long> PlacementNumbers(const QWidget& w, bool last)
{
    const QRect r = w.isMaximized() || w.isMinimized() ? w.normalGeometry() : w.geometry();
    const long long show = w.isMaximized() ? fw::SW_SHOWMAXIMIZED
                           : w.isMinimized() ? fw::SW_SHOWMINIMIZED
                                             : fw::SW_SHOWNORMAL;
    return {0, show, -1, -1, -1, -1, r.left(), r.top(), r.right() + 1, r.bottom() + 1, last ? 1 : 0};
}

// Puts a window where its stored numbers say; without ten numbers or with an empty rectangle it
// stays where it is. A top-level window comes back with its title bar on a screen, as the main
// window does, also when it was stored on a screen that is gone.
void ApplyPlacement(QWidget& w, const std::vector<long long>& p, bool topLevel)
{
    if (p.size() < 10)
        return;
    auto at = [&p](size_t i) { return static_cast<int32_t>(std::clamp<long long>(p[i], INT32_MIN, INT32_MAX)); };
    const fw::PlacementRect rect{at(6), at(7), at(8), at(9)};
    if (!rect.Empty()) {
        if (topLevel)
            fw::PlaceFrameOnScreens(w, rect);
        else
            w.setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    }
    if (p[1] == fw::SW_SHOWMAXIMIZED)
        w.showMaximized();
    else if (p[1] == fw::SW_SHOWMINIMIZED)
        w.showMinimized();
}

} // namespace

std::string CProjectSession::CollectDocuments() const
{
    std::vector<OpenDocumentEntry> entries;
    QMdiSubWindow* active = m_frame.MdiArea()->activeSubWindow();
    for (QMdiSubWindow* w : m_frame.MdiArea()->subWindowList()) {
        auto* child = qobject_cast<fw::CChildFrame*>(w);
        if (!child || child->PathName().isEmpty())
            continue;
        OpenDocumentEntry e;
        e.path = child->PathName().toStdString();
        e.placement = PlacementNumbers(*child, w == active);
        entries.push_back(std::move(e));
    }
    // Then the monitor windows that show a file, in the order of the frame's table; the last
    // number says whether the window was polling.
    for (int slot = 0; slot < shell::kToolSlots; ++slot) {
        const auto* monitor = dynamic_cast<const CMonitorDlg*>(m_frame.MonitorWindow(slot));
        if (!monitor || monitor->Form().FilePath().empty())
            continue;
        OpenDocumentEntry e;
        e.kind = OpenDocumentEntry::Monitor;
        e.path = monitor->Form().FilePath();
        e.placement = PlacementNumbers(*monitor, monitor->Form().Polling());
        entries.push_back(std::move(e));
    }
    return FormatOpenDocuments(entries);
}

void CProjectSession::RestoreDocuments()
{
    // Guarded: a document opened later may close it (or ask a question that lets the user do so).
    QPointer<QMdiSubWindow> activate;
    for (const OpenDocumentEntry& e : ParseOpenDocuments(m_project.OpenDocuments)) {
        if (e.kind == OpenDocumentEntry::Monitor) {
            RestoreMonitor(e);
            continue;
        }
        // Motor views come with their own windows; without them their entries are passed over.
        if (e.kind != OpenDocumentEntry::Document || !m_templates)
            continue;
        std::string error;
        fw::CChildFrame* child = m_templates->OpenDocument(m_frame.MdiArea(), QString::fromStdString(e.path), &error);
        if (!child) {
            m_project.Context().Info().AddError(error);
            continue;
        }
        ApplyPlacement(*child, e.placement, false);
        if (e.active())
            activate = child;
    }
    if (activate)
        m_frame.MdiArea()->setActiveSubWindow(activate);
}

void CProjectSession::RestoreMonitor(const OpenDocumentEntry& entry)
{
    // A file that cannot be read, or a full table, is one line in the information view: the
    // project goes on opening.
    // One saved minimised is shown minimised at once, not shown first (the window manager would
    // take the main window along).
    const bool minimised = entry.placement.size() >= 2 && entry.placement[1] == fw::SW_SHOWMINIMIZED;
    std::string problem;
    CMonitorDlg* monitor = OpenMonitorWindow(m_frame, *this, entry.path, &problem, false);
    if (!monitor) {
        m_project.Context().Info().AddError(ShownPath(entry.path) + ": " + problem);
        return;
    }
    // At start the window comes with the main window, and polls from then on. It is placed before
    // it is first shown: the window manager's answer to a first mapping elsewhere could come
    // after the placement and undo it.
    ShowWithFrame(m_frame, *monitor, [monitor, entry, minimised] {
        ApplyPlacement(*monitor, entry.placement, true);
        if (minimised)
            monitor->show();
        else
            monitor->BringUp();
        if (entry.placement.size() >= 11)
            monitor->Form().SetPolling(entry.placement[10] != 0);
    });
}

void CProjectSession::RunRecoveryCommand(int choice, int portIndex)
{
    int id = 0;
    switch (choice) {
    case commerror::kRunSetupWizard: id = cmd::ID_COMM_WIZARD; break;
    case commerror::kRunLockupWizard:
        // The lock-up wizard's own command, starting on the port of the error.
        id = cmd::ID_LOCKUP_WIZARD;
        m_commands->Calibration().PreselectLockupPort(portIndex);
        break;
    case commerror::kManualSettings: id = cmd::ID_COMM_SETTINGS; break;
    default: return;
    }
    // After the failed operation has given up and left the stack: the command may replace the
    // ports and motors that operation still holds. The query's last box (the summary) runs an
    // event loop of its own, so the command waits until no modal box is up any more.
    fw::AskWhenFree(&m_frame, [frame = &m_frame, id] { frame->Commands().Execute(id); });
}

void CProjectSession::ShowDefaultBars()
{
    if (m_project.HasSection("MainFrame"))
        return;
    m_frame.ShowControlBar(m_frame.TerminalBar(), true);
    m_frame.ShowControlBar(m_frame.ConfigBar(), true);
    m_frame.ShowControlBar(m_frame.InfoBar(), false);
    m_frame.ShowControlBar(m_frame.AnalyzerBar(), false);
}

void CProjectSession::ClearWindows(bool keepState)
{
    if (!keepState) {
        m_project.CloseAllPorts();
        for (int i = 0; i < CTerminalBar::kPanes; ++i)
            m_bar->Pane(i).Clear();
        m_analyzer->ClearPages(); // the traffic of the old project's ports is no longer theirs
    }
    m_project.Context().Info().Clear();
    if (!keepState)
        fw::CloseAllDocuments(m_frame.MdiArea()); // their changes were offered to be saved
}

bool CProjectSession::LeaveProject(bool documents)
{
    if (documents && !m_frame.SaveModifiedDocuments())
        return false;
    return shell::LeaveProject(*this, m_project.Context().Options().SaveWorkspace, m_project.Context().Questions());
}

bool CProjectSession::OpenAfterLeaving(const std::string& fileName, bool keepState, bool runStartup)
{
    ui::IQuestions& questions = m_project.Context().Questions();
    platform::SystemSerialProbe probe;
    if (fileName.empty()) {
        AllMotorsChanging(m_project, *this);
        ClearWindows(false);
        m_bar->SetProject(nullptr);
        m_project.LoadDefault(&probe);
        m_bar->SetProject(&m_project);
        ShowDefaultBars();
        m_project.ApplySections();
        PortsChanged();
        m_frame.UpdateFrameTitle();
        TellReadInPart();
        return true;
    }
    auto fresh = std::make_unique<CProject>();
    fresh->SetContext(&m_project.Context());
    if (fileName == kSampleProject) {
        fresh->EnumSerialPorts(probe);
        fresh->isDefault = false;
        fresh->Name = "Sample";
        fresh->Path = platform::UserDataPath("Sample");
        fresh->FileName = platform::JoinPath(fresh->Path, "Sample.spj");
        std::error_code ec;
        std::filesystem::create_directories(fresh->Path, ec);
        if (!fresh->Save())
            return false;
    } else {
        try {
            fresh->Load(fileName);
        } catch (const CVQXException& e) {
            ui::OptionMessageBox(questions, e.GetMessage(), ui::MB_OK | ui::MB_ICONSTOP);
            return false;
        }
    }
    AllMotorsChanging(m_project, *this);
    ClearWindows(keepState);
    m_bar->SetProject(nullptr);
    m_project.Copy(*fresh);
    m_bar->SetProject(&m_project);
    ShowDefaultBars();
    m_project.ApplySections();
    m_bar->UpdatePortTabs();
    if (recentProjects)
        recentProjects->Add(m_project.FileName);
    RestoreDocuments();
    if (runStartup)
        RunStartup();
    PortsChanged();
    m_frame.UpdateFrameTitle();
    TellReadInPart();
    return true;
}

// The editor reaches the session's project and communication-error query.
void CProjectSession::ConnectEditor(editor::EditorEnvironment& env)
{
    m_editor = &env;
    env.session = this;
    env.commError = &m_commErrors;
}
