#pragma once
// One file, one window, also for the commands that write a file the user chose (Save As of a
// source, monitor, chart or tuner, a motor view's template, the analyzer's and the terminal's
// save): which of the main window's windows shows a file, by the same rule as opening finds an
// open one.

#include <QString>

#include <string>

class CMainFrame;
class QWidget;

// The title of the window of `frame` that shows the file of `path` (a source or other document
// window, a monitor window, a motor view by its Monitor page's template, the chart view, the
// tuner), the one `asker` is in not counted; empty when none does.
QString WindowShowingFile(CMainFrame& frame, const QString& path, const QWidget* asker);
// Why `asker` may not write the file of `path`, as the refusal says it: another window shows it,
// or it is the open project's own file (the project writes it); empty when it may.
std::string FileHeldElsewhere(CMainFrame& frame, const QString& path, const QWidget* asker);
// A window's title as the user reads it: without Qt's place for the modified mark ("[*]").
QString ShownTitle(const QWidget& window);
