// Typing slips in the windows that drive a motor or keep a setting: each is refused with a box
// that names the field and what it takes, the motors hear nothing but the windows' own polls,
// nothing is kept, and the window stays as it was. A good value afterwards does reach the motor.

#include "JourneyRig.h"

#include "platform/text/FieldCheck.h"
#include "app/tools/ChartSettings.h"
#include "app/tools/gui/ChartSettingsDlg.h"
#include "app/tools/gui/ChartViewDlg.h"
#include "app/tools/gui/PlaygroundDlg.h"
#include "app/tuning/gui/TunerDlg.h"

#include <QLabel>
#include <QTabWidget>

using namespace tools;

namespace {

class RefusedValuesJourney : public Journey {
protected:
    static void Type(QWidget* page, int field, const QString& text)
    {
        auto* edit = In<QLineEdit>(page, field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // What the motors heard that is not a read (a report command, or an input read into z by the
    // playground's poll): a setting, a mode or a move.
    std::vector<std::string> HeardChanges()
    {
        std::vector<std::string> changes;
        for (const Heard& h : TakeHeard())
            if (!h.command.starts_with('R') && !h.command.starts_with("z=U"))
                changes.push_back(std::to_string(h.address) + ":" + h.command);
        return changes;
    }
    int32_t SimPosition() { return Motor(0, [](vqxsim::SimMotor& m) { return int32_t(m.Position()); }); }
};

} // namespace

TEST_F(RefusedValuesJourney, SlipsInThePlaygroundChartAndTunerAreNamedAndReachNoMotor)
{
    JourneyStart known;
    known.projectMotors = 3; // the project knows the chain's motors
    ASSERT_TRUE(Start(known));
    EXPECT_TRUE(TypeAndWait("1RP", "0")); // motor 1 becomes the terminal's target

    // The playground on motor 1, connected and polling.
    gui::CPlaygroundDlg* pg = ConnectedPlayground();
    ASSERT_NE(pg, nullptr);
    QWidget* jog = In<QWidget>(pg, 260);
    ListenToMotors();
    const int32_t start = SimPosition();
    const std::string destination =
        "Invalid \"Destination\" value.\nPlease enter a whole number from -2147483648 to 2147483647.";
    struct Slip {
        int field;
        const char* typed;
        int button;
        std::string message;
        const char* shownAfter; // the field after the refusal
    };
    const Slip slips[] = {
        {CJogPage::kDestination, "abc", CJogPage::kGo, destination, "abc"},
        {CJogPage::kDestination, "99999999999", CJogPage::kGo, destination, "99999999999"},
        {CJogPage::kDestination, "2147483648", CJogPage::kGo, destination, "2147483648"},
        {CJogPage::kDestination, "1.5", CJogPage::kGo, destination, "1.5"},
        {CJogPage::kVelocity, "-1", CJogPage::kApply, "Please Enter a Positive Number for Velocity.", "100"},
        {CJogPage::kAcceleration, "fast", CJogPage::kApply,
         "Invalid \"Acceleration\" value.\nPlease enter a number from 0 to ", "10"},
        {CJogPage::kRightLimit, "1e6", CJogPage::kApply, fw::AcceptsMessage(pgfields::kRightLimit), "100000"},
    };
    for (const Slip& s : slips) {
        SCOPED_TRACE(s.typed);
        Type(jog, s.field, QString::fromLatin1(s.typed));
        const QString box = BoxOf([&] { QTest::mouseClick(In<QPushButton>(jog, s.button), Qt::LeftButton); });
        EXPECT_EQ(box.toStdString().substr(0, s.message.size()), s.message);
        QTest::qWait(300); // several poll ticks: a pending move would have gone out by now
        EXPECT_EQ(HeardChanges(), std::vector<std::string>{});
        EXPECT_EQ(In<QLineEdit>(jog, s.field)->text().toStdString(), s.shownAfter);
        EXPECT_EQ(SimPosition(), start);
        Type(jog, s.field, QString::fromLatin1(s.field == CJogPage::kDestination ? "0" : s.shownAfter));
    }
    // A destination is taken and the motor goes there.
    Type(jog, CJogPage::kDestination, QStringLiteral("2000"));
    QTest::mouseClick(In<QPushButton>(jog, CJogPage::kGo), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return SimPosition() == 2000; }, 30000)) << SimPosition();
    // Beyond the window's own limits too: it goes to the motor as typed (the motor's software
    // limits hold it), with no box.
    TakeHeard();
    Type(jog, CJogPage::kDestination, QStringLiteral("150000"));
    QTest::mouseClick(In<QPushButton>(jog, CJogPage::kGo), Qt::LeftButton);
    std::vector<std::string> beyond;
    EXPECT_TRUE(WaitFor([&] {
        for (std::string& c : HeardChanges())
            beyond.push_back(std::move(c));
        return std::find(beyond.begin(), beyond.end(), "1:P=150000") != beyond.end();
    }, 20000));
    QTest::mouseClick(In<QPushButton>(jog, CJogPage::kX), Qt::LeftButton);
    pg->close();

    // Chart Properties: the dialog stays with the refused field; nothing of it is kept.
    ASSERT_TRUE(Command(cmd::ID_CHART_VIEW));
    auto* view = dynamic_cast<CChartViewDlg*>(frame->ChartView());
    ASSERT_NE(view, nullptr);
    std::vector<std::string> chartBoxes;
    bool stayed = true;
    Answer([&](QWidget* w) {
        auto* dialog = qobject_cast<CChartSettingsDlg*>(w);
        if (!dialog) {
            ADD_FAILURE() << "not the chart's properties";
            Decline(w);
            return;
        }
        const QPointer<CChartSettingsDlg> open(dialog);
        for (auto [id, typed] : {std::pair{chartsettings::IDC_UPDATE_TIME, "99999999999"},
                                 std::pair{chartsettings::IDC_MINIMUM, "abc"}}) {
            Type(dialog, id, QString::fromLatin1(typed));
            chartBoxes.push_back(BoxOf([&] { Click(dialog, 1); }).toStdString());
            stayed = stayed && open && open->isVisible();
            if (!open)
                return;
            Type(dialog, id, id == chartsettings::IDC_MINIMUM ? QStringLiteral("0") : QStringLiteral("100"));
        }
        dialog->reject();
    });
    view->Action(chartview::ID_PROPERTIES)->trigger();
    EXPECT_EQ(chartBoxes, (std::vector<std::string>{fw::AcceptsMessage(chartsettings::kUpdateTimeRule),
                                                    fw::AcceptsMessage(chartsettings::kMinimumRule)}));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(view->Form().UpdateTime(), 100);
    EXPECT_EQ(platform::AppProfile().GetInt("Chart", "UpdateTime", 100), 100);
    view->close();

    // The tuner: a negative acceleration does not run (the motor hears nothing) and is not
    // kept; a gain beyond 32 bits is not applied, a negative gravity coefficient is.
    ASSERT_TRUE(Command(cmd::ID_TUNER));
    auto* t = dynamic_cast<tuning::gui::CTunerDlg*>(frame->Tuner());
    ASSERT_NE(t, nullptr);
    auto* tabs = In<QTabWidget>(t, tuning::tuner::kTab);
    tabs->setCurrentIndex(1);
    QWidget* settings = tabs->widget(1);
    const int acceleration = t->Form().settings.acceleration;
    Type(settings, tuning::CTuningSettingsForm::kAcceleration, QStringLiteral("-1"));
    HeardChanges();
    EXPECT_EQ(BoxOf([&] { QTest::mouseClick(In<QPushButton>(t, tuning::tuner::kRun), Qt::LeftButton); }).toStdString(),
              fw::AcceptsMessage(tuning::tuningfields::kAcceleration));
    EXPECT_FALSE(t->Form().lastRun.ran);
    EXPECT_EQ(t->Form().settings.acceleration, acceleration);
    tabs->setCurrentIndex(2);
    QWidget* values = tabs->widget(2);
    Type(values, tuning::CTuningValuesForm::kNew0, QStringLiteral("2147483648"));
    const QString gainBox =
        BoxOf([&] { QTest::mouseClick(In<QPushButton>(values, tuning::CTuningValuesForm::kApply), Qt::LeftButton); });
    EXPECT_EQ(gainBox.toStdString().substr(0, 20), "Invalid \"KP\" value.\n");
    EXPECT_EQ(HeardChanges(), std::vector<std::string>{});
    Type(values, tuning::CTuningValuesForm::kNew0, In<QLineEdit>(values, tuning::CTuningValuesForm::kMotor0)->text());
    Type(values, tuning::CTuningValuesForm::kNew0 + 7, QStringLiteral("-5"));
    QTest::mouseClick(In<QPushButton>(values, tuning::CTuningValuesForm::kApply), Qt::LeftButton);
    const std::vector<std::string> applied = HeardChanges();
    EXPECT_NE(std::find(applied.begin(), applied.end(), "1:KG=-5"), applied.end());
    EXPECT_EQ(In<QLineEdit>(values, tuning::CTuningValuesForm::kMotor0 + 7)->text(), QStringLiteral("-5"));
    // Closed under the run's box with the slip still in its field: the run stops quietly, and
    // the settings kept are the last good ones.
    Type(settings, tuning::CTuningSettingsForm::kAcceleration, QStringLiteral("-1"));
    const QPointer<QWidget> tuner(t);
    Answer([tuner](QWidget* box) {
        if (tuner)
            tuner->close();
        QTimer::singleShot(100, box, [box] { Decline(box); }); // the window goes while the box is up
    });
    QTest::mouseClick(In<QPushButton>(t, tuning::tuner::kRun), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return tuner.isNull(); }));
    EXPECT_TRUE(WaitFor([] { return platform::AppProfile().GetInt(tuning::kTunerSection, "Acceleration", -7) != -7; }));
    EXPECT_EQ(platform::AppProfile().GetInt(tuning::kTunerSection, "Acceleration", -7), acceleration);
}
