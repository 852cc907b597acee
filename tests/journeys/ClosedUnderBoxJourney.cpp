// Each tool window, wizard and document closed under each box its own operations show: the
// window goes off the screen at once and is destroyed only once the call that showed the box has
// returned; the box ends by itself as a user who closes it ends it, the call stops there, and no
// other box stays waiting. One ctest entry, and so one process, per case: under the sanitizer a
// report of one case does not hide the next.

#include "JourneyRig.h"

#include "app/editor/EditorCommands.h"
#include "app/shell/FrameCommandTable.h"
#include "app/tools/ChartView.h"
#include "app/tools/MonitorForm.h"
#include "app/tools/MotorMonitorPageForm.h"
#include "app/tools/MotorViewForm.h"
#include "app/tools/PlaygroundPages.h"
#include "app/tools/gui/ChartViewDlg.h"
#include "app/tools/gui/MonitorDlg.h"
#include "app/tools/gui/MotorMonitorPage.h"
#include "app/tools/gui/MotorViewDlg.h"
#include "app/tools/gui/PlaygroundControls.h"
#include "app/tools/gui/PlaygroundDlg.h"
#include "app/tuning/CalibrationPower.h"
#include "app/tuning/CalibrationWizard.h"
#include "app/tuning/LockupWizard.h"
#include "app/tuning/TunerForm.h"
#include "app/tuning/TuningPages.h"
#include "app/tuning/gui/CalibrationPowerDlg.h"
#include "app/tuning/gui/CalibrationWizardDlg.h"
#include "app/tuning/gui/LockupWizardDlg.h"
#include "app/tuning/gui/TunerDlg.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

class ClosedUnderBoxJourney;

struct ClosedCase {
    const char* name;
    // The box: a text it shows, or the class of the dialog ("QFileDialog").
    const char* box;
    // Starts VQX and opens the window, ready for the act; the window that is closed (a document's
    // sub-window).
    std::function<QWidget*(ClosedUnderBoxJourney&)> open;
    // What the user does in it that shows the box; returns once that call has returned.
    std::function<void(ClosedUnderBoxJourney&, QWidget*)> act;
    // What the call that stopped left (none: nothing more to see).
    std::function<void(ClosedUnderBoxJourney&)> after = {};
    // A wizard, in place of `open`: starts VQX and runs the wizard's command, handing the wizard
    // to `close` while its exec runs (the wizard's owner destroys it after the exec).
    std::function<void(ClosedUnderBoxJourney&, const std::function<void(QWidget*)>& close)> wizard = {};
};
void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

class ClosedUnderBoxJourney : public Journey, public ::testing::WithParamInterface<ClosedCase> {
public:
    using Journey::Command;
    using Journey::frame;
    using Journey::In;
    using Journey::Motor;
    using Journey::Start;
    using Journey::answersDialog;
    using Journey::ChooseChainPort;
    using Journey::ContactInLockupWizard;
    using Journey::rig;
    using Journey::AnswerSelectMotor;
    using Journey::AutoAnswer;
    using Journey::StopAutoAnswer;
    using Journey::Took;
    using Journey::WaitFor;

    bool Detected()
    {
        AutoAnswer("The operation finished successfully.", "OK");
        return Command(cmd::ID_FIND_MOTORS) && WaitFor([&] { return Tree().ItemOf(0, 2) != nullptr; }, 60000);
    }
    // VQX started, the chain detected, the tuner of motor 2 open; then the motor's status bit
    // `bit` set to `on` (none: 0).
    QWidget* Tuner(char bit = 0, bool on = false)
    {
        if (!Start() || !Detected())
            return nullptr;
        Tree().Tree()->setCurrentItem(Tree().ItemOf(0, 1));
        if (!Command(shell::ids::kTreeTuneMotor))
            return nullptr;
        QWidget* t = dynamic_cast<tuning::gui::CTunerDlg*>(frame->Tuner());
        if (bit)
            Motor(1, [bit, on](vqxsim::SimMotor& m) { m.SetBit(bit, on); });
        return t;
    }
    // The tuner's Run in mode 3 (the PC moves the motor, nothing downloaded), a short run.
    static void RunTuner(ClosedUnderBoxJourney&, QWidget* w)
    {
        auto* t = static_cast<tuning::gui::CTunerDlg*>(w);
        auto* tabs = t->findChild<QTabWidget*>(QString::number(tuning::tuner::kTab));
        tabs->widget(0)->findChild<QRadioButton*>(QString::number(tuning::modepage::kMode3))->click();
        QTest::mouseClick(In<QPushButton>(t, tuning::tuner::kRun), Qt::LeftButton);
    }
    // VQX started, the chain detected, a new monitor window (`modified`: an item added).
    QWidget* Monitor(bool modified)
    {
        if (!Start() || !Detected() || !Command(cmd::ID_NEW_MONITOR))
            return nullptr;
        auto* mon = dynamic_cast<CMonitorDlg*>(frame->MonitorWindow(0));
        if (mon && modified) {
            AddPredefinedItem(QStringLiteral("Position"));
            mon->RunCommand(tools::monitor::ID_WATCH_ADD);
            EXPECT_TRUE(mon->Form().List().Modified);
        }
        return mon;
    }
    // VQX started, the chain detected, the chart view (`modified`: an item added).
    QWidget* Chart(bool modified)
    {
        if (!Start() || !Detected() || !Command(cmd::ID_CHART_VIEW))
            return nullptr;
        auto* view = dynamic_cast<CChartViewDlg*>(frame->ChartView());
        if (view && modified) {
            AddPredefinedItem(QStringLiteral("Position"));
            view->Action(chartview::ID_ADD_ITEM)->trigger();
            EXPECT_EQ(view->List()->topLevelItemCount(), 1);
        }
        return view;
    }
    // VQX started (the chain detected unless `detect` is false), the playground open.
    tools::gui::CPlaygroundDlg* Playground(const JourneyStart& start = {}, bool detect = true)
    {
        if (!Start(start) || (detect && !Detected()) || !Command(cmd::ID_PLAYGROUND))
            return nullptr;
        return dynamic_cast<tools::gui::CPlaygroundDlg*>(frame->Playground());
    }
    // VQX started on a project of three motors, a source of motor 1's in its window: F5 asks
    // whether to download it to that motor.
    QWidget* AssociatedSource()
    {
        JourneyStart start;
        start.projectMotors = 3;
        if (!Start(start))
            return nullptr;
        const std::string source = dir / "Move.tqs";
        std::ofstream(source) << "a=1\nEND\n";
        if (!OpenFile(source) || !WaitFor([&] { return ActiveDocument() != nullptr; }))
            return nullptr;
        AutoAnswer("One or more Errors/Warnings were detected", "OK");
        AnswerSelectMotor(1);
        if (!Command(editor::ID_ASSOCIATE_MOTOR))
            return nullptr;
        return frame->MdiArea()->activeSubWindow();
    }
    // No to a save question, Cancel to anything else.
    static void AnswerNo(QWidget* w)
    {
        if (QPushButton* no = ButtonOf(w, QStringLiteral("No")))
            no->click();
        else
            Decline(w);
    }
    std::vector<std::string> Programs()
    {
        std::vector<std::string> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(
                Motor(i, [](vqxsim::SimMotor& m) { return m.Program().Body() + '|' + m.CalibrationProgram().Body(); }));
        return out;
    }
    // The Quintaloc of the run chain (motor 3) chosen in the tree, detected.
    bool Quintaloc()
    {
        JourneyStart start;
        start.quintalocs = {3};
        if (!Start(start) || !Detected())
            return false;
        Tree().Tree()->setCurrentItem(Tree().ItemOf(0, 2));
        return true;
    }
    // Runs `command`, whose wizard `W` goes to `close` once it shows.
    template <class W>
    void Wizard(int command, const std::function<void(QWidget*)>& close)
    {
        bool shown = false;
        AnswerWindow<W>(
            [&](W* w) {
                shown = true;
                close(w);
            },
            QStringLiteral("closed-under-box-wizard"));
        EXPECT_TRUE(Command(command));
        EXPECT_TRUE(shown) << "the wizard did not show";
    }
    // The please-wait box of a long operation is a box only where it is named.
    static bool Shows(QWidget* w, const char* what)
    {
        if (w->inherits("CWaitDlg") && std::strcmp(what, "CWaitDlg") != 0)
            return false;
        if (w->inherits(what))
            return true;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().contains(QLatin1String(what)))
                return true;
        return false;
    }
};

const std::vector<ClosedCase>& Cases()
{
    using J = ClosedUnderBoxJourney;
    const auto monitorOpen = [](J&, QWidget* w) { static_cast<CMonitorDlg*>(w)->RunCommand(tools::monitor::ID_WATCH_OPEN); };
    static const std::vector<ClosedCase> cases = {
        // The tuner's run: the motor is on, or reports a fault; each question is its run's.
        {"TunerRunMotorNotOff", "Motor is not Off",
         [](J& j) { return j.Tuner('o', false); }, J::RunTuner,
         [](J& j) { EXPECT_TRUE(j.Motor(1, [](vqxsim::SimMotor& m) { return m.ServoOn() && !m.Asleep(0); })); }},
        {"TunerRunMotorFault", "errors were detected in the motor",
         [](J& j) { return j.Tuner('r', true); }, J::RunTuner,
         [](J& j) { EXPECT_FALSE(j.Motor(1, [](vqxsim::SimMotor& m) { return m.Moving() || m.Asleep(0); })); }},
        // Another window closed by the program under the tuner's "Getting Tuning Data": the run is
        // the tuner's, and keeps its samples.
        {"TunerRunAnotherWindowClosed", "CWaitDlg",
         [](J& j) -> QWidget* {
             return j.Tuner() && j.Command(cmd::ID_NEW_MONITOR) ? dynamic_cast<CMonitorDlg*>(j.frame->MonitorWindow(0)) : nullptr;
         },
         [](J& j, QWidget*) {
             auto* t = dynamic_cast<tuning::gui::CTunerDlg*>(j.frame->Tuner());
             QApplication::setActiveWindow(t); // the user's click in it
             J::RunTuner(j, t);
         },
         [](J& j) { EXPECT_EQ(dynamic_cast<tuning::gui::CTunerDlg*>(j.frame->Tuner())->Form().count, 50); }},
        {"TunerOpenChooser", "QFileDialog", [](J& j) { return j.Tuner(); },
         [](J&, QWidget* t) { static_cast<tuning::gui::CTunerDlg*>(t)->OnCommand(tuning::tuner::kCmdOpen); }},
        // The monitor's Open: its save question, its file chooser.
        {"MonitorOpenSaveQuestion", "Do you want to save", [](J& j) { return j.Monitor(true); }, monitorOpen},
        {"MonitorOpenChooser", "QFileDialog", [](J& j) { return j.Monitor(false); }, monitorOpen},
        // The chart's New Chart save question and its Open chooser.
        {"ChartNewSaveQuestion", "Do you want to save the changes", [](J& j) { return j.Chart(true); },
         [](J&, QWidget* w) { static_cast<CChartViewDlg*>(w)->Action(chartview::ID_NEW_CHART)->trigger(); }},
        {"ChartOpenChooser", "QFileDialog", [](J& j) { return j.Chart(false); },
         [](J&, QWidget* w) { static_cast<CChartViewDlg*>(w)->Action(chartview::ID_OPEN)->trigger(); }},
        // The playground's Connect: the question before its polling program goes down.
        {"PlaygroundConnectQuestion", "A polling program will be downloaded",
         [](J& j) -> QWidget* {
             JourneyStart start;
             start.motor.firmware = "462";
             platform::AppProfile().WriteInt("OptionBoxes", "DownloadPollProgram", 1);
             return j.Playground(start);
         },
         [](J&, QWidget* pg) { QTest::mouseClick(J::In<QPushButton>(pg, tools::pg::kConnect), Qt::LeftButton); }},
        // F5 in a source of motor 1's: "Do you want to Compile and Download ...?".
        {"EditorCompileAndDownloadQuestion", "Do you want to Compile and Download the file",
         [](J& j) { return j.AssociatedSource(); }, [](J& j, QWidget*) { j.Command(editor::ID_COMPILE_TRANSMIT_TQX); }},
        // The calibration wizard of the run chain's Quintaloc: Start's question.
        {"CalibrationWizardStartQuestion", "Are you SURE violent motion",
         {},
         [](J&, QWidget* w) {
             QTest::mouseClick(w->findChild<QPushButton*>(QString::number(tuning::calwizard::kStart)), Qt::LeftButton);
         },
         {},
         [](J& j, const std::function<void(QWidget*)>& close) {
             if (!j.Quintaloc())
                 return;
             j.AutoAnswer("Motor will move at half-power", "OK");
             j.AutoAnswer("The user program in the motor will be overwritten", "OK");
             j.Wizard<tuning::gui::CCalibrationWizardDlg>(shell::ids::kTreeVerifyCalibration, close);
         }},
        // The calibration power's Apply: its question whether to reset the motor now.
        {"CalibrationPowerResetQuestion", "Do you want to reset the motor now?",
         {},
         [](J&, QWidget* w) {
             auto* edit = w->findChild<QLineEdit*>(QString::number(tuning::calpower::kNew));
             edit->clear();
             QTest::keyClicks(edit, QStringLiteral("40"));
             QTest::mouseClick(w->findChild<QPushButton*>(QString::number(tuning::calpower::kApply)), Qt::LeftButton);
         },
         // The reset it asked about did not come.
         [](J& j) { EXPECT_FALSE(j.Took(2, "Z")); },
         [](J& j, const std::function<void(QWidget*)>& close) {
             if (j.Quintaloc())
                 j.Wizard<tuning::gui::CCalibrationPowerDlg>(shell::ids::kTreeCalibrationPower, close);
         }},
        // The lock-up wizard's Close on a 462 motor: whether to reset and calibrate it.
        {"LockupWizardCloseQuestion", "The motor is not calibrated",
         {},
         [](J& j, QWidget* w) {
             j.ContactInLockupWizard(w);
             QTest::mouseClick(J::In<QPushButton>(w, tuning::lockup::kClose), Qt::LeftButton);
         },
         // The reset it asked about did not come.
         [](J& j) { EXPECT_FALSE(j.Took(0, "Z")); },
         [](J& j, const std::function<void(QWidget*)>& close) {
             JourneyStart start;
             start.motor.firmware = "462";
             if (j.Start(start) && j.Detected())
                 j.Wizard<tuning::gui::CLockupWizardDlg>(cmd::ID_LOCKUP_WIZARD, close);
         }},
        // The playground's Detect Motors on a chain nobody has detected: the detection's please-wait
        // box, its Cancel the close's.
        {"PlaygroundDetectWaitBox", "CWaitDlg",
         [](J& j) -> QWidget* {
             QWidget* pg = j.Playground({}, false);
             return pg && j.ChooseChainPort(pg) ? pg : nullptr;
         },
         [](J&, QWidget* pg) { QTest::mouseClick(J::In<QPushButton>(pg, tools::pg::kDetect), Qt::LeftButton); }},
        // The playground's move on a motor that stopped at its right limit: whether to clear it.
        {"PlaygroundMoveFaultQuestion", "Right limit encountered.",
         [](J& j) -> QWidget* {
             auto* pg = j.Playground();
             if (!pg)
                 return nullptr;
             j.AutoAnswer("A polling program will be downloaded", "OK");
             QTest::mouseClick(J::In<QPushButton>(pg, tools::pg::kConnect), Qt::LeftButton);
             j.StopAutoAnswer("A polling program will be downloaded");
             if (!pg->Form().Connected())
                 return nullptr;
             for (int m = 0; m < 3; ++m)
                 j.Motor(m, [](vqxsim::SimMotor& motor) { motor.SetBit('r', true); });
             return J::WaitFor([&] { return (pg->Form().Values().StatusWord & 2) != 0; }, 30000) ? pg : nullptr;
         },
         [](J&, QWidget* pg) {
             QWidget* jog = J::In<QWidget>(pg, 260);
             QTest::mouseClick(J::In<QPushButton>(jog, tools::CJogPage::kGo), Qt::LeftButton);
         },
         // The question ended as closed: no fault cleared, nothing moves.
         [](J& j) {
             for (int m = 0; m < 3; ++m) {
                 EXPECT_EQ(j.Took(m, "ZS"), 0) << "motor " << m + 1;
                 EXPECT_FALSE(j.Motor(m, [](vqxsim::SimMotor& motor) { return motor.Moving(); })) << "motor " << m + 1;
             }
         }},
        // The motor view of motor 2: its monitor page's Open chooser.
        {"MotorViewMonitorOpenChooser", "QFileDialog",
         [](J& j) -> QWidget* {
             if (!j.Start() || !j.Detected())
                 return nullptr;
             j.AnswerSelectMotor(2);
             if (!j.Command(cmd::ID_MOTOR_VIEW))
                 return nullptr;
             auto* view = dynamic_cast<CMotorViewDlg*>(j.frame->MotorView(0));
             if (view)
                 view->Tabs()->setCurrentIndex(tools::motorview::kMonitorTab);
             return view;
         },
         [](J&, QWidget* w) {
             static_cast<CMotorViewDlg*>(w)->MonitorPage()->RunCommand(tools::monitorpage::ID_OPEN);
         }},
    };
    return cases;
}

// The box its act brings is not answered: the window is closed under it, as code that closes
// windows would (a project change, a lost line). What waits to be delivered is delivered under
// the box, as its loop would.
struct UnderTheBox {
    QPointer<QWidget> box;
    bool boxCame = false;
    bool aliveUnderTheBox = false;
    bool offTheScreen = false;
};

UnderTheBox CloseUnderTheBox(ClosedUnderBoxJourney& j, const ClosedCase& c, QPointer<QWidget> window,
                             const std::function<void()>& act)
{
    UnderTheBox seen;
    bool closing = false;
    QList<QPointer<QWidget>> askedByTheClose;
    // The window's own close may ask (its save question): its closer does not keep it. A timer of
    // its own: the closer's does not come again while it closes.
    QTimer closeAnswers;
    closeAnswers.setInterval(5);
    QObject::connect(&closeAnswers, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (closing && w && w != seen.box && !askedByTheClose.contains(w)) {
            askedByTheClose.append(w);
            ClosedUnderBoxJourney::AnswerNo(w);
        }
    });
    closeAnswers.start();
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (seen.boxCame || !w || w == window || !ClosedUnderBoxJourney::Shows(w, c.box))
            return;
        seen.box = w;
        seen.boxCame = true;
        closing = true;
        window->close();
        closing = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        seen.aliveUnderTheBox = !window.isNull();
        seen.offTheScreen = window && !window->isVisible();
    });
    j.answersDialog = [&](QWidget* w) {
        return (!seen.boxCame && w != window && ClosedUnderBoxJourney::Shows(w, c.box)) || closing;
    };
    closer.start();
    act();
    closer.stop();
    closeAnswers.stop();
    j.answersDialog = {};
    return seen;
}

TEST_P(ClosedUnderBoxJourney, TheWindowGoesAfterItsCallAndTheCallStops)
{
    const ClosedCase& c = GetParam();
    QPointer<QWidget> window;
    UnderTheBox seen;
    std::vector<std::string> programs;
    if (c.wizard) {
        bool opened = false;
        c.wizard(*this, [&](QWidget* w) {
            opened = true;
            window = w;
            Settle();
            programs = Programs();
            seen = CloseUnderTheBox(*this, c, window, [&] { c.act(*this, w); });
        });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(opened) << "the wizard did not open";
    } else {
        window = c.open(*this);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(window, nullptr) << "the window did not open";
        Settle();
        programs = Programs();
        seen = CloseUnderTheBox(*this, c, window, [&] { c.act(*this, window); });
    }

    EXPECT_TRUE(seen.boxCame) << "no box \"" << c.box << "\" came";
    EXPECT_TRUE(seen.aliveUnderTheBox) << "the window was destroyed under its box";
    EXPECT_TRUE(seen.offTheScreen) << "the window stayed on the screen";
    EXPECT_TRUE(WaitFor([&] { return seen.box.isNull() || !seen.box->isVisible(); })) << "the box still waits";
    EXPECT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window was not destroyed after its call";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Nothing went down to a motor after the close.
    EXPECT_EQ(Programs(), programs);
    if (c.after)
        c.after(*this);
    // The program goes on: the terminal's motor answers.
    EXPECT_TRUE(TypeAndWait("1RP", "0"));
}

INSTANTIATE_TEST_SUITE_P(EachWindowAndBox, ClosedUnderBoxJourney, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

} // namespace
