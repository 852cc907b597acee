#pragma once
// What a tool window does after its poll step lost communication with a motor. The request goes
// to the main frame by the motor's port index and address, never by a motor pointer: the answer
// may come after detection replaced the port's motors, and the motor is looked up again when the
// request is delivered. The window checks that it still exists after the call, since the answer
// may have closed it (RemoveMotorWindows).

#include "app/shell/CommError.h"
#include "app/shell/Session.h"
#include "app/tools/WatchItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tools {

enum class AfterCommError {
    Stop,        // the user gave up or detection failed: stop polling, show "not polling"
    Repeat,      // communication is back, the motors are the same: repeat the query at once
    LookUpAgain, // communication is back and the port's motors were replaced: find the motor again
};

inline AfterCommError DecideAfterCommError(uint32_t answer)
{
    if (!(answer & commerror::kAnswerWorks))
        return AfterCommError::Stop;
    return (answer & commerror::kAnswerKeepPolling) ? AfterCommError::LookUpAgain : AfterCommError::Repeat;
}

// The session's communication-error request as a window's logic takes it
// (shell::ISession::RequestCommError).
using CommErrorRequest = std::function<void(shell::MotorRef ref, int32_t code,
                                            std::function<void(uint32_t answer)> then, std::weak_ptr<bool> owner)>;

// Makes the request. The answer when the question was asked at once; none when it waits for the
// user (a poll step under a box): the window then stays as a failed read left it, and `later`
// gets the answer once it is given, unless `alive` has expired by then (its window went).
inline std::optional<uint32_t> AskCommError(const CommErrorRequest& request, shell::MotorRef ref, int32_t code,
                                            std::weak_ptr<bool> alive, std::function<void(uint32_t)> later)
{
    if (!request)
        return 0u;
    struct Call {
        bool returned = false;
        std::optional<uint32_t> answer;
    };
    auto call = std::make_shared<Call>();
    request(ref, code, [call, alive, later = std::move(later)](uint32_t answer) {
        if (!call->returned)
            call->answer = answer;
        else if (later && !alive.expired())
            later(answer);
    }, alive);
    call->returned = true;
    return call->answer;
}

} // namespace tools
