#include "app/project/ProjectBuild.h"

#include "app/project/CommandSurroundings.h"
#include "app/project/CompiledDownload.h"
#include "app/project/ProgramTag.h"
#include "app/project/Project.h"
#include "app/shell/HeldMotor.h"
#include "app/shell/Session.h"
#include "core/VQXException.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "core/shared/SharedFunctions.h"
#include "core/transfer/DownloadFlags.h"
#include "core/ui/InfoView.h"
#include "core/ui/Progress.h"
#include "core/ui/Questions.h"
#include "scanner/Scanner.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using transfer::DL_CANCELLED;
using transfer::DL_SEVERAL;

namespace {

constexpr uint32_t kProjectDownloadFlags = 0xA808;
constexpr uint32_t kTransmitFlags = 0x4808;
constexpr uint32_t kTransmitBlindFlags = 0x4818;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Every motor of the project: ports in order, motors in list order.
template <class F>
void ForEachMotor(CProject& project, F&& f)
{
    for (int p = 0; p < project.PortCount(); ++p) {
        CCommPort* port = project.Port(p);
        for (int m = 0; m < port->MotorCount(); ++m)
            f(*port->motors.GetAt(m));
    }
}

std::string MajorVersion(const std::string& v) { return v.empty() ? std::string() : v.substr(0, 1); }

} // namespace

int BuildSourceFile(CScanner& scanner, const std::string& file, const std::string& version, ui::CInfoView& info,
                    ICommandSurroundings& around)
{
    if (!around.SaveOpenDocument(file))
        throw CVQXException(1035, "You must save the file before scanning it.");
    info.AddInfo("Scanning " + Quoted(ShownPath(file)) + " (" + version + ")...");
    scanner.ScanFile(file, version, true, false);
    for (const CError& e : scanner.Errors().Items())
        info.AddCompilerMessage(e.code, e.line, e.column, e.fileName.empty() ? file : e.fileName, e.message);
    const int errors = scanner.Errors().GetErrorCount();
    if (errors > 0)
        return errors;
    const std::string compiled = CScanner::GetCompiledFileName(file);
    info.AddInfo("Building " + Quoted(ShownPath(compiled)) + " ...");
    scanner.WriteCompiled(compiled);
    return 0;
}

namespace {

// One file of a project build: a file that cannot be read or saved counts as an error of its own
// and the next file follows.
int BuildOneOfMany(CScanner& scanner, const std::string& file, const std::string& version, ui::CInfoView& info,
                   ICommandSurroundings& around)
{
    try {
        return BuildSourceFile(scanner, file, version, info, around);
    } catch (const CVQXException& e) {
        info.AddException(e);
        return 1;
    }
}

} // namespace

BuildResult CompileProject(CProject& project, CScanner& scanner, ICommandSurroundings& around)
{
    BuildResult result;
    ui::CInfoView& info = project.Context().Info();
    info.Show(true);
    scanner.Reset();
    // The files are listed first: saving an open one may ask, and the project's motors may go
    // while it does.
    std::vector<std::pair<std::string, std::string>> files; // file, firmware version
    ForEachMotor(project, [&](CMotor& motor) {
        for (int f = 0; f < motor.associatedFiles.GetCount(); ++f)
            files.emplace_back(motor.associatedFiles.GetAt(f)->FileName, motor.Version);
    });
    try {
        for (const auto& [file, version] : files) {
            const int errors = BuildOneOfMany(scanner, file, version, info, around);
            ++result.files;
            result.errors += errors;
            result.written += errors == 0;
        }
    } catch (const CVQXException& e) {
        info.AddException(e);
        result.failed = true;
    }
    if (result.files == 0 && !result.failed) {
        info.AddInfo("Building all files in the project...");
        info.AddWarning("No Motor/File association was found!");
    }
    info.ShowSummary(true, true, project.Context().Questions());
    return result;
}

BuildResult CompileAndDownloadProject(shell::ISession& session, CScanner& scanner, ICommandSurroundings& around)
{
    BuildResult result;
    CProject& project = session.Project();
    ui::COperationContext& context = project.Context();
    ui::CInfoView& info = context.Info();
    AllPagesTag tags(project.Ports());
    info.Show(true);
    scanner.Reset();
    // By port and address: each download's boxes and waits let events through, and the motors
    // after it are found again (a motor gone meanwhile is passed over).
    // The main files are listed first, as for Compile Project.
    std::vector<shell::MotorRef> targets;
    std::vector<std::pair<std::string, std::string>> files; // file, firmware version
    ForEachMotor(project, [&](CMotor& motor) {
        if (const CAssociatedFile* main = motor.GetMainAssociatedFile()) {
            targets.push_back(session.RefOf(motor));
            files.emplace_back(main->FileName, motor.Version);
        }
    });
    try {
        // Each file is judged on its own; a file with errors is not written and the next follows.
        for (const auto& [file, version] : files) {
            const int errors = BuildOneOfMany(scanner, file, version, info, around);
            ++result.files;
            result.errors += errors;
            result.written += errors == 0;
        }
    } catch (const CVQXException& e) {
        info.AddException(e);
        result.failed = true;
        info.ShowSummary(true, true, context.Questions());
        return result;
    }
    if (targets.empty()) {
        info.AddInfo("Building and downloading all files in the project...");
        info.AddWarning("No main associated file was found!");
    }
    // A program is downloaded only when every file of the project compiled without an error.
    if (result.errors > 0) {
        info.ShowSummary(true, true, context.Questions());
        return result;
    }
    uint32_t flags = kProjectDownloadFlags;
    for (const shell::MotorRef& ref : targets) {
        CMotor* motor = session.Find(ref);
        if (!motor || !motor->GetMainAssociatedFile())
            continue;
        try {
            const std::string compiled = CScanner::GetCompiledFileName(motor->GetMainAssociatedFile()->FileName);
            flags = DownloadCompiledFile(*motor, compiled, flags);
        } catch (const CVQXException& e) {
            info.AddException(e);
            if (IsRecoverableCode(e.GetCode()) && session.Find(ref))
                around.CommError(commerror::kMotorOperationFailed | static_cast<uint32_t>(e.GetCode()),
                                 commerror::Target::Motor(ref));
            result.failed = true;
            break;
        }
        if (flags & DL_CANCELLED) {
            result.cancelled = true;
            break;
        }
        ++result.downloads;
    }
    info.ShowSummary(true, true, context.Questions());
    // The motors' downloaded programs changed: the tree marks them.
    around.RebuildTree(false);
    if (!result.failed)
        around.TalkToMotors();
    return result;
}

BuildResult TransmitCompiled(shell::ISession& session, const std::string& file, int portIndex, int address,
                             bool noVerify, ICommandSurroundings& around)
{
    BuildResult result;
    CProject& project = session.Project();
    ui::COperationContext& context = project.Context();
    ui::CInfoView& info = context.Info();
    info.Show(true);
    try {
        CompiledFileSize(file);
    } catch (const CVQXException& e) {
        info.AddException(e);
        result.failed = true;
        info.ShowSummary(true, true, context.Questions());
        return result;
    }
    uint32_t flags = noVerify ? kTransmitBlindFlags : kTransmitFlags;
    // Each download's boxes and waits let events through: the ports and motors are found again
    // after each one, by their place and address.
    bool single = false;
    shell::CHeldMotor singleMotor;
    std::unique_ptr<CMotor> standIn;
    const int first = portIndex < 0 ? 0 : portIndex;
    const int last = portIndex < 0 ? project.PortCount() - 1 : portIndex;
    for (int p = first; p <= last && !result.cancelled && !result.failed; ++p) {
        CCommPort* port = project.Port(p);
        if (!port)
            break;
        try {
            if (address == 0) {
                for (int m = 1; m < port->MotorCount(); ++m)
                    if (MajorVersion(port->motors.GetAt(m)->Version) != MajorVersion(port->motors.GetAt(0)->Version))
                        throw CVQXException(0, "Cannot download to all motors in port " + Quoted(port->Name) +
                                                   ", because motors have different major versions!");
                CMotor all;
                all.SetPort(port);
                all.Address = 0;
                all.Name = "All Motors in port " + Quoted(port->Name);
                if (port->MotorCount() > 0)
                    all.Version = port->motors.GetAt(0)->Version;
                flags = DownloadCompiledFile(all, file, flags);
                ++result.downloads;
            } else if (address < 0) {
                if (port->MotorCount() > 1 || (portIndex < 0 && project.PortCount() > 1))
                    flags |= DL_SEVERAL;
                std::vector<int> addresses;
                for (int m = 0; m < port->MotorCount(); ++m)
                    addresses.push_back(port->motors.GetAt(m)->Address);
                for (int a : addresses) {
                    if (flags & DL_CANCELLED || project.Port(p) != port)
                        break;
                    CMotor* motor = session.Find({p, a});
                    if (!motor)
                        continue;
                    flags = DownloadCompiledFile(*motor, file, flags);
                    ++result.downloads;
                }
            } else {
                CMotor* motor = session.Find({p, address});
                if (!motor) {
                    standIn = session.StandIn({p, address});
                    standIn->ReadVersion();
                    motor = standIn.get();
                }
                singleMotor = shell::CHeldMotor(session, *motor, standIn != nullptr);
                flags = DownloadCompiledFile(*motor, file, flags);
                ++result.downloads;
                single = true;
            }
        } catch (const CVQXException& e) {
            info.AddException(e);
            if (IsRecoverableCode(e.GetCode()) && project.Port(p) == port)
                around.CommError(commerror::kPortOperationFailed | static_cast<uint32_t>(e.GetCode()),
                                 commerror::Target::Port(p));
            result.failed = true;
        }
        result.cancelled = (flags & DL_CANCELLED) != 0;
    }
    info.ShowSummary(true, true, context.Questions());
    around.RebuildTree(false);
    if (single && !result.cancelled && !result.failed) {
        const int answer = ui::DownloadDoneBox(context.Questions());
        // The summary and this box let events through: the motor is found again by its port and
        // address (a record made for the address goes on only while its port is the project's).
        CMotor* motor = singleMotor.Get();
        try {
            if (motor && answer == ui::kDownloadDoneRun)
                motor->SendCommand("RUN");
            else if (motor && answer == ui::kDownloadDoneReset)
                motor->SendCommand("Z");
        } catch (const CVQXException&) {
        }
    }
    around.TalkToMotors();
    return result;
}
