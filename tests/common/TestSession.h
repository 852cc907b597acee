#pragma once
// A session over a test's own project: the program's look-ups, the communication-error question
// put to the test's handler at once, and the work that waits for a free user run when the test
// says the user is free.

#include "app/project/ProjectLookups.h"
#include "app/shell/CommError.h"

#include <functional>
#include <utility>
#include <vector>

class CTestSession final : public CProjectLookups {
public:
    explicit CTestSession(CProject& project, commerror::ICommErrorHandler* query = nullptr)
        : CProjectLookups(project), query(query)
    {
    }
    void RequestCommError(shell::MotorRef ref, int32_t code, std::function<void(uint32_t)> then, std::weak_ptr<bool>) override
    {
        const uint32_t answer =
            Find(ref) && query ? query->OnCommError(commerror::kMotorOperationFailed |
                                                        (static_cast<uint32_t>(code) & commerror::kCodeMask),
                                                    commerror::Target::Motor(ref))
                               : 0;
        if (then)
            then(answer);
    }
    void WhenFree(std::function<void()> run) override { waiting.push_back(std::move(run)); }
    shell::MotorRef TerminalTarget() override { return terminal; }
    CMotor* TreeMotor() override { return tree; }
    void RunWaiting()
    {
        for (auto& run : std::exchange(waiting, {}))
            run();
    }

    commerror::ICommErrorHandler* query;
    std::vector<std::function<void()>> waiting;
    shell::MotorRef terminal{-1, 0};
    CMotor* tree = nullptr;
};
