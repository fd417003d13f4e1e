// Whether a test's fake shell was asked to draw the cell beside a signal where its count of stack commands stands.
#pragma once

#include "store/corvane3_data.h"
#include "store/track_codes.h"
#include "tests/support/fake_services.h"

// The count stands in the cell beside the entrance, on the side the signal's line points away from. A redraw is
// asked in cells for its corner and in pixels (16 a cell) for its size.
inline bool StackCountCellRedrawn(const Corvane3Data& store, const FakeShellService& shell, int signal) {
  const SignalData data = store.GetSignalData(signal);
  const int column = track::SignalDirection(data.TrackCode) == 1 ? data.CellX - 1 : data.CellX + 1;
  for (const auto& r : shell.Invalidated)
    if (r.X * 16 <= column * 16 && column * 16 + 16 <= r.X * 16 + r.Width && r.Y * 16 <= data.CellY * 16 &&
        data.CellY * 16 + 16 <= r.Y * 16 + r.Height)
      return true;
  return false;
}
