#pragma once
// Compiling a source document and transmitting it from the editor: to one motor, to an address of
// a port, to all motors of a port at once (broadcast), to each motor of a port or of every port in
// turn, or to the motors the source is associated with. Reports to the information view, shows
// the please-wait dialog, tags the analyzer page, asks the after-download question and the
// communication-error question.

#include "app/editor/SourceBuild.h"
#include "app/shell/HeldMotor.h"
#include "app/shell/Session.h"

#include <cstdint>
#include <memory>
#include <string>

class CCommPort;
class CMotor;

namespace commerror {
class ICommErrorHandler;
}

namespace editor {

// Download flag words of the editor's paths.
inline constexpr uint32_t kChosenTargetFlags = 0x4808;
inline constexpr uint32_t kBlindFlags = 0x10;
inline constexpr uint32_t kAssociatedRunFlags = 0xC808;
inline constexpr uint32_t kSeveralMotors = 0x8000;

inline constexpr const char* kCannotOpenText = "Cannot open the file specified!";

// The source window a download starts from: its document, the select-motor dialog (flags 5)
// preselected with `selection` (false on Cancel) and the terminal bar shown with a port's pane.
class IDownloadSource : public ISourceDocument {
public:
    virtual bool SelectTarget(uint32_t& selection, bool& blind) = 0;
    virtual void ShowTerminal(int portIndex) = 0;
};

class CEditorDownload {
public:
    // `build` is the source window's: once it is gone (the window closed under a box or wait)
    // the download stops quietly. Without a session (no project) nothing is downloaded.
    // `commError`: the question about a record made for an address the project holds no motor at.
    CEditorDownload(const std::shared_ptr<CSourceBuild>& build, shell::ISession* session,
                    commerror::ICommErrorHandler* commError)
        : m_build(build), m_context(build->Context()), m_session(session), m_commError(commError) {}

    // With a motor: build and download to it. Without one: ask for the target first. True when a
    // run over several motors finished (its caller shows the summary); the other paths show
    // their own and answer false.
    bool DownloadProgram(IDownloadSource& doc, CMotor* motor);
    // Compile and Transmit: to the associated motors, else to a chosen target.
    void CompileAndTransmit(IDownloadSource& doc);

private:
    enum class Outcome { Done, Skipped, Stop };
    // The motor a download works on is held (shell::CHeldMotor) and found again after each box or
    // wait, since detection or another project may have replaced it meanwhile: a motor of the
    // project, or a record the download made itself (`own`) while its port is still the project's
    // at that place.
    shell::CHeldMotor Hold(CMotor& motor, bool own = false) const { return {*m_session, motor, own}; }
    // The motor now; null when it (or its port, or the source's window) is gone.
    CMotor* Find(const shell::CHeldMotor& held) const { return SourceOpen() ? held.Get() : nullptr; }
    bool SourceOpen() const { return !m_build.expired(); }
    // Builds for the motor's language (none: the source's own); false, too, when the source closed
    // meanwhile.
    bool Build(ISourceDocument& doc, CMotor* motor, bool summary);
    // The communication-error question about the motor after `code` failed.
    void AskCommError(const shell::CHeldMotor& held, int32_t code);
    // Builds for the motor and transmits; flags in and out.
    Outcome OneDownload(IDownloadSource& doc, const shell::CHeldMotor& held, uint32_t& flags, bool single, bool buildSummary);
    bool Broadcast(IDownloadSource& doc, CCommPort& port, bool blind);
    bool EachMotor(IDownloadSource& doc, int portIndex, bool blind);
    // Transmits a compiled file with the dialog and the analyzer tag; reports an exception (and
    // routes a communication error). False after an exception.
    bool Transmit(const shell::CHeldMotor& held, const std::string& file, uint32_t& flags, bool recordInfo);
    void Summary(bool problemsOnly);
    ui::CInfoView& Info();

    std::weak_ptr<CSourceBuild> m_build;
    ui::COperationContext& m_context; // the program's: outlives the window
    shell::ISession* m_session;
    commerror::ICommErrorHandler* m_commError;
};

} // namespace editor
