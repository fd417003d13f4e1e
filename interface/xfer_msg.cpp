/*
 * Shared helpers behind every message line: folder paths, the channel's folder in the option
 * record, wrapping sequence numbers, the words for block, switch and signal states, device names
 * with numbered fallbacks, and two time stamps. They read the store or their arguments only.
 * TakeSequence is the one helper that changes the caller's state, through its reference argument.
 */
#include "interface/xfer_msg.h"

#include <cstdio>
#include <ctime>

#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/run_times.h"
#include "store/status_codes.h"
#include "store/wall_clock.h"

namespace xfer {

namespace {

// A switch whose FailureCount equals -1 is working; any other value ends its word in FAILED.
constexpr int8_t kSwitchWorking = -1;
// 0xFF in a signal's FailureCount marks it working; any other value ends its word in FAILED.
constexpr uint8_t kSignalWorking = 0xFF;

// Pads the index to four digits: "BLOCK" with 7 gives "BLOCK0007", while 12345 gives "BLOCK12345".
// snprintf cuts anything past the 24-byte buffer.
std::string NumberedName(const char* word, int index) {
  char text[24];
  std::snprintf(text, sizeof text, "%s%04d", word, index);
  return text;
}

// The numbered fallback is used only when the stored name is empty.
std::string NameOr(std::string name, const char* word, int index) {
  return name.empty() ? NumberedName(word, index) : name;
}

}  // namespace

std::string FolderPath(std::string_view folder, std::string_view name) {
  // An empty folder gives an empty path, so callers can tell that no folder was chosen.
  if (folder.empty()) return {};
  std::string path(folder);
  // "C:/data" with "x.txt" gives "C:/data/x.txt", and "C:/data/" is not doubled. Only '/' is
  // checked, so a folder ending in a backslash still gets a '/' appended.
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string_view ChannelFolder(const Corvane3Data& store, Channel channel) {
  // OptionDataRef is read by reference so the returned view points into the stored record.
  // LogFolder below copies the record and returns an owning string.
  const OptionData& options = store.OptionDataRef();
  return channel == Channel::CTCControl ? FieldView(options.CTCFolder) : FieldView(options.EIOFolder);
}

std::string LogFolder(const Corvane3Data& store) { return FieldText(store.GetOptionData().EIOFolder); }

int32_t TakeSequence(int32_t& next) {
  // A number outside the range restarts at 0. For example, -5 returns 0 and leaves 1. A number of
  // kSequenceLimit - 1 is returned as it is and leaves 0 for the next line.
  if (next < 0 || next >= kSequenceLimit) next = 0;
  const int32_t taken = next;
  next = taken + 1 == kSequenceLimit ? 0 : taken + 1;
  return taken;
}

// The running-time codes read the same as the cleared codes of their direction.
const char* OccupancyWord(int code) {
  switch (code) {
    case occupancy::kFree:
    case 7:  // 7 and 8 have no meaning of their own here: they read as unoccupied
    case 8:
      return "UNOCCUPIED";
    case occupancy::kOccupiedLeft:
      return "OCCUPIEDLEFT";
    case occupancy::kOccupiedRight:
      return "OCCUPIEDRIGHT";
    case occupancy::kClearedRight:
    case occupancy::kRunningTimeRight:
      return "CLEAREDRIGHT";
    case occupancy::kClearedLeft:
    case occupancy::kRunningTimeLeft:
      return "CLEAREDLEFT";
    default:
      return "UNKNOWNSTATUS";
  }
}

std::string SwitchPositionWord(const SwitchStatus& status) {
  std::string word;
  // Position 0 gives NORMAL and 1 gives REVERSE. Any other position returns at once, with no
  // FAILED or ERROR suffix.
  switch (status.Position) {
    case 0:
      word = "NORMAL";
      break;
    case 1:
      word = "REVERSE";
      break;
    default:
      return "UNKNOWNPOSITION";
  }
  // A failure outranks a refusal: a failed switch that also refused gives "NORMALFAILED", never
  // both suffixes.
  if (status.FailureCount != kSwitchWorking) {
    word += "FAILED";
  } else if (status.Refused != 0) {
    word += "ERROR";
  }
  return word;
}

std::string SignalWord(const SignalStatus& status) {
  std::string word;
  // Aspect and occupancy constants share one switch, so they must all differ, or the duplicate
  // case labels would not compile.
  switch (status.Aspect) {
    case aspect::kClearLeft:
    case occupancy::kRunningTimeLeft:  // a running-time code reads as its direction's clear aspect
      word = "CLEARLEFT";
      break;
    case aspect::kClearRight:
    case occupancy::kRunningTimeRight:
      word = "CLEARRIGHT";
      break;
    case aspect::kStop:
      word = "STOP";
      break;
    default:
      return "UNKNOWNSTATUS";
  }
  // FLEET comes before the failure suffix, for example "CLEARLEFTFLEETFAILED".
  if (status.Fleet == 1) word += "FLEET";
  if (status.FailureCount != kSignalWorking) {
    word += "FAILED";
  } else if (status.RefusalCount != 0) {
    word += "ERROR";
  }
  return word;
}

std::string BlockName(const Corvane3Data& store, int index) {
  return NameOr(FieldText(store.GetBlockData(index).Name), "BLOCK", index);
}

std::string SwitchName(const Corvane3Data& store, int index) {
  return NameOr(FieldText(store.GetSwitchData(index).Name), "SWITCH", index);
}

std::string SignalName(const Corvane3Data& store, int index) {
  return NameOr(FieldText(store.GetSignalData(index).Name), "SIGNAL", index);
}

std::string SimulationStamp(int32_t clock) {
  // Negative clocks print as zero. With a day of 86400 seconds, 90061 gives "01-01:01:01"; a day
  // count past 99 prints more digits.
  if (clock < 0) clock = 0;
  const int32_t seconds = clock % kSecondsPerDay;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d:%02d:%02d", clock / kSecondsPerDay, seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string WallClockStamp() {
  const std::time_t now = WallClockNow();
  std::tm local{};
  // localtime_r fills the caller's own struct rather than a shared static one.
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace xfer
