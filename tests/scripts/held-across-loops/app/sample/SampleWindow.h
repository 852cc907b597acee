#pragma once
// What the search for names held across a loop must see, and the forms that find them again.
// Read by the script only; never compiled.

#include "app/shell/Session.h"

#include <QPointer>
#include <QWidget>

// A pane whose port is a plain field, read by the pane itself and by the window that shows it.
struct CSamplePane {
    void SendAfterBox(ui::IQuestions& questions);
    void SendFoundAgain(ui::IQuestions& questions, shell::ISession& session);

    CCommPort* port = nullptr;
    int portIndex = 0;
};

class CSampleWindow : public QWidget {
public:
    bool MultiLineCondition(CMotor& motor);
    void AutoLocal(shell::ISession& session, shell::MotorRef ref);
    void Handlers();
    void MemberAfterSelf();
    void PaneField(CSamplePane& pane);
    void WaitForClick();

    bool FoundAgainInTheCondition(CMotor& motor);
    void FoundAgainAuto(shell::ISession& session, shell::MotorRef ref);
    void FoundAgainHeldPort(shell::ISession& session, CCommPort* port);
    void FoundAgainHeldMotor(shell::ISession& session, CMotor* motor);
    void FoundAgainMember();
    void OtherBranch(bool first);
    void PaneFieldFoundAgain(shell::ISession& session, CSamplePane& pane);

private:
    shell::ISession& m_session;
    ui::IQuestions& m_questions;
    QPushButton* m_button = nullptr;
    CMotor* m_motor = nullptr;
    CCommPort* m_port = nullptr;
    bool m_ready = false;
};
