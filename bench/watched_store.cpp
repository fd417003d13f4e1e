#include "bench/watched_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

// The internal errors of the benchmark last reported. Each benchmark's runs and aggregates are reported
// together, first to the display reporter and then to the file reporter, under one name: the errors
// reported since the last report belong to the first report of a new name.
struct ErrorsOfReport {
  std::string name;
  std::string failure;

  const std::string& Of(const benchmark::BenchmarkReporter::Run& run) {
    const std::string runName = run.run_name.str();
    if (runName != name) {
      name = runName;
      failure.clear();
      if (!InternalErrors().empty()) {
        g_anyFailed = true;
        failure = "the store reported " + std::to_string(InternalErrors().size()) +
                  " internal error(s), the first: " + InternalErrors().front();
        InternalErrors().clear();
      }
    }
    return failure;
  }
};

// Passes each report on to the reporter the command line chose (console, JSON or CSV, on the screen or in
// the --benchmark_out file), with each run during which a store reported an internal error marked failed.
class WatchingReporter : public benchmark::BenchmarkReporter {
 public:
  WatchingReporter(benchmark::BenchmarkReporter& inner, ErrorsOfReport& errors) : inner_(inner), errors_(errors) {}

  bool ReportContext(const Context& context) override {
    // The library gives its streams (the screen, or the opened --benchmark_out file) to this reporter.
    inner_.SetOutputStream(&GetOutputStream());
    inner_.SetErrorStream(&GetErrorStream());
    return inner_.ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> checked = runs;
    for (Run& run : checked) {
      if (const std::string& failure = errors_.Of(run); !failure.empty()) {
        run.error_occurred = true;
        run.error_message = failure;
      }
    }
    inner_.ReportRuns(checked);
  }
  void Finalize() override { inner_.Finalize(); }

 private:
  benchmark::BenchmarkReporter& inner_;
  ErrorsOfReport& errors_;
};

// The value of a --name=value flag, or "" when not given; the last one given holds, as in the library.
std::string FlagValue(int argc, char** argv, const std::string& name) {
  const std::string prefix = "--" + name + "=";
  std::string value;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(prefix, 0) == 0) value = arg.substr(prefix.size());
  }
  return value;
}

// The file reporter --benchmark_out_format names (JSON when not given), or none for a name the library
// refuses itself.
std::unique_ptr<benchmark::BenchmarkReporter> FileReporter(const std::string& format) {
  if (format.empty() || format == "json") return std::make_unique<benchmark::JSONReporter>();
  if (format == "csv") {
    // The library still takes csv for --benchmark_out_format, though it marks its reporter deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
  }
  if (format == "console") return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
  return nullptr;
}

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
  // Read before Initialize, which takes the library's flags out of argv.
  const std::string out = FlagValue(argc, argv, "benchmark_out");
  const std::string outFormat = FlagValue(argc, argv, "benchmark_out_format");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ErrorsOfReport errors;
  // The library's own display reporter for --benchmark_format (it keeps it for the program's life).
  WatchingReporter display(*benchmark::CreateDefaultDisplayReporter(), errors);
  const std::unique_ptr<benchmark::BenchmarkReporter> fileInner = out.empty() ? nullptr : FileReporter(outFormat);
  std::unique_ptr<WatchingReporter> file;
  if (fileInner) file = std::make_unique<WatchingReporter>(*fileInner, errors);
  benchmark::RunSpecifiedBenchmarks(&display, file.get());
  benchmark::Shutdown();
  return g_anyFailed ? 1 : 0;
}

}  // namespace bench
