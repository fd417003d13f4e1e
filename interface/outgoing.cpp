/*
 * Builds the simulator's outgoing lines for both channels and delivers them to the other program's
 * files. The builders format a device's state with the channel's next sequence number and a time
 * stamp, and Queue stores each line in the channel's fixed queue in the store. Flush appends the
 * whole queue to the channel's file in one write, logs each line and empties the queue. Reaching
 * kFlushAt flushes at once; the Flush entry points send whatever is waiting. Each channel's number
 * lives in the option record and advances as each line is built.
 */
#include "interface/outgoing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "interface/handover/handover.h"
#include "interface/interface_log.h"
#include "interface/xfer_msg.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/status_codes.h"

namespace xfer {

namespace {

// Logged before a line that was thrown away because the queue was full while its file was not
// failing.
constexpr const char* kDroppedPrefix = "Line dropped, the queue is full: ";

using LogWriter = void (*)(Corvane3Data&, std::string_view, int);

// Lets Queue and Flush serve both channels with one code path; Queue refers into the store, so
// changes made through it persist.
struct ChannelParts {
  OutQueue& Queue;
  Channel Which;
  const char* FileName;
  LogWriter Log;
};

ChannelParts CTCParts(Corvane3Data& store) {
  return {store.CTCQueue, Channel::CTCControl, kCTCControlFile, WriteCTCLog};
}
ChannelParts EIOParts(Corvane3Data& store) {
  return {store.EIOQueue, Channel::ExternalIO, kEIOIndicationFile, WriteEIOLog};
}

// Nothing is logged or removed unless the append reports Written, so a Busy or Failed file keeps
// every line for a later flush, in the same order.
void Flush(Corvane3Data& store, const ChannelParts& channel) {
  OutQueue& queue = channel.Queue;
  if (queue.Count <= 0) return;
  // Count is clamped so that a value above the array size never reads past Lines.
  const int count = queue.Count < kQueueMessages ? queue.Count : kQueueMessages;
  std::string batch;
  for (int slot = 0; slot < count; ++slot) {
    batch += queue.Lines[slot].data();
    batch += '\n';
  }
  for (const std::string& line : queue.Overflow) {
    batch += line;
    batch += '\n';
  }
  // Never waits for the other program: a file it holds is tried again on a later flush.
  const std::string path = FolderPath(ChannelFolder(store, channel.Which), channel.FileName);
  switch (handover::Append(path, batch, false)) {
    case handover::AppendResult::Busy:
      return;
    case handover::AppendResult::Failed:
      // The lines wait for the next flush that can write.
      TellWriteFailedOnce(store, queue.WriteFailing, path);
      return;
    case handover::AppendResult::Written:
      break;
  }
  // Clearing the flag lets a later failure be reported to the user again.
  queue.WriteFailing = false;
  // Lines are logged only after the write, so the log shows what actually reached the file; slots
  // come before overflow, as in the batch.
  for (int slot = 0; slot < count; ++slot) channel.Log(store, queue.Lines[slot].data(), kLogOutput);
  for (const std::string& line : queue.Overflow) channel.Log(store, line, kLogOutput);
  // An empty first character is an empty slot.
  for (auto& line : queue.Lines) line[0] = '\0';
  queue.Count = 0;
  queue.Overflow.clear();
}

// Returns the slot the line took, or kQueueFull.
int32_t Queue(Corvane3Data& store, const ChannelParts& channel, std::string_view text) {
  OutQueue& queue = channel.Queue;
  // The line is cut to kLineChars, and the copy below writes its terminator too, so a slot must
  // hold kLineChars + 1 bytes.
  const size_t length = text.size() < static_cast<size_t>(kLineChars) ? text.size() : kLineChars;
  std::string line(text.substr(0, length));
  // One message is one line: a line end inside it (from a device name, say) would split it in two.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; }, ' ');
  if (queue.Count >= kQueueMessages) {
    // A file that cannot be written loses nothing: the line waits behind the full queue. Only the other
    // program holding its file that long drops lines, and the log says which.
    if (queue.WriteFailing) {
      queue.Overflow.push_back(std::move(line));
      return kQueueFull;
    }
    channel.Log(store, kDroppedPrefix + line, kLogOutput);
    return kQueueFull;
  }
  // With Count 3 the line goes to slot 3, Count becomes 4 and 3 is returned.
  const int32_t slot = queue.Count;
  std::memcpy(queue.Lines[slot].data(), line.c_str(), line.size() + 1);
  ++queue.Count;
  // The full queue is written here; if that write is Busy or Failed, the lines stay queued and
  // later lines wait behind them.
  if (queue.Count >= kFlushAt) Flush(store, channel);
  return slot;
}

// Pads to four digits: 7 gives "0007", while 12345 stays "12345".
std::string Sequence(int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", number);
  return text;
}

// A comma precedes every field after the first non-empty one, so empty trailing fields still leave
// their commas: "BLOCK,0001,B1,OCC,t,UNKNOWN," when there is no type name.
std::string Join(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += ',';
    line += field;
  }
  return line;
}

// Queues a line that carries the channel's next number, and moves the number on.
template <class MakeLine>
void QueueNumbered(Corvane3Data& store, Channel channel, MakeLine make) {
  // The option record is packed: its number is moved on in a local, never through a reference.
  OptionData options = store.GetOptionData();
  // Whatever TakeSequence leaves in next is written back as the channel's next number.
  int32_t next = channel == Channel::CTCControl ? options.CTCNextOutgoing : options.EIONextOutgoing;
  const std::string line = make(Sequence(TakeSequence(next)));
  if (channel == Channel::CTCControl) {
    options.CTCNextOutgoing = next;
  } else {
    options.EIONextOutgoing = next;
  }
  // The number is stored before the line is queued, so it has moved on even when the queue refuses
  // the line.
  store.UpdateOptionData(options);
  if (channel == Channel::CTCControl) {
    QueueCTCControlMsg(store, line);
  } else {
    QueueEIOIndicationMsg(store, line);
  }
}

// The train an occupied block reports: the first slot for a train heading right,
// the last used slot for one heading left; -1 when none.
int ReportedTrain(const BlockStatus& block) {
  // An occupancy heading right reads slot 0; any other code scans from the last slot down.
  int slot = -1;
  if (block.Occupancy == occupancy::kOccupiedRight) {
    slot = 0;
  } else {
    for (int i = kBlockTrainSlots - 1; i >= 0; --i) {
      if (block.Trains[i] != kEmptyTrainSlot) {
        slot = i;
        break;
      }
    }
  }
  // An empty slot or a train index at or beyond kMaxTrainStatus reports no train.
  if (slot < 0 || block.Trains[slot] == kEmptyTrainSlot || block.Trains[slot] >= kMaxTrainStatus) return -1;
  return block.Trains[slot];
}

// With no train the block line reads "UNKNOWN" and an empty type name.
struct TrainFields {
  std::string Id = "UNKNOWN";
  std::string TypeName;
};

TrainFields TrainOfBlock(const Corvane3Data& store, const BlockStatus& block) {
  TrainFields fields;
  const int train = ReportedTrain(block);
  if (train < 0) return fields;
  const TrainStatus status = store.GetTrainStatus(train);
  fields.Id = FieldText(status.TrainId);
  // A type index out of range leaves the name empty instead of reading the table.
  if (status.Type < kMaxTrainTypes) fields.TypeName = FieldText(store.GetTrainType(status.Type).Name);
  return fields;
}

// The block line of either channel; the CTC line adds the train's type name.
std::string BlockLine(const Corvane3Data& store, int index, const std::string& sequence, const std::string& time,
                      bool withTypeName) {
  // An occupied block adds the train's id, a cleared one adds ClearedValue, and any other state
  // gives the five shared fields only.
  const BlockStatus block = store.GetBlockStatus(index);
  const std::string name = BlockName(store, index);
  const std::string state = OccupancyWord(block.Occupancy);
  if (IsOccupiedCode(block.Occupancy)) {
    const TrainFields train = TrainOfBlock(store, block);
    if (withTypeName) return Join({"BLOCK", sequence, name, state, time, train.Id, train.TypeName});
    return Join({"BLOCK", sequence, name, state, time, train.Id});
  }
  if (IsClearedCode(block.Occupancy)) {
    return Join({"BLOCK", sequence, name, state, time, std::to_string(block.ClearedValue)});
  }
  return Join({"BLOCK", sequence, name, state, time});
}

// A device index within its table; otherwise the internal error report with the builder's text.
bool IndexFits(Corvane3Data& store, int index, int tableSize, const char* error) {
  // An index out of range goes to the internal error report, and the caller builds no line.
  if (index >= 0 && index < tableSize) return true;
  store.InternalErrorTrap(index, error);
  return false;
}

}  // namespace

int32_t QueueCTCControlMsg(Corvane3Data& store, std::string_view text) { return Queue(store, CTCParts(store), text); }
int32_t QueueEIOIndicationMsg(Corvane3Data& store, std::string_view text) {
  return Queue(store, EIOParts(store), text);
}

void FlushCTCControls(Corvane3Data& store) { Flush(store, CTCParts(store)); }
void FlushEIOIndications(Corvane3Data& store) { Flush(store, EIOParts(store)); }

void CTCBuildXferOutMsg(Corvane3Data& store, int deviceType, int index) {
  // With CTC control off, nothing is queued and no number is used.
  if (store.GetOptionData().CTCControlOn != 1) return;
  // CTC lines carry the wall clock; External I/O lines carry the simulation clock.
  const std::string time = WallClockStamp();
  switch (deviceType) {
    case kCTCBlock:
      if (!IndexFits(store, index, kMaxBlocks, "Block index error - BuildXferOutMsg")) return;
      QueueNumbered(store, Channel::CTCControl,
                    [&](const std::string& sequence) { return BlockLine(store, index, sequence, time, true); });
      return;
    case kCTCSwitch: {
      if (!IndexFits(store, index, kMaxSwitches, "Switch index error - CTCBuildXferOutMsg")) return;
      const SwitchStatus status = store.GetSwitchStatus(index);
      // A switch with neither request set is an internal error and sends nothing.
      if (status.NormalRequested == 0 && status.ReverseRequested == 0) {
        store.InternalErrorTrap(index, "Switch request error - CTCBuildXferOutMsg");
        return;
      }
      // When both requests are set, REVERSE is sent.
      const char* position = status.ReverseRequested != 0 ? "REVERSE" : "NORMAL";
      QueueNumbered(store, Channel::CTCControl, [&](const std::string& sequence) {
        return Join({"SWITCH", sequence, SwitchName(store, index), time, position});
      });
      return;
    }
    case kCTCSignal: {
      if (!IndexFits(store, index, kMaxSignals, "Signal index error - CTCBuildXferOutMsg")) return;
      const SignalStatus status = store.GetSignalStatus(index);
      // CANCEL wins over CLEAR; with neither set, the word is UNKNOWNSTATUS.
      const char* word = status.CTCCancelRequest != 0  ? "CANCEL"
                         : status.CTCClearRequest != 0 ? "CLEAR"
                                                       : "UNKNOWNSTATUS";
      QueueNumbered(store, Channel::CTCControl, [&](const std::string& sequence) {
        return Join({"SIGNAL", sequence, SignalName(store, index), time, word});
      });
      return;
    }
    default:
      store.InternalErrorTrap(deviceType, "Device type error - CTCBuildXferOutMsg");
      return;
  }
}

// Gives callers that hold a std::function the same numbering and queueing as the builders here.
void QueueNumberedLine(Corvane3Data& store, Channel channel,
                       const std::function<std::string(const std::string&)>& make) {
  QueueNumbered(store, channel, make);
}

void EIOBuildXferOutMsg(Corvane3Data& store, int deviceType, int index) {
  // Before a run is prepared the outside program hears nothing of the store's resets.
  if (store.Run.AwaitingStart == 1) return;
  EIOBuildDeviceLine(store, deviceType, index);
}

void EIOBuildDeviceLine(Corvane3Data& store, int deviceType, int index) {
  // Called directly, this skips the AwaitingStart check, so it sends even before a run is
  // prepared.
  if (store.GetOptionData().ExternalIOOn != 1) return;
  const std::string time = SimulationStamp(store.GetSimClock());
  switch (deviceType) {
    case kEIOBlock:
      if (!IndexFits(store, index, kMaxBlocks, "Block index error - BuildXferOutMsg")) return;
      QueueNumbered(store, Channel::ExternalIO,
                    [&](const std::string& sequence) { return BlockLine(store, index, sequence, time, false); });
      return;
    case kEIOSwitch: {
      if (!IndexFits(store, index, kMaxSwitches, "Switch index error - BuildXferOutMsg")) return;
      const SwitchStatus status = store.GetSwitchStatus(index);
      QueueNumbered(store, Channel::ExternalIO, [&](const std::string& sequence) {
        return Join({"SWITCH", sequence, SwitchName(store, index), SwitchPositionWord(status), time,
                     OccupancyWord(status.Occupancy)});
      });
      return;
    }
    case kEIOSignal: {
      if (!IndexFits(store, index, kMaxSignals, "Signal index error - BuildXferOutMsg")) return;
      const SignalStatus status = store.GetSignalStatus(index);
      QueueNumbered(store, Channel::ExternalIO, [&](const std::string& sequence) {
        return Join({"SIGNAL", sequence, SignalName(store, index), SignalWord(status), time});
      });
      return;
    }
    default:
      store.InternalErrorTrap(deviceType, "Device type error - EIOBuildXferOutMsg");
      return;
  }
}

// Asks the CTC program to send all its data, stamped with the wall clock.
void BuildCTCAllDataMsg(Corvane3Data& store) {
  if (store.GetOptionData().CTCControlOn != 1) return;
  const std::string time = WallClockStamp();
  QueueNumbered(store, Channel::CTCControl, [&](const std::string& sequence) {
    return Join({"CONTROL", sequence, "ALLDATA", time});
  });
}

}  // namespace xfer
