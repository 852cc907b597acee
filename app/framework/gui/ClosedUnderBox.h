#pragma once
// A window never dies inside its own call.
//
// A window (a tool window, a wizard, a dialog, an MDI child) that is closed while a box waits (a
// message box, a chooser, a dialog's exec, a popup menu, the busy pump) is taken off the screen at
// once and destroyed only once no box waits any more, that is after the call that showed the box
// has returned. The box its call waits in (for a modal dialog, every box over it; for any other
// window, the innermost box) and the next box that opens end at once as the user's close box ends
// them (Cancel, No, nothing chosen, Rejected): the call learns so that its window was closed and
// stops quietly. A popup menu of the window closes with it, so none of its commands runs. Whose
// call a box is cannot be told, so no more boxes end than those: a box of another window's call
// that asks again is that user's to answer, and a box that knows its window (the please-wait,
// whose end is its Cancel) ends only for that window. Closed under the busy pump alone, the window
// only waits: the pump is its closer's. A call may use `this` after a box; what it must find again
// are the motors, ports and documents it held.
//
// Every window the program shows goes by a deferred delete (close() with WA_DeleteOnClose,
// deleteLater()); that is where this holds, for every window class at once, from the moment the
// program's start-up (and each test program's main) switches it on with InstallClosedUnderBox.
// A modal dialog (a wizard) hidden while a box of its own waits over it counts as closed the same
// way; its owner destroys it after its exec, as always. It rests on there being no nested event
// loop but a box's and the busy pump's (scripts/held-across-loops reports any other).

class QApplication;
class QObject;
class QWidget;

namespace fw {

// A box that ends in a way of its own when the window whose call waits in it is closed.
class IUnattendedBox {
public:
    // Ends the box as a user who closes it, also where Escape does nothing (a Yes/No box).
    virtual void CloseUnattended() = 0;
    // Whether the box ends for `closed`, a window closed under it. A box whose end changes what
    // its call does (a please-wait's end is its Cancel) ends only for the window that opened it.
    virtual bool EndsFor(const QWidget* closed) const;

protected:
    ~IUnattendedBox() = default;
};

// Switches the rule on for `app`'s windows; once, before the first window shows (again: nothing).
void InstallClosedUnderBox(QApplication& app);
// Whether a box or a long operation waits now: a modal window or a popup is shown, or the busy
// pump runs.
bool BoxWaits();
// Whether `widget` is `window` or in it, also across the windows it parents (a menu, a box).
bool Within(const QWidget* window, const QWidget* widget);
// Whether `window` (or the window it is in) was closed under a box and is waiting to be destroyed.
// The frame's slots read such a window as gone.
bool ClosedUnderBox(const QObject* window);

} // namespace fw
