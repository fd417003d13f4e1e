// The display routines: which screen area of the layout a changed device
// needs repainted, and the few places painted at once in the background
// colour. The layout window does the drawing (DisplayService, ShellService).
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "store/corvane3_data.h"
#include "store/device_numbers.h"
#include "store/track_codes.h"

namespace {

constexpr int kCellPixels = 16;
constexpr int kScrollUnitPixels = 32;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

}  // namespace

uint32_t Corvane3Data::LayoutBackground() const { return options_.ClassicDisplay != 0 ? kBlack : kWhite; }

namespace {

// The diagonal step from a switch cell towards its diverging track.
TrackCell DivergingStep(int code) {
  TrackCell step;
  step.DX = code == track::kSwitchUpRight || code == track::kSwitchDownRight ? 1 : -1;
  step.DY = code == track::kSwitchUpRight || code == track::kSwitchUpLeft ? -1 : 1;
  return step;
}

}  // namespace

// Calls visit(x, y) for every grid cell a block or a switch occupies: a block's cells from its left end to
// its right end along the track, and the track beyond either end that still carries the block (a diagonal
// from a switch that leads to it); a switch's cell and the cells of its diverging diagonal that carry it
// (half a crossover).
template <class Visit>
void Corvane3Data::WalkDeviceCells(int device, Visit visit) const {
  const auto carries = [&](int x, int y) { return InsideGridCell(x, y) && GridDevice[x * kGridRows + y] == device; };
  if (device::IsBlock(device)) {
    const BlockData& block = blockData_[device];
    // On past an end cell while the track there still carries the block.
    const auto beyond = [&](TrackCell cell, bool right) {
      for (int steps = 0; steps < kGridCells; ++steps) {
        const TrackCell next = right ? GetRightTrackCell(cell) : GetLeftTrackCell(cell);
        if (next.Connection < 1 || next.Connection > 3 || (next.X == cell.X && next.Y == cell.Y) ||
            !carries(next.X, next.Y))
          return;
        visit(next.X, next.Y);
        cell = next;
      }
    };
    TrackCell cell;
    cell.X = block.LeftCellX;
    cell.Y = block.LeftCellY;
    beyond(cell, false);
    // A layout whose track does not lead to the right end stops the walk where the track ends. A loop's
    // joint ends the track at the block's right end cell itself (its code leads nowhere on the grid): that
    // cell is the block's all the same.
    // A joint at the left end does the same there: the end cell's code leads off the row, and the block goes
    // on in the cell beside it.
    const int leftCode =
        InsideGridCell(block.LeftCellX, block.LeftCellY) ? GetGridTrack(block.LeftCellX, block.LeftCellY) : 0;
    const bool leftJoint = block.LeftCellY == block.RightCellY && block.LeftCellX < block.RightCellX &&
                           leftCode >= track::kVertical && leftCode <= track::kVerticalBranch;
    for (int steps = 0; steps < kGridCells; ++steps) {
      visit(cell.X, cell.Y);
      if (cell.X == block.RightCellX && cell.Y == block.RightCellY) return beyond(cell, true);
      if (steps == 0 && leftJoint && carries(cell.X + 1, cell.Y)) {
        ++cell.X;
        continue;
      }
      const TrackCell next = GetRightTrackCell(cell);
      if (next.Connection < 1 || next.Connection > 3 || (next.X == cell.X && next.Y == cell.Y)) {
        if (next.X == block.RightCellX && next.Y == block.RightCellY && carries(next.X, next.Y)) visit(next.X, next.Y);
        return;
      }
      cell = next;
    }
  } else if (device::IsSwitch(device)) {
    const SwitchData& sw = switchData_[device::SwitchIndex(device)];
    visit(sw.CellX, sw.CellY);
    if (!track::IsSwitch(sw.TrackCode)) return;
    const TrackCell step = DivergingStep(sw.TrackCode);
    for (int x = sw.CellX + step.DX, y = sw.CellY + step.DY; carries(x, y); x += step.DX, y += step.DY) visit(x, y);
  }
}

Corvane3Data::WalkedCells Corvane3Data::WalkedDeviceCells(int device) const {
  const int slot = device::IsBlock(device) ? device : kMaxBlocks + device::SwitchIndex(device);
  if (walkedOf_.empty()) walkedOf_.resize(kMaxBlocks + kMaxSwitches);
  WalkedCells& walked = walkedOf_[slot];
  if (walked.Generation != deviceCellsGeneration_) {
    walked.Generation = deviceCellsGeneration_;
    walked.First = static_cast<int32_t>(walkedCells_.size());
    WalkDeviceCells(device, [&](int x, int y) {
      walkedCells_.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    });
    walked.Count = static_cast<int32_t>(walkedCells_.size()) - walked.First;
    walked.FirstRun = static_cast<int32_t>(walkedRuns_.size());
    if (device::IsBlock(device)) {
      // A cell next to the run before it on its row (at either end, as the walk goes left from the left
      // end first) or already in it joins that run.
      for (int32_t i = walked.First; i < walked.First + walked.Count; ++i) {
        const DeviceCell cell = walkedCells_[i];
        if (std::ssize(walkedRuns_) > walked.FirstRun) {
          CellRun& run = walkedRuns_.back();
          if (cell.Y == run.Y && cell.X >= run.X - 1 && cell.X <= run.X + run.Count) {
            if (cell.X == run.X - 1) {
              --run.X;
              ++run.Count;
            } else if (cell.X == run.X + run.Count) {
              ++run.Count;
            }
            continue;
          }
        }
        walkedRuns_.push_back({cell.X, cell.Y, 1});
      }
    }
    walked.RunCount = static_cast<int32_t>(walkedRuns_.size()) - walked.FirstRun;
  }
  return walked;
}

template <class Visit>
void Corvane3Data::ForEachBlockCellRun(int block, Visit visit) const {
  const WalkedCells walked =
      static_cast<size_t>(block) < walkedOf_.size() && walkedOf_[block].Generation == deviceCellsGeneration_
          ? walkedOf_[block]
          : WalkedDeviceCells(block);
  // By index, read afresh each time, as ForEachDeviceCell does.
  for (int32_t i = walked.FirstRun; i < walked.FirstRun + walked.RunCount && i < std::ssize(walkedRuns_); ++i)
    visit(walkedRuns_[i].X, walkedRuns_[i].Y, walkedRuns_[i].Count);
}

// Calls visit(x, y) for every grid cell a device occupies: a block's or a switch's cells as
// WalkDeviceCells finds them, else the device's cell.
template <class Visit>
void Corvane3Data::ForEachDeviceCell(int device, Visit visit) const {
  if (device::IsBlock(device) || device::IsSwitch(device)) {
    const size_t slot = device::IsBlock(device) ? device : kMaxBlocks + device::SwitchIndex(device);
    const WalkedCells walked = slot < walkedOf_.size() && walkedOf_[slot].Generation == deviceCellsGeneration_
                                   ? walkedOf_[slot]
                                   : WalkedDeviceCells(device);
    // By index, read afresh each time: a visit that leads to another device's walk may move the cells.
    for (int32_t i = walked.First; i < walked.First + walked.Count && i < std::ssize(walkedCells_); ++i)
      visit(walkedCells_[i].X, walkedCells_[i].Y);
  } else if (device::IsSignal(device)) {
    const SignalData& signal = signalData_[device::SignalIndex(device)];
    visit(signal.CellX, signal.CellY);
  } else if (device::IsDiamond(device)) {
    const CrossData& cross = crossData_[device::DiamondIndex(device)];
    visit(cross.CellX, cross.CellY);
  }
}

void Corvane3Data::InvalidateDeviceAsked(int device, int erase, int labelLines) {
  if (HoldRepaint()) return;
  if (repaintBatches_ > 0) {
    if (!device::IsDevice(device)) return;
    NoteBatchedAsk(NoteBatched(device), erase, labelLines);
    return;
  }
  RepaintDevice(device, erase != 0, labelLines);
}

void Corvane3Data::FlushRepaints() {
  // Asks that the repaints below may lead to list their devices afresh.
  std::unique_ptr<int[]> devices = std::move(batchedDevices_);
  const int count = std::exchange(batchedCount_, 0);
  for (int i = 0; i < count; ++i) {
    const int device = devices[i];
    const BatchedRepaint noted = batchedRepaints_[device];
    batchedRepaints_[device] = {};
    // A hold begun since the ask repaints the whole layout when it ends; labels are drawn at zoom 1 only.
    if (HoldRepaint()) continue;
    if (noted.StripLines != kNoStrip && ZoomDivisor == 1) ClearLabelStrips(device, noted.StripLines);
    if (noted.Repaint()) RepaintDevice(device, noted.Erase, noted.LabelLines());
  }
  // Kept for the next batch.
  if (!batchedDevices_) batchedDevices_ = std::move(devices);
}

// A device's mark under a repaint batch; its first ask sets it afresh and lists the device.
Corvane3Data::BatchedRepaint& Corvane3Data::NoteBatched(int device) {
  if (!batchedRepaints_ || !batchedDevices_) [[unlikely]]
    return MakeBatchMarks(device);
  BatchedRepaint& mark = batchedRepaints_[device];
  if (!mark.Noted) {
    mark = {};
    mark.Noted = true;
    // A device is listed once while it is noted, and its mark is taken off only as the list it is on is
    // flushed: the list never holds more than every device.
    batchedDevices_[batchedCount_++] = device;
  }
  return mark;
}

// Once for a store, out of line: the asks that note a mark do not pay for the setting up. Notes the device.
[[gnu::noinline]] Corvane3Data::BatchedRepaint& Corvane3Data::MakeBatchMarks(int device) {
  // On the heap: the store is large already and often lives on the stack.
  if (!batchedRepaints_) {
    batchedRepaints_ = std::make_unique<BatchedRepaint[]>(device::kDeviceLimit);
    NoteRepaintState();
  }
  if (!batchedDevices_) batchedDevices_ = std::make_unique_for_overwrite<int[]>(device::kDeviceLimit);
  return NoteBatched(device);
}

void Corvane3Data::RepaintDevice(int device, bool eraseFirst, int labelLines) {
  if (device::IsBlock(device)) {
    // Each track cell with the cell above it, where the train labels are drawn, taller for more label lines
    // (the area of one line lies inside). The cells of a row are one rectangle: the cells' areas overlap
    // their neighbours', so the row's is the same area, on the screen at any zoom as on the grid's edges.
    const int height = labelLines > 1 ? (labelLines - 1) * 10 + 32 : 30;
    ForEachBlockCellRun(
        device, [&](int x, int y, int count) { shell_->InvalidateCellRect(x, y - 1, eraseFirst, 16 * count, height); });
  } else if (device::IsSwitch(device)) {
    ForEachDeviceCell(device, [&](int x, int y) { shell_->InvalidateCellRect(x, y, eraseFirst, 18, 18); });
  } else if (device::IsSignal(device)) {
    ForEachDeviceCell(device, [&](int x, int y) { shell_->InvalidateCellRect(x - 2, y, eraseFirst, 64, 18); });
  } else if (device::IsDiamond(device)) {
    ForEachDeviceCell(device, [&](int x, int y) { shell_->InvalidateCellRect(x - 1, y, eraseFirst, 48, 18); });
  }
}

void Corvane3Data::DrawDevice(int device) {
  ForEachDeviceCell(device, [&](int x, int y) { DrawDeviceCell(x, y); });
}

void Corvane3Data::DrawDeviceCell(int x, int y) {
  const int s = kCellPixels / std::max(1, ZoomDivisor);
  PaintCell(x * s, y * s - 2, x * s + s, y * s + s);
}

void Corvane3Data::PaintCell(int left, int top, int right, int bottom) {
  const ClientPoint scroll = display_->ScrollPosition();
  const int dx = scroll.X * kScrollUnitPixels;
  const int dy = scroll.Y * kScrollUnitPixels;
  display_->FillClientRect(left - dx, top - dy, right - dx, bottom - dy, LayoutBackground());
}

void Corvane3Data::PaintSignal(int signal) {
  if (signal < 0 || signal >= kMaxSignals) {
    ReportIndexError(signal, "Signal", "PaintSignal");
    return;
  }
  if (HoldRepaint()) return;
  const SignalData& data = signalData_[signal];
  const int zoom = std::max(1, ZoomDivisor);
  const int cell = kCellPixels / zoom;
  const ClientPoint scroll = display_->ScrollPosition();
  // The cell beside the signal: to its left for code 21 (drawn one cell to the left), else to its right.
  const int side = data.TrackCode == track::kSignalLeft ? -cell : cell;
  const int left = data.CellX * kCellPixels / zoom - scroll.X * kScrollUnitPixels + side;
  const int top = data.CellY * kCellPixels / zoom - scroll.Y * kScrollUnitPixels;
  display_->FillClientRect(left, top, left + cell, top + 15 / zoom, LayoutBackground());
}

void Corvane3Data::DrawBlockAsked(int block, int labelLines) {
  if (block < 0 || block >= kMaxBlocks) {
    ReportIndexError(block, "Block", "DrawBlock");
    return;
  }
  if (ZoomDivisor != 1) return;  // train labels are drawn at zoom 1 only
  if (HoldRepaint()) return;
  if (repaintBatches_ > 0) {
    // Lines other than 1 clear a second strip, the taller the more lines: the most of them clears all asked.
    int16_t& strip = NoteBatched(block).StripLines;
    if (strip == kNoStrip || strip == 1)
      strip = static_cast<int16_t>(std::clamp(labelLines, -1, int{INT16_MAX}));
    else if (labelLines != 1)
      strip = static_cast<int16_t>(std::clamp(labelLines, +strip, int{INT16_MAX}));
    return;
  }
  ClearLabelStrips(block, labelLines);
}

void Corvane3Data::ClearLabelStrips(int block, int labelLines) {
  const BlockStatus& status = blockStatus_[block];
  const ClientPoint scroll = display_->ScrollPosition();
  const int centre = status.RightLabelX * kCellPixels - kCellPixels - scroll.X * kScrollUnitPixels;
  const int row = status.RightLabelY * kCellPixels - scroll.Y * kScrollUnitPixels;
  const uint32_t background = LayoutBackground();
  auto clear = [&](int top, int bottom) {
    display_->FillClientRect(centre - 31, top, centre + 31, bottom, background);
    display_->InvalidateClientRect(centre - 31, top, centre + 31, bottom, false);
  };
  clear(row - 9, row);
  // A main block also carries labels below the track, one more line per further train. Most clearings are of
  // one line: only a wider one asks whether the block is a main block.
  if (labelLines != 1 && blockTrack_[block].PassThrough == 0) {
    clear(row - 9 + 24, row + 24 + std::max(0, labelLines - 1) * 10);
  }
}

void Corvane3Data::RefreshCursor() { display_->PostMouseMove(display_->CursorPosition()); }
