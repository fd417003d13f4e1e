// Device numbering, switch geometry and occupancy codes shared by the
// interlocking files.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "store/device_numbers.h"
#include "store/records.h"
#include "store/status_codes.h"
#include "store/track_codes.h"

namespace interlocking {

using device::kDiamondBase;
using device::kSignalBase;
using device::kSwitchBase;

using device::IsBlock;
using device::IsDiamond;
using device::IsSignal;
using device::IsSwitch;
// What a path walk can enter: blocks, switches and diamonds.
inline bool IsPathDevice(int device) { return IsBlock(device) || IsSwitch(device) || IsDiamond(device); }

// The track code of a block end or diamond cell; a cell outside the grid (a
// damaged record) reads as empty track.
inline int CellCode(const Corvane3Data& store, int x, int y) {
  if (x < 0 || x >= kGridColumns || y < 0 || y >= kGridRows) return 0;
  return store.GetGridTrack(x, y);
}

// Entered from `previous`, a block is run away from the end the walk came in
// by: 1 from its left neighbour, 0 from its right one. A block whose two ends
// meet the same device, or neither, cannot tell: the walk keeps `d`.
inline int AwayFromEntry(const BlockTrack& block, int previous, int d) {
  const bool fromLeft = previous == block.LeftNeighbour;
  if (fromLeft == (previous == block.RightNeighbour)) return d;
  return fromLeft ? 1 : 0;
}

// The last block or diamond a walk has met: the last block listed (whichever
// way the walk runs there), a diamond, or none. Its cells' codes are read only
// where a loop's end may lie.
struct LastEnd {
  int Device = -1;
  int Before = -1;  // while Device is a diamond: the block met before it, -1 none
  // The code at the right end of the block, or the diamond's cell; -1 none.
  int Code(const Corvane3Data& store) const {
    if (IsBlock(Device)) {
      const BlockData& block = store.BlockDataRef(Device);
      return CellCode(store, block.RightCellX, block.RightCellY);
    }
    if (IsDiamond(Device)) {
      const CrossData& cross = store.CrossDataRef(Device - kDiamondBase);
      return CellCode(store, cross.CellX, cross.CellY);
    }
    return -1;
  }
  // The code at the left end of the block; for a diamond its cell's, as at the right end.
  int LeftCode(const Corvane3Data& store) const {
    if (!IsBlock(Device)) return Code(store);
    const BlockData& block = store.BlockDataRef(Device);
    return CellCode(store, block.LeftCellX, block.LeftCellY);
  }
};

// The walk has come round a loop's end into `block` when the last block (or
// diamond) met and this block carry a loop's pair of end codes: the vertical
// piece (15, or a diamond's crossing line of code 30) on one, the piece that
// turns into it (16 or 17) on the other. Either end of either block may carry
// them: a joint of right ends (15 with 16), of a right end with a left end (15
// with 17), or of left ends, crossed either way. Asked only where the walk
// enters a block from the neighbour ahead of it, which no territory without a
// loop has.
inline bool CrossesLoopEnd(const Corvane3Data& store, const BlockData& block, const LastEnd& last) {
  using namespace track;
  const int q[2] = {last.LeftCode(store), last.Code(store)};
  const int t[2] = {CellCode(store, block.LeftCellX, block.LeftCellY),
                    CellCode(store, block.RightCellX, block.RightCellY)};
  auto any = [](const int(&codes)[2], auto test) { return test(codes[0]) || test(codes[1]); };
  auto vertical = [](int code) { return code == kVertical || code == kDiamondVertical; };
  auto turning = [](int code) { return code == kVerticalIntoDiagonal || code == kVerticalBranch; };
  if ((any(q, vertical) && any(t, turning)) || (any(q, turning) && any(t, [](int c) { return c == kVertical; })))
    return true;
  // A diamond's crossing line and the turning piece of the block before it: the pair was crossed on the
  // way onto the diamond.
  if (!IsDiamond(last.Device) || q[1] != kDiamondVertical || !IsBlock(last.Before)) return false;
  const LastEnd before{last.Before};
  return turning(before.LeftCode(store)) || turning(before.Code(store));
}

// A block marked to reverse paths: the walks over the switches as they lie take
// the mark's -1 only; the crew walk any mark.
inline bool MarkedToReverse(const Corvane3Data& store, int device, bool anyMark) {
  if (!IsBlock(device)) return false;
  const uint8_t mark = store.BlockStatusRef(device).ReversesPath;
  return anyMark ? mark != 0 : mark == 0xFF;
}

// The direction a walk heading `d` runs in `block` (device `current`), which it
// enters from `previous`. It turns where it comes round the end of a loop: at a
// loop's end codes, or at a joint where two blocks meet end to end the same way
// (it enters from the neighbour that lies ahead of it) and either block is
// marked to reverse paths. The direction is settled as the block is listed:
// what it is listed with is the way a train runs there. The block's right end
// becomes the last end met.
int TurnAtLoop(const Corvane3Data& store, int current, const BlockTrack& block, int previous, const LastEnd& last,
               int d, bool anyMark);
inline int EnterBlock(const Corvane3Data& store, int current, const BlockTrack& block, int previous, LastEnd& last,
                      int d, bool anyMark = false) {
  const LastEnd before = last;
  last.Device = current;
  // Entered from the neighbour behind it and from no other end, a block is run the way the walk heads: no loop
  // rule can turn it.
  const int behind = d == 1 ? block.LeftNeighbour : block.RightNeighbour;
  const int ahead = d == 1 ? block.RightNeighbour : block.LeftNeighbour;
  if (previous == behind && previous != ahead) [[likely]]
    return d;
  return TurnAtLoop(store, current, block, previous, before, d, anyMark);
}

// The end a walk starting at `start` begins with: a block's right end, a
// diamond's cell; none for a switch.
inline LastEnd StartEnd(int start) { return {IsBlock(start) || IsDiamond(start) ? start : -1}; }

// The first step of the trace from block `start` heading `d`, where it lists
// the start's neighbour block: that block, with `d` set to the way the walk
// runs in it; -1 (and `d` as it was) when the neighbour is no block.
inline int FirstBlockStep(const Corvane3Data& store, int start, int& d) {
  const BlockTrack& from = store.BlockTrackRef(start);
  const int next = d == 1 ? from.RightNeighbour : from.LeftNeighbour;
  if (!IsBlock(next)) return -1;
  LastEnd last = StartEnd(start);
  d = EnterBlock(store, next, store.BlockTrackRef(next), start, last, d);
  return next;
}

// Occupancy codes for a move in direction d (0 left, 1 right).
inline int ClearedCode(int d) { return occupancy::Cleared(d); }
inline int OccupiedCode(int d) { return occupancy::Occupied(d); }
inline int RunningTimeCode(int d) { return occupancy::RunningTime(d); }

using track::DivergesLeft;
using track::DivergesRight;

// The leg a switch is left by, moving in direction d with the switch lying in
// `reversed`. Legs 0 and 1 are on the left, 2 and 3 on the right; 1-3 is the
// straight route.
inline int SwitchExitLeg(const SwitchData& data, int code, bool reversed, int d) {
  if (d == 1) return reversed && DivergesRight(code) ? data.Legs[2] : data.Legs[3];
  return reversed && DivergesLeft(code) ? data.Legs[0] : data.Legs[1];
}

// Entering a switch from `from` in direction d while it lies against the move.
inline bool SwitchRefusesEntry(const SwitchData& data, int code, bool reversed, int from, int d) {
  if (d == 1) return reversed ? DivergesLeft(code) && from != data.Legs[0] : from != data.Legs[1];
  return reversed ? DivergesRight(code) && from != data.Legs[2] : from != data.Legs[3];
}

// The leg on the entry side that the switch joins in the given position.
inline bool SwitchJoinsEntry(const SwitchData& data, int code, bool reversed, int from, int d) {
  if (d == 1) return from == (reversed && DivergesLeft(code) ? data.Legs[0] : data.Legs[1]);
  return from == (reversed && DivergesRight(code) ? data.Legs[2] : data.Legs[3]);
}

// A switch whose diverging leg lies ahead of a move in direction d.
inline bool SwitchFacesMove(int code, int d) { return d == 1 ? DivergesRight(code) : DivergesLeft(code); }

// The diamond leg paired with `from` (0 with 1, 2 with 3), -1 when `from` is no leg.
inline int DiamondExitLeg(const CrossData& data, int from) {
  if (from < 0) return -1;
  for (int leg = 0; leg < 4; ++leg)
    if (data.Legs[leg] == from) return data.Legs[leg ^ 1];
  return -1;
}

// A path walk crossing a diamond from `previous`: heading right off a loop end
// (last end code 16 or 17) onto a diamond cell of code 30 turns it left, and
// the diamond's cell becomes the last end. Returns the leg it leaves by, -1
// none.
inline int WalkOverDiamond(const Corvane3Data& store, const CrossData& cross, int current, int previous, LastEnd& last,
                           int& d) {
  if (d == 1 && CellCode(store, cross.CellX, cross.CellY) == track::kDiamondVertical) {
    const int q = last.Code(store);
    if (q == track::kVerticalIntoDiagonal || q == track::kVerticalBranch) d = 0;
  }
  last.Before = last.Device;
  last.Device = current;
  return DiamondExitLeg(cross, previous);
}

}  // namespace interlocking

namespace interlocking {

// A message box of the interlocking; the run pauses while it is open.
MessageResult ShowPaused(Engine& engine, const std::string& text, MessageIcon icon, MessageButtons buttons);

// One draw of the halving random index after reseeding from the wall clock:
// a value 0..n-1 and its band 0..10.
struct HalvingDraw {
  int Value;
  int Band;
};
HalvingDraw ReseedAndDraw(Engine& engine, int n);

// When a maintainer called now will have repaired a device (SimClock seconds).
int32_t MaintainerFixTime(Engine& engine);
// "Maintainer will fix by %02d:%02d." for that time.
std::string MaintainerFixText(int32_t fixTime);

// A failed switch or signal with no maintainer on the way: from the screen the
// dispatcher is asked `question` and told the fix time when one is called; any
// other request calls one at once.
template <class DeviceStatus>
void OfferMaintainer(Engine& engine, DeviceStatus& status, bool screen, const char* question) {
  const bool call =
      !screen || ShowPaused(engine, question, MessageIcon::Question, MessageButtons::YesNo) == MessageResult::Yes;
  if (!call) return;
  status.MaintainerFixTime = MaintainerFixTime(engine);
  status.MaintainerCalled = 1;
  if (screen) ShowPaused(engine, MaintainerFixText(status.MaintainerFixTime), MessageIcon::None, MessageButtons::Ok);
}

// A signal or an entrance/exit location at the block's end in direction d.
using block_track::RouteEndsAt;

// The trace over the switches as they lie, listed one device at a time into
// `ids` and `dirs` (entries past the listed ones are left as they were). A
// caller that may stop reading early, as a route check refused at its first
// block does, walks no further than it reads.
class PathTrace {
 public:
  PathTrace(const Corvane3Data& store, int direction, int start, int32_t* ids, int32_t* dirs, int count,
            const PathEnd& end)
      : store_(store),
        ids_(ids),
        dirs_(dirs),
        count_(count),
        end_(end),
        readsMainBlocks_(end.UnclearedBlock || end.BlockLength >= 0),
        lastEnd_(StartEnd(start)) {  // the start's own end counts: a loop's joint may be the first thing crossed
    ids[0] = start;
    dirs[0] = direction;
    if (IsDiamond(start)) StartOnDiamond(direction, start);
  }
  // Lists the next device: false once the walk has ended and lists no more.
  bool Step();
  // The whole walk listed into `ids` and `dirs`: how many entries are listed (the start's included), the
  // switch that refused the way on (-1 none) and the entry of the first main block beyond the start (-1 none).
  struct Listing {
    int Listed;
    int Blocking;
    int FirstMain;
  };
  static Listing List(const Corvane3Data& store, int direction, int start, int32_t* ids, int32_t* dirs, int count,
                      const PathEnd& end);
  // Walks on until entry i is listed; false when the walk ended before it.
  bool Reach(int i) {
    while (!ended_ && listed_ <= i) Step();
    return i < listed_;
  }
  // How many entries are listed, the start's included.
  int Listed() const { return listed_; }
  // The switch whose position refused the walk's way on, -1 none: known once the walk has ended.
  int Blocking() const { return blocking_; }

 private:
  void Append(int device, int d) {
    ids_[listed_] = device;
    dirs_[listed_] = d;
    ++listed_;
  }
  void StartOnDiamond(int direction, int start);
  bool Next();
  // Lists the block, run in direction d: true when it ends the caller's use of the path.
  bool ListBlock(int device, const BlockTrack& block, int d);
  bool Finish(int blocking) {
    blocking_ = blocking;
    ended_ = true;
    return false;
  }

  const Corvane3Data& store_;
  int32_t* ids_;
  int32_t* dirs_;
  int count_;
  PathEnd end_;
  // Whether a main block's occupancy or length can end the walk: most walks end at a device or at neither.
  bool readsMainBlocks_;
  LastEnd lastEnd_;
  int listed_ = 1;
  bool ended_ = false;
  int blocking_ = -1;
  int firstMain_ = -1;
  int64_t length_ = 0;  // of the main blocks listed beyond the start
};

}  // namespace interlocking
