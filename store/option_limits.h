// What the random-event parameter dialogs, the alert options dialog, the option
// menus and the windows write. The settings files hold nothing else: a value
// beyond them was edited by hand or written by other software, and neither the
// engine nor a window must ever take it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "store/records.h"

inline constexpr int kMostPerThousand = 1000;       // switch and signal failures, detector alarms
inline constexpr int kMostPercent = 100;            // every percentage and deviation
inline constexpr int kMostMaintainerMinutes = 999;  // three digits, no bound of its own
inline constexpr int kMostBells = 9;                // one digit
inline constexpr uint16_t kNoBells = 65535;         // "none", kept as stored by the dialog
inline constexpr int kMostLateMinutes = 99;         // two digits
inline constexpr int kSequenceNumbers = 10000;      // message sequence numbers run 0-9999, then from 0 again
inline constexpr int kMostColumnWidth = 1000;       // a list column's saved width, in pixels
inline constexpr int kLeastOSSpacing = 30;          // the train graph's spacings: four digits, at least these
inline constexpr int kLeastHourSpacing = 50;
inline constexpr int kMostSpacing = 9999;
// The active train list's sort orders as the options keep them.
inline constexpr int kTrainSortById = 0;
inline constexpr int kTrainSortByStatus = 3;
inline constexpr int kTrainSortByEta = 4;
// A saved window rectangle lies in the coordinate space of the X display (16-bit signed), as every place
// and size read back from a window does; beyond it a rectangle's arithmetic could overflow.
inline constexpr int kLeastWindowCoordinate = -32768;
inline constexpr int kMostWindowCoordinate = 32767;

// Each value beyond what the program writes (a hand-edited file, another program's) gives way alone to its
// value in `fallback`, the defaults: every other value is kept. Each returns how many values gave way.
int MendRandomData(RandomData& random, const RandomData& fallback);
int MendAlertData(AlertData& alerts, const AlertData& fallback);
int MendOptionData(OptionData& options, const OptionData& fallback);

inline bool WindowSizeFits(const WindowSize& rect) {
  for (const int32_t value : {rect.Left, rect.Top, rect.Right, rect.Bottom})
    if (value < kLeastWindowCoordinate || value > kMostWindowCoordinate) return false;
  return true;
}
