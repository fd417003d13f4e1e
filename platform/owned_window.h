// The windows the main frame owns (the lists, the train graph, the alert window): each a window of its
// own that the window manager keeps with its owner.
#pragma once

#include <QRect>
#include <QWidget>

// A window manager learns a window's owner only from a dialog-type window: a plain top-level widget with
// a parent is free-standing there, and falls behind the main frame at the first click on the layout. As
// its owner's transient the window stays above it and is minimised and restored with it; the buttons
// keep it a full window (moved, sized, maximised, closed).
inline constexpr Qt::WindowFlags kOwnedWindowFlags =
    Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// Whether a widget is such an owned window (a dialog of the program's own is not).
bool IsOwnedWindow(const QWidget* widget);

// Takes an owned window off the screen so that the layout shows. It is hidden, not minimised: a window
// manager that minimises a transient minimises its owner with it, and the main frame would go too. The
// window stays open, and keeps the place the user gave it: the command that opened it shows it there again
// (left to itself, a window manager would place it afresh, most often over the middle of its owner).
void SetAsideOwnedWindow(QWidget* window);

// Sets aside every shown owned window that covers any of `area` (screen pixels); true when one went.
bool SetAsideOwnedWindowsOver(const QRect& area);

// Places a new owned window that has no place of its own yet on the screen below its owner's menu and bars
// (the top of `keepClear`, screen pixels) and above its status bar where that leaves room, or, when the owner
// (`ownerFrame`) leaves room, above or beside it; made smaller when no room holds it: a title bar lower and to the
// right of the new windows already there, none over another's title bar where the screen has room (made lower for that,
// if need be, down to a third of its height; else over as few as may be), so that each can be read and grabbed; and
// clear of the middle of `keepClear`, where the layout shows what is found, where the screen has room for that. A
// window manager left to place it puts it over that middle.
void PlaceClearOfMiddle(QWidget* window, const QRect& keepClear, const QRect& ownerFrame = QRect());

// PlaceClearOfMiddle over the owner's central widget (the layout under the main frame), or over the owner.
void PlaceNewOwnedWindow(QWidget* window);

// Whether a window still stands where the program placed it, at the size it gave it: no place the user chose.
bool PlacedByTheProgram(const QWidget* window);

// The window's place and size as it shows, or as it stood when it was set aside.
QRect ShownGeometry(const QWidget* window);

// The window's size, or the size it had before it was made to fit the screen while it keeps that size.
QSize OwnSize(const QWidget* window);

// The window has a place of its own (restored from the user's): it is no longer the program's.
void ForgetProgramPlace(QWidget* window);

// Restores a window at `place` (its own rectangle, on a screen): it stands at that place, made smaller where
// the screen ends before its frame does (down to the least size its layout holds it to), for a window manager
// pushes a window that runs off the screen back onto it, over the owner's bars perhaps, and that place would
// then be saved as the user's. Its own size is kept for the place saved as it closes.
void RestoreOwnedWindow(QWidget* window, const QRect& place);

// A place restored from the saved ones (an earlier version saved the program's own) that lies over the
// owner's menu and bars, or (with `titlesToo`) over the title of a window open, is given up for a new place
// clear of them.
void KeepRestoredPlaceClear(QWidget* window, bool titlesToo = true);

// Where a window of `size` asked to open with its frame at `at`, over the layout (`area`, the main window's
// central widget), stands instead: its title bar below the main window's menu and bars (a window kept above
// its owner would hide them) and on the screen, up from the screen's bottom only as far as the bars.
QPoint KeptBelowTheBars(const QWidget* area, QPoint at, QSize size);
