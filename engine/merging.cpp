// Joining and parting trains. Coupling within a block keeps the rear train as
// a record in state 12 behind its front train (the chain through +3 and +5),
// so that a split can make it a train again; merging with the train in the
// next block ahead or behind absorbs that train for good.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/device_walks.h"
#include "engine/engine.h"
#include "engine/interlocking_devices.h"
#include "engine/movement_common.h"
#include "engine/train_commands.h"
#include "store/fixed_text.h"
#include "store/status_codes.h"
#include "store/text_format.h"
#include "store/train_codes.h"

using textfmt::Format;

using namespace movement;
using namespace train_menu;

namespace {

// TrainIndex picks the TrainData record; an index outside 0..kMaxTrains-1 counts as length 0
// instead of reading out of range.
int32_t ScheduledLength(const Corvane3Data& store, int train) {
  const int data = store.GetTrainStatus(train).TrainIndex;
  return data >= 0 && data < kMaxTrains ? store.GetTrainData(data).Length : 0;
}

// The scheduled lengths of a train and of every train coupled behind it.
int32_t ChainLength(const Corvane3Data& store, int train) {
  // Summed in 64 bits and clamped to 0..INT32_MAX, so many coupled trains cannot overflow the
  // int32 result; CoupledTrains already stops at a loop.
  int64_t sum = ScheduledLength(store, train);
  for (int coupled : CoupledTrains(store, train)) sum += ScheduledLength(store, coupled);
  return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

std::string Name(const TrainStatus& train) { return FieldText(train.TrainId); }

// Replaces the first slot that holds `from` by `to`; false when `from` is not there.
bool ReplaceInSlots(BlockStatus& status, int from, int to) {
  // Only the first matching slot changes, so slot order, and with it which train is ahead, is
  // kept.
  const int k = FindSlot(status, from);
  if (k < 0) return false;
  status.Trains[k] = static_cast<uint16_t>(to);
  return true;
}

// A train marked Stopped whose speed is not yet zero still counts as moving.
bool Standing(const TrainStatus& train) { return train.State == TrainState::Stopped && train.Speed == 0; }

}  // namespace

// A is the chosen train and B the train directly ahead of it in A's head block; A joins the end of
// B's chain as a coupled record, and B runs on as the whole consist.
void Engine::CmTrainMerge(int id) {
  Corvane3Data& store = Store();
  const int a = PopupTrain(*this, id, kMerge);
  if (a < 0) return;
  TrainStatus front = store.GetTrainStatus(a);
  auto refuse = [&](const std::string& text) {
    ShowCommandMessage(*this, text, MessageIcon::Error);
    ClearStopStatus();
  };

  const int head = front.HeadBlock;
  if (!ValidBlock(head)) return refuse("Could not find train in block.  Try again to merge.");
  const int direction = front.HeadDirection == 1 ? 1 : 0;
  BlockStatus headStatus = store.GetBlockStatus(head);
  // Direction 0 needs the head block marked kOccupiedLeft, direction 1 kOccupiedRight.
  if ((direction == 0 && headStatus.Occupancy != occupancy::kOccupiedLeft) ||
      (direction == 1 && headStatus.Occupancy != occupancy::kOccupiedRight))
    return refuse(
        "Train must be traveling in the same direction as the lead train in block.  Reverse the train and try to "
        "merge again.");
  const int k = FindSlot(headStatus, a);
  if (k < 0) return refuse("Could not find train in block.  Try again to merge.");
  // The train ahead sits in the next slot toward the leading end, as TrainAhead reads it. For
  // example, A in slot 1 moving left looks in slot 2; A in slot 0 moving right gives j = -1 and is
  // refused.
  const int j = direction == 0 ? k + 1 : k - 1;
  if (j < 0 || j >= kBlockTrainSlots || headStatus.Trains[j] == kEmptyTrainSlot || !ValidTrain(headStatus.Trains[j]))
    return refuse("Train to merge with is no longer in the block.  Try again to merge.");
  const int b = headStatus.Trains[j];
  TrainStatus lead = store.GetTrainStatus(b);
  // Both trains are checked before any write, so a refusal leaves every record unchanged.
  if (!Standing(front)) return refuse(Format("Train \"%s\" must be at stop to merge", Name(front)));
  if (!Standing(lead)) return refuse(Format("Train \"%s\" must be at stop to merge", Name(lead)));

  // A becomes a coupled train: it and whatever was coupled behind it go to the end of B's chain.
  front.State = TrainState::Merged;
  front.HeadBlock = -1;
  front.HeadEventTime = -1;
  front.PassRedPermission = 0;
  const std::vector<int> chain = CoupledTrains(store, b);
  // Appending after the last coupled train keeps B's order; A's MergeNext is untouched, so trains
  // coupled behind A come along.
  const int last = chain.empty() ? b : chain.back();
  front.MergePrevious = static_cast<int16_t>(last);
  store.UpdateTrainStatus(a, front);
  TrainStatus tail = store.GetTrainStatus(last);
  tail.MergeNext = static_cast<int16_t>(a);
  store.UpdateTrainStatus(last, tail);

  // B takes the length of the whole consist, and its rear is worked out for that length.
  lead = store.GetTrainStatus(b);
  // Stored before GetTrainHeadPosition, which reckons the rear from the stored Length, now
  // including A and everything behind it.
  lead.Length = ChainLength(store, b);
  store.UpdateTrainStatus(b, lead);
  store.InvalidateDevice(lead.HeadBlock);
  const TrainExtent extent = GetTrainHeadPosition(b);
  lead = store.GetTrainStatus(b);
  lead.RearBlock = static_cast<int16_t>(extent.RearBlock);
  store.UpdateTrainStatus(b, lead);

  // B stands in every block from its rear to its head, in A's place where A stood.
  std::vector<bool> covered(kMaxBlocks, false);
  // The head is marked covered without being walked, so the release loop below removes A from it
  // but never frees it.
  covered[head] = true;
  if (ValidBlock(lead.RearBlock)) {
    DevicePath path;
    TraceDevicePath(direction, lead.RearBlock, path);
    for (int i = 0; i < kPathEntries && path.Ids[i] != -1; ++i) {
      const int device = path.Ids[i];
      if (device == head) break;
      // Pass-through blocks hold no trains; they are neither changed nor marked covered.
      if (!ValidBlock(device) || store.GetBlockData(device).PassThrough == 1) continue;
      covered[device] = true;
      BlockStatus status = store.GetBlockStatus(device);
      // B takes A's slot where A stood, keeping the others' order; otherwise B goes into the first
      // empty slot, and a full block gets no entry.
      if (!ReplaceInSlots(status, a, b) && FindSlot(status, b) < 0) {
        for (int k2 = 0; k2 < kBlockTrainSlots; ++k2) {
          if (status.Trains[k2] == kEmptyTrainSlot) {
            status.Trains[k2] = static_cast<uint16_t>(b);
            break;
          }
        }
      }
      // Only a free block gets the occupied code; an occupied or cleared one keeps its own.
      if (status.Occupancy == occupancy::kFree) status.Occupancy = static_cast<int16_t>(occupancy::Occupied(direction));
      store.UpdateBlockStatus(device, status);
      store.InvalidateDevice(device);
    }
  }
  // A coupled record stands in no block: the head block and any block beyond the new rear let it go.
  for (int block = 0; block < kMaxBlocks; ++block) {
    BlockStatus status = store.GetBlockStatus(block);
    if (status.InUse == 0 || FindSlot(status, a) < 0) continue;
    RemoveFromSlots(status, a);
    // A block is released only when it lies outside B's extent and is left empty: one holding
    // routes gives one up and turns cleared on its side, otherwise it becomes free.
    if (!covered[block] && status.Trains[0] == kEmptyTrainSlot) {
      if (status.HeldRoutes < 1) {
        status.Occupancy = occupancy::kFree;
      } else {
        --status.HeldRoutes;
        status.Occupancy =
            status.Occupancy == occupancy::kOccupiedRight ? occupancy::kClearedRight : occupancy::kClearedLeft;
      }
    }
    store.UpdateBlockStatus(block, status);
    store.InvalidateDevice(block);
  }
  front = store.GetTrainStatus(a);
  lead = store.GetTrainStatus(b);

  ShowCommandMessage(*this, Format("Trains \"%s\"is now merged into Train \"%s\".", Name(front), Name(lead)),
                     MessageIcon::Warning);
  ClearStopStatus();
}

void Engine::CmTrainSplit(int id) {
  Corvane3Data& store = Store();
  // A is the front train; the dialog picks a coupled train N, which leaves with everything coupled
  // behind it as a new train standing behind A.
  const int a = PopupTrain(*this, id, kSplit);
  if (a < 0) return;
  TrainStatus front = store.GetTrainStatus(a);
  auto refuse = [&](const std::string& text) {
    ShowCommandMessage(*this, text, MessageIcon::Error);
    ClearStopStatus();
  };
  if (!Standing(front) || !ValidBlock(front.HeadBlock))
    return refuse(Format("Train \"%s\" must be at stop to split", Name(front)));
  // Lets the refusals below restore A's length and rear, which are written before the block is
  // checked.
  const TrainStatus before = front;

  const int result = store.Dialogs().RunSplitTrainDialog(Format("Split Train \"%s\"", Name(front)), a);
  // The dialog returns a train index plus 1000, for example 1007 for train 7. A result of 2, or a
  // train not in A's chain, ends the command with nothing written.
  const int n = result - 1000;
  // Only a train coupled behind this one can leave with the rear part.
  const std::vector<int> chain = CoupledTrains(store, a);
  if (result == 2 || std::find(chain.begin(), chain.end(), n) == chain.end()) {
    ClearStopStatus();
    return;
  }

  // For example, A of length 300 carrying N (100) and M (50) behind it, split at N, gives leaving
  // 150 and leaves A 150.
  const int32_t leaving = ChainLength(store, n);
  front.Length -= leaving;
  store.UpdateTrainStatus(a, front);
  // Read before any link changes: this is the train whose MergeNext is cut below.
  const int previous = store.GetTrainStatus(n).MergePrevious;

  const TrainExtent extent = GetTrainHeadPosition(a);
  front.RearBlock = static_cast<int16_t>(extent.RearBlock);
  front.RearDirection = extent.RearDirection;
  store.UpdateTrainStatus(a, front);

  const int rear = extent.RearBlock;
  BlockStatus rearStatus = ValidBlock(rear) ? store.GetBlockStatus(rear) : BlockStatus{};
  const int k = ValidBlock(rear) ? FindSlot(rearStatus, a) : -1;
  // Counted before N is added, so a block with every slot taken refuses; an invalid rear also
  // refuses, through k staying -1.
  if (ValidBlock(rear) && CountTrains(rearStatus) >= kBlockTrainSlots) {
    store.UpdateTrainStatus(a, before);
    char text[120];
    std::snprintf(text, sizeof text,
                  "You cannot split the train.  The maximum number of trains allowed in a block is %d.",
                  kBlockTrainSlots);
    return refuse(text);
  }
  if (k < 0) {
    store.UpdateTrainStatus(a, before);
    return refuse("Could not find train in block.  Try again.");
  }

  // N stands right behind A in A's new rear block.
  const int at = front.RearDirection == 1 ? k + 1 : k;
  // The value shifted out of the last slot is empty, since the count check above left room.
  for (int s = kBlockTrainSlots - 1; s > at; --s) rearStatus.Trains[s] = rearStatus.Trains[s - 1];
  rearStatus.Trains[at] = static_cast<uint16_t>(n);
  store.UpdateBlockStatus(rear, rearStatus);
  store.InvalidateDevice(rear);

  // This ends A's chain before N; N keeps its own MergeNext, so the trains behind it stay coupled
  // to N.
  if (ValidTrain(previous)) {
    TrainStatus cut = store.GetTrainStatus(previous);
    cut.MergeNext = -1;
    store.UpdateTrainStatus(previous, cut);
  }

  TrainStatus part = store.GetTrainStatus(n);
  // N's head stands at A's rear position, facing A's rear direction, stopped to wait on a signal.
  part.HeadBlock = static_cast<int16_t>(rear);
  part.Length = leaving;
  part.HeadDirection = front.RearDirection;
  part.MergePrevious = -1;
  part.HeadPosition = part.PreviousHeadPosition = extent.RearPosition;
  part.State = TrainState::Stopped;
  part.Reason = StopReason::WaitSignal;
  part.PassRedPermission = 0;
  store.UpdateTrainStatus(n, part);
  const TrainExtent partExtent = GetTrainHeadPosition(n);
  part = store.GetTrainStatus(n);
  part.RearBlock = static_cast<int16_t>(partExtent.RearBlock);
  part.RearDirection = partExtent.RearDirection;
  store.UpdateTrainStatus(n, part);

  // N takes A's place in the blocks behind its head.
  const int partDirection = part.HeadDirection == 1 ? 1 : 0;
  // Walks back from N's head, already holding N, through N's rear block; in each real block A's
  // slot passes to N, and blocks without A are not written.
  if (part.HeadBlock != part.RearBlock && ValidBlock(part.RearBlock)) {
    DevicePath path;
    TraceDevicePath(1 - partDirection, part.HeadBlock, path);
    for (int i = 1; i < kPathEntries && path.Ids[i] != -1; ++i) {
      const int device = path.Ids[i];
      if (ValidBlock(device) && store.GetBlockData(device).PassThrough != 1) {
        BlockStatus status = store.GetBlockStatus(device);
        if (ReplaceInSlots(status, a, n)) {
          store.UpdateBlockStatus(device, status);
          store.InvalidateDevice(device);
        }
      }
      if (device == part.RearBlock) break;
    }
  }

  // When N's head block has no exit signal in N's direction, CheckRoute is run from that block.
  if (ExitSignal(store.BlockTrackRef(rear), partDirection) == -1) CheckRoute(partDirection, rear, 0, 1, kScreenRequest);

  ShowCommandMessage(
      *this, Format("Trains \"%s\"is now split into Train \"%s\" and \"%s\".", Name(front), Name(front), Name(part)),
      MessageIcon::Warning);
  store.InvalidateDevice(rear);
  ClearStopStatus();
}

namespace {

// Merge Ahead (which 0) and Merge Behind (which 1): the survivor takes the
// absorbed train's blocks and length; the absorbed train's record is given up.
void MergeNextBlock(Engine& engine, int chosen, int which) {
  Corvane3Data& store = engine.Store();
  const int found = walks::FindTrainInNextBlock(engine, chosen, which);
  if (!ValidTrain(found) || found == chosen || store.GetTrainStatus(found).InUse != 1) {
    ShowCommandMessage(engine,
                       which == 0 ? "There is no longer a train in the next block ahead"
                                  : "There is no longer a train in the next block behind",
                       MessageIcon::Error);
    return;
  }
  // Ahead, the found train survives and the chosen one is absorbed; Behind, the reverse. Either
  // way the survivor is the front train and takes the absorbed train's rear.
  const int s = which == 0 ? found : chosen;
  const int x = which == 0 ? chosen : found;
  TrainStatus survivor = store.GetTrainStatus(s);
  TrainStatus absorbed = store.GetTrainStatus(x);
  const int oldRear = survivor.RearBlock;
  const int absorbedHead = absorbed.HeadBlock;
  survivor.RearBlock = absorbed.RearBlock;
  survivor.Length += absorbed.Length;
  store.UpdateTrainStatus(s, survivor);
  // The trains coupled behind the absorbed one stay coupled, now at the end of the survivor's consist.
  const std::vector<int> carried = CoupledTrains(store, x);
  // Skipped when the carried chain already holds the survivor, which would link the chain into a
  // loop.
  if (!carried.empty() && std::find(carried.begin(), carried.end(), s) == carried.end()) {
    const std::vector<int> own = CoupledTrains(store, s);
    const int last = own.empty() ? s : own.back();
    TrainStatus tail = store.GetTrainStatus(last);
    tail.MergeNext = static_cast<int16_t>(carried.front());
    store.UpdateTrainStatus(last, tail);
    TrainStatus first = store.GetTrainStatus(carried.front());
    first.MergePrevious = static_cast<int16_t>(last);
    store.UpdateTrainStatus(carried.front(), first);
  }
  // The absorbed record is freed and unlinked; its carried trains now hang from the survivor's
  // last train.
  absorbed.InUse = 0;
  absorbed.MergeNext = absorbed.MergePrevious = -1;
  store.UpdateTrainStatus(x, absorbed);

  // The walk runs against the absorbed train's travel, from the survivor's old rear back toward
  // it: a block occupied left, moving left, traces direction 1.
  const int direction =
      ValidBlock(absorbedHead) && store.GetBlockStatus(absorbedHead).Occupancy == occupancy::kOccupiedLeft ? 1 : 0;
  if (ValidBlock(oldRear)) {
    DevicePath path;
    engine.TraceDevicePath(direction, oldRear, path);
    store.InvalidateDevice(oldRear);
    if (ValidBlock(absorbedHead)) store.InvalidateDevice(absorbedHead);
    // Without a rear block on the territory the absorbed train ends at its head block.
    const int end = ValidBlock(survivor.RearBlock) ? survivor.RearBlock : absorbedHead;
    for (int i = 0; i < kPathEntries && path.Ids[i] != -1; ++i) {
      const int device = path.Ids[i];
      // Flips the path's direction back to the travel direction for the occupied code.
      const int code = occupancy::Occupied(path.Dirs[i] == 0 ? 1 : 0);
      if (ValidBlock(device)) {
        BlockStatus status = store.GetBlockStatus(device);
        // The absorbed train's place becomes the survivor's; other trains keep theirs.
        if (!ReplaceInSlots(status, x, s) && FindSlot(status, s) < 0) {
          for (int k = 0; k < kBlockTrainSlots; ++k) {
            if (status.Trains[k] == kEmptyTrainSlot) {
              status.Trains[k] = static_cast<uint16_t>(s);
              break;
            }
          }
        }
        status.Occupancy = static_cast<int16_t>(code);
        store.UpdateBlockStatus(device, status);
        store.InvalidateDevice(device);
        // Ends at the absorbed train's rear block; switches passed on the way are marked occupied
        // but never end the walk.
        if (device == end) break;
      } else if (interlocking::IsSwitch(device)) {
        const int index = device - interlocking::kSwitchBase;
        SwitchStatus status = store.GetSwitchStatus(index);
        status.Occupancy = static_cast<uint8_t>(code);
        store.UpdateSwitchStatus(index, status);
        store.InvalidateDevice(device);
      }
    }
  }
  if (ValidBlock(survivor.HeadBlock)) store.InvalidateDevice(survivor.HeadBlock);
}

}  // namespace

void Engine::CmTrainMergeAhead(int id) {
  const int train = PopupTrain(*this, id, kMergeAhead);
  // A negative index from PopupTrain means no train was picked, and nothing is done.
  if (train >= 0) MergeNextBlock(*this, train, 0);
}

void Engine::CmTrainMergeBehind(int id) {
  const int train = PopupTrain(*this, id, kMergeBehind);
  if (train >= 0) MergeNextBlock(*this, train, 1);
}
