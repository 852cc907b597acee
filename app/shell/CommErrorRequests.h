#pragma once
// When the communication-error question about a motor is asked (ISession::RequestCommError).
//
// A window's poll step goes on under boxes, menus and commands; its question does not: its Yes
// runs detection, which replaces the port's motors while the code behind the box may hold them.
// Raised in a poll step while the user is not free, the question waits (the window meanwhile does
// what it does after a failed read) and is asked once VQX is free, about the motor found again by
// port and address (gone: it is not asked, the answer is 0). Everywhere else it is asked at once.
// One question per port: what other windows raise about the same port while its question waits
// or is asked gets the same answer. While a question that waited is up, nothing polls (Asking).

#include "app/shell/Session.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace commerror {
class ICommErrorHandler;
}

namespace shell {

class CCommErrorRequests {
public:
    using Then = std::function<void(uint32_t answer)>;
    // The session finds the motors again and runs what waits for the user; `query` asks.
    CCommErrorRequests(ISession& session, commerror::ICommErrorHandler& query) : m_session(session), m_query(query) {}
    ~CCommErrorRequests() { *m_alive = false; }
    CCommErrorRequests(const CCommErrorRequests&) = delete;
    CCommErrorRequests& operator=(const CCommErrorRequests&) = delete;

    void Request(MotorRef ref, int32_t code, Then then);

    // Held by the poll tick while it steps the windows: a question raised inside waits unless the
    // user was free when the tick began.
    class PollStep {
    public:
        PollStep(CCommErrorRequests* requests, bool userFree) : m_requests(userFree ? nullptr : requests)
        {
            if (m_requests)
                ++m_requests->m_inBusyPoll;
        }
        ~PollStep()
        {
            if (m_requests)
                --m_requests->m_inBusyPoll;
        }
        PollStep(const PollStep&) = delete;
        PollStep& operator=(const PollStep&) = delete;

    private:
        CCommErrorRequests* m_requests;
    };

    // A question that waited is being asked: the windows are not polled meanwhile.
    bool Asking() const { return m_askingLater > 0; }
    // A question about `port` waits or is being asked.
    bool Pending(int port) const { return m_pending.count(port) != 0; }

private:
    struct Question {
        int32_t code = 0;
        bool asking = false;
        std::vector<std::pair<MotorRef, Then>> waiting;
    };
    // Asks the question about `port` and hands its answer to everyone who waits for it.
    void Ask(int port, bool later);

    ISession& m_session;
    commerror::ICommErrorHandler& m_query;
    std::map<int, Question> m_pending;
    int m_inBusyPoll = 0; // poll steps under way that began while the user was busy
    int m_askingLater = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace shell
