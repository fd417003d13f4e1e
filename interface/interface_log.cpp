#include "interface/interface_log.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "interface/handover/handover.h"
#include "interface/xfer_msg.h"
#include "store/atomic_file.h"
#include "store/corvane3_data.h"
#include "store/wall_clock.h"
#include "store/whole_file/whole_file.h"

namespace xfer {

namespace {

void WriteLog(Corvane3Data& store, bool on, LogBacklog& backlog, const char* logName, const char* copyName,
              std::string_view line, int direction) {
  if (!on) return;
  const std::string folder = LogFolder(store);
  const std::string path = FolderPath(folder, logName);
  backlog.Waiting += LogLine(line, direction);
  switch (handover::Append(path, backlog.Waiting, false)) {
    case handover::AppendResult::Written:
      backlog.Waiting.clear();
      backlog.WriteFailing = false;
      TrimLog(path, FolderPath(folder, copyName));
      return;
    case handover::AppendResult::Failed:
      TellWriteFailedOnce(store, backlog.WriteFailing, path);
      break;
    case handover::AppendResult::Busy:
      break;
  }
  // The lines wait for the next write that succeeds; no more of them than a log keeps once cut back.
  if (backlog.Waiting.size() > kLogKeep) {
    const size_t from = backlog.Waiting.find('\n', backlog.Waiting.size() - kLogKeep - 1);
    backlog.Waiting.erase(0, from == std::string::npos ? backlog.Waiting.size() : from + 1);
  }
}

}  // namespace

void TellWriteFailedOnce(Corvane3Data& store, bool& failing, const std::string& path) {
  if (failing) return;
  failing = true;
  // A box nobody waits for: the run goes on, and the peer's files are read, while it is up.
  store.ShowNotice(WriteFailedText(path), MessageIcon::Warning);
}

std::string WriteFailedText(const std::string& path) {
  return "Could not write to " + path +
         ".  Its lines are kept and written when it can be written again; the simulation goes on.";
}

std::string LogLine(std::string_view line, int direction) {
  const std::time_t now = WallClockNow();
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  std::string text = direction == kLogOutput ? "Output" : "Input ";
  text += ' ';
  text += stamp;
  text += ' ';
  text += line;
  text += '\n';
  return text;
}

void WriteEIOLog(Corvane3Data& store, std::string_view line, int direction) {
  WriteLog(store, store.GetOptionData().EIOLogOn == 1, store.EIOLogBacklog, kEIOLogFile, kEIOLogCopy, line, direction);
}

void WriteCTCLog(Corvane3Data& store, std::string_view line, int direction) {
  WriteLog(store, store.GetOptionData().CTCLogOn == 1, store.CTCLogBacklog, kCTCLogFile, kCTCLogCopy, line, direction);
}

void TrimLog(const std::string& logPath, const std::string& copyPath) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(logPath, error);
  if (error || size <= kLogTrimAbove) return;
  // Only the newest whole lines that fit are read: a log of any length is cut back in that much memory.
  std::string bytes;
  if (whole_file::ReadNewestLines(logPath, bytes, kLogKeep) != whole_file::Result::Read) return;
  // The copy replaces the log in one step: the log is never missing and never half-written.
  ReplaceFile(logPath, copyPath, bytes.data(), bytes.size());
}

}  // namespace xfer
