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
// transients: minimising one tool window would take the main window and every other tool window
// off the screen. So once shown, a tool window names the program's window group as its owner
// (WM_TRANSIENT_FOR the root window, as the window managers read it): it stays above the
// program's windows and its own minimise takes it alone off the screen; the window manager's
// window list, a panel's task list or View > "Where are my windows?" bring it back
// (ShowMinimisedToolWindows). The owner's own minimise takes its tool windows along, and its
// restore brings them back (KeepOwnerOnScreen).

#include <Qt>

class QWidget;

namespace fw {

// From now until `owner` goes: its tool windows (modeless, of the dialog type, with the minimise
// button) minimise alone, as said above; when a window manager minimises `owner` because one of
// its tool windows was minimised all the same (the window the user worked in was not the owner,
// or the program minimised a tool window), the owner is shown again at once, and with it every
// tool window. A minimise of the owner itself
// stands, and takes the tool windows along until the owner is restored.
void KeepOwnerOnScreen(QWidget* owner);

// Shows the owner's minimised tool windows again.
void ShowMinimisedToolWindows(QWidget* owner);

inline constexpr Qt::WindowFlags kOwnedWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                     Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                                     Qt::WindowCloseButtonHint;

} // namespace fw
