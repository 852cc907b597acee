// Downloads to a whole port: globally at address 0, and to each motor in turn.

#include "core/VQXException.h"
#include "core/transfer/DownloadFlags.h"
#include "core/transfer/PortDownload.h"
#include "core/transfer/ProgramImage.h"
#include "tests/e2e/TransferRig.h"
#include "tests/support/ui/HeadlessProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace transfertest;
using namespace transfer;

namespace {

size_t Count(MotorsUnderTest& t, int address, const std::string& command)
{
    return t.Sim(address, [&](vqxsim::SimMotor& m) {
        size_t n = 0;
        for (const std::string& c : m.CommandLog())
            n += c == command ? 1 : 0;
        return n;
    });
}

} // namespace

TEST(TransferPort, GlobalDownloadAtAddressZero)
{
    for (bool chain : {true, false}) {
        SerialMotors t(chain, Profiles(3), {}, chain ? 9600 : 38400);
        const std::string file = t.Compile(kSampleProgram, "450");
        CMotor all;
        all.Address = 0;
        all.port = &t.port;

        // No to the question: nothing happens.
        uint32_t flags = all.DownloadProgram(file, false, 0, true);
        EXPECT_TRUE(flags & DL_CANCELLED);
        ASSERT_EQ(t.questions.MessageBoxCount(), 1);
        EXPECT_EQ(t.questions.AskedQuestions()[0].message.caption, "Global Download");
        for (int a = 1; a <= 3; ++a)
            EXPECT_EQ(Count(t, a, "LOAD"), 0u);

        t.questions.AnswerMessageBox(ui::IDYES);
        flags = all.DownloadProgram(file, false, 0, true);
        EXPECT_FALSE(flags & DL_CANCELLED);
        const std::string image = ReadFile(file);
        for (int a = 1; a <= 3; ++a) {
            EXPECT_TRUE(UploadMatchesImage(t.Body(a), image)) << a;
            // No checksum asked, no program record written, nobody put to sleep.
            EXPECT_EQ(Count(t, a, "RCKS"), 0u);
            EXPECT_EQ(Count(t, a, "SLEEP"), 0u);
            EXPECT_EQ(Count(t, a, "VST(aaa,9)"), 0u);
            EXPECT_TRUE(t.Motor(a).ProgName.empty());
        }
        EXPECT_TRUE(all.ProgName.empty());
        EXPECT_FALSE(t.AnyAsleep());
    }
}

TEST(TransferPort, EachMotorInTurnWithSkipsAndAllAnswers)
{
    SerialMotors t(true, Profiles(3));
    const std::string file = t.Compile(kSampleProgram, "450");
    const std::string image = ReadFile(file);
    t.Sim(1, [](vqxsim::SimMotor& m) { m.SetServo(true); return 0; });
    t.Sim(3, [](vqxsim::SimMotor& m) { m.SetServo(true); return 0; });
    // Motor 1: "Skip all motors that are servoing"; motor 3 is then skipped without asking.
    t.questions.AnswerChoice(103);
    int failures = -1;
    const uint32_t flags = DownloadToEachMotor(t.port, file, false, 0, true, &failures);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(flags & DL_SKIP_SERVOING);
    EXPECT_TRUE(flags & DL_SEVERAL);
    EXPECT_FALSE(flags & DL_CANCELLED);
    ASSERT_EQ(t.questions.AskedQuestions().size(), 1u);
    EXPECT_NE(t.questions.AskedQuestions()[0].choice.values[3], 0) << "a run offers the 'all' answers";
    EXPECT_EQ(t.Body(1), "END\n");
    EXPECT_TRUE(UploadMatchesImage(t.Body(2), image));
    EXPECT_EQ(t.Body(3), "END\n");
    EXPECT_EQ(t.Motor(2).ProgName, file);
    EXPECT_FALSE(t.AnyAsleep());
}

TEST(TransferPort, CancelOrFailureStopsTheRun)
{
    SerialMotors t(false, Profiles(3), {}, 38400);
    const std::string file = t.Compile(kSampleProgram, "450");
    // Motor 1 is cancelled half-way: motors 2 and 3 are never reached.
    t.progress.Show("Downloading", std::nullopt);
    t.progress.SetAskBeforeCancel(false);
    t.progress.SetPumpHook([&](ui::CHeadlessProgress& p, int kind, int64_t) {
        if (kind == ui::kProgressTotal)
            p.PressCancel();
    });
    int failures = -1;
    uint32_t flags = DownloadToEachMotor(t.port, file, true, 0, true, &failures);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(flags & DL_CANCELLED);
    EXPECT_EQ(t.Body(1), "END\n");
    EXPECT_EQ(Count(t, 2, "LOAD"), 0u);
    t.progress.SetPumpHook(nullptr);

    // Motor 1 fails its checksum: reported, and the run ends there too.
    t.Sim(1, [](vqxsim::SimMotor& m) {
        m.knobs.checksumFault = vqxsim::ChecksumFault::Wrong;
        return 0;
    });
    flags = DownloadToEachMotor(t.port, file, false, 0, true, &failures);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(t.info.ErrorCount(), 1);
    EXPECT_EQ(Count(t, 2, "LOAD"), 0u);
    t.Sim(1, [](vqxsim::SimMotor& m) {
        m.knobs.checksumFault = vqxsim::ChecksumFault::None;
        return 0;
    });

    // Cancel at a question (a servoing motor): the next motors are not asked again.
    t.Sim(1, [](vqxsim::SimMotor& m) { m.SetServo(true); return 0; });
    t.Sim(2, [](vqxsim::SimMotor& m) { m.SetServo(true); return 0; });
    t.questions.AnswerChoice(ui::IDCANCEL);
    flags = DownloadToEachMotor(t.port, file, false, 0, true, &failures);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(t.questions.AskedQuestions().size(), 1u);
    EXPECT_EQ(Count(t, 3, "LOAD"), 0u);
    EXPECT_FALSE(t.AnyAsleep());
}

// A motor of a chain of three reset ("Z", then "RSP" until it answers), whichever motor the port
// spoke to last, with the strict echo check or the adaptive one: the motor answers again and so
// does every motor of the chain, also to a command without an address (the terminal's, to the
// motor it spoke to last), and the chain echoes as before. A motor that comes up with its echo off
// answers without an echo, which the strict check does not take for an answer; either way the
// chain's echo is switched on again after it. A motor that resets itself (a power cycle) comes up
// unselected: the command that finds it silent leaves the selection unknown, the next selects it.
namespace {
struct ResetRow {
    int reset;      // the motor reset
    int lastSpoken; // the motor the port spoke to before (0: none since it was opened)
    vqxsim::ResetEcho echo;
    bool strictEcho;
    bool answers; // Restart's result
    bool powerCycle = false; // the motor resets itself instead of the host's "Z"
};

void PrintTo(const ResetRow& r, std::ostream* os)
{
    *os << "motor " << r.reset << " after " << r.lastSpoken << (r.echo == vqxsim::ResetEcho::Off ? ", echo off" : "")
        << (r.strictEcho ? ", strict" : "") << (r.powerCycle ? ", power cycle" : "");
}
class TransferPortReset : public ::testing::TestWithParam<ResetRow> {};
using vqxsim::ResetEcho;
} // namespace

TEST_P(TransferPortReset, ResetMotorOfAChainAndEveryMotorAnswersAfterwards)
{
    const ResetRow& row = GetParam();
    SerialMotors t(true, Profiles(3));
    t.context.Options().EchoErrors = row.strictEcho;
    t.Sim(row.reset, [&](vqxsim::SimMotor& m) { return m.knobs.echoAfterReset = row.echo; });
    if (row.lastSpoken > 0) {
        ASSERT_FALSE(t.port.Query("RSP", row.lastSpoken).empty());
    }
    if (row.powerCycle) {
        t.rig->PowerCycle(size_t(row.reset - 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } else {
        EXPECT_EQ(t.Motor(row.reset).Restart(false), row.answers);
        EXPECT_EQ(Count(t, row.reset, "Z"), 1u);
    }
    EXPECT_EQ(t.port.Echo, 1) << "the port expects the chain's echo";
    auto answer = [&](int address) {
        try {
            return t.port.Query("RSP", address);
        } catch (const CVQXException& e) {
            return "no answer: " + e.GetMessage();
        }
    };
    // The terminal's next line, without an address, to the motor it spoke to last.
    if (row.lastSpoken > 0) {
        if (row.powerCycle) {
            EXPECT_NE(answer(-1), "24576/450") << "an unselected motor cannot answer";
        }
        EXPECT_EQ(answer(-1), "24576/450");
    }
    for (int a = 1; a <= 3; ++a)
        EXPECT_EQ(answer(a), "24576/450") << "motor " << a;
    EXPECT_TRUE(t.Sim(row.reset, [](vqxsim::SimMotor& m) { return m.Echo(0); }));
    // The download's Reset, "Z" alone, to the motor the port spoke to last: its next line
    // without an address selects it again.
    if (row.echo == ResetEcho::Kept) {
        t.Motor(3).SendCommand("Z");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(answer(-1), "24576/450") << "after Z alone";
    }
}

// Each row its own test, so that each has the whole time budget on a loaded machine.
INSTANTIATE_TEST_SUITE_P(Rows, TransferPortReset, ::testing::Values(
    ResetRow{3, 3, ResetEcho::Kept, false, true}, ResetRow{3, 1, ResetEcho::Kept, false, true},
    ResetRow{2, 2, ResetEcho::Kept, true, true}, ResetRow{1, 0, ResetEcho::Kept, false, true},
    ResetRow{3, 3, ResetEcho::Kept, true, true}, ResetRow{3, 3, ResetEcho::Off, false, true},
    ResetRow{1, 2, ResetEcho::Off, false, true}, ResetRow{3, 3, ResetEcho::Off, true, false},
    ResetRow{3, 3, ResetEcho::Kept, false, true, true}, ResetRow{2, 2, ResetEcho::Kept, true, true, true}));
