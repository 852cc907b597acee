#pragma once
// The playground window (template 259): a modeless window over the main window that shows the
// form's state and hands the user's actions to it. It is polled by the main frame (slot 3).
#include "app/shell/ToolWindow.h"
#include "app/tools/PlaygroundForm.h"
#include "app/tools/PlaygroundServices.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableWidget;

namespace tools { class CModelPictureView; }
namespace commerror { class ICommErrorHandler; }

namespace shell {
class IFrameSite;
class ISession;
}

namespace tools::gui {

class CIconButton;
class LedButton;
class RotButton;
class HoldButton;

class CPlaygroundDlg : public QDialog, public shell::IToolWindow {
    Q_OBJECT
public:
    // The window sits in the frame's playground slot and leaves it as it closes; it lists the
    // ports `ports` gives (Configure Port is offered with them) and works in the session's context.
    CPlaygroundDlg(shell::IFrameSite& site, shell::ISession& session, std::weak_ptr<IPlaygroundPorts> ports,
                   QWidget* parent);
    ~CPlaygroundDlg() override;

    // Shows the window with the given motor (none: the first of the list) and tab.
    void Show(CMotor* motor, int tab = 0);
    void SelectMotor(CMotor* motor);
    CPlaygroundForm& Form() { return *m_form; }
    // Whether the window may hand over to the main window ("Show VQX"); off in play mode.
    void SetCanShowMain(bool on);
    bool CanShowMain() const { return m_canShowMain; }
    // "Show VQX" (its button): the main window comes up with the project's start-up, this window
    // closes; "Close" when the main window is up or in play mode.
    void OnShowMain();
    // The main frame's communication-error handler, which detects a port's motors (Detect Motors).
    commerror::ICommErrorHandler* commError = nullptr;

    // shell::IToolWindow
    bool PollStep() override;
    bool CanClose() override { return true; }
    void RequestClose() override;
    const CMotor* Motor() const override { return m_form->Motor(); }
    // Its motor going sets it to none; a port of its list going or the port list changing lists
    // the project's ports again, after the change.
    void SessionChanged(const shell::SessionChange& change) override;

    void Refresh();

Q_SIGNALS:
    // The user leaves for the main window: the project's start-up and the first screens run.
    void mainWindowWanted();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void BuildTop();
    QWidget* BuildJogPage();
    struct SpeedControls;
    struct SpeedIds {
        int page, slider, maximum;
        const char *maximumLabel, *maximumTip, *stopTip;
    };
    QWidget* BuildSpeedPage(CSpeedPage& model, SpeedControls& c, const SpeedIds& ids);
    struct MotionControls;
    // What the position, velocity and torque pages show alike.
    template <class Page>
    void RefreshMotion(const Page& page, MotionControls& c, bool on);
    QWidget* BuildVelocityPage();
    QWidget* BuildTorquePage();
    QWidget* BuildTerminalPage();
    QWidget* BuildInfoPage();
    void FillLists();
    // FillLists and Refresh after the current event; once however often asked meanwhile.
    void FillListsLater();
    void Finish();
    bool MainHidden() const;

    std::unique_ptr<MotorPlaygroundIo> m_io;
    std::unique_ptr<PollingProgramService> m_programs;
    std::unique_ptr<CPlaygroundForm> m_form;
    bool m_refreshing = false;
    bool m_finished = false;
    bool m_fillQueued = false;
    shell::IFrameSite& m_site;
    shell::ISession& m_session;
    bool m_canShowMain = true;
    bool m_motorWent = false; // since the lists were last filled
    LeaveChoice m_leaving;

    QComboBox* m_portList = nullptr;
    QComboBox* m_motorList = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_disconnect = nullptr;
    QPushButton* m_detect = nullptr;
    QPushButton* m_configure = nullptr;
    CIconButton* m_stop = nullptr;
    CIconButton* m_off = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_showMain = nullptr;
    QCheckBox* m_showAtStartup = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_model = nullptr;
    CIconButton* m_link = nullptr;
    CModelPictureView* m_picture = nullptr;
    QLabel* m_ioTitle = nullptr;
    QLabel* m_ioNote = nullptr;
    QCheckBox* m_left = nullptr;
    QCheckBox* m_soft = nullptr;
    QCheckBox* m_right = nullptr;
    QTabWidget* m_tabs = nullptr;
    std::array<LedButton*, 23> m_statusLeds{};
    std::array<QLabel*, 23> m_statusLabels{};
    std::array<LedButton*, 5> m_inputLeds{};
    std::array<QLabel*, 5> m_inputLabels{};
    std::array<LedButton*, 7> m_ioLeds{};
    std::array<QLabel*, 7> m_ioLabels{};

    struct MotionControls {
        QLineEdit* current;
        QSlider* slider;
        RotButton* knob;
        QCheckBox* stopOnRelease;
        QWidget* page;
    };
    struct JogControls : MotionControls {
        QLineEdit *velocity, *fast, *acceleration, *left, *right, *destination;
        QLabel *leftLabel, *rightLabel, *centreLabel;
        QCheckBox* fastJog;
    } m_jog{};
    struct SpeedControls : MotionControls {
        QLineEdit *maximum, *acceleration, *speed, *torque;
        QLabel *top, *bottom;
    } m_vel{}, m_tq{};
    QTableWidget* m_termList = nullptr;
    QLineEdit* m_termEdit = nullptr;
    QLabel* m_infoTitle = nullptr;
    QTableWidget* m_infoList = nullptr;
};

} // namespace tools::gui
