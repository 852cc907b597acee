#include "samples/common/gui/ProgramHelp.h"

#include "platform/paths/Paths.h"

#include <QMessageBox>

namespace vqxclient {

ProgramHelp::ProgramHelp(const QString& program, const char* page)
    : m_page(QString::fromStdString(platform::JoinPath(platform::JoinPath(platform::AppFolder(), "help"), page))),
      m_pages(program + QStringLiteral(" Help"))
{
}

void ProgramHelp::OnHelp(QWidget* over)
{
    if (!Show(over))
        QMessageBox::critical(over, QStringLiteral("Error!"), QStringLiteral("Cannot run Help!"));
}

} // namespace vqxclient
