// Opening a list window of 1,000 rows with no saved column widths, from its
// making to its first paint: the train data window over a full train table
// and the active train list over 1,000 running trains.
#include <benchmark/benchmark.h>

#include <QTableView>
#include <memory>
#include <string>

#include "bench/territories.h"
#include "lists/train_window.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"

namespace {

template <class Window>
void OpenList(benchmark::State& state, Corvane3Data& store) {
  int rows = 0;
  for (auto _ : state) {
    auto window = std::make_unique<Window>(store, nullptr);
    window->show();
    window->repaint();
    rows = window->List()->model()->rowCount();
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  if (rows != 1000) state.SkipWithError(("the list shows " + std::to_string(rows) + " rows, not 1,000").c_str());
  state.counters["rows"] = rows;
}

void BM_OpenTrainDataWindow1000(benchmark::State& state) {
  auto store = bench::NewStore();
  bench::FillTrains(*store);
  OpenList<TTTrainWindow>(state, *store);
}
BENCHMARK(BM_OpenTrainDataWindow1000)->Unit(benchmark::kMillisecond);

void BM_OpenActiveTrainList1000(benchmark::State& state) {
  auto territory = bench::FullTerritory();
  territory->Store->SetDefaultOptions();  // every state shown
  bench::FillTrains(*territory->Store);
  OpenList<TTActive>(state, *territory->Store);
}
BENCHMARK(BM_OpenActiveTrainList1000)->Unit(benchmark::kMillisecond);

}  // namespace
