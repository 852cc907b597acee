#include "app/editor/EditorDownload.h"

#include "app/project/CommandSurroundings.h"
#include "app/project/CompiledDownload.h"
#include "app/project/Project.h"
#include "app/project/SelectMotor.h"
#include "app/shell/CommError.h"
#include "core/VQXException.h"
#include "core/analyzer/TrafficLog.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "core/shared/SharedFunctions.h"
#include "core/transfer/DownloadFlags.h"
#include "core/ui/InfoView.h"
#include "core/ui/OperationContext.h"
#include "core/ui/Progress.h"
#include "core/ui/Questions.h"
#include "scanner/Scanner.h"

#include <sys/stat.h>

namespace editor {
namespace {

// The length of a compiled file, none when it cannot be opened.
std::optional<long> FileLength(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0)
        return std::nullopt;
    return static_cast<long>(st.st_size);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

} // namespace

ui::CInfoView& CEditorDownload::Info() { return m_context.Info(); }

void CEditorDownload::Summary(bool problemsOnly) { Info().ShowSummary(false, problemsOnly, m_context.Questions()); }

bool CEditorDownload::Build(ISourceDocument& doc, CMotor* motor, bool summary)
{
    bool built = false;
    if (std::shared_ptr<CSourceBuild> build = m_build.lock())
        built = build->BuildActiveView(doc, motor, false, summary);
    return built && SourceOpen();
}

void CEditorDownload::AskCommError(const shell::CHeldMotor& held, int32_t code)
{
    if (!held.Own())
        m_session->RequestCommError(held.Ref(), code, {}, {});
    else if (m_commError && Find(held))
        m_commError->OnCommError(commerror::kMotorOperationFailed | static_cast<uint32_t>(code),
                                 commerror::Target::Motor(held.Ref()));
}

bool CEditorDownload::Transmit(const shell::CHeldMotor& held, const std::string& file, uint32_t& flags, bool recordInfo)
{
    CMotor* motor = Find(held);
    if (!motor)
        return false;
    const std::string target = DownloadTargetName(*motor);
    try {
        flags = DownloadCompiledFile(*motor, file, flags, recordInfo);
        return true;
    } catch (const CVQXException& e) {
        Info().AddException(e);
        // The wait let events through: the question is about the motor as it is now, if it is
        // still there.
        if (IsRecoverableCode(e.GetCode())) {
            AskCommError(held, e.GetCode());
        } else {
            // No question follows (a line that went, a refused download): the user is told in a
            // box, as the option for errors asks, with what the motor was left holding.
            const std::string text = "The program was not downloaded to " + target + ":\n" + e.GetMessage();
            ui::OptionMessageBox(m_context.Questions(), text, ui::MB_OK | ui::MB_ICONERROR | ui::kRememberAnswer, {},
                                 ui::kCheckToDisable, ui::kProblemsKey);
        }
        return false;
    }
}

CEditorDownload::Outcome CEditorDownload::OneDownload(IDownloadSource& doc, const shell::CHeldMotor& held, uint32_t& flags,
                                                      bool single, bool buildSummary)
{
    // Every box and wait below may close the source's window or replace the motor: both are
    // found again after each, and the download stops quietly when one is gone.
    CMotor* motor = Find(held);
    if (!motor || !Build(doc, motor, buildSummary))
        return Outcome::Stop;
    const std::string file = CScanner::GetCompiledFileName(doc.PathName());
    if (!FileLength(file)) {
        Info().AddError(kCannotOpenText);
        Summary(true);
        return SourceOpen() ? Outcome::Skipped : Outcome::Stop;
    }
    if (!Transmit(held, file, flags, true) || !SourceOpen())
        return Outcome::Stop;
    if (flags & transfer::DL_CANCELLED) {
        Summary(true);
        return Outcome::Stop;
    }
    if (single) {
        const bool calibration = doc.IsCalibration();
        Summary(false);
        const int answer = calibration || !Find(held) ? ui::IDOK : ui::DownloadDoneBox(m_context.Questions());
        motor = Find(held);
        if (!motor)
            return Outcome::Stop;
        try {
            switch (answer) {
            case ui::kDownloadDoneRun: motor->SendCommand("RUN"); break;
            case ui::kDownloadDoneReset: motor->SendCommand("Z"); break;
            default: break;
            }
        } catch (const CVQXException& e) {
            Info().AddException(e);
        }
        if (SourceOpen())
            doc.ShowTerminal(held.Ref().port);
    }
    return Outcome::Done;
}

bool CEditorDownload::Broadcast(IDownloadSource& doc, CCommPort& port, bool blind)
{
    // The build's and the download's boxes and waits may let the port go: it is read only while
    // it is still the project's at its place.
    const shell::CHeldPort held(*m_session, &port);
    if (!Build(doc, nullptr, true) || !held.Get())
        return false;
    const std::string file = CScanner::GetCompiledFileName(doc.PathName());
    if (!FileLength(file)) {
        Info().AddError(kCannotOpenText);
        Summary(true);
        return false;
    }
    char major = 0;
    for (int i = 0; i < port.motors.GetCount(); ++i) {
        const CMotor* m = port.motors.GetAt(i);
        const char first = m && !m->Version.empty() ? m->Version[0] : 0;
        if (i > 0 && first != major) {
            Info().AddError("Cannot download to all motors in port " + Quoted(port.Name) +
                            ", because motors have different major versions!");
            Summary(true);
            return false;
        }
        major = first;
    }
    CMotor all;
    all.Address = 0;
    all.port = &port;
    all.Name = "All Motors in port " + Quoted(port.Name);
    uint32_t flags = blind ? kBlindFlags : 0;
    if (!Transmit(Hold(all, true), file, flags, false) || !SourceOpen() || !held.Get())
        return false;
    if (flags & transfer::DL_CANCELLED) {
        Summary(true);
        return false;
    }
    doc.ShowTerminal(held.Index());
    Summary(false);
    return false;
}

bool CEditorDownload::EachMotor(IDownloadSource& doc, int portIndex, bool blind)
{
    // The ports and motors are read afresh for each motor: a download's boxes and waits let
    // events through.
    uint32_t flags = kChosenTargetFlags | (blind ? kBlindFlags : 0);
    CProject& project = m_session->Project();
    const int first = portIndex < 0 ? 0 : portIndex;
    const int last = portIndex < 0 ? project.PortCount() - 1 : portIndex;
    shell::CHeldPort shown; // the first port's terminal is shown at the end
    for (int p = first; p <= last; ++p) {
        CCommPort* port = project.Port(p);
        if (!port)
            continue;
        if (shown.Index() < 0)
            shown = shell::CHeldPort(*m_session, port);
        // Several motors in a row: the motors' questions offer their "all" answers.
        if (port->motors.GetCount() > 1 || (portIndex < 0 && project.PortCount() > 1))
            flags |= kSeveralMotors;
        for (int i = 0; project.Port(p) == port && i < port->motors.GetCount(); ++i) {
            CMotor* motor = port->motors.GetAt(i);
            if (!motor)
                continue;
            // A compiled file that does not open, a cancel or a failure ends the run (only the
            // run over the associated motors goes past a file that does not open).
            if (OneDownload(doc, Hold(*motor), flags, false, false) != Outcome::Done)
                return false;
        }
    }
    if (shown.Get())
        doc.ShowTerminal(shown.Index());
    return true;
}

bool CEditorDownload::DownloadProgram(IDownloadSource& doc, CMotor* motor)
{
    if (!m_session)
        return false;
    if (motor) {
        uint32_t flags = kChosenTargetFlags;
        OneDownload(doc, Hold(*motor), flags, true, true);
        return false;
    }
    uint32_t selection = m_session->TerminalKey();
    bool blind = false;
    // The box lets events through: the source's window may have closed meanwhile.
    if (!doc.SelectTarget(selection, blind) || !SourceOpen())
        return false;
    if (selection == selectmotor::kAllDefinedMotors)
        return EachMotor(doc, -1, blind);
    const shell::MotorRef ref = shell::MotorRef::FromKey(selection);
    CCommPort* port = m_session->Project().Port(ref.port);
    if (!port) {
        Info().AddError(selectmotor::kSelectPortText);
        Summary(true);
        return false;
    }
    if (ref.address == selectmotor::kGlobalAddress)
        return Broadcast(doc, *port, blind);
    if (ref.address == selectmotor::kEachMotorAddress)
        return EachMotor(doc, ref.port, blind);

    // One address: the project's motor there, else a record standing for it.
    CMotor* target = m_session->Find(ref);
    std::unique_ptr<CMotor> temporary;
    if (!target) {
        temporary = m_session->StandIn(ref);
        try {
            if (!port->isOpen)
                port->OpenPort();
            temporary->ReadVersion();
        } catch (const CVQXException& e) {
            Info().AddException(e);
            if (IsRecoverableCode(e.GetCode()))
                AskCommError(Hold(*temporary, true), e.GetCode());
            Summary(true);
            return false;
        }
        target = temporary.get();
    }
    uint32_t flags = kChosenTargetFlags | (blind ? kBlindFlags : 0);
    OneDownload(doc, Hold(*target, temporary != nullptr), flags, true, true);
    return false;
}

void CEditorDownload::CompileAndTransmit(IDownloadSource& doc)
{
    Info().Show(true);
    if (!doc.EnsureSaved()) {
        Info().AddError(kMustSaveText);
        Summary(true);
        return;
    }
    if (!SourceOpen()) // closed under the Save As dialog
        return;
    const std::string path = doc.PathName();
    // Keys, not pointers: the questions below let events through.
    std::vector<shell::CHeldMotor> motors;
    for (CMotor* motor : AssociatedMotors(m_session ? &m_session->Project() : nullptr, path))
        motors.push_back(Hold(*motor));
    if (motors.empty()) {
        if (DownloadProgram(doc, nullptr))
            Summary(true);
        return;
    }
    const uint32_t style = ui::MB_YESNO | ui::MB_ICONQUESTION | ui::kRememberAnswer | ui::kNeverRememberNo;
    if (motors.size() == 1) {
        const CMotor* motor = Find(motors.front());
        if (!motor)
            return;
        const std::string text = "Do you want to Compile and Download the file " + Quoted(ShownPath(path)) + " to the motor " +
                                 Quoted(motor->Name) + "?";
        if (ui::OptionMessageBox(m_context.Questions(), text, style, {}, ui::kCheckToDisable, "Download") == ui::IDYES &&
            SourceOpen())
            if (CMotor* motor = Find(motors.front()))
                DownloadProgram(doc, motor);
        return;
    }
    const std::string text = "Do you want to Compile and Download the file " + Quoted(ShownPath(path)) + " to ALL associated motors?";
    const bool all = ui::OptionMessageBox(m_context.Questions(), text, style, {}, ui::kCheckToDisable, "DownloadAll") == ui::IDYES;
    if (!SourceOpen())
        return;
    if (!all) {
        if (DownloadProgram(doc, nullptr))
            Summary(true);
        return;
    }
    uint32_t flags = kAssociatedRunFlags;
    for (const shell::CHeldMotor& held : motors) {
        // A motor gone meanwhile is passed over; a closed window ends the run.
        if (!SourceOpen())
            return;
        if (Find(held) && OneDownload(doc, held, flags, false, false) == Outcome::Stop)
            return;
    }
    // The last download's questions may have closed the source's window.
    if (const shell::CHeldPort& shown = motors.front().Port(); shown.Get() && SourceOpen())
        doc.ShowTerminal(shown.Index());
    Summary(true);
}

} // namespace editor
