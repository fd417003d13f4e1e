/*
 * Implements the central store: fixed tables of territory definitions and run status, the services
 * it talks to, and lookups over those tables. Every service setter swaps null for a do-nothing
 * object, so calls through the service pointers need no checks. The message helpers flush pending
 * repaints and pick a caption by icon before handing off. Record access goes through
 * bounds-checked GetRecord and UpdateRecord, which report a bad index as an internal error that
 * stops the run. The macro-generated Update methods then drop name caches or device cells, or
 * write playback records, as their table needs.
 */
#include "store/corvane3_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "store/fixed_text.h"
#include "store/null_services.h"
#include "store/playback_recorder.h"
#include "store/settings_files.h"

namespace {

// Do-nothing services that stand in whenever a setter is given null, and from construction until
// one is set.
NullMessageService g_nullMessages;
NullShellService g_nullShell;
NullInterfaceService g_nullInterface;
NullDialogService g_nullDialogs;
NullListService g_nullLists;
NullDisplayService g_nullDisplay;

// Default names for the eight train type slots, in slot order; the constructor copies them in.
constexpr const char* kTrainTypeNames[] = {"Freight", "Passenger", "Transit", "Maintenance of Way",
                                           "Helper",  "Derrick",   "Local",   "Unknown"};

// Appended to every internal error trap message after the value line.
constexpr const char* kReportRequest =
    "Please report this problem to the Corvane maintainers through the project's issue tracker. "
    "It helps us find the problem if you include the text of the message, attach a copy of your .trk and "
    ".ssm files and state what you were doing when the error occurred.";

}  // namespace

// Services start at the do-nothing objects. The recorder is owned by the store and created with
// it.
Corvane3Data::Corvane3Data()
    : messages_(&g_nullMessages),
      shell_(&g_nullShell),
      interface_(&g_nullInterface),
      dialogs_(&g_nullDialogs),
      lists_(&g_nullLists),
      recorder_(std::make_unique<PlaybackRecorder>(*this)),
      display_(&g_nullDisplay) {
  // Playback records go to the store's own recorder until SetPlaybackSink installs another sink.
  playback_ = recorder_.get();
  NoteTimedWorkOfAllDevices();
  // The definitions start all zero, which names signal 0 at both ends of every block: their packed copies
  // start as the writer would pack them.
  blockTrack_.fill(block_track::Of(BlockData{}, 0));
  // CaptionOf picks captions 0, 1 and 2 by icon; all captions start with this same text.
  for (auto& caption : Captions) SetFieldText(caption, kCaptionChars, "Corvane Version ");
  for (int i = 0; i < 8; ++i) SetFieldText(trainTypeNames_[i].data(), kTrainTypeNameChars, kTrainTypeNames[i]);
  // Each maintenance image gets its own kMaintImageBytes buffer, owned by the store.
  for (auto& image : maintImages_) image = std::make_unique<uint8_t[]>(kMaintImageBytes);
  // The display words of text labels and stations start at zero; the painting code fills them.
  for (auto& text : texts_) text.Longs186[1] = text.Longs200[2] = text.Longs200[4] = text.Longs200[6] = 0;
  for (auto& station : stations_) {
    station.Longs106[1] = station.Longs120[2] = station.Longs120[4] = station.Longs120[6] = 0;
  }
}

// The shell may be the do-nothing one here. The playback files are closed only when they are open.
Corvane3Data::~Corvane3Data() {
  shell_->FreeDisplayResources();
  if (PlaybackIn) std::fclose(PlaybackIn);
  if (PlaybackOut) std::fclose(PlaybackOut);
}

// ---------------------------------------------------------------- services

void Corvane3Data::SetMessageService(MessageService* service) { messages_ = service ? service : &g_nullMessages; }
// FormatClockText returns its cached text while the source equals clockShown_. Clearing that makes
// its next call write the clock to the new shell.
void Corvane3Data::SetShellService(ShellService* service) {
  shell_ = service ? service : &g_nullShell;
  clockShown_ = {};  // a new shell has not been shown the clock
}
void Corvane3Data::SetInterfaceService(InterfaceService* service) { interface_ = service ? service : &g_nullInterface; }
void Corvane3Data::SetDialogService(DialogService* service) { dialogs_ = service ? service : &g_nullDialogs; }
void Corvane3Data::SetListService(ListService* service) { lists_ = service ? service : &g_nullLists; }
// Null returns playback to the owned recorder. playbackToRecorder_ records whether the current
// sink is that recorder.
void Corvane3Data::SetPlaybackSink(PlaybackSink* sink) {
  playback_ = sink ? sink : recorder_.get();
  playbackToRecorder_ = playback_ == recorder_.get();
}
void Corvane3Data::SetDisplayService(DisplayService* service) { display_ = service ? service : &g_nullDisplay; }

namespace {
// Notices and questions carry the title, refusals and errors the error caption, warnings the warning one.
int CaptionOf(MessageIcon icon) { return icon == MessageIcon::Error ? 1 : icon == MessageIcon::Warning ? 2 : 0; }
}  // namespace

// The caption follows the icon: Error gives caption 1, Warning caption 2, any other icon caption
// 0.
MessageResult Corvane3Data::ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons) {
  // The message lets the window paint: what changed before it is repainted first.
  FlushRepaints();
  return messages_->ShowMessage(text, FieldText(Captions[CaptionOf(icon)], kCaptionChars), icon, buttons);
}

// Same repaint flush and caption choice as ShowMessage, with no answer returned.
void Corvane3Data::ShowBeforeDialog(const std::string& text, MessageIcon icon) {
  FlushRepaints();
  messages_->ShowBeforeDialog(text, FieldText(Captions[CaptionOf(icon)], kCaptionChars), icon);
}

void Corvane3Data::ShowNotice(const std::string& text, MessageIcon icon) {
  FlushRepaints();
  messages_->ShowNotice(text, FieldText(Captions[CaptionOf(icon)], kCaptionChars), icon);
}

void Corvane3Data::ShowHint(const std::string& text, MessageIcon icon) {
  FlushRepaints();
  messages_->ShowHint(text, FieldText(Captions[CaptionOf(icon)], kCaptionChars), icon);
}

// Sets the stop flag and shows "Stop" in the run state pane.
void Corvane3Data::StopSimulation() {
  Run.SimStopped = 1;
  shell_->ShowStatusText(StatusPane::RunState, "Stop");
}

// The run is stopped before the message is shown. The text is cut to 100 characters, so the head
// fits its 160 bytes with any int value. For example, 900 with "Block index error - GetBlockData"
// gives "Block index error - GetBlockData value "900". ", followed by the report request. It uses
// its own caption, not one picked by icon.
MessageResult Corvane3Data::InternalErrorTrap(int32_t value, const std::string& text) {
  StopSimulation();
  char head[160];
  std::snprintf(head, sizeof head, "%.100s value \"%d\". ", text.c_str(), value);
  FlushRepaints();
  return messages_->ShowMessage(std::string(head) + kReportRequest, "Internal Error Trap", MessageIcon::Error,
                                MessageButtons::Ok);
}

// The message names the table and the accessor. For example, kind "Switch" and name
// "UpdateSwitchData" give "Switch index error - UpdateSwitchData".
void Corvane3Data::ReportIndexError(int32_t value, const char* kind, const char* name) const {
  // Reporting stops the run; the store's tables stay untouched.
  const_cast<Corvane3Data*>(this)->InternalErrorTrap(value, std::string(kind) + " index error - " + name);
}

void Corvane3Data::RefreshListIfOpen(ListWindow list) {
  if (lists_->IsListOpen(list)) lists_->RefreshList(list);
}

// Returns by value, so the caller gets a copy of the record RecordRef yields; kind and name are
// passed on for its report.
template <class Record, size_t N>
Record Corvane3Data::GetRecord(const std::array<Record, N>& table, int index, const char* kind,
                               const char* name) const {
  return RecordRef(table, index, kind, name);
}

// A bad index is reported and nothing is written. Callers run their own side effects only when
// this returns true.
template <class Record, size_t N>
bool Corvane3Data::UpdateRecord(std::array<Record, N>& table, int index, const Record& record, const char* kind,
                                const char* name) {
  // Negative indexes are caught here as well as those at or past N.
  if (index < 0 || index >= static_cast<int>(N)) {
    ReportIndexError(index, kind, name);
    return false;
  }
  table[index] = record;
  NoteRecordWritten<Record>(index);
  return true;
}

// Territory definition tables: a plain copy each way.
#define CORVANE_PLAIN_ACCESSORS(Record, table, Kind)                                                         \
  Record Corvane3Data::Get##Record(int index) const { return GetRecord(table, index, Kind, "Get" #Record); } \
  void Corvane3Data::Update##Record(int index, const Record& record) {                                       \
    UpdateRecord(table, index, record, Kind, "Update" #Record);                                              \
  }

// Tables whose names other records match (OS points, detectors, entrances): a change may move what a
// device's name resolves to.
#define CORVANE_NAMED_ACCESSORS(Record, table, Kind)                                                         \
  Record Corvane3Data::Get##Record(int index) const { return GetRecord(table, index, Kind, "Get" #Record); } \
  void Corvane3Data::Update##Record(int index, const Record& record) {                                       \
    if (UpdateRecord(table, index, record, Kind, "Update" #Record)) ForgetResolvedNames();                   \
  }

// Named tables that also place their devices on the layout: a change may move the cells a repaint covers.
#define CORVANE_LAYOUT_ACCESSORS(Record, table, Kind)                                                        \
  Record Corvane3Data::Get##Record(int index) const { return GetRecord(table, index, Kind, "Get" #Record); } \
  void Corvane3Data::Update##Record(int index, const Record& record) {                                       \
    if (!UpdateRecord(table, index, record, Kind, "Update" #Record)) return;                                 \
    ForgetResolvedNames();                                                                                   \
    ForgetDeviceCells();                                                                                     \
  }

// Each line defines GetX and UpdateX for one table. The macro chosen decides what an update drops
// or records besides the record itself.
CORVANE_LAYOUT_ACCESSORS(BlockData, blockData_, "Block")
CORVANE_LAYOUT_ACCESSORS(SwitchData, switchData_, "Switch")
CORVANE_PLAIN_ACCESSORS(SignalData, signalData_, "Signal")
CORVANE_NAMED_ACCESSORS(CrossData, crossData_, "Crossover")
CORVANE_NAMED_ACCESSORS(OrgData, orgData_, "Entrance/Exit")
CORVANE_PLAIN_ACCESSORS(TrainData, trainData_, "Train")
CORVANE_PLAIN_ACCESSORS(TrainType, trainTypes_, "Train Type")
CORVANE_PLAIN_ACCESSORS(TrainIconData, trainIcons_, "Icon")
CORVANE_PLAIN_ACCESSORS(StartTime, startTimes_, "Start time")
CORVANE_NAMED_ACCESSORS(DetectorData, detectors_, "Detector")
CORVANE_PLAIN_ACCESSORS(AreaData, areas_, "Area")
CORVANE_NAMED_ACCESSORS(OSData, osData_, "OS")
CORVANE_PLAIN_ACCESSORS(PlatformData, platforms_, "Platform")
CORVANE_PLAIN_ACCESSORS(StationData, stations_, "Station")
CORVANE_PLAIN_ACCESSORS(TextData, texts_, "Text")
CORVANE_PLAIN_ACCESSORS(BitmapMaint, bitmapMaint_, "Bitmap maintenance")
CORVANE_PLAIN_ACCESSORS(BitmapInsert, bitmapInsert_, "Bitmap insert")
OSHit Corvane3Data::GetOSHit(int index) const { return GetRecord(osHits_, index, "OS Hit", "GetOSHit"); }
// The reach only grows: writing index 4 while it is 2 makes it 5, and a later write of index 1
// leaves it at 5. OSHitChanges counts successful writes.
void Corvane3Data::UpdateOSHit(int index, const OSHit& record) {
  if (!UpdateRecord(osHits_, index, record, "OS Hit", "UpdateOSHit")) return;
  osHitsReach_ = std::max(osHitsReach_, index + 1);
  NoteOSHit(index);
  ++OSHitChanges;
}
CORVANE_PLAIN_ACCESSORS(WindowSize, windowSizes_, "Window")

// Run-time tables whose every stored change is a playback record.
#define CORVANE_RECORDED_ACCESSORS(Record, table, Kind)                                                      \
  Record Corvane3Data::Get##Record(int index) const { return GetRecord(table, index, Kind, "Get" #Record); } \
  void Corvane3Data::Update##Record(int index, const Record& record) {                                       \
    if (UpdateRecord(table, index, record, Kind, "Update" #Record))                                          \
      RecordPlayback(PlaybackKind::Record, index, &table[index], sizeof(Record));                            \
  }

CORVANE_RECORDED_ACCESSORS(CrossStatus, crossStatus_, "Crossover")
CORVANE_RECORDED_ACCESSORS(OrgStatus, orgStatus_, "Entrance/Exit")
CORVANE_RECORDED_ACCESSORS(StackData, stack_, "Stack")

// The train slot tables beside the status: a write marks the slot for the next run reset.
#define CORVANE_TRAIN_SLOT_ACCESSORS(Record, table)                                                                    \
  Record Corvane3Data::Get##Record(int index) const { return GetRecord(table, index, "Train status", "Get" #Record); } \
  void Corvane3Data::Update##Record(int index, const Record& record) {                                                 \
    if (!UpdateRecord(table, index, record, "Train status", "Update" #Record)) return;                                 \
    TrainSlotRecordWritten(index, PlaybackKind::Record, &table[index], sizeof(Record));                                \
  }

CORVANE_TRAIN_SLOT_ACCESSORS(TrainStationTime, trainStationTimes_)
CORVANE_TRAIN_SLOT_ACCESSORS(TrainStop, trainStops_)
#undef CORVANE_TRAIN_SLOT_ACCESSORS

// Block, switch, signal and train status are stored by the status updaters (status.cpp).
BlockStatus Corvane3Data::GetBlockStatus(int index) const {
  return GetRecord(blockStatus_, index, "Block", "GetBlockStatus");
}
SwitchStatus Corvane3Data::GetSwitchStatus(int index) const {
  return GetRecord(switchStatus_, index, "Switch", "GetSwitchStatus");
}
SignalStatus Corvane3Data::GetSignalStatus(int index) const {
  return GetRecord(signalStatus_, index, "Signal", "GetSignalStatus");
}

#undef CORVANE_PLAIN_ACCESSORS
#undef CORVANE_RECORDED_ACCESSORS

TrainStatus Corvane3Data::GetTrainStatus(int index) const {
  return GetRecord(trainStatus_, index, "Train status", "GetTrainStatus");
}

PermitData Corvane3Data::GetPermitData(int index) const {
  return GetRecord(permitData_, index, "Permit", "GetPermitData");
}

// The permit count grows to cover the highest slot written in use: index 7 in use with a count of
// 5 gives 8. Writing a record that is not in use leaves the count alone.
void Corvane3Data::UpdatePermitData(int index, const PermitData& record) {
  if (!UpdateRecord(permitData_, index, record, "Permit", "UpdatePermitData")) return;
  if (record.InUse == 1 && index >= counts_.Words[kCountPermits]) counts_.Words[kCountPermits] = index + 1;
}

PermitStatus Corvane3Data::GetPermitStatus(int index) const {
  return GetRecord(permitStatus_, index, "Permit", "GetPermitStatus");
}

// Checks its own range instead of using UpdateRecord, so it can read the old InUse before
// overwriting it. The active permits list is refreshed when the slot was in use, becomes in use,
// or both. The playback record is taken from the stored copy.
void Corvane3Data::UpdatePermitStatus(int index, const PermitStatus& record) {
  if (index < 0 || index >= kMaxPermitStatus) {
    ReportIndexError(index, "Permit", "UpdatePermitStatus");
    return;
  }
  const bool wasInUse = permitStatus_[index].InUse != 0;
  permitStatus_[index] = record;
  if (wasInUse || record.InUse != 0) RefreshListIfOpen(ListWindow::ActivePermits);
  RecordPlayback(PlaybackKind::PermitStatus, index, &permitStatus_[index], sizeof(PermitStatus));
}

SlowData Corvane3Data::GetSlowData(int index) const { return GetRecord(slowData_, index, "Slow order", "GetSlowData"); }

// Same count rule as UpdatePermitData, for slow orders.
void Corvane3Data::UpdateSlowData(int index, const SlowData& record) {
  if (!UpdateRecord(slowData_, index, record, "Slow order", "UpdateSlowData")) return;
  if (record.InUse == 1 && index >= counts_.Words[kCountSlowOrders]) counts_.Words[kCountSlowOrders] = index + 1;
}

SlowStatus Corvane3Data::GetSlowStatus(int index) const {
  return GetRecord(slowStatus_, index, "Slow order", "GetSlowStatus");
}

// Same pattern as UpdatePermitStatus, for slow orders and their list.
void Corvane3Data::UpdateSlowStatus(int index, const SlowStatus& record) {
  if (index < 0 || index >= kMaxSlowStatus) {
    ReportIndexError(index, "Slow order", "UpdateSlowStatus");
    return;
  }
  const bool wasInUse = slowStatus_[index].InUse != 0;
  slowStatus_[index] = record;
  if (wasInUse || record.InUse != 0) RefreshListIfOpen(ListWindow::ActiveSlowOrders);
  RecordPlayback(PlaybackKind::SlowStatus, index, &slowStatus_[index], sizeof(SlowStatus));
}

PerformStatus Corvane3Data::GetArchivePerformStatus(int index) const {
  return GetRecord(archivePerform_, index, "Archive Perform Status", "GetArchivePerformStatus");
}

// A bad index, including the -1 that ArchivePerformStatus passes for an hour outside the table, is
// reported and nothing is stored.
void Corvane3Data::UpdateArchivePerformStatus(int index, const PerformStatus& record) {
  UpdateRecord(archivePerform_, index, record, "Archive Perform Status", "UpdateArchivePerformStatus");
}

// The list is checked before the column. Either error is reported and yields a width of 0.
uint32_t Corvane3Data::GetColumnSize(int list, int column) const {
  if (list < 0 || list >= kColumnLists) {
    ReportIndexError(list, "Column save program", "GetColumnSize");
    return 0;
  }
  if (column < 0 || column >= kColumnsPerList) {
    ReportIndexError(column, "Column", "GetColumnSize");
    return 0;
  }
  return columnWidths_[list][column];
}

void Corvane3Data::UpdateColumnSize(int list, int column, uint32_t width) {
  if (list < 0 || list >= kColumnLists) {
    ReportIndexError(list, "Column save program", "UpdateColumnSize");
    return;
  }
  if (column < 0 || column >= kColumnsPerList) {
    ReportIndexError(column, "Column", "UpdateColumnSize");
    return;
  }
  columnWidths_[list][column] = width;
}

// The new record is put in place before saving, because the save is given the store itself. With
// NoTerritorySettings at 1, nothing is saved and the record stays. A save returning nonzero
// restores the previous record and returns 3.
int Corvane3Data::UpdateRandomData(const RandomData& record) {
  const RandomData before = random_;
  random_ = record;
  if (NoTerritorySettings == 1 || SettingsFiles(*this).SaveTerritory() == 0) return 0;
  random_ = before;
  return 3;
}

// Same restore-on-failure rule as UpdateRandomData, but saves the options, with no setting that
// skips the save.
int Corvane3Data::UpdateAlertData(const AlertData& record) {
  const AlertData before = alerts_;
  alerts_ = record;
  if (SettingsFiles(*this).SaveOptions() == 0) return 0;
  alerts_ = before;
  return 3;
}

// ---------------------------------------------------------------- allocation and lookup

int Corvane3Data::FindFreeStackData() const {
  // Finds the first slot not marked in use (InUse other than 1) without claiming it; -1 when every
  // slot is taken.
  for (int i = 0; i < kMaxStack; ++i)
    if (stack_[i].InUse != 1) return i;
  return -1;
}

// Frees a stack slot by moving the later commands down so that the commands stay contiguous from
// slot 0. For example, with slots 0 to 4 in use and slot 5 free, freeing 2 copies 3 into 2, 4 into
// 3 and 5 into 4, and stops there because slot 5 was free. The last slot is then cleared, but it
// gets a playback record only if it held a command.
void Corvane3Data::FreeStackData(int index) {
  if (index < 0 || index >= kMaxStack) {
    ReportIndexError(index, "Stack", "FreeStackData");
    return;
  }
  if (stack_[index].InUse != 1) {
    InternalErrorTrap(index, "Trying to free stack data that is free - FreeStackData");
    return;
  }
  // Counts removals.
  ++stackChanges_;
  // Close the gap: later commands move one slot down, in order, until a free
  // record has been moved or the second-last slot is reached.
  for (int i = index; i < kMaxStack - 1; ++i) {
    const bool movedFree = stack_[i + 1].InUse != 1;
    stack_[i] = stack_[i + 1];
    // Each moved slot is noted as written and recorded, so a replay sees the same shift.
    stackWritten_.Note(i);
    RecordPlayback(PlaybackKind::StackData, i, &stack_[i], sizeof(StackData));
    // At kMaxStack - 2 the last slot has just been copied down, and it is cleared below.
    if (movedFree || i == kMaxStack - 2) break;
  }
  StackData& last = stack_[kMaxStack - 1];
  stackWritten_.Note(kMaxStack - 1);
  const bool lastWasInUse = last.InUse == 1;
  last.InUse = 0;
  std::memset(last.Devices, 0xFF, sizeof last.Devices);
  std::memset(last.Directions, 0, sizeof last.Directions);
  std::memset(last.Positions, 0, sizeof last.Positions);
  // Of a full stack the last command moved down: its slot is free now, in a replay too.
  if (lastWasInUse) RecordPlayback(PlaybackKind::StackData, kMaxStack - 1, &last, sizeof(StackData));
}

// With claim 1, the first free slot is marked in use, its times are set to -1 and its track name
// is emptied. Any other claim only finds the slot. Returns -1 when none is free.
int Corvane3Data::FindFreePermitData(int claim) {
  for (int i = 0; i < kMaxPermitData; ++i) {
    PermitData& permit = permitData_[i];
    if (permit.InUse != 0) continue;
    if (claim == 1) {
      permit.InUse = 1;
      permit.StartMinutes = permit.EndMinutes = -1;  // 0xFFFF
      SetFieldText(permit.TrackName, "");
    }
    return i;
  }
  return -1;
}

// Only the flag is cleared; the permit count that UpdatePermitData raises is left as it is.
void Corvane3Data::FreePermitData(int index) {
  if (index < 0 || index >= kMaxPermitData) {
    ReportIndexError(index, "Permit", "FreePermitData");
    return;
  }
  if (permitData_[index].InUse == 0) {
    InternalErrorTrap(index, "Permit index already free - FreePermitData");
    return;
  }
  permitData_[index].InUse = 0;
}

int Corvane3Data::FindFreePermitStatus() const {
  for (int i = 0; i < kMaxPermitStatus; ++i)
    if (permitStatus_[i].InUse == 0) return i;
  return -1;
}

// The slot was in use, so the active permits list is refreshed without comparing old and new. The
// free is recorded for playback.
void Corvane3Data::FreePermitStatus(int index) {
  if (index < 0 || index >= kMaxPermitStatus) {
    ReportIndexError(index, "Permit", "FreePermitStatus");
    return;
  }
  if (permitStatus_[index].InUse == 0) {
    InternalErrorTrap(index, "Permit index already free - FreePermitStatus");
    return;
  }
  permitStatus_[index].InUse = 0;
  RefreshListIfOpen(ListWindow::ActivePermits);
  RecordPlayback(PlaybackKind::PermitStatus, index, &permitStatus_[index], sizeof(PermitStatus));
}

int Corvane3Data::FindFreeSlowStatus() const {
  for (int i = 0; i < kMaxSlowStatus; ++i)
    if (slowStatus_[i].InUse == 0) return i;
  return -1;
}

void Corvane3Data::FreeSlowStatus(int index) {
  if (index < 0 || index >= kMaxSlowStatus) {
    ReportIndexError(index, "Slow order", "FreeSlowStatus");
    return;
  }
  if (slowStatus_[index].InUse == 0) {
    InternalErrorTrap(index, "Slow order index already free - FreeSlowStatus");
    return;
  }
  slowStatus_[index].InUse = 0;
  RefreshListIfOpen(ListWindow::ActiveSlowOrders);
  RecordPlayback(PlaybackKind::SlowStatus, index, &slowStatus_[index], sizeof(SlowStatus));
}

// Like FindFreePermitData, and a claim also fills both speed tables with 0xFF bytes.
int Corvane3Data::FindFreeSlowData(int claim) {
  for (int i = 0; i < kMaxSlowData; ++i) {
    SlowData& slow = slowData_[i];
    if (slow.InUse != 0) continue;
    if (claim == 1) {
      slow.InUse = 1;
      slow.StartMinutes = slow.EndMinutes = -1;
      SetFieldText(slow.Location, "");
      std::memset(slow.SpeedsFirst, 0xFF, sizeof slow.SpeedsFirst);
      std::memset(slow.SpeedsSecond, 0xFF, sizeof slow.SpeedsSecond);
    }
    return i;
  }
  return -1;
}

void Corvane3Data::FreeSlowData(int index) {
  if (index < 0 || index >= kMaxSlowData) {
    ReportIndexError(index, "Slow order", "FreeSlowData");
    return;
  }
  if (slowData_[index].InUse == 0) {
    InternalErrorTrap(index, "Slow order index already free - FreeSlowData");
    return;
  }
  slowData_[index].InUse = 0;
}

// Unlike the permit and slow order finders, this one always claims the slot it finds and fills in
// the default schedule. The train count rises to cover it: a free slot 3 with a count of 2 gives
// 4, while a count of 10 stays 10.
int Corvane3Data::FindFreeTrainData() {
  for (int i = 0; i < kMaxTrains; ++i) {
    TrainData& train = trainData_[i];
    if (train.InUse != 0) continue;
    trainDataWritten_.Note(i);
    train.InUse = 1;
    train.CrewMinutesWorked = 120;
    train.EntryDirection = 0;
    train.Length = 1000;
    train.Type = 0;
    SetFieldText(train.Entrance, "");
    train.EntranceMinutes = 0xFFFF;
    SetFieldText(train.Exit, "");
    train.Byte50 = 1;
    for (auto& station : train.Stations) {
      station.Minutes = 0xFFFF;
      station.DwellSeconds = 30;
    }
    for (auto& leg : train.Multiple) {
      SetFieldText(leg.LegExit, "");
      SetFieldText(leg.NextEntrance, "");
      leg.ReentryMinutes = 0xFFFF;
      SetFieldText(leg.Text8, "");
      leg.Word19 = 0xFFFF;
      leg.Byte21 = 0;
      leg.CrewMinutes = leg.NewLength = -1;  // no new crew time, no new length
    }
    for (auto& work : train.LocalWork) {
      SetFieldText(work.AreaName, "");
      work.Minutes = 0xFFFF;
      work.DirectionAfter = 0;
      work.NewLength = -1;
    }
    train.ChangePlaceKind = 0;
    SetFieldText(train.ChangePlaceName, "");
    train.BecomesTrain = -1;
    train.BecomeMinutes = -1;
    train.SplitTrain = -1;
    train.LinkedTrain = -1;
    std::memset(train.Days, 1, sizeof train.Days);
    SetFieldText(train.TrainId, "");
    if (counts_.Words[kCountTrains] <= i) counts_.Words[kCountTrains] = i + 1;
    return i;
  }
  return -1;
}

// Clears the train's flag. Every reference to it in start times and in other trains' links is
// cleared too, so no record keeps pointing at a slot that may be reused. The train count is not
// lowered.
void Corvane3Data::FreeTrainData(int index) {
  if (index < 0 || index >= kMaxTrains) {
    ReportIndexError(index, "Train", "FreeTrainData");
    return;
  }
  if (trainData_[index].InUse == 0) {
    InternalErrorTrap(index, "Train index already free - FreeTrainData");
    return;
  }
  trainData_[index].InUse = 0;
  trainDataWritten_.Note(index);
  for (StartTime& start : startTimes_) {
    if (start.InUse == 0) continue;
    for (int k = 0; k < kStartTimeTrains; ++k) {
      // The paired index goes with the train index, so the pair is cleared together.
      if (start.TrainIndex[k] == index) start.TrainIndex[k] = start.PairedIndex[k] = 0xFFFF;
    }
  }
  for (int i = 0; i < kMaxTrains; ++i) {
    TrainData& train = trainData_[i];
    if (train.InUse == 0) continue;
    if (train.BecomesTrain != index && train.SplitTrain != index && train.LinkedTrain != index) continue;
    // Only trains that actually referred to the freed one are noted as written.
    trainDataWritten_.Note(i);
    if (train.BecomesTrain == index) train.BecomesTrain = -1;
    if (train.SplitTrain == index) train.SplitTrain = -1;
    if (train.LinkedTrain == index) train.LinkedTrain = -1;
  }
}

// The backup is allocated on first use and reused afterwards. It copies the seven edited tables
// whole, and each call bumps ChangeCount.
void Corvane3Data::BackupEditTables() {
  if (!editBackup_) editBackup_ = std::make_unique<EditTablesBackup>();
  EditTablesBackup& copy = *editBackup_;
  copy.Locations = orgData_;
  copy.Trains = trainData_;
  copy.Permits = permitData_;
  copy.SlowOrders = slowData_;
  copy.TrainTypes = trainTypes_;
  copy.Detectors = detectors_;
  copy.OSPoints = osData_;
  ++ChangeCount;
}

// Names other records resolve against this table may now resolve differently, so the resolved
// names are dropped.
void Corvane3Data::FreeOSData(int index) {
  if (index < 0 || index >= kMaxOSData) {
    ReportIndexError(index, "OS", "FreeOSData");
    return;
  }
  if (osData_[index].InUse == 0) {
    InternalErrorTrap(index, "OS already free error - FreeOSData");
    return;
  }
  osData_[index].InUse = 0;
  ForgetResolvedNames();
}

// Empties the file name of the first free slot without marking it in use, so two calls in a row
// return the same slot until the caller stores an in-use record there.
int Corvane3Data::FindFreeTrainIconData() {
  for (int i = 0; i < kMaxTrainIcons; ++i) {
    if (trainIcons_[i].InUse != 0) continue;
    SetFieldText(trainIcons_[i].FileName, "");
    return i;
  }
  return -1;
}

// An ID that is empty or longer than 10 characters is an internal error and stops the run.
// Otherwise the first train in use whose ID matches exactly is returned.
int Corvane3Data::FindTrainData(std::string_view id) {
  if (id.empty() || id.size() > 10) {
    InternalErrorTrap(static_cast<int32_t>(id.size()), "Train ID has incorrect length - FindTrainData");
    return -1;
  }
  for (int i = 0; i < kMaxTrains; ++i)
    if (trainData_[i].InUse != 0 && FieldText(trainData_[i].TrainId) == id) return i;
  return -1;
}

// The block is checked before the name, whose length must be 1 to 4. A match needs InUse exactly
// 1, the same name and the same block.
int Corvane3Data::FindOrgData(std::string_view name, int block) {
  if (block < 0 || block >= kMaxBlocks) {
    InternalErrorTrap(block, "Block index error - FindOrgData");
    return -1;
  }
  if (name.empty() || name.size() > 4) {
    InternalErrorTrap(static_cast<int32_t>(name.size()), "Entrance/Exit name incorrect length - FindOrgData");
    return -1;
  }
  for (int i = 0; i < kMaxLocations; ++i) {
    const OrgData& org = orgData_[i];
    if (org.InUse == 1 && FieldText(org.Name) == name && org.Block == block) return i;
  }
  return -1;
}

namespace {
// Returns the first record in table order that is in use and whose name equals the one given; -1
// when none does.
template <class Table, class NameOf>
int FindByName(const Table& table, std::string_view name, NameOf nameOf) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].InUse != 0 && nameOf(table[i]) == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

int Corvane3Data::FindTrainType(std::string_view name) const {
  return FindByName(trainTypes_, name, [](const TrainType& r) { return FieldText(r.Name); });
}

// Detectors are matched on their description, not on a separate name field.
int Corvane3Data::FindDetectorData(std::string_view name) const {
  return FindByName(detectors_, name, [](const DetectorData& r) { return FieldText(r.Description); });
}

int Corvane3Data::FindPlatformData(std::string_view name) const {
  return FindByName(platforms_, name, [](const PlatformData& r) { return FieldText(r.Name); });
}

int Corvane3Data::FindOSData(std::string_view name) const {
  return FindByName(osData_, name, [](const OSData& r) { return FieldText(r.Name); });
}

// Both caches are built on the first call after osOfDeviceKnown_ is cleared. Each device's answer
// is then computed once and kept, with -1 kept for no point. For example, a block whose name
// equals that of OS point 3 caches 3.
int Corvane3Data::LookUpOSPointOfDevice(int device) const {
  if (!osOfDeviceKnown_) {
    // The OS points in use that have a name, in table order; no point has an empty name. Each device's
    // point is found when it is first asked for: a run asks for few of the thousands of devices.
    osNamed_.clear();
    for (int i = 0; i < kMaxOSData; ++i)
      if (osData_[i].InUse != 0 && osData_[i].Name[0] != '\0') osNamed_.push_back(static_cast<int8_t>(i));
    osOfDevice_.fill(kOSPointUnknown);
    osOfDeviceKnown_ = true;
  }
  int8_t& point = osOfDevice_[device];
  if (point != kOSPointUnknown) return point;
  // Set before the search so that a device of none of the three kinds, or past its table, caches
  // -1.
  point = -1;
  // The first OS point in use of the device's name, as FindOSData finds it.
  const auto pointOf = [this](const auto& name) -> int8_t {
    // An empty device name matches no point.
    if (name[0] == '\0') return -1;
    const std::string_view text = FieldView(name);
    for (const int8_t i : osNamed_)
      if (FieldView(osData_[i].Name) == text) return i;
    return -1;
  };
  if (device::IsBlock(device) && device < kMaxBlocks)
    point = pointOf(blockData_[device].Name);
  else if (device::IsSwitch(device) && device::SwitchIndex(device) < kMaxSwitches)
    point = pointOf(switchData_[device::SwitchIndex(device)].Name);
  else if (device::IsDiamond(device) && device::DiamondIndex(device) < kMaxCrossings)
    point = pointOf(crossData_[device::DiamondIndex(device)].Name);
  return point;
}

// Fills detectorOfBlock_ for all blocks and their three detector names in one pass, using a map
// from description to index. The string views point into detectors_ and are used only while this
// function runs.
void Corvane3Data::LookUpDetectorsOfBlocks() const {
  // The first detector in use of each description, as FindDetectorData finds it.
  std::unordered_map<std::string_view, int> byName;
  // Walking down from the top lets the lowest index overwrite the others, so the first in table
  // order wins. For example, detectors 2 and 5 both described "West" map "West" to 2.
  for (int i = kMaxDetectors - 1; i >= 0; --i)
    if (detectors_[i].InUse != 0) byName[FieldView(detectors_[i].Description)] = i;
  // The empty name is looked up once: most blocks name no detector.
  const auto unnamed = byName.find(std::string_view());
  const int8_t ofUnnamed = static_cast<int8_t>(unnamed == byName.end() ? -1 : unnamed->second);
  for (int b = 0; b < kMaxBlocks; ++b) {
    for (int k = 0; k < 3; ++k) {
      const auto& name = blockData_[b].DetectorNames[k];
      if (name[0] == '\0') {
        // An in-use detector with an empty description would be the match here, as
        // FindDetectorData would find it.
        detectorOfBlock_[b][k] = ofUnnamed;
        continue;
      }
      const auto found = byName.find(FieldView(name));
      detectorOfBlock_[b][k] = static_cast<int8_t>(found == byName.end() ? -1 : found->second);
    }
  }
  // Marked known only after the whole table is filled.
  detectorsOfBlocksKnown_ = true;
}

// Returns the slots of all in-use locations with the given name, in slot order, as a span into the
// store's sorted array. For example, slots 4 "AB", 1 "CD" and 7 "AB" sort to 4, 7, 1, and "AB"
// gives 4, 7. The sorted array is built only when locationsByNameKnown_ is false.
std::span<const int16_t> Corvane3Data::LocationsNamed(std::string_view name) const {
  const auto before = [this](int16_t a, int16_t b) {
    const std::string_view x = FieldView(orgData_[a].Name), y = FieldView(orgData_[b].Name);
    // Equal names are ordered by slot, so a name's locations keep table order.
    return x != y ? x < y : a < b;
  };
  if (!locationsByNameKnown_) {
    int count = 0;
    for (int i = 0; i < kMaxLocations; ++i)
      if (orgData_[i].InUse == 1) locationsByName_[static_cast<size_t>(count++)] = static_cast<int16_t>(i);
    std::sort(locationsByName_.begin(), locationsByName_.begin() + count, before);
    locationsByNameCount_ = count;
    locationsByNameKnown_ = true;
  }
  const auto first = locationsByName_.begin(), last = first + locationsByNameCount_;
  // The searches compare by name only, which the sort by name then slot keeps valid. The lower
  // bound finds the first slot whose name is not below `name`, and the upper bound the first whose
  // name is above it.
  const auto from = std::lower_bound(first, last, name, [this](int16_t slot, std::string_view text) {
    return FieldView(orgData_[slot].Name) < text;
  });
  const auto to = std::upper_bound(from, last, name, [this](std::string_view text, int16_t slot) {
    return text < FieldView(orgData_[slot].Name);
  });
  return {from, to};
}
