// Calibrating a Quintaloc from VQX's own start: a "462" motor with its factory calibration block is
// detected, its index calibration verified through the configuration tree's menu (the warnings,
// the wizard downloading the calibration programs the build made, the motor's own test in the
// simulator, the verdict), a failed verification, a re-calibration that stores the new value, and
// the calibration power set to 40 % and read back; bad powers are refused. On `make run`'s chain
// of three, every tool that resets or reprograms a motor, and the lock-up wizard, runs to its end
// and the chain answers.

#include "JourneyRig.h"

#include "app/frame/gui/ProjectSession.h"
#include "app/shell/FrameCommandTable.h"
#include "app/tuning/CalibrationData.h"
#include "app/tuning/gui/CalibrationPowerDlg.h"
#include "app/tuning/gui/CalibrationWizardDlg.h"
#include "app/tuning/gui/LockupWizardDlg.h"
#include "app/tuning/LockupWizard.h"
#include "app/tuning/gui/TunerDlg.h"
#include "app/tuning/TunerForm.h"
#include "app/tuning/TuningPages.h"
#include "app/tools/MotorStatusForm.h"
#include "app/tools/MotorViewForm.h"
#include "app/tools/PlaygroundForm.h"
#include "app/tools/PlaygroundPages.h"
#include "app/tools/gui/MotorStatusPage.h"
#include "app/tools/gui/MonitorDlg.h"
#include "app/tools/gui/MotorViewDlg.h"
#include "app/tools/gui/WatchItemDlg.h"
#include "app/tools/MonitorForm.h"
#include "app/tools/WatchItem.h"
#include "app/tools/gui/PlaygroundDlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>

#include <fstream>

using namespace tuning;
using tuning::gui::CCalibrationPowerDlg;
using tuning::gui::CCalibrationWizardDlg;
using tuning::gui::CLockupWizardDlg;

namespace {

constexpr int kVerify = shell::ids::kTreeVerifyCalibration;
constexpr int kRecalibrate = shell::ids::kTreeRecalibrate;
constexpr int kPower = shell::ids::kTreeCalibrationPower;

// The factory block of the journey's motor: power 650 (65 % of the QL5720 size's 1000), user
// value 700, calibration value 96, a verification run.
CalibrationBlock FactoryBlock()
{
    CalibrationBlock b{};
    SetBlockWord(b, kBlockPower, 650);
    SetBlockWord(b, kBlockUser, 700);
    for (int i = 4; i <= 12; ++i)
        b[static_cast<size_t>(i)] = 0xFF;
    b[kBlockRun] = 0;
    b[kBlockValue] = 96;
    Resum(b);
    return b;
}

class CalibrationJourney : public Journey {
protected:
    // `unfinished`: the motor reports that its calibration did not finish (Bn) when detected.
    bool StartWithQuintaloc(bool unfinished = false)
    {
        JourneyStart start;
        start.motors = 1;
        start.motor.firmware = "462";
        start.motor.model = "QL5720-A1";
        if (!Start(start))
            return false;
        Motor(0, [unfinished](vqxsim::SimMotor& m) {
            const CalibrationBlock b = FactoryBlock();
            std::copy(b.begin(), b.end(), m.Eeprom().begin() + kCalibrationBlockAddress);
            m.Eeprom()[kCalibrationFlagAddress] = 1; // finished at the factory
            m.knobs.calibration.durationMs = 600;
            m.SetBit('n', unfinished);
            return 0;
        });
        AutoAnswer("The operation finished successfully.", "OK");
        if (!Command(cmd::ID_FIND_MOTORS) || !WaitFor([&] { return Tree().ItemOf(0, 0) != nullptr; }, 60000))
            return false;
        return true;
    }
    // `make run`'s chain (two Tessaraxons and the Quintaloc as motor 3), detected.
    bool StartRunChain()
    {
        JourneyStart start;
        start.quintalocs = {3};
        if (!Start(start))
            return false;
        Motor(2, [](vqxsim::SimMotor& m) { return m.knobs.calibration.durationMs = 600; });
        AutoAnswer("The operation finished successfully.", "OK");
        return Command(cmd::ID_FIND_MOTORS) && WaitFor([&] { return Tree().ItemOf(0, 2) != nullptr; }, 60000);
    }
    CalibrationBlock BlockInMotor(int motor = 0)
    {
        return Motor(motor, [](vqxsim::SimMotor& m) {
            CalibrationBlock b{};
            std::copy_n(m.Eeprom().begin() + kCalibrationBlockAddress, b.size(), b.begin());
            return b;
        });
    }
    void SelectMotorInTree()
    {
        Tree().findChild<QTreeWidget*>()->setCurrentItem(Tree().ItemOf(0, 0));
    }
    // Runs the wizard's test once (Start and its question) and waits for its end in the log.
    static bool RunTest(CCalibrationWizardDlg* w, const QString& endsWith)
    {
        const int before = w->LogText().size();
        QTest::mouseClick(w->findChild<QPushButton*>(QString::number(calwizard::kStart)), Qt::LeftButton);
        return WaitFor([&] { return w->LogText().mid(before).contains(endsWith); }, 30000);
    }
    static QString Status(QWidget* w)
    {
        return w->findChild<QLabel*>(QString::number(calwizard::kStatus))->text();
    }
    // The user program motor `motor` holds.
    std::string ProgramIn(int motor)
    {
        return Motor(motor, [](vqxsim::SimMotor& m) { return m.Program().Body(); });
    }
    // The motor answers its identity in the terminal: awake and not deaf.
    bool Answers() { return TypeAndWait("RSP", "/462"); }
};

} // namespace

// `make run`'s chain (two Tessaraxons and a Quintaloc as motor 3): the tree offers the Quintaloc
// Calibration menu on motor 3 alone, and its Verify Index Calibration opens the wizard, which reads
// the motor's factory calibration (60 % of the QL5720 size's power, its size known by its model).
TEST_F(CalibrationJourney, TheRunChainsQuintalocReachesTheWizard)
{
    ASSERT_TRUE(StartRunChain());
    auto calibrationMenu = [](QMenu* menu) -> QMenu* {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text().remove(QLatin1Char('&')) == QStringLiteral("Quintaloc Calibration"))
                return a->menu();
        return nullptr;
    };
    for (int motor : {0, 1}) {
        ASSERT_TRUE(Tree().Select(0, motor));
        std::unique_ptr<QMenu> menu(Tree().ContextMenu(Tree().ItemOf(0, motor), false));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(calibrationMenu(menu.get()), nullptr) << "a Tessaraxon offers the calibration, motor " << motor + 1;
    }
    ASSERT_TRUE(Tree().Select(0, 2));
    std::unique_ptr<QMenu> menu(Tree().ContextMenu(Tree().ItemOf(0, 2), false));
    ASSERT_NE(menu, nullptr);
    QMenu* calibration = calibrationMenu(menu.get());
    ASSERT_NE(calibration, nullptr) << "motor 3 offers no Quintaloc Calibration";
    QAction* verify = nullptr;
    for (QAction* a : calibration->actions())
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Verify Index Calibration"))
            verify = a;
    ASSERT_NE(verify, nullptr);
    ASSERT_TRUE(verify->isEnabled());

    AutoAnswer("Motor will move at half-power", "OK");
    AutoAnswer("The user program in the motor will be overwritten", "OK");
    QString title, status;
    int power = -1;
    bool sizeAsked = true;
    bool opened = false;
    AnswerWindow<CCalibrationWizardDlg>(
        [&](CCalibrationWizardDlg* wizard) {
            opened = true;
            title = wizard->windowTitle();
            WaitFor([&] { return Status(wizard) == QStringLiteral("Motor information received successfully."); });
            status = Status(wizard);
            power = wizard->Form().PowerPercent();
            sizeAsked = wizard->Form().SizeChoiceVisible();
            wizard->reject();
        },
        QStringLiteral("calibration-wizard-run-chain"));
    verify->trigger();
    EXPECT_TRUE(WaitFor([&] { return opened; }, 30000));
    EXPECT_EQ(title, QStringLiteral("Verifying Index Calibration - Motor3-Chain"));
    EXPECT_EQ(status, QStringLiteral("Motor information received successfully."));
    EXPECT_EQ(power, 60);
    EXPECT_FALSE(sizeAsked) << "the motor's model names its size";
}

TEST_F(CalibrationJourney, VerifyGoodThenFailedThenRecalibrate)
{
    ASSERT_TRUE(StartWithQuintaloc());
    const CalibrationBlock factory = FactoryBlock();
    EXPECT_EQ(BlockInMotor(), factory);
    // The sizes the suite ships were put into the profile on the first start.
    EXPECT_EQ(NumberOfSizes(platform::AppProfile()), 2);

    // Verify through the tree's menu: the two warnings, the wizard; the motor's test finds the
    // calibration in order; a second run whose test fails says so.
    SelectMotorInTree();
    AutoAnswer("Motor will move at half-power", "OK");
    AutoAnswer("The user program in the motor will be overwritten", "OK");
    AutoAnswer("violent motion of the motor is safe", "Yes");
    AutoAnswer("perfect order", "OK");
    AutoAnswer("Unable to perform Calibration Verification", "OK");
    QString title, log, firstStatus, failedStatus;
    std::string programsDuringTest;
    AnswerWindow<CCalibrationWizardDlg>(
        [&](CCalibrationWizardDlg* wizard) {
            QWidget* w = wizard;
            title = wizard->windowTitle();
            EXPECT_TRUE(OverWorkArea(wizard));
            // F1 opens the wizard's page of the guide, as Help does.
            const std::vector<std::string> help = HelpOnF1(wizard);
            EXPECT_EQ(help.size(), 1u);
            EXPECT_TRUE(!help.empty() && help[0].ends_with("/help/VQXUsersGuide/Tools/Calibration/Verifying.htm"))
                << (help.empty() ? "" : help[0]);
            // Get Motor Info runs by itself once the window is up.
            EXPECT_TRUE(WaitFor([&] { return Status(w) == QStringLiteral("Motor information received successfully."); }));
            EXPECT_EQ(wizard->Form().PowerPercent(), 65);
            EXPECT_FALSE(wizard->Form().SizeChoiceVisible()) << "the motor's model names its size";
            EXPECT_TRUE(RunTest(wizard, QStringLiteral("in perfect order")));
            firstStatus = Status(w);
            programsDuringTest = Motor(0, [](vqxsim::SimMotor& m) {
                std::string held;
                held += m.Program().Body().find("INDEX-CAL ReCal") != std::string::npos ? 'R' : '-';
                held += m.CalibrationProgram().Body().find("INDEX-CAL StdCal") != std::string::npos ? 'S' : '-';
                return held;
            });
            Motor(0, [](vqxsim::SimMotor& m) { return m.knobs.calibration.www = -1; });
            EXPECT_TRUE(RunTest(wizard, QStringLiteral("Unable to perform Calibration Verification")));
            failedStatus = Status(w);
            QTest::mouseClick(wizard->findChild<QPushButton*>(QString::number(calwizard::kDetails)), Qt::LeftButton);
            Snapshot(wizard, QStringLiteral("calibration-wizard-verify"));
            log = wizard->LogText();
            wizard->reject(); // Close: the power did not change, so nothing is asked
        },
        QStringLiteral("calibration-wizard-verify-start"));
    ASSERT_TRUE(Command(kVerify));
    EXPECT_EQ(title, QStringLiteral("Verifying Index Calibration - Motor1-Chain"));
    EXPECT_EQ(programsDuringTest, "RS") << "both calibration programs were in the motor during the test";
    EXPECT_EQ(firstStatus,
              QStringLiteral("The Quintaloc Calibration is in perfect order.  There is no need to re-calibrate."));
    EXPECT_EQ(failedStatus, QStringLiteral("Unable to perform Calibration Verification.  Check test conditions. "
                                           "Recalibration may be necessary."));
    for (const char* step : {"Settings for 'QL5720'", "ST11 Value:650 (%65)", "Current Calibration Value:96",
                             "Downloading Korvessan Standard Calibration Program...Done.",
                             "Downloading the Calibration Verification Program...Done.", "Restarting the motor...Done.",
                             "Now Verifying Index Calibration...", "Verifying index"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(step))) << step << "\n" << log.toStdString();
    // The block is as the factory left it, byte for byte; the motor was asked to verify; the test
    // programs are gone and the motor answers.
    EXPECT_EQ(BlockInMotor(), factory);
    EXPECT_EQ(Motor(0, [](vqxsim::SimMotor& m) { return m.Eeprom()[kCalibrationFlagAddress]; }), 1);
    EXPECT_TRUE(Took(0, "uuu=3")) << "the motor was asked to verify";
    EXPECT_EQ(ProgramIn(0).find("INDEX-CAL"), std::string::npos);
    EXPECT_TRUE(Answers());

    // Re-calibration (its own warnings): the motor's test finds 120; the user agrees, the block gets
    // it with a good sum.
    Motor(0, [](vqxsim::SimMotor& m) { return m.knobs.calibration.newValue = 120; });
    SelectMotorInTree();
    AutoAnswer("INDEX CALIBRATION WAS SET IN THE FACTORY", "OK");
    AutoAnswer("Are you SURE you want to update the motor calibration data?", "Yes");
    AutoAnswer("RE-CALIBRATION FINISHED.", "OK");
    QString recalStatus;
    AnswerWindow<CCalibrationWizardDlg>(
        [&](CCalibrationWizardDlg* wizard) {
            QWidget* w = wizard;
            title = wizard->windowTitle();
            EXPECT_TRUE(WaitFor([&] { return Status(w) == QStringLiteral("Motor information received successfully."); }));
            EXPECT_TRUE(RunTest(wizard, QStringLiteral("(Calibration Value:120)")));
            EXPECT_TRUE(WaitFor([&] { return wizard->LogText().contains(QStringLiteral("Restarting the motor...Done.\n"),
                                                                        Qt::CaseSensitive) &&
                                             wizard->LogText().count(QStringLiteral("Restarting the motor...Done.")) == 2; }));
            recalStatus = Status(w);
            log = wizard->LogText();
            Snapshot(wizard, QStringLiteral("calibration-wizard-recalibrate"));
            wizard->reject();
        },
        QStringLiteral("calibration-wizard-recalibrate-start"));
    ASSERT_TRUE(Command(kRecalibrate));
    EXPECT_EQ(title, QStringLiteral("Quintaloc Index Re-Calibration - Motor1-Chain"));
    EXPECT_TRUE(log.contains(QStringLiteral("Now storing the calibration information in the motor...Done.")))
        << log.toStdString();
    const CalibrationBlock stored = BlockInMotor();
    EXPECT_TRUE(IsValidBlock(stored));
    EXPECT_EQ(stored[kBlockValue], 120);
    EXPECT_EQ(BlockWord(stored, kBlockPower), 650);
    EXPECT_EQ(BlockWord(stored, kBlockUser), 700);
    EXPECT_EQ(stored[kBlockRun], 1) << "a re-calibration run";
    EXPECT_TRUE(Took(0, "uuu=2")) << "the motor was asked to re-calibrate";
    EXPECT_EQ(ProgramIn(0).find("INDEX-CAL"), std::string::npos);
    EXPECT_TRUE(Answers());
}

TEST_F(CalibrationJourney, SetCalibrationPowerAndReadItBack)
{
    ASSERT_TRUE(StartWithQuintaloc());
    SelectMotorInTree();
    AutoAnswer("Invalid \"New Calibration Power\" value.", "OK");
    AutoAnswer("Do you want to reset the motor now?", "Yes");
    QString current, afterApply;
    int refusedWrites = -1;
    AnswerWindow<CCalibrationPowerDlg>(
        [&](CCalibrationPowerDlg* dlg) {
            auto* currentEdit = dlg->findChild<QLineEdit*>(QString::number(calpower::kCurrent));
            auto* newEdit = dlg->findChild<QLineEdit*>(QString::number(calpower::kNew));
            auto* apply = dlg->findChild<QPushButton*>(QString::number(calpower::kApply));
            current = currentEdit->text();
            // Powers the block's word cannot hold are refused, and nothing reaches the motor.
            const CalibrationBlock before = BlockInMotor();
            for (const char* bad : {"-5", "99999999999", "forty"}) {
                newEdit->clear();
                QTest::keyClicks(newEdit, QString::fromLatin1(bad));
                QTest::mouseClick(apply, Qt::LeftButton);
            }
            refusedWrites = BlockInMotor() == before ? 0 : 1;
            newEdit->clear();
            QTest::keyClicks(newEdit, QStringLiteral("40"));
            EXPECT_EQ(dlg->findChild<QSlider*>(QString::number(calpower::kSlider))->value(), 40);
            QTest::mouseClick(apply, Qt::LeftButton);
            afterApply = currentEdit->text();
            Snapshot(dlg, QStringLiteral("calibration-power"));
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        },
        QStringLiteral("calibration-power-start"));
    ASSERT_TRUE(Command(kPower));
    EXPECT_EQ(current, QStringLiteral("65"));
    EXPECT_EQ(refusedWrites, 0);
    EXPECT_EQ(afterApply, QStringLiteral("40"));
    const CalibrationBlock block = BlockInMotor();
    EXPECT_EQ(block[0], 0x01);
    EXPECT_EQ(block[1], 0x90) << "40 % of 1000 is 400";
    EXPECT_TRUE(IsValidBlock(block));
    EXPECT_EQ(block[kBlockValue], 96);

    // Opened again, it reads the new power from the motor.
    AnswerWindow<CCalibrationPowerDlg>(
        [&](CCalibrationPowerDlg* w) {
            current = w->findChild<QLineEdit*>(QString::number(calpower::kCurrent))->text();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        },
        QStringLiteral("calibration-power-again"));
    ASSERT_TRUE(Command(kPower));
    EXPECT_EQ(current, QStringLiteral("40"));
    EXPECT_TRUE(Answers());
}

TEST_F(CalibrationJourney, TheLineOfAnUnfinishedCalibrationOpensTheWizard)
{
    AutoAnswer("Calibration has not finished successfully for one or more", "OK");
    AutoAnswer("One or more Errors/Warnings were detected during the operation.", "OK");
    ASSERT_TRUE(StartWithQuintaloc(true));
    const QString line = QStringLiteral("The motor \"Motor1-Chain\" has not finished calibration successfully. Please "
                                        "double click here to Verify Calibration or ReCalibrate the motor.");
    ASSERT_TRUE(InfoHas(line.toStdString()));

    // A double-click on the line: the offer, the two warnings, the wizard for that motor.
    AutoAnswer("Calibration has not finished successfully for the detected", "Verify Calibration");
    AutoAnswer("Motor will move at half-power", "OK");
    AutoAnswer("The user program in the motor will be overwritten", "OK");
    QString title, status;
    AnswerWindow<CCalibrationWizardDlg>(
        [&](CCalibrationWizardDlg* w) {
            title = w->windowTitle();
            EXPECT_TRUE(WaitFor([&] { return Status(w) == QStringLiteral("Motor information received successfully."); }));
            w->reject();
        },
        QStringLiteral("calibration-wizard-from-the-information-view"));
    auto* list = frame->InfoBar()->findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    const auto items = list->findItems(line, Qt::MatchContains | Qt::MatchRecursive, 1) +
                       list->findItems(line, Qt::MatchContains | Qt::MatchRecursive, 0);
    ASSERT_FALSE(items.isEmpty());
    list->scrollToItem(items.front());
    const QPoint at = list->visualItemRect(items.front()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(WaitFor([&] { return !title.isEmpty(); }, 30000));
    EXPECT_EQ(title, QStringLiteral("Verifying Index Calibration - Motor1-Chain"));
    EXPECT_EQ(BlockInMotor(), FactoryBlock()) << "nothing written without Start";
    EXPECT_TRUE(Answers());
}

// `make run`'s chain (two Tessaraxons and the Quintaloc as motor 3), each tool that resets or
// reprograms a motor run to the end a user reaches, after the terminal spoke to one motor or
// another; then every motor of the chain answers in the terminal, to its address and to a line
// without one.
namespace {

struct RunChainRow {
    const char* name;
    enum Act { Verify, Recalibrate, Power, DownloadReset, DownloadRun, Upload, EndProgram, Tuner, Playground, MotorView, Monitor, Lockup } act;
    int lastSpoken; // the motor the terminal spoke to before (1..3)
};
using R = RunChainRow;
void PrintTo(const RunChainRow& row, std::ostream* os) { *os << row.name; }

class RunChainJourney : public CalibrationJourney, public ::testing::WithParamInterface<RunChainRow> {
protected:
    // The index calibration wizard on motor 3, its test run once to its verdict (`endsWith` in the
    // log) and closed; the log it showed.
    QString RunWizard(int command, const QString& endsWith, int restarts)
    {
        QString log;
        bool done = false;
        AnswerWindow<CCalibrationWizardDlg>(
            [&](CCalibrationWizardDlg* wizard) {
                EXPECT_TRUE(WaitFor([&] { return Status(wizard) == QStringLiteral("Motor information received successfully."); }));
                EXPECT_TRUE(RunTest(wizard, endsWith)) << wizard->LogText().toStdString();
                EXPECT_TRUE(WaitFor([&] {
                    return wizard->LogText().count(QStringLiteral("Restarting the motor...Done.")) >= restarts;
                })) << wizard->LogText().toStdString();
                log = wizard->LogText();
                wizard->reject();
                done = true;
            },
            QStringLiteral("run-chain-calibration-wizard"));
        EXPECT_TRUE(Command(command));
        EXPECT_TRUE(WaitFor([&] { return done; }, 60000));
        return log;
    }
};

} // namespace

TEST_P(RunChainJourney, ToTheEndAndEveryMotorAnswers)
{
    const RunChainRow row = GetParam();
    if (row.act == RunChainRow::Playground) // the user asked for the polling program in an earlier session
        platform::AppProfile().WriteInt("OptionBoxes", "DownloadPollProgram", 1);
    ASSERT_TRUE(StartRunChain());
    ASSERT_TRUE(TypeAndWait(QString::number(row.lastSpoken) + QStringLiteral("RSP"), QStringLiteral("/4")));
    const std::string source = dir / "Move.tqs";
    std::ofstream(source) << "a=1\nEND\n";
    AutoAnswer("Motor will move at half-power", "OK");
    AutoAnswer("The user program in the motor will be overwritten", "OK");
    AutoAnswer("violent motion of the motor is safe", "Yes");

    switch (row.act) {
    case RunChainRow::Verify: {
        ASSERT_TRUE(Tree().Select(0, 2));
        AutoAnswer("perfect order", "OK");
        const QString log = RunWizard(kVerify, QStringLiteral("in perfect order"), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("Restarting the motor...Done."))) << log.toStdString();
        EXPECT_TRUE(Took(2, "uuu=3"));
        break;
    }
    case RunChainRow::Recalibrate: {
        ASSERT_TRUE(Tree().Select(0, 2));
        Motor(2, [](vqxsim::SimMotor& m) { return m.knobs.calibration.newValue = 120; });
        AutoAnswer("INDEX CALIBRATION WAS SET IN THE FACTORY", "OK");
        AutoAnswer("Are you SURE you want to update the motor calibration data?", "Yes");
        AutoAnswer("RE-CALIBRATION FINISHED.", "OK");
        const QString log = RunWizard(kRecalibrate, QStringLiteral("(Calibration Value:120)"), 2);
        EXPECT_TRUE(log.contains(QStringLiteral("Now storing the calibration information in the motor...Done.")))
            << log.toStdString();
        EXPECT_EQ(BlockInMotor(2)[kBlockValue], 120);
        break;
    }
    case RunChainRow::Power: {
        ASSERT_TRUE(Tree().Select(0, 2));
        AutoAnswer("Do you want to reset the motor now?", "Yes");
        QString afterApply;
        AnswerWindow<CCalibrationPowerDlg>(
            [&](CCalibrationPowerDlg* dlg) {
                auto* newEdit = dlg->findChild<QLineEdit*>(QString::number(calpower::kNew));
                newEdit->clear();
                QTest::keyClicks(newEdit, QStringLiteral("70"));
                QTest::mouseClick(dlg->findChild<QPushButton*>(QString::number(calpower::kApply)), Qt::LeftButton);
                afterApply = dlg->findChild<QLineEdit*>(QString::number(calpower::kCurrent))->text();
                QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            },
            QStringLiteral("run-chain-calibration-power"));
        ASSERT_TRUE(Command(kPower));
        EXPECT_EQ(afterApply, QStringLiteral("70"));
        EXPECT_EQ(BlockWord(BlockInMotor(2), kBlockPower), 700) << "70 % of 1000";
        EXPECT_TRUE(Took(2, "RBn")) << "the motor was asked after its reset";
        break;
    }
    case RunChainRow::DownloadReset:
    case RunChainRow::DownloadRun: {
        ASSERT_TRUE(OpenFile(source));
        ASSERT_TRUE(WaitFor([&] { return ActiveDocument() != nullptr; }));
        ASSERT_TRUE(Tree().Select(0, 1));
        AutoAnswer("Do you want to Compile and Download the file", "Yes");
        ListenToMotors();
        const int button = row.act == RunChainRow::DownloadReset ? 1077 : 1076;
        bool pressed = false;
        AnswerDownloadDone([&](QWidget* w) {
            pressed = true;
            Click(w, button);
        });
        ASSERT_TRUE(Command(shell::ids::kTreeDownloadEditor));
        ASSERT_TRUE(WaitFor([&] { return pressed; }, 30000));
        const std::string command = row.act == RunChainRow::DownloadReset ? "Z" : "RUN";
        EXPECT_TRUE(WaitFor([&] {
            for (const Heard& h : TakeHeard())
                if (h.address == 2 && h.command == command)
                    return true;
            return false;
        }, 10000)) << command << " did not reach motor 2";
        EXPECT_NE(ProgramIn(1).find("a=1"), std::string::npos);
        break;
    }
    case RunChainRow::Upload: {
        ASSERT_TRUE(Tree().Select(0, 2));
        QWidget* before = ActiveDocument();
        ASSERT_TRUE(Command(shell::ids::kTreeUpload));
        EXPECT_TRUE(WaitFor([&] { return ActiveDocument() != nullptr && ActiveDocument() != before; }, 30000));
        auto* view = qobject_cast<QPlainTextEdit*>(ActiveDocument());
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("END"))) << view->toPlainText().toStdString();
        AutoAnswer("Save changes to", "No"); // the user keeps no file of it when VQX ends
        break;
    }
    case RunChainRow::EndProgram:
        ASSERT_TRUE(Tree().Select(0, 2));
        AutoAnswer("permanently overwriten with a program containing only an", "Yes");
        ASSERT_TRUE(Command(shell::ids::kTreeClearEEPROM));
        EXPECT_TRUE(WaitFor([&] { return ProgramIn(2) == "END\n"; }));
        break;

    case RunChainRow::Tuner: {
        // On the terminal's motor: a run of the default mode at the motor's pace, then closed.
        ASSERT_TRUE(Command(cmd::ID_TUNER));
        auto* t = dynamic_cast<tuning::gui::CTunerDlg*>(frame->Tuner());
        ASSERT_NE(t, nullptr);
        QWidget* settings = t->findChild<QTabWidget*>(QString::number(tuner::kTab))->widget(1);
        for (const auto& [id, text] : {std::pair{CTuningSettingsForm::kSpeed, "100000"},
                                       std::pair{CTuningSettingsForm::kAcceleration, "1000"}}) {
            auto* edit = settings->findChild<QLineEdit*>(QString::number(id));
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(t->findChild<QPushButton*>(QString::number(tuner::kRun)), Qt::LeftButton);
        EXPECT_TRUE(t->Form().lastRun.ran);
        EXPECT_GT(t->Form().count, 0);
        t->close();
        EXPECT_TRUE(WaitFor([&] { return frame->Tuner() == nullptr; }));
        break;
    }
    case RunChainRow::Playground: {
        // On the terminal's motor (the Quintaloc), with its polling program: connect, a move to
        // 3000, closed; the motor's own program back.
        const std::string program = ProgramIn(2);
        ASSERT_TRUE(Command(cmd::ID_PLAYGROUND));
        auto* pg = dynamic_cast<tools::gui::CPlaygroundDlg*>(frame->Playground());
        ASSERT_NE(pg, nullptr);
        AutoAnswer("A polling program will be downloaded", "OK");
        QTest::mouseClick(In<QPushButton>(pg, tools::pg::kConnect), Qt::LeftButton);
        ASSERT_TRUE(pg->Form().Connected());
        EXPECT_TRUE(pg->Form().UsePollingProgram());
        EXPECT_TRUE(WaitFor([&] { return pg->Form().LinkState() == 1; }));
        QWidget* jogPage = In<QWidget>(pg, 260);
        auto* destination = In<QLineEdit>(jogPage, tools::CJogPage::kDestination);
        destination->selectAll();
        QTest::keyClicks(destination, QStringLiteral("3000"));
        QTest::mouseClick(In<QPushButton>(jogPage, tools::CJogPage::kGo), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return Motor(2, [](vqxsim::SimMotor& m) { return m.Position() == 3000 && !m.Moving(); }); },
                            30000));
        QTest::mouseClick(In<QPushButton>(pg, tools::pg::kShowMain), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return frame->Playground() == nullptr; }));
        EXPECT_EQ(ProgramIn(2), program);
        break;
    }
    case RunChainRow::MotorView: {
        // Motor 3's view, its status polled until it shows the motor's mode, then closed.
        ASSERT_TRUE(Tree().Select(0, 2));
        ASSERT_TRUE(Command(shell::ids::kTreeMotorView));
        auto* view = dynamic_cast<CMotorViewDlg*>(frame->MotorView(0));
        ASSERT_NE(view, nullptr);
        QTest::mouseClick(view->StatusPage()->PollButton(), Qt::LeftButton);
        EXPECT_TRUE(view->Form().Status().Polling());
        EXPECT_TRUE(WaitFor([&] { return view->StatusPage()->Field(tools::status::kMode)->text() == QStringLiteral("SERVO OFF"); }));
        view->close();
        EXPECT_TRUE(WaitFor([&] { return frame->MotorView(0) == nullptr; }));
        break;
    }
    case RunChainRow::Monitor: {
        // A monitor of the terminal's motor's position, polled until it shows it, then closed.
        ASSERT_TRUE(Command(cmd::ID_NEW_MONITOR));
        auto* monitor = dynamic_cast<CMonitorDlg*>(frame->MonitorWindow(0));
        ASSERT_NE(monitor, nullptr);
        AddInItemDialog([](CWatchItemDlg* d) {
            d->KindButton(CWatchItem::kStandard)->click();
            d->List()->setCurrentItem(d->List()->topLevelItem(0));
        });
        monitor->RunCommand(tools::monitor::ID_WATCH_ADD);
        ASSERT_EQ(monitor->List()->topLevelItemCount(), 1);
        EXPECT_EQ(monitor->List()->topLevelItem(0)->text(0), QStringLiteral("Motor3-Chain Position"));
        Motor(2, [](vqxsim::SimMotor& m) { return m.Values()["P"] = 1234; });
        QTest::mouseClick(monitor->PollButton(), Qt::LeftButton);
        EXPECT_TRUE(monitor->Form().Polling());
        EXPECT_TRUE(WaitFor([&] { return monitor->ValueShown(0) == QStringLiteral("1234"); }));
        AutoAnswer("Do you want to save the changes to \"Monitor1\"?", "No");
        monitor->close();
        EXPECT_TRUE(WaitFor([&] { return frame->MonitorWindow(0) == nullptr; }));
        break;
    }
    case RunChainRow::Lockup: {
        // The lock-up wizard on the chain's port: Continue with motor 1 switched off, switched on
        // while "E" goes out, Continue; the chain detected, motor 1's EEPROM cleared, Close.
        QString contact;
        bool done = false;
        AnswerWindow<CLockupWizardDlg>(
            [&](CLockupWizardDlg* w) {
                auto button = [w](int id) { return w->findChild<QPushButton*>(QString::number(id)); };
                ContactInLockupWizard(w);
                contact = w->findChild<QLabel*>(QString::number(lockup::kText))->text();
                if (button(lockup::kClear)->isVisible())
                    QTest::mouseClick(button(lockup::kClear), Qt::LeftButton);
                QTest::mouseClick(button(lockup::kClose), Qt::LeftButton);
                done = true;
            },
            QStringLiteral("run-chain-lockup-wizard"));
        ASSERT_TRUE(Command(cmd::ID_LOCKUP_WIZARD));
        ASSERT_TRUE(WaitFor([&] { return done; }, 60000));
        EXPECT_EQ(contact, QString::fromLatin1(lockup::kContactText));
        EXPECT_TRUE(WaitFor([&] { return Find<CLockupWizardDlg>() == nullptr; }));
        EXPECT_EQ(ProgramIn(0), "END\n");
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(Tree().ItemOf(0, i), nullptr) << "motor " << i + 1 << " detected";
        break;
    }
    }

    // The terminal's next line, without an address, reaches the motor the port has selected; then
    // each motor by its address.
    const CCommPort& port = *app->Session()->Project().Port(0);
    if (port.currentAddress > 0) {
        EXPECT_TRUE(TypeAndWait(QStringLiteral("RSP"), QStringLiteral("/4"))) << "motor " << port.currentAddress;
    }
    for (int a = 1; a <= 3; ++a)
        EXPECT_TRUE(TypeAndWait(QString::number(a) + QStringLiteral("RSP"), a == 3 ? QStringLiteral("/462") : QStringLiteral("/450")))
            << "motor " << a << "\n" << TerminalText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tools, RunChainJourney,
    ::testing::Values(R{"VerifyAfterMotor3", R::Verify, 3}, R{"VerifyAfterMotor1", R::Verify, 1},
                      R{"RecalibrateAfterMotor2", R::Recalibrate, 2},
                      R{"PowerAfterMotor3", R::Power, 3}, R{"PowerAfterMotor1", R::Power, 1},
                      R{"DownloadAndReset", R::DownloadReset, 2}, R{"DownloadAndRun", R::DownloadRun, 3},
                      R{"Upload", R::Upload, 1}, R{"EndProgram", R::EndProgram, 3}, R{"Tuner", R::Tuner, 2},
                      R{"PlaygroundMoveWithItsPollingProgram", R::Playground, 3},
                      R{"MotorViewPolling", R::MotorView, 1}, R{"MonitorPolling", R::Monitor, 3},
                      R{"LockupWizardAfterMotor3", R::Lockup, 3}, R{"LockupWizardAfterMotor2", R::Lockup, 2}),
    [](const ::testing::TestParamInfo<RunChainRow>& info) { return std::string(info.param.name); });
