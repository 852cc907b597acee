#pragma once
// The window type of a tool window the main frame owns (monitor, motor view, chart): a top-level
// window with its own title bar, maximise and close buttons that the window manager keeps above
// its owner and minimises with it, and that no taskbar lists. X11 window managers learn the owner
// from WM_TRANSIENT_FOR, which Qt writes only for transient types; so the window is of the dialog
// type (modeless) and its parent, the main frame, is its transient parent. (The tuner and the
// playground are modeless dialogs of the main frame, without minimise either.)
//
// Nothing offers to minimise it on its own: a window manager minimises a transient window together
// with its owner and the owner's other transients, so minimising one tool window would take the
// main window and every other tool window off the screen, with nothing left to bring them back
// where no panel runs. Hence no minimise button; and since a window manager may still offer one
// in the window's menu, or a pager or another program may ask for it, the owner undoes a minimise
// that came from one of its tool windows (KeepOwnerOnScreen): the program stays on the screen.

#include <Qt>

class QWidget;

namespace fw {

// From now until `owner` goes: when the window manager minimises `owner` because one of its tool
// windows was minimised (the window the user worked in was not the owner, or the program minimised
// a tool window), the owner is shown again at once, and with it every tool window. A minimise of
// the owner itself stands.
void KeepOwnerOnScreen(QWidget* owner);

inline constexpr Qt::WindowFlags kOwnedWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                     Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

} // namespace fw
