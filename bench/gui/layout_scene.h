// A full-size layout to paint, for the painting benchmarks and the cost test: every cell of the 200 x 160
// grid is track, a third of the blocks cleared and a third occupied by a train (its icon and ID), block
// length labels on the idle ones; the store's repaint requests go to the kept image of the layout.
#pragma once

#include <QImage>
#include <QRect>
#include <memory>
#include <string>

#include "bench/watched_store.h"
#include "shell/display_pictures.h"
#include "shell/layout_image.h"
#include "shell/layout_painter.h"
#include "shell/layout_view.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/null_services.h"
#include "tools/territory/territory_builder.h"

namespace bench {

constexpr int kSceneBlockCells = 20;

// The store's repaint requests go to the kept image, as the layout window passes them on (no scroll).
class ImageShell : public NullShellService {
 public:
  LayoutImage* Image = nullptr;
  void InvalidateCellRect(int x, int y, bool, int w, int h) override {
    const layout::Rect r = layout::View{}.CellRect(x, y, w, h);
    Image->Invalidate(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
  }
};

struct Scene {
  std::unique_ptr<Corvane3Data> Store = bench::NewStore();
  DisplayPictures Pictures;
  LayoutPaintState State;
  std::unique_ptr<LayoutPainter> Painter;
  std::unique_ptr<LayoutImage> Image;
  ImageShell Shell;
  int Blocks = 0;

  Scene() {
    Corvane3Data& store = *Store;
    territory::TerritoryBuilder builder(store);
    builder.TrainType("Freight");
    for (int row = 0; row < 160; ++row) {
      for (int column = 0; column + kSceneBlockCells <= 200; column += kSceneBlockCells) {
        builder.Block({.From = {column, row}, .To = {column + kSceneBlockCells - 1, row}, .Flag = 1});
        ++Blocks;
      }
    }
    builder.Finish();
    store.InitSimulationStatus();
    store.TrainTypeIcons[0] = {0, 1, 2};
    int slot = 0;
    for (int b = 0; b < Blocks; ++b) {
      BlockStatus status = store.GetBlockStatus(b);
      status.Occupancy = static_cast<int16_t>(b % 3 == 0 ? 0 : b % 3 == 1 ? 1 : 3);
      if (status.Occupancy == 3 && slot < kMaxTrainStatus) {
        TrainStatus train = store.GetTrainStatus(slot);
        train.InUse = 1;
        train.State = 4;
        train.Speed = 30;
        train.HeadBlock = train.RearBlock = static_cast<int16_t>(b);
        SetFieldText(train.TrainId, "T" + std::to_string(slot));
        store.UpdateTrainStatus(slot, train, 1);
        status.Trains[0] = static_cast<uint16_t>(slot++);
      }
      store.UpdateBlockStatus(b, status, 1);
    }
    Pictures.LoadDisplayResources(false);
    Pictures.LoadTrainIcons();
    State.ShowBlockLengths = 1;
    State.LabelFont = LayoutLabelFont();
    Painter = std::make_unique<LayoutPainter>(store, Pictures);
    Image = std::make_unique<LayoutImage>(*Painter);
    Shell.Image = Image.get();
    store.SetShellService(&Shell);
  }
  ~Scene() { Store->SetShellService(nullptr); }
  const QImage& Update() { return Image->Update(State, 0xFFFFFFFF, Store->ZoomDivisor); }
};

}  // namespace bench
