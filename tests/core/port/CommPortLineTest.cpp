#include "core/VQXException.h"
#include "core/port/PortEvents.h"
#include "core/ui/InfoView.h"
#include "tests/core/port/FakePort.h"
#include "tests/common/CodeOf.h"

#include <functional>

using namespace std::chrono_literals;

namespace {

struct RecordingEvents : IPortEvents {
    int stateChanges = 0, rebuilds = 0, sounds = 0;
    std::string soundFile;
    void PortStateChanged(const CCommPort&) override { ++stateChanges; }
    void RebuildConfigTree() override { ++rebuilds; }
    void PlayReceiveSound(const std::string& file) override
    {
        ++sounds;
        soundFile = file;
    }
};

// The events sink of a context, for a scope shorter than the port's life.
struct ScopedEvents {
    ScopedEvents(ui::COperationContext& c, IPortEvents* e) : context(c) { context.SetPortEvents(e); }
    ~ScopedEvents() { context.SetPortEvents(nullptr); }
    ui::COperationContext& context;
};

} // namespace

TEST_F(FakePortTest, OpenAppliesTheLineAndTimeouts)
{
    RecordingEvents events;
    ScopedEvents scoped(context, &events);
    port->BitPerSec = 38400;
    port->Parity = 3;
    port->MaxMotors = 10;
    EXPECT_TRUE(port->OpenPort());
    EXPECT_EQ(port->isOpen, 1);
    EXPECT_NE(port->handle, -1);
    EXPECT_EQ(line->HostLine(), (platform::SerialLineSettings{38400, 8, platform::SerialParity::Mark, 1}));
    // The total timeout in force is the one before the new calculation.
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, 500u);
    EXPECT_EQ(port->echoTimeout, (10 * 10000 + 10000) / 38400 + 100);
    EXPECT_EQ(events.stateChanges, 1);
    EXPECT_EQ(line->PurgeCount(), 1);

    // Opening an open port reopens it.
    EXPECT_TRUE(port->OpenPort());
    EXPECT_EQ(port->isOpen, 1);
    EXPECT_EQ(events.stateChanges, 3);
    EXPECT_TRUE(port->ClosePort());
    EXPECT_FALSE(port->ClosePort());
    EXPECT_EQ(port->handle, -1);
    EXPECT_FALSE(line->HostIsOpen());
}

TEST_F(FakePortTest, FailedOpenLeavesThePortClosed)
{
    port->PortName = "/dev/no-such-serial-device";
    EXPECT_EQ(CodeOf([&] { port->OpenPort(); }), CVQXException::CannotOpenPort);
    EXPECT_EQ(port->isOpen, 0);
    EXPECT_EQ(port->handle, -1);

    // A missing or unusable rate never reaches the arithmetic or the line.
    port->PortName = line->Name();
    for (int baud : {0, -9600, 12345}) {
        port->BitPerSec = baud;
        EXPECT_EQ(CodeOf([&] { port->OpenPort(); }), CVQXException::CannotOpenPort);
        EXPECT_EQ(port->isOpen, 0);
        port->CalcTimeouts(10); // computed as 9600 baud
        EXPECT_EQ(port->echoTimeout, 111);
    }
    port->BitPerSec = 9600;
    port->Parity = 5;
    EXPECT_EQ(CodeOf([&] { port->OpenPort(); }), CVQXException::CannotOpenPort);
    port->Parity = 0;

    // Someone else holds the line.
    auto other = line->OpenHost({});
    EXPECT_EQ(CodeOf([&] { port->OpenPort(); }), CVQXException::CannotOpenPort);
    EXPECT_EQ(port->isOpen, 0);
    other.reset();

    // Stale line errors of an earlier session do not fail the open.
    line->InjectLineError(platform::kLineFrame);
    EXPECT_NO_THROW(port->OpenPort());
    EXPECT_EQ(port->isOpen, 1);

    // Writes on a closed port are refused, not lost silently.
    port->ClosePort();
    EXPECT_EQ(CodeOf([&] { port->WriteCommand("RP", 1, true); }), CVQXException::PortNotOpen);
}

TEST_F(FakePortTest, TimeoutArithmetic)
{
    context.Options().ResponseTimeout = 500;
    context.Options().NetworkDelay = 1000;
    port->BitPerSec = 9600;
    port->CalcTimeouts(10);
    EXPECT_EQ(port->echoTimeout, 111);
    EXPECT_EQ(port->totalTimeout, 611);

    port->CommType = COMM_RS485;
    port->BitPerSec = 38400;
    port->CalcTimeouts(10);
    EXPECT_EQ(port->echoTimeout, 10);
    EXPECT_EQ(port->totalTimeout, 510);

    context.Options().CalTimeouts = false;
    context.Options().EchoTimeout = 70;
    port->CalcTimeouts(10);
    EXPECT_EQ(port->echoTimeout, 70);
    port->CommType = COMM_ETHERNET;
    port->CalcTimeouts(10);
    EXPECT_EQ(port->echoTimeout, 1070);
    EXPECT_EQ(port->totalTimeout, 1570);
    EXPECT_EQ(port->networkDelay, 1000);

    // Modes: 0 total, 1 echo, else milliseconds.
    port->CommType = COMM_RS232;
    port->OpenPort();
    port->CalcTimeouts(10);
    port->SetTimeout(1);
    EXPECT_EQ(port->currentTimeout, port->echoTimeout);
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, uint32_t(port->echoTimeout));
    port->SetTimeout(0);
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, uint32_t(port->totalTimeout));
    port->SetTimeout(8000);
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, 8000u);
    // No time at all means "what is there", never "wait forever".
    port->SetTimeout(-5);
    EXPECT_EQ(line->HostTimeouts().ReadIntervalTimeout, platform::kMaxTimeout);
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, 0u);
}

TEST_F(FakePortTest, ReadBytesRestoresTheTimeoutOnEveryPath)
{
    Open();
    port->SetTimeout(0);
    const uint32_t before = line->HostTimeouts().ReadTotalTimeoutConstant;
    uint8_t buf[8];
    size_t got = 0;

    // Short read.
    line->PeerWrite("ab");
    const auto start = platform::Now();
    EXPECT_EQ(CodeOf([&] { port->ReadBytes(buf, 4, got, 50); }), CVQXException::NoResponse);
    EXPECT_EQ(platform::MillisSince(start), 50);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(port->currentTimeout, int(before));
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, before);

    // Line error.
    line->PeerWrite("abcd", platform::kLineParity);
    EXPECT_EQ(CodeOf([&] { port->ReadBytes(buf, 4, got, 50); }), CVQXException::Parity);
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, before);

    // Device failure: the line is closed (and opened anew for what follows).
    line->Unplug();
    EXPECT_EQ(CodeOf([&] { port->ReadBytes(buf, 4, got, 50); }), CVQXException::ReadError);
    EXPECT_EQ(port->currentTimeout, int(before));
    EXPECT_EQ(port->isOpen, 0);
    line->Replug();
    Open();
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, before);

    // Success, with the receive sound when it is asked for.
    RecordingEvents events;
    ScopedEvents scoped(context, &events);
    context.Options().ReceiveSounds = true;
    context.Options().SoundFile = "ding.wav";
    line->PeerWrite("wxyz");
    port->ReadBytes(buf, 4, got, 50);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(line->HostTimeouts().ReadTotalTimeoutConstant, before);
    EXPECT_EQ(events.sounds, 1);
    EXPECT_EQ(events.soundFile, "ding.wav");

    // t = 0 takes only what is queued, without waiting.
    line->PeerWrite("12");
    line->PeerWriteAfter(5ms, "3");
    const auto now = platform::Now();
    port->ReadBytes(buf, 8, got, 0);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(platform::MillisSince(now), 0);
}

TEST_F(FakePortTest, LineErrorsBecomeTheirCodes)
{
    Open();
    struct Case {
        uint32_t flags;
        int code;
    };
    const Case cases[] = {{platform::kLineParity, CVQXException::Parity},
                          {platform::kLineFrame, CVQXException::Framing},
                          {platform::kLineOverrun, CVQXException::Overrun},
                          {platform::kLineBreak, CVQXException::Break}};
    char reply[REPLY_BUFFER_SIZE];
    for (const Case& c : cases) {
        line->PeerWrite("5\r", c.flags);
        EXPECT_EQ(CodeOf([&] { port->ReadResponse(reply, sizeof reply, true); }), c.code);
        port->ClearBuffer(); // the rest of the garbled reply
    }
    line->SendBreak();
    EXPECT_EQ(CodeOf([&] { port->ReadResponse(reply, sizeof reply, true); }), CVQXException::Break);
    // Clearing the buffer purges and raises what is pending.
    line->InjectLineError(platform::kLineFrame);
    EXPECT_EQ(CodeOf([&] { port->ClearBuffer(); }), CVQXException::Framing);
    EXPECT_NO_THROW(port->ClearBuffer());
}

// A line that fails is closed, so that whoever uses the port next opens the device that is there
// then; a port still marked open on a lost line opens anew before its next command.
TEST_F(FakePortTest, UnpluggedLineFailsAtOnceAndIsClosed)
{
    char reply[REPLY_BUFFER_SIZE];
    uint8_t bytes[4];
    size_t got = 0;
    struct Case {
        const char* what;
        std::function<void()> use;
        int code;
        int kept; // what the readers that meet the closed line are told
    };
    const Case cases[] = {
        {"a write", [&] { port->WriteBytes(reinterpret_cast<const uint8_t*>("RP "), 3); }, CVQXException::WriteError,
         CVQXException::WriteError},
        {"a read", [&] { port->ReadResponse(reply, sizeof reply, true); }, CVQXException::ReadError,
         CVQXException::ReadError},
        {"an idle read", [&] { port->ReadBytes(bytes, sizeof bytes, got, 0); }, CVQXException::ReadError,
         CVQXException::ReadError},
        // Found lost before the command: opened anew, which fails while the device is away.
        {"a command", [&] { port->WriteCommand("RP", 1, true); }, CVQXException::CannotOpenPort,
         CVQXException::ReadError},
    };
    for (const Case& c : cases) {
        Open();
        const int lines = context.Info().LineCount();
        line->Unplug();
        const auto start = platform::Now();
        EXPECT_EQ(CodeOf(c.use), c.code) << c.what;
        EXPECT_EQ(platform::MillisSince(start), 0) << c.what;
        EXPECT_EQ(port->isOpen, 0) << c.what;
        EXPECT_FALSE(line->HostIsOpen()) << c.what;
        // Every later reader hears of the line's failure, the information view once, and the
        // port still counts as left open by the user (stored so, reopened with its project).
        EXPECT_EQ(port->LineLossCode(), c.kept) << c.what;
        for (int reader = 0; reader < 2; ++reader) {
            EXPECT_EQ(CodeOf([&] { port->WriteCommand("RP", 1, true); }), c.kept) << c.what;
            EXPECT_EQ(CodeOf([&] { port->ReadBytes(bytes, sizeof bytes, got, 0); }), c.kept) << c.what;
        }
        EXPECT_EQ(context.Info().LineCount(), lines + 1) << c.what;
        EXPECT_TRUE(port->OpenAsLeft()) << c.what;
        // Closed on purpose, it is only closed.
        port->ClosePort();
        EXPECT_EQ(CodeOf([&] { port->WriteCommand("RP", 1, true); }), CVQXException::PortNotOpen) << c.what;
        EXPECT_FALSE(port->OpenAsLeft()) << c.what;
        line->Replug();
    }
    // Opened again, the loss is forgotten.
    Open();
    line->Unplug();
    EXPECT_EQ(CodeOf([&] { port->ReadBytes(bytes, sizeof bytes, got, 0); }), CVQXException::ReadError);
    line->Replug();
    Open();
    EXPECT_EQ(port->LineLossCode(), 0);
    EXPECT_TRUE(port->OpenAsLeft());
    // The device is back while the port still holds the lost line: the first command opens the
    // line anew and goes out whole, with its address byte, under the timeouts the caller set.
    Open();
    port->WriteCommand("RP", 1, true);
    ClearWire();
    port->echoTimeout = 7;
    port->SetTimeout(1);
    const std::shared_ptr<platform::FakeSerialLine> lost = line;
    line = platform::FakeSerialLine::Create(lost->Name());
    motors.Attach(*line, false);
    lost->Unplug();
    port->WriteCommand("RP", 1, true);
    EXPECT_FALSE(lost->HostIsOpen());
    EXPECT_EQ(Wire(), "\x81RP ");
    EXPECT_EQ(port->isOpen, 1);
    EXPECT_EQ(port->echoTimeout, 7);
}

TEST_F(FakePortTest, ReopenChangesTheLine)
{
    Open();
    port->Reopen(4800, 4);
    EXPECT_EQ(line->HostLine().baud, 4800);
    EXPECT_EQ(line->HostLine().parity, platform::SerialParity::Space);
    port->Reopen(-1, -1);
    EXPECT_EQ(line->HostLine().baud, 4800);
    EXPECT_EQ(CodeOf([&] { port->Reopen(1234, -1); }), CVQXException::CannotOpenPort);
    EXPECT_EQ(port->BitPerSec, 4800);
    EXPECT_EQ(port->isOpen, 1);
}

TEST(CommPortNames, PathsAndDeviceNamesResolve)
{
    CCommPort port;
    port.PortName = "/dev/pts/7";
    EXPECT_EQ(port.DeviceName(), "/dev/pts/7");
    port.PortName = "ttyUSB0";
    EXPECT_EQ(port.DeviceName(), "/dev/ttyUSB0");
}

// A port that goes is announced on its context's events, then each motor of its list, while the
// port is whole; a motor taken out of the list is announced alone; a motor of no list, or a port
// of another context, is not.
TEST(PortGoing, AnnouncedOnTheContextOfThePort)
{
    struct GoingEvents : RecordingEvents {
        std::vector<std::string> told;
        void PortGoing(CCommPort& port) override { told.push_back("port " + port.Name + " " + std::to_string(port.MotorCount())); }
        void MotorGoing(CMotor& motor) override { told.push_back("motor " + std::to_string(motor.Address)); }
    } events;
    ui::COperationContext context, other;
    context.SetPortEvents(&events);
    auto port = std::make_unique<CCommPort>();
    port->SetContext(&context);
    port->Name = "P";
    for (int address : {1, 2, 3}) {
        auto* motor = new CMotor;
        motor->Address = address;
        motor->SetPort(port.get());
        port->motors.Add(motor);
    }
    {
        CMotor standIn;
        standIn.SetPort(port.get());
        standIn.Address = 9;
    }
    auto foreign = std::make_unique<CCommPort>();
    foreign->SetContext(&other);
    foreign.reset();
    EXPECT_TRUE(events.told.empty());
    port->motors.RemoveAt(1);
    port.reset();
    EXPECT_EQ(events.told, (std::vector<std::string>{"motor 2", "port P 2", "motor 1", "motor 3"}));
}
