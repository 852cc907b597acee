#pragma once
// A window never dies inside its own call.
//
// A window (a tool window, a wizard, a dialog, an MDI child) that is closed while a box waits (a
// message box, a chooser, a dialog's exec, a menu run on the stack, the busy pump) is taken off
// the screen at once and destroyed only once no box waits any more, that is after the call that
// showed the box has returned. The box its call waits in (for a modal dialog, every box over it;
// for any other window, the innermost box) and the next box that opens end at once as the user's
// close box ends them (Cancel, No, nothing chosen, Rejected): the call learns so that its window
// was closed and stops quietly. Whose call a box is cannot be told, so no more boxes end than
// those: a box of another window's call that asks again is that user's to answer. Closed under
// the busy pump alone, the window only waits: the pump is its closer's. A call may use `this`
// after a box; what it must find again are the motors, ports and documents it held.
//
// Every window the program shows goes by a deferred delete (close() with WA_DeleteOnClose,
// deleteLater()); that is where this holds, for every window class at once. A modal dialog (a
// wizard) hidden while a box of its own waits over it counts as closed the same way; its owner
// destroys it after its exec, as always. Installed once per application, as it starts.
//
// A box that does nothing on reject() (a Yes/No box whose user must pick) offers
// `Q_INVOKABLE void CloseUnattended()`, which ends it with the answer of a user who closes it.

class QObject;

namespace fw {

// Whether a box or a long operation waits now: a modal window or a popup is shown, or the busy
// pump runs.
bool BoxWaits();
// Whether `window` (or the window it is in) was closed under a box and is waiting to be destroyed.
// The frame's slots read such a window as gone.
bool ClosedUnderBox(const QObject* window);

} // namespace fw
