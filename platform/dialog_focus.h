// How a dialog of the program takes the keyboard when it opens, as a desktop
// dialog does: the focus in its first field (the first text field that takes
// typing, drop list or list box, as the dialog reads) unless the dialog chose a field
// itself, and that field's text selected, so that what is typed at once
// replaces the value shown rather than joining it.
#pragma once

class QObject;
class QWidget;

// Puts the rule on every dialog of the program's own (Qt's standard dialogs keep theirs) from now on.
// The filter lives as long as `owner`.
void OpenDialogsOnTheirFirstField(QObject* owner);

// The first field of the window or page as it reads (top row first, left to right) among those shown,
// enabled and taking typing or a choice; null when it has none.
QWidget* FirstField(const QWidget* within);
// Gives the field the focus with its text selected.
void FocusField(QWidget* field);

// A window manager cuts a title its dialog is too narrow for ("Start Time a...ay Selection"): from now on every
// dialog of the program's own, and every message box, opens at least as wide as its title in bold with a title
// bar's icon and buttons beside it (where the screen has room). The filter lives as long as `owner`.
void OpenDialogsWideEnoughForTheirTitles(QObject* owner);
// That width for a window's title.
int TitleBarWidth(const QWidget* window);
