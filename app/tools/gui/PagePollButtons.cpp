#include "app/tools/gui/PagePollButtons.h"

#include "app/project/Project.h"
#include "app/shell/Session.h"
#include "app/tools/gui/IconButton.h"
#include "app/tools/gui/WatchIcons.h"
#include "core/ui/OperationContext.h"
#include "core/ui/Questions.h"

#include <QApplication>

namespace tools::gui {

namespace {

QPushButton* Button(QWidget* parent, const char* text, int id, const char* tip)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::number(id));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

} // namespace

PagePollButtons PagePollButtons::Make(QWidget* parent)
{
    PagePollButtons b;
    b.poll = Button(parent, "Poll", 1168, "Start Polling the motor");
    b.poll->setCheckable(true);
    b.stop = Button(parent, "Stop", 1169, "Stop Polling the motor");
    b.stop->setCheckable(true);
    b.refresh = Button(parent, "Refresh", 1351, "Read the information and update this page");
    b.indicator = new CIconButton(parent);
    b.indicator->setObjectName(QStringLiteral("1355"));
    b.indicator->SetIcons(watchicons::LinkIndicator(0), watchicons::LinkIndicator(1), watchicons::LinkIndicator(-1),
                          QSize(24, 16));
    return b;
}

void PagePollButtons::Report(shell::ISession& session, const std::string& error, const std::function<void()>& shown)
{
    if (!error.empty())
        ui::OptionMessageBox(session.Context().Questions(), error, ui::MB_OK | ui::MB_ICONERROR);
    shown();
}

std::string PagePollButtons::RefreshPaused(shell::ISession& session, const std::function<std::string()>& refresh)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    session.Project().pollingAllowed = false;
    const std::string error = refresh();
    session.Project().pollingAllowed = true;
    QApplication::restoreOverrideCursor();
    return error;
}

void PagePollButtons::Show(bool polling, int link) const
{
    poll->setChecked(polling);
    poll->setEnabled(!polling);
    stop->setChecked(!polling);
    stop->setEnabled(polling);
    refresh->setEnabled(!polling);
    indicator->SetState(link);
}

} // namespace tools::gui
