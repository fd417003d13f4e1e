// libFuzzer target for the cutting back of the interface logs, which live in
// folders another program may write to: the simulator's External I/O and CTC
// logs and Hollin's log. Every input is the end of a log grown to the size past
// which a log is cut (the rest a stretch that holds no data); a line logged has
// the log cut back to its newest whole lines, and the next line is appended.
// The log left behind must be within the size kept and end with a whole line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_files.h"
#include "hollin/core/hollin_data.h"
#include "interface/interface_log.h"
#include "interface/xfer_msg.h"
#include "store/whole_file/whole_file.h"

namespace {

constexpr const char* kLine = "CONTROL,0001,TIME";

static_assert(xfer::kLogTrimAbove == hollin::kLogLimit && xfer::kLogKeep == hollin::kLogKeep);

// The log at the size past which it is cut, the input its last bytes.
void LayDownLog(const std::string& path, const uint8_t* data, size_t size) {
  const size_t tail = std::min<size_t>(size, xfer::kLogTrimAbove);
  const auto start = static_cast<off_t>(xfer::kLogTrimAbove - tail);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::ftruncate(fd, start) != 0) std::abort();
  for (size_t done = 0; done < tail;) {
    const ssize_t n = ::pwrite(fd, data + done, tail - done, start + static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

template <class Write>
void CutBack(const char* name, const uint8_t* data, size_t size, Write write) {
  const std::string path = fuzz::Folder() + name;
  LayDownLog(path, data, size);
  write(kLine, 0);  // past the size: cut back
  write(kLine, 1);  // within it again: left as it is
  std::string kept;
  if (whole_file::Read(path, kept, xfer::kLogKeep + 1) != whole_file::Result::Read) std::abort();
  if (kept.size() > xfer::kLogKeep || (!kept.empty() && kept.back() != '\n')) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Corvane3Data& store = fuzz::Store();
  OptionData options = store.GetOptionData();
  SetFieldText(options.EIOFolder, fuzz::Folder());
  options.EIOLogOn = options.CTCLogOn = 1;
  store.UpdateOptionData(options);
  CutBack(xfer::kEIOLogFile, data, size, [&](const char* line, int way) { xfer::WriteEIOLog(store, line, way); });
  CutBack(xfer::kCTCLogFile, data, size, [&](const char* line, int way) { xfer::WriteCTCLog(store, line, way); });
  static THollinData hollin(fuzz::Folder());
  CutBack(hollin::kLogFileName, data, size, [&](const char* line, int way) { hollin.LogLine(line, way == 1); });
  return 0;
}
