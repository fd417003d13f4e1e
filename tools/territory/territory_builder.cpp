/*
 * Builds a railway territory inside a Corvane3Data store, one record at a time. The constructor
 * resets the store. Each adding method then takes the next index from its own counter, fills a
 * record through the store's get/update pair, and paints the grid cells that show it: each cell
 * holds a track code, a device number and a flag. Link, LinkCrossing, Branch and LoopJoint write
 * each device's neighbours on both sides. Finish derives the values that follow from the finished
 * layout and must come last. Any refused input throws std::invalid_argument, prefixed
 * "TerritoryBuilder: ".
 */
#include "tools/territory/territory_builder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/fixed_text.h"
#include "store/os_devices.h"
#include "store/start_entries.h"
#include "store/track_file.h"

namespace territory {

namespace {

// Names put into the three bitmap fields of every train type by the constructor, in the order of
// those fields.
constexpr const char* kInternalBitmaps[3] = {"Red Diesel Left (internal bitmap)", "Red Diesel Right (internal bitmap)",
                                             "Red Caboose (internal bitmap)"};

// Every check in the builder goes through here, so every refusal is an std::invalid_argument whose
// text starts with the class name.
void Require(bool condition, const std::string& what) {
  if (!condition) throw std::invalid_argument("TerritoryBuilder: " + what);
}

// A text put into a fixed field of a record: a text too long for the field and its terminator is refused,
// never cut, so that what the territory shows is what was written.
template <size_t N>
void PutText(char (&field)[N], std::string_view text) {
  // For a field of 21 chars a 20-character text passes and a 21-character one throws, because N
  // counts the terminator.
  Require(text.size() < N,
          "\"" + std::string(text) + "\" is longer than its field of " + std::to_string(N - 1) + " characters");
  SetFieldText(field, text);
}

// A location name in a schedule's field of three characters with no terminator: the field keeps a name's
// first three characters by its own form, so a longer name is not an error here.
template <size_t N>
void PutCode(char (&field)[N], std::string_view text) {
  // Zeroing first means a short name like "AB" leaves the third byte 0; a five-character name
  // keeps only its first N bytes and no terminator.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Cells are zero-based; X runs over columns and Y over rows.
bool InGrid(Cell c) { return c.X >= 0 && c.X < kGridColumns && c.Y >= 0 && c.Y < kGridRows; }

// Column-major order: a cell's index is its column times the row count plus its row, so cell (3,2)
// lands at 3*kGridRows+2 in each of the three grid arrays.
int CellIndex(Cell c) { return c.X * kGridRows + c.Y; }

// Writes a value at a raw byte offset of a record; memcpy keeps it free of any alignment need at
// that offset.
template <class Value, class Record>
void PutAt(Record& record, int offset, Value value) {
  std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &value, sizeof value);
}

using device::IsBlock;
using device::IsDiamond;
using device::IsSwitch;

}  // namespace

// Must come before any other call: the store's territory data is reset here, so building starts
// from empty.
TerritoryBuilder::TerritoryBuilder(Corvane3Data& store) : store_(store) {
  // Resets the store before the train types below are read, so they are rewritten from the reset
  // state.
  store_.InitTerritoryData();
  // The train types a load starts from in the running program, whose shell gives the first types their
  // pictures and the last three copies of the first three: a save writes every type up to the last named
  // one, so the built territory carries them as a save of it would.
  store_.AssignInternalTrainIcons();
  // Every type slot, used or not, gets the three internal bitmap names in place of any pictures
  // the icon step assigned.
  for (int t = 0; t < kMaxTrainTypes; ++t) {
    ::TrainType type = store_.GetTrainType(t);
    for (int k = 0; k < 3; ++k) PutText(type.BitmapFiles[k], kInternalBitmaps[k]);
    store_.UpdateTrainType(t, type);
  }
}

// Sets only name and railroad; Texts writes both again, so the later of the two calls wins.
void TerritoryBuilder::Name(const std::string& name, const std::string& railroad) {
  TerritoryData data = store_.GetTerritoryData();
  PutText(data.Name, name);
  PutText(data.Railroad, railroad);
  store_.UpdateTerritoryData(data);
}

// Each field goes through PutText, so one too-long text throws and leaves the stored territory
// data as it was, since the update comes last.
void TerritoryBuilder::Texts(const TerritoryTexts& texts) {
  TerritoryData data = store_.GetTerritoryData();
  PutText(data.Name, texts.Name);
  PutText(data.Version, texts.Version);
  PutText(data.Country, texts.Country);
  PutText(data.Railroad, texts.Railroad);
  PutText(data.Division, texts.Division);
  PutText(data.From, texts.From);
  PutText(data.To, texts.To);
  PutText(data.Year, texts.Year);
  PutText(data.TrackFileName, texts.TrackFileName);
  PutText(data.Author, texts.Author);
  PutText(data.Address, texts.Address);
  PutText(data.Email, texts.Email);
  PutText(data.CommentsFile, texts.CommentsFile);
  PutText(data.CopyrightNotice, texts.CopyrightNotice);
  data.PublicDomain = texts.PublicDomain ? 1 : 0;
  data.CopyrightProtected = texts.PublicDomain ? 0 : 1;
  store_.UpdateTerritoryData(data);
}

// Overwrites whatever the cell held before. Callers that must not cover a cell check CellEmpty or
// GridTrack themselves first.
void TerritoryBuilder::Paint(Cell cell, int16_t code, int device, uint8_t flag) {
  Require(InGrid(cell), "cell outside the grid");
  store_.GridTrack[CellIndex(cell)] = code;
  store_.GridDevice[CellIndex(cell)] = static_cast<int16_t>(device);
  store_.GridFlags[CellIndex(cell)] = flag;
  // Runs after every grid change, and Finish runs it again once all painting is done.
  store_.ForgetDeviceCells();
}

// Reads the end cells back from the stored block record, so it works for any block already stored,
// whoever made it.
Cell TerritoryBuilder::EndCell(int block, End end) const {
  const BlockData data = store_.GetBlockData(block);
  return end == End::Left ? Cell{data.LeftCellX, data.LeftCellY} : Cell{data.RightCellX, data.RightCellY};
}

// A block must be a straight run: horizontal with From.X <= To.X, or vertical with equal X and
// From.Y <= To.Y. A single cell counts as horizontal.
int TerritoryBuilder::Block(const BlockSpec& spec) {
  Require(blocks_ < kMaxBlocks, "too many blocks");
  // A one-cell block also takes this branch and is painted as horizontal track.
  const bool horizontal = spec.From.Y == spec.To.Y;
  Require(horizontal ? spec.From.X <= spec.To.X : spec.From.X == spec.To.X && spec.From.Y <= spec.To.Y,
          "block " + spec.Name + " is not a straight run from left (top) to right (bottom)");
  // The index is taken and the record stored before the cover check further down, so a block
  // refused there still holds its index and record.
  const int index = blocks_++;
  BlockData block = store_.GetBlockData(index);
  block.InUse = 1;
  PutText(block.Name, spec.Name);
  PutText(block.TrackStation1, spec.Station1);
  PutText(block.TrackStation2, spec.Station2);
  PutText(block.TrackPart, spec.Track);
  PutText(block.AreaName, spec.Area);
  block.PassThrough = spec.PassThrough ? 1 : 0;
  block.Length = spec.Length;
  // A zero SpeedOne or SpeedTwo falls back to Speed. For example Speed 40 and SpeedOne 25 give
  // speeds {25, 40, 40}. The same three values are used for both directions and all ten train
  // types.
  const int16_t speeds[3] = {spec.SpeedOne != 0 ? spec.SpeedOne : spec.Speed,
                             spec.SpeedTwo != 0 ? spec.SpeedTwo : spec.Speed, spec.Speed};
  for (int d = 0; d < 2; ++d) {
    for (int t = 0; t < 10; ++t) {
      block.SpeedOneClear[d][t] = speeds[0];
      block.SpeedTwoClear[d][t] = speeds[1];
      block.SpeedMax[d][t] = speeds[2];
    }
  }
  // Integer seconds, truncated. For example, Length 5280 at 60 gives 5280*3600/(5280*60) = 60
  // seconds; at 45 it gives 80.
  if (spec.RunTimes) {
    // Seconds to run the block's length at each speed (feet and miles per hour).
    for (int level = 0; level < 3; ++level)
      for (int d = 0; d < 2; ++d)
        for (int t = 0; t < 10; ++t)
          block.RunTimes[level][d][t] = static_cast<int16_t>(spec.Length * 3600 / (5280 * speeds[level]));
  }
  // Stored as 0xFF when set, not 1; LoopJoint uses the same value.
  block.ReversesPath = spec.ReversesPath ? 0xFF : 0;
  block.CrewChangePoint = spec.CrewChangePoint ? 1 : 0;
  block.CrewReliefMinutes = spec.CrewReliefMinutes;
  block.LeftCellX = static_cast<int16_t>(spec.From.X);
  block.LeftCellY = static_cast<int16_t>(spec.From.Y);
  block.RightCellX = static_cast<int16_t>(spec.To.X);
  block.RightCellY = static_cast<int16_t>(spec.To.Y);
  // The run-start copy: end cells, and no second drawn run.
  block.LabelCells[0] = block.LeftCellX;
  block.LabelCells[1] = block.LeftCellY;
  block.LabelCells[2] = block.RightCellX;
  block.LabelCells[3] = block.RightCellY;
  // Writes -1 into two 16-bit words at byte offsets 497 and 499 of the record.
  PutAt(block, 497, int16_t{-1});
  PutAt(block, 499, int16_t{-1});
  store_.UpdateBlockData(index, block);

  // Checks every cell of the run before painting any, so a refused block leaves the grid
  // untouched.
  for (int x = spec.From.X; x <= spec.To.X; ++x)
    for (int y = spec.From.Y; y <= spec.To.Y; ++y)
      Require(InGrid({x, y}) && store_.GridTrack[CellIndex({x, y})] == 0, "block " + spec.Name + " covers a cell");
  // A horizontal run is painted with code 1 and a vertical run with code 15, each cell carrying
  // the block index as its device.
  if (horizontal) {
    for (int x = spec.From.X; x <= spec.To.X; ++x) Paint({x, spec.From.Y}, 1, index, spec.Flag);
  } else {
    for (int y = spec.From.Y; y <= spec.To.Y; ++y) Paint({spec.From.X, y}, 15, index, spec.Flag);
  }
  return index;
}

// Reads the grid without a range check, so callers test InGrid first, as SignalClear does.
bool TerritoryBuilder::CellEmpty(Cell cell) const { return store_.GridTrack[CellIndex(cell)] == 0; }

// True only when the signal's own cell and, where its code needs one, the neighbouring cell are
// inside the grid and empty.
bool TerritoryBuilder::SignalClear(Cell at, int16_t code, Side side) const {
  if (!InGrid(at) || !CellEmpty(at)) return false;
  // A code 21 signal is drawn one cell to the left of its own cell, where a track file keeps it; its fleet
  // mark lies there too. A code 22 signal's fleet mark lies in the cell right of it.
  if (code == 21) return at.X > 0 && CellEmpty({at.X - 1, at.Y});
  // A code 22 signal placed above the track needs no free cell to its right; only one below does.
  if (code == 22 && side == Side::Below) return at.X + 1 < kGridColumns && CellEmpty({at.X + 1, at.Y});
  return true;
}

// Picks the cell and code of a block end's signal without checking the grid, except through
// SignalClear for a signal below a horizontal block.
std::pair<Cell, int16_t> TerritoryBuilder::SignalCell(int block, End end, Side side) const {
  const BlockData data = store_.GetBlockData(block);
  const Cell endCell = EndCell(block, end);
  // A vertical block (end cells in different rows) takes code 19 one column right of its left end,
  // or code 20 one column left of its right end.
  if (data.LeftCellY != data.RightCellY) {
    return end == End::Left ? std::pair{Cell{endCell.X + 1, endCell.Y}, int16_t{19}}
                            : std::pair{Cell{endCell.X - 1, endCell.Y}, int16_t{20}};
  }
  if (side == Side::Above) {
    // A code 21 signal is drawn one cell to the left of its own cell: above the block's end cell.
    return end == End::Left ? std::pair{Cell{endCell.X + 1, endCell.Y - 1}, int16_t{21}}
                            : std::pair{Cell{endCell.X, endCell.Y + 1}, int16_t{22}};
  }
  // Below the track, beside the end cell; where the track there is taken (a diagonal leaving it, a crossing
  // line), one cell further along the block, or two where the diagonal also takes the fleet mark's cell.
  const int16_t code = end == End::Left ? 21 : 22;
  // The direction along the block: +1 from the left end, -1 from the right end.
  const int inwards = end == End::Left ? 1 : -1;
  // Example: a left end at (10,5) gives beside = (11,6); a right end at (16,5) gives (16,6).
  const Cell beside{endCell.X + (end == End::Left ? 1 : 0), endCell.Y + 1};
  // The other candidate cells are tried only when this cell is taken.
  if (SignalClear(beside, code, side)) return {beside, code};
  // Block length in columns. One step further is tried only when it is at least 2 and two steps
  // only when it is at least 4. A left end at (10,5) with length 6 tries (12,6), then (13,6).
  const int length = data.RightCellX - data.LeftCellX;
  for (int step = 1; step <= 2 && length >= 2 * step; ++step) {
    const Cell further{beside.X + inwards * step, beside.Y};
    if (SignalClear(further, code, side)) return {further, code};
  }
  // When no candidate is clear, the first cell is still returned; Signal then refuses it and
  // SignalFits reports false.
  return {beside, code};
}

// Lets a caller test a placement before Signal, which would throw on the same position.
bool TerritoryBuilder::SignalFits(int block, End end, Side side) const {
  const auto [at, code] = SignalCell(block, end, side);
  return SignalClear(at, code, side);
}

// Places a block-end signal at the cell SignalCell picks, stores its record, paints it and records
// it as the block's left or right signal.
int TerritoryBuilder::Signal(int block, End end, const std::string& name, Side side) {
  Require(signals_ < kMaxSignals, "too many signals");
  BlockData data = store_.GetBlockData(block);
  Require(data.InUse == 1, "signal on a block that does not exist");
  const auto [at, code] = SignalCell(block, end, side);
  // A code 21 signal also needs a column to its left, since a track file keeps it there.
  Require(InGrid(at) && (code != 21 || at.X > 0), "signal " + name + " would stand outside the grid");
  Require(CellEmpty(at), "signal " + name + " would cover another cell");
  // A signal above the track skips the fleet-mark check; only its own cell must be empty.
  Require(side == Side::Above || SignalClear(at, code, side), "signal " + name + " has no room for its fleet mark");
  const int index = signals_++;
  SignalData signal = store_.GetSignalData(index);
  signal.InUse = 1;
  signal.Block = static_cast<int16_t>(block);
  PutText(signal.Name, name);
  signal.CellX = static_cast<int16_t>(at.X);
  signal.CellY = static_cast<int16_t>(at.Y);
  signal.TrackCode = code;
  store_.UpdateSignalData(index, signal);
  // The grid cell carries the signal's device number from SignalDevice, not its bare index.
  Paint(at, code, SignalDevice(index));
  if (end == End::Left) {
    data.LeftSignal = static_cast<int16_t>(index);
  } else {
    data.RightSignal = static_cast<int16_t>(index);
  }
  store_.UpdateBlockData(block, data);
  return index;
}

// The diverge value is used unchanged as both the record's track code and the painted code. The
// cell is not checked here; Paint refuses a cell outside the grid only after the record is stored.
int TerritoryBuilder::Switch(const std::string& name, Cell at, territory::Diverge diverge) {
  Require(switches_ < kMaxSwitches, "too many switches");
  const int index = switches_++;
  SwitchData data = store_.GetSwitchData(index);
  data.InUse = 1;
  PutText(data.Name, name);
  data.CellX = static_cast<int16_t>(at.X);
  data.CellY = static_cast<int16_t>(at.Y);
  // -1 marks a switch with no crossover partner; Crossover replaces it.
  data.Partner = -1;
  data.TrackCode = static_cast<int16_t>(diverge);
  store_.UpdateSwitchData(index, data);
  Paint(at, static_cast<int16_t>(diverge), SwitchDevice(index));
  return index;
}

namespace {

// The diagonal step a switch code diverges by.
Cell DivergeStep(int16_t code) {
  // Codes 10, 11 and 12 step up-right, up-left and down-left. Every other code, 13 included, steps
  // down-right, so y grows downwards.
  switch (code) {
    case 10:
      return {1, -1};
    case 11:
      return {-1, -1};
    case 12:
      return {-1, 1};
    default:
      return {1, 1};
  }
}

// Codes 10 and 13 put the diverging block in leg 2; every other code puts it in leg 0.
int DivergingLeg(int16_t code) { return code == 10 || code == 13 ? 2 : 0; }

}  // namespace

// Draws the diagonal from a switch to a block end and links both.
void TerritoryBuilder::Branch(int switchIndex, int block, End blockEnd) {
  SwitchData sw = store_.GetSwitchData(switchIndex);
  Require(sw.InUse == 1, "branch from a switch that does not exist");
  // Example: a switch at (5,5) with code 10 steps (1,-1). A left end at (8,2) gives dx=3 and
  // dy=-3, which passes the check. The cells (6,4) and (7,3) are painted with code 4, and the end
  // cell becomes code 8.
  const Cell step = DivergeStep(sw.TrackCode);
  const Cell target = EndCell(block, blockEnd);
  const int dx = target.X - sw.CellX;
  const int dy = target.Y - sw.CellY;
  // The target must lie a whole number of diagonal steps away in the switch's own direction; a
  // target at the switch's own cell (dx 0) is refused.
  Require(dx != 0 && std::abs(dx) == std::abs(dy) && (dx > 0) == (step.X > 0) && (dy > 0) == (step.Y > 0),
          "block end does not lie on the switch's diverging diagonal");
  // Equal signs of step X and Y mean a falling diagonal, code 5; opposite signs mean a rising one,
  // code 4.
  const int16_t diagonal = step.X == step.Y ? 5 : 4;  // falling or rising to the right
  // The diagonal is the diverging leg's track: it carries the block it leads to, so that it shows that
  // block's state and not the switch's, which a route straight through the switch sets too.
  for (int k = 1; k < std::abs(dx); ++k) Paint({sw.CellX + k * step.X, sw.CellY + k * step.Y}, diagonal, block);
  // The block end takes the track piece that opens towards the diagonal.
  int16_t endCode;
  // Picks the end piece from the direction the diagonal arrives from, as the inline notes give.
  if (step.X > 0) {
    endCode = step.Y < 0 ? 8 : 7;  // arriving at a left end from the lower left or the upper left
  } else {
    endCode = step.Y < 0 ? 9 : 6;  // arriving at a right end from the lower right or the upper right
  }
  // Only the track code of the end cell changes; its device and flag keep what Block painted, and
  // ForgetDeviceCells is not called here.
  const int endIndex = CellIndex(target);
  store_.GridTrack[endIndex] = endCode;

  // Only the diverging leg is set here; the straight legs come from Link.
  sw.Legs[DivergingLeg(sw.TrackCode)] = static_cast<int16_t>(block);
  store_.UpdateSwitchData(switchIndex, sw);
  // The block's neighbour is the switch's device number, not its bare index.
  BlockData data = store_.GetBlockData(block);
  (blockEnd == End::Left ? data.LeftNeighbour : data.RightNeighbour) = static_cast<int16_t>(SwitchDevice(switchIndex));
  store_.UpdateBlockData(block, data);
}

// Builds two switches facing each other on one diagonal, left to right, joins them with a painted
// diagonal and makes them partners.
std::pair<int, int> TerritoryBuilder::Crossover(const std::string& nameA, Cell a, const std::string& nameB, Cell b) {
  const int dx = b.X - a.X;
  const int dy = b.Y - a.Y;
  // The ends must be at least two columns apart. For example a=(4,6), b=(7,3) gives dx=3 and
  // dy=-3, a rising crossover.
  Require(dx > 1 && std::abs(dy) == dx, "crossover ends must lie on one diagonal, left to right");
  const bool rising = dy < 0;
  const int first = Switch(nameA, a, rising ? Diverge::UpRight : Diverge::DownRight);
  const int second = Switch(nameB, b, rising ? Diverge::DownLeft : Diverge::UpLeft);
  const int stepY = rising ? -1 : 1;
  // With dx=4, k runs 1 to 3 and dx/2=2, so cells 1 and 2 belong to the first switch and cell 3 to
  // the second. With dx=3 only cell 1 goes to the first.
  for (int k = 1; k < dx; ++k) {
    // The first half of the diagonal belongs to the first switch, the rest to the second.
    const int owner = k <= dx / 2 ? first : second;
    Paint({a.X + k, a.Y + k * stepY}, rising ? 4 : 5, SwitchDevice(owner));
  }
  // Read back after the painting, since both records were stored by Switch.
  SwitchData one = store_.GetSwitchData(first);
  SwitchData two = store_.GetSwitchData(second);
  one.Partner = static_cast<int16_t>(second);
  two.Partner = static_cast<int16_t>(first);
  // Each switch's leg toward the other holds the other's device number: leg 2 on the left switch
  // and leg 0 on the right one.
  one.Legs[2] = static_cast<int16_t>(SwitchDevice(second));
  two.Legs[0] = static_cast<int16_t>(SwitchDevice(first));
  store_.UpdateSwitchData(first, one);
  store_.UpdateSwitchData(second, two);
  return {first, second};
}

// A crossing cell with no legs yet; Link and LinkCrossing fill them.
int TerritoryBuilder::Diamond(const std::string& name, Cell at, int16_t code) {
  Require(code >= 27 && code <= 30, "a diamond has code 27 to 30");
  Require(diamonds_ < kMaxCrossings, "too many diamonds");
  const int index = diamonds_++;
  CrossData data = store_.GetCrossData(index);
  data.InUse = 1;
  PutText(data.Name, name);
  data.CellX = static_cast<int16_t>(at.X);
  data.CellY = static_cast<int16_t>(at.Y);
  store_.UpdateCrossData(index, data);
  Paint(at, code, DiamondDevice(index));
  return index;
}

// Joins two devices left to right: the left device's right side points to the right device and the
// right device's left side points back. A block's device number is used directly as its block
// index here.
void TerritoryBuilder::Link(int leftDevice, int rightDevice) {
  if (IsBlock(leftDevice)) {
    BlockData data = store_.GetBlockData(leftDevice);
    data.RightNeighbour = static_cast<int16_t>(rightDevice);
    store_.UpdateBlockData(leftDevice, data);
  } else if (IsSwitch(leftDevice)) {
    // A switch's right-facing leg is leg 3; on the right device below, its left-facing leg is leg
    // 1.
    SwitchData data = store_.GetSwitchData(device::SwitchIndex(leftDevice));
    data.Legs[3] = static_cast<int16_t>(rightDevice);
    store_.UpdateSwitchData(device::SwitchIndex(leftDevice), data);
  } else if (IsDiamond(leftDevice)) {
    // A diamond's through line uses legs 0 and 1; LinkCrossing fills legs 2 and 3.
    CrossData data = store_.GetCrossData(device::DiamondIndex(leftDevice));
    data.Legs[1] = static_cast<int16_t>(rightDevice);
    store_.UpdateCrossData(device::DiamondIndex(leftDevice), data);
  } else {
    // The left device's record may already be stored when a bad right device throws further down.
    Require(false, "link from a device that is not a block, switch or diamond");
  }
  if (IsBlock(rightDevice)) {
    BlockData data = store_.GetBlockData(rightDevice);
    data.LeftNeighbour = static_cast<int16_t>(leftDevice);
    store_.UpdateBlockData(rightDevice, data);
  } else if (IsSwitch(rightDevice)) {
    SwitchData data = store_.GetSwitchData(device::SwitchIndex(rightDevice));
    data.Legs[1] = static_cast<int16_t>(leftDevice);
    store_.UpdateSwitchData(device::SwitchIndex(rightDevice), data);
  } else if (IsDiamond(rightDevice)) {
    CrossData data = store_.GetCrossData(device::DiamondIndex(rightDevice));
    data.Legs[0] = static_cast<int16_t>(leftDevice);
    store_.UpdateCrossData(device::DiamondIndex(rightDevice), data);
  } else {
    Require(false, "link to a device that is not a block, switch or diamond");
  }
}

// Sets the diamond's second line and points any block among the two devices at the diamond: the
// first block's right side and the second block's left side. Switch or diamond devices here get no
// link back.
void TerritoryBuilder::LinkCrossing(int diamond, int firstDevice, int secondDevice) {
  CrossData data = store_.GetCrossData(diamond);
  data.Legs[2] = static_cast<int16_t>(firstDevice);
  data.Legs[3] = static_cast<int16_t>(secondDevice);
  store_.UpdateCrossData(diamond, data);
  if (IsBlock(firstDevice)) {
    BlockData block = store_.GetBlockData(firstDevice);
    block.RightNeighbour = static_cast<int16_t>(DiamondDevice(diamond));
    store_.UpdateBlockData(firstDevice, block);
  }
  if (IsBlock(secondDevice)) {
    BlockData block = store_.GetBlockData(secondDevice);
    block.LeftNeighbour = static_cast<int16_t>(DiamondDevice(diamond));
    store_.UpdateBlockData(secondDevice, block);
  }
}

// Joins two blocks end to end at the same side, as a loop turns back on itself. Example: at Right
// sets a's right neighbour to b and b's right neighbour to a.
void TerritoryBuilder::LoopJoint(int a, int b, LoopMark mark, End at) {
  // Indices equal to each other are refused, since a block cannot join itself.
  Require(IsBlock(a) && IsBlock(b) && a != b, "a loop joint joins two blocks");
  BlockData one = store_.GetBlockData(a);
  BlockData two = store_.GetBlockData(b);
  (at == End::Right ? one.RightNeighbour : one.LeftNeighbour) = static_cast<int16_t>(b);
  (at == End::Right ? two.RightNeighbour : two.LeftNeighbour) = static_cast<int16_t>(a);
  // Only the second block is marked as reversing, with the same 0xFF value Block uses.
  if (mark == LoopMark::ReversingBlock) two.ReversesPath = 0xFF;
  store_.UpdateBlockData(a, one);
  store_.UpdateBlockData(b, two);
  // A reversing-block joint changes records only; the other marks also repaint the end cells.
  if (mark == LoopMark::ReversingBlock) return;
  // For BranchCode the second block's end is always its left end, whatever side a joins at.
  const Cell endA = EndCell(a, at);
  const Cell endB = EndCell(b, mark == LoopMark::BranchCode ? End::Left : at);
  // Repainting passes each cell's current flag back in, so only its track code and device change.
  Paint(endA, 15, a, store_.GridFlags[CellIndex(endA)]);
  Paint(endB, mark == LoopMark::BranchCode ? 17 : 16, b, store_.GridFlags[CellIndex(endB)]);
}

// Adds an entrance/exit point at one end of a block and writes its name into that end's location
// field on the block.
int TerritoryBuilder::Location(const std::string& name, int block, End end, int16_t priority) {
  Require(locations_ < kMaxLocations, "too many entrance/exit locations");
  // The name check comes before the counter advances, so a refused name uses no index.
  Require(!name.empty() && name.size() <= 4, "entrance/exit names have 1 to 4 characters");
  const int index = locations_++;
  OrgData org = store_.GetOrgData(index);
  org.InUse = 1;
  PutText(org.Name, name);
  org.Block = static_cast<int16_t>(block);
  // Side 0 is the left end and 1 the right; Finish reads it back to find the cell beyond that end.
  org.Side = end == End::Left ? 0 : 1;
  org.Priority = priority;
  store_.UpdateOrgData(index, org);
  BlockData data = store_.GetBlockData(block);
  PutText(end == End::Left ? data.LeftLocation : data.RightLocation, name);
  store_.UpdateBlockData(block, data);
  return index;
}

// Only locations already added are accepted. A trainsPerDay of zero or less means no limit and
// stores capacity -1; for example 12 stores 12 with the limit flag set.
void TerritoryBuilder::YardEntrance(int location, bool askPermission, int32_t trainsPerDay) {
  Require(location >= 0 && location < locations_, "no such entrance/exit location");
  OrgData org = store_.GetOrgData(location);
  org.PermissionRequired = askPermission ? 1 : 0;
  org.CapacityLimited = trainsPerDay > 0 ? 1 : 0;
  org.Capacity = trainsPerDay > 0 ? trainsPerDay : -1;
  store_.UpdateOrgData(location, org);
}

// Accepts only diamonds already added and stores the two route values unchanged.
void TerritoryBuilder::CrossingTraffic(int diamond, int16_t routeA, int16_t routeB) {
  Require(diamond >= 0 && diamond < diamonds_, "no such diamond");
  CrossData data = store_.GetCrossData(diamond);
  data.TrafficRouteA = routeA;
  data.TrafficRouteB = routeB;
  store_.UpdateCrossData(diamond, data);
}

// The block index is not checked here, and the platform's name is written both to its own record
// and to the block's platform field.
int TerritoryBuilder::Platform(const std::string& name, int block) {
  Require(platforms_ < kMaxPlatforms, "too many platforms");
  const int index = platforms_++;
  PlatformData platform = store_.GetPlatformData(index);
  platform.InUse = 1;
  PutText(platform.Name, name);
  store_.UpdatePlatformData(index, platform);
  BlockData data = store_.GetBlockData(block);
  PutText(data.PlatformName, name);
  store_.UpdateBlockData(block, data);
  // A block from x=10 to x=15 gives middle 12, so the mark is painted at (11, row-1) and is drawn
  // three cells wide from there. Paint throws if that cell is outside the grid.
  const int middle = (data.LeftCellX + data.RightCellX) / 2;
  Paint({middle - 1, data.LeftCellY - 1}, 23, -1);  // drawn three cells wide from here
  return index;
}

// Example: a cell at (10,4) gives left 136 and top 56 for a 64 by 32 box whose centre, (168,72),
// is the cell's centre at 16 pixels per cell.
int TerritoryBuilder::Station(const std::string& name, const std::string& shortCode, Cell at) {
  Require(stations_ < kMaxStations, "too many stations");
  const int index = stations_++;
  StationData station = store_.GetStationData(index);
  station.InUse = 1;
  PutText(station.Name, name);
  PutText(station.ShortCode, shortCode);
  // Left, top, width and height in pixels at zoom 1, centred on the cell.
  station.Words26[0] = static_cast<int16_t>(at.X * 16 - 24);
  station.Words26[1] = static_cast<int16_t>(at.Y * 16 - 8);
  station.Words26[2] = 64;
  station.Words26[3] = 32;
  store_.UpdateStationData(index, station);
  return index;
}

// An OS point gets its name only; Finish fills its device list through RebuildOSDeviceLists.
int TerritoryBuilder::OSPoint(const std::string& deviceName) {
  Require(osPoints_ < kMaxOSData, "too many OS points");
  const int index = osPoints_++;
  OSData os = store_.GetOSData(index);
  os.InUse = 1;
  PutText(os.Name, deviceName);
  store_.UpdateOSData(index, os);
  return index;
}

// Adds a detector record; FitDetector puts its description on a block separately, by text and not
// by index.
int TerritoryBuilder::Detector(const std::string& description, bool raisesAlarm, int16_t checkMinutes,
                               int16_t repairMinutes) {
  Require(detectors_ < kMaxDetectors, "too many detectors");
  const int index = detectors_++;
  DetectorData detector = store_.GetDetectorData(index);
  detector.InUse = 1;
  PutText(detector.Description, description);
  detector.RaisesAlarm = raisesAlarm ? 1 : 0;
  detector.AlarmCheckMinutes = checkMinutes;
  detector.RepairMinutes = repairMinutes;
  store_.UpdateDetectorData(index, detector);
  return index;
}

// Uses the first slot whose name is empty and stores the block at once; when every slot is full it
// throws without any change.
void TerritoryBuilder::FitDetector(int block, const std::string& description) {
  BlockData data = store_.GetBlockData(block);
  for (auto& name : data.DetectorNames) {
    if (name[0] != 0) continue;
    PutText(name, description);
    store_.UpdateBlockData(block, data);
    return;
  }
  Require(false, "a block has three detectors at most");
}

// Example: a cell at (3,7) with a width of 5 gives a box at (48,112), 80 pixels wide and 16 high.
int TerritoryBuilder::Text(const std::string& text, Cell at, int widthCells) {
  Require(texts_ < kMaxTexts, "too many text labels");
  const int index = texts_++;
  TextData label = store_.GetTextData(index);
  PutText(label.Text, text);
  // Left, top, width and height in pixels at zoom 1.
  label.Words100[0] = static_cast<int16_t>(at.X * 16);
  label.Words100[1] = static_cast<int16_t>(at.Y * 16);
  label.Words100[2] = static_cast<int16_t>(widthCells * 16);
  label.Words100[3] = 16;
  store_.UpdateTextData(index, label);
  return index;
}

int TerritoryBuilder::WorkArea(const std::string& name) {
  Require(areas_ < kMaxAreas, "too many work areas");
  // The record is an in-use byte (1) and the name after it.
  Require(!name.empty() && name.size() < sizeof(AreaData) - 1, "work area names have 1 to 30 characters");
  const int index = areas_++;
  AreaData area{};
  auto* bytes = reinterpret_cast<char*>(&area);
  bytes[0] = 1;
  std::memcpy(bytes + 1, name.data(), name.size());
  store_.UpdateAreaData(index, area);
  return index;
}

// The kind is stored unchanged; Finish later sets TopSpeed for every type in use.
int TerritoryBuilder::TrainType(const std::string& name, uint8_t kind) {
  Require(trainTypes_ < kMaxTrainTypes, "too many train types");
  const int index = trainTypes_++;
  ::TrainType type = store_.GetTrainType(index);
  type.InUse = 1;
  PutText(type.Name, name);
  type.Kind = kind;
  store_.UpdateTrainType(index, type);
  return index;
}

// Fills a free train slot chosen by the store, not a counter of this class.
int TerritoryBuilder::Train(const TrainSpec& spec) {
  Require(!spec.Id.empty() && spec.Id.size() <= 10, "train IDs have 1 to 10 characters");
  const int index = store_.FindFreeTrainData();
  Require(index >= 0, "too many trains");
  TrainData train = store_.GetTrainData(index);
  PutText(train.TrainId, spec.Id);
  PutText(train.Description, spec.Description);
  train.Type = static_cast<uint8_t>(spec.Type);
  // A schedule's location fields hold up to three characters with no room for a terminator.
  PutCode(train.Entrance, spec.Entrance);
  PutCode(train.Exit, spec.Exit);
  // A negative time stores 0xFFFF, meaning no entrance time; the Becomes check below looks for
  // that value.
  train.EntranceMinutes = spec.EntranceMinutes < 0 ? 0xFFFF : static_cast<uint16_t>(spec.EntranceMinutes);
  train.EntryDirection = spec.Direction;
  train.Length = spec.Length;
  // Copies exactly seven day bytes from the spec.
  std::memcpy(train.Days, spec.Days.data(), 7);
  // Each stop is set at its platform index in the schedule, with a fixed 30-second dwell; a later
  // stop at the same index overwrites an earlier one.
  for (const auto& [platform, minutes] : spec.Stops) {
    Require(platform >= 0 && platform < kTrainStations, "stop at a platform index outside 0-99");
    train.Stations[platform].Minutes = static_cast<uint16_t>(minutes);
    train.Stations[platform].DwellSeconds = 30;
  }
  train.CrewMinutesWorked = static_cast<int16_t>(spec.CrewMinutesWorked);
  // Both counts are checked before either list is written.
  Require(spec.Work.size() <= kTrainLocalWork && spec.Legs.size() <= kTrainMultipleEntries, "too many work or legs");
  for (size_t k = 0; k < spec.Work.size(); ++k) {
    PutText(train.LocalWork[k].AreaName, spec.Work[k].Area);
    train.LocalWork[k].Minutes = static_cast<uint16_t>(spec.Work[k].Minutes);
    train.LocalWork[k].DirectionAfter = spec.Work[k].DirectionAfter;
  }
  for (size_t k = 0; k < spec.Legs.size(); ++k) {
    TrainMultipleEntry& leg = train.Multiple[k];
    // Location fields of three characters with no room for a terminator, as the schedule's own.
    PutCode(leg.LegExit, spec.Legs[k].Exit);
    PutCode(leg.NextEntrance, spec.Legs[k].Entrance);
    leg.ReentryMinutes = static_cast<uint16_t>(spec.Legs[k].Minutes);
    PutText(leg.Text8, spec.Legs[k].NewId);
  }
  // The target train must be built earlier, enter nowhere and not be linked yet. It then gets a
  // back-link to this train, and this train records it with a change at minute 0.
  if (spec.Becomes >= 0) {
    // As the train editor links them: the new train is created from this one and enters nowhere.
    Require(spec.Exit.empty(), "a train that becomes another has no exit");
    TrainData next = store_.GetTrainData(spec.Becomes);
    // The target's LinkedTrain is checked for -1, so each train can be the target of only one
    // other.
    Require(next.InUse == 1 && next.Entrance[0] == '\0' && next.EntranceMinutes == 0xFFFF && next.LinkedTrain == -1,
            "the train that another becomes is built before it, with no entrance");
    next.LinkedTrain = static_cast<int16_t>(index);
    store_.UpdateTrainData(spec.Becomes, next);
    train.BecomesTrain = static_cast<int16_t>(spec.Becomes);
    train.BecomeMinutes = 0;
    train.ChangePlaceKind = 'P';  // "P-<platform>", as the editor stores the place
    train.Reserved1292 = '-';
    PutText(train.ChangePlaceName, spec.BecomesAt);
  }
  store_.UpdateTrainData(index, train);
  return index;
}

// Builds a start-time record listing up to kStartTimeTrains trains, each with its block and
// direction, then normalises the list before storing it.
int TerritoryBuilder::StartTime(int minutes, const std::vector<StartEntry>& trains, std::array<uint8_t, 7> days) {
  Require(startTimes_ < kMaxStartTimes, "too many start times");
  Require(trains.size() <= kStartTimeTrains, "a start time lists 50 trains at most");
  const int index = startTimes_++;
  ::StartTime start = store_.GetStartTime(index);
  start.InUse = 1;
  start.Word1 = static_cast<int16_t>(minutes);
  // A start time built here always has no end time.
  start.Byte462 = 0;  // a run from it has no end time
  std::memcpy(start.Days, days.data(), 7);
  for (size_t k = 0; k < trains.size(); ++k) {
    start.TrainIndex[k] = static_cast<uint16_t>(trains[k].Train);
    start.PairedIndex[k] = static_cast<uint16_t>(trains[k].Block);
    start.Bytes210[k] = trains[k].Direction;
  }
  // Stored as the start time list stores it back.
  NormaliseStartEntries(start);
  store_.UpdateStartTime(index, start);
  return index;
}

int TerritoryBuilder::SlowOrder(const SlowSpec& spec) {
  // Asks the store for a free slot; a negative answer means none is left.
  const int index = store_.FindFreeSlowData(1);
  Require(index >= 0, "too many slow orders");
  SlowData slow = store_.GetSlowData(index);
  PutText(slow.Location, spec.Location);
  // One speed is set for all ten train types in both speed tables.
  for (int t = 0; t < 10; ++t) slow.SpeedsFirst[t] = slow.SpeedsSecond[t] = spec.Speed;
  slow.Permanent = spec.Permanent ? 1 : 0;
  slow.StartMinutes = static_cast<int16_t>(spec.StartMinutes);
  slow.EndMinutes = static_cast<int16_t>(spec.EndMinutes);
  std::memcpy(slow.Days, spec.Days.data(), 7);
  store_.UpdateSlowData(index, slow);
  return index;
}

// Takes a free slot the same way as SlowOrder and refuses when the store returns a negative index.
int TerritoryBuilder::Permit(const PermitSpec& spec) {
  const int index = store_.FindFreePermitData(1);
  Require(index >= 0, "too many block permits");
  PermitData permit = store_.GetPermitData(index);
  PutText(permit.TrackName, spec.Track);
  permit.StartMinutes = static_cast<int16_t>(spec.StartMinutes);
  permit.EndMinutes = static_cast<int16_t>(spec.EndMinutes);
  std::memcpy(permit.Days, spec.Days.data(), 7);
  PutText(permit.Requestor, spec.Requestor);
  PutText(permit.Reason, spec.Reason);
  store_.UpdatePermitData(index, permit);
  return index;
}

// Must run after all building calls, since every pass reads the counters and grid as they stand.
void TerritoryBuilder::Finish() {
  // Only horizontal blocks are checked. An end cell with no neighbour that still holds plain track
  // (code 1) gets code 2 at the left end or code 3 at the right.
  for (int b = 0; b < blocks_; ++b) {
    const BlockData data = store_.GetBlockData(b);
    if (data.LeftCellY != data.RightCellY) continue;
    const int left = CellIndex({data.LeftCellX, data.LeftCellY});
    const int right = CellIndex({data.RightCellX, data.RightCellY});
    if (data.LeftNeighbour == -1 && store_.GridTrack[left] == 1) store_.GridTrack[left] = 2;
    if (data.RightNeighbour == -1 && store_.GridTrack[right] == 1) store_.GridTrack[right] = 3;
  }
  // Runs after the end codes change so nothing from the earlier grid carries past this point.
  store_.ForgetDeviceCells();
  // A track file holds a code 21 signal in the cell to its left, which must therefore stay empty.
  for (int i = 0; i < signals_; ++i) {
    const SignalData signal = store_.GetSignalData(i);
    Require(signal.TrackCode != 21 || store_.GridTrack[CellIndex({signal.CellX - 1, signal.CellY})] == 0,
            "the cell left of signal " + FieldText(signal.Name) + " must stay empty");
  }
  // The cell beyond the block end, as the loader finds it by following the end cell's track.
  for (int i = 0; i < locations_; ++i) {
    // Each location's cell is the one just past its block end, one step outward along the block,
    // unless the end lies on the grid's edge.
    OrgData org = store_.GetOrgData(i);
    const BlockData data = store_.GetBlockData(org.Block);
    const bool horizontal = data.LeftCellY == data.RightCellY;
    Cell cell = org.Side == 0 ? Cell{data.LeftCellX, data.LeftCellY} : Cell{data.RightCellX, data.RightCellY};
    // Moving outward means -1 from a left (or top) end and +1 from a right (or bottom) end.
    const int step = org.Side == 0 ? -1 : 1;
    // For a left end, any cell in column 0 or row 0 counts as the edge, even on a vertical block.
    const bool atEdge =
        org.Side == 0 ? (cell.X == 0 || cell.Y == 0) : (cell.X >= kGridColumns - 1 || cell.Y >= kGridRows - 1);
    // For example, a left end at (0,5) keeps (0,5), while a right end at (20,5) on a horizontal
    // block becomes (21,5).
    if (!atEdge) cell = horizontal ? Cell{cell.X + step, cell.Y} : Cell{cell.X, cell.Y + step};
    org.CellX = static_cast<int16_t>(cell.X);
    org.CellY = static_cast<int16_t>(cell.Y);
    store_.UpdateOrgData(i, org);
  }
  // Top speeds as a load works them out: the highest block speed for the type over the ordinary blocks.
  for (int t = 0; t < kMaxTrainTypes; ++t) {
    ::TrainType type = store_.GetTrainType(t);
    if (type.InUse == 0) continue;
    int16_t top = 0;
    for (int b = 0; b < blocks_; ++b) {
      const BlockData data = store_.GetBlockData(b);
      if (data.InUse == 0 || data.PassThrough == 1) continue;
      top = std::max({top, data.SpeedMax[0][t], data.SpeedMax[1][t]});
    }
    type.TopSpeed = top;
    store_.UpdateTrainType(t, type);
  }
  // Each OS point's devices, stored as the OS point list stores them when it is opened.
  RebuildOSDeviceLists(store_);
  // The counts are worked out from the finished store; the running-trains count is then set to
  // zero before they are written back.
  CountData counts = TrackFile(store_).ComputeCounts();
  counts.Words[kCountRunningTrains] = 0;
  store_.UpdateCountData(counts);
}

}  // namespace territory
