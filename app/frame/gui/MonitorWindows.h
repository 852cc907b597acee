#pragma once
// Opening monitor windows in the main frame: the first free of its ten slots, the window working
// with the session.

#include <string>

class CMainFrame;
class CMonitorDlg;
class CProjectSession;

// A new monitor window ("Monitor%d"), or one showing a monitor file (the window that shows that
// file already, brought up, when there is one). Null when all ten slots are
// taken (nothing happens) or the file could not be read (the user was told, or `problem` holds
// why when one is given: then a full table is reported there too). show false: the caller
// shows the window, or brings up the one that was open.
CMonitorDlg* OpenMonitorWindow(CMainFrame& frame, CProjectSession& session, const std::string& path = {},
                               std::string* problem = nullptr, bool show = true);
