#include "app/frame/gui/FileWindows.h"

#include "app/frame/gui/MainFrame.h"
#include "app/framework/gui/DocTemplates.h"
#include "app/framework/gui/SameFile.h"
#include "app/framework/gui/Text8.h"
#include "app/shell/gui/AppContext.h"
#include "app/tools/gui/ChartViewDlg.h"
#include "app/tools/gui/MonitorDlg.h"
#include "app/tools/gui/MotorViewDlg.h"
#include "app/tuning/gui/TunerDlg.h"

QString WindowShowingFile(CMainFrame& frame, const QString& path, const QWidget* asker)
{
    if (path.isEmpty())
        return {};
    // A file has one window at most: the one found is the asker's own or the other one.
    auto other = [asker](const QWidget* w) { return w && !(asker && (w == asker || w->isAncestorOf(asker))); };
    if (fw::CChildFrame* child = fw::DocTemplates::FindOpen(frame.MdiArea(), path); other(child))
        return ShownTitle(*child);
    if (CMonitorDlg* monitor = MonitorShowingFile(frame, path.toStdString()); other(monitor))
        return ShownTitle(*monitor);
    if (CMotorViewDlg* view = MotorViewShowingFile(frame, path.toStdString(), asker))
        return ShownTitle(*view);
    if (auto* chart = dynamic_cast<CChartViewDlg*>(frame.ChartView());
        other(chart) && fw::SameFile(QString::fromStdString(chart->Form().FilePath()), path))
        return ShownTitle(*chart);
    if (auto* tuner = dynamic_cast<tuning::gui::CTunerDlg*>(frame.Tuner());
        other(tuner) && fw::SameFile(QString::fromStdString(tuner->Form().SavePath()), path))
        return ShownTitle(*tuner);
    return {};
}

std::string FileHeldElsewhere(CMainFrame& frame, const QString& path, const QWidget* asker)
{
    if (fw::SameFile(path, QString::fromStdString(frame.Project().Path())))
        return shell::OpenProjectFileText(fw::ShownPath(path));
    const QString window = WindowShowingFile(frame, path, asker);
    return window.isEmpty() ? std::string() : shell::FileShownElsewhereText(fw::ShownPath(path), fw::ShownPath(window));
}

QString ShownTitle(const QWidget& window) { return window.windowTitle().remove(QStringLiteral("[*]")); }
