// Painting the train graph of a week with a full ring of 40,000 OS hits:
// 100 OS points, 400 trains each passing all of them, a band a day, the
// window's 1,200 x 800 view at the top of the week and at its last band.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <memory>
#include <string>

#include "bench/territories.h"
#include "bench/watched_store.h"
#include "lists/train_graph.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"

namespace {

struct Week {
  std::unique_ptr<Corvane3Data> Store = bench::NewStore();
  std::unique_ptr<TTrainGraph> Window;

  Week() {
    Corvane3Data& store = *Store;
    bench::FillWeekOfOSHits(store);
    Window = std::make_unique<TTrainGraph>(store, nullptr);
    Window->resize(1240, 860);
    Window->show();
    Window->Canvas()->viewport()->resize(1200, 800);
    QCoreApplication::processEvents();
  }
};

// Made once and kept to the end: the window must not outlive the application's teardown.
Week& TheWeek() {
  static Week* week = new Week;
  return *week;
}

// The segments of the week that reach into the view: the walk the painter makes, counted.
int SegmentsInView(const Corvane3Data& store, const graph::Layout& layout, const QRect& view) {
  graph::HitWalk walk(store, layout);
  graph::Segment segments[2];
  int drawn = 0;
  for (int index = 0; index < kMaxOSHits; ++index) {
    const int made = walk.Step(store.GetOSHit(index), segments);
    for (int i = 0; i < made; ++i) drawn += view.intersects(graph::SegmentBounds(segments[i]));
  }
  return drawn;
}

// One paint of the view through the window's own canvas, scrolled to (x, y) in 32-pixel units.
void PaintView(benchmark::State& state, bool lastBand) {
  Week& week = TheWeek();
  QAbstractScrollArea* canvas = week.Window->Canvas();
  const int y = lastBand ? canvas->verticalScrollBar()->maximum() : 0;
  canvas->horizontalScrollBar()->setValue(0);
  canvas->verticalScrollBar()->setValue(y);
  QImage image(canvas->viewport()->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    canvas->viewport()->render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  const QRect view(QPoint(0, y * graph::kScrollUnit), canvas->viewport()->size());
  const graph::Layout& layout = week.Window->GraphLayout();
  state.counters["OS hits"] = kMaxOSHits;
  state.counters["bands"] = layout.LastDay - layout.FirstDay + 1;
  state.counters["graph height"] = layout.Height();
  state.counters["segments drawn"] = SegmentsInView(*week.Store, layout, view);
  state.counters["view top"] = view.top();
}

void BM_TrainGraphWeekAtTheTop(benchmark::State& state) { PaintView(state, false); }
void BM_TrainGraphWeekAtTheLastBand(benchmark::State& state) { PaintView(state, true); }
BENCHMARK(BM_TrainGraphWeekAtTheTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainGraphWeekAtTheLastBand)->Unit(benchmark::kMillisecond);

}  // namespace
