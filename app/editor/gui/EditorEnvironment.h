#pragma once
// What the source editor reaches outside itself: the program's context (questions, information
// lines, settings, desktop services, the one compiler), the session with its project and the main
// frame's communication-error query. The program owns one and hands it to RegisterEditor, which
// gives it to every source view; the session fills in the project's parts.

class COptions;
class QMdiArea;
class CProject;
class CScanner;
class CVQXView;
namespace commerror {
class ICommErrorHandler;
}
namespace fw {
class DocTemplates;
}
namespace shell {
class CAppContext;
class IFrameSite;
class ISession;
} // namespace shell
namespace ui {
class COperationContext;
}

namespace editor {

struct EditorEnvironment {
    // The frame's context (set by RegisterEditor).
    shell::CAppContext* app = nullptr;
    shell::ISession* session = nullptr;
    commerror::ICommErrorHandler* commError = nullptr;

    ui::COperationContext& Context() const;
    // The session's project; null without a session.
    CProject* Project() const;
    CScanner& Scanner() const;
    COptions& Options() const;
};

// The source view of the active child frame (the one last active while the program is in the
// background), null when another kind of window, or none, is active.
CVQXView* ActiveView(QMdiArea* area);

// Gives the source templates (".tqs", ".tqc") their view and adds the editor's commands and
// menu to the main window.
void RegisterEditor(fw::DocTemplates& templates, shell::IFrameSite& site, EditorEnvironment& env);

} // namespace editor
