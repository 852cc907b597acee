#include "app/shell/CommErrorRequests.h"

namespace shell {

void CCommErrorRequests::Request(MotorRef ref, int32_t code, Then then, std::weak_ptr<bool> owner)
{
    const bool fresh = m_pending.count(ref.port) == 0;
    const bool owned = !owner.expired();
    m_pending[ref.port].waiting.push_back({ref, code, std::move(then), false, std::move(owner), owned});
    if (!fresh)
        return;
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

uint32_t CCommErrorRequests::OnCommError(uint32_t request, commerror::Target target)
{
    const int port = (request & commerror::kPortTarget) ? target.port : target.motor.port;
    if (!(request & commerror::kAskFirst) || port < 0)
        return m_query.OnCommError(request, target);
    Question& question = m_pending[port];
    if (question.asking)
        return commerror::kGaveUp;
    question.asking = true;
    const std::weak_ptr<bool> alive = m_alive;
    const uint32_t answer = m_query.OnCommError(request, target);
    if (alive.expired() || !*alive.lock())
        return answer;
    Answer(port, answer);
    return answer;
}

void CCommErrorRequests::Forget(int port)
{
    auto it = m_pending.find(port);
    if (it == m_pending.end() || it->second.asking)
        return;
    for (Waiter& w : it->second.waiting)
        w.forgotten = true;
}

void CCommErrorRequests::Ask(int port, bool later)
{
    auto it = m_pending.find(port);
    if (it == m_pending.end() || it->second.asking)
        return;
    // The motor as it is now: the first of those asked about that is still there and still
    // wanted. None: nobody is left to ask for.
    const Waiter* about = nullptr;
    for (const Waiter& w : it->second.waiting)
        if (w.Wanted() && m_session.Find(w.ref)) {
            about = &w;
            break;
        }
    if (!about) {
        Answer(port, 0);
        return;
    }
    const uint32_t request =
        commerror::kMotorOperationFailed | (static_cast<uint32_t>(about->code) & commerror::kCodeMask);
    const MotorRef ref = about->ref; // the list grows while the question is up
    it->second.asking = true;
    const std::weak_ptr<bool> alive = m_alive;
    if (later)
        ++m_askingLater;
    const uint32_t answer = m_query.OnCommError(request, commerror::Target::Motor(ref));
    if (alive.expired() || !*alive.lock())
        return;
    if (later)
        --m_askingLater;
    Answer(port, answer);
}

void CCommErrorRequests::Answer(int port, uint32_t answer)
{
    auto it = m_pending.find(port);
    if (it == m_pending.end())
        return;
    // Whoever waits gets the answer, also those that joined while the question was up.
    std::vector<Waiter> waiting = std::move(it->second.waiting);
    m_pending.erase(it);
    for (Waiter& w : waiting)
        if (w.then)
            w.then(w.forgotten ? 0 : answer);
}

} // namespace shell
