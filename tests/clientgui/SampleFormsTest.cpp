// IoTester's and Jogger's windows, headless, driven with clicks and presses against simulated
// motors through the engine library.
#include "samples/iotester/gui/MainForm.h"
#include "samples/jogger/gui/JoggerForm.h"

#include "tests/clientgui/NoBrowser.h"
#include "tests/clients/ClientRig.h"
#include "platform/paths/Paths.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

template <class T>
T* Find(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(IoTesterForm, ConnectsTogglesPinsAndShowsInputsAndStatus)
{
    ClientRig rig(1, ClientRig::Kind::Plain);
    iotester::MainForm form(vqxclient::CreateEngineHost());
    form.show();
    EXPECT_EQ(form.windowTitle(), "Tessaraxon I/O Test");
    EXPECT_FALSE(Find<QFrame>(&form, "UIConnectShape")->property("lit").toBool());
    QTest::mouseClick(Find<QPushButton>(&form, "UIConnect"), Qt::LeftButton);
    ASSERT_EQ(Find<QPushButton>(&form, "UIConnect")->text(), "Disconnect")
        << Find<QPlainTextEdit>(&form, "UIStatus")->toPlainText().toStdString();
    EXPECT_TRUE(Find<QFrame>(&form, "UIConnectShape")->property("lit").toBool());
    EXPECT_EQ(Find<QPushButton>(&form, "UIStartPolling")->text(), "Stop Polling");

    rig.Motor(0, [](vqxsim::SimMotor& m) { return m.Values()["UBI"] = 1; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QFrame>(&form, "UILED1")->property("lit").toBool(); }, 8000));
    EXPECT_FALSE(Find<QFrame>(&form, "UILED2")->property("lit").toBool());
    EXPECT_GT(Find<QLineEdit>(&form, "UIPollingCount")->text().toInt(), 0);

    // The button shows the new state once the motor took it.
    QTest::mouseClick(Find<QPushButton>(&form, "UIIOButtons0"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QPushButton>(&form, "UIIOButtons0")->text() == "ON (Low)"; }, 8000));
    EXPECT_TRUE(rig.Logged(0, "UAO"));
    EXPECT_EQ(rig.Motor(0, [](vqxsim::SimMotor& m) { return m.Values()["UAO"]; }), 1);

    rig.Motor(0, [](vqxsim::SimMotor& m) { return m.knobs.statusReply = "32"; });
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Find<QPlainTextEdit>(&form, "UIStatus")->toPlainText().contains("Error: Position Error");
    }, 8000));
    QTest::mouseClick(Find<QPushButton>(&form, "UIConnect"), Qt::LeftButton);
    EXPECT_EQ(Find<QPushButton>(&form, "UIConnect")->text(), "Connect");
    EXPECT_EQ(Find<QPushButton>(&form, "UIStartPolling")->text(), "Start Polling");
}

// What the user types into "Motor Address:", field by field as typed and confirmed with Enter.
void TypeAddress(QWidget& form, const QString& text)
{
    auto* field = Find<QLineEdit>(&form, "UIMotorAddress");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

TEST(IoTesterForm, ABadAddressSetsNoPinAndAPulledLineTurnsTheLampRedUntilConnect)
{
    auto rig = std::make_unique<ClientRig>(1, ClientRig::Kind::Plain);
    iotester::MainForm form(vqxclient::CreateEngineHost());
    form.show();
    auto* status = Find<QPlainTextEdit>(&form, "UIStatus");
    auto* connect = Find<QPushButton>(&form, "UIConnect");
    auto* lamp = Find<QFrame>(&form, "UIConnectShape");
    auto* pinC = Find<QPushButton>(&form, "UIIOButtons2");
    QTest::mouseClick(connect, Qt::LeftButton);
    ASSERT_EQ(connect->text(), "Disconnect") << status->toPlainText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig->Logged(0, "UGI"); }, 8000)) << "the inputs at the first tick";

    // Every text that is not a motor address is named when typed and at each click; the pin's
    // button stays as the motor has it and nothing reaches the motor.
    for (const QString bad : {"-1", "abc", "99999999999", "", "0", "121", "1.5"}) {
        SCOPED_TRACE(bad.toStdString());
        status->clear();
        TypeAddress(form, bad);
        EXPECT_TRUE(status->toPlainText().contains("Invalid motor address!")) << status->toPlainText().toStdString();
        status->clear();
        QTest::mouseClick(pinC, Qt::LeftButton);
        EXPECT_TRUE(status->toPlainText().contains("\"Motor Address:\" must be a whole number from 1 to 120"))
            << status->toPlainText().toStdString();
        QTest::qWait(350);
        EXPECT_EQ(pinC->text(), "Input");
        EXPECT_EQ(status->toPlainText().count("Invalid motor address!"), 1) << "named once, not at every tick";
    }
    EXPECT_FALSE(rig->Logged(0, "UCO UC=0"));
    EXPECT_FALSE(rig->Logged(0, "UCO UC=1"));
    // A good address: the waiting commands go out (seven clicks: Input -> ON -> OFF -> Input ->
    // ON -> OFF -> Input -> ON), and the button shows what the motor took.
    TypeAddress(form, "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinC->text() == "ON (Low)"; }, 8000)) << status->toPlainText().toStdString();
    EXPECT_EQ(rig->Motor(0, [](vqxsim::SimMotor& m) { return m.Values()["UCO"] * 10 + m.Values()["UC"]; }), 10);

    // The line pulled: the lamp turns red and says so; one Connect on the line put back recovers.
    status->clear();
    rig.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lamp->property("lit").toBool(); }, 15000)) << status->toPlainText().toStdString();
    EXPECT_EQ(connect->text(), "Connect");
    EXPECT_EQ(Find<QPushButton>(&form, "UIStartPolling")->text(), "Start Polling");
    EXPECT_TRUE(status->toPlainText().contains("The connection to the motors was lost.")) << status->toPlainText().toStdString();
    rig = std::make_unique<ClientRig>(1, ClientRig::Kind::Plain);
    QTest::mouseClick(connect, Qt::LeftButton);
    ASSERT_EQ(connect->text(), "Disconnect") << status->toPlainText().toStdString();
    EXPECT_TRUE(lamp->property("lit").toBool());
    QTest::mouseClick(pinC, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pinC->text() == "OFF (High)"; }, 8000)) << status->toPlainText().toStdString();
    EXPECT_EQ(rig->Motor(0, [](vqxsim::SimMotor& m) { return m.Values()["UCO"] * 10 + m.Values()["UC"]; }), 11);

    // A line that falls silent (the port stays, nothing comes back): the same.
    status->clear();
    rig->rig->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lamp->property("lit").toBool(); }, 15000)) << status->toPlainText().toStdString();
    EXPECT_EQ(connect->text(), "Connect");
    form.close();
}

TEST(JoggerForm, HoldingAButtonJogsAndReleasingStops)
{
    ClientRig rig(2, ClientRig::Kind::Motion);
    jogger::JoggerForm form(vqxclient::CreateEngineHost());
    std::vector<std::string> errors;
    form.showError = [&](const QString& text) { errors.push_back(text.toStdString()); };
    form.show();
    EXPECT_FALSE(Find<QPushButton>(&form, "UpButton")->isEnabled());
    QTest::mouseClick(Find<QPushButton>(&form, "OpenButton"), Qt::LeftButton);
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(Find<QLineEdit>(&form, "NoOfMotorsEdit")->text(), "2");
    EXPECT_TRUE(Find<QPushButton>(&form, "UpButton")->isEnabled());
    EXPECT_TRUE(form.PollTimer()->isActive());

    Find<QLineEdit>(&form, "MaxX")->setText("10000000");
    QPushButton* right = Find<QPushButton>(&form, "RightButton");
    QTest::mousePress(right, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.Motor(0, [](vqxsim::SimMotor& m) { return m.Values()["P"]; }) > 100; }, 8000));
    QTest::mouseRelease(right, Qt::LeftButton);
    // The motor ramps down at the jog acceleration.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.Motor(0, [&](vqxsim::SimMotor&) { return rig.motion[0]->Moving(); }); }, 8000));
    const int32_t at = rig.Motor(0, [](vqxsim::SimMotor& m) { return m.Values()["P"]; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QLineEdit>(&form, "XPos")->text() == QString::number(at); }, 8000));
    EXPECT_TRUE(errors.empty());

    // Text that is not a number: a message, and nothing moves.
    Find<QLineEdit>(&form, "MinX")->setText("zero");
    QPushButton* left = Find<QPushButton>(&form, "LeftButton");
    QTest::mousePress(left, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 8000));
    QTest::mouseRelease(left, Qt::LeftButton);
    EXPECT_EQ(errors.front(), "Invalid \"Min X\" value.\nPlease enter a whole number from -2147483648 to "
                              "2147483647.");
    EXPECT_FALSE(rig.Motor(0, [&](vqxsim::SimMotor&) { return rig.motion[0]->Moving(); }));
    EXPECT_EQ(rig.Motor(0, [](vqxsim::SimMotor& m) { return m.Values()["P"]; }), at);
    form.close();
}

TEST(SampleForms, HelpWithoutAWebBrowserShowsEachProgramsGuidePageInItsOwnHelpWindow)
{
    NoBrowser desktop;
    iotester::MainForm iotester(vqxclient::CreateEngineHost());
    jogger::JoggerForm jogger(vqxclient::CreateEngineHost());
    const struct {
        QWidget* form;
        const char* button;
        const char* page;
        const char* title;
        const char* text;
    } programs[] = {{&iotester, "UIHelp", "IoTester", "IoTester Help", "I/O pins"},
                    {&jogger, "HelpButton", "Jogger", "Jogger Help", "Jog Step"}};
    // A box instead of the page ("Cannot run Help!") is closed, and fails the test.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a box instead of the page: " << box->windowTitle().toStdString();
            box->close();
        }
    });
    boxes.start(200);
    for (const auto& p : programs) {
        SCOPED_TRACE(p.page);
        p.form->show();
        ASSERT_EQ(NoBrowser::Shown(), nullptr);
        QTest::mouseClick(Find<QPushButton>(p.form, p.button), Qt::LeftButton);
        ASSERT_NE(NoBrowser::Shown(), nullptr);
        EXPECT_EQ(NoBrowser::Page(), platform::AppFolder() + "/help/" + p.page + "/index.htm");
        EXPECT_EQ(NoBrowser::Shown()->windowTitle(), p.title);
        EXPECT_TRUE(NoBrowser::Shown()->Browser()->toPlainText().contains(p.text));
        NoBrowser::Shown()->close();
        // F1 in the window does what Help does.
        QApplication::setActiveWindow(p.form);
        QTest::keyClick(p.form, Qt::Key_F1);
        ASSERT_NE(NoBrowser::Shown(), nullptr);
        NoBrowser::Shown()->close();
        p.form->close();
    }
}

} // namespace
