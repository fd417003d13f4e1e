// The dispatcher's clicks on the layout and the commands of its pop-up menus:
// the window finds the device under the click and picks the operation; the
// operations themselves are the engine's.
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "dialogs/property_displays.h"
#include "lists/ctc_permit_list.h"
#include "resources/layout_popup_ids.h"
#include "shell/corvane3_window.h"
#include "shell/layout_hover.h"
#include "shell/layout_popup.h"
#include "shell/train_lists.h"
#include "store/device_numbers.h"
#include "store/operating_mode.h"
#include "store/stop_status.h"

namespace {

// Added to SimClock to give the crew's throw time. The message in CmCrewThrowSwitch says 5
// minutes, so the two must be kept in step.
constexpr int kCrewThrowSeconds = 300;

// Locals are called `device`; the numbering's namespace goes by this name here.
namespace devices = device;

using devices::IsBlock;
using devices::IsDiamond;
using devices::IsSwitch;
// Counts only location place numbers for the first kMaxLocations locations.
bool IsLocation(int number) { return devices::IsLocationPlace(number, kMaxLocations); }
// A signal, also as the second cell of its picture.
bool IsSignal(int number) { return devices::IsSignalCell(number); }
// Maps either cell of a signal's picture to the same signal index.
int SignalIndex(int number) { return devices::SignalIndexOfCell(number); }

// The cell a jump to a block shows: its left (or top) end.
layout::Cell HomeCell(const BlockData& block) { return {block.LeftCellX, block.LeftCellY}; }

}  // namespace

// The menu is deleted through the QPointer, and the engine's stop status is cleared only when a
// menu was still open. Without a menu, the stop status is left as it is.
void TCorvane3Window::DropPopupMenu() {
  if (PopupMenu.isNull()) return;
  delete PopupMenu.data();
  engine_.ClearStopStatus();
}

void TCorvane3Window::ShowPopup(const std::vector<PopupItem>& items, QPoint point) {
  // The menu's chosen id goes to PopupCommand, and the viewport point is converted to screen
  // coordinates for the menu.
  PopupMenu = ShowPopupMenu(this, items, viewport()->mapToGlobal(point), [this](int id) { PopupCommand(id); });
}

void TCorvane3Window::EvLButtonDown(QPoint point) {
  RunState& run = store_.Run;
  DropPopupMenu();
  EndRefusalFlash();
  const layout::View view = CurrentView();
  const std::optional<layout::Cell> cell = view.WindowToCell(point.x(), point.y());
  int device = -1;
  // Cells beyond the used layout extent leave device at -1, so the click falls through to edge
  // scrolling.
  if (cell && cell->Column <= LayoutExtentX && cell->Row <= LayoutExtentY)
    device = store_.GetGridDevice(cell->Column, cell->Row);
  const bool playback = store_.OperatingMode == operating_mode::kPlayback;

  if (IsSwitch(device)) {
    if (playback) {
      store_.ShowMessage("You cannot change switch positions in playback mode", MessageIcon::Information);
      return;
    }
    // Switch clicks are rejected in playback mode. Otherwise the switch is thrown and any pending
    // entrance is cleared.
    engine_.ThrowSwitch(device, 0, 0, kScreenRequest);
    ClearEntranceSelection();
    return;
  }
  if (IsSignal(device)) {
    if (playback) {
      store_.ShowMessage("You cannot change signal conditions in playback mode", MessageIcon::Information);
      return;
    }
    const int signal = SignalIndex(device);
    PopupTarget = run.PopupSignal = devices::SignalNumber(signal);
    // On a left click a pending route entrance is completed before a pending stack entrance, while
    // a right click checks the stack first. With neither pending, the signal is cleared.
    if (run.PendingRouteEntrance != -1) {
      const int entrance = run.PendingRouteEntrance;
      engine_.CreateRoute(entrance, signal);
      run.PendingRouteEntrance = -1;
    } else if (run.PendingStackEntrance != -1) {
      const int entrance = run.PendingStackEntrance;
      engine_.AddStackCommand(entrance, signal);
      run.PendingStackEntrance = -1;
    } else {
      engine_.ClearSignal(device, 0, kScreenRequest);
    }
    return;
  }
  // Reached only for non-signal clicks, so any pending route or stack entrance is dropped and its
  // marks removed.
  ClearEntranceSelection();
  if (IsBlock(device)) {
    run.PendingRouteEntrance = -1;
    const BlockData block = store_.GetBlockData(device);
    // The left link is followed first when both ends are linked, and a linked block never scrolls
    // at the edge.
    if (block.LeftLinked == 1) return JumpToLinkedBlock(device, true);
    if (block.RightLinked == 1) return JumpToLinkedBlock(device, false);
  }
  ScrollAtEdge(point);
}

void TCorvane3Window::JumpToLinkedBlock(int block, bool left) {
  const BlockData data = store_.GetBlockData(block);
  const int neighbour = left ? data.LeftNeighbour : data.RightNeighbour;
  // When the neighbour is not a block, the jump does nothing.
  if (!IsBlock(neighbour)) return;  // a link leads only to a block drawn elsewhere
  const layout::Cell home = HomeCell(store_.GetBlockData(neighbour));
  ScrollToCell(home.Column, home.Row);
}

void TCorvane3Window::ScrollAtEdge(QPoint point) {
  // The EdgeZone member holds one of EdgeZone's codes, and 0 means no scroll.
  if (EdgeZone == 0) return;
  const layout::View view = CurrentView();
  const QRect clip = viewport()->rect();
  // Half the viewport in scroll units, plus one, so even a viewport narrower than two units still
  // moves.
  const int halfWidth = (clip.width() / 2) / layout::kScrollUnit + 1;
  const int halfHeight = (clip.height() / 2) / layout::kScrollUnit + 1;
  int x = view.ScrollX, y = view.ScrollY;
  switch (EdgeZone) {
    case 1:
      x -= halfWidth;
      break;
    case 2:
      x += halfWidth;
      break;
    case 3:
      y += halfHeight;
      break;
    case 4:
      y -= halfHeight;
      break;
    case 5:  // the next strip of the layout below, from its left end
      x = 0;
      // Zones 5 and 6 move seven rows, clamped to the vertical range, and reset the column to the
      // strip's start or end.
      y = std::min(y + 7, view.RangeY);
      break;
    case 6:  // the strip above, from its right end
      x = view.RangeX;
      y = std::max(y - 7, 0);
      break;
    default:
      return;
  }
  ScrollTo(x, y);
  RememberView();
  // The view is saved and a mouse move is posted at the same point, so the window reacts to the
  // pointer at the new scroll position.
  PostMouseMove({point.x(), point.y()});
}

void TCorvane3Window::EvRButtonDown(QPoint point) {
  RunState& run = store_.Run;
  DropPopupMenu();
  EndRefusalFlash();
  const layout::View view = CurrentView();
  // Beyond the used layout the last column or row is taken.
  const std::optional<layout::Cell> cell = view.WindowToCellUpTo(point.x(), point.y(), {LayoutExtentX, LayoutExtentY});
  if (!cell) return;
  const int column = cell->Column, row = cell->Row;
  ClickedColumn = column;
  ClickedRow = row;
  // DeviceAt is used here, unlike the left click, so a location placed on the cell is found.
  const int device = hover::DeviceAt(store_, column, row);

  if (IsBlock(device)) {
    ClearEntranceSelection();
    PopupTarget = run.PopupBlock = device;
    // A block with no menu opens its property sheet directly.
    if (!popup::BlockHasMenu(engine_, device)) return CmBlockProperties();
    run.SelectedTrain = -1;
    const popup::Menu menu = popup::BlockMenu(engine_, device);
    run.PopupTrains.fill(-1);
    // The train slots are reset to -1 before the menu's trains are copied in. The copy assumes
    // menu.Trains fits in PopupTrains.
    std::copy(menu.Trains.begin(), menu.Trains.end(), run.PopupTrains.begin());
    return ShowPopup(menu.Items, point);
  }
  if (IsSwitch(device)) {
    ClearEntranceSelection();
    PopupTarget = device;
    const popup::Menu menu = popup::SwitchMenu(engine_, devices::SwitchIndex(device));
    // An empty switch menu opens the switch dialog instead.
    if (menu.Items.empty()) return CmSwitchProperties();
    return ShowPopup(menu.Items, point);
  }
  if (IsDiamond(device) || IsLocation(device)) {
    ClearEntranceSelection();
    if (IsLocation(device)) OpenArrivalList(store_, devices::LocationIndex(device), this);
    return;
  }
  if (IsSignal(device)) {
    const int32_t mode = store_.OperatingMode;
    // Signal menus are available only in simulation and recording modes, and clicks in other modes
    // are ignored.
    if (mode != operating_mode::kSimulation && mode != operating_mode::kRecording) return;
    const int signal = SignalIndex(device);
    PopupTarget = run.PopupSignal = devices::SignalNumber(signal);
    if (run.PendingStackEntrance != -1) {
      const int entrance = run.PendingStackEntrance;
      engine_.AddStackCommand(entrance, signal);
      run.PendingStackEntrance = -1;
      // Completing a stack command redraws the signal's number, while completing a route does not
      // redraw it here.
      store_.InvalidateDevice(PopupTarget, 0, 1);
    } else if (run.PendingRouteEntrance != -1) {
      const int entrance = run.PendingRouteEntrance;
      engine_.CreateRoute(entrance, signal);
      run.PendingRouteEntrance = -1;
    } else {
      ShowPopup(popup::SignalMenu(engine_, signal).Items, point);
    }
    return;
  }
  // No device: the other zoom, centred on the clicked cell.
  SetZoom(store_.ZoomDivisor == 1 ? 2 : 1);
  // The view is centred on the clicked cell after the zoom change, then saved and repainted.
  ScrollToCell(column, row);
  RememberView();
  RepaintLayout();
}

void TCorvane3Window::ClearEntranceSelection() {
  RunState& run = store_.Run;
  // A selection index outside the signal records skips the unmarking, but it is still reset to -1.
  for (int32_t* selection : {&run.PendingRouteEntrance, &run.PendingStackEntrance}) {
    if (*selection == -1) continue;
    const int signal = *selection;
    if (signal >= 0 && signal < kMaxSignals) {
      SignalStatus status = store_.GetSignalStatus(signal);
      status.Highlight = status.Highlight2 = 0;
      store_.UpdateSignalStatus(signal, status);
      store_.InvalidateDevice(devices::SignalNumber(signal), 0, 1);
      // A device that refused since flashes on: only the signal's flash ends here.
      if (run.SelectedDevice == devices::SignalNumber(signal)) run.SelectedDevice = -1;
    }
    *selection = -1;
  }
}

void TCorvane3Window::PopupCommand(int id) {
  // Whatever dialog or box the command opens, the clock holds until the command is done.
  StopStatusGuard hold(store_);
  // An id with no handler does nothing, and the clock hold is released when the function returns.
  if (const popup::Handler handler = popup::HandlerFor(engine_, id)) handler(*this, id);
}

void TCorvane3Window::CmBlockProperties() {
  // The target is checked first because PopupTarget may hold a switch or signal number from an
  // earlier menu.
  if (!IsBlock(PopupTarget)) return;
  StopStatusGuard hold(store_);
  TBlockSheet sheet(this, store_, PopupTarget);
  sheet.exec();
}

void TCorvane3Window::CmFleet() {
  // Turning the cell into an index and back gives the signal's own number, even when the second
  // cell of its picture was clicked.
  if (IsSignal(PopupTarget)) engine_.FleetSignal(devices::SignalNumber(SignalIndex(PopupTarget)), kScreenRequest);
}

namespace {
// Makes the signal the pending entrance of a route or a stack command: it shows its marks and flashes
// until the next signal click completes it.
void ChooseEntrance(Engine& engine, int target, int32_t& selection) {
  if (!IsSignal(target)) return;
  Corvane3Data& store = engine.Store();
  // Any running flash is ended before the new entrance is marked, and SelectedDevice then makes
  // this signal flash.
  engine.EndFlash(true);
  const int signal = SignalIndex(target);
  selection = signal;
  SignalStatus status = store.GetSignalStatus(signal);
  status.Highlight = status.Highlight2 = 1;
  store.UpdateSignalStatus(signal, status);
  store.InvalidateDevice(devices::SignalNumber(signal), 0, 1);
  store.Run.SelectedDevice = devices::SignalNumber(signal);
}
}  // namespace

// Marks the signal as a route entrance, which the next signal click completes.
void TCorvane3Window::CmEntranceSignal() { ChooseEntrance(engine_, PopupTarget, store_.Run.PendingRouteEntrance); }
void TCorvane3Window::CmPlatformTrains() { OpenPlatformListOfBlock(store_, PopupTarget, this); }

void TCorvane3Window::CmIssueBlockPermit() {
  // Passing -1 as the fourth argument opens the permit dialog for the target block.
  if (IsBlock(PopupTarget)) RunCTCPermitDialog(store_, engine_, this, -1, PopupTarget);
}

// Marks the signal as a stack-command entrance, which the next signal click completes.
void TCorvane3Window::CmAddStackCommand() { ChooseEntrance(engine_, PopupTarget, store_.Run.PendingStackEntrance); }

void TCorvane3Window::CmFindBlockLeft() {
  if (IsBlock(PopupTarget)) JumpToLinkedBlock(PopupTarget, true);
}
void TCorvane3Window::CmFindBlockRight() {
  if (IsBlock(PopupTarget)) JumpToLinkedBlock(PopupTarget, false);
}

void TCorvane3Window::CmSwitchProperties() {
  // The index is also checked against the switch records, so a switch-range number past
  // kMaxSwitches opens nothing.
  if (!IsSwitch(PopupTarget) || devices::SwitchIndex(PopupTarget) >= kMaxSwitches) return;
  StopStatusGuard hold(store_);
  TSwitchDialog dialog(this, store_, devices::SwitchIndex(PopupTarget));
  dialog.exec();
}

void TCorvane3Window::CmCrewThrowSwitch() {
  if (!IsSwitch(PopupTarget) || devices::SwitchIndex(PopupTarget) >= kMaxSwitches) return;
  const int index = devices::SwitchIndex(PopupTarget);
  SwitchStatus status = store_.GetSwitchStatus(index);
  // Sets the crew's throw time from the simulated clock, and the status is written back after the
  // message is shown.
  status.CrewThrowTime = store_.SimClock + kCrewThrowSeconds;
  store_.ShowMessage("Crew will throw switch in 5 minutes.", MessageIcon::Information);
  store_.UpdateSwitchStatus(index, status);
}
