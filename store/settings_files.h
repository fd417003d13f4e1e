// The settings files: the option and window-column files in the program
// folder, and the territory settings file beside the track file.
#pragma once

#include <string>
#include <string_view>

#include "store/records.h"

class Corvane3Data;

// What a fresh window-column file holds: a window's saved rectangle, and a column's width (0 for a
// column the tables give none).
WindowSize DefaultWindowSize(int index);
uint32_t DefaultColumnSize(int list, int column);

// The window-column table holds widths alone, and a width alone cannot tell a column the user narrowed (which
// the program must never widen) from one the program may widen. Save Column Widths therefore marks, in a
// list's last column slot, which of its first kMarkedColumns columns the user narrowed; a list that shows
// columns into that slot, and a file saved by an earlier build, carry no mark.
inline constexpr int kNarrowedMarkSlot = 101;  // the last of the table's 102 columns
inline constexpr int kMarkedColumns = 16;
inline constexpr uint32_t kNarrowedMark = 0x4E520000u;
inline constexpr bool IsNarrowedMark(uint32_t slot) { return (slot & 0xFFFF0000u) == kNarrowedMark; }

// The window-column table holds a window's rectangle alone, and an earlier build saved there the places the
// program chose as well as those the user chose; a place the program chose over the main window's bars is given
// up as the window opens, one the user chose is kept. So each place the user chose is marked, in a column list
// that no list uses, at its rectangle slot: the mark with a digest of the rectangle saved. A rectangle with no
// mark, or one written since by an earlier build (which keeps the marks as it read them), is not known as the
// user's.
inline constexpr int kUserPlaceList = 22;
inline constexpr uint32_t kUserPlaceMark = 0x55500000u;
inline constexpr bool IsUserPlaceMark(uint32_t slot) { return (slot & 0xFFFF0000u) == kUserPlaceMark; }
// The mark of a place the user chose, saved as `place`.
uint32_t UserPlaceMark(const WindowSize& place);

class SettingsFiles {
 public:
  explicit SettingsFiles(Corvane3Data& store) : store_(store) {}

  // Results: 0 done, 1 not a settings file or damaged (the defaults stand), 3 cannot be opened or created.
  int LoadOptions();
  int SaveOptions();
  int LoadWindowColumns();
  int SaveWindowColumns();
  int LoadTerritory(std::string_view trackPath);
  int SaveTerritory();
  // The territory settings file of the loaded track file; empty when its name has no '.'.
  std::string TerritoryPath() const;

 private:
  Corvane3Data& store_;
};
