#pragma once
// The motor view ("MotorView - "<name>"", 216): one motor in five tabbed pages. The rules are
// CMotorViewForm's and its pages' forms; the main frame polls it through IToolWindow, and the
// project keeps it as "MV%d".

#include "app/shell/ToolWindow.h"
#include "app/tools/MotorViewForm.h"
#include "app/tools/gui/MotorInfoPage.h"

#include <QWidget>

#include <memory>

class QTabWidget;
namespace shell {
class IFrameSite;
class ISession;
} // namespace shell

namespace tools::gui {
class CMotorFlagsPage;
class CMotorMonitorPage;
class CMotorStatusPage;
class CMotorVariablesPage;
} // namespace tools::gui

class CMotorViewDlg : public QWidget, public shell::IToolWindow {
    Q_OBJECT
public:
    // A window of the frame `site`, which it leaves the moment it closes. `motor` may be null for
    // a view being restored from the project (SaveState then finds it). `owned` is a motor made
    // for this view alone (an address no motor of the project has); it lives as long as the view.
    CMotorViewDlg(shell::IFrameSite& site, shell::ISession& session, int slotIndex, CMotor* motor, int portIndex,
                  std::unique_ptr<CMotor> owned = {});
    ~CMotorViewDlg() override;

    tools::CMotorViewForm& Form() { return *m_form; }
    QTabWidget* Tabs() const { return m_tabs; }
    tools::gui::CMotorStatusPage* StatusPage() const { return m_status; }
    tools::gui::CMotorInfoPage* InfoPage() const { return m_info; }
    tools::gui::CMotorMonitorPage* MonitorPage() const { return m_monitor; }
    tools::gui::CMotorVariablesPage* VariablesPage() const { return m_variables; }
    tools::gui::CMotorFlagsPage* FlagsPage() const { return m_flags; }

    // Selects that tab and shows the window.
    void ShowPage(int tab);
    // The project's "MV%d" group; loading binds the view to the motor `find` gives (false: none,
    // the view is to be dropped).
    bool SaveState(const std::string& group, CTagArchive& ar, const tools::MotorIndexes& indexes,
                   const tools::MotorByIndexes& find);
    // After loading: the stored placement and tab, then shown.
    void LoadState();
    // The motor's data changed elsewhere: every page follows.
    void MotorChanged();

    // IToolWindow
    bool PollStep() override;
    bool CanClose() override;
    void RequestClose() override;
    const CMotor* Motor() const override { return m_form->Motor(); }
    // Its motor or the motor's port going closes the view without asking (a motor made for the
    // view goes with it).
    void SessionChanged(const shell::SessionChange& change) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Lets go of the motor and leaves the frame's slot; the object goes after this event.
    void Leave();
    // Selects that tab, the window shown or not.
    void SelectPage(int tab);
    void ShowCurrentPage();
    std::string PlacementText() const;

    shell::IFrameSite& m_site;
    std::unique_ptr<CMotor> m_owned;
    tools::gui::CMotorMonitorPage* m_monitor;
    std::unique_ptr<tools::CMotorViewForm> m_form;
    QTabWidget* m_tabs;
    tools::gui::CMotorStatusPage* m_status;
    tools::gui::CMotorInfoPage* m_info;
    tools::gui::CMotorVariablesPage* m_variables;
    tools::gui::CMotorFlagsPage* m_flags;
    bool m_closing = false;
    bool m_started = false;
};

// The motor view whose Monitor page shows the file of `path` (its motor's template), the one
// `asker` is in not counted; null when none does.
CMotorViewDlg* MotorViewShowingFile(const shell::IFrameSite& site, const std::string& path, const QWidget* asker = nullptr);
