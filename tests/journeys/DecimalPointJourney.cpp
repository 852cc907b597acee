// Decimal numbers through the real program, whatever the user's locale (the comma lane runs this
// under one whose decimal separator is a comma): a scaling factor typed in Motor Properties is
// stored and saved as typed and shown with a point, a factor kept through OK stays whole, and a
// decimal speed typed in the playground reaches the motor as that speed, not as its whole part;
// and Motor Properties of a bus motor whose serial number could not be read take a name and a
// decimal factor.

#include "JourneyRig.h"

#include "app/frame/gui/ProjectSession.h"
#include "app/project/Project.h"
#include "app/setup/MotorSettings.h"
#include "app/tools/PlaygroundMath.h"
#include "app/tools/PlaygroundPages.h"
#include "app/tools/gui/PlaygroundDlg.h"
#include "core/motor/Motor.h"
#include "core/ui/InfoView.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include <cmath>

using namespace tools;

namespace {

class DecimalPointJourney : public Journey {
protected:
    CMotor& ProjectMotor() { return *app->Session()->Project().Port(0)->motors.GetAt(0); }
    // Motor Properties of the project's first motor, through the configuration tree's command;
    // `act` fills the dialog, which is then answered with OK. The factor field as it opened.
    QString Properties(const std::function<void(QWidget*)>& act)
    {
        QString shown;
        bool answered = false;
        Answer([&](QWidget* dlg) {
            auto* factor = dlg->findChild<QLineEdit*>(QStringLiteral("1000"));
            shown = factor ? factor->text() : QString();
            act(dlg);
            Click(dlg, 1);
            answered = true;
        });
        EXPECT_TRUE(Tree().Select(0, 0));
        EXPECT_TRUE(Command(shell::ids::kTreeMotorProperties));
        EXPECT_TRUE(WaitFor([&] { return answered; }, 20000)) << "no Motor Properties";
        return shown;
    }
};

} // namespace

TEST_F(DecimalPointJourney, ScalingFactorAndPlaygroundSpeedKeepTheirDecimals)
{
    JourneyStart known;
    known.projectMotors = 1;
    ASSERT_TRUE(Start(known));
    EXPECT_TRUE(TypeAndWait("1RP", "0"));

    // A factor with more decimals than the dialog shows, typed with scaling on; typed with a
    // comma first, which is refused at once, named, and joins no digits.
    Properties([this](QWidget* dlg) {
        dlg->findChild<QCheckBox*>(QStringLiteral("1220"))->setChecked(true);
        auto* factor = dlg->findChild<QLineEdit*>(QStringLiteral("1000"));
        factor->selectAll();
        EXPECT_EQ(BoxOf([&] { QTest::keyClicks(factor, QStringLiteral("2,54321")); }).toStdString(),
                  fw::CommaMessage(setup::kScaleFactorRule));
        EXPECT_EQ(factor->text(), QStringLiteral("2"));
        factor->selectAll();
        QTest::keyClicks(factor, QStringLiteral("2.54321"));
        for (auto [id, text] : {std::pair{"1001", "mm"}, std::pair{"1002", "Sec."}}) {
            auto* unit = dlg->findChild<QComboBox*>(QString::fromLatin1(id));
            unit->setEditText(QString::fromLatin1(text));
        }
    });
    EXPECT_TRUE(ProjectMotor().UseConversionFactor);
    EXPECT_DOUBLE_EQ(ProjectMotor().ConversionFactor, 2.54321);
    // Opened again it shows the factor with a point; OK without touching it keeps every decimal.
    EXPECT_EQ(Properties([](QWidget*) {}), QStringLiteral("2.543"));
    EXPECT_DOUBLE_EQ(ProjectMotor().ConversionFactor, 2.54321);
    // A typed 1.500 is one and a half, and a negative factor is a factor.
    EXPECT_EQ(Properties([](QWidget* dlg) {
                  auto* factor = dlg->findChild<QLineEdit*>(QStringLiteral("1000"));
                  factor->selectAll();
                  QTest::keyClicks(factor, QStringLiteral("-1.500"));
              }),
              QStringLiteral("2.543"));
    EXPECT_DOUBLE_EQ(ProjectMotor().ConversionFactor, -1.5);
    EXPECT_TRUE(ProjectMotor().UseConversionFactor);
    EXPECT_EQ(ProjectMotor().FormatPosition(2000), "-1.500 mm");
    // Saved, the project file holds it as typed.
    ASSERT_TRUE(Command(cmd::ID_SAVE_PROJECT));
    CProject saved;
    saved.Load(ProjectFile());
    ASSERT_GE(saved.Port(0)->motors.GetCount(), 1);
    EXPECT_DOUBLE_EQ(saved.Port(0)->motors.GetAt(0)->ConversionFactor, -1.5);

    // The playground: a decimal speed goes out as that speed, and the page shows it with a point.
    gui::CPlaygroundDlg* pg = ConnectedPlayground();
    ASSERT_NE(pg, nullptr);
    QWidget* jog = In<QWidget>(pg, 260);
    const CMotor& m = *pg->Form().Motor();
    const std::string half = "1:V=" + std::to_string(VelocityOfRpm(12.5, m.EnRes, m.SamplePeriod));
    ASSERT_NE(half, "1:V=" + std::to_string(VelocityOfRpm(12, m.EnRes, m.SamplePeriod)));
    ListenToMotors();
    auto* velocity = In<QLineEdit>(jog, CJogPage::kVelocity);
    velocity->selectAll();
    QTest::keyClicks(velocity, QStringLiteral("12.5"));
    QTest::mouseClick(In<QPushButton>(jog, CJogPage::kApply), Qt::LeftButton);
    std::vector<std::string> heard;
    EXPECT_TRUE(WaitFor([&] {
        for (const Heard& h : TakeHeard())
            heard.push_back(std::to_string(h.address) + ":" + h.command);
        return std::find(heard.begin(), heard.end(), half) != heard.end();
    }, 20000)) << half;
    EXPECT_EQ(pg->Form().Jog().velocityText, "12.5");
    // A refusal's message shows its bounds with a point.
    velocity->selectAll();
    QTest::keyClicks(velocity, QStringLiteral("99999999999"));
    QString box;
    Answer([&](QWidget* w) {
        auto* label = w->findChild<QLabel*>(QStringLiteral("1069"));
        box = label ? label->text() : QString();
        Press(w, QStringLiteral("OK"));
    });
    QTest::mouseClick(In<QPushButton>(jog, CJogPage::kApply), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return !box.isEmpty(); }, 20000));
    EXPECT_EQ(box.toStdString(), fw::AcceptsMessage(pgfields::SpeedRule(pgfields::kVelocity, &m)));
    EXPECT_NE(box.toStdString().find(" to " + platform::FormatDouble(std::floor(MaxRpm(m.EnRes, m.SamplePeriod) * 100) / 100, 2, true) + " RPM."),
              std::string::npos)
        << box.toStdString();
    // The Velocity page's Maximum Speed typed with a comma: refused at once and named, the slider's
    // scale never shows a number the user did not type; with a point it is taken.
    In<QTabWidget>(pg, pg::kTab)->setCurrentIndex(1);
    QWidget* speedPage = In<QWidget>(pg, 261);
    auto* maximum = In<QLineEdit>(speedPage, CVelocityPage::kMaximum);
    maximum->selectAll();
    QTest::keyClicks(maximum, QStringLiteral("20"));
    EXPECT_EQ(In<QLabel>(speedPage, CVelocityPage::kTopLabel)->text(), QStringLiteral("20.00"));
    maximum->selectAll();
    EXPECT_EQ(BoxOf([&] { QTest::keyClicks(maximum, QStringLiteral("12,5")); }).toStdString(),
              fw::CommaMessage(pgfields::kMaximumSpeed));
    EXPECT_EQ(maximum->text(), QStringLiteral("12"));
    QTest::keyClicks(maximum, QStringLiteral(".5"));
    EXPECT_EQ(pg->Form().Velocity().maximumText, "12.5");
    EXPECT_EQ(In<QLabel>(speedPage, CVelocityPage::kTopLabel)->text(), QStringLiteral("12.50"));
    pg->close();
}


// Three unaddressed "450" motors on an RS-485 bus, as `vqx-motorsim bus 3 --unaddressed`: they
// answer at once, so detection lists one motor whose serial number could not be read, and says
// that several motors took its address. Its Motor
// Properties hide the serial field (a "4" version) and still take a new name and a decimal scaling
// factor: the hidden field is not checked, the stored number stays and nothing is sent. Shown
// again by another version, the field is checked as ever.
TEST_F(DecimalPointJourney, UnreadSerialNumberOnABusDoesNotStopMotorProperties)
{
    JourneyStart bus;
    bus.bus = true;
    bus.unaddressed = true;
    ASSERT_TRUE(Start(bus));
    // All three took address 1: no success, and the information view says where and what to do.
    EXPECT_EQ(BoxOf([this] { EXPECT_TRUE(Command(cmd::ID_FIND_MOTORS)); }).toStdString(), ui::kProblemsMessage);
    EXPECT_TRUE(InfoHas("Several unaddressed motors answered at address 114 of the port \"Chain\" and all took the "
                        "address 1."));
    EXPECT_TRUE(InfoHas("The motors at address 1 of the port \"Chain\" cannot be told apart: connect one "
                        "unaddressed motor at a time and detect it, or address the motors by their serial numbers."));
    EXPECT_TRUE(InfoHas("Finished. 1 error, 1 warning."));
    ASSERT_NE(Tree().ItemOf(0, 0), nullptr);
    ASSERT_EQ(ProjectMotor().Version, "450");
    ASSERT_EQ(ProjectMotor().SerialNumber, 0u);

    Properties([this](QWidget* dlg) {
        auto* version = dlg->findChild<QComboBox*>(QStringLiteral("1015"));
        auto* serial = dlg->findChild<QLineEdit*>(QStringLiteral("1017"));
        EXPECT_FALSE(serial->isVisible());
        version->setEditText(QStringLiteral("500"));
        EXPECT_TRUE(serial->isVisible());
        EXPECT_EQ(BoxOf([&] { Click(dlg, 1); }).toStdString(),
                  "Invalid Serial Number.\n\nSerial number must include a character followed by a number between 1 and "
                  "16777215.");
        version->setEditText(QStringLiteral("450"));
        EXPECT_FALSE(serial->isVisible());
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("1023"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Lift"));
        dlg->findChild<QCheckBox*>(QStringLiteral("1220"))->setChecked(true);
        auto* factor = dlg->findChild<QLineEdit*>(QStringLiteral("1000"));
        factor->selectAll();
        QTest::keyClicks(factor, QStringLiteral("2.5"));
        for (auto [id, text] : {std::pair{"1001", "mm"}, std::pair{"1002", "Sec."}})
            dlg->findChild<QComboBox*>(QString::fromLatin1(id))->setEditText(QString::fromLatin1(text));
    });
    EXPECT_EQ(ProjectMotor().Name, "Lift");
    EXPECT_TRUE(ProjectMotor().UseConversionFactor);
    EXPECT_DOUBLE_EQ(ProjectMotor().ConversionFactor, 2.5);
    EXPECT_EQ(ProjectMotor().Version, "450");
    EXPECT_EQ(ProjectMotor().SerialNumber, 0u);
    EXPECT_TRUE(TreeText(0, 0).contains(QStringLiteral("Lift"))) << TreeText(0, 0).toStdString();
}
