#include "bench/watched_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace bench {

namespace {

class InternalErrorWatch : public MessageService {
 public:
  MessageResult ShowMessage(const std::string& text, const std::string& caption, MessageIcon, MessageButtons) override {
    if (caption == "Internal Error Trap") InternalErrors().push_back(text);
    return MessageResult::Ok;
  }
};

InternalErrorWatch g_watch;
bool g_anyFailed = false;

// The console's report, with each run during which a store reported an internal error marked failed.
class WatchingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> checked = runs;
    if (!InternalErrors().empty()) {
      g_anyFailed = true;
      const std::string message = "the store reported " + std::to_string(InternalErrors().size()) +
                                  " internal error(s), the first: " + InternalErrors().front();
      for (Run& run : checked) {
        run.error_occurred = true;
        run.error_message = message;
      }
      InternalErrors().clear();
    }
    ConsoleReporter::ReportRuns(checked);
  }
};

}  // namespace

Corvane3Data& Watch(Corvane3Data& store) {
  store.SetMessageService(&g_watch);
  return store;
}

std::unique_ptr<Corvane3Data> NewStore() {
  auto store = std::make_unique<Corvane3Data>();
  Watch(*store);
  return store;
}

std::vector<std::string>& InternalErrors() {
  static std::vector<std::string> errors;
  return errors;
}

int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  WatchingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return g_anyFailed ? 1 : 0;
}

}  // namespace bench
