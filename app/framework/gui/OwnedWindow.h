#pragma once
// The window type of a tool window the main frame owns (monitor, motor view, chart): a top-level
// window with its own title bar, minimise, maximise and close buttons, that the window manager
// keeps above its owner and that no taskbar lists. X11 window managers learn the owner from
// WM_TRANSIENT_FOR, which Qt writes only for transient types; so the window is of the dialog type
// (modeless) and its parent, the main frame, is its transient parent. (The tuner and the
// playground are modeless dialogs of the main frame, given the minimise button: what follows holds
// for them too.)
//
// A window manager minimises a transient window together with its owner and the owner's other
// transients: minimising one tool window takes the main window and every other tool window off
// the screen. So when that happens, the tool window is owned by no window the window manager
// manages (WM_TRANSIENT_FOR the program's client leader, as for a dialog without a parent) for as
// long as it stays minimised, and the main window comes back at once with the others: the tool
// window alone is minimised. The
// window manager's window list, a panel's task list or View > "Where are my windows?"
// (ShowMinimisedToolWindows) bring it back, owned by the main window again. The main window's own
// minimise (its title bar, or a task bar's request while a tool window is active) takes its tool
// windows along, and its restore brings them back.

#include <Qt>

class QWidget;

namespace fw {

// From now until `owner` goes, as said above: when the window manager minimises `owner` because
// one of its tool windows (modeless, of the dialog type, with the minimise button) was minimised
// (the minimise request it answers named that tool window, or with no request the window the user
// worked in was that tool window; a request for a window that is minimised already or hidden is
// answered by nothing and counts for nothing), that tool
// window stays minimised on its own and the owner is shown again at once, and with it every other
// tool window. A minimise of the owner itself stands. A tool window the program shows minimised
// (not on the screen before) is owned by no window from the start, and the owner is never taken.
void KeepOwnerOnScreen(QWidget* owner);

// Shows the owner's minimised tool windows again.
void ShowMinimisedToolWindows(QWidget* owner);

inline constexpr Qt::WindowFlags kOwnedWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                     Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                                     Qt::WindowCloseButtonHint;

} // namespace fw
