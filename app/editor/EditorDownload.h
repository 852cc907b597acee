#pragma once
// Compiling a source document and transmitting it from the editor: to one motor, to an address of
// a port, to all motors of a port at once (broadcast), to each motor of a port or of every port in
// turn, or to the motors the source is associated with. Reports to the information view, shows
// the please-wait dialog, tags the analyzer page, asks the after-download question, and hands a
// communication error to the main frame's query.

#include "app/editor/SourceBuild.h"
#include "app/shell/Session.h"

#include <cstdint>
#include <functional>
#include <string>

class CCommPort;
class CMotor;
namespace shell {
class ISession;
}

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

// What the download asks of the windows around it.
struct DownloadSurroundings {
    // The select-motor dialog (flags 5) preselected with `selection`; false on Cancel.
    std::function<bool(uint32_t& selection, bool& blind)> selectTarget;
    // Shows the terminal bar with the pane of a port.
    std::function<void(CCommPort*)> showTerminal;
    // The main frame's communication-error query (none: errors are only reported).
    commerror::ICommErrorHandler* commError = nullptr;
    // Whether the source's window (its document and build) is still open: asked after every box
    // and wait, since the window may close meanwhile (none: it stays).
    std::function<bool()> sourceOpen;
};

class CEditorDownload {
public:
    // Without a session (no project) nothing is downloaded.
    CEditorDownload(CSourceBuild& build, shell::ISession* session, DownloadSurroundings surroundings)
        : m_build(build), m_context(build.Context()), m_session(session), m_env(std::move(surroundings)) {}

    // With a motor: build and download to it. Without one: ask for the target first. True when a
    // run over several motors finished (its caller shows the summary); the other paths show
    // their own and answer false.
    bool DownloadProgram(ISourceDocument& doc, CMotor* motor);
    // Compile and Transmit: to the associated motors, else to a chosen target.
    void CompileAndTransmit(ISourceDocument& doc);

private:
    enum class Outcome { Done, Skipped, Stop };
    // The motor a download works on, found again after each box or wait, since detection or
    // another project may have replaced it meanwhile: a motor of the project by its ref, or a
    // record the download made itself (`own`) while its port is still the project's at that place.
    struct MotorKey {
        shell::MotorRef ref;
        const CCommPort* port = nullptr; // compared only
        CMotor* own = nullptr;
    };
    MotorKey KeyOf(CMotor& motor, bool own = false) const;
    // The motor now; null when it (or its port, or the source's window) is gone.
    CMotor* Find(const MotorKey& key) const;
    bool HoldsPort(const CCommPort* port) const;
    bool SourceOpen() const { return !m_env.sourceOpen || m_env.sourceOpen(); }
    // Builds for the motor and transmits; flags in and out.
    Outcome OneDownload(ISourceDocument& doc, const MotorKey& key, uint32_t& flags, bool single, bool buildSummary);
    bool Broadcast(ISourceDocument& doc, CCommPort& port, bool blind);
    bool EachMotor(ISourceDocument& doc, int portIndex, bool blind);
    // Transmits a compiled file with the dialog and the analyzer tag; reports an exception (and
    // routes a communication error). False after an exception.
    bool Transmit(const MotorKey& key, const std::string& file, uint32_t& flags, bool recordInfo);
    void Summary(bool problemsOnly);
    ui::CInfoView& Info();

    CSourceBuild& m_build; // the source window's: used only while SourceOpen()
    ui::COperationContext& m_context; // the program's: outlives the window
    shell::ISession* m_session;
    DownloadSurroundings m_env;
};

} // namespace editor
