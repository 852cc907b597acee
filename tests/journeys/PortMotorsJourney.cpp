// Port Properties from the tree, on its Motors page: Detect asks the main frame to find the
// chain's motors, the page lists them, and OK puts them into the project. When the first
// detection finds nobody and the recovery's Try Again finds motors that differ from the page's,
// the user's answer in "Different settings detected" goes into the page.

#include "JourneyRig.h"

#include "app/frame/gui/ProjectSession.h"
#include "app/project/DetectAllMotors.h"
#include "app/project/gui/DifferentSettingsDlg.h"
#include "app/setup/gui/PortPages.h"
#include "app/shell/FrameCommandTable.h"
#include "app/shell/gui/PageDlg.h"
#include "core/detect/DetectionFrame.h"

#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

class PortMotorsJourney : public Journey {};

TEST_F(PortMotorsJourney, DetectOnTheMotorsPageFindsTheChainThroughTheFrame)
{
    ASSERT_TRUE(Start());
    CProject& project = app->Session()->Project();
    ASSERT_EQ(project.Port(0)->MotorCount(), 0);
    ASSERT_TRUE(Tree().Select(0));

    AutoAnswer("The operation finished successfully.", "OK");
    QStringList rows;
    QString title;
    Answer([&](QWidget* w) {
        auto* dlg = qobject_cast<CPageDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        title = dlg->windowTitle();
        dlg->List()->setCurrentRow(1);
        QApplication::processEvents();
        auto* motors = dlg->findChild<CPortMotorsPage*>();
        ASSERT_TRUE(motors && motors->isVisible());
        Click(motors, 1007);
        for (int i = 0; i < motors->List()->topLevelItemCount(); ++i)
            rows << motors->List()->topLevelItem(i)->text(1);
        Snapshot(dlg, QStringLiteral("port-motors-detected"));
        Click(dlg, 1);
    });
    ASSERT_TRUE(Command(shell::ids::kTreeProperties));
    EXPECT_EQ(title, QStringLiteral("Port Properties"));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Motor1-Chain"), QStringLiteral("Motor2-Chain"), QStringLiteral("Motor3-Chain")}));
    ASSERT_EQ(project.Port(0)->MotorCount(), 3);
    EXPECT_EQ(project.Port(0)->motors.GetAt(2)->Address, 3);
    EXPECT_TRUE(WaitFor([&] { return Tree().ItemOf(0, 2) != nullptr; }));
    EXPECT_EQ(TreeText(0, 0).toStdString(), "Motor1-Chain (450)");
}

TEST_F(PortMotorsJourney, TryAgainAfterAFailedDetectTakesTheAnswerIntoThePage)
{
    // The port lists motors 1 and 5 of a chain of three; the motors' line is pulled.
    JourneyStart start;
    start.projectMotors = 1;
    start.behindLink = true;
    ASSERT_TRUE(Start(start));
    CProject& project = app->Session()->Project();
    EnterDetectedMotor(*project.Port(0), 5);
    ASSERT_EQ(project.Port(0)->MotorCount(), 2);
    PullLine();
    // Detect finds nobody on either bus kind; the line is back before Try Again, which
    // finds 1, 2 and 3: "Add any new addresses, and leave old".
    QStringList offered, rows;
    bool asked = false;
    AnswerWindow<CDifferentSettingsDlg>(
        [&](CDifferentSettingsDlg* d) {
            asked = true;
            d->findChild<QRadioButton*>(QString::number(kMergeAddNew))->click();
            Click(d, 1);
        },
        QStringLiteral("port-motors-different"), 120000);
    Answer([&](QWidget* w) {
        auto* dlg = qobject_cast<CPageDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->List()->setCurrentRow(1);
        QApplication::processEvents();
        auto* motors = dlg->findChild<CPortMotorsPage*>();
        ASSERT_TRUE(motors && motors->isVisible());
        Answer([&](QWidget* question) {
            Answer([&](QWidget* choices) {
                for (QRadioButton* r : choices->findChildren<QRadioButton*>())
                    if (r->isVisible())
                        offered << r->text();
                PutLineBack();
                for (QRadioButton* r : choices->findChildren<QRadioButton*>())
                    if (r->text() == QStringLiteral("Try again"))
                        r->click();
                Click(choices, 1);
            });
            Press(question, QStringLiteral("Yes"));
        });
        Click(motors, 1007);
        for (int i = 0; i < motors->List()->topLevelItemCount(); ++i)
            rows << motors->List()->topLevelItem(i)->text(1);
        Click(dlg, 1);
    });
    ASSERT_TRUE(Tree().Select(0));
    ASSERT_TRUE(Command(shell::ids::kTreeProperties));
    EXPECT_TRUE(offered.contains(QStringLiteral("Try again"))) << offered.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(asked);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Motor1-Chain"), QStringLiteral("Motor2-Chain"),
                                 QStringLiteral("Motor3-Chain"), QStringLiteral("Motor5-Chain")}));
    ASSERT_EQ(project.Port(0)->MotorCount(), 4);
    EXPECT_NE(project.Port(0)->GetMotor(5), nullptr);
}
