#pragma once
// A top-level window's title bar kept on a screen: the window is placed so that the window
// manager's frame around it (not only its client area) lies on one of the screens.

#include "app/framework/WindowPlacement.h"

class QWidget;

namespace fw {

// Where `client` (a client rectangle for `window`) goes so that the frame lies whole on the
// screen that holds the most of it (else the primary one), as far as the frame is known now:
// before the window manager has framed the window the margins are not known, and only the client
// rectangle is fitted.
PlacementRect FitFrameOnScreensNow(const QWidget& window, PlacementRect client);

// Once the window manager has framed `window` (it is first shown on the screen after this call),
// a frame that does not lie on a screen is moved onto one, unless the window is maximised,
// minimised or full screen by then (the window manager placed it).
void KeepFrameOnScreenWhenShown(QWidget* window);

// A top-level window restored to a stored client rectangle: put there as far as the frame is
// known now, and kept on a screen once the window manager has framed it.
void PlaceFrameOnScreens(QWidget& window, PlacementRect client);

} // namespace fw
