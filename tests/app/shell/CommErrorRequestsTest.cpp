// When a window's communication-error question is asked: at once, or from a poll step under a box
// once the user is free, about the motor found again, once per port.

#include "app/shell/CommErrorRequests.h"
#include "app/shell/CommError.h"
#include "core/motor/Motor.h"
#include "core/port/CommPort.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using shell::CCommErrorRequests;
using shell::MotorRef;

namespace {

struct Session : shell::ISession, commerror::ICommErrorHandler {
    std::map<std::pair<int, int>, std::unique_ptr<CMotor>> motors;
    bool free = true;
    std::vector<std::function<void()>> later; // what waits for the user to be free
    std::vector<std::string> asked;           // "<motor name>:<code>"
    uint32_t answer = 0x10001;
    std::function<void()> whileAsked;
    std::unique_ptr<CCommErrorRequests> requests = std::make_unique<CCommErrorRequests>(*this, *this);
    std::vector<bool> askingSeen;

    CMotor* Find(MotorRef ref) override
    {
        auto it = motors.find({ref.port, ref.address});
        return it == motors.end() ? nullptr : it->second.get();
    }
    void WhenFree(std::function<void()> run) override { later.push_back(std::move(run)); }
    uint32_t OnCommError(uint32_t request, commerror::Target target) override
    {
        if (request & commerror::kPortTarget) {
            asked.push_back("port " + std::to_string(target.port));
        } else {
            EXPECT_EQ(request & ~commerror::kCodeMask, commerror::kMotorOperationFailed);
            asked.push_back(Find(target.motor)->Name + ":" + std::to_string(request & commerror::kCodeMask));
        }
        askingSeen.push_back(requests->Asking());
        if (whileAsked)
            whileAsked();
        return answer;
    }
    // What the requests do not use.
    CProject& Project() override { throw std::logic_error("unused"); }
    ui::COperationContext& Context() override { throw std::logic_error("unused"); }
    // The project's ports are these two places.
    CCommPort* ports[2] = {reinterpret_cast<CCommPort*>(0x1000), reinterpret_cast<CCommPort*>(0x2000)};
    int IndexOf(const CCommPort* port) override { return port == ports[0] ? 0 : port == ports[1] ? 1 : -1; }
    MotorRef RefOf(const CMotor&) override { return {}; }
    MotorRef TerminalTarget() override { return {}; }
    CMotor* TreeMotor() override { return nullptr; }
    std::unique_ptr<CMotor> StandIn(MotorRef) override { return nullptr; }
    void RequestCommError(MotorRef, int32_t, std::function<void(uint32_t)>, std::weak_ptr<bool>) override {}

    // A poll step as the frame's tick holds it, with the user free or not as the test says.
    CCommErrorRequests::PollStep Step(bool inPollStep = true) const { return {inPollStep ? requests.get() : nullptr, free}; }
    void Add(int port, int address)
    {
        auto m = std::make_unique<CMotor>();
        // Appended in steps: GCC 12 at -O3 takes the chained operator+ for an overlapping copy.
        m->Name = "P";
        m->Name += std::to_string(port);
        m->Name += 'M';
        m->Name += std::to_string(address);
        motors[{port, address}] = std::move(m);
    }
    // What each waiter was told, as "<who>=<answer>", in order.
    std::vector<std::string> told;
    std::function<void(uint32_t)> Note(std::string who)
    {
        return [this, who](uint32_t x) {
            std::string line = who;
            line += "=";
            line += std::to_string(x);
            told.push_back(line);
        };
    }
    // Poll steps raise these questions while the user is busy: "<who>" is told the answer.
    struct Raised {
        MotorRef ref;
        int32_t code;
        const char* who;
    };
    void RaiseUnderABox(std::initializer_list<Raised> raised)
    {
        free = false;
        const auto step = Step();
        for (const Raised& r : raised)
            requests->Request(r.ref, r.code, Note(r.who));
    }
    // The user is free: what waited runs.
    void BecomeFree()
    {
        free = true;
        auto runs = std::move(later);
        later.clear();
        for (auto& run : runs)
            run();
    }
};

} // namespace

TEST(CommErrorRequests, AskedAtOnceUnlessAPollStepRaisesItWhileTheUserIsBusy)
{
    struct Case {
        const char* what;
        bool inPollStep;
        bool free;
        bool waits;
    };
    const Case cases[] = {
        {"a user's command", false, false, false},
        {"a user's command, free", false, true, false},
        {"a poll step, free", true, true, false},
        {"a poll step under a box", true, false, true},
    };
    for (const Case& c : cases) {
        Session s;
        s.Add(0, 2);
        s.free = c.free;
        std::vector<uint32_t> answers;
        {
            const auto step = s.Step(c.inPollStep);
            s.requests->Request({0, 2}, 1005, [&](uint32_t a) { answers.push_back(a); });
        }
        EXPECT_EQ(answers.size(), c.waits ? 0u : 1u) << c.what;
        EXPECT_EQ(s.requests->Pending(0), c.waits) << c.what;
        EXPECT_EQ(s.asked.size(), c.waits ? 0u : 1u) << c.what;
        s.BecomeFree();
        ASSERT_EQ(answers, std::vector<uint32_t>{0x10001}) << c.what;
        EXPECT_EQ(s.asked, std::vector<std::string>{"P0M2:1005"}) << c.what;
        // Only a question that waited holds the polling while it is up.
        EXPECT_EQ(s.askingSeen, std::vector<bool>{c.waits}) << c.what;
        EXPECT_FALSE(s.requests->Asking()) << c.what;
        EXPECT_FALSE(s.requests->Pending(0)) << c.what;
    }
}

// Ten windows on a dead line ask once; another port asks for itself; what comes while the
// question is up gets its answer too.
TEST(CommErrorRequests, OneQuestionPerPort)
{
    Session s;
    for (int a = 1; a <= 10; ++a)
        s.Add(0, a);
    s.Add(1, 1);
    s.free = false;
    std::vector<std::string> told;
    {
        const auto step = s.Step();
        for (int a = 1; a <= 10; ++a)
            s.requests->Request({0, a}, 1005, [&told, a](uint32_t x) { told.push_back(std::to_string(a) + "=" + std::to_string(x)); });
        s.requests->Request({1, 1}, 1006, [&told](uint32_t x) { told.push_back("p1=" + std::to_string(x)); });
    }
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(s.later.size(), 2u);
    s.whileAsked = [&] {
        s.whileAsked = nullptr;
        s.requests->Request({0, 3}, 1005, [&told](uint32_t x) { told.push_back("joined=" + std::to_string(x)); });
    };
    s.BecomeFree();
    EXPECT_EQ(s.asked, (std::vector<std::string>{"P0M1:1005", "P1M1:1006"}));
    ASSERT_EQ(told.size(), 12u);
    EXPECT_EQ(told[0], "1=65537");
    EXPECT_EQ(told[9], "10=65537");
    EXPECT_EQ(told[10], "joined=65537");
    EXPECT_EQ(told[11], "p1=65537");
}

// Once the user is free the motor is found again: a motor that went is not asked about (the
// answer is 0), the next window's motor on that port is.
TEST(CommErrorRequests, TheMotorIsFoundAgainWhenTheUserIsFree)
{
    Session s;
    s.Add(0, 1);
    s.Add(0, 2);
    s.free = false;
    std::vector<uint32_t> answers;
    {
        const auto step = s.Step();
        s.requests->Request({0, 1}, 1005, [&](uint32_t a) { answers.push_back(a); });
        s.requests->Request({0, 2}, 1005, [&](uint32_t a) { answers.push_back(a); });
    }
    s.motors.erase({0, 1});
    s.BecomeFree();
    EXPECT_EQ(s.asked, std::vector<std::string>{"P0M2:1005"});
    EXPECT_EQ(answers, (std::vector<uint32_t>{0x10001, 0x10001}));

    s.free = false;
    answers.clear();
    {
        const auto step = s.Step();
        s.requests->Request({0, 2}, 1005, [&](uint32_t a) { answers.push_back(a); });
    }
    s.motors.clear();
    s.BecomeFree();
    EXPECT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(answers, std::vector<uint32_t>{0});

    // The windows that asked closed before the user was free: nobody is left to ask for. A window
    // still open is asked for, about its own motor; a request without a window's life counts.
    const struct {
        const char* what;
        bool secondOpen;
        bool secondOwned;
        size_t asked;
    } closing[] = {
        {"both windows closed", false, true, 1},
        {"the second window still open", true, true, 2},
        {"the second without a window's life", false, false, 2},
    };
    for (const auto& c : closing) {
        s.Add(0, 1);
        s.Add(0, 2);
        s.asked.resize(1);
        s.free = false;
        auto first = std::make_shared<bool>(true);
        auto second = std::make_shared<bool>(true);
        {
            const auto step = s.Step();
            s.requests->Request({0, 1}, 1005, [](uint32_t) {}, first);
            s.requests->Request({0, 2}, 1006, [](uint32_t) {}, c.secondOwned ? std::weak_ptr<bool>(second) : std::weak_ptr<bool>());
        }
        first.reset();
        if (!c.secondOpen)
            second.reset();
        s.BecomeFree();
        EXPECT_EQ(s.asked.size(), c.asked) << c.what;
        if (s.asked.size() == 2) {
            EXPECT_EQ(s.asked[1], "P0M2:1006") << c.what;
        }
        EXPECT_FALSE(s.requests->Pending(0)) << c.what;
    }
    s.asked.resize(1);
    s.motors.clear();

    // The session went before the user was free: nothing is asked, nothing told.
    s.Add(0, 1);
    s.free = false;
    answers.clear();
    {
        const auto step = s.Step();
        s.requests->Request({0, 1}, 1005, [&](uint32_t a) { answers.push_back(a); });
    }
    s.requests.reset();
    s.BecomeFree();
    EXPECT_EQ(s.asked.size(), 1u);
    EXPECT_TRUE(answers.empty());
}

// A command's question about a port and the windows' questions about it are one: what waited for
// the port gets the command's answer and is not asked again, what comes while it is up joins it,
// a second command's question meanwhile gives up. Detection without a question, and a port that
// is not the project's, go to the query as they are.
TEST(CommErrorRequests, ACommandsQuestionIsThePortsQuestion)
{
    using namespace commerror;
    const uint32_t failed = kMotorOperationFailed | 1005;
    CCommPort notTheProjects; // a dialog's working copy
    const struct {
        const char* what;
        uint32_t request;
        Target target;
        std::vector<std::string> asked; // by the command, then once the user is free
        uint32_t commandGets;
        std::vector<std::string> told;
    } cases[] = {
        {"the motor's question", failed, Target::Motor({0, 1}), {"P0M1:1005"}, 0x10001,
         {"second=262144", "1=65537", "2=65537", "joined=65537"}},
        {"the port's question", kPortOperationFailed | 1005, Target::Port(0),
         {"port 0"}, 0x10001, {"second=262144", "1=65537", "2=65537", "joined=65537"}},
        // Not the port's question: the second command asks the one that waited for port 0.
        {"another port's question", failed, Target::Motor({1, 1}), {"P1M1:1005", "P0M2:1005"}, 0x10001,
         {"1=65537", "2=65537", "joined=65537", "second=65537"}},
        {"detection without a question", kDetectPort, Target::Port(0),
         {"port 0", "P0M2:1005"}, 0x10001, {"1=65537", "2=65537", "joined=65537", "second=65537"}},
        {"a port not the project's", kPortOperationFailed | 1005, Target::OwnPort(notTheProjects),
         {"port -1", "P0M2:1005"}, 0x10001, {"1=65537", "2=65537", "joined=65537", "second=65537"}},
    };
    for (const auto& c : cases) {
        Session s;
        s.Add(0, 1);
        s.Add(0, 2);
        s.Add(1, 1);
        s.RaiseUnderABox({{{0, 1}, 1005, "1"}, {{0, 2}, 1005, "2"}});
        // While the command's question is up a window's poll step fails on the port, and a second
        // command asks about it.
        s.whileAsked = [&] {
            s.whileAsked = nullptr;
            const auto step = s.Step();
            s.requests->Request({0, 2}, 1006, s.Note("joined"));
            s.Note("second")(s.requests->OnCommError(failed, Target::Motor({0, 2})));
        };
        EXPECT_EQ(s.requests->OnCommError(c.request, c.target), c.commandGets) << c.what;
        s.BecomeFree();
        EXPECT_EQ(s.asked, c.asked) << c.what;
        EXPECT_EQ(s.told, c.told) << c.what;
        EXPECT_FALSE(s.requests->Pending(0)) << c.what;
    }
}

// A question that waited is forgotten when the motors of its port change (another project handed
// over on the same ports, a detection, the ports edited): it is not asked about the motor now at
// that place, its waiters get 0; a window's question raised after the change is asked. A question
// that is up is not forgotten: its own recovery changes the motors.
TEST(CommErrorRequests, AQuestionThatWaitedIsForgottenWhenTheMotorsChange)
{
    const struct {
        const char* what;
        bool askAfterChange; // the new project's motor fails too, before the user is free
        bool whileUp;        // the change comes while the question is up
        std::vector<std::string> asked;
        std::vector<std::string> told;
    } cases[] = {
        {"nobody left to ask for", false, false, {"P1M1:1006"}, {"old=0", "p1=65537"}},
        {"the new motor's own question", true, false, {"P0M1-Other:1007", "P1M1:1006"}, {"old=0", "new=65537", "p1=65537"}},
        {"changed by its own recovery", false, true, {"P0M1:1005", "P1M1:1006"}, {"old=65537", "p1=65537"}},
    };
    for (const auto& c : cases) {
        Session s;
        s.Add(0, 1);
        s.Add(1, 1);
        s.RaiseUnderABox({{{0, 1}, 1005, "old"}, {{1, 1}, 1006, "p1"}});
        auto change = [&s] {
            s.requests->Forget(0);
            s.motors[{0, 1}]->Name = "P0M1-Other";
        };
        if (c.whileUp) {
            s.whileAsked = [&] {
                s.whileAsked = nullptr;
                change();
            };
        } else {
            change();
        }
        if (c.askAfterChange) {
            const auto step = s.Step();
            s.requests->Request({0, 1}, 1007, s.Note("new"));
        }
        s.BecomeFree();
        EXPECT_EQ(s.asked, c.asked) << c.what;
        EXPECT_EQ(s.told, c.told) << c.what;
        EXPECT_FALSE(s.requests->Pending(0)) << c.what;
    }
}
