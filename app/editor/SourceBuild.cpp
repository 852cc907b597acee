#include "app/editor/SourceBuild.h"

#include "app/project/Project.h"
#include "core/VQXException.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "core/shared/SharedFunctions.h"
#include "core/transfer/UndefinedSymbolsDlg.h"
#include "core/ui/InfoView.h"
#include "core/ui/OperationContext.h"
#include "scanner/Scanner.h"

#include <filesystem>
#include <optional>

namespace editor {
std::vector<CMotor*> AssociatedMotors(const CProject* project, const std::string& path)
{
    std::vector<CMotor*> out;
    if (!project || path.empty())
        return out;
    for (CMotor* m = project->FindMotorByFile(path); m; m = project->FindMotorByFile(path, m))
        out.push_back(m);
    return out;
}

bool CSourceBuild::Summary(ui::COperationContext& context, bool success)
{
    context.Info().ShowSummary(success, true, context.Questions());
    return false;
}

namespace {

// The motor's language is read before the Save As dialog, whose loop may let its motor go; an
// associated motor is looked up after it.
std::optional<std::string> VersionOf(CMotor* motor)
{
    if (!motor)
        return std::nullopt;
    return motor->Version.empty() ? motor->GetVersionText() : motor->Version;
}

} // namespace

bool CSourceBuild::Saved(ISourceDocument& doc, ui::COperationContext& context, bool showSummary)
{
    // The Save As dialog's loop may let the source's window close, the document and this build
    // with it: a document that is not saved has only the program's context used afterwards.
    if (doc.EnsureSaved())
        return true;
    context.Info().AddError(kMustSaveText);
    if (showSummary)
        Summary(context, false);
    return false;
}

bool CSourceBuild::ScanActiveView(ISourceDocument& doc, CMotor* motor, bool useAssociatedMotor, bool showSummary)
{
    const std::optional<std::string> motorVersion = VersionOf(motor);
    return Saved(doc, m_context, showSummary) && Scan(doc, motorVersion, useAssociatedMotor, showSummary);
}

bool CSourceBuild::Scan(ISourceDocument& doc, std::optional<std::string> motorVersion, bool useAssociatedMotor,
                        bool showSummary)
{
    ui::CInfoView& info = m_context.Info();
    const std::string path = doc.PathName();
    try {
        if (!motorVersion && useAssociatedMotor) {
            const std::vector<CMotor*> motors = AssociatedMotors(m_project, path);
            if (!motors.empty())
                motorVersion = motors.front()->Version.empty() ? motors.front()->GetVersionText() : motors.front()->Version;
        }
        std::string version = doc.LanguageVersion();
        if (motorVersion) {
            if (!version.empty() && version != *motorVersion) {
                info.AddInfo("Scanning \"" + ShownPath(doc.Title()) + "\" (?)...");
                info.AddError("The file version (" + version + ") does not match the target motor version (" +
                              *motorVersion + ").");
                if (showSummary)
                    Summary(m_context, false);
                return false;
            }
            version = *motorVersion;
        } else if (version.empty()) {
            // The default language: the registry's default version, else the shipped file's own.
            m_scanner.GetDefaultLanguageFile(version);
            if (version.empty() && m_scanner.LoadLanguageFile(version))
                version = m_scanner.Version().empty() ? m_scanner.Language().Version : m_scanner.Version();
        }
        m_version = version;
        info.AddInfo("Scanning \"" + ShownPath(doc.Title()) + "\" (" + version + ")...");
        try {
            m_scanner.Scan(doc.PlainText(), version, doc.IsCalibration(), true, path);
        } catch (const CError& e) {
            // A limit of the message list ends the scan; the message says which.
            info.AddCompilerMessage(e.code, e.line, e.column, e.fileName.empty() ? path : e.fileName, e.message);
            if (showSummary)
                Summary(m_context, false);
            return false;
        }
        for (const CError& e : m_scanner.Errors().Items())
            info.AddCompilerMessage(e.code, e.line, e.column, e.fileName.empty() ? path : e.fileName, e.message);
        if (m_scanner.Errors().GetErrorCount() == 0)
            return true;
    } catch (const CVQXException& e) {
        info.AddException(e);
    }
    if (showSummary)
        Summary(m_context, false);
    return false;
}

bool CSourceBuild::BuildActiveView(ISourceDocument& doc, CMotor* motor, bool useAssociatedMotor, bool showSummary)
{
    struct Running {
        Running() { s_buildRunning = true; }
        ~Running() { s_buildRunning = false; }
    } running;
    bool force = false;
    const std::optional<std::string> motorVersion = VersionOf(motor);
    if (!Saved(doc, m_context, true))
        return false;
    const bool scanned = Scan(doc, motorVersion, useAssociatedMotor, false);
    // The undefined-symbols box may let the source's window (the document and this build) close:
    // after it only the program's scanner and context and the path read before it are used.
    const std::string path = doc.PathName();
    CScanner& scanner = m_scanner;
    ui::COperationContext& context = m_context;
    if (!scanned) {
        const bool undefinedOnly = scanner.Errors().GetErrorCount() > 0 && scanner.Errors().OnlyUndefinedSymbols();
        if (!(showSummary && undefinedOnly && transfer::ConfirmUndefinedSymbols(context, m_version)))
            return Summary(context, false);
        force = true;
    }
    const std::string compiled = CScanner::GetCompiledFileName(path);
    context.Info().AddInfo("Building \"" + ShownPath(compiled) + "\" ...");
    const size_t shown = scanner.Errors().Items().size();
    try {
        if (scanner.WriteCompiled(compiled, force))
            return true;
        // The writer's own refusal (a flow word skipped after an undefined symbol).
        const auto& items = scanner.Errors().Items();
        for (size_t i = shown; i < items.size(); ++i)
            context.Info().AddCompilerMessage(items[i].code, items[i].line, items[i].column,
                                              items[i].fileName.empty() ? path : items[i].fileName, items[i].message);
    } catch (const CVQXException& e) {
        context.Info().AddException(e);
    }
    return Summary(context, false);
}

} // namespace editor
