#include "app/sample/SampleWindow.h"

#include "app/shell/HeldMotor.h"
#include "app/shell/HeldPort.h"
#include "core/ui/Questions.h"

// ---- held across the box ---------------------------------------------------------------------

bool CSampleWindow::MultiLineCondition(CMotor& motor)
{
    if (m_ready &&
        ui::OptionMessageBox(m_questions, "Send the motor \"RUN\"?",
                             ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return false;
    motor.Send("RUN");
    return true;
}

void CSampleWindow::AutoLocal(shell::ISession& session, shell::MotorRef ref)
{
    auto* motor = session.Find(ref);
    if (!motor)
        return;
    ui::OptionMessageBox(m_questions, "The motor stops.", ui::MB_OK);
    motor->Send("S");
}

void CSampleWindow::Handlers()
{
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (ui::OptionMessageBox(m_questions, "Stop?", ui::MB_YESNO) != ui::IDYES)
            return;
        m_ready = false;
    });
    connect(m_button, &QPushButton::pressed, this, [this] {
        const QPointer<CSampleWindow> self(this);
        if (ui::OptionMessageBox(m_questions, "Stop?", ui::MB_YESNO) != ui::IDYES || !self)
            return;
        m_ready = false;
    });
}

void CSampleWindow::MemberAfterSelf()
{
    const QPointer<CSampleWindow> self(this);
    ui::OptionMessageBox(m_questions, "Ready?", ui::MB_OK);
    if (!self)
        return;
    m_motor->Send("S");
    m_port->Close();
}

void CSamplePane::SendAfterBox(ui::IQuestions& questions)
{
    ui::OptionMessageBox(questions, "Send?", ui::MB_OK);
    port->Send("S");
}

void CSampleWindow::PaneField(CSamplePane& pane)
{
    const QPointer<CSampleWindow> self(this);
    ui::OptionMessageBox(m_questions, "Close the port?", ui::MB_OK);
    if (!self)
        return;
    pane.port->Close();
}

// A loop of its own: a window closed under it would go inside the call; `QEventLoop::` is a flag.
void CSampleWindow::WaitForClick()
{
    QEventLoop loop;
    connect(m_button, &QPushButton::clicked, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
}

// ---- found again after the box -----------------------------------------------------------------

bool CSampleWindow::FoundAgainInTheCondition(CMotor& motor)
{
    const QPointer<CSampleWindow> self(this);
    shell::CHeldMotor held(m_session, motor);
    if (ui::OptionMessageBox(m_questions, "Send the motor \"RUN\"?",
                             ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES ||
        !self || !held.Get())
        return false;
    m_ready = true;
    held.Get()->Send("RUN");
    return true;
}

void CSampleWindow::FoundAgainAuto(shell::ISession& session, shell::MotorRef ref)
{
    auto* motor = session.Find(ref);
    ui::OptionMessageBox(m_questions, "The motor stops.", ui::MB_OK);
    motor = session.Find(ref);
    if (motor)
        motor->Send("S");
}

void CSampleWindow::FoundAgainHeldPort(shell::ISession& session, CCommPort* port)
{
    shell::CHeldPort held(session, *port);
    ui::OptionMessageBox(m_questions, "The port closes.", ui::MB_OK);
    port = held.Get();
    if (port)
        port->Close();
}

void CSampleWindow::FoundAgainHeldMotor(shell::ISession& session, CMotor* motor)
{
    shell::CHeldMotor held(session, *motor);
    ui::OptionMessageBox(m_questions, "The motor stops.", ui::MB_OK);
    motor = held.Get();
    if (motor)
        motor->Send("S");
}

void CSampleWindow::FoundAgainMember()
{
    const QPointer<CSampleWindow> self(this);
    ui::OptionMessageBox(m_questions, "Ready?", ui::MB_OK);
    if (!self || !m_motor || !m_port)
        return;
    m_motor->Send("S");
    m_port->Close();
}

void CSampleWindow::OtherBranch(bool first)
{
    const QPointer<CSampleWindow> self(this);
    if (first)
        ui::OptionMessageBox(m_questions, "First.", ui::MB_OK);
    else
        m_ready = false;
    if (self)
        m_ready = true;
}

void CSamplePane::SendFoundAgain(ui::IQuestions& questions, shell::ISession& session)
{
    const shell::CHeldPort held(session, port);
    ui::OptionMessageBox(questions, "Send?", ui::MB_OK);
    port = held.Get();
    if (port)
        port->Send("S");
}

void CSampleWindow::PaneFieldFoundAgain(shell::ISession& session, CSamplePane& pane)
{
    const QPointer<CSampleWindow> self(this);
    const shell::CHeldPort held(session, pane.port);
    ui::OptionMessageBox(m_questions, "Close the port?", ui::MB_OK);
    if (!self)
        return;
    pane.port = held.Get();
    if (pane.port)
        pane.port->Close();
}
