#pragma once
// When the communication-error question about a port is asked (ISession::RequestCommError and the
// handler the commands are given).
//
// A window's poll step goes on under boxes, menus and commands; its question does not: its Yes
// runs detection, which replaces the port's motors while the code behind the box may hold them.
// Raised in a poll step while the user is not free, the question waits (the window meanwhile does
// what it does after a failed read) and is asked once VQX is free, about the motor found again by
// port and address (gone: it is not asked, the answer is 0). Everywhere else it is asked at once.
// One question per port: what the windows raise about a port while its question waits or is up,
// and a command's question about it, get the one answer. A question that waits is forgotten when
// the port's motors, the ports or the project change: it was about motors that are no more. While
// a question that waited is up, nothing polls (Asking).

#include "app/shell/CommError.h"
#include "app/shell/Session.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace shell {

class CCommErrorRequests final : public commerror::ICommErrorHandler {
public:
    using Then = std::function<void(uint32_t answer)>;
    // The session finds the motors again and runs what waits for the user; `query` asks.
    CCommErrorRequests(ISession& session, commerror::ICommErrorHandler& query) : m_session(session), m_query(query) {}
    ~CCommErrorRequests() override { *m_alive = false; }
    CCommErrorRequests(const CCommErrorRequests&) = delete;
    CCommErrorRequests& operator=(const CCommErrorRequests&) = delete;

    // A window's question about the motor at `ref` after `code` failed; `owner`, when given, is the
    // window's life: a question that waits is not asked for windows that closed meanwhile.
    void Request(MotorRef ref, int32_t code, Then then, std::weak_ptr<bool> owner = {});
    // A command's request. One that asks about a port of the project is that port's question: it
    // is asked now, and whoever waits for the port gets its answer; while it is up it is the only
    // one (a second command's question about the port gives up). Detection without a question
    // goes to the query as it is.
    uint32_t OnCommError(uint32_t request, commerror::Target target) override;
    // The motors of the port at `port` are about to change (another project, detection, the port
    // list edited): a question that waits for it is not asked, its waiters get 0. A question that
    // is up stays: its own recovery changes the motors.
    void Forget(int port);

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
    struct Waiter {
        MotorRef ref;
        int32_t code = 0;
        Then then;
        bool forgotten = false; // its motors changed while it waited
        std::weak_ptr<bool> owner;
        bool owned = false; // it came with a window's life
        // Still wants its answer: its motors did not change and its window did not close.
        bool Wanted() const { return !forgotten && !(owned && owner.expired()); }
    };
    struct Question {
        bool asking = false;
        std::vector<Waiter> waiting;
    };
    // Asks the question that waited for `port` and hands its answer to everyone who waits for it.
    void Ask(int port, bool later);
    // Hands `answer` to the waiters of the question about `port` (0 to the forgotten ones) and
    // ends it.
    void Answer(int port, uint32_t answer);

    ISession& m_session;
    commerror::ICommErrorHandler& m_query;
    std::map<int, Question> m_pending;
    int m_inBusyPoll = 0; // poll steps under way that began while the user was busy
    int m_askingLater = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace shell
