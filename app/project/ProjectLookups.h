#pragma once
// The session's look-ups over one project: its motors by port and address, the place of a port in
// its list, and stand-in motors for addresses it holds no motor at. VQX's session adds the
// question and the wait; a test adds its own.

#include "app/shell/Session.h"

class CProjectLookups : public shell::ISession {
public:
    explicit CProjectLookups(CProject& project) : m_project(project) {}
    CProject& Project() override { return m_project; }
    ui::COperationContext& Context() override;
    CMotor* Find(shell::MotorRef ref) override;
    int IndexOf(const CCommPort* port) override;
    shell::MotorRef RefOf(const CMotor& motor) override;
    std::unique_ptr<CMotor> StandIn(shell::MotorRef ref) override;
    // Without a terminal or a tree: nothing pointed at.
    shell::MotorRef TerminalTarget() override { return {-1, 0}; }
    CMotor* TreeMotor() override { return nullptr; }

private:
    CProject& m_project;
};
