// When a window's communication-error question is asked: at once, or from a poll step under a box
// once the user is free, about the motor found again, once per port.

#include "app/shell/CommErrorRequests.h"
#include "app/shell/CommError.h"
#include "core/motor/Motor.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(request & ~commerror::kCodeMask, commerror::kMotorOperationFailed);
        asked.push_back(target.motor->Name + ":" + std::to_string(request & commerror::kCodeMask));
        askingSeen.push_back(requests->Asking());
        if (whileAsked)
            whileAsked();
        return answer;
    }
    // What the requests do not use.
    CProject& Project() override { throw std::logic_error("unused"); }
    ui::COperationContext& Context() override { throw std::logic_error("unused"); }
    int IndexOf(const CCommPort*) override { return -1; }
    MotorRef RefOf(const CMotor&) override { return {}; }
    MotorRef TerminalTarget() override { return {}; }
    CMotor* TreeMotor() override { return nullptr; }
    std::unique_ptr<CMotor> StandIn(MotorRef) override { return nullptr; }
    void RequestCommError(MotorRef, int32_t, std::function<void(uint32_t)>) override {}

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
