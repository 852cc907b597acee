#include "app/project/gui/PortWindowsEvents.h"

#include "app/project/Project.h"
#include "app/project/gui/ConfigBar.h"
#include "app/project/gui/TerminalBar.h"
#include "app/shell/gui/FrameSite.h"
#include "core/motor/Motor.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

CPortWindowsEvents::CPortWindowsEvents(CProject& project, CTerminalBar& bar, CConfigBar& tree, shell::IFrameSite& frame)
    : m_project(project), m_bar(bar), m_tree(tree), m_frame(frame)
{
}

// A copy of a port made for a dialog or a detection, and its motors, go unseen: no window shows
// them. The project's own are still listed while they go.
void CPortWindowsEvents::PortGoing(CCommPort& port)
{
    if (m_project.IndexOf(&port) >= 0)
        m_frame.TellToolWindows({shell::SessionChange::PortGoing, nullptr, &port});
}

void CPortWindowsEvents::MotorGoing(CMotor& motor)
{
    if (m_project.IndexOf(motor.GetPort()) >= 0)
        m_frame.RemoveMotorWindows(&motor);
}

CPortWindowsEvents::~CPortWindowsEvents() = default;

void CPortWindowsEvents::PortStateChanged(const CCommPort& port)
{
    if (const int i = m_project.IndexOf(&port); i >= 0)
        m_bar.UpdatePortButtons(i);
}

void CPortWindowsEvents::RebuildConfigTree() { m_tree.RebuildTree(false); }

void CPortWindowsEvents::MotorRecordChanged(CMotor&) { m_tree.RebuildTree(false); }

void CPortWindowsEvents::PlayReceiveSound(const std::string& file)
{
    // Without waiting and without cutting the sound that plays; where the desktop has no player,
    // nothing sounds.
    if (m_sound && m_sound->state() != QProcess::NotRunning)
        return;
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    const QString path = QString::fromStdString(file);
    if (player.isEmpty() || !QFileInfo(path).isFile())
        return;
    m_sound = std::make_unique<QProcess>();
    m_sound->start(player, {QStringLiteral("-q"), path});
}
