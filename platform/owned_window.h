// The windows the main frame owns (the lists, the train graph, the alert window): each a window of its
// own that the window manager keeps with its owner.
#pragma once

#include <QWidget>

// A window manager learns a window's owner only from a dialog-type window: a plain top-level widget with
// a parent is free-standing there, and falls behind the main frame at the first click on the layout. As
// its owner's transient the window stays above it and is minimised and restored with it; the buttons
// keep it a full window (moved, sized, maximised, closed).
inline constexpr Qt::WindowFlags kOwnedWindowFlags =
    Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// Takes an owned window off the screen so that the layout shows. It is hidden, not minimised: a window
// manager that minimises a transient minimises its owner with it, and the main frame would go too. The
// window stays open; the command that opened it shows it again.
void SetAsideOwnedWindow(QWidget* window);
