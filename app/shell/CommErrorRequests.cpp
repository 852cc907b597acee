#include "app/shell/CommErrorRequests.h"

#include "app/shell/CommError.h"

namespace shell {

void CCommErrorRequests::Request(MotorRef ref, int32_t code, Then then)
{
    if (auto it = m_pending.find(ref.port); it != m_pending.end()) {
        it->second.waiting.emplace_back(ref, std::move(then));
        return;
    }
    Question& question = m_pending[ref.port];
    question.code = code;
    question.waiting.emplace_back(ref, std::move(then));
    if (m_inBusyPoll == 0) {
        Ask(ref.port, false);
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_session.WhenFree([this, alive, port = ref.port] {
        if (!alive.expired() && *alive.lock())
            Ask(port, true);
    });
}

void CCommErrorRequests::Ask(int port, bool later)
{
    auto it = m_pending.find(port);
    if (it == m_pending.end() || it->second.asking)
        return;
    it->second.asking = true;
    // The motor as it is now: the first of those asked about that is still there.
    CMotor* motor = nullptr;
    for (const auto& [ref, then] : it->second.waiting)
        if ((motor = m_session.Find(ref)))
            break;
    uint32_t answer = 0;
    if (motor) {
        const std::weak_ptr<bool> alive = m_alive;
        if (later)
            ++m_askingLater;
        answer = m_query.OnCommError(commerror::kMotorOperationFailed | (static_cast<uint32_t>(it->second.code) & commerror::kCodeMask),
                                     commerror::Target::Motor(motor));
        if (alive.expired() || !*alive.lock())
            return;
        if (later)
            --m_askingLater;
        it = m_pending.find(port);
        if (it == m_pending.end())
            return;
    }
    // Whoever waits gets the answer, also those that joined while the question was up.
    std::vector<std::pair<MotorRef, Then>> waiting = std::move(it->second.waiting);
    m_pending.erase(it);
    for (auto& [ref, then] : waiting)
        if (then)
            then(answer);
}

} // namespace shell
