#include "samples/common/gui/ProgramHelp.h"

#include "platform/paths/Paths.h"

#include <QMessageBox>

namespace vqxclient {

ProgramHelp::ProgramHelp(const QString& program)
    : m_page(QString::fromStdString(platform::JoinPath(platform::JoinPath(platform::AppFolder(), "help"),
                                                         program.toStdString() + "/index.htm"))),
      m_pages(program + QStringLiteral(" Help"))
{
}

void ProgramHelp::OnHelp(QWidget* over)
{
    if (!Show(over))
        QMessageBox::critical(over, QStringLiteral("Error!"), QStringLiteral("Cannot run Help!"));
}

} // namespace vqxclient
