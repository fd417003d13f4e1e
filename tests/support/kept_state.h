// The end state of a kept run: every run-time table of the store as raw records, in a fixed order, and its
// comparison with a state kept in the repository that names the first record (and byte) of each table that
// differs. The tables are mostly empty slots alike, so a kept state may also be stored packed: each record as
// its difference from the record before it in its table, in literal stretches and runs of one repeated byte,
// unpacked before the same byte-for-byte comparison.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "store/corvane3_data.h"

namespace kept_state {

// One run-time table as raw records.
struct Table {
  const char* Name;
  std::vector<unsigned char> Bytes;
  size_t RecordSize;
};

template <class Record, class Get>
Table TableOf(const char* name, int count, Get get) {
  Table table{name, {}, sizeof(Record)};
  table.Bytes.resize(sizeof(Record) * count);
  for (int i = 0; i < count; ++i) {
    const Record record = get(i);
    std::memcpy(table.Bytes.data() + sizeof(Record) * i, &record, sizeof(Record));
  }
  return table;
}

inline std::vector<Table> StateOf(const Corvane3Data& s) {
  const auto get = [&s](auto getter) { return [&s, getter](int i) { return (s.*getter)(i); }; };
  std::vector<Table> tables;
  tables.push_back(TableOf<TrainStatus>("TrainStatus", kMaxTrainStatus, get(&Corvane3Data::GetTrainStatus)));
  tables.push_back(TableOf<BlockStatus>("BlockStatus", kMaxBlocks, get(&Corvane3Data::GetBlockStatus)));
  tables.push_back(TableOf<SwitchStatus>("SwitchStatus", kMaxSwitches, get(&Corvane3Data::GetSwitchStatus)));
  tables.push_back(TableOf<SignalStatus>("SignalStatus", kMaxSignals, get(&Corvane3Data::GetSignalStatus)));
  tables.push_back(TableOf<CrossStatus>("CrossStatus", kMaxCrossings, get(&Corvane3Data::GetCrossStatus)));
  tables.push_back(TableOf<SlowStatus>("SlowStatus", kMaxSlowStatus, get(&Corvane3Data::GetSlowStatus)));
  tables.push_back(TableOf<PermitStatus>("PermitStatus", kMaxPermitStatus, get(&Corvane3Data::GetPermitStatus)));
  tables.push_back(TableOf<OrgStatus>("OrgStatus", kMaxLocations, get(&Corvane3Data::GetOrgStatus)));
  tables.push_back(TableOf<StackData>("StackData", kMaxStack, get(&Corvane3Data::GetStackData)));
  tables.push_back(
      TableOf<TrainStationTime>("TrainStationTime", kMaxTrainStatus, get(&Corvane3Data::GetTrainStationTime)));
  tables.push_back(TableOf<TrainStop>("TrainStop", kMaxTrainStatus, get(&Corvane3Data::GetTrainStop)));
  const int32_t hits = s.GetOSHitCount();
  tables.push_back(TableOf<int32_t>("OSHitCount", 1, [hits](int) { return hits; }));
  tables.push_back(TableOf<OSHit>("OSHit", hits, get(&Corvane3Data::GetOSHit)));
  return tables;
}

inline std::vector<unsigned char> Flatten(const std::vector<Table>& tables) {
  std::vector<unsigned char> bytes;
  for (const Table& table : tables) bytes.insert(bytes.end(), table.Bytes.begin(), table.Bytes.end());
  return bytes;
}

inline std::vector<unsigned char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Packed: pairs of a literal stretch (4-byte length, the bytes) and a run (4-byte length, the byte), to the end.
inline constexpr size_t kShortestRun = 8;

inline void PutLength(std::vector<unsigned char>& out, size_t n) {
  const auto v = static_cast<uint32_t>(n);
  out.insert(out.end(), reinterpret_cast<const unsigned char*>(&v), reinterpret_cast<const unsigned char*>(&v) + 4);
}

inline std::vector<unsigned char> Pack(const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> out;
  size_t literal = 0;  // where the literal stretch before the next run starts
  size_t i = 0;
  while (i <= bytes.size()) {
    size_t run = 0;
    if (i < bytes.size())
      while (i + run < bytes.size() && bytes[i + run] == bytes[i]) ++run;
    if (i == bytes.size() || run >= kShortestRun) {
      PutLength(out, i - literal);
      out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(literal),
                 bytes.begin() + static_cast<std::ptrdiff_t>(i));
      PutLength(out, run);
      out.push_back(i < bytes.size() ? bytes[i] : 0);
      i += run;
      literal = i;
      if (run == 0) break;
    } else {
      i += run;
    }
  }
  return out;
}

// The bytes a packed state holds; empty when it is damaged.
inline std::vector<unsigned char> Unpack(const std::vector<unsigned char>& packed) {
  std::vector<unsigned char> bytes;
  size_t at = 0;
  const auto length = [&](size_t& n) {
    if (at + 4 > packed.size()) return false;
    uint32_t v;
    std::memcpy(&v, &packed[at], 4);
    at += 4;
    n = v;
    return true;
  };
  while (at < packed.size()) {
    size_t n = 0;
    if (!length(n) || at + n > packed.size()) return {};
    bytes.insert(bytes.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                 packed.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    if (!length(n) || at + 1 > packed.size()) return {};
    bytes.insert(bytes.end(), n, packed[at]);
    ++at;
  }
  return bytes;
}

// Each record as its difference (exclusive or) from the one before it in its table.
inline std::vector<unsigned char> Differences(const std::vector<Table>& tables) {
  std::vector<unsigned char> bytes = Flatten(tables);
  size_t at = 0;
  for (const Table& table : tables) {
    for (size_t i = table.Bytes.size(); i-- > table.RecordSize;) bytes[at + i] ^= bytes[at + i - table.RecordSize];
    at += table.Bytes.size();
  }
  return bytes;
}

// The records again, with the tables of `layout` (a state of today's run) to say where each table starts; the
// last table takes what is left, however long.
inline std::vector<unsigned char> Undo(std::vector<unsigned char> bytes, const std::vector<Table>& layout) {
  size_t at = 0;
  for (size_t t = 0; t < layout.size() && at < bytes.size(); ++t) {
    const size_t left = bytes.size() - at;
    const size_t size = t + 1 == layout.size() ? left : std::min(layout[t].Bytes.size(), left);
    for (size_t i = layout[t].RecordSize; i < size; ++i) bytes[at + i] ^= bytes[at + i - layout[t].RecordSize];
    at += size;
  }
  return bytes;
}

inline std::vector<unsigned char> PackState(const Corvane3Data& s) { return Pack(Differences(StateOf(s))); }

// Compares the store's state with the kept one, naming the first record of each table that differs and its
// first differing byte; true when they are the same.
inline bool ExpectKeptState(const Corvane3Data& s, const std::vector<unsigned char>& kept) {
  if (kept.empty()) {
    ADD_FAILURE() << "no kept state";
    return false;
  }
  bool same = true;
  size_t at = 0;
  for (const Table& table : StateOf(s)) {
    if (at + table.Bytes.size() > kept.size()) {
      ADD_FAILURE() << table.Name << " is missing from the kept state";
      return false;
    }
    for (size_t i = 0; i < table.Bytes.size(); ++i) {
      if (kept[at + i] == table.Bytes[i]) continue;
      ADD_FAILURE() << table.Name << " record " << i / table.RecordSize << " differs from the kept run's at byte "
                    << i % table.RecordSize << ": kept " << +kept[at + i] << ", now " << +table.Bytes[i];
      same = false;
      break;
    }
    at += table.Bytes.size();
  }
  if (at != kept.size()) {
    ADD_FAILURE() << "the kept state holds more than the run gave";
    same = false;
  }
  return same;
}

// The states of a run at its checkpoints, kept one after the other in one file, each packed behind its 4-byte
// length: a change that alters the run for a while and heals before its end is caught too.
class Checkpoints {
 public:
  // Compares with the checkpoints kept in `path`, or, writing, collects the run's for Finish to write there.
  Checkpoints(std::filesystem::path path, bool writing) : path_(std::move(path)), writing_(writing) {
    if (!writing_) kept_ = ReadAll(path_);
  }

  // The run's state at its next checkpoint, `when` naming it. After a checkpoint that differs the later ones
  // are not compared: the first difference is the one to read.
  void Check(const Corvane3Data& s, const std::string& when) {
    const std::vector<unsigned char> packed = PackState(s);
    if (writing_) {
      PutLength(written_, packed.size());
      written_.insert(written_.end(), packed.begin(), packed.end());
      return;
    }
    if (differed_) return;
    uint32_t length = 0;
    if (at_ + 4 > kept_.size() || (std::memcpy(&length, &kept_[at_], 4), at_ + 4 + length > kept_.size())) {
      ADD_FAILURE() << path_ << " holds no checkpoint for " << when;
      differed_ = true;
      return;
    }
    const std::vector<unsigned char> state(kept_.begin() + static_cast<std::ptrdiff_t>(at_ + 4),
                                           kept_.begin() + static_cast<std::ptrdiff_t>(at_ + 4 + length));
    at_ += 4 + length;
    SCOPED_TRACE("the checkpoint at " + when);
    differed_ = !ExpectKeptState(s, Undo(Unpack(state), StateOf(s)));
  }

  // Every kept checkpoint was reached; writing, the file is written.
  void Finish() {
    if (writing_) {
      std::ofstream(path_, std::ios::binary)
          .write(reinterpret_cast<const char*>(written_.data()), static_cast<std::streamsize>(written_.size()));
      return;
    }
    if (!differed_ && at_ != kept_.size()) ADD_FAILURE() << path_ << " holds checkpoints the run did not reach";
  }

 private:
  std::filesystem::path path_;
  bool writing_;
  std::vector<unsigned char> kept_, written_;
  size_t at_ = 0;
  bool differed_ = false;
};

}  // namespace kept_state
