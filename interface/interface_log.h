// The interface logs: every line a channel reads or writes, with the date and
// time, while the channel's log flag is set. A log that grows past 1,000,000
// bytes is cut back to its newest whole lines within 800,000 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Corvane3Data;

namespace xfer {

inline constexpr int kLogOutput = 1;  // the simulator sent the line; any other direction: it received it
inline constexpr std::uintmax_t kLogTrimAbove = 1000000;
inline constexpr std::uintmax_t kLogKeep = 800000;

// Appends "<Output|Input > MM/DD/YYYY HH:MM:SS <line>\n" to the channel's log;
// nothing when its flag is off. A line that cannot be written waits for the next write that can (the user told
// once, the exchange going on meanwhile).
void WriteEIOLog(Corvane3Data& store, std::string_view line, int direction);
void WriteCTCLog(Corvane3Data& store, std::string_view line, int direction);

// The notice of an interface file (a channel's file or a log) whose write failed, told once until a write
// succeeds again.
std::string WriteFailedText(const std::string& path);
// Tells the user of a failed write of `path` unless `failing` says this failure was told already; sets it.
void TellWriteFailedOnce(Corvane3Data& store, bool& failing, const std::string& path);

// The log line of one message, stamped with the wall clock.
std::string LogLine(std::string_view line, int direction);

// Cuts the log back when it is over kLogTrimAbove bytes: its newest whole
// lines totalling at most kLogKeep bytes are written to `copyPath`, which is
// then renamed over the log, as every save replaces its file. A failure
// leaves the log as it was.
void TrimLog(const std::string& logPath, const std::string& copyPath);

}  // namespace xfer
