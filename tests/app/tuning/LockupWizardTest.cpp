// The lock-up recovery loop against a simulated motor whose program makes it deaf, on a line and
// a clock the test drives: what is sent and when, the rate the port keeps, what Close does while
// the loop runs, and which motor Upload and Clear act on and what they do to it.
#include "app/tuning/LockupWizard.h"

#include "app/project/CommandSurroundings.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"
#include "core/settings/Options.h"
#include "platform/clock/Clock.h"
#include "platform/serial/SerialDevice.h"
#include "scanner/Scanner.h"
#include "tests/core/detect/DetectServices.h"
#include "tests/core/ui/TestProfile.h"
#include "tests/sim/motor/SimMotor.h"
#include "tests/sim/wiring/FakeLineRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>

using namespace tuning;
using namespace std::chrono;

namespace {

std::string DeafProgram()
{
    CScanner scanner;
    scanner.Scan("PRINT(\"LOCKUP-DEAF\")\nEND\n", "450");
    return scanner.CompiledImage();
}

class LockupLoop : public ::testing::Test, protected HeadlessDetectServices {
protected:
    // One deaf motor at `address`, powered up at 9600 long ago; the port at `portBaud`.
    void Make(int portBaud, int address = 1)
    {
        vqxsim::MotorProfile p;
        p.firmware = "462";
        p.echo[0] = true;
        p.channel[0].baud = 9600;
        p.program = DeafProgram();
        auto profiles = vqxsim::MakeProfiles(1, p, true);
        profiles[0].address = address;
        static int n = 0;
        const std::string line = "lockup-" + std::to_string(++n);
        vqxsim::FakeLineOptions options;
        // Each "E" of the loop as the line sees it: when, and at which rate.
        options.pcWriteTap = [this](const std::vector<uint8_t>& bytes) {
            if (bytes == std::vector<uint8_t>{'E'})
                sent.push_back({clock.Now(), port ? port->BitPerSec : 0});
        };
        rig = vqxsim::FakeLineRig::Chain(profiles, line, options);
        context.Options().ResponseTimeout = 60;
        port = MakeDetectPort(context, line, "Line", 0, COMM_RS232, portBaud);
        rig->PowerCycle(0);
        clock.Advance(seconds(2)); // the start window has long passed: the motor is deaf
    }
    // The main frame's side as the wizard reaches it: detection leaves the port listing the motor
    // found; the document an upload makes keeps the program's text.
    struct Frame : ICommandSurroundings {
        LockupLoop& t;
        explicit Frame(LockupLoop& test) : t(test) {}
        uint32_t CommError(uint32_t request, commerror::Target target) override
        {
            EXPECT_EQ(request, commerror::kDetectWithSummary);
            // The port by its place in the project's list the wizard was given.
            const bool listed = target.port >= 0 && target.port < static_cast<int>(t.listed.size());
            return listed && t.Detect(*t.listed[static_cast<size_t>(target.port)]) ? commerror::kAnswerWorks
                                                                                : commerror::kGaveUp;
        }
        bool OpenUploadedProgram(const std::string& file, const std::string&, bool) override
        {
            std::ifstream in(file, std::ios::binary);
            t.uploaded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return true;
        }
    } frame{*this};
    bool Detect(CCommPort& p)
    {
        detectedAt = clock.Now();
        detectBaud = p.BitPerSec;
        if (!motorAnswers)
            return false;
        p.ClearBuffer();
        p.SelectMotor(-1); // detection starts with an address byte
        try {
            p.Query("RSP", address);
        } catch (const CVQXException&) {
            return false;
        }
        auto* m = new CMotor;
        m->Address = address;
        m->Version = "462";
        m->SetPort(&p);
        p.motors.Add(m);
        p.RebuildAddressTable();
        return true;
    }
    std::unique_ptr<CLockupWizard> Wizard(std::vector<CCommPort*> ports)
    {
        CCommPort* current = ports.empty() ? nullptr : ports.front();
        listed = ports;
        return std::make_unique<CLockupWizard>(std::move(ports), current, clock, questions, frame);
    }
    // Continue that starts the loop; `onRound` runs in the pump of each round (the user's hand).
    void Continue(CLockupWizard& wizard)
    {
        wizard.OnContinue([this] {
            ++rounds;
            if (onRound)
                onRound(rounds);
        });
    }
    // The information lines that name `text`.
    bool InfoHas(const std::string& text) const
    {
        for (const ui::CInfoLine& line : info.Lines())
            if (line.description.find(text) != std::string::npos)
                return true;
        return false;
    }
    bool Answers(int baud)
    {
        try {
            port->Reopen(baud, -1);
            port->ClearBuffer();
            return !port->Query("RSP", address).empty();
        } catch (const CVQXException&) {
            return false;
        }
    }

    TestProfile profile;
    platform::ManualClock clock;
    platform::ScopedClock clockScope{clock};
    std::unique_ptr<vqxsim::FakeLineRig> rig;
    std::unique_ptr<CCommPort> port;
    std::vector<CCommPort*> listed; // the project's ports the wizard was given
    std::function<void(int round)> onRound;
    int rounds = 0;
    int address = 1;
    bool motorAnswers = true;
    struct Sent {
        platform::TimePoint at;
        int baud;
    };
    std::vector<Sent> sent;
    platform::TimePoint detectedAt{};
    int detectBaud = 0;
    std::string uploaded;
};

TEST_F(LockupLoop, PowerUpWhileSendingRecoversTheMotorAndGivesThePortItsRateBack)
{
    struct Case {
        int portBaud;
        int address;
    } cases[] = {{9600, 1}, {38400, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portBaud);
        sent.clear();
        uploaded.clear();
        rounds = 0;
        address = c.address;
        Make(c.portBaud, c.address);
        ASSERT_FALSE(Answers(9600)) << "the program makes the motor deaf";
        port->ClosePort();
        port->BitPerSec = c.portBaud;
        auto wizard = Wizard({port.get()});
        ASSERT_TRUE(wizard->ContinueEnabled());
        platform::TimePoint continuedAt{};
        onRound = [&](int round) {
            if (round == 3)
                rig->PowerCycle(0); // the user switches the motor on
            if (round == 5) {
                continuedAt = clock.Now();
                wizard->OnContinue(); // ... and presses Continue again
                EXPECT_FALSE(wizard->ContinueVisible());
            }
        };
        Continue(*wizard);
        EXPECT_EQ(wizard->Text(), lockup::kContactText);
        EXPECT_TRUE(wizard->ContactButtonsVisible());
        EXPECT_FALSE(wizard->Running());
        EXPECT_FALSE(wizard->Finished());
        // "E" every 50 ms at 9600, for 1500 ms more after Continue, then a pause of 1000 ms.
        ASSERT_GE(sent.size(), 30u);
        for (size_t i = 1; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].at - sent[i - 1].at, milliseconds(50)) << i;
            EXPECT_EQ(sent[i].baud, 9600);
        }
        EXPECT_GT(sent.back().at - continuedAt, milliseconds(1500));
        EXPECT_LE(sent.back().at - continuedAt, milliseconds(1550));
        // (the rate goes back in between: its command takes a few milliseconds on the line)
        EXPECT_GE(detectedAt - sent.back().at, milliseconds(1000));
        EXPECT_LT(detectedAt - sent.back().at, milliseconds(1100));
        EXPECT_EQ(detectBaud, c.portBaud) << "detection runs at the port's own rate";
        EXPECT_EQ(port->BitPerSec, c.portBaud);
        EXPECT_FALSE(rig->WithMotor(0, [](vqxsim::SimMotor& m) { return m.ProgramRunning(); }));
        // Upload and Clear act on the motor detection found, named by its address: its program
        // comes into a document, then it is gone from the motor.
        EXPECT_EQ(wizard->ContactAddress(), c.address);
        const std::string name = "\"Motor Address=" + std::to_string(c.address) + " in port \"Line\"\"";
        wizard->OnUpload();
        EXPECT_TRUE(InfoHas("Uploading program from " + name));
        wizard->OnClear();
        EXPECT_TRUE(InfoHas("Clearing the EEPROM in " + name));
        EXPECT_NE(uploaded.find("LOCKUP-DEAF"), std::string::npos) << uploaded;
        EXPECT_EQ(rig->WithMotor(0, [](vqxsim::SimMotor& m) { return m.Program().Body().find("LOCKUP-DEAF"); }),
                  std::string::npos);
        port->ClosePort();
        port.reset();
        rig.reset();
    }
}

TEST_F(LockupLoop, FailuresAndCloseDuringTheLoop)
{
    // No motor found: the error text, Continue offered again, the rate given back.
    Make(38400);
    motorAnswers = false;
    auto wizard = Wizard({port.get()});
    onRound = [&](int round) {
        if (round == 2)
            wizard->OnContinue();
    };
    Continue(*wizard);
    EXPECT_NE(wizard->Text().find("Error: No motor was found!"), std::string::npos) << wizard->Text();
    EXPECT_TRUE(wizard->ContinueVisible());
    EXPECT_TRUE(wizard->ComboEnabled());
    EXPECT_EQ(port->BitPerSec, 38400);
    EXPECT_FALSE(wizard->Finished());

    // Close while sending: the loop stops at its next round with "Stopped!", and only then may
    // the window go; the port's rate is back.
    sent.clear();
    rounds = 0;
    onRound = [&](int round) {
        if (round == 4) {
            wizard->OnClose();
            EXPECT_FALSE(wizard->Finished()) << "the loop is still on the stack";
        }
    };
    Continue(*wizard);
    EXPECT_NE(wizard->Text().find("Error: Stopped!"), std::string::npos);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_TRUE(wizard->Finished());
    EXPECT_FALSE(wizard->Running());
    EXPECT_EQ(port->BitPerSec, 38400);
    EXPECT_TRUE(questions.AskedQuestions().empty()) << "Close during the loop asks nothing";
}

TEST_F(LockupLoop, OffersOnlySerialPortsAndNothingWithoutOne)
{
    Make(9600);
    CCommPort ethernet;
    ethernet.CommType = COMM_ETHERNET;
    ethernet.Name = "Net";
    CCommPort rs485;
    rs485.CommType = COMM_RS485;
    rs485.Name = "Bus";
    auto wizard = Wizard({&ethernet, port.get(), &rs485});
    EXPECT_EQ(wizard->PortNames(), (std::vector<std::string>{"Line", "Bus"}));
    EXPECT_EQ(wizard->Selected(), 0);

    auto none = Wizard({&ethernet});
    EXPECT_TRUE(none->PortNames().empty());
    EXPECT_FALSE(none->ContinueEnabled());
    Continue(*none);
    EXPECT_TRUE(sent.empty()) << "nothing sent without a port";
    EXPECT_EQ(none->Text(), lockup::kWelcomeText);
    none->OnClose();
    EXPECT_TRUE(none->Finished());
}

} // namespace
